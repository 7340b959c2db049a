#pragma once
// The small XML dialect of the project and record files: UTF-16LE text that
// begins with a byte-order mark and a declaration line, then one element per
// line, indented by TABs, with no attributes and no comments.
//
// A text value is written as it is, as the format's other writers and readers
// have it: "&", ">" and a "<" that no "/" follows stand for themselves, so
// "R&D <DN25>" is written "R&D <DN25>" and "&amp;" in a file reads as "&amp;".
// Only what a line cannot carry is written as a decimal numeric character
// reference: TAB, LF and CR, which end a piece for the format's other readers
// ("&#9;", "&#10;", "&#13;"), and a "<" that "/" follows, or that ends the
// text, where the closing tag's "</" follows it ("&#60;"). So that every text
// reads back exactly, an "&" that begins one of these forms or "&#38;" is
// itself written "&#38;". This reader takes the format's other writers' files
// too, whose texts stand as they are: a one-line element is its whole line,
// "</", TAB and CR in its text included (CXmlLoad::ReadElement).
// The reader keeps the raw text of the line in `value`, and GetString turns
// back exactly these five forms; everything else, "&amp;", "&lt;", "&#x9;" and
// "&#65;" included, is given as it stands.
#include "platform/Utf16File.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

// A whole-number element whose text is not a whole number in the range of a
// 32-bit integer. The message reads "'<text>' is not a valid integer value".
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString& text);
    QString Text() const { return message; }

private:
    QString message;
};

// The whole number in `text`: blanks, an optional sign and decimal digits.
// Throws ConversionError for anything else.
int32_t WholeNumber(QStringView text);

// Text of a value as the writer writes it, and as GetString gives it back:
// DecodeXmlText(EncodeXmlText(t)) == t for every text t.
QString EncodeXmlText(QStringView text);
QString DecodeXmlText(QStringView text);

class CXmlSave {
public:
    // Starts the file; indent := 0. The file takes the place of an existing
    // one only when Close succeeds. False when it cannot be created.
    bool Open(const QString& fileName);
    // The byte-order mark and the declaration line.
    void WriteHeader();
    // "<name>" on a line of its own; the lines after it are indented one
    // more TAB.
    void BeginElement(QStringView name);
    // One TAB less, then "</name>".
    void EndElement(QStringView name);
    // One-line elements "<name>value</name>".
    void WriteString(QStringView name, QStringView text);
    void WriteInt(QStringView name, int32_t value);   // "%i"
    void WriteShort(QStringView name, int16_t value); // "%i", sign kept
    void WriteDouble(QStringView name, double value); // "%f"
    // Finishes the file. True when every write succeeded and the file is in
    // place; false otherwise, and then an earlier file of that name is left
    // as it was. The single writes report nothing; this is where a failing
    // disk shows.
    bool Close();
    // The system's reason when Open or Close failed.
    QString ErrorString() const { return file.ErrorString(); }

private:
    void WriteIndent(int tabs);
    void WriteLine(QStringView name, QStringView text);

    platform::Utf16Writer file;
    int indent = 0;
};

class CXmlLoad {
public:
    // depth := 0; false when the file cannot be opened.
    bool Open(const QString& fileName);
    // Drops the first unit (the byte-order mark) and reads the rest of the
    // first line; true when it contains "xml".
    bool CheckHeader();
    // Reads the next piece into `tag` and `value` and returns `depth`: one
    // more after a lone opening tag, one less after a lone closing tag, and 0
    // once the file is at its end.
    //
    // A line runs to its LF. Blank space at its end (blanks, TABs, the CR of
    // a CR LF) is no part of it, and what comes before its first "<"
    // (indentation, stray text) is skipped. A line that ends with the closing
    // tag of the element it opens, "<name>text</name>", is that one element
    // whatever its text holds: "</", "<", TAB and CR are text there, so a
    // text never ends its element early. Any other line is read piece by
    // piece: an element's text runs to the first "</", whose closing tag ends
    // at the next ">" whatever name it holds, and what follows on the line is
    // read by the next calls; an opening tag followed by text and no "</"
    // gives that text, and leaves `depth` as it is. A closing tag is always a
    // lone one.
    //
    // When a closing tag brings `depth` to 0, the root is closed and the rest
    // of the file is read at once: anything but blank space there sets
    // `afterRoot`, and the reading is at its end either way.
    int ReadElement();

    // When `tag` equals `name` (exactly, case included) the getters set their
    // output and return true; else they leave it alone and return false.
    bool GetString(QStringView name, QString& text) const;
    // These throw ConversionError when `value` is not a whole number.
    bool GetInt(QStringView name, int32_t& number) const;
    bool GetShort(QStringView name, int16_t& number) const;   // low 16 bits
    bool GetUShort(QStringView name, uint16_t& number) const; // low 16 bits
    // ParseNumber of `value`.
    bool GetDouble(QStringView name, double& number) const;
    void Close();
    // The system's reason when Open failed.
    QString ErrorString() const { return file.ErrorString(); }

    int depth = 0;
    // The last ReadElement found no piece: the file is at its end.
    bool ended = false;
    // The last piece was cut short by the end of the file: its tag or its
    // closing tag is not whole, or its value has no closing tag.
    bool cut = false;
    // Something other than blank space follows the closing tag of the root:
    // the file is damaged (two files joined, for one). Set by the ReadElement
    // that closes the root.
    bool afterRoot = false;
    // Both keep their storage from piece to piece, so reading a line costs no
    // allocation; the getters hand out copies, never these strings shared.
    QString tag;   // element name of the last piece; a closing tag keeps its "/"
    QString value; // raw content of the last one-line element

private:
    // The units of the file are read in chunks: `units[at, filled)` are read
    // from the file and not yet taken. A line longer than a chunk makes the
    // buffer grow, so that a line is always whole in it.
    static constexpr std::size_t ChunkUnits = 32 * 1024;
    // Refills the chunk once it is all taken; false at the end of the file.
    bool Refill();
    bool NextUnit(char16_t& unit);
    // Takes the next line, blank space at its end left out, as the pieces
    // still to read; false at the end of the file.
    bool NextLine();
    // Reads the next piece of the line.
    void ReadPiece();
    // Adds the change of `depth` of a lone tag; when it closes the root,
    // looks at the rest of the file.
    void LoneTag();
    // Reads the rest of the line and of the file after the root's closing
    // tag, setting `afterRoot` when it holds more than blank space.
    void ReadRest();

    platform::Utf16Reader file;
    std::vector<char16_t> units;
    std::size_t at = 0;
    std::size_t filled = 0;
    // The pieces of the current line not yet read: `units[piece, lineEnd)`.
    std::size_t piece = 0;
    std::size_t lineEnd = 0;
    bool inLine = false;
    // The current line ended with an LF, not with the end of the file.
    bool lineHasEnd = false;
    // The root is closed and the rest of the file was read.
    bool finished = false;
};

// Why a file is refused whose root element `root` is followed by more than
// blank space (CXmlLoad::afterRoot), translated.
QString AfterRootText(const QString& root);

// The shared writer of the project and record files, and the shared reader of
// the project file. Each serves one file at a time.
extern CXmlSave XmlSave;
extern CXmlLoad XmlLoad;
