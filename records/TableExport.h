#pragma once
// Exports of the records window's sample table: tab-separated text, an HTML
// table and a spreadsheet workbook. The writers read the grid through its
// model, every row and column as shown (display role), and write whole or
// not at all: a failed export leaves any earlier file as it was.
#include <QString>

class QAbstractItemModel;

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
// ended by LF, then one more LF. Cell texts are written unchanged. False when
// the file cannot be created or written.
bool ExportGridCsv(const QAbstractItemModel& grid, const QString& fileName);

// UTF-16LE with byte-order mark: a fixed head, one table row per grid row
// (row 0 as the bold, coloured header), "&nbsp;" for an empty cell, the cell
// texts escaped for HTML. False when the file cannot be created or written.
bool ExportGridHtml(const QAbstractItemModel& grid, const QString& fileName);

// A workbook of three sheets with grid cell (row r, column c) in the first
// sheet at 1-based row r + 1 and column c + 1: a number where
// StrToFloatAnySep accepts the text, the text otherwise. An Excel 97-2003
// workbook, or an Office Open XML one for a name ending in ".xlsx". False
// when the workbook cannot be written; `error` then says why.
bool ExportGridXls(const QAbstractItemModel& grid, const QString& fileName,
                   QString* error = nullptr);
