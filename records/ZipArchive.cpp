/*
 * Reads a zip archive held in memory and checks it member by member. FindEnd finds the end record;
 * ReadZipArchive then walks the central directory it points to, checks each entry against its
 * local header and the archive's bounds, and passes the data to Unpack. Unpack copies or inflates
 * the data and checks its size and CRC-32 before the member's contents go to the caller's
 * callback. The first failure stops the walk, so members after it are never read.
 */
#include "records/ZipArchive.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace {

constexpr quint32 EndSignature = 0x06054b50;
constexpr quint32 CentralSignature = 0x02014b50;
constexpr quint32 LocalSignature = 0x04034b50;
constexpr qsizetype EndSize = 22;
constexpr qsizetype CentralSize = 46;
constexpr qsizetype LocalSize = 30;
constexpr qsizetype MaxComment = 0xFFFF;
constexpr quint16 Stored = 0;
constexpr quint16 Deflated = 8;
// Bit 0 of the general-purpose flags, tested as a mask.
constexpr quint16 Encrypted = 1;
// Inflate writes its output into a 64 KiB buffer on each call; the size the directory gives may
// reserve at most 64 MiB in advance.
constexpr qsizetype PieceSize = 1 << 16;
constexpr qint64 MaxReserve = qint64(1) << 26;

// Little-endian fields; the callers have checked that they lie in `bytes`.
quint16 U16(QByteArrayView bytes, qsizetype at) {
    // Low byte first: the bytes 0x34, 0x12 give 0x1234.
    return quint16(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8);
}

quint32 U32(QByteArrayView bytes, qsizetype at) {
    return quint32(U16(bytes, at)) | quint32(U16(bytes, at + 2)) << 16;
}

bool Fail(QString* error, const QString& why) {
    if (error)
        *error = why;
    return false;
}

// The start of the end of central directory record: the last one whose
// comment runs exactly to the end of the archive, or -1.
qsizetype FindEnd(QByteArrayView archive) {
    // The end record is 22 bytes plus a comment of at most 65535 bytes, so it starts no earlier
    // than this. Scanning downwards finds the last match first. An archive shorter than 22 bytes
    // starts the scan below 0, and the loop never runs.
    const qsizetype lowest = std::max<qsizetype>(0, archive.size() - EndSize - MaxComment);
    for (qsizetype at = archive.size() - EndSize; at >= lowest; --at) {
        // Offset 20 holds the comment length. Requiring the comment to reach exactly the end of
        // the archive rejects a stray signature with bytes after its comment.
        if (U32(archive, at) == EndSignature &&
            at + EndSize + U16(archive, at + 20) == archive.size())
            return at;
    }
    return -1;
}

// `packed` unpacked into `contents`; false when it does not unpack to
// exactly `size` bytes with the CRC-32 `crc`.
bool Unpack(QByteArrayView packed, quint16 method, qint64 size, quint32 crc, QByteArray& contents) {
    contents.clear();
    if (method == Stored) {
        if (packed.size() != size)
            return false;
        contents = packed.toByteArray();
    } else {
        // Grown as it inflates: the size in the directory is not trusted
        // before the contents prove it.
        contents.reserve(std::min<qint64>(size, MaxReserve));
        z_stream stream{};
        // A negative window size means raw deflate with no zlib header, as zip members store it.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return false;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
        stream.avail_in = uInt(packed.size());
        std::vector<char> out(PieceSize);
        int status = Z_OK;
        while (status == Z_OK) {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = uInt(out.size());
            status = inflate(&stream, Z_NO_FLUSH);
            const qsizetype produced = PieceSize - qsizetype(stream.avail_out);
            // The output is never allowed to grow past the declared size. On a break here, the
            // ended check or the size check below turns the result false.
            if ((status != Z_OK && status != Z_STREAM_END) || produced > size - contents.size())
                break;
            contents.append(out.data(), produced);
        }
        // The deflated data ends where the member ends, not before or after.
        const bool ended = status == Z_STREAM_END && stream.avail_in == 0;
        inflateEnd(&stream);
        if (!ended)
            return false;
    }
    // Both methods reach this size and CRC check; crc32(0, nullptr, 0) gives the CRC's starting
    // value.
    return contents.size() == size &&
           crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(contents.constData()),
                 uInt(contents.size())) == crc;
}

} // namespace

bool ReadZipArchive(
    QByteArrayView archive,
    const std::function<bool(const QString& name, const QByteArray& contents)>& take,
    QString* error) {
    const qsizetype end = FindEnd(archive);
    if (end < 0)
        return Fail(error, QStringLiteral("the archive has no end record: it is cut short"));
    const quint16 disk = U16(archive, end + 4);
    const quint16 directoryDisk = U16(archive, end + 6);
    const quint16 entriesHere = U16(archive, end + 8);
    const quint16 entries = U16(archive, end + 10);
    const quint32 directorySize = U32(archive, end + 12);
    const quint32 directoryStart = U32(archive, end + 16);
    // Only a single-disk archive is taken, whose end record counts all its entries.
    if (disk != 0 || directoryDisk != 0 || entriesHere != entries)
        return Fail(error, QStringLiteral("the archive is spread over several disks"));
    if (entries == 0xFFFF || directorySize == 0xFFFFFFFF || directoryStart == 0xFFFFFFFF)
        return Fail(error, QStringLiteral("the archive uses the 64-bit extension"));
    // The directory must end exactly where the end record starts, with no bytes in between.
    if (qint64(directoryStart) + directorySize != end)
        return Fail(error, QStringLiteral("the central directory does not end at the end record"));

    qsizetype at = directoryStart;
    QByteArray contents;
    for (int i = 0; i < entries; ++i) {
        // Each central record needs its 46 fixed bytes before the end record.
        if (end - at < CentralSize || U32(archive, at) != CentralSignature)
            return Fail(error, QStringLiteral("the central directory is cut short"));
        const quint16 flags = U16(archive, at + 8);
        const quint16 method = U16(archive, at + 10);
        const quint32 crc = U32(archive, at + 16);
        const quint32 packedSize = U32(archive, at + 20);
        const quint32 size = U32(archive, at + 24);
        const quint16 nameLength = U16(archive, at + 28);
        // The name, extra field and comment follow the fixed part; their lengths are at offsets
        // 28, 30 and 32.
        const qsizetype variable =
            qsizetype(nameLength) + U16(archive, at + 30) + U16(archive, at + 32);
        const quint16 startDisk = U16(archive, at + 34);
        const quint32 local = U32(archive, at + 42);
        if (end - at - CentralSize < variable)
            return Fail(error, QStringLiteral("the central directory is cut short"));
        const QByteArrayView rawName = archive.sliced(at + CentralSize, nameLength);
        const QString name = QString::fromUtf8(rawName);
        at += CentralSize + variable;

        if (flags & Encrypted)
            return Fail(error, name + QStringLiteral(": encrypted"));
        if (method != Stored && method != Deflated)
            return Fail(error,
                        name + QStringLiteral(": stored in a way this reader does not take"));
        // A value of 0xFFFFFFFF in any of these fields means the real value lives in a 64-bit
        // extension field.
        if (packedSize == 0xFFFFFFFF || size == 0xFFFFFFFF || local == 0xFFFFFFFF || startDisk != 0)
            return Fail(error, name + QStringLiteral(": uses the 64-bit extension"));

        // The member's local header, with the same name, and its data lie
        // before the central directory.
        if (local > directoryStart || directoryStart - local < LocalSize ||
            U32(archive, local) != LocalSignature)
            return Fail(error, name + QStringLiteral(": no local header where the directory says"));
        const quint16 localNameLength = U16(archive, local + 26);
        // The local header's own extra field length (offset 28) can differ from the central one's,
        // so the data offset is computed from the local header. qint64 keeps the sum from
        // overflowing.
        const qint64 data = qint64(local) + LocalSize + localNameLength + U16(archive, local + 28);
        if (data > directoryStart || directoryStart - data < packedSize)
            return Fail(error, name + QStringLiteral(": the data runs past its place"));
        // The raw bytes are compared, so both headers must spell the name identically.
        if (archive.sliced(local + LocalSize, localNameLength) != rawName)
            return Fail(error, name + QStringLiteral(": the local header names another member"));

        if (!Unpack(archive.sliced(data, packedSize), method, size, crc, contents))
            return Fail(error, name + QStringLiteral(": the contents are not whole"));
        // The caller's refusal ends the walk and leaves `error` as it was.
        if (!take(name, contents))
            return false;
    }
    // The central directory size claimed more bytes than its entries use.
    if (at != end)
        return Fail(error, QStringLiteral("the central directory holds more than its entries"));
    return true;
}
