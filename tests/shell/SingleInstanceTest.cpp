// At most one instance per user: the lock itself, the main window's guard,
// and two real program processes.
#include "platform/SingleInstance.h"
#include "shell/Main.h"
#include "tests/shell/ShellFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

using platform::SingleInstanceLock;

class SingleInstanceTest : public ShellTest {};

TEST_F(SingleInstanceTest, TheLockIsHeldUntilReleasedEvenWithinOneProcess) {
    const QString name = QStringLiteral("Valdrix.0");
    SingleInstanceLock first;
    SingleInstanceLock second;
    EXPECT_EQ(first.Acquire(name, DataFolder()), SingleInstanceLock::State::Acquired);
    EXPECT_EQ(first.Acquire(name, DataFolder()), SingleInstanceLock::State::Acquired);
    EXPECT_EQ(second.Acquire(name, DataFolder()), SingleInstanceLock::State::HeldElsewhere);
    EXPECT_FALSE(second.Held());
    EXPECT_TRUE(QFile::exists(runtimeDir.filePath(QStringLiteral("Valdrix.0.lock"))));

    first.Release();
    EXPECT_EQ(second.Acquire(name, DataFolder()), SingleInstanceLock::State::Acquired);
}

TEST_F(SingleInstanceTest, TheLockFolderIsTheRuntimeFolderElseTheUserDataFolder) {
    const QString fallback = DataFolder();
    EXPECT_EQ(SingleInstanceLock::LockFilePath(QStringLiteral("Valdrix.0"), fallback),
              runtimeDir.path() + QStringLiteral("/Valdrix.0.lock"));

    qputenv("XDG_RUNTIME_DIR", runtimeDir.filePath(QStringLiteral("missing")).toLocal8Bit());
    EXPECT_EQ(SingleInstanceLock::LockFilePath(QStringLiteral("Valdrix.0"), fallback),
              fallback + QStringLiteral("Valdrix.0.lock"));
    qunsetenv("XDG_RUNTIME_DIR");
    SingleInstanceLock lock;
    EXPECT_EQ(lock.Acquire(QStringLiteral("Valdrix.0"), fallback),
              SingleInstanceLock::State::Acquired);
    EXPECT_TRUE(QFile::exists(fallback + QStringLiteral("Valdrix.0.lock")));
}

TEST_F(SingleInstanceTest, ALockFileThatCannotBeMadeLeavesTheProgramUnguarded) {
    qunsetenv("XDG_RUNTIME_DIR");
    SingleInstanceLock lock;
    EXPECT_EQ(lock.Acquire(QStringLiteral("Valdrix.0"), TempPath(QStringLiteral("no/such/dir"))),
              SingleInstanceLock::State::Unguarded);
    // No folder at all: no lock file in whatever the current folder is.
    EXPECT_EQ(lock.Acquire(QStringLiteral("Valdrix.0"), QString()),
              SingleInstanceLock::State::Unguarded);
}

TEST_F(SingleInstanceTest, ASecondMainWindowEndsTheProcessWithCodeZero) {
    TMainF* first = &CreateWindows();
    EXPECT_TRUE(ExitCodes().empty());
    {
        TMainF second;
        ASSERT_EQ(ExitCodes().size(), 1u);
        EXPECT_EQ(ExitCodes().front(), 0);
        EXPECT_FALSE(second.isVisible());
    }
    MainF = first;
}

TEST_F(SingleInstanceTest, ASecondProgramExitsWithZeroWhileTheFirstRuns) {
    WriteValveFiles();
    QProcess first;
    first.setProgram(QStringLiteral(K740_DEMO_PROGRAM));
    first.start();
    ASSERT_TRUE(first.waitForStarted(10000));

    // Wait until the first program holds the lock.
    SingleInstanceLock probe;
    bool firstHoldsLock = false;
    for (int i = 0; i < 200 && !firstHoldsLock; ++i) {
        if (probe.Acquire(QStringLiteral("Valdrix.0"), DataFolder()) ==
            SingleInstanceLock::State::HeldElsewhere)
            firstHoldsLock = true;
        else {
            probe.Release();
            QThread::msleep(25);
        }
    }
    ASSERT_TRUE(firstHoldsLock) << first.readAllStandardError().toStdString();

    QProcess second;
    second.setProgram(QStringLiteral(K740_DEMO_PROGRAM));
    second.start();
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    first.kill();
    first.waitForFinished(10000);
}
