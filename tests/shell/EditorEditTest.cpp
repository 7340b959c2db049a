// Editing on the Project and Branch pages: the pending edit and its locks,
// the checks of the two Ok buttons, Cancel, the range hints, the valve lists,
// the last-change stamp and the click on the tab strip.
#include "data/DeviceText.h"
#include "data/EditValues.h"
#include "data/ProjectImage.h"
#include "data/Units.h"
#include "data/ValveDatabase.h"
#include "shell/Main.h"
#include "tests/shell/EditorFixture.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <cstring>
#include <functional>

using platform::DialogAnswer;

namespace {

// Reads branch i's name straight from CurrentProject, at most 16 bytes. It therefore shows what
// was stored, not what the page currently shows.
QString BranchText(int i) {
    return FromDeviceText(CurrentProject.branches[i].name, 16);
}

} // namespace

// These helpers use the window, the scripted dialogs and the typing helpers of EditorTest.
class EditorEditTest : public EditorTest {
protected:
    // The fifteen main-menu items that a pending edit locks, and those it
    // leaves usable.
    QList<QAction*> LockedItems() const {
        const TMainF& w = *window;
        return {w.mNewPrj,       w.mOpenPrj,   w.mSave,         w.mSaveAsPrj,    w.mOpenRec,
                w.mExit,         w.mAddBranch, w.mDeleteBranch, w.mMoveBranchUp, w.mMoveBranchDown,
                w.mSetupPrinter, w.mSetupPage, w.mPrint,        w.mUnits,        w.mLanguage};
    }
    // These items are left out of LockedItems, and the project-edit test requires them to stay
    // enabled during an edit.
    QList<QAction*> FreeItems() const {
        const TMainF& w = *window;
        return {w.mOpenPrjFromDevice, w.mSaveAsProjectToDevice, w.mOpenRecordFromDevice,
                w.mSynchronizationofvalves};
    }

    // Branch 0 of valve `valve` on the Branch page, every field holding a
    // valid text, in kPa and l/h.
    void ShowValidBranch(uint16_t valve = DemoValve::Balance15) {
        // The units are set first, so the page is filled and the texts below are read in them.
        SetUnits(2, 5);
        // A fresh image clears the header too, including the last-change field that ExpectRefused
        // requires to be empty.
        CurrentProject = ProjectImage{};
        PutBranch(0, QStringLiteral("Old"), valve);
        window->CurrentBranch = 0;
        // The tree is rebuilt so it lists the branch before its page is shown.
        window->RebuildTree();
        window->ShowBranchPage(0);
        // This takes the state reached so far as unmodified, which is why ExpectRefused can
        // require IsModified to be false.
        MarkInStep();
        // Typing starts the branch edit. Every field gets a text inside its range, so a case that
        // changes one field makes Ok fail on that field alone.
        Type(window->diaBranchName, QStringLiteral("Riser"));
        Type(window->diaBranchInitialPressure, QStringLiteral("10"));
        Type(window->diaBranchFinalPressure, QStringLiteral("8"));
        Type(window->diaBranchRequestedFlow, QStringLiteral("250"));
        Type(window->diaBranchInitialFlow, QStringLiteral("300"));
        Type(window->diaBranchFinalFlow, QStringLiteral("255"));
        Type(window->diaBranchInitialPresetting, QStringLiteral("3"));
        Type(window->diaBranchFinalPresetting, QStringLiteral("4"));
    }

    // Ok refused with `message`: the edit stays pending, the focus is on the
    // failing control, and the project is neither stamped nor modified.
    void ExpectRefused(const QString& message, QWidget* control) {
        // The answer must be queued before the click, because the scripted dialogs answer only
        // what is queued. The refusal comes as an "Error" box.
        dialogs.ExpectMessage(DialogAnswer::Ok, message, QStringLiteral("Error"));
        window->diaBrOk->click();
        // back() is the record of the box the click just showed, which must offer only Ok.
        EXPECT_EQ(dialogs.Calls().back().buttons, platform::MessageButtons::Ok);
        EXPECT_TRUE(window->BranchEditPending);
        EXPECT_TRUE(window->diaSaveChangesBranch->isVisible());
        EXPECT_FALSE(window->PrjTree->isEnabled());
        // After a refusal the focus is put on the control whose check failed.
        EXPECT_EQ(Focused(), control);
        EXPECT_FALSE(window->IsModified());
        EXPECT_EQ(ProjectDate(), QString());
    }

    // An accepted Ok ends the edit, marks the project modified and writes the stamp of the
    // fixture's fixed clock into the project.
    void ExpectAccepted() {
        window->diaBrOk->click();
        EXPECT_FALSE(window->BranchEditPending);
        EXPECT_TRUE(window->diaSaveChangesBranch->isHidden());
        EXPECT_TRUE(window->IsModified());
        EXPECT_EQ(ProjectDate(), QStringLiteral("5.3.2017 09:07"));
    }

    // A press of the left button at y on the tab strip.
    void ClickTabStrip(int y = 5) {
        // The press goes in tab 0's column at height y. A y below the strip tests a click that
        // misses it.
        QTabBar* bar = window->PageEdit->tabBar();
        const QPoint at(bar->tabRect(0).center().x(), y);
        // Both a press and a release are sent, so the bar receives a whole click.
        QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &release);
    }
};

TEST_F(EditorEditTest, AProjectEditLocksTreeAndMenusUntilOk) {
    // Eighteen characters are typed, and the name edit keeps only the first sixteen, hence the
    // name checked after Ok.
    Type(window->diaProjectName, QStringLiteral("Boiler room east 1")); // 18 characters
    EXPECT_TRUE(window->ProjectEditPending);
    EXPECT_TRUE(window->diaSaveChangesPrj->isVisible());
    EXPECT_FALSE(window->PrjTree->isEnabled());
    for (QAction* item : LockedItems())
        EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
    for (QAction* item : FreeItems())
        EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
    // A typed date is not stored; the stamp replaces it.
    Type(window->diaDate, QStringLiteral("1.1.1999 00:00"));

    // Ok copies the name into the header and then writes the stamp over whatever date text was
    // typed.
    window->diaOk->click();
    EXPECT_EQ(FromDeviceText(CurrentProject.header.name, 16), QStringLiteral("Boiler room east"));
    EXPECT_EQ(window->diaProjectName->text(), QStringLiteral("Boiler room east"));
    EXPECT_EQ(window->diaDate->text(), QStringLiteral("5.3.2017 09:07"));
    EXPECT_EQ(TreeTexts(), (QStringList{"Project", "Project name: Boiler room east",
                                        "Last change: 5.3.2017 09:07"}));
    EXPECT_TRUE(window->IsModified());
    EXPECT_FALSE(window->ProjectEditPending);
    EXPECT_TRUE(window->diaSaveChangesPrj->isHidden());
    EXPECT_TRUE(window->PrjTree->isEnabled());
    // After Ok the focus goes back to the tree.
    EXPECT_EQ(Focused(), window->PrjTree);
    EXPECT_TRUE(window->mNewPrj->isEnabled());
    EXPECT_TRUE(window->mUnits->isEnabled());
    EXPECT_FALSE(window->mSave->isEnabled()); // a new project has no file yet
    // The title still names a new project, because no file has been chosen.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("K740 User Software - New project"));
}

TEST_F(EditorEditTest, ProjectOkWithoutANameIsRefusedAndCancelRestoresThePage) {
    // The name is typed and then cleared, so the edit is pending with an empty name.
    Type(window->diaProjectName, QStringLiteral("x"));
    Type(window->diaProjectName, QString());
    dialogs.ExpectMessage(DialogAnswer::Ok, QStringLiteral("Please fill name"),
                          QStringLiteral("Error"));
    window->diaOk->click();
    EXPECT_TRUE(window->ProjectEditPending);
    EXPECT_TRUE(window->diaSaveChangesPrj->isVisible());
    EXPECT_EQ(Focused(), window->diaProjectName);
    EXPECT_FALSE(window->IsModified());
    EXPECT_EQ(ProjectDate(), QString());

    // The stored name is set directly and marked unmodified. Cancel must then refill the page from
    // the project, not from the text typed last.
    ToDeviceText(QStringLiteral("Stored"), CurrentProject.header.name, 16);
    MarkInStep();
    Type(window->diaProjectName, QStringLiteral("Typed"));
    window->diaCancel->click();
    EXPECT_EQ(window->diaProjectName->text(), QStringLiteral("Stored"));
    EXPECT_FALSE(window->ProjectEditPending);
    EXPECT_TRUE(window->diaSaveChangesPrj->isHidden());
    EXPECT_TRUE(window->PrjTree->isEnabled());
    EXPECT_TRUE(window->mOpenPrj->isEnabled());
    EXPECT_FALSE(window->IsModified());
    EXPECT_EQ(Focused(), window->PrjTree);
}

TEST_F(EditorEditTest, TheStampIsWrittenIntoTheLastChangeField) {
    const struct {
        QDateTime time;
        const char* stamp;
    } cases[] = {
        {QDateTime(QDate(2017, 3, 5), QTime(9, 7)), "5.3.2017 09:07"},
        {QDateTime(QDate(2017, 12, 24), QTime(18, 30)), "24.12.2017 18:30"},
        {QDateTime(QDate(2020, 1, 10), QTime(0, 0)), "10.1.2020 00:00"},
    };
    for (const auto& c : cases) {
        const QByteArray stamp(c.stamp);
        SCOPED_TRACE(c.stamp);
        // In the stamp a one-digit day or month stays one digit, while the hour and minute are
        // padded to two digits, so 9 hours 7 minutes gives "09:07".
        EXPECT_EQ(ProjectDateStamp(c.time), QString::fromLatin1(stamp));
        // Filling the field with X shows which bytes the stamp writes: its characters, one zero
        // after them when it is shorter than 16, and no others.
        std::memset(CurrentProject.header.lastChange, 'X', 16);
        // A marker in the first byte past the 16-byte field catches a stamp written too long.
        CurrentProject.branches[0].name[0] = 'Q'; // the byte after the header
        now = c.time;
        window->StampProjectDate();

        const uint8_t* field = CurrentProject.header.lastChange;
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(field), stamp.size()), stamp);
        // The second case is exactly 16 characters long. It fills the field and has no room for a
        // terminating zero, so this part is skipped for it.
        if (stamp.size() < 16) {
            EXPECT_EQ(field[stamp.size()], 0);
            for (int k = stamp.size() + 1; k < 16; ++k)
                EXPECT_EQ(field[k], 'X') << k;
        }
        EXPECT_EQ(CurrentProject.branches[0].name[0], 'Q');
        EXPECT_EQ(window->diaDate->text(), QString::fromLatin1(stamp));
        EXPECT_FALSE(window->ProjectEditPending); // filled by code, no edit
    }
}

// Ok stores all of its fields or none: after a refusal the project is
// untouched.
TEST_F(EditorEditTest, BranchOkChecksTheFieldsInOrderAndStoresNothingWhenOneFails) {
    // The cases follow the order in which Ok checks the fields, and each breaks only its own
    // field. Pressures must lie from -200 to 2000 kPa, so 2000.1 and -200.1 are just outside. An
    // empty presetting is refused, while empty pressures and flows are accepted as no value.
    const struct {
        const char* name;
        std::function<void(TMainF&)> change;
        QString message;
        std::function<QWidget*(TMainF&)> focus;
    } cases[] = {
        {"empty name", [](TMainF& w) { Type(w.diaBranchName, QString()); }, "Please fill name",
         [](TMainF& w) { return w.diaBranchName; }},
        {"no manufacturer", [](TMainF& w) { w.diaBranchManufacturer->setCurrentIndex(-1); },
         "Select manufacturer", [](TMainF& w) { return w.diaBranchManufacturer; }},
        {"no type", [](TMainF& w) { Pick(w.diaBranchManufacturer, 1); }, "Select type",
         [](TMainF& w) { return w.diaBranchType; }},
        {"initial pressure", [](TMainF& w) { Type(w.diaBranchInitialPressure, "2000.1"); },
         "Please fill valid pressure", [](TMainF& w) { return w.diaBranchInitialPressure; }},
        {"final pressure", [](TMainF& w) { Type(w.diaBranchFinalPressure, "-200.1"); },
         "Please fill valid pressure", [](TMainF& w) { return w.diaBranchFinalPressure; }},
        {"requested flow", [](TMainF& w) { Type(w.diaBranchRequestedFlow, "-1"); },
         "Please fill valid flow", [](TMainF& w) { return w.diaBranchRequestedFlow; }},
        {"initial flow", [](TMainF& w) { Type(w.diaBranchInitialFlow, "-0.5"); },
         "Please fill valid flow", [](TMainF& w) { return w.diaBranchInitialFlow; }},
        {"final flow", [](TMainF& w) { Type(w.diaBranchFinalFlow, "10000001"); },
         "Please fill valid flow", [](TMainF& w) { return w.diaBranchFinalFlow; }},
        {"initial presetting", [](TMainF& w) { Type(w.diaBranchInitialPresetting, ""); },
         "Please fill valid presetting", [](TMainF& w) { return w.diaBranchInitialPresetting; }},
        {"final presetting", [](TMainF& w) { Type(w.diaBranchFinalPresetting, "6.01"); },
         "Please fill valid presetting", [](TMainF& w) { return w.diaBranchFinalPresetting; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Regul34 sits under manufacturer index 1, as a later test asserts. Picking index 1 again
        // in the "no type" case refills the type list with no type chosen.
        ShowValidBranch(DemoValve::Regul34);
        // A full copy of the image, compared byte by byte after the refusal to show that not one
        // field was stored.
        const ProjectImage before = CurrentProject;
        c.change(*window);
        ExpectRefused(c.message, c.focus(*window));
        EXPECT_EQ(std::memcmp(&CurrentProject, &before, sizeof before), 0);
        // Cancel ends the pending edit before the next case sets up the page again.
        window->diaBrCancel->click();
    }
}

// Zeroing manufacturer 1's name makes its list item blank. A chosen index must count even when its
// text is empty.
TEST_F(EditorEditTest, AChosenManufacturerWithoutANameCounts) {
    std::memset(ManufacturerNames[1], 0, 16);
    window->FillManufacturers();
    ShowValidBranch(DemoValve::Regul34);
    ASSERT_EQ(window->diaBranchManufacturer->currentIndex(), 1);
    EXPECT_EQ(window->diaBranchManufacturer->currentText(), QString());
    ExpectAccepted();
    EXPECT_EQ(CurrentProject.branches[0].valveIndex, DemoValve::Regul34);
}

TEST_F(EditorEditTest, CancelAfterARefusedOkRestoresThePageFromTheProject) {
    ShowValidBranch();
    Type(window->diaBranchName, QStringLiteral("Changed name"));
    // 99999 lies above the 2000 kPa maximum, so Ok refuses it.
    Type(window->diaBranchInitialPressure, QStringLiteral("99999"));
    ExpectRefused(QStringLiteral("Please fill valid pressure"), window->diaBranchInitialPressure);
    // Although the name was valid, the refused Ok stored none of the fields.
    EXPECT_EQ(BranchText(0), QStringLiteral("Old"));
    window->diaBrCancel->click();
    EXPECT_EQ(window->diaBranchName->text(), QStringLiteral("Old"));
    // The stored branch holds no initial pressure, and Cancel shows that as an empty field.
    EXPECT_EQ(window->diaBranchInitialPressure->text(), QString());
    EXPECT_EQ(TreeTexts().at(2), QStringLiteral("Branch: Old"));
    EXPECT_FALSE(window->IsModified());
    EXPECT_FALSE(window->BranchEditPending);
    EXPECT_TRUE(window->PrjTree->isEnabled());
    EXPECT_EQ(Focused(), window->PrjTree);
}

// Text that is no number is refused with the field's own message; an empty
// field still means "no value".
TEST_F(EditorEditTest, TextThatIsNoNumberIsRefused) {
    // A pointer to a member lets one table name the field for each case.
    const struct {
        const char* typed;
        QLineEdit* TMainF::*edit;
        const char* message;
    } cases[] = {
        {"abc", &TMainF::diaBranchInitialPressure, "Please fill valid pressure"},
        {"12a", &TMainF::diaBranchFinalPressure, "Please fill valid pressure"},
        {"abc", &TMainF::diaBranchRequestedFlow, "Please fill valid flow"},
        {"1..2", &TMainF::diaBranchFinalFlow, "Please fill valid flow"},
        {"x", &TMainF::diaBranchInitialPresetting, "Please fill valid presetting"},
        {"four", &TMainF::diaBranchFinalPresetting, "Please fill valid presetting"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ShowValidBranch();
        // The member pointer is applied to this window to get the edit itself.
        QLineEdit* edit = window->*c.edit;
        Type(edit, QString::fromLatin1(c.typed));
        // The message belongs to the kind of field: pressure, flow or presetting.
        ExpectRefused(QString::fromLatin1(c.message), edit);
        window->diaBrCancel->click();
    }
}

TEST_F(EditorEditTest, TypedPressuresAndFlowsAreStoredInPascalsAndLitresPerHour) {
    // The kPa factor is the float 0.001 widened to double, so the expected values carry the same
    // rounding as the stored ones. For example, 12.5 divided by it is about 12499.9994, not 12500.
    const double kPa = static_cast<double>(0.001f); // the factor as it is used
    const struct {
        const char* typed;
        double stored;
        const char* shown;
    } cases[] = {
        {"12,5", 12.5 / kPa, "12.5"},     {"12.5", 12.5 / kPa, "12.5"},     {"", NoValue, ""},
        {"2000", 2000.0 / kPa, "2000.0"}, {"-200", -200.0 / kPa, "-200.0"},
    };
    // A comma and a point are both read as the decimal separator. An empty field stores NoValue,
    // and kPa is shown again with one decimal.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ShowValidBranch();
        Type(window->diaBranchInitialPressure, QString::fromLatin1(c.typed));
        ExpectAccepted();
        // The comparison is exact: the stored value must be the typed number divided by the
        // factor, not rounded to whole pascals.
        EXPECT_EQ(double{CurrentProject.branches[0].initialPressure}, c.stored);
        EXPECT_EQ(window->PageEdit->currentWidget(), window->TabBranch);
        EXPECT_EQ(window->diaBranchInitialPressure->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(BranchLines(0).at(5),
                  QStringLiteral("Initial pressure[kPa]: ") + QString::fromLatin1(c.shown));
        EXPECT_EQ(Focused(), window->PrjTree);
        std::memset(CurrentProject.header.lastChange, 0, 16);
        MarkInStep();
    }
    // This pins the worked value: 12.5 divided by the widened factor lies within 5e-5 of
    // 12499.9994.
    EXPECT_NEAR(12.5 / kPa, 12499.9994, 5e-5);

    ShowValidBranch();
    // 2000.1 lies just above the 2000 kPa maximum.
    Type(window->diaBranchInitialPressure, QStringLiteral("2000.1"));
    ExpectRefused(QStringLiteral("Please fill valid pressure"), window->diaBranchInitialPressure);
    window->diaBrCancel->click();

    // Flows: 0 is valid, and the unit's factor divides.
    ShowValidBranch();
    // The units change after the page is filled, so the flows typed next are read in m3/min.
    SetUnits(2, 1); // m3/min
    Type(window->diaBranchRequestedFlow, QStringLiteral("0"));
    Type(window->diaBranchInitialFlow, QStringLiteral("1,5"));
    Type(window->diaBranchFinalFlow, QString());
    ExpectAccepted();
    EXPECT_EQ(double{CurrentProject.branches[0].requestedFlow}, 0.0);
    // 1.5 m3/min is stored as 1.5 divided by the float factor 1/60000, which is close to 90000
    // l/h.
    EXPECT_EQ(double{CurrentProject.branches[0].initialFlow},
              1.5 / static_cast<double>(1.0f / 60000.0f));
    // The flow left empty is stored as NoValue.
    EXPECT_EQ(double{CurrentProject.branches[0].finalFlow}, NoValue);
}

TEST_F(EditorEditTest, PresettingsAreCheckedAgainstTheValvesRange) {
    // The range check includes both ends: 1 and 8 pass, while 0.99 and 8.01 fail. An empty initial
    // presetting is refused, and an empty final one stores NoPresetting. "None", in any case and
    // with spaces around it, stores PresettingNone. The stored values of refused cases are unused.
    const struct {
        uint16_t valve;
        const char* initial;
        const char* final;
        bool passes;
        double storedInitial, storedFinal;
    } cases[] = {
        // AQ-Balance 15: 1.00 to 8.00.
        {DemoValve::Balance15, "", "", false, 0, 0},
        {DemoValve::Balance15, "1", "", true, 1.0, NoPresetting},
        {DemoValve::Balance15, "8", "8", true, 8.0, 8.0},
        {DemoValve::Balance15, "8.01", "", false, 0, 0},
        {DemoValve::Balance15, "0,99", "", false, 0, 0},
        {DemoValve::Balance15, "2,5", "8.01", false, 0, 0},
        {DemoValve::Balance15, "abc", "", false, 0, 0},
        // TV-Kombi has no maximum in the database: 100.00 stands in.
        {DemoValve::Kombi, "100", "0", true, 100.0, 0.0},
        {DemoValve::Kombi, "100.01", "", false, 0, 0},
        // "None" as shown for a valve set to none stays none, also where 0
        // would lie in the range.
        {DemoValve::Balance15, "None", " none ", true, PresettingNone, PresettingNone},
        {DemoValve::Kombi, "2", "None", true, 2.0, PresettingNone},
        // AQ-Stat has no presetting: whatever the hidden edits hold is stored;
        // an edit left as shown (empty, for no presetting) keeps its value.
        {DemoValve::Stat, "", "", true, NoPresetting, NoPresetting},
        {DemoValve::Stat, "abc", "-5", true, 0.0, -5.0},
        {DemoValve::Stat, "None", "", true, PresettingNone, NoPresetting},
        {DemoValve::Stat, "0", "", true, 0.0, NoPresetting},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.initial) + " / " + c.final + " valve " +
                     std::to_string(c.valve));
        ShowValidBranch(c.valve);
        Type(window->diaBranchInitialPresetting, QString::fromLatin1(c.initial));
        Type(window->diaBranchFinalPresetting, QString::fromLatin1(c.final));
        // For a refused case only the refusal is checked. Cancel then clears the edit for the next
        // case.
        if (!c.passes) {
            dialogs.ExpectMessage(DialogAnswer::Ok, QStringLiteral("Please fill valid presetting"));
            window->diaBrOk->click();
            EXPECT_TRUE(window->BranchEditPending);
            window->diaBrCancel->click();
            continue;
        }
        ExpectAccepted();
        EXPECT_EQ(double{CurrentProject.branches[0].initialPresetting}, c.storedInitial);
        EXPECT_EQ(double{CurrentProject.branches[0].finalPresetting}, c.storedFinal);
        std::memset(CurrentProject.header.lastChange, 0, 16);
        MarkInStep();
    }
}

TEST_F(EditorEditTest, HintsShowTheRangesInTheDisplayUnits) {
    SetUnits(2, 1);            // kPa and m3/min
    // The page is shown after the units change, so its hints are built in kPa and m3/min. The flow
    // maximum, 10000000 l/h, divided by 60000 is 166.67, shown as 166.7.
    window->ShowBranchPage(0); // AQ-Balance 15
    const QLabel* pressureHints[] = {window->diaBranchInitialPressureHint,
                                     window->diaBranchFinalPressureHint};
    const QLabel* flowHints[] = {window->diaBranchRequestedFlowHint,
                                 window->diaBranchInitialFlowHint, window->diaBranchFinalFlowHint};
    const QLabel* presettingHints[] = {window->diaBranchInitialPresettingHint,
                                       window->diaBranchFinalPresettingHint};
    for (const QLabel* hint : pressureHints)
        EXPECT_EQ(hint->text(), QStringLiteral("( -200.0 to 2000.0 )"));
    for (const QLabel* hint : flowHints)
        EXPECT_EQ(hint->text(), QStringLiteral("( 0.0 to 166.7 )"));
    for (const QLabel* hint : presettingHints) {
        EXPECT_EQ(hint->text(), QStringLiteral("( 1.00 to 8.00 )"));
        EXPECT_TRUE(hint->isVisible());
    }

    // The user's separator in the value ranges; the presetting keeps ".".
    const QLocale previous;
    // The German default locale is set only while the page is refilled and restored at once, so
    // the labels keep the texts built under it.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    window->ShowBranchPage(0);
    QLocale::setDefault(previous);
    EXPECT_EQ(pressureHints[0]->text(), QStringLiteral("( -200,0 to 2000,0 )"));
    EXPECT_EQ(flowHints[0]->text(), QStringLiteral("( 0,0 to 166,7 )"));
    EXPECT_EQ(presettingHints[0]->text(), QStringLiteral("( 1.00 to 8.00 )"));
}

// Each limit a hint shows is accepted when typed as shown, and is stored as
// the limit itself, also in the units whose single-precision factor puts the
// typed limit a hair outside the range.
TEST_F(EditorEditTest, TheLimitsTheHintsShowAreAccepted) {
    // Each unit pair shows its limits with its own number of decimals.
    const struct {
        int pressureUnit, flowUnit;
        const char *pressureHint, *flowHint;
    } cases[] = {
        {5, 1, "( -2.000 to 20.000 )", "( 0.0 to 166.7 )"},     // bar, m3/min
        {6, 8, "( -29.00 to 290.00 )", "( 0.0 to 2641708.0 )"}, // psi, gal/h
        {8, 6, "( -20.40 to 204.00 )", "( 0.000 to 733.808 )"}, // mWs, gal/s
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pressureHint);
        ShowValidBranch();
        // Cancel ends the edit ShowValidBranch started, keeping its branch. The page is then shown
        // again in the case's units.
        window->diaBrCancel->click();
        SetUnits(c.pressureUnit, c.flowUnit);
        window->ShowBranchPage(0);
        ASSERT_EQ(window->diaBranchInitialPressureHint->text(), QLatin1String(c.pressureHint));
        ASSERT_EQ(window->diaBranchRequestedFlowHint->text(), QLatin1String(c.flowHint));
        // The texts between "( " and " to ", and between " to " and " )".
        const auto limits = [](const QString& hint) {
            return hint.mid(2, hint.size() - 4).split(QStringLiteral(" to "));
        };
        const QStringList pressures = limits(window->diaBranchInitialPressureHint->text());
        const QStringList flows = limits(window->diaBranchRequestedFlowHint->text());
        Type(window->diaBranchName, QStringLiteral("Riser"));
        Type(window->diaBranchInitialPressure, pressures[0]);
        Type(window->diaBranchFinalPressure, pressures[1]);
        // The requested and final flows get the maximum and the initial flow gets the minimum, so
        // both ends of the flow range are typed.
        Type(window->diaBranchRequestedFlow, flows[1]);
        Type(window->diaBranchInitialFlow, flows[0]);
        Type(window->diaBranchFinalFlow, flows[1]);
        Type(window->diaBranchInitialPresetting, QStringLiteral("3"));
        ExpectAccepted();
        // Stored within the range, and shown again as the hints show them.
        const BranchRecord& b = CurrentProject.branches[0];
        // Whatever the factor's rounding, the stored values must lie within the limits, which are
        // kept in kPa and l/h.
        EXPECT_GE(double{b.initialPressure}, PressureMin);
        EXPECT_LE(double{b.finalPressure}, PressureMax);
        EXPECT_LE(double{b.requestedFlow}, FlowMax);
        EXPECT_GE(double{b.initialFlow}, FlowMin);
        // Converted back, each stored limit shows the same text as the hint.
        EXPECT_EQ(window->diaBranchInitialPressure->text(), pressures[0]);
        EXPECT_EQ(window->diaBranchFinalPressure->text(), pressures[1]);
        EXPECT_EQ(window->diaBranchRequestedFlow->text(), flows[1]);
        EXPECT_EQ(window->diaBranchInitialFlow->text(), flows[0]);
        std::memset(CurrentProject.header.lastChange, 0, 16);
        MarkInStep();
    }
}

TEST_F(EditorEditTest, AMissingPresettingMaximumBecomesOneHundredInMemoryOnly) {
    // Kombi's presetting maximum is 0 in the loaded table. Showing its page changes the record in
    // memory to 100.
    ASSERT_EQ(float{Valves[DemoValve::Kombi].presettingMax}, 0.0f);
    PutBranch(0, QStringLiteral("Kombi"), DemoValve::Kombi);
    window->ShowBranchPage(0);
    EXPECT_EQ(window->diaBranchInitialPresettingHint->text(), QStringLiteral("( 0.00 to 100.00 )"));
    EXPECT_EQ(float{Valves[DemoValve::Kombi].presettingMax}, 100.0f);

    QFile valves(ValvesFilePath());
    ASSERT_TRUE(valves.open(QIODevice::ReadOnly));
    const QByteArray bytes = valves.readAll();
    float inFile = -1;
    // The four bytes at offset 54 of Kombi's record in the file still hold 0.0f, so the 100 never
    // reached the file.
    std::memcpy(&inFile, bytes.constData() + DemoValve::Kombi * sizeof(ValveRecord) + 54, 4);
    EXPECT_EQ(inFile, 0.0f);
}

TEST_F(EditorEditTest, ValveListsChangeTheValveAndItsHints) {
    ShowValidBranch();
    window->diaBrCancel->click();

    // Another manufacturer: its types, none chosen; the valve and the hints
    // wait for a type.
    Pick(window->diaBranchManufacturer, 3);
    QStringList types;
    for (int t = 0; t < window->diaBranchType->count(); ++t)
        types << window->diaBranchType->itemText(t);
    EXPECT_EQ(types,
              (QStringList{"Ventil přímý 15", "Ventil rohový 15", "Šoupě DN50", "VU-Termo"}));
    EXPECT_EQ(window->diaBranchType->currentIndex(), -1);
    EXPECT_TRUE(window->BranchEditPending);
    // Until a type is chosen, the valve and its presetting hint stay those of the branch.
    EXPECT_EQ(CurrentValveIndex, DemoValve::Balance15);
    EXPECT_EQ(window->diaBranchInitialPresettingHint->text(), QStringLiteral("( 1.00 to 8.00 )"));

    Pick(window->diaBranchType, 3); // VU-Termo
    // The type at list index 3 is valve 16 of the database, and index 2 is valve 15.
    EXPECT_EQ(CurrentValveIndex, 16);
    EXPECT_EQ(window->diaBranchInitialPresettingHint->text(), QStringLiteral("( 0.25 to 4.00 )"));
    EXPECT_TRUE(window->diaBranchInitialPresetting->isVisible());
    // For a valve without presetting, the presetting edits and their captions are hidden.
    Pick(window->diaBranchType, 2); // Šoupě DN50, no presetting
    EXPECT_TRUE(window->diaBranchInitialPresetting->isHidden());
    EXPECT_TRUE(window->diaBranchFinalPresettingCapt->isHidden());

    Type(window->diaBranchName, QStringLiteral("Gate"));
    ExpectAccepted();
    EXPECT_EQ(CurrentProject.branches[0].valveIndex, 15);
    EXPECT_EQ(BranchLines(0).at(1), QStringLiteral("Valve type: Šoupě DN50"));
}

TEST_F(EditorEditTest, CancelDropsABranchThatWasJustAdded) {
    PutBranches(2);
    window->RebuildTree();
    MarkInStep();
    const QStringList before = TreeTexts();
    Click(BranchNode(0));
    // The add is made while branch 0 is selected, and the count goes from 2 to 3.
    window->actAddBranch->trigger();
    ASSERT_EQ(CurrentProject.header.branchCount, 3);
    EXPECT_TRUE(window->NewBranchPending);

    // Cancel removes the added branch: B0 and B1 keep their slots and names, and the tree is the
    // same as before the add.
    window->diaBrCancel->click();
    EXPECT_EQ(CurrentProject.header.branchCount, 2);
    EXPECT_EQ(BranchText(0), QStringLiteral("B0"));
    EXPECT_EQ(BranchText(1), QStringLiteral("B1"));
    EXPECT_EQ(TreeTexts(), before);
    EXPECT_EQ(window->PageEdit->currentWidget(), window->TabPrj);
    EXPECT_EQ(window->CurrentBranch, 0);
    EXPECT_FALSE(window->NewBranchPending || window->BranchEditPending);
    EXPECT_TRUE(window->PrjTree->isEnabled());
    EXPECT_FALSE(window->IsModified()); // nothing differs from before the add
}

// The add starts from an empty project. An initial presetting is typed because Ok refuses an empty
// one for a valve that has a presetting.
TEST_F(EditorEditTest, OkKeepsABranchThatWasJustAdded) {
    window->actAddBranch->trigger();
    Type(window->diaBranchName, QStringLiteral("First"));
    Type(window->diaBranchInitialPresetting, QStringLiteral("2"));
    ExpectAccepted();
    EXPECT_FALSE(window->NewBranchPending);
    EXPECT_EQ(CurrentProject.header.branchCount, 1);
    // The tree keeps the project-name line even when the name is empty.
    EXPECT_EQ(
        TreeTexts().mid(0, 4),
        (QStringList{"Project", "Project name: ", "Last change: 5.3.2017 09:07", "Branch: First"}));
}

TEST_F(EditorEditTest, EnterPressesOkWhileThePanelIsShown) {
    // Without a pending edit Enter does nothing.
    window->diaProjectName->setFocus();
    PressKey(Qt::Key_Return);
    EXPECT_FALSE(window->IsModified());

    Type(window->diaProjectName, QStringLiteral("Attic"));
    // With the edit pending, Return acts as Ok and stores the name.
    PressKey(Qt::Key_Return);
    EXPECT_FALSE(window->ProjectEditPending);
    EXPECT_EQ(FromDeviceText(CurrentProject.header.name, 16), QStringLiteral("Attic"));

    ShowValidBranch();
    window->diaBranchType->setFocus();
    // The keypad's Enter acts like Return, even while a list has the focus.
    PressKey(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(window->BranchEditPending);
    EXPECT_EQ(BranchText(0), QStringLiteral("Riser"));

    // A focused Cancel button takes Enter itself.
    Type(window->diaBranchName, QStringLiteral("Not kept"));
    window->diaBrCancel->setFocus();
    // The focused Cancel takes the key: the edit ends and the stored name stays Riser.
    PressKey(Qt::Key_Return);
    EXPECT_FALSE(window->BranchEditPending);
    EXPECT_EQ(BranchText(0), QStringLiteral("Riser"));
}

TEST_F(EditorEditTest, ATabStripClickOffersTheFirstBranch) {
    // No: nothing changes, and the click goes no further.
    dialogs.ExpectMessage(DialogAnswer::No, QStringLiteral("Add new branch?"),
                          QStringLiteral("Branches"));
    // The question expects No, so no branch is added and the project page stays.
    ClickTabStrip();
    EXPECT_EQ(dialogs.Calls().back().buttons, platform::MessageButtons::YesNo);
    EXPECT_EQ(CurrentProject.header.branchCount, 0);
    EXPECT_EQ(window->PageEdit->currentWidget(), window->TabPrj);

    // Below the strip, with another button, or during a project edit: no
    // question.
    EXPECT_FALSE(window->CmBranchActivate(Qt::LeftButton, Qt::NoModifier, 10, 30));
    EXPECT_FALSE(window->CmBranchActivate(Qt::RightButton, Qt::NoModifier, 10, 5));
    Type(window->diaProjectName, QStringLiteral("Pending"));
    // During a project edit the click is swallowed without a question. No answer is queued, so a
    // question would show up as a failure.
    EXPECT_TRUE(window->CmBranchActivate(Qt::LeftButton, Qt::NoModifier, 10, 5));
    window->diaCancel->click();

    dialogs.ExpectMessage(DialogAnswer::Yes, QStringLiteral("Add new branch?"));
    // Yes adds the first branch and opens its page with the new branch pending.
    ClickTabStrip();
    EXPECT_EQ(CurrentProject.header.branchCount, 1);
    EXPECT_EQ(window->PageEdit->currentWidget(), window->TabBranch);
    EXPECT_TRUE(window->NewBranchPending);
    window->diaBrCancel->click();

    // A project with branches is not asked.
    PutBranches(2);
    window->RebuildTree();
    window->ShowProjectPage();
    // With branches present the click is not taken, and no question is asked.
    EXPECT_FALSE(window->CmBranchActivate(Qt::LeftButton, Qt::NoModifier, 10, 5));
    // Both queued answers were used.
    EXPECT_EQ(dialogs.Pending(), 0);
}

// Name edits take no more characters than the instrument keeps.
TEST_F(EditorEditTest, NameEditsAcceptSixteenCharacters) {
    for (QLineEdit* edit : {window->diaProjectName, window->diaBranchName}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        edit->setFocus();
        edit->clear();
        // Twenty-one characters are sent one by one as key events that carry text, so the edit's
        // own length limit applies as it would for typing.
        for (const QChar c : QStringLiteral("Boiler room east wing")) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &press);
        }
        EXPECT_EQ(edit->text(), QStringLiteral("Boiler room east"));
    }
}

// Enter in an open list picks the item and nothing more: the page's Ok waits.
TEST_F(EditorEditTest, EnterInAnOpenListOnlyPicks) {
    ShowValidBranch();
    QComboBox* manufacturers = window->diaBranchManufacturer;
    manufacturers->setFocus();
    manufacturers->showPopup();
    QAbstractItemView* view = manufacturers->view();
    ASSERT_TRUE(view->isVisible());
    // Row 1 is made current in the open popup's view.
    view->setCurrentIndex(view->model()->index(1, 0));
    view->setFocus();
    // Return in the popup closes it and picks row 1. It does not reach the page, so Ok's checks do
    // not run.
    PressKey(Qt::Key_Return);
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(manufacturers->currentIndex(), 1);
    // The type list now waits for a choice; no check ran.
    EXPECT_EQ(window->diaBranchType->currentIndex(), -1);
    EXPECT_TRUE(window->BranchEditPending);
    // No dialog was shown at all.
    EXPECT_TRUE(dialogs.Calls().empty());
}

// A name the instrument's text group cannot hold is refused at Ok on either
// page with the characters it cannot hold; the stored name stays. A name the
// group holds is stored.
TEST_F(EditorEditTest, NamesTheTextGroupCannotHoldAreRefusedAtOk) {
    // Each refused entry pairs a typed name with the characters the message lists, in the order
    // they occur and separated by spaces. The emoji counts as one character although it takes two
    // UTF-16 units.
    const struct {
        const char16_t* typed;
        const char16_t* characters;
    } refused[] = {
        {u"Łódź", u"Ł ź"},
        {u"Āraiši", u"Ā"},
        {u"A\U0001F600B", u"\U0001F600"},
        {u"€ 5", u"€"},
    };
    ShowValidBranch();
    window->diaBrCancel->click();
    // The stored name is set and marked unmodified, so Cancel on the project page must bring it
    // back.
    ToDeviceText(QStringLiteral("Stored"), CurrentProject.header.name, 16);
    MarkInStep();
    window->ShowProjectPage();
    for (const auto& c : refused) {
        const QString typed = QString::fromUtf16(c.typed);
        SCOPED_TRACE(typed.toStdString());
        const QString message =
            QStringLiteral("These characters cannot be stored in the instrument: ") +
            QString::fromUtf16(c.characters);

        Type(window->diaProjectName, typed);
        dialogs.ExpectMessage(DialogAnswer::Ok, message, QStringLiteral("Error"));
        window->diaOk->click();
        EXPECT_TRUE(window->ProjectEditPending);
        EXPECT_EQ(Focused(), window->diaProjectName);
        window->diaCancel->click();
        EXPECT_EQ(window->diaProjectName->text(), QStringLiteral("Stored"));

        // The same typed name on the Branch page is refused with the same message.
        window->ShowBranchPage(0);
        Type(window->diaBranchName, typed);
        dialogs.ExpectMessage(DialogAnswer::Ok, message, QStringLiteral("Error"));
        window->diaBrOk->click();
        EXPECT_TRUE(window->BranchEditPending);
        EXPECT_EQ(Focused(), window->diaBranchName);
        window->diaBrCancel->click();
        EXPECT_EQ(window->diaBranchName->text(), QStringLiteral("Old"));
        // Neither refusal nor Cancel marked the project modified.
        EXPECT_FALSE(window->IsModified());
    }
    EXPECT_EQ(dialogs.Pending(), 0);

    window->ShowProjectPage();
    Type(window->diaProjectName, QStringLiteral("Šatny Č.2"));
    window->diaOk->click();
    EXPECT_FALSE(window->ProjectEditPending);
    // The Š is stored as a single byte, 0x8A, so the name fits the 16-byte field.
    EXPECT_EQ(CurrentProject.header.name[0], 0x8A);
    EXPECT_EQ(window->diaProjectName->text(), QStringLiteral("Šatny Č.2"));
}
