/*
 * Reads the /proc/self/exe link to get the running program's path; its folder is the path up to
 * and including the last "/".
 */
#include "platform/ExecutablePath.h"

#include <QFileInfo>

#include <climits>
#include <unistd.h>

namespace platform {

QString ExecutableFilePath() {
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return {};
    return QString::fromLocal8Bit(buffer, length);
}

QString ExecutableFolder() {
    const QString file = ExecutableFilePath();
    // When the path is empty there is no "/", so lastIndexOf gives -1 and left(0) returns an empty
    // folder.
    return file.left(file.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace platform
