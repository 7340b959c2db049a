#pragma once
// Keeps the simulated memories in a folder (K740SIM_DIR): eeprom.bin and
// data.bin, so that what the program writes survives a restart.
#include "drivers/sim/SimMemory.h"

namespace k740sim {

// Fills the memory from the folder's files, or, when a file is missing, from
// the demo data and creates the file. Returns false when the folder cannot be
// used; the memory then holds the demo data. Never throws.
bool LoadFromFolder(Memory& memory, const char* folder);

// Writes eeprom.bin of the folder whole (temporary file, then rename).
bool SaveEeprom(const Memory& memory, const char* folder);

// Writes data.bin of the folder whole.
bool SaveData(const Memory& memory, const char* folder);

} // namespace k740sim
