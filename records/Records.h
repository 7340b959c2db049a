#pragma once
// The records window: one measurement record with its samples and charts.
#include <QDialog>

class TRecordsF : public QDialog {
    Q_OBJECT

public:
    explicit TRecordsF(QWidget* parent = nullptr);
    ~TRecordsF() override;
};

// The program's one instance, created at start-up.
extern TRecordsF* RecordsF;
