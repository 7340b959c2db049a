/*
 * Holds the program's record tables, the log buffer and the last header block, and walks the
 * instrument's record log into a set of tables. ParseRecordLog steps through the valid bytes. A
 * header tag copies its block into LastHeaderBlock, decodes it into CurrentRecord and appends it
 * to RecordTable. A sample tag decodes its block into the next SampleTable entry, tagged with the
 * index of the header stored last. Samples take their year from LastHeaderBlock, so the order of
 * blocks in the log decides each sample's date.
 */
#include "records/RecordLog.h"

#include "data/DeviceText.h"
#include "data/ValueText.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>

RecordTables RecordData;
uint8_t RecordLogBuffer[RecordLogBufferSize] = {};
int32_t RecordLogLength = 0;
RecordHeaderBlock LastHeaderBlock = {};

RecordTables::RecordTables() : RecordTable(RecordTableCapacity), SampleTable(SampleTableCapacity) {}

void RecordTables::Swap(RecordTables& other) {
    RecordTable.swap(other.RecordTable);
    SampleTable.swap(other.SampleTable);
    std::swap(RecordCount, other.RecordCount);
    std::swap(SampleCount, other.SampleCount);
    std::swap(SelectedRecord, other.SelectedRecord);
    std::swap(CurrentRecord, other.CurrentRecord);
}

namespace {

uint16_t U16(const uint8_t* p) {
    // Little-endian whatever the host: bytes 0x34, 0x12 give 0x1234.
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

float F32(const uint8_t* p) {
    const uint32_t bits = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                          static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    float value;
    // memcpy reinterprets the assembled bits as a float without breaking aliasing rules.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Writes `value` in decimal with at least `width` digits ("%0*i" of a
// non-negative number); returns the end.
char* PutDigits(char* out, unsigned value, int width) {
    // Enough for any 32-bit unsigned, which has at most 10 digits.
    char digits[12];
    int n = 0;
    // A do-while, so a value of 0 still writes one "0"; with width 4, the value 123 becomes
    // "0123".
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = n; i < width; ++i)
        *out++ = '0';
    while (n > 0)
        *out++ = digits[--n];
    return out;
}

QString Ascii(const char* begin, const char* end) {
    return QString::fromLatin1(begin, end - begin);
}

void DecodeHeader(const RecordHeaderBlock& block, TZaznam& entry) {
    entry.description = FromDeviceTextGroup(block.description, 16, block.textGroup);
    const QString valve = FromDeviceText(block.valveText, 32);
    // The separator's 1-based position: indexOf gives -1 when there is none, so p is 0.
    const int p = static_cast<int>(valve.indexOf(QChar(ValveTextSeparator))) + 1; // 0: none
    entry.presetting = FormatPresetting(F32(block.presetting));
    entry.valveManufacturer = SubText(valve, 1, p - 1);
    entry.valveType = SubText(valve, p + 1, 32);
    entry.mediumIndex = U16(block.medium);
    entry.temperature = U16(block.temperature);
    entry.concentration = U16(block.concentration);
}

// Samples of one day share their date text: the walk keeps the last one made
// and hands out copies of it while day, month and year stay the same.
struct DateCache {
    // ~0u stands for "no text made yet"; the walk sets it back at each header so the new year is
    // used.
    unsigned key = ~0u;
    QString text;
};

void DecodeSample(const SampleBlock& block, TZaznamData& entry, DateCache& dates) {
    const unsigned year = U16(LastHeaderBlock.year);
    // Year, month and day packed into one key: year 5, month 3, day 9 gives 0x00050309.
    const unsigned key = year << 16 | unsigned(block.month) << 8 | block.day;
    if (key != dates.key) {
        // Three values of up to 3, 3 and 5 digits plus two dots fit in 13 chars.
        char text[16];
        char* end = PutDigits(text, block.day, 2);
        *end++ = '.';
        end = PutDigits(end, block.month, 2);
        *end++ = '.';
        end = PutDigits(end, year, 4);
        dates.text = Ascii(text, end);
        dates.key = key;
    }
    entry.date = dates.text;

    char text[16];
    char* end = PutDigits(text, block.hour, 2);
    *end++ = ':';
    end = PutDigits(end, block.minute, 2);
    *end++ = ':';
    end = PutDigits(end, block.second, 2);
    entry.time = Ascii(text, end);
    entry.pressure = SampleValueText(F32(block.pressure));
    entry.flow = SampleValueText(F32(block.flow));
}

} // namespace

QString SampleValueText(double value) {
    // "%f" of the largest float has 39 digits before the point.
    char text[64];
    // Fixed notation with six decimals gives the same text as "%f" in the C locale; asprintf
    // covers a value too long for the buffer.
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    if (result.ec != std::errc())
        return QString::asprintf("%f", value);
    return Ascii(text, result.ptr);
}

QString FormatPresetting(float value) {
    return PresettingText(static_cast<double>(value));
}

void ParseRecordLog(const uint8_t* log, std::size_t size, int32_t length, RecordTables& tables) {
    tables.RecordCount = 0;
    tables.SampleCount = 0;
    // A negative length gives 0 valid bytes, and no more than `size` is ever taken.
    const std::size_t valid = std::min<std::size_t>(
        static_cast<std::size_t>(std::clamp(length, 0, RecordLogMaxLength)), size);
    DateCache dates;
    std::size_t position = 0;
    while (position < valid) {
        const uint8_t tag = log[position];
        if (tag == RecordHeaderTag) {
            // The check is against `size`, not `valid`, so a block may end past `length`; the walk
            // stops only when the buffer itself runs out.
            if (position + sizeof(RecordHeaderBlock) > size)
                break;
            std::memcpy(&LastHeaderBlock, log + position, sizeof(RecordHeaderBlock));
            dates.key = ~0u;
            DecodeHeader(LastHeaderBlock, tables.CurrentRecord);
            // A header beyond capacity still becomes CurrentRecord; its samples then point at the
            // last header that was stored.
            if (tables.RecordCount < static_cast<int32_t>(tables.RecordTable.size()))
                tables.RecordTable[tables.RecordCount++] = tables.CurrentRecord;
            position += sizeof(RecordHeaderBlock);
        } else if (tag == SampleTag) {
            if (position + sizeof(SampleBlock) > size)
                break;
            // A sample that does not fit is dropped, but the position still moves past it.
            if (tables.SampleCount < static_cast<int32_t>(tables.SampleTable.size())) {
                SampleBlock block;
                std::memcpy(&block, log + position, sizeof block);
                TZaznamData& entry = tables.SampleTable[tables.SampleCount++];
                // Before any header, RecordCount is 0, which gives -1.
                entry.recordIndex = tables.RecordCount - 1;
                DecodeSample(block, entry, dates);
            }
            position += sizeof(SampleBlock);
        } else {
            // An unknown byte is skipped alone, so the walk can find the next tag.
            ++position;
        }
    }
}
