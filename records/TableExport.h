#pragma once
// Exports of the records window's sample table: tab-separated text, an HTML
// table and a spreadsheet workbook. The writers read every row and column of
// the table as shown through a TableCells source, and write whole or not at
// all: a failed export leaves any earlier file as it was.
#include <QString>

// The cells an export writes, straight from where the table keeps its texts
// (no model or QVariant per cell): `Rows()` rows of `Columns()` columns,
// row 0 the headings.
class TableCells {
public:
    virtual ~TableCells() = default;
    virtual int Rows() const = 0;
    virtual int Columns() const = 0;
    // The text of the cell at 0-based `row` and `column`, as shown. It stays
    // valid while the table is not changed.
    virtual const QString& Text(int row, int column) const = 0;
};

enum class ExportKind { Csv, Html, Xls };

// The name the writer of `kind` saves under: `fileName` with ".csv", ".htm"
// or ".xls" appended when it holds neither that text nor its upper-case form
// anywhere (a case-sensitive search, not only at the end). So "table" becomes
// "table.csv" and "table.Csv" becomes "table.Csv.csv", while "table.csv.bak"
// and, for HTML, "table.html" stay as they are.
QString ExportFileName(ExportKind kind, const QString& fileName);

// True when the workbook export of `fileName` (after the extension rule)
// writes an Office Open XML workbook: the name ends in ".xlsx", in any case.
bool IsXlsxName(const QString& fileName);

// UTF-16LE without byte-order mark: each row's cells separated by TAB and
// ended by LF, then one more LF. Cell texts are written unchanged, except
// that a TAB or a line break in a cell is written as a blank. False when the
// file cannot be created or written; `error` then holds the system's reason.
bool ExportGridCsv(const TableCells& grid, const QString& fileName, QString* error = nullptr);

// UTF-16LE with byte-order mark: a fixed head, one table row per grid row
// (row 0 as the bold, coloured header), "&nbsp;" for an empty cell, the cell
// texts escaped for HTML. False when the file cannot be created or written;
// `error` then holds the system's reason.
bool ExportGridHtml(const TableCells& grid, const QString& fileName, QString* error = nullptr);

// A workbook of three sheets with grid cell (row r, column c) in the first
// sheet at 1-based row r + 1 and column c + 1: a number where
// StrToFloatAnySep accepts the text, the text otherwise. An Excel 97-2003
// workbook, or an Office Open XML one for a name ending in ".xlsx", which is
// read back and replaces the file only when it holds every cell. False when
// the workbook cannot be written whole; `error` then says why, in the
// system's words where they are known ("File too large", "No space left on
// device"), and any earlier file is left as it was. A text longer
// than a cell holds (XlsWriter::MaxTextLength; in an .xlsx workbook with the
// escapes that keep a "_x" and four hex digits as they stand) is cut to it at
// a whole character; `cutTexts` gets the number of texts cut in the workbook
// written. The .xlsx workbook is made in TMPDIR, or in /tmp when TMPDIR is not
// a folder.
bool ExportGridXls(const TableCells& grid, const QString& fileName, QString* error = nullptr,
                   int* cutTexts = nullptr);
