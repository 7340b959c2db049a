// The project image: emptying a branch slot, and text fields that fill their
// 16 bytes exactly.
#include "data/ProjectImage.h"
#include "data/DeviceText.h"
#include "data/MemoryMap.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Every test starts from a project image whose bytes are all 0xEE, so that
// whatever InitBranch leaves alone is visible.
class ProjectImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memset(&CurrentProject, 0xEE, sizeof CurrentProject);
        std::memset(&ConfigBlock, 0, sizeof ConfigBlock);
    }
    void TearDown() override { std::memset(&CurrentProject, 0, sizeof CurrentProject); }
};

// The record is packed: its fields are read by value, never bound to a
// reference, since they need not be aligned.
void ExpectEmptyBranch(const BranchRecord& branch) {
    EXPECT_EQ(branch.name[0], 0);
    EXPECT_TRUE(FromDeviceText(branch.name, 16).isEmpty());
    EXPECT_EQ(uint16_t{branch.valveIndex}, 0);
    EXPECT_EQ(double{branch.requestedFlow}, NoValue);
    EXPECT_EQ(double{branch.initialPressure}, NoValue);
    EXPECT_EQ(double{branch.initialFlow}, NoValue);
    EXPECT_EQ(double{branch.finalPressure}, NoValue);
    EXPECT_EQ(double{branch.finalFlow}, NoValue);
    EXPECT_EQ(double{branch.initialPresetting}, NoPresetting);
    EXPECT_EQ(double{branch.finalPresetting}, NoPresetting);
}

TEST_F(ProjectImageTest, InitBranchEmptiesOnlyItsSlot) {
    const ProjectImage before = CurrentProject;
    for (int slot : {0, 59, 60}) {
        InitBranch(slot);
        ExpectEmptyBranch(CurrentProject.branches[slot]);
    }
    // Header, the other slots and the scratch record keep every byte.
    EXPECT_EQ(std::memcmp(&CurrentProject.header, &before.header, sizeof before.header), 0);
    EXPECT_EQ(
        std::memcmp(&CurrentProject.branches[1], &before.branches[1], 58 * sizeof(BranchRecord)),
        0);
    EXPECT_EQ(std::memcmp(&CurrentProject.swapBranch, &before.swapBranch, sizeof(BranchRecord)), 0);
}

TEST_F(ProjectImageTest, InitBranchKeepsOldNameBytesAndCarriedFields) {
    // The slot's last branch had a 16-character name and a checksum.
    BranchRecord& branch = CurrentProject.branches[3];
    ToDeviceText(QStringLiteral("Riser 12 / left."), branch.name, 16);
    branch.reserved[0] = 0x12;
    branch.reserved[1] = 0x34;
    branch.valveChecksum = 0xBEEF;

    InitBranch(3);

    ExpectEmptyBranch(branch);
    EXPECT_EQ(std::memcmp(branch.name + 1, "iser 12 / left.", 15), 0);
    EXPECT_EQ(branch.reserved[0], 0x12);
    EXPECT_EQ(branch.reserved[1], 0x34);
    EXPECT_EQ(uint16_t{branch.valveChecksum}, 0xBEEF);
}

TEST_F(ProjectImageTest, SixteenCharacterNameFillsTheHeaderField) {
    ToDeviceText(QStringLiteral("Boiler room east"), CurrentProject.header.name, 16);
    EXPECT_EQ(std::memcmp(CurrentProject.header.name, "Boiler room east", 16), 0);
    EXPECT_EQ(CurrentProject.header.reserved1[0], 0xEE);
    EXPECT_EQ(FromDeviceText(CurrentProject.header.name, 16).toStdString(), "Boiler room east");
}

} // namespace
