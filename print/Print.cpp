#include "print/Print.h"

TTiskF* TiskF = nullptr;

TTiskF::TTiskF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TiskF"));
    TiskF = this;
}

TTiskF::~TTiskF() {
    if (TiskF == this)
        TiskF = nullptr;
}
