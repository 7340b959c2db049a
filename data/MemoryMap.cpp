/*
 * Holds the zero-initialized configuration block and slot header copies, and keeps the block's
 * project count and current slot within the ten slots.
 */
#include "data/MemoryMap.h"

ConfigBlockLayout ConfigBlock{};
ProjectHeader SlotHeaders[MaxProjects]{};

void ClampConfig() {
    if (ConfigBlock.projectCount > MaxProjects)
        ConfigBlock.projectCount = MaxProjects;
    if (ConfigBlock.currentSlot >= MaxProjects)
        ConfigBlock.currentSlot = 0;
}
