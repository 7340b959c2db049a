#pragma once
// Resets the records' program-wide state: the record tables, the log buffer,
// the last header met, the text group and the display units.
#include "data/MemoryMap.h"
#include "data/Units.h"
#include "records/RecordLog.h"

#include <cstring>

inline void ResetRecordState() {
    RecordData = RecordTables();
    std::memset(RecordLogBuffer, 0, sizeof RecordLogBuffer);
    RecordLogLength = 0;
    std::memset(&LastHeaderBlock, 0, sizeof LastHeaderBlock);
    std::memset(&ConfigBlock, 0, sizeof ConfigBlock);
    DisplayPressure = {0.0, 0};
    DisplayFlow = {0.0, 0};
}
