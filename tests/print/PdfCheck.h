#pragma once
// Reads printed PDF files back with poppler-utils: the page count and size
// (pdfinfo), the text of each page as laid out (pdftotext -layout) and the
// fonts embedded (pdffonts).
#include <QString>
#include <QStringList>

struct PdfInfo {
    int pages = 0;
    double width = 0; // points
    double height = 0;
};

PdfInfo ReadPdfInfo(const QString& path);
// The lines of each page with text, without the empty lines at the ends.
QList<QStringList> ReadPdfPages(const QString& path);
// The font names.
QStringList ReadPdfFonts(const QString& path);

// A word as pdftotext -bbox finds it on the first page: its text and the
// left, top and right edges of its box, in points.
struct PdfWord {
    QString text;
    double left = 0;
    double top = 0;
    double right = 0;
};
QList<PdfWord> ReadPdfWords(const QString& path);
