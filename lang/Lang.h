#pragma once
// Localisation: the language list, the language files, the translation of the
// program's English source texts into the current language, and the
// collection of texts that the current language lacks.
//
// Every shown text is written in the code as its English source text and
// passed through Translate (or a variant) when it is shown; the source text is
// its own key. Language 0 is the source language and shows every text as it
// is. For another language the text is looked up, case-blind, in the tables of
// the loaded language file; a text without an entry is shown in English and
// appended to the language's list of untranslated texts (its ".todo" file).
#include <QString>

#include <cstdint>

// Capacities of the language list and of the message tables.
constexpr int MaxLanguages = 100;
constexpr int MaxMessages = 1000;
// A language file fills at most this many entries; the last place of the
// tables is never used.
constexpr int MaxLoadedMessages = MaxMessages - 1;

// Index of the active language in the language list; 0 is the source
// language. Set from the settings file and by the language dialog. An index
// outside the list counts as language 0, and InitLanguages and LoadLanguage
// set it back to 0 (see there).
extern int CurrentLanguage;

// The language list, read from messages.ini by InitLanguages. Entries 0 to
// LanguageCount - 1 are filled, the others are empty strings and 0.
extern const QString& LanguageDir; // the language folder, ending in "/"
extern const int& LanguageCount;   // 0 until InitLanguages runs; at most MaxLanguages
extern const QString (&LanguageNames)[MaxLanguages];
extern const int (&LanguageCharsets)[MaxLanguages];  // font character-set codes
extern const QString (&LanguageFiles)[MaxLanguages]; // full paths of the language files

// The message tables of the last language file loaded: lower-cased source
// texts and their translations (which may be empty). Only the first
// MessageCount entries are searched.
extern const QString (&MessageKeys)[MaxMessages];
extern const QString (&MessageTexts)[MaxMessages];
extern const int& MessageCount;

// Reads the language list from messages.ini in AppPath("language/"), or in
// `languageDir` (a folder; "/" is added when missing). A missing file,
// section or key gives the defaults: 5 languages named "---", character set 1,
// file "messages_uk.txt". A "Total" above MaxLanguages is cut to MaxLanguages
// and one below 0 gives no languages. Afterwards a CurrentLanguage outside the
// list (below 0, or LanguageCount or more, as a settings file may hold) is set
// to 0, so that the program shows the source language rather than looking for
// a language file and a ".todo" file that do not exist.
void InitLanguages();
void InitLanguages(const QString& languageDir);

// Loads the language file of CurrentLanguage (again setting a CurrentLanguage
// outside the list to 0) into the message tables, then deletes its ".todo"
// file and fills it anew with every text of the master list messages_uk.txt
// that the language lacks. Returns false when the language file or the master
// list cannot be opened; a language file that cannot be opened leaves the
// tables and the ".todo" file as they were. Reports nothing.
bool LoadLanguage();

// Whether the file of the current language opens for reading, as
// LoadLanguage opens it. When it does not, `reason` gets the system's reason
// (empty when the name is no regular file).
bool LanguageFileOpens(QString* reason);

// The file of the current language followed by `suffix`: "" gives the
// language file, ".todo" its list of untranslated texts.
QString LanguageFilePath(const QString& suffix);

// The translation of `text`, cut to what a caption shows
// (platform::ShownText), or `text` itself (see above). An empty translation
// counts as none: the text shows in English and is collected.
QString Translate(const QString& text);
// The translation of `format`, with "%s" taking `argument` and "%%" giving
// "%". Only the first "%s" takes the argument; any other "%" sequence stays
// as written. The translation's own text is cut as Translate cuts it, and the
// argument is put in whole wherever its "%s" stands.
QString TranslateFormat(const QString& format, const QString& argument);
// The variants add their suffix after the lookup; the suffix is never
// translated.
QString TranslateSpaced(const QString& text);   // " " + Translate(text) + " "
QString TranslateColon(const QString& text);    // Translate(text) + ": "
QString TranslateExclaim(const QString& text);  // Translate(text) + "!"
QString TranslateEllipsis(const QString& text); // Translate(text) + "..."
// Translate(text), for message box captions and texts, input boxes and the
// project tree's root node.
QString TranslateCStr(const QString& text);

// The font character set of the current language: the low 8 bits of its
// LanguageCharsets entry.
uint8_t LanguageCharset();

// Back to the state at program start: no languages, empty tables,
// CurrentLanguage 0. For tests.
void ResetLanguages();
