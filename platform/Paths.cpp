#include "platform/Paths.h"

#include "Version.h"
#include "platform/ExecutablePath.h"

#include <QDir>
#include <QFile>

#include <pwd.h>
#include <unistd.h>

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
    for (const QString& cut : {QStringLiteral("/./"), QStringLiteral("/Win32/Debug"),
                               QStringLiteral("/Win32/Release")}) {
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

QString HomeFromPasswd() {
    const passwd* user = ::getpwuid(::getuid());
    return user && user->pw_dir ? QFile::decodeName(user->pw_dir) : QString();
}

HomeLookup& UserDatabaseHome() {
    static HomeLookup lookup = HomeFromPasswd;
    return lookup;
}

// The user's home folder: HOME when it is an absolute path, else the one the
// system's user database gives; empty when neither is absolute. A relative or
// empty HOME is not used, so that nothing depends on the folder the program
// was started from.
QString HomeFolder() {
    const QString set = qEnvironmentVariable("HOME");
    if (!set.isEmpty() && QDir::isAbsolutePath(set))
        return QDir::cleanPath(set);
    const QString home = UserDatabaseHome()();
    if (!home.isEmpty() && QDir::isAbsolutePath(home))
        return QDir::cleanPath(home);
    return {};
}

// The per-user data folder: XDG_DATA_HOME when it is an absolute path (a
// relative one is invalid and ignored, as the XDG rules say), else
// ".local/share" in the home folder; empty when there is no home folder.
QString DataHome() {
    const QString set = qEnvironmentVariable("XDG_DATA_HOME");
    if (!set.isEmpty() && QDir::isAbsolutePath(set))
        return QDir::cleanPath(set);
    const QString home = HomeFolder();
    return home.isEmpty() ? QString() : home + QStringLiteral("/.local/share");
}

} // namespace

HomeLookup SetUserDatabaseHome(HomeLookup lookup) {
    const HomeLookup previous = UserDatabaseHome();
    UserDatabaseHome() = lookup ? lookup : HomeFromPasswd;
    return previous;
}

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
