// Editing on the Project and Branch pages. The first change on a page opens a
// pending edit: its confirm panel shows, and the tree and the edit-sensitive
// menu items are locked until Ok or Cancel. Ok checks the page and writes it
// into the project; Cancel redraws the page from the project. Also here: the
// range hints beside the branch values, the manufacturer and type lists, the
// last-change stamp and the click on the Project page's tab strip.
#include "shell/Main.h"

#include "data/BranchEdit.h"
#include "data/DeviceText.h"
#include "data/EditValues.h"
#include "data/ProjectImage.h"
#include "data/ProjectNames.h"
#include "data/Units.h"
#include "data/ValueText.h"
#include "data/ValveDatabase.h"
#include "lang/Lang.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// The height of PageEdit's tab strip, in which a click may offer a branch.
constexpr int TabStripHeight = 30;

// Passes mouse presses on PageEdit and its tab bar to CmBranchActivate, in
// PageEdit's coordinates, and drops those it eats.
class TabStripClicks : public QObject {
public:
    explicit TabStripClicks(TMainF* window) : QObject(window), window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at =
            static_cast<QWidget*>(watched)->mapTo(window->PageEdit, mouse->position().toPoint());
        return window->CmBranchActivate(mouse->button(), mouse->modifiers(), at.x(), at.y());
    }

private:
    TMainF* window;
};

// Set while an Enter that picked an item in an open list is being handled:
// the list closes on it, and the same key then reaches the page's shortcut.
bool enterTakenByList = false;

// Notes Enter pressed in an open list's view.
class ListEnter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The list takes Enter as early as the shortcut override.
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                enterTakenByList = true;
                QTimer::singleShot(0, [] { enterTakenByList = false; });
            }
        }
        return false;
    }
};

// Enter on a page presses its Ok button while the confirm panel is shown. A
// focused panel button takes Enter itself, and Enter in an open list only
// picks its item.
void PressDefault(QFrame* panel, QPushButton* ok) {
    if (enterTakenByList)
        return;
    if (auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
        focused && focused->parentWidget() == panel) {
        focused->click();
        return;
    }
    if (panel->isVisible())
        ok->click();
}

} // namespace

void TMainF::ConnectEditor() {
    // The highlighted node, the page and the branch the commands act on stay
    // one: a highlight moved by a click of either button or by the arrow keys
    // shows its branch, and a left click on the node already highlighted
    // shows it again. The click that moved the highlight is not run twice.
    auto shownByChange = std::make_shared<bool>(false);
    connect(PrjTree, &QTreeWidget::itemSelectionChanged, this, [this, shownByChange] {
        if (PrjTree->selectedItems().isEmpty())
            return;
        *shownByChange = true;
        CmVyberPol();
    });
    connect(PrjTree, &QTreeWidget::itemClicked, this, [this, shownByChange] {
        if (!std::exchange(*shownByChange, false))
            CmVyberPol();
    });

    for (QLineEdit* edit : {diaProjectName, diaDate})
        connect(edit, &QLineEdit::textChanged, this, [this] { CmChangePrj(); });
    for (QLineEdit* edit : {diaBranchName, diaBranchRequestedFlow, diaBranchInitialFlow,
                            diaBranchFinalFlow, diaBranchInitialPressure, diaBranchFinalPressure,
                            diaBranchInitialPresetting, diaBranchFinalPresetting})
        connect(edit, &QLineEdit::textChanged, this, [this] { CmChangeBranch(); });
    // Only the user's choice: a selection made by code raises no event.
    connect(diaBranchManufacturer, &QComboBox::activated, this,
            [this] { diaBranchManufacturerChange(); });
    connect(diaBranchType, &QComboBox::activated, this, [this] { diaBranchTypeChange(); });

    connect(diaOk, &QPushButton::clicked, this, &TMainF::diaOkClick);
    connect(diaCancel, &QPushButton::clicked, this, &TMainF::diaCancelClick);
    connect(diaBrOk, &QPushButton::clicked, this, &TMainF::diaBrOkClick);
    connect(diaBrCancel, &QPushButton::clicked, this, &TMainF::diaBrCancelClick);

    // A main window has no default button of its own; these shortcuts give
    // Enter on each page to its Ok button.
    const struct {
        QWidget* page;
        QFrame* panel;
        QPushButton* ok;
    } pages[] = {{TabPrj, diaSaveChangesPrj, diaOk}, {TabBranch, diaSaveChangesBranch, diaBrOk}};
    for (const auto& page : pages) {
        for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
            auto* enter = new QShortcut(QKeySequence(key), page.page);
            enter->setContext(Qt::WidgetWithChildrenShortcut);
            connect(enter, &QShortcut::activated, this,
                    [panel = page.panel, ok = page.ok] { PressDefault(panel, ok); });
        }
    }

    for (QComboBox* list : {diaBranchManufacturer, diaBranchType})
        list->view()->installEventFilter(new ListEnter(list));

    auto* clicks = new TabStripClicks(this);
    PageEdit->installEventFilter(clicks);
    PageEdit->tabBar()->installEventFilter(clicks);
}

void TMainF::CmChangePrj() {
    if (!UpdatingControls)
        BeginProjectEdit();
}

void TMainF::CmChangeBranch() {
    if (!UpdatingControls)
        BeginBranchEdit();
}

void TMainF::BeginProjectEdit() {
    ProjectEditPending = true;
    diaSaveChangesPrj->show();
    PrjTree->setEnabled(false); // and with it its context menu
    EnableMenus(false);
}

void TMainF::EndProjectEdit() {
    ProjectEditPending = false;
    diaSaveChangesPrj->hide();
    PrjTree->setEnabled(true);
    EnableMenus(true);
}

void TMainF::BeginBranchEdit() {
    if (CurrentBranch < 0)
        return;
    EnableMenus(false);
    BranchEditPending = true;
    diaSaveChangesBranch->show();
    PrjTree->setEnabled(false);
}

void TMainF::EndBranchEdit() {
    BranchEditPending = false;
    diaSaveChangesBranch->hide();
    PrjTree->setEnabled(true);
    NewBranchPending = false;
    EnableMenus(true);
}

void TMainF::RefuseField(QWidget* control, const QString& message) {
    control->setFocus();
    ShowBox(message, TranslateCStr(QStringLiteral("Error")));
}

// The translated message of a failed check.
static QString RefusalText(const FieldCheck& check) {
    const QString message = QString::fromLatin1(check.message);
    return check.detail.isEmpty() ? TranslateCStr(message) : TranslateFormat(message, check.detail);
}

void TMainF::diaOkClick() {
    const ProjectEntry shown = ProjectEntryShown(CurrentProject.header);
    const FieldCheck check = CheckProject({diaProjectName->text()}, CurrentProject.header, &shown);
    if (!check.Passed()) {
        RefuseField(diaProjectName, RefusalText(check));
        return;
    }
    // The stamp replaces whatever was typed into the date edit.
    StampProjectDate();
    RebuildTree();
    ShowProjectPage();
    EndProjectEdit();
    PrjTree->setFocus();
    UpdateCaptionAndActions();
}

void TMainF::diaCancelClick() {
    ShowProjectPage();
    EndProjectEdit();
    PrjTree->setFocus();
}

QWidget* TMainF::BranchFieldControl(EditField field) const {
    const std::pair<EditField, QWidget*> controls[] = {
        {EditField::ProjectName, diaProjectName},
        {EditField::BranchName, diaBranchName},
        {EditField::Manufacturer, diaBranchManufacturer},
        {EditField::Type, diaBranchType},
        {EditField::InitialPressure, diaBranchInitialPressure},
        {EditField::FinalPressure, diaBranchFinalPressure},
        {EditField::RequestedFlow, diaBranchRequestedFlow},
        {EditField::InitialFlow, diaBranchInitialFlow},
        {EditField::FinalFlow, diaBranchFinalFlow},
        {EditField::InitialPresetting, diaBranchInitialPresetting},
        {EditField::FinalPresetting, diaBranchFinalPresetting},
    };
    for (const auto& [f, control] : controls)
        if (f == field)
            return control;
    return nullptr;
}

BranchEntry TMainF::BranchPageEntry() const {
    BranchEntry entry;
    entry.name = diaBranchName->text();
    entry.manufacturer = diaBranchManufacturer->currentIndex();
    entry.type = diaBranchType->currentIndex();
    entry.initialPressure = diaBranchInitialPressure->text();
    entry.finalPressure = diaBranchFinalPressure->text();
    entry.requestedFlow = diaBranchRequestedFlow->text();
    entry.initialFlow = diaBranchInitialFlow->text();
    entry.finalFlow = diaBranchFinalFlow->text();
    entry.initialPresetting = diaBranchInitialPresetting->text();
    entry.finalPresetting = diaBranchFinalPresetting->text();
    return entry;
}

void TMainF::diaBrOkClick() {
    if (CurrentBranch < 0 || CurrentBranch >= BranchSlots)
        return;
    const BranchEntry entry = BranchPageEntry();

    // The fields are checked into a copy, which replaces the branch only when
    // every check passed: a refused Ok leaves the project untouched, and
    // Cancel then shows the branch as it was.
    BranchRecord checked = CurrentProject.branches[CurrentBranch];
    // Fields whose text is the one their stored value shows keep that value.
    const BranchEntry shown = BranchEntryShown(CurrentBranch);
    const FieldCheck check = CheckBranch(entry, checked, &shown);
    // Once the valve is chosen, the hints show its range.
    if (check.Passed() || check.field > EditField::Type)
        UpdateHints();
    if (!check.Passed()) {
        RefuseField(BranchFieldControl(check.field), RefusalText(check));
        return;
    }
    CurrentProject.branches[CurrentBranch] = checked;
    // The branch's name is the text typed, never one its bytes may share.
    if (entry.name != shown.name)
        StoreNameText(CurrentProject.branches[CurrentBranch].name, entry.name);

    ShowBranchPage(CurrentBranch);
    StampProjectDate();
    ShowProjectPage();
    RebuildTree();
    // The Branch page, redrawn from the stored record, stays shown.
    ShowBranchPage(CurrentBranch);
    EndBranchEdit();
    PrjTree->setFocus();
}

void TMainF::diaBrCancelClick() {
    if (NewBranchPending && CurrentProject.header.branchCount >= 1) {
        // The branch added last is dropped again; the rest close up.
        DeleteBranch(CurrentBranch);
        CurrentBranch = 0;
        RebuildTree();
        EndBranchEdit();
        ActivatePage(TabPrj);
        return;
    }
    ShowBranchPage(CurrentBranch);
    EndBranchEdit();
    PrjTree->setFocus();
}

void TMainF::diaBranchManufacturerChange() {
    const int m = diaBranchManufacturer->currentIndex();
    if (m < 0)
        return;
    // The type list now holds m's types with none chosen; the current valve
    // and the hints stay until a type is chosen.
    ComboBoxList types(diaBranchType);
    FillValveTypes(m, types);
    BeginBranchEdit();
}

void TMainF::diaBranchTypeChange() {
    if (diaBranchType->currentIndex() < 0)
        return;
    SelectValveFromCombos(diaBranchManufacturer->currentIndex(), diaBranchType->currentIndex());
    UpdateHints();
    BeginBranchEdit();
}

void TMainF::UpdateHints() {
    // The presetting range of the current valve. A maximum of 0.0 means the
    // database gives none; 100.0 stands in for it in the table in memory
    // (the valve files keep 0.0). An index past the table writes nothing.
    float lowest = 0.0f;
    float highest = 0.0f;
    if (CurrentValveIndex >= 0 && CurrentValveIndex < MaxValves) {
        ValveRecord& valve = Valves[CurrentValveIndex];
        valve.presettingMax = PresettingMaximum(valve);
        lowest = valve.presettingMin;
        highest = valve.presettingMax;
    }
    // The presetting hint has a "." whatever the locale.
    ScratchText = QString::asprintf("( %4.2f to %4.2f )", static_cast<double>(lowest),
                                    static_cast<double>(highest));
    diaBranchInitialPresettingHint->setText(ScratchText);
    diaBranchFinalPresettingHint->setText(ScratchText);

    const bool hasPresetting = ValveHasPresetting();
    for (QWidget* control : std::initializer_list<QWidget*>{
             diaBranchInitialPresettingHint, diaBranchFinalPresettingHint, diaBranchFinalPresetting,
             diaBranchFinalPresettingCapt, diaBranchInitialPresetting,
             diaBranchInitialPresettingCapt})
        control->setVisible(hasPresetting);

    // The valid ranges in the display units, with the user's separator.
    DisplayPressure.value = -200000.0;
    ScratchText = QStringLiteral("( ") + PressureText(DisplayPressure) + QStringLiteral(" to ");
    DisplayPressure.value = 2000000.0;
    ScratchText += PressureText(DisplayPressure) + QStringLiteral(" )");
    diaBranchInitialPressureHint->setText(ScratchText);
    diaBranchFinalPressureHint->setText(ScratchText);

    DisplayFlow.value = 0.0;
    ScratchText = QStringLiteral("( ") + FlowText(DisplayFlow) + QStringLiteral(" to ");
    DisplayFlow.value = 10000000.0;
    ScratchText += FlowText(DisplayFlow) + QStringLiteral(" )");
    diaBranchRequestedFlowHint->setText(ScratchText);
    diaBranchFinalFlowHint->setText(ScratchText);
    diaBranchInitialFlowHint->setText(ScratchText);

    diaSaveChangesPrj->setVisible(ProjectEditPending);
    diaSaveChangesBranch->setVisible(BranchEditPending);
}

void TMainF::StampProjectDate() {
    const QString stamp = ProjectDateStamp(ProjectClockNow());
    // Written from the field's first byte with one terminating zero when
    // shorter than the field; the bytes after that zero keep what they held.
    uint8_t* field = CurrentProject.header.lastChange;
    const int length = std::min<int>(stamp.size(), DeviceTextLength);
    for (int k = 0; k < length; ++k)
        field[k] = ToDeviceChar(stamp[k].unicode());
    if (length < DeviceTextLength)
        field[length] = 0;
    HoldNameText(stamp, field);

    UpdatingControls = true;
    diaDate->setText(ProjectNameText(field));
    UpdatingControls = false;
    UpdateCaptionAndActions();
}

bool TMainF::CmBranchActivate(Qt::MouseButton button, Qt::KeyboardModifiers, int, int y) {
    // A left click on the Project page's tab strip offers the first branch of
    // a project that has none.
    if (button != Qt::LeftButton || y >= TabStripHeight || PageEdit->currentWidget() != TabPrj ||
        CurrentProject.header.branchCount > 0)
        return false;
    if (ProjectEditPending)
        return true; // the page does not change in the middle of an edit
    PrjTree->setFocus();
    if (AskYes(TranslateCStr(QStringLiteral("Add new branch?")),
               TranslateCStr(QStringLiteral("Branches"))))
        actAddBranch->trigger();
    return true;
}
