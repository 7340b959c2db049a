#include "platform/Utf16File.h"

#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>

namespace platform {

namespace {
constexpr std::size_t ReadBufferSize = 64 * 1024;
}

// The units are copied byte by byte in little-endian order, or as they are
// on a little-endian host; the host order does not matter.

Utf16Reader::Utf16Reader() : buffer(ReadBufferSize) {}

bool Utf16Reader::Open(const QString& fileName) {
    Close();
    error.clear();
    file.setFileName(fileName);
    // The reader keeps its own buffer, so the file needs none.
    return OpenRegularFile(file, QIODevice::Unbuffered, &error);
}

void Utf16Reader::Close() {
    file.close();
    pos = end = 0;
}

bool Utf16Reader::Fill() {
    if (!file.isOpen())
        return false;
    const std::size_t left = end - pos;
    if (left > 0)
        std::memmove(buffer.data(), buffer.data() + pos, left);
    pos = 0;
    end = left;
    while (end < 2) {
        const qint64 got = file.read(buffer.data() + end, qint64(buffer.size() - end));
        if (got <= 0)
            return false;
        end += std::size_t(got);
    }
    return true;
}

std::size_t Utf16Reader::Read(char16_t* units, std::size_t count) {
    std::size_t done = 0;
    while (done < count && (end - pos >= 2 || Fill())) {
        const std::size_t take = std::min(count - done, (end - pos) / 2);
        const char* bytes = buffer.data() + pos;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(units + done, bytes, 2 * take);
        } else {
            for (std::size_t i = 0; i < take; ++i)
                units[done + i] =
                    static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                          static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
        }
        pos += 2 * take;
        done += take;
    }
    return done;
}

Utf16Writer::Utf16Writer() : units(std::make_unique_for_overwrite<char16_t[]>(BufferUnits)) {}

Utf16Writer::~Utf16Writer() {
    Cancel();
}

bool Utf16Writer::Open(const QString& fileName) {
    size = 0;
    return file.Open(fileName);
}

void Utf16Writer::Write(QStringView text) {
    // An empty text may have no storage at all: nothing to copy.
    if (text.isEmpty())
        return;
    const char16_t* from = text.utf16();
    std::size_t n = std::size_t(text.size());
    while (BufferUnits - size < n) {
        const std::size_t part = BufferUnits - size;
        std::memcpy(units.get() + size, from, part * sizeof(char16_t));
        size += part;
        from += part;
        n -= part;
        Flush();
    }
    std::memcpy(units.get() + size, from, n * sizeof(char16_t));
    size += n;
}

void Utf16Writer::WriteAscii(const char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        Write(static_cast<char16_t>(static_cast<unsigned char>(text[i])));
}

void Utf16Writer::Flush() {
    if (size == 0)
        return;
    qToLittleEndian<char16_t>(units.get(), qsizetype(size), units.get());
    // A write that falls short is remembered by the file and fails Commit.
    file.Write(QByteArrayView(reinterpret_cast<const char*>(units.get()),
                              qsizetype(size * sizeof(char16_t))));
    size = 0;
}

bool Utf16Writer::Commit() {
    Flush();
    return file.Commit();
}

void Utf16Writer::Cancel() {
    size = 0;
    file.Cancel();
}

} // namespace platform
