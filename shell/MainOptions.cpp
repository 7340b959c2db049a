// The Options menu: the window's translation into the current language, the
// language dialog and the unit dialog.
#include "shell/Main.h"

#include "data/Units.h"
#include "lang/Lang.h"
#include "lang/LanguageDialog.h"
#include "platform/Paths.h"
#include "shell/Selunit.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>

void TMainF::ApplyLanguage() {
    LoadLanguage();

    // Qt fonts cover every script; the language's character set is kept as
    // the window's "charset" property. The confirm buttons and the range hints
    // have fonts of their own and keep theirs.
    setProperty("charset", LanguageCharset());

    diaVersion->setText(TranslateSpaced(QStringLiteral("Version")) + FileVersionString());

    SetCaptions(Translate);

    UpdateCaptionAndActions();
    SetStatus(QString());
}

void TMainF::actLanguageExecute() {
    const int shown = CurrentLanguage;
    if (!SelectLanguage())
        return;
    // A language whose file cannot be read would keep the window in the
    // language it shows while its own number is stored, and would collect
    // texts beside a file that is not there: the user is told, and the
    // language that shows stays.
    QString reason;
    if (!LanguageFileOpens(&reason)) {
        const QString file = LanguageFilePath(QString());
        CurrentLanguage = shown;
        QString text =
            TranslateFormat(QStringLiteral("The language file %s could not be read"), file);
        if (!reason.isEmpty())
            text += QStringLiteral(":\n") + reason;
        ShowBox(text, TranslateCStr(QStringLiteral("Language")));
        return;
    }
    ApplyLanguage();
    ShowBranchPage(CurrentBranch);
    ShowProjectPage();
    RebuildTree();
}

void TMainF::actUnitsExecute() {
    FUnitSel->FlowUnit = FlowUnit;
    FUnitSel->PressUnit = PressUnit;
    if (platform::CurrentDialogs().ShowModal(*FUnitSel) != QDialog::Accepted)
        return;
    FlowUnit = FUnitSel->FlowUnit;
    PressUnit = FUnitSel->PressUnit;
    DisplayPressure.unit = PressUnit;
    DisplayFlow.unit = FlowUnit;
    RebuildTree();
    ShowBranchPage(CurrentBranch);
    ShowProjectPage();
}
