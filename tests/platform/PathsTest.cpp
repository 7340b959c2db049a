// The folder and version helpers.
#include "platform/Paths.h"

#include "platform/ExecutablePath.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

TEST(AppPathTest, ProgramFolderLosesBuildFoldersAndDotFolders) {
    struct Case {
        const char* executable;
        const char* expected;
    };
    const Case cases[] = {
        {"/work/tool/Win32/Debug/k740", "/work/tool/language/"},
        {"/work/tool/Win32/Release/k740", "/work/tool/language/"},
        {"/apps/tool/k740", "/apps/tool/language/"},
        // A folder ending in "/./" keeps one "/" at the end.
        {"/apps/tool/./k740", "/apps/tool/language/"},
        // The first "/./" inside the folder goes too, and only the first.
        {"/apps/./tool/k740", "/apps/tool/language/"},
        {"/apps/./tool/./k740", "/apps/tool/language/"},
        {"/a/./b/./c/k740", "/a/b/./c/language/"},
        // A folder whose own name ends in "." is a real folder here.
        {"/apps/tool v1./k740", "/apps/tool v1./language/"},
        // Only the first occurrence of each build folder is cut; both kinds
        // may be cut from one path.
        {"/x/Win32/Debug/y/Win32/Debug/k740", "/x/y/Win32/Debug/language/"},
        {"/t/Win32/Debug/Win32/Release/k740", "/t/language/"},
        {"/t/Win32/Release/Win32/Debug/k740", "/t/language/"},
        // The match is on characters, not folder names, and case counts.
        {"/c/Win32/DebugTools/k740", "/cTools/language/"},
        {"/t/win32/debug/k740", "/t/win32/debug/language/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            AppPathFor(QString::fromUtf8(c.executable), QStringLiteral("language/")).toStdString(),
            c.expected)
            << c.executable;
}

TEST(AppPathTest, ArgumentIsAppendedUnchanged) {
    EXPECT_EQ(AppPathFor(QStringLiteral("/t/k740"), QString()).toStdString(), "/t/");
    EXPECT_EQ(
        AppPathFor(QStringLiteral("/t/k740"), QStringLiteral("a/./Win32/Debug/x")).toStdString(),
        "/t/a/./Win32/Debug/x");
}

TEST(AppPathTest, RunningProgramUsesItsOwnFolder) {
    const QString folder = platform::ExecutableFolder();
    ASSERT_TRUE(folder.endsWith(QLatin1Char('/')));
    EXPECT_EQ(AppPath(QStringLiteral("language/")), folder + QStringLiteral("language/"));
}

TEST(UserDataPathTest, CreatesTheFolderOnceAndKeepsIt) {
    TemporaryUserData userData;
    const QString expected = userData.path() + QStringLiteral("/K740 User Software/");

    const QString first = UserDataPath(QStringLiteral("K740 User Software"));
    EXPECT_EQ(first, expected);
    ASSERT_TRUE(QFileInfo(first).isDir());

    // A second call gives the same path and leaves what the folder holds.
    QFile settings(first + QStringLiteral("Valdrix.ini"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[Units]\n");
    settings.close();
    EXPECT_EQ(UserDataPath(QStringLiteral("K740 User Software")), expected);
    EXPECT_EQ(QDir(first).entryList(QDir::Files), QStringList{QStringLiteral("Valdrix.ini")});
    EXPECT_EQ(QFileInfo(settings).size(), 8);
}

TEST(UserDataPathTest, ARelativeDataHomeIsIgnored) {
    TemporaryUserData userData; // restores XDG_DATA_HOME afterwards
    QTemporaryDir home;
    QTemporaryDir current;
    const QByteArray previousHome = qgetenv("HOME");
    const QString previousCurrent = QDir::currentPath();
    qputenv("HOME", home.path().toLocal8Bit());
    ASSERT_TRUE(QDir::setCurrent(current.path()));
    qputenv("XDG_DATA_HOME", "relative/data");

    const QString path = UserDataPath(QStringLiteral("K740 User Software"));

    QDir::setCurrent(previousCurrent);
    qputenv("HOME", previousHome);
    EXPECT_EQ(path, home.path() + QStringLiteral("/.local/share/K740 User Software/"));
    EXPECT_TRUE(QFileInfo(path).isDir());
    EXPECT_TRUE(QDir(current.path()).isEmpty());
}

// A relative or empty HOME is not used either: the home folder comes from
// the system's user database, whatever the current folder.
TEST(UserDataPathTest, ARelativeHomeIsNotUsed) {
    TemporaryUserData userData; // restores XDG_DATA_HOME afterwards
    const passwd* user = ::getpwuid(::getuid());
    ASSERT_NE(user, nullptr);
    const QString expectedHome = QDir::cleanPath(QFile::decodeName(user->pw_dir));
    QTemporaryDir current;
    const QByteArray previousHome = qgetenv("HOME");
    const QString previousCurrent = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(current.path()));
    qunsetenv("XDG_DATA_HOME");
    // A folder of its own, removed afterwards, as this one lies in the real
    // home folder.
    const QString name = QStringLiteral("k740-test-%1").arg(::getpid());

    QStringList paths;
    for (const char* home : {"relative/home", "", "."}) {
        qputenv("HOME", home);
        paths << UserDataPath(name);
    }

    QDir::setCurrent(previousCurrent);
    qputenv("HOME", previousHome);
    const QString expected = expectedHome + QStringLiteral("/.local/share/") + name + u'/';
    QDir(expectedHome).rmpath(QStringLiteral(".local/share/") + name);
    for (const QString& path : paths)
        EXPECT_EQ(path, expected);
    EXPECT_TRUE(QDir(current.path()).isEmpty());
}

// Without an absolute home folder from HOME or the user database there is
// no data folder, and nothing is made in the current folder.
TEST(UserDataPathTest, NoHomeFolderGivesNoDataFolder) {
    TemporaryUserData userData; // restores XDG_DATA_HOME afterwards
    QTemporaryDir current;
    const QByteArray previousHome = qgetenv("HOME");
    const QString previousCurrent = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(current.path()));
    qunsetenv("XDG_DATA_HOME");
    qputenv("HOME", "relative/home");

    QStringList paths;
    for (const HomeLookup lookup :
         {+[] { return QString(); }, +[] { return QStringLiteral("r"); }}) {
        const HomeLookup previous = SetUserDatabaseHome(lookup);
        paths << UserDataPath(QStringLiteral("K740 User Software"));
        SetUserDatabaseHome(previous);
    }

    QDir::setCurrent(previousCurrent);
    qputenv("HOME", previousHome);
    EXPECT_EQ(paths, QStringList({QString(), QString()}));
    EXPECT_TRUE(QDir(current.path()).isEmpty());
}

TEST(FileVersionStringTest, IsTheProgramVersionWithoutBuildNumber) {
    EXPECT_EQ(FileVersionString().toStdString(), "17.0.0");
}

} // namespace
