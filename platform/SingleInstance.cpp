#include "platform/SingleInstance.h"

#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

SingleInstanceLock::~SingleInstanceLock() {
    Release();
}

QString SingleInstanceLock::LockFolder(const QString& fallbackFolder) {
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = fallbackFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString SingleInstanceLock::LockFilePath(const QString& name, const QString& fallbackFolder) {
    return LockFolder(fallbackFolder) + name + QStringLiteral(".lock");
}

SingleInstanceLock::State SingleInstanceLock::Acquire(const QString& name,
                                                      const QString& fallbackFolder) {
    if (Held())
        return State::Acquired;
    // Without a folder of the user's own there is nowhere safe for the lock
    // file (the current folder may be anyone's).
    if (LockFolder(fallbackFolder).isEmpty())
        return State::Unguarded;
    const QByteArray path = QFile::encodeName(LockFilePath(name, fallbackFolder));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return State::Unguarded;
    // flock belongs to this open file, not to the process: a second open of the
    // same file, even in this process, does not get it while this one holds it.
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        ::close(fd);
        return error == EWOULDBLOCK ? State::HeldElsewhere : State::Unguarded;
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
