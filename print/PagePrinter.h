#pragma once
// Printing the lines of a text print-out on pages: one printed line per line,
// a new page at every page-break line, in portrait with a monospaced font
// sized for 75 lines between the top and bottom margins.
#include "print/PageLayout.h"

#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class QColor;
class QFont;
class QPainter;
class QPrinter;

// The printer as the page printing drives it. Each call reports whether the
// print system took it.
class PageDevice {
public:
    virtual ~PageDevice() = default;
    virtual PrinterMetrics Metrics() = 0;
    // The pages chosen to print, from 1, first and last; 0 and 0 for all.
    virtual QPair<int, int> ChosenPages() { return {0, 0}; }
    // Begins the document, with the font of `pointSize` points for the text.
    virtual bool BeginDocument(int pointSize) = 0;
    virtual bool NewPage() = 0;
    // Draws `text` with its top-left corner at x, y.
    virtual void DrawText(int x, int y, const QString& text) = 0;
    // Ends the document; `whole` is false when a failure cut its pages short.
    virtual bool EndDocument(bool whole) = 0;
};

// Prints `lines` on `device`, only the pages it has chosen where it has (a
// range that holds none of them prints nothing). A failure of the print
// system is reported once through `reportFailure`; a document that was begun is ended in every
// case, so the pages drawn before a failure still reach a printer (a file is kept as it was
// instead), and one that was not begun is not ended. Returns true when every page was printed.
bool PrintLinesOnPages(PageDevice& device, const QStringList& lines, const PrintMargins& margins,
                       const std::function<void()>& reportFailure);

// A QPrinter as a page device, through a platform::PrintDocument (a file is
// replaced only by a whole document): the printer is set to portrait, and the
// text is drawn in a copy of `font` (family and style) at the size the layout
// gives, in `colour`.
class PrinterPageDevice : public PageDevice {
public:
    PrinterPageDevice(QPrinter& printer, const QFont& font, const QColor& colour);
    ~PrinterPageDevice() override;
    PrinterPageDevice(const PrinterPageDevice&) = delete;
    PrinterPageDevice& operator=(const PrinterPageDevice&) = delete;

    PrinterMetrics Metrics() override;
    // The page range chosen in the printer set-up.
    QPair<int, int> ChosenPages() override;
    bool BeginDocument(int pointSize) override;
    bool NewPage() override;
    void DrawText(int x, int y, const QString& text) override;
    bool EndDocument(bool whole) override;
    // Why the file printed to could not be written; empty otherwise.
    QString ErrorString() const;

private:
    struct State;
    State* state;
};

// Draws a print-out line with its left edge at `x` and its baseline at `y`,
// laid out left to right whatever the script of its texts: each piece of
// LeftToRightPieces at its character column, `charWidth` a column.
void DrawPrintLine(QPainter& painter, qreal x, qreal y, qreal charWidth, const QString& line);

// The font the preview and the printed pages use: Courier where it is
// installed, else DejaVu Sans Mono, else the system's fixed-pitch font; bold.
// It is drawn without ligatures or kerning, so that every column lines up.
QFont PrintOutFont(int pixelSize);
