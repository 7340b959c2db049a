#include "data/BranchEdit.h"

#include "data/DeviceText.h"
#include "data/EditValues.h"
#include "data/ParseNumber.h"
#include "data/ProjectNames.h"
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
    for (int j = n; j >= current + 2; --j) {
        CurrentProject.branches[j] = CurrentProject.branches[j - 1];
        CopyBranchNameText(j, j - 1);
    }
    const int added = n == 1 ? 0 : current + 1;
    InitBranch(added);
    return added;
}

void DeleteBranch(int index) {
    ProjectHeader& header = CurrentProject.header;
    if (header.branchCount <= 0)
        return;
    for (int j = std::max(index, 0); j < header.branchCount && j + 1 < BranchSlots; ++j) {
        CurrentProject.branches[j] = CurrentProject.branches[j + 1];
        CopyBranchNameText(j, j + 1);
    }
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
    SwapBranchNameTexts(a, b);
    return true;
}

ProjectEntry ProjectEntryShown(const ProjectHeader& header) {
    return {ProjectNameText(header.name)};
}

BranchEntry BranchEntryShown(int branch) {
    BranchEntry shown;
    if (branch < 0 || branch >= BranchSlots)
        return shown;
    const BranchRecord& b = CurrentProject.branches[branch];
    shown.name = ProjectNameText(b.name);
    const auto pressure = [](double value) {
        DisplayPressure.value = value;
        return PressureText(DisplayPressure);
    };
    const auto flow = [](double value) {
        DisplayFlow.value = value;
        return FlowText(DisplayFlow);
    };
    shown.initialPressure = pressure(b.initialPressure);
    shown.finalPressure = pressure(b.finalPressure);
    shown.requestedFlow = flow(b.requestedFlow);
    shown.initialFlow = flow(b.initialFlow);
    shown.finalFlow = flow(b.finalFlow);
    shown.initialPresetting = InitialPresettingText(branch);
    shown.finalPresetting = FinalPresettingText(branch);
    return shown;
}

QString UnheldCharactersDetail(const QStringList& characters) {
    return characters.join(QLatin1Char(' '));
}

namespace {

// Stores a typed name through the project's text group, or refuses it when
// the group cannot hold one of its characters: stored, the name would read
// back as another text.
FieldCheck StoreName(const QString& name, uint8_t* field, EditField control) {
    const TextGroup group = ProjectTextGroup();
    const QStringList unheld = UnheldCharacters(name, group);
    if (!unheld.isEmpty())
        return {control, UnheldCharactersMessage, UnheldCharactersDetail(unheld)};
    StoreNameText(field, name);
    KeepProjectTextGroup();
    return {};
}

} // namespace

FieldCheck CheckProject(const ProjectEntry& entry, ProjectHeader& header,
                        const ProjectEntry* shown) {
    if (entry.name.isEmpty())
        return {EditField::ProjectName, "Please fill name"};
    // A name left as shown keeps its bytes: the text shown may not map back
    // to them (a character of another text group, bytes after the end).
    if (!shown || entry.name != shown->name)
        return StoreName(entry.name, header.name, EditField::ProjectName);
    return {};
}

FieldCheck CheckBranch(const BranchEntry& entry, BranchRecord& b, const BranchEntry* shown) {
    // Whether the user left a field's text as the page showed it. Such a
    // field keeps the record's value bit for bit: the text is rounded to the
    // unit's decimals, and reading it back would store the rounding.
    const auto unchanged = [&entry, shown](QString BranchEntry::*text) {
        return shown && entry.*text == shown->*text;
    };

    if (entry.name.isEmpty())
        return {EditField::BranchName, "Please fill name"};
    if (!unchanged(&BranchEntry::name)) {
        FieldCheck name = StoreName(entry.name, b.name, EditField::BranchName);
        if (!name.Passed())
            return name;
    }

    // A chosen entry counts, even one whose name is empty.
    if (entry.manufacturer < 0)
        return {EditField::Manufacturer, "Select manufacturer"};
    if (entry.type < 0)
        return {EditField::Type, "Select type"};
    b.valveIndex = static_cast<uint16_t>(SelectValveFromCombos(entry.manufacturer, entry.type));

    // The record is packed, so each field is read and stored by its own name
    // rather than through a reference that would assume alignment.
    using Load = double (*)(const BranchRecord&);
    using Store = void (*)(BranchRecord&, double);
    struct Value {
        QString BranchEntry::*text;
        EditField field;
        Load load;
        Store store;
    };
    const Value pressures[] = {{&BranchEntry::initialPressure, EditField::InitialPressure,
                                [](const BranchRecord& r) { return double{r.initialPressure}; },
                                [](BranchRecord& r, double v) { r.initialPressure = v; }},
                               {&BranchEntry::finalPressure, EditField::FinalPressure,
                                [](const BranchRecord& r) { return double{r.finalPressure}; },
                                [](BranchRecord& r, double v) { r.finalPressure = v; }}};
    const Value flows[] = {{&BranchEntry::requestedFlow, EditField::RequestedFlow,
                            [](const BranchRecord& r) { return double{r.requestedFlow}; },
                            [](BranchRecord& r, double v) { r.requestedFlow = v; }},
                           {&BranchEntry::initialFlow, EditField::InitialFlow,
                            [](const BranchRecord& r) { return double{r.initialFlow}; },
                            [](BranchRecord& r, double v) { r.initialFlow = v; }},
                           {&BranchEntry::finalFlow, EditField::FinalFlow,
                            [](const BranchRecord& r) { return double{r.finalFlow}; },
                            [](BranchRecord& r, double v) { r.finalFlow = v; }}};
    // Text that is no number is refused; an empty field means no value. A
    // field left as shown is checked as the value it keeps, so a value
    // outside the range ("-----") is refused as before.
    double number = 0.0;
    const auto notANumber = [&](const QString& t) { return !t.isEmpty() && !IsNumber(t, number); };
    for (const Value& pressure : pressures) {
        const QString& text = entry.*pressure.text;
        if (unchanged(pressure.text)) {
            DisplayPressure.value = pressure.load(b);
        } else {
            if (notANumber(text))
                return {pressure.field, "Please fill valid pressure"};
            TextToPressure(DisplayPressure, text);
        }
        if (!PressureValid(DisplayPressure))
            return {pressure.field, "Please fill valid pressure"};
        pressure.store(b, DisplayPressure.value);
    }
    for (const Value& flow : flows) {
        const QString& text = entry.*flow.text;
        if (unchanged(flow.text)) {
            DisplayFlow.value = flow.load(b);
        } else {
            if (notANumber(text))
                return {flow.field, "Please fill valid flow"};
            TextToFlow(DisplayFlow, text);
        }
        if (!FlowValid(DisplayFlow))
            return {flow.field, "Please fill valid flow"};
        flow.store(b, DisplayFlow.value);
    }

    // Presettings have no unit and are checked against the valve's own range;
    // for a valve without presetting they are stored as parsed. The check
    // reads the text even when it is left as shown: the range's limits are
    // single-precision figures, as typed numbers are, so the stored double
    // of a presetting on a limit may lie a hair outside it.
    const bool hasPresetting = ValveHasPresetting();
    const double lowest = CurrentValve.presettingMin;
    const double highest = PresettingMaximum(CurrentValve);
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
    if (!unchanged(&BranchEntry::initialPresetting))
        b.initialPresetting = presetting;

    // The final presetting may still be unknown.
    const QString& final = entry.finalPresetting;
    presetting = isNone(final)                      ? PresettingNone
                 : hasPresetting && final.isEmpty() ? NoPresetting
                                                    : ParseNumber(final);
    if (hasPresetting && !final.isEmpty() && !isNone(final) &&
        (notANumber(final) || outOfRange(presetting)))
        return {EditField::FinalPresetting, "Please fill valid presetting"};
    if (!unchanged(&BranchEntry::finalPresetting))
        b.finalPresetting = presetting;
    return {};
}
