#pragma once
// Projects between the program and the instrument's ten project slots: the
// configuration block, the list of the stored projects, reading one project
// and writing one into its own slot, a new slot or a slot chosen to be
// overwritten. No window here: the commands ask their questions through the
// functions they are given, and report on a status sink.
#include "data/MemoryMap.h"
#include "data/ProjectImage.h"

#include <QString>
#include <QStringList>

#include <functional>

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
// Writes the 100 bytes of `block` to the instrument's configuration block.
void WriteConfigBlock(TFix64& device, const ConfigBlockLayout& block);
// Reads the branch records of `slot` that its listed header counts (cut to
// 0..60) into `into`, whose header becomes that listed header.
void ReadSlotProject(TFix64& device, int slot, ProjectImage& into);
// Writes the branchCount branch records of `project` (none for a count of 0
// or less) and then its header into `slot`. The header goes last: a write cut
// short leaves the slot's old header over new records rather than a new
// header that counts records never written.
void WriteSlotProject(TFix64& device, int slot, const ProjectImage& project);
// What a read-back found after a write whose exchange failed.
enum class ReadBack {
    Unknown,  // the read-back failed too (its failure is on the status)
    There,    // the instrument counts the slot and it holds the project whole
    NotThere, // it does not
};
// Reads back, over a connection of its own, the configuration block (into
// `block`) and `slot`, and tells whether the instrument counts the slot and
// holds there the header and branch records of `written` as written.
ReadBack ReadBackProject(TFix64& device, StatusSink& status, int slot, const ProjectImage& written,
                         ConfigBlockLayout& block);

// A save as into a new slot whose outcome could not be read back: the slot
// and the header it was writing (slot -1 for none). A later save as into a
// new slot that finds that slot listed with that header writes over it
// instead of making a second copy.
struct UnconfirmedSlotWrite {
    int slot = -1;
    ProjectHeader header{};
};
extern UnconfirmedSlotWrite UnconfirmedNewSlot;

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

// Writes `project` back into `slot`. The configuration block is read again
// first, so that projects added on the instrument meanwhile stay counted and
// its other bytes are the instrument's own; the project is written before the
// block, whose currentSlot becomes `slot`. True when all of it was written;
// ConfigBlock then holds the block written. After a failure ConfigBlock holds
// the block as read, never one that was not written.
//
// An exchange that fails once a write went out may have lost no more than
// its reply: the block and the slot are then read back over a new connection
// (ReadBackProject), and the save counts as done, and is told so, when the
// instrument counts the slot and holds the project whole there; ConfigBlock
// then holds the block read back.
//
// A slot at or past the project count just read no longer holds a project on
// the instrument (projects were deleted there): a project written into it
// would be out of every list. Nothing is written then, the status shows
// SlotGoneText and `slotGone`, when given, is called (connection still open);
// the result is false.
//
// The project's names go to the instrument in its text group (just read).
// When that group cannot hold a character of them, nothing is written, and
// the refusal (UnheldNamesText) is shown on the status (and given to
// SlotSave::refused). After a write the project's names are held in that
// group.
bool WriteProjectToSlot(TFix64& device, StatusSink& status, ProjectImage& project, int slot,
                        const std::function<void()>& slotGone = {});

// The refusal of a write whose names hold `characters` that the instrument's
// text group cannot hold.
QString UnheldNamesText(const QStringList& characters);

// What a save into the project's own slot checks first and tells the user.
struct SlotSave {
    // The slot's header as the project was opened from it (or last written
    // into it). When given, the slot's header is read before anything is
    // written, and a slot that now holds another project (deleted and made
    // again on the instrument) is overwritten only when `overwriteOther`,
    // given the name found there, says yes (connection still open).
    const ProjectHeader* expectedHeader = nullptr;
    std::function<bool(const QString& nameInSlot)> overwriteOther;
    // As for WriteProjectToSlot above.
    std::function<void()> slotGone;
    // The header a save cut short was writing into the slot: a slot whose
    // header is this one holds that save's writing (its header went out
    // before the save stopped), so it too is overwritten without asking.
    const ProjectHeader* cutShortHeader = nullptr;
    // Called with the header about to be written (in the instrument's bytes)
    // when the first byte of the slot is about to be sent: from then on the
    // slot holds this project's writing, whole or in part, whatever becomes
    // of the save.
    std::function<void(const ProjectHeader& writing)> writeBegun;
    // Called once the connection is closed when the write failed after the
    // first byte of the slot was sent: the slot may hold a mixed project.
    std::function<void()> incomplete;
    // Called with the refusal when the instrument's text group cannot hold
    // the project's names (connection still open); nothing is written.
    std::function<void(const QString&)> refused;
};

// WriteProjectToSlot with the checks and reports of `save`. False when
// nothing or not all was written, the user's No included.
bool WriteProjectToSlot(TFix64& device, StatusSink& status, ProjectImage& project, int slot,
                        const SlotSave& save);

// The refusal of a save into `slot` that the instrument no longer counts.
QString SlotGoneText(int slot);
// The question before a save into `slot`, which now holds the project
// `nameInSlot`.
QString SlotHoldsOtherText(int slot, const QString& nameInSlot);
// The warning after a write into `slot` that failed part-way.
QString SlotIncompleteText(int slot);

// What the user chose in the save-as list.
struct SaveAsChoice {
    bool confirmed = false; // Ok, not Cancel
    int targetSlot = -1;    // the item chosen (and confirmed), or -1 for a new slot
    QString typedName;      // the name typed; empty keeps the project's own
};

// Lists the instrument's projects, lets the user choose through `choose`
// (given the list items and projectCount) and writes `project` into the slot
// chosen or, with a typed name and no slot chosen, into the new slot
// projectCount. A chosen slot must be one of those listed. A typed name becomes the project's name
// (cut to 16 device characters) only when the write succeeded. The project goes to the instrument
// before the configuration block. Returns the slot written, or -1 when nothing was written (Cancel,
// no name for a new slot, no free slot, or a failure shown on `status`); `project` and
// ConfigBlock's counts are then unchanged.
//
// A failure after the first write went out is read back as in
// WriteProjectToSlot: the project there whole, and counted, is a save done.
// A new slot whose read-back failed too is kept in UnconfirmedNewSlot.
//
// `incomplete`, when given, is called with the slot once the connection is
// closed when a write over a listed project failed after the slot's first
// byte was sent and the read-back did not find the project there.
//
// The names go over, and a name the instrument cannot hold is refused (told
// through `refused`), as in WriteProjectToSlot.
int WriteProjectAs(TFix64& device, StatusSink& status, ProjectImage& project,
                   const std::function<SaveAsChoice(const QStringList&, int)>& choose,
                   const std::function<void(int slot)>& incomplete = {},
                   const std::function<void(const QString&)>& refused = {});
