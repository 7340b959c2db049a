#include "platform/Application.h"

#include "platform/Dialogs.h"

#include <csignal>

namespace platform {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    // A write past the user's file-size limit (ulimit -f) would kill the
    // program with SIGXFSZ, losing the work in it. Ignored, the write fails
    // with EFBIG instead, and the save reports it as it reports a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // The event's command ends here; the user is told and the event loop
        // carries on.
        ShowCurrentException();
        return false;
    }
}

} // namespace platform
