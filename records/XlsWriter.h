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
    // the format's limits. A text longer than MaxTextLength is cut to it.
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
