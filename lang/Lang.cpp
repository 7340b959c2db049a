#include "lang/Lang.h"

#include "lang/LanguageFile.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"
#include "platform/ShownText.h"
#include "platform/Utf16File.h"
#include "platform/WholeFile.h"

#include <QFile>
#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

QString languageDir;
int languageCount = 0;
QString languageNames[MaxLanguages];
int languageCharsets[MaxLanguages] = {};
QString languageFiles[MaxLanguages];

QString messageKeys[MaxMessages];
QString messageTexts[MaxMessages];
int messageCount = 0;

// The index of each key, built when a language loads. Of equal keys the
// first is kept, as a scan of the table would find it.
QHash<QString, int> messageIndex;

const QString MasterListName = QStringLiteral("messages_uk.txt");
const QString TodoSuffix = QStringLiteral(".todo");

// The one lower-casing of keys and looked-up texts: whole-Unicode, nothing
// trimmed or otherwise normalised.
QString LowerCase(const QString& text) {
    return text.toLower();
}

// The same lower-casing into a buffer of the caller's, which saves the lookup
// an allocation for the usual text of ASCII letters only.
QStringView LowerCase(const QString& text, QVarLengthArray<char16_t, 256>& buffer) {
    buffer.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        if (unit >= 0x80) {
            const QString lowered = text.toLower();
            buffer.resize(lowered.size());
            std::copy(lowered.utf16(), lowered.utf16() + lowered.size(), buffer.begin());
            break;
        }
        buffer[i] = unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit;
    }
    return QStringView(buffer.constData(), buffer.size());
}

// CurrentLanguage when it lies in the language list, else 0. Every table
// access goes through it, so an index from the settings file that lies
// outside the list never reaches past the tables or names a language
// without a file.
int ActiveLanguage() {
    return CurrentLanguage >= 0 && CurrentLanguage < languageCount ? CurrentLanguage : 0;
}

void KeepCurrentLanguageInList() {
    CurrentLanguage = ActiveLanguage();
}

// The index of the first key equal to `lowered`, or -1. The view is looked
// up in place, without a copy of its text.
int FindMessage(QStringView lowered) {
    const QString key =
        QString::fromRawData(reinterpret_cast<const QChar*>(lowered.utf16()), lowered.size());
    return messageIndex.value(key, -1);
}

// Passes every text of the master list, trimmed, through Translate, which
// appends each one the loaded language lacks to its ".todo" file.
bool CollectUntranslated() {
    platform::Utf16Reader master;
    if (!master.Open(languageDir + MasterListName))
        return false;
    char16_t unit = 0;
    master.Read(unit); // the byte-order mark, or whatever stands first
    QString text;
    bool more = true;
    while (more) {
        more = ReadMasterText(master, text);
        // The test for an empty text comes before the trimming.
        if (!text.isEmpty())
            Translate(TrimControls(text));
    }
    return true;
}

} // namespace

int CurrentLanguage = 0;

const QString& LanguageDir = languageDir;
const int& LanguageCount = languageCount;
const QString (&LanguageNames)[MaxLanguages] = languageNames;
const int (&LanguageCharsets)[MaxLanguages] = languageCharsets;
const QString (&LanguageFiles)[MaxLanguages] = languageFiles;

const QString (&MessageKeys)[MaxMessages] = messageKeys;
const QString (&MessageTexts)[MaxMessages] = messageTexts;
const int& MessageCount = messageCount;

void InitLanguages() {
    InitLanguages(AppPath(QStringLiteral("language/")));
}

void InitLanguages(const QString& folder) {
    languageDir = folder;
    if (!languageDir.isEmpty() && !languageDir.endsWith(QLatin1Char('/')))
        languageDir += QLatin1Char('/');

    const platform::IniFile list(languageDir + QStringLiteral("messages.ini"));
    // The tables hold MaxLanguages; languages listed beyond them are ignored.
    languageCount = std::clamp(list.ReadInteger(QStringLiteral("Main"), QStringLiteral("Total"), 5),
                               0, MaxLanguages);
    for (int i = 0; i < MaxLanguages; ++i) {
        if (i >= languageCount) {
            languageNames[i].clear();
            languageCharsets[i] = 0;
            languageFiles[i].clear();
            continue;
        }
        const QString key = QString::number(i);
        languageNames[i] = list.ReadString(QStringLiteral("Names"), key, QStringLiteral("---"));
        languageCharsets[i] = list.ReadInteger(QStringLiteral("Charsets"), key, 1);
        languageFiles[i] =
            languageDir + list.ReadString(QStringLiteral("Files"), key, MasterListName);
        // The section "Shorts" holds a short name per language, which nothing uses.
    }
    KeepCurrentLanguageInList();
}

bool LoadLanguage() {
    KeepCurrentLanguageInList();

    platform::Utf16Reader file;
    if (!file.Open(LanguageFilePath(QString())))
        return false; // the tables keep the language loaded before
    char16_t unit = 0;
    file.Read(unit); // the byte-order mark, or whatever stands first
    messageCount = ReadLanguageEntries(file, messageKeys, messageTexts, MaxLoadedMessages);
    file.Close();
    messageIndex.clear();
    messageIndex.reserve(messageCount);
    for (int i = 0; i < messageCount; ++i) {
        messageKeys[i] = LowerCase(messageKeys[i]);
        if (!messageIndex.contains(messageKeys[i]))
            messageIndex.insert(messageKeys[i], i);
    }

    // The ".todo" file is rebuilt from scratch: after the load it names every
    // source text that the language lacks.
    const QString todo = LanguageFilePath(TodoSuffix);
    if (QFile::exists(todo))
        QFile::remove(todo);
    return CollectUntranslated();
}

bool LanguageFileOpens(QString* reason) {
    QFile file(LanguageFilePath(QString()));
    errno = 0;
    if (platform::OpenRegularFile(file))
        return true;
    const int error = errno;
    if (reason)
        *reason = error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : QString();
    return false;
}

QString LanguageFilePath(const QString& suffix) {
    return languageFiles[ActiveLanguage()] + suffix;
}

namespace {

// The whole translation of `text`, or `text` itself (see Translate).
QString TranslateWhole(const QString& text) {
    if (ActiveLanguage() == 0)
        return text;
    QVarLengthArray<char16_t, 256> buffer;
    const int at = FindMessage(LowerCase(text, buffer));
    // An empty translation is one not yet written (a file begun from a
    // ".todo" list, or the master list standing in for a language file): it
    // counts as missing, so that no caption or menu goes blank.
    if (at >= 0 && !messageTexts[at].isEmpty())
        return messageTexts[at];
    AppendTodoLine(LanguageFilePath(TodoSuffix), text);
    return text;
}

// `pattern` with its first "%s" taking `argument` and "%%" giving "%". The
// pattern's own text is cut to what a caption shows, as Translate cuts it;
// the argument (a file or project name) is put in whole wherever its "%s"
// stands, so that a long translation never drops it.
QString FormatWithArgument(const QString& pattern, const QString& argument) {
    // The argument is taken as a C string would be: up to its first NUL.
    const qsizetype nul = argument.indexOf(QChar(0));
    const QStringView value = nul < 0 ? QStringView(argument) : QStringView(argument).left(nul);

    QString before; // the pattern's text before the argument, then after it
    QString after;
    QString* own = &before;
    bool argumentUsed = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        const QChar next = i + 1 < pattern.size() ? pattern.at(i + 1) : QChar();
        if (c == QLatin1Char('%') && next == QLatin1Char('%')) {
            *own += QLatin1Char('%');
            ++i;
        } else if (c == QLatin1Char('%') && next == QLatin1Char('s') && !argumentUsed) {
            argumentUsed = true;
            own = &after;
            ++i;
        } else {
            // A conversion a translation should not hold (a second "%s", "%d"
            // and the like) has no argument to take and stays as written.
            *own += c;
        }
    }
    before = platform::ShownText(before);
    if (!argumentUsed)
        return before;
    after = platform::ShownText(after, platform::ShownTextLength - before.size());
    return before + value.toString() + after;
}

} // namespace

QString Translate(const QString& text) {
    // A translation reaches captions, menus and titles: it is cut to what
    // they can show, and the table keeps it whole.
    return platform::ShownText(TranslateWhole(text));
}

QString TranslateFormat(const QString& format, const QString& argument) {
    // The whole translation is formatted: a cut made before the argument is
    // put in would drop a "%s" that stands past it.
    return FormatWithArgument(TranslateWhole(format), argument);
}

QString TranslateSpaced(const QString& text) {
    return QLatin1Char(' ') + Translate(text) + QLatin1Char(' ');
}

QString TranslateColon(const QString& text) {
    return Translate(text) + QStringLiteral(": ");
}

QString TranslateExclaim(const QString& text) {
    return Translate(text) + QLatin1Char('!');
}

QString TranslateEllipsis(const QString& text) {
    return Translate(text) + QStringLiteral("...");
}

QString TranslateCStr(const QString& text) {
    return Translate(text);
}

uint8_t LanguageCharset() {
    return static_cast<uint8_t>(languageCharsets[ActiveLanguage()] & 0xFF);
}

void ResetLanguages() {
    CurrentLanguage = 0;
    languageDir.clear();
    languageCount = 0;
    for (int i = 0; i < MaxLanguages; ++i) {
        languageNames[i].clear();
        languageCharsets[i] = 0;
        languageFiles[i].clear();
    }
    for (int i = 0; i < MaxMessages; ++i) {
        messageKeys[i].clear();
        messageTexts[i].clear();
    }
    messageIndex.clear();
    messageCount = 0;
}
