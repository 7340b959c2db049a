// The project tree and the two edit pages: the tree rebuilt from the project,
// the Project and Branch pages filled from it, and a tree click mapped to the
// project or to one branch.
#include "shell/Main.h"

#include "data/DeviceText.h"
#include "data/ProjectImage.h"
#include "data/ProjectNames.h"
#include "data/Units.h"
#include "data/ValueText.h"
#include "data/ValveDatabase.h"
#include "lang/Lang.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>

namespace {

// A flow line of a branch: "<label>[<unit>]: <value>", with no blank before
// the bracket.
QString FlowLine(const QString& label, double flow) {
    DisplayFlow.value = flow;
    return label + QLatin1Char('[') + FlowUnitName(DisplayFlow) + QStringLiteral("]: ") +
           FlowText(DisplayFlow);
}

QString PressureLine(const QString& label, double pressure) {
    DisplayPressure.value = pressure;
    return label + QLatin1Char('[') + PressureUnitName(DisplayPressure) + QStringLiteral("]: ") +
           PressureText(DisplayPressure);
}

QTreeWidgetItem* NewNode(const QString& text) {
    return new QTreeWidgetItem(QStringList{text});
}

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
    // The nodes are built apart from the tree and handed over in one step:
    // the view then takes them in and lays itself out once rather than once
    // per node. The tree's own signals are held meanwhile: the highlight it
    // loses is no choice of the user's.
    const QSignalBlocker quiet(PrjTree);
    PrjTree->clear();
    const ProjectHeader& header = CurrentProject.header;
    QTreeWidgetItem* root = NewNode(TranslateCStr(QStringLiteral("Project")));
    QList<QTreeWidgetItem*> rootChildren;

    ScratchText = TranslateColon(QStringLiteral("Project name")) + ProjectNameText(header.name);
    rootChildren << NewNode(ScratchText);
    if (header.lastChange[0] != 0) {
        ScratchText =
            TranslateColon(QStringLiteral("Last change")) + ProjectNameText(header.lastChange);
        rootChildren << NewNode(ScratchText);
    }

    const QString manufacturerLabel = TranslateColon(QStringLiteral("Manufacturer"));
    const QString typeLabel = TranslateColon(QStringLiteral("Valve type"));
    const QString requestedFlow = Translate(QStringLiteral("Requested flow"));
    const QString initialFlow = Translate(QStringLiteral("Initial flow"));
    const QString finalFlow = Translate(QStringLiteral("Final flow"));
    const QString initialPressure = Translate(QStringLiteral("Initial pressure"));
    const QString finalPressure = Translate(QStringLiteral("Final pressure"));
    const QString initialPresetting = TranslateColon(QStringLiteral("Initial presetting"));
    const QString finalPresetting = TranslateColon(QStringLiteral("Final presetting"));
    const QString branchLabel = TranslateColon(QStringLiteral("Branch"));

    const int branchCount = std::clamp<int>(header.branchCount, 0, MaxBranches);
    for (int i = 0; i < branchCount; ++i) {
        const BranchRecord& b = CurrentProject.branches[i];
        ScratchText = branchLabel + ProjectNameText(b.name);
        QTreeWidgetItem* node = NewNode(ScratchText);
        const bool hasPresetting = SelectBranchValve(i);
        QList<QTreeWidgetItem*> lines{
            NewNode(manufacturerLabel + CurrentManufacturerName()),
            NewNode(typeLabel + CurrentValveName()),
            NewNode(FlowLine(requestedFlow, b.requestedFlow)),
            NewNode(FlowLine(initialFlow, b.initialFlow)),
            NewNode(FlowLine(finalFlow, b.finalFlow)),
            NewNode(PressureLine(initialPressure, b.initialPressure)),
            NewNode(PressureLine(finalPressure, b.finalPressure)),
        };
        if (hasPresetting) {
            lines << NewNode(initialPresetting + InitialPresettingText(i));
            lines << NewNode(finalPresetting + FinalPresettingText(i));
        }
        node->addChildren(lines);
        rootChildren << node;
    }

    root->addChildren(rootChildren);
    PrjTree->addTopLevelItem(root);
    // The root open one level, every branch closed, nothing selected.
    root->setExpanded(true);
    PrjTree->setCurrentItem(nullptr);
    PrjTree->clearSelection();
}

void TMainF::ActivatePage(QWidget* page) {
    QWidget* other = page == TabPrj ? TabBranch : TabPrj;
    const int shown = PageEdit->indexOf(page);
    const int hidden = PageEdit->indexOf(other);
    // The page's tab is shown before the other is hidden, so that the tab
    // widget never moves to the other page on its own. A tab already in its
    // state is left alone: each switch makes the tab widget lay itself out.
    if (!PageEdit->isTabVisible(shown))
        PageEdit->setTabVisible(shown, true);
    PageEdit->setCurrentIndex(shown);
    if (PageEdit->isTabVisible(hidden))
        PageEdit->setTabVisible(hidden, false);
}

void TMainF::ShowProjectPage() {
    UpdatingControls = true;
    diaProjectName->setText(ProjectNameText(CurrentProject.header.name));
    diaDate->setText(ProjectNameText(CurrentProject.header.lastChange));
    ActivatePage(TabPrj);
    UpdatingControls = false;
}

void TMainF::ShowBranchValve(int branch) {
    SelectBranchValve(branch);
    if (CurrentValveIndex < ValveTotal()) {
        diaBranchManufacturer->setCurrentIndex(CurrentManufacturerIndex());
        ComboBoxList types(diaBranchType);
        FillValveTypes(diaBranchManufacturer->currentIndex(), types);
        diaBranchType->setCurrentIndex(CurrentTypeIndex());
        if (diaBranchManufacturer->currentIndex() < 0 && diaBranchManufacturer->count() > 0)
            diaBranchManufacturer->setCurrentIndex(0);
    } else {
        // No manufacturer of the database holds the branch's valve. The lists
        // stay without a choice rather than showing another valve as the
        // branch's own; Ok then asks for a manufacturer and a type.
        diaBranchManufacturer->setCurrentIndex(-1);
        diaBranchType->clear();
    }
}

void TMainF::ShowBranchPage(int branch) {
    if (branch < 0 || branch >= BranchSlots)
        return;
    UpdatingControls = true;
    const BranchRecord& b = CurrentProject.branches[branch];
    diaBranchName->setText(ProjectNameText(b.name));

    ShowBranchValve(branch);
    UpdateHints();

    // Each value with its caption in the current display unit.
    const auto showPressure = [](QLabel* caption, const QString& label, QLineEdit* edit,
                                 double value) {
        caption->setText(PressureCaption(DisplayPressure, label));
        DisplayPressure.value = value;
        edit->setText(PressureText(DisplayPressure));
    };
    const auto showFlow = [](QLabel* caption, const QString& label, QLineEdit* edit, double value) {
        caption->setText(FlowCaption(DisplayFlow, label));
        DisplayFlow.value = value;
        edit->setText(FlowText(DisplayFlow));
    };
    showPressure(diaBranchInitialPressureCapt, Translate(QStringLiteral("Initial pressure")),
                 diaBranchInitialPressure, b.initialPressure);
    showPressure(diaBranchFinalPressureCapt, Translate(QStringLiteral("Final pressure")),
                 diaBranchFinalPressure, b.finalPressure);
    showFlow(diaBranchReqFlowCapt, Translate(QStringLiteral("Requested flow")),
             diaBranchRequestedFlow, b.requestedFlow);
    showFlow(diaBranchInitialFlowCapt, Translate(QStringLiteral("Initial flow")),
             diaBranchInitialFlow, b.initialFlow);
    showFlow(diaBranchFinalFlowCapt, Translate(QStringLiteral("Final flow")), diaBranchFinalFlow,
             b.finalFlow);
    diaBranchInitialPresetting->setText(InitialPresettingText(branch));
    diaBranchFinalPresetting->setText(FinalPresettingText(branch));

    ActivatePage(TabBranch);
    UpdatingControls = false;
}

void TMainF::CmVyberPol() {
    // A click that leaves no node selected changes nothing: the Branch page's
    // Ok stores into the branch at CurrentBranch, which must stay the branch
    // the page shows. Neither does a click while a page edit is pending: the
    // edit keeps its page, and a branch edit its branch.
    const QList<QTreeWidgetItem*> selected = PrjTree->selectedItems();
    if (selected.isEmpty() || ProjectEditPending || BranchEditPending)
        return;
    CurrentBranch = 0;
    QTreeWidgetItem* taken = selected.constFirst();
    // A value line stands for its branch, the name and date lines for the
    // root.
    if (taken->childCount() == 0 && taken->parent())
        taken = taken->parent();

    // Nodes carry no data: the n-th node with children after the root is
    // branch n - 1.
    int k = 0;
    for (QTreeWidgetItemIterator it(PrjTree); *it; ++it) {
        if (*it == taken && k > 0) {
            CurrentBranch = k - 1;
            ShowBranchPage(CurrentBranch);
            CurrentProject.swapBranch = CurrentProject.branches[CurrentBranch];
            UpdateCaptionAndActions();
            ShowBranchPosition();
            return;
        }
        if ((*it)->childCount() > 0)
            ++k;
    }
    CurrentBranch = 0;
    ShowProjectPage();
    UpdateCaptionAndActions();
    ShowBranchPosition();
}

void TMainF::ShowBranchPosition() {
    SetStatus(QString::number(CurrentBranch) + QStringLiteral(" / ") +
              QString::number(CurrentProject.header.branchCount));
}
