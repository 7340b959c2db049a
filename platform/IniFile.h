#pragma once
// A small reader and writer of INI files: "[Section]" lines, each followed by
// "Key=Value" lines. Used for the settings file and the language list.
//
// The whole file is read when the object is made. Reads look up the first
// section and the first key of that name, ignoring case, and give the default
// when either is missing. Writes change the text held in memory: a key the
// file has is updated in place, a new key goes at the end of its section and a
// new section at the end of the file, in the order written; every other line
// (other keys and sections, comments, blank lines) stays as it was.
// UpdateFile then writes the whole file, or nothing at all.
//
// Encoding: a file that starts with the UTF-16LE byte-order mark is read as
// UTF-16LE, any other as UTF-8 (byte-order mark optional); a file that is not
// valid UTF-8 is read as Latin-1, so that no byte is lost. A file is written
// back in the encoding it was read in, with its byte-order mark, so untouched
// lines keep their bytes; a Latin-1 file that would then read back otherwise
// goes out as UTF-8. A new file is written as UTF-8 without a byte-order mark. Lines may end in CR
// LF or LF; written lines end in LF.
#include <QString>
#include <QStringList>

namespace platform {

class IniFile {
public:
    explicit IniFile(const QString& path);

    const QString& FileName() const { return path; }

    // The value of the key, trimmed of blanks; the default when the section or
    // the key is missing.
    QString ReadString(const QString& section, const QString& key,
                       const QString& defaultValue) const;
    // The value read as a decimal integer with an optional sign; the default
    // when it is missing or is not such a number within the range of int.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;

    // Line breaks in a section, key or value become blanks, so that one write
    // always stays one line.
    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);

    // Writes the file whole through a temporary file beside it that is then
    // renamed over it. Returns false, and leaves the file on disk as it was,
    // when it cannot be written, and also when the file exists but could not
    // be read, since writing would then drop its other contents.
    bool UpdateFile();
    // The system's reason why the last UpdateFile failed.
    QString ErrorString() const { return error; }

private:
    enum class Encoding { Utf8, Utf16Le, Latin1 };

    struct Section {
        int header = -1; // line index of "[Name]", -1 when there is none
        int end = 0;     // one past its last line
    };

    Section FindSection(const QString& section) const;
    int FindKey(const Section& where, const QString& key) const;

    QString path;
    QStringList lines;
    Encoding encoding = Encoding::Utf8;
    bool utf8Mark = false; // the file began with the UTF-8 byte-order mark
    bool unreadable = false;
    QString error;
};

} // namespace platform
