// Program entry: the application object, the seven windows, the event loop.
#include "shell/Main.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"

#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    platform::Application app(argc, argv);
    try {
        CreateProgramWindows();
        MainF->show();

        // For the start-up benchmark: with K740_QUIT_WHEN_IDLE set, the
        // program prints "idle" once the start-up sequence has ended and the
        // events it left are handled, and leaves the event loop without
        // closing its window (so without writing the settings).
        if (qEnvironmentVariableIsSet("K740_QUIT_WHEN_IDLE")) {
            QObject::connect(MainF, &TMainF::StartupFinished, &app, [&app] {
                QTimer::singleShot(0, &app, [&app] {
                    std::fputs("idle\n", stdout);
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                });
            });
        }
        app.exec();
        DestroyProgramWindows();
    } catch (...) {
        platform::ShowCurrentException();
    }
    return 0;
}
