// The File menu's project commands: New, Open, Save and Save as.
#include "shell/Main.h"

#include "data/ProjectFile.h"
#include "data/ProjectImage.h"
#include "lang/Lang.h"

#include <QTabWidget>

namespace {

// Tells the user that a project file could not be read or written, with the
// file's name and the reason: the system's, or the reader's own.
void ShowFileError(QWidget* parent, const QString& what, const QString& fileName,
                   const QString& detail = {}) {
    QString text = TranslateCStr(what) + QLatin1Char('\n') + fileName;
    if (!detail.isEmpty())
        text += QLatin1Char('\n') + detail;
    platform::CurrentDialogs().MessageBox(parent, TranslateCStr(QStringLiteral("Error")), text,
                                          platform::MessageButtons::Ok);
}

} // namespace

void TMainF::actNewPrjExecute() {
    // A pending edit is settled first; backing out of a question, or a save
    // the user asked for that did not happen, keeps the project.
    if (!EndPendingEdits() || !AskSaveProject())
        return;
    ResetProject();
    ProjectFileName.clear();
    IsNewProject = true;
    IsFromDevice = false;
    HasFileName = false;
    RebuildTree();
    InitBranch(0);
    ShowBranchPage(0);
    ShowProjectPage();
    // The new project lives nowhere yet: it has changes once it differs
    // from the empty project it starts as.
    FileCopy = ConfirmedContent();
    OnDevice.Forget();
    UpdateCaptionAndActions();
    PageEdit->setCurrentWidget(TabPrj);
    SetStatus(Translate(QStringLiteral("New project")));
}

void TMainF::actOpenPrjFileExecute() {
    if (!EndPendingEdits() || !AskSaveProject())
        return;
    const QString fileName = platform::CurrentDialogs().OpenFileName(this, OpenDialog1);
    if (fileName.isEmpty())
        return;
    // The project is read into a copy first: on a failure the project, its
    // name and its flags stay as they were, so that a later Save cannot write
    // a project that was not fully read over the file.
    ProjectFileRead read;
    if (!LoadProjectFile(fileName, &read)) {
        ShowFileError(this, QStringLiteral("The project file could not be read"), fileName,
                      read.error);
        return;
    }
    ProjectFileName = fileName;
    ShowOpenedProject();
    SetStatus(Translate(QStringLiteral("Project opened")));
    if (read.branchesLeftOut) {
        platform::CurrentDialogs().MessageBox(
            this, TranslateCStr(QStringLiteral("Branches")),
            TranslateCStr(QStringLiteral(
                "The file holds more than 60 branches. Only the first 60 were opened.")) +
                QLatin1Char('\n') + fileName,
            platform::MessageButtons::Ok);
    }
    // Names that the instrument's text group in use cannot hold are shown
    // and saved as the file has them, and cannot go to the instrument.
    if (!read.unheldNames.isEmpty())
        ShowBox(TranslateFormat(QStringLiteral("These names cannot be stored in the instrument's "
                                               "text group in use, and are kept as the file has "
                                               "them:%s"),
                                QLatin1Char('\n') + read.unheldNames.join(QLatin1Char('\n'))),
                TranslateCStr(QStringLiteral("Open")));
}

void TMainF::ShowOpenedProject(const ProjectHeader* listed) {
    const bool fromDevice = listed != nullptr;
    RebuildTree();
    if (CurrentProject.header.branchCount > 0) {
        ShowBranchPage(0);
        CurrentBranch = 0;
    }
    ShowProjectPage();
    IsNewProject = false;
    IsFromDevice = fromDevice;
    // A project from the instrument has its label, not a file, as its name:
    // File > Save must not write there.
    HasFileName = !fromDevice;
    // The place it came from holds it as it is now; what was kept of the
    // project before it belongs to that project.
    FileCopy.clear();
    if (fromDevice)
        OnDevice.Opened(*listed, ConfirmedContent());
    else {
        OnDevice.Forget();
        FileCopy = ConfirmedContent();
    }
    UpdateCaptionAndActions();
    UpdatingControls = false;
}

bool TMainF::SaveToFile(const QString& fileName) {
    QString reason;
    if (SaveProjectFile(fileName, &reason))
        return true;
    // The status of an earlier save must not go on saying that the project
    // was saved.
    SetStatus(Translate(QStringLiteral("The project file could not be saved")));
    ShowFileError(this, QStringLiteral("The project file could not be saved"), fileName, reason);
    return false;
}

void TMainF::actSaveAsExecute() {
    // A save writes the confirmed project only: a pending edit is settled
    // first.
    if (!EndPendingEdits())
        return;
    const QString fileName = platform::CurrentDialogs().SaveFileName(this, SaveDialog1);
    if (fileName.isEmpty())
        return;
    // A failed write keeps the previous name and flags: the project is still
    // unsaved, and Save must not aim at the file that could not be written.
    if (!SaveToFile(fileName))
        return;
    ProjectFileName = fileName;
    IsNewProject = false;
    HasFileName = true;
    MarkSaved(FileCopy);
    UpdateCaptionAndActions();
    SetStatus(Translate(QStringLiteral("Project saved")));
}

void TMainF::actSaveExecute() {
    if (!EndPendingEdits())
        return;
    if (!SaveToFile(ProjectFileName))
        return;
    MarkSaved(FileCopy);
    UpdateCaptionAndActions();
    SetStatus(Translate(QStringLiteral("Project saved")));
}
