#include "data/Xml.h"

#include "data/ParseNumber.h"
#include "lang/Lang.h"

#include <algorithm>
#include <charconv>
#include <limits>

CXmlSave XmlSave;
CXmlLoad XmlLoad;

namespace {

constexpr char16_t Tab = u'\t';
constexpr char16_t Lf = u'\n';
constexpr char16_t Cr = u'\r';

QString ConversionMessage(const QString& text) {
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

// The numeric character references the writer makes, and the only text the
// reader turns back: what a line cannot carry (TAB, LF, CR, the "<" of "</"),
// and "&" where it begins one of these forms. Decimal only, as written.
struct Reference {
    char16_t character;
    QStringView form;
};

constexpr Reference References[] = {
    {Tab, u"&#9;"}, {Lf, u"&#10;"}, {Cr, u"&#13;"}, {u'<', u"&#60;"}, {u'&', u"&#38;"},
};

// The reference that `text` begins with, or none.
const Reference* ReferenceAt(QStringView text) {
    if (text.size() < 4 || text[0] != QLatin1Char('&') || text[1] != QLatin1Char('#'))
        return nullptr;
    for (const Reference& reference : References)
        if (text.startsWith(reference.form))
            return &reference;
    return nullptr;
}

// How the unit at `i` of `text` is written: as itself (no form), or as the
// form of a reference. A "<" is written as one where "/" follows it, and at
// the end of the text, where the closing tag's "</" follows it.
QStringView FormAt(QStringView text, qsizetype i) {
    switch (text[i].unicode()) {
    case Tab:
        return u"&#9;";
    case Lf:
        return u"&#10;";
    case Cr:
        return u"&#13;";
    case u'<':
        if (i + 1 == text.size() || text[i + 1] == QLatin1Char('/'))
            return u"&#60;";
        return {};
    case u'&':
        // Written as itself, unless the reader would take it for a reference.
        if (ReferenceAt(text.sliced(i)))
            return u"&#38;";
        return {};
    default:
        return {};
    }
}

bool NeedsEncoding(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!FormAt(text, i).isNull())
            return true;
    return false;
}

} // namespace

ConversionError::ConversionError(const QString& text)
    : std::runtime_error(ConversionMessage(text).toStdString()), message(ConversionMessage(text)) {}

int32_t WholeNumber(QStringView text) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    if (i == n)
        throw ConversionError(text.toString());
    int64_t number = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            throw ConversionError(text.toString());
        number = number * 10 + (c - u'0');
        if (number > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            throw ConversionError(text.toString());
    }
    if (negative)
        number = -number;
    if (number > std::numeric_limits<int32_t>::max())
        throw ConversionError(text.toString());
    return static_cast<int32_t>(number);
}

QString EncodeXmlText(QStringView text) {
    QString encoded;
    encoded.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QStringView form = FormAt(text, i);
        if (form.isNull())
            encoded += text[i];
        else
            encoded += form;
    }
    return encoded;
}

QString DecodeXmlText(QStringView text) {
    if (!text.contains(QLatin1Char('&')))
        return text.toString();
    QString decoded;
    decoded.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (const Reference* reference = ReferenceAt(text.sliced(i))) {
            decoded += QChar(reference->character);
            i += reference->form.size();
        } else {
            decoded += text[i++];
        }
    }
    return decoded;
}

// Writer

bool CXmlSave::Open(const QString& fileName) {
    indent = 0;
    return file.Open(fileName);
}

void CXmlSave::WriteHeader() {
    file.Write(u'\xFEFF');
    file.Write(u"<?xml version = \"1.0\" encoding = \"UNICODE\" standalone = \"yes\"?>\n");
}

void CXmlSave::WriteIndent(int tabs) {
    for (int i = 0; i < tabs; ++i)
        file.Write(Tab);
}

void CXmlSave::BeginElement(QStringView name) {
    WriteIndent(indent);
    file.Write(u'<');
    file.Write(name);
    file.Write(u">\n");
    ++indent;
}

void CXmlSave::EndElement(QStringView name) {
    --indent;
    WriteIndent(indent);
    file.Write(u"</");
    file.Write(name);
    file.Write(u">\n");
}

void CXmlSave::WriteLine(QStringView name, QStringView text) {
    WriteIndent(indent);
    file.Write(u'<');
    file.Write(name);
    file.Write(u'>');
    file.Write(text);
    file.Write(u"</");
    file.Write(name);
    file.Write(u">\n");
}

void CXmlSave::WriteString(QStringView name, QStringView text) {
    if (NeedsEncoding(text))
        WriteLine(name, EncodeXmlText(text));
    else
        WriteLine(name, text);
}

void CXmlSave::WriteInt(QStringView name, int32_t value) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    WriteLine(name, QString::fromLatin1(buffer, result.ptr - buffer));
}

void CXmlSave::WriteShort(QStringView name, int16_t value) {
    WriteInt(name, value);
}

void CXmlSave::WriteDouble(QStringView name, double value) {
    // "%f" without the C library's locale: fixed, six decimals, "." always.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    WriteLine(name, QString::fromLatin1(buffer, result.ptr - buffer));
}

bool CXmlSave::Close() {
    return file.Commit();
}

// Reader

bool CXmlLoad::Open(const QString& fileName) {
    depth = 0;
    at = filled = 0;
    piece = lineEnd = 0;
    inLine = lineHasEnd = finished = false;
    ended = cut = afterRoot = false;
    return file.Open(fileName);
}

bool CXmlLoad::Refill() {
    if (at < filled)
        return true;
    if (units.empty())
        units.resize(ChunkUnits);
    at = 0;
    filled = file.Read(units.data(), units.size());
    return filled > 0;
}

bool CXmlLoad::NextUnit(char16_t& unit) {
    if (at == filled && !Refill())
        return false;
    unit = units[at++];
    return true;
}

bool CXmlLoad::CheckHeader() {
    char16_t c;
    if (!NextUnit(c)) // the byte-order mark, not compared
        return false;
    QString line;
    for (int i = 0; i < 1023 && NextUnit(c); ++i) {
        line += QChar(c);
        if (c == Lf)
            break;
    }
    return line.contains(QStringLiteral("xml"));
}

namespace {

// What may stand around the lines and after the root.
inline bool IsBlank(char16_t c) {
    return c == u' ' || c == Tab || c == Cr || c == Lf;
}

// The first "</" in [p, end), else end.
const char16_t* FindClosingTag(const char16_t* p, const char16_t* end) {
    for (; (p = std::find(p, end, u'<')) != end; ++p)
        if (p + 1 != end && p[1] == u'/')
            return p;
    return end;
}

// Whether [p, end) ends with "</name>".
bool EndsWithClosingTag(const char16_t* p, const char16_t* end, const QString& name) {
    const qsizetype n = name.size();
    if (end - p < n + 3)
        return false;
    const char16_t* const closing = end - n - 3;
    return closing[0] == u'<' && closing[1] == u'/' && end[-1] == u'>' &&
           QStringView(closing + 2, n) == name;
}

inline void Append(QString& text, const char16_t* begin, const char16_t* end) {
    text.append(reinterpret_cast<const QChar*>(begin), end - begin);
}

} // namespace

bool CXmlLoad::NextLine() {
    if (at == filled && !Refill())
        return false;
    // The units before `searched` hold no LF.
    std::size_t searched = at;
    for (;;) {
        const char16_t* const base = units.data();
        const char16_t* const lf = std::find(base + searched, base + filled, Lf);
        if (lf != base + filled) {
            lineEnd = static_cast<std::size_t>(lf - base);
            lineHasEnd = true;
            break;
        }
        // The line goes on past what is read: move it to the front, make
        // room when it fills the buffer, and read on.
        if (at > 0) {
            std::copy(units.begin() + at, units.begin() + filled, units.begin());
            filled -= at;
            at = 0;
        }
        if (filled == units.size())
            units.resize(units.size() * 2);
        searched = filled;
        const std::size_t read = file.Read(units.data() + filled, units.size() - filled);
        if (read == 0) {
            lineEnd = filled;
            lineHasEnd = false;
            break;
        }
        filled += read;
    }
    piece = at;
    at = lineHasEnd ? lineEnd + 1 : lineEnd;
    while (lineEnd > piece && IsBlank(units[lineEnd - 1]))
        --lineEnd;
    inLine = true;
    return true;
}

void CXmlLoad::ReadRest() {
    inLine = false;
    finished = true;
    const auto text = [](const char16_t* begin, const char16_t* end) {
        return std::find_if_not(begin, end, IsBlank) != end;
    };
    if (text(units.data() + piece, units.data() + lineEnd)) {
        afterRoot = true;
        return;
    }
    while (at < filled || Refill()) {
        if (text(units.data() + at, units.data() + filled)) {
            afterRoot = true;
            return;
        }
        at = filled;
    }
}

void CXmlLoad::LoneTag() {
    if (tag.isEmpty())
        return;
    if (tag.front() != QLatin1Char('/')) {
        ++depth;
    } else if (--depth == 0) {
        ReadRest();
    }
}

void CXmlLoad::ReadPiece() {
    const char16_t* const base = units.data();
    const char16_t* const end = base + lineEnd;
    const char16_t* const open = std::find(base + piece, end, u'<');
    // The rest of the line holds no more pieces once the piece read goes to
    // its end.
    inLine = false;
    if (open == end) // blank space or stray text
        return;

    const char16_t* const name = open + 1;
    const char16_t* const nameEnd = std::find(name, end, u'>');
    Append(tag, name, nameEnd);
    if (nameEnd == end) { // a tag without its ">"
        cut = !lineHasEnd;
        piece = lineEnd;
        LoneTag();
        return;
    }
    const char16_t* const text = nameEnd + 1;
    if (tag.startsWith(QLatin1Char('/')) || text == end) {
        // A closing tag, whatever follows it on the line, or an opening tag
        // alone.
        piece = static_cast<std::size_t>(text - base);
        inLine = text != end;
        LoneTag();
        return;
    }

    // The line is one element whose closing tag ends it: all between is text.
    if (EndsWithClosingTag(text, end, tag)) {
        Append(value, text, end - tag.size() - 3);
        return;
    }

    // Otherwise the text runs to the first "</"; the closing tag's name is
    // not compared.
    const char16_t* const closing = FindClosingTag(text, end);
    Append(value, text, closing);
    const char16_t* const closingEnd = closing == end ? end : std::find(closing + 2, end, u'>');
    if (closingEnd == end) {
        cut = !lineHasEnd;
        return;
    }
    piece = static_cast<std::size_t>(closingEnd + 1 - base);
    inLine = piece != lineEnd;
}

int CXmlLoad::ReadElement() {
    // An empty string is left alone; resize keeps the storage, which the
    // getters never share.
    if (!tag.isEmpty())
        tag.resize(0);
    if (!value.isEmpty())
        value.resize(0);
    cut = false;
    ended = false;
    if (!inLine && (finished || !NextLine())) {
        ended = true;
        depth = 0;
        return 0;
    }
    ReadPiece();
    return depth;
}

QString AfterRootText(const QString& root) {
    return TranslateFormat(
        QStringLiteral("The file is damaged: it goes on after the end of the element %s"), root);
}

bool CXmlLoad::GetString(QStringView name, QString& text) const {
    if (tag != name)
        return false;
    text = DecodeXmlText(value);
    return true;
}

bool CXmlLoad::GetInt(QStringView name, int32_t& number) const {
    if (tag != name)
        return false;
    number = WholeNumber(value);
    return true;
}

bool CXmlLoad::GetShort(QStringView name, int16_t& number) const {
    if (tag != name)
        return false;
    number = static_cast<int16_t>(static_cast<uint16_t>(WholeNumber(value)));
    return true;
}

bool CXmlLoad::GetUShort(QStringView name, uint16_t& number) const {
    if (tag != name)
        return false;
    number = static_cast<uint16_t>(WholeNumber(value));
    return true;
}

bool CXmlLoad::GetDouble(QStringView name, double& number) const {
    if (tag != name)
        return false;
    number = ParseNumber(value);
    return true;
}

void CXmlLoad::Close() {
    file.Close();
    at = filled = 0;
    inLine = false;
    // A long line made the buffer grow; the shared reader keeps only a chunk.
    if (units.size() > ChunkUnits) {
        units.resize(ChunkUnits);
        units.shrink_to_fit();
    }
}
