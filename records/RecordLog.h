#pragma once
// The measurement records: the record tables (headers and samples), the header
// of the record shown, the buffer the instrument's record log is read into,
// and the walk that turns the log's tagged blocks into table entries.
//
// Every value enters the tables as a text, formatted once on the way in:
// dates and times as fixed-width texts, pressures (Pa) and flows (l/h) as "%f"
// texts, the presetting as its display text. Record files carry these texts
// unchanged; the records window parses pressures and flows back to show them.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

// A record header entry.
struct TZaznam {
    QString description;
    QString valveManufacturer;
    QString valveType;
    QString presetting;        // FormatPresetting of the instrument's value
    int32_t mediumIndex = 0;   // 1, 2: the two glycol mixtures; anything else: water
    int32_t concentration = 0; // percent
    int32_t temperature = 0;   // degrees Celsius
};

// A sample entry.
struct TZaznamData {
    int32_t recordIndex = 0; // index of its header; -1 before any header
    QString date;            // "%02i.%02i.%04i" day, month, year
    QString time;            // "%02i:%02i:%02i"
    QString pressure;        // Pa, "%f"
    QString flow;            // l/h, "%f"
};

constexpr int RecordTableCapacity = 5001;
constexpr int SampleTableCapacity = 50001;

// The record log as the instrument keeps it, and the buffer it is read into.
// A read stores at most RecordLogMaxLength bytes; the buffer is larger so
// that a block starting in the last valid bytes can be taken whole.
constexpr std::size_t RecordLogBufferSize = 493216;
constexpr int32_t RecordLogMaxLength = 327704;

constexpr uint8_t RecordHeaderTag = 0x1E;
constexpr uint8_t SampleTag = 0x1F;
// Separates the manufacturer and the type in a header's valve text.
constexpr char16_t ValveTextSeparator = 0x10;

#pragma pack(push, 1)
// The instrument's record header block, 68 bytes little-endian.
struct RecordHeaderBlock {
    uint8_t tag;
    uint8_t textGroup; // of the description
    uint8_t description[16];
    uint8_t valveText[32]; // manufacturer, 0x10, type; current text group
    uint8_t reserved1[4];
    uint8_t presetting[4]; // float32; -1000: no presetting, -1: "None"
    uint8_t year[2];
    uint8_t medium[2];
    uint8_t temperature[2];
    uint8_t concentration[2];
    uint8_t reserved2[2];
};

// The instrument's sample block, 14 bytes little-endian. Its year is that of
// the header block met last.
struct SampleBlock {
    uint8_t tag;
    uint8_t month;
    uint8_t pressure[4]; // float32, Pa
    uint8_t flow[4];     // float32, l/h
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
};
#pragma pack(pop)
static_assert(sizeof(RecordHeaderBlock) == 68);
static_assert(offsetof(RecordHeaderBlock, description) == 2);
static_assert(offsetof(RecordHeaderBlock, valveText) == 18);
static_assert(offsetof(RecordHeaderBlock, presetting) == 54);
static_assert(offsetof(RecordHeaderBlock, year) == 58);
static_assert(offsetof(RecordHeaderBlock, medium) == 60);
static_assert(offsetof(RecordHeaderBlock, temperature) == 62);
static_assert(offsetof(RecordHeaderBlock, concentration) == 64);
static_assert(sizeof(SampleBlock) == 14);
static_assert(offsetof(SampleBlock, pressure) == 2);
static_assert(offsetof(SampleBlock, flow) == 6);
static_assert(offsetof(SampleBlock, day) == 10);
static_assert(offsetof(SampleBlock, second) == 13);

// One set of record tables with their counts, the record selected and the
// header shown. The program keeps one (RecordData); a log is first walked into
// a second set, which takes the place of the program's only once the user has
// chosen a record, so a cancelled or failed read leaves the record shown whole.
struct RecordTables {
    RecordTables(); // both tables at full capacity, entries empty

    std::vector<TZaznam> RecordTable;     // RecordTableCapacity entries
    std::vector<TZaznamData> SampleTable; // SampleTableCapacity entries
    int32_t RecordCount = 0;              // entries of RecordTable in use
    int32_t SampleCount = 0;              // entries of SampleTable in use
    int32_t SelectedRecord = 0;           // index of the record shown
    TZaznam CurrentRecord;                // header fields of the record shown

    // Swaps the whole content with `other` (no entry is copied).
    void Swap(RecordTables& other);
};

// The program's record tables, shown by the records window, written to record
// files and printed.
extern RecordTables RecordData;

// The log buffer (zero before the first read) and the count of its valid
// bytes (0 before the first read).
extern uint8_t RecordLogBuffer[RecordLogBufferSize];
extern int32_t RecordLogLength;

// The header block met last by any walk; its year dates the samples that
// follow it, also those at the start of a later walk. Zero at start.
extern RecordHeaderBlock LastHeaderBlock;

// Walks `length` bytes of `log` (of `size` bytes in all) into `tables`: a
// byte 0x1E at a block boundary starts a header block, 0x1F a sample block,
// any other byte is skipped alone. A block is always taken whole, also when it
// runs past `length` (from the bytes beyond it); the walk then ends. Sets both
// counts from 0, refills the tables from index 0 and leaves the last header in
// CurrentRecord. `length` is taken as at most RecordLogMaxLength; no block is
// read beyond `size`, and entries that do not fit in a table (its size) are
// dropped.
void ParseRecordLog(const uint8_t* log, std::size_t size, int32_t length, RecordTables& tables);

// The display text of a header's presetting: "" for -1000, the translated
// "None" for -1, else two decimals with the locale's separator.
QString FormatPresetting(float value);

// "%f" of `value`: six decimals, "." as the separator.
QString SampleValueText(double value);
