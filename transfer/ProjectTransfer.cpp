#include "transfer/ProjectTransfer.h"

#include "data/BranchEdit.h"
#include "data/DeviceText.h"
#include "data/ProjectNames.h"
#include "lang/Lang.h"
#include "link/Connection.h"
#include "link/Fix64usb.h"
#include "link/StatusSink.h"

#include <algorithm>
#include <cstring>
#include <memory>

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

// The names of `project` made fit for the instrument's text group, just
// read, in `converted`, its copy. False, with the refusal told on `status`
// and through `refused`, when the group cannot hold a character of them: then
// nothing may be written.
bool ConvertNamesForDevice(const ProjectImage& project, ProjectImage& converted, StatusSink& status,
                           const std::function<void(const QString&)>& refused,
                           const QString& typedName = QString()) {
    const QStringList unheld =
        ConvertProjectNames(project, converted, ConfigBlock.textGroup, typedName);
    if (unheld.isEmpty())
        return true;
    const QString text = UnheldNamesText(unheld);
    status.SetStatus(text);
    if (refused)
        refused(text);
    return false;
}

} // namespace

UnconfirmedSlotWrite UnconfirmedNewSlot;

QString UnheldNamesText(const QStringList& characters) {
    return TranslateFormat(QStringLiteral("These characters of the project's names cannot be "
                                          "stored in the instrument, so the project was not "
                                          "written: %s"),
                           UnheldCharactersDetail(characters));
}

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
    // The block takes two frames: the first holds currentSlot, the second
    // projectCount. The second goes first, so that a write cut short between
    // them leaves the instrument counting the new slot with its old current
    // slot, never with a current slot it does not count.
    constexpr uint16_t second = FramePayload;
    device.WriteEeprom(DeviceMemoryMap::ConfigBlock + second, Bytes(&block) + second,
                       sizeof block - second);
    device.WriteEeprom(DeviceMemoryMap::ConfigBlock, Bytes(&block), second);
}

ReadBack ReadBackProject(TFix64& device, StatusSink& status, int slot, const ProjectImage& written,
                         ConfigBlockLayout& block) {
    ReadBack found = ReadBack::Unknown;
    RunConnection(device, status, [&](TFix64& connected, uint32_t) {
        ConfigBlockLayout read;
        connected.ReadEeprom(DeviceMemoryMap::ConfigBlock, Bytes(&read), sizeof read);
        const int counted = std::min<int>(read.projectCount, MaxProjects);
        const int count = std::clamp<int>(written.header.branchCount, 0, MaxBranches);
        const uint16_t length =
            static_cast<uint16_t>(sizeof(ProjectHeader) + count * sizeof(BranchRecord));
        auto inSlot = std::make_unique<ProjectImage>();
        if (slot < counted)
            connected.ReadEeprom(DeviceMemoryMap::ProjectSlot(slot), Bytes(inSlot.get()), length);
        block = read;
        // The header and the branch records lie back to back in the slot as
        // in the image.
        found = slot < counted && std::memcmp(inSlot.get(), &written, length) == 0
                    ? ReadBack::There
                    : ReadBack::NotThere;
    });
    return found;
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
    return QStringLiteral("K740: ") + ProjectNameText(header.name);
}

void TakeOverProject(const ProjectImage& read) {
    CurrentProject.header = read.header;
    const int count = std::clamp<int>(read.header.branchCount, 0, MaxBranches);
    std::memcpy(CurrentProject.branches, read.branches, count * sizeof(BranchRecord));
    // Its names are the texts its bytes read as in the group of the
    // instrument it came from, and are held in that group.
    ResetProjectNames();
    SetProjectTextGroup(ConfigBlock.textGroup);
    HoldNameText(FromDeviceText(read.header.name, NameLength), CurrentProject.header.name);
    HoldNameText(FromDeviceText(read.header.lastChange, NameLength),
                 CurrentProject.header.lastChange);
    for (int i = 0; i < count; ++i)
        HoldNameText(FromDeviceText(read.branches[i].name, NameLength),
                     CurrentProject.branches[i].name);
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
    bool writeSent = false; // a write went out: the instrument may hold it
    std::unique_ptr<ProjectImage> converted;
    RunConnection(device, status, [&](TFix64& connected, uint32_t) {
        ReadConfigShown(connected, status);
        if (slot < 0 || slot >= ConfigBlock.projectCount) {
            status.SetStatus(SlotGoneText(slot));
            if (save.slotGone)
                save.slotGone();
            return;
        }
        // Names the instrument cannot hold are told before anything else.
        CutBranchCount(project.header);
        converted = std::make_unique<ProjectImage>(project);
        if (!ConvertNamesForDevice(project, *converted, status, save.refused))
            return;
        if (save.expectedHeader) {
            ProjectHeader inSlot;
            connected.ReadEeprom(DeviceMemoryMap::ProjectSlot(slot), Bytes(&inSlot), sizeof inSlot);
            const bool ownWriting =
                SameSlotProject(inSlot, *save.expectedHeader) ||
                (save.cutShortHeader && SameSlotProject(inSlot, *save.cutShortHeader));
            if (!ownWriting && !(save.overwriteOther &&
                                 save.overwriteOther(FromDeviceText(inSlot.name, NameLength)))) {
                status.SetStatus(QString());
                return;
            }
        }

        status.SetStatus(TranslateEllipsis(QStringLiteral("Writing project")));
        slotTouched = true;
        writeSent = true;
        if (save.writeBegun)
            save.writeBegun(converted->header);
        WriteSlotProject(connected, slot, *converted);
        slotTouched = false;

        status.SetStatus(TranslateEllipsis(QStringLiteral("Writing config")));
        ConfigBlockLayout block = ConfigBlock;
        block.currentSlot = static_cast<uint16_t>(slot);
        WriteConfigBlock(connected, block);
        ConfigBlock = block;
        ClampConfig();
        TakeWrittenNames(project, *converted, ConfigBlock.textGroup);

        status.SetStatus(Translate(QStringLiteral("The project was successfully written")));
        written = true;
    });
    if (!written && writeSent) {
        // The last reply may be all that was lost: what the instrument holds
        // decides what the user is told.
        ConfigBlockLayout block;
        if (ReadBackProject(device, status, slot, *converted, block) == ReadBack::There) {
            ConfigBlock = block;
            ClampConfig();
            TakeWrittenNames(project, *converted, ConfigBlock.textGroup);
            status.SetStatus(Translate(QStringLiteral("The project was successfully written")));
            written = true;
            slotTouched = false;
        }
    }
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
                   const std::function<void(int slot)>& incomplete,
                   const std::function<void(const QString&)>& refused) {
    int written = -1;
    int touchedSlot = -1; // a listed project's slot whose write is under way
    int sentTo = -1;      // the slot a write went out to: it may hold it
    bool sentToNew = false;
    QString typedName; // the name typed for the project, if any
    std::unique_ptr<ProjectImage> converted;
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
        typedName = choice.typedName;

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
            // A save as whose outcome could not be told may have put the
            // project into a new slot after all: listed with the header it
            // wrote, that slot is this project's, not a place for a copy.
            const int earlier = UnconfirmedNewSlot.slot;
            if (earlier >= 0 && earlier < count &&
                std::memcmp(&SlotHeaders[earlier], &UnconfirmedNewSlot.header,
                            sizeof(ProjectHeader)) == 0) {
                target = earlier;
                block.projectCount = static_cast<uint16_t>(count);
            }
        }

        // What is written: the project under the typed name, if any, its
        // names in the instrument's text group. The project itself takes
        // them only once it is on the instrument.
        CutBranchCount(project.header);
        converted = std::make_unique<ProjectImage>(project);
        if (!ConvertNamesForDevice(project, *converted, status, refused, choice.typedName))
            return;

        status.SetStatus(TranslateEllipsis(QStringLiteral("Writing project")));
        // A new slot is past the instrument's count until the block raises
        // it, so a part-written one is in no list.
        if (target < count)
            touchedSlot = target;
        sentTo = target;
        sentToNew = target >= count;
        WriteSlotProject(connected, target, *converted);
        touchedSlot = -1;
        block.currentSlot = static_cast<uint16_t>(target);
        WriteConfigBlock(connected, block);
        TakeWrittenNames(project, *converted, block.textGroup, typedName);
        ConfigBlock = block;
        written = target;
        status.SetStatus(Translate(QStringLiteral("The project was successfully written")));
    });
    if (written < 0 && sentTo >= 0) {
        // The last reply may be all that was lost: what the instrument holds
        // decides what the user is told. A new slot counts only once the
        // block raised the count.
        ConfigBlockLayout block;
        const ReadBack found = ReadBackProject(device, status, sentTo, *converted, block);
        if (found == ReadBack::There) {
            TakeWrittenNames(project, *converted, block.textGroup, typedName);
            ConfigBlock = block;
            ClampConfig();
            written = sentTo;
            touchedSlot = -1;
            status.SetStatus(Translate(QStringLiteral("The project was successfully written")));
        }
        // A new slot whose fate is unknown is remembered, so that the next
        // save as does not put a second copy beside it.
        if (found == ReadBack::Unknown && sentToNew)
            UnconfirmedNewSlot = {sentTo, converted->header};
        else
            UnconfirmedNewSlot = {};
    } else if (written >= 0) {
        UnconfirmedNewSlot = {};
    }
    if (touchedSlot >= 0 && incomplete)
        incomplete(touchedSlot);
    return written;
}
