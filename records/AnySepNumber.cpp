#include "records/AnySepNumber.h"

#include "data/ParseNumber.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace {

bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool IsPlainSeparator(QChar c) {
    return c == QLatin1Char('.') || c == QLatin1Char(',');
}

// Decimal exponent of the leading digit beyond which a value certainly
// exceeds the largest double, and below which it certainly rounds to zero.
constexpr long long Overflow = 309;
constexpr long long Underflow = -400;

// ParseNumber's form, converted to a double rounded once from the decimal
// digits. With `anySeparator`, "." and "," both stand for the separator,
// which is what converting the text with every "." made "," (or every ","
// made ".") amounts to.
bool ConvertDouble(QStringView text, QStringView separator, bool anySeparator, double& result) {
    NumberText number;
    if (!ScanNumber(text, separator, anySeparator, number))
        return false;
    if (number.zero || number.leading < Underflow) {
        result = number.negative ? -0.0 : 0.0;
        return true;
    }
    if (number.leading > Overflow)
        return false;

    const std::string& plain = number.scientific;
    double value = 0.0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Too large fails; too small is zero, as in ParseNumber.
        if (number.leading >= 0)
            return false;
        value = number.negative ? -0.0 : 0.0;
    } else if (error != std::errc()) {
        return false;
    }
    result = value;
    return true;
}

} // namespace

double StrToFloatAnySep(const QString& text, bool& ok) {
    return StrToFloatAnySep(text, LocaleDecimalSeparator(), ok);
}

double StrToFloatAnySep(QStringView text, const QString& separator, bool& ok) {
    ok = true;
    double value = 0.0;
    // Most texts of the table that are no number (dates aside) hold a
    // character no attempt accepts: those fail without the three attempts,
    // unless the locale has a separator of its own, which may accept them.
    const bool possible = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return IsDigit(c) || c == QLatin1Char(' ') || c == QLatin1Char('.') ||
               c == QLatin1Char(',') || c == QLatin1Char('+') || c == QLatin1Char('-') ||
               c == QLatin1Char('e') || c == QLatin1Char('E');
    });
    const bool ownSeparator = separator.size() != 1 || !IsPlainSeparator(separator.front());
    // The locale's separator, then "." or "," (the second and third attempts
    // accept the same texts with the same values).
    if ((possible || ownSeparator) &&
        (ConvertDouble(text, separator, false, value) || ConvertDouble(text, {}, true, value)))
        return value;
    ok = false;
    return 0.0;
}
