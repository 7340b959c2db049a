// Reading projects from and writing them into the instrument's slots, without
// a window, against the simulated instrument. After every write the
// instrument's own memory is compared byte for byte.
#include "transfer/ProjectTransfer.h"
#include "transfer/ProjectOnDevice.h"

#include "data/ProjectNames.h"
#include "tests/support/TestSupport.h"
#include "tests/transfer/PrintText.h"
#include "tests/transfer/SimInstrument.h"
#include "tests/transfer/TransferFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using DeviceMemoryMap::ProjectBranches;
using DeviceMemoryMap::ProjectSlot;

class ProjectTransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        k740sim_reset();
        ResetTransferState();
    }
    void TearDown() override {
        k740sim_reset();
        ResetTransferState();
    }

    // Opens with the user choosing item `chosen` (-1: none).
    int Open(int chosen) {
        return ReadProjectFromDevice(
            device, status, [this] { ++noProjectBoxes; },
            [this, chosen](const QStringList& items) {
                listed = items;
                return chosen;
            },
            *scratch);
    }

    // Saves as, the user choosing `target` (-1: a new slot) and typing
    // `name`; the slot written whole, or -1. The outcome is kept in `last`
    // and in `memory`, as the program keeps it for the project.
    int SaveAs(int target, const QString& name, bool confirmed = true) {
        last = WriteProjectAs(
            device, status, *project,
            [&](const QStringList& items, int count) {
                listed = items;
                listedCount = count;
                return SaveAsChoice{confirmed, target, name};
            },
            memory.UnconfirmedNewSlot());
        memory.Take(last, -1, {});
        return last.Written() ? last.slot : -1;
    }

    bool Save(int slot, const SlotSave& save = {}) {
        last = WriteProjectToSlot(device, status, *project, slot, save);
        return last.Written();
    }

    // What the instrument holds in `slot`: the header and `records` records.
    static QByteArray Slot(int slot, int records) {
        return sim::Eeprom(ProjectSlot(slot),
                           sizeof(ProjectHeader) + records * sizeof(BranchRecord));
    }
    static QByteArray Expected(const ProjectImage& p, int records) {
        return sim::Bytes(&p.header, sizeof p.header) +
               sim::Bytes(p.branches, records * sizeof(BranchRecord));
    }

    RecordedPauses pauses;
    TFix64 device;
    RecordingStatus status;
    std::unique_ptr<ProjectImage> scratch = std::make_unique<ProjectImage>();
    std::unique_ptr<ProjectImage> project = std::make_unique<ProjectImage>();
    QStringList listed;
    int listedCount = -1;
    int noProjectBoxes = 0;
    SlotWrite last;
    ProjectOnDevice memory;
};

void ExpectClosedOnce() {
    EXPECT_EQ(k740sim_open_handles(), 0u);
    EXPECT_EQ(k740sim_bad_close_count(), 0u);
    EXPECT_EQ(k740sim_close_count(), 2u);
}

// ---- open -----------------------------------------------------------------

TEST_F(ProjectTransferTest, OpenListsTheDemoProjectsAndReadsTheOneChosen) {
    EXPECT_EQ(Open(2), 2);

    EXPECT_EQ(listed,
              QStringList({QStringLiteral("1: Kotelna Č.2"), QStringLiteral("2: Obytný dům Jih"),
                           QStringLiteral("3: Základní škola A")}));
    EXPECT_EQ(status.texts, QStringList({QString(), QStringLiteral("Reading config..."), QString(),
                                         QStringLiteral("Reading project..."),
                                         QStringLiteral("The project was successfully read")}));
    EXPECT_EQ(Expected(*scratch, 5), Slot(2, 5));
    EXPECT_EQ(FromDeviceText(scratch->header.name, 16), QStringLiteral("Základní škola A"));
    EXPECT_EQ(sim::Bytes(&ConfigBlock, 100), sim::Eeprom(DeviceMemoryMap::ConfigBlock, 100));
    ExpectClosedOnce();
}

TEST_F(ProjectTransferTest, OpenReadsTheBlockThenEachHeaderThenTheBranches) {
    ASSERT_EQ(Open(1), 1);
    const auto requests = sim::Requests();
    // Block in 52 + 48, three headers of 44, three branches (234 bytes) in 5.
    ASSERT_EQ(requests.size(), 2u + 3u + 5u);
    EXPECT_EQ(requests[0].address, 0x100u);
    EXPECT_EQ(requests[0].length, 52);
    EXPECT_EQ(requests[1].length, 48);
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(requests[2 + s].address, ProjectSlot(s));
        EXPECT_EQ(requests[2 + s].length, 44);
    }
    EXPECT_EQ(requests[5].address, ProjectBranches(1));
    EXPECT_EQ(requests[9].length, 234 - 4 * 52);
}

TEST_F(ProjectTransferTest, OpenEdgeCasesOfTheListAndTheBranchCount) {
    struct Case {
        const char* what;
        uint16_t projectCount;
        int16_t branchCount;
        int chosen;
        int expectedItems;
        int expectedBranchesRead;
    };
    const Case cases[] = {
        {"erased count lists ten", 0xFFFF, 2, 9, 10, 2},
        {"75 branches read as 60", 5, 75, 4, 5, 60},
        {"0 branches read no record", 5, 0, 4, 5, 0},
        {"negative count read as 0", 5, -3, 4, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        k740sim_reset();
        ResetTransferState();
        sim::SetProjectCount(c.projectCount);
        ProjectImage stored =
            sim::MakeProject(QStringLiteral("Exactly16chars!!"), c.branchCount, 0x30);
        sim::PutProject(c.chosen, stored, MaxBranches);

        ASSERT_EQ(Open(c.chosen), c.chosen);

        EXPECT_EQ(listed.size(), c.expectedItems);
        EXPECT_EQ(listed.value(c.chosen), QStringLiteral("%1: Exactly16chars!!").arg(c.chosen + 1));
        EXPECT_EQ(scratch->header.branchCount, c.expectedBranchesRead);
        stored.header.branchCount = static_cast<int16_t>(c.expectedBranchesRead);
        EXPECT_EQ(Expected(*scratch, c.expectedBranchesRead),
                  Expected(stored, c.expectedBranchesRead));
        int branchBytes = 0;
        for (const auto& r : sim::Requests())
            if (r.address >= ProjectBranches(c.chosen) && r.address < ProjectSlot(c.chosen + 1))
                branchBytes += r.length;
        EXPECT_EQ(branchBytes, c.expectedBranchesRead * 78);
    }
}

TEST_F(ProjectTransferTest, OpenWithoutProjectsOrChoiceReadsNothingMore) {
    sim::SetProjectCount(0);
    EXPECT_EQ(Open(0), -1);
    EXPECT_EQ(noProjectBoxes, 1);
    EXPECT_TRUE(listed.isEmpty()) << "no list is shown";
    EXPECT_EQ(sim::Requests().size(), 2u);

    k740sim_reset();
    EXPECT_EQ(Open(-1), -1);
    EXPECT_EQ(listed.size(), 3);
    EXPECT_EQ(sim::Requests().size(), 2u + 3u);
    EXPECT_EQ(status.StatusText(), QString());
}

TEST_F(ProjectTransferTest, NameThatEndsEarlyStopsAtItsFirstZero) {
    ProjectImage stored = sim::MakeProject(QStringLiteral("Short"), 1, 0x41);
    stored.header.name[6] = 'X'; // behind the terminating zero
    sim::PutProject(0, stored, 1);
    ASSERT_EQ(Open(0), 0);
    EXPECT_EQ(listed.value(0), QStringLiteral("1: Short"));
    EXPECT_EQ(DeviceProjectLabel(scratch->header), QStringLiteral("K740: Short"));
}

TEST_F(ProjectTransferTest, TakeOverKeepsTheRecordsPastTheCount) {
    CurrentProject = sim::MakeProject(QStringLiteral("Old"), 5, 0x11);
    const BranchRecord fourth = CurrentProject.branches[3];
    *scratch = sim::MakeProject(QStringLiteral("New"), 2, 0x77);

    TakeOverProject(*scratch);

    EXPECT_EQ(sim::Bytes(&CurrentProject.header, 44), sim::Bytes(&scratch->header, 44));
    EXPECT_EQ(sim::Bytes(CurrentProject.branches, 2 * 78), sim::Bytes(scratch->branches, 2 * 78));
    EXPECT_EQ(sim::Bytes(&CurrentProject.branches[3], 78), sim::Bytes(&fourth, 78));
}

// ---- save into its own slot ----------------------------------------------

TEST_F(ProjectTransferTest, SaveWritesTheProjectThenTheBlockReadAgain) {
    // The program's copy is stale: a fourth project was added on the
    // instrument since it was read.
    ASSERT_EQ(Open(1), 1);
    sim::SetProjectCount(4);
    const ConfigBlockLayout before = sim::Config();
    *project = sim::MakeProject(QStringLiteral("Edited"), 7, 0x52);
    k740sim_reset();
    sim::SetProjectCount(4);
    status.texts.clear();
    // Everything of the instrument's slots but slot 1, as it was before.
    const QByteArray beforeSlot1 = sim::Eeprom(ProjectSlot(0), ProjectSlot(1) - ProjectSlot(0));
    const QByteArray afterSlot1 =
        sim::Eeprom(ProjectSlot(2), ProjectSlot(MaxProjects) - ProjectSlot(2));

    EXPECT_TRUE(WriteProjectToSlot(device, status, *project, 1).Written());

    EXPECT_EQ(Slot(1, 7), Expected(*project, 7));
    ConfigBlockLayout expectedBlock = before;
    expectedBlock.currentSlot = 1;
    EXPECT_EQ(sim::Eeprom(DeviceMemoryMap::ConfigBlock, 100), sim::Bytes(&expectedBlock, 100));
    EXPECT_EQ(sim::Bytes(&ConfigBlock, 100), sim::Bytes(&expectedBlock, 100));
    EXPECT_EQ(status.texts, QStringList({QString(), QStringLiteral("Reading config..."),
                                         QStringLiteral("Writing project..."),
                                         QStringLiteral("Writing config..."),
                                         QStringLiteral("The project was successfully written")}));
    // The branch records, then the header (one frame), then the block: its
    // frame with the count before the one with the current slot.
    const auto writes = sim::Requests(CmdWriteEeprom);
    ASSERT_GE(writes.size(), 3u);
    EXPECT_EQ(writes.front().address, ProjectBranches(1));
    EXPECT_EQ(writes[writes.size() - 3].address, ProjectSlot(1));
    EXPECT_EQ(writes[writes.size() - 2].address, 0x100u + 52);
    EXPECT_EQ(writes.back().address, 0x100u);
    // The other slots are untouched.
    EXPECT_EQ(sim::Eeprom(ProjectSlot(0), ProjectSlot(1) - ProjectSlot(0)), beforeSlot1);
    EXPECT_EQ(sim::Eeprom(ProjectSlot(2), ProjectSlot(MaxProjects) - ProjectSlot(2)), afterSlot1);
    ExpectClosedOnce();
}

TEST_F(ProjectTransferTest, SaveIntoASlotTheInstrumentNoLongerCountsWritesNothing) {
    // The project was opened from slot 2 of 3; projects were then deleted on
    // the instrument.
    for (uint16_t count : {2, 1, 0}) {
        SCOPED_TRACE(count);
        k740sim_reset();
        sim::SetProjectCount(count);
        const QByteArray eeprom = sim::Eeprom(0, 0xD000);
        *project = sim::MakeProject(QStringLiteral("Edited"), 4, 0x52);
        status.texts.clear();
        int told = 0;

        EXPECT_FALSE(WriteProjectToSlot(device, status, *project, 2, [&] { ++told; }).Written());

        EXPECT_EQ(told, 1);
        EXPECT_TRUE(sim::Requests(CmdWriteEeprom).empty());
        EXPECT_EQ(sim::Eeprom(0, 0xD000), eeprom);
        EXPECT_EQ(status.texts,
                  QStringList({QString(), QStringLiteral("Reading config..."), SlotGoneText(2)}));
        EXPECT_EQ(ConfigBlock.projectCount, count);
        ExpectClosedOnce();
    }
    // The last slot counted is still written.
    k740sim_reset();
    sim::SetProjectCount(3);
    EXPECT_TRUE(WriteProjectToSlot(device, status, *project, 2, [] { ADD_FAILURE(); }).Written());
    EXPECT_EQ(Slot(2, 4), Expected(*project, 4));
}

TEST_F(ProjectTransferTest, SaveIntoASlotThatNowHoldsAnotherProjectAsksFirst) {
    // The project was opened from slot 1; what the slot holds now differs in
    // one field, or only in bytes after a text's end.
    const ProjectImage opened = sim::MakeProject(QStringLiteral("Opened"), 3, 0x30);
    const auto withName = [](ProjectImage p, const char* name) {
        ToDeviceText(QString::fromLatin1(name), p.header.name, 16);
        return p;
    };
    ProjectImage moreBranches = opened;
    moreBranches.header.branchCount = 4;
    ProjectImage laterChange = opened;
    ToDeviceText(QStringLiteral("1.2.2027 10:00"), laterChange.header.lastChange, 16);
    ProjectImage sameTexts = opened;
    sameTexts.header.name[7] = 0x77; // after the name's terminating zero
    sameTexts.header.reserved2[0] ^= 0xFF;
    struct Case {
        const char* what;
        ProjectImage inSlot;
        bool asked;
    };
    const Case cases[] = {
        {"another name", withName(opened, "Another"), true},
        {"another branch count", moreBranches, true},
        {"another last change", laterChange, true},
        {"the same project", sameTexts, false},
    };
    for (const Case& c : cases) {
        for (const bool yes : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (yes ? ", yes" : ", no"));
            k740sim_reset();
            sim::PutProject(1, c.inSlot, c.inSlot.header.branchCount);
            const QByteArray eeprom = sim::Eeprom(0, 0xD000);
            *project = sim::MakeProject(QStringLiteral("Edited"), 2, 0x52);
            QStringList asked;
            SlotSave save;
            save.ownHeaders = {opened.header};
            save.overwriteOther = [&](const QString& name) {
                asked << name;
                return yes;
            };

            const bool written = WriteProjectToSlot(device, status, *project, 1, save).Written();

            EXPECT_EQ(asked, c.asked ? QStringList{FromDeviceText(c.inSlot.header.name, 16)}
                                     : QStringList{});
            const bool writes = !c.asked || yes;
            EXPECT_EQ(written, writes);
            if (writes) {
                EXPECT_EQ(Slot(1, 2), Expected(*project, 2));
            } else {
                EXPECT_EQ(sim::Eeprom(0, 0xD000), eeprom);
                EXPECT_TRUE(sim::Requests(CmdWriteEeprom).empty());
                EXPECT_EQ(status.StatusText(), QString());
            }
            ExpectClosedOnce();
        }
    }
    EXPECT_EQ(SlotHoldsOtherText(1, QStringLiteral("Another %s")),
              QStringLiteral("Slot 2 of the device now holds the project Another %s. "
                             "Overwrite it?"));
}

TEST_F(ProjectTransferTest, AWriteCutShortInsideTheSlotIsReported) {
    // Frames of a save of three branches into slot 2: block 2, the slot's
    // header 1, branches 5, header 1, block 2. The instrument stays silent
    // for the read-back too, so what the slot holds cannot be told.
    const ProjectImage opened = sim::MakeProject(QStringLiteral("Opened"), 3, 0x30);
    struct Case {
        uint32_t failAfter;
        SlotWriteResult result;
        bool slotWhole; // every write into the slot was answered
    };
    const Case cases[] = {{2, SlotWriteResult::NotWritten, false},
                          {3, SlotWriteResult::Unknown, false},
                          {2 + 1 + 5, SlotWriteResult::Unknown, false},
                          {2 + 1 + 5 + 1, SlotWriteResult::Unknown, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failAfter);
        k740sim_reset();
        device.ForgetOwedReplies(); // a fresh instrument owes no reply
        sim::PutProject(2, opened, 3);
        *project = sim::MakeProject(QStringLiteral("Edited"), 3, 0x52);
        k740sim_set_fault(K740SIM_FAULT_FAIL_AFTER, c.failAfter);
        SlotSave save;
        save.ownHeaders = {opened.header};

        EXPECT_FALSE(Save(2, save));

        EXPECT_EQ(last.result, c.result);
        EXPECT_EQ(last.slotWhole, c.slotWhole);
        EXPECT_EQ(last.slot, 2);
        EXPECT_EQ(status.StatusText(), QStringLiteral("Device is not responding!"));
    }
    // The header goes last: a write cut short before it leaves the slot's old
    // header, which counts the project's old branches.
    k740sim_reset();
    sim::PutProject(2, opened, 3);
    k740sim_set_fault(K740SIM_FAULT_FAIL_AFTER, 2 + 5);
    EXPECT_FALSE(WriteProjectToSlot(device, status, *project, 2).Written());
    EXPECT_EQ(sim::Eeprom(ProjectSlot(2), 44), sim::Bytes(&opened.header, 44));
}

// The reply to the header write is lost; before the read-back, a branch
// record in the slot changes. The slot's header is the one written, but the
// project is not there whole: the save is cut short, never "written".
TEST_F(ProjectTransferTest, AReadBackFindsTheProjectOnlyWhenEveryRecordIsAsWritten) {
    // Tells nothing new but, at the write's failure, changes the instrument.
    class ChangingStatus : public RecordingStatus {
    public:
        void SetStatus(const QString& text) override {
            RecordingStatus::SetStatus(text);
            if (text == QStringLiteral("Device is not responding!") && !changed) {
                const uint8_t other[78] = {9, 9, 9};
                sim::PutEeprom(ProjectBranches(2) + 78, other, sizeof other);
                changed = true;
            }
        }
        bool changed = false;
    };
    for (const bool changeBranch : {false, true}) {
        SCOPED_TRACE(changeBranch ? "a record changed" : "as written");
        k740sim_reset();
        device.ForgetOwedReplies();
        *project = sim::MakeProject(QStringLiteral("Edited"), 3, 0x52);
        // Block 2, branches 5, then the header write, whose reply is late.
        k740sim_set_virtual_clock(1);
        k740sim_set_late_reply(8, 600);
        ChangingStatus changing;
        changing.changed = !changeBranch;

        const SlotWrite outcome = WriteProjectToSlot(device, changing, *project, 2);

        EXPECT_EQ(outcome.result,
                  changeBranch ? SlotWriteResult::CutShort : SlotWriteResult::Written);
        EXPECT_EQ(changing.StatusText(),
                  changeBranch ? QStringLiteral("Device is not responding!")
                               : QStringLiteral("The project was successfully written"));
        EXPECT_EQ(sim::Eeprom(ProjectSlot(2), 44), sim::Bytes(&project->header, 44));
    }
}

TEST_F(ProjectTransferTest, SaveWritesOnlyTheHeaderOfAnEmptyProjectAndCutsCountsAbove60) {
    *project = sim::MakeProject(QStringLiteral("Empty"), 0, 0x10);
    ASSERT_TRUE(WriteProjectToSlot(device, status, *project, 0).Written());
    for (const auto& w : sim::Requests(CmdWriteEeprom))
        EXPECT_TRUE(w.address < ProjectBranches(0) || w.address >= 0x100u) << w.address;

    k740sim_reset();
    *project = sim::MakeProject(QStringLiteral("Big"), 70, 0x10);
    ASSERT_TRUE(WriteProjectToSlot(device, status, *project, 0).Written());
    EXPECT_EQ(project->header.branchCount, 60);
    EXPECT_EQ(Slot(0, 60), Expected(*project, 60));
}

TEST_F(ProjectTransferTest, SaveReadsAnErasedBlockAsTenAndWritesTheClampedCopy) {
    ConfigBlockLayout erased;
    std::memset(&erased, 0xFF, sizeof erased);
    sim::PutConfig(erased);
    *project = sim::MakeProject(QStringLiteral("P"), 1, 0x10);

    ASSERT_TRUE(WriteProjectToSlot(device, status, *project, 3).Written());

    const ConfigBlockLayout written = sim::Config();
    EXPECT_EQ(written.projectCount, 10);
    EXPECT_EQ(written.currentSlot, 3);
    EXPECT_EQ(written.textGroup, 0xFFFF);
}

// A project whose names were made in group 0 goes to an instrument of group
// 11: names that read the same there keep their bytes, a name kept as a
// file's text goes over converted, and a character the group cannot hold
// stops the write before anything is written, by either command.
TEST_F(ProjectTransferTest, NamesGoToTheInstrumentInItsTextGroupOrNotAtAll) {
    ConfigBlockLayout block = sim::Config();
    block.textGroup = 11;
    sim::PutConfig(block);
    SetProjectTextGroup(0);
    *project = sim::MakeProject(QStringLiteral("Boiler"), 2, 0x52);
    ToDeviceText(QStringLiteral("Čistírna"), project->branches[1].name, 16);

    const QByteArray eeprom = sim::Eeprom(0, 0xD000);
    const QByteArray before = sim::Bytes(project.get(), sizeof *project);
    QStringList told;
    const auto refused = [&told](const QString& text) { told << text; };
    SlotSave save;
    save.refused = refused;
    EXPECT_FALSE(WriteProjectToSlot(device, status, *project, 1, save).Written());
    EXPECT_EQ(WriteProjectAs(
                  device, status, *project,
                  [](const QStringList&, int) {
                      return SaveAsChoice{true, -1, QStringLiteral("New")};
                  },
                  -1, refused)
                  .result,
              SlotWriteResult::NotWritten);
    const QString refusal = UnheldNamesText({QStringLiteral("Č"), QStringLiteral("í")});
    EXPECT_EQ(told, QStringList({refusal, refusal}));
    EXPECT_EQ(status.texts.last(), refusal);
    EXPECT_TRUE(sim::Requests(CmdWriteEeprom).empty());
    EXPECT_EQ(sim::Eeprom(0, 0xD000), eeprom);
    EXPECT_EQ(sim::Bytes(project.get(), sizeof *project), before);
    EXPECT_EQ(ProjectTextGroup(), 0);

    // The same branch of the project in the editor named in Cyrillic, held
    // as a file's text.
    CurrentProject = *project;
    const QString cyrillic = QStringLiteral("Котельня");
    ToDeviceTextGroup(cyrillic, CurrentProject.branches[1].name, 16, 0);
    ASSERT_TRUE(HoldNameText(cyrillic, CurrentProject.branches[1].name));
    ASSERT_TRUE(WriteProjectToSlot(device, status, CurrentProject, 1, save).Written());
    EXPECT_EQ(told.size(), 2);
    EXPECT_EQ(sim::Eeprom(ProjectSlot(1), 16), sim::Bytes(before.constData(), 16));
    EXPECT_EQ(FromDeviceTextGroup(
                  reinterpret_cast<const uint8_t*>(Slot(1, 2).constData() + 44 + 78), 16, 11),
              cyrillic);
    EXPECT_EQ(Slot(1, 2), Expected(CurrentProject, 2));
    EXPECT_EQ(ProjectTextGroup(), 11);
    EXPECT_EQ(ProjectNameText(CurrentProject.branches[1].name), cyrillic);
}

// ---- save as ---------------------------------------------------------------

TEST_F(ProjectTransferTest, SaveAsIntoANewSlotRaisesTheCountAfterTheProject) {
    sim::SetProjectCount(4);
    const ConfigBlockLayout before = sim::Config();
    *project = sim::MakeProject(QStringLiteral("Old name"), 3, 0x60);

    EXPECT_EQ(SaveAs(-1, QStringLiteral("A name much longer than sixteen")), 4);

    EXPECT_EQ(listedCount, 4);
    EXPECT_EQ(listed.size(), 4);
    EXPECT_EQ(FromDeviceText(project->header.name, 16), QStringLiteral("A name much long"));
    EXPECT_EQ(Slot(4, 3), Expected(*project, 3));
    ConfigBlockLayout expectedBlock = before;
    expectedBlock.projectCount = 5;
    expectedBlock.currentSlot = 4;
    EXPECT_EQ(sim::Eeprom(DeviceMemoryMap::ConfigBlock, 100), sim::Bytes(&expectedBlock, 100));
    EXPECT_EQ(sim::Bytes(&ConfigBlock, 100), sim::Bytes(&expectedBlock, 100));
    EXPECT_EQ(status.texts, QStringList({QString(), QStringLiteral("Reading config..."),
                                         QStringLiteral("Number of projects: 4"), QString(),
                                         QStringLiteral("Writing project..."),
                                         QStringLiteral("The project was successfully written")}));
    const auto writes = sim::Requests(CmdWriteEeprom);
    ASSERT_GE(writes.size(), 3u);
    EXPECT_EQ(writes.front().address, ProjectBranches(4));
    EXPECT_EQ(writes[writes.size() - 3].address, ProjectSlot(4));
    EXPECT_EQ(writes[writes.size() - 2].address, 0x100u + 52);
    EXPECT_EQ(writes.back().address, 0x100u);
    ExpectClosedOnce();
}

TEST_F(ProjectTransferTest, SaveAsOverAChosenSlotKeepsOrReplacesTheName) {
    *project = sim::MakeProject(QStringLiteral("Mine"), 2, 0x60);
    EXPECT_EQ(SaveAs(1, QString()), 1);
    EXPECT_EQ(Slot(1, 2), Expected(*project, 2));
    EXPECT_EQ(FromDeviceText(project->header.name, 16), QStringLiteral("Mine"));
    EXPECT_EQ(sim::Config().projectCount, 3);
    EXPECT_EQ(sim::Config().currentSlot, 1);

    k740sim_reset();
    EXPECT_EQ(SaveAs(0, QStringLiteral("Renamed")), 0);
    EXPECT_EQ(FromDeviceText(project->header.name, 16), QStringLiteral("Renamed"));
    EXPECT_EQ(Slot(0, 2), Expected(*project, 2));
    EXPECT_EQ(sim::Config().projectCount, 3);
}

TEST_F(ProjectTransferTest, SaveAsThatHasNothingToWriteChangesNothing) {
    struct Case {
        const char* what;
        uint16_t projectCount;
        int target;
        const char* name;
        bool confirmed;
    };
    const Case cases[] = {
        {"cancel", 3, 1, "Typed", false},
        {"no name for a new slot", 3, -1, "", true},
        {"instrument full", 10, -1, "Typed", true},
        {"slot past the listed ones", 3, 3, "Typed", true},
        {"slot past the listed ones, no name", 2, 2, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        k740sim_reset();
        sim::SetProjectCount(c.projectCount);
        const QByteArray eeprom = sim::Eeprom(0, 0xD000);
        *project = sim::MakeProject(QStringLiteral("Mine"), 2, 0x60);
        const ProjectImage before = *project;

        EXPECT_EQ(SaveAs(c.target, QString::fromUtf8(c.name), c.confirmed), -1);

        EXPECT_EQ(sim::Bytes(project.get(), sizeof before), sim::Bytes(&before, sizeof before));
        EXPECT_EQ(sim::Eeprom(0, 0xD000), eeprom);
        EXPECT_TRUE(sim::Requests(CmdWriteEeprom).empty());
        EXPECT_EQ(ConfigBlock.projectCount, c.projectCount);
    }
}

TEST_F(ProjectTransferTest, FailedWritesLeaveTheProjectAndTheBlockCopyUnraised) {
    // Frames: block 2, three headers, then the project (header 1 + 5 for
    // three branches), then the block 2. Failing at the block's first frame
    // leaves the instrument's count as it was.
    *project = sim::MakeProject(QStringLiteral("Mine"), 3, 0x60);
    const ConfigBlockLayout before = sim::Config();
    k740sim_set_fault(K740SIM_FAULT_FAIL_AFTER, 2 + 3 + 1 + 5);

    EXPECT_EQ(SaveAs(-1, QStringLiteral("New one")), -1);

    EXPECT_EQ(status.StatusText(), QStringLiteral("Device is not responding!"));
    EXPECT_EQ(FromDeviceText(project->header.name, 16), QStringLiteral("Mine"));
    EXPECT_EQ(ConfigBlock.projectCount, 3);
    const ConfigBlockLayout after = sim::Config();
    EXPECT_EQ(sim::Bytes(&after, 100), sim::Bytes(&before, 100));
    // The save and the read-back that could not tell what was written.
    EXPECT_EQ(k740sim_open_handles(), 0u);
    EXPECT_EQ(k740sim_close_count(), 4u);

    k740sim_reset();
    k740sim_set_fault(K740SIM_FAULT_FAIL_AFTER, 2 + 1);
    EXPECT_FALSE(WriteProjectToSlot(device, status, *project, 2).Written());
    EXPECT_EQ(ConfigBlock.currentSlot, 0);
    EXPECT_EQ(sim::Config().currentSlot, 0);
}

// The instrument falls silent at each frame of a save as into the new slot
// 3, and stays silent for the read-back, so the save cannot tell what it
// wrote. It never leaves the instrument's current slot at a slot it does not
// count, and the same save as once the instrument answers again puts the
// project into slot 3 whether or not the first one got as far as counting
// it: never a second copy.
TEST_F(ProjectTransferTest, ASaveAsThatCouldNotTellWhatItWroteMakesNoSecondCopy) {
    // Frames: block 2, three headers, branches 5 (three records of 78
    // bytes), header 1, then the block: its count, then its current slot.
    const uint32_t written = 2 + 3 + 5 + 1;
    for (uint32_t answered = 2 + 3; answered <= written + 2; ++answered) {
        SCOPED_TRACE(answered);
        k740sim_reset();
        ResetTransferState();
        memory.Forget();
        *project = sim::MakeProject(QStringLiteral("Mine"), 3, 0x60);
        const ConfigBlockLayout before = sim::Config();
        ASSERT_EQ(before.projectCount, 3);
        k740sim_set_fault(K740SIM_FAULT_FAIL_AFTER, answered);

        const int first = SaveAs(-1, QStringLiteral("New one"));

        const ConfigBlockLayout after = sim::Config();
        EXPECT_LT(after.currentSlot, after.projectCount);
        if (answered == written + 2) {
            EXPECT_EQ(first, 3);
            continue;
        }
        EXPECT_EQ(first, -1);
        EXPECT_EQ(status.StatusText(), QStringLiteral("Device is not responding!"));
        EXPECT_EQ(after.projectCount, answered > written ? 4 : 3);

        k740sim_set_fault(K740SIM_FAULT_NONE, 0);
        EXPECT_EQ(SaveAs(-1, QStringLiteral("New one")), 3);
        EXPECT_EQ(listed.size(), answered > written ? 4 : 3);
        EXPECT_EQ(last.wentBack, answered > written);
        EXPECT_EQ(status.StatusText(), QStringLiteral("The project was successfully written"));
        const ConfigBlockLayout again = sim::Config();
        EXPECT_EQ(again.projectCount, 4);
        EXPECT_EQ(again.currentSlot, 3);
        EXPECT_EQ(Slot(3, 3), Expected(*project, 3));
        EXPECT_EQ(ConfigBlock.projectCount, 4);
    }
}

// The reply to the last frame of a save as into a new slot is lost, but the
// instrument did all of it: the read-back finds the project counted and
// whole, and the save tells so.
TEST_F(ProjectTransferTest, ASaveAsWhoseLastReplyWasLostReadsBackWhatTheInstrumentHolds) {
    *project = sim::MakeProject(QStringLiteral("Mine"), 3, 0x60);
    // Requests: block 2, headers 3, branches 5, header 1, block 2.
    k740sim_set_late_reply(2 + 3 + 5 + 1 + 2, 600);

    EXPECT_EQ(SaveAs(-1, QStringLiteral("New one")), 3);

    EXPECT_EQ(status.StatusText(), QStringLiteral("The project was successfully written"));
    EXPECT_EQ(FromDeviceText(project->header.name, 16), QStringLiteral("New one"));
    EXPECT_EQ(Slot(3, 3), Expected(*project, 3));
    EXPECT_EQ(sim::Bytes(&ConfigBlock, 100), sim::Eeprom(DeviceMemoryMap::ConfigBlock, 100));
    EXPECT_EQ(ConfigBlock.projectCount, 4);
    EXPECT_EQ(ConfigBlock.currentSlot, 3);
    EXPECT_EQ(k740sim_open_handles(), 0u);
    EXPECT_EQ(k740sim_close_count(), 4u);

    // A failure before any write reads nothing back.
    k740sim_reset();
    k740sim_set_fault(K740SIM_FAULT_FAIL_AFTER, 2);
    EXPECT_EQ(SaveAs(-1, QStringLiteral("Other")), -1);
    EXPECT_EQ(k740sim_close_count(), 2u);
}

} // namespace
