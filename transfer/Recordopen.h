#pragma once
// The list of the instrument's records, from which one is opened.
#include <QDialog>

class TRecordOpenF : public QDialog {
    Q_OBJECT

public:
    explicit TRecordOpenF(QWidget* parent = nullptr);
    ~TRecordOpenF() override;
};

// The program's one instance, created at start-up.
extern TRecordOpenF* RecordOpenF;
