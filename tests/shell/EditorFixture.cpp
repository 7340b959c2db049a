/*
 * Drives the main window the way a user would and reads back what it shows. Setup gives each test
 * an idle, shown and active window whose project clock reads the fixture's now, and teardown
 * unhooks that clock. The input helpers feed text, list picks, mouse clicks and key presses into
 * widgets. The tree readers walk PrjTree. The project helpers write the global CurrentProject and
 * the unit state directly, and the tree shows those writes only after the window rebuilds it.
 */
#include "tests/shell/EditorFixture.h"

#include "data/DeviceText.h"
#include "data/EditValues.h"
#include "data/ProjectImage.h"
#include "data/Units.h"
#include "shell/Main.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTreeWidget>

#include <algorithm>

void EditorTest::SetUp() {
    ShellTest::SetUp();
    SetProjectClock([this] { return now; });
    window = &StartIdle();
    window->show();
    // Activating the window and running the event loop once lets the window take the focus, so the
    // focus-based helpers find a focused widget.
    window->activateWindow();
    QApplication::processEvents();
}

void EditorTest::TearDown() {
    // The clock lambda captures this, so it is reset before the fixture is destroyed.
    SetProjectClock({});
    ShellTest::TearDown();
}

void EditorTest::Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    // Selecting all first makes the insert replace the whole contents, as typing over a selection
    // does.
    edit->selectAll();
    edit->insert(text);
}

void EditorTest::Pick(QComboBox* list, int index) {
    // setCurrentIndex never emits activated, which Qt sends only for user choices, so it is
    // emitted by hand to run the handlers a real pick would run.
    list->setCurrentIndex(index);
    emit list->activated(index);
}

void EditorTest::Click(QTreeWidgetItem* node, Qt::MouseButton button) {
    QTreeWidget* tree = window->PrjTree;
    // Scrolling first keeps the node's rectangle inside the viewport. The event point is in
    // viewport coordinates, and the release carries no held buttons.
    tree->scrollToItem(node);
    const QPoint at = tree->visualItemRect(node).center();
    const QPoint global = tree->viewport()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &release);
}

void EditorTest::PressKey(int key, Qt::KeyboardModifiers modifiers) {
    QWidget* target = Focused();
    ASSERT_NE(target, nullptr);
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &release);
}

QStringList EditorTest::TreeTexts() const {
    QStringList texts;
    for (QTreeWidgetItemIterator it(window->PrjTree); *it; ++it)
        texts << (*it)->text(0);
    return texts;
}

QTreeWidgetItem* EditorTest::BranchNode(int i) const {
    QTreeWidgetItem* root = window->PrjTree->topLevelItem(0);
    // Branch nodes follow the name line, and also the date line once the stamp is set. With a
    // stamp, branch 0 is child 2; without one it is child 1.
    const int first = CurrentProject.header.lastChange[0] != 0 ? 2 : 1;
    return root ? root->child(first + i) : nullptr;
}

QStringList EditorTest::BranchLines(int i) const {
    QStringList texts;
    QTreeWidgetItem* node = BranchNode(i);
    for (int k = 0; node && k < node->childCount(); ++k)
        texts << node->child(k)->text(0);
    return texts;
}

void EditorTest::PutBranch(int i, const QString& name, uint16_t valve) {
    InitBranch(i);
    ToDeviceText(name, CurrentProject.branches[i].name, 16);
    CurrentProject.branches[i].valveIndex = valve;
    // The count only grows: putting slot 1 into a three-branch project keeps 3, while slot 2 in an
    // empty project makes it 3.
    CurrentProject.header.branchCount =
        static_cast<int16_t>(std::max<int>(CurrentProject.header.branchCount, i + 1));
}

void EditorTest::PutBranches(int n) {
    for (int i = 0; i < n; ++i)
        PutBranch(i, BranchName(i));
}

QString EditorTest::BranchName(int i) {
    return QStringLiteral("B%1").arg(i);
}

QString EditorTest::ProjectDate() {
    return FromDeviceText(CurrentProject.header.lastChange, 16);
}

QWidget* EditorTest::Focused() {
    return QApplication::focusWidget();
}

void EditorTest::SetUnits(int pressure, int flow) {
    window->PressUnit = pressure;
    window->FlowUnit = flow;
    // Sets the pair both on the window and on DisplayPressure and DisplayFlow, keeping the two in
    // step.
    DisplayPressure.unit = pressure;
    DisplayFlow.unit = flow;
}
