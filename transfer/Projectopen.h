#pragma once
// The list of the instrument's projects, from which one is opened.
#include <QDialog>

class TProjectOpenF : public QDialog {
    Q_OBJECT

public:
    explicit TProjectOpenF(QWidget* parent = nullptr);
    ~TProjectOpenF() override;
};

// The program's one instance, created at start-up.
extern TProjectOpenF* ProjectOpenF;
