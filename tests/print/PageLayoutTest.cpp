// Where the memo lines go on the printed pages: the line height, font size
// and offsets from the printer and the margins, the limits on the margins,
// and the placing of lines on pages.
#include "print/PageLayout.h"

#include <gtest/gtest.h>

namespace {

// The worked example: 600 x 600 dpi, a printable height of 6814 pixels.
const PrinterMetrics Printer600{600, 600, 4760, 6814};

struct LayoutCase {
    const char* name;
    PrinterMetrics printer;
    PrintMargins margins;
    MemoPageLayout expected;
};

const LayoutCase layoutCases[] = {
    // trunc((6814 - 50 * 236.22047 / 10) / 75) = 75; trunc(75 * 27.8 /
    // 236.22047) = 8; top 25 mm = 590 px; left is half the margin: 295 px.
    {"worked example", Printer600, {25, 25, 25}, {75, 8, 590, 295}},
    // Margins of 0: from the corner, with a line height that keeps a full
    // page's 76th line on the page: trunc(6814 / 76) = 89, not 6814 / 75.
    {"margins 0", Printer600, {0, 0, 0}, {89, 10, 0, 0}},
    // A bottom margin of 3 mm has no room for the 76th line either:
    // trunc((6814 - 590) / 76) = 81 in place of 82.
    {"bottom 3 mm", Printer600, {25, 3, 25}, {81, 9, 590, 295}},
    // The vertical measures use the horizontal resolution, the font size
    // and the left offset the vertical one.
    {"300 x 600 dpi", {300, 600, 2380, 6814}, {25, 25, 25}, {82, 9, 295, 295}},
    {"600 x 300 dpi", {600, 300, 4760, 3407}, {25, 25, 25}, {29, 6, 590, 147}},
    {"top only", Printer600, {40, 0, 10}, {77, 9, 944, 118}},
    // Limited margins: a negative margin counts as 0 ...
    {"negative margins", Printer600, {-10, -300, -5}, {89, 10, 0, 0}},
    // ... top and bottom that leave no pixel per line both count as 0 ...
    {"top and bottom past the page", Printer600, {200, 100, 25}, {89, 10, 0, 295}},
    {"huge margins", Printer600, {2147483647, 2147483647, 25}, {89, 10, 0, 295}},
    {"top alone past the page", Printer600, {290, 0, 25}, {89, 10, 0, 295}},
    // ... a left offset past the printable width counts as 0 ...
    {"left past the width", Printer600, {25, 25, 404}, {75, 8, 590, 0}},
    {"left just inside", Printer600, {25, 25, 402}, {75, 8, 590, 4748}},
    // ... and the line height and font size stay at least 1.
    {"tiny page", {72, 72, 50, 40}, {0, 0, 0}, {1, 1, 0, 0}},
};

TEST(PageLayoutTest, LayoutFollowsTheArithmeticWithMarginsLimited) {
    for (const LayoutCase& c : layoutCases) {
        SCOPED_TRACE(c.name);
        const MemoPageLayout layout = LayoutMemoPage(c.printer, c.margins);
        EXPECT_EQ(layout.lineHeight, c.expected.lineHeight);
        EXPECT_EQ(layout.fontSize, c.expected.fontSize);
        EXPECT_EQ(layout.top, c.expected.top);
        EXPECT_EQ(layout.left, c.expected.left);
    }
}

// The lines as "page:y:text".
QStringList Placed(const QStringList& lines, const MemoPageLayout& layout, int height, int& pages) {
    QStringList out;
    for (const PlacedLine& p : PlaceMemoLines(lines, layout, height, pages))
        out << QStringLiteral("%1:%2:%3").arg(p.page).arg(p.y).arg(lines[p.line]);
    return out;
}

TEST(PageLayoutTest, FormFeedLinesStartPages) {
    const MemoPageLayout layout{75, 8, 590, 295};
    int pages = 0;

    EXPECT_TRUE(Placed({}, layout, 6814, pages).isEmpty());
    EXPECT_EQ(pages, 1); // an empty memo is one empty page

    // The empty line after a page break is the first line of the new page;
    // a form feed among other characters is text.
    const QStringList lines{" ", "a", "\f", "", "b", "x\fy", "\f ", "\f"};
    EXPECT_EQ(Placed(lines, layout, 6814, pages),
              (QStringList{"0:590: ", "0:665:a", "1:590:", "1:665:b", "1:740:x\fy", "1:815:\f "}));
    // A page break at the end leaves an empty last page.
    EXPECT_EQ(pages, 3);
}

TEST(PageLayoutTest, ALineBelowThePrintableAreaStartsANewPage) {
    const MemoPageLayout layout{75, 8, 590, 295};
    // Lines at 590 + k * 75; the 82nd ends at 6740, the 83rd would end at
    // 6815, past 6814.
    QStringList lines;
    for (int i = 1; i <= 100; ++i)
        lines << QString::number(i);
    int pages = 0;
    const QList<PlacedLine> placed = PlaceMemoLines(lines, layout, 6814, pages);
    ASSERT_EQ(placed.size(), 100);
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(placed[81].page, 0);
    EXPECT_EQ(placed[81].y, 590 + 81 * 75);
    EXPECT_EQ(placed[82].page, 1);
    EXPECT_EQ(placed[82].y, 590);
    EXPECT_EQ(placed[99].y, 590 + 17 * 75);

    // A full project page of 76 lines fits with the default margins.
    lines = lines.mid(0, 76) + QStringList{"\f", ""} + lines.mid(0, 76);
    EXPECT_EQ(PlaceMemoLines(lines, layout, 6814, pages).constLast().page, 1);
    EXPECT_EQ(pages, 2);

    // A line height taller than the page still prints one line per page.
    const QStringList two{"a", "b"};
    EXPECT_EQ(Placed(two, {100, 10, 0, 0}, 50, pages), (QStringList{"0:0:a", "1:0:b"}));
}

TEST(PageLayoutTest, FullPagesStayWholeForEveryMargin) {
    // Six full pages of 76 lines, as a project of 60 branches prints them.
    QStringList lines;
    for (int page = 0; page < 6; ++page) {
        if (page > 0)
            lines << QStringLiteral("\f");
        for (int i = 0; i < LinesOnFullPage; ++i)
            lines << QString::number(i);
    }
    const PrinterMetrics printers[] = {Printer600, {300, 300, 2480, 3507}, {300, 600, 2380, 6814}};
    for (const PrinterMetrics& printer : printers) {
        for (int top : {0, 1, 3, 10, 25, 100, 250}) {
            for (int bottom : {0, 1, 2, 3, 4, 10, 25, 100}) {
                SCOPED_TRACE(QStringLiteral("%1 dpi, top %2, bottom %3")
                                 .arg(printer.dpiX)
                                 .arg(top)
                                 .arg(bottom)
                                 .toStdString());
                const MemoPageLayout layout = LayoutMemoPage(printer, {top, bottom, 25});
                int pages = 0;
                const QList<PlacedLine> placed =
                    PlaceMemoLines(lines, layout, printer.printableHeight, pages);
                EXPECT_EQ(pages, 6);
                EXPECT_LE(placed.constLast().y + layout.lineHeight, printer.printableHeight);
            }
        }
    }
}

} // namespace
