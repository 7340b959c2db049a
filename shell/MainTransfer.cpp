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
    DeviceSlotHeader = SlotHeaders[slot];
    DeviceSlotPartlyWritten = false;
    ShowOpenedProject(true);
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
    // user says so; No writes nothing and keeps the project modified. A
    // slot that an earlier save of this project left part-written holds
    // either the header it was opened with or the one that save was
    // writing; any other header is another project put there since.
    save.expectedHeader = &DeviceSlotHeader;
    if (DeviceSlotPartlyWritten)
        save.cutShortHeader = &DeviceSlotWritingHeader;
    save.writeBegun = [this](const ProjectHeader& writing) {
        DeviceSlotPartlyWritten = true;
        DeviceSlotWritingHeader = writing;
    };
    save.overwriteOther = [this, slot, &caption](const QString& nameInSlot) {
        return AskYes(SlotHoldsOtherText(slot, nameInSlot), caption);
    };
    save.incomplete = [this, slot, &caption] { ShowBox(SlotIncompleteText(slot), caption); };
    save.refused = [this, &caption](const QString& text) { ShowBox(text, caption); };
    const bool written = WriteProjectToSlot(*Fix64Device, *this, CurrentProject, DeviceSlot, save);
    if (written) {
        DeviceSlotHeader = CurrentProject.header; // as written
        DeviceSlotPartlyWritten = false;
        // A project that also has a file keeps it, and the file its own
        // state: Save still writes there.
        if (!HasFileName)
            ProjectFileName = DeviceProjectLabel(CurrentProject.header);
        MarkSaved(DeviceCopy);
    }
    RebuildTree();
    UpdateCaptionAndActions();
    return written;
}

void TMainF::actSaveAsProjectK740Execute() {
    if (!Fix64Device)
        return;
    // The list proposes, and the slot gets, the confirmed project only.
    if (!EndPendingEdits())
        return;
    QString typedName;
    const QString nameBefore = ProjectNameText(CurrentProject.header.name);
    // A write over a listed project cut short may leave that slot mixed.
    const auto incomplete = [this](int failedSlot) {
        ShowBox(SlotIncompleteText(failedSlot),
                TranslateCStr(QStringLiteral("Save as project to device")));
    };
    const auto refused = [this](const QString& text) {
        ShowBox(text, TranslateCStr(QStringLiteral("Save as project to device")));
    };
    const int slot = WriteProjectAs(
        *Fix64Device, *this, CurrentProject,
        [this, &typedName](const QStringList& items, int count) {
            ProjectWriteF->SetItems(items, count);
            ProjectWriteF->MainProjectName = ProjectNameText(CurrentProject.header.name);
            SaveAsChoice choice;
            choice.confirmed =
                platform::CurrentDialogs().ShowModal(*ProjectWriteF) == QDialog::Accepted;
            choice.targetSlot = ProjectWriteF->TargetSlot;
            choice.typedName = ProjectWriteF->editProjectName->text();
            typedName = choice.typedName;
            return choice;
        },
        incomplete, refused);
    if (slot >= 0) {
        DeviceSlotHeader = CurrentProject.header; // as written
        DeviceSlotPartlyWritten = false;
        // The project now lives in that slot, whatever it was before, and
        // in its file when it has one.
        DeviceSlot = slot;
        IsFromDevice = true;
        IsNewProject = false;
        if (!HasFileName)
            ProjectFileName = DeviceProjectLabel(CurrentProject.header);
        // A name typed in the list renamed the project: its file is behind.
        if (ProjectNameText(CurrentProject.header.name) != nameBefore)
            IsModified = true;
        MarkSaved(DeviceCopy);
        if (!typedName.isEmpty())
            ShowProjectPage();
    }
    RebuildTree();
    UpdateCaptionAndActions();
}
