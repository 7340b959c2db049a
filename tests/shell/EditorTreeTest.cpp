// The project tree and the two edit pages as they are drawn from the project,
// and a click in the tree choosing the project or a branch.
#include "data/DeviceText.h"
#include "data/ProjectImage.h"
#include "shell/Main.h"
#include "tests/shell/EditorFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <cstring>

namespace {

// Branch values in the record's field order. Flows are stored in l/h and pressures in Pa, since
// tests set to those units show them unchanged.
struct Values {
    double requested, initialFlow, finalFlow, initialPressure, finalPressure;
    double initialPresetting, finalPresetting;
};

// Writes straight into CurrentProject. Nothing on screen changes until the tree is rebuilt or a
// page is shown.
void PutValues(int i, const Values& v) {
    BranchRecord& b = CurrentProject.branches[i];
    b.requestedFlow = v.requested;
    b.initialFlow = v.initialFlow;
    b.finalFlow = v.finalFlow;
    b.initialPressure = v.initialPressure;
    b.finalPressure = v.finalPressure;
    b.initialPresetting = v.initialPresetting;
    b.finalPresetting = v.finalPresetting;
}

} // namespace

class EditorTreeTest : public EditorTest {};

// A fresh project shows only the name line, under an expanded root with nothing selected. The
// first Ok on the project page stamps the last change from the fixture clock and adds the third
// line.
TEST_F(EditorTreeTest, ANewProjectShowsItsNameLineAndTheStampAfterTheFirstEdit) {
    EXPECT_EQ(TreeTexts(), (QStringList{"Project", "Project name: "}));
    QTreeWidgetItem* root = window->PrjTree->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->isExpanded());
    EXPECT_TRUE(window->PrjTree->selectedItems().isEmpty());

    Type(window->diaProjectName, QStringLiteral("Cellar"));
    window->diaOk->click();
    EXPECT_EQ(TreeTexts(),
              (QStringList{"Project", "Project name: Cellar", "Last change: 5.3.2017 09:07"}));
}

TEST_F(EditorTreeTest, BranchLinesFollowTheValveAndTheValues) {
    // In Pa and l/h the lines print stored values unconverted, so each case tests only formatting
    // and limits.
    SetUnits(0, 5); // Pa and l/h
    const QString none = QString();
    const struct {
        uint16_t valve;
        Values values;
        QStringList lines;
    } cases[] = {
        {DemoValve::Balance15,
         {250, NoValue, 10000000.5, 1500, NoValue, 2.5, NoPresetting},
         {"Manufacturer: Aquaflow", "Valve type: AQ-Balance 15", "Requested flow[l/h]: 250",
          "Initial flow[l/h]: ", "Final flow[l/h]: -----", "Initial pressure[Pa]: 1500",
          "Final pressure[Pa]: ", "Initial presetting: 2.50", "Final presetting: "}},
        // Without presetting the two presetting lines are left out.
        {DemoValve::Stat,
         {NoValue, 0, -0.001, -200000, 2000000.5, 3, 4},
         {"Manufacturer: Aquaflow", "Valve type: AQ-Stat",
          "Requested flow[l/h]: ", "Initial flow[l/h]: 0", "Final flow[l/h]: -----",
          "Initial pressure[Pa]: -200000", "Final pressure[Pa]: -----"}},
        {DemoValve::Regul34,
         {NoValue, NoValue, NoValue, NoValue, NoValue, PresettingNone, 5.75},
         {"Manufacturer: Termoventil", "Valve type: TV-Regul 3/4\"", "Requested flow[l/h]: ",
          "Initial flow[l/h]: ", "Final flow[l/h]: ", "Initial pressure[Pa]: ",
          "Final pressure[Pa]: ", "Initial presetting: None", "Final presetting: 5.75"}},
        // A valve index past the valve table: no names and no presetting.
        {5000,
         {NoValue, NoValue, NoValue, NoValue, NoValue, NoPresetting, NoPresetting},
         {"Manufacturer: ", "Valve type: ", "Requested flow[l/h]: ", "Initial flow[l/h]: ",
          "Final flow[l/h]: ", "Initial pressure[Pa]: ", "Final pressure[Pa]: "}},
    };
    // Each case starts from an empty project with one branch in slot 0. NoValue and NoPresetting
    // print empty, PresettingNone prints None, and presettings get two decimals. Values out of
    // range print -----: a flow above ten million, a negative flow, and a pressure just over
    // 2000000. A flow of 0, a pressure of -200000 and one of 2000000 still print.
    for (const auto& c : cases) {
        // Names the case by its valve type line, which is empty for the valve past the table.
        SCOPED_TRACE(c.lines.at(1).toStdString());
        CurrentProject = ProjectImage{};
        PutBranch(0, QStringLiteral("Riser"), c.valve);
        PutValues(0, c.values);
        window->RebuildTree();
        EXPECT_EQ(BranchNode(0)->text(0), QStringLiteral("Branch: Riser"));
        // Rebuilt branch nodes start collapsed.
        EXPECT_FALSE(BranchNode(0)->isExpanded());
        EXPECT_EQ(BranchLines(0), c.lines);
    }
}

// 3600 l/h and 2000000 Pa traced through the units: 3600 / 3600 = 1.000 l/s and 3.6 m3/h; 2000000
// / 100000 = 20.000 bar and 2000.0 kPa. Each unit prints its own number of decimals.
TEST_F(EditorTreeTest, ValueLinesCarryTheDisplayUnits) {
    PutBranch(0, QStringLiteral("Riser"));
    PutValues(0, {3600, NoValue, NoValue, 2000000, NoValue, NoPresetting, NoPresetting});
    const struct {
        int pressure, flow;
        const char* requested;
        const char* pressureLine;
    } cases[] = {
        {0, 5, "Requested flow[l/h]: 3600", "Initial pressure[Pa]: 2000000"},
        {5, 3, "Requested flow[l/s]: 1.000", "Initial pressure[bar]: 20.000"},
        {2, 7, "Requested flow[gal/m]: 15.85", "Initial pressure[kPa]: 2000.0"},
        {9, 2, "Requested flow[m3/h]: 3.6", "Initial pressure[mmWs]: 204000"},
    };
    for (const auto& c : cases) {
        SetUnits(c.pressure, c.flow);
        window->RebuildTree();
        const QStringList lines = BranchLines(0);
        // Slot 0 holds the default valve, which has presetting, so all nine lines are present and
        // indices 2 and 5 are valid.
        ASSERT_EQ(lines.size(), 9);
        EXPECT_EQ(lines.at(2), QString::fromUtf8(c.requested));
        EXPECT_EQ(lines.at(5), QString::fromUtf8(c.pressureLine));
    }
}

TEST_F(EditorTreeTest, BranchPageShowsTheBranchWithItsValveChosenInTheLists) {
    SetUnits(2, 2); // kPa and m3/h
    PutBranch(0, QStringLiteral("First"));
    PutBranch(1, QStringLiteral("Riser 3/4"), DemoValve::Regul34);
    // kPa and m3/h make the conversions visible: 1500 Pa is 1.5 kPa and -12000 Pa is -12.0. 1250
    // l/h is 1.25 m3/h, shown with one decimal as 1.3, and 980 l/h shows as 1.0.
    PutValues(1, {1250, NoValue, 980, 1500, -12000, PresettingNone, 2.5});
    // Showing the page needs no tree rebuild and hides the project tab.
    window->ShowBranchPage(1);

    EXPECT_EQ(window->PageEdit->currentWidget(), window->TabBranch);
    EXPECT_FALSE(window->PageEdit->isTabVisible(window->PageEdit->indexOf(window->TabPrj)));
    EXPECT_EQ(window->diaBranchName->text(), QStringLiteral("Riser 3/4"));
    // The manufacturer is found from the global valve index. The type list holds only that
    // manufacturer's valves, and the valve's position 1 in it is chosen.
    EXPECT_EQ(window->diaBranchManufacturer->currentIndex(), 1);
    EXPECT_EQ(window->diaBranchManufacturer->currentText(), QStringLiteral("Termoventil"));
    QStringList types;
    for (int t = 0; t < window->diaBranchType->count(); ++t)
        types << window->diaBranchType->itemText(t);
    EXPECT_EQ(types,
              (QStringList{"TV-Regul 1/2\"", "TV-Regul 3/4\"", "TV-Měřicí clona", "TV-Kombi"}));
    EXPECT_EQ(window->diaBranchType->currentIndex(), 1);

    const std::pair<QLabel*, const char*> captions[] = {
        {window->diaBranchInitialPressureCapt, "Initial pressure [kPa]"},
        {window->diaBranchFinalPressureCapt, "Final pressure [kPa]"},
        {window->diaBranchReqFlowCapt, "Requested flow [m3/h]"},
        {window->diaBranchInitialFlowCapt, "Initial flow [m3/h]"},
        {window->diaBranchFinalFlowCapt, "Final flow [m3/h]"},
    };
    for (const auto& [label, text] : captions)
        EXPECT_EQ(label->text(), QString::fromUtf8(text));
    const std::pair<QLineEdit*, const char*> values[] = {
        {window->diaBranchInitialPressure, "1.5"},  {window->diaBranchFinalPressure, "-12.0"},
        {window->diaBranchRequestedFlow, "1.3"},    {window->diaBranchInitialFlow, ""},
        {window->diaBranchFinalFlow, "1.0"},        {window->diaBranchInitialPresetting, "None"},
        {window->diaBranchFinalPresetting, "2.50"},
    };
    for (const auto& [edit, text] : values)
        EXPECT_EQ(edit->text(), QString::fromUtf8(text)) << edit->objectName().toStdString();
    // Filling the page is no edit of the user's.
    EXPECT_FALSE(window->BranchEditPending);
    // The save button stays hidden, and UpdatingControls is back to false once the filling ends.
    EXPECT_TRUE(window->diaSaveChangesBranch->isHidden());
    EXPECT_FALSE(window->UpdatingControls);
}

TEST_F(EditorTreeTest, AValveNoManufacturerHoldsLeavesBothListsWithoutAChoice) {
    // Tries indices at Total, far past it, and at the uint16_t maximum. Slot 0 is shown first so
    // the lists hold a known valve, and each pass shows they are emptied rather than found empty.
    for (const uint16_t valve : {uint16_t{DemoValve::Total}, uint16_t{1999}, uint16_t{65535}}) {
        SCOPED_TRACE(valve);
        window->ShowBranchPage(0); // lists filled from a valve of the database
        PutBranch(1, QStringLiteral("Lost valve"), valve);
        window->ShowBranchPage(1);
        EXPECT_EQ(window->diaBranchManufacturer->currentIndex(), -1);
        EXPECT_EQ(window->diaBranchManufacturer->currentText(), QString());
        EXPECT_EQ(window->diaBranchType->count(), 0);

        // Ok asks for a valve rather than storing another one.
        window->CurrentBranch = 1;
        // Ok acts on CurrentBranch, which is set to 1 just above. The message is expected before
        // the click, and the valve index stays as it was. Cancel then drops the typed name before
        // the next pass.
        Type(window->diaBranchName, QStringLiteral("Found valve"));
        dialogs.ExpectMessage(platform::DialogAnswer::Ok, QStringLiteral("Select manufacturer"));
        window->diaBrOk->click();
        EXPECT_EQ(CurrentProject.branches[1].valveIndex, valve);
        window->diaBrCancel->click();
    }
    // Past the table the presetting rows are hidden.
    EXPECT_TRUE(window->diaBranchInitialPresetting->isHidden());
    // These checks see the last pass, valve 65535.
    EXPECT_TRUE(window->diaBranchFinalPresettingHint->isHidden());
}

TEST_F(EditorTreeTest, AnEmptyManufacturerListStaysWithoutAChoice) {
    // With no manufacturers at all, the page leaves the list at -1 instead of forcing a first
    // item.
    window->diaBranchManufacturer->clear();
    window->ShowBranchPage(0);
    EXPECT_EQ(window->diaBranchManufacturer->currentIndex(), -1);
}

TEST_F(EditorTreeTest, ANewProjectShowsAnEmptyBranchInSlotZero) {
    PutBranch(0, QStringLiteral("Old"), DemoValve::Regul34);
    CurrentProject.branches[0].requestedFlow = 500;
    MarkInStep();
    window->actNewPrj->trigger();
    // After New, slot 0 shows an empty name and flow, and its lists sit on their first items,
    // unlike the -1 shown for a valve past the table.
    window->ShowBranchPage(0);
    EXPECT_EQ(window->diaBranchName->text(), QString());
    EXPECT_EQ(window->diaBranchRequestedFlow->text(), QString());
    EXPECT_EQ(window->diaBranchManufacturer->currentIndex(), 0);
    EXPECT_EQ(window->diaBranchType->currentIndex(), 0);
}

TEST_F(EditorTreeTest, AClickChoosesTheBranchOfTheNodeOrTheProject) {
    // Runs once without a stamp and once with one, because the stamp line shifts every branch node
    // down by one.
    for (const bool stamped : {false, true}) {
        SCOPED_TRACE(stamped);
        CurrentProject = ProjectImage{};
        PutBranches(3);
        if (stamped)
            ToDeviceText(QStringLiteral("1.1.2017 10:00"), CurrentProject.header.lastChange, 16);
        window->RebuildTree();
        QTreeWidgetItem* root = window->PrjTree->topLevelItem(0);

        // A branch node chooses its branch: the Branch page and the status show it, and swapBranch
        // holds a byte copy of slot 2. As the last of three, it can move up but not down.
        Click(BranchNode(2));
        EXPECT_EQ(window->CurrentBranch, 2);
        EXPECT_EQ(window->PageEdit->currentWidget(), window->TabBranch);
        EXPECT_EQ(window->diaBranchName->text(), QStringLiteral("B2"));
        EXPECT_EQ(window->StatusText(), QStringLiteral("2 / 3"));
        EXPECT_EQ(std::memcmp(&CurrentProject.swapBranch, &CurrentProject.branches[2],
                              sizeof(BranchRecord)),
                  0);
        EXPECT_TRUE(window->actMoveBranchUp->isEnabled());
        EXPECT_FALSE(window->actMoveBranchDown->isEnabled());

        // A value line stands for its branch.
        BranchNode(1)->setExpanded(true);
        // Expanding first makes the child visible so the click lands on it. Child 1 is the valve
        // type line.
        Click(BranchNode(1)->child(1)); // "Valve type: ..."
        EXPECT_EQ(window->CurrentBranch, 1);
        EXPECT_EQ(window->diaBranchName->text(), QStringLiteral("B1"));
        EXPECT_EQ(window->StatusText(), QStringLiteral("1 / 3"));

        // The name and date lines stand for the project.
        for (QTreeWidgetItem* node : {root->child(0), root->child(stamped ? 1 : 0), root}) {
            // Without a stamp, child 1 would be a branch, so the name line is taken twice. A
            // branch is chosen before each click so every pass shows a switch to the project,
            // which sets CurrentBranch to 0 and the status to 0 / 3.
            Click(BranchNode(2));
            Click(node);
            EXPECT_EQ(window->CurrentBranch, 0) << node->text(0).toStdString();
            EXPECT_EQ(window->PageEdit->currentWidget(), window->TabPrj);
            EXPECT_EQ(window->StatusText(), QStringLiteral("0 / 3"));
        }
    }
}

TEST_F(EditorTreeTest, AClickWithoutASelectedNodeKeepsTheBranchShown) {
    // CmVyberPol with nothing selected leaves the page and the status as they were. The status set
    // just before the call shows that nothing was redrawn.
    PutBranches(3);
    window->RebuildTree();
    Click(BranchNode(2));
    window->PrjTree->clearSelection();
    window->SetStatus(QStringLiteral("Before"));
    window->CmVyberPol();
    EXPECT_EQ(window->CurrentBranch, 2);
    EXPECT_EQ(window->PageEdit->currentWidget(), window->TabBranch);
    EXPECT_EQ(window->diaBranchName->text(), QStringLiteral("B2"));
    EXPECT_EQ(window->StatusText(), QStringLiteral("Before"));
}
