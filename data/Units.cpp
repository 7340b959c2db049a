/*
 * Holds the display-unit tables and maps a stored unit index to its row, factor, decimals and
 * name. An index outside the listed units falls to the final "---" row, which has factor 1 and one
 * decimal. The range checks accept NoValue besides the valid interval.
 */
#include "data/Units.h"

#include "data/ProjectImage.h"

namespace {
// Rounds the nominal factor to the nearest float and widens it back, so 0.01 becomes the float
// nearest 0.01 rather than the double nearest to it.
constexpr double Single(double nominal) {
    return static_cast<double>(static_cast<float>(nominal));
}
} // namespace

const DisplayUnit PressureUnitTable[PressureUnitCount + 1] = {
    {u"Pa", Single(1), 0},         {u"hPa", Single(0.01), 0},      {u"kPa", Single(0.001), 1},
    {u"MPa", Single(0.000001), 4}, {u"mbar", Single(0.01), 0},     {u"bar", Single(0.00001), 3},
    {u"psi", Single(0.000145), 2}, {u"at", Single(0.0000102), 3},  {u"mWs", Single(0.000102), 2},
    {u"mmWs", Single(0.102), 0},   {u"mmHg", Single(0.007501), 0}, {u"---", 1.0, 1},
};

const DisplayUnit FlowUnitTable[FlowUnitCount + 1] = {
    {u"m3/s", Single(1.0 / 3600000), 1},
    {u"m3/min", Single(1.0 / 60000), 1},
    {u"m3/h", Single(0.001), 1},
    {u"l/s", Single(1.0 / 3600), 3},
    {u"l/min", Single(1.0 / 60), 0},
    {u"l/h", Single(1), 0},
    {u"gal/s", Single(0.2641708 / 3600), 3},
    {u"gal/m", Single(0.2641708 / 60), 2},
    {u"gal/h", Single(0.2641708), 1},
    {u"---", 1.0, 1},
};

PressureValue DisplayPressure{0.0, 0};
FlowValue DisplayFlow{0.0, 0};

const DisplayUnit& PressureUnit(int32_t unit) {
    // Unit 11 and unit -1 both select row 11, the "---" row.
    return PressureUnitTable[unit >= 0 && unit < PressureUnitCount ? unit : PressureUnitCount];
}

const DisplayUnit& FlowUnit(int32_t unit) {
    return FlowUnitTable[unit >= 0 && unit < FlowUnitCount ? unit : FlowUnitCount];
}

double PressureFactor(const PressureValue& p) {
    return PressureUnit(p.unit).factor;
}
double FlowFactor(const FlowValue& q) {
    return FlowUnit(q.unit).factor;
}
uint8_t PressureDecimals(const PressureValue& p) {
    return PressureUnit(p.unit).decimals;
}
uint8_t FlowDecimals(const FlowValue& q) {
    return FlowUnit(q.unit).decimals;
}

QString PressureUnitName(const PressureValue& p) {
    return QString::fromUtf16(PressureUnit(p.unit).name);
}

QString FlowUnitName(const FlowValue& q) {
    return QString::fromUtf16(FlowUnit(q.unit).name);
}

// The special value is compared exactly; a NaN fails both bounds.
bool PressureValid(const PressureValue& p) {
    return p.value == NoValue || (p.value >= PressureMin && p.value <= PressureMax);
}

bool FlowValid(const FlowValue& q) {
    // NoValue lies below FlowMin, so without its own test an empty flow would count as out of
    // range.
    return q.value == NoValue || (q.value >= FlowMin && q.value <= FlowMax);
}
