#include "records/AnySepNumber.h"

#include "data/ParseNumber.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace {

bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Decimal exponent of the leading digit beyond which a value certainly
// exceeds the largest double, and below which it certainly rounds to zero.
constexpr long long Overflow = 309;

bool IsPlainSeparator(QChar c) {
    return c == QLatin1Char('.') || c == QLatin1Char(',');
}
constexpr long long Underflow = -400;

// The grammar of ConvertNumber in data/ParseNumber, converted to a double
// rounded once from the decimal digits. With `anySeparator`, "." and ","
// both stand for the separator, which is what converting the text with every
// "." made "," (or every "," made ".") amounts to.
bool ConvertDouble(QStringView text, QStringView separator, bool anySeparator, double& result) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;

    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');

    std::string digits;
    while (i < n && IsDigit(text[i]))
        digits.push_back(char(text[i++].unicode()));
    const long long integerDigits = static_cast<long long>(digits.size());
    bool hasSeparator = false;
    if (anySeparator && i < n && (text[i] == QLatin1Char('.') || text[i] == QLatin1Char(','))) {
        hasSeparator = true;
        ++i;
    } else if (!anySeparator && !separator.isEmpty() && text.sliced(i).startsWith(separator)) {
        hasSeparator = true;
        i += separator.size();
    }
    if (hasSeparator) {
        while (i < n && IsDigit(text[i]))
            digits.push_back(char(text[i++].unicode()));
    }
    if (digits.empty() && !hasSeparator)
        return false;

    long long exponent = 0;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
            negativeExponent = text[i++] == QLatin1Char('-');
        while (i < n && IsDigit(text[i])) {
            if (exponent < 1000000000LL)
                exponent = exponent * 10 + (text[i].unicode() - '0');
            ++i;
        }
        if (negativeExponent)
            exponent = -exponent;
    }

    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    if (i != n)
        return false;

    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        result = negative ? -0.0 : 0.0;
        return true;
    }
    const long long leading = integerDigits - 1 - static_cast<long long>(first) + exponent;
    if (leading > Overflow)
        return false;
    if (leading < Underflow) {
        result = negative ? -0.0 : 0.0;
        return true;
    }

    std::string plain = negative ? "-" : "";
    plain.append(digits, first, std::string::npos);
    plain += 'e';
    plain += std::to_string(exponent - (static_cast<long long>(digits.size()) - integerDigits));

    double value = 0.0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (error == std::errc::result_out_of_range) {
        // Too large fails; too small is zero, as in ParseNumber.
        if (leading >= 0)
            return false;
        value = negative ? -0.0 : 0.0;
    } else if (error != std::errc()) {
        return false;
    }
    result = value;
    return true;
}

} // namespace

double StrToFloatAnySep(const QString& text, bool& ok) {
    ok = true;
    double value = 0.0;
    // Most texts of the table that are no number (dates aside) hold a
    // character no attempt accepts: those fail without the three attempts.
    const bool possible = std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return IsDigit(c) || c == QLatin1Char(' ') || c == QLatin1Char('.') ||
               c == QLatin1Char(',') || c == QLatin1Char('+') || c == QLatin1Char('-') ||
               c == QLatin1Char('e') || c == QLatin1Char('E');
    });
    if (possible) {
        // The locale's separator, then "." or "," (the second and third
        // attempts accept the same texts with the same values).
        if (ConvertDouble(text, LocaleDecimalSeparator(), false, value) ||
            ConvertDouble(text, {}, true, value))
            return value;
    } else if (const QString separator = LocaleDecimalSeparator();
               separator.size() != 1 || !IsPlainSeparator(separator.front())) {
        // A locale with a separator of its own may still accept the text.
        if (ConvertDouble(text, separator, false, value) || ConvertDouble(text, {}, true, value))
            return value;
    }
    ok = false;
    return 0.0;
}
