// Saves to the instrument whose outcome the program could not confirm, and
// the commands after them on the same project or on another: what the
// program believes each slot holds, what it tells the user, and what it
// writes next. The instrument's replies come late, on its own clock, so that
// the reply is all that is lost; its memory is checked after every command.
#include "tests/transfer/TransferWindowFixture.h"

namespace {

const QString NotResponding = QStringLiteral("Device is not responding!");
const QString Written = QStringLiteral("The project was successfully written");
const QString SaveCaption = QStringLiteral("Save project to device");
const QString SaveAsCaption = QStringLiteral("Save as project to device");

// Every project slot's header and branch records, as the instrument holds
// them.
QByteArray Slot(int slot) {
    return sim::Eeprom(ProjectSlot(slot), 44 + 60 * 78);
}

QString SlotName(int slot) {
    const QByteArray header = sim::Eeprom(ProjectSlot(slot), 16);
    return FromDeviceText(reinterpret_cast<const uint8_t*>(header.constData()), 16);
}

} // namespace

class UnconfirmedWriteTest : public TransferWindowTest {
protected:
    // Save as through the list: the user types `name` and, with `row` >= 0,
    // chooses that item and confirms the overwrite.
    void ExpectSaveAs(const QString& name, int row = -1) {
        dialogs.ExpectShowModal(QStringLiteral("ProjectWriteF"), [name, row](QDialog& d) {
            TProjectWriteF& f = WriteDialog(d);
            if (row >= 0)
                ClickItem(f.ProjectListView, row);
            f.editProjectName->setText(name);
            f.buttonOk->click();
        });
        if (row >= 0)
            dialogs.ExpectMessage(DialogAnswer::Yes, {}, QStringLiteral("Saving project"));
    }

    // The next request's reply comes `ms` late (`request` counted from 1
    // for the next one), on the instrument's own clock.
    static void LateReply(uint32_t request, uint32_t ms) {
        k740sim_set_virtual_clock(1);
        k740sim_set_late_reply(request, ms);
    }
};

// A save as into a new slot whose reply is lost for good (5 s late: the
// read-back cannot tell either) may have put the project there after all.
// Only that very project may go back into that slot, and the user is told;
// after an open or a new project a new slot is a new one, and the project
// the instrument lists stays.
TEST_F(UnconfirmedWriteTest, ASaveAsOfUnknownOutcomeIsTakenBackOnlyByItsOwnProject) {
    enum class Between { Open, NewProject, Nothing };
    const struct {
        const char* what;
        Between between;
    } cases[] = {
        {"an open between", Between::Open},
        {"a new project between", Between::NewProject},
        {"the same project again", Between::Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        k740sim_reset();
        LetChangesGo();
        window->actNewPrj->trigger();

        // A new project without branches: block 2, headers 3, its header 1,
        // then the block's count frame, whose reply is lost.
        ExpectSaveAs(QStringLiteral("AAA"));
        LateReply(7, 5000);
        window->actSaveAsProjectK740->trigger();
        ASSERT_EQ(dialogs.Pending(), 0);
        EXPECT_EQ(window->StatusText(), NotResponding);
        // The instrument counts it; the program cannot know.
        ASSERT_EQ(sim::Config().projectCount, 4);
        ASSERT_EQ(SlotName(3), QStringLiteral("AAA"));
        EXPECT_TRUE(window->IsNewProject);
        k740sim_set_fault(K740SIM_FAULT_NONE, 0);

        QString name = QStringLiteral("AAA");
        if (c.between == Between::Open) {
            ExpectOpenChoosing(
                1, {QStringLiteral("1: Kotelna Č.2"), QStringLiteral("2: Obytný dům Jih"),
                    QStringLiteral("3: Základní škola A"), QStringLiteral("4: AAA")});
            window->actReadProject->trigger();
            ASSERT_EQ(window->DeviceSlot, 1);
            name = QStringLiteral("Jih kopie");
        } else if (c.between == Between::NewProject) {
            window->actNewPrj->trigger();
            name = QStringLiteral("BBB");
        }
        const QByteArray aaa = Slot(3);
        const QByteArray listed = sim::Eeprom(ProjectSlot(0), ProjectSlot(3) - ProjectSlot(0));
        ExpectSaveAs(name);
        if (c.between == Between::Nothing)
            dialogs.ExpectMessage(DialogAnswer::Ok, EarlierSaveReachedText(3), SaveAsCaption);
        window->actSaveAsProjectK740->trigger();

        EXPECT_EQ(dialogs.Pending(), 0);
        EXPECT_EQ(window->StatusText(), Written);
        const int slot = c.between == Between::Nothing ? 3 : 4;
        EXPECT_EQ(window->DeviceSlot, slot);
        EXPECT_EQ(SlotName(slot), name);
        ExpectSlotHolds(slot, CurrentProject);
        EXPECT_EQ(sim::Config().projectCount, slot + 1);
        EXPECT_EQ(sim::Config().currentSlot, slot);
        // Every project the instrument listed is still there.
        EXPECT_EQ(sim::Eeprom(ProjectSlot(0), ProjectSlot(3) - ProjectSlot(0)), listed);
        if (slot == 4) {
            EXPECT_EQ(Slot(3), aaa);
        }
        ExpectClosedOnce();
    }
}

// A save as into a new slot whose outcome could not be told, then the same
// project changed and saved as into a new slot again: renamed, or with a
// branch value changed and the name typed again, so that only a branch
// record tells the two apart. The copy the instrument lists stays byte for
// byte, and the changed project goes into a slot of its own. Saved again
// unchanged, the project is already there: no second copy, and nothing of
// it is written again.
TEST_F(UnconfirmedWriteTest, ASaveAsOfAChangedProjectKeepsTheCopyTheInstrumentLists) {
    enum class Change { Rename, BranchValue, Nothing };
    const struct {
        const char* what;
        Change change;
    } cases[] = {
        {"renamed", Change::Rename},
        {"a branch value changed, the name typed again", Change::BranchValue},
        {"nothing changed", Change::Nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        k740sim_reset();
        LetChangesGo();
        OpenFromDevice(2); // "Základní škola A", five branches
        // A change before the first save, so that a later change in the
        // same minute leaves the header as it went out.
        Click(BranchNode(0));
        Type(window->diaBranchRequestedFlow, QStringLiteral("120"));
        window->diaBrOk->click();
        ASSERT_FALSE(window->BranchEditPending);

        // Block 2, headers 3, branches 8, header 1, then the block's count
        // frame, whose reply is lost.
        ExpectSaveAs(QStringLiteral("Variant A"));
        LateReply(15, 5000);
        window->actSaveAsProjectK740->trigger();
        ASSERT_EQ(dialogs.Pending(), 0);
        ASSERT_EQ(window->StatusText(), NotResponding);
        k740sim_set_fault(K740SIM_FAULT_NONE, 0);
        // The instrument lists it; the program could not tell.
        ASSERT_EQ(sim::Config().projectCount, 4);
        ASSERT_EQ(SlotName(3), QStringLiteral("Variant A"));
        ASSERT_EQ(window->DeviceSlot, 2);
        const QByteArray variantA = Slot(3);
        const QByteArray listed = sim::Eeprom(ProjectSlot(0), ProjectSlot(4) - ProjectSlot(0));

        QString name = QStringLiteral("Variant A");
        if (c.change == Change::Rename) {
            name = QStringLiteral("Variant B");
            RenameOnPage(name);
        } else if (c.change == Change::BranchValue) {
            Click(BranchNode(0));
            Type(window->diaBranchRequestedFlow, QStringLiteral("150"));
            window->diaBrOk->click();
            ASSERT_FALSE(window->BranchEditPending);
        }
        ExpectSaveAs(name);
        if (c.change == Change::Nothing)
            dialogs.ExpectMessage(DialogAnswer::Ok, EarlierSaveReachedText(3), SaveAsCaption);
        const std::size_t writesBefore = sim::Requests(CmdWriteEeprom).size();
        window->actSaveAsProjectK740->trigger();

        EXPECT_EQ(dialogs.Pending(), 0);
        EXPECT_EQ(window->StatusText(), Written);
        const int slot = c.change == Change::Nothing ? 3 : 4;
        EXPECT_EQ(window->DeviceSlot, slot);
        EXPECT_EQ(SlotName(slot), name);
        ExpectSlotHolds(slot, CurrentProject);
        EXPECT_EQ(sim::Config().projectCount, slot + 1);
        EXPECT_EQ(sim::Config().currentSlot, slot);
        EXPECT_FALSE(window->IsModified());
        // Every project the instrument listed, "Variant A" included, is as
        // it was.
        EXPECT_EQ(sim::Eeprom(ProjectSlot(0), ProjectSlot(4) - ProjectSlot(0)), listed);
        EXPECT_EQ(Slot(3), variantA);
        if (c.change == Change::Nothing) {
            // Only the block's frame that makes the slot current was written.
            const auto writes = sim::Requests(CmdWriteEeprom);
            ASSERT_EQ(writes.size(), writesBefore + 1);
            EXPECT_EQ(writes.back().address, DeviceMemoryMap::ConfigBlock);
        }
        ExpectClosedOnce();
    }
}

// A save as over a listed project whose last frame, the one that makes the
// slot the instrument's current one, is not taken: the instrument falls
// silent there. The read-back finds the project counted and whole, and the
// frame it sends again is not taken either. The project is in its slot, and
// the user is told that the instrument may show another project as current.
TEST_F(UnconfirmedWriteTest, AProjectFoundWholeButNotMadeCurrentIsToldSo) {
    OpenFromDevice(1); // "Obytný dům Jih", three branches
    RenameOnPage(QStringLiteral("Jih 2"));
    const QByteArray first = Slot(0);
    const uint16_t currentBefore = sim::Config().currentSlot;
    ASSERT_NE(currentBefore, 2);
    ExpectSaveAs(QStringLiteral("Jih 2"), 2);
    // Block 2, headers 3, branches 5, header 1 and the block's count frame
    // are taken; the current-slot frame is not.
    k740sim_set_virtual_clock(1);
    k740sim_set_fault(K740SIM_FAULT_FAIL_AFTER, 12);
    // Once the save has failed, the read-back's reads are answered: the
    // block 2 and the slot 6, after the link's presence test.
    bool failed = false;
    const auto hook = QObject::connect(window, &TMainF::StatusShown, [&](const QString& text) {
        if (text == NotResponding && !failed) {
            failed = true;
            k740sim_set_fault(K740SIM_FAULT_FAIL_AFTER, 1 + 2 + 6);
        }
    });
    window->actSaveAsProjectK740->trigger();
    QObject::disconnect(hook);

    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_TRUE(failed);
    EXPECT_EQ(window->StatusText(), NotCurrentText(2));
    ExpectSlotHolds(2, CurrentProject);
    EXPECT_EQ(sim::Config().currentSlot, currentBefore);
    EXPECT_EQ(Slot(0), first);
    EXPECT_EQ(window->DeviceSlot, 2);
    EXPECT_FALSE(window->IsModified());
    ExpectClosedOnce();
}

// A save as that finds its earlier copy changed on the instrument (another
// project put there, or the same header over other records) makes a new
// slot: only a slot still holding exactly what that save sent is its own.
TEST_F(UnconfirmedWriteTest, AnEarlierCopyChangedOnTheInstrumentIsNotTakenBack) {
    for (const bool sameHeader : {false, true}) {
        SCOPED_TRACE(sameHeader ? "its header over other records" : "another project");
        k740sim_reset();
        LetChangesGo();
        OpenFromDevice(0); // four branches
        // Block 2, headers 3, branches 6, header 1, the count frame.
        ExpectSaveAs(QStringLiteral("Kopie"));
        LateReply(13, 5000);
        window->actSaveAsProjectK740->trigger();
        ASSERT_EQ(window->StatusText(), NotResponding);
        ASSERT_EQ(SlotName(3), QStringLiteral("Kopie"));
        k740sim_set_fault(K740SIM_FAULT_NONE, 0);

        if (sameHeader) {
            const uint8_t other[78] = {1, 2, 3};
            sim::PutEeprom(ProjectBranches(3) + 78, other, sizeof other);
        } else {
            sim::PutProject(3, sim::MakeProject(QStringLiteral("Garáže"), 2, 0x21), 2);
        }
        const QByteArray third = Slot(3);
        ExpectSaveAs(QStringLiteral("Kopie"));
        window->actSaveAsProjectK740->trigger();

        EXPECT_EQ(dialogs.Pending(), 0);
        EXPECT_EQ(window->DeviceSlot, 4);
        EXPECT_EQ(Slot(3), third);
        ExpectSlotHolds(4, CurrentProject);
    }
}

// After a save whose outcome could not be told, the slot is in step with
// nothing: a project edited back to what was last confirmed there still has
// its "*", Save project to device and the closing question, until a
// confirmed write.
TEST_F(UnconfirmedWriteTest, ASlotOfUnknownOutcomeStaysBehindWhateverIsEditedBack) {
    OpenFromDevice(1);
    RenameOnPage(QStringLiteral("Sever A"));
    window->actSaveProjectK740->trigger();
    ASSERT_EQ(window->StatusText(), Written);
    ASSERT_FALSE(window->IsModified());

    RenameOnPage(QStringLiteral("Sever B"));
    // Block 2, the slot's header 1, branches 5, then the header write: the
    // slot may hold the old header over the new records.
    LateReply(9, 5000);
    dialogs.ExpectMessage(DialogAnswer::Ok, SlotIncompleteText(1), SaveCaption);
    window->actSaveProjectK740->trigger();
    ASSERT_EQ(window->StatusText(), NotResponding);
    ASSERT_EQ(SlotName(1), QStringLiteral("Sever B"));
    k740sim_set_fault(K740SIM_FAULT_NONE, 0);

    RenameOnPage(QStringLiteral("Sever A"));
    EXPECT_TRUE(window->windowTitle().endsWith(QLatin1Char('*')));
    EXPECT_TRUE(window->actSaveProjectK740->isEnabled());
    dialogs.ExpectMessage(DialogAnswer::Cancel, QStringLiteral("Save now to device?"));
    EXPECT_FALSE(window->AskSaveProject());
    EXPECT_EQ(dialogs.Pending(), 0);

    // The save writes the slot without calling it another project's.
    window->actSaveProjectK740->trigger();
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(window->StatusText(), Written);
    EXPECT_EQ(SlotName(1), QStringLiteral("Sever A"));
    EXPECT_FALSE(window->IsModified());
}

// A save as over a listed project cut short leaves that slot mixed. The box
// says to save again, and the save it advises repairs that slot: the project
// lives there now. The slot it was opened from keeps its own project.
TEST_F(UnconfirmedWriteTest, TheRepairAfterASaveAsCutShortWritesTheSlotItLeftMixed) {
    OpenFromDevice(0); // "Kotelna Č.2", four branches
    RenameOnPage(QStringLiteral("Kotelna 3"));
    const QByteArray first = Slot(0);
    // Block 2, headers 3, then the first branch write.
    ExpectSaveAs(QStringLiteral("Kotelna 3"), 1);
    dialogs.ExpectMessage(DialogAnswer::Ok, SlotIncompleteText(1), SaveAsCaption);
    LateReply(6, 1000);
    window->actSaveAsProjectK740->trigger();
    ASSERT_EQ(dialogs.Pending(), 0);
    ASSERT_EQ(window->StatusText(), NotResponding);
    EXPECT_EQ(window->DeviceSlot, 1);
    EXPECT_TRUE(window->actSaveProjectK740->isEnabled());
    k740sim_set_fault(K740SIM_FAULT_NONE, 0);

    window->actSaveProjectK740->trigger();

    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(window->StatusText(), Written);
    ExpectSlotHolds(1, CurrentProject);
    EXPECT_EQ(SlotName(1), QStringLiteral("Kotelna 3"));
    EXPECT_EQ(Slot(0), first);
    EXPECT_EQ(sim::Config().currentSlot, 1);
    EXPECT_FALSE(window->IsModified());
}

// What the project's own save as left in a slot, whole or not, is never
// called another project by the next save.
TEST_F(UnconfirmedWriteTest, ASaveAfterASaveAsOfUnknownOutcomeDoesNotCallItAnotherProject) {
    OpenFromDevice(1);
    RenameOnPage(QStringLiteral("Jih X"));
    // Block 2, headers 3, branches 5, then the header write.
    ExpectSaveAs(QStringLiteral("Jih X"), 1);
    dialogs.ExpectMessage(DialogAnswer::Ok, SlotIncompleteText(1), SaveAsCaption);
    LateReply(11, 5000);
    window->actSaveAsProjectK740->trigger();
    ASSERT_EQ(dialogs.Pending(), 0);
    ASSERT_EQ(window->StatusText(), NotResponding);
    ASSERT_EQ(SlotName(1), QStringLiteral("Jih X"));
    k740sim_set_fault(K740SIM_FAULT_NONE, 0);

    window->actSaveProjectK740->trigger();

    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(window->StatusText(), Written);
    ExpectSlotHolds(1, CurrentProject);
    EXPECT_FALSE(window->IsModified());
}

// The reply to any one request of a save comes 0.4 s, 1.3 s or 3.5 s late.
// Whatever the command then says, no other slot changes; "successfully
// written" is said only with the slot holding the project, counted and
// current; and the next open lists the instrument's names and reads the
// slot's own bytes.
TEST_F(UnconfirmedWriteTest, ALateReplyOfASaveIsToldOnlyAsItEnded) {
    enum class Op { Save, SaveAsNew, SaveAsOver };
    const struct {
        const char* what;
        Op op;
        uint32_t requests; // of the command when nothing goes wrong
    } ops[] = {
        // Block 2, the slot's header 1, branches 5, header 1, block 2.
        {"save", Op::Save, 11},
        // Block 2, headers 3, branches 5, header 1, block 2.
        {"save as a new slot", Op::SaveAsNew, 13},
        {"save as over slot 3", Op::SaveAsOver, 13},
    };
    const ProjectImage edited = sim::MakeProject(QStringLiteral("Edited"), 3, 0x44);
    for (const auto& o : ops) {
        for (uint32_t request = 1; request <= o.requests; ++request) {
            for (const uint32_t ms : {400u, 1300u, 3500u}) {
                SCOPED_TRACE(testing::Message()
                             << o.what << ", request " << request << ", " << ms << " ms late");
                k740sim_reset();
                LetChangesGo();
                OpenFromDevice(1);
                std::memcpy(&CurrentProject, &edited, sizeof edited);
                window->UpdateCaptionAndActions();
                const QByteArray eeprom = sim::Eeprom(0, 0xD000);
                const int slot = o.op == Op::Save ? 1 : o.op == Op::SaveAsNew ? 3 : 2;
                // The list comes once the block (2) and the three headers are
                // read; a reply late there fails the command before it.
                if (o.op != Op::Save && request > 5)
                    ExpectSaveAs(QStringLiteral("Edited"), o.op == Op::SaveAsOver ? 2 : -1);
                // A slot left mixed is told in a box; whether one is depends
                // on where the reply was lost.
                dialogs.SetFailureHandler([](const QString& failure) {
                    if (!failure.contains(QStringLiteral("may now be incomplete")))
                        ADD_FAILURE() << failure.toStdString();
                });
                LateReply(request, ms);
                ActionOf(*window, o.op == Op::Save ? Operation::Save : Operation::SaveAs)
                    ->trigger();
                dialogs.SetFailureHandler(
                    [](const QString& failure) { ADD_FAILURE() << failure.toStdString(); });
                EXPECT_EQ(dialogs.Pending(), 0);
                ExpectClosedOnce();

                const ConfigBlockLayout block = sim::Config();
                for (int other = 0; other < MaxProjects; ++other) {
                    if (other != slot) {
                        EXPECT_EQ(Slot(other), eeprom.mid(ProjectSlot(other), 44 + 60 * 78))
                            << "slot " << other;
                    }
                }
                if (window->StatusText() == Written) {
                    ExpectSlotHolds(slot, CurrentProject);
                    EXPECT_LT(slot, block.projectCount);
                    EXPECT_EQ(block.currentSlot, slot);
                    EXPECT_EQ(window->DeviceSlot, slot);
                    EXPECT_FALSE(window->IsModified());
                } else {
                    EXPECT_TRUE(window->IsModified());
                }

                // The next open, once the instrument answers in time again.
                k740sim_set_fault(K740SIM_FAULT_NONE, 0);
                QStringList names;
                for (int s = 0; s < std::min<int>(block.projectCount, MaxProjects); ++s)
                    names << QString::number(s + 1) + QStringLiteral(": ") + SlotName(s);
                LetChangesGo();
                ExpectOpenChoosing(slot < block.projectCount ? slot : 0, names);
                window->actReadProject->trigger();
                EXPECT_EQ(dialogs.Pending(), 0);
                EXPECT_EQ(window->StatusText(),
                          QStringLiteral("The project was successfully read"));
                ExpectSlotHolds(window->DeviceSlot, CurrentProject);
            }
        }
    }
}
