#pragma once
// Whether an Office Open XML workbook that the library wrote holds all it was
// given. The library writes each part of a workbook into a temporary file of
// its own and does not check those writes: a part cut short by a file-size
// limit or a full disk still goes into the archive, which is then a sound zip
// file around a cut workbook. So the workbook is read back before it may
// replace the user's file.
#include <QByteArrayView>
#include <QString>

// What the library was given: the cells written to the worksheets (an empty
// text writes no cell), and how many of them are texts.
struct XlsxCells {
    qint64 cells = 0;
    qint64 texts = 0;
};

// True when `workbook`, the bytes of an .xlsx file, is whole: its archive is
// whole (ReadZipArchive), every part in it is XML that runs to the end of its
// root element, its worksheets hold `expected` cells and texts, and its shared
// string table holds as many strings as it announces. Otherwise false, with
// `why` saying what is cut and `cutSize` the size the cut part reached (the
// archive's size when the archive itself is not whole).
bool XlsxIsWhole(QByteArrayView workbook, XlsxCells expected, QString* why = nullptr,
                 qint64* cutSize = nullptr);
