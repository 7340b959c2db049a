// The memory commands against the simulated instrument: chunk sizes,
// addresses, pauses, the data carried both ways, length errors and the
// instrument's faults.
#include "tests/link/LinkFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

namespace {

// Rebuilds the 32-bit address from frame bytes 7 to 10, lowest byte first; for address 0x102C,
// byte 7 is 0x2C, byte 8 is 0x10 and bytes 9 and 10 are zero.
uint32_t AddressOf(const UsbFrame& frame) {
    return uint32_t(frame[7]) | uint32_t(frame[8]) << 8 | uint32_t(frame[9]) << 16 |
           uint32_t(frame[10]) << 24;
}

// The data area runs from byte 11 to byte 62, which is 52 bytes; byte 63 holds the CRC. With from
// = 44, only bytes 55 to 62, the ones after a 44-byte chunk, must be zero.
bool DataIsZero(const UsbFrame& frame, int from) {
    for (int i = 11 + from; i <= 62; ++i)
        if (frame[i] != 0)
            return false;
    return true;
}

// The order of the three values indexes the command table in ChunksAddressesAndPauses through
// int(op).
enum class Op { ReadEeprom, WriteEeprom, ReadData };

const char* NameOf(Op op) {
    switch (op) {
    case Op::ReadEeprom:
        return "ReadEeprom";
    case Op::WriteEeprom:
        return "WriteEeprom";
    case Op::ReadData:
        return "ReadData";
    }
    // Reached only by a value outside the three, which then gets an empty name in the trace.
    return "";
}

using MemoryCommandTest = LinkTest;

// Each case lists the expected byte count of every frame and the pauses recorded in order.
// ReadEeprom at 0x102C for 156 bytes gives three 52-byte frames at 0x102C, 0x1060 and 0x1094, each
// with a pause of 5. Each write chunk records 10 then 5. ReadData records no pause.
TEST_F(MemoryCommandTest, ChunksAddressesAndPauses) {
    struct Case {
        Op op;
        uint32_t address;
        uint16_t length;
        std::vector<int> chunks;
        std::vector<unsigned> pauses;
    };
    // A ReadData of 126 bytes splits as 52 + 52 + 22, and one of 53 bytes splits as 52 + 1.
    const Case cases[] = {
        {Op::ReadEeprom, 0x100, 100, {52, 48}, {5, 5}},
        {Op::ReadEeprom, 0x1000, 44, {44}, {5}},
        {Op::ReadEeprom, 0x102C, 156, {52, 52, 52}, {5, 5, 5}},
        {Op::WriteEeprom, 0x1000, 44, {44}, {10, 5}},
        {Op::WriteEeprom, 0x100, 100, {52, 48}, {10, 5, 10, 5}},
        {Op::ReadData, 0x158600, 126, {52, 52, 22}, {}},
        {Op::ReadData, 0x180000, 52, {52}, {}},
        {Op::ReadData, 0x180000, 53, {52, 1}, {}},
        // Nothing to move: no frame, no pause, and success.
        {Op::ReadEeprom, 0x100, 0, {}, {}},
        {Op::WriteEeprom, 0x100, 0, {}, {}},
        {Op::ReadData, 0x180000, 0, {}, {}},
    };
    const uint8_t command[] = {CmdReadEeprom, CmdWriteEeprom, CmdReadData};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << NameOf(c.op) << " " << c.length << " bytes");
        // Each case gets a fresh instrument, an open connection and an empty pause record, so the
        // requests and pauses it checks are its own.
        k740sim_reset();
        ASSERT_TRUE(device.Open(0));
        RecordedPauses::pauses().clear();
        // One byte longer than asked, filled with 0x11. For reads the last byte is a sentinel, and
        // for writes the 0x11 bytes are the data sent.
        std::vector<uint8_t> buffer(c.length + 1u, 0x11);

        bool done = false;
        switch (c.op) {
        case Op::ReadEeprom:
            done = device.ReadEeprom(c.address, buffer.data(), c.length);
            break;
        case Op::WriteEeprom:
            done = device.WriteEeprom(c.address, buffer.data(), c.length);
            break;
        case Op::ReadData:
            done = device.ReadData(c.address, buffer.data(), c.length);
            break;
        }

        EXPECT_TRUE(done);
        EXPECT_EQ(Pauses(), c.pauses);
        const std::vector<UsbFrame> frames = SimRequests();
        ASSERT_EQ(frames.size(), c.chunks.size());
        for (std::size_t k = 0; k < frames.size(); ++k) {
            // Request layout: byte 3 is the command, byte 4 the chunk length, bytes 5 and 6 zero,
            // then the address, which advances 52 per chunk.
            EXPECT_EQ(frames[k][3], command[int(c.op)]) << "chunk " << k;
            EXPECT_EQ(frames[k][4], c.chunks[k]) << "chunk " << k;
            EXPECT_EQ(frames[k][5], 0) << "chunk " << k;
            EXPECT_EQ(frames[k][6], 0) << "chunk " << k;
            EXPECT_EQ(AddressOf(frames[k]), c.address + 52 * k) << "chunk " << k;
            EXPECT_EQ(frames[k][63], TFix64::FrameCrc(frames[k])) << "chunk " << k;
            // A read request carries no data, so its whole data area stays zero.
            if (c.op != Op::WriteEeprom) {
                EXPECT_TRUE(DataIsZero(frames[k], 0)) << "chunk " << k;
            }
        }
        // A read fills exactly the bytes asked for.
        if (c.op != Op::WriteEeprom) {
            EXPECT_EQ(buffer[c.length], 0x11);
        }
    }
}

// The reads are compared with the simulator's memory, read directly. Each buffer keeps a 0xEE byte
// after the asked length, which must survive.
TEST_F(MemoryCommandTest, ReadsReturnTheInstrumentsBytes) {
    uint8_t eeprom[157];
    std::memset(eeprom, 0xEE, sizeof eeprom);
    ASSERT_TRUE(device.ReadEeprom(0x1000, eeprom, 156));
    uint8_t expected[156];
    k740sim_read_eeprom(0x1000, expected, 156);
    EXPECT_EQ(std::memcmp(eeprom, expected, 156), 0);
    EXPECT_EQ(eeprom[156], 0xEE);

    uint8_t data[127];
    std::memset(data, 0xEE, sizeof data);
    ASSERT_TRUE(device.ReadData(0x158600, data, 126));
    uint8_t expectedData[126];
    k740sim_read_data(0x158600, expectedData, 126);
    EXPECT_EQ(std::memcmp(data, expectedData, 126), 0);
    EXPECT_EQ(data[126], 0xEE);
}

// The instrument's 16 bytes just past the written range are saved before the write, to show
// afterwards that the write did not touch them.
TEST_F(MemoryCommandTest, WriteCarriesExactlyTheChunkThenZeros) {
    // The caller's buffer holds more than is written: those bytes must not
    // reach the frame or the instrument.
    uint8_t source[60];
    std::iota(source, source + 44, uint8_t{1});
    std::memset(source + 44, 0xEE, 16);
    uint8_t after[16];
    k740sim_read_eeprom(0x1000 + 44, after, 16);

    ASSERT_TRUE(device.WriteEeprom(0x1000, source, 44));

    const std::vector<UsbFrame> frames = SimRequests();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][4], 44);
    EXPECT_EQ(std::memcmp(frames[0].bytes + 11, source, 44), 0);
    // The 44 data bytes occupy bytes 11 to 54, and bytes 55 to 62 must be zero rather than the
    // caller's 0xEE bytes.
    EXPECT_TRUE(DataIsZero(frames[0], 44));
    uint8_t written[60];
    k740sim_read_eeprom(0x1000, written, 60);
    EXPECT_EQ(std::memcmp(written, source, 44), 0);
    EXPECT_EQ(std::memcmp(written + 44, after, 16), 0);
}

TEST_F(MemoryCommandTest, LongWriteLandsWhole) {
    // The values run 200 down to 101, all distinct, so a byte put in the wrong place shows.
    uint8_t block[100];
    for (int i = 0; i < 100; ++i)
        block[i] = static_cast<uint8_t>(200 - i);
    ASSERT_TRUE(device.WriteEeprom(0x100, block, 100));

    const std::vector<UsbFrame> frames = SimRequests();
    ASSERT_EQ(frames.size(), 2u);
    // The second frame carries block[52..99], which is 48 bytes, followed by four zero bytes.
    EXPECT_EQ(std::memcmp(frames[1].bytes + 11, block + 52, 48), 0);
    EXPECT_TRUE(DataIsZero(frames[1], 48));
    uint8_t written[100];
    k740sim_read_eeprom(0x100, written, 100);
    EXPECT_EQ(std::memcmp(written, block, 100), 0);
}

// Lengths 0, 53 and 255 fall outside 1 to 52. Each is refused before any frame is sent, as the
// zero request count shows. Unlike ReadEeprom, one block records no pause.
TEST_F(MemoryCommandTest, SingleBlockReadChecksItsLength) {
    uint8_t buffer[64];
    for (int length : {0, 53, 255}) {
        EXPECT_EQ(ErrorOf([&] { device.ReadEepromBlock(0x100, buffer, uint8_t(length)); }),
                  "EEPROM ERROR LEN")
            << length;
    }
    EXPECT_EQ(k740sim_request_count(), 0u);

    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_TRUE(device.ReadEepromBlock(0x100, buffer, 52));
    const std::vector<UsbFrame> frames = SimRequests();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][3], CmdReadEeprom);
    EXPECT_EQ(frames[0][4], 52);
    EXPECT_EQ(AddressOf(frames[0]), 0x100u);
    uint8_t expected[52];
    k740sim_read_eeprom(0x100, expected, 52);
    EXPECT_EQ(std::memcmp(buffer, expected, 52), 0);
    EXPECT_EQ(buffer[52], 0xEE);
    EXPECT_TRUE(Pauses().empty());
}

TEST_F(MemoryCommandTest, InstrumentFaultsRaiseTheirTexts) {
    struct Case {
        int fault;
        uint32_t arg;
        const char* error;
    };
    const Case cases[] = {
        {K740SIM_FAULT_SILENT, 0, "Device not reply"},
        {K740SIM_FAULT_BAD_CRC, 0, "Error CRC"},
        {K740SIM_FAULT_BAD_COMMAND, 0, "Error command number"},
        {K740SIM_FAULT_FAIL_AFTER, 0, "Device not reply"},
        {K740SIM_FAULT_DELAY, 5, ""}, // well inside the time-out
    };
    for (const Case& c : cases) {
        k740sim_set_fault(c.fault, c.arg);
        EXPECT_EQ(ErrorOf([&] { device.Ping(); }), c.error) << "fault " << c.fault;
        device.Close(0);
        // The reset clears the fault, so the next case starts from a healthy instrument.
        k740sim_reset();
        device.ForgetOwedReplies(); // a fresh instrument owes no reply
        ASSERT_TRUE(device.Open(0));
    }
}

TEST_F(MemoryCommandTest, ReplyLaterThanTheTimeOutIsMissing) {
    // The frame time-out is handed to the driver: a reply 60 ms late misses a
    // 20 ms time-out.
    device.timeoutMs = 20;
    k740sim_set_fault(K740SIM_FAULT_DELAY, 60);
    EXPECT_EQ(ErrorOf([&] { device.Ping(); }), "Device not reply");
}

TEST_F(MemoryCommandTest, FailedChunkKeepsTheChunksBefore) {
    // Two good exchanges, then silence: the read stops at the third chunk and
    // the first two chunks are in the buffer.
    k740sim_set_fault(K740SIM_FAULT_FAIL_AFTER, 2);
    uint8_t buffer[260];
    std::memset(buffer, 0xEE, sizeof buffer);
    EXPECT_EQ(ErrorOf([&] { device.ReadData(0x180000, buffer, 260); }), "Device not reply");
    EXPECT_EQ(k740sim_request_count(), 3u);
    uint8_t expected[104];
    k740sim_read_data(0x180000, expected, 104);
    EXPECT_EQ(std::memcmp(buffer, expected, 104), 0);
    for (int i = 104; i < 260; ++i)
        ASSERT_EQ(buffer[i], 0xEE) << i;
}

TEST_F(MemoryCommandTest, FailedWriteKeepsTheChunksWritten) {
    // The first chunk is answered and the second is not, so only the first 52 bytes reach the
    // instrument's memory.
    k740sim_set_fault(K740SIM_FAULT_FAIL_AFTER, 1);
    uint8_t block[100];
    std::memset(block, 0x42, sizeof block);

    EXPECT_EQ(ErrorOf([&] { device.WriteEeprom(0x100, block, 100); }), "Device not reply");

    // The pause before the failing chunk was taken; none after it.
    EXPECT_EQ(Pauses(), (std::vector<unsigned>{10, 5, 10}));
    uint8_t written[100];
    k740sim_read_eeprom(0x100, written, 100);
    EXPECT_EQ(std::memcmp(written, block, 52), 0);
}

} // namespace
