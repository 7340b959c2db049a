// At most one instance per user: the lock itself, the main window's guard,
// and two real program processes.
#include "platform/SingleInstance.h"
#include "platform/Paths.h"
#include "shell/Main.h"
#include "tests/shell/ShellFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

using platform::SingleInstanceLock;

// Adds nothing to ShellTest; each test gets its own data folder, runtime folder and reset shell
// state from the fixture.
class SingleInstanceTest : public ShellTest {};

TEST_F(SingleInstanceTest, TheLockIsHeldUntilReleasedEvenWithinOneProcess) {
    const QString name = QStringLiteral("Valdrix.0");
    SingleInstanceLock first;
    SingleInstanceLock second;
    EXPECT_EQ(first.Acquire(name, DataFolder()), SingleInstanceLock::State::Acquired);
    // A second Acquire by the holder still answers Acquired, while another object in the same
    // process gets HeldElsewhere, so the lock belongs to the object and not to the process.
    EXPECT_EQ(first.Acquire(name, DataFolder()), SingleInstanceLock::State::Acquired);
    EXPECT_EQ(second.Acquire(name, DataFolder()), SingleInstanceLock::State::HeldElsewhere);
    EXPECT_FALSE(second.Held());
    // The lock file is the lock name plus ".lock" inside the data folder, which DataFolder returns
    // ending in a slash.
    EXPECT_TRUE(QFile::exists(DataFolder() + QStringLiteral("Valdrix.0.lock")));

    first.Release();
    // Only after Release does the other object get the lock.
    EXPECT_EQ(second.Acquire(name, DataFolder()), SingleInstanceLock::State::Acquired);
}

TEST_F(SingleInstanceTest, ALockThatCannotBeTakenSaysWhy) {
    const QString name = QStringLiteral("Valdrix.0");
    SingleInstanceLock lock;
    // A folder that does not exist gives Unguarded rather than HeldElsewhere, with the system's
    // error text kept in ErrorString.
    EXPECT_EQ(lock.Acquire(name, TempPath(QStringLiteral("no/such/dir"))),
              SingleInstanceLock::State::Unguarded);
    EXPECT_EQ(lock.ErrorString(), QStringLiteral("No such file or directory"));
    // No folder at all: no lock file in whatever the current folder is.
    EXPECT_EQ(lock.Acquire(name, QString()), SingleInstanceLock::State::Unguarded);
    EXPECT_EQ(lock.ErrorString(), QString());
}

TEST_F(SingleInstanceTest, ALockFileThatMayOnlyBeReadStillGuards) {
    // A data folder the user may no longer write, holding the lock file of an
    // earlier start.
    const QString name = QStringLiteral("Valdrix.0");
    const QString folder = TempPath(QStringLiteral("read-only"));
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        QFile lockFile(SingleInstanceLock::LockFilePath(name, folder));
        ASSERT_TRUE(lockFile.open(QIODevice::WriteOnly));
    }
    QFile::setPermissions(SingleInstanceLock::LockFilePath(name, folder), QFile::ReadOwner);
    // The folder loses its write right last, after the file exists and is read-only, so the
    // existing file can only be opened for reading.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);

    SingleInstanceLock first;
    SingleInstanceLock second;
    // Acquired even so: a file that may only be read still carries the lock, and the second object
    // is refused.
    EXPECT_EQ(first.Acquire(name, folder), SingleInstanceLock::State::Acquired);
    EXPECT_EQ(second.Acquire(name, folder), SingleInstanceLock::State::HeldElsewhere);
    // The write right is put back so the temporary folder can be removed afterwards.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(SingleInstanceTest, ALockThatCannotBeTakenIsToldAtStartUp) {
    // A lock file that no one can open, whatever the user's rights.
    const QString lockFile = DataFolder() + QStringLiteral("Valdrix.0.lock");
    // A symbolic link that points at itself: opening it fails with too many levels of links.
    ASSERT_TRUE(QFile::link(lockFile, lockFile));
    WriteValveFiles();
    TMainF& window = CreateWindows();
    // Creating the windows must not end the program; the dialog below comes during start-up, not
    // at window creation.
    EXPECT_TRUE(ExitCodes().empty());
    dialogs.ExpectMessage(
        platform::DialogAnswer::Ok,
        QStringLiteral(
            "It cannot be checked whether the program already runs on the data folder ") +
            DataFolder() +
            QStringLiteral(". Two programs on one folder overwrite each other's settings:\n"
                           "Too many levels of symbolic links"),
        QStringLiteral("K740 User Software"));
    window.timerAfterStartTimer();
    // No pending dialog proves the expected message was shown; one finished start-up shows
    // start-up went on after the Ok.
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(startupsFinished, 1);
}

// Neither HOME nor the user database gives a home folder: the start-up says
// so, and where the settings and the valve copy are kept.
TEST_F(SingleInstanceTest, NoHomeFolderIsToldAtStartUp) {
    WriteValveFiles();
    QTemporaryDir current;
    // The valve files are copied into the temporary current folder, since without a home folder
    // the valve copy is kept there.
    for (const char* file : {"manufacturers.bin", "valves.bin"})
        ASSERT_TRUE(
            QFile::copy(DataFolder() + QLatin1String(file), current.filePath(QLatin1String(file))));
    const QString previousCurrent = QDir::currentPath();
    const QByteArray previousHome = qgetenv("HOME");
    const QByteArray previousDataHome = qgetenv("XDG_DATA_HOME");
    ASSERT_TRUE(QDir::setCurrent(current.path()));
    // A relative HOME and a user-database lookup that returns an empty string together leave no
    // home folder.
    qputenv("HOME", "relative/home");
    qunsetenv("XDG_DATA_HOME");
    // The previous lookup is kept so it can be put back below.
    const HomeLookup previousLookup = SetUserDatabaseHome([] { return QString(); });
    {
        TMainF& window = CreateWindows();
        EXPECT_TRUE(ExitCodes().empty());
        dialogs.ExpectMessage(
            platform::DialogAnswer::Ok,
            QStringLiteral("No home folder was found for this user. The settings and the valve "
                           "copy are kept in the current folder ") +
                QDir::currentPath(),
            QStringLiteral("K740 User Software"));
        window.timerAfterStartTimer();
        EXPECT_EQ(dialogs.Pending(), 0);
    }
    SetUserDatabaseHome(previousLookup);
    qputenv("HOME", previousHome);
    qputenv("XDG_DATA_HOME", previousDataHome);
    QDir::setCurrent(previousCurrent);
    // No folder named after the relative HOME may appear in the current folder.
    EXPECT_FALSE(QDir(current.path()).exists(QStringLiteral("relative")));
}

TEST_F(SingleInstanceTest, ASecondMainWindowOnTheSameDataFolderEndsWithCodeZero) {
    // The first window holds the lock; its address is kept so that MainF can be pointed back at it
    // after the second windows.
    TMainF* first = &CreateWindows();
    EXPECT_TRUE(ExitCodes().empty());
    // Whatever runtime folder the second start sees: none, another one, or
    // one it may not write (as su leaves it).
    QTemporaryDir otherRuntime;
    const QString readOnlyRuntime = otherRuntime.filePath(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkpath(readOnlyRuntime));
    QFile::setPermissions(readOnlyRuntime, QFile::ReadOwner | QFile::ExeOwner);
    // Each case changes only the runtime folder; the data folder and the first window's lock stay
    // the same, so each second window must meet the lock.
    for (const QString& runtime : {QString(), otherRuntime.path(), readOnlyRuntime}) {
        SCOPED_TRACE(runtime.toStdString());
        ExitCodes().clear();
        if (runtime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
        // Constructing the second window is enough: it asks for termination once with code 0 and
        // stays hidden, and RecordExit records that instead of exiting.
        TMainF second;
        ASSERT_EQ(ExitCodes().size(), 1u);
        EXPECT_EQ(ExitCodes().front(), 0);
        EXPECT_FALSE(second.isVisible());
    }
    // The write right is put back so the temporary folder can be removed.
    QFile::setPermissions(readOnlyRuntime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // MainF again names the first window for the rest of the test.
    MainF = first;
}

TEST_F(SingleInstanceTest, ASecondProgramExitsWithZeroWhileTheFirstRuns) {
    WriteValveFiles();
    QProcess first;
    // QProcess passes on this process's environment by default, so the program sees the fixture's
    // data folder and runtime folder.
    first.setProgram(QStringLiteral(K740_DEMO_PROGRAM));
    first.start();
    ASSERT_TRUE(first.waitForStarted(10000));

    // Wait until the first program holds the lock.
    SingleInstanceLock probe;
    bool firstHoldsLock = false;
    // Polls up to 200 times with 25 ms sleeps, about five seconds plus the time of each Acquire.
    for (int i = 0; i < 200 && !firstHoldsLock; ++i) {
        if (probe.Acquire(QStringLiteral("Valdrix.0"), DataFolder()) ==
            SingleInstanceLock::State::HeldElsewhere)
            firstHoldsLock = true;
        else {
            // If probe took the lock itself, it must let go at once, or the first program could
            // find the lock held.
            probe.Release();
            QThread::msleep(25);
        }
    }
    ASSERT_TRUE(firstHoldsLock) << first.readAllStandardError().toStdString();

    // The second start sees no runtime folder: it meets the first one's lock
    // in the data folder all the same.
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only XDG_RUNTIME_DIR is removed; everything else still leads to the same data folder, where
    // the lock is.
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    second.setProcessEnvironment(environment);
    second.setProgram(QStringLiteral(K740_DEMO_PROGRAM));
    second.start();
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // The first program must still run, so the second program's exit came from meeting the lock,
    // not from the first one ending.
    EXPECT_EQ(first.state(), QProcess::Running);

    // Killed, since the first program does not exit by itself during the test.
    first.kill();
    first.waitForFinished(10000);
}
