/*
 * Builds the fixed-width lines of a print-out and splits a line into the pieces it is drawn in.
 * PrintOut's operations append padded texts to the caller's line under construction and move
 * finished lines into the caller's list, clearing the line each time; PageBreak adds the form-feed
 * line and an empty one. LeftToRightPieces checks with HasRightToLeft first and only scans a line
 * with a right-to-left character for its column boundaries.
 */
#include "print/PrintLines.h"

namespace {

// Never cuts: "Valve" at width 20 gets 15 blanks, a 25-character text stays 25 long.
QString PadRight(const QString& text, int width) {
    return text.size() >= width ? text : text + QString(width - text.size(), u' ');
}

} // namespace

QString PadLeft(const QString& text) {
    if (text.size() >= PrintFieldWidth)
        return text;
    return QString(PrintFieldWidth - text.size(), u' ') + text;
}

void PrintOut::AddLine(const QString& text) {
    lines.append(text);
    line.clear();
}

void PrintOut::NewLine() {
    lines.append(line);
    line.clear();
}

void PrintOut::Label(const QString& text) {
    // E.g. "Branch" becomes 20 characters plus " : ", so the next field starts at column 23.
    line += PadRight(text, PrintLabelWidth);
    line += QStringLiteral(" : ");
}

void PrintOut::Field(const QString& text) {
    line += PadRight(text, PrintFieldWidth);
}

void PrintOut::RightField(const QString& text) {
    line += PadLeft(text);
}

void PrintOut::PageBreak() {
    lines.append(QString(FormFeed));
    lines.append(QString());
    line.clear();
}

namespace {

// Strong right-to-left letters, Arabic letters and numbers, and the right-to-left embedding,
// override and isolate controls count.
bool HasRightToLeft(const QString& line) {
    for (const QChar c : line) {
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirAN:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirRLI:
            return true;
        default:
            break;
        }
    }
    return false;
}

} // namespace

QList<LinePiece> LeftToRightPieces(const QString& line) {
    if (!HasRightToLeft(line))
        return {{0, line}};
    QList<LinePiece> pieces;
    // -1 while no piece is open.
    qsizetype start = -1; // of the piece being gathered
    auto finish = [&](qsizetype end) {
        if (start >= 0)
            pieces.append({start, line.mid(start, end - start)});
        start = -1;
    };
    const qsizetype size = line.size();
    for (qsizetype i = 0; i < size;) {
        const QChar c = line[i];
        if (c == u' ') {
            qsizetype end = i;
            while (end < size && line[end] == u' ')
                ++end;
            // A single blank stays within its piece.
            if (end - i >= 2 || end == size)
                finish(i);
            i = end;
            continue;
        }
        // For a label padded to 20, the colon is at column 21 between blanks; finish(i - 1) closes
        // a full 20-character label before the blank at column 20.
        if (c == u':' && i > 0 && line[i - 1] == u' ' && (i + 1 == size || line[i + 1] == u' ')) {
            // The colon after a label is a piece of its own.
            finish(i - 1);
            pieces.append({i, QStringLiteral(":")});
            ++i;
            continue;
        }
        if (start < 0)
            start = i;
        ++i;
    }
    // Closes a piece still open at the end of the line.
    finish(size);
    return pieces;
}
