// Request frames byte for byte, the frame CRC, and the order of the reply
// checks.
#include "tests/link/FakeDriver.h"
#include "tests/link/LinkFixture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>
#include <sstream>

namespace {

// A frame: the given leading bytes, zeros, and `crc` as byte 63.
UsbFrame FrameOf(std::initializer_list<uint8_t> head, uint8_t crc) {
    // The frame is zeroed first, so the bytes between the head and byte 63 are zero.
    UsbFrame frame{};
    std::size_t i = 0;
    for (uint8_t byte : head)
        frame[i++] = byte;
    frame[63] = crc;
    return frame;
}

// Writes each byte as a space and unpadded lowercase hex, e.g. 0xA5, 0x04 gives " a5 4". Comparing
// these strings makes a mismatch print both whole frames.
std::string Hex(const UsbFrame& frame) {
    std::ostringstream out;
    out << std::hex;
    for (uint8_t byte : frame.bytes)
        out << ' ' << int(byte);
    return out.str();
}

void ExpectFrames(const std::vector<UsbFrame>& actual, const std::vector<UsbFrame>& expected) {
    // ASSERT_EQ returns on a size mismatch before the loop indexes actual.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Hex(actual[i]), Hex(expected[i])) << "request " << i;
}

// The common bit-wise CRC-8, most significant bit first, polynomial 0xA3,
// initial value 0, no final XOR.
uint8_t CommonCrc8(const uint8_t* bytes, std::size_t count) {
    uint8_t crc = 0;
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        // When the top bit is set, it is shifted out and the polynomial is XORed in. For example,
        // crc 0x80 becomes 0xA3 on that step.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) ? static_cast<uint8_t>((crc << 1) ^ 0xA3)
                               : static_cast<uint8_t>(crc << 1);
    }
    return crc;
}

// Byte 63 holds the value FrameCrc gives for this frame, as KnownFrames checks.
const UsbFrame PingRequest = FrameOf({0xA5, 0xFF, 0xFE, 0x04}, 0x56);

TEST(FrameCrcTest, KnownFrames) {
    EXPECT_EQ(TFix64::FrameCrc(PingRequest), 0x56);
    // These frames carry 0 in byte 63. Since byte 63 takes no part in the CRC, the results are the
    // CRC bytes of the same requests in the vector tests below.
    EXPECT_EQ(TFix64::FrameCrc(FrameOf({0xA5, 0xFF, 0xFE, 0x07, 0x01, 0, 0, 0x02}, 0)), 0xD3);
    EXPECT_EQ(TFix64::FrameCrc(FrameOf({0xA5, 0xFF, 0xFE, 0x07, 0x34, 0, 0, 0x00, 0x01}, 0)), 0x80);
    EXPECT_EQ(TFix64::FrameCrc(FrameOf({0xA5, 0xFF, 0xFE, 0x07, 0x30, 0, 0, 0x34, 0x01}, 0)), 0xF1);
    // Not the common CRC-8 over bytes 1 to 62.
    EXPECT_EQ(CommonCrc8(PingRequest.bytes + 1, 62), 0x97);
}

TEST(FrameCrcTest, IsCommonCrcOverBytes1To61XoredWithByte62) {
    // The fixed seed makes the 500 random frames the same on every run.
    std::mt19937 random(740);
    for (int n = 0; n < 500; ++n) {
        UsbFrame frame;
        for (uint8_t& byte : frame.bytes)
            byte = static_cast<uint8_t>(random());
        // The common CRC runs over bytes 1 to 61 only, and byte 62 is XORed in at the end.
        const uint8_t expected = CommonCrc8(frame.bytes + 1, 61) ^ frame[62];
        EXPECT_EQ(TFix64::FrameCrc(frame), expected) << Hex(frame);
        // Bytes 0 and 63 take no part.
        frame[0] ^= 0x5A;
        frame[63] ^= 0xA5;
        EXPECT_EQ(TFix64::FrameCrc(frame), expected);
    }
}

using FrameVectorTest = LinkTest;

TEST_F(FrameVectorTest, PresenceTest) {
    // One presence test is exactly one request, this frame, with no pause recorded.
    EXPECT_TRUE(device.Ping());
    ExpectFrames(SimRequests(), {PingRequest});
    EXPECT_TRUE(Pauses().empty());
}

TEST_F(FrameVectorTest, FirmwareNumberRead) {
    uint8_t firmware[2] = {0, 0xEE};
    EXPECT_TRUE(device.ReadEepromBlock(2, firmware, 1));
    ExpectFrames(
        SimRequests(),
        {FrameOf({0xA5, 0xFF, 0xFE, 0x07, 0x01, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00}, 0xD3)});
    uint8_t expected = 0;
    k740sim_read_eeprom(2, &expected, 1);
    EXPECT_EQ(firmware[0], expected);
    // The value read is the reply's byte 11, which equals the instrument's memory at address 2.
    EXPECT_EQ(firmware[0], device.rx[11]);
    EXPECT_EQ(firmware[1], 0xEE);
    EXPECT_TRUE(Pauses().empty());
}

TEST_F(FrameVectorTest, ConfigurationBlockReadInTwoChunks) {
    uint8_t block[100];
    EXPECT_TRUE(device.ReadEeprom(0x100, block, 100));
    ExpectFrames(
        SimRequests(),
        {FrameOf({0xA5, 0xFF, 0xFE, 0x07, 0x34, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00}, 0x80),
         FrameOf({0xA5, 0xFF, 0xFE, 0x07, 0x30, 0x00, 0x00, 0x34, 0x01, 0x00, 0x00}, 0xF1)});
    EXPECT_EQ(Pauses(), (std::vector<unsigned>{5, 5}));
    uint8_t expected[100];
    k740sim_read_eeprom(0x100, expected, 100);
    EXPECT_EQ(std::memcmp(block, expected, 100), 0);
}

// The reply checks, in their order, on replies the instrument would never
// send.
TEST(CheckReplyTest, FirstFailingCheckNamesTheError) {
    // These are bit flags, combined with | in a case. The answer lambda spoils one field for each
    // flag that is set.
    enum Mutation : unsigned {
        None = 0,
        NoReply = 1,
        Command = 2,
        Master = 4,
        Slave = 8,
        Crc = 16,
        // Bytes the checks never examine.
        Unexamined = 32,
    };
    struct Case {
        const char* what;
        unsigned mutations;
        uint8_t slaveAddress;
        const char* error;
    };
    // The cases with two flags fix the order of the checks: command before master and CRC, master
    // before CRC, and slave before CRC. A different slave is refused only when the request named
    // one.
    const Case cases[] = {
        {"good reply", None, AnySlave, ""},
        {"no reply", NoReply, AnySlave, "Device not reply"},
        {"command and CRC wrong", Command | Crc, AnySlave, "Error command number"},
        {"command and master wrong", Command | Master, AnySlave, "Error command number"},
        {"master and CRC wrong", Master | Crc, AnySlave, "Error master adr"},
        {"CRC wrong", Crc, AnySlave, "Error CRC"},
        {"other slave answers any-slave request", Slave, AnySlave, ""},
        {"other slave answers addressed request", Slave | Crc, 0x05, "Error slave adr"},
        {"addressed slave answers", None, 0x05, ""},
        {"byte 0 not 0xA5, bytes 4 to 10 changed", Unexamined, AnySlave, ""},
    };
    for (const Case& c : cases) {
        TFix64 device;
        FakeDriver::Install(device);
        device.slaveAddress = c.slaveAddress;
        device.timeoutMs = FrameTimeoutMs;
        // The lambda captures c by reference and is replaced on each pass, so it always sees the
        // current case. The CRC is recomputed after the mutations, so only the Crc flag, which
        // flips the low bit of byte 63, leaves it wrong.
        FakeDriver::answer = [&c](const UsbFrame& request, UsbFrame& reply) {
            if (c.mutations & NoReply)
                return false;
            reply = request;
            if (c.mutations & Command)
                reply[3] = CmdReadData;
            if (c.mutations & Master)
                reply[1] = 0x01;
            if (c.mutations & Slave)
                reply[2] = 0x07;
            if (c.mutations & Unexamined) {
                reply[0] = 0x5A;
                for (int i = 4; i <= 10; ++i)
                    reply[i] = static_cast<uint8_t>(0x90 + i);
            }
            reply[63] = TFix64::FrameCrc(reply);
            if (c.mutations & Crc)
                reply[63] ^= 0x01;
            return true;
        };
        const uint32_t address = 0x100;
        // ErrorOf is expected to return an empty text when the transaction passes every check.
        EXPECT_EQ(ErrorOf([&] { device.Transact(CmdReadEeprom, 1, 0, 0, &address, nullptr); }),
                  c.error)
            << c.what;
        // Every case writes one request and reads once, so a failed check brings no retry or extra
        // read.
        EXPECT_EQ(FakeDriver::written.size(), 1u) << c.what;
        EXPECT_EQ(FakeDriver::reads, 1) << c.what;
    }
}

} // namespace
