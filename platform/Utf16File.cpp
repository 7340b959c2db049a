#include "platform/Utf16File.h"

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
    file.setFileName(fileName);
    // The reader keeps its own buffer, so the file needs none.
    return OpenRegularFile(file, QIODevice::Unbuffered);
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
                units[done + i] = static_cast<char16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                                        static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
        }
        pos += 2 * take;
        done += take;
    }
    return done;
}

Utf16Writer::Utf16Writer() {
    buffer.reserve(BufferSize);
}

Utf16Writer::~Utf16Writer() {
    Cancel();
}

bool Utf16Writer::Open(const QString& fileName) {
    buffer.clear();
    return file.Open(fileName);
}

void Utf16Writer::Write(QStringView text) {
    for (const QChar c : text)
        Write(c.unicode());
}

void Utf16Writer::WriteAscii(const char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        Write(static_cast<char16_t>(static_cast<unsigned char>(text[i])));
}

void Utf16Writer::Flush() {
    if (buffer.empty())
        return;
    // A write that falls short is remembered by the file and fails Commit.
    file.Write(QByteArrayView(buffer.data(), qsizetype(buffer.size())));
    buffer.clear();
}

bool Utf16Writer::Commit() {
    Flush();
    return file.Commit();
}

void Utf16Writer::Cancel() {
    buffer.clear();
    file.Cancel();
}

} // namespace platform
