#include "transfer/ProjectTransfer.h"

#include "data/DeviceText.h"
#include "lang/Lang.h"
#include "link/Connection.h"
#include "link/Fix64usb.h"
#include "link/StatusSink.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int NameLength = sizeof(ProjectHeader::name);

uint8_t* Bytes(void* data) {
    return static_cast<uint8_t*>(data);
}

const uint8_t* Bytes(const void* data) {
    return static_cast<const uint8_t*>(data);
}

// A branch count above 60 is cut to 60 before anything of the project is
// written, so the header never counts records that are not written.
void CutBranchCount(ProjectHeader& header) {
    if (header.branchCount > MaxBranches)
        header.branchCount = MaxBranches;
}

// Reads the configuration block under the progress text "Reading config...".
void ReadConfigShown(TFix64& device, StatusSink& status) {
    status.SetStatus(QString());
    status.SetStatus(TranslateEllipsis(QStringLiteral("Reading config")));
    ReadConfigBlock(device);
}

} // namespace

void ReadConfigBlock(TFix64& device) {
    ConfigBlockLayout block;
    device.ReadEeprom(DeviceMemoryMap::ConfigBlock, Bytes(&block), sizeof block);
    ConfigBlock = block;
    ClampConfig();
}

void ListSlots(TFix64& device) {
    for (int s = 0; s < ConfigBlock.projectCount && s < MaxProjects; ++s)
        device.ReadEeprom(DeviceMemoryMap::ProjectSlot(s), Bytes(&SlotHeaders[s]),
                          sizeof(ProjectHeader));
}

void WriteConfigBlock(TFix64& device, const ConfigBlockLayout& block) {
    device.WriteEeprom(DeviceMemoryMap::ConfigBlock, Bytes(&block), sizeof block);
}

void ReadSlotProject(TFix64& device, int slot, ProjectImage& into) {
    into.header = SlotHeaders[slot];
    into.header.branchCount =
        static_cast<int16_t>(std::clamp<int>(into.header.branchCount, 0, MaxBranches));
    if (into.header.branchCount > 0)
        device.ReadEeprom(DeviceMemoryMap::ProjectBranches(slot), Bytes(into.branches),
                          static_cast<uint16_t>(into.header.branchCount * sizeof(BranchRecord)));
}

void WriteSlotProject(TFix64& device, int slot, const ProjectImage& project) {
    if (project.header.branchCount > 0)
        device.WriteEeprom(
            DeviceMemoryMap::ProjectBranches(slot), Bytes(project.branches),
            static_cast<uint16_t>(project.header.branchCount * sizeof(BranchRecord)));
    device.WriteEeprom(DeviceMemoryMap::ProjectSlot(slot), Bytes(&project.header),
                       sizeof(ProjectHeader));
}

bool SameSlotProject(const ProjectHeader& a, const ProjectHeader& b) {
    // A device text ends at its first zero byte; what follows is no part of it.
    const auto sameText = [](const uint8_t* x, const uint8_t* y, int size) {
        for (int k = 0; k < size; ++k) {
            if (x[k] != y[k])
                return false;
            if (x[k] == 0)
                break;
        }
        return true;
    };
    return a.branchCount == b.branchCount && sameText(a.name, b.name, NameLength) &&
           sameText(a.lastChange, b.lastChange, NameLength);
}

QStringList SlotItems() {
    QStringList items;
    for (int s = 0; s < ConfigBlock.projectCount && s < MaxProjects; ++s)
        items << QString::number(s + 1) + QStringLiteral(": ") +
                     FromDeviceText(SlotHeaders[s].name, NameLength);
    return items;
}

QString DeviceProjectLabel(const ProjectHeader& header) {
    return QStringLiteral("K740: ") + FromDeviceText(header.name, NameLength);
}

void TakeOverProject(const ProjectImage& read) {
    CurrentProject.header = read.header;
    const int count = std::clamp<int>(read.header.branchCount, 0, MaxBranches);
    std::memcpy(CurrentProject.branches, read.branches, count * sizeof(BranchRecord));
}

int ReadProjectFromDevice(TFix64& device, StatusSink& status,
                          const std::function<void()>& noProjects,
                          const std::function<int(const QStringList&)>& choose,
                          ProjectImage& into) {
    int opened = -1;
    RunConnection(device, status, [&](TFix64& connected, uint32_t) {
        ReadConfigShown(connected, status);
        status.SetStatus(QString());
        if (ConfigBlock.projectCount == 0) {
            if (noProjects)
                noProjects();
            return;
        }
        ListSlots(connected);
        const int chosen = choose ? choose(SlotItems()) : -1;
        if (chosen < 0 || chosen >= ConfigBlock.projectCount)
            return;
        status.SetStatus(TranslateEllipsis(QStringLiteral("Reading project")));
        ReadSlotProject(connected, chosen, into);
        status.SetStatus(Translate(QStringLiteral("The project was successfully read")));
        opened = chosen;
    });
    return opened;
}

bool WriteProjectToSlot(TFix64& device, StatusSink& status, ProjectImage& project, int slot,
                        const std::function<void()>& slotGone) {
    SlotSave save;
    save.slotGone = slotGone;
    return WriteProjectToSlot(device, status, project, slot, save);
}

bool WriteProjectToSlot(TFix64& device, StatusSink& status, ProjectImage& project, int slot,
                        const SlotSave& save) {
    bool written = false;
    bool slotTouched = false;
    RunConnection(device, status, [&](TFix64& connected, uint32_t) {
        ReadConfigShown(connected, status);
        if (slot < 0 || slot >= ConfigBlock.projectCount) {
            status.SetStatus(SlotGoneText(slot));
            if (save.slotGone)
                save.slotGone();
            return;
        }
        if (save.expectedHeader) {
            ProjectHeader inSlot;
            connected.ReadEeprom(DeviceMemoryMap::ProjectSlot(slot), Bytes(&inSlot), sizeof inSlot);
            if (!SameSlotProject(inSlot, *save.expectedHeader) &&
                !(save.overwriteOther &&
                  save.overwriteOther(FromDeviceText(inSlot.name, NameLength)))) {
                status.SetStatus(QString());
                return;
            }
        }

        status.SetStatus(TranslateEllipsis(QStringLiteral("Writing project")));
        CutBranchCount(project.header);
        slotTouched = true;
        WriteSlotProject(connected, slot, project);
        slotTouched = false;

        status.SetStatus(TranslateEllipsis(QStringLiteral("Writing config")));
        ConfigBlockLayout block = ConfigBlock;
        block.currentSlot = static_cast<uint16_t>(slot);
        WriteConfigBlock(connected, block);
        ConfigBlock = block;
        ClampConfig();

        status.SetStatus(Translate(QStringLiteral("The project was successfully written")));
        written = true;
    });
    if (slotTouched && save.incomplete)
        save.incomplete();
    return written;
}

QString SlotGoneText(int slot) {
    return TranslateFormat(QStringLiteral("Slot %s of the device no longer holds a project, so "
                                          "the project was not written. Save it with Save as "
                                          "project to device."),
                           QString::number(slot + 1));
}

QString SlotHoldsOtherText(int slot, const QString& nameInSlot) {
    // The translation takes the slot at its first "%s" and the name at the
    // next one.
    QString text =
        Translate(QStringLiteral("Slot %s of the device now holds the project %s. Overwrite it?"));
    const QString number = QString::number(slot + 1);
    qsizetype at = text.indexOf(QStringLiteral("%s"));
    if (at >= 0) {
        text.replace(at, 2, number);
        at = text.indexOf(QStringLiteral("%s"), at + number.size());
        if (at >= 0)
            text.replace(at, 2, nameInSlot);
    }
    return text;
}

QString SlotIncompleteText(int slot) {
    return TranslateFormat(QStringLiteral("The project in slot %s of the device may now be "
                                          "incomplete. Save it again to repair it."),
                           QString::number(slot + 1));
}

int WriteProjectAs(TFix64& device, StatusSink& status, ProjectImage& project,
                   const std::function<SaveAsChoice(const QStringList&, int)>& choose,
                   const std::function<void(int slot)>& incomplete) {
    int written = -1;
    int touchedSlot = -1; // a listed project's slot whose write is under way
    RunConnection(device, status, [&](TFix64& connected, uint32_t) {
        ReadConfigShown(connected, status);
        const int count = ConfigBlock.projectCount;
        status.SetStatus(TranslateColon(QStringLiteral("Number of projects")) +
                         QString::number(count));
        ListSlots(connected);
        status.SetStatus(QString());

        const SaveAsChoice choice = choose ? choose(SlotItems(), count) : SaveAsChoice{};
        if (!choice.confirmed)
            return;

        // What is written: the project under the typed name, if any. The
        // project itself takes the name only once it is on the instrument.
        ProjectHeader header = project.header;
        if (!choice.typedName.isEmpty())
            ToDeviceText(choice.typedName, header.name, NameLength);
        ConfigBlockLayout block = ConfigBlock;
        int target = choice.targetSlot;
        // A slot chosen from the list is one of the projects just listed; any
        // other would be out of the instrument's lists once written.
        if (target >= count)
            return;
        if (target < 0) {
            // A new slot needs a name and a free slot; without either nothing
            // is written and nothing changes.
            if (choice.typedName.isEmpty() || count >= MaxProjects)
                return;
            target = count;
            block.projectCount = static_cast<uint16_t>(count + 1);
        }

        status.SetStatus(TranslateEllipsis(QStringLiteral("Writing project")));
        CutBranchCount(project.header);
        header.branchCount = project.header.branchCount;
        // The branch records are written from the project in place; only the
        // header may differ from the project's own.
        const ProjectHeader own = project.header;
        project.header = header;
        try {
            // A new slot is past the instrument's count until the block
            // raises it, so a part-written one is in no list.
            if (target < count)
                touchedSlot = target;
            WriteSlotProject(connected, target, project);
            touchedSlot = -1;
            block.currentSlot = static_cast<uint16_t>(target);
            WriteConfigBlock(connected, block);
        } catch (...) {
            project.header = own;
            throw;
        }
        ConfigBlock = block;
        written = target;
        status.SetStatus(Translate(QStringLiteral("The project was successfully written")));
    });
    if (touchedSlot >= 0 && incomplete)
        incomplete(touchedSlot);
    return written;
}
