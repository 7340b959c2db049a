// The main window's layout, menus and actions, and the rule that sets its
// caption and enabled states.
#include "data/ProjectImage.h"
#include "lang/Lang.h"
#include "platform/CutLabel.h"
#include "print/Print.h"
#include "records/Records.h"
#include "shell/Main.h"
#include "tests/shell/ShellFixture.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

// Adds to the shell fixture the loading of a test language with given translations.
class MainWindowTest : public ShellTest {
protected:
    // Loads language 1 of a list in the test's own folder, whose file holds
    // `translations` (source text, translation).
    void UseLanguage(const QList<QPair<QString, QString>>& translations) {
        const QString folder = files.path() + QStringLiteral("/language/");
        // Writes a list whose language 1, "Longish", holds the given pairs.
        ASSERT_TRUE(WriteTestLanguage(folder, QStringLiteral("Longish"), 0, translations));
        InitLanguages(folder);
        // Sets the shared current language and loads its file; the assertion stops the test if
        // loading fails.
        CurrentLanguage = 1;
        ASSERT_TRUE(LoadLanguage());
    }
};

// Lookups by object name, such as the caption checks of the language test, depend on each member's
// object name matching it.
TEST_F(MainWindowTest, ControlsAreNamedAsTheirMembers) {
    TMainF& window = CreateWindows();
    const std::pair<QObject*, const char*> controls[] = {
        {window.Panel1, "Panel1"},
        {window.PrjTree, "PrjTree"},
        {window.diaPanelBo, "diaPanelBo"},
        {window.diaVersion, "diaVersion"},
        {window.Button1, "Button1"},
        {window.Splitter1, "Splitter1"},
        {window.Panel2, "Panel2"},
        {window.Panel3, "Panel3"},
        {window.PageEdit, "PageEdit"},
        {window.TabPrj, "TabPrj"},
        {window.TabBranch, "TabBranch"},
        {window.StatusBar1, "StatusBar1"},
        {window.MainMenu1, "MainMenu1"},
        {window.PopupMenu1, "PopupMenu1"},
        {window.ActionList1, "ActionList1"},
        {window.timerAfterStart, "timerAfterStart"},
        {window.diaSaveChangesPrj, "diaSaveChangesPrj"},
        {window.diaBrOk, "diaBrOk"},
        {window.diaBranchFinalPresettingHint, "diaBranchFinalPresettingHint"},
        {window.mFile, "mFile"},
        {window.mSynchronizationofvalves, "mSynchronizationofvalves"},
        {window.mMoveBranchDown2, "mMoveBranchDown2"},
        {window.actReadValves, "actReadValves"},
        {window.actExit, "actExit"},
    };
    for (const auto& [control, name] : controls) {
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control->objectName(), QString::fromLatin1(name));
        // findChild gives the first object with the name, so this also checks that no earlier
        // object takes the same name.
        EXPECT_EQ(window.findChild<QObject*>(QString::fromLatin1(name)), control) << name;
    }
}

TEST_F(MainWindowTest, LayoutHasTheGivenSizesAndColours) {
    TMainF& window = CreateWindows();
    // The hints' resource text, until the Branch page is first shown.
    for (QLabel* hint : {window.diaBranchRequestedFlowHint, window.diaBranchInitialPressureHint,
                         window.diaBranchFinalPresettingHint})
        EXPECT_EQ(hint->text(), QStringLiteral("..."));
    window.show();
    window.ShowBranchPage(0);
    // The branch confirm panel is shown so the layout is measured with it.
    window.diaSaveChangesBranch->show();
    QCoreApplication::processEvents();
    // The height adds the menu bar's own height to 561, since geometry excludes the frame but
    // includes the menu bar.
    EXPECT_EQ(window.geometry(), QRect(192, 107, 846, 561 + window.MainMenu1->height()));
    EXPECT_EQ(window.font().family(), QStringLiteral("Arial"));
    EXPECT_TRUE(window.font().bold());
    EXPECT_EQ(window.font().pixelSize(), 13);

    EXPECT_EQ(window.Panel1->minimumWidth(), 300);
    EXPECT_EQ(window.Splitter1->sizes().constFirst(), 300);
    EXPECT_EQ(window.diaPanelBo->height(), 47);
    EXPECT_EQ(window.diaPanelBo->parentWidget(), window.Panel1);
    // bottom() is y + height - 1, so a panel ending at the parent's edge has bottom equal to the
    // parent's height minus 1.
    EXPECT_EQ(window.diaPanelBo->geometry().bottom(), window.Panel1->height() - 1);
    // The tree ends directly above the bottom panel: bottom plus 1 is the panel's top.
    EXPECT_EQ(window.PrjTree->geometry().bottom() + 1, window.diaPanelBo->y());
    EXPECT_EQ(window.Button1->parentWidget(), window.diaVersion);
    EXPECT_EQ(window.Button1->text(), QStringLiteral("Test USB"));
    EXPECT_EQ(window.Splitter1->handleWidth(), 4);
    // Handle 1 is the one between the two panes; handle 0 of a QSplitter is never shown.
    EXPECT_EQ(window.Splitter1->handle(1)->palette().color(QPalette::Window), QColor(255, 128, 0));
    EXPECT_EQ(window.Panel3->minimumSize(), QSize(540, 480));
    EXPECT_EQ(window.StatusBar1->height(), 19);
    EXPECT_EQ(window.timerAfterStart->interval(), 200);
    EXPECT_EQ(window.PrjTree->indentation(), 19);
    EXPECT_EQ(window.PrjTree->editTriggers(), QAbstractItemView::NoEditTriggers);

    EXPECT_EQ(window.diaProjectProperties->height(), 32);
    EXPECT_EQ(window.diaProjectProperties->palette().color(QPalette::Window),
              QColor(198, 220, 253));
    EXPECT_EQ(window.diaBranchProperties->palette().color(QPalette::Window), QColor(188, 214, 252));
    // The project confirm panel starts hidden; only the branch one was shown above.
    EXPECT_TRUE(window.diaSaveChangesPrj->isHidden());
    for (QFrame* panel : {window.diaSaveChangesPrj, window.diaSaveChangesBranch}) {
        EXPECT_EQ(panel->height(), 49);
        EXPECT_EQ(panel->palette().color(QPalette::Window), QColor(182, 220, 183));
    }
    for (QPushButton* button : {window.diaCancel, window.diaOk, window.diaBrCancel, window.diaBrOk})
        EXPECT_EQ(button->size(), QSize(105, 25));
    // Cancel stands left of Ok on the branch page, and Ok is the default button.
    EXPECT_LT(window.diaBrCancel->x(), window.diaBrOk->x());
    EXPECT_TRUE(window.diaBrOk->isDefault());

    for (QWidget* wide : std::initializer_list<QWidget*>{
             window.diaProjectName, window.diaDate, window.diaBranchName,
             window.diaBranchManufacturer, window.diaBranchType})
        EXPECT_EQ(wide->width(), 200) << wide->objectName().toStdString();
    for (QLabel* hint : {window.diaBranchRequestedFlowHint, window.diaBranchInitialPressureHint,
                         window.diaBranchFinalPresettingHint}) {
        EXPECT_FALSE(hint->font().bold());
        EXPECT_EQ(hint->palette().color(QPalette::WindowText), QColor(Qt::gray));
    }
    for (QLineEdit* value : {window.diaBranchRequestedFlow, window.diaBranchInitialPressure,
                             window.diaBranchFinalPresetting})
        EXPECT_EQ(value->width(), 100) << value->objectName().toStdString();
}

TEST_F(MainWindowTest, BranchPageTabOrderFollowsItsRows) {
    TMainF& window = CreateWindows();
    const QWidget* rows[] = {window.diaBranchName,
                             window.diaBranchManufacturer,
                             window.diaBranchType,
                             window.diaBranchRequestedFlow,
                             window.diaBranchInitialFlow,
                             window.diaBranchFinalFlow,
                             window.diaBranchInitialPressure,
                             window.diaBranchFinalPressure,
                             window.diaBranchInitialPresetting,
                             window.diaBranchFinalPresetting,
                             window.diaBrCancel,
                             window.diaBrOk};
    // Compares each row with the next one, 11 pairs for 12 rows.
    for (std::size_t i = 0; i + 1 < std::size(rows); ++i)
        EXPECT_EQ(NextTabStop(rows[i]), rows[i + 1]) << i;
}

TEST_F(MainWindowTest, MenusHoldTheirItemsInOrder) {
    TMainF& window = CreateWindows();
    const QList<QAction*> file = {window.mPCProjects,
                                  window.mNewPrj,
                                  window.mOpenPrj,
                                  window.mSave,
                                  window.mSaveAsPrj,
                                  window.mProjects,
                                  window.mOpenPrjFromDevice,
                                  window.mSaveProjectToDevice,
                                  window.mSaveAsProjectToDevice,
                                  window.mRecords,
                                  window.mOpenRec,
                                  window.mOpenRecordFromDevice,
                                  window.mExit};
    // The File menu begins with its PC projects heading and groups device and record items after
    // their own headings.
    EXPECT_EQ(window.mFile->actions(), file);
    EXPECT_EQ(window.mEdit->actions(),
              (QList<QAction*>{window.mAddBranch, window.mDeleteBranch, window.mMoveBranchUp,
                               window.mMoveBranchDown}));
    EXPECT_EQ(window.mPrint2->actions(),
              (QList<QAction*>{window.mSetupPrinter, window.mSetupPage, window.mPrint}));
    EXPECT_EQ(window.mOptions->actions(),
              (QList<QAction*>{window.mUnits, window.mLanguage, window.mSynchronizationofvalves}));
    EXPECT_EQ(window.MainMenu1->actions(),
              (QList<QAction*>{window.mFile->menuAction(), window.mEdit->menuAction(),
                               window.mPrint2->menuAction(), window.mOptions->menuAction()}));

    // Headings are disabled so they cannot be chosen.
    for (QAction* heading : {window.mPCProjects, window.mProjects, window.mRecords})
        EXPECT_FALSE(heading->isEnabled());
    // These two items stay in the menu but hidden.
    EXPECT_FALSE(window.mSetupPrinter->isVisible());
    EXPECT_FALSE(window.mSetupPage->isVisible());
    EXPECT_EQ(window.mSetupPage->text(), QStringLiteral("Setup page..."));
    // Disabled in the form until the caption rule enables them.
    EXPECT_FALSE(window.actSave->isEnabled());
    EXPECT_FALSE(window.mSave->isEnabled());
    EXPECT_FALSE(window.actSaveProjectK740->isEnabled());
    EXPECT_FALSE(window.mSaveProjectToDevice->isEnabled());

    EXPECT_EQ(window.PopupMenu1->actions(),
              (QList<QAction*>{window.mAddBranch2, window.mDeleteBranch2, window.mMoveBranchUp2,
                               window.mMoveBranchDown2}));
    // The context menu's shortcuts work while the tree has focus, since the tree holds the
    // actions.
    EXPECT_EQ(window.mAddBranch2->shortcut(), QKeySequence(QStringLiteral("Ctrl+A")));
    EXPECT_TRUE(window.mDeleteBranch2->shortcut().isEmpty());
    EXPECT_EQ(window.mMoveBranchUp2->shortcut(), QKeySequence(QStringLiteral("Ctrl+U")));
    EXPECT_EQ(window.mMoveBranchDown2->shortcut(), QKeySequence(QStringLiteral("Ctrl+D")));
    EXPECT_TRUE(window.PrjTree->actions().contains(window.mAddBranch2));
}

TEST_F(MainWindowTest, AMenuItemFollowsItsActionButCanBeSwitchedApart) {
    TMainF& window = CreateWindows();
    window.actSaveAs->setEnabled(false);
    // The item follows its action's enabled state.
    EXPECT_FALSE(window.mSaveAsPrj->isEnabled());
    window.actSaveAs->setEnabled(true);
    EXPECT_TRUE(window.mSaveAsPrj->isEnabled());

    window.mSaveAsPrj->setEnabled(false);
    // Disabling the item leaves the action enabled: the link goes one way only.
    EXPECT_TRUE(window.actSaveAs->isEnabled());

    // A disabled action does nothing, even when its item is triggered: no
    // save dialog comes up (the scripted dialogs would fail on it).
    window.actSaveAs->setEnabled(false);
    window.mSaveAsPrj->setEnabled(true);
    // The item is enabled but its action is not, so triggering it must not run the save dialog.
    window.mSaveAsPrj->trigger();
    // A disabled QAction's trigger emits nothing.
    window.actSaveAs->trigger();
    EXPECT_TRUE(dialogs.Calls().empty());
}

TEST_F(MainWindowTest, CaptionFollowsTheProjectFlags) {
    TMainF& window = CreateWindows();
    const struct {
        // Save needs a modified project with a file name, and saving to the device a modified
        // project from the device; a new project always shows "New project" and enables neither.
        bool isNew, modified, fromDevice, hasFile;
        QString caption;
        bool save, saveToDevice;
    } cases[] = {
        {true, false, false, false, "K740 User Software - New project", false, false},
        {true, true, false, false, "K740 User Software - New project", false, false},
        {false, false, false, true, "K740 User Software - /p/a.proj", false, false},
        {false, true, false, true, "K740 User Software - /p/a.proj*", true, false},
        {false, false, true, false, "K740 User Software - /p/a.proj", false, false},
        {false, true, true, false, "K740 User Software - /p/a.proj*", false, true},
        {false, true, true, true, "K740 User Software - /p/a.proj*", true, true},
    };
    for (const auto& c : cases) {
        window.IsNewProject = c.isNew;
        // The places hold what the editor holds, or an older project.
        const QByteArray held =
            c.modified ? QByteArrayLiteral("an older project") : window.ConfirmedContent();
        window.FileCopy = held;
        // Records the header and content as what the device holds, so device changes are judged
        // against it.
        window.OnDevice.Opened(CurrentProject.header, held);
        window.IsFromDevice = c.fromDevice;
        window.HasFileName = c.hasFile;
        window.ProjectFileName = QStringLiteral("/p/a.proj");
        // The caption and enabled states are computed from the flags set above.
        window.UpdateCaptionAndActions();
        EXPECT_EQ(window.windowTitle(), c.caption);
        EXPECT_EQ(window.actSave->isEnabled(), c.save) << c.caption.toStdString();
        EXPECT_EQ(window.mSave->isEnabled(), c.save) << c.caption.toStdString();
        EXPECT_EQ(window.actSaveProjectK740->isEnabled(), c.saveToDevice);
        EXPECT_EQ(window.mSaveProjectToDevice->isEnabled(), c.saveToDevice);
        // New stays enabled in every case.
        EXPECT_TRUE(window.mNewPrj->isEnabled());
    }
}

TEST_F(MainWindowTest, BranchCommandsFollowTheCurrentBranch) {
    TMainF& window = CreateWindows();
    const struct {
        int branchCount, current;
        bool up, down, remove;
    } cases[] = {
        {0, 0, false, false, true}, {3, 2, true, false, true}, {3, 0, false, true, true},
        {2, 0, false, true, true},  {3, 1, true, true, true},  {3, -1, false, false, false},
    };
    for (const auto& c : cases) {
        // The header keeps the count as a 16-bit value.
        CurrentProject.header.branchCount = static_cast<int16_t>(c.branchCount);
        window.CurrentBranch = c.current;
        window.UpdateCaptionAndActions();
        for (auto [action, item, expected] :
             {std::tuple{window.actMoveBranchUp, window.mMoveBranchUp, c.up},
              std::tuple{window.actMoveBranchDown, window.mMoveBranchDown, c.down},
              std::tuple{window.actDeleteBranch, window.mDeleteBranch, c.remove}}) {
            EXPECT_EQ(action->isEnabled(), expected)
                << action->objectName().toStdString() << " " << c.branchCount << "/" << c.current;
            // Each menu item follows its action.
            EXPECT_EQ(item->isEnabled(), expected) << item->objectName().toStdString();
        }
    }
}

TEST_F(MainWindowTest, APendingEditLocksFifteenItemsAndItsEndRestoresTheRules) {
    TMainF& window = CreateWindows();
    // A new project with no changes, so the later re-enabling can be checked against the caption
    // rule.
    window.IsNewProject = true;
    window.UpdateCaptionAndActions();
    const QList<QAction*> locked = {
        window.mNewPrj,       window.mOpenPrj,        window.mSave,         window.mSaveAsPrj,
        window.mOpenRec,      window.mExit,           window.mAddBranch,    window.mDeleteBranch,
        window.mMoveBranchUp, window.mMoveBranchDown, window.mSetupPrinter, window.mSetupPage,
        window.mPrint,        window.mUnits,          window.mLanguage};
    const QList<QAction*> usable = {window.mOpenPrjFromDevice, window.mSaveAsProjectToDevice,
                                    window.mOpenRecordFromDevice, window.mSynchronizationofvalves};

    // Locks the fifteen listed items while the device items stay enabled.
    window.EnableMenus(false);
    for (QAction* item : locked)
        EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
    for (QAction* item : usable)
        EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
    // The actions themselves and the tree's context menu stay as they were.
    EXPECT_TRUE(window.actNewPrj->isEnabled());
    EXPECT_TRUE(window.actDeleteBranch->isEnabled());
    EXPECT_TRUE(window.mDeleteBranch2->isEnabled());

    // Unlocking reapplies the rule: save stays off for an unchanged new project, and with current
    // branch 0 up stays off but delete is on.
    window.EnableMenus(true);
    EXPECT_TRUE(window.mNewPrj->isEnabled());
    EXPECT_TRUE(window.mUnits->isEnabled());
    EXPECT_FALSE(window.mSave->isEnabled()); // nothing to save
    EXPECT_FALSE(window.mMoveBranchUp->isEnabled());
    EXPECT_TRUE(window.mDeleteBranch->isEnabled());
}

TEST_F(MainWindowTest, StatusTextIsTheStatusBarsOneText) {
    TMainF& window = CreateWindows();
    window.SetStatus(QStringLiteral("Reading config..."));
    EXPECT_EQ(window.StatusText(), QStringLiteral("Reading config..."));
    // The text is held in a single label inside the status bar.
    EXPECT_EQ(window.StatusBar1->findChild<QLabel*>()->text(), QStringLiteral("Reading config..."));
    // The window also serves as a StatusSink, giving the same text through that interface.
    StatusSink& sink = window;
    sink.SetStatus(QStringLiteral("Done"));
    EXPECT_EQ(sink.StatusText(), QStringLiteral("Done"));
}

// A status text of thousands of characters (the characters an instrument
// cannot hold, for sixty names) is cut to what the status bar shows: the
// window keeps its width and its least width, and the text stays whole.
TEST_F(MainWindowTest, ALongStatusTextLeavesTheWindowsWidth) {
    TMainF& window = CreateWindows();
    window.show();
    QCoreApplication::processEvents();
    const QRect geometry = window.geometry();
    const QSize least = window.minimumSize();
    const QSize leastHint = window.minimumSizeHint();

    // Each repeat is 16 characters, so the text is 3200 characters long.
    const QString text = QStringLiteral("Branch 12: \u00e6\u00f8\u00e5; ").repeated(200);
    window.SetStatus(text);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.geometry(), geometry);
    EXPECT_EQ(window.minimumSize(), least);
    EXPECT_EQ(window.minimumSizeHint(), leastHint);
    // StatusText keeps the whole text, even though the label shows only its start.
    EXPECT_EQ(window.StatusText(), text);
    auto* shown = window.StatusBar1->findChild<platform::CutLabel*>();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->IsCut());
    // The cut shown text ends in U+2026, the horizontal ellipsis.
    EXPECT_TRUE(shown->ShownText().endsWith(QChar(0x2026)));
    // The label ends within the status bar's width.
    EXPECT_LE(shown->geometry().right(), window.StatusBar1->width());

    // New leaves the window as it is, too.
    window.SetStatus(QString());
    // Creating a new project after the long text must not resize the window either.
    window.actNewPrj->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.geometry(), geometry);
}

// A caption longer than its place shows its start, cut at its end with "…",
// and its full text as a tooltip; at every window size.
TEST_F(MainWindowTest, ALongCaptionShowsItsStart) {
    const QString initialPressure =
        QStringLiteral("Anfangsdruck (Differenzdruck vor Einregulierung)");
    const QString confirm =
        QStringLiteral("Wollen Sie die \u00c4nderungen wirklich \u00fcbernehmen "
                       "oder lieber alles beim Alten lassen, wie es vorher war?");
    // Both translations are longer than their places in the branch page at any width tried.
    UseLanguage({{QStringLiteral("Initial pressure"), initialPressure},
                 {QStringLiteral("Confirm changes ?"), confirm}});
    TMainF& window = CreateWindows();
    // Applies the loaded language to the freshly built window.
    window.ApplyLanguage();
    window.show();
    window.ShowBranchPage(0);
    window.diaSaveChangesBranch->show();
    QCoreApplication::processEvents();
    const int width = window.width();

    // Checked at the built width and 300 pixels wider; both captions must stay cut.
    for (const int grow : {0, 300}) {
        window.resize(width + grow, window.height());
        QCoreApplication::processEvents();
        const struct {
            QLabel* label;
            // The initial pressure caption carries a unit after the translation, so only its start
            // up to " [" is compared.
            QString start; // the translation, before any unit
        } cases[] = {
            {window.diaBranchInitialPressureCapt, initialPressure + QStringLiteral(" [")},
            {window.diaBranchConfirm, confirm},
        };
        for (const auto& c : cases) {
            auto* label = qobject_cast<platform::CutLabel*>(c.label);
            ASSERT_NE(label, nullptr) << c.label->objectName().toStdString();
            EXPECT_TRUE(label->text().startsWith(c.start)) << label->text().toStdString();
            const QString shown = label->ShownText();
            ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            // More than 8 characters shown means the label is not cut down to almost nothing.
            EXPECT_GT(shown.size(), 8) << shown.toStdString();
            // Dropping the final ellipsis must leave a prefix of the full text, so the cut is at
            // the end.
            EXPECT_TRUE(c.start.startsWith(shown.chopped(1))) << shown.toStdString();
            // The tooltip shows the full, uncut text.
            EXPECT_EQ(label->toolTip(), label->text());
        }
    }
    // The confirm panel's buttons stay inside the window.
    EXPECT_LE(window.diaBrOk->mapTo(&window, window.diaBrOk->rect().bottomRight()).x(),
              window.width());
}

namespace {

// Formats a rectangle for failure messages as "x,y wxh", such as "192,107 846x580".
std::string Text(const QRect& rect) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .toStdString();
}

// The main window takes its own position and size where they lie inside the
// screen, and is moved and shrunk to fit where they do not: its frame, its
// close box and the confirm panel's Ok are on the screen. Run on a 1024 x 768
// screen too (main_window_on_a_small_screen).
void ExpectMainWindowInsideTheScreen(TMainF& window) {
    window.ShowBranchPage(0);
    window.diaSaveChangesBranch->show();
    QCoreApplication::processEvents();
    const QRect area = window.screen()->availableGeometry();
    // The position and size the window asks for, the same as in the layout test.
    const QRect asked(192, 107, 846, 561 + window.MainMenu1->height());
    const QRect outer = window.frameGeometry();
    EXPECT_TRUE(area.contains(outer)) << Text(outer) << " on " << Text(area);
    const QMargins frame = window.windowHandle()->frameMargins();
    // The room for the client area is the screen's available area less the frame.
    const QSize room = area.size().shrunkBy(frame);
    // When the asked place fits with its frame it is used as is; when only the size fits the
    // window is moved; otherwise it is shrunk to within 30 pixels of the room.
    if (area.contains(asked.marginsAdded(frame))) {
        EXPECT_EQ(window.geometry(), asked);
    } else if (asked.width() <= room.width() && asked.height() <= room.height()) {
        EXPECT_EQ(window.size(), asked.size()); // moved, not shrunk
    } else {
        // Shrunk to about the screen (the frame it expected may be larger).
        EXPECT_LE(window.width(), asked.width());
        EXPECT_GE(window.width(), std::min(asked.width(), room.width() - 30));
        EXPECT_LE(window.height(), asked.height());
        EXPECT_GE(window.height(), std::min(asked.height(), room.height() - 30));
    }
    // Ok's rectangle in screen coordinates, which must lie on the screen's available area.
    const QRect ok(window.diaBrOk->mapToGlobal(QPoint(0, 0)), window.diaBrOk->size());
    EXPECT_TRUE(area.contains(ok)) << Text(ok) << " on " << Text(area);
}

} // namespace

TEST_F(MainWindowTest, OpensInsideTheScreen) {
    TMainF& window = CreateWindows();
    window.show();
    ExpectMainWindowInsideTheScreen(window);

    // The program's other windows too.
    for (QWidget* other : std::initializer_list<QWidget*>{RecordsF, TiskF}) {
        other->show();
        QCoreApplication::processEvents();
        const QRect area = other->screen()->availableGeometry();
        EXPECT_TRUE(area.contains(other->frameGeometry()))
            << other->objectName().toStdString() << " " << Text(other->frameGeometry());
        other->hide();
    }
}

// Under a window manager on a 1024 x 768 screen, with the real frame
// (main_window_under_window_manager).
TEST_F(MainWindowTest, UnderAWindowManagerOpensInsideTheScreen) {
    // The real frame exists only on X with a window manager; other platforms skip.
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs an X display with a window manager";
    TMainF& window = CreateWindows();
    window.show();
    // Fails with a message when no window manager frames the window within the wait.
    ASSERT_TRUE(WaitUntil([&] { return Framed(window); })) << "no window manager";
    // Lets the window manager finish placing the window before it is measured.
    SettleWindows();
    ExpectMainWindowInsideTheScreen(window);
}
