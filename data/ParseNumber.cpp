#include "data/ParseNumber.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

QString LocaleDecimalSeparator() {
    return QLocale().decimalPoint();
}

namespace {

bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Decimal exponent of the leading digit beyond which a value certainly
// exceeds 3.4e38, and below which it certainly rounds to zero in single
// precision.
constexpr long long Overflow = 38;
constexpr long long Underflow = -50;

} // namespace

bool ScanNumber(QStringView text, QStringView separator, bool anySeparator, NumberText& number) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;

    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');

    // Mantissa digits without the separator, and how many stand before it.
    std::string digits;
    while (i < n && IsDigit(text[i]))
        digits.push_back(char(text[i++].unicode()));
    const long long integerDigits = static_cast<long long>(digits.size());
    bool hasSeparator = false;
    if (anySeparator) {
        hasSeparator = i < n && (text[i] == QLatin1Char('.') || text[i] == QLatin1Char(','));
        if (hasSeparator)
            ++i;
    } else if (!separator.isEmpty() && text.sliced(i).startsWith(separator)) {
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
            // Saturate: anything this large is out of range either way.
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

    number.negative = negative;
    const std::size_t first = digits.find_first_not_of('0');
    number.zero = first == std::string::npos;
    number.scientific.clear();
    if (number.zero)
        return true;
    number.leading = integerDigits - 1 - static_cast<long long>(first) + exponent;
    std::string plain = negative ? "-" : "";
    plain.append(digits, first, std::string::npos);
    plain += 'e';
    plain += std::to_string(exponent - (static_cast<long long>(digits.size()) - integerDigits));
    number.scientific = std::move(plain);
    return true;
}

bool ConvertNumber(QStringView text, QStringView separator, float& result) {
    NumberText number;
    if (!ScanNumber(text, separator, false, number))
        return false;
    if (number.zero || number.leading < Underflow) {
        result = number.negative ? -0.0f : 0.0f;
        return true;
    }
    if (number.leading > Overflow)
        return false;

    const std::string& plain = number.scientific;
    double wide = 0.0;
    std::from_chars(plain.data(), plain.data() + plain.size(), wide);
    if (std::fabs(wide) > 3.4e38)
        return false;
    // Rounded once, straight from the decimal digits.
    float single = 0.0f;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), single);
    result = error == std::errc() ? single : static_cast<float>(wide);
    return true;
}

bool IsNumber(const QString& text, double& result) {
    float value = 0.0f;
    bool converted = ConvertNumber(text, LocaleDecimalSeparator(), value);
    if (!converted) {
        // The second and third attempts read the copy with "," and then "."
        // as the separator. For locales whose separator is "." or "," this is
        // the same as converting the replaced copy with the locale's
        // separator, and in locales with any other separator it still reads
        // "." and ",".
        QString copy = text;
        converted = ConvertNumber(copy.replace(QLatin1Char('.'), QLatin1Char(',')), u",", value) ||
                    ConvertNumber(copy.replace(QLatin1Char(','), QLatin1Char('.')), u".", value);
    }
    if (converted)
        result = value;
    return converted;
}

double ParseNumber(const QString& text) {
    double value = 0.0;
    return IsNumber(text, value) ? value : 0.0;
}

bool IsFileNumber(const QString& text, double& result) {
    if (IsNumber(text, result))
        return true;
    QStringView body = QStringView(text).trimmed();
    bool negative = false;
    if (!body.isEmpty() && (body.front() == QLatin1Char('+') || body.front() == QLatin1Char('-'))) {
        negative = body.front() == QLatin1Char('-');
        body = body.sliced(1);
    }
    const double sign = negative ? -1.0 : 1.0;
    if (body.compare(u"nan", Qt::CaseInsensitive) == 0) {
        result = std::copysign(std::numeric_limits<double>::quiet_NaN(), sign);
        return true;
    }
    if (body.compare(u"inf", Qt::CaseInsensitive) == 0) {
        result = sign * std::numeric_limits<double>::infinity();
        return true;
    }
    // A number of the forms IsNumber reads that it refused: one beyond single
    // precision.
    NumberText number;
    if (!ScanNumber(text, u".", true, number) || number.zero)
        return false;
    const std::string& plain = number.scientific;
    double wide = 0.0;
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), wide);
    if (error == std::errc::result_out_of_range)
        wide = number.leading > 0 ? sign * std::numeric_limits<double>::infinity() : sign * 0.0;
    else if (error != std::errc())
        return false;
    result = wide;
    return true;
}
