#include "platform/IniFile.h"

#include "platform/WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

const QByteArray Utf8Mark("\xEF\xBB\xBF", 3);
const QByteArray Utf16LeMark("\xFF\xFE", 2);

// The name of a "[Name]" line; false for any other line. A line without the
// closing bracket still opens a section named by the rest of the line.
bool SectionName(const QString& line, QString* name) {
    const QString trimmed = line.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    *name = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
    return true;
}

// Splits a "Key=Value" line; false for comments (";" first) and for lines
// without "=".
bool KeyAndValue(const QString& line, QString* key, QString* value) {
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1Char(';')))
        return false;
    const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
    if (equals < 0)
        return false;
    *key = trimmed.left(equals).trimmed();
    if (value)
        *value = trimmed.mid(equals + 1).trimmed();
    return true;
}

QString OneLine(QString text) {
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

IniFile::IniFile(const QString& path) : path(path) {
    QFile file(path);
    if (!file.exists())
        return;
    if (!OpenRegularFile(file, {}, &error)) {
        unreadable = true;
        return;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        unreadable = true;
        error = file.errorString();
        return;
    }

    QString text;
    if (bytes.startsWith(Utf16LeMark)) {
        encoding = Encoding::Utf16Le;
        text = QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
    } else {
        if (bytes.startsWith(Utf8Mark)) {
            utf8Mark = true;
            bytes.remove(0, Utf8Mark.size());
        }
        QStringDecoder utf8(QStringDecoder::Utf8);
        text = utf8(bytes);
        if (utf8.hasError()) {
            encoding = Encoding::Latin1;
            text = QString::fromLatin1(bytes);
        }
    }

    if (text.isEmpty())
        return;
    lines = text.split(QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
}

IniFile::Section IniFile::FindSection(const QString& section) const {
    Section found;
    QString name;
    for (int i = 0; i < lines.size(); ++i) {
        if (!SectionName(lines[i], &name))
            continue;
        if (found.header >= 0) {
            found.end = i;
            return found;
        }
        if (SameName(name, section))
            found.header = i;
    }
    found.end = static_cast<int>(lines.size());
    return found;
}

int IniFile::FindKey(const Section& where, const QString& key) const {
    if (where.header < 0)
        return -1;
    QString name;
    for (int i = where.header + 1; i < where.end; ++i) {
        if (KeyAndValue(lines[i], &name, nullptr) && SameName(name, key))
            return i;
    }
    return -1;
}

QString IniFile::ReadString(const QString& section, const QString& key,
                            const QString& defaultValue) const {
    const int at = FindKey(FindSection(section), key);
    if (at < 0)
        return defaultValue;
    QString name, value;
    KeyAndValue(lines[at], &name, &value);
    return value;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const {
    bool ok = false;
    const int value = ReadString(section, key, QString()).toInt(&ok, 10);
    return ok ? value : defaultValue;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    const QString sectionName = OneLine(section);
    const QString keyName = OneLine(key);
    const QString line = keyName + QLatin1Char('=') + OneLine(value);

    const Section where = FindSection(sectionName);
    if (where.header < 0) {
        lines << QLatin1Char('[') + sectionName + QLatin1Char(']') << line;
        return;
    }
    const int at = FindKey(where, keyName);
    if (at >= 0) {
        lines[at] = line;
        return;
    }
    // After the section's last non-blank line, so that blank lines that set
    // it apart from the next section stay after it.
    int insertAt = where.end;
    while (insertAt - 1 > where.header && lines[insertAt - 1].trimmed().isEmpty())
        --insertAt;
    lines.insert(insertAt, line);
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

bool IniFile::UpdateFile() {
    if (unreadable)
        return false;

    QString text;
    for (const QString& line : lines)
        text += line + QLatin1Char('\n');

    QByteArray bytes;
    switch (encoding) {
    case Encoding::Utf16Le:
        bytes = Utf16LeMark + QByteArray(QStringEncoder(QStringEncoder::Utf16LE)(text));
        break;
    case Encoding::Latin1: {
        // Latin-1 as read, so untouched lines keep their bytes. The next read
        // decides the encoding from the whole file again, so when the result
        // would now pass as UTF-8 (the line holding the only non-UTF-8 byte
        // was rewritten), or a written text needs more than Latin-1 holds, the
        // file goes out as UTF-8 instead: then every line reads back as it
        // reads now.
        const bool fits =
            std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
        if (fits) {
            bytes = text.toLatin1();
            QStringDecoder utf8(QStringDecoder::Utf8);
            const QString decoded = utf8(bytes); // the decoder works when converted
            if (utf8.hasError())
                break;
        }
        bytes = text.toUtf8();
        break;
    }
    case Encoding::Utf8:
        bytes = text.toUtf8();
        break;
    }
    // The UTF-8 mark is kept whatever follows it: without it, Latin-1 text
    // that starts with the two bytes of the UTF-16 mark would read back as
    // UTF-16.
    if (utf8Mark)
        bytes.prepend(Utf8Mark);

    WholeFileWriter writer;
    if (writer.Open(path) && writer.Write(bytes) && writer.Commit())
        return true;
    error = writer.ErrorString();
    return false;
}

} // namespace platform
