// Printing memo lines on a page device: the calls in their order, and the
// failures of the print system, each reported once, with the document ended
// only when it was begun.
#include "print/PagePrinter.h"

#include <gtest/gtest.h>

namespace {

// A page device that records its calls and refuses the ones a test names.
class RecordingDevice : public PageDevice {
public:
    PrinterMetrics metrics{600, 600, 4760, 6814};
    bool refuseBegin = false;
    int refusePage = 0; // refuse the n-th new page (from 1); 0 refuses none
    bool refuseEnd = false;
    QPair<int, int> chosen{0, 0};
    QStringList calls;

    PrinterMetrics Metrics() override { return metrics; }
    QPair<int, int> ChosenPages() override { return chosen; }
    bool BeginDocument(int pointSize) override {
        calls << QStringLiteral("begin %1").arg(pointSize);
        return !refuseBegin;
    }
    bool NewPage() override {
        calls << QStringLiteral("page");
        return ++pages != refusePage;
    }
    void DrawText(int x, int y, const QString& text) override {
        calls << QStringLiteral("%1,%2 %3").arg(x).arg(y).arg(text);
    }
    bool EndDocument(bool whole) override {
        calls << (whole ? QStringLiteral("end") : QStringLiteral("end cut"));
        return !refuseEnd;
    }

private:
    int pages = 0;
};

struct PrintRun {
    bool printed = false;
    int reports = 0;
};

PrintRun Print(RecordingDevice& device, const QStringList& lines, PrintMargins margins = {}) {
    PrintRun run;
    run.printed = PrintLinesOnPages(device, lines, margins, [&run] { ++run.reports; });
    return run;
}

TEST(PagePrinterTest, LinesAreDrawnPageByPage) {
    RecordingDevice device;
    const PrintRun run = Print(device, {" ", "Project", "\f", "", "Branch", "\f"});
    EXPECT_TRUE(run.printed);
    EXPECT_EQ(run.reports, 0);
    EXPECT_EQ(device.calls, (QStringList{"begin 8", "295,590  ", "295,665 Project", "page",
                                         "295,590 ", "295,665 Branch", "page", "end"}));
}

TEST(PagePrinterTest, AnEmptyMemoPrintsOneEmptyPage) {
    RecordingDevice device;
    const PrintRun run = Print(device, {});
    EXPECT_TRUE(run.printed);
    EXPECT_EQ(device.calls, (QStringList{"begin 8", "end"}));
}

TEST(PagePrinterTest, FailuresAreReportedOnceAndOnlyABegunDocumentIsEnded) {
    const QStringList lines{"one", "\f", "", "two", "\f", "", "three"};
    {
        SCOPED_TRACE("no document begun");
        RecordingDevice device;
        device.refuseBegin = true;
        const PrintRun run = Print(device, lines);
        EXPECT_FALSE(run.printed);
        EXPECT_EQ(run.reports, 1);
        EXPECT_EQ(device.calls, QStringList{"begin 8"});
    }
    {
        SCOPED_TRACE("second page refused");
        RecordingDevice device;
        device.refusePage = 2;
        const PrintRun run = Print(device, lines);
        EXPECT_FALSE(run.printed);
        EXPECT_EQ(run.reports, 1);
        // The document is ended as cut short: a printer still prints the
        // pages drawn before the failure, a file is kept as it was.
        EXPECT_EQ(device.calls, (QStringList{"begin 8", "295,590 one", "page", "295,590 ",
                                             "295,665 two", "page", "end cut"}));
    }
    {
        SCOPED_TRACE("end refused");
        RecordingDevice device;
        device.refuseEnd = true;
        const PrintRun run = Print(device, lines);
        EXPECT_FALSE(run.printed);
        EXPECT_EQ(run.reports, 1);
        EXPECT_EQ(device.calls.constLast(), QStringLiteral("end"));
    }
    {
        SCOPED_TRACE("page and end refused");
        RecordingDevice device;
        device.refusePage = 1;
        device.refuseEnd = true;
        EXPECT_EQ(Print(device, lines).reports, 1);
    }
}

TEST(PagePrinterTest, OnlyThePagesChosenArePrinted) {
    const QStringList lines{"one", "\f", "", "two", "\f", "", "three"};
    const struct {
        QPair<int, int> chosen;
        QStringList calls;
    } cases[] = {
        {{0, 0},
         {"begin 8", "295,590 one", "page", "295,590 ", "295,665 two", "page", "295,590 ",
          "295,665 three", "end"}},
        {{2, 2}, {"begin 8", "295,590 ", "295,665 two", "end"}},
        {{2, 3},
         {"begin 8", "295,590 ", "295,665 two", "page", "295,590 ", "295,665 three", "end"}},
        {{3, 9}, {"begin 8", "295,590 ", "295,665 three", "end"}},
        {{1, 1}, {"begin 8", "295,590 one", "end"}},
        // A range past the print-out holds nothing to print.
        {{4, 5}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1-%2").arg(c.chosen.first).arg(c.chosen.second).toStdString());
        RecordingDevice device;
        device.chosen = c.chosen;
        const PrintRun run = Print(device, lines);
        EXPECT_TRUE(run.printed);
        EXPECT_EQ(run.reports, 0);
        EXPECT_EQ(device.calls, c.calls);
    }
    // An empty page chosen at the end is printed empty.
    RecordingDevice device;
    device.chosen = {2, 2};
    EXPECT_TRUE(Print(device, {"one", "\f"}).printed);
    EXPECT_EQ(device.calls, (QStringList{"begin 8", "end"}));
}

} // namespace
