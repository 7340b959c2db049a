#include "platform/Paths.h"

#include "Version.h"
#include "platform/ExecutablePath.h"

#include <QDir>
#include <QStandardPaths>

QString AppPathFor(const QString& executableFile, const QString& relative) {
    const QChar separator = QLatin1Char('/');
    QString folder = executableFile.left(executableFile.lastIndexOf(separator) + 1);

    // A folder ending in "/./" loses the "/." in front of its final separator
    // ("/x/./" becomes "/x/"). A folder whose own name ends in "." is a real
    // folder here and keeps its name.
    if (folder.endsWith(QStringLiteral("/./")))
        folder.remove(folder.size() - 3, 2);
    if (!folder.endsWith(separator))
        folder += separator;

    // Each cut removes only the first occurrence, wherever it stands, so that a
    // program built into Win32/Debug or Win32/Release of a development tree
    // finds the folders beside the tree's top.
    for (const QString& cut :
         {QStringLiteral("/./"), QStringLiteral("/Win32/Debug"), QStringLiteral("/Win32/Release")}) {
        const qsizetype at = folder.indexOf(cut);
        if (at >= 0)
            folder.remove(at, cut == QStringLiteral("/./") ? 2 : cut.size());
    }
    return folder + relative;
}

QString AppPath(const QString& relative) {
    return AppPathFor(platform::ExecutableFilePath(), relative);
}

namespace {

// The per-user data folder. A relative XDG_DATA_HOME is invalid and ignored,
// as the XDG rules say, so that the data folder never depends on the folder
// the program was started from.
QString DataHome() {
    const QString set = qEnvironmentVariable("XDG_DATA_HOME");
    if (!set.isEmpty() && QDir::isRelativePath(set)) {
        const QString home = QDir::homePath();
        return home.isEmpty() ? QString() : home + QStringLiteral("/.local/share");
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

} // namespace

QString UserDataPath(const QString& folder) {
    const QString base = DataHome();
    if (base.isEmpty())
        return {};
    const QString path = base + QLatin1Char('/') + folder + QLatin1Char('/');
    QDir().mkpath(path);
    return path;
}

QString ProgramDataPath() {
    return UserDataPath(QStringLiteral("K740 User Software"));
}

QString FileVersionString() {
    return QStringLiteral("%1.%2.%3")
        .arg(K740_VERSION_MAJOR)
        .arg(K740_VERSION_MINOR)
        .arg(K740_VERSION_PATCH);
}
