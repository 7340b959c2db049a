// A reply that comes after the link stopped waiting for it is never taken for
// the answer to a later request, however late it comes: the next request, in
// the same connection or the next, first gets the link back in step, and an
// exchange that got its reply costs nothing more. The simulated instrument
// runs on its own clock here, so replies seconds late cost no real time.
#include "tests/link/FakeDriver.h"
#include "tests/link/LinkFixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

namespace {

enum class Op { Firmware, Config, Write, Valves, Ping };

// The written pattern, unlike anything in the demo memory.
std::vector<uint8_t> Pattern() {
    std::vector<uint8_t> bytes(130);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(0x61 + i * 3);
    return bytes;
}

constexpr uint32_t WriteAddress = 0x3000;
constexpr uint32_t ValveAddress = 0x158600;

// Runs one operation; true when what it read, or what the instrument holds
// after it wrote, is exactly the instrument's memory, or the written bytes.
bool RunAndCheck(TFix64& device, Op op) {
    switch (op) {
    case Op::Firmware: {
        uint8_t number = 0;
        device.ReadEepromBlock(2, &number, 1);
        uint8_t expected = 0;
        k740sim_read_eeprom(2, &expected, 1);
        return number == expected;
    }
    case Op::Config: {
        std::vector<uint8_t> block(100), expected(100);
        device.ReadEeprom(0x100, block.data(), 100);
        k740sim_read_eeprom(0x100, expected.data(), 100);
        return block == expected;
    }
    case Op::Write: {
        const std::vector<uint8_t> written = Pattern();
        device.WriteEeprom(WriteAddress, written.data(), static_cast<uint16_t>(written.size()));
        std::vector<uint8_t> stored(written.size() + 4);
        k740sim_read_eeprom(WriteAddress, stored.data(), static_cast<uint32_t>(stored.size()));
        std::vector<uint8_t> expected = written;
        expected.resize(stored.size(), 0xFF); // the erased bytes after it
        return stored == expected;
    }
    case Op::Ping:
        return device.Ping();
    case Op::Valves: {
        std::vector<uint8_t> read(260), expected(260);
        device.ReadData(ValveAddress, read.data(), 260);
        k740sim_read_data(ValveAddress, expected.data(), 260);
        return read == expected;
    }
    }
    return false;
}

// Runs `op` until it succeeds, at most `attempts` times, a new connection
// each time as the program makes one per command. Every attempt either fails
// with "Device not reply" or gets exactly the instrument's bytes. Returns the
// number of attempts that failed, or -1 when none succeeded.
int FailuresBeforeSuccess(TFix64& device, Op op, int attempts) {
    for (int failed = 0; failed < attempts; ++failed) {
        bool right = false;
        const std::string error = ErrorOf([&] { right = RunAndCheck(device, op); });
        if (error.empty()) {
            EXPECT_TRUE(right) << "a reply taken for another request's";
            return failed;
        }
        EXPECT_EQ(error, "Device not reply");
        device.Close(0);
        EXPECT_TRUE(device.Open(0));
    }
    return -1;
}

class LateReplyTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        k740sim_set_virtual_clock(1);
    }
};

// One reply comes late, far past the frame time-out: the operation that
// waited for it fails, and the ones after it, on the same pipes or on the
// next connection's, get exactly the instrument's own bytes or fail, never
// another request's. The link waits three seconds at most for a marker's
// reply; a reply later than that costs the commands in between their run.
TEST_F(LateReplyTest, OperationsAfterALateReplyGetTheirOwnReplies) {
    struct Case {
        const char* what;
        Op failing;
        uint32_t lateRequest;
        bool reconnect;
        Op next;
    };
    const Case cases[] = {
        {"firmware read, then the block, next connection", Op::Firmware, 1, true, Op::Config},
        {"firmware read, then the block, same pipes", Op::Firmware, 1, false, Op::Config},
        {"firmware read, then the firmware read", Op::Firmware, 1, true, Op::Firmware},
        {"second chunk of the block, then the firmware", Op::Config, 2, true, Op::Firmware},
        {"second chunk of the block, then the block", Op::Config, 2, false, Op::Config},
        {"second chunk of a write, then the write again", Op::Write, 2, true, Op::Write},
        {"first chunk of a write, then the block", Op::Write, 1, false, Op::Config},
        {"valve read, then the valve read again", Op::Valves, 3, true, Op::Valves},
        {"valve read, then a write", Op::Valves, 1, true, Op::Write},
        {"presence test, then the presence test", Op::Ping, 1, true, Op::Ping},
        {"presence test, then the block", Op::Ping, 1, false, Op::Config},
    };
    const std::vector<uint8_t> erased(140, 0xFF);
    for (const uint32_t lateMs : {300u, 1300u, 1450u, 1500u, 2500u, 10000u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(lateMs) + " ms late");
            k740sim_reset();
            k740sim_set_virtual_clock(1);
            device.ForgetOwedReplies();
            ASSERT_TRUE(device.Open(0));
            k740sim_write_eeprom(WriteAddress, erased.data(), static_cast<uint32_t>(erased.size()));
            k740sim_set_late_reply(c.lateRequest, lateMs);

            EXPECT_EQ(ErrorOf([&] { RunAndCheck(device, c.failing); }), "Device not reply");
            if (c.reconnect) {
                device.Close(0);
                ASSERT_TRUE(device.Open(0));
            }
            const int failures = FailuresBeforeSuccess(device, c.next, 6);
            if (lateMs <= 2500)
                EXPECT_EQ(failures, 0);
            else
                EXPECT_GE(failures, 0);
            // Repeated commands after it: each its own reply, at no more cost
            // than one exchange per chunk.
            for (const Op op : {Op::Firmware, Op::Config, Op::Valves, Op::Firmware}) {
                const uint32_t before = k740sim_request_count();
                EXPECT_EQ(FailuresBeforeSuccess(device, op, 1), 0);
                const uint32_t chunks = op == Op::Config ? 2 : op == Op::Valves ? 5 : 1;
                EXPECT_EQ(k740sim_request_count() - before, chunks);
            }
        }
    }
}

// With the instrument answering late every time, a command fails, and once
// the instrument answers in time again the first command succeeds: the reply
// that came two seconds late is dropped while the link gets back in step.
TEST_F(LateReplyTest, FirstCommandAfterSlowRepliesEndSucceeds) {
    for (const Op op : {Op::Ping, Op::Firmware, Op::Config}) {
        k740sim_reset();
        k740sim_set_virtual_clock(1);
        device.ForgetOwedReplies();
        ASSERT_TRUE(device.Open(0));
        k740sim_set_fault(K740SIM_FAULT_DELAY, 2000);
        EXPECT_EQ(ErrorOf([&] { device.Ping(); }), "Device not reply");
        device.Close(0);
        k740sim_set_fault(K740SIM_FAULT_NONE, 0);
        ASSERT_TRUE(device.Open(0));
        EXPECT_EQ(FailuresBeforeSuccess(device, op, 1), 0);
    }
}

// An instrument silent for several commands never sends the replies it owed;
// when it answers again, the first command gets back in step at once, though
// every kind of request the link can tell apart is among the owed ones.
TEST_F(LateReplyTest, InstrumentThatWasSilentIsTalkedToAgain) {
    k740sim_set_fault(K740SIM_FAULT_SILENT, 0);
    for (const Op op : {Op::Ping, Op::Firmware, Op::Valves, Op::Ping, Op::Config})
        EXPECT_EQ(ErrorOf([&] { RunAndCheck(device, op); }), "Device not reply");
    EXPECT_FALSE(device.InStep());
    k740sim_set_fault(K740SIM_FAULT_NONE, 0);
    EXPECT_EQ(FailuresBeforeSuccess(device, Op::Config, 1), 0);
    EXPECT_TRUE(device.InStep());
}

// A detached instrument keeps no reply: a connection that counts none
// forgets what was owed, and the next one talks at once.
TEST_F(LateReplyTest, NoInstrumentCountedForgetsOwedReplies) {
    k740sim_set_late_reply(1, 2000);
    EXPECT_EQ(ErrorOf([&] { device.Ping(); }), "Device not reply");
    device.Close(0);
    k740sim_set_devices(0);
    EXPECT_EQ(device.DeviceCount(), 0u);
    EXPECT_TRUE(device.InStep());
    k740sim_set_devices(1);
    ASSERT_TRUE(device.Open(0));
    const uint32_t before = k740sim_request_count();
    EXPECT_EQ(FailuresBeforeSuccess(device, Op::Firmware, 1), 0);
    EXPECT_EQ(k740sim_request_count() - before, 1u);
}

// Replies that the checks refuse, in a pipe the test fills: each request puts
// the frames `onRequest` gives for it into the pipe, and each read takes the
// oldest frame there.
class QueuedReplyTest : public ::testing::Test {
protected:
    using OnRequest = std::function<std::vector<UsbFrame>(std::size_t index)>;

    void SetUp() override {
        FakeDriver::Install(device);
        FakeDriver::openResults = {FakeDriver::Handle(1), FakeDriver::Handle(2)};
        ASSERT_TRUE(device.Open(0));
        device.SetAnySlave();
        device.timeoutMs = FrameTimeoutMs;
        pipe.clear();
        seen = 0;
        FakeDriver::answer = [](const UsbFrame&, UsbFrame& reply) {
            for (; seen < FakeDriver::written.size(); ++seen)
                for (const UsbFrame& frame : onRequest(seen))
                    pipe.push_back(frame);
            if (pipe.empty())
                return false;
            reply = pipe.front();
            pipe.pop_front();
            return true;
        };
    }

    // The instrument's reply to request `index`: its echo, the data field
    // filled with the request's number.
    static UsbFrame ReplyTo(std::size_t index) {
        UsbFrame reply = FakeDriver::written[index];
        std::memset(reply.bytes + 11, static_cast<int>(0x40 + index), FramePayload);
        reply[63] = TFix64::FrameCrc(reply);
        return reply;
    }

    static inline std::deque<UsbFrame> pipe;
    static inline std::size_t seen = 0;
    static inline OnRequest onRequest;

    RecordedPauses pauses;
    TFix64 device;
};

TEST_F(QueuedReplyTest, ExchangesThatGetTheirRepliesReadNothingMore) {
    onRequest = [](std::size_t index) { return std::vector<UsbFrame>{ReplyTo(index)}; };
    uint8_t bytes[120];
    device.Ping();
    device.ReadData(0x1000, bytes, sizeof bytes);
    EXPECT_EQ(FakeDriver::written.size(), 4u);
    EXPECT_EQ(FakeDriver::reads, 4);
}

// Late replies queued before the marker's: the firmware read's and the
// previous marker's. Each is dropped; the marker is a command none of them
// carries, and the request after it gets its own reply.
TEST_F(QueuedReplyTest, MarkerIsACommandNoOwedReplyCarries) {
    onRequest = [](std::size_t index) {
        switch (index) {
        case 0: // the firmware read: no reply in time
        case 1: // the first marker: no reply in time either
            return std::vector<UsbFrame>{};
        case 2: // the second marker: both late replies come before its own
            return std::vector<UsbFrame>{ReplyTo(0), ReplyTo(1), ReplyTo(2)};
        default:
            return std::vector<UsbFrame>{ReplyTo(index)};
        }
    };
    uint8_t firmware = 0;
    EXPECT_EQ(ErrorOf([&] { device.ReadEepromBlock(2, &firmware, 1); }), "Device not reply");
    uint8_t first[4] = {};
    EXPECT_EQ(ErrorOf([&] { device.ReadEeprom(0x100, first, 4); }), "Device not reply");
    ASSERT_EQ(FakeDriver::written.size(), 2u);
    EXPECT_EQ(FakeDriver::written[1][3], CmdPing); // the read is owed, not a presence test

    uint8_t second[4] = {};
    EXPECT_EQ(ErrorOf([&] { device.ReadEeprom(0x100, second, 4); }), "");
    ASSERT_EQ(FakeDriver::written.size(), 4u);
    EXPECT_EQ(FakeDriver::written[2][3], CmdReadData); // neither is owed
    const uint8_t own[4] = {0x43, 0x43, 0x43, 0x43};
    EXPECT_EQ(std::memcmp(second, own, 4), 0);
    EXPECT_TRUE(pipe.empty());
    EXPECT_TRUE(device.InStep());
}

// A frame of another command while in step fails the check; the request's
// own reply may still come, so the next request gets back in step first.
TEST_F(QueuedReplyTest, ReplyThatFailedACheckIsFollowedByAMarker) {
    onRequest = [](std::size_t index) {
        if (index == 0) { // a stray frame, then the reply after it
            UsbFrame stray = ReplyTo(0);
            stray[3] = CmdReadData;
            stray[63] = TFix64::FrameCrc(stray);
            return std::vector<UsbFrame>{stray, ReplyTo(0)};
        }
        return std::vector<UsbFrame>{ReplyTo(index)};
    };
    uint8_t bytes[4] = {};
    EXPECT_EQ(ErrorOf([&] { device.ReadEeprom(0x100, bytes, 4); }), "Error command number");
    EXPECT_EQ(ErrorOf([&] { device.ReadEeprom(0x100, bytes, 4); }), "");
    ASSERT_EQ(FakeDriver::written.size(), 3u);
    EXPECT_EQ(FakeDriver::written[1][3], CmdPing);
    const uint8_t own[4] = {0x42, 0x42, 0x42, 0x42};
    EXPECT_EQ(std::memcmp(bytes, own, 4), 0);
}

// An instrument that never falls quiet is not talked to: after the marker,
// frames no request is owed keep coming, and the request is not sent.
TEST_F(QueuedReplyTest, InstrumentThatNeverFallsQuietFails) {
    onRequest = [](std::size_t) { return std::vector<UsbFrame>{}; };
    EXPECT_EQ(ErrorOf([&] { device.Ping(); }), "Device not reply");
    FakeDriver::answer = [](const UsbFrame&, UsbFrame& reply) {
        reply = ReplyTo(0); // a presence test's reply, again and again
        reply[3] = CmdWriteEeprom;
        reply[63] = TFix64::FrameCrc(reply);
        return true;
    };
    EXPECT_EQ(ErrorOf([&] { device.Ping(); }), "Device not reply");
    ASSERT_EQ(FakeDriver::written.size(), 2u);
    EXPECT_EQ(FakeDriver::written[1][3], CmdReadEeprom); // the marker only
    EXPECT_FALSE(device.InStep());
}

// A write that failed after its bytes went out (its time-out came as the
// packet left) reached the instrument: its reply, late, is owed like any
// other, and never taken for the next read's.
TEST_F(QueuedReplyTest, RequestWhoseWriteFailedAfterItsBytesWentOutIsOwed) {
    onRequest = [](std::size_t index) {
        return index == 0 ? std::vector<UsbFrame>{} : std::vector<UsbFrame>{ReplyTo(index)};
    };
    device.write = [](void* handle, const void* data, uint32_t length, uint32_t* count,
                      uint32_t timeout) -> uint32_t {
        FakeDriver::Write(handle, data, length, count, timeout);
        return 0;
    };
    uint8_t bytes[4] = {};
    EXPECT_EQ(ErrorOf([&] { device.ReadEeprom(0x100, bytes, 4); }), "Device not reply");
    EXPECT_FALSE(device.InStep());
    pipe.push_back(ReplyTo(0)); // the late reply
    device.write = &FakeDriver::Write;
    EXPECT_EQ(ErrorOf([&] { device.ReadEeprom(0x100, bytes, 4); }), "");
    const uint8_t own[4] = {0x42, 0x42, 0x42, 0x42};
    EXPECT_EQ(std::memcmp(bytes, own, 4), 0);
    EXPECT_TRUE(pipe.empty());
}

// An instrument whose buffer is full of unread replies refuses the marker
// until the link has read one: the late reply is dropped, the marker goes
// out, and the request after it gets its own reply.
TEST_F(QueuedReplyTest, MarkerRefusedByAFullInstrumentGoesOutOnceOneIsRead) {
    onRequest = [](std::size_t index) {
        // The presence test's reply is late: it comes with the marker's.
        return index == 0 ? std::vector<UsbFrame>{} : std::vector<UsbFrame>{ReplyTo(index)};
    };
    EXPECT_EQ(ErrorOf([&] { device.Ping(); }), "Device not reply");
    pipe.push_back(ReplyTo(0));
    static int refusals;
    refusals = 2;
    device.write = [](void* handle, const void* data, uint32_t length, uint32_t* count,
                      uint32_t timeout) -> uint32_t {
        if (!pipe.empty() && refusals-- > 0)
            return 0;
        return FakeDriver::Write(handle, data, length, count, timeout);
    };
    EXPECT_EQ(ErrorOf([&] { device.Ping(); }), "");
    EXPECT_EQ(refusals, 1); // refused once, sent once the late reply was read
    // The late reply read, no presence test is owed: the marker may be one.
    ASSERT_EQ(FakeDriver::written.size(), 3u);
    EXPECT_EQ(FakeDriver::written[1][3], CmdPing);
    EXPECT_EQ(FakeDriver::written[2][3], CmdPing);
    EXPECT_TRUE(pipe.empty());
    EXPECT_TRUE(device.InStep());
}

} // namespace
