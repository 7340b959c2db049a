#pragma once
// The simulated instrument's two memories, the frame answering that works on
// them and the injected faults. This core is linked into the simulated driver
// library and into the test that puts the same instrument behind an emulated
// USB device.
#include "drivers/sim/k740sim.h"

#include <cstdint>

namespace k740sim {

constexpr uint32_t EepromSize = K740SIM_EEPROM_SIZE;
constexpr uint32_t DataSize = K740SIM_DATA_SIZE;
constexpr int FrameSize = 64;
constexpr int Payload = 52;

constexpr uint8_t CmdPing = 4;
constexpr uint8_t CmdReadEeprom = 7;
constexpr uint8_t CmdWriteEeprom = 8;
constexpr uint8_t CmdReadData = 0x15;

struct Memory {
    uint8_t eeprom[EepromSize];
    uint8_t data[DataSize];
};

// The one instrument memory (all instances share it). Static storage, zero
// until the first use fills it.
Memory& TheMemory();

// Copies n bytes from address on; bytes beyond the memory's end read as zero.
void ReadMemory(const uint8_t* memory, uint32_t size, uint32_t address, uint8_t* out, uint32_t n);

// Stores n bytes from address on; bytes beyond the memory's end are dropped.
void WriteMemory(uint8_t* memory, uint32_t size, uint32_t address, const uint8_t* in, uint32_t n);

// The frame CRC: an 8-bit CRC with polynomial 0xA3 over bytes 1 to 62, fed
// through a 16-bit register one byte at a time.
uint8_t FrameCrc(const uint8_t frame[FrameSize]);

// Builds the instrument's reply to one request. Returns false, leaving the
// reply unspecified, for a command the instrument does not answer.
bool Answer(Memory& memory, const uint8_t request[FrameSize], uint8_t reply[FrameSize]);

// Fills both memories with the demo contents.
void FillDemoMemory(Memory& memory);

// An injected fault (K740SIM_FAULT_*), how many frames were answered since
// it was set, and how late the late reply comes.
struct Faults {
    int fault;
    uint32_t arg;
    uint32_t answered;
    uint32_t lateMs;
};

// The instrument's reply to one request as the fault shapes it: nothing at all
// (false, and the request has no effect), a wrong CRC or a wrong command
// number. A delayed reply is built at once; ReplyDelayMs, asked right after
// AnswerWithFault, says how long it waits before the PC can read it.
bool AnswerWithFault(Memory& memory, Faults& faults, const uint8_t request[FrameSize],
                     uint8_t reply[FrameSize]);
uint32_t ReplyDelayMs(const Faults& faults);

} // namespace k740sim
