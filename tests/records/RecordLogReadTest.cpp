// Reading the record log from the simulated instrument, chunk by chunk, up to
// the first chunk that begins erased.
#include "transfer/RecordLogRead.h"
#include "link/Connection.h"
#include "records/RecordLog.h"
#include "tests/link/LinkFixture.h"

#include <algorithm>
#include <vector>

namespace {

constexpr uint32_t LogStart = 0x180000;
constexpr uint32_t LogAreaEnd = 0x1CFFF0 + 40; // the last chunk reads past the area

class RecordLogReadTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        // Stale bytes of an earlier read, which must not survive this one.
        std::fill(buffer.begin(), buffer.end(), uint8_t(0x1F));
    }

    static void EraseLog() {
        std::vector<uint8_t> erased(LogAreaEnd - LogStart, 0xFF);
        k740sim_write_data(LogStart, erased.data(), static_cast<uint32_t>(erased.size()));
    }

    static std::vector<uint32_t> ReadAddresses() {
        std::vector<uint32_t> addresses;
        for (const UsbFrame& f : SimRequests())
            if (f[3] == CmdReadData)
                addresses.push_back(f[7] | f[8] << 8 | f[9] << 16 | uint32_t(f[10]) << 24);
        return addresses;
    }

    int32_t Read() { return ReadRecordLogChunks(device, buffer.data(), buffer.size()); }

    bool TailIsErased(std::size_t from) const {
        return std::all_of(buffer.begin() + from, buffer.end(),
                           [](uint8_t b) { return b == 0xFF; });
    }

    std::vector<uint8_t> buffer = std::vector<uint8_t>(RecordLogBufferSize);
};

TEST_F(RecordLogReadTest, ErasedLogGivesNoBytes) {
    EraseLog();
    EXPECT_EQ(Read(), 0);
    EXPECT_TRUE(TailIsErased(0));
    EXPECT_EQ(ReadAddresses().size(), 1u);
}

TEST_F(RecordLogReadTest, DemoLogIsReadUpToTheFirstErasedChunk) {
    const int32_t length = Read();
    ASSERT_GT(length, 0);
    EXPECT_EQ(length % 52, 0);
    std::vector<uint8_t> expected(length);
    k740sim_read_data(LogStart, expected.data(), length);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin()));
    EXPECT_TRUE(TailIsErased(length));
    const auto addresses = ReadAddresses();
    ASSERT_EQ(addresses.size(), std::size_t(length / 52 + 1));
    for (std::size_t k = 0; k < addresses.size(); ++k)
        EXPECT_EQ(addresses[k], LogStart + k * 52);
}

TEST_F(RecordLogReadTest, OnlySixErasedBytesAtTheStartOfAChunkEndTheRead) {
    EraseLog();
    std::vector<uint8_t> data(52 * 4, 0x00);
    // Chunk 0: five 0xFF then data; chunk 1: six 0xFF after its first byte;
    // chunk 2 begins with six 0xFF; chunk 3 holds records that are not read.
    std::fill_n(data.begin(), 5, 0xFF);
    std::fill_n(data.begin() + 53, 6, 0xFF);
    std::fill_n(data.begin() + 104, 6, 0xFF);
    data[156] = 0x1E;
    k740sim_write_data(LogStart, data.data(), static_cast<uint32_t>(data.size()));
    EXPECT_EQ(Read(), 104);
    EXPECT_EQ(ReadAddresses().size(), 3u);
    EXPECT_TRUE(TailIsErased(104));
}

TEST_F(RecordLogReadTest, FilledAreaIsReadInAll6302Chunks) {
    std::vector<uint8_t> data(LogAreaEnd - LogStart, 0x00);
    k740sim_write_data(LogStart, data.data(), static_cast<uint32_t>(data.size()));
    EXPECT_EQ(Read(), 327704);
    const auto addresses = ReadAddresses();
    ASSERT_EQ(addresses.size(), 6302u);
    EXPECT_EQ(addresses.back(), 0x1CFFF0u - 12);
    EXPECT_TRUE(TailIsErased(327704));
}

TEST_F(RecordLogReadTest, FailedExchangeThrowsAndTheConnectionReportsIt) {
    k740sim_set_fault(K740SIM_FAULT_FAIL_AFTER, 3);
    EXPECT_THROW(Read(), Fix64Error);

    k740sim_set_fault(K740SIM_FAULT_BAD_CRC, 0);
    RecordingStatus status;
    int32_t length = -1;
    TFix64 other;
    EXPECT_FALSE(RunConnection(other, status, [&](TFix64& d, uint32_t) {
        length = ReadRecordLogChunks(d, buffer.data(), buffer.size());
    }));
    EXPECT_EQ(length, -1);
    EXPECT_EQ(status.StatusText(), "Device is not responding!");
}

// A chunk's reply that comes after the read gave up on it, however late, is
// not taken for a chunk of the next read, on this connection or the next: a
// read either fails or gets the log itself, and one succeeds in the end (at
// once for a reply up to 2.5 s late). The instrument runs on its own clock.
TEST_F(RecordLogReadTest, ReadAfterALateReplyGetsTheLogItself) {
    const int32_t length = Read();
    ASSERT_GT(length, 52 * 5);
    const std::vector<uint8_t> log(buffer.begin(), buffer.begin() + length);
    k740sim_set_virtual_clock(1);
    for (const uint32_t lateMs : {600u, 1300u, 2500u, 10000u}) {
        for (const bool reconnect : {true, false}) {
            for (const uint32_t late : {1u, 5u}) {
                SCOPED_TRACE(testing::Message() << "chunk " << late << ", reconnect " << reconnect
                                                << ", " << lateMs << " ms late");
                k740sim_set_late_reply(late, lateMs);
                EXPECT_EQ(ErrorOf([&] { Read(); }), "Device not reply");
                int failed = 0;
                for (bool done = false; !done && failed < 6;) {
                    if (reconnect) {
                        device.Close(0);
                        ASSERT_TRUE(device.Open(0));
                    }
                    std::fill(buffer.begin(), buffer.end(), uint8_t(0x1F));
                    int32_t got = -1;
                    const std::string error = ErrorOf([&] { got = Read(); });
                    done = error.empty();
                    if (done) {
                        EXPECT_EQ(got, length);
                        EXPECT_TRUE(std::equal(log.begin(), log.end(), buffer.begin()));
                    } else {
                        EXPECT_EQ(error, "Device not reply");
                        ++failed;
                    }
                }
                EXPECT_LT(failed, lateMs <= 2500 ? 1 : 6);
            }
        }
    }
}

} // namespace
