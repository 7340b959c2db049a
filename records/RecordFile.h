#pragma once
// The record file (".r740"): one record, its header and its samples, as the
// texts the tables hold, in the tag-per-line XML of the project file.
#include "records/RecordLog.h"

#include <QString>

// The most samples a record file gives; the reading ends at the Item after
// the 50000th.
constexpr int RecordFileSampleLimit = 50000;

// Writes CurrentRecord of `tables` and the samples of its SelectedRecord, in
// table order, whole or not at all. False when the file cannot be written;
// an earlier file of that name is then left as it was, and `reason`, when
// given, holds the system's reason. A target that is not a regular file once
// links are followed is refused before anything is written.
bool WriteRecordFile(const QString& fileName, const RecordTables& tables,
                     QString* reason = nullptr);

// Why a record file could not be read, where that is known.
struct RecordFileError {
    enum class Cause {
        None,           // read, or the cause is not known
        Missing,        // no such file (or folder on its path)
        NoPermission,   // the user may not read it
        NotRegularFile, // a folder, a device, a named pipe...
        NotRecordFile,  // its first line lacks "xml", or its root is no Record
        BadNumber,      // a whole-number field holds no whole number
        Damaged,        // more than blank space follows its record
    };
    Cause cause = Cause::None;
    QString field; // BadNumber: the element's name
    QString value; // BadNumber: the text it holds

    // Of a file that was read:
    bool incomplete = false;  // it ends before its record is closed
    bool moreSamples = false; // it holds more samples than were read
};

// Reads a record file into `tables`: its header becomes CurrentRecord (a
// field the file lacks is empty or 0), its samples the first SampleCount
// entries of SampleTable with recordIndex 0, and SelectedRecord 0. RecordTable
// and RecordCount stay as they are. Header elements are taken at depth 1,
// sample elements at depth 3, by exact name; others are ignored. The
// presetting is kept as the text stored.
//
// A file that ends before its record is closed gives what was read whole (a
// value cut by the end is left out, and so is a sample cut by the end before
// its four values were read) and is marked incomplete in `error`; a
// file of more than RecordFileSampleLimit samples gives the first of them and
// is marked in `error` too.
//
// A one-line element is its whole line: a description that holds "</" reads
// whole (CXmlLoad::ReadElement).
//
// False, with `tables` unchanged, when the file cannot be opened, its first
// line lacks "xml", its root element is not a Record, a whole-number field
// is no whole number, or more than blank space follows the record's closing
// tag (two files joined, or a record closed early by a line of a text);
// `error` then says why.
bool ReadRecordFile(const QString& fileName, RecordTables& tables,
                    RecordFileError* error = nullptr);

// The text that tells the user a record file could not be read: the
// translated "The record file could not be read", the file's name and, where
// known, the cause, translated. A bad number is quoted with at most its first
// 40 characters.
QString RecordFileErrorText(const QString& fileName, const RecordFileError& error);

// What the user is told of a record file that was read only in part: that it
// is incomplete, or that only its first samples were read; empty when it was
// read whole.
QString RecordFilePartText(const QString& fileName, const RecordFileError& read);
