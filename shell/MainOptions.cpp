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

    mFile->setTitle(Translate(QStringLiteral("File")));
    mProjects->setText(Translate(QStringLiteral("-------- Projects --------")));
    mNewPrj->setText(Translate(QStringLiteral("New")));
    mOpenPrj->setText(TranslateEllipsis(QStringLiteral("Open")));
    mSave->setText(Translate(QStringLiteral("Save")));
    mSaveAsPrj->setText(TranslateEllipsis(QStringLiteral("Save as")));
    mRecords->setText(Translate(QStringLiteral("-------- Records --------")));
    mOpenRec->setText(TranslateEllipsis(QStringLiteral("Open")));
    mExit->setText(Translate(QStringLiteral("Exit")));
    mOpenPrjFromDevice->setText(TranslateEllipsis(QStringLiteral("Open project from device")));
    mSaveProjectToDevice->setText(Translate(QStringLiteral("Save project to device")));
    mSaveAsProjectToDevice->setText(TranslateEllipsis(QStringLiteral("Save as project to device")));
    mOpenRecordFromDevice->setText(TranslateEllipsis(QStringLiteral("Open record from device")));
    mPCProjects->setText(Translate(QStringLiteral("------ PC Projects ------")));
    mEdit->setTitle(Translate(QStringLiteral("Edit")));
    mAddBranch->setText(Translate(QStringLiteral("Add branch")));
    mDeleteBranch->setText(TranslateEllipsis(QStringLiteral("Delete branch")));
    mMoveBranchUp->setText(Translate(QStringLiteral("Move branch up")));
    mMoveBranchDown->setText(Translate(QStringLiteral("Move branch down")));
    mPrint2->setTitle(Translate(QStringLiteral("Print")));
    mSetupPrinter->setText(TranslateEllipsis(QStringLiteral("Setup printer")));
    mPrint->setText(TranslateEllipsis(QStringLiteral("Print")));
    mOptions->setTitle(Translate(QStringLiteral("Options")));
    mUnits->setText(TranslateEllipsis(QStringLiteral("Flow and pressure units")));
    mLanguage->setText(TranslateEllipsis(QStringLiteral("Language")));
    mSynchronizationofvalves->setText(
        TranslateEllipsis(QStringLiteral("Synchronization of valves")));
    mAddBranch2->setText(Translate(QStringLiteral("Add branch")));
    mDeleteBranch2->setText(TranslateEllipsis(QStringLiteral("Delete branch")));
    mMoveBranchUp2->setText(Translate(QStringLiteral("Move branch up")));
    mMoveBranchDown2->setText(Translate(QStringLiteral("Move branch down")));
    diaProjectProperties->setText(Translate(QStringLiteral("Project properties")));
    diaBranchProperties->setText(Translate(QStringLiteral("Branch properties")));
    diaPrjConfirm->setText(Translate(QStringLiteral("Confirm changes ?")));
    diaBranchConfirm->setText(Translate(QStringLiteral("Confirm changes ?")));
    diaPrjNameCapt->setText(Translate(QStringLiteral("Project name")));
    diaPrjDateCapt->setText(Translate(QStringLiteral("Last change")));
    PageEdit->setTabText(PageEdit->indexOf(TabPrj),
                         Translate(QStringLiteral("   -  Project  -   ")));
    PageEdit->setTabText(PageEdit->indexOf(TabBranch),
                         Translate(QStringLiteral("   -  Branch  -   ")));
    diaBranchNameCapt->setText(Translate(QStringLiteral("Branch name")));
    diaBranchManCapt->setText(Translate(QStringLiteral("Manufacturer")));
    diaBranchTypeCapt->setText(Translate(QStringLiteral("Type")));
    diaBranchInitialPresettingCapt->setText(Translate(QStringLiteral("Initial presetting")));
    diaBranchFinalPresettingCapt->setText(Translate(QStringLiteral("Final presetting")));

    UpdateCaptionAndActions();
    SetStatus(QString());
}

void TMainF::actLanguageExecute() {
    if (!SelectLanguage())
        return;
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
