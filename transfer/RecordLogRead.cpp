/*
 * Reads the record log chunk by chunk into the caller's buffer. The read stops at the first chunk
 * that begins erased, at the area's end, or when the buffer cannot hold one more chunk, and the
 * rest of the buffer is then filled with 0xFF.
 */
#include "transfer/RecordLogRead.h"

#include "data/MemoryMap.h"

#include <algorithm>
#include <cstring>

bool ChunkStartsErased(const uint8_t* chunk) {
    return std::all_of(chunk, chunk + 6, [](uint8_t b) { return b == 0xFF; });
}

int32_t ReadRecordLogChunks(TFix64& device, uint8_t* buffer, std::size_t size) {
    uint32_t address = DeviceMemoryMap::RecordLog;
    std::size_t offset = 0;
    while (address < DeviceMemoryMap::RecordLogEnd && offset + RecordLogChunkSize <= size) {
        device.ReadData(address, buffer + offset, RecordLogChunkSize);
        if (ChunkStartsErased(buffer + offset))
            break;
        address += RecordLogChunkSize;
        offset += RecordLogChunkSize;
    }
    std::memset(buffer + offset, 0xFF, size - offset);
    return static_cast<int32_t>(offset);
}
