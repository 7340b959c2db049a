#pragma once
// Where the lines of a text print-out go on the printer's pages: the line
// height, font size and offsets made from the printer's resolution, its
// printable area and the print margins, and the page and height of each line.
#include <QList>
#include <QStringList>

#include <cstdint>

// The print margins of the settings file, in whole millimetres. The right
// margin plays no part: text runs on to the right as far as it goes.
struct PrintMargins {
    int32_t top = 25;
    int32_t bottom = 25;
    int32_t left = 25;
};

// The printer as the page arithmetic sees it: resolutions in pixels per inch
// and the printable area in device pixels.
struct PrinterMetrics {
    int dpiX = 600;
    int dpiY = 600;
    int printableWidth = 0;
    int printableHeight = 0;
};

// The line height and font size made for 75 lines between the top and bottom
// margins, and where the text starts, in device pixels and points.
struct MemoPageLayout {
    int lineHeight = 0;
    int fontSize = 0; // points
    int top = 0;
    int left = 0;
};

// The number of lines a page's line height is made for.
constexpr int LinesPerPage = 75;
// The lines of a full page of the print-outs: the page-break line is followed
// by an empty line that is printed as the page's first line.
constexpr int LinesOnFullPage = LinesPerPage + 1;

// The layout for `margins` on `printer`:
//   cx = dpiX / 2.54 and cy = dpiY / 2.54, pixels per centimetre in single
//   precision; lineHeight = trunc((H - (top + bottom) * cx / 10) / 75);
//   fontSize = trunc(lineHeight * 27.8 / cy); top = trunc(top * cx / 10);
//   left = trunc(left * cy / 20), half the left margin.
// The vertical measures use the horizontal resolution and the font size and
// left offset the vertical one, as the print-outs always have.
//
// A full page's 76th line reaches into the bottom margin. Where the bottom
// margin is too small to hold it, the line height is lowered to
// trunc((H - top) / 76), so that every line of a full page stays on the page
// whatever the margins.
//
// Margins are limited first so that the text stays on the paper: a negative
// margin counts as 0; top and bottom margins that leave less than one pixel
// per line both count as 0; a left margin whose offset reaches the right edge
// of the printable area counts as 0. The font size is at least 1 point.
MemoPageLayout LayoutMemoPage(const PrinterMetrics& printer, PrintMargins margins);

// One line placed on a page: the index of the memo line, its page (from 0)
// and its top edge in device pixels.
struct PlacedLine {
    int line = 0;
    int page = 0;
    int y = 0;
};

// The pages of `lines`. A line that is exactly one form feed starts a new
// page and is not printed; any other line (a form feed among other characters
// included) is printed as text, one line height below the one before. A line
// whose bottom would pass the printable height starts a new page of its own,
// unless it is the first line of its page. Returns the printed lines in order
// and sets `pageCount` (at least 1: an empty print-out is one empty page).
QList<PlacedLine> PlaceMemoLines(const QStringList& lines, const MemoPageLayout& layout,
                                 int printableHeight, int& pageCount);
