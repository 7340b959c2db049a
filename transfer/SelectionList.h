#pragma once
// What the instrument's project lists have in common: an icon view of the
// stored projects, one item per slot, that a double-click anywhere in it
// (also on its empty part) reports, and the look of the dialogs around it.
#include <QListWidget>

class QHBoxLayout;
class QIcon;
class QLabel;
class QPushButton;
class QWidget;

namespace transfer_ui {

// An icon view named `name`: icons with their captions, plain text, one
// item selectable, never edited.
QListWidget* NewIconList(QWidget* parent, const char* name);
// Replaces the items by `items`, each with `icon`; none is selected afterwards.
void FillIconList(QListWidget* list, const QIcon& icon, const QStringList& items);

// The project lists' view: an icon list in italic Arial, black text.
QListWidget* NewProjectList(QWidget* parent);
// Replaces the items, each with the project picture; none is selected
// afterwards.
void FillProjectList(QListWidget* list, const QStringList& items);
// The index of the selected item, or -1.
int SelectedItem(const QListWidget* list);
// True for a double-click on the list's viewport, which the dialog then
// reports as its choice; a double-click on the empty part first clears the
// selection, so it chooses nothing.
bool IsListDoubleClick(QListWidget* list, const QObject* watched, const QEvent* event);
// The label below the list, on its light blue ground.
QLabel* NewListLabel(QWidget* parent);
// An Ok or Cancel button of 75 x 25.
QPushButton* NewDialogButton(QWidget* parent, const char* name, const QString& text);
// The row of the dialogs' buttons: Cancel, then Ok at the right.
QHBoxLayout* NewButtonRow(QPushButton* cancel, QPushButton* ok);
// The dialogs' font: Arial, bold, 12 pixels.
void SetDialogFont(QWidget* dialog);

} // namespace transfer_ui
