// The main window's layout, menus and actions, its status text, and the rule
// that sets its caption and enabled states.
#include "shell/Main.h"

#include "data/BranchEdit.h"
#include "data/DeviceText.h"
#include "data/ProjectImage.h"
#include "data/ProjectNames.h"
#include "lang/Lang.h"
#include "platform/CutLabel.h"
#include "platform/ScreenFit.h"
#include "platform/Widgets.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <variant>

// Other code reaches the main window through this pointer. The constructor sets it before building
// anything, and the destructor clears it only while it still points at this window.
TMainF* MainF = nullptr;

using platform::Named;
using platform::PixelFont;

namespace {

// A name edit: the instrument keeps 16 places, and the edit takes whole
// characters only.
void LimitNameEdit(QLineEdit* edit) {
    platform::LimitTextEdit(edit, DeviceTextLength);
}

// The product text of the caption; never translated.
const QString ProductText = QStringLiteral("K740 User Software");

const QColor SplitterColour(255, 128, 0);
const QColor ProjectTitleColour(198, 220, 253);
const QColor BranchTitleColour(188, 214, 252);
const QColor ConfirmPanelColour(182, 220, 183);

// Sets the Window role and turns on auto-fill. Without auto-fill a plain QWidget or QLabel does
// not paint its palette's window colour, so the panel, title or splitter handle would show its
// parent's background.
void Fill(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// The confirm panel across the bottom of an edit page: Cancel at the left,
// the question in the middle, Ok at the right. The buttons keep a font of
// their own whatever the window's language.
QFrame* NewConfirmPanel(QWidget* page, const char* panelName, QLabel*& label, const char* labelName,
                        QPushButton*& cancel, const char* cancelName, QPushButton*& ok,
                        const char* okName) {
    // The label and both buttons are handed back through the reference parameters, so the caller's
    // members are set as the panel is built. Each control also gets its object name here.
    auto* panel = Named(new QFrame(page), panelName);
    panel->setFixedHeight(49);
    Fill(panel, ConfirmPanelColour);
    label = Named(new platform::CutLabel(panel), labelName);
    label->setAlignment(Qt::AlignCenter);
    const QFont buttonFont = PixelFont(QStringLiteral("MS Sans Serif"), 11, true);
    cancel = Named(new QPushButton(QStringLiteral("Cancel"), panel), cancelName);
    ok = Named(new QPushButton(QStringLiteral("Ok"), panel), okName);
    for (QPushButton* button : {cancel, ok}) {
        button->setFixedSize(105, 25);
        button->setFont(buttonFont);
    }
    // Enter pressed inside the panel presses Ok.
    ok->setDefault(true);
    auto* row = new QHBoxLayout(panel);
    // The panel is 49 pixels high: 12 above, a 25-pixel button and 12 below fill it exactly.
    row->setContentsMargins(8, 12, 8, 12);
    row->addWidget(cancel);
    // Only the label has stretch, so it alone grows or shrinks with the page while the buttons
    // keep 105 x 25.
    row->addWidget(label, 1);
    row->addWidget(ok);
    // The panel starts hidden, and a hidden widget takes no room in its page's column until it is
    // shown.
    panel->hide();
    return panel;
}

QLabel* NewTitle(QWidget* page, const char* name, const QColor& colour) {
    auto* title = Named(new platform::CutLabel(page), name);
    title->setFixedHeight(32);
    title->setAlignment(Qt::AlignCenter);
    Fill(title, colour);
    return title;
}

// The captions that follow the language: each control with its English
// source text, the key of the language file, and whether "..." follows the
// text. Both the layout and every change of language take the texts from here,
// in this order. A page (QWidget) stands for its tab.
struct MainCaption {
    // Which kind of member a caption sets decides the setter used in SetCaptions: a menu gets a
    // title, a page gets its tab's text, and an action or label gets its text.
    std::variant<QMenu * TMainF::*, QAction * TMainF::*, QLabel * TMainF::*, QWidget * TMainF::*>
        control;
    // The English text, read as Latin-1. It is shown as it stands before a language is applied,
    // and it is also the text handed to the translate function.
    const char* source;
    // The "..." is added after translation, so no translated text needs to carry it.
    bool ellipsis = false;
};
// Equal source texts, such as the two "Open" entries, always get the same translation. Every
// member named here must exist before SetCaptions runs, which is why the constructor builds the
// layout, actions and menus first.
const MainCaption MainCaptions[] = {
    {&TMainF::mFile, "File"},
    {&TMainF::mProjects, "-------- Projects --------"},
    {&TMainF::mNewPrj, "New"},
    {&TMainF::mOpenPrj, "Open", true},
    {&TMainF::mSave, "Save"},
    {&TMainF::mSaveAsPrj, "Save as", true},
    {&TMainF::mRecords, "-------- Records --------"},
    {&TMainF::mOpenRec, "Open", true},
    {&TMainF::mExit, "Exit"},
    {&TMainF::mOpenPrjFromDevice, "Open project from device", true},
    {&TMainF::mSaveProjectToDevice, "Save project to device"},
    {&TMainF::mSaveAsProjectToDevice, "Save as project to device", true},
    {&TMainF::mOpenRecordFromDevice, "Open record from device", true},
    {&TMainF::mPCProjects, "------ PC Projects ------"},
    {&TMainF::mEdit, "Edit"},
    {&TMainF::mAddBranch, "Add branch"},
    {&TMainF::mDeleteBranch, "Delete branch", true},
    {&TMainF::mMoveBranchUp, "Move branch up"},
    {&TMainF::mMoveBranchDown, "Move branch down"},
    {&TMainF::mPrint2, "Print"},
    {&TMainF::mSetupPrinter, "Setup printer", true},
    {&TMainF::mPrint, "Print", true},
    {&TMainF::mOptions, "Options"},
    {&TMainF::mUnits, "Flow and pressure units", true},
    {&TMainF::mLanguage, "Language", true},
    {&TMainF::mSynchronizationofvalves, "Synchronization of valves", true},
    {&TMainF::mAddBranch2, "Add branch"},
    {&TMainF::mDeleteBranch2, "Delete branch", true},
    {&TMainF::mMoveBranchUp2, "Move branch up"},
    {&TMainF::mMoveBranchDown2, "Move branch down"},
    {&TMainF::diaProjectProperties, "Project properties"},
    {&TMainF::diaBranchProperties, "Branch properties"},
    {&TMainF::diaPrjConfirm, "Confirm changes ?"},
    {&TMainF::diaBranchConfirm, "Confirm changes ?"},
    {&TMainF::diaPrjNameCapt, "Project name"},
    {&TMainF::diaPrjDateCapt, "Last change"},
    {&TMainF::TabPrj, "   -  Project  -   "},
    {&TMainF::TabBranch, "   -  Branch  -   "},
    {&TMainF::diaBranchNameCapt, "Branch name"},
    {&TMainF::diaBranchManCapt, "Manufacturer"},
    {&TMainF::diaBranchTypeCapt, "Type"},
    {&TMainF::diaBranchInitialPresettingCapt, "Initial presetting"},
    {&TMainF::diaBranchFinalPresettingCapt, "Final presetting"},
};

// Returns its input unchanged. The constructor passes it to SetCaptions so every control shows its
// English source text until a language is applied.
QString SourceText(const QString& text) {
    return text;
}
} // namespace

// The order matters. The layout creates the pages and labels, the actions must exist before menu
// items can wrap them, and the menu bar must exist before its height enters the geometry below.
TMainF::TMainF(QWidget* parent) : QMainWindow(parent) {
    MainF = this;
    setObjectName(QStringLiteral("MainF"));
    setFont(PixelFont(QStringLiteral("Arial"), 13, true));
    setProperty("charset", 0); // ANSI until a language is applied

    BuildLayout();
    BuildActions();
    BuildMenus();
    SetCaptions(SourceText);
    ConnectEditor();

    OpenDialog1.filter = QStringLiteral("Project files (*.proj);;All Files (*)");
    OpenDialog1.defaultSuffix = QStringLiteral("proj");
    // Copied after both fields are set, so the save dialog gets the same filter and suffix as the
    // open dialog.
    SaveDialog1 = OpenDialog1;

    timerAfterStart = Named(new QTimer(this), "timerAfterStart");
    // The timer is started only at the end of the constructor, after CmCreate. Its first tick
    // therefore comes at least 200 ms after the window's state is set up, once the event loop
    // runs.
    timerAfterStart->setInterval(200);
    connect(timerAfterStart, &QTimer::timeout, this, &TMainF::timerAfterStartTimer);

    // A client area of 846 x 561 below the menu bar, placed at 192, 107
    // where that lies inside the screen; moved and shrunk to fit where it
    // does not. Every other window of the program is kept inside its screen
    // the same way.
    setGeometry(192, 107, 846, 561 + MainMenu1->sizeHint().height());
    platform::KeepWindowsInsideScreens();
    const QMargins frame = platform::ExpectedWindowFrame(this);
    // The least size is lowered before the window is fitted, because a window cannot be resized
    // below its minimum size and would otherwise stay larger than the screen.
    FitLeastSizeToScreen(frame);
    platform::FitInsideScreen(*this, frame);

    CmCreate();
    timerAfterStart->start();
}

// Clears the global only if it still names this window, so destroying some other instance leaves a
// newer window reachable.
TMainF::~TMainF() {
    if (MainF == this)
        MainF = nullptr;
}

// Only Panel3 gives up size; the tree panel keeps its 300 pixels. Example: a screen area of 1024 x
// 600 and a least window size of 860 x 640 with frame give a missing height of 40, so Panel3's
// least height goes from 480 to 440 and its width is unchanged. std::max keeps the result at zero
// or above when more is missing than Panel3 has.
void TMainF::FitLeastSizeToScreen(QMargins frame) {
    // The edit pages' least size is given for common screens; on a screen
    // smaller than the window's least size, the pages give up what is
    // missing, so that the whole window, its close box and the confirm
    // panels' buttons stay on the screen.
    const QRect area = platform::ScreenAreaFor(geometry().marginsAdded(frame));
    // minimumSizeHint is the client size, so the frame is added to compare it with the screen
    // area.
    const QSize least = minimumSizeHint().grownBy(frame);
    const int missingWidth = least.width() - area.width();
    const int missingHeight = least.height() - area.height();
    if (missingWidth > 0)
        Panel3->setMinimumWidth(std::max(0, Panel3->minimumWidth() - missingWidth));
    if (missingHeight > 0)
        Panel3->setMinimumHeight(std::max(0, Panel3->minimumHeight() - missingHeight));
}

void TMainF::BuildLayout() {
    auto* central = new QWidget(this);
    auto* centralLayout = new QHBoxLayout(central);
    centralLayout->setContentsMargins(0, 0, 0, 0);
    Splitter1 = Named(new QSplitter(Qt::Horizontal, central), "Splitter1");
    Splitter1->setHandleWidth(4);
    // Neither pane can be dragged down to nothing; the tree pane stops at its least width of 300.
    Splitter1->setChildrenCollapsible(false);
    centralLayout->addWidget(Splitter1);
    setCentralWidget(central);

    // Left: the project tree above the version panel.
    Panel1 = Named(new QWidget(Splitter1), "Panel1");
    Panel1->setMinimumWidth(300);
    auto* left = new QVBoxLayout(Panel1);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    PrjTree = Named(new QTreeWidget(Panel1), "PrjTree");
    PrjTree->setHeaderHidden(true);
    PrjTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    PrjTree->setIndentation(19);
    PrjTree->setContextMenuPolicy(Qt::CustomContextMenu);
    left->addWidget(PrjTree, 1);
    diaPanelBo = Named(new QWidget(Panel1), "diaPanelBo");
    diaPanelBo->setFixedHeight(47);
    left->addWidget(diaPanelBo);
    auto* bottom = new QVBoxLayout(diaPanelBo);
    bottom->setContentsMargins(0, 0, 0, 0);
    diaVersion = Named(new QLabel(diaPanelBo), "diaVersion");
    diaVersion->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    diaVersion->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    diaVersion->setIndent(8);
    bottom->addWidget(diaVersion);
    Button1 = Named(new QPushButton(QStringLiteral("Test USB"), diaVersion), "Button1");
    // The button sits inside the version label itself: the stretch pushes it to the right edge,
    // while the version text keeps its 8-pixel indent at the left.
    auto* versionRow = new QHBoxLayout(diaVersion);
    versionRow->setContentsMargins(8, 8, 8, 8);
    versionRow->addStretch(1);
    versionRow->addWidget(Button1);
    connect(Button1, &QPushButton::clicked, this, &TMainF::Button1Click);

    // Right: the two edit pages.
    Panel2 = Named(new QWidget(Splitter1), "Panel2");
    auto* right = new QVBoxLayout(Panel2);
    right->setContentsMargins(0, 0, 0, 0);
    Panel3 = Named(new QWidget(Panel2), "Panel3");
    // This is the least size that FitLeastSizeToScreen may lower on a small screen.
    Panel3->setMinimumSize(540, 480);
    right->addWidget(Panel3);
    auto* pages = new QVBoxLayout(Panel3);
    pages->setContentsMargins(0, 0, 0, 0);
    PageEdit = Named(new QTabWidget(Panel3), "PageEdit");
    pages->addWidget(PageEdit);
    BuildProjectPage();
    BuildBranchPage();

    Splitter1->addWidget(Panel1);
    Splitter1->addWidget(Panel2);
    Splitter1->setStretchFactor(0, 0);
    // On a resize only the right pane grows or shrinks.
    Splitter1->setStretchFactor(1, 1);
    // With the 4-pixel handle, the starting sizes 300 + 4 + 542 add up to the 846-pixel client
    // width set in the constructor.
    Splitter1->setSizes({300, 542});
    // Handle 1 is the visible handle between the two panes; Qt never shows handle 0, which lies
    // before the first pane.
    QWidget* handle = Splitter1->handle(1);
    handle->setObjectName(QStringLiteral("Splitter1Handle"));
    Fill(handle, SplitterColour);

    // The status bar in simple mode: one text, no panels.
    StatusBar1 = Named(new QStatusBar(this), "StatusBar1");
    StatusBar1->setFixedHeight(19);
    StatusBar1->setSizeGripEnabled(false);
    StatusLabel = platform::AddStatusText(StatusBar1, "StatusLabel");
    setStatusBar(StatusBar1);
}

void TMainF::BuildProjectPage() {
    TabPrj = Named(new QWidget(PageEdit), "TabPrj");
    auto* column = new QVBoxLayout(TabPrj);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    diaProjectProperties = NewTitle(TabPrj, "diaProjectProperties", ProjectTitleColour);
    column->addWidget(diaProjectProperties);

    auto* fields = new QWidget(TabPrj);
    // The rows are placed by absolute geometry, not by a layout, so this height keeps them in
    // view. The second row ends at 56 + 24 = 80, below the 100 given.
    fields->setMinimumHeight(100);
    const auto row = [&](QLabel*& caption, const char* captionName, QLineEdit*& edit,
                         const char* editName, int top) {
        caption = Named(new platform::CutLabel(fields), captionName);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        caption->setGeometry(8, top, 190, 24);
        edit = Named(new QLineEdit(fields), editName);
        // Captions span x 8 to 198 and edits start at 206, leaving an 8-pixel gap between them.
        edit->setGeometry(206, top, 200, 24);
    };
    row(diaPrjNameCapt, "diaPrjNameCapt", diaProjectName, "diaProjectName", 24);
    row(diaPrjDateCapt, "diaPrjDateCapt", diaDate, "diaDate", 56);
    // Only the name edit is limited; the date edit takes any length.
    LimitNameEdit(diaProjectName);
    column->addWidget(fields);
    column->addStretch(1);

    diaSaveChangesPrj = NewConfirmPanel(TabPrj, "diaSaveChangesPrj", diaPrjConfirm, "diaPrjConfirm",
                                        diaCancel, "diaCancel", diaOk, "diaOk");
    column->addWidget(diaSaveChangesPrj);
    setTabOrder(diaProjectName, diaDate);
    setTabOrder(diaDate, diaCancel);
    setTabOrder(diaCancel, diaOk);

    // The tab text stays empty here and is filled by SetCaptions, which finds the tab by
    // indexOf(TabPrj). The tab must therefore be added before the constructor sets the captions.
    PageEdit->addTab(TabPrj, QString());
}

void TMainF::BuildBranchPage() {
    TabBranch = Named(new QWidget(PageEdit), "TabBranch");
    auto* column = new QVBoxLayout(TabBranch);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    diaBranchProperties = NewTitle(TabBranch, "diaBranchProperties", BranchTitleColour);
    column->addWidget(diaBranchProperties);

    auto* fields = new QWidget(TabBranch);
    constexpr int FirstTop = 16;
    constexpr int RowHeight = 30;
    // Room for ten rows of 30 pixels below a 16-pixel top: 316 pixels. The tenth row starts at 16
    // + 9 * 30 = 286 and ends at 310.
    fields->setMinimumHeight(FirstTop + 10 * RowHeight);
    QWidget* previous = nullptr;
    int rowIndex = 0;
    // Uses the family of the window font, which the constructor sets before the layout is built.
    const QFont hintFont = PixelFont(font().family(), 13, false);

    // One row: its caption right-aligned at the left, the control, and for
    // the value rows a grey range hint at the right.
    const auto addRow = [&](QLabel*& caption, const char* captionName, QWidget* control, int width,
                            QLabel** hint, const char* hintName) {
        // Example: the requested-flow row is the fourth (rowIndex 3), so its top is 16 + 3 * 30 =
        // 106.
        const int top = FirstTop + rowIndex * RowHeight;
        caption = Named(new platform::CutLabel(fields), captionName);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        caption->setGeometry(8, top, 190, 24);
        // The edits and lists are made without a parent by newEdit and newList; they are given to
        // fields here, before their geometry, which is relative to the parent, is set.
        control->setParent(fields);
        control->setGeometry(206, top, width, 24);
        if (hint) {
            *hint = Named(new platform::CutLabel(QStringLiteral("..."), fields), hintName);
            (*hint)->setGeometry(206 + width + 8, top, 220, 24);
            (*hint)->setFont(hintFont);
            QPalette palette = (*hint)->palette();
            palette.setColor(QPalette::WindowText, Qt::gray);
            (*hint)->setPalette(palette);
        }
        // The tab order follows the row order. The first row has no predecessor; after the last
        // row, previous holds the last control, which is chained to the Cancel button below.
        if (previous)
            setTabOrder(previous, control);
        previous = control;
        ++rowIndex;
    };
    const auto newEdit = [](const char* name) { return Named(new QLineEdit, name); };
    const auto newList = [](const char* name) {
        auto* list = Named(new QComboBox, name);
        // The lists only offer choices; no text can be typed into them.
        list->setEditable(false);
        return list;
    };

    diaBranchName = newEdit("diaBranchName");
    LimitNameEdit(diaBranchName);
    addRow(diaBranchNameCapt, "diaBranchNameCapt", diaBranchName, 200, nullptr, nullptr);
    diaBranchManufacturer = newList("diaBranchManufacturer");
    addRow(diaBranchManCapt, "diaBranchManCapt", diaBranchManufacturer, 200, nullptr, nullptr);
    diaBranchType = newList("diaBranchType");
    addRow(diaBranchTypeCapt, "diaBranchTypeCapt", diaBranchType, 200, nullptr, nullptr);
    diaBranchRequestedFlow = newEdit("diaBranchRequestedFlow");
    addRow(diaBranchReqFlowCapt, "diaBranchReqFlowCapt", diaBranchRequestedFlow, 100,
           &diaBranchRequestedFlowHint, "diaBranchRequestedFlowHint");
    diaBranchInitialFlow = newEdit("diaBranchInitialFlow");
    addRow(diaBranchInitialFlowCapt, "diaBranchInitialFlowCapt", diaBranchInitialFlow, 100,
           &diaBranchInitialFlowHint, "diaBranchInitialFlowHint");
    diaBranchFinalFlow = newEdit("diaBranchFinalFlow");
    addRow(diaBranchFinalFlowCapt, "diaBranchFinalFlowCapt", diaBranchFinalFlow, 100,
           &diaBranchFinalFlowHint, "diaBranchFinalFlowHint");
    diaBranchInitialPressure = newEdit("diaBranchInitialPressure");
    addRow(diaBranchInitialPressureCapt, "diaBranchInitialPressureCapt", diaBranchInitialPressure,
           100, &diaBranchInitialPressureHint, "diaBranchInitialPressureHint");
    diaBranchFinalPressure = newEdit("diaBranchFinalPressure");
    addRow(diaBranchFinalPressureCapt, "diaBranchFinalPressureCapt", diaBranchFinalPressure, 100,
           &diaBranchFinalPressureHint, "diaBranchFinalPressureHint");
    diaBranchInitialPresetting = newEdit("diaBranchInitialPresetting");
    addRow(diaBranchInitialPresettingCapt, "diaBranchInitialPresettingCapt",
           diaBranchInitialPresetting, 100, &diaBranchInitialPresettingHint,
           "diaBranchInitialPresettingHint");
    diaBranchFinalPresetting = newEdit("diaBranchFinalPresetting");
    addRow(diaBranchFinalPresettingCapt, "diaBranchFinalPresettingCapt", diaBranchFinalPresetting,
           100, &diaBranchFinalPresettingHint, "diaBranchFinalPresettingHint");
    column->addWidget(fields);
    column->addStretch(1);

    diaSaveChangesBranch =
        NewConfirmPanel(TabBranch, "diaSaveChangesBranch", diaBranchConfirm, "diaBranchConfirm",
                        diaBrCancel, "diaBrCancel", diaBrOk, "diaBrOk");
    column->addWidget(diaSaveChangesBranch);
    // previous is the final-presetting edit here, so the Tab key passes from the last value to
    // Cancel and then to Ok.
    setTabOrder(previous, diaBrCancel);
    setTabOrder(diaBrCancel, diaBrOk);

    PageEdit->addTab(TabBranch, QString());
}

// Every action is a child of ActionList1, so it lives as long as that object does. The handler
// runs on triggered; the text given here is overwritten only for items built through the caption
// table.
QAction* TMainF::NewAction(const char* name, const QString& text, void (TMainF::*handler)()) {
    auto* action = Named(new QAction(text, ActionList1), name);
    connect(action, &QAction::triggered, this, handler);
    return action;
}

void TMainF::BuildActions() {
    // Must be created before the first NewAction call, which parents each action to it.
    ActionList1 = Named(new QObject(this), "ActionList1");
    actNewPrj = NewAction("actNewPrj", QStringLiteral("New"), &TMainF::actNewPrjExecute);
    actOpenPrjFile =
        NewAction("actOpenPrjFile", QStringLiteral("Open..."), &TMainF::actOpenPrjFileExecute);
    actSave = NewAction("actSave", QStringLiteral("Save"), &TMainF::actSaveExecute);
    // Save starts disabled; UpdateCaptionAndActions enables it once a file-backed project needs
    // saving.
    actSave->setEnabled(false);
    actSaveAs = NewAction("actSaveAs", QStringLiteral("Save as..."), &TMainF::actSaveAsExecute);
    actReadProject = NewAction("actReadProject", QStringLiteral("Open project from device..."),
                               &TMainF::actReadProjectExecute);
    actSaveProjectK740 = NewAction("actSaveProjectK740", QStringLiteral("Save project to device"),
                                   &TMainF::actSaveProjectK740Execute);
    // Enabled later only while the instrument slot is behind the project.
    actSaveProjectK740->setEnabled(false);
    actSaveAsProjectK740 =
        NewAction("actSaveAsProjectK740", QStringLiteral("Save as project to device..."),
                  &TMainF::actSaveAsProjectK740Execute);
    actOpenRecordFile = NewAction("actOpenRecordFile", QStringLiteral("Open..."),
                                  &TMainF::actOpenRecordFileExecute);
    actReadRecords = NewAction("actReadRecords", QStringLiteral("Open record from device..."),
                               &TMainF::actReadRecordsExecute);
    actAddBranch =
        NewAction("actAddBranch", QStringLiteral("Add branch"), &TMainF::actAddBranchExecute);
    actDeleteBranch = NewAction("actDeleteBranch", QStringLiteral("Delete branch..."),
                                &TMainF::actDeleteBranchExecute);
    actMoveBranchUp = NewAction("actMoveBranchUp", QStringLiteral("Move branch up"),
                                &TMainF::actMoveBranchUpExecute);
    actMoveBranchDown = NewAction("actMoveBranchDown", QStringLiteral("Move branch down"),
                                  &TMainF::actMoveBranchDownExecute);
    actUnits = NewAction("actUnits", QStringLiteral("Flow and pressure units..."),
                         &TMainF::actUnitsExecute);
    actLanguage =
        NewAction("actLanguage", QStringLiteral("Language..."), &TMainF::actLanguageExecute);
    // These two have no text and no menu item wraps them here. actReadValvesExecute is run
    // directly by the firmware check before instrument commands, and the Exit item calls
    // mExitClick rather than this action.
    actReadValves = NewAction("actReadValves", QString(), &TMainF::actReadValvesExecute);
    actExit = NewAction("actExit", QString(), &TMainF::actExitExecute);
}

QAction* TMainF::NewMenuItem(QMenu* menu, const char* name) {
    // A bare item owned by its menu; the caption table or the caller gives it its text.
    auto* item = Named(new QAction(menu), name);
    menu->addAction(item);
    return item;
}

QAction* TMainF::NewMenuItem(QMenu* menu, const char* name, QAction* action) {
    // The item is an action of its own, so that its enabled state can be
    // switched apart from the command's. It takes the command's state whenever
    // that changes, and runs the command, which does nothing while disabled.
    QAction* item = NewMenuItem(menu, name);
    // The connection below carries only later changes, so the current state is copied once here.
    item->setEnabled(action->isEnabled());
    connect(action, &QAction::enabledChanged, item, &QAction::setEnabled);
    // The action is the connection's context, so the link is dropped if the action is destroyed
    // first.
    connect(item, &QAction::triggered, action, [action] {
        if (action->isEnabled())
            action->trigger();
    });
    return item;
}

QAction* TMainF::NewMenuItem(QMenu* menu, const char* name, void (TMainF::*handler)()) {
    QAction* item = NewMenuItem(menu, name);
    connect(item, &QAction::triggered, this, handler);
    return item;
}

void TMainF::BuildMenus() {
    MainMenu1 = Named(new QMenuBar(this), "MainMenu1");
    // Installed here because the constructor reads the menu bar's height hint when it sets the
    // window geometry.
    setMenuBar(MainMenu1);
    const auto heading = [this](QMenu* menu, const char* name) {
        QAction* item = NewMenuItem(menu, name);
        // Headings are disabled items that only group the File menu; their texts come from the
        // caption table.
        item->setEnabled(false);
        return item;
    };

    mFile = Named(MainMenu1->addMenu(QString()), "mFile");
    mPCProjects = heading(mFile, "mPCProjects");
    mNewPrj = NewMenuItem(mFile, "mNewPrj", actNewPrj);
    mOpenPrj = NewMenuItem(mFile, "mOpenPrj", actOpenPrjFile);
    mSave = NewMenuItem(mFile, "mSave", actSave);
    mSaveAsPrj = NewMenuItem(mFile, "mSaveAsPrj", actSaveAs);
    mProjects = heading(mFile, "mProjects");
    mOpenPrjFromDevice = NewMenuItem(mFile, "mOpenPrjFromDevice", actReadProject);
    mSaveProjectToDevice = NewMenuItem(mFile, "mSaveProjectToDevice", actSaveProjectK740);
    mSaveAsProjectToDevice = NewMenuItem(mFile, "mSaveAsProjectToDevice", actSaveAsProjectK740);
    mRecords = heading(mFile, "mRecords");
    mOpenRec = NewMenuItem(mFile, "mOpenRec", actOpenRecordFile);
    mOpenRecordFromDevice = NewMenuItem(mFile, "mOpenRecordFromDevice", actReadRecords);
    // Bound directly to its handler rather than to actExit, so actExit's enabled state does not
    // reach this item.
    mExit = NewMenuItem(mFile, "mExit", &TMainF::mExitClick);

    mEdit = Named(MainMenu1->addMenu(QString()), "mEdit");
    mAddBranch = NewMenuItem(mEdit, "mAddBranch", actAddBranch);
    mDeleteBranch = NewMenuItem(mEdit, "mDeleteBranch", actDeleteBranch);
    mMoveBranchUp = NewMenuItem(mEdit, "mMoveBranchUp", actMoveBranchUp);
    mMoveBranchDown = NewMenuItem(mEdit, "mMoveBranchDown", actMoveBranchDown);

    mPrint2 = Named(MainMenu1->addMenu(QString()), "mPrint2");
    mSetupPrinter = NewMenuItem(mPrint2, "mSetupPrinter", &TMainF::mSetupPrinterClick);
    // Hidden, but still captioned by the table and still switched with the other edit-sensitive
    // items.
    mSetupPrinter->setVisible(false);
    // Hidden, and never translated.
    mSetupPage = NewMenuItem(mPrint2, "mSetupPage", &TMainF::mSetupPageClick);
    mSetupPage->setText(QStringLiteral("Setup page..."));
    mSetupPage->setVisible(false);
    mPrint = NewMenuItem(mPrint2, "mPrint", &TMainF::CmProjektPrint);

    mOptions = Named(MainMenu1->addMenu(QString()), "mOptions");
    mUnits = NewMenuItem(mOptions, "mUnits", actUnits);
    mLanguage = NewMenuItem(mOptions, "mLanguage", actLanguage);
    mSynchronizationofvalves =
        NewMenuItem(mOptions, "mSynchronizationofvalves", &TMainF::mSynchronizationofvalvesClick);

    // The tree's context menu; its shortcuts act while the tree has the focus.
    PopupMenu1 = Named(new QMenu(PrjTree), "PopupMenu1");
    mAddBranch2 = NewMenuItem(PopupMenu1, "mAddBranch2", actAddBranch);
    mDeleteBranch2 = NewMenuItem(PopupMenu1, "mDeleteBranch2", actDeleteBranch);
    mMoveBranchUp2 = NewMenuItem(PopupMenu1, "mMoveBranchUp2", actMoveBranchUp);
    mMoveBranchDown2 = NewMenuItem(PopupMenu1, "mMoveBranchDown2", actMoveBranchDown);
    mAddBranch2->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    mMoveBranchUp2->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    mMoveBranchDown2->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    // WidgetShortcut limits each item's shortcut to the tree, and adding the item to the tree is
    // what makes that shortcut fire while the menu is closed. Delete branch has no shortcut.
    for (QAction* item : {mAddBranch2, mDeleteBranch2, mMoveBranchUp2, mMoveBranchDown2}) {
        item->setShortcutContext(Qt::WidgetShortcut);
        PrjTree->addAction(item);
    }
    connect(PrjTree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(PrjTree->viewport()->mapToGlobal(at)); });
}

void TMainF::SetCaptions(QString (*translate)(const QString&)) {
    for (const MainCaption& caption : MainCaptions) {
        // Example: {&TMainF::mOpenPrj, "Open", true} passes "Open" to translate, adds "...", and
        // sets the result as the action's text.
        QString text = translate(QString::fromLatin1(caption.source));
        if (caption.ellipsis)
            text += QStringLiteral("...");
        std::visit(
            [&](auto member) {
                // Reads the window's member through the stored pointer-to-member. The type of the
                // pointer it holds picks the branch below at compile time.
                auto* control = this->*member;
                using Control = std::remove_pointer_t<decltype(control)>;
                if constexpr (std::is_same_v<Control, QMenu>)
                    control->setTitle(text);
                else if constexpr (std::is_same_v<Control, QWidget>)
                    PageEdit->setTabText(PageEdit->indexOf(control), text);
                else
                    control->setText(text);
            },
            caption.control);
    }
}

void TMainF::SetStatus(const QString& text) {
    // Counted on every call, even when the text does not change; the signal is emitted only after
    // the label shows the text.
    ++statusChanges;
    platform::ShowStatusText(StatusLabel, text);
    emit StatusShown(text);
}

QString TMainF::StatusText() const {
    return StatusLabel->text();
}

void TMainF::UpdateCaptionAndActions() {
    // A new project with no file name can need saving, but Save stays off until it has a file;
    // Save as is the way to write it.
    const bool canSave = HasFileName && FileNeedsSaving();
    mSave->setEnabled(canSave);
    actSave->setEnabled(canSave);

    const int branchCount = CurrentProject.header.branchCount;
    // Example: with 3 branches, CurrentBranch 1 may move down (2 < 3), but CurrentBranch 2 may not
    // (3 < 3 is false). With -1, no branch is selected and all three branch commands are off.
    actMoveBranchDown->setEnabled(CurrentBranch >= 0 && CurrentBranch + 1 < branchCount);
    actMoveBranchUp->setEnabled(CurrentBranch > 0);
    actDeleteBranch->setEnabled(CurrentBranch >= 0);
    // The menu items may have been switched apart from their actions.
    mMoveBranchDown->setEnabled(actMoveBranchDown->isEnabled());
    mMoveBranchUp->setEnabled(actMoveBranchUp->isEnabled());
    mDeleteBranch->setEnabled(actDeleteBranch->isEnabled());

    // The "*" follows the places the project lives in, as the save questions
    // do: a project edited back to what they hold has nothing to save.
    QString caption = ProductText + QStringLiteral(" - ");
    // A new project shows "New project" and never the "*", whatever it holds. Otherwise the
    // caption reads, for example, "K740 User Software - name*" while the file or the slot is
    // behind.
    if (IsNewProject)
        caption += Translate(QStringLiteral("New project"));
    else if (FileNeedsSaving() || DeviceNeedsSaving())
        caption += ProjectFileName + QLatin1Char('*');
    else
        caption += ProjectFileName;
    setWindowTitle(caption);

    // New is turned on here, but the pending-edit rule at the end may switch it off again.
    actNewPrj->setEnabled(true);
    mNewPrj->setEnabled(true);

    // Enabled until the slot holds the project, also after a save to its
    // file.
    actSaveProjectK740->setEnabled(DeviceNeedsSaving());

    // A pending page edit keeps the menu items it disabled off until it
    // ends, whatever ran this meanwhile (an instrument save, for example).
    if (ProjectEditPending || BranchEditPending)
        for (QAction* item : EditSensitiveItems())
            item->setEnabled(false);
}

QList<QAction*> TMainF::EditSensitiveItems() const {
    // These are menu items only. The tree's popup items, the instrument commands and the Options
    // item for valve synchronization are not switched by a pending edit.
    return {mNewPrj,       mOpenPrj,   mSave,         mSaveAsPrj,    mOpenRec,
            mExit,         mAddBranch, mDeleteBranch, mMoveBranchUp, mMoveBranchDown,
            mSetupPrinter, mSetupPage, mPrint,        mUnits,        mLanguage};
}

// Enabling ends with UpdateCaptionAndActions, so items whose state depends on the project, such as
// Save or the move commands, get their real state instead of a blanket true. While an edit is
// still pending, that call turns the listed items off again.
void TMainF::EnableMenus(bool enable) {
    for (QAction* item : EditSensitiveItems())
        item->setEnabled(enable);
    if (enable)
        UpdateCaptionAndActions();
}

// Builds the bytes the save checks compare: the header, the branch records, then the names as
// text. A branch added but not yet confirmed is left out. Example: with 3 branches,
// NewBranchPending set and CurrentBranch 2, the header says 2, and only records 0 and 1 and their
// names follow. The clamp keeps a stored count that is negative or above MaxBranches from running
// past the array.
QByteArray TMainF::ConfirmedContent() const {
    const ProjectHeader& header = CurrentProject.header;
    const int count = std::clamp<int>(header.branchCount, 0, MaxBranches);
    // A pending index at or past the clamped count is ignored and nothing is left out.
    const int pending = NewBranchPending && CurrentBranch < count ? CurrentBranch : -1;
    ProjectHeader confirmed = header;
    if (pending >= 0)
        --confirmed.branchCount;
    // The header is taken byte for byte, so any byte difference in it counts as a change.
    QByteArray content(reinterpret_cast<const char*>(&confirmed), sizeof confirmed);
    for (int i = 0; i < count; ++i)
        if (i != pending)
            content.append(reinterpret_cast<const char*>(&CurrentProject.branches[i]),
                           sizeof(BranchRecord));
    // The names are their texts: two texts may share their bytes.
    const auto appendName = [&content](const uint8_t* field) {
        // The terminating zero keeps name boundaries in the bytes: names "ab" then "c" give
        // different content from "a" then "bc".
        const QString text = ProjectNameText(field) + QChar(0);
        // QString holds UTF-16, so each character adds two bytes.
        content.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    };
    appendName(header.name);
    appendName(header.lastChange);
    for (int i = 0; i < count; ++i)
        if (i != pending)
            appendName(CurrentProject.branches[i].name);
    return content;
}

bool TMainF::FileNeedsSaving() const {
    // Compared with FileCopy, the content last stored by MarkSaved. A new project counts even
    // without a file name, which is why Save itself also checks HasFileName.
    return (HasFileName || IsNewProject) && ConfirmedContent() != FileCopy;
}

bool TMainF::DeviceNeedsSaving() const {
    // Only a project that came from or went to a slot can be behind there; the comparison with the
    // slot's content is left to OnDevice.
    return IsFromDevice && OnDevice.Behind(ConfirmedContent());
}

// Stores the current confirmed content in the given copy, so that later checks against that copy
// report nothing to save until the project changes again.
void TMainF::MarkSaved(QByteArray& copy) {
    copy = ConfirmedContent();
}
