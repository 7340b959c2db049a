/*
 * Turns the printer's resolution and printable area with the print margins into a line height,
 * font size and start offsets, then gives each memo line a page and a top edge. LayoutMemoPage
 * runs first; PlaceMemoLines uses only its lineHeight and top, with the printable height.
 */
#include "print/PageLayout.h"

#include "print/PrintLines.h"

#include <algorithm>
#include <cmath>

namespace {

// Truncation toward zero into the range of int.
int Truncate(double value) {
    // Clamped before the cast, which would be undefined for a value outside int; 3.9 gives 3, -3.9
    // gives -3.
    const double t = std::trunc(value);
    return static_cast<int>(std::clamp(t, -2147483648.0, 2147483647.0));
}

} // namespace

MemoPageLayout LayoutMemoPage(const PrinterMetrics& printer, PrintMargins margins) {
    // Pixels per centimetre, held in single precision.
    const float cx = static_cast<float>(printer.dpiX / 2.54);
    const float cy = static_cast<float>(printer.dpiY / 2.54);
    const double height = printer.printableHeight;

    margins.top = std::max(margins.top, 0);
    margins.bottom = std::max(margins.bottom, 0);
    margins.left = std::max(margins.left, 0);

    auto lineHeight = [&] {
        // Only cx is single precision; the rest is done in double. At 600 dpi, cx is about 236.22;
        // margins of 25 give 1181.1, and a height of 6600 gives trunc(5418.9 / 75) = 72, while
        // forFullPage is trunc((6600 - 590) / 76) = 79, so 72 is kept.
        const double vertical = (static_cast<double>(margins.top) + margins.bottom) * cx / 10.0f;
        const int forMargins = Truncate((height - vertical) / static_cast<double>(LinesPerPage));
        // The full page's lines below the top margin, the last one included.
        const double top = std::trunc(static_cast<double>(margins.top) * cx / 10.0f);
        const int forFullPage = Truncate((height - top) / static_cast<double>(LinesOnFullPage));
        return std::min(forMargins, forFullPage);
    };
    MemoPageLayout layout;
    // A lambda because it reads the margins by reference, so the second call sees them set to 0.
    layout.lineHeight = lineHeight();
    if (layout.lineHeight < 1) {
        margins.top = 0;
        margins.bottom = 0;
        layout.lineHeight = std::max(lineHeight(), 1);
    }
    // Continuing the example, trunc(72 * 27.8 / 236.22) gives 8 points, and the left offset is
    // trunc(25 * 236.22 / 20) = 295.
    layout.fontSize = std::max(Truncate(layout.lineHeight * 27.8 / cy), 1);
    layout.top = Truncate(static_cast<double>(margins.top) * cx / 10.0f);
    layout.left = Truncate(static_cast<double>(margins.left) * cy / 20.0f);
    if (layout.left >= printer.printableWidth)
        layout.left = 0;
    return layout;
}

QList<PlacedLine> PlaceMemoLines(const QStringList& lines, const MemoPageLayout& layout,
                                 int printableHeight, int& pageCount) {
    QList<PlacedLine> placed;
    placed.reserve(lines.size());
    int page = 0;
    int y = layout.top;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.size() == 1 && line[0] == FormFeed) {
            ++page;
            y = layout.top;
            continue;
        }
        // The first line of a page is never moved, so a line taller than the page is printed alone
        // instead of starting empty pages without end; qint64 keeps the sum from overflowing.
        if (y != layout.top && static_cast<qint64>(y) + layout.lineHeight > printableHeight) {
            ++page;
            y = layout.top;
        }
        placed.append({static_cast<int>(i), page, y});
        y += layout.lineHeight;
    }
    // A trailing form feed leaves its page empty but counted: {"a", "\f"} gives two pages.
    pageCount = page + 1;
    return placed;
}
