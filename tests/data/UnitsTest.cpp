// Display units, number parsing and the texts of values.
#include "data/Units.h"
#include "data/ParseNumber.h"
#include "data/ProjectImage.h"
#include "data/ValueText.h"
#include "tests/data/DataFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class UnitsTest : public DataFixture {};

// One expected table row: the unit number, its display name as UTF-16, the factor that turns the
// stored value into that unit, and how many decimals the text uses.
struct UnitRow {
    int unit;
    const char16_t* name;
    double factor;
    int decimals;
};

// The expected factors are single-precision roundings widened to double, and EXPECT_EQ compares
// them exactly, so a factor held at double precision would fail. Numbers past the last named unit,
// and negative ones, give "---", factor 1 and one decimal.
TEST_F(UnitsTest, TablesHoldTheSinglePrecisionFactors) {
    const UnitRow pressure[] = {
        {0, u"Pa", 1.0, 0},
        {1, u"hPa", 0.009999999776482582, 0},
        {2, u"kPa", 0.0010000000474974513, 1},
        {3, u"MPa", 9.999999974752427e-7, 4},
        {4, u"mbar", 0.009999999776482582, 0},
        {5, u"bar", 9.999999747378752e-6, 3},
        {6, u"psi", 0.0001449999981559813, 2},
        {7, u"at", 1.0200000360782724e-5, 3},
        {8, u"mWs", 0.00010199999815085903, 2},
        {9, u"mmWs", 0.10199999809265137, 0},
        {10, u"mmHg", 0.007501000072807074, 0},
        {11, u"---", 1.0, 1},
        {12, u"---", 1.0, 1},
        {-1, u"---", 1.0, 1},
    };
    for (const UnitRow& row : pressure) {
        // Only the unit number matters here; the value 0.0 is never read by the name, factor or
        // decimals lookups.
        const PressureValue p{0.0, row.unit};
        SCOPED_TRACE(row.unit);
        EXPECT_EQ(PressureUnitName(p), QString::fromUtf16(row.name));
        EXPECT_EQ(PressureFactor(p), row.factor);
        EXPECT_EQ(PressureDecimals(p), row.decimals);
    }

    const UnitRow flow[] = {
        {0, u"m3/s", 2.7777778655035945e-7, 1},
        {1, u"m3/min", 1.6666666851961054e-5, 1},
        {2, u"m3/h", 0.0010000000474974513, 1},
        {3, u"l/s", 0.00027777778450399637, 3},
        {4, u"l/min", 0.01666666753590107, 0},
        {5, u"l/h", 1.0, 0},
        {6, u"gal/s", 7.33807755750604e-5, 3},
        {7, u"gal/m", 0.004402846563607454, 2},
        {8, u"gal/h", 0.2641707956790924, 1},
        {9, u"---", 1.0, 1},
        {-7, u"---", 1.0, 1},
    };
    for (const UnitRow& row : flow) {
        const FlowValue q{0.0, row.unit};
        SCOPED_TRACE(row.unit);
        EXPECT_EQ(FlowUnitName(q), QString::fromUtf16(row.name));
        EXPECT_EQ(FlowFactor(q), row.factor);
        EXPECT_EQ(FlowDecimals(q), row.decimals);
    }
}

// A text and the double ParseNumber must return for it; 0.0 is also the expected result for every
// text that does not parse.
struct ParseCase {
    const char16_t* text;
    double result;
};

// Cases that give the same result whatever the locale's separator.
const ParseCase AnyLocaleCases[] = {
    {u"", 0.0},
    {u"abc", 0.0},
    {u"1e39", 0.0},
    {u"3.5e38", 0.0},
    {u"-3,25", -3.25},
    {u"-3.25", -3.25},
    {u"0.1", 0.10000000149011612},
    {u"0,1", 0.10000000149011612},
    {u" 2.5 ", 2.5},
    {u"1.234,5", 0.0},
    {u"1,234.5", 0.0},
    {u"1.2.3", 0.0},
    {u"1234.56", 1234.56005859375},
    {u"1234.5678", 1234.5677490234375},
    {u"-9999999.000000", -9999999.0},
    {u"+7", 7.0},
    {u"1e3", 1000.0},
    {u"2.5E-1", 0.25},
    {u"1e", 1.0}, // exponent digits may be missing
    {u".5", 0.5}, // and so may the integer digits
    {u"5.", 5.0},
    {u"e5", 0.0}, // but not both digits and separator
    {u"-", 0.0},
    {u"\t2.5", 0.0}, // only U+0020 counts as a blank
    {u"1 000", 0.0},
    {u"0x10", 0.0},
    {u"nan", 0.0},
    {u"1e-60", 0.0},
};

// Runs every AnyLocaleCases entry under whatever locale is active at the call, so each block below
// reuses the same expectations.
void ExpectParses() {
    for (const ParseCase& c : AnyLocaleCases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(ParseNumber(text), c.result);
    }
}

TEST_F(UnitsTest, ParseNumberReadsPointAndCommaInEveryLocale) {
    {
        SCOPED_TRACE("separator .");
        ExpectParses();
    }
    {
        SCOPED_TRACE("separator ,");
        // With "," as the locale separator, "-3.25" and "0.1" must still parse, and "1.234,5" must
        // still be refused rather than read as grouping.
        UseLocale(QLocale::German, QLocale::Germany);
        ASSERT_EQ(LocaleDecimalSeparator(), QStringLiteral(","));
        ExpectParses();
    }
    {
        // A locale whose separator is neither: files and typed numbers with
        // "." or "," still read.
        SCOPED_TRACE("separator U+066B");
        // The assertion on the next line fixes U+066B as the separator, so the shared cases then
        // show that "." and "," are accepted even when neither belongs to the locale.
        UseLocale(QLocale::Arabic, QLocale::Egypt);
        ASSERT_EQ(LocaleDecimalSeparator(), QString(QChar(0x066B)));
        ExpectParses();
        // The locale's own separator is accepted as well: 2, U+066B, 5 reads as 2.5.
        EXPECT_EQ(ParseNumber(QString::fromUtf16(u"2\u066B5")), 2.5);
    }
}

// Results are rounded to float. 3.4e38 stays within the float range while 3.5e38 above gives 0.0;
// 16777217 needs 25 bits, so it lands on 16777216; 1e-40 survives as a subnormal while 1e-60 above
// underflows to 0.0.
TEST_F(UnitsTest, ParseNumberKeepsSinglePrecisionUpToItsLimit) {
    EXPECT_EQ(ParseNumber(QStringLiteral("3.4e38")), double(3.4e38f));
    EXPECT_EQ(ParseNumber(QStringLiteral("-3.4e38")), -double(3.4e38f));
    EXPECT_EQ(ParseNumber(QStringLiteral("16777217")), 16777216.0);
    EXPECT_EQ(ParseNumber(QStringLiteral("1e-40")), double(1e-40f)); // subnormal
}

struct TextCase {
    int unit;
    const char* text;
};

// Each unit turns 2000000 Pa into value × factor at that unit's decimals, e.g. unit 5: 2000000 ×
// ~1e-5 = 20, three decimals, "20.000".
TEST_F(UnitsTest, PressureTextInEveryUnit) {
    // 2000000 Pa, the top of the range, in each unit.
    const TextCase cases[] = {
        {0, "2000000"}, {1, "20000"},  {2, "2000.0"}, {3, "2.0000"},
        {4, "20000"},   {5, "20.000"}, {6, "290.00"}, {7, "20.400"},
        {8, "204.00"},  {9, "204000"}, {10, "15002"}, {11, "2000000.0"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.unit);
        EXPECT_EQ(PressureText({2000000.0, c.unit}), QString::fromLatin1(c.text));
        // NoValue gives an empty text, while values just outside the range on either side give
        // "-----".
        EXPECT_EQ(PressureText({NoValue, c.unit}), QString());
        EXPECT_EQ(PressureText({2000000.5, c.unit}), QStringLiteral("-----"));
        EXPECT_EQ(PressureText({-200000.5, c.unit}), QStringLiteral("-----"));
    }
    // Both ends of the range, -200000 and 2000000 Pa, still get a number.
    EXPECT_EQ(PressureText({-200000.0, 0}), QStringLiteral("-200000"));
    EXPECT_EQ(PressureText({1500.0, 11}), QStringLiteral("1500.0"));
    // NaN fails the range check and shows "-----", like any value out of range.
    EXPECT_EQ(PressureText({std::nan(""), 0}), QStringLiteral("-----"));
}

// 3600 l/h in each unit, e.g. unit 3: 3600 × ~0.000277778 = 1, three decimals, "1.000".
TEST_F(UnitsTest, FlowTextInEveryUnit) {
    // 3600 l/h in each unit.
    const TextCase cases[] = {
        {0, "0.0010"}, {1, "0.060"}, {2, "3.6"},   {3, "1.000"}, {4, "60"},
        {5, "3600"},   {6, "0.264"}, {7, "15.85"}, {8, "951.0"}, {9, "3600.0"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.unit);
        EXPECT_EQ(FlowText({3600.0, c.unit}), QString::fromLatin1(c.text));
        EXPECT_EQ(FlowText({NoValue, c.unit}), QString());
        EXPECT_EQ(FlowText({-0.001, c.unit}), QStringLiteral("-----"));
        EXPECT_EQ(FlowText({10000000.5, c.unit}), QStringLiteral("-----"));
    }
    // Zero flow shows as plain "0" in a zero-decimal unit, not as a widened text.
    EXPECT_EQ(FlowText({0.0, 4}), QStringLiteral("0"));
    EXPECT_EQ(FlowText({10000000.0, 5}), QStringLiteral("10000000"));
}

// Texts use the locale's decimal separator and never a group separator: 2000000 Pa in unit 0 stays
// "2000000", not "2.000.000".
TEST_F(UnitsTest, ValueTextsUseTheLocaleSeparatorAndNoGrouping) {
    UseLocale(QLocale::German, QLocale::Germany);
    EXPECT_EQ(PressureText({2000000.0, 5}), QStringLiteral("20,000"));
    EXPECT_EQ(PressureText({2000000.0, 0}), QStringLiteral("2000000"));
    EXPECT_EQ(FlowText({3600.0, 3}), QStringLiteral("1,000"));
    EXPECT_EQ(PresettingText(2.5), QStringLiteral("2,50"));
}

// A negative zero, or a presetting of -0.004 that rounds to zero, shows no minus sign.
TEST_F(UnitsTest, ValueRoundingToZeroHasNoMinusSign) {
    EXPECT_EQ(PressureText({-0.0, 0}), QStringLiteral("0"));
    EXPECT_EQ(PresettingText(-0.004), QStringLiteral("0.00"));
    // A pressure or flow that is not zero never rounds to zero.
    EXPECT_EQ(PressureText({-0.4, 0}), QStringLiteral("-0.40"));
    EXPECT_EQ(PressureText({-40.0, 5}), QStringLiteral("-0.00040"));
    EXPECT_EQ(PressureText({-0.6, 0}), QStringLiteral("-0.60"));
}

// The text of a value with exactly its unit's decimals, as every value was
// shown before small values got more.
QString UnitDecimalsText(double shown, int decimals) {
    return QString::number(shown, 'f', decimals);
}

// Counts digits from the first non-zero one onward, so "0.0030" gives 2 and "-0.00040" gives 2.
int SignificantDigitsOf(const QString& text) {
    int count = 0;
    for (const QChar c : text)
        if (c.isDigit() && (count > 0 || c != u'0'))
            ++count;
    return count;
}

// Every unit, including the number FlowUnitCount or PressureUnitCount itself through the inclusive
// bounds, must show at least two significant digits for each sample value.
TEST_F(UnitsTest, NonZeroValuesShowTwoSignificantDigitsInEveryUnit) {
    const double flows[] = {50.0, 180.0, 2100.0, 25000.0, 0.5};
    const double pressures[] = {500.0, 21000.0, 150000.0, 5.0, -350.0};
    // Read back, the text is within 5 % of the value; a text that showed two
    // significant digits already stays as it was.
    const auto check = [](double value, double factor, int decimals, const QString& text) {
        SCOPED_TRACE(text.toStdString());
        // UnitDecimalsText formats with QString::number, which always writes ".", so comparing it
        // with the tested text only holds while the locale set before these loops uses "."; the
        // German locale is switched on only afterwards.
        const double shown = value * factor;
        // Dividing the parsed text by the factor reads it back in the stored unit, where it must
        // lie within 5 % of the value.
        const double readBack = ParseNumber(text) / factor;
        EXPECT_NEAR(readBack, value, std::fabs(value) * 0.05);
        EXPECT_GE(SignificantDigitsOf(text), 2);
        const QString before = UnitDecimalsText(shown, decimals);
        // When the plain unit-decimals text already has two significant digits, the tested text
        // must equal it; widening may only change texts that had fewer.
        if (SignificantDigitsOf(before) >= 2) {
            EXPECT_EQ(text, before);
        }
    };
    for (int unit = 0; unit <= FlowUnitCount; ++unit) {
        for (const double flow : flows) {
            SCOPED_TRACE(testing::Message() << "flow unit " << unit << ", " << flow << " l/h");
            const FlowValue q{flow, unit};
            check(flow, FlowFactor(q), FlowDecimals(q), FlowText(q));
        }
    }
    for (int unit = 0; unit <= PressureUnitCount; ++unit) {
        for (const double pressure : pressures) {
            SCOPED_TRACE(testing::Message()
                         << "pressure unit " << unit << ", " << pressure << " Pa");
            const PressureValue p{pressure, unit};
            check(pressure, PressureFactor(p), PressureDecimals(p), PressureText(p));
        }
    }

    // The demo's flows in its default unit, and the smallest value there is.
    EXPECT_EQ(FlowText({2100.0, 1}), QStringLiteral("0.035"));
    // 2100 × ~2.78e-7 ≈ 0.000583 would be "0.0" at one decimal; widening to two significant digits
    // gives "0.00058".
    EXPECT_EQ(FlowText({2100.0, 0}), QStringLiteral("0.00058"));
    EXPECT_EQ(FlowText({180.0, 1}), QStringLiteral("0.0030"));
    EXPECT_EQ(FlowText({0.0, 1}), QStringLiteral("0.0"));
    EXPECT_EQ(PressureText({21000.0, 2}), QStringLiteral("21.0"));
    // Factor 1 with the smallest subnormal double: the widened text must reach its first two
    // significant digits, about 4.9e-324, and so ends in "49".
    const QString smallest = FlowText({std::numeric_limits<double>::denorm_min(), 5});
    EXPECT_TRUE(smallest.endsWith(QStringLiteral("49"))) << smallest.toStdString();
    // Widened texts carry the user's separator too.
    UseLocale(QLocale::German, QLocale::Germany);
    // Widened texts use the locale separator too.
    EXPECT_EQ(FlowText({2100.0, 1}), QStringLiteral("0,035"));
}

// Pressure is valid from -200000 to 2000000, flow from 0 to 10000000, both ends included; NoValue
// passes both, while NaN and infinity pass neither.
TEST_F(UnitsTest, RangesIncludeBothEndsAndNoValue) {
    struct Case {
        double value;
        bool pressure;
        bool flow;
    };
    const Case cases[] = {
        {NoValue, true, true},
        {-200000.0, true, false},
        {-200000.0000001, false, false},
        {-0.001, true, false},
        {0.0, true, true},
        {2000000.0, true, true},
        {2000000.0000001, false, true},
        {10000000.0, false, true},
        {10000000.000001, false, false},
        {std::numeric_limits<double>::quiet_NaN(), false, false},
        {std::numeric_limits<double>::infinity(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(PressureValid({c.value, 0}), c.pressure);
        EXPECT_EQ(FlowValid({c.value, 5}), c.flow);
    }
}

// The presetting texts read the values stored in branch slot 3, so each case writes both
// presetting fields before asking for the two texts.
TEST_F(UnitsTest, PresettingTexts) {
    BranchRecord& branch = CurrentProject.branches[3];
    const struct {
        double value;
        const char* text;
    } cases[] = {{PresettingNone, "None"},
                 {NoPresetting, ""},
                 {2.5, "2.50"},
                 {-2.5, "-2.50"},
                 {0.0, "0.00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        // PresettingNone shows "None" and NoPresetting an empty text; any other value gets two
        // decimals.
        branch.initialPresetting = c.value;
        branch.finalPresetting = c.value;
        EXPECT_EQ(InitialPresettingText(3), QString::fromLatin1(c.text));
        EXPECT_EQ(FinalPresettingText(3), QString::fromLatin1(c.text));
    }
}

TEST_F(UnitsTest, Captions) {
    EXPECT_EQ(PressureCaption({0.0, 2}, QString()), QStringLiteral("Pressure [kPa]"));
    EXPECT_EQ(PressureCaption({0.0, 2}, QStringLiteral("Initial pressure")),
              QStringLiteral("Initial pressure [kPa]"));
    EXPECT_EQ(FlowCaption({0.0, 7}, QStringLiteral("Final flow")),
              QStringLiteral("Final flow [gal/m]"));
    // An empty flow caption keeps only the unit part with its leading space, while an empty
    // pressure caption gets "Pressure" in front.
    EXPECT_EQ(FlowCaption({0.0, 5}, QString()), QStringLiteral(" [l/h]"));
    EXPECT_EQ(FlowCaption({0.0, 9}, QStringLiteral("Flow")), QStringLiteral("Flow [---]"));
}

TEST_F(UnitsTest, OneValueTexts) {
    // A control character comes back as that one UTF-16 unit, unchanged.
    const QString control = CharText(0x10);
    ASSERT_EQ(control.size(), 1);
    EXPECT_EQ(control.at(0).unicode(), 0x10);
    EXPECT_EQ(CharText('A'), QStringLiteral("A"));
    // INT_MIN is written as -2147483647 - 1 because 2147483648 does not fit an int.
    EXPECT_EQ(IntText(-2147483647 - 1), QStringLiteral("-2147483648"));
    EXPECT_EQ(IntText(42), QStringLiteral("42"));
    EXPECT_EQ(UShortText(65535), QStringLiteral("65535"));
    EXPECT_EQ(UShortText(0), QStringLiteral("0"));
}

} // namespace
