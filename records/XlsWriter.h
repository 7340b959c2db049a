#pragma once
// A small writer of Excel 97-2003 workbooks (.xls): BIFF8 records in an OLE2
// compound file. It holds number and text cells on a fixed number of
// worksheets, all in the default cell format, and saves the workbook whole or
// not at all.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class XlsWriter {
public:
    // The limits of the format.
    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 256;
    static constexpr int MaxTextLength = 32767;

    // A workbook of `sheetCount` empty worksheets named "Sheet1", "Sheet2"...
    explicit XlsWriter(int sheetCount = 3);

    int SheetCount() const { return static_cast<int>(sheets.size()); }

    // Makes room for `cells` cells on `sheet`, so a large workbook fills
    // without regrowing.
    void Reserve(int sheet, std::size_t cells);

    // Sets the cell at 0-based `row` and `column` of 0-based `sheet`,
    // replacing what it held. False, and nothing set, outside the sheets or
    // the format's limits. The text is stored as WorkbookCellText gives it.
    bool SetNumber(int sheet, int row, int column, double value);
    bool SetText(int sheet, int row, int column, const QString& text);

    // The workbook stream: the globals, then each worksheet.
    QByteArray WorkbookStream() const;
    // The whole .xls file: the workbook stream in a compound file.
    QByteArray FileBytes() const;

    // Writes the file to a temporary file beside `fileName`, checks that
    // every byte reached it and then puts it in place of `fileName`. False
    // when any step fails; `fileName` is then left as it was and no partial
    // file remains. `error` gets the reason.
    bool Save(const QString& fileName, QString* error = nullptr) const;

private:
    struct Cell {
        uint16_t row;
        uint16_t column;
        bool text;
        uint32_t sst; // index in `strings` for a text cell
        double number;
    };
    struct Sheet {
        QString name;
        std::vector<Cell> cells; // in the order set
    };

    bool Valid(int sheet, int row, int column) const;
    std::string Stream() const;

    std::vector<Sheet> sheets;
    // The shared string table: each distinct text once, in order of first use.
    QStringList strings;
    QHash<QString, uint32_t> stringIndex;
};

// The two workbook formats: Excel 97-2003 (.xls) and Office Open XML (.xlsx).
enum class WorkbookFormat { Xls, Xlsx };

// `text` as a cell of a workbook of `format` can hold it: cut to
// XlsWriter::MaxTextLength UTF-16 units (before a surrogate pair rather than
// between its halves), with U+FFFD in place of every character the format
// cannot store: a lone surrogate in both, and in Office Open XML, which is
// XML written from C strings, also U+0000, U+FFFE and U+FFFF. A text that
// needs no change is given back as it is.
QString WorkbookCellText(const QString& text, WorkbookFormat format);

// Wraps `stream` as the stream "Workbook" of an OLE2 compound file (version 3,
// 512-byte sectors), with a DIFAT chain once the FAT needs more than 109
// sectors. A stream shorter than 4096 bytes is padded with zeros to that size
// so it never goes to the mini stream.
QByteArray CompoundFile(const QByteArray& stream);

// The compound file around a stream of `streamLength` bytes, in the order
// written: the header, the stream, `padding` zeros to its last sector's end,
// then the directory, the FAT and the DIFAT.
struct CompoundParts {
    std::string head;
    std::size_t padding = 0;
    std::string tail;
};
CompoundParts CompoundLayout(std::size_t streamLength);
