// The records window's print-outs: the table of records through the preview
// to PDF pages, and the charts printed straight to a PDF page.
#include "data/Units.h"
#include "platform/PrintDocument.h"
#include "print/Print.h"
#include "records/RecordChart.h"
#include "records/Records.h"
#include "shell/Main.h"
#include "tests/print/PdfCheck.h"
#include "tests/print/PrintCommandFixture.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

class RecordsPrintTest : public PrintCommandTest {};

TEST_F(RecordsPrintTest, SixtyOneRowsPrintOnTwoPages) {
    ShowRecord(61);
    ASSERT_EQ(RecordsF->ShownRows, 61);
    const QString pdf = UsePdfPrinter(QStringLiteral("table.pdf"));
    dialogs.ExpectPrinterSetup(true);
    bool readOnly = false;
    int caret = -1;
    dialogs.ExpectShowModal(QStringLiteral("TiskF"), [&](QDialog&) {
        readOnly = TiskF->R_Out->isReadOnly();
        caret = TiskF->R_Out->CaretLine();
        TiskF->Print->click();
    });
    RecordsF->diaPrint->click();
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(caret, 0); // the preview opens at the top
    EXPECT_TRUE(TiskF->R_Out->isVisibleTo(TiskF));
    EXPECT_EQ(RecordsF->StatusText(), QStringLiteral("Print Preview, Page 1"));
    EXPECT_EQ(RecordsF->cursor().shape(), Qt::ArrowCursor);

    EXPECT_EQ(ReadPdfInfo(pdf).pages, 2);
    const QList<QStringList> pages = ReadPdfPages(pdf);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[0].constFirst().simplified(), QStringLiteral("Records Page 1"));
    EXPECT_EQ(pages[0].constLast().simplified(), QStringLiteral("01.02.2026 10:59:00 1059 559"));
    EXPECT_EQ(pages[1].constFirst().simplified(), QStringLiteral("Records Page 2"));
    EXPECT_EQ(pages[1].constLast().simplified(), QStringLiteral("01.02.2026 10:00:00 1060 560"));
}

TEST_F(RecordsPrintTest, CancelInTheSetUpLeavesTheMemoEmptyAndPrintsNothing) {
    ShowRecord(3);
    const QString pdf = UsePdfPrinter(QStringLiteral("cancelled.pdf"));
    RecordsF->SetStatus(QStringLiteral("before"));
    dialogs.ExpectPrinterSetup(false);
    RecordsF->diaPrint->click();
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_TRUE(TiskF->R_Out->Lines().isEmpty());
    EXPECT_TRUE(TiskF->R_Out->isVisibleTo(TiskF));
    EXPECT_TRUE(TiskF->R_Out->isReadOnly());
    EXPECT_EQ(RecordsF->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(RecordsF->StatusText(), QStringLiteral("before"));
    EXPECT_FALSE(QFile::exists(pdf));

    // A chart print cancelled in its set-up prints nothing either.
    dialogs.ExpectPrinterSetup(false);
    RecordsF->diaPrintP->click();
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(RecordsPrintTest, AChartPrintsOnOnePageInTheOrientationChosenAsVectors) {
    ShowRecord(20);
    for (const bool landscape : {true, false}) {
        SCOPED_TRACE(landscape);
        const QString pdf = TempPath(landscape ? QStringLiteral("flow-landscape.pdf")
                                               : QStringLiteral("flow-portrait.pdf"));
        ExpectPdfSetUp(pdf, landscape);
        RecordsF->diaPrintF->click();
        const PdfInfo info = ReadPdfInfo(pdf);
        EXPECT_EQ(info.pages, 1);
        EXPECT_EQ(info.width > info.height, landscape);
        // Drawn as lines and text, not as a picture of the page: the only
        // images are the series' small point markers.
        QProcess images;
        images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
        ASSERT_TRUE(images.waitForFinished(30000));
        const QStringList rows = QString::fromUtf8(images.readAllStandardOutput())
                                     .split(u'\n', Qt::SkipEmptyParts)
                                     .mid(2);
        for (const QString& row : rows)
            EXPECT_LE(row.simplified().section(u' ', 3, 3).toInt(), 64) << row.toStdString();
        EXPECT_FALSE(ReadPdfFonts(pdf).isEmpty());
    }
}

TEST_F(RecordsPrintTest, AChartIsPrintedOnlyWhenThePageRangeHoldsIt) {
    ShowRecord(5);
    for (const int from : {2, 1}) {
        SCOPED_TRACE(from);
        const QString pdf = TempPath(QStringLiteral("chart%1.pdf").arg(from));
        dialogs.ExpectPrinterSetup(true, [pdf, from](QPrinter& printer) {
            SetPdfOutput(printer, pdf);
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(from, from + 1);
        });
        RecordsF->diaPrintP->click();
        EXPECT_EQ(QFile::exists(pdf), from == 1);
    }
    EXPECT_EQ(dialogs.Pending(), 0);
}

TEST_F(RecordsPrintTest, AChartPrintThatFailsIsReported) {
    ShowRecord(5);
    ExpectPdfSetUp(TempPath(QStringLiteral("no such folder/chart.pdf")));
    dialogs.ExpectShowMessage();
    RecordsF->diaPrintP->click();
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(dialogs.Calls().back().text,
              QStringLiteral("Print error\n") + QString::fromLocal8Bit(std::strerror(ENOENT)));
}

// A job the printer does not take (a queue that refuses jobs) is told once,
// for each of the print commands.
TEST_F(RecordsPrintTest, AJobThePrinterRefusesIsToldOnceByEveryPrint) {
    ShowRecord(5);
    UsePdfPrinter(QStringLiteral("refused.pdf"));
    int asked = 0;
    struct Restore {
        platform::PrintJobCheck previous;
        ~Restore() { platform::SetPrintJobCheck(std::move(previous)); }
    } restore{platform::SetPrintJobCheck([&asked](const QPrinter&) {
        ++asked;
        return false;
    })};

    dialogs.ExpectPrinterSetup(true);
    ExpectPreview(true);
    dialogs.ExpectShowMessage();
    MainF->mPrint->trigger();
    dialogs.ExpectPrinterSetup(true);
    ExpectPreview(true);
    dialogs.ExpectShowMessage();
    RecordsF->diaPrint->click();
    for (QPushButton* print : {RecordsF->diaPrintP, RecordsF->diaPrintF}) {
        ExpectPdfSetUp(TempPath(print->objectName() + QStringLiteral(".pdf")));
        dialogs.ExpectShowMessage();
        print->click();
    }

    EXPECT_EQ(asked, 4);
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_TRUE(dialogs.Failures().isEmpty()) << dialogs.Failures().join(u'\n').toStdString();
    int messages = 0;
    for (const auto& call : dialogs.Calls()) {
        if (call.kind == platform::ScriptedDialogs::Kind::ShowMessage) {
            ++messages;
            EXPECT_EQ(call.text, QStringLiteral("Print error"));
        }
    }
    EXPECT_EQ(messages, 4);
}

// In a right-to-left language the print-outs keep their columns left to
// right, as the window's table does: each heading over its own column, and
// each label before its value and unit.
TEST_F(RecordsPrintTest, PrintOutsAreLaidOutLeftToRightInARightToLeftLanguage) {
    const QString date = QStringLiteral("\u05EA\u05D0\u05E8\u05D9\u05DA");
    const QString time = QStringLiteral("\u05E9\u05E2\u05D4");
    const QString pressure = QStringLiteral("\u05DC\u05D7\u05E5");
    const QString flow = QStringLiteral("\u05D6\u05E8\u05D9\u05DE\u05D4");
    const QString description = QStringLiteral("\u05EA\u05D9\u05D0\u05D5\u05E8");
    ShowRecord(2);
    // A number after a right-to-left label is where the order went wrong.
    RecordData.CurrentRecord.description = QStringLiteral("12.0 kPa");
    UseTranslations({{QStringLiteral("Date"), date},
                     {QStringLiteral("Time"), time},
                     {QStringLiteral("Pressure"), pressure},
                     {QStringLiteral("Flow"), flow},
                     {QStringLiteral("Description"), description}});
    RecordsF->ShowRecord();
    const QString pdf = UsePdfPrinter(QStringLiteral("rtl-table.pdf"));
    dialogs.ExpectPrinterSetup(true);
    ExpectPreview(true);
    RecordsF->diaPrint->click();
    ASSERT_EQ(dialogs.Pending(), 0);

    const QList<PdfWord> words = ReadPdfWords(pdf);
    const auto find = [&words](const QString& text) {
        for (const PdfWord& w : words)
            if (w.text == text)
                return w;
        ADD_FAILURE() << "no word " << text.toStdString();
        return PdfWord{};
    };
    // The Hebrew text on the line at `top` that starts between `from` and
    // `to`, read right to left as it is written (pdftotext gives a
    // right-to-left word letter by letter, or whole). The letters come from
    // a fallback font whose widths are not those of the columns.
    const auto hebrew = [&words](double top, double from, double to) {
        QList<PdfWord> found;
        for (const PdfWord& w : words)
            if (qAbs(w.top - top) < 1 && w.left > from && w.left < to && !w.text.isEmpty() &&
                w.text[0] >= QChar(0x0590) && w.text[0] <= QChar(0x05FF))
                found.append(w);
        std::sort(found.begin(), found.end(),
                  [](const PdfWord& a, const PdfWord& b) { return a.left > b.left; });
        QString text;
        for (const PdfWord& w : found) {
            QString letters = w.text;
            std::reverse(letters.begin(), letters.end());
            text += letters;
        }
        return text;
    };
    // Each heading over its column: the columns end where the first row's
    // right-aligned texts end.
    const PdfWord unit = find(QStringLiteral("[Pa]"));
    const double columnEnds[] = {
        0, find(QStringLiteral("01.02.2026")).right + 1, find(QStringLiteral("10:00:00")).right + 1,
        find(QStringLiteral("1000")).right + 1, find(QStringLiteral("500")).right + 1};
    EXPECT_EQ(hebrew(unit.top, columnEnds[0], columnEnds[1]), date);
    EXPECT_EQ(hebrew(unit.top, columnEnds[1], columnEnds[2]), time);
    EXPECT_EQ(hebrew(unit.top, columnEnds[2], columnEnds[3]), pressure);
    EXPECT_EQ(hebrew(unit.top, columnEnds[3], columnEnds[4]), flow);
    EXPECT_GT(unit.left, columnEnds[2]);
    EXPECT_LT(unit.left, columnEnds[3]);

    // The label, then the value and its unit.
    const PdfWord number = find(QStringLiteral("12.0"));
    const PdfWord kPa = find(QStringLiteral("kPa"));
    EXPECT_EQ(hebrew(number.top, 0, number.left), description);
    EXPECT_LT(number.left, kPa.left);
    EXPECT_NEAR(number.top, kPa.top, 1);
}

// The chart prints have a printer set-up of their own: a file chosen for a
// chart is not offered to the project or table print, which would overwrite
// it, and the other way round.
TEST_F(RecordsPrintTest, TheChartPrintsKeepAPrinterSetUpOfTheirOwn) {
    ShowRecord(5);
    const QString project = UsePdfPrinter(QStringLiteral("project.pdf"));
    const QString chart = TempPath(QStringLiteral("flow-chart.pdf"));
    ExpectPdfSetUp(chart);
    RecordsF->diaPrintF->click();
    QFile chartFile(chart);
    ASSERT_TRUE(chartFile.open(QIODevice::ReadOnly));
    const QByteArray chartBytes = chartFile.readAll();
    chartFile.close();

    dialogs.ExpectPrinterSetup(true);
    ExpectPreview(true);
    MainF->mPrint->trigger();
    dialogs.ExpectPrinterSetup(true);
    ExpectPreview(true);
    RecordsF->diaPrint->click();
    dialogs.ExpectPrinterSetup(false);
    RecordsF->diaPrintP->click();
    EXPECT_EQ(dialogs.Pending(), 0);

    QStringList offered;
    for (const auto& call : dialogs.Calls())
        if (call.kind == platform::ScriptedDialogs::Kind::PrinterSetup)
            offered << call.printerFile;
    ASSERT_EQ(offered.size(), 4);
    EXPECT_NE(offered[0], project); // the chart's set-up, first shown
    EXPECT_EQ(offered.mid(1).join(u'|'), QStringList({project, project, chart}).join(u'|'));
    ASSERT_TRUE(chartFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(chartFile.readAll() == chartBytes) << "the chart's file was overwritten";
    EXPECT_EQ(ReadPdfInfo(project).pages, 1);
}

} // namespace
