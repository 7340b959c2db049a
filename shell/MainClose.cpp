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

platform::DialogAnswer TMainF::AskYesNoCancel(const QString& text, const QString& caption) {
    return platform::CurrentDialogs().MessageBox(this, caption, text,
                                                 platform::MessageButtons::YesNoCancel);
}

void TMainF::ShowBox(const QString& text, const QString& caption) {
    platform::CurrentDialogs().MessageBox(this, caption, text, platform::MessageButtons::Ok);
}

bool TMainF::AskSaveProject() {
    // Each place the project lives in is asked about while it is behind: a
    // file saved earlier is not asked about again, and the instrument
    // question is asked whatever the file question did. Cancel (Esc, the
    // box's close button) backs out of the command that asked, with the
    // project as it is.
    const bool deviceBehind = DeviceNeedsSaving();
    if ((HasFileName || IsNewProject) && FileNeedsSaving()) {
        const platform::DialogAnswer answer =
            AskYesNoCancel(TranslateCStr(QStringLiteral("Save now?")),
                           TranslateCStr(QStringLiteral("Project was not saved to disk")));
        if (answer == platform::DialogAnswer::Cancel)
            return false;
        if (answer == platform::DialogAnswer::Yes) {
            if (IsNewProject)
                actSaveAsExecute();
            else
                actSaveExecute();
            // A save the user wanted that did not happen (the file dialog
            // cancelled, the write failed) goes no further.
            if (FileNeedsSaving())
                return false;
        }
    }
    // A save to the instrument the user wanted that did not happen keeps the
    // project too: the status bar or a box has said why, and the user may try
    // again or close once more and answer No.
    if (deviceBehind) {
        const platform::DialogAnswer answer =
            AskYesNoCancel(TranslateCStr(QStringLiteral("Save now to device?")),
                           TranslateCStr(QStringLiteral("Project was not saved to device")));
        if (answer == platform::DialogAnswer::Cancel)
            return false;
        if (answer == platform::DialogAnswer::Yes && !SaveProjectToDevice())
            return false;
    }
    return true;
}

bool TMainF::EndPendingEdits() {
    // Typed text is neither stored unchecked nor thrown away unasked: Yes
    // runs the page's Ok with its checks, No its Cancel, and Cancel (Esc, the
    // box's close button) backs out of the command with the edit as typed.
    const struct {
        bool& pending;
        QWidget* page;
        const char* title;
        void (TMainF::*ok)();
        void (TMainF::*cancel)();
    } edits[] = {
        {BranchEditPending, TabBranch, "Branch properties", &TMainF::diaBrOkClick,
         &TMainF::diaBrCancelClick},
        {ProjectEditPending, TabPrj, "Project properties", &TMainF::diaOkClick,
         &TMainF::diaCancelClick},
    };
    for (const auto& edit : edits) {
        if (!edit.pending)
            continue;
        ActivatePage(edit.page);
        switch (AskYesNoCancel(TranslateCStr(QStringLiteral("Confirm changes ?")),
                               TranslateCStr(QString::fromLatin1(edit.title)))) {
        case platform::DialogAnswer::Yes:
            (this->*edit.ok)();
            if (edit.pending)
                return false; // a check failed: the edit stays open
            break;
        case platform::DialogAnswer::No:
            (this->*edit.cancel)();
            break;
        default:
            return false;
        }
    }
    return true;
}

bool TMainF::CmClose() {
    SaveSettings();
    return EndPendingEdits() && AskSaveProject();
}

void TMainF::closeEvent(QCloseEvent* event) {
    // An error that leaves the close keeps the window open; the exception box
    // shows it. A later close runs the whole path again.
    // A pending edit the user keeps, or a save the user wanted that did not
    // happen, keeps it open as well.
    try {
        if (!CmClose()) {
            event->ignore();
            return;
        }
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
