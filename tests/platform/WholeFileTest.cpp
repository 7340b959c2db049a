// The whole-file writer: what it refuses to replace, what it tells, and
// links kept as links.
#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

using platform::WholeFileWriter;
using platform::WriteWholeFile;

namespace {

class WholeFileTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir.filePath(name); }

    static bool IsFifo(const QString& path) {
        struct stat info {};
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
    }

    // The permission bits, or -1 when the file is not there.
    static mode_t Mode(const QString& path) {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 0777
                                                                       : mode_t(-1);
    }

    static QByteArray Contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
};

// A save onto what is not a regular file, directly or behind a link, is
// refused before anything is written: the thing stays, no temporary file
// is left, and the reason names what was found where the link leads.
TEST_F(WholeFileTest, RefusesWhatIsNotARegularFile) {
    const QString fifo = Path("pipe");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString folder = Path("folder");
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_TRUE(QFile::link(fifo, Path("to-pipe.proj")));
    ASSERT_TRUE(QFile::link(folder, Path("to-folder.proj")));
    ASSERT_TRUE(QFile::link(Path("to-pipe.proj"), Path("to-link-to-pipe.proj")));

    struct Case {
        const char* name;
        QString target; // what the message names
        const char* kind;
    };
    const Case cases[] = {
        {"pipe", fifo, "a named pipe"},
        {"folder", folder, "a folder"},
        {"to-pipe.proj", fifo, "a named pipe"},
        {"to-folder.proj", folder, "a folder"},
        {"to-link-to-pipe.proj", fifo, "a named pipe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WholeFileWriter writer;
        EXPECT_FALSE(writer.Open(Path(QString::fromLatin1(c.name))));
        EXPECT_TRUE(writer.ErrorString().contains(c.target)) << writer.ErrorString().toStdString();
        EXPECT_TRUE(writer.ErrorString().contains(QLatin1String(c.kind)))
            << writer.ErrorString().toStdString();
        EXPECT_FALSE(WriteWholeFile(Path(QString::fromLatin1(c.name)), "new"));
    }
    EXPECT_TRUE(IsFifo(fifo));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QFileInfo(Path("to-pipe.proj")).isSymLink());
    EXPECT_TRUE(QFileInfo(Path("to-folder.proj")).isSymLink());
    EXPECT_TRUE(QDir(folder).isEmpty());
    // Nothing but what the test made.
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size(),
        5);
}

// A save onto a link to a regular file writes the file it points at; the
// link stays a link, also through a chain of links.
TEST_F(WholeFileTest, ALinkToARegularFileStaysALink) {
    ASSERT_TRUE(QDir().mkdir(Path("real")));
    const QString target = Path("real/project.proj");
    ASSERT_TRUE(WriteWholeFile(target, "old"));
    ASSERT_TRUE(QFile::link(target, Path("link.proj")));
    ASSERT_TRUE(QFile::link(Path("link.proj"), Path("link-to-link.proj")));

    ASSERT_TRUE(WriteWholeFile(Path("link.proj"), "first"));
    EXPECT_TRUE(QFileInfo(Path("link.proj")).isSymLink());
    EXPECT_EQ(Contents(target), "first");

    ASSERT_TRUE(WriteWholeFile(Path("link-to-link.proj"), "second"));
    EXPECT_TRUE(QFileInfo(Path("link-to-link.proj")).isSymLink());
    EXPECT_TRUE(QFileInfo(Path("link.proj")).isSymLink());
    EXPECT_EQ(Contents(target), "second");
    EXPECT_EQ(QDir(Path("real")).entryList(QDir::Files),
              QStringList{QStringLiteral("project.proj")});
}

// A file that cannot be written or read is told with the system's reason.
TEST_F(WholeFileTest, FailuresCarryTheSystemsReason) {
    const QString noEntry = QString::fromLocal8Bit(std::strerror(ENOENT));
    WholeFileWriter writer;
    EXPECT_FALSE(writer.Open(Path("no/such/folder/file.proj")));
    EXPECT_FALSE(writer.ErrorString().isEmpty());

    QFile missing(Path("missing.proj"));
    QString reason;
    EXPECT_FALSE(platform::OpenRegularFile(missing, {}, &reason));
    EXPECT_EQ(reason, noEntry);

    const QString fifo = Path("pipe.proj");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QFile pipe(fifo);
    EXPECT_FALSE(platform::OpenRegularFile(pipe, {}, &reason));
    EXPECT_EQ(reason, fifo + QStringLiteral(": a named pipe, not a regular file"));

    QFile folder(dir.path());
    EXPECT_FALSE(platform::OpenRegularFile(folder, {}, &reason));
    EXPECT_TRUE(reason.endsWith(QStringLiteral(": a folder, not a regular file")));
}

// A name may be as long as the file system allows (255 bytes): such a file
// is made and replaced, whatever its characters take, and keeps its
// permissions; the temporary file beside it has a name that fits. A name one
// byte longer is refused with the system's reason.
TEST_F(WholeFileTest, NamesAsLongAsTheFileSystemAllows) {
    const QString tooLong = QString::fromLocal8Bit(std::strerror(ENAMETOOLONG));
    const struct {
        const char* what;
        QString name;
        qsizetype bytes;
    } cases[] = {
        {"249 bytes", QString(244, u'a') + QStringLiteral(".proj"), 249},
        {"255 bytes", QString(250, u'b') + QStringLiteral(".proj"), 255},
        {"two bytes a character", QString(125, QChar(0x0416)) + QStringLiteral(".proj"), 255},
        {"three bytes a character", QString(83, QChar(0x4E2D)) + QStringLiteral("x.proj"), 255},
        {"256 bytes", QString(251, u'c') + QStringLiteral(".proj"), 256},
    };
    const mode_t umaskBits = ::umask(0);
    ::umask(umaskBits);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(QFile::encodeName(c.name).size(), c.bytes);
        const QString path = Path(c.name);
        WholeFileWriter writer;
        if (c.bytes > 255) {
            EXPECT_FALSE(writer.Open(path));
            EXPECT_EQ(writer.ErrorString(), tooLong);
            EXPECT_FALSE(WriteWholeFile(path, "new"));
            EXPECT_TRUE(QDir(dir.path()).isEmpty());
            continue;
        }
        ASSERT_TRUE(WriteWholeFile(path, "first"));
        EXPECT_EQ(Mode(path), 0666 & ~umaskBits);
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);

        ASSERT_TRUE(writer.Open(path)) << writer.ErrorString().toStdString();
        ASSERT_TRUE(writer.Write("second"));
        EXPECT_TRUE(writer.Commit()) << writer.ErrorString().toStdString();
        EXPECT_EQ(Contents(path), "second");
        EXPECT_EQ(Mode(path), 0640u);
        EXPECT_EQ(
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
            QStringList{c.name});
        ASSERT_TRUE(QFile::remove(path));
    }
}

} // namespace
