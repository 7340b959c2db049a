// The real driver, loaded by the link as the program loads it, talking
// through libusb to instruments on an emulated USB bus whose frames the
// simulated instrument's own frame handler answers: counting, both pipes,
// the memory commands, the faults of the simulated library, time-outs and an
// unplug in the middle of a transfer, each with the connection's status text
// and nothing left open.
#include "link/Connection.h"
#include "tests/drivers/EmulatedUsb.h"
#include "tests/support/TestSupport.h"

#include "drivers/sim/k740sim.h"

#include <gtest/gtest.h>

#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The test bed's folder goes when the program ends.
class EmulatedBusCleanup : public ::testing::Environment {
public:
    void TearDown() override { EmulatedBus::Shutdown(); }
};
const auto* const cleanup = ::testing::AddGlobalTestEnvironment(new EmulatedBusCleanup);

UsbRequest RequestOf(const UsbFrame& frame) {
    UsbRequest request;
    std::memcpy(request.data(), frame.bytes, 64);
    return request;
}

class UsbEmulatedTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string whyNot;
        bus = EmulatedBus::Get(whyNot);
        if (!bus)
            GTEST_SKIP() << "No emulated USB bus: " << whyNot;
        bus->ResetMemory();
    }
    void TearDown() override {
        if (bus)
            bus->UnplugAll();
    }

    // One connection as every instrument operation runs it. `error` gets the
    // message of the failure that ended the work, if any.
    bool Connect(const std::function<void(TFix64&)>& work) {
        status.texts.clear();
        error.clear();
        counted = 0xFFFFFFFF;
        return RunConnection(device, status, [&](TFix64& link, uint32_t count) {
            counted = count;
            try {
                work(link);
            } catch (const Fix64Error& failure) {
                error = failure.what();
                throw;
            }
        });
    }

    // After a connection the link holds no pipe and the instrument has no
    // open node and no claimed interface.
    void ExpectNothingOpen(EmulatedInstrument* instrument) {
        for (int i = 0; i < TFix64::MaxInstances; ++i) {
            EXPECT_EQ(device.inPipes[i], nullptr) << "read pipe " << i;
            EXPECT_EQ(device.outPipes[i], nullptr) << "write pipe " << i;
        }
        EXPECT_TRUE(bus->WaitUntilClosed(instrument))
            << bus->OpenClients(instrument) << " nodes still open";
        EXPECT_FALSE(bus->Claimed(instrument));
    }

    EmulatedBus* bus = nullptr;
    RecordedPauses pauses;
    TFix64 device;
    RecordingStatus status;
    std::string error;
    uint32_t counted = 0;
};

TEST_F(UsbEmulatedTest, CountsOnlyInstrumentsOfTheSelector) {
    struct Case {
        const char* what;
        std::vector<uint16_t> products;
        uint32_t count;
        const char* status; // "" for none
    };
    const Case cases[] = {
        {"nothing plugged", {}, 0, "Device is not connected!"},
        {"one instrument", {0x000C}, 1, ""},
        {"another product id", {0x000B}, 0, "Device is not connected!"},
        {"another product beside the instrument", {0x000B, 0x000C}, 1, ""},
        {"two instruments", {0x000C, 0x000C}, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<EmulatedInstrument*> plugged;
        for (const uint16_t product : c.products)
            plugged.push_back(bus->Plug(product));
        for (EmulatedInstrument* instrument : plugged)
            ASSERT_NE(instrument, nullptr);

        const bool done = Connect([](TFix64& link) { link.Ping(); });

        EXPECT_EQ(counted, c.count);
        EXPECT_EQ(done, c.count > 0);
        EXPECT_EQ(status.texts, *c.status ? QStringList{c.status} : QStringList{});
        EXPECT_EQ(error, c.count > 0 ? "" : "Device not reply");
        // The ping went to exactly one instrument of the selector, none to
        // any other device.
        size_t pinged = 0;
        for (size_t i = 0; i < plugged.size(); ++i) {
            const size_t requests = bus->Requests(plugged[i]).size();
            if (c.products[i] != 0x000C) {
                EXPECT_EQ(requests, 0u) << "device " << i;
            }
            pinged += requests;
            ExpectNothingOpen(plugged[i]);
        }
        EXPECT_EQ(pinged, c.count > 0 ? 1u : 0u);
        bus->UnplugAll();
    }
}

TEST_F(UsbEmulatedTest, PingOverBothPipesOfEitherEndpointType) {
    struct Case {
        const char* what;
        EmulatedBus::Endpoints endpoints;
        uint8_t transferType;
    };
    const Case cases[] = {
        {"bulk endpoints", EmulatedBus::Endpoints::Bulk, USBDEVFS_URB_TYPE_BULK},
        {"interrupt endpoints", EmulatedBus::Endpoints::Interrupt, USBDEVFS_URB_TYPE_INTERRUPT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EmulatedInstrument* instrument = bus->Plug(0x000C, c.endpoints);
        ASSERT_NE(instrument, nullptr);
        bool pipesOpen = false;
        bool claimed = false;
        const bool done = Connect([&](TFix64& link) {
            pipesOpen = link.inPipes[0] != nullptr && link.outPipes[0] != nullptr &&
                        link.inPipe != link.outPipe;
            claimed = bus->Claimed(instrument);
            link.Ping();
        });
        EXPECT_TRUE(done) << error;
        EXPECT_TRUE(pipesOpen);
        EXPECT_TRUE(claimed);
        EXPECT_TRUE(status.texts.isEmpty());

        const std::vector<UsbRequest> requests = bus->Requests(instrument);
        ASSERT_EQ(requests.size(), 1u);
        UsbRequest presence{};
        presence[0] = 0xA5;
        presence[1] = 0xFF;
        presence[2] = 0xFE;
        presence[3] = 0x04;
        presence[63] = 0x56;
        EXPECT_EQ(requests[0], presence);
        // The reply reached the link whole: the instrument's echo with its CRC.
        EXPECT_EQ(device.rx[3], CmdPing);
        EXPECT_EQ(device.rx[63], TFix64::FrameCrc(device.rx));
        // Every transfer, the drain at the close included, used the
        // endpoints' own type.
        for (const uint8_t type : bus->TransferTypes(instrument))
            EXPECT_EQ(type, c.transferType);
        ExpectNothingOpen(instrument);
        bus->UnplugAll();
    }
}

TEST_F(UsbEmulatedTest, InterfaceHeldElsewhereOpensNothing) {
    EmulatedInstrument* instrument = bus->Plug();
    ASSERT_NE(instrument, nullptr);
    bus->SetBusy(instrument, true);
    EXPECT_FALSE(Connect([](TFix64& link) { link.Ping(); }));
    EXPECT_EQ(counted, 1u);
    EXPECT_EQ(error, "Device not reply");
    EXPECT_EQ(status.texts, QStringList{"Device is not responding!"});
    EXPECT_TRUE(bus->Requests(instrument).empty());
    ExpectNothingOpen(instrument);

    // Once the other program lets go, the instrument answers.
    bus->SetBusy(instrument, false);
    EXPECT_TRUE(Connect([](TFix64& link) { link.Ping(); })) << error;
    ExpectNothingOpen(instrument);
}

TEST_F(UsbEmulatedTest, EepromWriteAndReadOfSeveralChunks) {
    EmulatedInstrument* instrument = bus->Plug();
    ASSERT_NE(instrument, nullptr);
    std::vector<uint8_t> written(130);
    for (size_t i = 0; i < written.size(); ++i)
        written[i] = static_cast<uint8_t>(0x30 + i * 7);
    std::vector<uint8_t> back(written.size());
    uint8_t firmware = 0;

    const bool done = Connect([&](TFix64& link) {
        link.ReadEepromBlock(2, &firmware, 1);
        link.WriteEeprom(0x3000, written.data(), static_cast<uint16_t>(written.size()));
        link.ReadEeprom(0x3000, back.data(), static_cast<uint16_t>(back.size()));
    });
    EXPECT_TRUE(done) << error;
    EXPECT_TRUE(status.texts.isEmpty());
    EXPECT_EQ(firmware, 17);
    EXPECT_EQ(back, written);
    std::vector<uint8_t> stored(written.size());
    bus->ReadEeprom(0x3000, stored.data(), static_cast<uint32_t>(stored.size()));
    EXPECT_EQ(stored, written);

    // One firmware read, then three chunks of 52, 52 and 26 bytes each way,
    // exactly as the link built them.
    const std::vector<UsbRequest> requests = bus->Requests(instrument);
    ASSERT_EQ(requests.size(), 7u);
    const uint8_t lengths[] = {1, 52, 52, 26, 52, 52, 26};
    const uint8_t commands[] = {CmdReadEeprom, CmdWriteEeprom, CmdWriteEeprom, CmdWriteEeprom,
                                CmdReadEeprom, CmdReadEeprom,  CmdReadEeprom};
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i][3], commands[i]) << "request " << i;
        EXPECT_EQ(requests[i][4], lengths[i]) << "request " << i;
    }
    EXPECT_EQ(requests.back(), RequestOf(device.tx));
    ExpectNothingOpen(instrument);
}

TEST_F(UsbEmulatedTest, DataMemoryRead) {
    EmulatedInstrument* instrument = bus->Plug();
    ASSERT_NE(instrument, nullptr);
    constexpr uint32_t Address = 0x158600; // the manufacturer table
    std::vector<uint8_t> read(126);
    const bool done = Connect([&](TFix64& link) {
        link.ReadData(Address, read.data(), static_cast<uint16_t>(read.size()));
    });
    EXPECT_TRUE(done) << error;
    std::vector<uint8_t> expected(read.size());
    bus->ReadData(Address, expected.data(), static_cast<uint32_t>(expected.size()));
    EXPECT_EQ(read, expected);
    EXPECT_EQ(read[0], 5);
    EXPECT_EQ(bus->Requests(instrument).size(), 3u);
    ExpectNothingOpen(instrument);
}

// The faults of the simulated library, now behind libusb and the real driver.
// One instrument stays plugged throughout, so every case also shows that the
// driver recovers from the failure before it.
TEST_F(UsbEmulatedTest, FaultsBecomeTheStatusText) {
    EmulatedInstrument* instrument = bus->Plug();
    ASSERT_NE(instrument, nullptr);
    struct Case {
        const char* what;
        int fault;
        uint32_t arg;
        const char* error; // "" when the work completes
        int pings;         // pings of the three that passed
    };
    const Case cases[] = {
        {"no fault", K740SIM_FAULT_NONE, 0, "", 3},
        {"silent", K740SIM_FAULT_SILENT, 0, "Device not reply", 0},
        {"wrong CRC", K740SIM_FAULT_BAD_CRC, 0, "Error CRC", 0},
        {"wrong command number", K740SIM_FAULT_BAD_COMMAND, 0, "Error command number", 0},
        {"fails at once", K740SIM_FAULT_FAIL_AFTER, 0, "Device not reply", 0},
        {"fails after two frames", K740SIM_FAULT_FAIL_AFTER, 2, "Device not reply", 2},
        {"short delay", K740SIM_FAULT_DELAY, 20, "", 3},
        {"reply later than the time-out", K740SIM_FAULT_DELAY, 400, "Device not reply", 0},
        {"fault cleared again", K740SIM_FAULT_NONE, 0, "", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case counts its own frames from a link in step, but the last:
        // after the late replies, the link gets back in step by itself.
        if (&c != &cases[std::size(cases) - 1])
            device.ForgetOwedReplies();
        bus->SetFault(instrument, c.fault, c.arg);
        int pings = 0;
        const bool done = Connect([&](TFix64& link) {
            for (; pings < 3; ++pings)
                link.Ping();
        });
        EXPECT_EQ(done, *c.error == 0);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(counted, 1u);
        EXPECT_EQ(status.texts,
                  *c.error ? QStringList{"Device is not responding!"} : QStringList{});
        EXPECT_EQ(pings, c.pings);
        ExpectNothingOpen(instrument);
    }
}

// A packet that arrives after the driver's read gave up on it stays at the
// instrument's endpoint, with the replies after it behind it, until it is
// read, however late it comes and whatever pipes are opened meanwhile: the
// link gets back in step before its next request, so no read gets the bytes
// of the one before.
TEST_F(UsbEmulatedTest, LatePacketIsNeverTakenForTheNextReply) {
    EmulatedInstrument* instrument = bus->Plug();
    ASSERT_NE(instrument, nullptr);
    struct Case {
        const char* what;
        uint32_t lateRequest;
        uint32_t lateMs;
        bool sameConnection;
    };
    const Case cases[] = {
        {"firmware read late, block read on the next connection", 1, 1500, false},
        {"firmware read late, block read on the same pipes", 1, 2500, true},
        {"second chunk of the block late, block read again next time", 3, 2500, false},
    };
    std::vector<uint8_t> expected(100);
    bus->ReadEeprom(0x100, expected.data(), 100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bus->SetLateReply(instrument, c.lateRequest, c.lateMs);
        std::vector<uint8_t> block(100);
        uint8_t firmware = 0;
        std::string firstFailure;
        const bool done = Connect([&](TFix64& link) {
            try {
                link.ReadEepromBlock(2, &firmware, 1);
            } catch (const Fix64Error& failure) {
                if (!c.sameConnection)
                    throw;
                firstFailure = failure.what();
            }
            link.ReadEeprom(0x100, block.data(), 100);
        });
        if (c.sameConnection) {
            EXPECT_TRUE(done) << error;
            EXPECT_EQ(firstFailure, "Device not reply");
            EXPECT_EQ(block, expected);
        } else {
            EXPECT_FALSE(done);
            EXPECT_EQ(error, "Device not reply");
            EXPECT_EQ(status.texts, QStringList{"Device is not responding!"});
            EXPECT_TRUE(Connect([&](TFix64& link) {
                link.ReadEeprom(0x100, block.data(), 100);
                link.ReadEepromBlock(2, &firmware, 1);
            })) << error;
            EXPECT_EQ(block, expected);
            EXPECT_EQ(firmware, 17);
        }
        ExpectNothingOpen(instrument);
    }
}

// An instrument whose unread replies fill its buffer takes no request: the
// driver's write waits out its time-out and fails, and no reply is lost; the
// link reads them, drops the owed ones and talks again.
TEST_F(UsbEmulatedTest, FullInstrumentRefusesARequestAndLosesNoReply) {
    EmulatedInstrument* instrument = bus->Plug();
    ASSERT_NE(instrument, nullptr);
    bus->SetLateReply(instrument, 1, 800);
    std::vector<bool> taken;
    uint8_t firmware = 0;
    EXPECT_TRUE(Connect([&](TFix64& link) {
        for (uint8_t n = 1; n <= 5; ++n) {
            link.tx = UsbFrame{};
            link.tx[0] = FrameStart;
            link.tx[1] = MasterAddress;
            link.tx[2] = AnySlave;
            link.tx[3] = CmdReadEeprom;
            link.tx[4] = n;
            link.tx[7] = 2;
            link.tx[63] = TFix64::FrameCrc(link.tx);
            taken.push_back(link.WriteFrame());
        }
        link.timeoutMs = 1000; // the first reply is late
        for (uint8_t n = 1; n <= 4; ++n) {
            ASSERT_TRUE(link.ReadFrame());
            EXPECT_EQ(link.rx[4], n) << "reply " << int(n);
        }
        link.timeoutMs = FrameTimeoutMs;
        EXPECT_FALSE(link.ReadFrame());
        link.ReadEepromBlock(2, &firmware, 1);
    })) << error;
    EXPECT_EQ(taken, (std::vector<bool>{true, true, true, true, false}));
    EXPECT_EQ(firmware, 17);
    ExpectNothingOpen(instrument);
}

TEST_F(UsbEmulatedTest, UnplugInTheMiddleOfATransfer) {
    EmulatedInstrument* instrument = bus->Plug();
    ASSERT_NE(instrument, nullptr);
    bus->UnplugDuringReply(instrument, 2); // while the second reply is read
    std::vector<uint8_t> read(200);
    const bool done = Connect([&](TFix64& link) {
        link.ReadData(0x158600, read.data(), static_cast<uint16_t>(read.size()));
    });
    EXPECT_FALSE(done);
    EXPECT_EQ(error, "Device not reply");
    EXPECT_EQ(counted, 1u);
    EXPECT_EQ(status.texts, QStringList{"Device is not responding!"});
    EXPECT_FALSE(bus->Attached(instrument));
    EXPECT_EQ(bus->Requests(instrument).size(), 2u);
    // The first chunk had arrived before the instrument went.
    std::vector<uint8_t> first(52);
    bus->ReadData(0x158600, first.data(), 52);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), read.begin()));
    ExpectNothingOpen(instrument);

    // The next connection finds no instrument...
    EXPECT_FALSE(Connect([](TFix64& link) { link.Ping(); }));
    EXPECT_EQ(counted, 0u);
    EXPECT_EQ(status.texts, QStringList{"Device is not connected!"});

    // ...and one plugged in again works at once.
    EmulatedInstrument* again = bus->Plug();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(Connect([](TFix64& link) { link.Ping(); })) << error;
    EXPECT_TRUE(status.texts.isEmpty());
    ExpectNothingOpen(again);
}

} // namespace
