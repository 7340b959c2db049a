// UTF-16LE files read and written one unit at a time.
#include "platform/Utf16File.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using platform::Utf16Reader;
using platform::Utf16Writer;

namespace {

class Utf16FileTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir.filePath(name); }

    void Put(const QString& name, const QByteArray& bytes) {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray Contents(const QString& name) const {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
};

TEST_F(Utf16FileTest, UnitsRoundTripPastTheBuffer) {
    // More units than one buffer holds, with both bytes of each unit varying.
    std::u16string units;
    for (int i = 0; i < 100000; ++i)
        units.push_back(static_cast<char16_t>(i * 7919 % 0x10000));

    Utf16Writer writer;
    ASSERT_TRUE(writer.Open(Path("units.txt")));
    writer.Write(units.front());
    writer.Write(QStringView(units).sliced(1));
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(Contents("units.txt").size(), 200000);
    EXPECT_EQ(static_cast<uint8_t>(Contents("units.txt")[2]), 7919 & 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(Contents("units.txt")[3]), 7919 >> 8);

    Utf16Reader reader;
    ASSERT_TRUE(reader.Open(Path("units.txt")));
    std::u16string read;
    char16_t c;
    while (reader.Read(c))
        read.push_back(c);
    EXPECT_EQ(read, units);
    EXPECT_TRUE(reader.AtEnd());

    // The same in runs that straddle the buffer's end, after a single unit.
    ASSERT_TRUE(reader.Open(Path("units.txt")));
    std::u16string runs(units.size() + 10, u'?');
    ASSERT_TRUE(reader.Read(runs[0]));
    std::size_t got = 1;
    for (std::size_t n; (n = reader.Read(runs.data() + got, 999)) > 0;)
        got += n;
    runs.resize(got);
    EXPECT_EQ(runs, units);
}

TEST_F(Utf16FileTest, LoneFinalByteIsNoUnit) {
    Put("odd.txt", QByteArray("A\0B", 3));
    Utf16Reader reader;
    ASSERT_TRUE(reader.Open(Path("odd.txt")));
    char16_t c = 0;
    EXPECT_FALSE(reader.AtEnd());
    EXPECT_TRUE(reader.Read(c));
    EXPECT_EQ(c, u'A');
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_FALSE(reader.Read(c));

    ASSERT_TRUE(reader.Open(Path("odd.txt")));
    char16_t units[4] = {};
    EXPECT_EQ(reader.Read(units, 4), 1u);
    EXPECT_EQ(units[0], u'A');
    EXPECT_EQ(reader.Read(units, 4), 0u);
}

TEST_F(Utf16FileTest, ReaderFailsOnAMissingFile) {
    Utf16Reader reader;
    EXPECT_FALSE(reader.Open(Path("missing.txt")));
    char16_t c;
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_FALSE(reader.Read(c));
    char16_t units[4];
    EXPECT_EQ(reader.Read(units, 4), 0u);
}

TEST_F(Utf16FileTest, TargetChangesOnlyOnCommit) {
    Put("kept.txt", "old");
    {
        Utf16Writer writer;
        ASSERT_TRUE(writer.Open(Path("kept.txt")));
        writer.WriteAscii("new", 3);
        EXPECT_EQ(Contents("kept.txt"), QByteArray("old"));
        writer.Cancel();
        EXPECT_FALSE(writer.Commit());
    }
    EXPECT_EQ(Contents("kept.txt"), QByteArray("old"));
    {
        Utf16Writer writer; // dropped without a commit
        ASSERT_TRUE(writer.Open(Path("kept.txt")));
        writer.WriteAscii("new", 3);
    }
    EXPECT_EQ(Contents("kept.txt"), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"kept.txt"}));

    Utf16Writer writer;
    ASSERT_TRUE(writer.Open(Path("kept.txt")));
    writer.WriteAscii("new", 3);
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(Contents("kept.txt"), QByteArray("n\0e\0w\0", 6));
}

TEST_F(Utf16FileTest, WriterFailsInAMissingFolder) {
    Utf16Writer writer;
    EXPECT_FALSE(writer.Open(Path("no/such/folder/file.txt")));
    EXPECT_FALSE(writer.Commit());
}

// A file that nobody may write is kept, also when the program runs as root,
// for whom the system grants every write.
TEST_F(Utf16FileTest, WriterKeepsAFileMarkedReadOnly) {
    const struct {
        QFile::Permissions permissions;
        bool replaced;
    } cases[] = {
        {QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther, false},
        {QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.permissions));
        Put("kept.txt", "old");
        ASSERT_TRUE(QFile::setPermissions(Path("kept.txt"), c.permissions));
        Utf16Writer writer;
        EXPECT_EQ(writer.Open(Path("kept.txt")), c.replaced);
        writer.WriteAscii("new", 3);
        EXPECT_EQ(writer.Commit(), c.replaced);
        EXPECT_EQ(Contents("kept.txt"),
                  c.replaced ? QByteArray("n\0e\0w\0", 6) : QByteArray("old"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"kept.txt"}));
        QFile::setPermissions(Path("kept.txt"), QFile::ReadOwner | QFile::WriteOwner);
    }
}

// A file that does not fit must never replace the old one, however small: the
// last chunk of a small file is the one a buffered writer loses at commit.
TEST_F(Utf16FileTest, FileThatDoesNotFitFailsAndKeepsTheOldFile) {
    const int sizes[] = {3, 700, 3000, 40000}; // units
    for (const int units : sizes) {
        SCOPED_TRACE(units);
        Put("kept.txt", "old contents");
        Utf16Writer writer;
        ASSERT_TRUE(writer.Open(Path("kept.txt")));
        for (int i = 0; i < units; ++i)
            writer.Write(u'x');
        {
            FileSizeLimit limit(4); // room for two units
            EXPECT_FALSE(writer.Commit());
        }
        EXPECT_EQ(Contents("kept.txt"), QByteArray("old contents"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"kept.txt"}));
    }
}

TEST_F(Utf16FileTest, FileThatDoesNotFitOnAFullDiskFails) {
    FullDisk disk;
    if (!disk.Available())
        GTEST_SKIP() << disk.Reason().toStdString();
    const QString path = disk.Path("kept.txt");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    for (const long long freeBytes : {0LL, 4096LL}) {
        disk.Fill(freeBytes);
        for (const int units : {40000, 3000, 3}) {
            SCOPED_TRACE(
                QStringLiteral("free %1, units %2").arg(freeBytes).arg(units).toStdString());
            Utf16Writer writer;
            // With nothing free even the temporary file may not be made.
            if (!writer.Open(path))
                continue;
            QByteArray written;
            for (int i = 0; i < units; ++i) {
                writer.Write(u'x');
                written.append("x\0", 2);
            }
            const bool fits = written.size() < freeBytes;
            EXPECT_EQ(writer.Commit(), fits);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), fits ? written : QByteArray("old contents"));
            if (fits)
                break;
        }
    }
}

TEST_F(Utf16FileTest, ReaderOpensOnlyRegularFiles) {
    Utf16Reader reader;
    EXPECT_FALSE(reader.Open(dir.path())); // a folder
    EXPECT_FALSE(reader.Open(QStringLiteral("/dev/zero")));

    // A named pipe with no writer: opening it for reading must not wait for
    // one. A writer that waits for a reader is started first; if the reader
    // blocked in its open, that writer would let it through and it would
    // read the pipe as a file.
    const QString fifo = Path("pipe.proj");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    std::thread writer([&] {
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
        if (fd >= 0)
            ::close(fd);
    });
    EXPECT_FALSE(reader.Open(fifo));
    // Let the writer through if the reader never opened the pipe at all.
    const int unblock = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    writer.join();
    if (unblock >= 0)
        ::close(unblock);
}

} // namespace
