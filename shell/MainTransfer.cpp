// The instrument commands of the main window: "Test USB", opening a project
// from the instrument, and saving it into its own slot or as a new or
// overwritten slot. The transfers themselves are in transfer/; these handlers
// show the lists, take the result over into the editor and set the flags.
#include "shell/Main.h"

#include "data/ProjectImage.h"
#include "data/ProjectNames.h"
#include "data/ValveDatabase.h"
#include "lang/Lang.h"
#include "link/Fix64usb.h"
#include "transfer/Firmware.h"
#include "transfer/ProjectTransfer.h"
#include "transfer/Projectopen.h"
#include "transfer/Projectwrite.h"

#include <QLineEdit>

#include <memory>

void TMainF::Button1Click() {
    if (!Fix64Device)
        return;
    TestUsb(*Fix64Device, *this);
}

void TMainF::CheckDeviceFirmware() {
    // The number counts as seen once the tables hold the new database, also
    // when its files could not be written: otherwise every instrument command
    // would read the whole database again.
    CheckFirmware(*Fix64Device, *this, LastFirmware, [this] {
        actReadValvesExecute();
        return valveReadSucceeded;
    });
}

void TMainF::actReadProjectExecute() {
    if (!Fix64Device)
        return;
    // The project read replaces the one in the editor: a pending edit is
    // settled and the user may save the project first; backing out of a
    // question, or a save asked for that did not happen, stops the command.
    if (!EndPendingEdits() || !AskSaveProject())
        return;
    CheckDeviceFirmware();

    // The project is read into a copy: only a project read whole replaces
    // the one in the editor.
    auto read = std::make_unique<ProjectImage>();
    const int slot = ReadProjectFromDevice(
        *Fix64Device, *this,
        [this] {
            ShowBox(TranslateCStr(QStringLiteral("There are no projects in device")),
                    TranslateCStr(QStringLiteral("Projects")));
        },
        [](const QStringList& items) { return ProjectOpenF->Choose(items); }, *read);
    if (slot < 0)
        return;

    TakeOverProject(*read);
    ProjectFileName = DeviceProjectLabel(CurrentProject.header);
    DeviceSlot = slot;
    ShowOpenedProject(&SlotHeaders[slot]);
}

void TMainF::actSaveProjectK740Execute() {
    SaveProjectToDevice();
}

bool TMainF::SaveProjectToDevice() {
    // Only a project that lives in an instrument slot has one to go back to.
    if (!IsFromDevice || DeviceSlot < 0 || DeviceSlot >= MaxProjects || !Fix64Device)
        return true;
    // The slot gets the confirmed project only: a pending edit is settled
    // first, and one that stays pending stops the save.
    if (!EndPendingEdits())
        return false;
    // Projects deleted on the instrument may have taken the project's slot
    // out of its count: then nothing is written, the project stays modified
    // and the user is told to save it as a project of its own.
    const int slot = DeviceSlot;
    const QString caption = TranslateCStr(QStringLiteral("Save project to device"));
    SlotSave save;
    save.slotGone = [this, slot, &caption] { ShowBox(SlotGoneText(slot), caption); };
    // A slot that now holds another project is overwritten only when the
    // user says so; No writes nothing and keeps the project modified. The
    // project's own writing there, confirmed or not, is no other project.
    save.ownHeaders = OnDevice.OwnHeaders();
    save.overwriteOther = [this, slot, &caption](const QString& nameInSlot) {
        return AskYes(SlotHoldsOtherText(slot, nameInSlot), caption);
    };
    save.refused = [this, &caption](const QString& text) { ShowBox(text, caption); };
    const SlotWrite write = WriteProjectToSlot(*Fix64Device, *this, CurrentProject, slot, save);
    TakeSlotWrite(write, caption);
    RebuildTree();
    UpdateCaptionAndActions();
    return write.Written();
}

void TMainF::TakeSlotWrite(const SlotWrite& write, const QString& caption) {
    const bool moved = !IsFromDevice || DeviceSlot != write.slot;
    OnDevice.Take(write, IsFromDevice ? DeviceSlot : -1, ConfirmedContent());
    if (!write.Landed())
        return;
    // The project lives in that slot now, whatever it was before, and in
    // its file when it has one. A write that could not be confirmed leaves
    // the slot in step with nothing: the project is behind there until a
    // confirmed write or a read of it, whatever the user edits back.
    DeviceSlot = write.slot;
    IsFromDevice = true;
    IsNewProject = false;
    if (!HasFileName && (moved || write.Written()))
        ProjectFileName = DeviceProjectLabel(CurrentProject.header);
    // The slot's old header may stand over part of the new records.
    if (!write.Written() && !write.slotWhole)
        ShowBox(SlotIncompleteText(write.slot), caption);
}

void TMainF::actSaveAsProjectK740Execute() {
    if (!Fix64Device)
        return;
    // The list proposes, and the slot gets, the confirmed project only.
    if (!EndPendingEdits())
        return;
    const QString caption = TranslateCStr(QStringLiteral("Save as project to device"));
    const QString nameBefore = ProjectNameText(CurrentProject.header.name);
    const auto refused = [this, &caption](const QString& text) { ShowBox(text, caption); };
    const SlotWrite write = WriteProjectAs(
        *Fix64Device, *this, CurrentProject,
        [](const QStringList& items, int count) {
            ProjectWriteF->SetItems(items, count);
            ProjectWriteF->MainProjectName = ProjectNameText(CurrentProject.header.name);
            SaveAsChoice choice;
            choice.confirmed =
                platform::CurrentDialogs().ShowModal(*ProjectWriteF) == QDialog::Accepted;
            choice.targetSlot = ProjectWriteF->TargetSlot;
            choice.typedName = ProjectWriteF->editProjectName->text();
            return choice;
        },
        OnDevice.UnconfirmedNewSlot(), refused);
    TakeSlotWrite(write, caption);
    // A name typed in the list renamed the project.
    if (ProjectNameText(CurrentProject.header.name) != nameBefore)
        ShowProjectPage();
    RebuildTree();
    UpdateCaptionAndActions();
    if (write.wentBack)
        ShowBox(EarlierSaveReachedText(write.slot), caption);
}
