#pragma once
// The print line operations: a print-out is built line by line as fixed-width
// text, its columns made by filling texts up with blanks for a monospaced
// font. Labels are filled to 20 characters and followed by " : ", fields to
// 18 characters, left- or right-aligned. Nothing is ever cut: a text of the
// width or more stays whole and the columns after it move right.
#include <QList>
#include <QString>
#include <QStringList>

constexpr int PrintLabelWidth = 20;
constexpr int PrintFieldWidth = 18;

// The line that makes the printer start a new page: a single form feed. The
// print-out adds it followed by an empty line, which is then the first,
// blank, line of the new page.
inline constexpr QChar FormFeed = u'\f';

// Blanks put in front of `text` until it has 18 characters; a text of 18 or
// more characters comes back unchanged.
QString PadLeft(const QString& text);

// The lines of a print-out as the operations build them: `line` is the line
// under construction and `lines` receives every finished line at its end.
// After each operation that adds a line, `line` is empty again.
class PrintOut {
public:
    PrintOut(QString& line, QStringList& lines) : line(line), lines(lines) {}

    // Adds `text` as a new last line; a line under construction is dropped.
    void AddLine(const QString& text);
    // Adds the line under construction.
    void NewLine();
    // Appends `text` filled with blanks to 20 characters, then " : ".
    void Label(const QString& text);
    // Appends `text` filled with blanks to 18 characters.
    void Field(const QString& text);
    // Appends PadLeft(text).
    void RightField(const QString& text);
    // Adds the page-break line (a form feed) and the empty line after it.
    void PageBreak();

private:
    QString& line;
    QStringList& lines;
};

// A piece of a print-out line that is laid out on its own: its text, and the
// character column it starts at.
struct LinePiece {
    qsizetype column = 0;
    QString text;
};

// The pieces a line is drawn in so that its columns stay left to right in
// their places whatever the script of their texts, as the columns of a table
// do. A line without right-to-left characters is one piece. Any other line is
// cut into its columns: at runs of two or more blanks and around the " : "
// after a label, so that each label, field and the colon between them keeps
// its place, and only the text within a piece is ordered by its script.
QList<LinePiece> LeftToRightPieces(const QString& line);
