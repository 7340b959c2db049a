#pragma once
// The instrument save-as dialog: a new project slot or one to overwrite.
#include <QDialog>

class TProjectWriteF : public QDialog {
    Q_OBJECT

public:
    explicit TProjectWriteF(QWidget* parent = nullptr);
    ~TProjectWriteF() override;
};

// The program's one instance, created at start-up.
extern TProjectWriteF* ProjectWriteF;
