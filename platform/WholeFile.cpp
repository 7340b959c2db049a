#include "platform/WholeFile.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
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

constexpr int MaxLinkDepth = 128;

// The file a save of `fileName` replaces: the end of a chain of links, which
// need not exist yet (a link to a file still to be made). A chain that does
// not end is given back as it is; the caller's stat() tells its reason.
QString FileBehindLinks(const QString& fileName) {
    QFileInfo info(fileName);
    for (int depth = 0; depth < MaxLinkDepth && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? fileName : info.filePath();
}

// A name for the temporary file beside `target`: the target's name and six
// random letters, with the target's name cut at a whole character where the
// two would not fit in the `maxLength` bytes a name may have in its folder.
QByteArray TemporaryName(const QByteArray& target, long maxLength) {
    static constexpr char Letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr qsizetype RandomPart = 7; // "." and six letters
    qsizetype kept = std::min<qsizetype>(target.size(), std::max<long>(maxLength, 8) - RandomPart);
    // Not within a multi-byte UTF-8 character.
    while (kept > 0 && kept < target.size() && (quint8(target[kept]) & 0xC0) == 0x80)
        --kept;
    QByteArray result = target.left(kept) + '.';
    for (qsizetype i = 1; i < RandomPart; ++i)
        result += Letters[QRandomGenerator::global()->bounded(int(sizeof Letters - 1))];
    return result;
}

} // namespace

WholeFileWriter::WholeFileWriter(const QString& fileName) : name(fileName) {}

WholeFileWriter::~WholeFileWriter() {
    Cancel();
}

bool WholeFileWriter::Open(const QString& fileName) {
    Cancel();
    failed = false;
    error.clear();
    name = fileName;
    if (fileName.isEmpty())
        return Fail(ENOENT);
    // The target as the save replaces it, after following links: the
    // temporary file is made beside the file a link points at and renamed
    // over it, so the link stays a link. What is there and is not a regular
    // file (a named pipe, a device, a folder) is refused before anything is
    // written: a rename would put a regular file in its place.
    struct stat info {};
    const bool exists = ::stat(QFile::encodeName(fileName).constData(), &info) == 0;
    if (!exists && errno != ENOENT)
        return Fail(errno);
    if (exists) {
        if (!S_ISREG(info.st_mode))
            return Fail(NotRegularText(fileName, info.st_mode));
        // An existing file that nobody may write: for root every file passes
        // the check of access() below.
        if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return Fail(EACCES);
        if (::access(QFile::encodeName(fileName).constData(), W_OK) != 0)
            return Fail(errno);
    }

    const QFileInfo target(FileBehindLinks(fileName));
    targetName = QFile::encodeName(target.fileName());
    if (targetName.isEmpty())
        return Fail(EISDIR);
    folder = ::open(QFile::encodeName(target.absolutePath()).constData(),
                    O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return Fail(errno);
    // Readable by the owner only until it has the replaced file's
    // permissions.
    const mode_t mode = exists ? 0600 : 0666;
    long maxLength = ::fpathconf(folder, _PC_NAME_MAX);
    if (maxLength <= 0)
        maxLength = NAME_MAX;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporaryName = TemporaryName(targetName, maxLength);
        fd = ::openat(folder, temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                      mode);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        const int reason = errno;
        temporaryName.clear();
        Cancel();
        return Fail(reason);
    }
    // A file system without permissions refuses this; the new file then
    // has what the file system gives, as a new file would.
    if (exists)
        (void)::fchmod(fd, info.st_mode & 0777);
    return true;
}

bool WholeFileWriter::Fail(int systemError) {
    return Fail(QString::fromLocal8Bit(std::strerror(systemError)));
}

bool WholeFileWriter::Fail(const QString& reason) {
    if (error.isEmpty())
        error = reason;
    return false;
}

bool WholeFileWriter::Write(QByteArrayView bytes) {
    if (failed || fd < 0)
        return false;
    // write() hands the bytes to the system at once, so its count tells
    // whether they all reached the file. A short count is followed by a
    // write of the rest, which either goes on or fails with the system's
    // reason (a full disk, a size limit).
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t count =
            ::write(fd, bytes.data() + written, std::size_t(bytes.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            failed = true;
            return Fail(count < 0 ? errno : EIO);
        }
        written += count;
    }
    return true;
}

bool WholeFileWriter::Commit() {
    if (fd < 0)
        return false;
    if (failed) {
        Cancel();
        return false;
    }
    // The data reaches the disk before the name does, so that a crash
    // leaves the old file or the new one, not an empty one.
    if (::fdatasync(fd) != 0) {
        Fail(errno);
        Cancel();
        return false;
    }
    const int closing = fd;
    fd = -1;
    // A file system that writes back late (NFS) reports a failed write at
    // the close.
    if (::close(closing) != 0 && errno != EINTR) {
        Fail(errno);
        Cancel();
        return false;
    }
    if (::renameat(folder, temporaryName.constData(), folder, targetName.constData()) != 0) {
        Fail(errno);
        Cancel();
        return false;
    }
    temporaryName.clear();
    Cancel();
    return true;
}

void WholeFileWriter::Cancel() {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    if (folder >= 0) {
        if (!temporaryName.isEmpty())
            ::unlinkat(folder, temporaryName.constData(), 0);
        ::close(folder);
        folder = -1;
    }
    temporaryName.clear();
    targetName.clear();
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
