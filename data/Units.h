#pragma once
// Canonical units and display units of pressures and flows.
//
// Pressures are held in pascals and flows in litres per hour. A value is shown
// as the canonical value times the factor of its display unit, with the
// unit's number of decimals; a typed value is divided by the factor. The
// factors are single-precision constants used widened to double, which is why
// they are not the round nominal figures.
#include <QString>

#include <cstdint>

struct PressureValue {
    double value; // Pa
    int32_t unit; // index into PressureUnitTable
};

struct FlowValue {
    double value; // l/h
    int32_t unit; // index into FlowUnitTable
};

struct DisplayUnit {
    const char16_t* name;
    double factor;
    uint8_t decimals;
};

// The listed units; one more row follows each table and serves every index
// outside them, negative ones included.
constexpr int PressureUnitCount = 11;
constexpr int FlowUnitCount = 9;
extern const DisplayUnit PressureUnitTable[PressureUnitCount + 1];
extern const DisplayUnit FlowUnitTable[FlowUnitCount + 1];

// The current display units. Their `unit` is set from the settings and the
// unit dialog; their `value` is scratch for a caller that sets it and at once
// asks for its text.
extern PressureValue DisplayPressure;
extern FlowValue DisplayFlow;

const DisplayUnit& PressureUnit(int32_t unit);
const DisplayUnit& FlowUnit(int32_t unit);

double PressureFactor(const PressureValue& p);
double FlowFactor(const FlowValue& q);
uint8_t PressureDecimals(const PressureValue& p);
uint8_t FlowDecimals(const FlowValue& q);
QString PressureUnitName(const PressureValue& p);
QString FlowUnitName(const FlowValue& q);

// The valid ranges, both ends included.
constexpr double PressureMin = -200000.0; // Pa
constexpr double PressureMax = 2000000.0; // Pa
constexpr double FlowMin = 0.0;           // l/h
constexpr double FlowMax = 10000000.0;    // l/h

// PressureMin to PressureMax, or NoValue.
bool PressureValid(const PressureValue& p);
// FlowMin to FlowMax, or NoValue.
bool FlowValid(const FlowValue& q);
