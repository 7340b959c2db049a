// The walk of the instrument's record log: any log, with any length claimed
// for it, fills the record tables without reading past the log or writing
// past a table, and every sample points at a header that was read (or at -1,
// before any).
#include "fuzz/FuzzSupport.h"
#include "records/RecordLog.h"

#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The first four bytes give the length claimed (little endian, signed);
    // the rest is the log, in a buffer of exactly its size.
    static RecordTables tables;
    fuzz::Input input(data, size);
    const auto length = static_cast<int32_t>(input.Long());
    const QByteArray rest = input.Rest();
    const std::vector<uint8_t> log(rest.begin(), rest.end());
    ParseRecordLog(log.data(), log.size(), length, tables);

    fuzz::Check(tables.RecordCount >= 0 && tables.RecordCount <= RecordTableCapacity,
                "record count out of range");
    fuzz::Check(tables.SampleCount >= 0 && tables.SampleCount <= SampleTableCapacity,
                "sample count out of range");
    fuzz::Check(tables.RecordTable.size() == std::size_t(RecordTableCapacity) &&
                    tables.SampleTable.size() == std::size_t(SampleTableCapacity),
                "a table changed its size");
    for (int32_t i = 0; i < tables.SampleCount; ++i) {
        const int32_t header = tables.SampleTable[i].recordIndex;
        fuzz::Check(header >= -1 && header < tables.RecordCount, "a sample of no header");
    }
    return 0;
}
