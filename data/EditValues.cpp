#include "data/EditValues.h"

#include "data/ParseNumber.h"
#include "data/ProjectImage.h"
#include "data/ValueText.h"

#include <utility>

namespace {

ProjectClock& Clock() {
    static ProjectClock clock;
    return clock;
}

} // namespace

namespace {

// The typed number `typed` in the unit of `v`, whose canonical value `v`
// holds, taken as the limit it is shown as (see TextToPressure). `text` gives
// the text a canonical value is shown as in that unit. The comparison is made
// between the numbers as typed: a limit's text read back passes through the
// same conversion as the typed text, so the two compare equal.
template <typename Value, typename Text>
void FitToShownLimits(Value& v, double typed, double lowest, double highest, Text text) {
    const auto shown = [&v, &text](double limit) {
        Value at = v;
        at.value = limit;
        return ParseNumber(text(at));
    };
    if (v.value < lowest && typed >= shown(lowest))
        v.value = lowest;
    else if (v.value > highest && typed <= shown(highest))
        v.value = highest;
}

} // namespace

double TextToPressure(PressureValue& v, const QString& text) {
    if (text.isEmpty()) {
        v.value = NoValue;
        return v.value;
    }
    const double typed = ParseNumber(text);
    v.value = typed / PressureFactor(v);
    FitToShownLimits(v, typed, PressureMin, PressureMax,
                     [](const PressureValue& p) { return PressureText(p); });
    return v.value;
}

double TextToFlow(FlowValue& v, const QString& text) {
    if (text.isEmpty()) {
        v.value = NoValue;
        return v.value;
    }
    const double typed = ParseNumber(text);
    v.value = typed / FlowFactor(v);
    FitToShownLimits(v, typed, FlowMin, FlowMax, [](const FlowValue& q) { return FlowText(q); });
    return v.value;
}

QString ProjectDateStamp(const QDateTime& time) {
    const QDate date = time.date();
    const QTime clock = time.time();
    return QStringLiteral("%1.%2.%3 %4:%5")
        .arg(date.day())
        .arg(date.month())
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(clock.hour(), 2, 10, QLatin1Char('0'))
        .arg(clock.minute(), 2, 10, QLatin1Char('0'));
}

QDateTime ProjectClockNow() {
    return Clock() ? Clock()() : QDateTime::currentDateTime();
}

ProjectClock SetProjectClock(ProjectClock clock) {
    return std::exchange(Clock(), std::move(clock));
}
