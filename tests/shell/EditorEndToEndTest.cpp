// A project built by hand from a first start: the valve database read from the
// instrument, three branches typed in, saved, reopened and shown in other
// units.
#include "data/EditValues.h"
#include "shell/Main.h"
#include "shell/Selunit.h"
#include "tests/shell/EditorFixture.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using platform::DialogAnswer;

class EditorEndToEndTest : public EditorTest {
protected:
    // The first start: no valve files, one instrument.
    void SetUp() override {
        // Calls ShellTest::SetUp directly and skips EditorTest::SetUp with its StartIdle, so the
        // windows come from CreateWindows and the startup runs below. EditorTest::TearDown still
        // runs and clears the clock.
        ShellTest::SetUp();
        SetProjectClock([this] { return now; });
        window = &CreateWindows();
        window->show();
        // The prompt is expected before the timer fires, because the startup raises it from inside
        // that call. The Ok answer lets the startup go on and finish exactly once.
        dialogs.ExpectMessage(DialogAnswer::Ok, QStringLiteral("Connect device and press Ok"));
        window->timerAfterStartTimer();
        ASSERT_EQ(startupsFinished, 1);
    }

    // One filled-in Branch page. manufacturer is a list position, type is a position within that
    // manufacturer's types, and an empty value string leaves its field blank.
    struct Branch {
        const char* name;
        int manufacturer, type;
        const char* values[7]; // requested, initial and final flow, initial and final
                               // pressure, initial and final presetting
    };

    // Adds a branch and confirms it. The manufacturer is picked before the type because the type
    // list holds only that manufacturer's types. The edits array follows the order of
    // Branch::values.
    void AddBranch(const Branch& branch) {
        window->mAddBranch->trigger();
        Type(window->diaBranchName, QString::fromUtf8(branch.name));
        Pick(window->diaBranchManufacturer, branch.manufacturer);
        Pick(window->diaBranchType, branch.type);
        QLineEdit* edits[] = {window->diaBranchRequestedFlow,  window->diaBranchInitialFlow,
                              window->diaBranchFinalFlow,      window->diaBranchInitialPressure,
                              window->diaBranchFinalPressure,  window->diaBranchInitialPresetting,
                              window->diaBranchFinalPresetting};
        for (int k = 0; k < 7; ++k)
            Type(edits[k], QString::fromLatin1(branch.values[k]));
        window->diaBrOk->click();
        // A pending edit after Ok means the branch was not stored. As a fatal assertion inside a
        // helper it only returns from AddBranch, and the branch name tags the failure.
        ASSERT_FALSE(window->BranchEditPending) << branch.name;
    }
};

TEST_F(EditorEndToEndTest, ABuiltProjectComesBackInOtherUnits) {
    // Typed in the units of a first start: kPa and m3/min.
    ASSERT_EQ(window->PressUnit, 2);
    // The first start uses kPa and m3/min, so the values below are typed in those units. The
    // manufacturer list was filled during the startup.
    ASSERT_EQ(window->FlowUnit, 1);
    ASSERT_EQ(window->diaBranchManufacturer->count(), 5);

    Type(window->diaProjectName, QStringLiteral("Villa Nord"));
    window->diaOk->click();
    // Commas and points are both taken as the decimal mark, as the converted results below show;
    // 0,5 m3/min is 0.5 × 60 × 1000 = 30000 l/h.
    AddBranch({"Kitchen", 0, 0, {"0,5", "0.6", "0,45", "12,5", "8", "3,5", "4"}});
    AddBranch({"Bath", 0, 2, {"0.1", "", "", "20", "", "", ""}});
    AddBranch({"Hall", 1, 3, {"1.2", "", "", "-150,5", "", "55", "60.5"}});
    // Hall, the branch added last, is the current one, so moving it up places it between Kitchen
    // and Bath.
    window->mMoveBranchUp->trigger(); // Hall before Bath

    const QString path = TempPath(QStringLiteral("villa.proj"));
    // File dialogs are answered by expectations queued before the command that opens them.
    dialogs.ExpectSaveFile(path);
    window->mSaveAsPrj->trigger();
    ASSERT_TRUE(QFile::exists(path));

    // After the save the tree drops back to the bare project, so everything checked later has to
    // come back from the file.
    window->mNewPrj->trigger();
    EXPECT_EQ(TreeTexts(), (QStringList{"Project", "Project name: "}));

    dialogs.ExpectOpenFile(path);
    window->mOpenPrj->trigger();
    // Flow in l/h and pressure in Pa turn the typed values into whole numbers: 12,5 kPa is 12500
    // Pa, -150,5 kPa is -150500 Pa, and 1.2 m3/min is 72000 l/h.
    dialogs.ExpectShowModal(QStringLiteral("FUnitSel"), [](QDialog&) {
        Pick(FUnitSel->diaFlowUnit, 5);     // l/h
        Pick(FUnitSel->diaPressureUnit, 0); // Pa
        FUnitSel->BitBtn2->click();
    });
    window->mUnits->trigger();

    // Bath's valve has no presetting, so its branch ends after the final pressure line. Hall shows
    // presettings because its valve has them. The stamp line comes from the fixture clock.
    EXPECT_EQ(TreeTexts(), (QStringList{
                               "Project",
                               "Project name: Villa Nord",
                               "Last change: 5.3.2017 09:07",
                               "Branch: Kitchen",
                               "Manufacturer: Aquaflow",
                               "Valve type: AQ-Balance 15",
                               "Requested flow[l/h]: 30000",
                               "Initial flow[l/h]: 36000",
                               "Final flow[l/h]: 27000",
                               "Initial pressure[Pa]: 12500",
                               "Final pressure[Pa]: 8000",
                               "Initial presetting: 3.50",
                               "Final presetting: 4.00",
                               "Branch: Hall",
                               "Manufacturer: Termoventil",
                               "Valve type: TV-Kombi",
                               "Requested flow[l/h]: 72000",
                               "Initial flow[l/h]: ",
                               "Final flow[l/h]: ",
                               "Initial pressure[Pa]: -150500",
                               "Final pressure[Pa]: ",
                               "Initial presetting: 55.00",
                               "Final presetting: 60.50",
                               "Branch: Bath",
                               "Manufacturer: Aquaflow",
                               "Valve type: AQ-Stat",
                               "Requested flow[l/h]: 6000",
                               "Initial flow[l/h]: ",
                               "Final flow[l/h]: ",
                               "Initial pressure[Pa]: 20000",
                               "Final pressure[Pa]: ",
                           }));

    // The Branch page of a chosen branch in the new units too.
    Click(BranchNode(1));
    // Branch 1 is Hall after the move. Its page repeats the tree's converted values, and the title
    // names the reopened file.
    EXPECT_EQ(window->diaBranchName->text(), QStringLiteral("Hall"));
    EXPECT_EQ(window->diaBranchType->currentText(), QStringLiteral("TV-Kombi"));
    EXPECT_EQ(window->diaBranchRequestedFlow->text(), QStringLiteral("72000"));
    EXPECT_EQ(window->diaBranchInitialPressure->text(), QStringLiteral("-150500"));
    EXPECT_EQ(window->diaBranchFinalPresetting->text(), QStringLiteral("60.50"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("K740 User Software - ") + path);
}
