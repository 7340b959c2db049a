#include "platform/WholeFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// An existing file that nobody may write. The save file already refuses a
// file the user may not write, but for root every file passes that check.
bool MarkedReadOnly(const QString& fileName) {
    struct stat info {};
    return ::stat(QFile::encodeName(fileName).constData(), &info) == 0 &&
           (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

WholeFileWriter::WholeFileWriter(const QString& fileName) {
    file.setFileName(fileName);
}

WholeFileWriter::~WholeFileWriter() {
    Cancel();
}

bool WholeFileWriter::Open(const QString& fileName) {
    Cancel();
    failed = false;
    error.clear();
    file.setFileName(fileName);
    if (MarkedReadOnly(fileName)) {
        error = QString::fromLocal8Bit(std::strerror(EACCES));
        return false;
    }
    return file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || Fail();
}

// Keeps the reason before a cancel replaces it by its own; always false.
bool WholeFileWriter::Fail() {
    if (error.isEmpty())
        error = file.errorString();
    return false;
}

bool WholeFileWriter::Write(QByteArrayView bytes) {
    if (failed || !file.isOpen())
        return false;
    // Unbuffered: write() hands the bytes to the system at once, so its count
    // tells whether they all reached the file. A short count is followed by a
    // write of the rest, which either goes on or fails with the system's
    // reason (a full disk, a size limit).
    qsizetype written = 0;
    while (written < bytes.size()) {
        const qint64 count = file.write(bytes.data() + written, bytes.size() - written);
        if (count <= 0) {
            failed = true;
            return Fail();
        }
        written += count;
    }
    return true;
}

bool WholeFileWriter::Commit() {
    if (!file.isOpen())
        return false;
    if (failed) {
        Cancel();
        return false;
    }
    // Syncs, closes and renames; on failure it removes the temporary file.
    return file.commit() || Fail();
}

void WholeFileWriter::Cancel() {
    if (file.isOpen()) {
        file.cancelWriting();
        // A cancelled QSaveFile is closed through commit, which then only
        // removes the temporary file.
        file.commit();
    }
}

bool WriteWholeFile(const QString& fileName, QByteArrayView bytes) {
    WholeFileWriter writer;
    return writer.Open(fileName) && writer.Write(bytes) && writer.Commit();
}

bool OpenRegularFile(QFile& file, QIODevice::OpenMode extraMode) {
    // Opened without blocking, so that a named pipe with no writer cannot
    // hold the program in open(); only then is the kind of file checked.
    const QByteArray name = QFile::encodeName(file.fileName());
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly | extraMode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

} // namespace platform
