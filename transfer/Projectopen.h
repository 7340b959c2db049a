#pragma once
// The list of the instrument's projects, from which one is opened. The caller
// fills the list and shows the dialog modally while its connection is open,
// then reads SelectedIndex.
#include <QDialog>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;
class QShowEvent;

class TProjectOpenF : public QDialog {
    Q_OBJECT

public:
    explicit TProjectOpenF(QWidget* parent = nullptr);
    ~TProjectOpenF() override;

    // The list position chosen: 0 until the dialog is first shown, -1 each
    // time it is shown, then the selected item's index (-1 for none) on every
    // selection change, on Ok and on a double-click. Kept after the dialog
    // has closed.
    int SelectedIndex = 0;

    QListWidget* ProjectListView = nullptr;
    QLabel* diaLabel = nullptr;
    QPushButton* diaOk = nullptr;
    QPushButton* diaCancel = nullptr;

    // Replaces the list's items by `items` ("N: name"), none selected.
    void SetItems(const QStringList& items);
    // Fills the list, shows the dialog modally and gives the index chosen
    // with Ok or a double-click, or -1 (Cancel, the close box, or a
    // double-click on the empty part of the list).
    int Choose(const QStringList& items);

    void CmShow();
    void ApplyLanguage();
    void CmSelectTtem();
    void CmOk();
    void CmDblClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int ItemIndex() const;
};

// The program's one instance, created at start-up.
extern TProjectOpenF* ProjectOpenF;
