// Frame answering of the simulated instrument: ping, EEPROM read and write,
// data-memory read. Nothing allocates, so the benchmark sees the raw cost.
#include "drivers/sim/SimMemory.h"

#include <cstring>

namespace k740sim {

namespace {

// Reads the 32-bit address from bytes 7 to 10, least significant first: bytes 0x34, 0x12, 0x00,
// 0x00 give 0x1234.
uint32_t FrameAddress(const uint8_t* frame) {
    return static_cast<uint32_t>(frame[7]) | static_cast<uint32_t>(frame[8]) << 8 |
           static_cast<uint32_t>(frame[9]) << 16 | static_cast<uint32_t>(frame[10]) << 24;
}

} // namespace

void ReadMemory(const uint8_t* memory, uint32_t size, uint32_t address, uint8_t* out, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        // The sum is taken in 64 bits so it cannot wrap: address 0xFFFFFFFF with i = 1 gives
        // 0x100000000, which fails the size check and reads zero rather than memory[0].
        const uint64_t at = static_cast<uint64_t>(address) + i;
        out[i] = at < size ? memory[at] : 0;
    }
}

void WriteMemory(uint8_t* memory, uint32_t size, uint32_t address, const uint8_t* in, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        const uint64_t at = static_cast<uint64_t>(address) + i;
        if (at < size)
            memory[at] = in[i];
    }
}

Memory& TheMemory() {
    static Memory memory;
    return memory;
}

uint8_t FrameCrc(const uint8_t frame[FrameSize]) {
    uint16_t r = 0;
    for (int i = 1; i <= 62; ++i) {
        r |= frame[i];
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 0x8000) ? static_cast<uint16_t>((r << 1) ^ 0xA300)
                             : static_cast<uint16_t>(r << 1);
    }
    return static_cast<uint8_t>(r >> 8);
}

bool Answer(Memory& memory, const uint8_t request[FrameSize], uint8_t reply[FrameSize]) {
    const uint8_t command = request[3];
    if (command != CmdPing && command != CmdReadEeprom && command != CmdWriteEeprom &&
        command != CmdReadData)
        return false;

    // Bytes 0 to 10 are echoed, so the reply keeps the request's command, length and address; a
    // ping gets only this header, zeroed data and the CRC.
    std::memcpy(reply, request, 11);
    reply[1] = 0xFF; // the master's address
    std::memset(reply + 11, 0, FrameSize - 11);

    // A length above the data field cannot be carried; take what fits.
    const uint32_t length = request[4] < Payload ? request[4] : Payload;
    const uint32_t address = FrameAddress(request);
    switch (command) {
    case CmdReadEeprom:
        ReadMemory(memory.eeprom, EepromSize, address, reply + 11, length);
        break;
    case CmdWriteEeprom:
        WriteMemory(memory.eeprom, EepromSize, address, request + 11, length);
        break;
    case CmdReadData:
        ReadMemory(memory.data, DataSize, address, reply + 11, length);
        break;
    default:
        break;
    }
    reply[63] = FrameCrc(reply);
    return true;
}

bool AnswerWithFault(Memory& memory, Faults& faults, const uint8_t request[FrameSize],
                     uint8_t reply[FrameSize]) {
    if (faults.fault == K740SIM_FAULT_SILENT)
        return false;
    // With arg 3, requests 1 to 3 are answered (answered 0, 1, 2) and the fourth finds answered at
    // 3 and gets nothing.
    if (faults.fault == K740SIM_FAULT_FAIL_AFTER && faults.answered >= faults.arg)
        return false;
    if (!Answer(memory, request, reply))
        return false;
    // Only frames that Answer accepted are counted, so silenced or unknown requests do not move
    // the count that FAIL_AFTER and LATE_REPLY read.
    ++faults.answered;
    if (faults.fault == K740SIM_FAULT_BAD_CRC) {
        reply[63] = static_cast<uint8_t>(~reply[63]);
    } else if (faults.fault == K740SIM_FAULT_BAD_COMMAND) {
        // Flipping the top bit always changes the command, e.g. 7 becomes 0x87; the CRC is then
        // recomputed so only the command is wrong.
        reply[3] ^= 0x80;
        reply[63] = FrameCrc(reply);
    }
    return true;
}

uint32_t ReplyDelayMs(const Faults& faults) {
    if (faults.fault == K740SIM_FAULT_DELAY)
        return faults.arg;
    // answered was already incremented for this reply, so with arg 2 the second answered request
    // gets lateMs and every other one gets none.
    if (faults.fault == K740SIM_FAULT_LATE_REPLY && faults.answered == faults.arg)
        return faults.lateMs;
    return 0;
}

} // namespace k740sim
