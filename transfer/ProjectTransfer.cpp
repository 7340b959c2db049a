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
    device.WriteEeprom(DeviceMemoryMap::ProjectSlot(slot), Bytes(&project.header),
                       sizeof(ProjectHeader));
    if (project.header.branchCount > 0)
        device.WriteEeprom(
            DeviceMemoryMap::ProjectBranches(slot), Bytes(project.branches),
            static_cast<uint16_t>(project.header.branchCount * sizeof(BranchRecord)));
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
    bool written = false;
    RunConnection(device, status, [&](TFix64& connected, uint32_t) {
        ReadConfigShown(connected, status);
        if (slot < 0 || slot >= ConfigBlock.projectCount) {
            status.SetStatus(SlotGoneText(slot));
            if (slotGone)
                slotGone();
            return;
        }

        status.SetStatus(TranslateEllipsis(QStringLiteral("Writing project")));
        CutBranchCount(project.header);
        WriteSlotProject(connected, slot, project);

        status.SetStatus(TranslateEllipsis(QStringLiteral("Writing config")));
        ConfigBlockLayout block = ConfigBlock;
        block.currentSlot = static_cast<uint16_t>(slot);
        WriteConfigBlock(connected, block);
        ConfigBlock = block;
        ClampConfig();

        status.SetStatus(Translate(QStringLiteral("The project was successfully written")));
        written = true;
    });
    return written;
}

QString SlotGoneText(int slot) {
    return TranslateFormat(QStringLiteral("Slot %s of the device no longer holds a project, so "
                                          "the project was not written. Save it with Save as "
                                          "project to device."),
                           QString::number(slot + 1));
}

int WriteProjectAs(TFix64& device, StatusSink& status, ProjectImage& project,
                   const std::function<SaveAsChoice(const QStringList&, int)>& choose) {
    int written = -1;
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
            WriteSlotProject(connected, target, project);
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
    return written;
}
