#include "records/XlsxCheck.h"

#include "records/ZipArchive.h"

#include <QByteArrayMatcher>

namespace {

// The name of the first element of an XML document, or empty when there is
// none: the declaration, comments and other markup before it are skipped.
QByteArrayView RootName(QByteArrayView xml) {
    for (qsizetype at = xml.indexOf('<'); at >= 0 && at + 1 < xml.size();
         at = xml.indexOf('<', at + 1)) {
        const char first = xml[at + 1];
        if (first == '?' || first == '!' || first == '/')
            continue;
        qsizetype end = at + 1;
        while (end < xml.size() && !QByteArrayView(" \t\r\n/>").contains(xml[end]))
            ++end;
        return xml.sliced(at + 1, end - at - 1);
    }
    return {};
}

// True when `xml` ends, but for white space, with the end tag of the element
// it starts with: its last write reached the file.
bool EndsWithRootEndTag(QByteArrayView xml) {
    const QByteArrayView root = RootName(xml);
    if (root.isEmpty())
        return false;
    return xml.trimmed().endsWith("</" + root.toByteArray() + ">");
}

qint64 Occurrences(const QByteArray& text, const QByteArrayMatcher& pattern) {
    qint64 count = 0;
    for (qsizetype at = pattern.indexIn(text); at >= 0;
         at = pattern.indexIn(text, at + pattern.pattern().size()))
        ++count;
    return count;
}

// The number in the attribute `name="..."` of the element that starts at
// `element`, or -1.
qint64 AttributeNumber(const QByteArray& xml, qsizetype element, QByteArrayView name) {
    if (element < 0)
        return -1;
    const qsizetype close = xml.indexOf('>', element);
    const QByteArray key = " " + name.toByteArray() + "=\"";
    const qsizetype at = xml.indexOf(key, element);
    if (close < 0 || at < 0 || at > close)
        return -1;
    const qsizetype start = at + key.size();
    const qsizetype end = xml.indexOf('"', start);
    bool ok = false;
    const qint64 value = end < 0 ? -1 : xml.mid(start, end - start).toLongLong(&ok);
    return ok ? value : -1;
}

} // namespace

bool XlsxIsWhole(QByteArrayView workbook, XlsxCells expected, QString* why, qint64* cutSize) {
    QString what;
    qint64 size = 0;
    const auto cut = [&](const QString& name, const QString& how, qint64 partSize) {
        what = name + QStringLiteral(": ") + how;
        size = partSize;
        return false;
    };
    // The library starts every cell with "<c ", marks a text cell with
    // ' t="s"' and starts every shared string with "<si>"; the texts are
    // escaped, so none of these occurs inside one.
    static const QByteArrayMatcher cell("<c ");
    static const QByteArrayMatcher text(" t=\"s\"");
    static const QByteArrayMatcher sharedString("<si>");
    XlsxCells found;
    bool sawSharedStrings = false;
    const auto check = [&](const QString& name, const QByteArray& contents) {
        if (!EndsWithRootEndTag(contents))
            return cut(name, QStringLiteral("its last element is not closed"), contents.size());
        if (name.startsWith(QLatin1StringView("xl/worksheets/sheet"))) {
            found.cells += Occurrences(contents, cell);
            found.texts += Occurrences(contents, text);
        } else if (name == QLatin1StringView("xl/sharedStrings.xml")) {
            sawSharedStrings = true;
            const qint64 announced =
                AttributeNumber(contents, contents.indexOf("<sst"), "uniqueCount");
            const qint64 strings = Occurrences(contents, sharedString);
            if (strings != announced)
                return cut(name,
                           QStringLiteral("holds %1 of its %2 strings").arg(strings).arg(announced),
                           contents.size());
        }
        return true;
    };
    QString archiveError;
    if (!ReadZipArchive(workbook, check, &archiveError)) {
        if (what.isEmpty()) {
            what = archiveError;
            size = workbook.size();
        }
    } else if (found.cells != expected.cells || found.texts != expected.texts) {
        cut(QStringLiteral("the worksheets"),
            QStringLiteral("hold %1 of %2 cells, %3 of %4 texts")
                .arg(found.cells)
                .arg(expected.cells)
                .arg(found.texts)
                .arg(expected.texts),
            0);
    } else if (expected.texts > 0 && !sawSharedStrings) {
        cut(QStringLiteral("the shared strings"), QStringLiteral("missing"), 0);
    } else {
        return true;
    }
    if (why)
        *why = what;
    if (cutSize)
        *cutSize = size;
    return false;
}
