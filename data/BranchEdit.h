#pragma once
// The project editor's logic without its window: the branch list commands on
// CurrentProject, and the checks that the Project and Branch pages' Ok runs
// before storing what was typed.
#include "data/ProjectImage.h"

#include <QString>
#include <QStringList>

// Branch list. Each works on CurrentProject and leaves the modified flag, the
// date stamp and the window to the caller.

// Adds an empty branch after `current` (the first when the list is empty) and
// returns its index; -1 when the list already holds MaxBranches.
int InsertBranchAfter(int current);
// Removes branch `index`; the branches after it close up. Nothing happens
// when the list is empty.
void DeleteBranch(int index);
// Exchanges branches `a` and `b`; false (and nothing changes) unless both
// lie in the list.
bool SwapBranches(int a, int b);

// The fields of the edit pages, in the order their checks run.
enum class EditField {
    None,
    ProjectName,
    BranchName,
    Manufacturer,
    Type,
    InitialPressure,
    FinalPressure,
    RequestedFlow,
    InitialFlow,
    FinalFlow,
    InitialPresetting,
    FinalPresetting,
};

// The first check that failed: its field and its message (the source text,
// to be translated by the caller). `field` is None when every check passed.
// A message with "%s" takes `detail` in its place.
struct FieldCheck {
    EditField field = EditField::None;
    const char* message = nullptr;
    QString detail{};
    bool Passed() const { return field == EditField::None; }
};

// The refusal of a name with characters the instrument's text group cannot
// hold; "%s" takes those characters.
constexpr const char* UnheldCharactersMessage =
    "These characters cannot be stored in the instrument: %s";
// The characters of UnheldCharacters as the refusal lists them.
QString UnheldCharactersDetail(const QStringList& characters);

// What the Project page holds.
struct ProjectEntry {
    QString name;
};

// What the Branch page holds: the texts of its edits and the rows chosen in
// its two lists (-1 for none). Pressures and flows are in the display units.
struct BranchEntry {
    QString name;
    int manufacturer = -1;
    int type = -1;
    QString initialPressure, finalPressure;
    QString requestedFlow, initialFlow, finalFlow;
    QString initialPresetting, finalPresetting;
};

// What the pages show for the project and for `branch` of CurrentProject
// now, in the current display units: Ok compares the typed texts with these,
// so a field the user left alone keeps its stored value whatever was shown
// or moved since the page was filled.
ProjectEntry ProjectEntryShown(const ProjectHeader& header);
BranchEntry BranchEntryShown(int branch);

// Checks the project name and stores it (its first 16 characters) into
// `header`. With `shown`, the page as it was filled from `header`: a name
// left as shown keeps the header's bytes. A name the project's text group
// cannot hold is refused, and the header keeps its name; a stored name
// keeps that group as the project's own.
FieldCheck CheckProject(const ProjectEntry& entry, ProjectHeader& header,
                        const ProjectEntry* shown = nullptr);

// Checks the branch fields in their order and stores each into `record` as
// soon as its own check has passed, so that a failure leaves the fields
// before it stored. The name is checked as the project name is. Choosing
// the valve makes it the current valve (SelectValveFromCombos). Pressures
// and flows are read through
// DisplayPressure and DisplayFlow and checked as pascals and litres per hour;
// presettings against the current valve's range when it has one. Text that
// is no number is refused (an empty pressure or flow is NoValue). A
// presetting shown as "None" stays PresettingNone; an empty final presetting
// of a valve with presetting is NoPresetting.
//
// With `shown`, the page as it was filled from `record`: a field whose text
// is still the one shown keeps the record's value bit for bit, since the
// text is rounded to its unit's decimals. Such a pressure or flow is checked
// as the value it keeps; a presetting by its text. Without `shown` every
// field is read from its text.
FieldCheck CheckBranch(const BranchEntry& entry, BranchRecord& record,
                       const BranchEntry* shown = nullptr);
