// The print line operations: widths, alignment, nothing cut, and what each
// operation does with the line under construction.
#include "print/PrintLines.h"

#include <gtest/gtest.h>

namespace {

struct WidthCase {
    const char* text;
    const char* label;      // the text as a label
    const char* field;      // as a field
    const char* rightField; // as a right field (PadLeft)
};

// The widths: label 20 then " : ", fields 18; a text of the width or more
// stays whole and gets no blank.
const WidthCase widthCases[] = {
    {"", "                     : ", "                  ", "                  "},
    {"Valve", "Valve                : ", "Valve             ", "             Valve"},
    {"Seventeen chars..", "Seventeen chars..    : ", "Seventeen chars.. ", " Seventeen chars.."},
    {"Eighteen chars....", "Eighteen chars....   : ", "Eighteen chars....", "Eighteen chars...."},
    {"Twenty characters...", "Twenty characters... : ", "Twenty characters...",
     "Twenty characters..."},
    {"A label of twenty-four..", "A label of twenty-four.. : ", "A label of twenty-four..",
     "A label of twenty-four.."},
};

TEST(PrintLinesTest, PiecesAreFilledToTheirWidthAndNeverCut) {
    for (const WidthCase& c : widthCases) {
        const QString text = QString::fromLatin1(c.text);
        SCOPED_TRACE(c.text);
        QString line;
        QStringList lines;
        PrintOut out(line, lines);

        out.Label(text);
        EXPECT_EQ(line, QString::fromLatin1(c.label));
        line.clear();
        out.Field(text);
        EXPECT_EQ(line, QString::fromLatin1(c.field));
        line.clear();
        out.RightField(text);
        EXPECT_EQ(line, QString::fromLatin1(c.rightField));
        EXPECT_EQ(PadLeft(text), QString::fromLatin1(c.rightField));
        EXPECT_TRUE(lines.isEmpty());
    }
}

TEST(PrintLinesTest, LongPiecesMoveTheFollowingColumnsRight) {
    QString line;
    QStringList lines;
    PrintOut out(line, lines);
    out.Label(QStringLiteral("Twenty-two characters."));
    out.Field(QStringLiteral("a field of nineteen"));
    out.Field(QStringLiteral("x"));
    out.NewLine();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0],
              QStringLiteral("Twenty-two characters. : a field of nineteenx                 "));
    EXPECT_EQ(lines[0].indexOf(u'x', 30), 2 + 20 + 3 + 19);
}

TEST(PrintLinesTest, OperationsAddLinesAtTheEndAndEmptyTheLine) {
    QString line;
    QStringList lines{QStringLiteral("kept")};
    PrintOut out(line, lines);

    out.Field(QStringLiteral("dropped"));
    out.AddLine(QStringLiteral(" "));
    EXPECT_TRUE(line.isEmpty());

    out.Label(QStringLiteral("Page"));
    out.RightField(QStringLiteral("2"));
    out.NewLine();
    EXPECT_TRUE(line.isEmpty());

    out.Field(QStringLiteral("dropped too"));
    out.PageBreak();
    EXPECT_TRUE(line.isEmpty());

    out.NewLine(); // an empty line under construction is a line too

    const QStringList expected{QStringLiteral("kept"),
                               QStringLiteral(" "),
                               QStringLiteral("Page                 :                  2"),
                               QStringLiteral("\f"),
                               QString(),
                               QString()};
    EXPECT_EQ(lines, expected);
}

// The pieces a line is drawn in: each label, colon and field of a line with
// right-to-left text at its own column; any other line whole.
TEST(PrintLinesTest, LinesWithRightToLeftTextAreDrawnColumnByColumn) {
    const QString pressure = QStringLiteral("\u05DC\u05D7\u05E5");                     // Hebrew
    const QString date = QStringLiteral("\u0627\u0644\u062A\u0627\u0631\u064A\u062E"); // Arabic
    QString line;
    QStringList lines;
    PrintOut out(line, lines);
    out.Label(pressure + u' ' + pressure);
    out.Field(QStringLiteral("12.0 kPa  "));
    out.Label(QString(20, u'x') + pressure);
    out.Field(QStringLiteral("13.0 kPa"));
    out.NewLine();
    out.RightField(date);
    out.RightField(QStringLiteral("Time"));
    out.NewLine();
    out.AddLine(QStringLiteral("Project              : Boiler room"));

    const auto pieces = [](const QString& text) {
        QStringList shown;
        for (const LinePiece& piece : LeftToRightPieces(text))
            shown << QString::number(piece.column) + u'|' + piece.text;
        return shown;
    };
    EXPECT_EQ(pieces(lines[0]),
              (QStringList{"0|" + pressure + u' ' + pressure, "21|:", "23|12.0 kPa",
                           "41|" + QString(20, u'x') + pressure, "65|:", "67|13.0 kPa"}));
    EXPECT_EQ(pieces(lines[1]), (QStringList{"11|" + date, "32|Time"}));
    // Without right-to-left text, the line is drawn whole, as it is.
    EXPECT_EQ(pieces(lines[2]), (QStringList{"0|Project              : Boiler room"}));
    EXPECT_EQ(pieces(QString()), (QStringList{"0|"}));
}

} // namespace
