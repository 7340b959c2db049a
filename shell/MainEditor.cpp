// The project tree and the edit pages, as far as the start-up and the project
// file commands draw them: the tree's root with the project's name and date
// and its branch lines, and the two pages with the project's and a branch's
// name. The branch values and their units, the range hints, editing and the
// branch list commands are built on this.
#include "shell/Main.h"

#include "data/DeviceText.h"
#include "data/ProjectImage.h"
#include "lang/Lang.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

constexpr int DeviceTextLength = 16;

} // namespace

void ComboBoxList::Clear() {
    box->clear();
}

void ComboBoxList::AddItem(const QString& text) {
    box->addItem(text);
    // A combo box selects the first item added to it; the lists start without
    // a choice.
    box->setCurrentIndex(-1);
}

void TMainF::RebuildTree() {
    PrjTree->clear();
    const ProjectHeader& header = CurrentProject.header;
    auto* root = new QTreeWidgetItem(PrjTree, {TranslateCStr(QStringLiteral("Project"))});
    ScratchText = TranslateColon(QStringLiteral("Project name")) +
                  FromDeviceText(header.name, DeviceTextLength);
    new QTreeWidgetItem(root, {ScratchText});
    if (header.lastChange[0] != 0) {
        ScratchText = TranslateColon(QStringLiteral("Last change")) +
                      FromDeviceText(header.lastChange, DeviceTextLength);
        new QTreeWidgetItem(root, {ScratchText});
    }
    for (int i = 0; i < header.branchCount && i < MaxBranches; ++i) {
        ScratchText = TranslateColon(QStringLiteral("Branch")) +
                      FromDeviceText(CurrentProject.branches[i].name, DeviceTextLength);
        new QTreeWidgetItem(root, {ScratchText});
    }
    root->setExpanded(true);
}

void TMainF::ShowProjectPage() {
    UpdatingControls = true;
    diaProjectName->setText(FromDeviceText(CurrentProject.header.name, DeviceTextLength));
    diaDate->setText(FromDeviceText(CurrentProject.header.lastChange, DeviceTextLength));
    const int page = PageEdit->indexOf(TabPrj);
    PageEdit->setTabVisible(page, true);
    PageEdit->setCurrentIndex(page);
    PageEdit->setTabVisible(PageEdit->indexOf(TabBranch), false);
    UpdatingControls = false;
}

void TMainF::ShowBranchPage(int branch) {
    if (branch < 0 || branch >= BranchSlots)
        return;
    UpdatingControls = true;
    diaBranchName->setText(FromDeviceText(CurrentProject.branches[branch].name, DeviceTextLength));
    UpdateHints();
    const int page = PageEdit->indexOf(TabBranch);
    PageEdit->setTabVisible(page, true);
    PageEdit->setCurrentIndex(page);
    PageEdit->setTabVisible(PageEdit->indexOf(TabPrj), false);
    UpdatingControls = false;
}

void TMainF::EndBranchEdit() {
    BranchEditPending = false;
    diaSaveChangesBranch->hide();
    PrjTree->setEnabled(true);
    NewBranchPending = false;
    EnableMenus(true);
}

void TMainF::UpdateHints() {
    diaSaveChangesPrj->setVisible(ProjectEditPending);
    diaSaveChangesBranch->setVisible(BranchEditPending);
}

// The branch list commands.
void TMainF::actAddBranchExecute() {}
void TMainF::actDeleteBranchExecute() {}
void TMainF::actMoveBranchUpExecute() {}
void TMainF::actMoveBranchDownExecute() {}
