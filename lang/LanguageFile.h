#pragma once
// The three text files of a language, read and written one 16-bit
// little-endian unit at a time:
//
// - A language file: after its first unit (the byte-order mark), entries of
//   a key up to ";", one separator unit (dropped when it is a blank, TAB or
//   CR), and a text up to the next LF with every TAB and CR dropped.
// - The master list messages_uk.txt: after its first unit, source texts up to
//   ";", each followed by three units that are dropped (normally TAB, CR, LF).
// - The list of untranslated texts (".todo"): lines "text;\t\n", the file
//   starting with a byte-order mark when it is created.
#include <QString>

namespace platform {
class Utf16Reader;
}

// Reads language-file entries into keys[0..] and texts[0..] until the file
// ends or `limit` entries are stored, and returns how many were stored. The
// caller has skipped the first unit. Keys are stored as read, not lower-cased.
// The end of the file before the ";" of a key stores nothing; after it, the
// entry is stored with the text read so far.
int ReadLanguageEntries(platform::Utf16Reader& reader, QString* keys, QString* texts, int limit);

// Reads one master-list text into `text`: the units up to ";", which is
// consumed, then drops the three units after it. Returns false when the file
// ended before a ";"; `text` then holds what was read up to the end.
bool ReadMasterText(platform::Utf16Reader& reader, QString& text);

// `text` without the units up to 0x20 (blanks and control characters) at
// either end.
QString TrimControls(const QString& text);

// Appends the line "text;\t\n" to the file at `path`, writing the byte-order
// mark first when the file did not exist. A file that is not a regular one
// (a named pipe, a device) is left alone. Any failure is ignored: the text is
// then not collected.
void AppendTodoLine(const QString& path, const QString& text);
