// The records window's exports of the sample table (CSV, HTML, XLS).
#include "records/Records.h"

void TRecordsF::mExportXlsClick() {}

void TRecordsF::mExportHtmClick() {}

void TRecordsF::mExportCsvClick() {}
