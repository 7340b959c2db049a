#pragma once
// Resets the program-wide state the transfers own or fill: the configuration
// block copy, the listed slot headers and the project image with its names.
#include "data/MemoryMap.h"
#include "data/ProjectImage.h"
#include "data/ProjectNames.h"

#include <cstring>

inline void ResetTransferState() {
    std::memset(&ConfigBlock, 0, sizeof ConfigBlock);
    std::memset(SlotHeaders, 0, sizeof SlotHeaders);
    std::memset(&CurrentProject, 0, sizeof CurrentProject);
    ResetProjectNames();
}
