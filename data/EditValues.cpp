#include "data/EditValues.h"

#include "data/ParseNumber.h"
#include "data/ProjectImage.h"

#include <utility>

namespace {

ProjectClock& Clock() {
    static ProjectClock clock;
    return clock;
}

} // namespace

double TextToPressure(PressureValue& v, const QString& text) {
    v.value = text.isEmpty() ? NoValue : ParseNumber(text) / PressureFactor(v);
    return v.value;
}

double TextToFlow(FlowValue& v, const QString& text) {
    v.value = text.isEmpty() ? NoValue : ParseNumber(text) / FlowFactor(v);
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
