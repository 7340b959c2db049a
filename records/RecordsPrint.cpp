// The records window's print-outs: the table of records and the two charts.
#include "records/Records.h"

void TRecordsF::Printtableofrecords1Click() {}

void TRecordsF::diaPrintPClick() {}

void TRecordsF::diaPrintFClick() {}
