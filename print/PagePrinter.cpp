/*
 * Prints memo lines through a PageDevice: PrintLinesOnPages takes the device's metrics, lays out
 * and places the lines, keeps the chosen page range, begins the document, steps the device one
 * page at a time, draws each line and ends the document. PrinterPageDevice does this on a QPrinter
 * through a PrintDocument and a QPainter kept in its State. BeginDocument must come before
 * DrawText, since it sets the font, the ascent and the column width that drawing uses.
 * PrintOutFont picks a fixed-pitch font for these columns.
 */
#include "print/PagePrinter.h"

#include "platform/PrintDocument.h"
#include "print/PrintLines.h"

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <exception>

bool PrintLinesOnPages(PageDevice& device, const QStringList& lines, const PrintMargins& margins,
                       const std::function<void()>& reportFailure) {
    bool begun = false;
    bool printed = false;
    try {
        const PrinterMetrics metrics = device.Metrics();
        const MemoPageLayout layout = LayoutMemoPage(metrics, margins);
        int pageCount = 1;
        const QList<PlacedLine> placed =
            PlaceMemoLines(lines, layout, metrics.printableHeight, pageCount);

        // The pages to print, from 0.
        int first = 0;
        int last = pageCount - 1;
        // With 5 pages, from 2 and to 0 print pages 1 to 4 (from 0); from 7 and to 9 give first 6
        // and last 4, which returns true with nothing printed and no failure reported.
        if (const auto [from, to] = device.ChosenPages(); from > 0 || to > 0) {
            first = std::max(from, 1) - 1;
            last = std::min(to > 0 ? to : pageCount, pageCount) - 1;
        }
        if (first > last)
            return true;

        // begun records that EndDocument is owed; a failed begin returns before it.
        begun = device.BeginDocument(layout.fontSize);
        if (!begun) {
            reportFailure();
            return false;
        }
        // The device's first page is the first chosen page; each step in the loop below is one
        // NewPage, so pages left empty by consecutive form feeds are still printed.
        int page = first;
        bool pagesTaken = true;
        for (const PlacedLine& line : placed) {
            if (line.page < first)
                continue;
            if (line.page > last)
                break;
            while (page < line.page && pagesTaken) {
                pagesTaken = device.NewPage();
                ++page;
            }
            if (!pagesTaken)
                break;
            device.DrawText(layout.left, line.y, lines[line.line]);
        }
        // Pages that end the print-out without a line (page breaks at its
        // end) are printed as empty pages.
        while (page < last && pagesTaken) {
            pagesTaken = device.NewPage();
            ++page;
        }
        printed = pagesTaken;
    } catch (const std::exception&) {
        printed = false;
    }
    if (!printed)
        reportFailure();
    // printed is true here only if reportFailure was not called above, so a failure is reported
    // once.
    if (begun && !device.EndDocument(printed) && printed) {
        reportFailure();
        printed = false;
    }
    return printed;
}

namespace {

// Text print-outs are always portrait, whatever the set-up dialog chose.
QPrinter& InPortrait(QPrinter& printer) {
    printer.setPageOrientation(QPageLayout::Portrait);
    return printer;
}

} // namespace

struct PrinterPageDevice::State {
    State(QPrinter& printer, const QFont& font, const QColor& colour)
        : document(InPortrait(printer)), font(font), colour(colour) {}

    platform::PrintDocument document;
    QFont font;
    QColor colour;
    QPainter painter; // ended before the document goes
    int ascent = 0;
    qreal charWidth = 0;
};

PrinterPageDevice::PrinterPageDevice(QPrinter& printer, const QFont& font, const QColor& colour)
    : state(new State(printer, font, colour)) {}

PrinterPageDevice::~PrinterPageDevice() {
    delete state;
}

PrinterMetrics PrinterPageDevice::Metrics() {
    const QPagedPaintDevice& device = state->document.Device();
    // In high-resolution mode the logical resolution is the printer's own,
    // and width and height are the printable area in device pixels.
    return {device.logicalDpiX(), device.logicalDpiY(), device.width(), device.height()};
}

QPair<int, int> PrinterPageDevice::ChosenPages() {
    const QPrinter& printer = state->document.Printer();
    // Any range but a page range, such as all pages, gives {0, 0}, which PrintLinesOnPages takes
    // as every page.
    if (printer.printRange() != QPrinter::PageRange)
        return {0, 0};
    return {printer.fromPage(), printer.toPage()};
}

bool PrinterPageDevice::BeginDocument(int pointSize) {
    if (!state->document.Begin(state->painter))
        return false;
    state->font.setPointSize(pointSize);
    state->painter.setFont(state->font);
    state->painter.setPen(state->colour);
    state->painter.setLayoutDirection(Qt::LeftToRight);
    // The placed y is a line's top edge while drawText takes a baseline, so DrawText adds this
    // ascent; both metrics use the printer device, so they are in the layout's device pixels.
    state->ascent = QFontMetrics(state->font, &state->document.Device()).ascent();
    // The advance of 'M' is the width of one column of the fixed-pitch font.
    state->charWidth =
        QFontMetricsF(state->font, &state->document.Device()).horizontalAdvance(QLatin1Char('M'));
    return true;
}

bool PrinterPageDevice::NewPage() {
    return state->document.Device().newPage();
}

void PrinterPageDevice::DrawText(int x, int y, const QString& text) {
    DrawPrintLine(state->painter, x, y + state->ascent, state->charWidth, text);
}

bool PrinterPageDevice::EndDocument(bool whole) {
    return state->document.End(state->painter, whole);
}

QString PrinterPageDevice::ErrorString() const {
    return state->document.ErrorString();
}

void DrawPrintLine(QPainter& painter, qreal x, qreal y, qreal charWidth, const QString& line) {
    // Each piece starts at its column times charWidth, so text lines up in columns whatever
    // advance the font gives its glyphs.
    for (const LinePiece& piece : LeftToRightPieces(line))
        painter.drawText(QPointF(x + static_cast<qreal>(piece.column) * charWidth, y), piece.text);
}

QFont PrintOutFont(int pixelSize) {
    QString family = QStringLiteral("Courier");
    if (!QFontDatabase::hasFamily(family)) {
        family = QStringLiteral("DejaVu Sans Mono");
        if (!QFontDatabase::hasFamily(family))
            family = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    }
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(true);
    font.setFixedPitch(true);
    font.setStyleHint(QFont::TypeWriter);
    // Kerning and shaping are turned off so that the glyphs keep the fixed advance the column
    // width is measured with.
    font.setKerning(false);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}
