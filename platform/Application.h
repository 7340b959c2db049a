#pragma once
// The program's application object. An exception that leaves an event handler
// is shown in the exception box, and the program goes on with the next event.
// A write past the file-size limit fails like one on a full disk instead of
// ending the process.
#include <QApplication>

namespace platform {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace platform
