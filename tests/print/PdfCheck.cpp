/*
 * Runs poppler-utils programs on a PDF path and turns their standard output into plain values:
 * page count and size, the text lines of each page, font names, and the word boxes of the first
 * page. Every reader goes through Run, so a tool that is missing, times out or exits non-zero
 * yields empty text, and the readers then return zero pages, zero size or empty lists rather than
 * an error.
 */
#include "tests/print/PdfCheck.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

QString Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // The 30000 is milliseconds; a process that never starts also makes waitForFinished false, so
    // every failure ends in an empty string.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

PdfInfo ReadPdfInfo(const QString& path) {
    PdfInfo info;
    const QString text = Run(QStringLiteral("pdfinfo"), {path});
    // Without a match, pages, width and height stay 0.
    const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(text);
    if (pages.hasMatch())
        info.pages = pages.captured(1).toInt();
    const auto size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts")).match(text);
    if (size.hasMatch()) {
        info.width = size.captured(1).toDouble();
        info.height = size.captured(2).toDouble();
    }
    return info;
}

QList<QStringList> ReadPdfPages(const QString& path) {
    const QString text =
        Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    QList<QStringList> pages;
    QStringList pageTexts = text.split(u'\f');
    if (!pageTexts.isEmpty() && pageTexts.constLast().trimmed().isEmpty())
        pageTexts.removeLast(); // after the last page's form feed
    // Only blank lines at the top and bottom of a page are dropped; blank lines inside it stay,
    // and a page without text still adds an empty list, so the page count is kept.
    for (const QString& page : pageTexts) {
        QStringList lines = page.split(u'\n');
        while (!lines.isEmpty() && lines.constFirst().trimmed().isEmpty())
            lines.removeFirst();
        while (!lines.isEmpty() && lines.constLast().trimmed().isEmpty())
            lines.removeLast();
        pages.append(lines);
    }
    return pages;
}

QStringList ReadPdfFonts(const QString& path) {
    // Empty output gives no lines at all, so the loop below adds nothing.
    const QStringList lines =
        Run(QStringLiteral("pdffonts"), {path}).split(u'\n', Qt::SkipEmptyParts);
    QStringList fonts;
    // Two heading lines, then one font per line, its name first.
    for (qsizetype i = 2; i < lines.size(); ++i)
        fonts << lines[i].section(u' ', 0, 0);
    return fonts;
}

QList<PdfWord> ReadPdfWords(const QString& path) {
    const QString html =
        Run(QStringLiteral("pdftotext"),
            {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
             QStringLiteral("-l"), QStringLiteral("1"), path, QStringLiteral("-")});
    // The pattern skips yMax and any other attributes; the word text is taken as it stands in the
    // output, with entities not decoded.
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\"[^>]*>"
                       "([^<]*)</word>"));
    QList<PdfWord> words;
    for (const QRegularExpressionMatch& m : word.globalMatch(html))
        words.append({m.captured(4), m.captured(1).toDouble(), m.captured(2).toDouble(),
                      m.captured(3).toDouble()});
    return words;
}
