#include "platform/Utf16File.h"

#include <cstring>

namespace platform {

namespace {
constexpr std::size_t ReadBufferSize = 64 * 1024;
}

// The units are copied byte by byte in little-endian order; the host order
// does not matter.

Utf16Reader::Utf16Reader() : buffer(ReadBufferSize) {}

bool Utf16Reader::Open(const QString& fileName) {
    Close();
    file.setFileName(fileName);
    // The reader keeps its own buffer, so the file needs none.
    return file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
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

Utf16Writer::Utf16Writer() {
    buffer.reserve(BufferSize);
}

Utf16Writer::~Utf16Writer() {
    Cancel();
}

bool Utf16Writer::Open(const QString& fileName) {
    Cancel();
    failed = false;
    file.setFileName(fileName);
    return file.open(QIODevice::WriteOnly);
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
    if (file.isOpen() && !failed) {
        if (file.write(buffer.data(), qint64(buffer.size())) != qint64(buffer.size()))
            failed = true;
    }
    buffer.clear();
}

bool Utf16Writer::Commit() {
    if (!file.isOpen())
        return false;
    Flush();
    if (failed) {
        Cancel();
        return false;
    }
    // QSaveFile flushes, syncs and renames; it reports any earlier write error
    // too and removes the temporary file when it fails.
    return file.commit();
}

void Utf16Writer::Cancel() {
    buffer.clear();
    if (file.isOpen()) {
        file.cancelWriting();
        // A cancelled QSaveFile must still be closed through commit, which then
        // only removes the temporary file.
        file.commit();
    }
}

} // namespace platform
