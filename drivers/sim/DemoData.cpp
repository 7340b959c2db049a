// The demo contents of the simulated instrument: a firmware number, a
// configuration block, three projects, a valve database of fictional
// manufacturers and a record log with three records. Built in code so every
// run starts from the same bytes.
#include "drivers/sim/SimMemory.h"

#include <cstddef>
#include <cstring>

// FillDemoMemory builds two images in a Memory: PutEeprom fills the EEPROM, and PutData fills the
// data memory. Each image is first set to 0xFF, then overwritten field by field at fixed offsets.
// Text goes through PutText, which turns UTF-8 into one byte per character. Numbers are copied
// byte for byte in host order, which is why the assertion demands a little-endian host. Bytes the
// program never interprets get FillPattern, so every part of the images is set and repeats from
// run to run.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "fields are stored in host order");

namespace k740sim {

namespace {

constexpr uint8_t DemoFirmware = 17;
constexpr uint32_t FirmwareAddress = 2;
constexpr uint32_t ConfigAddress = 0x100;
constexpr uint32_t ConfigSize = 100;
constexpr uint32_t SlotBase = 0x1000;
// Slot s begins at SlotBase + s * SlotSize; for example, slot 1 begins at 0x2274. Inside a slot,
// the 44-byte header is followed by branch b at HeaderSize + b * BranchSize.
constexpr uint32_t SlotSize = 0x1274;
constexpr uint32_t HeaderSize = 44;
constexpr uint32_t BranchSize = 78;

constexpr uint32_t ManufacturerTable = 0x158600;
constexpr uint32_t ManufacturerNames = 0x158640;
constexpr uint32_t ValveRecords = 0x158840;
constexpr uint32_t ValveRecordSize = 126;
constexpr uint32_t RecordLog = 0x180000;

constexpr double NoValue = -9999999.0;
constexpr double NoPresetting = -1000.0;
constexpr double PresettingNone = -1.0;

// Letters of text group 0 that do not keep their code as a byte.
struct Letter {
    char32_t code;
    uint8_t byte;
};
constexpr Letter Group0[] = {
    {U'Š', 0x8A}, {U'Ž', 0x8E}, {U'š', 0x9A}, {U'ž', 0x9E}, {U'Á', 0xC1}, {U'Č', 0xC8},
    {U'É', 0xC9}, {U'Ě', 0xCC}, {U'Í', 0xCD}, {U'Ř', 0xD8}, {U'Ů', 0xD9}, {U'Ú', 0xDA},
    {U'Ý', 0xDD}, {U'á', 0xE1}, {U'č', 0xE8}, {U'é', 0xE9}, {U'ě', 0xEC}, {U'í', 0xED},
    {U'ř', 0xF8}, {U'ů', 0xF9}, {U'ú', 0xFA}, {U'ý', 0xFD},
};

// Linear search of Group0. A code that is not listed keeps its low eight bits: U'A' gives 0x41,
// while U'Ř' gives 0xD8 from the table.
uint8_t DeviceByte(char32_t c) {
    for (const Letter& l : Group0)
        if (l.code == c)
            return l.byte;
    return static_cast<uint8_t>(c);
}

// Writes a UTF-8 text as device text of group 0 into a field of n bytes:
// zero-filled, no terminator when the text fills the field. Returns the
// number of bytes written.
std::size_t PutText(uint8_t* field, std::size_t n, const char* utf8) {
    // Zero-filling first means a shorter text is followed by zeros up to n.
    std::memset(field, 0, n);
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    std::size_t i = 0;
    // Each character, whatever its UTF-8 length, takes one byte of the field. This is why the
    // 16-character "Základní škola A" exactly fills a 16-byte field.
    while (*s && i < n) {
        char32_t c = *s++;
        // Lead bytes from 0xE0 start three-byte sequences and lead bytes from 0xC0 start two-byte
        // ones. For example, 'Ř' is C5 98: (0x05 << 6) | 0x18 = 0x158, which DeviceByte maps to
        // 0xD8.
        if (c >= 0xE0) {
            c = (c & 0x0F) << 12;
            c |= (*s++ & 0x3Fu) << 6;
            c |= *s++ & 0x3Fu;
        } else if (c >= 0xC0) {
            c = (c & 0x1F) << 6;
            c |= *s++ & 0x3Fu;
        }
        field[i++] = DeviceByte(c);
    }
    return i;
}

void Put16(uint8_t* at, uint16_t v) {
    std::memcpy(at, &v, sizeof v);
}
void PutFloat(uint8_t* at, float v) {
    std::memcpy(at, &v, sizeof v);
}
void PutDouble(uint8_t* at, double v) {
    std::memcpy(at, &v, sizeof v);
}

// Bytes the program carries without interpreting get a recognisable, never
// zero pattern, so a test can see that they travel unchanged.
void FillPattern(uint8_t* at, std::size_t n, uint8_t seed) {
    for (std::size_t i = 0; i < n; ++i) {
        // Byte i is seed + 37 * i modulo 256. With seed 0x21 the pattern starts 0x21, 0x46, 0x6B.
        // The one zero a run could hit becomes 0x5A.
        const auto b = static_cast<uint8_t>(seed + i * 37u);
        at[i] = b == 0 ? 0x5A : b;
    }
}

// ---- projects -----------------------------------------------------------

struct DemoBranch {
    const char* name;
    uint16_t valveIndex;
    double requestedFlow, initialPresetting, initialPressure, initialFlow;
    double finalPresetting, finalPressure, finalFlow;
};

struct DemoProject {
    const char* name;
    const char* lastChange;
    const DemoBranch* branches;
    int branchCount;
};

// Valve indexes refer to the database below: 0 and 1 have a presetting,
// 2 (AQ-Stat) has none.
constexpr DemoBranch BoilerRoomBranches[] = {
    {"Přívod ÚT", 1, 850.0, 4.5, 12500.0, 910.0, 4.0, 11800.0, 852.0},
    {"Rozdělovač sever", 0, 420.0, 3.0, 9800.0, 455.0, NoPresetting, NoValue, NoValue},
    {"Stoupačka Ř3", 2, 300.0, NoPresetting, 7600.0, 310.5, NoPresetting, 7450.0, 301.0},
    {"Žebřík koupelna", 5, 95.0, NoPresetting, NoValue, NoValue, NoPresetting, NoValue, NoValue},
};

constexpr DemoBranch HouseBranches[] = {
    {"Větev 1", 9, 1200.0, 2.5, 15000.0, 1310.0, 2.0, 14200.0, 1204.0},
    {"Větev 2", 10, 640.0, PresettingNone, 8800.0, 700.0, PresettingNone, 8700.0, 642.5},
    {"Kuchyně", 17, 150.0, NoPresetting, NoValue, NoValue, NoPresetting, NoValue, NoValue},
};

constexpr DemoBranch SchoolBranches[] = {
    {"Tělocvična", 13, 2100.0, 6.0, 21000.0, 2250.0, 5.5, 20100.0, 2098.0},
    {"Třída 1.A", 16, 180.0, 1.5, 5200.0, 176.0, NoPresetting, NoValue, NoValue},
    {"Jídelna", 18, 520.0, 3.25, 9100.0, 560.0, 3.0, 8900.0, 519.0},
    {"Šatny", 4, 260.0, 7.0, 6400.0, 244.0, 7.5, 6600.0, 261.0},
    {"Ředitelna", 7, 75.0, NoPresetting, 3000.0, 80.0, NoPresetting, 2950.0, 76.0},
};

constexpr DemoProject Projects[] = {
    {"Kotelna Č.2", "12.3.2024 14:05", BoilerRoomBranches, 4},
    {"Obytný dům Jih", "2.11.2023 9:40", HouseBranches, 3},
    {"Základní škola A", "28.2.2024 16:22", SchoolBranches, 5}, // 16 characters
};

// The header holds the name at 0–15, a pattern at 16–17, the branch count at 18–19, a pattern at
// 20–27 and the last change at 28–43. Each branch holds its name at 0–15, a pattern at 16–17, the
// valve index at 18–19, a 16-bit value at 20–21 and seven doubles at 22–77.
void PutProject(Memory& m, int slot, const DemoProject& p) {
    uint8_t* h = m.eeprom + SlotBase + static_cast<uint32_t>(slot) * SlotSize;
    std::memset(h, 0, HeaderSize);
    PutText(h, 16, p.name);
    FillPattern(h + 16, 2, static_cast<uint8_t>(0x41 + slot));
    Put16(h + 18, static_cast<uint16_t>(p.branchCount));
    FillPattern(h + 20, 8, static_cast<uint8_t>(0x61 + slot));
    PutText(h + 28, 16, p.lastChange);
    for (int b = 0; b < p.branchCount; ++b) {
        const DemoBranch& d = p.branches[b];
        uint8_t* r = h + HeaderSize + static_cast<uint32_t>(b) * BranchSize;
        PutText(r, 16, d.name);
        FillPattern(r + 16, 2, static_cast<uint8_t>(0x13 + slot * 16 + b));
        Put16(r + 18, d.valveIndex);
        // The value is derived from the slot and the branch, so each branch has its own: slot 2,
        // branch 3 gives 0xA000 + 0x200 + 0x33 = 0xA233.
        Put16(r + 20, static_cast<uint16_t>(0xA000 + slot * 0x100 + b * 0x11));
        // The order of this array sets the order of the doubles in the branch. Byte 22 holds
        // requestedFlow and byte 70 holds finalFlow.
        const double values[] = {d.requestedFlow, d.initialPresetting, d.initialPressure,
                                 d.initialFlow,   d.finalPresetting,   d.finalPressure,
                                 d.finalFlow};
        for (int v = 0; v < 7; ++v)
            PutDouble(r + 22 + v * 8, values[v]);
    }
}

void PutEeprom(Memory& m) {
    // Filling with 0xFF first leaves every byte outside the fields written below at 0xFF.
    std::memset(m.eeprom, 0xFF, EepromSize);
    m.eeprom[0] = 0x74;
    m.eeprom[1] = 0x07;
    m.eeprom[FirmwareAddress] = DemoFirmware;

    uint8_t* config = m.eeprom + ConfigAddress;
    FillPattern(config, ConfigSize, 0x21);
    Put16(config + 0x30, 0); // text group
    Put16(config + 0x32, 0); // current slot
    // The project count is taken from the table, so adding a project to Projects needs no other
    // change here.
    Put16(config + 0x34, static_cast<uint16_t>(sizeof Projects / sizeof Projects[0]));

    int slot = 0;
    // Projects go into consecutive slots in table order, starting at slot 0.
    for (const DemoProject& p : Projects)
        PutProject(m, slot++, p);
}

// ---- valve database -----------------------------------------------------

struct DemoValve {
    const char* name;
    uint8_t kind;
    float presettingMin, presettingMax;
};

struct DemoManufacturer {
    const char* name;
    const DemoValve* valves;
    uint8_t valveCount;
};

// Kinds 0, 1, 4, 5, 6, 8, 10, 11, 12, 13, 15, 16 have a presetting; 2, 3, 7,
// 9, 14 have none (their range is left at zero).
constexpr DemoValve AquaflowValves[] = {
    {"AQ-Balance 15", 0, 1.0f, 8.0f}, {"AQ-Balance 20", 0, 1.0f, 8.0f}, {"AQ-Stat", 2, 0.0f, 0.0f},
    {"AQ-Flow DN25", 4, 0.0f, 10.0f}, {"AQ-Flow DN32", 4, 0.0f, 10.0f},
};
constexpr DemoValve TermoventilValves[] = {
    {"TV-Regul 1/2\"", 1, 0.5f, 6.0f},
    {"TV-Regul 3/4\"", 1, 0.5f, 6.0f},
    {"TV-Měřicí clona", 3, 0.0f, 0.0f},
    {"TV-Kombi", 5, 0.0f, 0.0f}, // presetting kind with no maximum given
};
constexpr DemoValve HydrotecValves[] = {
    {"HN Partner 15", 6, 1.0f, 5.0f},
    {"HN Partner 20", 8, 1.0f, 5.0f},
    {"HN Clona", 7, 0.0f, 0.0f},
    {"HN Strang DN40", 10, 0.0f, 12.5f},
};
constexpr DemoValve ValtermoValves[] = {
    {"Ventil přímý 15", 11, 1.0f, 6.0f},
    {"Ventil rohový 15", 12, 1.0f, 6.0f}, // 16 characters
    {"Šoupě DN50", 9, 0.0f, 0.0f},
    {"VU-Termo", 13, 0.25f, 4.0f},
};
constexpr DemoValve KalorexValves[] = {
    {"KX-Dynamic", 15, 0.0f, 10.0f},
    {"KX-Pro", 16, 1.0f, 7.5f},
    {"KX-Ventur", 14, 0.0f, 0.0f},
};

constexpr DemoManufacturer Manufacturers[] = {
    {"Aquaflow", AquaflowValves, 5},      {"Termoventil", TermoventilValves, 4},
    {"Hydrotec Nord", HydrotecValves, 4}, {"Valtermo Ústí", ValtermoValves, 4},
    {"Kalorex", KalorexValves, 3},
};

// The table holds the manufacturer count in byte 0 and each manufacturer's valve count in byte 1 +
// i. Names follow at ManufacturerNames, 16 bytes apiece. Valve records are numbered across all
// manufacturers in table order, and the branches' valveIndex refers to these numbers: 2 is
// AQ-Stat, and 5 is Termoventil's first valve.
void PutValveDatabase(Memory& m) {
    uint8_t* table = m.data + ManufacturerTable;
    // The 33 table bytes and 32 name fields are zeroed, so unused entries read as zero rather than
    // 0xFF.
    std::memset(table, 0, 33);
    std::memset(m.data + ManufacturerNames, 0, 32 * 16);
    table[0] = static_cast<uint8_t>(sizeof Manufacturers / sizeof Manufacturers[0]);
    uint32_t index = 0;
    for (std::size_t i = 0; i < sizeof Manufacturers / sizeof Manufacturers[0]; ++i) {
        const DemoManufacturer& maker = Manufacturers[i];
        table[1 + i] = maker.valveCount;
        PutText(m.data + ManufacturerNames + i * 16, 16, maker.name);
        for (int v = 0; v < maker.valveCount; ++v, ++index) {
            const DemoValve& valve = maker.valves[v];
            // Record index starts at ValveRecords + index * 126. It is patterned first; only the
            // name at 0–15, the kind at byte 48 and the two floats at 50 and 54 replace the
            // pattern.
            uint8_t* r = m.data + ValveRecords + index * ValveRecordSize;
            FillPattern(r, ValveRecordSize, static_cast<uint8_t>(0x30 + index));
            PutText(r, 16, valve.name);
            r[48] = valve.kind;
            PutFloat(r + 50, valve.presettingMin);
            PutFloat(r + 54, valve.presettingMax);
        }
    }
}

// ---- record log ---------------------------------------------------------

struct DemoRecord {
    const char* description;
    const char* manufacturer;
    const char* type;
    float presetting;
    uint16_t year, medium, temperature, concentration;
    uint8_t month, day, hour;
    int samples;
    float pressure, flow; // of the first sample; later ones drift
};

constexpr DemoRecord Records[] = {
    {"Měření kotelna", "Aquaflow", "AQ-Balance 20", 3.5f, 2024, 0, 70, 0, 3, 12, 10, 6, 12000.0f,
     250.0f},
    {"Stoupačka Č.4 ÚT", "Hydrotec Nord", "HN Partner 15", -1.0f, 2024, 1, 45, 30, 4, 2, 8, 8,
     8600.0f, 410.5f}, // 16-character description
    {"Bez nastavení", "Termoventil", "TV-Měřicí clona", -1000.0f, 2023, 2, 5, 40, 12, 30, 23, 4,
     21500.0f, 1320.0f},
};

constexpr uint32_t HeaderBlockSize = 68;
constexpr uint32_t SampleBlockSize = 14;

// A record is a 68-byte header followed by one 14-byte block per sample. The function returns the
// address just past the last sample, where the next record begins.
uint32_t PutRecord(Memory& m, uint32_t at, const DemoRecord& r, uint8_t seed) {
    uint8_t* h = m.data + at;
    std::memset(h, 0, HeaderBlockSize);
    h[0] = 0x1E;
    h[1] = 0; // text group of the description
    PutText(h + 2, 16, r.description);
    // Manufacturer and type share one 32-byte field, separated by the byte 0x10. "Aquaflow" gives
    // n = 8, so the separator sits at byte 26 and the type gets the 23 bytes from 27.
    std::size_t n = PutText(h + 18, 32, r.manufacturer);
    h[18 + n] = 0x10;
    PutText(h + 18 + n + 1, 32 - n - 1, r.type);
    FillPattern(h + 50, 4, seed);
    PutFloat(h + 54, r.presetting);
    Put16(h + 58, r.year);
    Put16(h + 60, r.medium);
    Put16(h + 62, r.temperature);
    Put16(h + 64, r.concentration);
    FillPattern(h + 66, 2, static_cast<uint8_t>(seed + 1));
    at += HeaderBlockSize;

    // Each sample shifts from the first: pressure rises by 125.5 and flow falls by 2.25. For the
    // first record's sample 2, pressure is 12251 and flow is 245.5.
    for (int s = 0; s < r.samples; ++s) {
        uint8_t* b = m.data + at;
        b[0] = 0x1F;
        b[1] = r.month;
        PutFloat(b + 2, r.pressure + 125.5f * static_cast<float>(s));
        PutFloat(b + 6, r.flow - 2.25f * static_cast<float>(s));
        b[10] = r.day;
        b[11] = r.hour;
        b[12] = static_cast<uint8_t>(15 + s * 2); // a sample every two minutes
        // Byte 13 is (s * 17) mod 60; for example, s = 4 gives 8.
        b[13] = static_cast<uint8_t>((s * 17) % 60);
        at += SampleBlockSize;
    }
    return at;
}

void PutData(Memory& m) {
    // Erased flash everywhere the database and the log do not reach.
    std::memset(m.data, 0xFF, DataSize);
    PutValveDatabase(m);
    // Records follow one another with no gap. The first record has 6 samples and takes 68 + 6 * 14
    // = 152 bytes, so the second begins at 0x180098.
    uint32_t at = RecordLog;
    uint8_t seed = 0x71;
    for (const DemoRecord& r : Records)
        at = PutRecord(m, at, r, seed += 0x10);
}

} // namespace

// Both images are rewritten entirely, so a call discards everything written to the memory since
// the last fill.
void FillDemoMemory(Memory& memory) {
    PutEeprom(memory);
    PutData(memory);
}

} // namespace k740sim
