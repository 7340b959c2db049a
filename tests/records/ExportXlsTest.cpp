// The workbook export: numbers read back from the table's texts, the .xls
// file of our own writer and the .xlsx one, each opened by a reader we did
// not write.
#include "records/AnySepNumber.h"
#include "records/TableExport.h"
#include "records/XlsWriter.h"
#include "tests/records/ExportSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Sets the default locale for the lifetime of the object.
class LocaleScope {
public:
    explicit LocaleScope(QLocale::Language language) : previous(QLocale()) {
        QLocale::setDefault(QLocale(language));
    }
    ~LocaleScope() { QLocale::setDefault(previous); }

private:
    QLocale previous;
};

TEST(StrToFloatAnySepTest, ReadsCommaAndPointWhateverTheLocale) {
    const struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {"12,5", true, 12.5},       {"12.5", true, 12.5},
        {"-3,25", true, -3.25},     {" 2.5 ", true, 2.5},
        {"150", true, 150.0},       {"0.1", true, 0.1}, // double precision, not 0.10000000149011612
        {"1234.56", true, 1234.56}, {"1e300", true, 1e300},
        {"5e", true, 5.0},          {"1e-400", true, 0.0},
        {"1e309", false, 0.0},      {"", false, 0.0},
        {"abc", false, 0.0},        {"-----", false, 0.0},
        {"03.04.2017", false, 0.0}, {"12:30:00", false, 0.0},
        {"1.234,5", false, 0.0},    {"Pressure [kPa]", false, 0.0},
    };
    for (const auto language : {QLocale::German, QLocale::English}) {
        LocaleScope locale(language);
        for (const auto& c : cases) {
            bool ok = !c.ok;
            const double value = StrToFloatAnySep(QString::fromLatin1(c.text), ok);
            EXPECT_EQ(ok, c.ok) << c.text << " in " << QLocale().name().toStdString();
            EXPECT_EQ(value, c.value) << c.text << " in " << QLocale().name().toStdString();
        }
    }
}

// Reads a workbook with xlrd: the BIFF version, the sheets and every cell of
// each sheet as [type, value], type "t" text, "n" number, "e" empty.
const char* const ReadXls = R"(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
kinds = {xlrd.XL_CELL_TEXT: "t", xlrd.XL_CELL_NUMBER: "n", xlrd.XL_CELL_EMPTY: "e"}
sheets = []
for s in book.sheets():
    sheets.append({"name": s.name, "cells": [[[kinds.get(c.ctype, str(c.ctype)), c.value]
                                              for c in s.row(r)] for r in range(s.nrows)]})
json.dump({"biff": book.biff_version, "sheets": sheets}, sys.stdout)
)";

// The same with openpyxl for .xlsx files; an empty cell reads as None.
const char* const ReadXlsx = R"(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
sheets = []
for s in book.worksheets:
    cells = []
    empty = s.max_row == 1 and s.max_column == 1 and s.cell(1, 1).value is None
    for row in ([] if empty else s.iter_rows()):
        cells.append([["t" if isinstance(c.value, str) else "n" if isinstance(c.value, (int, float)) else "e",
                       c.value if c.value is not None else ""] for c in row])
    sheets.append({"name": s.title, "cells": cells})
json.dump({"biff": 0, "sheets": sheets}, sys.stdout)
)";

// What the first sheet must hold for `grid`: numbers where StrToFloatAnySep
// accepts the text, texts otherwise.
void ExpectCells(const QJsonArray& cells, const TableCells& grid, bool emptyIsBlank) {
    ASSERT_EQ(cells.size(), grid.Rows());
    for (int r = 0; r < grid.Rows(); ++r) {
        const QJsonArray row = cells[r].toArray();
        ASSERT_EQ(row.size(), grid.Columns()) << "row " << r;
        for (int c = 0; c < grid.Columns(); ++c) {
            const QString& text = grid.Text(r, c);
            const QJsonArray cell = row[c].toArray();
            bool ok = false;
            const double number = StrToFloatAnySep(text, ok);
            const QString where = QStringLiteral("cell %1,%2 \"%3\"").arg(r).arg(c).arg(text);
            if (ok) {
                ASSERT_EQ(cell[0].toString(), u"n") << where.toStdString();
                ASSERT_EQ(cell[1].toDouble(), number) << where.toStdString();
            } else if (text.isEmpty() && emptyIsBlank) {
                ASSERT_EQ(cell[0].toString(), u"e") << where.toStdString();
            } else {
                ASSERT_EQ(cell[0].toString(), u"t") << where.toStdString();
                ASSERT_EQ(cell[1].toString(), text) << where.toStdString();
            }
        }
    }
}

class ExportXlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!PythonHas(QStringLiteral("xlrd")))
            GTEST_SKIP() << "/usr/bin/python3 with xlrd is not installed";
    }
    QString Path(const QString& name) const { return dir.filePath(name); }

    QJsonObject Read(const char* script, const QString& path) {
        QString failure;
        const QJsonDocument json = RunPython(QString::fromUtf8(script), {path}, failure);
        EXPECT_FALSE(json.isNull()) << failure.toStdString();
        return json.object();
    }

    // Exports `grid` to `name` and checks the three sheets as read back.
    void CheckWorkbook(const TextGrid& grid, const QString& name, bool xlsx) {
        ASSERT_TRUE(ExportGridXls(grid, Path(name)));
        const QJsonObject book = Read(xlsx ? ReadXlsx : ReadXls, Path(name));
        if (!xlsx) {
            EXPECT_EQ(book[u"biff"].toInt(), 80);
        }
        const QJsonArray sheets = book[u"sheets"].toArray();
        ASSERT_EQ(sheets.size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(sheets[i].toObject()[u"name"].toString(),
                      QStringLiteral("Sheet%1").arg(i + 1));
        }
        ExpectCells(sheets[0].toObject()[u"cells"].toArray(), grid, xlsx);
        EXPECT_TRUE(sheets[1].toObject()[u"cells"].toArray().isEmpty());
        EXPECT_TRUE(sheets[2].toObject()[u"cells"].toArray().isEmpty());
    }

    QTemporaryDir dir;
};

TEST_F(ExportXlsTest, TwoRowsReadBackByXlrd) {
    const TextGrid grid({{"Date", "Time", "Pressure [kPa]", "Flow [l/h]"},
                         {"03.04.2017", "12:30:00", "12,5", "-----"},
                         {"", "", "", ""}});
    CheckWorkbook(grid, QStringLiteral("two.xls"), false);
}

TEST_F(ExportXlsTest, FullTableReadBackByXlrd) {
    // 50002 rows: the shared string table spans many CONTINUE records and the
    // stream's FAT chain runs over thousands of sectors.
    CheckWorkbook(SampleGrid(50001), QStringLiteral("full.xls"), false);
}

TEST_F(ExportXlsTest, XlsxReadBackByOpenpyxl) {
    if (!PythonHas(QStringLiteral("openpyxl")))
        GTEST_SKIP() << "/usr/bin/python3 with openpyxl is not installed";
    const TextGrid grid({{"Date", "Time", "Pressure [kPa]", "Flow [l/h]"},
                         {"03.04.2017", "12:30:00", "12,5", "12.5"},
                         {"-----", "Ω <&>", "0.1", ""}});
    CheckWorkbook(grid, QStringLiteral("x.xlsx"), true);
}

// While it lives, the process's numeric locale is one whose decimal
// separator is a comma, if the system has one.
class CommaNumericLocale {
public:
    CommaNumericLocale() {
        saved = setlocale(LC_NUMERIC, nullptr);
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8",
                                 "es_ES.UTF-8", "it_IT.UTF-8", "ru_RU.UTF-8", "de_DE"}) {
            if (setlocale(LC_NUMERIC, name) && localeconv()->decimal_point == std::string(",")) {
                found = true;
                return;
            }
        }
        setlocale(LC_NUMERIC, saved.c_str());
    }
    ~CommaNumericLocale() { setlocale(LC_NUMERIC, saved.c_str()); }
    bool found = false;

private:
    std::string saved;
};

// Workbooks hold the table's numbers whatever the numeric locale of the
// process: the .xlsx library formats with the C library, which follows it.
TEST_F(ExportXlsTest, NumbersUnderADecimalCommaLocale) {
    if (!PythonHas(QStringLiteral("openpyxl")))
        GTEST_SKIP() << "/usr/bin/python3 with openpyxl is not installed";
    const CommaNumericLocale comma;
    if (!comma.found)
        GTEST_SKIP() << "no locale with a decimal comma (scripts/install-deps generates one)";
    char printed[32];
    std::snprintf(printed, sizeof printed, "%.2f", 0.5);
    ASSERT_STREQ(printed, "0,50");

    const TextGrid grid({{"Date", "Time", "Pressure [kPa]", "Flow [l/h]"},
                         {"03.04.2017", "12:30:00", "1500,5", "250.25"},
                         {"03.04.2017", "12:30:01", "0,12", "65,4"},
                         {"03.04.2017", "12:30:02", "-3,75", "1e3"}});
    CheckWorkbook(grid, QStringLiteral("comma.xlsx"), true);
    CheckWorkbook(grid, QStringLiteral("comma.xls"), false);
    // Afterwards the process formats numbers as before.
    std::snprintf(printed, sizeof printed, "%.2f", 0.5);
    EXPECT_STREQ(printed, "0,50");
}

TEST(ExportXlsxTemporaryFileTest, NothingIsLeftBesideTheTargetWhileTheWorkbookIsWritten) {
    QTemporaryDir dir;
    const FolderWatchingGrid grid(SampleGrid(3), dir.path());
    ASSERT_TRUE(ExportGridXls(grid, dir.filePath(QStringLiteral("x.xlsx"))));
    // Cut short there, an export would have left nothing in the folder.
    EXPECT_EQ(grid.seen, QStringList());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("x.xlsx")});
}

// Texts a cell cannot hold as they are: characters the format cannot store
// come back as U+FFFD, and a text over the longest a cell holds is cut to it,
// never between the halves of a surrogate pair. Each workbook is read back
// whole by the independent reader.
TEST_F(ExportXlsTest, CharactersAndLengthsACellCannotHold) {
    if (!PythonHas(QStringLiteral("openpyxl")))
        GTEST_SKIP() << "/usr/bin/python3 with openpyxl is not installed";
    const QString pair = QString::fromUcs4(U"\U0001F600");
    const QChar high(0xD800);
    const QChar low(0xDC00);
    const QString fffd(1, QChar(QChar::ReplacementCharacter));
    const qsizetype max = XlsWriter::MaxTextLength;
    const struct {
        const char* what;
        QString text;
        QString xls;
        QString xlsx;
    } cases[] = {
        {"U+FFFE", QStringLiteral("a") + QChar(0xFFFE) + u'b',
         QStringLiteral("a") + QChar(0xFFFE) + u'b', "a" + fffd + "b"},
        {"U+FFFF", QString(QChar(0xFFFF)), QString(QChar(0xFFFF)), fffd},
        {"lone high surrogate", "a" + QString(high) + "b", "a" + fffd + "b", "a" + fffd + "b"},
        {"lone low surrogate", QString(low) + "b", fffd + "b", fffd + "b"},
        {"high surrogate at the end", "a" + QString(high), "a" + fffd, "a" + fffd},
        {"surrogate pair", "a" + pair, "a" + pair, "a" + pair},
        // Office Open XML keeps them in its own escapes, which spreadsheets
        // show as the characters.
        {"control characters", QStringLiteral("x\x01y\x1Fz"), QStringLiteral("x\x01y\x1Fz"),
         QStringLiteral("x_x0001_y_x001F_z")},
        {"too long", QString(max + 10, u'a'), QString(max, u'a'), QString(max, u'a')},
        {"pair across the limit", QString(max - 1, u'a') + pair + "b", QString(max - 1, u'a'),
         QString(max - 1, u'a')},
        {"pair just within", QString(max - 2, u'a') + pair + "b", QString(max - 2, u'a') + pair,
         QString(max - 2, u'a') + pair},
    };
    std::vector<QStringList> rows;
    for (const auto& c : cases)
        rows.push_back({c.text});
    const TextGrid grid(std::move(rows));

    for (const bool xlsx : {false, true}) {
        SCOPED_TRACE(xlsx ? "xlsx" : "xls");
        const QString path = Path(xlsx ? QStringLiteral("odd.xlsx") : QStringLiteral("odd.xls"));
        QString error;
        ASSERT_TRUE(ExportGridXls(grid, path, &error)) << error.toStdString();
        const QJsonArray cells =
            Read(xlsx ? ReadXlsx : ReadXls, path)[u"sheets"][0][u"cells"].toArray();
        ASSERT_EQ(cells.size(), std::size(cases));
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const QString read = cells[qsizetype(i)][0][1].toString();
            const QString& expected = xlsx ? cases[i].xlsx : cases[i].xls;
            EXPECT_TRUE(read == expected)
                << cases[i].what << ": read \"" << read.left(40).toStdString() << "\" ("
                << read.size() << " units), expected \"" << expected.left(40).toStdString()
                << "\" (" << expected.size() << " units)";
        }
    }
}

// Reads the first sheet's texts with openpyxl, decoding the "_xHHHH_"
// escapes of the shared strings as the format reads them, left to right.
// openpyxl 3.0 itself only drops every "x005F_" from a shared string, which
// shows no other escape as its character and turns "_x005F_x005F_", the
// escaped form of the text "_x005F_", into "_".
const char* const ReadXlsxDecoded = R"(
import json, sys, openpyxl
import openpyxl.reader.excel as excel
from openpyxl.cell.text import Text
from openpyxl.utils.escape import unescape
from openpyxl.xml.constants import SHEET_MAIN_NS
from openpyxl.xml.functions import iterparse
def read_string_table(source):
    tag = "{%s}si" % SHEET_MAIN_NS
    return [unescape(Text.from_tree(node).content) for _, node in iterparse(source) if node.tag == tag]
excel.read_string_table = read_string_table
sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
json.dump([row[0] for row in sheet.iter_rows(values_only=True)], sys.stdout)
)";

// Office Open XML reads "_x" with four hex digits and "_" as an escaped
// character: texts that hold such runs read back as they stand. Their
// escapes count toward the characters the library takes for a cell, so a
// long text of runs is cut and counted as cut.
TEST_F(ExportXlsTest, XlsxTextsThatLookLikeEscapesReadBackAsTheyStand) {
    if (!PythonHas(QStringLiteral("openpyxl")))
        GTEST_SKIP() << "/usr/bin/python3 with openpyxl is not installed";
    const QString run = QStringLiteral("_x0041_");
    // 4681 runs fill the 32767 characters of a cell; with the escapes of
    // their "_" (six characters more each) only 2520 runs and one "_" fit.
    const QString runs = run.repeated(4681);
    const QString pair = QString::fromUcs4(U"\U0001F600");
    const struct {
        const char* what;
        QString text;
        QString read;
    } cases[] = {
        {"the escape of \"_\"", QStringLiteral("_x005F_"), QStringLiteral("_x005F_")},
        {"the escape of \"A\"", run, run},
        {"lower-case hex digits", QStringLiteral("_x00e9_"), QStringLiteral("_x00e9_")},
        {"runs back to back", QStringLiteral("_x00e9_x0041__x005F_"),
         QStringLiteral("_x00e9_x0041__x005F_")},
        {"not four hex digits", QStringLiteral("a_x12g4_b _x123_"),
         QStringLiteral("a_x12g4_b _x123_")},
        {"upper-case X", QStringLiteral("_X0041_"), QStringLiteral("_X0041_")},
        {"before a control character", QStringLiteral("_x0041\x01"), QStringLiteral("_x0041\x01")},
        {"after a pair", pair + run, pair + run},
        {"runs filling a cell", runs, runs.left(2520 * run.size() + 1)},
    };
    std::vector<QStringList> rows;
    for (const auto& c : cases)
        rows.push_back({c.text});
    const TextGrid grid(std::move(rows));
    QString error;
    int cut = 0;
    ASSERT_TRUE(ExportGridXls(grid, Path("runs.xlsx"), &error, &cut)) << error.toStdString();
    EXPECT_EQ(cut, 1);

    QString failure;
    const QJsonArray read =
        RunPython(QString::fromUtf8(ReadXlsxDecoded), {Path("runs.xlsx")}, failure).array();
    ASSERT_EQ(read.size(), std::size(cases)) << failure.toStdString();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const QString text = read[qsizetype(i)].toString();
        EXPECT_TRUE(text == cases[i].read)
            << cases[i].what << ": read \"" << text.left(40).toStdString() << "\" (" << text.size()
            << " units)";
    }
}

TEST_F(ExportXlsTest, WriterSplitsLongAndWideStringsAcrossRecords) {
    // Texts that cross the 8224-byte record limit: Latin-1, UTF-16 (two bytes
    // a character, split only between characters), one much longer than a
    // record, the longest a cell holds, and a text cut to that length.
    XlsWriter workbook(3);
    const QString wide = QString(9000, QChar(0x03A9));
    const QStringList texts = {
        QString(8200, QLatin1Char('a')),
        wide,
        QStringLiteral("äöü °C ") + QString(5000, QChar(0x4E2D)),
        QString(XlsWriter::MaxTextLength, QLatin1Char('z')),
        QString(),
    };
    for (int i = 0; i < texts.size(); ++i)
        ASSERT_TRUE(workbook.SetText(0, i, 0, texts[i]));
    ASSERT_TRUE(workbook.SetText(0, 0, 1, QString(XlsWriter::MaxTextLength + 5, QLatin1Char('y'))));
    // A cell set twice keeps the last value; cells set out of order are sorted.
    ASSERT_TRUE(workbook.SetNumber(2, 7, 3, 1.0));
    ASSERT_TRUE(workbook.SetNumber(2, 1, 255, -2.5));
    ASSERT_TRUE(workbook.SetText(2, 7, 3, QStringLiteral("last")));
    EXPECT_FALSE(workbook.SetNumber(0, XlsWriter::MaxRows, 0, 1.0));
    EXPECT_FALSE(workbook.SetNumber(0, 0, XlsWriter::MaxColumns, 1.0));
    EXPECT_FALSE(workbook.SetNumber(3, 0, 0, 1.0));
    ASSERT_TRUE(workbook.Save(Path("strings.xls")));

    const QJsonArray sheets = Read(ReadXls, Path("strings.xls"))[u"sheets"].toArray();
    ASSERT_EQ(sheets.size(), 3);
    const QJsonArray first = sheets[0].toObject()[u"cells"].toArray();
    ASSERT_EQ(first.size(), texts.size());
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(first[i].toArray()[0].toArray()[1].toString(), texts[i]) << "row " << i;
    EXPECT_EQ(first[0].toArray()[1].toArray()[1].toString(),
              QString(XlsWriter::MaxTextLength, QLatin1Char('y')));
    const QJsonArray third = sheets[2].toObject()[u"cells"].toArray();
    ASSERT_EQ(third.size(), 8);
    EXPECT_EQ(third[1].toArray()[255].toArray()[1].toDouble(), -2.5);
    EXPECT_EQ(third[7].toArray()[3].toArray()[1].toString(), u"last");
}

// Readers decode each record's part of a string on its own: the shared
// string table is split between whole characters, so no part begins or ends
// with half a surrogate pair, whatever the offset the records fall on.
TEST_F(ExportXlsTest, EmojiTextsAreNeverSplitBetweenRecords) {
    const QString smile = QString::fromUcs4(U"\U0001F600");
    const QString heat = QString::fromUcs4(U"\U0001F525");
    // 3,000 rows whose texts hold pairs at every offset: the record limits
    // fall on a pair's second half at least once.
    std::vector<QStringList> rows;
    rows.push_back({QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Pressure"),
                    QStringLiteral("Flow")});
    for (int i = 0; i < 3000; ++i) {
        const QString note =
            QString(i % 7, u'x') + smile.repeated(1 + i % 5) + QString::number(i) + heat;
        rows.push_back({note, heat.repeated(1 + i % 3) + QString::number(i),
                        QStringLiteral("%1,5").arg(i), QString::number(i)});
    }
    // A string that starts with a pair right where a record runs out: with
    // its header and first character kept together.
    rows.push_back({smile.repeated(5000), QString(4111, u'a') + smile.repeated(3000), "", ""});
    const TextGrid grid(std::move(rows));
    CheckWorkbook(grid, QStringLiteral("emoji.xls"), false);
}

TEST_F(ExportXlsTest, LargeWorkbookNeedsDifatSectors) {
    // Unique 40-character texts in every cell: over 7.1 MB of stream, more
    // than the 109 FAT sectors the header can list.
    XlsWriter workbook(3);
    for (int r = 0; r < 50002; ++r)
        for (int c = 0; c < 4; ++c)
            workbook.SetText(0, r, c,
                             QStringLiteral("%1").arg(r * 4 + c, 40, 10, QLatin1Char('0')));
    const QByteArray bytes = workbook.FileBytes();
    ASSERT_GT(bytes.size(), 109 * 128 * 512);
    // The header counts the DIFAT sectors at offset 72.
    EXPECT_GT(static_cast<uint8_t>(bytes[72]), 0);
    ASSERT_TRUE(workbook.Save(Path("large.xls")));

    const char* const script = R"(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
s = book.sheet_by_index(0)
bad = [(r, c) for r in range(s.nrows) for c in range(4)
       if s.cell_value(r, c) != "%040d" % (r * 4 + c)]
json.dump({"rows": s.nrows, "bad": bad[:5]}, sys.stdout)
)";
    QString failure;
    const QJsonObject read =
        RunPython(QString::fromUtf8(script), {Path("large.xls")}, failure).object();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(read[u"rows"].toInt(), 50002);
    EXPECT_TRUE(read[u"bad"].toArray().isEmpty());
}

TEST(CompoundFileTest, SmallStreamIsPaddedOutOfTheMiniStream) {
    const QByteArray file = CompoundFile(QByteArray("abc"));
    // Header, eight stream sectors (4096 bytes), directory, FAT.
    EXPECT_EQ(file.size(), 512 + 4096 + 512 + 512);
    EXPECT_EQ(file.left(8), QByteArray::fromHex("D0CF11E0A1B11AE1"));
    EXPECT_EQ(file.mid(512, 4), QByteArray("abc\0", 4));
}

} // namespace
