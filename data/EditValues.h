#pragma once
// What the edit pages make of typed values and of the clock: typed pressures
// and flows in the display unit turned into pascals and litres per hour, and
// the project's last-change stamp.
#include "data/Units.h"

#include <QDateTime>
#include <QString>

#include <functional>

// The typed number in v's unit divided by the unit's factor, stored in
// v.value and returned; an empty text gives NoValue. Text that is no number
// reads as 0.
//
// A number that lies within the valid range as the range's limits are shown
// in v's unit, but a hair outside it once divided by the unit's
// single-precision factor ("20.000" bar gives 2000000.05 Pa), becomes the
// limit itself: every limit the page's hints show, and every value typed back
// as it is shown, is accepted. A number beyond the shown limits is left as it
// is, and fails the range check.
double TextToPressure(PressureValue& v, const QString& text);
double TextToFlow(FlowValue& v, const QString& text);

// "day.month.year hour:minute" with no leading zero on day and month, a
// four-digit year and two-digit hour and minute: 5.3.2017 09:07.
QString ProjectDateStamp(const QDateTime& time);

// The local date and time that stamps a confirmed change. Tests put a clock
// of their own in its place; an empty function restores the system clock.
using ProjectClock = std::function<QDateTime()>;
QDateTime ProjectClockNow();
ProjectClock SetProjectClock(ProjectClock clock);
