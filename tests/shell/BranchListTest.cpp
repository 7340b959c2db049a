// The branch list commands: add, delete, move up and down, their limits, and
// the tree's shortcuts for them.
#include "data/DeviceText.h"
#include "data/ProjectImage.h"
#include "shell/Main.h"
#include "tests/shell/EditorFixture.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <cstring>

using platform::DialogAnswer;

namespace {

// The branch names in slot order.
QStringList Names() {
    // Only the first branchCount slots are read, so slots beyond the count never show up, even if
    // they still hold data; each name is a 16-unit device text field.
    QStringList names;
    for (int i = 0; i < CurrentProject.header.branchCount; ++i)
        names << FromDeviceText(CurrentProject.branches[i].name, 16);
    return names;
}

// The delete question, naming the branch it deletes.
QString DeleteQuestion(int branch) {
    // The name is read from CurrentProject when this is called, so build the question before the
    // delete runs; it must match the window's question text exactly for the expected message to be
    // matched.
    return QStringLiteral("Branch: ") + FromDeviceText(CurrentProject.branches[branch].name, 16) +
           QStringLiteral("\nDo you agree?");
}

} // namespace

// Fixture for the branch commands on the window that EditorTest sets up; each test drives the real
// actions and checks CurrentProject, the tree and the status text.
class BranchListTest : public EditorTest {
protected:
    // n branches, the project not modified, branch `current` chosen in the
    // tree.
    void Start(int n, int current) {
        // Order matters: the tree is rebuilt so the new branches have nodes, MarkInStep then
        // clears the modified state so ExpectUnchanged holds, and only then is the branch clicked.
        PutBranches(n);
        window->RebuildTree();
        MarkInStep();
        Click(BranchNode(current));
        // The rest of each test assumes the click chose the branch, so stop here if it did not.
        ASSERT_EQ(window->CurrentBranch, current);
    }

    // The list changed: modified, stamped, the tree rebuilt with every branch
    // closed.
    void ExpectChanged() {
        // The date is compared as literal text, so every change in these tests must stamp the same
        // value.
        EXPECT_TRUE(window->IsModified());
        EXPECT_EQ(window->diaDate->text(), QStringLiteral("5.3.2017 09:07"));
        QTreeWidgetItem* root = window->PrjTree->topLevelItem(0);
        ASSERT_NE(root, nullptr);
        EXPECT_TRUE(root->isExpanded());
        for (int i = 0; i < CurrentProject.header.branchCount; ++i)
            EXPECT_FALSE(BranchNode(i)->isExpanded());
        // No tree item stays selected after the rebuild.
        EXPECT_TRUE(window->PrjTree->selectedItems().isEmpty());
    }

    // No stamp was written: the project date stays empty as well as unmodified.
    void ExpectUnchanged(const QStringList& names) {
        EXPECT_EQ(Names(), names);
        EXPECT_FALSE(window->IsModified());
        EXPECT_EQ(ProjectDate(), QString());
    }
};

TEST_F(BranchListTest, AddToAProjectWithoutBranchesOpensAnEmptyBranch) {
    // With no branches the fixture starts at CurrentBranch 0, and the new branch lands in slot 0.
    window->mAddBranch->trigger();
    EXPECT_EQ(CurrentProject.header.branchCount, 1);
    EXPECT_EQ(window->CurrentBranch, 0);
    EXPECT_EQ(window->PageEdit->currentWidget(), window->TabBranch);
    EXPECT_EQ(window->diaBranchName->text(), QString());
    EXPECT_EQ(window->diaBranchRequestedFlow->text(), QString());
    EXPECT_EQ(Focused(), window->diaBranchName);
    EXPECT_TRUE(window->diaSaveChangesBranch->isVisible());
    // The tree and Add stay disabled while the new branch is pending, so a second add cannot start
    // before Ok or Cancel.
    EXPECT_FALSE(window->PrjTree->isEnabled());
    EXPECT_FALSE(window->mAddBranch->isEnabled());
    EXPECT_TRUE(window->BranchEditPending && window->NewBranchPending);
    EXPECT_FALSE(window->UpdatingControls);
    // Modified and stamped only when the edit ends with Ok.
    EXPECT_FALSE(window->IsModified());
    EXPECT_EQ(ProjectDate(), QString());
    // The tree already shows a node for the pending branch, with an empty name.
    EXPECT_EQ(TreeTexts().mid(0, 3), (QStringList{"Project", "Project name: ", "Branch: "}));
}

TEST_F(BranchListTest, AddPutsTheNewBranchAfterTheCurrentOne) {
    // Five branches with B2 current: the new slot is 3, and B3 and B4 shift to slots 4 and 5.
    Start(5, 2);
    window->actAddBranch->trigger();
    EXPECT_EQ(CurrentProject.header.branchCount, 6);
    EXPECT_EQ(window->CurrentBranch, 3);
    EXPECT_EQ(Names(), (QStringList{"B0", "B1", "B2", "", "B3", "B4"}));
    // A new branch starts with no requested flow, as NoValue.
    EXPECT_EQ(double{CurrentProject.branches[3].requestedFlow}, NoValue);
}

TEST_F(BranchListTest, AddStopsAtSixtyBranches) {
    // 59 branches plus one add reaches the limit of 60, at index 59.
    Start(59, 58);
    window->actAddBranch->trigger();
    EXPECT_EQ(CurrentProject.header.branchCount, 60);
    EXPECT_EQ(window->CurrentBranch, 59);
    EXPECT_EQ(Names().at(58), QStringLiteral("B58"));
    EXPECT_EQ(Names().at(59), QString());
    Type(window->diaBranchName, QStringLiteral("Sixtieth"));
    Type(window->diaBranchInitialPresetting, QStringLiteral("1"));
    window->diaBrOk->click();
    // If the edit were still pending, the next add would be blocked by the open edit rather than
    // by the limit.
    ASSERT_FALSE(window->BranchEditPending);

    // Cleared again so that the final check shows the refused add did not mark the project
    // modified.
    MarkInStep();
    dialogs.ExpectMessage(DialogAnswer::Ok,
                          QStringLiteral("Cannot add branch (maximum 60 branches)"),
                          QStringLiteral("Error"));
    window->actAddBranch->trigger();
    EXPECT_EQ(CurrentProject.header.branchCount, 60);
    EXPECT_EQ(Names().at(59), QStringLiteral("Sixtieth"));
    EXPECT_FALSE(window->IsModified() || window->BranchEditPending);
}

TEST_F(BranchListTest, DeleteAsksAndKeepsTheCurrentPositionInTheList) {
    // Deleting slot 1 shows B2 at index 1; deleting the last slot falls back to index 1; deleting
    // slot 0 keeps index 0.
    const struct {
        int count, current;
        QStringList after;
        int currentAfter;
    } cases[] = {
        {3, 1, {"B0", "B2"}, 1},
        {3, 2, {"B0", "B1"}, 1},
        {3, 0, {"B1", "B2"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        // Each case starts from an empty, unmodified project.
        CurrentProject = ProjectImage{};
        MarkInStep();
        Start(c.count, c.current);
        dialogs.ExpectMessage(DialogAnswer::Yes, DeleteQuestion(window->CurrentBranch),
                              QStringLiteral("Delete the branch"));
        window->mDeleteBranch->trigger();
        // The delete question offers Yes and No.
        EXPECT_EQ(dialogs.Calls().back().buttons, platform::MessageButtons::YesNo);
        EXPECT_TRUE(statusTexts.contains(QStringLiteral("Deleting the branch...")));
        EXPECT_EQ(Names(), c.after);
        EXPECT_EQ(window->CurrentBranch, c.currentAfter);
        EXPECT_EQ(window->PageEdit->currentWidget(), window->TabBranch);
        EXPECT_EQ(window->diaBranchName->text(), c.after.at(c.currentAfter));
        ExpectChanged();
    }
}

TEST_F(BranchListTest, DeleteTheOnlyBranchShowsTheProjectPage) {
    // After the only branch goes, count is 0, CurrentBranch stays 0 and the project page is shown,
    // with no branch node in the tree.
    Start(1, 0);
    dialogs.ExpectMessage(DialogAnswer::Yes, DeleteQuestion(window->CurrentBranch));
    window->actDeleteBranch->trigger();
    EXPECT_EQ(CurrentProject.header.branchCount, 0);
    EXPECT_EQ(window->CurrentBranch, 0);
    EXPECT_EQ(window->PageEdit->currentWidget(), window->TabPrj);
    EXPECT_EQ(TreeTexts(),
              (QStringList{"Project", "Project name: ", "Last change: 5.3.2017 09:07"}));

    // Nothing left: no question, nothing done.
    MarkInStep();
    // No message is expected, so any question here would not match the expected dialogs.
    window->actDeleteBranch->trigger();
    EXPECT_FALSE(window->IsModified());
}

TEST_F(BranchListTest, AnsweringNoKeepsTheListButShowsTheCurrentBranch) {
    Start(3, 1);
    // The project page is shown first so the test can see that answering No still switches to the
    // branch page.
    window->ShowProjectPage();
    dialogs.ExpectMessage(DialogAnswer::No, DeleteQuestion(window->CurrentBranch));
    window->actDeleteBranch->trigger();
    ExpectUnchanged({"B0", "B1", "B2"});
    EXPECT_EQ(window->PageEdit->currentWidget(), window->TabBranch);
    EXPECT_EQ(window->diaBranchName->text(), QStringLiteral("B1"));
    EXPECT_FALSE(statusTexts.contains(QStringLiteral("Deleting the branch...")));
}

TEST_F(BranchListTest, MovesSwapNeighboursAndStopAtTheEnds) {
    Start(3, 1);
    // Down from slot 1: B1 and B2 swap, and CurrentBranch follows B1 to slot 2.
    window->mMoveBranchDown->trigger();
    EXPECT_EQ(Names(), (QStringList{"B0", "B2", "B1"}));
    EXPECT_EQ(window->CurrentBranch, 2);
    EXPECT_EQ(window->StatusText(), QStringLiteral("Moving branch down"));
    ExpectChanged();
    // The page still shows the moved branch, which is now the current one.
    EXPECT_EQ(window->diaBranchName->text(), QStringLiteral("B1"));
    // The state was updated before the index moved on: Move down stays
    // enabled and then only reports that it cannot move.
    EXPECT_TRUE(window->actMoveBranchDown->isEnabled());
    // At the last slot the command only reports and leaves the names as they were.
    window->actMoveBranchDown->trigger();
    EXPECT_EQ(window->StatusText(), QStringLiteral("Cannot move branch"));
    EXPECT_EQ(Names(), (QStringList{"B0", "B2", "B1"}));

    // Two moves up take B1 from slot 2 to slot 0, passing B2 and then B0.
    window->actMoveBranchUp->trigger();
    window->actMoveBranchUp->trigger();
    EXPECT_EQ(Names(), (QStringList{"B1", "B0", "B2"}));
    EXPECT_EQ(window->CurrentBranch, 0);
    EXPECT_EQ(window->StatusText(), QStringLiteral("Moving branch up"));
    // At slot 0 there is nothing above, so Up is disabled.
    EXPECT_FALSE(window->actMoveBranchUp->isEnabled());
}

TEST_F(BranchListTest, AMoveThatCannotBeMadeChangesNothing) {
    const struct {
        int count, current;
        bool up;
    } cases[] = {{3, 0, true}, {3, 2, false}, {1, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        CurrentProject = ProjectImage{};
        Start(c.count, c.current);
        const QStringList before = Names();
        // Cleared so the status check below sees only this call's message.
        window->SetStatus(QString());
        // Executed directly: the commands guard themselves whatever the
        // enabled states say.
        if (c.up)
            window->actMoveBranchUpExecute();
        else
            window->actMoveBranchDownExecute();
        EXPECT_EQ(window->StatusText(), QStringLiteral("Cannot move branch"));
        ExpectUnchanged(before);
        EXPECT_EQ(window->CurrentBranch, c.current);
    }
}

TEST_F(BranchListTest, OkAfterAMoveKeepsTheMovedBranchsValues) {
    // The page still shows the moved branch, now at another index; renaming
    // it must not store the rounded texts of its other fields.
    const struct {
        bool up;
        int movedTo;
    } cases[] = {{true, 0}, {false, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.up ? "up" : "down");
        CurrentProject = ProjectImage{};
        PutBranches(3);
        BranchRecord& b = CurrentProject.branches[1];
        // Values with more digits than the page shows, so storing the page's rounded texts would
        // change the record.
        b.initialPressure = 1234.5678;
        b.finalPressure = 876.54321;
        b.requestedFlow = 163.27;
        b.initialFlow = 0.123456;
        b.initialPresetting = 2.345678;
        const BranchRecord before = b;
        window->RebuildTree();
        Click(BranchNode(1));
        (c.up ? window->mMoveBranchUp : window->mMoveBranchDown)->trigger();
        ASSERT_EQ(window->CurrentBranch, c.movedTo);

        Type(window->diaBranchName, QStringLiteral("Renamed"));
        window->diaBrOk->click();

        ASSERT_FALSE(window->BranchEditPending);
        BranchRecord expected = before;
        ToDeviceText(QStringLiteral("Renamed"), expected.name, 16);
        // The whole record is compared byte for byte: only the name may differ from before.
        EXPECT_EQ(std::memcmp(&CurrentProject.branches[c.movedTo], &expected, sizeof expected), 0);
        // Slot 1 now holds the neighbour the move swapped with: B0 after up, B2 after down.
        EXPECT_EQ(Names().at(1), QStringLiteral("B%1").arg(c.up ? 0 : 2));
    }
}

TEST_F(BranchListTest, MoveUpAfterNewHasNothingToMove) {
    // New and Open keep CurrentBranch when the project has no branches, so
    // Move up is enabled there; it must not touch the empty slots.
    Start(3, 2);
    // New empties the branch list but leaves CurrentBranch at 2.
    window->actNewPrj->trigger();
    ASSERT_EQ(window->CurrentBranch, 2);
    ASSERT_TRUE(window->actMoveBranchUp->isEnabled());
    const ProjectImage before = CurrentProject;
    window->actMoveBranchUp->trigger();
    EXPECT_EQ(window->StatusText(), QStringLiteral("Cannot move branch"));
    // Every slot, counted or not, stays byte-identical.
    EXPECT_EQ(std::memcmp(&before.branches, &CurrentProject.branches, sizeof before.branches), 0);
    ExpectUnchanged({});
}

TEST_F(BranchListTest, AFileProjectShowsTheChangeInItsCaption) {
    // Set before Start so the caption shows the file name; the trailing asterisk marks the unsaved
    // change.
    window->IsNewProject = false;
    window->HasFileName = true;
    window->ProjectFileName = QStringLiteral("/p/a.proj");
    Start(2, 0);
    window->actMoveBranchDown->trigger();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("K740 User Software - /p/a.proj*"));
    EXPECT_TRUE(window->mSave->isEnabled());
}

TEST_F(BranchListTest, ATreeClickShowsThePosition) {
    Start(4, 1);
    // The status shows CurrentBranch over the count, here 1 of 4.
    EXPECT_EQ(window->StatusText(), QStringLiteral("1 / 4"));
}

TEST_F(BranchListTest, TreeShortcutsActWhileTheTreeHasTheFocus) {
    Start(3, 1);
    window->PrjTree->setFocus();
    ASSERT_EQ(Focused(), window->PrjTree);

    // With the tree focused, Ctrl+U moves up, Ctrl+D moves down and Ctrl+A adds.
    PressKey(Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(Names(), (QStringList{"B1", "B0", "B2"}));
    PressKey(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(Names(), (QStringList{"B0", "B1", "B2"}));
    EXPECT_EQ(window->CurrentBranch, 1);

    PressKey(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(CurrentProject.header.branchCount, 4);
    EXPECT_TRUE(window->NewBranchPending);
    // Cancel drops the pending new branch, which is why the count is back to 3 below.
    window->diaBrCancel->click();

    // Elsewhere the keys are the edit's own.
    window->ShowProjectPage();
    window->diaProjectName->setFocus();
    // With the name field focused, neither key reaches the commands.
    PressKey(Qt::Key_U, Qt::ControlModifier);
    PressKey(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Names(), (QStringList{"B0", "B1", "B2"}));
    EXPECT_EQ(CurrentProject.header.branchCount, 3);
}

// The branch the tree highlights is the one on the page and the one the
// commands act on, however the highlight moved.
TEST_F(BranchListTest, CommandsActOnTheHighlightedBranch) {
    // A right-click highlights the branch: Delete then deletes that one.
    Start(3, 0);
    // The root is clicked first so the highlight is not already on a branch before the
    // right-click.
    Click(window->PrjTree->topLevelItem(0));
    Click(BranchNode(1), Qt::RightButton);
    // The right-click may leave a context menu open; it is closed before the next command.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    EXPECT_EQ(window->CurrentBranch, 1);
    EXPECT_EQ(window->diaBranchName->text(), QStringLiteral("B1"));
    dialogs.ExpectMessage(DialogAnswer::Yes, QStringLiteral("Branch: B1\nDo you agree?"),
                          QStringLiteral("Delete the branch"));
    window->actDeleteBranch->trigger();
    EXPECT_EQ(Names(), (QStringList{"B0", "B2"}));

    // The arrow keys move the highlight, the page and the branch together.
    CurrentProject = ProjectImage{};
    Start(3, 1);
    window->PrjTree->setFocus();
    // Down moves from branch 1 to branch 2, and the page and status follow.
    PressKey(Qt::Key_Down);
    EXPECT_EQ(window->PrjTree->currentItem(), BranchNode(2));
    EXPECT_EQ(window->CurrentBranch, 2);
    EXPECT_EQ(window->diaBranchName->text(), QStringLiteral("B2"));
    EXPECT_EQ(window->StatusText(), QStringLiteral("2 / 3"));
    // Up acts on slot 2, the branch the arrow key chose, swapping it with B1.
    window->actMoveBranchUp->trigger();
    EXPECT_EQ(Names(), (QStringList{"B0", "B2", "B1"}));
}
