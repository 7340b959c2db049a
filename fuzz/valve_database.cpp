// The valve-database files manufacturers.bin and valves.bin: any pair of files
// (cut short, too long, counts past the tables) loads, every lookup the
// editor, the tree and the print-out make stays inside the tables, and the
// tables saved and loaded again are the same.
#include "data/ProjectImage.h"
#include "data/ValveDatabase.h"
#include "fuzz/FuzzSupport.h"

#include <QFile>

#include <cstring>
#include <memory>

namespace {

class CountingList : public TextList {
public:
    void Clear() override { items = 0; }
    void AddItem(const QString&) override { ++items; }
    int items = 0;
};

struct Tables {
    ManufacturerTable manufacturers;
    uint8_t names[ManufacturerNameSlots][ManufacturerNameLength];
    ValveRecord valves[MaxValves];
};

void Take(Tables& tables) {
    tables.manufacturers = Manufacturers;
    std::memcpy(tables.names, ManufacturerNames, sizeof ManufacturerNames);
    std::memcpy(tables.valves, Valves, sizeof Valves);
}

void ClearTables() {
    std::memset(&Manufacturers, 0, sizeof Manufacturers);
    std::memset(ManufacturerNames, 0, sizeof ManufacturerNames);
    std::memset(Valves, 0, sizeof Valves);
    CurrentValveIndex = 0;
    std::memset(&CurrentValve, 0, sizeof CurrentValve);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The first two bytes give the length of manufacturers.bin (little
    // endian, cut to what follows); the rest is valves.bin. A length of
    // 0xFFFF leaves valves.bin out.
    fuzz::ScratchFolder();
    fuzz::Input input(data, size);
    const uint16_t split = input.Word();
    const QByteArray manufacturers = input.Bytes(split);
    const QByteArray valves = input.Rest();
    ClearTables();
    QFile::remove(ValvesFilePath());
    fuzz::WriteScratchFile(QStringLiteral("m.bin"), manufacturers);
    QFile::remove(ManufacturersFilePath());
    fuzz::Check(
        QFile::copy(fuzz::ScratchFolder() + QStringLiteral("m.bin"), ManufacturersFilePath()),
        "placing manufacturers.bin");
    if (split != 0xFFFF) {
        fuzz::WriteScratchFile(QStringLiteral("v.bin"), valves);
        fuzz::Check(QFile::copy(fuzz::ScratchFolder() + QStringLiteral("v.bin"), ValvesFilePath()),
                    "placing valves.bin");
    }

    fuzz::Check(LoadValveDatabase() == (split != 0xFFFF), "loading the valve files");

    CountingList list;
    FillManufacturerNames(list);
    const int count = ManufacturerCount();
    fuzz::Check(count >= 0 && count <= MaxManufacturers, "manufacturer count out of range");
    fuzz::Check(ValveTotal() >= 0 && ValveTotal() <= MaxValves, "valve total out of range");
    for (int m = -1; m <= MaxManufacturers + 1; ++m) {
        ManufacturerName(m);
        FirstValveIndex(m);
        FillValveTypes(m, list);
        for (int t : {-1, 0, 1, 255, 256, MaxValves}) {
            SelectValveFromCombos(m, t);
            ValveHasPresetting();
            CurrentValveName();
            CurrentManufacturerName();
            CurrentManufacturerIndex();
            CurrentTypeIndex();
        }
    }
    for (uint16_t valve : {uint16_t(0), uint16_t(1999), uint16_t(2000), uint16_t(65535)}) {
        CurrentProject.branches[0].valveIndex = valve;
        SelectBranchValve(0);
        CurrentValveName();
        CurrentManufacturerName();
    }

    // Saved and loaded again, the tables stay as they were.
    auto before = std::make_unique<Tables>();
    Take(*before);
    fuzz::Check(SaveValveDatabase(), "saving the valve files");
    ClearTables();
    fuzz::Check(LoadValveDatabase(), "loading the saved valve files");
    auto after = std::make_unique<Tables>();
    Take(*after);
    fuzz::Check(std::memcmp(before.get(), after.get(), sizeof(Tables)) == 0,
                "the saved tables read back otherwise");
    return 0;
}
