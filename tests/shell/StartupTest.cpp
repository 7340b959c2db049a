// The start-up sequence on the first timer tick, and "Synchronization of
// valves".
#include "data/MemoryMap.h"
#include "data/Units.h"
#include "data/ValveDatabase.h"
#include "drivers/sim/k740sim.h"
#include "lang/Lang.h"
#include "link/Fix64usb.h"
#include "shell/Main.h"
#include "tests/shell/ShellFixture.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <QTimer>

using platform::DialogAnswer;

class StartupTest : public ShellTest {
protected:
    // The name is appended straight to DataFolder(), so that folder string must already end with
    // its separator.
    QString SettingsFile() const { return DataFolder() + QStringLiteral("Valdrix.ini"); }

    // WriteOnly truncates, so the file holds exactly `text`; a failed open returns from this
    // helper only, and the calling test carries on.
    void WriteSettings(const QByteArray& text) {
        QFile file(SettingsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // What the idle window shows after start-up with a new project.
    void ExpectIdleWithNewProject(const TMainF& window) {
        EXPECT_EQ(window.windowTitle(), QStringLiteral("K740 User Software - New project"));
        EXPECT_EQ(window.StatusText(), QStringLiteral("New project"));
        EXPECT_EQ(window.PageEdit->currentWidget(), window.TabPrj);
        // The timer must be inactive after its tick, and startupsFinished must be exactly 1, so
        // the start-up sequence ran once and only once.
        EXPECT_FALSE(window.timerAfterStart->isActive());
        EXPECT_TRUE(window.IsNewProject);
        EXPECT_FALSE(window.IsModified());
        // An unmodified new project offers nothing to save: the menu entry, the action and saving
        // to the device are all expected off.
        EXPECT_FALSE(window.mSave->isEnabled());
        EXPECT_FALSE(window.actSave->isEnabled());
        EXPECT_FALSE(window.mSaveProjectToDevice->isEnabled());
        EXPECT_FALSE(window.mMoveBranchUp->isEnabled());
        EXPECT_FALSE(window.mMoveBranchDown->isEnabled());
        EXPECT_TRUE(window.mDeleteBranch->isEnabled());
        // None of the three edit states may be left pending by start-up.
        EXPECT_FALSE(window.ProjectEditPending || window.BranchEditPending ||
                     window.NewBranchPending);
        EXPECT_EQ(startupsFinished, 1);
        EXPECT_TRUE(ExitCodes().empty());
    }
};

// No device count is set, so the simulator's default is used, and the test expects the whole read
// to succeed from it.
TEST_F(StartupTest, FirstStartReadsTheValvesFromTheOneInstrument) {
    TMainF& window = CreateWindows();
    dialogs.ExpectMessage(DialogAnswer::Ok, QStringLiteral("Connect device and press Ok"),
                          QStringLiteral("Reading Valves from device"));
    // The timer's slot is called directly rather than waiting for the timer, so the whole start-up
    // runs synchronously inside this call and every queued box must come up in it.
    window.timerAfterStartTimer();

    ExpectIdleWithNewProject(window);
    EXPECT_NE(Fix64Device, nullptr);
    // The read's progress, one text per valve of the demo database.
    for (const char* text :
         {"Reading manufacturers...", "Number of manufacturers: 5", "Reading manufacturer names...",
          "Manufacturers were read", "Reading valves...", " Reading Valves from device 1/20",
          " Reading Valves from device 20/20"})
        EXPECT_TRUE(statusTexts.contains(QString::fromLatin1(text)))
            << text << "\n"
            << statusTexts.join(QLatin1Char('|')).toStdString();
    // The exact byte sizes pin down what the read writes for the demo database of five
    // manufacturers and twenty valves.
    EXPECT_EQ(QFileInfo(ManufacturersFilePath()).size(), 561);
    EXPECT_EQ(QFileInfo(ValvesFilePath()).size(), 252000);
    ASSERT_EQ(window.diaBranchManufacturer->count(), 5);
    EXPECT_EQ(window.diaBranchManufacturer->itemText(0), QStringLiteral("Aquaflow"));
    // Reading the valves writes no settings file during this start-up.
    EXPECT_FALSE(QFile::exists(SettingsFile()));

    // The database read stands for the instrument's firmware: the first open
    // from the instrument reads no valves again.
    uint8_t firmware = 0;
    // The firmware number is taken from the simulated EEPROM at its map address; a zero there
    // would make the comparison with LastFirmware prove nothing, hence ASSERT.
    k740sim_read_eeprom(DeviceMemoryMap::FirmwareNumber, &firmware, 1);
    ASSERT_NE(firmware, 0);
    EXPECT_EQ(window.LastFirmware, firmware);
    statusTexts.clear();
    // The open dialog is cancelled; what matters is that no manufacturer read ran before it,
    // because the instrument's firmware equals LastFirmware.
    dialogs.ExpectShowModal(QStringLiteral("ProjectOpenF"), [](QDialog& d) { d.reject(); });
    window.actReadProject->trigger();
    // Zero pending shows the ProjectOpenF window was the one dialog taken, with no connect prompt
    // in front of it.
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_FALSE(statusTexts.contains(QStringLiteral("Reading manufacturers...")));
}

// With no simulated device, the connect prompt is followed by the termination box, and the exit is
// recorded in ExitCodes() instead of ending the test process.
TEST_F(StartupTest, NoInstrumentShowsBothBoxesAndEndsWithMinusOne) {
    k740sim_set_devices(0);
    TMainF& window = CreateWindows();
    dialogs.ExpectMessage(DialogAnswer::Ok, QStringLiteral("Connect device and press Ok"),
                          QStringLiteral("Reading Valves from device"));
    dialogs.ExpectMessage(DialogAnswer::Ok, QStringLiteral("Application will be terminated"),
                          QStringLiteral("Error reading valves"));
    window.timerAfterStartTimer();

    ASSERT_EQ(ExitCodes().size(), 1u);
    EXPECT_EQ(ExitCodes().front(), -1);
    // Nothing after the second box ran, and nothing was written.
    EXPECT_EQ(startupsFinished, 0);
    // The title still carries an empty project name after the stop.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("K740 User Software - "));
    EXPECT_TRUE(statusTexts.filter(QStringLiteral("Reading")).isEmpty());
    // Neither the manufacturers file nor the settings file is written when nothing could be read.
    EXPECT_FALSE(QFile::exists(ManufacturersFilePath()));
    EXPECT_FALSE(QFile::exists(SettingsFile()));
}

// No dialog is queued here, so any connect prompt would be reported as an unexpected dialog.
TEST_F(StartupTest, ValveFilesAndSettingsFromAnEarlierRunAreUsedWithoutAsking) {
    WriteValveFiles();
    // Flow 12 and pressure 15 lie past both unit lists, which have 9 and 11 entries; the test
    // expects 9 and 11, one past each list's last index, and the missing Right margin comes back
    // as 25.
    WriteSettings("[Units]\nFlow=12\nPressure=15\n[Print]\nLeft=-5\nTop=500\n"
                  "[Options]\nFirmware=33\n");
    TMainF& window = CreateWindows();
    window.timerAfterStartTimer();

    ExpectIdleWithNewProject(window);
    EXPECT_TRUE(statusTexts.filter(QStringLiteral("Reading")).isEmpty());
    EXPECT_EQ(window.diaBranchManufacturer->count(), 5);
    EXPECT_EQ(window.FlowUnit, 9);
    EXPECT_EQ(window.PressUnit, 11);
    EXPECT_EQ(DisplayFlow.unit, 9);
    EXPECT_EQ(DisplayPressure.unit, 11);
    EXPECT_EQ(window.MarginLeft, -5);
    EXPECT_EQ(window.MarginTop, 500);
    EXPECT_EQ(window.MarginRight, 25);
    EXPECT_EQ(window.LastFirmware, 33);
    // The file has no language entry, and CurrentLanguage is expected to be 0.
    EXPECT_EQ(CurrentLanguage, 0);
}

// The valve read takes the database from one instrument only: with two
// attached, both the first start and Synchronization of valves say why
// nothing was read, instead of claiming that none is connected.
TEST_F(StartupTest, FirstStartWithTwoInstrumentsSaysThatOnlyOneMayBeAttached) {
    k740sim_set_devices(2);
    TMainF& window = CreateWindows();
    dialogs.ExpectMessage(DialogAnswer::Ok, QStringLiteral("Connect device and press Ok"),
                          QStringLiteral("Reading Valves from device"));
    dialogs.ExpectMessage(DialogAnswer::Ok,
                          QStringLiteral("Two or more devices are connected, only one may be!\n"
                                         "Application will be terminated"),
                          QStringLiteral("Error reading valves"));
    // The second box puts the reason in front of the termination line of the zero-device case.
    window.timerAfterStartTimer();
    ASSERT_EQ(ExitCodes().size(), 1u);
    EXPECT_EQ(ExitCodes().front(), -1);
}

// For each count other than one, synchronization stops before talking to the instrument: the
// status list holds only the reason, and the simulator saw no request.
TEST_F(StartupTest, SynchronizationSaysHowManyInstrumentsStopTheRead) {
    TMainF& window = StartIdle();
    const struct {
        uint32_t devices;
        const char* text;
    } cases[] = {
        {0, "Device is not connected!"},
        {2, "Two or more devices are connected, only one may be!"},
        {3, "Two or more devices are connected, only one may be!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.devices);
        // The reset keeps the device count and request counter of the previous case from carrying
        // over; the one after the loop leaves a default simulator for later code.
        k740sim_reset();
        k740sim_set_devices(c.devices);
        statusTexts.clear();
        // No caption is given, so only the text of the box is checked.
        dialogs.ExpectMessage(DialogAnswer::Ok,
                              QStringLiteral("Please connect device and switch on. Press Ok."));
        window.mSynchronizationofvalves->trigger();
        EXPECT_EQ(statusTexts, QStringList{QString::fromLatin1(c.text)});
        EXPECT_EQ(k740sim_request_count(), 0u);
    }
    k740sim_reset();
}

TEST_F(StartupTest, SynchronizationWithoutInstrumentSaysSoAndKeepsTheFiles) {
    TMainF& window = StartIdle();
    QFile valves(ValvesFilePath());
    ASSERT_TRUE(valves.open(QIODevice::ReadOnly));
    // The bytes are kept so that the failed synchronization can be shown to leave the valves file
    // unchanged byte for byte.
    const QByteArray before = valves.readAll();
    valves.close();

    k740sim_set_devices(0);
    dialogs.ExpectMessage(DialogAnswer::Ok,
                          QStringLiteral("Please connect device and switch on. Press Ok."),
                          QStringLiteral("Synchronization of valves"));
    window.mSynchronizationofvalves->trigger();

    EXPECT_EQ(statusTexts, QStringList{QStringLiteral("Device is not connected!")});
    ASSERT_TRUE(valves.open(QIODevice::ReadOnly));
    EXPECT_EQ(valves.readAll(), before);
    // The manufacturer list stays filled from the files read at start-up.
    EXPECT_EQ(window.diaBranchManufacturer->count(), 5);
}

// "Done" only when the read succeeded: a failure stays the last word.
TEST_F(StartupTest, SynchronizationEndsWithTheFailureWhenNothingWasRead) {
    TMainF& window = StartIdle();
    for (const uint32_t devices : {2u, 1u}) {
        SCOPED_TRACE(devices);
        k740sim_reset();
        k740sim_set_devices(devices);
        // With one device the read does start, but a bad-CRC fault is injected, so the two cases
        // fail at different points: before the read and during it.
        if (devices == 1)
            k740sim_set_fault(K740SIM_FAULT_BAD_CRC, 0);
        statusTexts.clear();
        dialogs.ExpectMessage(DialogAnswer::Ok,
                              QStringLiteral("Please connect device and switch on. Press Ok."));
        window.mSynchronizationofvalves->trigger();
        ASSERT_FALSE(statusTexts.isEmpty());
        EXPECT_EQ(window.LastFirmware, 0) << "no number is stored for a failed read";
        EXPECT_NE(statusTexts.last(), QStringLiteral("Done"));
        // Every failure text ends with '!', so the last status being one of them shows no later
        // text such as Done followed it.
        EXPECT_TRUE(statusTexts.last().endsWith(QLatin1Char('!')))
            << statusTexts.last().toStdString();
    }
    k740sim_reset();
}

TEST_F(StartupTest, SynchronizationWithTheInstrumentReadsTheValvesAgain) {
    TMainF& window = StartIdle();
    // A stale number of 17 stands for an earlier instrument; the test expects it to be replaced by
    // the 42 written below.
    window.LastFirmware = 17;
    // With the file removed, its existence afterwards proves that this synchronization wrote it.
    QFile::remove(ValvesFilePath());
    // Another instrument, of another firmware.
    const uint8_t firmware = 42;
    k740sim_write_eeprom(DeviceMemoryMap::FirmwareNumber, &firmware, 1);
    dialogs.ExpectMessage(DialogAnswer::Ok,
                          QStringLiteral("Please connect device and switch on. Press Ok."));
    window.mSynchronizationofvalves->trigger();

    EXPECT_TRUE(statusTexts.contains(QStringLiteral("Manufacturers were read")));
    EXPECT_EQ(statusTexts.last(), QStringLiteral("Done"));
    EXPECT_TRUE(QFile::exists(ValvesFilePath()));
    // The number read with the database is the one seen last, so that an
    // instrument of the old firmware makes the next check read again.
    EXPECT_EQ(window.LastFirmware, 42);
}
