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

void ReadSlotProject(TFix64& device, int slot, ProjectImage& into) {
    into.header = SlotHeaders[slot];
    into.header.branchCount =
        static_cast<int16_t>(std::clamp<int>(into.header.branchCount, 0, MaxBranches));
    if (into.header.branchCount > 0)
        device.ReadEeprom(DeviceMemoryMap::ProjectBranches(slot), Bytes(into.branches),
                          static_cast<uint16_t>(into.header.branchCount * sizeof(BranchRecord)));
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

SlotWrite WriteProjectToSlot(TFix64& device, StatusSink& status, ProjectImage& project, int slot,
                             const std::function<void()>& slotGone) {
    SlotSave save;
    save.slotGone = slotGone;
    return WriteProjectToSlot(device, status, project, slot, save);
}

SlotWrite WriteProjectToSlot(TFix64& device, StatusSink& status, ProjectImage& project, int slot,
                             const SlotSave& save) {
    SlotWriter writer(slot, false);
    std::unique_ptr<ProjectImage> converted;
    TextGroup group = 0; // the instrument's, in which the names went out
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
        group = ConfigBlock.textGroup;
        if (!ConvertNamesForDevice(project, *converted, status, save.refused))
            return;
        ProjectHeader inSlot;
        if (!save.ownHeaders.empty()) {
            connected.ReadEeprom(DeviceMemoryMap::ProjectSlot(slot), Bytes(&inSlot), sizeof inSlot);
            const bool own = std::any_of(
                save.ownHeaders.begin(), save.ownHeaders.end(),
                [&inSlot](const ProjectHeader& header) { return SameSlotProject(inSlot, header); });
            if (!own && !(save.overwriteOther &&
                          save.overwriteOther(FromDeviceText(inSlot.name, NameLength)))) {
                status.SetStatus(QString());
                return;
            }
            writer = SlotWriter(slot, false, inSlot);
        }
        writer.Write(connected, status, *converted, ConfigBlock, true);
    });
    const SlotWrite outcome = writer.Finish(device, status);
    if (outcome.Landed())
        TakeWrittenNames(project, *converted, group);
    return outcome;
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

QString EarlierSaveReachedText(int slot) {
    return TranslateFormat(QStringLiteral("An earlier save of this project to the device, which "
                                          "could not be confirmed, had reached it: slot %s already "
                                          "holds the project as it is. It was not stored a second "
                                          "time."),
                           QString::number(slot + 1));
}

namespace {

// Whether listed slot `slot` holds exactly `image`: its listed header, and
// the branch records read now.
bool SlotHolds(TFix64& connected, int slot, const ProjectImage& image) {
    if (std::memcmp(&SlotHeaders[slot], &image.header, sizeof(ProjectHeader)) != 0)
        return false;
    const int records = std::clamp<int>(image.header.branchCount, 0, MaxBranches);
    if (records == 0)
        return true;
    auto inSlot = std::make_unique<ProjectImage>();
    const auto length = static_cast<uint16_t>(records * sizeof(BranchRecord));
    connected.ReadEeprom(DeviceMemoryMap::ProjectBranches(slot), Bytes(inSlot->branches), length);
    return std::memcmp(inSlot->branches, image.branches, length) == 0;
}

} // namespace

SlotWrite WriteProjectAs(TFix64& device, StatusSink& status, ProjectImage& project,
                         const std::function<SaveAsChoice(const QStringList&, int)>& choose,
                         int unconfirmedNewSlot,
                         const std::function<void(const QString&)>& refused) {
    SlotWriter writer(-1, false);
    QString typedName; // the name typed for the project, if any
    bool wentBack = false;
    std::unique_ptr<ProjectImage> converted;
    TextGroup group = 0; // the instrument's, in which the names went out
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

        int target = choice.targetSlot;
        // A slot chosen from the list is one of the projects just listed; any
        // other would be out of the instrument's lists once written. A new
        // slot needs a name and a free slot; without either nothing is
        // written and nothing changes.
        if (target >= count || (target < 0 && (choice.typedName.isEmpty() || count >= MaxProjects)))
            return;

        // What is written: the project under the typed name, if any, its
        // names in the instrument's text group. The project itself takes
        // them once it lives in the slot.
        CutBranchCount(project.header);
        converted = std::make_unique<ProjectImage>(project);
        group = ConfigBlock.textGroup;
        if (!ConvertNamesForDevice(project, *converted, status, refused, choice.typedName))
            return;

        if (target < 0) {
            // An earlier save as of this project whose outcome could not be
            // told may have put it into a new slot after all. When that slot
            // is listed and holds exactly what this save would write, the
            // project is already there: writing it again elsewhere would
            // only store it twice. Any other content goes into a new slot,
            // and the copy the instrument lists stays as it is.
            if (unconfirmedNewSlot >= 0 && unconfirmedNewSlot < count &&
                SlotHolds(connected, unconfirmedNewSlot, *converted)) {
                wentBack = true;
                writer = SlotWriter(unconfirmedNewSlot, false, SlotHeaders[unconfirmedNewSlot]);
                writer.MakeCurrent(connected, *converted, ConfigBlock);
                return;
            }
            target = count;
        }
        const bool newSlot = target >= count;
        ConfigBlockLayout block = ConfigBlock;
        if (newSlot)
            block.projectCount = static_cast<uint16_t>(count + 1);
        writer =
            newSlot ? SlotWriter(target, true) : SlotWriter(target, false, SlotHeaders[target]);
        writer.Write(connected, status, *converted, block, false);
    });
    SlotWrite outcome = writer.Finish(device, status);
    outcome.wentBack = wentBack;
    if (outcome.Landed())
        TakeWrittenNames(project, *converted, group, typedName);
    return outcome;
}
