// The valve database: the read from the simulated instrument with its status
// texts and files, the load from the files, and the accessors that give names,
// indexes and presetting ranges.
#include "data/ValveDatabase.h"
#include "data/DeviceText.h"
#include "data/MemoryMap.h"
#include "data/ProjectImage.h"
#include "drivers/sim/k740sim.h"
#include "link/Fix64usb.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace {

// A small database as the instrument holds it.
struct DeviceDatabase {
    // Names in manufacturer order. Each is written as 16 device-text bytes, so a longer name is
    // cut.
    std::vector<QString> manufacturers;
    // Valve types per manufacturer, in the same order. The valve records follow one another in
    // that order, so a manufacturer's types start after the sum of the counts before it. With {2,
    // 0, 3}, the third manufacturer's types are records 2 to 4.
    std::vector<uint8_t> valveCounts;
    // Raw 126-byte records, in the form the instrument and the valve file both hold them.
    std::vector<ValveRecord> valves;
    int countByte = -1; // the table's count byte when it differs from the names given
};

// Every byte starts as fill, so padding and fields left unset differ from valve to valve.
// SameValve compares whole records, so it catches any byte a read or a load drops. The name takes
// at most 16 bytes.
ValveRecord MakeValve(const QString& name, uint8_t kind, float low, float high, uint8_t fill) {
    ValveRecord r;
    std::memset(&r, fill, sizeof r);
    ToDeviceText(name, r.name, 16);
    r.valveKind = kind;
    r.presettingMin = low;
    r.presettingMax = high;
    return r;
}

// Three manufacturers with 2, 0 and 3 valve types: five valves in all.
DeviceDatabase SmallDatabase() {
    DeviceDatabase db;
    db.manufacturers = {QStringLiteral("Aquaflow"), QStringLiteral("Empty Works"),
                        QStringLiteral("Sixteen chars ok")};
    db.valveCounts = {2, 0, 3};
    // The fill bytes 0x11 to 0x15 tell the five records apart. The last name has 17 characters,
    // one more than the 16-byte field, and reads back as "SX-3 long name x".
    db.valves = {MakeValve("AQ-15", 0, 0.5f, 6.0f, 0x11), MakeValve("AQ-20", 2, 1.0f, 8.0f, 0x12),
                 MakeValve("SX-1", 16, 0.0f, 4.0f, 0x13), MakeValve("SX-2", 17, 1.0f, 5.0f, 0x14),
                 MakeValve("SX-3 long name xx", 5, 2.0f, 9.0f, 0x15)};
    return db;
}

// Lays the database out in the simulated instrument's data memory: a 33-byte table (the count
// byte, then 32 valve counts), the names 16 bytes apart from ManufacturerNames, and the records
// 126 bytes apart from ValveRecords.
void PutInInstrument(const DeviceDatabase& db) {
    uint8_t table[33] = {};
    // countByte lets a test claim more manufacturers than it names, such as 40 with only 32 names
    // written.
    table[0] = static_cast<uint8_t>(db.countByte >= 0 ? db.countByte : db.manufacturers.size());
    // The table has room for 32 counts only, so any further entries are dropped.
    for (std::size_t m = 0; m < db.valveCounts.size() && m < 32; ++m)
        table[1 + m] = db.valveCounts[m];
    k740sim_write_data(DeviceMemoryMap::ValveDatabase, table, sizeof table);
    for (std::size_t m = 0; m < db.manufacturers.size(); ++m) {
        uint8_t name[16];
        ToDeviceText(db.manufacturers[m], name, 16);
        k740sim_write_data(DeviceMemoryMap::ManufacturerNames + 16 * m, name, 16);
    }
    for (std::size_t i = 0; i < db.valves.size(); ++i)
        k740sim_write_data(DeviceMemoryMap::ValveRecords + 126 * i, &db.valves[i], 126);
}

// The same database put straight into the program's tables.
void PutInTables(const DeviceDatabase& db) {
    // The same rule as for the instrument: countByte, when set, wins over the number of names.
    Manufacturers.manufacturerCount =
        static_cast<uint8_t>(db.countByte >= 0 ? db.countByte : db.manufacturers.size());
    for (std::size_t m = 0; m < db.valveCounts.size() && m < 32; ++m)
        Manufacturers.valveCounts[m] = db.valveCounts[m];
    for (std::size_t m = 0; m < db.manufacturers.size(); ++m)
        ToDeviceText(db.manufacturers[m], ManufacturerNames[m], 16);
    for (std::size_t i = 0; i < db.valves.size(); ++i)
        Valves[i] = db.valves[i];
}

// The expected content of the manufacturers file: the table struct followed by the whole name
// array, 561 bytes in all.
QByteArray TableBytes() {
    return QByteArray(reinterpret_cast<const char*>(&Manufacturers), sizeof Manufacturers) +
           QByteArray(reinterpret_cast<const char*>(ManufacturerNames), sizeof ManufacturerNames);
}

// The expected content of the valve file: the whole record array, 252000 bytes.
QByteArray ValveBytes() {
    return QByteArray(reinterpret_cast<const char*>(Valves), sizeof Valves);
}

// A file that cannot be opened yields a marker text rather than empty bytes, so it never matches
// an expected empty or zero-filled file.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void PutFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Compares every byte, including the fill bytes that MakeValve leaves in unused space.
bool SameValve(const ValveRecord& a, const ValveRecord& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Records what the valve database puts into a list.
class RecordingList : public TextList {
public:
    // Counting clears shows whether a fill emptied the list before adding to it, or left it alone.
    void Clear() override {
        items.clear();
        ++clears;
    }
    void AddItem(const QString& text) override { items << text; }
    QStringList items;
    int clears = 0;
};

// Every test starts with the tables filled with 0xEE, so that what a read or
// a load leaves alone shows, with an empty user data folder and the demo
// instrument.
class ValveDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 0xEE in every table byte marks whatever a read or a load did not write.
        std::memset(&Manufacturers, 0xEE, sizeof Manufacturers);
        std::memset(ManufacturerNames, 0xEE, sizeof ManufacturerNames);
        std::memset(Valves, 0xEE, sizeof Valves);
        // CurrentValve starts zeroed, not 0xEE. The selection tests copy it to show that an
        // ignored call keeps it unchanged.
        std::memset(&CurrentValve, 0, sizeof CurrentValve);
        CurrentValveIndex = 0;
        ValveFilePath.clear();
        // Starts from the demo instrument with no fault set and no request counted, which the
        // request counts below rely on.
        k740sim_reset();
    }

    void TearDown() override {
        // Zeroes the shared tables and CurrentProject, so that neither the 0xEE pattern nor a
        // test's branches reach later tests in the same process.
        k740sim_reset();
        std::memset(&Manufacturers, 0, sizeof Manufacturers);
        std::memset(ManufacturerNames, 0, sizeof ManufacturerNames);
        std::memset(Valves, 0, sizeof Valves);
        std::memset(&CurrentValve, 0, sizeof CurrentValve);
        CurrentValveIndex = 0;
        std::memset(&CurrentProject, 0, sizeof CurrentProject);
    }

    // Runs the read; the manufacturer list is refilled when it says so.
    ValveReadResult Read() {
        // The callback stands for the refill of the manufacturer list. Counting its calls shows
        // that it runs once after a successful read and never after a failed one.
        return ReadValveDatabase(device, status, [this] {
            ++refills;
            FillManufacturerNames(manufacturerList);
        });
    }

    // Gives each test its own empty user data folder, under which both database files are written.
    TemporaryUserData userData;
    TFix64 device;
    RecordingStatus status;
    RecordingList manufacturerList;
    int refills = 0;
};

QStringList LeadingTexts(int manufacturers) {
    // The texts every read shows before the per-valve progress, starting with an empty text. The
    // count given is the one after cutting to the table, so a count byte of 40 shows 32.
    return {QString(),
            QStringLiteral("Reading manufacturers..."),
            QStringLiteral("Number of manufacturers: %1").arg(manufacturers),
            QStringLiteral("Reading manufacturer names..."),
            QStringLiteral("Manufacturers were read"),
            QStringLiteral("Reading valves...")};
}

QString ValveProgress(int i, int total) {
    // The progress text for valve i of total, counting from 1.
    return QStringLiteral(" Reading Valves from device %1/%2").arg(i).arg(total);
}

// ---- the read from the instrument -----------------------------------------

TEST_F(ValveDatabaseTest, ReadFillsTheTablesWritesBothFilesAndShowsEveryText) {
    const DeviceDatabase db = SmallDatabase();
    PutInInstrument(db);

    ASSERT_TRUE(Read());

    // Six leading texts, then one progress text per valve, from 1/5 to 5/5.
    QStringList expected = LeadingTexts(3);
    for (int i = 1; i <= 5; ++i)
        expected << ValveProgress(i, 5);
    EXPECT_EQ(status.texts, expected);

    EXPECT_EQ(Manufacturers.manufacturerCount, 3);
    EXPECT_EQ(Manufacturers.valveCounts[2], 3);
    EXPECT_EQ(FromDeviceText(ManufacturerNames[2], 16), QStringLiteral("Sixteen chars ok"));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(SameValve(Valves[i], db.valves[i])) << i;
    // Entries past the counts are emptied: no manufacturer or valve of an
    // earlier, larger database is left behind.
    EXPECT_EQ(Manufacturers.valveCounts[3], 0);
    // The last of the 32 count slots.
    EXPECT_EQ(Manufacturers.valveCounts[31], 0);
    EXPECT_EQ(ManufacturerNames[3][0], 0);
    // The 33rd and last name slot, which lies past any manufacturer count.
    EXPECT_EQ(ManufacturerNames[32][0], 0);
    EXPECT_EQ(Valves[5].name[0], 0);
    EXPECT_EQ(Valves[MaxValves - 1].name[0], 0);

    // Both files are raw images of the whole tables.
    const QByteArray manufacturers = FileBytes(ManufacturersFilePath());
    const QByteArray valves = FileBytes(ValvesFilePath());
    // 561 bytes are 33 table bytes plus 33 names of 16 bytes. 252000 bytes are 2000 records of 126
    // bytes.
    EXPECT_EQ(manufacturers.size(), 561);
    EXPECT_EQ(valves.size(), 252000);
    EXPECT_EQ(manufacturers, TableBytes());
    EXPECT_EQ(valves, ValveBytes());
    EXPECT_TRUE(ManufacturersFilePath().startsWith(userData.path()));
    // After the read, ValveFilePath names the valve file in the program's own folder under the
    // user data folder.
    EXPECT_TRUE(ValveFilePath.endsWith("K740 User Software/valves.bin"));

    // The list is refilled once, from the new tables, and holds exactly the three names.
    EXPECT_EQ(refills, 1);
    EXPECT_EQ(manufacturerList.items, QStringList({"Aquaflow", "Empty Works", "Sixteen chars ok"}));
    // The simulator's device handle is closed again once the read is done.
    EXPECT_EQ(k740sim_open_handles(), 0u);
}

TEST_F(ValveDatabaseTest, ReadTakesOneFrameForTheTableOneForTheNamesThreePerValve) {
    PutInInstrument(SmallDatabase());
    const uint8_t firmware = 23;
    k740sim_write_eeprom(DeviceMemoryMap::FirmwareNumber, &firmware, 1);
    const ValveReadResult read = Read();
    ASSERT_TRUE(read);
    // The firmware number comes last, in one frame of its own.
    EXPECT_EQ(read.firmware, 23);
    // One frame for the 33-byte table, one for the three names (48 bytes), three for each of the
    // five 126-byte records, and one for the firmware number: 18 requests, numbered 0 to 17.
    ASSERT_EQ(k740sim_request_count(), 1u + 1u + 5u * 3u + 1u);
    // In a frame, byte 3 holds the command, byte 4 the length, and the address starts at byte 7.
    uint8_t last[64];
    ASSERT_TRUE(k740sim_request(17, last));
    EXPECT_EQ(last[3], CmdReadEeprom);
    EXPECT_EQ(last[4], 1);
    EXPECT_EQ(last[7], DeviceMemoryMap::FirmwareNumber);
    uint8_t frame[64];
    // Request 1 is the name frame, right after the table frame at request 0.
    ASSERT_TRUE(k740sim_request(1, frame));
    EXPECT_EQ(frame[3], CmdReadData);
    EXPECT_EQ(frame[4], 48) << "three names of 16 bytes";
    // Requests 2 to 16 are the 15 valve frames, so request 16 is the last of them.
    ASSERT_TRUE(k740sim_request(16, frame));
    EXPECT_EQ(frame[4], 22) << "the last chunk of the last valve";
    uint32_t address = 0;
    std::memcpy(&address, frame + 7, 4);
    // The first two chunks of a record cover its first 104 bytes, so the third chunk starts there
    // and takes the remaining 22.
    EXPECT_EQ(address, DeviceMemoryMap::ValveRecords + 4 * 126 + 104);
}

TEST_F(ValveDatabaseTest, ReadsTheDemoInstrumentsDatabase) {
    ASSERT_TRUE(Read());
    // The demo's sizes are not fixed here. The test only needs them to be nonzero and to agree
    // with what was read.
    const int total = ValveTotal();
    EXPECT_GT(ManufacturerCount(), 0);
    EXPECT_GT(total, 0);
    EXPECT_EQ(status.texts.last(), ValveProgress(total, total));
    std::vector<ValveRecord> onDevice(total);
    // Reads the records back straight from simulated memory and compares them with the table byte
    // for byte.
    k740sim_read_data(DeviceMemoryMap::ValveRecords, onDevice.data(), total * 126);
    EXPECT_EQ(std::memcmp(onDevice.data(), Valves, total * 126), 0);
    EXPECT_EQ(manufacturerList.items.size(), ManufacturerCount());
}

// Nothing is read unless exactly one instrument is counted; with more the
// status says that only one may be attached.
TEST_F(ValveDatabaseTest, NotExactlyOneInstrumentReadsNothing) {
    for (uint32_t devices : {0u, 2u}) {
        SCOPED_TRACE(devices);
        // Each round starts from a fresh simulator, so the requests and handles of the first round
        // do not count in the second.
        k740sim_reset();
        k740sim_set_devices(devices);
        status.texts.clear();

        EXPECT_FALSE(Read());

        EXPECT_EQ(status.texts, devices == 0
                                    ? QStringList()
                                    : QStringList{QStringLiteral(
                                          "Two or more devices are connected, only one may be!")});
        // The device count is checked before anything is opened or sent: no request goes out, and
        // no handle is left open or wrongly closed.
        EXPECT_EQ(k740sim_request_count(), 0u);
        EXPECT_EQ(k740sim_open_handles(), 0u);
        EXPECT_EQ(k740sim_bad_close_count(), 0u);
        EXPECT_EQ(refills, 0);
        EXPECT_FALSE(QFile::exists(ManufacturersFilePath()));
        EXPECT_FALSE(QFile::exists(ValvesFilePath()));
        // The table still holds the 0xEE that SetUp wrote.
        EXPECT_EQ(Manufacturers.manufacturerCount, 0xEE);
    }
}

TEST_F(ValveDatabaseTest, BadCrcShowsNotRespondingAndWritesNoFile) {
    // The files of an earlier read stay as they were.
    PutFile(ManufacturersFilePath(), "old manufacturers");
    PutFile(ValvesFilePath(), "old valves");
    PutInInstrument(SmallDatabase());
    // A bad CRC from the very first answer on.
    k740sim_set_fault(K740SIM_FAULT_BAD_CRC, 0);

    EXPECT_FALSE(Read());

    // The read stops at its first request, the table, so only the texts up to that point appear
    // before the error.
    EXPECT_EQ(status.texts, QStringList({QString(), QStringLiteral("Reading manufacturers..."),
                                         QStringLiteral("Device is not responding!")}));
    EXPECT_EQ(FileBytes(ManufacturersFilePath()), "old manufacturers");
    EXPECT_EQ(FileBytes(ValvesFilePath()), "old valves");
    EXPECT_EQ(refills, 0);
    EXPECT_EQ(k740sim_open_handles(), 0u);
}

TEST_F(ValveDatabaseTest, FailurePartWayLeavesTheTablesAsTheyWereAndNoFile) {
    const DeviceDatabase db = SmallDatabase();
    PutInInstrument(db);
    // Table, names and the first valve are answered; the second valve is not.
    k740sim_set_fault(K740SIM_FAULT_FAIL_AFTER, 1 + 1 + 3);

    EXPECT_FALSE(Read());

    QStringList expected = LeadingTexts(3);
    // The progress reaches 1/5 only, because the first valve's three frames were answered before
    // the fault.
    expected << ValveProgress(1, 5) << QStringLiteral("Device is not responding!");
    EXPECT_EQ(status.texts, expected);
    // No half-replaced tables: the new database is taken over whole or not.
    EXPECT_EQ(Manufacturers.manufacturerCount, 0xEE);
    EXPECT_EQ(ManufacturerNames[0][0], 0xEE);
    EXPECT_EQ(Valves[0].name[0], 0xEE);
    // Neither file is written when the read fails.
    EXPECT_FALSE(QFile::exists(ManufacturersFilePath()));
    EXPECT_FALSE(QFile::exists(ValvesFilePath()));
    EXPECT_EQ(refills, 0);
}

TEST_F(ValveDatabaseTest, NoManufacturersReadsOnlyTheTableAndEmptiesTheList) {
    // An empty database: count byte 0, no names and no valves.
    DeviceDatabase db;
    PutInInstrument(db);

    ASSERT_TRUE(Read());

    EXPECT_EQ(status.texts, LeadingTexts(0));
    EXPECT_EQ(k740sim_request_count(), 1u + 1u) << "the table and the firmware number";
    EXPECT_EQ(Manufacturers.manufacturerCount, 0);
    // The files hold empty tables past the count.
    EXPECT_EQ(FileBytes(ManufacturersFilePath()), QByteArray(561, '\0'));
    EXPECT_EQ(FileBytes(ValvesFilePath()), QByteArray(252000, '\0'));
    // The refill still runs and clears the list once, leaving it empty.
    EXPECT_EQ(refills, 1);
    EXPECT_TRUE(manufacturerList.items.isEmpty());
    EXPECT_EQ(manufacturerList.clears, 1);
}

TEST_F(ValveDatabaseTest, CountsPastTheTablesAreCutToTheirCapacity) {
    // 40 manufacturers of 255 types each: more than both tables hold.
    DeviceDatabase db;
    // 40 manufacturers are claimed, but only 32 are named below.
    db.countByte = 40;
    // 32 counts of 255 make 8160 types, far more than the 2000 record slots.
    db.valveCounts.assign(32, 255);
    for (int m = 0; m < 32; ++m)
        db.manufacturers.push_back(QStringLiteral("Maker %1").arg(m));
    PutInInstrument(db);
    const ValveRecord last = MakeValve("Last one", 1, 1.0f, 2.0f, 0x42);
    // A record in the last of the 2000 slots shows that the read goes all the way to the end of
    // the table.
    k740sim_write_data(DeviceMemoryMap::ValveRecords + 1999 * 126, &last, 126);

    ASSERT_TRUE(Read());

    // The count shown is already cut to 32.
    EXPECT_EQ(status.texts.at(2), QStringLiteral("Number of manufacturers: 32"));
    EXPECT_EQ(status.texts.last(), ValveProgress(2000, 2000));
    EXPECT_EQ(Manufacturers.manufacturerCount, 32);
    EXPECT_EQ(FromDeviceText(ManufacturerNames[31], 16), QStringLiteral("Maker 31"));
    EXPECT_EQ(ManufacturerNames[32][0], 0) << "the 33rd slot is never read into";
    EXPECT_TRUE(SameValve(Valves[1999], last));
    // The 512 name bytes take ten frames, and each of the 2000 records takes three.
    EXPECT_EQ(k740sim_request_count(), 1u + 10u + 2000u * 3u + 1u);
    EXPECT_EQ(manufacturerList.items.size(), 32);
}

TEST_F(ValveDatabaseTest, FileThatCannotBeWrittenKeepsTheEarlierPair) {
    // The first read puts the demo database on disk as the earlier pair of files.
    ASSERT_TRUE(Read()); // the demo database on disk
    const QByteArray oldManufacturers = FileBytes(ManufacturersFilePath());
    const QByteArray oldValves = FileBytes(ValvesFilePath());
    PutInInstrument(SmallDatabase());
    status.texts.clear();
    refills = 0;

    ValveReadResult read;
    {
        // manufacturers.bin fits, valves.bin does not.
        FileSizeLimit limit(100000);
        read = Read();
    }

    // The read itself succeeded; only its copy on disk is missing, and why.
    EXPECT_TRUE(read.taken);
    EXPECT_FALSE(read.saved);
    // The reason is the text of the write that failed.
    EXPECT_EQ(read.saveError, QStringLiteral("File too large"));
    // The message names the program's folder and ends with the reason.
    const QString message = ValveCopyNotSavedText(read.saveError);
    EXPECT_TRUE(message.contains(userData.path() + "/K740 User Software")) << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral("File too large"))) << message.toStdString();
    // Both files keep the earlier read's content, not only the one that failed, so the pair on
    // disk always matches.
    EXPECT_EQ(FileBytes(ManufacturersFilePath()), oldManufacturers);
    EXPECT_EQ(FileBytes(ValvesFilePath()), oldValves);
    // Only the two files remain in the folder, so no temporary file is left behind.
    EXPECT_EQ(QDir(userData.path() + "/K740 User Software").entryList(QDir::Files),
              QStringList({"manufacturers.bin", "valves.bin"}));
    // The tables hold the new database, so the list shows it.
    EXPECT_EQ(status.texts.last(), ValveProgress(5, 5));
    EXPECT_EQ(refills, 1);
    EXPECT_EQ(manufacturerList.items.size(), 3);
}

// A valve file that is a link to a named pipe is not replaced: the save fails
// naming the pipe, which stays, and the other file keeps its earlier copy.
TEST_F(ValveDatabaseTest, ALinkToANamedPipeIsNotReplaced) {
    ASSERT_TRUE(Read()); // the demo database on disk
    const QByteArray oldManufacturers = FileBytes(ManufacturersFilePath());
    // The pipe lies outside the program's folder, and valves.bin is replaced by a symbolic link to
    // it.
    const QString fifo = userData.path() + QStringLiteral("/pipe");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::remove(ValvesFilePath()));
    ASSERT_TRUE(QFile::link(fifo, ValvesFilePath()));
    QString reason;
    // Saves directly, not through a read. The reason names the link's target, not the link itself.
    EXPECT_FALSE(SaveValveDatabase(&reason));
    EXPECT_EQ(reason, fifo + QStringLiteral(": a named pipe, not a regular file"));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &info), 0);
    // The pipe is still a named pipe and the link still a link, so nothing was written through
    // them or over them.
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_TRUE(QFileInfo(ValvesFilePath()).isSymLink());
    EXPECT_EQ(FileBytes(ManufacturersFilePath()), oldManufacturers);
}

TEST_F(ValveDatabaseTest, SaveOnAFullDiskKeepsTheEarlierPair) {
    FullDisk disk(1024);
    // Where no small disk can be made, the test is skipped with the reason given.
    if (!disk.Available())
        GTEST_SKIP() << disk.Reason().toStdString();
    // Moves the user data folder onto the small disk so that both files are saved there. The last
    // line points it back at the test's own folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(disk.Path(QString())));
    ASSERT_TRUE(Read()); // the demo database, saved on the small disk
    const QByteArray oldManufacturers = FileBytes(ManufacturersFilePath());
    const QByteArray oldValves = FileBytes(ValvesFilePath());
    PutInInstrument(SmallDatabase());
    // Room for a new manufacturers.bin, not for a new valves.bin.
    disk.Fill(8192);
    const ValveReadResult read = Read();
    // The new database is taken into the tables even though its files could not be saved.
    EXPECT_TRUE(read.taken);
    EXPECT_FALSE(read.saved);
    EXPECT_FALSE(read.saveError.isEmpty());
    EXPECT_EQ(FileBytes(ManufacturersFilePath()), oldManufacturers);
    EXPECT_EQ(FileBytes(ValvesFilePath()), oldValves);
    qputenv("XDG_DATA_HOME", QFile::encodeName(userData.path()));
}

// ---- the files ------------------------------------------------------------

TEST_F(ValveDatabaseTest, SavedFilesLoadBackIntoTheTables) {
    PutInTables(SmallDatabase());
    ASSERT_TRUE(SaveValveDatabase());
    const QByteArray table = TableBytes();
    const QByteArray valves = ValveBytes();
    // Zeroing the tables makes the load prove that it restores every byte.
    std::memset(&Manufacturers, 0, sizeof Manufacturers);
    std::memset(ManufacturerNames, 0, sizeof ManufacturerNames);
    std::memset(Valves, 0, sizeof Valves);

    ASSERT_TRUE(LoadValveDatabase());
    EXPECT_EQ(TableBytes(), table);
    EXPECT_EQ(ValveBytes(), valves);
    EXPECT_TRUE(ValveFilePath.endsWith("/valves.bin"));
}

TEST_F(ValveDatabaseTest, LoadWithoutFilesChangesNothing) {
    // With neither file there, the load fails and every table byte keeps the 0xEE from SetUp.
    EXPECT_FALSE(LoadValveDatabase());
    EXPECT_EQ(TableBytes(), QByteArray(561, '\xEE'));
    EXPECT_TRUE(ValveFilePath.endsWith("/manufacturers.bin"));
}

TEST_F(ValveDatabaseTest, LoadWithoutValvesFileKeepsTheManufacturersRead) {
    // A full-size table file: count 2, counts 4 and 6, and "Alpha" at byte 33, the start of the
    // first name slot.
    QByteArray manufacturers(561, '\0');
    manufacturers[0] = 2;
    manufacturers[1] = 4;
    manufacturers[2] = 6;
    manufacturers.replace(33, 5, "Alpha");
    PutFile(ManufacturersFilePath(), manufacturers);

    // The load fails for the missing valve file, but it keeps the table it read and leaves the
    // valve table untouched.
    EXPECT_FALSE(LoadValveDatabase());
    EXPECT_EQ(TableBytes(), manufacturers);
    EXPECT_EQ(ValveBytes(), QByteArray(252000, '\xEE'));
    EXPECT_TRUE(ValveFilePath.endsWith("/valves.bin"));
}

TEST_F(ValveDatabaseTest, ShortFilesFillTheStartOfTheirTables) {
    // Two bytes: the count and the first valve count.
    PutFile(ManufacturersFilePath(), QByteArray("\x01\x02", 2));
    // 130 bytes: one whole record of 126 bytes and the first four bytes of the next.
    PutFile(ValvesFilePath(), QByteArray(130, '\x05'));

    ASSERT_TRUE(LoadValveDatabase());
    EXPECT_EQ(Manufacturers.manufacturerCount, 1);
    EXPECT_EQ(Manufacturers.valveCounts[0], 2);
    // Past the two bytes read, the table keeps 0xEE.
    EXPECT_EQ(Manufacturers.valveCounts[1], 0xEE);
    EXPECT_EQ(Valves[0].valveKind, 5);
    // Byte 129 is the fourth byte of the second record's name and the last byte read. The byte
    // after it is untouched.
    EXPECT_EQ(Valves[1].name[3], 5);
    EXPECT_EQ(Valves[1].name[4], 0xEE);

    // Empty files are accepted too.
    PutFile(ManufacturersFilePath(), QByteArray());
    PutFile(ValvesFilePath(), QByteArray());
    // Empty files count as a successful load that changes nothing.
    EXPECT_TRUE(LoadValveDatabase());
    EXPECT_EQ(Manufacturers.manufacturerCount, 1);
}

// ---- the accessors --------------------------------------------------------

TEST_F(ValveDatabaseTest, CurrentValveNamesAndIndexes) {
    PutInTables(SmallDatabase());
    // Names in slots past the five valves show what the name accessor reads from slots that belong
    // to no manufacturer.
    ToDeviceText(QStringLiteral("Past the total"), Valves[5].name, 16);
    ToDeviceText(QStringLiteral("Last entry"), Valves[1999].name, 16);
    struct Case {
        int32_t index;
        const char* valve;
        const char* manufacturer;
        int manufacturerIndex;
        int typeIndex;
    };
    // Index 5 and index 1999 lie inside the table but past the valve total: their names are given,
    // but no manufacturer is found and both indexes are 0. Indexes outside 0 to 1999 give nothing
    // at all. Index 2 falls to the third manufacturer because the second has no types.
    const Case cases[] = {
        {0, "AQ-15", "Aquaflow", 0, 0},
        {1, "AQ-20", "Aquaflow", 0, 1},
        {2, "SX-1", "Sixteen chars ok", 2, 0}, // the empty manufacturer is skipped
        {4, "SX-3 long name x", "Sixteen chars ok", 2, 2},
        {5, "Past the total", "", 0, 0},
        {1999, "Last entry", "", 0, 0},
        {2000, "", "", 0, 0},
        {65535, "", "", 0, 0},
        {-1, "", "", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        CurrentValveIndex = c.index;
        EXPECT_EQ(CurrentValveName(), QString::fromUtf8(c.valve));
        EXPECT_EQ(CurrentManufacturerName(), QString::fromUtf8(c.manufacturer));
        EXPECT_EQ(CurrentManufacturerIndex(), c.manufacturerIndex);
        EXPECT_EQ(CurrentTypeIndex(), c.typeIndex);
    }
}

TEST_F(ValveDatabaseTest, CountsPastTheTablesAreCutWhenLoaded) {
    // A table whose count and valve total exceed the tables, as a file might
    // hold it.
    Manufacturers.manufacturerCount = 200;
    // 32 counts of 100 make 3200 types.
    std::memset(Manufacturers.valveCounts, 100, sizeof Manufacturers.valveCounts);
    for (int m = 0; m < ManufacturerNameSlots; ++m)
        ToDeviceText(QStringLiteral("M%1").arg(m), ManufacturerNames[m], 16);
    // The count is cut to the 32 slots and the total to the 2000 records.
    EXPECT_EQ(ManufacturerCount(), 32);
    EXPECT_EQ(ValveTotal(), 2000);

    // Manufacturer 19 covers records 1900 to 1999, so the last record is its type 99.
    CurrentValveIndex = 1999;
    EXPECT_EQ(CurrentManufacturerName(), QStringLiteral("M19"));
    EXPECT_EQ(CurrentTypeIndex(), 99);

    RecordingList list;
    FillManufacturerNames(list);
    EXPECT_EQ(list.items.size(), 32);
    FillValveTypes(19, list);
    // The 100 types of manufacturer 19 all lie inside the table.
    EXPECT_EQ(list.items.size(), 100);
    FillValveTypes(20, list); // starts at 2000: nothing in the table
    EXPECT_TRUE(list.items.isEmpty());
    FillValveTypes(40, list);
    EXPECT_TRUE(list.items.isEmpty());

    // When a manufacturer's types would start past the table, the selection returns 0 and keeps
    // both the index and CurrentValve as they were.
    const ValveRecord before = CurrentValve;
    CurrentValveIndex = 7;
    EXPECT_EQ(SelectValveFromCombos(20, 0), 0);
    EXPECT_EQ(SelectValveFromCombos(40, 0), 0);
    EXPECT_EQ(CurrentValveIndex, 7);
    EXPECT_TRUE(SameValve(CurrentValve, before));
}

TEST_F(ValveDatabaseTest, PresettingDependsOnTheKind) {
    // The kinds that have presetting. Every other kind from 0 to 255 has none.
    const std::vector<int> withPresetting = {0, 1, 4, 5, 6, 8, 10, 11, 12, 13, 15, 16};
    // Index 3 selects Valves[3], and only its kind is changed.
    CurrentValveIndex = 3;
    for (int kind = 0; kind < 256; ++kind) {
        Valves[3].valveKind = static_cast<uint8_t>(kind);
        const bool expected =
            std::find(withPresetting.begin(), withPresetting.end(), kind) != withPresetting.end();
        EXPECT_EQ(ValveHasPresetting(), expected) << "kind " << kind;
    }
    // Outside the table there is no presetting, whatever the kind.
    Valves[MaxValves - 1].valveKind = 0;
    for (int32_t index : {-1, MaxValves, 65535}) {
        CurrentValveIndex = index;
        EXPECT_FALSE(ValveHasPresetting()) << index;
    }
}

TEST_F(ValveDatabaseTest, SelectBranchValveTakesTheBranchsIndex) {
    PutInTables(SmallDatabase());
    CurrentProject.branches[4].valveIndex = 4; // kind 5
    CurrentProject.branches[5].valveIndex = 3; // kind 17
    CurrentProject.branches[6].valveIndex = 60000;

    // SelectBranchValve puts the branch's index into CurrentValveIndex and returns whether that
    // valve has presetting: kind 5 has presetting, kind 17 has none.
    EXPECT_TRUE(SelectBranchValve(4));
    EXPECT_EQ(CurrentValveIndex, 4);
    EXPECT_FALSE(SelectBranchValve(5));
    EXPECT_EQ(CurrentValveIndex, 3);
    // An index past the table is still taken, but it gives no presetting and an empty name.
    EXPECT_FALSE(SelectBranchValve(6));
    EXPECT_EQ(CurrentValveIndex, 60000);
    EXPECT_EQ(CurrentValveName(), "");
}

TEST_F(ValveDatabaseTest, SelectValveFromCombos) {
    const DeviceDatabase db = SmallDatabase();
    PutInTables(db);
    CurrentValveIndex = 1;
    // A copy of the selection as it stands, to compare with after each ignored call.
    const ValveRecord before = CurrentValve;

    // No manufacturer or no type selected: nothing changes.
    for (auto [m, t] : {std::pair{-1, 0}, std::pair{-1, -1}, std::pair{2, -1}}) {
        EXPECT_EQ(SelectValveFromCombos(m, t), 0);
        EXPECT_EQ(CurrentValveIndex, 1);
        EXPECT_TRUE(SameValve(CurrentValve, before));
    }

    // Manufacturer 2's types start at record 2 (2 + 0 types before it), so its type 1 is record 3.
    // The call returns that index and copies the record into CurrentValve.
    EXPECT_EQ(SelectValveFromCombos(2, 1), 3);
    EXPECT_EQ(CurrentValveIndex, 3);
    EXPECT_TRUE(SameValve(CurrentValve, db.valves[3]));
    EXPECT_EQ(SelectValveFromCombos(0, 0), 0);
    EXPECT_EQ(CurrentValveIndex, 0);
    EXPECT_TRUE(SameValve(CurrentValve, db.valves[0]));
}

TEST_F(ValveDatabaseTest, FillValveTypesListsOneManufacturersTypes) {
    PutInTables(SmallDatabase());
    RecordingList list;
    // A leftover item shows whether the list was cleared.
    list.items = {"kept"};

    // With no manufacturer selected, the list is neither cleared nor filled.
    FillValveTypes(-1, list);
    EXPECT_EQ(list.items, QStringList({"kept"}));
    EXPECT_EQ(list.clears, 0);

    FillValveTypes(2, list);
    EXPECT_EQ(list.items, QStringList({"SX-1", "SX-2", "SX-3 long name x"}));
    // The manufacturer with no types gives an empty list, after a clear.
    FillValveTypes(1, list);
    EXPECT_TRUE(list.items.isEmpty());
    FillValveTypes(0, list);
    EXPECT_EQ(list.items, QStringList({"AQ-15", "AQ-20"}));
    // Three clears, one for each call that had a manufacturer selected.
    EXPECT_EQ(list.clears, 3);
}

} // namespace
