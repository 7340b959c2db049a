#include "transfer/Projectwrite.h"

TProjectWriteF* ProjectWriteF = nullptr;

TProjectWriteF::TProjectWriteF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ProjectWriteF"));
    ProjectWriteF = this;
}

TProjectWriteF::~TProjectWriteF() {
    if (ProjectWriteF == this)
        ProjectWriteF = nullptr;
}
