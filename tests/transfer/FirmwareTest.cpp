// The firmware number, the firmware check with the valve read it starts, and
// the USB test, against the simulated instrument.
#include "transfer/Firmware.h"

#include "data/ValveDatabase.h"
#include "link/Connection.h"
#include "tests/support/TestSupport.h"
#include "tests/transfer/PrintText.h"
#include "tests/transfer/SimInstrument.h"
#include "tests/transfer/TransferFixture.h"

#include <gtest/gtest.h>

namespace {

// The members give each test its own user data folder, pauses that take no time, a device and a
// recorded status. SetUp and TearDown reset the simulator, and TearDown also zeroes the global
// valve tables that a valve read may fill.
class FirmwareTest : public ::testing::Test {
protected:
    void SetUp() override {
        k740sim_reset();
        ResetTransferState();
    }
    void TearDown() override {
        k740sim_reset();
        std::memset(&Manufacturers, 0, sizeof Manufacturers);
        std::memset(ManufacturerNames, 0, sizeof ManufacturerNames);
        std::memset(Valves, 0, sizeof Valves);
    }

    // Puts a single byte at the firmware number's address in the simulated memory.
    static void PutFirmware(uint8_t number) {
        sim::PutEeprom(DeviceMemoryMap::FirmwareNumber, &number, 1);
    }

    TemporaryUserData userData;
    RecordedPauses pauses;
    TFix64 device;
    RecordingStatus status;
};

// Checks that the simulator holds no open handle and counted no bad close after the call.
void ExpectClosedOnce() {
    EXPECT_EQ(k740sim_open_handles(), 0u);
    EXPECT_EQ(k740sim_bad_close_count(), 0u);
}

TEST_F(FirmwareTest, ReadsTheNumberWithOneSingleByteRead) {
    PutFirmware(23);

    EXPECT_EQ(ReadFirmwareNumber(device, status), std::optional<uint8_t>(23));

    // The status is first cleared, then set to the read message; a successful read adds nothing
    // more.
    EXPECT_EQ(status.texts, QStringList({QString(), QStringLiteral("Read firmware number...")}));
    const auto requests = sim::Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].command, CmdReadEeprom);
    EXPECT_EQ(requests[0].length, 1);
    // Address 2 is where PutFirmware put the byte, so the read takes exactly that one byte.
    EXPECT_EQ(requests[0].address, 2u);
    EXPECT_EQ(k740sim_close_count(), 2u);
    ExpectClosedOnce();
}

TEST_F(FirmwareTest, NumberZeroIsReadAsANumber) {
    // Zero is a valid number: the optional holds 0, not nullopt.
    PutFirmware(0);
    EXPECT_EQ(ReadFirmwareNumber(device, status), std::optional<uint8_t>(0));
}

TEST_F(FirmwareTest, FailedReadGivesNoNumberAndTheDeviceError) {
    struct Case {
        const char* what;
        uint32_t devices;
        int fault;
        const char* text;
    };
    // With no instrument counted the text is "not connected"; each fault with one instrument gives
    // "not responding".
    const Case cases[] = {
        {"no instrument", 0, K740SIM_FAULT_NONE, "Device is not connected!"},
        {"silent", 1, K740SIM_FAULT_SILENT, "Device is not responding!"},
        {"bad CRC", 1, K740SIM_FAULT_BAD_CRC, "Device is not responding!"},
        {"wrong command", 1, K740SIM_FAULT_BAD_COMMAND, "Device is not responding!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        k740sim_reset();
        k740sim_set_devices(c.devices);
        k740sim_set_fault(c.fault, 0);
        status.texts.clear();

        EXPECT_EQ(ReadFirmwareNumber(device, status), std::nullopt);
        EXPECT_EQ(status.StatusText(), QString::fromLatin1(c.text));
        ExpectClosedOnce();
    }
}

TEST_F(FirmwareTest, CheckStoresTheNumberOnlyWhenTheValveReadSucceeded) {
    struct Case {
        const char* what;
        int32_t last;
        uint8_t instrument;
        uint32_t devices;
        bool readSucceeds;
        int expectedReads;
        int32_t expectedLast;
    };
    // Here last is the number stored so far and instrument is what the simulator reports. For
    // example, in "new number, read failed", 12 against 17 starts one read, which returns false,
    // so last stays 12. In "no number yet, instrument 0", 0 equals 0 and no read starts.
    const Case cases[] = {
        {"same number", 17, 17, 1, true, 0, 17},
        {"new number, read done", 12, 17, 1, true, 1, 17},
        {"new number, read failed", 12, 17, 1, false, 1, 12},
        {"first check, read failed", 0, 17, 1, false, 1, 0},
        {"firmware read failed", 12, 17, 0, true, 0, 12},
        {"instrument reports 0, read done", 12, 0, 1, true, 1, 0},
        {"instrument reports 0, read failed", 12, 0, 1, false, 1, 12},
        {"no number yet, instrument 0", 0, 0, 1, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        k740sim_reset();
        PutFirmware(c.instrument);
        k740sim_set_devices(c.devices);
        // A local copy, because CheckFirmware updates the number through its reference.
        int32_t last = c.last;
        int reads = 0;

        CheckFirmware(device, status, last, [&] {
            ++reads;
            return c.readSucceeds;
        });

        EXPECT_EQ(reads, c.expectedReads);
        EXPECT_EQ(last, c.expectedLast);
        ExpectClosedOnce();
    }
}

TEST_F(FirmwareTest, RefusedValveReadWithTwoInstrumentsIsTriedAgainNextTime) {
    // The valve read does nothing unless exactly one instrument is counted:
    // the number must not be taken as seen then.
    int32_t last = 5;
    // The real valve read; its taken flag tells CheckFirmware whether the read actually ran.
    const auto readValves = [&] { return ReadValveDatabase(device, status, nullptr).taken; };
    k740sim_set_devices(2);
    CheckFirmware(device, status, last, readValves);
    EXPECT_EQ(last, 5);
    EXPECT_FALSE(QFile::exists(ValvesFilePath()));

    k740sim_set_devices(1);
    CheckFirmware(device, status, last, readValves);
    // 17 is the number the reset simulator reports, as the late-reply test below also expects.
    EXPECT_EQ(last, 17);
    EXPECT_TRUE(QFile::exists(ValvesFilePath()));
    EXPECT_GT(ManufacturerCount(), 0);
    ExpectClosedOnce();
}

// A reply of an earlier command comes late, by 1 s to 10 s: the checks after
// it read the instrument's own number or fail, so the number seen stays and
// no valve read starts for a shifted one. Whatever read the late reply meets
// (a check's own, a marker's, the close's), none takes it for the number.
TEST_F(FirmwareTest, CheckAfterALateReplyKeepsTheNumber) {
    struct Case {
        const char* what;
        uint32_t lateRequest; // of the connection below: firmware 1, block 2-3
    };
    const Case cases[] = {
        {"the firmware read", 1}, {"the block's first chunk", 2}, {"the block's second chunk", 3}};
    // Four fixed delays plus every 25 ms from 1000 to 4000 ms (121 more), so 125 delays, each
    // tried against the three cases.
    std::vector<uint32_t> delays = {1300u, 1450u, 2500u, 10000u};
    for (uint32_t ms = 1000; ms <= 4000; ms += 25)
        delays.push_back(ms);
    for (const uint32_t lateMs : delays) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(lateMs) + " ms late");
            k740sim_reset();
            k740sim_set_virtual_clock(1);
            k740sim_set_late_reply(c.lateRequest, lateMs);
            // The connection makes requests 1 to 3: the one-byte firmware read, then the 100-byte
            // block in two chunks. The chosen one answers late, into a later check.
            RunConnection(device, status, [](TFix64& link, uint32_t) {
                uint8_t number = 0;
                uint8_t block[100];
                link.ReadEepromBlock(DeviceMemoryMap::FirmwareNumber, &number, 1);
                link.ReadEeprom(0x100, block, sizeof block);
            });
            int32_t last = 17;
            int reads = 0;
            // Each check is given a valve read that would succeed, so any shifted number would be
            // counted in reads; it must stay 0.
            for (int check = 0; check < 6; ++check) {
                CheckFirmware(device, status, last, [&] {
                    ++reads;
                    return true;
                });
            }
            EXPECT_EQ(reads, 0);
            EXPECT_EQ(last, 17);
            // The link is in step again: the number is read.
            EXPECT_EQ(ReadFirmwareNumber(device, status), 17);
            ExpectClosedOnce();
        }
    }
}

TEST_F(FirmwareTest, UsbTestReportsWhetherTheInstrumentAnswers) {
    struct Case {
        uint32_t devices;
        int fault;
        const char* text;
    };
    // Two instruments still count as connected here, unlike the valve read, which refuses to run
    // with two.
    const Case cases[] = {
        {1, K740SIM_FAULT_NONE, "Device is connected to USB interface"},
        {0, K740SIM_FAULT_NONE, "Device is not connected!"},
        {1, K740SIM_FAULT_SILENT, "Device is not responding!"},
        {2, K740SIM_FAULT_NONE, "Device is connected to USB interface"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        k740sim_reset();
        k740sim_set_devices(c.devices);
        k740sim_set_fault(c.fault, 0);
        status.texts.clear();

        TestUsb(device, status);

        // Three texts in order: the cleared status, "Sending...", then the outcome.
        EXPECT_EQ(status.texts, QStringList({QString(), QStringLiteral("Sending..."),
                                             QString::fromLatin1(c.text)}));
        ExpectClosedOnce();
    }
}

} // namespace
