// The settings reader and writer (also used for the language list): a file
// written back untouched, once or twice, reads back with every key as before,
// and a key written reads back from the file as it reads from memory.
#include "fuzz/FuzzSupport.h"
#include "platform/IniFile.h"

#include <QStringDecoder>
#include <QStringList>

#include <utility>
#include <vector>

namespace {

using Probe = std::pair<QString, QString>; // section, key

// Sections and keys named in the input, found in each way it may be decoded.
std::vector<Probe> ProbesOf(const QByteArray& bytes) {
    std::vector<Probe> probes = {{QStringLiteral("Main"), QStringLiteral("Total")},
                                 {QStringLiteral("Names"), QStringLiteral("0")}};
    const QString decoded[] = {QString::fromLatin1(bytes), QString::fromUtf8(bytes),
                               QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2))};
    for (const QString& text : decoded) {
        QString section;
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            const QString trimmed = line.trimmed();
            if (trimmed.startsWith(QLatin1Char('['))) {
                const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
                section = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
            } else if (const qsizetype equals = trimmed.indexOf(QLatin1Char('=')); equals > 0) {
                probes.emplace_back(section, trimmed.left(equals).trimmed());
            }
            if (probes.size() >= 24)
                return probes;
        }
    }
    return probes;
}

QStringList ReadAll(const platform::IniFile& ini, const std::vector<Probe>& probes) {
    QStringList values;
    for (const auto& [section, key] : probes)
        values << ini.ReadString(section, key, QStringLiteral("\x01missing"));
    return values;
}

// Whether a key of this name can be written and found again. The files are
// text: half a UTF-16 surrogate pair has no encoding in them and is written as
// "?".
bool Holdable(const Probe& probe) {
    return probe.first.isValidUtf16() && probe.second.isValidUtf16();
}

// Printable ASCII from the input, which every encoding holds.
QString AsciiOf(const QByteArray& bytes) {
    QString text;
    for (const char c : bytes)
        text += QChar(0x20 + static_cast<uint8_t>(c) % 0x5F);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The last 16 bytes (when there are more than 32) give a key and value to
    // write; the rest is the file.
    fuzz::Input input(data, size);
    const std::size_t fileSize = size > 32 ? size - 16 : size;
    const QByteArray file = input.Bytes(fileSize);
    const QByteArray write = input.Rest();
    const QString path = fuzz::WriteScratchFile(QStringLiteral("settings.ini"), file);
    const std::vector<Probe> probes = ProbesOf(file);

    platform::IniFile original(path);
    const QStringList values = ReadAll(original, probes);
    fuzz::Check(original.UpdateFile(), "writing the file back");

    // The bytes may change: every line end becomes LF, and a CR left at the
    // end of a line then goes with the next read. The values may not.
    platform::IniFile reread(path);
    fuzz::Check(ReadAll(reread, probes) == values, "a key read back otherwise after a write");
    fuzz::Check(reread.UpdateFile(), "writing the file back again");
    fuzz::Check(ReadAll(platform::IniFile(path), probes) == values,
                "a key read back otherwise after a second write");

    if (!write.isEmpty() && Holdable(probes[write[0] % probes.size()])) {
        const auto& [section, key] = probes[write[0] % probes.size()];
        platform::IniFile changed(path);
        changed.WriteString(section, key, AsciiOf(write.mid(1)));
        changed.WriteString(AsciiOf(write.left(4)), AsciiOf(write.mid(4, 4)), QStringLiteral("x"));
        const QStringList inMemory = ReadAll(changed, probes);
        fuzz::Check(changed.UpdateFile(), "writing a changed file");
        fuzz::Check(ReadAll(platform::IniFile(path), probes) == inMemory,
                    "a written key read back otherwise");
    }
    return 0;
}
