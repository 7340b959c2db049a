/*
 * Builds the project print-out from CurrentProject's header and branches. BuildProjectPrintOut
 * writes for each page a heading of blank lines, the project name and page number, a rule and the
 * last change, then up to BranchesPerPage branches through AddBranch, with a page break only while
 * branches remain. The formatters store each value in the shared CurrentValveIndex, DisplayFlow or
 * DisplayPressure before formatting it, so those keep the last value printed.
 */
#include "print/ProjectPrint.h"

#include "data/DeviceText.h"
#include "data/ProjectImage.h"
#include "data/ProjectNames.h"
#include "data/Units.h"
#include "data/ValueText.h"
#include "data/ValveDatabase.h"
#include "lang/Lang.h"
#include "lang/LanguageFile.h"

#include <algorithm>

namespace {

constexpr int BranchesPerPage = 10;

// Seven lines: the rule, name, valve and requested flow, then one line each for the initial and
// final flow, presetting and pressure, whose two label and field pairs fill 82 columns when no
// text exceeds its width.
void AddBranch(PrintOut& out, int i) {
    const BranchRecord& branch = CurrentProject.branches[i];

    out.AddLine(ProjectRule());

    out.Label(Translate(QStringLiteral("Branch")));
    out.Field(ProjectNameText(branch.name));
    out.NewLine();

    out.Label(Translate(QStringLiteral("Valve")));
    // The valve text is the only branch field right-aligned.
    out.RightField(PrintValveText(branch.valveIndex));
    out.NewLine();

    out.Label(Translate(QStringLiteral("Requested flow")));
    out.Field(PrintFlowText(branch.requestedFlow));
    out.NewLine();

    out.Label(Translate(QStringLiteral("Initial flow")));
    out.Field(PrintFlowText(branch.initialFlow));
    out.Label(Translate(QStringLiteral("Final flow")));
    out.Field(PrintFlowText(branch.finalFlow));
    out.NewLine();

    out.Label(Translate(QStringLiteral("Initial presetting")));
    out.Field(InitialPresettingText(i));
    out.Label(Translate(QStringLiteral("Final presetting")));
    out.Field(FinalPresettingText(i));
    out.NewLine();

    out.Label(Translate(QStringLiteral("Initial pressure")));
    out.Field(PrintPressureText(branch.initialPressure));
    out.Label(Translate(QStringLiteral("Final pressure")));
    out.Field(PrintPressureText(branch.finalPressure));
    out.NewLine();
}

} // namespace

QString ProjectRule() {
    return QString(83, u'-');
}

QString PrintValveText(int index) {
    // The manufacturer and valve names are read from the current valve, so the index is made
    // current first.
    CurrentValveIndex = index;
    return TrimControls(CurrentManufacturerName()) + u' ' + TrimControls(CurrentValveName());
}

QString PrintFlowText(double value) {
    // Formatting goes through DisplayFlow so the value appears in its current display unit.
    DisplayFlow.value = value;
    return FlowText(DisplayFlow) + u' ' + FlowUnitName(DisplayFlow) + QStringLiteral("  ");
}

QString PrintPressureText(double value) {
    DisplayPressure.value = value;
    return PressureText(DisplayPressure) + u' ' + PressureUnitName(DisplayPressure) +
           QStringLiteral("  ");
}

void BuildProjectPrintOut(PrintOut& out) {
    const ProjectHeader& header = CurrentProject.header;
    // The image never holds more than MaxBranches; a count past it is not
    // read beyond the branch slots.
    const int n = std::min<int>(header.branchCount, MaxBranches);

    int page = 1;
    // A project with no branches, or a negative count, ends with this single line because the page
    // loop never runs.
    out.AddLine(QStringLiteral(" "));
    // E.g. 25 branches give pages with branches 0 to 9, 10 to 19 and 20 to 24, numbered 1 to 3.
    for (int first = 0; first < n; first += BranchesPerPage) {
        out.AddLine(QStringLiteral(" "));
        out.AddLine(QStringLiteral(" "));

        out.Label(Translate(QStringLiteral("Project")));
        out.Field(ProjectNameText(header.name));
        // The two blank fields put "Page n" at column 77 when the project name fits its 18
        // columns.
        out.Field(QStringLiteral(" "));
        out.Field(QStringLiteral(" "));
        out.Field(Translate(QStringLiteral("Page")) + u' ' + IntText(page));
        out.NewLine();

        out.AddLine(ProjectRule());

        out.Label(Translate(QStringLiteral("Last change")));
        out.Field(ProjectNameText(header.lastChange));
        out.NewLine();

        int i = first;
        for (; i < first + BranchesPerPage && i < n; ++i)
            AddBranch(out, i);
        // No break after the last page, so the print-out ends without an empty page.
        if (i < n) {
            out.PageBreak();
            ++page;
        }
    }
}
