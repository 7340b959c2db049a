// The record file (.r740): any file either reads into the tables or leaves
// them as they were, and a record read, written, read and written again gives
// the same bytes both times.
#include "fuzz/FuzzSupport.h"
#include "records/RecordFile.h"

namespace {

bool SameHeader(const TZaznam& a, const TZaznam& b) {
    return a.description == b.description && a.valveManufacturer == b.valveManufacturer &&
           a.valveType == b.valveType && a.presetting == b.presetting &&
           a.mediumIndex == b.mediumIndex && a.concentration == b.concentration &&
           a.temperature == b.temperature;
}

bool SameSample(const TZaznamData& a, const TZaznamData& b) {
    return a.recordIndex == b.recordIndex && a.date == b.date && a.time == b.time &&
           a.pressure == b.pressure && a.flow == b.flow;
}

// The state a read may change: the counts, the selection, the header shown
// and the samples in use (the rest of the table is left empty between runs).
bool SameTables(const RecordTables& a, const RecordTables& b) {
    if (a.RecordCount != b.RecordCount || a.SampleCount != b.SampleCount ||
        a.SelectedRecord != b.SelectedRecord || !SameHeader(a.CurrentRecord, b.CurrentRecord))
        return false;
    for (std::size_t i = 0; i < a.SampleTable.size(); ++i) {
        if (!SameSample(a.SampleTable[i], b.SampleTable[i]))
            return false;
    }
    return true;
}

// Back to empty tables without making them anew.
void Clear(RecordTables& tables) {
    for (int32_t i = 0; i < tables.SampleCount && i < SampleTableCapacity; ++i)
        tables.SampleTable[i] = TZaznamData();
    tables.CurrentRecord = TZaznam();
    tables.RecordCount = 0;
    tables.SampleCount = 0;
    tables.SelectedRecord = 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static RecordTables tables;
    static RecordTables before;
    Clear(tables);
    Clear(before);
    const QString input = fuzz::WriteScratchFile(QStringLiteral("input.r740"), data, size);

    RecordFileError error;
    if (!ReadRecordFile(input, tables, &error)) {
        fuzz::Check(SameTables(tables, before), "a failed read changed the tables");
        return 0;
    }
    fuzz::Check(tables.SampleCount >= 0 && tables.SampleCount <= RecordFileSampleLimit,
                "sample count out of range after a read");
    fuzz::Check(tables.SampleTable.size() == std::size_t(SampleTableCapacity),
                "the sample table changed its size");

    const QString first = fuzz::ScratchFolder() + QStringLiteral("first.r740");
    const QString second = fuzz::ScratchFolder() + QStringLiteral("second.r740");
    fuzz::Check(WriteRecordFile(first, tables), "writing the record read");
    Clear(tables);
    fuzz::Check(ReadRecordFile(first, tables, &error), "reading the record written");
    fuzz::Check(WriteRecordFile(second, tables), "writing the record again");
    fuzz::Check(fuzz::ReadFileBytes(first) == fuzz::ReadFileBytes(second),
                "write, read, write gave other bytes");
    return 0;
}
