// The Edit menu's branch list commands: add a branch after the current one,
// delete the current branch, and move it up or down by one place. Adding
// opens the new branch as a pending edit of the Branch page; deleting and
// moving take effect at once, mark the project modified and stamp its date.
#include "shell/Main.h"

#include "data/BranchEdit.h"
#include "data/DeviceText.h"
#include "data/ProjectImage.h"
#include "data/ProjectNames.h"
#include "lang/Lang.h"

#include <QLineEdit>
#include <QTabWidget>

#include <algorithm>

// While a page edit is pending the branch list stays as it is, and with it
// the branch the Branch page belongs to: the commands do nothing.

void TMainF::actAddBranchExecute() {
    if (ProjectEditPending || BranchEditPending)
        return;
    const int added = InsertBranchAfter(CurrentBranch);
    if (added < 0) {
        ShowBox(TranslateCStr(QStringLiteral("Cannot add branch (maximum 60 branches)")),
                TranslateCStr(QStringLiteral("Error")));
        return;
    }
    CurrentBranch = added;

    // The new branch is in the list while its edit is pending: Ok keeps it
    // and marks the project modified, Cancel drops it again and leaves the
    // project as it was before the add. The date is stamped when the edit
    // ends.
    ActivatePage(TabBranch);
    UpdatingControls = true;
    RebuildTree();
    ShowBranchPage(CurrentBranch);
    diaBranchName->setText(QString());
    BeginBranchEdit();
    diaBranchName->setFocus();
    UpdatingControls = false;
    NewBranchPending = true;
}

void TMainF::actDeleteBranchExecute() {
    if (ProjectEditPending || BranchEditPending)
        return;
    ProjectHeader& header = CurrentProject.header;
    if (header.branchCount <= 0)
        return;
    // The question names the branch it deletes.
    const QString name = CurrentBranch >= 0 && CurrentBranch < header.branchCount
                             ? ProjectNameText(CurrentProject.branches[CurrentBranch].name)
                             : QString();
    if (AskYes(TranslateColon(QStringLiteral("Branch")) + name + QLatin1Char('\n') +
                   TranslateCStr(QStringLiteral("Do you agree?")),
               TranslateCStr(QStringLiteral("Delete the branch")))) {
        SetStatus(Translate(QStringLiteral("Deleting the branch...")));
        DeleteBranch(CurrentBranch);
        StampProjectDate();
        RebuildTree();
    }
    if (CurrentBranch >= header.branchCount)
        CurrentBranch = std::max(header.branchCount - 1, 0);
    ShowBranchPage(CurrentBranch);
    if (header.branchCount == 0)
        ActivatePage(TabPrj);
}

void TMainF::actMoveBranchUpExecute() {
    if (ProjectEditPending || BranchEditPending)
        return;
    // A current branch past the list (New and Open leave CurrentBranch as it
    // was when the project has no branches) has nothing to move.
    if (CurrentBranch <= 0 || CurrentBranch >= CurrentProject.header.branchCount) {
        SetStatus(Translate(QStringLiteral("Cannot move branch")));
        return;
    }
    SetStatus(Translate(QStringLiteral("Moving branch up")));
    SwapBranches(CurrentBranch, CurrentBranch - 1);
    --CurrentBranch;
    StampProjectDate();
    RebuildTree();
}

void TMainF::actMoveBranchDownExecute() {
    if (ProjectEditPending || BranchEditPending)
        return;
    if (CurrentBranch < 0 || CurrentBranch + 1 >= CurrentProject.header.branchCount) {
        SetStatus(Translate(QStringLiteral("Cannot move branch")));
        return;
    }
    SetStatus(Translate(QStringLiteral("Moving branch down")));
    SwapBranches(CurrentBranch, CurrentBranch + 1);
    // The state update still sees the old index, so Move down stays enabled
    // until the next one; using it then only reports that it cannot move.
    StampProjectDate();
    ++CurrentBranch;
    RebuildTree();
}
