// The unit dialog and Options > "Flow and pressure units".
#include "data/Units.h"
#include "shell/Main.h"
#include "shell/Selunit.h"
#include "tests/shell/ShellFixture.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace {

// The user picks item `index` of the list.
void Pick(QComboBox* list, int index) {
    // setCurrentIndex alone does not emit activated, Qt's signal for a user's choice, so it is
    // emitted by hand after selecting the item.
    list->setCurrentIndex(index);
    emit list->activated(index);
}

} // namespace

// Each test starts from an idle main window, whose address is kept because StartIdle hands back a
// reference.
class UnitsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        mainWindow = &StartIdle();
    }
    // Set in SetUp, so it is never null inside a test body.
    TMainF* mainWindow = nullptr;
};

TEST_F(UnitsTest, DialogLayout) {
    TFUnitSel& dialog = *FUnitSel;
    EXPECT_EQ(dialog.size(), QSize(312, 149));
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(dialog.font().pixelSize(), 12);
    EXPECT_TRUE(dialog.font().bold());
    EXPECT_EQ(dialog.diaFlowUnit->width(), 145);
    EXPECT_EQ(dialog.diaPressureUnit->width(), 145);
    QStringList flow, pressure;
    for (int i = 0; i < dialog.diaFlowUnit->count(); ++i)
        flow << dialog.diaFlowUnit->itemText(i);
    for (int i = 0; i < dialog.diaPressureUnit->count(); ++i)
        pressure << dialog.diaPressureUnit->itemText(i);
    // A list index is the unit number itself: the next test picks index 7 (gal/min) and 5 (bar)
    // and finds FlowUnit 7 and PressUnit 5.
    EXPECT_EQ(flow, (QStringList{"m3/s", "m3/min", "m3/h", "l/s", "l/min", "l/h", "gal/s",
                                 "gal/min", "gal/h"}));
    EXPECT_EQ(pressure, (QStringList{"Pa", "hPa", "kPa", "MPa", "mbar", "bar", "psi", "at", "mWs",
                                     "mmWs", "mmHg"}));
    EXPECT_LT(dialog.diaFlowUnit->x(), dialog.diaPressureUnit->x());
    // Cancel sits left of the OK button, BitBtn2.
    EXPECT_LT(dialog.Cancel->x(), dialog.BitBtn2->x());
    for (QPushButton* button : {dialog.Cancel, dialog.BitBtn2}) {
        EXPECT_EQ(button->height(), 28);
        EXPECT_EQ(button->font().pixelSize(), 13);
        EXPECT_FALSE(button->font().bold());
        // Both buttons share Cancel's bottom edge, so they stand on one row.
        EXPECT_EQ(button->geometry().bottom(), dialog.Cancel->geometry().bottom());
    }
    // Tab order runs Cancel, OK, flow list, pressure list.
    EXPECT_EQ(NextTabStop(dialog.Cancel), dialog.BitBtn2);
    EXPECT_EQ(NextTabStop(dialog.BitBtn2), dialog.diaFlowUnit);
    EXPECT_EQ(NextTabStop(dialog.diaFlowUnit), dialog.diaPressureUnit);
}

// Starting on a branch page shows that OK switches back to the project page.
TEST_F(UnitsTest, OkAppliesTheChosenUnitsAndShowsTheProjectPage) {
    mainWindow->ShowBranchPage(0);
    dialogs.ExpectShowModal(QStringLiteral("FUnitSel"), [](QDialog&) {
        TFUnitSel& dialog = *FUnitSel;
        // Opened on the current units, translated on activation.
        EXPECT_EQ(dialog.diaFlowUnit->currentIndex(), 1);
        EXPECT_EQ(dialog.diaPressureUnit->currentIndex(), 2);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Unit selection"));
        EXPECT_EQ(dialog.diaPressUnitCapt->text(), QStringLiteral("Pressure"));
        EXPECT_EQ(dialog.diaFlowUnitCapt->text(), QStringLiteral("Flow"));
        EXPECT_EQ(dialog.Cancel->text(), QStringLiteral("Cancel"));
        EXPECT_EQ(dialog.BitBtn2->text(), QStringLiteral("OK"));
        Pick(dialog.diaFlowUnit, 7);
        Pick(dialog.diaPressureUnit, 5);
        dialog.BitBtn2->click();
    });
    mainWindow->mUnits->trigger();

    // Both the window's fields and the global display units take the chosen values.
    EXPECT_EQ(mainWindow->FlowUnit, 7);
    EXPECT_EQ(mainWindow->PressUnit, 5);
    EXPECT_EQ(DisplayFlow.unit, 7);
    EXPECT_EQ(DisplayPressure.unit, 5);
    EXPECT_EQ(mainWindow->PageEdit->currentWidget(), mainWindow->TabPrj);
}

// Other units are picked, then cancelled: the units stay 1 and 2, and the branch page stays shown.
TEST_F(UnitsTest, CancelChangesNothing) {
    mainWindow->ShowBranchPage(0);
    dialogs.ExpectShowModal(QStringLiteral("FUnitSel"), [](QDialog&) {
        Pick(FUnitSel->diaFlowUnit, 0);
        Pick(FUnitSel->diaPressureUnit, 0);
        FUnitSel->Cancel->click();
    });
    // actUnits is triggered here, while the test above uses mUnits, so both entries are seen to
    // open the same dialog.
    mainWindow->actUnits->trigger();

    EXPECT_EQ(mainWindow->FlowUnit, 1);
    EXPECT_EQ(mainWindow->PressUnit, 2);
    EXPECT_EQ(DisplayFlow.unit, 1);
    EXPECT_EQ(DisplayPressure.unit, 2);
    EXPECT_EQ(mainWindow->PageEdit->currentWidget(), mainWindow->TabBranch);
}

TEST_F(UnitsTest, TheFallbackUnitsOpenUnselectedAndOkKeepsThem) {
    // As a settings file may give them: one past each list.
    mainWindow->PressUnit = 11;
    mainWindow->FlowUnit = 9;
    dialogs.ExpectShowModal(QStringLiteral("FUnitSel"), [](QDialog&) {
        // The test expects no item selected (-1) for units past the end of each list.
        EXPECT_EQ(FUnitSel->diaFlowUnit->currentIndex(), -1);
        EXPECT_EQ(FUnitSel->diaPressureUnit->currentIndex(), -1);
        // OK with nothing selected must keep the out-of-range units rather than write -1 back.
        FUnitSel->BitBtn2->click();
    });
    mainWindow->actUnits->trigger();

    EXPECT_EQ(mainWindow->PressUnit, 11);
    EXPECT_EQ(mainWindow->FlowUnit, 9);
    EXPECT_EQ(DisplayPressure.unit, 11);
    EXPECT_EQ(DisplayFlow.unit, 9);
    // Units past the lists are named with three dashes.
    EXPECT_EQ(PressureUnitName(DisplayPressure), QStringLiteral("---"));
    EXPECT_EQ(FlowUnitName(DisplayFlow), QStringLiteral("---"));
}
