#include "data/Xml.h"

#include "data/ParseNumber.h"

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

// TAB, LF and CR end a piece wherever they stand.
inline bool EndsPiece(char16_t c) {
    return c == Lf || c == Tab || c == Cr;
}

// The first unit in [p, end) that ends the piece or equals `stop`, else end.
inline const char16_t* Find(const char16_t* p, const char16_t* end, char16_t stop) {
    while (p != end && *p != stop && !EndsPiece(*p))
        ++p;
    return p;
}

} // namespace

int CXmlLoad::ReadElement() {
    // Most pieces are the empty ones between indenting TABs, so an empty
    // string is left alone; resize keeps the storage, which the getters never
    // share.
    if (!tag.isEmpty())
        tag.resize(0);
    if (!value.isEmpty())
        value.resize(0);
    cut = false;
    ended = false;
    if (at == filled && !Refill()) {
        ended = true;
        depth = 0;
        return 0;
    }

    // The states: looking for a tag, in the tag, in the value, in the closing
    // tag, done. TAB, LF and CR end the piece in every state (and are taken
    // with it), so a piece never runs on into the next line; only the unit
    // right after a "<" in the value escapes that test. Each state takes the
    // run of units up to the one that changes it, in the chunk at hand.
    enum State { Before, InTag, InValue, InClosing, Done };
    State state = Before;
    bool lineEnded = false;
    while (state != Done && (at < filled || Refill())) {
        const char16_t* const begin = units.data() + at;
        const char16_t* const end = units.data() + filled;
        const char16_t* p = begin;
        switch (state) {
        case Before:
            p = Find(p, end, u'<');
            break;
        case InTag:
            p = Find(p, end, u'>');
            tag.append(reinterpret_cast<const QChar*>(begin), p - begin);
            break;
        case InValue:
            p = Find(p, end, u'<');
            value.append(reinterpret_cast<const QChar*>(begin), p - begin);
            break;
        case InClosing:
            // The closing tag's name is not compared.
            p = Find(p, end, u'>');
            break;
        case Done:
            break;
        }
        at = static_cast<std::size_t>(p - units.data());
        if (p == end) // the run goes on in the next chunk
            continue;
        const char16_t c = units[at++];
        if (EndsPiece(c)) {
            lineEnded = true;
            break;
        }
        switch (state) {
        case Before:
            state = InTag;
            break;
        case InTag:
            state = InValue;
            break;
        case InValue: {
            char16_t d;
            if (!NextUnit(d)) {
                cut = true;
                goto stopped;
            }
            if (d == u'/') {
                state = InClosing;
            } else {
                value += QChar(c);
                value += QChar(d);
            }
            break;
        }
        case InClosing:
            state = Done;
            break;
        case Done:
            break;
        }
    }
    // Out of the loop without a line end: the file ended. A lone tag whose
    // ">" was read is whole.
    if (!lineEnded &&
        (state == InTag || state == InClosing || (state == InValue && !value.isEmpty())))
        cut = true;
stopped:
    if (state != Done && value.isEmpty() && !tag.isEmpty())
        depth += tag.front() == QLatin1Char('/') ? -1 : 1;
    return depth;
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
}
