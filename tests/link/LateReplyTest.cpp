// A reply that comes after the link stopped waiting for it is never taken for
// the answer to a later request: the next request, in the same connection or
// the next, first drains the pipe, and an exchange that got its reply costs
// no drain at all.
#include "tests/link/FakeDriver.h"
#include "tests/link/LinkFixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

namespace {

constexpr uint32_t LateMs = 600; // later than the frame time-out, inside the drain

enum class Op { Firmware, Config, Write, Valves };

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
    case Op::Valves: {
        std::vector<uint8_t> read(260), expected(260);
        device.ReadData(ValveAddress, read.data(), 260);
        k740sim_read_data(ValveAddress, expected.data(), 260);
        return read == expected;
    }
    }
    return false;
}

using LateReplyTest = LinkTest;

// One reply comes 600 ms late: the operation that waited for it fails, and
// the one after it, on the same pipes or on the next connection's, gets
// exactly the instrument's own bytes.
TEST_F(LateReplyTest, OperationAfterALateReplyGetsItsOwnReplies) {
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
        {"second chunk of the block, then the firmware", Op::Config, 2, true, Op::Firmware},
        {"second chunk of a write, then the write again", Op::Write, 2, true, Op::Write},
        {"first chunk of a write, then the block", Op::Write, 1, false, Op::Config},
        {"valve read, then the valve read again", Op::Valves, 3, true, Op::Valves},
        {"valve read, then a write", Op::Valves, 1, true, Op::Write},
    };
    const std::vector<uint8_t> erased(140, 0xFF);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        k740sim_reset();
        ASSERT_TRUE(device.Open(0));
        k740sim_write_eeprom(WriteAddress, erased.data(), static_cast<uint32_t>(erased.size()));
        k740sim_set_late_reply(c.lateRequest, LateMs);

        EXPECT_EQ(ErrorOf([&] { RunAndCheck(device, c.failing); }), "Device not reply");
        if (c.reconnect) {
            device.Close(0);
            ASSERT_TRUE(device.Open(0));
        }
        bool right = false;
        EXPECT_EQ(ErrorOf([&] { right = RunAndCheck(device, c.next); }), "");
        EXPECT_TRUE(right);
        // The late reply was drained, not left for a later request.
        bool again = false;
        EXPECT_EQ(ErrorOf([&] { again = RunAndCheck(device, Op::Firmware); }), "");
        EXPECT_TRUE(again);
    }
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

// The reply to the firmware read comes only after the link has drained for
// it, and is taken as the answer to the next request, whose check refuses it
// (another command). The reply that request was really waiting for is still
// to come: the request after it drains it and gets its own.
TEST_F(QueuedReplyTest, ReplyThatFailedACheckLeavesTheNextRequestToDrain) {
    onRequest = [](std::size_t index) {
        switch (index) {
        case 0: // the firmware read: no reply in time
            return std::vector<UsbFrame>{};
        case 1: // the first data read: the firmware reply, then its own
            return std::vector<UsbFrame>{ReplyTo(0), ReplyTo(1)};
        default:
            return std::vector<UsbFrame>{ReplyTo(index)};
        }
    };
    uint8_t firmware = 0;
    EXPECT_EQ(ErrorOf([&] { device.ReadEepromBlock(2, &firmware, 1); }), "Device not reply");
    uint8_t first[4] = {};
    EXPECT_EQ(ErrorOf([&] { device.ReadData(0x1000, first, 4); }), "Error command number");

    uint8_t second[4] = {};
    EXPECT_EQ(ErrorOf([&] { device.ReadData(0x2000, second, 4); }), "");
    const uint8_t own[4] = {0x42, 0x42, 0x42, 0x42};
    EXPECT_EQ(std::memcmp(second, own, 4), 0);
    EXPECT_EQ(FakeDriver::written.size(), 3u);
    EXPECT_TRUE(pipe.empty());
}

// An instrument that never falls quiet is not talked to: the request is not
// sent and the exchange fails.
TEST_F(QueuedReplyTest, DrainThatNeverEndsFailsWithoutSending) {
    onRequest = [](std::size_t index) {
        // After the first request, frames keep coming.
        return index == 0 ? std::vector<UsbFrame>{} : std::vector<UsbFrame>{ReplyTo(index)};
    };
    EXPECT_EQ(ErrorOf([&] { device.Ping(); }), "Device not reply");
    FakeDriver::answer = [](const UsbFrame&, UsbFrame& reply) {
        reply = ReplyTo(0);
        return true;
    };
    EXPECT_EQ(ErrorOf([&] { device.Ping(); }), "Device not reply");
    EXPECT_EQ(FakeDriver::written.size(), 1u);
}

} // namespace
