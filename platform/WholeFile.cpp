#include "platform/WholeFile.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// What a file that is not a regular one is, for a message.
QString KindOfFile(mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(mode))
        return QStringLiteral("a named pipe");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("a special file");
}

// "<file>: a named pipe, not a regular file", the file named as the system
// finds it, after following links.
QString NotRegularText(const QString& fileName, mode_t mode) {
    // Callers may still look at errno, which finding the name must not change.
    const int keptErrno = errno;
    QString shown = QFileInfo(fileName).canonicalFilePath();
    if (shown.isEmpty())
        shown = fileName;
    errno = keptErrno;
    return shown + QStringLiteral(": ") + KindOfFile(mode) + QStringLiteral(", not a regular file");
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
    // The target as the save would replace it, after following links (the
    // save file writes beside the file a link points at and renames over
    // it, so the link stays a link). What is there and is not a regular file
    // (a named pipe, a device, a folder) is refused before anything is
    // written: a rename would put a regular file in its place.
    struct stat info {};
    if (::stat(QFile::encodeName(fileName).constData(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            error = NotRegularText(fileName, info.st_mode);
            return false;
        }
        // An existing file that nobody may write. The save file already
        // refuses a file the user may not write, but for root every file
        // passes that check.
        if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
            error = QString::fromLocal8Bit(std::strerror(EACCES));
            return false;
        }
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

bool OpenRegularFile(QFile& file, QIODevice::OpenMode extraMode, QString* reason) {
    const auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    const auto failWithErrno = [&fail](int fd) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        return fail(QString::fromLocal8Bit(std::strerror(error)));
    };
    // Opened without blocking, so that a named pipe with no writer cannot
    // hold the program in open(); only then is the kind of file checked.
    const QByteArray name = QFile::encodeName(file.fileName());
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return failWithErrno(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return failWithErrno(fd);
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(NotRegularText(file.fileName(), info.st_mode));
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return failWithErrno(fd);
    if (!file.open(fd, QIODevice::ReadOnly | extraMode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(file.errorString());
    }
    return true;
}

} // namespace platform
