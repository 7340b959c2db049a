#pragma once
// The print preview: the lines of a print-out, shown before they are printed.
#include <QDialog>

class TTiskF : public QDialog {
    Q_OBJECT

public:
    explicit TTiskF(QWidget* parent = nullptr);
    ~TTiskF() override;
};

// The program's one instance, created at start-up.
extern TTiskF* TiskF;
