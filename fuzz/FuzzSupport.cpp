/*
 * Gives fuzz targets one scratch folder per process, file helpers and an aborting check.
 * ScratchFolder makes the folder at the first call, sets XDG_DATA_HOME inside it, and returns its
 * path. WriteScratchFile builds its paths on that folder and checks every write through Check.
 */
#include "fuzz/FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace fuzz {

const QString& ScratchFolder() {
    // In memory where there is a tmpfs: every save syncs its file to disk,
    // which would otherwise bound the fuzzer to a few runs a second.
    static QTemporaryDir folder(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                    ? QStringLiteral("/dev/shm/k740-fuzz-XXXXXX")
                                    : QDir::tempPath() + QStringLiteral("/k740-fuzz-XXXXXX"));
    // The lambda runs once, so the variable is set before any caller gets the path.
    static const QString path = [] {
        if (!folder.isValid()) {
            std::fprintf(stderr, "fuzz: no scratch folder\n");
            std::abort();
        }
        const QString data = folder.path() + QStringLiteral("/data");
        qputenv("XDG_DATA_HOME", QFile::encodeName(data));
        // The trailing slash lets callers append a file name directly.
        return folder.path() + QLatin1Char('/');
    }();
    return path;
}

QString WriteScratchFile(const QString& name, const QByteArray& bytes) {
    const QString path = ScratchFolder() + name;
    QFile file(path);
    // A failed open and a short write both abort.
    Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
              file.write(bytes) == bytes.size(),
          "writing a scratch file");
    return path;
}

QString WriteScratchFile(const QString& name, const uint8_t* data, std::size_t size) {
    return WriteScratchFile(
        name, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
}

QByteArray ReadFileBytes(const QString& path) {
    QFile file(path);
    // An unreadable file and an empty file both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Check(bool condition, const char* what) {
    if (condition)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    // Aborting lets the fuzzer keep the input that failed.
    std::abort();
}

} // namespace fuzz
