#include "lang/LanguageFile.h"

#include "platform/Utf16File.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char16_t Semicolon = u';';
constexpr char16_t Blank = u' ';
constexpr char16_t Tab = u'\t';
constexpr char16_t CarriageReturn = u'\r';
constexpr char16_t LineFeed = u'\n';
constexpr char16_t ByteOrderMark = 0xFEFF;

// The units of the master list after each ";" that are read and dropped.
constexpr int MasterLineTail = 3;

void PutUnit(QByteArray& bytes, char16_t unit) {
    bytes.append(static_cast<char>(unit & 0xFF));
    bytes.append(static_cast<char>(unit >> 8));
}

} // namespace

int ReadLanguageEntries(platform::Utf16Reader& reader, QString* keys, QString* texts, int limit) {
    int count = 0;
    char16_t unit = 0;
    QString key;
    QString text;
    while (count < limit) {
        // Key: every unit up to the first ";". Line ends and blanks belong to
        // it, so whatever stands between one entry and the next ";" becomes
        // the head of the next key.
        key.clear();
        for (;;) {
            if (!reader.Read(unit))
                return count;
            if (unit == Semicolon)
                break;
            key.append(QChar(unit));
        }

        // Separator: one unit, dropped when it is a blank, TAB or CR. Any
        // other unit, an LF too, starts the text.
        text.clear();
        bool more = reader.Read(unit);
        if (more && unit != Blank && unit != Tab && unit != CarriageReturn)
            text.append(QChar(unit));

        // Text: up to the next LF, without TABs and CRs.
        while (more) {
            more = reader.Read(unit);
            if (!more || unit == LineFeed)
                break;
            if (unit != Tab && unit != CarriageReturn)
                text.append(QChar(unit));
        }

        keys[count] = key;
        texts[count] = text;
        ++count;
    }
    return count;
}

bool ReadMasterText(platform::Utf16Reader& reader, QString& text) {
    text.clear();
    char16_t unit = 0;
    for (;;) {
        if (!reader.Read(unit))
            return false;
        if (unit == Semicolon)
            break;
        text.append(QChar(unit));
    }
    for (int i = 0; i < MasterLineTail && reader.Read(unit); ++i) {
    }
    return true;
}

QString TrimControls(const QString& text) {
    qsizetype first = 0;
    qsizetype end = text.size();
    while (first < end && text.at(first).unicode() <= 0x20)
        ++first;
    while (end > first && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(first, end - first);
}

void AppendTodoLine(const QString& path, const QString& text) {
    // Creating with O_EXCL tells in the same step whether the file is new and
    // so needs its byte-order mark; an existing file is opened for appending,
    // without waiting (a named pipe with no reader would hold the program in
    // the open), and only when it is a regular file.
    const QByteArray name = QFile::encodeName(path);
    int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    const bool created = fd >= 0;
    if (!created && errno == EEXIST)
        fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return;
    }
    // One write of the whole line keeps the file's lines whole.
    QByteArray bytes;
    bytes.reserve(2 * (text.size() + 4));
    if (created)
        PutUnit(bytes, ByteOrderMark);
    for (const QChar c : text)
        PutUnit(bytes, c.unicode());
    PutUnit(bytes, Semicolon);
    PutUnit(bytes, Tab);
    PutUnit(bytes, LineFeed);
    // A failed write goes unreported: collecting untranslated texts is
    // best effort and never disturbs the translation.
    [[maybe_unused]] const ssize_t written = ::write(fd, bytes.constData(), bytes.size());
    ::close(fd);
}
