#include "platform/SingleInstance.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

SingleInstanceLock::~SingleInstanceLock() {
    Release();
}

QString SingleInstanceLock::LockFilePath(const QString& name, const QString& folder) {
    if (folder.isEmpty())
        return {};
    return folder + (folder.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + name +
           QStringLiteral(".lock");
}

SingleInstanceLock::State SingleInstanceLock::Acquire(const QString& name, const QString& folder) {
    if (Held())
        return State::Acquired;
    error.clear();
    // The lock lies in the data folder itself, never in a folder that depends
    // on the session (a runtime folder is set in one start and not in
    // another, or left by su to another user): two starts on one data folder
    // always meet at the same file. Without a folder there is nowhere safe
    // for it (the current folder may be anyone's).
    const QString path = LockFilePath(name, folder);
    if (path.isEmpty())
        return State::Unguarded;
    const QByteArray file = QFile::encodeName(path);
    int fd = ::open(file.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        // flock needs no write access: an existing lock file that this user
        // may only read (a folder that is not writable) still serves.
        const int openError = errno;
        fd = ::open(file.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            error = QString::fromLocal8Bit(std::strerror(openError));
            return State::Unguarded;
        }
    }
    // flock belongs to this open file, not to the process: a second open of the
    // same file, even in this process, does not get it while this one holds it.
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int lockError = errno;
        ::close(fd);
        if (lockError == EWOULDBLOCK)
            return State::HeldElsewhere;
        error = QString::fromLocal8Bit(std::strerror(lockError));
        return State::Unguarded;
    }
    descriptor = fd;
    return State::Acquired;
}

void SingleInstanceLock::Release() {
    if (descriptor >= 0) {
        ::close(descriptor);
        descriptor = -1;
    }
}

} // namespace platform
