#pragma once
// UTF-16 little-endian text files, read and written one 16-bit unit at a time
// (or, reading, a run of units at once) over a buffered stream.
//
// Utf16Reader reads an existing file. Utf16Writer writes a file whole or not at
// all: the units go to a temporary file beside the target, which replaces the
// target only when Commit succeeds, so a failed write leaves the previous file
// as it was.
#include "platform/WholeFile.h"

#include <QFile>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class Utf16Reader {
public:
    Utf16Reader();
    Utf16Reader(const Utf16Reader&) = delete;
    Utf16Reader& operator=(const Utf16Reader&) = delete;

    // Opens the file for reading; false when it cannot be opened or is not a
    // regular file, and ErrorString then says why.
    bool Open(const QString& fileName);
    void Close();
    bool IsOpen() const { return file.isOpen(); }
    QString ErrorString() const { return error; }

    // True when no whole unit is left to read (a lone final byte is no unit).
    bool AtEnd() {
        if (end - pos >= 2)
            return false;
        return !Fill();
    }

    // Reads the next unit; false at the end of the file.
    bool Read(char16_t& unit) {
        if (end - pos < 2 && !Fill())
            return false;
        unit = static_cast<char16_t>(static_cast<uint8_t>(buffer[pos]) |
                                     static_cast<uint8_t>(buffer[pos + 1]) << 8);
        pos += 2;
        return true;
    }
    // Reads up to `count` units into `units` and returns how many it read;
    // fewer than `count` only at the end of the file.
    std::size_t Read(char16_t* units, std::size_t count);

private:
    // Moves a leftover byte to the front and reads more; true when at least
    // one whole unit is buffered afterwards.
    bool Fill();

    QFile file;
    QString error;
    std::vector<char> buffer;
    std::size_t pos = 0;
    std::size_t end = 0;
};

class Utf16Writer {
public:
    Utf16Writer();
    ~Utf16Writer();
    Utf16Writer(const Utf16Writer&) = delete;
    Utf16Writer& operator=(const Utf16Writer&) = delete;

    // Starts a new file that will replace `fileName` on Commit. False when the
    // temporary file cannot be created (for example, the folder does not
    // exist or is not writable). A file still open is dropped first.
    bool Open(const QString& fileName);
    bool IsOpen() const { return file.IsOpen(); }

    void Write(char16_t unit) {
        if (size == BufferUnits)
            Flush();
        units[size++] = unit;
    }
    // Copies the text in runs, not unit by unit.
    void Write(QStringView text);
    // ASCII text, one unit per byte.
    void WriteAscii(const char* text, std::size_t length);

    // Writes what is buffered and puts the file in place of the target. False
    // when any write failed or the file could not be put in place; the target
    // is then left as it was and the temporary file is removed.
    bool Commit();
    // Drops the temporary file; the target is left as it was.
    void Cancel();

    // The system's reason for the first failure of Open or Commit; empty
    // while nothing failed.
    QString ErrorString() const { return file.ErrorString(); }

private:
    // Units in the machine's order until Flush turns them little-endian.
    static constexpr std::size_t BufferUnits = 64 * 1024;
    void Flush();

    WholeFileWriter file;
    std::unique_ptr<char16_t[]> units;
    std::size_t size = 0;
};

} // namespace platform
