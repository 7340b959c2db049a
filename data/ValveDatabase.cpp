#include "data/ValveDatabase.h"

#include "data/DeviceText.h"
#include "data/MemoryMap.h"
#include "data/ProjectImage.h"
#include "lang/Lang.h"
#include "link/Connection.h"
#include "link/Fix64usb.h"
#include "link/StatusSink.h"
#include "platform/Paths.h"
#include "platform/WholeFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <memory>

ManufacturerTable Manufacturers{};
uint8_t ManufacturerNames[ManufacturerNameSlots][ManufacturerNameLength]{};
ValveRecord Valves[MaxValves]{};
int32_t CurrentValveIndex = 0;
ValveRecord CurrentValve{};
QByteArray ValveFilePath;

namespace {

// One bit per valve kind that has a presetting: 0, 1, 4, 5, 6, 8, 10, 11, 12,
// 13, 15 and 16.
constexpr uint32_t KindsWithPresetting = (1u << 0) | (1u << 1) | (1u << 4) | (1u << 5) | (1u << 6) |
                                         (1u << 8) | (1u << 10) | (1u << 11) | (1u << 12) |
                                         (1u << 13) | (1u << 15) | (1u << 16);

bool InTable(int32_t index) {
    return index >= 0 && index < MaxValves;
}

// Reads up to `size` bytes of the file into `into`; a shorter file fills only
// the start. False when the file does not open.
bool ReadFileInto(const QString& path, void* into, qint64 size) {
    ValveFilePath = QFile::encodeName(path);
    QFile file(path);
    if (!platform::OpenRegularFile(file))
        return false;
    file.read(static_cast<char*>(into), size);
    return true;
}

// Opens a temporary file beside the target and writes the parts into it.
// Nothing replaces the target until Commit.
bool Stage(platform::WholeFileWriter& file, std::initializer_list<QByteArrayView> parts) {
    ValveFilePath = QFile::encodeName(file.FileName());
    if (!file.Open())
        return false;
    for (QByteArrayView part : parts) {
        if (!file.Write(part))
            return false;
    }
    return true;
}

QByteArrayView Bytes(const void* data, qsizetype size) {
    return QByteArrayView(static_cast<const char*>(data), size);
}

// The manufacturer whose range of global indexes holds `index`, and the first
// index of that range; false when no range holds it.
bool FindManufacturer(int32_t index, int* manufacturer, int* first) {
    if (!InTable(index))
        return false;
    int end = 0;
    for (int m = 0; m < ManufacturerCount(); ++m) {
        const int start = end;
        end += Manufacturers.valveCounts[m];
        if (end > index) {
            *manufacturer = m;
            *first = start;
            return true;
        }
    }
    return false;
}

// The number of valve types of the table's first manufacturers (at most
// MaxManufacturers), cut to the MaxValves the valve table has room for.
int ValveTotalOf(const ManufacturerTable& table) {
    const int count = std::min<int>(table.manufacturerCount, MaxManufacturers);
    int total = 0;
    for (int m = 0; m < count; ++m)
        total += table.valveCounts[m];
    return std::min(total, MaxValves);
}

// A whole database as one read brings it in. The read fills a copy and the
// program's tables take it over only once every block has arrived, so a read
// that fails part-way leaves the tables as they were.
struct DatabaseImage {
    ManufacturerTable manufacturers;
    uint8_t names[ManufacturerNameSlots][ManufacturerNameLength];
    ValveRecord valves[MaxValves];
};

// The reads of one connection, in the order the instrument expects them, with
// their progress texts. Entries past the counts keep what `db` held.
void ReadFromInstrument(TFix64& device, StatusSink& status, DatabaseImage& db) {
    status.SetStatus(QString());
    status.SetStatus(TranslateEllipsis(QStringLiteral("Reading manufacturers")));
    device.ReadData(DeviceMemoryMap::ValveDatabase, reinterpret_cast<uint8_t*>(&db.manufacturers),
                    sizeof db.manufacturers);
    // The tables have room for 32 manufacturers; a larger count is cut so that
    // no read or later lookup runs past them.
    db.manufacturers.manufacturerCount =
        static_cast<uint8_t>(std::min<int>(db.manufacturers.manufacturerCount, MaxManufacturers));
    const int count = db.manufacturers.manufacturerCount;
    status.SetStatus(TranslateColon(QStringLiteral("Number of manufacturers")) +
                     QString::number(count));

    const int total = ValveTotalOf(db.manufacturers);
    status.SetStatus(TranslateEllipsis(QStringLiteral("Reading manufacturer names")));
    if (count > 0)
        device.ReadData(DeviceMemoryMap::ManufacturerNames, &db.names[0][0],
                        static_cast<uint16_t>(count * ManufacturerNameLength));
    status.SetStatus(Translate(QStringLiteral("Manufacturers were read")));

    status.SetStatus(TranslateEllipsis(QStringLiteral("Reading valves")));
    const QString progress = TranslateSpaced(QStringLiteral("Reading Valves from device"));
    const QString ofTotal = QLatin1Char('/') + QString::number(total);
    for (int i = 0; i < total; ++i) {
        device.ReadData(DeviceMemoryMap::ValveRecords +
                            static_cast<uint32_t>(i) * sizeof(ValveRecord),
                        reinterpret_cast<uint8_t*>(&db.valves[i]), sizeof(ValveRecord));
        status.SetStatus(progress + QString::number(i + 1) + ofTotal);
    }
}

// Empties what lies past the new counts: a database with fewer manufacturers
// or valve types than the one before must not leave the old ones behind, or
// a branch whose valve is gone would still be shown with its old name.
void ClearPastCounts(DatabaseImage& db) {
    const int count = std::min<int>(db.manufacturers.manufacturerCount, MaxManufacturers);
    for (int m = count; m < MaxManufacturers; ++m)
        db.manufacturers.valveCounts[m] = 0;
    std::memset(db.names[count], 0, (ManufacturerNameSlots - count) * sizeof db.names[0]);
    const int total = ValveTotalOf(db.manufacturers);
    std::memset(&db.valves[total], 0, (MaxValves - total) * sizeof(ValveRecord));
}

} // namespace

int ManufacturerCount() {
    return std::min<int>(Manufacturers.manufacturerCount, MaxManufacturers);
}

int FirstValveIndex(int m) {
    int first = 0;
    for (int k = 0; k < std::min(m, MaxManufacturers); ++k)
        first += Manufacturers.valveCounts[k];
    return first;
}

int ValveTotal() {
    return ValveTotalOf(Manufacturers);
}

QString ManufacturerName(int m) {
    if (m < 0 || m >= ManufacturerNameSlots)
        return QString();
    return FromDeviceText(ManufacturerNames[m], ManufacturerNameLength);
}

QString ManufacturersFilePath() {
    return ProgramDataPath() + QStringLiteral("manufacturers.bin");
}

QString ValvesFilePath() {
    return ProgramDataPath() + QStringLiteral("valves.bin");
}

bool LoadValveDatabase() {
    // The manufacturer table and its names are taken over as soon as their
    // file has opened, whether or not the valves file opens after it.
    const QString manufacturers = ManufacturersFilePath();
    ValveFilePath = QFile::encodeName(manufacturers);
    QFile file(manufacturers);
    if (!platform::OpenRegularFile(file))
        return false;
    file.read(reinterpret_cast<char*>(&Manufacturers), sizeof Manufacturers);
    file.read(reinterpret_cast<char*>(ManufacturerNames), sizeof ManufacturerNames);
    file.close();

    return ReadFileInto(ValvesFilePath(), Valves, sizeof Valves);
}

bool SaveValveDatabase(QString* reason) {
    // Both files are written in full beside their targets before either is
    // put in place, so a file that cannot be written leaves the earlier pair
    // as it was rather than a new manufacturer table beside old valves.
    platform::WholeFileWriter manufacturers(ManufacturersFilePath());
    platform::WholeFileWriter valves(ValvesFilePath());
    const bool staged =
        Stage(manufacturers, {Bytes(&Manufacturers, sizeof Manufacturers),
                              Bytes(ManufacturerNames, sizeof ManufacturerNames)}) &&
        Stage(valves, {Bytes(Valves, sizeof Valves)});
    // The writers drop their temporary files when they go out of scope.
    if (staged && valves.Commit() && manufacturers.Commit())
        return true;
    if (reason) {
        *reason = manufacturers.ErrorString();
        if (reason->isEmpty())
            *reason = valves.ErrorString();
    }
    return false;
}

ValveReadResult ReadValveDatabase(TFix64& device, StatusSink& status,
                                  const std::function<void()>& manufacturersChanged) {
    ValveReadResult result;
    result.taken = RunSingleInstrumentConnection(
        device, status,
        [&](TFix64& connected, uint32_t) {
            auto db = std::make_unique<DatabaseImage>();
            db->manufacturers = Manufacturers;
            std::memcpy(db->names, ManufacturerNames, sizeof ManufacturerNames);
            std::memcpy(db->valves, Valves, sizeof Valves);
            ReadFromInstrument(connected, status, *db);
            ClearPastCounts(*db);
            connected.ReadEepromBlock(DeviceMemoryMap::FirmwareNumber, &result.firmware, 1);
            Manufacturers = db->manufacturers;
            std::memcpy(ManufacturerNames, db->names, sizeof ManufacturerNames);
            std::memcpy(Valves, db->valves, sizeof Valves);
            result.saved = SaveValveDatabase(&result.saveError);
            if (manufacturersChanged)
                manufacturersChanged();
        },
        &result.instruments);
    if (!result.taken) {
        result.saved = false;
        result.saveError.clear();
        result.firmware = 0;
    }
    return result;
}

QString ValveCopyNotSavedText(const QString& reason) {
    const QString folder = QFileInfo(ManufacturersFilePath()).absolutePath();
    return TranslateFormat(
               QStringLiteral("The copy of the valve database could not be saved in the folder %s"),
               folder) +
           QStringLiteral(":\n") + reason;
}

float PresettingMaximum(const ValveRecord& valve) {
    return valve.presettingMax == 0.0f ? 100.0f : valve.presettingMax;
}

bool ValveHasPresetting() {
    if (!InTable(CurrentValveIndex))
        return false;
    const uint8_t kind = Valves[CurrentValveIndex].valveKind;
    return kind < 32 && (KindsWithPresetting >> kind & 1u) != 0;
}

QString CurrentValveName() {
    if (!InTable(CurrentValveIndex))
        return QString();
    return FromDeviceText(Valves[CurrentValveIndex].name, sizeof Valves[0].name);
}

QString CurrentManufacturerName() {
    int m = 0, first = 0;
    return FindManufacturer(CurrentValveIndex, &m, &first) ? ManufacturerName(m) : QString();
}

int CurrentManufacturerIndex() {
    int m = 0, first = 0;
    return FindManufacturer(CurrentValveIndex, &m, &first) ? m : 0;
}

int CurrentTypeIndex() {
    int m = 0, first = 0;
    return FindManufacturer(CurrentValveIndex, &m, &first) ? CurrentValveIndex - first : 0;
}

bool SelectBranchValve(int i) {
    if (i >= 0 && i < BranchSlots)
        CurrentValveIndex = CurrentProject.branches[i].valveIndex;
    return ValveHasPresetting();
}

int32_t SelectValveFromCombos(int manufacturerIndex, int typeIndex) {
    if (manufacturerIndex < 0 || typeIndex < 0 || manufacturerIndex >= MaxManufacturers)
        return 0;
    const int index = FirstValveIndex(manufacturerIndex) + typeIndex;
    if (!InTable(index))
        return 0;
    CurrentValveIndex = index;
    CurrentValve = Valves[index];
    return CurrentValveIndex;
}

void FillValveTypes(int m, TextList& list) {
    if (m < 0)
        return;
    list.Clear();
    if (m >= MaxManufacturers)
        return;
    const int first = FirstValveIndex(m);
    for (int t = 0; t < Manufacturers.valveCounts[m] && InTable(first + t); ++t)
        list.AddItem(FromDeviceText(Valves[first + t].name, sizeof Valves[0].name));
}

void FillManufacturerNames(TextList& list) {
    list.Clear();
    for (int m = 0; m < ManufacturerCount(); ++m)
        list.AddItem(ManufacturerName(m));
}
