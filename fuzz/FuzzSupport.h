#pragma once
// What the fuzz targets share: the entry points libFuzzer calls, a scratch
// folder for the files a parser reads, and a check that stops the program
// (so that the fuzzer keeps the input and the corpus test fails).
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

namespace fuzz {

// A folder of this process's own, made at the first call and removed at exit.
// Also points the per-user data folder (XDG_DATA_HOME) into it, so nothing of
// the user's is read or written.
const QString& ScratchFolder();

// Writes `bytes` to `name` in the scratch folder and returns its path.
QString WriteScratchFile(const QString& name, const QByteArray& bytes);
QString WriteScratchFile(const QString& name, const uint8_t* data, std::size_t size);

// The whole file; empty when it cannot be read.
QByteArray ReadFileBytes(const QString& path);

// Prints `what` and aborts when `condition` is false.
void Check(bool condition, const char* what);

// Reads the input front to back; past its end every read gives zeros.
class Input {
public:
    Input(const uint8_t* data, std::size_t size) : data(data), size(size) {}
    bool AtEnd() const { return pos >= size; }
    uint8_t Byte() { return pos < size ? data[pos++] : 0; }
    uint16_t Word() { return static_cast<uint16_t>(Byte() | Byte() << 8); }
    uint32_t Long() { return Word() | static_cast<uint32_t>(Word()) << 16; }
    // The rest of the input.
    QByteArray Rest() {
        const QByteArray rest(reinterpret_cast<const char*>(data + pos),
                              static_cast<qsizetype>(size - std::min(pos, size)));
        pos = size;
        return rest;
    }
    // The next `count` bytes, fewer at the end.
    QByteArray Bytes(std::size_t count) {
        count = std::min(count, size - std::min(pos, size));
        const QByteArray bytes(reinterpret_cast<const char*>(data + pos),
                               static_cast<qsizetype>(count));
        pos += count;
        return bytes;
    }

private:
    const uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
};

} // namespace fuzz
