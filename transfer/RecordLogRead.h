#pragma once
// Reading the instrument's record log: data memory from 0x180000 in 52-byte
// chunks, up to the first chunk that begins erased.
#include "link/Fix64usb.h"

#include <cstddef>
#include <cstdint>

constexpr uint32_t RecordLogChunkSize = 52;
// Chunks start at 0x180000 + k * 52 while below 0x1CFFF0: k = 0..6301, the
// last one reaching 40 bytes beyond the end of the area.
constexpr int RecordLogMaxChunks = 6302;
constexpr std::size_t RecordLogReadMax = RecordLogMaxChunks * RecordLogChunkSize; // 327704

// True when a chunk begins with six 0xFF bytes, as erased memory does.
bool ChunkStartsErased(const uint8_t* chunk);

// Reads the log into `buffer` (of `size` bytes, at least RecordLogReadMax +
// one chunk) from its start, one data-memory exchange per chunk with no pause
// between them. A chunk that begins with six 0xFF bytes ends the read and is
// not counted; nothing after it is read. Every byte of `buffer` after the
// bytes counted, the ending chunk included, is then 0xFF, so nothing of an
// earlier read stays behind them. Returns the count of valid bytes (at most
// 327704). A failed exchange throws Fix64Error.
int32_t ReadRecordLogChunks(TFix64& device, uint8_t* buffer, std::size_t size);
