#pragma once
// The table print's line operations on a plain list of lines, for the tests
// and the benchmarks: no preview, nothing printed.
#include "print/PrintLines.h"
#include "records/TablePrint.h"

#include <QString>
#include <QStringList>

class LinePrinter : public TablePrinter {
public:
    explicit LinePrinter(QStringList& lines) : out(line, lines) {}

    // The line under construction.
    QString line;

    void PrintAddLine(const QString& text) override { out.AddLine(text); }
    void PrintNewLine() override { out.NewLine(); }
    void PrintLabel(const QString& text) override { out.Label(text); }
    void PrintField(const QString& text) override { out.Field(text); }
    void PrintRightField(const QString& text) override { out.RightField(text); }
    void PrintPageBreak() override { out.PageBreak(); }
    void BeginPrintOut() override {}
    void EndPrintOut() override {}
    void PreviewAndPrint() override {}

private:
    PrintOut out;
};
