#include "transfer/Projectopen.h"

TProjectOpenF* ProjectOpenF = nullptr;

TProjectOpenF::TProjectOpenF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ProjectOpenF"));
    ProjectOpenF = this;
}

TProjectOpenF::~TProjectOpenF() {
    if (ProjectOpenF == this)
        ProjectOpenF = nullptr;
}
