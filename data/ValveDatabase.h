#pragma once
// The program's copy of the instrument's valve database: the manufacturers
// with their valve counts and names, and the valve types with their kind codes
// and presetting ranges. It is read from the instrument, kept in two files in
// the user's data folder, and asked for names and ranges by the editor, the
// project tree, the print-out and the records window.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>

class StatusSink;
class TFix64;

constexpr int MaxManufacturers = 32;
constexpr int ManufacturerNameSlots = MaxManufacturers + 1;
constexpr int ManufacturerNameLength = 16;
constexpr int MaxValves = 2000;

#pragma pack(push, 1)

// The instrument's manufacturer table.
struct ManufacturerTable {
    uint8_t manufacturerCount;
    uint8_t valveCounts[MaxManufacturers];
};

// One valve type, in the layout of the instrument's block and of valves.bin.
struct ValveRecord {
    uint8_t name[16];      // device text
    uint8_t reserved1[32]; // carried unchanged
    uint8_t valveKind;
    uint8_t reserved2; // carried unchanged
    float presettingMin;
    float presettingMax;
    uint8_t reserved3[68]; // carried unchanged
};

#pragma pack(pop)

static_assert(sizeof(ManufacturerTable) == 33);
static_assert(sizeof(ValveRecord) == 126);
static_assert(offsetof(ValveRecord, reserved1) == 16);
static_assert(offsetof(ValveRecord, valveKind) == 48);
static_assert(offsetof(ValveRecord, reserved2) == 49);
static_assert(offsetof(ValveRecord, presettingMin) == 50);
static_assert(offsetof(ValveRecord, presettingMax) == 54);
static_assert(offsetof(ValveRecord, reserved3) == 58);
// The records are moved as raw bytes: the floats must be the instrument's
// little-endian IEEE single precision.
static_assert(std::numeric_limits<float>::is_iec559 && sizeof(float) == 4);
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);

// The tables, program-wide and zero-filled at start. Entries past the counts
// are empty after a read from the instrument; files of an earlier version may
// still bring older entries there.
extern ManufacturerTable Manufacturers;
extern uint8_t ManufacturerNames[ManufacturerNameSlots][ManufacturerNameLength];
extern ValveRecord Valves[MaxValves];

// The current valve: a global index into Valves, and a copy of its record
// taken when it is chosen from the Branch page's lists.
extern int32_t CurrentValveIndex;
extern ValveRecord CurrentValve;

// Path of the valve-database file opened last, in the 8-bit form of the
// file system.
extern QByteArray ValveFilePath;

// The number of manufacturers the tables hold: the table's count, cut to the
// 32 the tables have room for.
int ManufacturerCount();
// The global index of manufacturer m's first valve type.
int FirstValveIndex(int m);
// The number of valve types of the first ManufacturerCount() manufacturers,
// cut to the MaxValves the table has room for.
int ValveTotal();
// Manufacturer m's name; "" outside the table.
QString ManufacturerName(int m);

// The valve-database files: the user's data folder "K740 User Software"
// followed by "manufacturers.bin" (561 bytes) or "valves.bin" (252000 bytes).
QString ManufacturersFilePath();
QString ValvesFilePath();

// Reads both files into the tables. False when either does not open; when
// only valves.bin is missing, the manufacturer table and names already hold
// manufacturers.bin. A file shorter than its table fills the start of it.
bool LoadValveDatabase();

// Writes both files from the tables. Each is written to a temporary file
// first; the two are put in place only when both were written, so a failure
// leaves the earlier pair of files untouched. True when both were written;
// otherwise `reason`, when given, gets the system's reason.
bool SaveValveDatabase(QString* reason = nullptr);

// What a read of the database from the instrument came to.
struct ValveReadResult {
    // The whole database arrived and the tables hold it now.
    bool taken = false;
    // Both files were written from it.
    bool saved = false;
    // The system's reason when such a read could not be written to the files.
    QString saveError;
    // The firmware number of the instrument the database was read from, read
    // over the same connection once the database has arrived.
    uint8_t firmware = 0;
    // The instruments counted: nothing is read unless exactly one is.
    uint32_t instruments = 0;

    // A read counts as done once the tables hold it (a firmware check stores
    // the instrument's number then), whether or not its files were written.
    operator bool() const { return taken; }
};

// Entries past the new counts (manufacturers, their names and valve types)
// are emptied, in the tables and in the files.
//
// Reads the database from the instrument over one connection, showing its
// progress on `status`, and the instrument's firmware number after it (so that
// whoever stores the number knows the database it stands for), then writes
// both files and calls
// `manufacturersChanged` so that the manufacturer list can be refilled.
// Nothing is read unless exactly one instrument is counted; with more, the
// status tells that only one may be attached. A protocol failure shows "Device is not responding!"
// and leaves the tables and the files as they were: the tables take over the new database only once
// all of it has been read. Files that cannot be written do not undo the read: the tables keep it,
// and the result says why the files were not written. A missing driver library throws Fix64Error.
ValveReadResult ReadValveDatabase(TFix64& device, StatusSink& status,
                                  const std::function<void()>& manufacturersChanged);

// The message that the copy of the valve database could not be saved: the
// folder of its files and `reason`.
QString ValveCopyNotSavedText(const QString& reason);

// The highest presetting of `valve`: a maximum of 0.0 means the database
// gives none, and 100.0 stands in for it. The Branch page's hint and its
// check both use this.
float PresettingMaximum(const ValveRecord& valve);

// Whether the current valve's kind has a presetting: kinds 0, 1, 4, 5, 6, 8,
// 10, 11, 12, 13, 15 and 16. False for an index outside the table.
bool ValveHasPresetting();
// The current valve's name; "" for an index outside the table.
QString CurrentValveName();
// The manufacturer whose range holds the current valve: its name, its index
// and the valve's index within it; "", 0 and 0 when no range holds it.
QString CurrentManufacturerName();
int CurrentManufacturerIndex();
int CurrentTypeIndex();

// Makes branch i's valve the current valve; returns ValveHasPresetting().
bool SelectBranchValve(int i);

// Makes type t of manufacturer m the current valve and copies its record into
// CurrentValve; returns its index. With either list index below 0, or a valve
// outside the table, returns 0 and changes nothing.
int32_t SelectValveFromCombos(int manufacturerIndex, int typeIndex);

// A list of texts the valve database fills, such as a combo box.
class TextList {
public:
    virtual ~TextList() = default;
    virtual void Clear() = 0;
    virtual void AddItem(const QString& text) = 0;
};

// Replaces the list's items by the type names of manufacturer m, in index
// order. Does nothing for m below 0.
void FillValveTypes(int m, TextList& list);
// Replaces the list's items by the manufacturer names, in table order.
void FillManufacturerNames(TextList& list);
