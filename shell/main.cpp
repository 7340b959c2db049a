// Program entry: the application object, the seven windows, the event loop.
#include "shell/Main.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"

#include <csignal>

int main(int argc, char** argv) {
    // Before anything is written: under a file-size limit (ulimit -f) even a
    // warning written into a log file would otherwise end the program. The
    // application object keeps the signal ignored too.
    std::signal(SIGXFSZ, SIG_IGN);
    platform::Application app(argc, argv);
    int result = 0;
    try {
        CreateProgramWindows();
        MainF->show();
        result = app.exec();
        DestroyProgramWindows();
    } catch (...) {
        platform::ShowCurrentException();
    }
    return result;
}
