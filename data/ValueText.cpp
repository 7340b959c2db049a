#include "data/ValueText.h"

#include "data/ParseNumber.h"
#include "data/ProjectImage.h"
#include "lang/Lang.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

// Enough decimals for the first two significant digits of the smallest
// double; FixedText's buffer holds a text with this many.
constexpr int MaxFixedDecimals = 330;

// `value` with `decimals` digits after the separator.
QString FixedText(double value, int decimals) {
    char buffer[400];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (error != std::errc())
        return QString();
    QString text = QString::fromLatin1(buffer, end - buffer);
    // "-0.00" and the like: a value that rounds to zero has no sign.
    if (buffer[0] == '-' &&
        std::find_if(buffer, end, [](char c) { return c >= '1' && c <= '9'; }) == end)
        text.remove(0, 1);
    if (decimals > 0)
        text.replace(QLatin1Char('.'), LocaleDecimalSeparator());
    return text;
}

// How many significant digits a fixed-point text shows: the digits from the
// first one that is not zero.
int SignificantDigits(const QString& text) {
    int count = 0;
    for (const QChar c : text) {
        if (c.isDigit() && (count > 0 || c != u'0'))
            ++count;
    }
    return count;
}

// A measured value in fixed-point form with its unit's decimals. A non-zero
// value those decimals would show with fewer than two significant digits
// (2100 l/h in m3/min as "0.0") gets the decimals it needs for two
// ("0.035"): such a text, read back, stays within 5 % of the value, and a
// value is never shown as zero.
QString MeasuredText(double value, int decimals) {
    QString text = FixedText(value, decimals);
    if (value == 0.0 || !std::isfinite(value) || SignificantDigits(text) >= 2)
        return text;
    // Two digits from the first significant one; log10 may be off by one
    // near a power of ten, which the loop below makes up for.
    const int needed = 1 - static_cast<int>(std::floor(std::log10(std::fabs(value))));
    decimals = std::max(decimals, needed);
    text = FixedText(value, decimals);
    while (SignificantDigits(text) < 2 && decimals < MaxFixedDecimals)
        text = FixedText(value, ++decimals);
    return text;
}

} // namespace

QString PressureText(const PressureValue& p) {
    if (p.value == NoValue)
        return QString();
    if (!PressureValid(p))
        return QStringLiteral("-----");
    return MeasuredText(p.value * PressureFactor(p), PressureDecimals(p));
}

QString FlowText(const FlowValue& q) {
    if (q.value == NoValue)
        return QString();
    if (!FlowValid(q))
        return QStringLiteral("-----");
    return MeasuredText(q.value * FlowFactor(q), FlowDecimals(q));
}

QString PressureCaption(const PressureValue& p, const QString& label) {
    const QString shown = label.isEmpty() ? QStringLiteral("Pressure") : label;
    return shown + QStringLiteral(" [") + PressureUnitName(p) + QLatin1Char(']');
}

QString FlowCaption(const FlowValue& q, const QString& label) {
    return label + QStringLiteral(" [") + FlowUnitName(q) + QLatin1Char(']');
}

QString PresettingText(double presetting) {
    if (presetting == NoPresetting)
        return QString();
    if (presetting == PresettingNone)
        return Translate(QStringLiteral("None"));
    return FixedText(presetting, 2);
}

QString InitialPresettingText(int branch) {
    return PresettingText(CurrentProject.branches[branch].initialPresetting);
}

QString FinalPresettingText(int branch) {
    return PresettingText(CurrentProject.branches[branch].finalPresetting);
}

QString CharText(char code) {
    return QString(QChar(static_cast<unsigned char>(code)));
}

QString IntText(int32_t value) {
    return QString::number(value);
}

QString UShortText(uint16_t value) {
    return QString::number(value);
}
