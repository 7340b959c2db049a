// Offering to save before a project is discarded, closing the main window,
// and the Print menu's printer and page set-up.
#include "shell/Main.h"

#include "lang/Lang.h"

#include <QCloseEvent>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Millimetres to the page set-up's hundredths of a millimetre, held within
// the range of int whatever the settings file gave.
int ToHundredths(int32_t millimetres) {
    const int64_t hundredths = static_cast<int64_t>(millimetres) * 100;
    return static_cast<int>(std::clamp<int64_t>(hundredths, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

} // namespace

bool TMainF::AskYes(const QString& text, const QString& caption) {
    return platform::CurrentDialogs().MessageBox(
               this, caption, text, platform::MessageButtons::YesNo) == platform::DialogAnswer::Yes;
}

void TMainF::ShowBox(const QString& text, const QString& caption) {
    platform::CurrentDialogs().MessageBox(this, caption, text, platform::MessageButtons::Ok);
}

void TMainF::AskSaveProject() {
    if (!IsModified)
        return;
    // The flags are read once here: a save to disk clears IsModified, and the
    // instrument question is still asked afterwards.
    if (HasFileName || IsNewProject) {
        if (AskYes(TranslateCStr(QStringLiteral("Save now?")),
                   TranslateCStr(QStringLiteral("Project was not saved to disk")))) {
            if (IsNewProject)
                actSaveAsExecute();
            else
                actSaveExecute();
        }
    }
    if (IsFromDevice) {
        if (AskYes(TranslateCStr(QStringLiteral("Save now to device?")),
                   TranslateCStr(QStringLiteral("Project was not saved to device"))))
            actSaveProjectK740Execute();
    }
}

void TMainF::CmClose() {
    SaveSettings();
    AskSaveProject();
}

void TMainF::closeEvent(QCloseEvent* event) {
    // An error that leaves the close keeps the window open; the exception box
    // shows it. A later close runs the whole path again.
    try {
        CmClose();
    } catch (...) {
        event->ignore();
        throw;
    }
    event->accept();
}

void TMainF::mExitClick() {
    close();
}

void TMainF::actExitExecute() {
    close();
}

void TMainF::mSetupPrinterClick() {
    platform::CurrentDialogs().PrinterSetup(this, platform::CurrentPrinter());
}

void TMainF::mSetupPageClick() {
    PageSetupDialog1.marginTop = ToHundredths(MarginTop);
    PageSetupDialog1.marginBottom = ToHundredths(MarginBottom);
    PageSetupDialog1.marginLeft = ToHundredths(MarginLeft);
    PageSetupDialog1.marginRight = ToHundredths(MarginRight);
    if (!platform::CurrentDialogs().PageSetup(this, PageSetupDialog1))
        return;
    // Whole millimetres, truncated toward zero.
    MarginTop = PageSetupDialog1.marginTop / 100;
    MarginBottom = PageSetupDialog1.marginBottom / 100;
    MarginLeft = PageSetupDialog1.marginLeft / 100;
    MarginRight = PageSetupDialog1.marginRight / 100;
}
