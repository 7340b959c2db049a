#include "platform/Application.h"

#include "platform/Dialogs.h"

namespace platform {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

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
