// The connection pattern: set-up, the status texts of a failed work, the
// single-instrument variant, and pipes closed exactly once.
#include "link/Connection.h"
#include "tests/link/FakeDriver.h"
#include "tests/link/LinkFixture.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QObject>

#include <gtest/gtest.h>

#include <new>

namespace {

class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override { k740sim_reset(); }

    // Runs a connection whose work is one presence test.
    bool PingConnection() {
        return RunConnection(device, status, [this](TFix64& link, uint32_t count) {
            ++works;
            counted = count;
            link.Ping();
        });
    }

    RecordedPauses pauses;
    TFix64 device;
    RecordingStatus status;
    int works = 0;
    uint32_t counted = 0xFFFFFFFF;
};

// Each case resets the instrument and the fixture's records, so the open and close counts below
// belong to that case alone. The work runs whatever the device count, and the text is chosen by
// the count first: with two devices and a silent fault the text is the two-devices one, not "not
// responding". With one device, every fault gives the same text.
TEST_F(ConnectionTest, StatusTextDependsOnlyOnTheCount) {
    struct Case {
        uint32_t devices;
        int fault;
        const char* status; // "" for none
    };
    const Case cases[] = {
        {1, K740SIM_FAULT_NONE, ""},
        {0, K740SIM_FAULT_NONE, "Device is not connected!"},
        {1, K740SIM_FAULT_BAD_CRC, "Device is not responding!"},
        {1, K740SIM_FAULT_BAD_COMMAND, "Device is not responding!"},
        {1, K740SIM_FAULT_SILENT, "Device is not responding!"},
        {2, K740SIM_FAULT_SILENT, "Two or more devices are connected, only one may be!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.devices << " devices, fault " << c.fault);
        k740sim_reset();
        k740sim_set_devices(c.devices);
        k740sim_set_fault(c.fault, 0);
        status.texts.clear();
        works = 0;

        const bool done = PingConnection();

        // Only a case whose expected text is empty is expected to succeed.
        EXPECT_EQ(done, *c.status == 0);
        // Even with no device counted, the work runs exactly once.
        EXPECT_EQ(works, 1);
        // counted starts at 0xFFFFFFFF, which no case sets as a device count, so this check fails
        // if the work never stored its count.
        EXPECT_EQ(counted, c.devices);
        const QStringList expected =
            *c.status ? QStringList{QString::fromLatin1(c.status)} : QStringList{};
        // At most one text is recorded per failed connection, and none on success.
        EXPECT_EQ(status.texts, expected);
        // Closed once, whatever happened, and nothing closed that was not open.
        EXPECT_EQ(k740sim_open_handles(), 0u);
        // Every open is matched by one close, including for a failed ping.
        EXPECT_EQ(k740sim_close_count(), k740sim_open_count());
        EXPECT_EQ(k740sim_bad_close_count(), 0u);
    }
}

// While the work runs, both pipes of the link are open and the link already has AnySlave as its
// slave address and a 250 ms time-out. Afterwards the link has made exactly two opens and two
// closes.
TEST_F(ConnectionTest, WorkSeesTheLinkSetUp) {
    const bool done = RunConnection(device, status, [](TFix64& link, uint32_t) {
        EXPECT_EQ(link.slaveAddress, AnySlave);
        EXPECT_EQ(link.timeoutMs, 250);
        EXPECT_EQ(k740sim_open_handles(), 2u);
    });
    EXPECT_TRUE(done);
    EXPECT_EQ(k740sim_open_count(), 2u);
    EXPECT_EQ(k740sim_close_count(), 2u);
}

// Even an exception that is not a link error is caught. It gives the same text as a failed ping,
// and both pipes are still closed.
TEST_F(ConnectionTest, AnyExceptionOfTheWorkBecomesTheStatusText) {
    const bool done =
        RunConnection(device, status, [](TFix64&, uint32_t) { throw std::bad_alloc(); });
    EXPECT_FALSE(done);
    EXPECT_EQ(status.texts, QStringList{QStringLiteral("Device is not responding!")});
    EXPECT_EQ(k740sim_close_count(), 2u);
}

// With two instruments, the work still gets the count 2. The link's inPipe and outPipe are
// instance 0's, and every other instance slot stays null.
TEST_F(ConnectionTest, TwoInstrumentsWorkTalksToInstanceZero) {
    k740sim_set_devices(2);
    const bool done = RunConnection(device, status, [](TFix64& link, uint32_t count) {
        EXPECT_EQ(count, 2u);
        // ASSERT_NE returns from the lambda only, so the checks after it are skipped if instance 0
        // has no pipe.
        ASSERT_NE(link.inPipes[0], nullptr);
        EXPECT_EQ(link.inPipe, link.inPipes[0]);
        EXPECT_EQ(link.outPipe, link.outPipes[0]);
        for (int i = 1; i < TFix64::MaxInstances; ++i) {
            EXPECT_EQ(link.inPipes[i], nullptr) << i;
            EXPECT_EQ(link.outPipes[i], nullptr) << i;
        }
        link.Ping();
    });
    EXPECT_TRUE(done);
    EXPECT_TRUE(status.texts.isEmpty());
    EXPECT_EQ(k740sim_open_handles(), 0u);
}

TEST_F(ConnectionTest, SingleInstrumentVariantWorksOnlyWithOneInstrument) {
    // With none it says nothing (its caller does); with more it tells why
    // nothing was read.
    const QString twoDevices =
        QStringLiteral("Two or more devices are connected, only one may be!");
    // For none, two or three devices, the work never runs and no request reaches the instrument.
    // No pipe is left open, and the count is still reported through the pointer.
    for (uint32_t devices : {0u, 2u, 3u}) {
        k740sim_reset();
        k740sim_set_devices(devices);
        works = 0;
        status.texts.clear();
        uint32_t counted = 99;
        const bool done = RunSingleInstrumentConnection(
            device, status, [this](TFix64&, uint32_t) { ++works; }, &counted);
        EXPECT_FALSE(done) << devices;
        EXPECT_EQ(works, 0) << devices;
        EXPECT_EQ(counted, devices);
        EXPECT_EQ(status.texts, devices == 0 ? QStringList() : QStringList{twoDevices}) << devices;
        EXPECT_EQ(k740sim_request_count(), 0u) << devices;
        EXPECT_EQ(k740sim_open_handles(), 0u) << devices;
        EXPECT_EQ(k740sim_bad_close_count(), 0u) << devices;
    }

    k740sim_reset();
    status.texts.clear();
    // The count pointer may be left out, and with exactly one instrument the work runs with count
    // 1.
    EXPECT_TRUE(RunSingleInstrumentConnection(device, status, [this](TFix64& link, uint32_t count) {
        ++works;
        EXPECT_EQ(count, 1u);
        link.Ping();
    }));
    EXPECT_EQ(works, 1);

    // With one instrument its failures report like any other connection's.
    k740sim_set_fault(K740SIM_FAULT_BAD_CRC, 0);
    EXPECT_FALSE(
        RunSingleInstrumentConnection(device, status, [](TFix64& link, uint32_t) { link.Ping(); }));
    EXPECT_EQ(status.texts, QStringList{QStringLiteral("Device is not responding!")});
}

// Five good connections make ten closes, two each. A connection that then counts no device closes
// nothing more: the count stays at 10, with no bad close, and every pipe slot is null. The earlier
// handles are not closed a second time.
TEST_F(ConnectionTest, FailedOpenAfterManyConnectionsClosesNothingTwice) {
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(PingConnection());
    EXPECT_EQ(k740sim_close_count(), 10u);

    k740sim_set_devices(0);
    EXPECT_FALSE(PingConnection());

    EXPECT_EQ(status.texts, QStringList{QStringLiteral("Device is not connected!")});
    EXPECT_EQ(k740sim_close_count(), 10u);
    EXPECT_EQ(k740sim_bad_close_count(), 0u);
    EXPECT_EQ(k740sim_open_handles(), 0u);
    for (int i = 0; i < TFix64::MaxInstances; ++i) {
        EXPECT_EQ(device.inPipes[i], nullptr) << i;
        EXPECT_EQ(device.outPipes[i], nullptr) << i;
    }
}

// Pipe results the simulated instrument never gives: one pipe of the pair
// opens and its partner does not.
TEST(HalfOpenTest, PipeThatOpenedIsClosedExactlyOnce) {
    // in and out are the handles the second Open gets for its pipe pair. closedByOpen is the one
    // handle that must be closed between that failed Open and the Close after it.
    struct Case {
        void* in;
        void* out;
        void* closedByOpen; // nullptr: nothing to close
    };
    const Case cases[] = {
        {FakeDriver::Handle(0x10), FakeDriver::Invalid(), FakeDriver::Handle(0x10)},
        {FakeDriver::Invalid(), FakeDriver::Handle(0x20), FakeDriver::Handle(0x20)},
        {FakeDriver::Invalid(), FakeDriver::Invalid(), nullptr},
    };
    for (const Case& c : cases) {
        TFix64 device;
        // Install clears closed and the open results, so each case starts with a fresh record. The
        // first two results go to the earlier connection and the case's pair to the second Open.
        FakeDriver::Install(device);
        // An earlier connection opened and closed its pipes.
        FakeDriver::openResults = {FakeDriver::Handle(1), FakeDriver::Handle(2), c.in, c.out};
        ASSERT_TRUE(device.Open(0));
        device.Close(0);
        ASSERT_EQ(FakeDriver::closed.size(), 2u);

        EXPECT_FALSE(device.Open(0));
        device.Close(0);

        std::vector<void*> expected = {FakeDriver::Handle(1), FakeDriver::Handle(2)};
        if (c.closedByOpen)
            expected.push_back(c.closedByOpen);
        // For example, the first case ends with closed holding 1, 2 and 0x10. The invalid half is
        // never closed, and 0x10 is closed only once.
        EXPECT_EQ(FakeDriver::closed, expected);
        EXPECT_EQ(device.inPipes[0], nullptr);
        EXPECT_EQ(device.outPipes[0], nullptr);
    }
}

// A key pressed while the instrument answers is dropped, not run once the
// connection has ended.
TEST_F(ConnectionTest, InputDuringTheConnectionIsDropped) {
    // Counts only the key presses delivered. Returning true accepts every event without further
    // handling.
    struct KeyCounter : QObject {
        bool event(QEvent* e) override {
            keys += e->type() == QEvent::KeyPress;
            return true;
        }
        int keys = 0;
    } window;
    const auto pressKey = [&] {
        QCoreApplication::postEvent(&window,
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_F, Qt::AltModifier));
    };
    // Keys are posted both before and after the ping, inside the work.
    EXPECT_TRUE(RunConnection(device, status, [&](TFix64& link, uint32_t) {
        pressKey();
        link.Ping();
        pressKey();
    }));
    QCoreApplication::processEvents();
    // Neither key posted during the work is delivered after the connection ends.
    EXPECT_EQ(window.keys, 0);

    // A key posted afterwards is delivered. This shows the zero above comes from the dropped keys,
    // not from events never being processed.
    pressKey();
    QCoreApplication::processEvents();
    EXPECT_EQ(window.keys, 1);
}

} // namespace
