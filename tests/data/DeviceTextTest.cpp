// Conversion between UTF-16 text and the instrument's 8-bit text fields, per
// text group, and the substring routine of the records code.
#include "data/DeviceText.h"
#include "data/MemoryMap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The current text group comes from the configuration block copy; every test
// starts from the state before the first read (all zero, group 0).
class DeviceTextTest : public ::testing::Test {
protected:
    void SetUp() override { std::memset(&ConfigBlock, 0, sizeof ConfigBlock); }
    void TearDown() override { std::memset(&ConfigBlock, 0, sizeof ConfigBlock); }
    static void UseGroup(TextGroup group) { ConfigBlock.textGroup = group; }
};

struct CharOut {
    TextGroup group;
    char16_t character;
    uint8_t byte;
};

struct CharIn {
    TextGroup group;
    uint8_t byte;
    char16_t character;
};

// clang-format off
const CharOut OutCases[] = {
    {0, u'Č', 0xC8},
    {0, u'ý', 0xFD},
    {0, u'Ć', 0x06},       // not Czech: low 8 bits
    {0, u'A', 0x41},
    {1, u'ä', 0xE4},
    {2, u'Ü', 0xDC},
    {1, u'Č', 0x0C},       // the Czech table belongs to group 0 only
    {3, u'C', 'C'},
    {3, u'\u00C6', 0xC6}, // Æ: low 8 bits, although 0xC6 reads as Ć
    {11, u'\u0410', 0xC0}, // А
    {11, u'\u044F', 0xFF}, // я
    {11, u'\u0401', 0x01}, // Ё has no entry
    {11, u'Č', 0x0C},
    {12, u'Č', 0x0C},      // no tables from 12 on
    {12, u'\u0410', 0x10},
    {0xFFFF, u'Š', 0x60},  // an erased configuration block's group
    {0xFFFF, u'ä', 0xE4},
};

const CharIn InCases[] = {
    {0, 0xC8, u'Č'},
    {0, 0xF3, u'ó'},       // no entry: the character of that code
    {0, 0xAC, u'\u00AC'},  // ¬
    {0, 0x41, u'A'},
    {1, 0xE4, u'ä'},       // back through the default rule
    {2, 0xC4, u'Ä'},
    {3, 0xC6, u'Ć'},
    {5, 0xD0, u'Đ'},
    {3, 0x43, u'C'},
    {3, 0xC8, u'\u00C8'},  // È: the Czech table is group 0's only
    {7, 0xA5, u'Ą'},
    {8, 0x8F, u'Ź'},
    {9, 0xAF, u'Ż'},
    {10, 0xDE, u'Ţ'},
    {11, 0xC0, u'\u0410'},
    {11, 0xFF, u'\u044F'},
    {11, 0xBF, u'\u00BF'}, // just below the Cyrillic range
    {11, 0x01, u'\u0001'},
    {12, 0xC8, u'\u00C8'},
    {0xFFFF, 0xC6, u'\u00C6'},
};
// clang-format on

TEST_F(DeviceTextTest, CharactersGoOutByTheCurrentGroup) {
    for (const CharOut& c : OutCases) {
        UseGroup(c.group);
        EXPECT_EQ(ToDeviceChar(c.character), c.byte)
            << "group " << c.group << ", U+" << std::hex << int(c.character);
    }
}

TEST_F(DeviceTextTest, BytesComeBackByTheCurrentAndByAGivenGroup) {
    for (const CharIn& c : InCases) {
        UseGroup(c.group);
        EXPECT_EQ(int(FromDeviceChar(c.byte)), int(c.character))
            << "group " << c.group << ", byte 0x" << std::hex << int(c.byte);
        // The explicit group wins over the current one.
        UseGroup(c.group == 11 ? 0 : 11);
        EXPECT_EQ(int(FromDeviceCharGroup(c.byte, c.group)), int(c.character))
            << "group " << c.group << ", byte 0x" << std::hex << int(c.byte);
    }
}

TEST_F(DeviceTextTest, EuroSignHasNoEntryInAnyGroup) {
    for (TextGroup group : {0, 1, 3, 7, 10, 11, 12, 0xFFFF}) {
        UseGroup(group);
        EXPECT_EQ(ToDeviceChar(u'€'), 0xAC) << "group " << group;
        EXPECT_EQ(int(FromDeviceChar(0xAC)), 0x00AC) << "group " << group;
    }
}

// Each character a group shows for one of its bytes goes out as that byte,
// so a name read from an instrument can go back to it as it was, and the
// character typed is held.
TEST_F(DeviceTextTest, AccentedCapitalsGoOutAsTheBytesTheyAreShownFor) {
    // clang-format off
    const CharOut cases[] = {
        {3, u'Ć', 0xC6}, {4, u'Ć', 0xC6}, {5, u'Đ', 0xD0}, {6, u'Đ', 0xD0},
        {7, u'Ą', 0xA5}, {8, u'Ę', 0xCA}, {9, u'Ź', 0x8F}, {9, u'Ż', 0xAF},
        {10, u'Ă', 0xC3}, {10, u'Ş', 0xAA}, {10, u'Ţ', 0xDE},
    };
    // clang-format on
    for (const CharOut& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "group " << c.group << ", U+" << std::hex << int(c.character));
        UseGroup(c.group);
        EXPECT_EQ(ToDeviceChar(c.character), c.byte);
        EXPECT_EQ(int(FromDeviceChar(c.byte)), int(c.character));
        EXPECT_TRUE(UnheldCharacters(QString(QChar(c.character)), c.group).isEmpty());
        uint8_t field[16];
        const QString name = QStringLiteral("x") + QChar(c.character) + QStringLiteral("y");
        ToDeviceText(name, field, 16);
        EXPECT_EQ(FromDeviceText(field, 16), name);
    }
}

// In every group, each byte reads as a character that goes out as that same
// byte again: no byte the instrument holds is lost by reading and writing.
TEST_F(DeviceTextTest, EveryByteOfEveryGroupGoesBackAsItself) {
    for (int group = 0; group <= 13; ++group) {
        for (int b = 1; b <= 0xFF; ++b) {
            const char16_t c = FromDeviceCharGroup(static_cast<uint8_t>(b), group);
            EXPECT_EQ(int(ToDeviceCharGroup(c, group)), b)
                << "group " << group << ", byte 0x" << std::hex << b;
        }
    }
}

TEST_F(DeviceTextTest, LongTextFillsTheFieldWithoutTerminator) {
    // A guard byte after the 16-byte field shows that nothing is written or
    // read past it.
    uint8_t field[17];
    std::memset(field, 0xEE, sizeof field);
    ToDeviceText(QStringLiteral("ABCDEFGHIJKLMNOPQRST"), field, 16);
    EXPECT_EQ(std::memcmp(field, "ABCDEFGHIJKLMNOP", 16), 0);
    EXPECT_EQ(field[16], 0xEE);
    EXPECT_EQ(FromDeviceText(field, 16).toStdString(), "ABCDEFGHIJKLMNOP");
}

TEST_F(DeviceTextTest, ShortTextIsZeroFilled) {
    uint8_t field[16];
    std::memset(field, 0xEE, sizeof field);
    ToDeviceText(QStringLiteral("Žár"), field, 16);
    const uint8_t expected[16] = {0x8E, 0xE1, 'r'};
    EXPECT_EQ(std::memcmp(field, expected, 16), 0);
    EXPECT_EQ(FromDeviceText(field, 16), QStringLiteral("Žár"));

    ToDeviceText(QString(), field, 16);
    const uint8_t zeros[16] = {};
    EXPECT_EQ(std::memcmp(field, zeros, 16), 0);
}

TEST_F(DeviceTextTest, FieldReadStopsAtTheFirstZeroByte) {
    const uint8_t leadingZero[16] = {0, 'A', 'B', 'C', 'D'};
    EXPECT_TRUE(FromDeviceText(leadingZero, 16).isEmpty());
    const uint8_t inner[16] = {'A', 'B', 0, 'C', 'D'};
    EXPECT_EQ(FromDeviceText(inner, 16).toStdString(), "AB");
}

TEST_F(DeviceTextTest, ConversionFollowsTheGroupAtEachCall) {
    uint8_t field[16];
    ToDeviceText(QStringLiteral("Č"), field, 16);
    EXPECT_EQ(field[0], 0xC8);
    UseGroup(11);
    EXPECT_EQ(int(FromDeviceText(field, 16)[0].unicode()), 0x0418); // И
    const uint8_t record[32] = {0xC8};
    EXPECT_EQ(FromDeviceTextGroup(record, 32, 0), QStringLiteral("Č"));
}

TEST(SubTextTest, CutsByOneBasedStartAndCount) {
    struct Case {
        const char* text;
        int start;
        int count;
        const char* expected;
    };
    const Case cases[] = {
        {"abcdef", 0, 3, "abc"}, {"abcdef", 5, 100, "ef"}, {"abcdef", 1, 0, ""},
        {"abcdef", -3, 2, "ab"}, {"abcdef", 6, 1, "f"},    {"abcdef", 7, 1, ""},
        {"abcdef", 2, -1, ""},   {"abcdef", 2, 3, "bcd"},  {"", 1, 5, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SubText(QString::fromLatin1(c.text), c.start, c.count).toStdString(), c.expected)
            << '"' << c.text << "\" from " << c.start << " count " << c.count;
}

} // namespace
