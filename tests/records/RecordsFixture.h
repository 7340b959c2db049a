#pragma once
// Resets the records' program-wide state around each test (the record tables,
// the log buffer, the last header met, the text group, the display units, the
// default locale) and builds record-log bytes the way the instrument lays
// them out.
#include "tests/records/RecordState.h"

#include <QLocale>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// A header block as the instrument writes it. `valve` is written as given
// (ASCII): put "\x10" between manufacturer and type.
struct HeaderFields {
    std::string description = "Kotelna";
    std::string valve = "Aquaflow\x10"
                        "AQ 20";
    float presetting = 2.5f;
    uint16_t year = 2024;
    uint16_t medium = 1;
    uint16_t temperature = 45;
    uint16_t concentration = 30;
    uint8_t textGroup = 0;
};

struct SampleFields {
    uint8_t day = 3, month = 4, hour = 10, minute = 5, second = 9;
    float pressure = 12000.0f;
    float flow = 250.5f;
};

class LogBytes {
public:
    LogBytes& Header(const HeaderFields& h = {}) {
        uint8_t b[68] = {};
        b[0] = RecordHeaderTag;
        b[1] = h.textGroup;
        std::memcpy(b + 2, h.description.data(), std::min<std::size_t>(16, h.description.size()));
        std::memcpy(b + 18, h.valve.data(), std::min<std::size_t>(32, h.valve.size()));
        std::memcpy(b + 54, &h.presetting, 4);
        Put16(b + 58, h.year);
        Put16(b + 60, h.medium);
        Put16(b + 62, h.temperature);
        Put16(b + 64, h.concentration);
        bytes.insert(bytes.end(), b, b + 68);
        return *this;
    }
    LogBytes& Sample(const SampleFields& s = {}) {
        uint8_t b[14] = {};
        b[0] = SampleTag;
        b[1] = s.month;
        std::memcpy(b + 2, &s.pressure, 4);
        std::memcpy(b + 6, &s.flow, 4);
        b[10] = s.day;
        b[11] = s.hour;
        b[12] = s.minute;
        b[13] = s.second;
        bytes.insert(bytes.end(), b, b + 14);
        return *this;
    }
    LogBytes& Raw(std::initializer_list<uint8_t> raw) {
        bytes.insert(bytes.end(), raw);
        return *this;
    }
    std::size_t size() const { return bytes.size(); }

    std::vector<uint8_t> bytes;

private:
    static void Put16(uint8_t* p, uint16_t v) {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
    }
};

class RecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetRecordState();
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override {
        ResetRecordState();
        QLocale::setDefault(previousLocale);
    }

    // Puts `log` at the start of the program's buffer (the rest as it was)
    // and walks `length` bytes of it (all of them when -1) into RecordData.
    void Parse(const LogBytes& log, int32_t length = -1) {
        std::memcpy(RecordLogBuffer, log.bytes.data(), log.size());
        RecordLogLength = length < 0 ? static_cast<int32_t>(log.size()) : length;
        ParseRecordLog(RecordLogBuffer, RecordLogBufferSize, RecordLogLength, RecordData);
    }

    QLocale previousLocale;
};
