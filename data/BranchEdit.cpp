#include "data/BranchEdit.h"

#include "data/DeviceText.h"
#include "data/EditValues.h"
#include "data/ParseNumber.h"
#include "data/Units.h"
#include "data/ValueText.h"
#include "data/ValveDatabase.h"

#include <algorithm>

int InsertBranchAfter(int current) {
    ProjectHeader& header = CurrentProject.header;
    if (header.branchCount >= MaxBranches)
        return -1;
    const int n = ++header.branchCount;
    // The branches after the current one move up one slot; the first copy
    // moves the slot just past the old list, which never holds a branch.
    for (int j = n; j >= current + 2; --j)
        CurrentProject.branches[j] = CurrentProject.branches[j - 1];
    const int added = n == 1 ? 0 : current + 1;
    InitBranch(added);
    return added;
}

void DeleteBranch(int index) {
    ProjectHeader& header = CurrentProject.header;
    if (header.branchCount <= 0)
        return;
    for (int j = std::max(index, 0); j < header.branchCount && j + 1 < BranchSlots; ++j)
        CurrentProject.branches[j] = CurrentProject.branches[j + 1];
    --header.branchCount;
}

bool SwapBranches(int a, int b) {
    const int count = CurrentProject.header.branchCount;
    if (a < 0 || b < 0 || a >= count || b >= count)
        return false;
    BranchRecord* branches = CurrentProject.branches;
    CurrentProject.swapBranch = branches[a];
    branches[a] = branches[b];
    branches[b] = CurrentProject.swapBranch;
    return true;
}

FieldCheck CheckProject(const ProjectEntry& entry, ProjectHeader& header) {
    if (entry.name.isEmpty())
        return {EditField::ProjectName, "Please fill name"};
    ToDeviceText(entry.name, header.name, DeviceTextLength);
    return {};
}

FieldCheck CheckBranch(const BranchEntry& entry, BranchRecord& b) {
    if (entry.name.isEmpty())
        return {EditField::BranchName, "Please fill name"};
    ToDeviceText(entry.name, b.name, DeviceTextLength);

    // A chosen entry counts, even one whose name is empty.
    if (entry.manufacturer < 0)
        return {EditField::Manufacturer, "Select manufacturer"};
    if (entry.type < 0)
        return {EditField::Type, "Select type"};
    b.valveIndex = static_cast<uint16_t>(SelectValveFromCombos(entry.manufacturer, entry.type));

    // The record is packed, so each field is stored by its own name rather
    // than through a reference that would assume alignment.
    using Store = void (*)(BranchRecord&, double);
    const struct {
        const QString& text;
        EditField field;
        Store store;
    } pressures[] = {{entry.initialPressure, EditField::InitialPressure,
                      [](BranchRecord& r, double v) { r.initialPressure = v; }},
                     {entry.finalPressure, EditField::FinalPressure,
                      [](BranchRecord& r, double v) { r.finalPressure = v; }}},
      flows[] = {{entry.requestedFlow, EditField::RequestedFlow,
                  [](BranchRecord& r, double v) { r.requestedFlow = v; }},
                 {entry.initialFlow, EditField::InitialFlow,
                  [](BranchRecord& r, double v) { r.initialFlow = v; }},
                 {entry.finalFlow, EditField::FinalFlow,
                  [](BranchRecord& r, double v) { r.finalFlow = v; }}};
    // Text that is no number is refused; an empty field means no value.
    double number = 0.0;
    const auto notANumber = [&](const QString& t) { return !t.isEmpty() && !IsNumber(t, number); };
    for (const auto& pressure : pressures) {
        if (notANumber(pressure.text))
            return {pressure.field, "Please fill valid pressure"};
        const double value = TextToPressure(DisplayPressure, pressure.text);
        if (!PressureValid(DisplayPressure))
            return {pressure.field, "Please fill valid pressure"};
        pressure.store(b, value);
    }
    for (const auto& flow : flows) {
        if (notANumber(flow.text))
            return {flow.field, "Please fill valid flow"};
        const double value = TextToFlow(DisplayFlow, flow.text);
        if (!FlowValid(DisplayFlow))
            return {flow.field, "Please fill valid flow"};
        flow.store(b, value);
    }

    // Presettings have no unit and are checked against the valve's own range;
    // for a valve without presetting they are stored as parsed.
    const bool hasPresetting = ValveHasPresetting();
    const double lowest = CurrentValve.presettingMin;
    const double highest = CurrentValve.presettingMax;
    const auto outOfRange = [&](double v) { return v < lowest || v > highest; };

    // A presetting shown as "None" (the valve set to none, as the instrument
    // records it) stays "None": read as a number the word would quietly
    // become 0.
    const QString noneText = PresettingText(PresettingNone);
    const auto isNone = [&](const QString& t) {
        return t.trimmed().compare(noneText, Qt::CaseInsensitive) == 0;
    };

    const QString& initial = entry.initialPresetting;
    double presetting = isNone(initial) ? PresettingNone : ParseNumber(initial);
    if (hasPresetting && !isNone(initial) &&
        (initial.isEmpty() || notANumber(initial) || outOfRange(presetting)))
        return {EditField::InitialPresetting, "Please fill valid presetting"};
    b.initialPresetting = presetting;

    // The final presetting may still be unknown.
    const QString& final = entry.finalPresetting;
    presetting = isNone(final)                      ? PresettingNone
                 : hasPresetting && final.isEmpty() ? NoPresetting
                                                    : ParseNumber(final);
    if (hasPresetting && !final.isEmpty() && !isNone(final) &&
        (notANumber(final) || outOfRange(presetting)))
        return {EditField::FinalPresetting, "Please fill valid presetting"};
    b.finalPresetting = presetting;
    return {};
}
