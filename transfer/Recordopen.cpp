#include "transfer/Recordopen.h"

TRecordOpenF* RecordOpenF = nullptr;

TRecordOpenF::TRecordOpenF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("RecordOpenF"));
    RecordOpenF = this;
}

TRecordOpenF::~TRecordOpenF() {
    if (RecordOpenF == this)
        RecordOpenF = nullptr;
}
