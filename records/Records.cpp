#include "records/Records.h"

TRecordsF* RecordsF = nullptr;

TRecordsF::TRecordsF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("RecordsF"));
    RecordsF = this;
}

TRecordsF::~TRecordsF() {
    if (RecordsF == this)
        RecordsF = nullptr;
}
