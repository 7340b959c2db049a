// The walk of the record log into the record tables.
#include "tests/records/RecordsFixture.h"

namespace {

using RecordLogTest = RecordsTest;

TEST_F(RecordLogTest, TwoRecordsGiveTwoHeadersAndTheirSamples) {
    HeaderFields second;
    second.description = "Stoupacka 4";
    second.valve = "Hydrotec\x10"
                   "HN 15";
    second.presetting = -1.0f;
    second.year = 2023;
    second.medium = 0;
    SampleFields late;
    late.day = 31;
    late.month = 12;
    late.hour = 23;
    late.minute = 59;
    late.second = 58;
    late.pressure = -12.25f;
    late.flow = 0.1f;
    Parse(LogBytes().Header().Sample().Sample().Header(second).Sample(late));

    ASSERT_EQ(RecordData.RecordCount, 2);
    ASSERT_EQ(RecordData.SampleCount, 3);
    const TZaznam& first = RecordData.RecordTable[0];
    EXPECT_EQ(first.description, "Kotelna");
    EXPECT_EQ(first.valveManufacturer, "Aquaflow");
    EXPECT_EQ(first.valveType, "AQ 20");
    EXPECT_EQ(first.presetting, "2.50");
    EXPECT_EQ(first.mediumIndex, 1);
    EXPECT_EQ(first.temperature, 45);
    EXPECT_EQ(first.concentration, 30);

    const TZaznamData& s0 = RecordData.SampleTable[0];
    EXPECT_EQ(s0.recordIndex, 0);
    EXPECT_EQ(s0.date, "03.04.2024");
    EXPECT_EQ(s0.time, "10:05:09");
    EXPECT_EQ(s0.pressure, "12000.000000");
    EXPECT_EQ(s0.flow, "250.500000");
    EXPECT_EQ(RecordData.SampleTable[1].recordIndex, 0);

    const TZaznamData& s2 = RecordData.SampleTable[2];
    EXPECT_EQ(s2.recordIndex, 1);
    EXPECT_EQ(s2.date, "31.12.2023");
    EXPECT_EQ(s2.time, "23:59:58");
    EXPECT_EQ(s2.pressure, "-12.250000");
    EXPECT_EQ(s2.flow, "0.100000"); // the float widened: 0.10000000149...

    // The last header of the log is the header shown until a record is chosen.
    EXPECT_EQ(RecordData.CurrentRecord.description, "Stoupacka 4");
    EXPECT_EQ(RecordData.CurrentRecord.presetting, "None");
    EXPECT_EQ(RecordData.CurrentRecord.mediumIndex, 0);
}

TEST_F(RecordLogTest, SamplesBeforeAnyHeaderBelongToNoRecordAndTakeTheYearOfTheLastWalk) {
    Parse(LogBytes().Sample());
    ASSERT_EQ(RecordData.SampleCount, 1);
    EXPECT_EQ(RecordData.RecordCount, 0);
    EXPECT_EQ(RecordData.SampleTable[0].recordIndex, -1);
    EXPECT_EQ(RecordData.SampleTable[0].date, "03.04.0000"); // no header met yet

    HeaderFields h;
    h.year = 2019;
    Parse(LogBytes().Header(h));
    Parse(LogBytes().Sample().Header().Sample());
    EXPECT_EQ(RecordData.SampleTable[0].recordIndex, -1);
    EXPECT_EQ(RecordData.SampleTable[0].date, "03.04.2019");
    EXPECT_EQ(RecordData.SampleTable[1].recordIndex, 0);
    EXPECT_EQ(RecordData.SampleTable[1].date, "03.04.2024");
}

TEST_F(RecordLogTest, ValveTextSplitsAtTheFirstSeparator) {
    const struct {
        std::string valve;
        QString manufacturer, type;
    } cases[] = {
        {"Aquaflow\x10"
         "AQ 20",
         "Aquaflow", "AQ 20"},
        {"NoSeparator", "", "NoSeparator"},
        {"\x10"
         "TypeOnly",
         "", "TypeOnly"},
        {"Maker\x10", "Maker", ""},
        {"A\x10"
         "B\x10"
         "C",
         "A",
         "B\x10"
         "C"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        HeaderFields h;
        h.valve = c.valve;
        Parse(LogBytes().Header(h));
        EXPECT_EQ(RecordData.RecordTable[0].valveManufacturer, c.manufacturer) << c.valve;
        EXPECT_EQ(RecordData.RecordTable[0].valveType, c.type) << c.valve;
    }
}

TEST_F(RecordLogTest, FullValveTextAndDescriptionHaveNoTerminator) {
    HeaderFields h;
    h.description = "1234567890ABCDEF";                             // 16 characters
    h.valve = std::string(15, 'M') + "\x10" + std::string(16, 'T'); // 32 bytes
    Parse(LogBytes().Header(h));
    EXPECT_EQ(RecordData.RecordTable[0].description, "1234567890ABCDEF");
    EXPECT_EQ(RecordData.RecordTable[0].valveManufacturer, QString(15, QLatin1Char('M')));
    EXPECT_EQ(RecordData.RecordTable[0].valveType, QString(16, QLatin1Char('T')));
}

TEST_F(RecordLogTest, PresettingTexts) {
    const struct {
        float value;
        QLocale locale;
        QString text;
    } cases[] = {
        {-1000.0f, QLocale::c(), ""},
        {-1.0f, QLocale::c(), "None"},
        {2.5f, QLocale::c(), "2.50"},
        {2.5f, QLocale(QLocale::Czech, QLocale::CzechRepublic), "2,50"},
        {-1000.0f, QLocale(QLocale::Czech, QLocale::CzechRepublic), ""},
        {-1.0f, QLocale(QLocale::Czech, QLocale::CzechRepublic), "None"},
        {0.0f, QLocale::c(), "0.00"},
        {-999.99f, QLocale::c(), "-999.99"},
    };
    for (const auto& c : cases) {
        QLocale::setDefault(c.locale);
        EXPECT_EQ(FormatPresetting(c.value), c.text) << c.value;
        HeaderFields h;
        h.presetting = c.value;
        Parse(LogBytes().Header(h));
        EXPECT_EQ(RecordData.RecordTable[0].presetting, c.text) << c.value;
    }
}

TEST_F(RecordLogTest, NumberFieldsAreUnsigned) {
    HeaderFields h;
    h.medium = 0xFFFF;
    h.temperature = 0xFFFF;
    h.concentration = 0xFFFF;
    h.year = 0xFFFF;
    SampleFields s;
    s.day = 255;
    s.month = 200;
    s.hour = 255;
    Parse(LogBytes().Header(h).Sample(s));
    EXPECT_EQ(RecordData.RecordTable[0].mediumIndex, 65535);
    EXPECT_EQ(RecordData.RecordTable[0].temperature, 65535);
    EXPECT_EQ(RecordData.RecordTable[0].concentration, 65535);
    EXPECT_EQ(RecordData.SampleTable[0].date, "255.200.65535");
    EXPECT_EQ(RecordData.SampleTable[0].time, "255:05:09");
}

TEST_F(RecordLogTest, SpecialFloatsKeepTheirPrintfText) {
    SampleFields s;
    s.pressure = std::numeric_limits<float>::quiet_NaN();
    s.flow = std::numeric_limits<float>::infinity();
    SampleFields big;
    big.pressure = 3.4028235e38f;
    big.flow = -0.0f;
    Parse(LogBytes().Header().Sample(s).Sample(big));
    EXPECT_EQ(RecordData.SampleTable[0].pressure, QString::asprintf("%f", double(s.pressure)));
    EXPECT_EQ(RecordData.SampleTable[0].flow, "inf");
    EXPECT_EQ(RecordData.SampleTable[1].pressure, QString::asprintf("%f", double(big.pressure)));
    EXPECT_EQ(RecordData.SampleTable[1].flow, "-0.000000");
}

TEST_F(RecordLogTest, BlockStartingInTheLastValidBytesIsTakenWholeAndEndsTheWalk) {
    // The header starts one byte before the end of the valid bytes; a sample
    // block follows it in the buffer but lies beyond them.
    LogBytes log;
    log.Sample().Header().Sample();
    Parse(log, 14 + 1);
    EXPECT_EQ(RecordData.SampleCount, 1);
    ASSERT_EQ(RecordData.RecordCount, 1);
    EXPECT_EQ(RecordData.RecordTable[0].description, "Kotelna");
    EXPECT_EQ(RecordData.RecordTable[0].concentration, 30); // from bytes 64, 65 of the block

    // A sample block starting in the last valid byte likewise.
    Parse(LogBytes().Header().Sample(), 68 + 1);
    EXPECT_EQ(RecordData.SampleCount, 1);
    EXPECT_EQ(RecordData.SampleTable[0].flow, "250.500000");
}

TEST_F(RecordLogTest, BytesBetweenBlocksAreSkippedOneByOne) {
    // 0x00, 0x10 and 0xFF are skipped alone; the 0x1F after them starts a
    // block, whatever wrote it.
    LogBytes log;
    log.Header().Raw({0x00, 0x10, 0xFF}).Sample().Raw({0x20}).Sample();
    Parse(log);
    EXPECT_EQ(RecordData.RecordCount, 1);
    EXPECT_EQ(RecordData.SampleCount, 2);
    EXPECT_EQ(RecordData.SampleTable[1].time, "10:05:09");

    // A stray tag byte is taken as the start of a block.
    Parse(LogBytes().Raw({0x1F}).Raw({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(RecordData.SampleCount, 1);
    EXPECT_EQ(RecordData.SampleTable[0].time, "11:12:13");
}

TEST_F(RecordLogTest, WalkRestartsTheCountsAndStaysWithinTheLargestLength) {
    Parse(LogBytes().Header().Sample().Sample());
    Parse(LogBytes().Sample());
    EXPECT_EQ(RecordData.RecordCount, 0);
    EXPECT_EQ(RecordData.SampleCount, 1);

    // A length beyond what a read can store is taken as the largest one.
    std::vector<uint8_t> all(RecordLogBufferSize, SampleTag);
    RecordTables tables;
    ParseRecordLog(all.data(), all.size(), 1 << 30, tables);
    EXPECT_EQ(tables.SampleCount, (RecordLogMaxLength + 13) / 14);

    // A block is never read beyond the end of the bytes given.
    std::vector<uint8_t> shortLog = {0x00, RecordHeaderTag, 0x00};
    ParseRecordLog(shortLog.data(), shortLog.size(), 3, tables);
    EXPECT_EQ(tables.RecordCount, 0);
}

TEST_F(RecordLogTest, EntriesBeyondTheEndOfTheTablesAreDropped) {
    // No log the instrument can hold fills the program's tables, so tables of
    // two headers and three samples stand in for full ones.
    LogBytes log;
    for (const char* description : {"A", "B", "C"}) {
        HeaderFields h;
        h.description = description;
        log.Header(h).Sample().Sample();
    }
    RecordTables tables;
    tables.RecordTable.resize(2);
    tables.SampleTable.resize(3);

    ParseRecordLog(log.bytes.data(), log.size(), static_cast<int32_t>(log.size()), tables);

    EXPECT_EQ(tables.RecordCount, 2);
    EXPECT_EQ(tables.SampleCount, 3);
    EXPECT_EQ(tables.RecordTable[1].description, "B");
    EXPECT_EQ(tables.SampleTable[2].recordIndex, 1);
    // The walk itself goes on to the end: the last header is the one shown.
    EXPECT_EQ(tables.CurrentRecord.description, "C");
}

TEST_F(RecordLogTest, CompletelyFilledLog) {
    // 6302 chunks of records: headers of 68 bytes, each followed by 100
    // samples, up to 327704 valid bytes, the last block running past them.
    LogBytes log;
    int headers = 0;
    while (log.size() < static_cast<std::size_t>(RecordLogMaxLength)) {
        HeaderFields h;
        h.description = "R" + std::to_string(++headers);
        log.Header(h);
        for (int i = 0; i < 100 && log.size() < static_cast<std::size_t>(RecordLogMaxLength); ++i)
            log.Sample();
    }
    ASSERT_LE(log.size(), RecordLogBufferSize);
    Parse(log, RecordLogMaxLength);
    EXPECT_EQ(RecordData.RecordCount, headers);
    EXPECT_EQ(RecordData.RecordTable[headers - 1].description, "R" + QString::number(headers));
    int samples = 0;
    for (std::size_t at = 0; at < static_cast<std::size_t>(RecordLogMaxLength);)
        at += log.bytes[at] == RecordHeaderTag ? 68 : (++samples, 14);
    EXPECT_EQ(RecordData.SampleCount, samples);
    EXPECT_EQ(RecordData.SampleTable[samples - 1].recordIndex, headers - 1);
}

} // namespace
