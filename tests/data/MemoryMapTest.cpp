// The instrument memory map and the clamping of the configuration block copy.
#include "data/MemoryMap.h"

#include "data/DeviceText.h"
#include "tests/transfer/TransferFixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Each test uses the shared ConfigBlock copy, so ResetTransferState runs before and after to keep
// one test's block out of the next.
class ConfigBlockTest : public ::testing::Test {
protected:
    void SetUp() override { ResetTransferState(); }
    void TearDown() override { ResetTransferState(); }

    // Fills the copy as a read of the instrument's 100 bytes would.
    static void Load(const uint8_t (&block)[100]) { std::memcpy(&ConfigBlock, block, 100); }
    // Views the copy as its raw 100 bytes, so the tests can check which offsets clamping changes.
    static const uint8_t* Bytes() { return reinterpret_cast<const uint8_t*>(&ConfigBlock); }
};

TEST_F(ConfigBlockTest, ErasedBlockBecomesUsable) {
    uint8_t erased[100];
    std::memset(erased, 0xFF, sizeof erased);
    Load(erased);

    // The erased count 0xFFFF becomes 10 and the slot becomes 0. The text group stays 0xFFFF and
    // is used as the group from then on.
    ClampConfig();

    EXPECT_EQ(uint16_t{ConfigBlock.projectCount}, 10);
    EXPECT_EQ(uint16_t{ConfigBlock.currentSlot}, 0);
    EXPECT_EQ(uint16_t{ConfigBlock.textGroup}, 0xFFFF);
    EXPECT_EQ(CurrentTextGroup(), 0xFFFF);
    for (int i = 0; i < 100; ++i) {
        // Only bytes 0x32 to 0x35 (slot and count) may change.
        if (i < 0x32 || i >= 0x36) {
            EXPECT_EQ(Bytes()[i], 0xFF) << "byte " << i;
        }
    }
}

TEST_F(ConfigBlockTest, ClampKeepsValuesInRangeAndOnlyTouchesTwoFields) {
    struct Case {
        uint16_t count, slot, expectedCount, expectedSlot;
    };
    // A count above 10 becomes 10 and a slot of 10 or more becomes 0. Both are read unsigned, so
    // 0x8000 clamps like 0xFFFF.
    const Case cases[] = {
        {10, 9, 10, 9},      {11, 10, 10, 0},         {0, 0, 0, 0},
        {9, 10, 9, 0},       {0x8000, 0x8000, 10, 0}, // taken unsigned
        {0xFFFF, 11, 10, 0},
    };
    for (const Case& c : cases) {
        uint8_t block[100];
        for (int i = 0; i < 100; ++i)
            block[i] = static_cast<uint8_t>(i * 7 + 1);
        Load(block);
        ConfigBlock.projectCount = c.count;
        ConfigBlock.currentSlot = c.slot;
        const uint16_t group = ConfigBlock.textGroup;

        ClampConfig();

        EXPECT_EQ(uint16_t{ConfigBlock.projectCount}, c.expectedCount) << c.count << "/" << c.slot;
        EXPECT_EQ(uint16_t{ConfigBlock.currentSlot}, c.expectedSlot) << c.count << "/" << c.slot;
        EXPECT_EQ(uint16_t{ConfigBlock.textGroup}, group);
        EXPECT_EQ(std::memcmp(Bytes(), block, 0x30), 0);
        // 0x36 plus 46 reaches byte 100, so this covers everything after the count.
        EXPECT_EQ(std::memcmp(Bytes() + 0x36, block + 0x36, 46), 0);
    }
}

TEST_F(ConfigBlockTest, ReadBlockSetsTheTextGroupOfLaterConversions) {
    uint8_t block[100] = {};
    block[0x30] = 11; // textGroup, little-endian
    block[0x32] = 2;  // currentSlot
    block[0x34] = 3;  // projectCount
    Load(block);
    ClampConfig();

    EXPECT_EQ(uint16_t{ConfigBlock.textGroup}, 11);
    EXPECT_EQ(uint16_t{ConfigBlock.currentSlot}, 2);
    EXPECT_EQ(uint16_t{ConfigBlock.projectCount}, 3);
    const uint8_t name[16] = {0xCF, 0xF0, 0xEE, 0xE5, 0xEA, 0xF2}; // Проект
    // Group 11 is current now, so the name converts by its table without a group being passed.
    EXPECT_EQ(FromDeviceText(name, 16), QStringLiteral("Проект"));
}

TEST(DeviceMemoryMapTest, SlotAddresses) {
    using namespace DeviceMemoryMap;
    EXPECT_EQ(DeviceMemoryMap::ConfigBlock, 0x100u);
    // Slots lie 0x1274 apart from 0x1000, so slot 9 is at 0x1000 + 9 × 0x1274 = 0xB614. Branches
    // start 0x2C into each slot.
    EXPECT_EQ(ProjectSlot(0), 0x1000u);
    EXPECT_EQ(ProjectBranches(0), 0x102Cu);
    EXPECT_EQ(ProjectSlot(1), 0x2274u);
    EXPECT_EQ(ProjectSlot(9), 0xB614u);
    EXPECT_EQ(ProjectBranches(9), 0xB640u);
    // The slot size equals that spacing, so the slots are contiguous.
    EXPECT_EQ(ProjectSlot(9) + ProjectSlotSize - 1, 0xC887u); // end of the last slot
    EXPECT_EQ(FirmwareNumber, 2u);
    EXPECT_EQ(RecordLog, 0x180000u);
    EXPECT_EQ(RecordLogEnd, 0x1CFFF0u);
}

} // namespace
