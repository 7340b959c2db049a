#pragma once
// The instrument save-as dialog: the stored projects to overwrite one, and
// the name under which the project goes into a new slot. The caller fills the
// list and shows the dialog modally while its connection is open, then reads
// TargetSlot and the name typed.
#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QShowEvent;

class TProjectWriteF : public QDialog {
    Q_OBJECT

public:
    explicit TProjectWriteF(QWidget* parent = nullptr);
    ~TProjectWriteF() override;

    // The slot to write: -1 before and at each show (a new slot), then the
    // selected item's index on every selection change, on Ok and on a
    // double-click.
    int TargetSlot = -1;
    // The number of projects in the instrument, set with the list.
    int ProjectCount = 0;
    // The name the project has in the main window, offered when the dialog
    // opens.
    QString MainProjectName;

    QListWidget* ProjectListView = nullptr;
    QLabel* diaLabel = nullptr;
    QLabel* diaProjectNameCapt = nullptr;
    QLineEdit* editProjectName = nullptr;
    QPushButton* buttonOk = nullptr;
    QPushButton* buttonCancel = nullptr;

    // Replaces the list's items by `items` ("N: name") for an instrument
    // holding `projectCount` projects; empties the name and enables Ok when a
    // new slot is free.
    void SetItems(const QStringList& items, int projectCount);

    void CmShow();
    void ApplyLanguage();
    void CmSelectItem();
    void editProjectNameChange();
    void buttonOkClick();
    void CmDblClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int ItemIndex() const;
    // Asks before the chosen slot is overwritten; true on Yes.
    bool ConfirmOverwrite();
};

// The program's one instance, created at start-up.
extern TProjectWriteF* ProjectWriteF;
