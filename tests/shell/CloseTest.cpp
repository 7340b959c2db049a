// Offering to save before a project is discarded, closing the window, and the
// hidden printer and page set-up items.
#include "data/DeviceText.h"
#include "data/MemoryMap.h"
#include "data/ProjectFile.h"
#include "data/ProjectImage.h"
#include "drivers/sim/k740sim.h"
#include "shell/Main.h"
#include "tests/shell/ShellFixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

#include <unistd.h>

using platform::DialogAnswer;

namespace {

// Every scripted message is matched by its exact text, so these two strings must equal what the
// window asks when the project would go unsaved to disk or to the instrument.
const QString DiskQuestion = QStringLiteral("Save now?");
const QString DeviceQuestion = QStringLiteral("Save now to device?");

// A file that cannot be opened reads as empty bytes, so comparing before and after still works
// when the file never existed.
QByteArray ReadWholeFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The simulated instrument's memory from `address`.
QByteArray SimEeprom(uint32_t address, uint32_t length) {
    // The buffer starts zero-filled at the requested length and the simulator copies its memory
    // over it.
    QByteArray bytes(static_cast<int>(length), '\0');
    k740sim_read_eeprom(address, bytes.data(), length);
    return bytes;
}

} // namespace

// Tests of closing and of the questions asked before a project is discarded, all run through
// scripted dialogs whose call log records each box shown.
class CloseTest : public ShellTest {
protected:
    QString SettingsFile() const { return DataFolder() + QStringLiteral("Valdrix.ini"); }

    // Takes the text of each message box in the dialog log, in the order asked, and skips other
    // dialog kinds such as file choosers.
    QStringList QuestionsAsked() const {
        QStringList texts;
        for (const auto& call : dialogs.Calls())
            if (call.kind == platform::ScriptedDialogs::Kind::MessageBox)
                texts << call.text;
        return texts;
    }

    // The window shown with its project saved at `path` as its file, then a
    // branch added and its name typed: the new branch's edit is pending.
    void StartWithPendingNewBranch(TMainF& window, const QString& path) {
        // The window is shown first, then the current project is written to `path` and the flags
        // are set so that the window treats that file as the project's own.
        window.show();
        ASSERT_TRUE(SaveProjectFile(path));
        window.ProjectFileName = path;
        window.IsNewProject = false;
        window.HasFileName = true;

        // Adding a branch and giving it a name leaves the branch page open and unconfirmed; its
        // presetting stays empty.
        window.actAddBranch->trigger();
        window.diaBranchName->setText(QStringLiteral("Half typed"));
    }
};

// Each case sets the flags that say where the project belongs. It then calls AskSaveProject and
// checks which questions came, in order, and whether the file was written.
TEST_F(CloseTest, QuestionsDependOnWhereTheProjectBelongs) {
    const struct {
        const char* situation;
        // The three flags are copied into the window's IsNewProject, HasFileName and IsFromDevice;
        // `modified` decides whether the project's name is changed afterwards.
        bool isNew, hasFile, fromDevice, modified;
        QStringList questions; // each answered Yes
        bool saveDialog;       // Yes to the disk question means Save as
        bool fileWritten;      // Yes to the disk question means Save
    } cases[] = {
        {"unchanged", false, true, true, false, {}, false, false},
        {"new with changes", true, false, false, true, {DiskQuestion}, true, false},
        {"from a file", false, true, false, true, {DiskQuestion}, false, true},
        {"from the instrument after New", false, false, true, true, {DeviceQuestion}, false, false},
        {"file and slot", false, true, true, true, {DiskQuestion, DeviceQuestion}, false, true},
    };
    // Slot index 0 is the one the caption "K740: slot 1" refers to; all cases share this window
    // and slot.
    TMainF& window = StartIdle();
    window.DeviceSlot = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        // The project of slot 1 as the instrument holds it now, so that its
        // save finds its own project there.
        ProjectHeader inSlot;
        // The slot's header is read again in each round because a Yes to the instrument question
        // in an earlier round may have rewritten it.
        k740sim_read_eeprom(DeviceMemoryMap::ProjectSlot(0), &inSlot, sizeof inSlot);
        // Each case gets its own file name from its situation text, so a file written in one round
        // cannot satisfy the existence check of another.
        const QString path = TempPath(QString::fromLatin1(c.situation) + QStringLiteral(".proj"));
        window.IsNewProject = c.isNew;
        window.HasFileName = c.hasFile;
        window.IsFromDevice = c.fromDevice;
        // Its places hold what the editor holds; a project with changes
        // differs from what they last got.
        window.FileCopy = window.ConfirmedContent();
        window.OnDevice.Opened(inSlot, window.ConfirmedContent());
        if (c.modified)
            ToDeviceText(QString::fromLatin1(c.situation), CurrentProject.header.name, 16);
        window.ProjectFileName = c.hasFile ? path : QStringLiteral("K740: slot 1");
        // Only dialog calls made after this point belong to this round.
        const std::size_t before = dialogs.Calls().size();
        for (const QString& question : c.questions) {
            dialogs.ExpectMessage(DialogAnswer::Yes, question);
            // An empty path answers the Save as dialog as cancelled, so "new with changes" asks
            // once and writes nothing.
            if (question == DiskQuestion && c.saveDialog)
                dialogs.ExpectSaveFile(QString()); // then cancelled
        }
        window.AskSaveProject();

        QStringList asked;
        for (std::size_t i = before; i < dialogs.Calls().size(); ++i)
            if (dialogs.Calls()[i].kind == platform::ScriptedDialogs::Kind::MessageBox) {
                asked << dialogs.Calls()[i].text;
                // Every question offers Yes, No and Cancel, so that each can be backed out of.
                EXPECT_EQ(dialogs.Calls()[i].buttons, platform::MessageButtons::YesNoCancel);
            }
        EXPECT_EQ(asked, c.questions);
        // A file appears only when a Yes to the disk question saved directly to the project's
        // existing path.
        EXPECT_EQ(QFile::exists(path), c.fileWritten);
    }
}

// Both questions answered No still leave the project marked as modified; the third argument checks
// each box's caption.
TEST_F(CloseTest, CaptionsOfTheQuestions) {
    TMainF& window = StartIdle();
    window.IsNewProject = false;
    window.HasFileName = true;
    window.IsFromDevice = true;
    ToDeviceText(QStringLiteral("Changed"), CurrentProject.header.name, 16);
    dialogs.ExpectMessage(DialogAnswer::No, DiskQuestion,
                          QStringLiteral("Project was not saved to disk"));
    dialogs.ExpectMessage(DialogAnswer::No, DeviceQuestion,
                          QStringLiteral("Project was not saved to device"));
    window.AskSaveProject();
    EXPECT_TRUE(window.IsModified());
}

// PressUnit 5 must show up as Pressure=5 in the settings written at closing. startsWith allows
// further lines after the [Print] margins.
TEST_F(CloseTest, ClosingUnchangedAsksNothingAndWritesTheSettings) {
    TMainF& window = StartIdle();
    window.PressUnit = 5;
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(QuestionsAsked().isEmpty());
    QFile settings(SettingsFile());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray text = settings.readAll();
    EXPECT_TRUE(text.startsWith("[Units]\nFlow=1\nPressure=5\n[Options]\nLanguage=0\nFirmware=0\n"
                                "TextGroup=0\n[Print]\nLeft=25\nRight=25\nTop=25\nBottom=25\n"))
        << text.toStdString();
}

TEST_F(CloseTest, SettingsThatCannotBeSavedAreToldAndTheCloseGoesOn) {
    // Written into the read-only case's file beforehand, so a failed save can be seen to leave it
    // untouched.
    const QByteArray earlier = "[Units]\nPressure=7\n";
    const struct {
        const char* situation;
        std::function<void(const QString&)> obstruct; // given the settings file
        const char* reason;
        bool skipForRoot;
    } cases[] = {
        {"a read-only file",
         [&](const QString& file) {
             QFile settings(file);
             ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
             settings.write(earlier);
             settings.close();
             // Removing every write bit makes the rewrite fail with the system's "Permission
             // denied" text.
             settings.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
         },
         "Permission denied", false},
        {"a folder in its place", [](const QString& file) { ASSERT_TRUE(QDir().mkpath(file)); },
         "<file>: a folder, not a regular file", false},
        {"a data folder that is not writable",
         [](const QString& file) {
             // With only read and execute left on the folder, no file can be created in it.
             QFile::setPermissions(QFileInfo(file).absolutePath(),
                                   QFile::ReadOwner | QFile::ExeOwner);
         },
         "Permission denied", true},
    };
    TMainF& window = StartIdle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        // Root ignores permission bits, so the unwritable-folder case would save and no error box
        // would come.
        if (c.skipForRoot && ::geteuid() == 0)
            continue; // root writes whatever the permissions say
        window.show();
        window.PressUnit = 5;
        c.obstruct(SettingsFile());
        dialogs.ExpectMessage(
            DialogAnswer::Ok,
            QStringLiteral("The settings could not be saved to the file ") + SettingsFile() +
                QStringLiteral(":\n") +
                QString::fromLatin1(c.reason).replace(QStringLiteral("<file>"), SettingsFile()),
            QStringLiteral("Settings"));
        // The close goes through after the error box is acknowledged with Ok.
        EXPECT_TRUE(window.close());
        EXPECT_EQ(dialogs.Pending(), 0);
        QFile settings(SettingsFile());
        // When the settings file can be read, it must still hold exactly what it held before the
        // close.
        if (settings.open(QIODevice::ReadOnly)) {
            EXPECT_EQ(settings.readAll(), earlier);
        }

        // Back to a data folder without a settings file.
        QFile::setPermissions(DataFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Once the folder is writable again, the file can be made writable and removed, and
        // removeRecursively clears the folder-in-its-place case, so each round starts without a
        // settings file.
        QFile::setPermissions(SettingsFile(), QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(SettingsFile());
        QDir(SettingsFile()).removeRecursively();
    }
}

// Firmware=42 and Flow=3 differ from the values the window writes, so a write made at this close
// would show.
TEST_F(CloseTest, ClosingBeforeTheSettingsWereReadKeepsThem) {
    const QByteArray earlier = "[Units]\nFlow=3\nPressure=7\n[Options]\nLanguage=0\nFirmware=42\n";
    {
        QFile settings(SettingsFile());
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(earlier);
    }
    // Without the start-up timer, the window has not read the file yet; closing then must leave it
    // byte for byte as it was.
    TMainF& window = CreateWindows(); // the start-up timer has not ticked
    window.show();
    EXPECT_TRUE(window.close());
    QFile settings(SettingsFile());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_EQ(settings.readAll(), earlier);
}

// The file is saved under "Before" and the project then renamed, so a save at closing would be
// visible in the file.
TEST_F(CloseTest, NoToEveryQuestionStillClosesAndTheChangesAreLost) {
    TMainF& window = StartIdle();
    const QString path = TempPath(QStringLiteral("kept.proj"));
    ToDeviceText(QStringLiteral("Before"), CurrentProject.header.name, 16);
    ASSERT_TRUE(SaveProjectFile(path));
    window.ProjectFileName = path;
    window.IsNewProject = false;
    window.HasFileName = true;
    window.IsFromDevice = true;
    ToDeviceText(QStringLiteral("After"), CurrentProject.header.name, 16);

    dialogs.ExpectMessage(DialogAnswer::No, DiskQuestion);
    dialogs.ExpectMessage(DialogAnswer::No, DeviceQuestion);
    // The window hides and the settings are still written even though both saves were declined.
    window.actExit->trigger();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(QFile::exists(SettingsFile()));
    ASSERT_TRUE(LoadProjectFile(path));
    EXPECT_EQ(FromDeviceText(CurrentProject.header.name, 16), QStringLiteral("Before"));
}

// Only the disk question is scripted; any other box would remain unanswered and break the shared
// script.
TEST_F(CloseTest, ExitThroughTheMenuRunsTheSameClose) {
    TMainF& window = StartIdle();
    window.show();
    // A new project with changes.
    ToDeviceText(QStringLiteral("Changed"), CurrentProject.header.name, 16);
    dialogs.ExpectMessage(DialogAnswer::No, DiskQuestion);
    window.mExit->trigger();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(QFile::exists(SettingsFile()));
}

TEST_F(CloseTest, PageSetupShowsAndTakesMarginsInHundredthsOfAMillimetre) {
    TMainF& window = StartIdle();
    // Margins are stored in millimetres and shown in hundredths. A confirmed 2599 is stored as 25
    // by integer division, 1 becomes 0, and a cancelled dialog keeps the 30 stored in the round
    // before.
    const struct {
        int confirmed; // -1: cancelled
        int stored;
    } cases[] = {{2599, 25}, {1, 0}, {3000, 30}, {-1, 30}, {0, 0}};
    // The shown values are read before each trigger, so every round checks that the dialog opens
    // with what the previous round stored.
    window.MarginLeft = 25;
    for (const auto& c : cases) {
        const int shownLeft = window.MarginLeft * 100;
        const int shownTop = window.MarginTop * 100;
        const int shownRight = window.MarginRight * 100;
        const int shownBottom = window.MarginBottom * 100;
        std::optional<platform::PageSetupOptions> answer;
        if (c.confirmed >= 0) {
            platform::PageSetupOptions chosen;
            chosen.marginLeft = chosen.marginTop = chosen.marginRight = chosen.marginBottom =
                c.confirmed;
            answer = chosen;
        }
        dialogs.ExpectPageSetup(answer);
        window.mSetupPage->trigger();
        // The last logged call is this page set-up; its page holds the values the dialog was
        // opened with.
        const platform::PageSetupOptions& shown = dialogs.Calls().back().page;
        EXPECT_EQ(shown.marginLeft, shownLeft);
        EXPECT_EQ(shown.marginTop, shownTop);
        EXPECT_EQ(shown.marginRight, shownRight);
        EXPECT_EQ(shown.marginBottom, shownBottom);
        EXPECT_EQ(shown.minimumMargin, 0);
        // Page size is shown in the same hundredths: 210 by 297 millimetres, with no minimum
        // margin.
        EXPECT_EQ(shown.pageWidth, 21000);
        EXPECT_EQ(shown.pageHeight, 29700);
        for (int margin :
             {window.MarginLeft, window.MarginTop, window.MarginRight, window.MarginBottom})
            EXPECT_EQ(margin, c.stored) << c.confirmed;
    }
}

TEST_F(CloseTest, PrinterSetupIsOfferedAndItsAnswerIgnored) {
    TMainF& window = StartIdle();
    // The answer false is the cancelled dialog; the only check is that the dialog was shown.
    dialogs.ExpectPrinterSetup(false);
    window.mSetupPrinter->trigger();
    EXPECT_EQ(dialogs.Calls().back().kind, platform::ScriptedDialogs::Kind::PrinterSetup);
}

// Cancelling the Save As dialog of the close keeps the window and the project.
TEST_F(CloseTest, CancellingTheSaveAsCancelsTheClose) {
    TMainF& window = StartIdle();
    window.show();
    // A new project makes Yes to the disk question lead to Save as, and the empty path given to it
    // cancels the whole close.
    window.IsNewProject = true;
    ToDeviceText(QStringLiteral("Changed"), CurrentProject.header.name, 16);
    dialogs.ExpectMessage(DialogAnswer::Yes, DiskQuestion);
    dialogs.ExpectSaveFile(QString()); // cancelled
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.IsModified());

    // Saved under a name, the next close goes through.
    const QString path = TempPath(QStringLiteral("saved.proj"));
    dialogs.ExpectMessage(DialogAnswer::Yes, DiskQuestion);
    dialogs.ExpectSaveFile(path);
    // With a real path chosen, the same close saves, then closes.
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(QFile::exists(path));
}

// A branch edit still pending at closing is confirmed through the page's Ok,
// with its checks, or dropped, as the user answers; never stored unchecked.
TEST_F(CloseTest, APendingBranchEditIsEndedByTheUserBeforeTheClose) {
    TMainF& window = StartIdle();
    const QString path = TempPath(QStringLiteral("pending.proj"));
    ASSERT_NO_FATAL_FAILURE(StartWithPendingNewBranch(window, path));
    ASSERT_TRUE(window.BranchEditPending);

    // Yes: the page's Ok runs; its check fails, so the window stays open with
    // the edit and the typed name.
    dialogs.ExpectMessage(DialogAnswer::Yes, QStringLiteral("Confirm changes ?"));
    dialogs.ExpectMessage(DialogAnswer::Ok, QStringLiteral("Please fill valid presetting"),
                          QStringLiteral("Error"));
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.BranchEditPending);
    EXPECT_EQ(window.diaBranchName->text(), QStringLiteral("Half typed"));

    // Filled in and confirmed at the next close: stored, then saved.
    window.diaBranchInitialPresetting->setText(QStringLiteral("2"));
    dialogs.ExpectMessage(DialogAnswer::Yes, QStringLiteral("Confirm changes ?"));
    dialogs.ExpectMessage(DialogAnswer::Yes, DiskQuestion);
    EXPECT_TRUE(window.close());
    ASSERT_TRUE(LoadProjectFile(path));
    // The loaded project holds a single branch, the added one, with its typed name.
    ASSERT_EQ(CurrentProject.header.branchCount, 1);
    EXPECT_EQ(FromDeviceText(CurrentProject.branches[0].name, 16), QStringLiteral("Half typed"));
}

// No drops the added branch as Cancel does; the project is then as it was
// before the add, so there is nothing to save.
TEST_F(CloseTest, APendingNewBranchAnsweredNoIsDroppedAndLeavesNothingToSave) {
    TMainF& window = StartIdle();
    const QString path = TempPath(QStringLiteral("dropped.proj"));
    ASSERT_NO_FATAL_FAILURE(StartWithPendingNewBranch(window, path));
    const QByteArray saved = ReadWholeFile(path);
    // After No, the project matches the file again, so no disk question follows and the file keeps
    // its bytes.
    dialogs.ExpectMessage(DialogAnswer::No, QStringLiteral("Confirm changes ?"));
    EXPECT_TRUE(window.close());
    EXPECT_EQ(QuestionsAsked(), QStringList{QStringLiteral("Confirm changes ?")});
    EXPECT_EQ(ReadWholeFile(path), saved);
}

// Every question asked before work could be lost can be backed out of: its
// Cancel (also Esc and the box's close button) keeps the window, the project
// and a pending edit as they are, whatever command asked.
TEST_F(CloseTest, EveryQuestionBeforeWorkCouldBeLostCanBeBackedOutOf) {
    TMainF& window = StartIdle();
    window.show();
    // A project with a file and an instrument slot, changed and confirmed.
    const QString path = TempPath(QStringLiteral("kept.proj"));
    ToDeviceText(QStringLiteral("Kept"), CurrentProject.header.name, 16);
    ASSERT_TRUE(SaveProjectFile(path));
    window.ProjectFileName = path;
    window.IsNewProject = false;
    window.HasFileName = true;
    window.IsFromDevice = true;
    // The name is confirmed through the project page's Ok, so the project is modified with no edit
    // pending.
    window.ShowProjectPage();
    window.diaProjectName->setText(QStringLiteral("Changed"));
    window.diaOk->click();
    ASSERT_TRUE(window.IsModified());
    const QByteArray file = ReadWholeFile(path);
    // The same range of simulated memory is read again after each command to show that nothing was
    // written to the instrument.
    const QByteArray memory = SimEeprom(0, 0x1000 + 10 * 0x1274);
    const QString caption = window.windowTitle();

    const struct {
        const char* command;
        std::function<void()> run;
    } commands[] = {
        {"close", [&] { window.close(); }},
        {"New", [&] { window.actNewPrj->trigger(); }},
        {"Open", [&] { window.actOpenPrjFile->trigger(); }},
        {"Open project from device", [&] { window.mOpenPrjFromDevice->trigger(); }},
    };
    const struct {
        const char* what;
        QStringList questions; // the last one answered Cancel, the others No
        bool editPending;
    } answers[] = {
        {"the disk question", {DiskQuestion}, false},
        {"the instrument question", {DiskQuestion, DeviceQuestion}, false},
        {"the confirm question", {QStringLiteral("Confirm changes ?")}, true},
    };
    // Every command meets every way of backing out. All rounds share one window, so each round
    // also checks that the previous Cancel left it unchanged.
    for (const auto& command : commands) {
        for (const auto& answer : answers) {
            SCOPED_TRACE(std::string(command.command) + ", " + answer.what);
            // Text typed into the project page makes an edit pending, and the confirm question is
            // then asked before anything else.
            if (answer.editPending)
                window.diaProjectName->setText(QStringLiteral("Typed"));
            // For the instrument question this scripts No to the disk question, then Cancel to the
            // instrument one.
            for (int i = 0; i < answer.questions.size(); ++i)
                dialogs.ExpectMessage(i + 1 < answer.questions.size() ? DialogAnswer::No
                                                                      : DialogAnswer::Cancel,
                                      answer.questions.at(i));
            command.run();
            EXPECT_EQ(dialogs.Pending(), 0);
            EXPECT_TRUE(window.isVisible());
            EXPECT_EQ(window.ProjectEditPending, answer.editPending);
            EXPECT_EQ(window.diaProjectName->text(),
                      answer.editPending ? QStringLiteral("Typed") : QStringLiteral("Changed"));
            EXPECT_EQ(FromDeviceText(CurrentProject.header.name, 16), QStringLiteral("Changed"));
            EXPECT_TRUE(window.IsModified());
            EXPECT_EQ(window.windowTitle(), caption);
            EXPECT_EQ(ReadWholeFile(path), file);
            EXPECT_EQ(SimEeprom(0, 0x1000 + 10 * 0x1274), memory);
            // The page's Cancel drops the typed text, so the next round starts without a pending
            // edit.
            if (answer.editPending)
                window.diaCancel->click();
        }
    }
}
