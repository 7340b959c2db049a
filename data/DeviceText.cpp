#include "data/DeviceText.h"

#include "data/MemoryMap.h"

#include <algorithm>
#include <iterator>

namespace {

struct Pair {
    char16_t character;
    uint8_t byte;
};

// Czech letters, mapped both ways.
constexpr Pair Group0[] = {
    {u'Š', 0x8A}, {u'Ž', 0x8E}, {u'š', 0x9A}, {u'ž', 0x9E}, {u'Á', 0xC1}, {u'Č', 0xC8},
    {u'É', 0xC9}, {u'Ě', 0xCC}, {u'Í', 0xCD}, {u'Ř', 0xD8}, {u'Ů', 0xD9}, {u'Ú', 0xDA},
    {u'Ý', 0xDD}, {u'á', 0xE1}, {u'č', 0xE8}, {u'é', 0xE9}, {u'ě', 0xEC}, {u'í', 0xED},
    {u'ř', 0xF8}, {u'ů', 0xF9}, {u'ú', 0xFA}, {u'ý', 0xFD},
};
constexpr Pair GermanOut[] = {{u'Ä', 0xC4}, {u'Ö', 0xD6}, {u'Ü', 0xDC},
                              {u'ä', 0xE4}, {u'ö', 0xF6}, {u'ü', 0xFC}};
constexpr Pair GermanIn[] = {{u'Ä', 0xC4}, {u'Ö', 0xD6}, {u'Ü', 0xDC}};
// In groups 3 to 10 the instrument shows these accented capitals for their
// bytes. They go back as the same bytes (see ToDeviceCharGroup), so a name
// read from an instrument can be written to it again unchanged.
constexpr Pair Croatian[] = {{u'Ć', 0xC6}, {u'Đ', 0xD0}};
constexpr Pair Polish[] = {{u'Ą', 0xA5}, {u'Ę', 0xCA}, {u'Ź', 0x8F}, {u'Ż', 0xAF}};
constexpr Pair Romanian[] = {{u'Ă', 0xC3}, {u'Ş', 0xAA}, {u'Ţ', 0xDE}};

struct Table {
    const Pair* begin = nullptr;
    const Pair* end = nullptr;
};

template <std::size_t N> constexpr Table Of(const Pair (&pairs)[N]) {
    return {pairs, pairs + N};
}

// The characters that only go to the instrument: each reads back as itself
// through the default rule.
Table OutTable(TextGroup group) {
    switch (group) {
    case 0: return Of(Group0);
    case 1: case 2: return Of(GermanOut);
    default: return {};
    }
}

// The characters the instrument shows for its bytes.
Table InTable(TextGroup group) {
    switch (group) {
    case 0: return Of(Group0);
    case 1: case 2: return Of(GermanIn);
    case 3: case 4: case 5: case 6: return Of(Croatian);
    case 7: case 8: case 9: return Of(Polish);
    case 10: return Of(Romanian);
    default: return {};
    }
}

const Pair* Find(Table table, char16_t c) {
    const Pair* hit =
        std::find_if(table.begin, table.end, [c](const Pair& p) { return p.character == c; });
    return hit != table.end ? hit : nullptr;
}

constexpr TextGroup Cyrillic = 11;

} // namespace

TextGroup CurrentTextGroup() { return ConfigBlock.textGroup; }

uint8_t ToDeviceCharGroup(char16_t c, TextGroup group) {
    if (group == Cyrillic && c >= 0x0410 && c <= 0x044F)
        return static_cast<uint8_t>(0xC0 + (c - 0x0410));
    // A character the group shows for one of its bytes goes out as that
    // byte, whatever the writing rules would make of it: so whatever the
    // instrument shows is written back as the same byte.
    if (const Pair* shown = Find(InTable(group), c))
        return shown->byte;
    if (const Pair* out = Find(OutTable(group), c))
        return out->byte;
    return static_cast<uint8_t>(c & 0xFF);
}

char16_t FromDeviceCharGroup(uint8_t b, TextGroup group) {
    if (group == Cyrillic && b >= 0xC0)
        return static_cast<char16_t>(0x0410 + (b - 0xC0));
    const Table table = InTable(group);
    const Pair* hit =
        std::find_if(table.begin, table.end, [b](const Pair& p) { return p.byte == b; });
    return hit != table.end ? hit->character : static_cast<char16_t>(b);
}

uint8_t ToDeviceChar(char16_t c) { return ToDeviceCharGroup(c, CurrentTextGroup()); }

char16_t FromDeviceChar(uint8_t b) { return FromDeviceCharGroup(b, CurrentTextGroup()); }

void ToDeviceText(const QString& text, uint8_t* field, int n) {
    ToDeviceTextGroup(text, field, n, CurrentTextGroup());
}

void ToDeviceTextGroup(const QString& text, uint8_t* field, int n, TextGroup group) {
    for (int i = 0; i < n; ++i)
        field[i] = i < text.size() ? ToDeviceCharGroup(text[i].unicode(), group) : 0;
}

QString FromDeviceTextGroup(const uint8_t* field, int n, TextGroup group) {
    QString text;
    for (int i = 0; i < n && field[i] != 0; ++i)
        text += QChar(FromDeviceCharGroup(field[i], group));
    return text;
}

QString FromDeviceText(const uint8_t* field, int n) {
    return FromDeviceTextGroup(field, n, CurrentTextGroup());
}

QStringList UnheldCharacters(const QString& text, TextGroup group) {
    QStringList unheld;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        QString character(text[i]);
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            character += text[++i];
        const bool held = character.size() == 1 && c != 0 &&
                          FromDeviceCharGroup(ToDeviceCharGroup(c, group), group) == c;
        if (!held && !unheld.contains(character))
            unheld << character;
    }
    return unheld;
}

QString SubText(const QString& text, int start, int count) {
    if (start < 1)
        start = 1;
    if (count < 1 || start > text.size())
        return {};
    return text.mid(start - 1, count);
}
