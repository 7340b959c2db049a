// The demo contents the simulated instrument starts with, read through frames
// as the program reads them.
#include "tests/drivers/SimTestSupport.h"

#include <memory>
#include <string>

namespace {

class DemoDataTest : public SimTest {
protected:
    // Runs the base setup first; the simulator pipes are opened only after it, and the assertion
    // ends the setup early if they failed to open.
    void SetUp() override {
        SimTest::SetUp();
        pipes = std::make_unique<SimPipes>(); // after the reset, which drops open pipes
        ASSERT_TRUE(pipes->IsOpen());
    }
    void TearDown() override {
        // Closes the pipes before the base teardown runs, the reverse of the order in SetUp.
        pipes.reset();
        SimTest::TearDown();
    }

    // Both helpers read through frames, differing only in the read command, so every test sees the
    // memory as the program would.
    std::vector<uint8_t> Eeprom(uint32_t address, uint32_t length) {
        return pipes->ReadMemory(CmdReadEeprom, address, length);
    }
    std::vector<uint8_t> Data(uint32_t address, uint32_t length) {
        return pipes->ReadMemory(CmdReadData, address, length);
    }

    std::unique_ptr<SimPipes> pipes;
};

// A 16-byte device text field holding `text` (group 0 bytes), zero-filled.
std::vector<uint8_t> Field(const std::string& text, std::size_t size = 16) {
    std::vector<uint8_t> field(size, 0);
    std::copy(text.begin(), text.end(), field.begin());
    return field;
}

std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, std::size_t at, std::size_t n) {
    // Copies `n` bytes starting at `at`, for comparing one field of a larger read.
    return {bytes.begin() + at, bytes.begin() + at + n};
}

// Little-endian: bytes {0xE8, 0x07} give 0x07E8, which is 2024.
uint16_t U16(const std::vector<uint8_t>& bytes, std::size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// Copies `sizeof(T)` bytes in host byte order into a local, so an unaligned offset such as 22 or
// 50 can be read.
template <typename T> T Number(const std::vector<uint8_t>& bytes, std::size_t at) {
    T value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
}

// Slot `s` starts at 0x1000 plus `s` times 0x1274; slot 3, for example, is at 0x1000 + 0x375C =
// 0x475C.
constexpr uint32_t SlotAddress(int s) {
    return 0x1000 + static_cast<uint32_t>(s) * 0x1274;
}

// True for the twelve kinds listed and false for every other kind, such as 2.
bool HasPresetting(uint8_t kind) {
    for (uint8_t k : {0, 1, 4, 5, 6, 8, 10, 11, 12, 13, 15, 16})
        if (kind == k)
            return true;
    return false;
}

TEST_F(DemoDataTest, FirmwareNumberAndConfigurationBlock) {
    EXPECT_EQ(Eeprom(2, 1), std::vector<uint8_t>{17});
    // Bytes 0x30 to 0x35 hold three 16-bit fields; all 94 other bytes of the block are expected to
    // be nonzero.
    const std::vector<uint8_t> config = Eeprom(0x100, 100);
    ASSERT_EQ(config.size(), 100u);
    EXPECT_EQ(U16(config, 0x30), 0); // text group
    EXPECT_EQ(U16(config, 0x32), 0); // current slot
    EXPECT_EQ(U16(config, 0x34), 3); // project count
    // The bytes the program only carries are all set, so a test can see them
    // come back unchanged.
    for (int i = 0; i < 100; ++i) {
        if (i < 0x30 || i >= 0x36) {
            EXPECT_NE(config[i], 0) << "config byte " << i;
        }
    }
}

TEST_F(DemoDataTest, ThreeProjectsWithCzechNamesAndBranches) {
    struct Expected {
        std::string name;
        int branches;
        std::string firstBranch;
    };
    const Expected projects[] = {
        {"Kotelna \xC8.2", 4, "P\xF8\xEDvod \xDAT"},
        {"Obytn\xFD d\xF9m Jih", 3,
         "V\xEC"
         "tev 1"},
        {"Z\xE1kladn\xED \x9Akola A", 5, "T\xEClocvi\xE8na"}, // fills the field
    };
    for (int s = 0; s < 3; ++s) {
        SCOPED_TRACE(s);
        const Expected& e = projects[s];
        const std::vector<uint8_t> header = Eeprom(SlotAddress(s), 44);
        EXPECT_EQ(Slice(header, 0, 16), Field(e.name));
        EXPECT_EQ(U16(header, 18), e.branches);
        EXPECT_NE(header[28], 0) << "last-change text";
        EXPECT_NE(header[16], 0) << "carried bytes";

        // With 4 branches this reads 312 bytes; the size check stops the loop from indexing past a
        // short reply.
        const std::vector<uint8_t> branches = Eeprom(SlotAddress(s) + 44, e.branches * 78);
        ASSERT_EQ(branches.size(), std::size_t(e.branches * 78));
        EXPECT_EQ(Slice(branches, 0, 16), Field(e.firstBranch));
        for (int b = 0; b < e.branches; ++b) {
            // Each branch keeps a 16-bit valve index at offset 18 and a double at offset 22.
            EXPECT_LT(U16(branches, b * 78 + 18), 20) << "valve index of branch " << b;
            EXPECT_GT(Number<double>(branches, b * 78 + 22), 0.0) << "requested flow";
        }
    }
    // Slot 3 at 0x475C is the first slot past the three projects.
    const std::vector<uint8_t> fourth = Eeprom(SlotAddress(3), 44);
    EXPECT_EQ(fourth, std::vector<uint8_t>(44, 0xFF)); // unused slots are erased
}

TEST_F(DemoDataTest, BranchesCarryValuesAndTheSpecialValues) {
    const std::vector<uint8_t> slot = Eeprom(SlotAddress(0), 44 + 4 * 78);
    // Field `f` of branch `b` is the `f`-th double after offset 22; branch(1, 4), for example,
    // reads offset 44 + 78 + 22 + 32 = 176.
    const auto branch = [&](int b, int field) {
        return Number<double>(slot, 44 + b * 78 + 22 + field * 8);
    };
    // Branch 1: a 16-character name with measured initial values only.
    EXPECT_EQ(Slice(slot, 44 + 78, 16), Field("Rozd\xEClova\xE8 sever"));
    EXPECT_EQ(branch(1, 0), 420.0);
    EXPECT_EQ(branch(1, 1), 3.0);
    EXPECT_EQ(branch(1, 4), -1000.0);    // no presetting
    EXPECT_EQ(branch(1, 5), -9999999.0); // no value
    EXPECT_EQ(branch(1, 6), -9999999.0);
    // Branch 2 uses a valve without presetting.
    EXPECT_EQ(U16(slot, 44 + 2 * 78 + 18), 2);
    EXPECT_EQ(branch(2, 1), -1000.0);
}

TEST_F(DemoDataTest, ValveDatabaseOfFictionalManufacturers) {
    // Byte 0 is the manufacturer count and the following bytes hold each manufacturer's valve
    // count.
    const std::vector<uint8_t> table = Data(0x158600, 33);
    const int makers = table[0];
    ASSERT_EQ(makers, 5);
    int total = 0;
    for (int m = 0; m < makers; ++m) {
        EXPECT_GE(table[1 + m], 3) << "manufacturer " << m;
        total += table[1 + m];
    }
    ASSERT_EQ(total, 20);
    // Names are 16-byte fields, so manufacturer 3 starts at offset 48.
    const std::vector<uint8_t> names = Data(0x158640, makers * 16);
    EXPECT_EQ(Slice(names, 0, 16), Field("Aquaflow"));
    EXPECT_EQ(Slice(names, 3 * 16, 16), Field("Valtermo \xDAst\xED"));

    int withPresetting = 0, without = 0, openMaximum = 0, fullNames = 0;
    for (int i = 0; i < total; ++i) {
        SCOPED_TRACE(i);
        // Valve `i` is a 126-byte record at 0x158840 + 126·i; its kind byte is at offset 48, with
        // floats at 50 and 54.
        const std::vector<uint8_t> valve = Data(0x158840 + i * 126, 126);
        EXPECT_NE(valve[0], 0) << "name";
        // A nonzero byte 15 means the name uses all 16 bytes of the field.
        fullNames += valve[15] != 0 ? 1 : 0;
        const float low = Number<float>(valve, 50);
        const float high = Number<float>(valve, 54);
        if (HasPresetting(valve[48])) {
            ++withPresetting;
            // A high value of 0 is counted separately rather than checked against the low value.
            if (high == 0.0f)
                ++openMaximum;
            else
                EXPECT_LT(low, high);
        } else {
            ++without;
        }
    }
    // The two counts always add up to `total`, 20, so these bounds allow splits from 12/8 to 15/5.
    EXPECT_GE(withPresetting, 12);
    EXPECT_GE(without, 5);
    EXPECT_EQ(openMaximum, 1);
    EXPECT_EQ(fullNames, 1);

    // The first valve: presetting 1.00 to 8.00; the third: no presetting.
    const std::vector<uint8_t> first = Data(0x158840, 126);
    EXPECT_EQ(first[48], 0);
    EXPECT_EQ(Number<float>(first, 50), 1.0f);
    EXPECT_EQ(Number<float>(first, 54), 8.0f);
    // The third valve record starts at 0x158840 + 252, so its kind byte is at 0x15893C + 48.
    EXPECT_EQ(Data(0x158840 + 2 * 126 + 48, 1), std::vector<uint8_t>{2});
}

TEST_F(DemoDataTest, RecordLogHasThreeRecordsThenAnErasedChunk) {
    // Read the log the way the program does: 52-byte chunks until one starts
    // with six 0xFF bytes.
    std::vector<uint8_t> log;
    uint32_t address = 0x180000;
    bool ended = false;
    // The upper bound keeps the loop finite if no erased chunk appears; `ended` then stays false
    // and the test fails.
    while (address < 0x1CFFF0) {
        const std::vector<uint8_t> chunk = Data(address, 52);
        ASSERT_EQ(chunk.size(), 52u);
        if (std::all_of(chunk.begin(), chunk.begin() + 6, [](uint8_t b) { return b == 0xFF; })) {
            ended = true;
            break;
        }
        log.insert(log.end(), chunk.begin(), chunk.end());
        address += 52;
    }
    ASSERT_TRUE(ended);
    // Fewer than 20 chunks, i.e. under 1040 bytes; three 68-byte headers and eighteen 14-byte
    // samples take 456.
    EXPECT_LT(log.size(), 52u * 20);

    // Walk the blocks.
    std::vector<int> samplesPerRecord;
    std::vector<std::vector<uint8_t>> headers;
    // Block types are told apart by their first byte; any other byte must be 0xFF and is skipped
    // one at a time.
    for (std::size_t at = 0; at < log.size();) {
        if (log[at] == 0x1E) {
            ASSERT_LE(at + 68, log.size());
            headers.push_back(Slice(log, at, 68));
            samplesPerRecord.push_back(0);
            at += 68;
        } else if (log[at] == 0x1F) {
            // Each sample is counted against the most recent header, so a sample before any header
            // cannot be attributed.
            ASSERT_FALSE(samplesPerRecord.empty()) << "sample before any record";
            ASSERT_LE(at + 14, log.size());
            const std::vector<uint8_t> sample = Slice(log, at, 14);
            EXPECT_GE(sample[1], 1);
            EXPECT_LE(sample[1], 12);
            EXPECT_GT(Number<float>(sample, 2), 0.0f);
            EXPECT_GT(Number<float>(sample, 6), 0.0f);
            ++samplesPerRecord.back();
            at += 14;
        } else {
            EXPECT_EQ(log[at], 0xFF) << "offset " << at;
            ++at;
        }
    }
    ASSERT_EQ(headers.size(), 3u);
    EXPECT_EQ(samplesPerRecord, (std::vector<int>{6, 8, 4}));

    EXPECT_EQ(Slice(headers[1], 2, 16), Field("Stoupa\xE8ka \xC8.4 \xDAT"));
    const std::vector<uint8_t> valveText = Slice(headers[0], 18, 32);
    // The literal is split after "\x10" because a hex escape would otherwise also take the
    // following "A" as a digit.
    EXPECT_EQ(valveText, Field(std::string("Aquaflow\x10"
                                           "AQ-Balance 20"),
                               32));
    EXPECT_EQ(Number<float>(headers[0], 54), 3.5f);
    EXPECT_EQ(Number<float>(headers[1], 54), -1.0f);
    EXPECT_EQ(Number<float>(headers[2], 54), -1000.0f);
    EXPECT_EQ(U16(headers[0], 58), 2024);
    EXPECT_EQ(U16(headers[1], 60), 1);  // medium
    EXPECT_EQ(U16(headers[1], 62), 45); // temperature
    EXPECT_EQ(U16(headers[1], 64), 30); // concentration
}

TEST_F(DemoDataTest, LogAreaIsErasedAfterTheRecords) {
    // Covers everything from 0x180400 to the end of the last chunk the reading loop could fetch,
    // 0x4FC24 bytes, in one read that bypasses frames.
    std::vector<uint8_t> area(0x1CFFF0 + 52 - 0x180400);
    k740sim_read_data(0x180400, area.data(), static_cast<uint32_t>(area.size()));
    EXPECT_TRUE(std::all_of(area.begin(), area.end(), [](uint8_t b) { return b == 0xFF; }));
}

} // namespace
