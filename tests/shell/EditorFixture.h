#pragma once
// What the editor tests share: a window started with the demo valve database
// and shown, a clock that the test sets, and the user's hand on the tree, the
// edits and the lists.
#include "tests/shell/ShellFixture.h"

#include <QDateTime>
#include <QStringList>

#include <cstdint>

class QComboBox;
class QLineEdit;
class QTreeWidgetItem;
class QWidget;

// Valves of the demo database by global index.
namespace DemoValve {
constexpr uint16_t Balance15 = 0; // Aquaflow, presetting 1.00 to 8.00
constexpr uint16_t Stat = 2;      // Aquaflow, no presetting
constexpr uint16_t Regul34 = 6;   // Termoventil type 1, presetting 0.50 to 6.00
constexpr uint16_t Kombi = 8;     // Termoventil, presetting with a maximum of 0.0
constexpr uint16_t Total = 20;    // one past the last valve
} // namespace DemoValve

class EditorTest : public ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The user types `text` into the edit (replacing what it held), or picks
    // item `index` of a list.
    static void Type(QLineEdit* edit, const QString& text);
    static void Pick(QComboBox* list, int index);
    // A click on the node, as the user makes it (left unless told).
    void Click(QTreeWidgetItem* node, Qt::MouseButton button = Qt::LeftButton);
    // A key press with modifiers on the widget that has the focus.
    static void PressKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Every node text in display order, expanded or not.
    QStringList TreeTexts() const;
    // The node of branch i, and the texts of its value lines.
    QTreeWidgetItem* BranchNode(int i) const;
    QStringList BranchLines(int i) const;

    // Makes slot i an empty branch with a name and a valve; the branch count
    // becomes at least i + 1.
    static void PutBranch(int i, const QString& name, uint16_t valve = DemoValve::Balance15);
    // n branches named "B0", "B1", ...
    static void PutBranches(int n);
    static QString BranchName(int i);
    static QString ProjectDate();

    // The widget with the keyboard focus.
    static QWidget* Focused();

    // The user lets the project's changes go: the next command that replaces
    // the project is answered No to each save question it asks.
    void LetChangesGo() { ShellTest::LetChangesGo(*window); }
    void MarkInStep() { ShellTest::MarkInStep(*window); }

    // The edit pages show values in this unit pair unless a test sets others.
    void SetUnits(int pressure, int flow);

    TMainF* window = nullptr;
    QDateTime now{QDate(2017, 3, 5), QTime(9, 7)};
};
