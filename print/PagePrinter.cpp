#include "print/PagePrinter.h"

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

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

        begun = device.BeginDocument(layout.fontSize);
        if (!begun) {
            reportFailure();
            return false;
        }
        int page = 0;
        bool pagesTaken = true;
        for (const PlacedLine& line : placed) {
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
        while (page < pageCount - 1 && pagesTaken) {
            pagesTaken = device.NewPage();
            ++page;
        }
        printed = pagesTaken;
    } catch (const std::exception&) {
        printed = false;
    }
    if (!printed)
        reportFailure();
    if (begun && !device.EndDocument() && printed) {
        reportFailure();
        printed = false;
    }
    return printed;
}

struct PrinterPageDevice::State {
    QPrinter& printer;
    QFont font;
    QColor colour;
    QPainter painter;
    int ascent = 0;
};

PrinterPageDevice::PrinterPageDevice(QPrinter& printer, const QFont& font, const QColor& colour)
    : state(new State{printer, font, colour, {}, 0}) {
    // Text print-outs are always portrait, whatever the set-up dialog chose.
    printer.setPageOrientation(QPageLayout::Portrait);
}

PrinterPageDevice::~PrinterPageDevice() {
    delete state;
}

PrinterMetrics PrinterPageDevice::Metrics() {
    QPrinter& printer = state->printer;
    // In high-resolution mode the logical resolution is the printer's own,
    // and width and height are the printable area in device pixels.
    return {printer.logicalDpiX(), printer.logicalDpiY(), printer.width(), printer.height()};
}

bool PrinterPageDevice::BeginDocument(int pointSize) {
    if (!state->painter.begin(&state->printer))
        return false;
    state->font.setPointSize(pointSize);
    state->painter.setFont(state->font);
    state->painter.setPen(state->colour);
    state->ascent = QFontMetrics(state->font, &state->printer).ascent();
    return true;
}

bool PrinterPageDevice::NewPage() {
    return state->printer.newPage();
}

void PrinterPageDevice::DrawText(int x, int y, const QString& text) {
    state->painter.drawText(QPoint(x, y + state->ascent), text);
}

bool PrinterPageDevice::EndDocument() {
    return state->painter.end();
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
    font.setKerning(false);
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}
