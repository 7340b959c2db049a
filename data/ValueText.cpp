#include "data/ValueText.h"

#include "data/ParseNumber.h"
#include "data/ProjectImage.h"
#include "lang/Lang.h"

#include <algorithm>
#include <charconv>

namespace {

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

} // namespace

QString PressureText(const PressureValue& p) {
    if (p.value == NoValue)
        return QString();
    if (!PressureValid(p))
        return QStringLiteral("-----");
    return FixedText(p.value * PressureFactor(p), PressureDecimals(p));
}

QString FlowText(const FlowValue& q) {
    if (q.value == NoValue)
        return QString();
    if (!FlowValid(q))
        return QStringLiteral("-----");
    return FixedText(q.value * FlowFactor(q), FlowDecimals(q));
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
