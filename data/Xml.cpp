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

struct Entity {
    char16_t character;
    QStringView form;
};

constexpr Entity Entities[] = {
    {u'&', u"&amp;"}, {u'<', u"&lt;"}, {u'>', u"&gt;"},
    {Tab, u"&#9;"},   {Lf, u"&#10;"},  {Cr, u"&#13;"},
};

bool NeedsEscape(char16_t c) {
    return c == u'&' || c == u'<' || c == u'>' || c == Tab || c == Lf || c == Cr;
}

} // namespace

ConversionError::ConversionError(const QString& text)
    : std::runtime_error(ConversionMessage(text).toStdString()), message(ConversionMessage(text)) {}

int32_t WholeNumber(const QString& text) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    if (i == n)
        throw ConversionError(text);
    int64_t number = 0;
    for (; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            throw ConversionError(text);
        number = number * 10 + (c - u'0');
        if (number > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            throw ConversionError(text);
    }
    if (negative)
        number = -number;
    if (number > std::numeric_limits<int32_t>::max())
        throw ConversionError(text);
    return static_cast<int32_t>(number);
}

QString EncodeXmlText(QStringView text) {
    QString encoded;
    encoded.reserve(text.size());
    for (const QChar c : text) {
        if (!NeedsEscape(c.unicode())) {
            encoded += c;
            continue;
        }
        for (const Entity& entity : Entities)
            if (entity.character == c.unicode())
                encoded += entity.form;
    }
    return encoded;
}

QString DecodeXmlText(const QString& text) {
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString decoded;
    decoded.reserve(text.size());
    const QStringView view(text);
    for (qsizetype i = 0; i < view.size();) {
        if (view[i] == QLatin1Char('&')) {
            const QStringView rest = view.sliced(i);
            bool replaced = false;
            for (const Entity& entity : Entities) {
                if (rest.startsWith(entity.form)) {
                    decoded += QChar(entity.character);
                    i += entity.form.size();
                    replaced = true;
                    break;
                }
            }
            if (replaced)
                continue;
        }
        decoded += view[i++];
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
    for (const QChar c : text) {
        if (NeedsEscape(c.unicode())) {
            WriteLine(name, EncodeXmlText(text));
            return;
        }
    }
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
    return file.Open(fileName);
}

bool CXmlLoad::CheckHeader() {
    char16_t c;
    if (!file.Read(c)) // the byte-order mark, not compared
        return false;
    QString line;
    for (int i = 0; i < 1023 && file.Read(c); ++i) {
        line += QChar(c);
        if (c == Lf)
            break;
    }
    return line.contains(QStringLiteral("xml"));
}

int CXmlLoad::ReadElement() {
    tag.resize(0);
    value.resize(0);
    if (file.AtEnd()) {
        depth = 0;
        return 0;
    }

    // 0: looking for a tag, 1: in the tag, 2: in the value, 3: in the closing
    // tag, 4: done. TAB, LF and CR end the piece in every state, so a piece
    // never runs on into the next line; only the unit right after a "<" in
    // the value escapes that test.
    int state = 0;
    char16_t c;
    while (state < 4 && file.Read(c)) {
        if (c == Lf || c == Tab || c == Cr)
            break;
        switch (state) {
        case 0:
            if (c == u'<')
                state = 1;
            break;
        case 1:
            if (c == u'>')
                state = 2;
            else
                tag += QChar(c);
            break;
        case 2:
            if (c != u'<') {
                value += QChar(c);
            } else {
                char16_t d;
                if (!file.Read(d))
                    goto stopped;
                if (d == u'/') {
                    state = 3;
                } else {
                    value += QChar(c);
                    value += QChar(d);
                }
            }
            break;
        case 3:
            // The closing tag's name is not compared.
            if (c == u'>')
                state = 4;
            break;
        }
    }
stopped:
    if (state < 4 && value.isEmpty() && !tag.isEmpty())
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
}
