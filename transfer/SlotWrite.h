#pragma once
// One write of a project into an instrument slot, and what came of it. Both
// saves to the instrument write through it: back into the project's own slot,
// and as a new or overwritten slot. What the user is told, what the project
// takes over, and what the program keeps for the next save of the same
// project all follow from the one outcome.
#include "data/MemoryMap.h"
#include "data/ProjectImage.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

class StatusSink;
class TFix64;

enum class SlotWriteResult {
    // Nothing of the project reached a slot the instrument lists: nothing
    // was sent, or the instrument does not count the slot written.
    NotWritten,
    // The instrument counts the slot and holds the project there whole.
    Written,
    // Part of it went out, and the slot, which the instrument counts, does
    // not hold it whole: a mixed project.
    CutShort,
    // Part or all of it went out, and what the slot holds could not be read.
    Unknown,
};

struct SlotWrite {
    SlotWriteResult result = SlotWriteResult::NotWritten;
    int slot = -1;
    // The slot was past the instrument's count: only the write's block makes
    // the instrument count it.
    bool newSlot = false;
    // The slot's header as listed before the write; for a listed slot only.
    std::optional<ProjectHeader> before;
    // What went out, in the instrument's bytes; null when nothing did.
    std::shared_ptr<const ProjectImage> sent;
    // Every write into the slot was answered: the slot holds `sent` whole,
    // whatever became of the block.
    bool slotWhole = false;
    // Written: the instrument shows the slot as its current project.
    bool current = false;
    // A save as into a new slot found the project already there, in the slot
    // of an earlier save as of it whose outcome was unknown: nothing of the
    // project was written again, and no new slot was taken.
    bool wentBack = false;

    bool Written() const { return result == SlotWriteResult::Written; }
    // The slot now holds this project's writing, whole or in part, where the
    // instrument lists it: the project lives there from now on. Only a new
    // slot of unknown outcome may be in no list, and is not taken.
    bool Landed() const {
        return result == SlotWriteResult::Written || result == SlotWriteResult::CutShort ||
               (result == SlotWriteResult::Unknown && !newSlot);
    }
};

// Writes one project into one slot over an open connection, keeping what went
// out, and tells the outcome once the connection is closed.
class SlotWriter {
public:
    SlotWriter(int slot, bool newSlot, std::optional<ProjectHeader> before = std::nullopt);

    // Writes the branch records and then the header of `image` (in the
    // instrument's bytes), then `block` with its currentSlot set to the slot.
    // The header goes after the records, so that a write cut short leaves
    // the slot's old header over new records rather than a new header that
    // counts records never written; the block goes last, so a new slot is
    // counted only once it is whole. The status says "Writing project...",
    // and "Writing config..." before the block when `tellBlock`. Throws
    // Fix64Error on a failed exchange.
    void Write(TFix64& connected, StatusSink& status, const ProjectImage& image,
               const ConfigBlockLayout& block, bool tellBlock);
    // The listed slot was just found to hold `image` (in the instrument's
    // bytes) whole: nothing of it is written again. Only the block's first
    // frame goes out, from `block` as just read with the slot as its current
    // one. Throws Fix64Error on a failed exchange.
    void MakeCurrent(TFix64& connected, const ProjectImage& image, const ConfigBlockLayout& block);

    // The outcome, once the write's connection is closed. When an exchange
    // failed after the first byte went out, its reply may be all that was
    // lost: the block and the slot are read back over a connection of their
    // own, and the instrument's memory decides. A project found whole and
    // counted whose current slot was not set is made current there (the one
    // block frame the save had not sent). On Written, ConfigBlock holds the
    // instrument's block and the status says so: "The project was
    // successfully written" when the slot is current, NotCurrentText when
    // it could not be made so.
    SlotWrite Finish(TFix64& device, StatusSink& status);

private:
    SlotWrite outcome;
    bool blockWritten = false;
    ConfigBlockLayout written{};
};

// The status of a project written whole into `slot` that the instrument may
// not show as its current one.
QString NotCurrentText(int slot);
