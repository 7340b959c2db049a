#pragma once
// The project print-out: CurrentProject as fixed-width text, a page heading
// and up to 10 branches of seven lines each per page, with a page-break line
// between pages.
#include "print/PrintLines.h"

// The 83-hyphen rule between the blocks of the project print-out.
QString ProjectRule();

// Adds the print-out of CurrentProject to `out`. It leaves CurrentValveIndex
// at the valve of the last branch printed and DisplayFlow and DisplayPressure
// holding the last flow and pressure printed (their units unchanged). A
// project without branches, or with a negative branch count, gives the single
// line of one blank.
void BuildProjectPrintOut(PrintOut& out);

// The texts of a branch as the print-out shows them.
// The manufacturer name, a blank and the valve type name of valve `index`,
// each without blanks or control characters at its ends; makes `index` the
// current valve.
QString PrintValveText(int index);
// The value in the current flow (pressure) display unit, a blank, the unit
// name and two blanks; leaves the value in DisplayFlow (DisplayPressure).
QString PrintFlowText(double value);
QString PrintPressureText(double value);
