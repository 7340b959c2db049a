// Program entry: the application object, the seven windows, the event loop.
#include "shell/Main.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"

int main(int argc, char** argv) {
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
