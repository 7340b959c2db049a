#pragma once
// The unit dialog: the flow unit and the pressure unit in which every value
// is shown and typed. The caller sets FlowUnit and PressUnit, shows the dialog
// modally and reads them back after OK.
#include <QDialog>

#include <cstdint>

class QComboBox;
class QEvent;
class QLabel;
class QPushButton;
class QShowEvent;

class TFUnitSel : public QDialog {
    Q_OBJECT

public:
    explicit TFUnitSel(QWidget* parent = nullptr);
    ~TFUnitSel() override;

    int32_t FlowUnit = 0;  // index into the flow units
    int32_t PressUnit = 0; // index into the pressure units

    QLabel* diaFlowUnitCapt = nullptr;
    QComboBox* diaFlowUnit = nullptr;
    QLabel* diaPressUnitCapt = nullptr;
    QComboBox* diaPressureUnit = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* BitBtn2 = nullptr; // OK

    void CmShow();
    void CmInLa();
    void CmChangeFlowUnit();
    void CmChangePressUnit();
    void ApplyLanguage();

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
};

// The program's one unit dialog, created at start-up.
extern TFUnitSel* FUnitSel;
