/*
 * Scoped test helpers: each constructor swaps out one piece of process state and its destructor
 * puts it back. That state is the pause function, the XDG_DATA_HOME variable, the file size limit
 * with its signal, or a tmpfs mount. RecordedPauses keeps its record in a static vector so that a
 * plain function pointer can reach it. FullDisk mounts a small tmpfs on its temporary folder
 * inside a mount namespace made once per process, and Fill then writes until that file system
 * takes no more. WriteTestLanguage builds a language folder from the committed master list plus
 * one generated UTF-16 file.
 */
#include "tests/support/TestSupport.h"

#include "platform/Pause.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {
void RecordPause(unsigned ms) {
    RecordedPauses::pauses().push_back(ms);
}
} // namespace

// A function-local static lets RecordPause, a bare function with no object, append here; it
// outlives every RecordedPauses and is emptied only by the constructor.
std::vector<unsigned>& RecordedPauses::pauses() {
    static std::vector<unsigned> recorded;
    return recorded;
}

RecordedPauses::RecordedPauses() {
    // Clearing first keeps pauses recorded by an earlier test out of this one's list.
    pauses().clear();
    platform::SetPauseFunction(&RecordPause);
}

RecordedPauses::~RecordedPauses() {
    platform::SetPauseFunction(nullptr);
}

// Both the value and whether it was set are kept, because an empty variable and an unset one
// differ.
TemporaryUserData::TemporaryUserData()
    : previous(qgetenv("XDG_DATA_HOME")), hadPrevious(qEnvironmentVariableIsSet("XDG_DATA_HOME")) {
    qputenv("XDG_DATA_HOME", dir.path().toLocal8Bit());
}

// Restores exactly the earlier state: the old value if one was set, otherwise no variable at all.
TemporaryUserData::~TemporaryUserData() {
    if (hadPrevious)
        qputenv("XDG_DATA_HOME", previous);
    else
        qunsetenv("XDG_DATA_HOME");
}

QString SourcePath(const QString& relative) {
    return QStringLiteral(K740_SOURCE_DIR "/") + relative;
}

FileSizeLimit::FileSizeLimit(unsigned long long bytes) {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    previous = limit.rlim_cur;
    // Only the soft limit changes, so the destructor can raise it back. By default SIGXFSZ ends
    // the process when a write passes the limit; ignored, the write fails with an error instead.
    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = previous;
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousHandler);
}

FullDisk::FullDisk(unsigned kib) {
    // One private mount namespace for the whole test process, so the mount
    // is seen by nobody else and goes away with the process at the latest.
    static const int namespaceError = [] {
        // The static lambda runs once per process and keeps its errno, so every later FullDisk
        // reports the same failure. Making / recursively private stops the test mount from
        // propagating out of the new namespace.
        if (unshare(CLONE_NEWNS) != 0)
            return errno;
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return errno;
        return 0;
    }();
    if (namespaceError != 0) {
        reason = QStringLiteral("cannot make a mount namespace: %1")
                     .arg(QString::fromLocal8Bit(std::strerror(namespaceError)));
        return;
    }
    const QByteArray where = QFile::encodeName(dir.path());
    // For example kib 512 gives the mount option "size=512k".
    const QByteArray options = "size=" + QByteArray::number(kib) + "k";
    if (mount("k740test", where.constData(), "tmpfs", 0, options.constData()) != 0) {
        reason = QStringLiteral("cannot mount a small file system: %1")
                     .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    mounted = true;
}

FullDisk::~FullDisk() {
    // A detached unmount succeeds even with files still open. It runs in the destructor body,
    // before the QTemporaryDir member removes the folder.
    if (mounted)
        umount2(QFile::encodeName(dir.path()).constData(), MNT_DETACH);
}

void FullDisk::Fill(long long freeBytes) {
    const QByteArray name = QFile::encodeName(Path(QStringLiteral(".filler")));
    // O_APPEND makes a second Fill grow the same filler file rather than overwrite it.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    static const char block[4096] = {};
    // Whole 4 KiB blocks fill fast; each loop stops at the first write that returns 0 or fails, as
    // with ENOSPC.
    while (::write(fd, block, sizeof block) > 0) {
    }
    // Byte by byte up to the last one, then give back what is to stay free.
    while (::write(fd, block, 1) > 0) {
    }
    // The file's length is the space it took. For example, a size of 520000 with freeBytes 8192
    // truncates the file to 511808; when freeBytes exceeds the size, it truncates to 0.
    const off_t size = ::lseek(fd, 0, SEEK_END);
    if (freeBytes > 0 && size > 0)
        (void)::ftruncate(fd, size > freeBytes ? size - freeBytes : 0);
    ::close(fd);
}

bool WriteTestLanguage(const QString& folder, const QString& name, int charset,
                       const QList<QPair<QString, QString>>& translations) {
    // For example, the name "Test" gives the file "test.txt".
    const QString file = name.toLower() + QStringLiteral(".txt");
    QDir().mkpath(folder);
    // QFile::copy fails when the target exists, so an older copy is removed first.
    QFile::remove(folder + QStringLiteral("/messages_uk.txt"));
    if (!QFile::copy(SourcePath(QStringLiteral("language/messages_uk.txt")),
                     folder + QStringLiteral("/messages_uk.txt")))
        return false;
    QFile ini(folder + QStringLiteral("/messages.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    // Two languages are listed: index 0 is the master file with charset 0, and index 1 is the
    // given name, charset and file.
    ini.write(QStringLiteral("[Main]\nTotal=2\n[Names]\n0=English\n1=%1\n[Charsets]\n0=0\n1=%2\n"
                             "[Files]\n0=messages_uk.txt\n1=%3\n")
                  .arg(name)
                  .arg(charset)
                  .arg(file)
                  .toUtf8());
    if (!ini.flush())
        return false;
    // A byte order mark opens the file, and each entry is "text;\ttranslation\r\n", written as raw
    // UTF-16 in host byte order.
    QString entries = QChar(0xFEFF);
    for (const auto& [text, translation] : translations)
        entries += text + QStringLiteral(";\t") + translation + QStringLiteral("\r\n");
    QFile language(folder + QLatin1Char('/') + file);
    if (!language.open(QIODevice::WriteOnly))
        return false;
    // Bytes are code units times two; for example, the mark plus "a;\tb\r\n" is 7 units, so 14
    // bytes.
    const auto bytes = entries.size() * qint64(sizeof(char16_t));
    return language.write(reinterpret_cast<const char*>(entries.utf16()), bytes) == bytes &&
           language.flush();
}
