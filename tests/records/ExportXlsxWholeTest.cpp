// An .xlsx export replaces the user's file only with a workbook known to be
// whole: the library writes its parts into temporary files without checking
// those writes, so a part cut by a file-size limit or a full temporary folder
// must be found when the workbook is read back.
#include "records/TableExport.h"
#include "tests/records/ExportSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

std::string SystemText(int error) {
    return std::strerror(error);
}

// Points the temporary folder (TMPDIR, which Qt and the workbook library
// both follow) at `folder` for the lifetime of the object.
class TemporaryFolder {
public:
    explicit TemporaryFolder(const QString& folder)
        : previous(qgetenv("TMPDIR")), hadPrevious(qEnvironmentVariableIsSet("TMPDIR")) {
        qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~TemporaryFolder() {
        if (hadPrevious)
            qputenv("TMPDIR", previous);
        else
            qunsetenv("TMPDIR");
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

private:
    QByteArray previous;
    bool hadPrevious;
};

const QByteArray OldContents("earlier export");

class ExportXlsxWholeTest : public ::testing::Test {
protected:
    QString Target() const { return dir.filePath(QStringLiteral("records.xlsx")); }

    // Exports `grid` over an earlier file, with the temporary folder at
    // `temporaryFolder` and, when given, a file-size limit; then checks that
    // the export was refused for `reason` and changed nothing.
    void ExpectRefused(const TextGrid& grid, const QString& temporaryFolder,
                       std::optional<unsigned long long> sizeLimit, const std::string& reason) {
        {
            QFile old(Target());
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            ASSERT_EQ(old.write(OldContents), OldContents.size());
        }
        QString error;
        bool written = false;
        {
            const TemporaryFolder folder(temporaryFolder);
            std::optional<FileSizeLimit> limit;
            if (sizeLimit)
                limit.emplace(*sizeLimit);
            written = ExportGridXls(grid, Target(), &error);
        }
        EXPECT_FALSE(written) << "a cut workbook replaced the file";
        EXPECT_EQ(error.toStdString(), reason);
        EXPECT_TRUE(Contents(Target()) == OldContents) << "the old file was changed";
        EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("records.xlsx")});
    }

    QTemporaryDir dir;
};

TEST_F(ExportXlsxWholeTest, UnderAFileSizeLimitTheWorkbookIsRefusedAndTheOldFileKept) {
    const TextGrid full = SampleGrid(50000);
    const TextGrid small = SampleGrid(3);
    // Sizes with this library: the full table's sheet holds 7.9 MB of XML
    // and its strings 1.2 MB, in an archive of 1.1 MB; the small table's
    // largest part is the 7 KB theme, in an archive of 6 KB.
    const struct {
        const char* what;
        const TextGrid& grid;
        unsigned long long limit;
    } cases[] = {
        {"the sheet and its strings cut, the archive fits", full, 1u << 20},
        {"a small part cut, the archive fits", small, 6500},
        {"the archive does not fit", small, 900},
    };
    QTemporaryDir temporary;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRefused(c.grid, temporary.path(), c.limit, SystemText(EFBIG));
        // Nothing is left behind in the temporary folder either.
        EXPECT_EQ(Entries(temporary.path()), QStringList());
    }

    // Without the limit the same export is whole, as an independent reader
    // finds it.
    if (!PythonHas(QStringLiteral("openpyxl")))
        GTEST_SKIP() << "/usr/bin/python3 with openpyxl is not installed";
    QString error;
    ASSERT_TRUE(ExportGridXls(full, Target(), &error)) << error.toStdString();
    const char* const script = R"(
import json, sys, openpyxl
sheet = openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0]
rows = [r for r in sheet.iter_rows(values_only=True)]
json.dump({"rows": len(rows), "last": list(rows[-1])}, sys.stdout)
)";
    QString failure;
    const QJsonObject read = RunPython(QString::fromUtf8(script), {Target()}, failure).object();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(read[u"rows"].toInt(), full.Rows());
    const QJsonArray last = read[u"last"].toArray();
    ASSERT_EQ(last.size(), 4);
    EXPECT_EQ(last[0].toString(), full.rows.back()[0]);
    EXPECT_EQ(last[1].toString(), full.rows.back()[1]);
}

// A temporary folder with little room: the library's parts, or its archive,
// run out of it. A part cut while the archive still finds room is the case
// the library does not see.
TEST_F(ExportXlsxWholeTest, FullTemporaryFolderRefusesTheWorkbookAndKeepsTheOldFile) {
    FullDisk disk(2048);
    if (!disk.Available())
        GTEST_SKIP() << disk.Reason().toStdString();
    // About 360 KB of parts in an archive of about 45 KB.
    const TextGrid grid = SampleGrid(2000);
    const QString filler = disk.Path(QStringLiteral(".filler"));
    for (long long freeBytes = 0; freeBytes <= 64 * 1024; freeBytes += 4096) {
        SCOPED_TRACE(QStringLiteral("%1 bytes free").arg(freeBytes).toStdString());
        disk.Fill(freeBytes);
        ExpectRefused(grid, disk.Path(QString()), std::nullopt, SystemText(ENOSPC));
        EXPECT_EQ(Entries(disk.Path(QString())), QStringList{QStringLiteral(".filler")});
        QFile::remove(filler);
    }
}

// The workbook is made in a folder that exists: TMPDIR when it names one,
// else /tmp. A TMPDIR that names nothing or a file is not read as an empty
// path, which put the workbook in "/", where root may write.
TEST_F(ExportXlsxWholeTest, ATemporaryFolderThatIsNotThereGivesWayToTmp) {
    QTemporaryDir other;
    {
        QFile file(other.filePath(QStringLiteral("file")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const struct {
        const char* what;
        QString folder;
    } cases[] = {
        {"a folder that is not there", other.filePath(QStringLiteral("missing"))},
        {"a file", other.filePath(QStringLiteral("file"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        const FolderWatchingGrid grid(SampleGrid(3), QStringLiteral("/"));
        {
            const TemporaryFolder folder(c.folder);
            EXPECT_TRUE(ExportGridXls(grid, Target(), &error)) << error.toStdString();
        }
        EXPECT_EQ(grid.seen.filter(QStringLiteral("k740-export")), QStringList());
        EXPECT_EQ(Entries(dir.path()), QStringList{QStringLiteral("records.xlsx")});
        EXPECT_EQ(Entries(other.path()), QStringList{QStringLiteral("file")});
        ASSERT_TRUE(QFile::remove(Target()));
    }
}

// Without TMPDIR's folder and without /tmp, the export is refused and names
// the folder TMPDIR asks for; nothing is made in "/" instead. It runs in a
// child process whose root is an empty file system of its own.
TEST(ExportXlsxTemporaryFolderTest, WithoutATemporaryFolderTheExportSaysWhichIsMissing) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a process a root of its own";
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("k740test", "/tmp", "tmpfs", 0, "size=1m") != 0 || ::chroot("/tmp") != 0 ||
            ::chdir("/") != 0 || ::mkdir("/out", 0755) != 0)
            ::_exit(2);
        ::setenv("TMPDIR", "/missing", 1);
        QString error;
        const bool written =
            ExportGridXls(SampleGrid(3), QStringLiteral("/out/records.xlsx"), &error);
        const QByteArray told = error.toUtf8();
        if (::write(channel[1], told.constData(), std::size_t(told.size())) != told.size())
            ::_exit(4);
        const bool nothingMade =
            Entries(QStringLiteral("/")) == QStringList{QStringLiteral("out")} &&
            Entries(QStringLiteral("/out")).isEmpty();
        ::_exit(written ? 1 : nothingMade ? 0 : 3);
    }
    ::close(channel[1]);
    QByteArray told;
    char buffer[256];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        told.append(buffer, n);
    ::close(channel[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "cannot give a process a root of its own here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the export was written, 3: a file was made";
    EXPECT_EQ(QString::fromUtf8(told),
              QStringLiteral("The temporary folder /missing does not exist"));
}

} // namespace
