// The records table print-out as text: headings, rows of five right fields,
// a page break before every 61st row and the status text at each break.
#include "records/TablePrint.h"
#include "tests/print/LinePrinter.h"
#include "tests/print/PrintFixture.h"

namespace {

// Column 0 reads "row N" and every other column reads its own column number, so the first field of
// a printed data line tells which row it is. The tests expect the first data line to read "row 1".
TablePrintSource Source(int rows) {
    TablePrintSource source;
    source.description = QStringLiteral("Boiler room");
    source.valveManufacturer = QStringLiteral("Acme");
    source.valveType = QStringLiteral("RV 15");
    source.presetting = QStringLiteral("2.50");
    source.headings = QStringList{"Date", "Time", "Pressure [kPa]", "Flow [l/h]"};
    source.rows = rows;
    source.cell = [](int row, int column) {
        return column == 0 ? QStringLiteral("row %1").arg(row) : QString::number(column);
    };
    return source;
}

struct Built {
    QStringList lines;
    QList<int> pagesFilled;
};

// Lines go into built.lines through a LinePrinter, and each page number handed to the callback is
// appended to pagesFilled. After BuildTablePrintOut returns, printer.line is required to be empty.
Built Build(const TablePrintSource& source) {
    Built built;
    LinePrinter printer(built.lines);
    BuildTablePrintOut(printer, source, [&built](int page) { built.pagesFilled << page; });
    EXPECT_TRUE(printer.line.isEmpty());
    return built;
}

class TablePrintTest : public PrintStateTest {};

TEST_F(TablePrintTest, ARecordWithoutSamplesPrintsTheTenHeadingLines) {
    const QString rule(90, u'-');
    const QStringList expected{
        QStringLiteral(" "),
        QStringLiteral("Records") + QString(72 - 7, u' ') + QStringLiteral("Page 1      ") +
            QString(6, u' '),
        rule,
        QStringLiteral("Description          : Boiler room       "),
        QStringLiteral("Valve                : Acme              "),
        QStringLiteral("Type                 : RV 15             "),
        QStringLiteral("Presetting           : 2.50              "),
        rule,
        QStringLiteral("              Date              Time    Pressure [kPa]        Flow [l/h]"
                       "                  "),
        rule,
    };
    const Built built = Build(Source(0));
    EXPECT_EQ(Joined(built.lines), Joined(expected));
    EXPECT_TRUE(built.pagesFilled.isEmpty());
    // "Page" begins at column 73; a table line is as wide as the rules.
    EXPECT_EQ(expected[1].indexOf(QStringLiteral("Page")), 72);
    EXPECT_EQ(expected[8].size(), 90);
}

// Page 1 holds 60 rows and later pages hold 61. So 61 rows start pages at rows 1 and 61, and 122
// rows start pages at 1, 61 and 122 (page 2 holds rows 61 to 121). With 50000 rows only the counts
// are checked.
TEST_F(TablePrintTest, EverySixtyFirstRowStartsAPage) {
    struct Case {
        int rows;
        QList<int> firstRows; // the first data row of each page
    };
    for (const Case& c :
         {Case{60, {1}}, Case{61, {1, 61}}, Case{122, {1, 61, 122}}, Case{50000, {}}}) {
        SCOPED_TRACE(c.rows);
        const Built built = Build(Source(c.rows));
        const QList<QStringList> pages = Pages(built.lines);
        // 50000 rows: page 1 holds 60, then 819 pages of 61 rows begin at
        // rows 61, 122, ... 49959; the last holds 49959 to 50000.
        const int pageCount = c.rows == 50000 ? 820 : static_cast<int>(c.firstRows.size());
        ASSERT_EQ(pages.size(), pageCount);
        // The callback runs at each break with the number of the page just filled, never after the
        // last page: three pages give {1, 2}.
        QList<int> expectedFilled;
        for (int p = 1; p < pageCount; ++p)
            expectedFilled << p;
        EXPECT_EQ(built.pagesFilled, expectedFilled);

        int row = 1;
        for (int p = 0; p < pageCount; ++p) {
            const QStringList& page = pages[p];
            // 10 heading lines: the blank line, or the empty line after the
            // page break, then lines 2 to 10.
            EXPECT_EQ(page[0], p == 0 ? QStringLiteral(" ") : QString());
            EXPECT_TRUE(page[1].endsWith(QStringLiteral("Page %1").arg(p + 1).leftJustified(18)));
            const int rowsOnPage = static_cast<int>(page.size()) - 10;
            EXPECT_LE(rowsOnPage, p == 0 ? 60 : 61);
            if (p + 1 < pageCount) {
                EXPECT_EQ(rowsOnPage, p == 0 ? 60 : 61);
            }
            // The 10 heading lines plus at most 61 rows make 71 lines, which is within 75.
            EXPECT_EQ(page.size() <= 75, true); // within the lines a page is made for
            if (rowsOnPage > 0) {
                EXPECT_EQ(page[10].left(18), QStringLiteral("row %1").arg(row).rightJustified(18));
            }
            if (!c.firstRows.isEmpty()) {
                EXPECT_EQ(row, c.firstRows[p]);
            }
            row += rowsOnPage;
        }
        // The sum of rows over all pages must equal the row count, with "row N" continuing in
        // order from page to page.
        EXPECT_EQ(row, c.rows + 1);
    }
}

// Texts longer than their field are never cut. The 20-letter cell overflows its 18 columns and
// pushes the following fields 2 columns right, so this line is 92 columns wide.
TEST_F(TablePrintTest, LongTextsStayWholeAndPushTheLineRight) {
    TablePrintSource source = Source(1);
    source.description = QStringLiteral("A description of 28 letters");
    source.cell = [](int, int column) {
        return column == 1 ? QStringLiteral("a cell text of 20 c") + u'.' : QStringLiteral("x");
    };
    const QStringList lines = Build(source).lines;
    EXPECT_EQ(lines[3], QStringLiteral("Description          : A description of 28 letters"));
    EXPECT_EQ(lines[10],
              QStringLiteral("                 x") + QStringLiteral("a cell text of 20 c.") +
                  QStringLiteral("                 x                 x") + QString(18, u' '));
}

// The prefix takes 23 columns, which leaves 67 of the 90 for the description. One letter more cuts
// it to 66 letters plus an ellipsis. In the pair case, the emoji takes UTF-16 units 66 and 67.
// Keeping 66 units would split it, so only 65 letters are kept.
TEST_F(TablePrintTest, ADescriptionLongerThanTheLineIsCutWithAnEllipsis) {
    const QString sixtySeven = QString(66, u'd') + u'e';
    const struct {
        const char* name;
        QString description;
        QString printed;
    } cases[] = {
        {"fits exactly", sixtySeven, sixtySeven},
        {"one too many", sixtySeven + u'f', QString(66, u'd') + QChar(0x2026)},
        {"very long", QString(100000, u'x'), QString(66, u'x') + QChar(0x2026)},
        // Never between the halves of a surrogate pair.
        {"pair at the cut", QString(65, u'd') + QStringLiteral("\U0001F600zz"),
         QString(65, u'd') + QChar(0x2026)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TablePrintSource source = Source(0);
        source.description = c.description;
        const QString line = Build(source).lines[3];
        EXPECT_EQ(line, QStringLiteral("Description          : ") + c.printed);
        EXPECT_LE(line.size(), 90);
    }
}

TEST_F(TablePrintTest, StatusTextNamesThePageJustFilled) {
    EXPECT_EQ(TablePrintStatus(1), QStringLiteral("Print Preview, Page 1"));
    EXPECT_EQ(TablePrintStatus(820), QStringLiteral("Print Preview, Page 820"));
}

} // namespace
