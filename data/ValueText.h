#pragma once
// The texts of pressures, flows and presettings, the captions of fields with
// a unit, and the one-value texts.
//
// Values are shown in fixed-point form with the decimals of their unit, the
// user's locale decimal separator (LocaleDecimalSeparator), ASCII digits, a
// leading "-" when negative and no thousands separators. A value that rounds
// to zero is shown without a minus sign. A pressure or flow that is not zero
// shows at least two significant digits: where its unit's decimals show
// fewer, it gets as many more as that needs.
#include "data/Units.h"

#include <QString>

#include <cstdint>

// "" for NoValue, "-----" for a value outside the valid range, else the value
// in the unit of `p`.
QString PressureText(const PressureValue& p);
QString FlowText(const FlowValue& q);

// "<label> [<unit>]"; an empty label gives "Pressure" for a pressure caption
// and stays empty for a flow caption.
QString PressureCaption(const PressureValue& p, const QString& label);
QString FlowCaption(const FlowValue& q, const QString& label);

// A presetting of branch `branch` of CurrentProject: "" for NoPresetting, the
// translated "None" for PresettingNone, else the value with 2 decimals.
QString InitialPresettingText(int branch);
QString FinalPresettingText(int branch);
QString PresettingText(double presetting);

QString CharText(char code);        // the one character of `code` (below 0x80)
QString IntText(int32_t value);     // decimal
QString UShortText(uint16_t value); // decimal, 0 to 65535
