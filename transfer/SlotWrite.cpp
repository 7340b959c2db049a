#include "transfer/SlotWrite.h"

#include "lang/Lang.h"
#include "link/Connection.h"
#include "link/Fix64usb.h"
#include "link/StatusSink.h"

#include <algorithm>
#include <cstring>

namespace {

uint8_t* Bytes(void* data) {
    return static_cast<uint8_t*>(data);
}

// The block takes two frames: the first holds currentSlot, the second
// projectCount.
constexpr uint16_t CountFrame = FramePayload;

// `image` as a slot holds it: its branch count cut to 0..60.
std::shared_ptr<ProjectImage> InSlot(const ProjectImage& image) {
    auto held = std::make_shared<ProjectImage>(image);
    held->header.branchCount =
        static_cast<int16_t>(std::clamp<int>(held->header.branchCount, 0, MaxBranches));
    return held;
}

// What a read-back found in the instrument.
struct ReadBack {
    bool answered = false; // the read-back's own exchanges all came back
    bool counted = false;  // the instrument counts the slot
    bool whole = false;    // ...and holds there the header and records sent
    ConfigBlockLayout block{};
};

// Reads back, over a connection of its own, the configuration block and
// `slot`. A project found counted and whole in a slot that is not the
// instrument's current one is made current: the block's first frame, as
// the instrument holds it, goes back with the slot in it.
ReadBack ReadBackSlot(TFix64& device, StatusSink& status, int slot, const ProjectImage& sent) {
    ReadBack found;
    RunConnection(device, status, [&](TFix64& connected, uint32_t) {
        ConfigBlockLayout block;
        connected.ReadEeprom(DeviceMemoryMap::ConfigBlock, Bytes(&block), sizeof block);
        const int counted = std::min<int>(block.projectCount, MaxProjects);
        const int records = std::clamp<int>(sent.header.branchCount, 0, MaxBranches);
        const uint16_t length =
            static_cast<uint16_t>(sizeof(ProjectHeader) + records * sizeof(BranchRecord));
        auto inSlot = std::make_unique<ProjectImage>();
        if (slot < counted)
            connected.ReadEeprom(DeviceMemoryMap::ProjectSlot(slot), Bytes(inSlot.get()), length);
        found.block = block;
        found.counted = slot < counted;
        // The header and the branch records lie back to back in the slot as
        // in the image.
        found.whole = found.counted && std::memcmp(inSlot.get(), &sent, length) == 0;
        found.answered = true;
        if (!found.whole || block.currentSlot == slot)
            return;
        ConfigBlockLayout current = block;
        current.currentSlot = static_cast<uint16_t>(slot);
        try {
            connected.WriteEeprom(DeviceMemoryMap::ConfigBlock, Bytes(&current), CountFrame);
            found.block = current;
        } catch (const Fix64Error&) {
            // Whether the frame arrived cannot be told: the project is in
            // its slot, and the instrument may show another one as current.
        }
    });
    return found;
}

} // namespace

SlotWriter::SlotWriter(int slot, bool newSlot, std::optional<ProjectHeader> before) {
    outcome.slot = slot;
    outcome.newSlot = newSlot;
    outcome.before = before;
}

void SlotWriter::Write(TFix64& connected, StatusSink& status, const ProjectImage& image,
                       const ConfigBlockLayout& block, bool tellBlock) {
    status.SetStatus(TranslateEllipsis(QStringLiteral("Writing project")));
    const auto sent = InSlot(image);
    outcome.sent = sent;
    const int slot = outcome.slot;
    if (sent->header.branchCount > 0)
        connected.WriteEeprom(
            DeviceMemoryMap::ProjectBranches(slot), Bytes(sent->branches),
            static_cast<uint16_t>(sent->header.branchCount * sizeof(BranchRecord)));
    connected.WriteEeprom(DeviceMemoryMap::ProjectSlot(slot), Bytes(&sent->header),
                          sizeof(ProjectHeader));
    outcome.slotWhole = true;

    if (tellBlock)
        status.SetStatus(TranslateEllipsis(QStringLiteral("Writing config")));
    written = block;
    written.currentSlot = static_cast<uint16_t>(slot);
    // The count's frame goes first, so that a write cut short between the
    // two leaves the instrument counting the new slot with its old current
    // slot, never with a current slot it does not count.
    connected.WriteEeprom(DeviceMemoryMap::ConfigBlock + CountFrame, Bytes(&written) + CountFrame,
                          sizeof written - CountFrame);
    connected.WriteEeprom(DeviceMemoryMap::ConfigBlock, Bytes(&written), CountFrame);
    blockWritten = true;
}

void SlotWriter::MakeCurrent(TFix64& connected, const ProjectImage& image,
                             const ConfigBlockLayout& block) {
    outcome.sent = InSlot(image);
    outcome.slotWhole = true;
    written = block;
    written.currentSlot = static_cast<uint16_t>(outcome.slot);
    connected.WriteEeprom(DeviceMemoryMap::ConfigBlock, Bytes(&written), CountFrame);
    blockWritten = true;
}

SlotWrite SlotWriter::Finish(TFix64& device, StatusSink& status) {
    if (!outcome.sent)
        return outcome;
    if (blockWritten) {
        outcome.result = SlotWriteResult::Written;
        outcome.current = true;
        ConfigBlock = written;
    } else {
        const ReadBack found = ReadBackSlot(device, status, outcome.slot, *outcome.sent);
        if (!found.answered) {
            outcome.result = SlotWriteResult::Unknown;
            return outcome;
        }
        if (!found.counted) {
            // A new slot the block never counted, or a slot deleted on the
            // instrument meanwhile: no list shows what went there.
            outcome.result = SlotWriteResult::NotWritten;
            return outcome;
        }
        if (!found.whole) {
            outcome.result = SlotWriteResult::CutShort;
            return outcome;
        }
        outcome.result = SlotWriteResult::Written;
        outcome.slotWhole = true;
        outcome.current = found.block.currentSlot == outcome.slot;
        ConfigBlock = found.block;
    }
    ClampConfig();
    status.SetStatus(outcome.current
                         ? Translate(QStringLiteral("The project was successfully written"))
                         : NotCurrentText(outcome.slot));
    return outcome;
}

QString NotCurrentText(int slot) {
    return TranslateFormat(QStringLiteral("The project was written into slot %s of the device, "
                                          "but the device may show another project as its "
                                          "current one."),
                           QString::number(slot + 1));
}
