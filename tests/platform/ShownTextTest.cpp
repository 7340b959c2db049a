// The cut of a text that reaches a title, a caption or a menu.
#include "platform/ShownText.h"

#include <gtest/gtest.h>

namespace {

TEST(ShownTextTest, CutsToTheLengthAndNeverHalvesACharacter) {
    // U+1D11E lies outside the Basic Multilingual Plane, so UTF-16 holds it as a surrogate pair.
    const QString clef = QString::fromUcs4(U"\U0001D11E"); // two UTF-16 units
    const struct {
        const char* name;
        QString text;
        qsizetype length;
        QString shown;
    } cases[] = {
        {"short", QStringLiteral("Boiler room"), 300, QStringLiteral("Boiler room")},
        {"exactly the length", QStringLiteral("abc"), 3, QStringLiteral("abc")},
        {"long", QStringLiteral("abcdef"), 4, QStringLiteral("abcd")},
        {"pair across the cut", QStringLiteral("ab") + clef + QStringLiteral("c"), 3,
         QStringLiteral("ab")},
        {"pair before the cut", QStringLiteral("ab") + clef + QStringLiteral("c"), 4,
         QStringLiteral("ab") + clef},
        {"empty", QString(), 300, QString()},
    };
    // Lengths count UTF-16 units: with length 3 the cut would fall between the pair's halves, so
    // the whole pair goes and "ab" is left.
    for (const auto& c : cases)
        EXPECT_EQ(platform::ShownText(c.text, c.length), c.shown) << c.name;
    // Without a length the cut is at ShownTextLength.
    EXPECT_EQ(platform::ShownText(QString(100000, u'x')).size(), platform::ShownTextLength);
}

} // namespace
