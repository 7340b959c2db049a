#pragma once
// The records table as a fixed-width print-out: page headings with the
// record's texts and the table's column headings, then one line of five
// right-aligned fields per sample row, and a page break before every 61st row.
//
// The lines are built with the main window's print line operations into the
// print preview, both of which sit beside and above the records window; the
// program hands them over as a TablePrinter.
#include <QString>
#include <QStringList>

#include <functional>

// The print line operations (widths: label 20 then " : ", fields 18) and the
// print preview they fill.
class TablePrinter {
public:
    virtual ~TablePrinter() = default;

    virtual void PrintAddLine(const QString& text) = 0;
    virtual void PrintNewLine() = 0;
    virtual void PrintLabel(const QString& text) = 0;
    virtual void PrintField(const QString& text) = 0;
    virtual void PrintRightField(const QString& text) = 0;
    virtual void PrintPageBreak() = 0;

    // Hides the preview's memo, makes it editable and empties it.
    virtual void BeginPrintOut() = 0;
    // Puts the memo's caret at its start, shows the memo and makes it
    // read-only.
    virtual void EndPrintOut() = 0;
    // Shows the preview modally and, when the user presses its Print button,
    // prints the memo with the main window's margins.
    virtual void PreviewAndPrint() = 0;
};

// The printer the records window prints its table with; none until the
// program sets it at start-up.
TablePrinter* RecordsTablePrinter();
// Sets it (nullptr: none); returns the previous one.
TablePrinter* SetRecordsTablePrinter(TablePrinter* printer);

// What the table print reads.
struct TablePrintSource {
    QString description;
    QString valveManufacturer;
    QString valveType;
    QString presetting;
    QStringList headings; // the four column headings of the table's row 0
    int rows = 0;         // the data rows shown, 1 to rows
    // The text of data row `row` (from 1) in `column` (0 to 3).
    std::function<QString(int row, int column)> cell;
};

// Builds the print-out of `source` on `printer`. Before each page break,
// `pageFilled` is called with the number of the page just filled.
void BuildTablePrintOut(TablePrinter& printer, const TablePrintSource& source,
                        const std::function<void(int page)>& pageFilled);

// The records window's status text at a page break: the translated
// "Print Preview", ", ", the translated "Page", a blank and the page number.
QString TablePrintStatus(int page);
