#pragma once
// The instrument's memory map, its configuration block and the program-wide
// copies the transfers keep of them.
#include "data/ProjectImage.h"

#include <cstddef>
#include <cstdint>

namespace DeviceMemoryMap {
// EEPROM
constexpr uint32_t FirmwareNumber = 2;
constexpr uint32_t ConfigBlock = 0x100;
constexpr uint32_t ProjectSlots = 0x1000;
constexpr uint32_t ProjectSlotSize = 0x1274; // 44 + 60 * 78
// Data memory, read only
constexpr uint32_t ValveDatabase = 0x158600;
constexpr uint32_t ManufacturerNames = 0x158640;
constexpr uint32_t ValveRecords = 0x158840;
constexpr uint32_t RecordLog = 0x180000;
constexpr uint32_t RecordLogEnd = 0x1CFFF0;

// Address of the header of project slot s (0..9).
constexpr uint32_t ProjectSlot(int s) { return ProjectSlots + static_cast<uint32_t>(s) * ProjectSlotSize; }
// Address of the first branch record of project slot s.
constexpr uint32_t ProjectBranches(int s) { return ProjectSlot(s) + sizeof(ProjectHeader); }
} // namespace DeviceMemoryMap

static_assert(DeviceMemoryMap::ProjectSlotSize == sizeof(ProjectHeader) + MaxBranches * sizeof(BranchRecord));

constexpr int MaxProjects = 10;

#pragma pack(push, 1)
// The instrument's 100-byte configuration block. Only three fields are
// interpreted; the other 94 bytes are carried back exactly as read.
struct ConfigBlockLayout {
    uint8_t reserved1[0x30];
    uint16_t textGroup;
    uint16_t currentSlot;
    uint16_t projectCount;
    uint8_t reserved2[46];
};
#pragma pack(pop)
static_assert(sizeof(ConfigBlockLayout) == 100);
static_assert(offsetof(ConfigBlockLayout, textGroup) == 0x30);
static_assert(offsetof(ConfigBlockLayout, currentSlot) == 0x32);
static_assert(offsetof(ConfigBlockLayout, projectCount) == 0x34);

// The configuration block as last read from or written to the instrument; all
// zero until the first read.
extern ConfigBlockLayout ConfigBlock;

// The headers of the instrument's projects as last listed; entry s is slot s.
extern ProjectHeader SlotHeaders[MaxProjects];

// Makes the ConfigBlock copy fit the ten slots: a project count above 10
// becomes 10, a current slot of 10 or more becomes 0.
void ClampConfig();
