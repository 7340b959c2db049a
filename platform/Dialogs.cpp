#include "platform/Dialogs.h"

#include "platform/QtDialogs.h"

#include <QPrinter>

#include <exception>

namespace platform {

namespace {

QtDialogs& QtDialogsInstance() {
    static QtDialogs dialogs;
    return dialogs;
}

Dialogs* installed = nullptr;

} // namespace

Dialogs& CurrentDialogs() {
    return installed ? *installed : QtDialogsInstance();
}

Dialogs* SetDialogs(Dialogs* dialogs) {
    Dialogs* previous = installed;
    installed = dialogs;
    return previous;
}

QPrinter& CurrentPrinter() {
    // Made on first use: building a printer asks the print system for its
    // printers, which start-up does not need. It lives until the process
    // ends, past the application object it must not outlive in destruction.
    // Its coordinates are the printer's own device pixels (high resolution).
    static QPrinter* printer = new QPrinter(QPrinter::HighResolution);
    return *printer;
}

void ShowCurrentException() {
    QString text;
    try {
        throw;
    } catch (const std::exception& error) {
        text = QString::fromUtf8(error.what());
    } catch (...) {
        // Anything else is shown as an error without a text.
    }
    CurrentDialogs().ShowException(text);
}

} // namespace platform
