// The tab-separated and HTML exports of the records table, the extension rule
// they share with the workbook export, and how all exports fail.
#include "records/TableExport.h"
#include "tests/records/AsOtherUser.h"
#include "tests/records/ExportSupport.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A file that cannot be opened gives "<missing>", so the comparisons fail instead of matching an
// empty expected text.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The first sample has a decimal-comma pressure, and the second has the "-----" pressure and an
// empty flow.
TextGrid TwoSamples() {
    return TextGrid({{"Date", "Time", "Pressure [kPa]", "Flow [l/h]"},
                     {"03.04.2017", "12:30:00", "12,5", "150"},
                     {"03.04.2017", "12:30:10", "-----", ""}});
}

// The table with no sample shown: the header and four empty cells.
TextGrid NoSample() {
    return TextGrid({{"Date", "Time", "Pressure [kPa]", "Flow [l/h]"}, {"", "", "", ""}});
}

// Each test gets its own temporary folder, and Path places a name inside it.
class ExportTextTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// The CSV and HTML writers must reproduce the fixture files byte for byte, both for two samples
// and for the header with one empty row.
TEST_F(ExportTextTest, FilesMatchTheFixturesByteForByte) {
    const struct {
        const char* fixture;
        TextGrid grid;
        bool html;
    } cases[] = {
        {"export-two-samples.csv", TwoSamples(), false},
        {"export-two-samples.htm", TwoSamples(), true},
        {"export-no-sample.csv", NoSample(), false},
        {"export-no-sample.htm", NoSample(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const QString path = Path(QString::fromLatin1(c.fixture));
        ASSERT_TRUE(c.html ? ExportGridHtml(c.grid, path) : ExportGridCsv(c.grid, path));
        EXPECT_EQ(Contents(path),
                  Contents(SourcePath(QStringLiteral("tests/fixtures/") + c.fixture)));
    }
}

// The HTML file is read as UTF-16 code units in host byte order, half as many units as bytes.
// Header cells are wrapped in <b>. &, <, > and " become entities, while a TAB inside an HTML cell
// stays as it is.
TEST_F(ExportTextTest, HtmlEscapesMarkupAndCsvKeepsEveryRowOnOneLine) {
    const TextGrid grid({{"a<b>", "x & y"}, {"\"q\" > p", "t\tu v"}});
    ASSERT_TRUE(ExportGridHtml(grid, Path("escaped.htm")));
    const QString html = QString::fromUtf16(
        reinterpret_cast<const char16_t*>(Contents(Path("escaped.htm")).constData()),
        Contents(Path("escaped.htm")).size() / 2);
    EXPECT_TRUE(html.contains(u"<td><b>a&lt;b&gt;</b></td>\n<td><b>x &amp; y</b></td>"));
    EXPECT_TRUE(html.contains(u"<td>&quot;q&quot; &gt; p</td>\n<td>t\tu v</td>"));

    // Markup stays as it is; a TAB or a line break in a cell is a blank, so
    // each row keeps its fields, one line each.
    const TextGrid breaks(
        {{"a<b>", "x & y"},
         {"\"q\" > p", "t\tu v"},
         {"one\ntwo", "three\r\nfour\u2028five\u2029six\vseven\feight\u0085nine"}});
    // Each of LF, VT, FF, NEL, U+2028 and U+2029 becomes one blank, so CR LF becomes two blanks
    // ("three  four"). The file ends with an extra empty line after the last row.
    ASSERT_TRUE(ExportGridCsv(breaks, Path("kept.csv")));
    const QString csv = QStringLiteral("a<b>\tx & y\n\"q\" > p\tt u v\n"
                                       "one two\tthree  four five six seven eight nine\n\n");
    EXPECT_EQ(Contents(Path("kept.csv")),
              QByteArray(reinterpret_cast<const char*>(csv.utf16()), csv.size() * 2));
}

// A table many times the writers' buffer, with one cell far longer than it:
// cells, escapes and surrogate pairs fall across every boundary. The files
// must equal the texts built here cell by cell.
TEST_F(ExportTextTest, LargeTablesAreWrittenWhole) {
    // The long cell is inserted at index 7001, so it is data row 7001 after the header. Its pieces
    // mix entities, a quote and a surrogate pair, so they cross any buffer boundary.
    TextGrid grid = SampleGrid(20000);
    QString longText;
    for (int i = 0; i < 40000; ++i)
        longText += i % 7 == 3 ? QStringLiteral("a&<\U0001F600>") : QStringLiteral("\u00e9\"");
    grid.rows.insert(grid.rows.begin() + 7001, {longText, "", "<y>", "&"});

    QString csv;
    // The head as the small fixture has it, byte-order mark included.
    const QByteArray fixture =
        Contents(SourcePath(QStringLiteral("tests/fixtures/export-no-sample.htm")));
    // The expected HTML head is the no-sample fixture cut before its first "<tr". That carries the
    // byte-order mark and head exactly as the writer emits them.
    QString html(reinterpret_cast<const QChar*>(fixture.constData()), fixture.size() / 2);
    html.truncate(html.indexOf(u"<tr"));
    for (std::size_t r = 0; r < grid.rows.size(); ++r) {
        const bool header = r == 0;
        csv += grid.rows[r].join(QLatin1Char('\t')) + QLatin1Char('\n');
        html += header ? QLatin1String("<tr bgcolor=\"#BDD6EF\">\n") : QLatin1String("<tr>\n");
        for (QString cell : grid.rows[r]) {
            // "&" must be replaced first. Otherwise the "&" of the entities added for <, > and "
            // would be escaped again.
            cell.replace(QLatin1String("&"), QLatin1String("&amp;"))
                .replace(QLatin1String("<"), QLatin1String("&lt;"))
                .replace(QLatin1String(">"), QLatin1String("&gt;"))
                .replace(QLatin1String("\""), QLatin1String("&quot;"));
            // Emptiness is tested after escaping, and only a cell that is empty to begin with
            // becomes &nbsp;.
            if (cell.isEmpty())
                cell = QStringLiteral("&nbsp;");
            html += (header ? QLatin1String("<td><b>") : QLatin1String("<td>")) + cell +
                    (header ? QLatin1String("</b></td>\n") : QLatin1String("</td>\n"));
        }
        html += QLatin1String("</tr>\n");
    }
    // This matches the trailing empty line seen in the small CSV case. No cell here holds a TAB or
    // a break, so plain joining is the exact expected text.
    csv += QLatin1Char('\n');
    html += QLatin1String("</table></body></html>");
    // The expected bytes are the raw UTF-16 code units of the text, in host byte order, as the
    // writers' files are compared.
    auto bytes = [](const QString& text) {
        return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    };

    ASSERT_TRUE(ExportGridCsv(grid, Path("large.csv")));
    // Comparing with == inside EXPECT_TRUE makes a failure report false rather than printing both
    // multi-megabyte arrays.
    EXPECT_TRUE(Contents(Path("large.csv")) == bytes(csv));
    ASSERT_TRUE(ExportGridHtml(grid, Path("large.htm")));
    EXPECT_TRUE(Contents(Path("large.htm")) == bytes(html));
}

// A name that holds the extension all in lower case or all in upper case is kept as it is, even in
// a folder part ("/a.xls/table") or before another suffix. Mixed case such as ".Csv" or ".Html"
// gets the extension appended. IsXlsxName looks only at the end, ignoring case.
TEST(ExportFileNameTest, ExtensionIsAppendedUnlessTheNameHoldsIt) {
    const struct {
        ExportKind kind;
        const char* name;
        const char* saved;
    } cases[] = {
        {ExportKind::Csv, "table", "table.csv"},
        {ExportKind::Csv, "table.Csv", "table.Csv.csv"},
        {ExportKind::Csv, "table.CSV", "table.CSV"},
        {ExportKind::Csv, "table.csv.bak", "table.csv.bak"},
        {ExportKind::Html, "table", "table.htm"},
        {ExportKind::Html, "table.html", "table.html"},
        {ExportKind::Html, "table.Html", "table.Html.htm"},
        {ExportKind::Xls, "table", "table.xls"},
        {ExportKind::Xls, "table.XLS", "table.XLS"},
        {ExportKind::Xls, "x.xlsx", "x.xlsx"},
        {ExportKind::Xls, "/a.xls/table", "/a.xls/table"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExportFileName(c.kind, QString::fromLatin1(c.name)), QLatin1String(c.saved))
            << c.name;

    EXPECT_TRUE(IsXlsxName(QStringLiteral("x.xlsx")));
    EXPECT_TRUE(IsXlsxName(QStringLiteral("X.XLSX")));
    EXPECT_FALSE(IsXlsxName(QStringLiteral("x.xls")));
    EXPECT_FALSE(IsXlsxName(QStringLiteral("x.xlsx.bak")));
}

// Each writer adds its own extension to "plain", so the three calls leave three separate files.
TEST_F(ExportTextTest, WritersAppendTheExtension) {
    ASSERT_TRUE(ExportGridCsv(NoSample(), Path("plain")));
    ASSERT_TRUE(ExportGridHtml(NoSample(), Path("plain")));
    ASSERT_TRUE(ExportGridXls(NoSample(), Path("plain")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              QStringList({"plain.csv", "plain.htm", "plain.xls"}));
}

// Each export, by the name it saves under.
struct Export {
    const char* name;
    std::function<bool(const TableCells&, const QString&)> write;
};

// ExportGridXls serves both the .xls and the .xlsx name. The order matters for the full-disk test:
// "table.xls" is contained in "table.xlsx", which is created only after the xls case has been
// checked.
const Export Exports[] = {
    {"table.csv", [](const auto& g, const auto& n) { return ExportGridCsv(g, n); }},
    {"table.htm", [](const auto& g, const auto& n) { return ExportGridHtml(g, n); }},
    {"table.xls", [](const auto& g, const auto& n) { return ExportGridXls(g, n); }},
    {"table.xlsx", [](const auto& g, const auto& n) { return ExportGridXls(g, n); }},
};

// A path in a missing folder makes every writer fail without creating the folder. The test folder
// also stays empty, so no temporary file is left behind.
TEST_F(ExportTextTest, MissingFolderFailsAndCreatesNothing) {
    for (const Export& e : Exports) {
        SCOPED_TRACE(e.name);
        EXPECT_FALSE(e.write(TwoSamples(), Path("missing/") + QLatin1String(e.name)));
        EXPECT_FALSE(QFileInfo::exists(Path("missing")));
    }
    EXPECT_TRUE(QDir(dir.path())
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());
}

TEST_F(ExportTextTest, ExistingFileTheUserMayNotWriteIsRefused) {
    // A folder anyone may write, holding a read-only file for each export.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777)));
    for (const Export& e : Exports) {
        QFile old(Path(QLatin1String(e.name)));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier export");
        old.close();
        ASSERT_TRUE(old.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }
    // The child returns a bitmask with bit i set when export i reported success. With four exports
    // that is at most 15, well within the 0 to 253 left for results. A return of 254 means the
    // probe file could not be made.
    const int written = AsUserWithoutRootRights([&] {
        // Where the user cannot make a file here, the exports would fail for
        // that reason: the test then says nothing.
        QFile probe(Path(QStringLiteral("probe")));
        if (!probe.open(QIODevice::WriteOnly) || !probe.remove())
            return 254;
        int replaced = 0;
        for (std::size_t i = 0; i < std::size(Exports); ++i)
            if (Exports[i].write(TwoSamples(), Path(QLatin1String(Exports[i].name))))
                replaced |= 1 << i;
        return replaced;
    });
    // -1 comes from the helper when the rights could not be dropped or the child did not exit
    // normally. Like 254, it leaves nothing to check.
    if (written == -1 || written == 254)
        GTEST_SKIP() << "cannot run as a user who may not write every file in "
                     << dir.path().toStdString();
    for (std::size_t i = 0; i < std::size(Exports); ++i) {
        SCOPED_TRACE(Exports[i].name);
        EXPECT_FALSE(written & (1 << i)) << "the export reported success";
        EXPECT_EQ(Contents(Path(QLatin1String(Exports[i].name))), QByteArray("earlier export"));
    }
    // Exactly four entries must remain: the read-only files, with no temporary file and no probe
    // left over.
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(),
        qsizetype(std::size(Exports)));
}

// Every export replaces a file whose name is as long as a name may be (255
// bytes): the temporary file beside it gets a name that fits.
TEST_F(ExportTextTest, ReplacesAFileWhoseNameIsAsLongAsAllowed) {
    // For "table.csv" (9 bytes), the name is 246 'r's followed by it, 255 ASCII characters and so
    // 255 bytes. The write must succeed, replace the contents and leave that single entry in the
    // folder.
    for (const Export& e : Exports) {
        SCOPED_TRACE(e.name);
        const QString name =
            QString(255 - qsizetype(qstrlen(e.name)), u'r') + QLatin1String(e.name);
        const QString path = Path(name);
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("earlier export");
        }
        EXPECT_TRUE(e.write(TwoSamples(), path));
        EXPECT_NE(Contents(path), QByteArray("earlier export"));
        EXPECT_EQ(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList{name});
        ASSERT_TRUE(QFile::remove(path));
    }
}

// The writes are expected to fail while the FileSizeLimit of 4096 is in scope.
TEST_F(ExportTextTest, FullDiskKeepsTheEarlierFileAndLeavesNoPartialOne) {
    const TextGrid big = SampleGrid(5000);
    for (const Export& e : Exports) {
        SCOPED_TRACE(e.name);
        const QString path = Path(QLatin1String(e.name));
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("earlier export");
        }
        {
            FileSizeLimit limit(4096);
            EXPECT_FALSE(e.write(big, path));
        }
        EXPECT_EQ(Contents(path), QByteArray("earlier export"));
        // Filtering by the export's own name finds any partial file named after it. It must find
        // only the earlier file itself.
        EXPECT_EQ(QDir(dir.path())
                      .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                      .filter(QLatin1String(e.name)),
                  QStringList{QLatin1String(e.name)});
        // With room, the same export replaces the file and keeps its
        // permissions.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                        QFile::ReadOther);
        EXPECT_TRUE(e.write(big, path));
        // A size above 4096 shows this output is larger than the limit the failing write ran
        // under.
        EXPECT_GT(Contents(path).size(), 4096);
        const QFileDevice::Permissions others =
            QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        EXPECT_EQ(QFile::permissions(path) & others, QFile::ReadGroup | QFile::ReadOther);
    }
}

} // namespace
