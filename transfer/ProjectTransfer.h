#pragma once
// Projects between the program and the instrument's ten project slots: the
// configuration block, the list of the stored projects, reading one project
// and writing one into its own slot, a new slot or a slot chosen to be
// overwritten. No window here: the commands ask their questions through the
// functions they are given, and report on a status sink.
#include "data/MemoryMap.h"
#include "data/ProjectImage.h"
#include "transfer/SlotWrite.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class StatusSink;
class TFix64;

// ---- steps inside an open connection; each throws Fix64Error on a failed
// exchange ----

// Reads the 100-byte configuration block and clamps it. ConfigBlock (and with
// it the text group of every later conversion) takes the block over only when
// all of it arrived.
void ReadConfigBlock(TFix64& device);
// Reads the headers of slots 0 .. projectCount - 1 into SlotHeaders, in order.
void ListSlots(TFix64& device);
// Reads the branch records of `slot` that its listed header counts (cut to
// 0..60) into `into`, whose header becomes that listed header.
void ReadSlotProject(TFix64& device, int slot, ProjectImage& into);

// Whether two slot headers name the same project: the same name, branch
// count and last-change text.
bool SameSlotProject(const ProjectHeader& a, const ProjectHeader& b);

// The list items of the listed slots: the slot counted from 1, ": " and the
// project's name.
QStringList SlotItems();
// "K740: " and the project's name: the label of a project that lives in an
// instrument slot.
QString DeviceProjectLabel(const ProjectHeader& header);
// Copies a project read by ReadSlotProject into CurrentProject: the header
// and the branch records it counts. Records past the count keep their
// contents. Its names are held in the text group of the configuration block
// read with it.
void TakeOverProject(const ProjectImage& read);

// ---- whole commands, each over one connection ----

// Lists the instrument's projects and reads the one the user chooses into
// `into`. `noProjects` is called (connection still open) when the instrument
// holds none; `choose` gets the list items and returns the index chosen, or
// -1. Returns the slot read, or -1 when nothing was read (no projects, no
// choice, or a failure shown on `status`). CurrentProject is not touched: the
// caller takes `into` over with TakeOverProject.
int ReadProjectFromDevice(TFix64& device, StatusSink& status,
                          const std::function<void()>& noProjects,
                          const std::function<int(const QStringList&)>& choose, ProjectImage& into);

// Writes `project` back into `slot` (see SlotWrite.h for the write and its
// outcome). The configuration block is read again first, so that projects
// added on the instrument meanwhile stay counted and its other bytes are the
// instrument's own; the project is written before the block, whose
// currentSlot becomes `slot`. After a failure ConfigBlock holds the block as
// read, never one that was not written.
//
// A slot at or past the project count just read no longer holds a project on
// the instrument (projects were deleted there): a project written into it
// would be out of every list. Nothing is written then, the status shows
// SlotGoneText and `slotGone`, when given, is called (connection still open).
//
// The project's names go to the instrument in its text group (just read).
// When that group cannot hold a character of them, nothing is written, and
// the refusal (UnheldNamesText) is shown on the status (and given to
// SlotSave::refused). Once the project lives in the slot (SlotWrite::Landed)
// its names are held in that group.
SlotWrite WriteProjectToSlot(TFix64& device, StatusSink& status, ProjectImage& project, int slot,
                             const std::function<void()>& slotGone = {});

// The refusal of a write whose names hold `characters` that the instrument's
// text group cannot hold.
QString UnheldNamesText(const QStringList& characters);

// What a save into the project's own slot checks first and tells the user.
struct SlotSave {
    // The headers that show the slot holds this project
    // (ProjectOnDevice::OwnHeaders). When there are any, the slot's header
    // is read before anything is written, and a slot that holds none of them
    // holds another project (deleted and made again on the instrument): it is
    // overwritten only when `overwriteOther`, given the name found there,
    // says yes (connection still open).
    std::vector<ProjectHeader> ownHeaders;
    std::function<bool(const QString& nameInSlot)> overwriteOther;
    // As for WriteProjectToSlot above.
    std::function<void()> slotGone;
    // Called with the refusal when the instrument's text group cannot hold
    // the project's names (connection still open); nothing is written.
    std::function<void(const QString&)> refused;
};

// WriteProjectToSlot with the checks and reports of `save`. Nothing is
// written on the user's No.
SlotWrite WriteProjectToSlot(TFix64& device, StatusSink& status, ProjectImage& project, int slot,
                             const SlotSave& save);

// The refusal of a save into `slot` that the instrument no longer counts.
QString SlotGoneText(int slot);
// The question before a save into `slot`, which now holds the project
// `nameInSlot`.
QString SlotHoldsOtherText(int slot, const QString& nameInSlot);
// The warning after a write into `slot` that failed part-way.
QString SlotIncompleteText(int slot);
// What the user is told when a save as into a new slot found the project
// already in `slot`, put there by its earlier save as whose outcome could
// not be told.
QString EarlierSaveReachedText(int slot);

// What the user chose in the save-as list.
struct SaveAsChoice {
    bool confirmed = false; // Ok, not Cancel
    int targetSlot = -1;    // the item chosen (and confirmed), or -1 for a new slot
    QString typedName;      // the name typed; empty keeps the project's own
};

// Lists the instrument's projects, lets the user choose through `choose`
// (given the list items and projectCount) and writes `project` into the slot
// chosen or, with a typed name and no slot chosen, into the new slot
// projectCount. A chosen slot must be one of those listed. The project goes
// to the instrument before the configuration block. Nothing is written on
// Cancel, without a name for a new slot, or without a free slot; `project`
// and ConfigBlock's counts are then unchanged.
//
// A new slot is a new slot: no project the instrument lists is written over
// unless the user chose it. `unconfirmedNewSlot` is the new slot of an
// earlier save as of this same project whose outcome could not be told
// (ProjectOnDevice::UnconfirmedNewSlot), or -1. When the instrument lists
// that slot and it holds byte for byte what this save would write, the
// project is already there: nothing of it is written again, the slot is
// made the current one (SlotWrite::wentBack), and it is not stored twice.
//
// A typed name becomes the project's name (cut to 16 device characters) once
// the project lives in the slot (SlotWrite::Landed); its names go over, and
// a name the instrument cannot hold is refused (told through `refused`), as
// in WriteProjectToSlot.
SlotWrite WriteProjectAs(TFix64& device, StatusSink& status, ProjectImage& project,
                         const std::function<SaveAsChoice(const QStringList&, int)>& choose,
                         int unconfirmedNewSlot = -1,
                         const std::function<void(const QString&)>& refused = {});
