// The instrument commands of the main window, driven as the user drives them:
// the list dialogs answered by clicks on their items and buttons, against the
// simulated instrument, whose memory is checked byte for byte after every
// write.
#include "tests/transfer/TransferWindowFixture.h"

// ---- the list dialogs' layout ------------------------------------------------

// Both instrument list dialogs open at their size: the project list 440 x 280
// and sizeable, the record list 442 x 300 and fixed; each list keeps its
// height at the top, with the label and the buttons below it.
TEST_F(TransferWindowTest, ListDialogsOpenAtTheirSize) {
    struct Case {
        QDialog* dialog;
        QListWidget* list;
        QWidget* ok;
        QSize size;
        int listHeight;
        bool fixed;
    };
    const Case cases[] = {
        {ProjectOpenF, ProjectOpenF->ProjectListView, ProjectOpenF->diaOk, {440, 280}, 225, false},
        {RecordOpenF, RecordOpenF->RecordListView, RecordOpenF->diaOk, {442, 300}, 241, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog->objectName().toStdString());
        c.dialog->show();
        QApplication::processEvents();
        EXPECT_EQ(c.dialog->size(), c.size);
        EXPECT_EQ(c.list->geometry(), QRect(0, 0, c.size.width(), c.listHeight));
        EXPECT_EQ(c.ok->size(), QSize(75, 25));
        EXPECT_LE(c.ok->geometry().bottom(), c.size.height() - 1);
        EXPECT_EQ(c.ok->geometry().right() + 8, c.size.width() - 1);
        EXPECT_EQ(c.dialog->minimumSize() == c.dialog->maximumSize(), c.fixed);
        c.dialog->hide();
    }
}

// ---- open -------------------------------------------------------------------

TEST_F(TransferWindowTest, OpenTakesTheChosenProjectIntoTheEditor) {
    ExpectOpenChoosing(1, {QStringLiteral("1: Kotelna Č.2"), QStringLiteral("2: Obytný dům Jih"),
                           QStringLiteral("3: Základní škola A")});

    window->actReadProject->trigger();

    EXPECT_EQ(statusTexts, QStringList({QString(), QStringLiteral("Read firmware number..."),
                                        QString(), QStringLiteral("Reading config..."), QString(),
                                        QStringLiteral("Reading project..."),
                                        QStringLiteral("The project was successfully read")}));
    ExpectSlotHolds(1, CurrentProject);
    EXPECT_EQ(CurrentProject.header.branchCount, 3);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("K740 User Software - K740: Obytný dům Jih"));
    EXPECT_FALSE(window->IsNewProject);
    EXPECT_FALSE(window->IsModified());
    EXPECT_TRUE(window->IsFromDevice);
    EXPECT_EQ(window->DeviceSlot, 1);
    EXPECT_EQ(window->CurrentBranch, 0);
    EXPECT_EQ(window->diaProjectName->text(), QStringLiteral("Obytný dům Jih"));
    EXPECT_EQ(window->diaBranchName->text(), QStringLiteral("Větev 1"));
    EXPECT_EQ(window->PageEdit->currentWidget(), window->TabPrj);
    EXPECT_FALSE(window->actSaveProjectK740->isEnabled());
    ExpectClosedOnce();

    // The first change makes it savable to the instrument, never to a file.
    RenameOnPage(QStringLiteral("Obytný dům Sever"));
    EXPECT_TRUE(window->actSaveProjectK740->isEnabled());
    EXPECT_FALSE(window->actSave->isEnabled());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("K740 User Software - K740: Obytný dům Jih*"));
}

TEST_F(TransferWindowTest, OpenRunsTheFirmwareCheckAndReadsTheValvesForANewNumber) {
    window->LastFirmware = 12;
    ExpectOpenChoosing(0);
    window->actReadProject->trigger();
    EXPECT_EQ(window->LastFirmware, 17);
    EXPECT_TRUE(statusTexts.contains(QStringLiteral("Reading manufacturers...")));
    EXPECT_EQ(statusTexts.last(), QStringLiteral("The project was successfully read"));
}

TEST_F(TransferWindowTest, ValveFilesThatCannotBeWrittenAreReportedOnceAndNotReadAgain) {
    window->LastFirmware = 12;
    {
        // valves.bin cannot be written; manufacturers.bin could be.
        FileSizeLimit limit(100000);
        dialogs.ExpectMessage(DialogAnswer::Ok,
                              ValveCopyNotSavedText(QStringLiteral("File too large")),
                              QStringLiteral("Valve database"));
        ExpectOpenChoosing(0);
        window->actReadProject->trigger();
        ASSERT_EQ(dialogs.Pending(), 0);
        // The tables hold the new database: its number is seen.
        EXPECT_EQ(window->LastFirmware, 17);

        statusTexts.clear();
        ExpectOpenChoosing(1);
        window->actReadProject->trigger();
        EXPECT_EQ(dialogs.Pending(), 0);
    }
    EXPECT_FALSE(statusTexts.contains(QStringLiteral("Reading manufacturers...")));
    EXPECT_EQ(window->DeviceSlot, 1);
}

TEST_F(TransferWindowTest, AValveReadKeepsTheValveOfTheBranchOnThePage) {
    ExpectOpenChoosing(1);
    window->actReadProject->trigger();
    window->CurrentBranch = 1;
    window->ShowBranchPage(1);
    const int manufacturer = window->diaBranchManufacturer->currentIndex();
    const int type = window->diaBranchType->currentIndex();
    ASSERT_GE(manufacturer, 0);

    // A new firmware number reads the valves again; the list is closed.
    window->LastFirmware = 12;
    dialogs.ExpectShowModal(QStringLiteral("ProjectOpenF"),
                            [&](QDialog& d) { OpenDialog(d).diaCancel->click(); });
    window->actReadProject->trigger();
    ASSERT_TRUE(statusTexts.contains(QStringLiteral("Reading manufacturers...")));
    EXPECT_EQ(window->diaBranchManufacturer->currentIndex(), manufacturer);
    EXPECT_EQ(window->diaBranchType->currentIndex(), type);

    // During an edit the manufacturer the user chose stays chosen.
    window->BeginBranchEdit();
    window->diaBranchManufacturer->setCurrentIndex(0);
    dialogs.ExpectMessage(DialogAnswer::Ok,
                          QStringLiteral("Please connect device and switch on. Press Ok."),
                          QStringLiteral("Synchronization of valves"));
    window->mSynchronizationofvalves->trigger();
    EXPECT_EQ(window->diaBranchManufacturer->currentIndex(), 0);
}

// A valve record of the simulated instrument's database.
ValveRecord DeviceValve(int index) {
    ValveRecord valve;
    k740sim_read_data(DeviceMemoryMap::ValveRecords + index * sizeof valve, &valve, sizeof valve);
    return valve;
}

void PutDeviceValve(int index, const ValveRecord& valve) {
    k740sim_write_data(DeviceMemoryMap::ValveRecords + index * sizeof valve, &valve, sizeof valve);
}

QString RangeHint(const ValveRecord& valve) {
    return QString::asprintf("( %4.2f to %4.2f )", double{valve.presettingMin},
                             double{PresettingMaximum(valve)});
}

TEST_F(TransferWindowTest, ValveSynchronizationRedrawsTheListsTheHintsAndTheTree) {
    PutBranch(0, QStringLiteral("Riser"), DemoValve::Balance15);
    window->RebuildTree();
    window->CurrentBranch = 0;
    window->ShowBranchPage(0);
    const auto synchronize = [this] {
        dialogs.ExpectMessage(DialogAnswer::Ok,
                              QStringLiteral("Please connect device and switch on. Press Ok."));
        window->mSynchronizationofvalves->trigger();
        ASSERT_EQ(dialogs.Pending(), 0);
        ASSERT_EQ(window->StatusText(), QStringLiteral("Done"));
    };

    // The user picks the second type of the first manufacturer; meanwhile
    // the instrument's database lists its first two types the other way
    // round.
    Pick(window->diaBranchType, 1);
    ASSERT_TRUE(window->BranchEditPending);
    const QString chosen = window->diaBranchType->currentText();
    const ValveRecord first = DeviceValve(0);
    const ValveRecord second = DeviceValve(1);
    PutDeviceValve(0, second);
    PutDeviceValve(1, first);
    synchronize();

    // The page still names the valve the user chose, now at its new place.
    EXPECT_TRUE(window->BranchEditPending);
    EXPECT_EQ(window->diaBranchType->currentIndex(), 0);
    EXPECT_EQ(window->diaBranchType->currentText(), chosen);
    EXPECT_EQ(window->diaBranchType->itemText(1), FromDeviceText(first.name, 16));
    if (ValveHasPresetting()) {
        EXPECT_EQ(window->diaBranchInitialPresettingHint->text(), RangeHint(second));
        Type(window->diaBranchInitialPresetting,
             QString::number(double{second.presettingMin}, 'f', 2));
    }
    window->diaBrOk->click();
    ASSERT_FALSE(window->BranchEditPending);
    EXPECT_EQ(CurrentProject.branches[0].valveIndex, 0);

    // A type the new database no longer has is not chosen: Ok asks for one.
    Pick(window->diaBranchType, 1);
    ValveRecord renamed = first;
    ToDeviceText(QStringLiteral("Gone"), renamed.name, 16);
    PutDeviceValve(1, renamed);
    synchronize();
    EXPECT_EQ(window->diaBranchType->currentIndex(), -1);
    EXPECT_EQ(window->diaBranchType->itemText(1), QStringLiteral("Gone"));
    dialogs.ExpectMessage(DialogAnswer::Ok, QStringLiteral("Select type"));
    window->diaBrOk->click();
    EXPECT_EQ(dialogs.Pending(), 0);
    window->diaBrCancel->click();

    // With no edit pending the tree and the Branch page are drawn again from
    // the new database: the branch's valve has a new name and range.
    ValveRecord changed = DeviceValve(0);
    ToDeviceText(QStringLiteral("AQ-New"), changed.name, 16);
    changed.valveKind = 0;
    changed.presettingMin = 0.5f;
    changed.presettingMax = 7.5f;
    PutDeviceValve(0, changed);
    synchronize();
    EXPECT_TRUE(BranchLines(0).contains(QStringLiteral("Valve type: AQ-New")))
        << BranchLines(0).join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(window->diaBranchType->currentText(), QStringLiteral("AQ-New"));
    EXPECT_EQ(window->diaBranchInitialPresettingHint->text(), QStringLiteral("( 0.50 to 7.50 )"));
    EXPECT_FALSE(window->diaBranchInitialPresetting->isHidden());
}

TEST_F(TransferWindowTest, OpenEdgeCasesOfTheInstrumentsList) {
    struct Case {
        const char* what;
        uint16_t projectCount;
        int16_t branchCount; // of the project put in `slot`
        int slot;
        int items;
        int branchesOpened;
    };
    const Case cases[] = {
        {"erased count lists ten", 0xFFFF, 2, 9, 10, 2},
        {"75 branches open as 60", 5, 75, 4, 5, 60},
        {"slot 4 of 5", 5, 1, 3, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        k740sim_reset();
        sim::SetProjectCount(c.projectCount);
        const ProjectImage stored =
            sim::MakeProject(QStringLiteral("Sixteen chars ok"), c.branchCount, 0x20);
        sim::PutProject(c.slot, stored, MaxBranches);
        dialogs.ExpectShowModal(QStringLiteral("ProjectOpenF"), [&](QDialog& d) {
            TProjectOpenF& f = OpenDialog(d);
            EXPECT_EQ(f.ProjectListView->count(), c.items);
            EXPECT_EQ(f.ProjectListView->item(c.slot)->text(),
                      QStringLiteral("%1: Sixteen chars ok").arg(c.slot + 1));
            ClickItem(f.ProjectListView, c.slot);
            f.diaOk->click();
        });

        window->actReadProject->trigger();

        EXPECT_EQ(window->DeviceSlot, c.slot);
        EXPECT_EQ(CurrentProject.header.branchCount, c.branchesOpened);
        EXPECT_EQ(sim::Bytes(CurrentProject.branches, c.branchesOpened * 78),
                  sim::Bytes(stored.branches, c.branchesOpened * 78));
        EXPECT_EQ(window->windowTitle(),
                  QStringLiteral("K740 User Software - K740: Sixteen chars ok"));
        // Under the project node: the name, the last change, then every
        // branch.
        EXPECT_EQ(window->PrjTree->topLevelItem(0)->childCount(), 2 + c.branchesOpened);
    }
}

TEST_F(TransferWindowTest, OpenOfAProjectWithoutBranchesLeavesTheBranchPage) {
    OpenFromDevice(0);
    const QString branchShown = window->diaBranchName->text();
    const ProjectImage empty = sim::MakeProject(QStringLiteral("Prázdný"), 0, 0x20);
    sim::PutProject(2, empty, 0);
    ExpectOpenChoosing(2);

    window->actReadProject->trigger();

    EXPECT_EQ(CurrentProject.header.branchCount, 0);
    EXPECT_EQ(window->diaBranchName->text(), branchShown);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("K740 User Software - K740: Prázdný"));
    EXPECT_EQ(window->DeviceSlot, 2);
}

TEST_F(TransferWindowTest, NoProjectsShowsTheBoxAndNoList) {
    sim::SetProjectCount(0);
    const auto before = Take();
    dialogs.ExpectMessage(DialogAnswer::Ok, QStringLiteral("There are no projects in device"),
                          QStringLiteral("Projects"));

    window->actReadProject->trigger();

    EXPECT_EQ(dialogs.Pending(), 0);
    // Only the block copy is new: the one just read.
    Snapshot after = Take();
    EXPECT_EQ(after.config, sim::Eeprom(0x100, 100));
    after.config = before.config;
    EXPECT_EQ(after, before);
    EXPECT_EQ(statusTexts.last(), QString());
    ExpectClosedOnce();
}

TEST_F(TransferWindowTest, CancelOrADoubleClickOnNothingOpensNothing) {
    const std::function<void(TProjectOpenF&)> answers[] = {
        [](TProjectOpenF& f) { f.diaCancel->click(); },
        [](TProjectOpenF& f) {
            ClickItem(f.ProjectListView, 1);
            f.diaCancel->click();
        },
        [](TProjectOpenF& f) {
            ClickItem(f.ProjectListView, 1);
            DoubleClick(f.ProjectListView, EmptyPart(f.ProjectListView));
            EXPECT_EQ(f.SelectedIndex, -1);
        },
    };
    for (const auto& answer : answers) {
        const auto before = Take();
        k740sim_reset();
        dialogs.ExpectShowModal(QStringLiteral("ProjectOpenF"),
                                [&](QDialog& d) { answer(OpenDialog(d)); });

        window->actReadProject->trigger();

        Snapshot after = Take();
        after.config = before.config; // the block as read this time
        EXPECT_EQ(after, before);
        EXPECT_EQ(window->StatusText(), QString());
        EXPECT_EQ(sim::Requests().size(), 1u + 2u + 3u) << "firmware, block and headers only";
        ExpectClosedOnce();
    }
}

TEST_F(TransferWindowTest, DoubleClickOnAnItemOpensIt) {
    dialogs.ExpectShowModal(QStringLiteral("ProjectOpenF"), [](QDialog& d) {
        TProjectOpenF& f = OpenDialog(d);
        DoubleClick(f.ProjectListView, ItemCentre(f.ProjectListView, 2));
    });
    window->actReadProject->trigger();
    EXPECT_EQ(window->DeviceSlot, 2);
    ExpectSlotHolds(2, CurrentProject);
}

TEST_F(TransferWindowTest, OpenEndsTheLinkToTheEarlierProjectFile) {
    // A project from a file, then one from the instrument: neither Save nor
    // the closing questions may aim at a file named like the caption.
    const QString file = TempPath(QStringLiteral("site.proj"));
    dialogs.ExpectSaveFile(file);
    window->actSaveAs->trigger();
    ASSERT_TRUE(window->HasFileName);
    OpenFromDevice(0);
    RenameOnPage(QStringLiteral("Changed"));

    EXPECT_FALSE(window->HasFileName);
    EXPECT_FALSE(window->actSave->isEnabled());
    window->actSave->trigger();
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("K740: Kotelna Č.2"))));
    EXPECT_NE(window->StatusText(), QStringLiteral("Project saved"));

    dialogs.ExpectMessage(DialogAnswer::No, QStringLiteral("Save now to device?"));
    window->AskSaveProject();
    EXPECT_EQ(dialogs.Pending(), 0);
}

// ---- save into its own slot ---------------------------------------------

TEST_F(TransferWindowTest, SaveWritesTheEditedProjectBackIntoItsSlot) {
    OpenFromDevice(1);
    RenameOnPage(QStringLiteral("Obytný dům Sever"));
    const ConfigBlockLayout before = sim::Config();
    k740sim_reset();
    statusTexts.clear();

    window->actSaveProjectK740->trigger();

    ExpectSlotHolds(1, CurrentProject);
    ConfigBlockLayout expected = before;
    expected.currentSlot = 1;
    EXPECT_EQ(sim::Eeprom(0x100, 100), sim::Bytes(&expected, 100));
    EXPECT_EQ(statusTexts.last(), QStringLiteral("The project was successfully written"));
    EXPECT_FALSE(window->IsModified());
    EXPECT_FALSE(window->actSaveProjectK740->isEnabled());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("K740 User Software - K740: Obytný dům Sever"));
    EXPECT_EQ(window->PrjTree->topLevelItem(0)->child(0)->text(0),
              QStringLiteral("Project name: Obytný dům Sever"));
    ExpectClosedOnce();
}

TEST_F(TransferWindowTest, SaveIntoASlotDeletedOnTheInstrumentIsRefused) {
    OpenFromDevice(2);
    RenameOnPage(QStringLiteral("Škola B"));
    const QByteArray project = sim::Bytes(&CurrentProject, sizeof CurrentProject);
    const QString caption = window->windowTitle();
    // Two projects deleted on the instrument: slot 2 is no longer counted.
    sim::SetProjectCount(1);
    const QByteArray eeprom = sim::Eeprom(0, 0xD000);
    dialogs.ExpectMessage(DialogAnswer::Ok, SlotGoneText(2),
                          QStringLiteral("Save project to device"));

    window->actSaveProjectK740->trigger();

    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_TRUE(SlotGoneText(2).startsWith(QStringLiteral("Slot 3 of the device")));
    EXPECT_EQ(sim::Eeprom(0, 0xD000), eeprom);
    EXPECT_EQ(sim::Bytes(&CurrentProject, sizeof CurrentProject), project);
    EXPECT_TRUE(window->IsModified());
    EXPECT_TRUE(window->actSaveProjectK740->isEnabled());
    EXPECT_EQ(window->windowTitle(), caption);
    EXPECT_EQ(window->DeviceSlot, 2);
    ExpectClosedOnce();
}

TEST_F(TransferWindowTest, SaveIntoASlotThatNowHoldsAnotherProjectAsksFirst) {
    OpenFromDevice(1);
    RenameOnPage(QStringLiteral("Škola B"));
    const QByteArray project = sim::Bytes(&CurrentProject, sizeof CurrentProject);
    // On the instrument, the project of slot 2 was deleted and another one
    // made in its place.
    const ProjectImage other = sim::MakeProject(QStringLiteral("Garáže"), 2, 0x21);
    sim::PutProject(1, other, 2);
    const QByteArray eeprom = sim::Eeprom(0, 0xD000);
    const QString question =
        QStringLiteral("Slot 2 of the device now holds the project Garáže. Overwrite it?");
    const QString caption = QStringLiteral("Save project to device");

    // No writes nothing; the project stays modified.
    dialogs.ExpectMessage(DialogAnswer::No, question, caption);
    window->actSaveProjectK740->trigger();
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(sim::Eeprom(0, 0xD000), eeprom);
    EXPECT_EQ(sim::Bytes(&CurrentProject, sizeof CurrentProject), project);
    EXPECT_TRUE(window->IsModified());
    EXPECT_TRUE(window->actSaveProjectK740->isEnabled());
    ExpectClosedOnce();

    // Yes writes; the next save finds its own project there and asks nothing.
    dialogs.ExpectMessage(DialogAnswer::Yes, question, caption);
    window->actSaveProjectK740->trigger();
    EXPECT_EQ(dialogs.Pending(), 0);
    ExpectSlotHolds(1, CurrentProject);
    EXPECT_FALSE(window->IsModified());
    RenameOnPage(QStringLiteral("Škola C"));
    window->actSaveProjectK740->trigger();
    ExpectSlotHolds(1, CurrentProject);
    EXPECT_FALSE(window->IsModified());

    // A save as makes its slot the one compared.
    dialogs.ExpectShowModal(QStringLiteral("ProjectWriteF"), [](QDialog& d) {
        WriteDialog(d).editProjectName->setText(QStringLiteral("Nový"));
        WriteDialog(d).buttonOk->click();
    });
    window->actSaveAsProjectK740->trigger();
    ASSERT_EQ(window->DeviceSlot, 3);
    RenameOnPage(QStringLiteral("Nový 2"));
    window->actSaveProjectK740->trigger();
    EXPECT_EQ(dialogs.Pending(), 0);
    ExpectSlotHolds(3, CurrentProject);
}

// A save cut short leaves in its slot either the header the project was
// opened with or the one the save was writing. The retry writes over either
// without a question, but a project put into the slot since is another one:
// the retry asks first, and No writes nothing.
TEST_F(TransferWindowTest, ARetryAfterASaveCutShortAsksWhenTheSlotHoldsAnotherProject) {
    struct Case {
        const char* what;
        uint32_t answered; // frames answered before the instrument fell silent
        bool incompleteBox;
        bool otherPutThere; // another project written into the slot meanwhile
        DialogAnswer answer;
    };
    // Save into slot 1: block 2, the slot's header 1, branches 5, header 1,
    // block 2.
    const uint32_t midBranches = 2 + 1 + 2, inTheBlock = 2 + 1 + 5 + 1;
    const Case cases[] = {
        {"old header kept, nothing since", midBranches, true, false, DialogAnswer::Ok},
        {"new header written, nothing since", inTheBlock, false, false, DialogAnswer::Ok},
        {"old header kept, another project since", midBranches, true, true, DialogAnswer::No},
        {"new header written, another project since", inTheBlock, false, true, DialogAnswer::Yes},
    };
    const QString caption = QStringLiteral("Save project to device");
    const ProjectImage other = sim::MakeProject(QStringLiteral("Garáže"), 2, 0x21);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        k740sim_reset();
        LetChangesGo();
        OpenFromDevice(1);
        RenameOnPage(QStringLiteral("Škola B"));

        k740sim_set_fault(K740SIM_FAULT_FAIL_AFTER, c.answered);
        if (c.incompleteBox)
            dialogs.ExpectMessage(DialogAnswer::Ok, SlotIncompleteText(1), caption);
        window->actSaveProjectK740->trigger();
        ASSERT_EQ(dialogs.Pending(), 0);
        ASSERT_EQ(window->StatusText(), QStringLiteral("Device is not responding!"));
        ASSERT_TRUE(window->IsModified());

        k740sim_set_fault(K740SIM_FAULT_NONE, 0);
        if (c.otherPutThere) {
            sim::PutProject(1, other, 2);
            dialogs.ExpectMessage(c.answer, SlotHoldsOtherText(1, QStringLiteral("Garáže")),
                                  caption);
        }
        const QByteArray eeprom = sim::Eeprom(0, 0xD000);
        window->actSaveProjectK740->trigger();
        EXPECT_EQ(dialogs.Pending(), 0);
        if (c.answer == DialogAnswer::No) {
            EXPECT_EQ(sim::Eeprom(0, 0xD000), eeprom);
            EXPECT_TRUE(window->IsModified());
            continue;
        }
        EXPECT_EQ(window->StatusText(), QStringLiteral("The project was successfully written"));
        ExpectSlotHolds(1, CurrentProject);
        EXPECT_FALSE(window->IsModified());
        ExpectClosedOnce();
    }
}

TEST_F(TransferWindowTest, SaveAfterTheListWasClosedWithoutAChoiceStillSaves) {
    OpenFromDevice(2);
    dialogs.ExpectShowModal(QStringLiteral("ProjectOpenF"),
                            [](QDialog& d) { OpenDialog(d).diaCancel->click(); });
    window->actReadProject->trigger();
    ASSERT_EQ(ProjectOpenF->SelectedIndex, -1);
    RenameOnPage(QStringLiteral("Škola B"));

    window->actSaveProjectK740->trigger();

    ExpectSlotHolds(2, CurrentProject);
    EXPECT_FALSE(window->IsModified());
}

TEST_F(TransferWindowTest, SaveDoesNothingForAProjectWithoutASlot) {
    RenameOnPage(QStringLiteral("Only on the PC"));
    const QByteArray eeprom = sim::Eeprom(0, 0xD000);
    window->actSaveProjectK740Execute();
    window->IsFromDevice = true;
    window->DeviceSlot = 10;
    window->actSaveProjectK740Execute();
    EXPECT_EQ(sim::Eeprom(0, 0xD000), eeprom);
    EXPECT_EQ(k740sim_open_count(), 0u);
    EXPECT_TRUE(window->IsModified());
}

// ---- save as ---------------------------------------------------------------

TEST_F(TransferWindowTest, SaveAsANewProjectPutsItIntoSlotProjectCount) {
    // The new project of the start-up, without a name, given two branches.
    PutBranches(2);
    window->RebuildTree();
    dialogs.ExpectShowModal(QStringLiteral("ProjectWriteF"), [](QDialog& d) {
        TProjectWriteF& f = WriteDialog(d);
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Save as project to device"));
        EXPECT_EQ(Items(f.ProjectListView).size(), 3);
        EXPECT_EQ(f.editProjectName->text(), QString());
        EXPECT_FALSE(f.buttonOk->isEnabled());
        f.editProjectName->setFocus();
        // The box takes what an instrument name holds, as it is typed: the
        // user sees the name as it will be stored.
        f.editProjectName->insert(QStringLiteral("Nová hala s dlouhým jménem"));
        EXPECT_EQ(f.editProjectName->text(), QStringLiteral("Nová hala s dlou"));
        EXPECT_TRUE(f.buttonOk->isEnabled());
        f.buttonOk->click();
    });
    statusTexts.clear();

    window->actSaveAsProjectK740->trigger();

    EXPECT_EQ(FromDeviceText(CurrentProject.header.name, 16), QStringLiteral("Nová hala s dlou"));
    ExpectSlotHolds(3, CurrentProject);
    const ConfigBlockLayout block = sim::Config();
    EXPECT_EQ(block.projectCount, 4);
    EXPECT_EQ(block.currentSlot, 3);
    EXPECT_EQ(statusTexts, QStringList({QString(), QStringLiteral("Reading config..."),
                                        QStringLiteral("Number of projects: 3"), QString(),
                                        QStringLiteral("Writing project..."),
                                        QStringLiteral("The project was successfully written")}));
    // An instrument project in every flag the caption and the commands use.
    EXPECT_FALSE(window->IsNewProject);
    EXPECT_FALSE(window->IsModified());
    EXPECT_TRUE(window->IsFromDevice);
    EXPECT_EQ(window->DeviceSlot, 3);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("K740 User Software - K740: Nová hala s dlou"));
    EXPECT_EQ(window->diaProjectName->text(), QStringLiteral("Nová hala s dlou"));
    ExpectClosedOnce();

    // Listed as item 4 afterwards, and later saves go to its slot.
    ExpectOpenChoosing(3, {QStringLiteral("1: Kotelna Č.2"), QStringLiteral("2: Obytný dům Jih"),
                           QStringLiteral("3: Základní škola A"),
                           QStringLiteral("4: Nová hala s dlou")});
    window->actReadProject->trigger();
    EXPECT_EQ(window->DeviceSlot, 3);
}

TEST_F(TransferWindowTest, SaveAsOverAChosenSlotAsksFirstAndNoKeepsTheDialogOpen) {
    OpenFromDevice(0);
    RenameOnPage(QStringLiteral("Kotelna 3"));
    k740sim_reset();
    dialogs.ExpectShowModal(QStringLiteral("ProjectWriteF"), [](QDialog& d) {
        TProjectWriteF& f = WriteDialog(d);
        EXPECT_EQ(f.editProjectName->text(), QStringLiteral("Kotelna 3"));
        ClickItem(f.ProjectListView, 1);
        EXPECT_EQ(f.TargetSlot, 1);
        f.buttonOk->click(); // answered No
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(transfer_ui::SelectedItem(f.ProjectListView), 1);
        f.buttonOk->click(); // answered Yes
    });
    const QString question =
        QStringLiteral("Do you want to overwrite the project 2: Obytný dům Jih?");
    dialogs.ExpectMessage(DialogAnswer::No, question, QStringLiteral("Saving project"));
    dialogs.ExpectMessage(DialogAnswer::Yes, question, QStringLiteral("Saving project"));

    window->actSaveAsProjectK740->trigger();

    EXPECT_EQ(dialogs.Pending(), 0);
    ExpectSlotHolds(1, CurrentProject);
    EXPECT_EQ(FromDeviceText(CurrentProject.header.name, 16), QStringLiteral("Kotelna 3"));
    EXPECT_EQ(sim::Config().projectCount, 3);
    EXPECT_EQ(sim::Config().currentSlot, 1);
    EXPECT_EQ(window->DeviceSlot, 1);
    // Slot 0, which the project came from, is as it was.
    EXPECT_EQ(sim::Eeprom(ProjectSlot(0), 16).left(7), QByteArray("Kotelna"));
}

TEST_F(TransferWindowTest, SaveAsCancelledOrFullChangesNothing) {
    RenameOnPage(QStringLiteral("Hala"));
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "full" : "cancel");
        k740sim_reset();
        if (full)
            sim::SetProjectCount(10);
        const QByteArray eeprom = sim::Eeprom(0, 0xD000);
        const auto before = Take();
        dialogs.ExpectShowModal(QStringLiteral("ProjectWriteF"), [full](QDialog& d) {
            TProjectWriteF& f = WriteDialog(d);
            EXPECT_TRUE(f.buttonOk->isEnabled());
            if (full) {
                f.buttonOk->click(); // the box; the dialog stays
                EXPECT_TRUE(f.isVisible());
            }
            f.buttonCancel->click();
        });
        if (full)
            dialogs.ExpectMessage(
                DialogAnswer::Ok,
                QStringLiteral("The device holds 10 projects. Select the project to overwrite."),
                QStringLiteral("Saving project"));

        window->actSaveAsProjectK740->trigger();

        EXPECT_EQ(dialogs.Pending(), 0);
        Snapshot after = Take();
        after.config = before.config; // the block as read this time
        EXPECT_EQ(after, before);
        EXPECT_EQ(sim::Eeprom(0, 0xD000), eeprom);
        EXPECT_EQ(window->diaProjectName->text(), QStringLiteral("Hala"));
        ExpectClosedOnce();
    }
}

// Ok makes a new slot only for a name: emptied with no slot chosen, it is
// disabled; a name typed again or a slot chosen enables it.
TEST_F(TransferWindowTest, SaveAsOkNeedsANameOrAChosenSlot) {
    RenameOnPage(QStringLiteral("Hala"));
    const QByteArray eeprom = sim::Eeprom(0, 0xD000);
    dialogs.ExpectShowModal(QStringLiteral("ProjectWriteF"), [](QDialog& d) {
        TProjectWriteF& f = WriteDialog(d);
        EXPECT_TRUE(f.buttonOk->isEnabled());
        f.editProjectName->setFocus();
        f.editProjectName->selectAll();
        f.editProjectName->del();
        EXPECT_EQ(f.editProjectName->text(), QString());
        EXPECT_FALSE(f.buttonOk->isEnabled());
        f.editProjectName->insert(QStringLiteral("H"));
        EXPECT_TRUE(f.buttonOk->isEnabled());
        f.editProjectName->backspace();
        EXPECT_FALSE(f.buttonOk->isEnabled());
        ClickItem(f.ProjectListView, 2);
        EXPECT_TRUE(f.buttonOk->isEnabled());
        f.buttonCancel->click();
    });

    window->actSaveAsProjectK740->trigger();

    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(sim::Eeprom(0, 0xD000), eeprom);
    EXPECT_EQ(FromDeviceText(CurrentProject.header.name, 16), QStringLiteral("Hala"));
}

// ---- faults ------------------------------------------------------------------

TEST_F(TransferWindowTest, EveryFaultLeavesTheProgramAsItWasAndTheConnectionClosed) {
    struct Case {
        const char* what;
        Operation op;
        uint32_t devices;
        int fault;
        uint32_t arg;
        bool unplugAtList;
        bool listShown;
        const char* status;
        bool succeeds;
        // The slot's old header and part of the new project went out: the
        // user is told the slot may be incomplete.
        bool incompleteBox = false;
    };
    // Frames: open = firmware 1, block 2, headers 3, branches of slot 1: 5.
    // Save into slot 1 = block 2, the slot's header read 1, branches 5,
    // header 1, block 2. Save as into the new slot 3 = block 2, headers 3,
    // branches 5, header 1, block 2.
    const char* notConnected = "Device is not connected!";
    const char* notResponding = "Device is not responding!";
    const char* twoDevices = "Two or more devices are connected, only one may be!";
    const char* read = "The project was successfully read";
    const char* written = "The project was successfully written";
    const Case cases[] = {
        {"open, no instrument", Operation::Open, 0, 0, 0, false, false, notConnected, false},
        {"open, two instruments", Operation::Open, 2, 0, 0, false, true, read, true},
        {"open, two instruments, silent", Operation::Open, 2, K740SIM_FAULT_SILENT, 0, false, false,
         twoDevices, false},
        {"open, silent", Operation::Open, 1, K740SIM_FAULT_SILENT, 0, false, false, notResponding,
         false},
        {"open, bad CRC", Operation::Open, 1, K740SIM_FAULT_BAD_CRC, 0, false, false, notResponding,
         false},
        {"open, wrong command", Operation::Open, 1, K740SIM_FAULT_BAD_COMMAND, 0, false, false,
         notResponding, false},
        {"open, first frame", Operation::Open, 1, K740SIM_FAULT_FAIL_AFTER, 1, false, false,
         notResponding, false},
        {"open, in the block", Operation::Open, 1, K740SIM_FAULT_FAIL_AFTER, 2, false, false,
         notResponding, false},
        {"open, mid branches", Operation::Open, 1, K740SIM_FAULT_FAIL_AFTER, 1 + 2 + 3 + 2, false,
         true, notResponding, false},
        {"open, unplugged at the list", Operation::Open, 1, 0, 0, true, true, notResponding, false},
        {"save, no instrument", Operation::Save, 0, 0, 0, false, false, notConnected, false},
        {"save, two instruments", Operation::Save, 2, 0, 0, false, false, written, true},
        {"save, two instruments, silent", Operation::Save, 2, K740SIM_FAULT_SILENT, 0, false, false,
         twoDevices, false},
        {"save, silent", Operation::Save, 1, K740SIM_FAULT_SILENT, 0, false, false, notResponding,
         false},
        {"save, bad CRC", Operation::Save, 1, K740SIM_FAULT_BAD_CRC, 0, false, false, notResponding,
         false},
        {"save, wrong command", Operation::Save, 1, K740SIM_FAULT_BAD_COMMAND, 0, false, false,
         notResponding, false},
        {"save, first frame", Operation::Save, 1, K740SIM_FAULT_FAIL_AFTER, 0, false, false,
         notResponding, false},
        {"save, the slot's header", Operation::Save, 1, K740SIM_FAULT_FAIL_AFTER, 2, false, false,
         notResponding, false},
        {"save, mid branches", Operation::Save, 1, K740SIM_FAULT_FAIL_AFTER, 2 + 1 + 2, false,
         false, notResponding, false, true},
        {"save, the header", Operation::Save, 1, K740SIM_FAULT_FAIL_AFTER, 2 + 1 + 5, false, false,
         notResponding, false, true},
        {"save, the block", Operation::Save, 1, K740SIM_FAULT_FAIL_AFTER, 2 + 1 + 5 + 1, false,
         false, notResponding, false},
        {"save as, no instrument", Operation::SaveAs, 0, 0, 0, false, false, notConnected, false},
        {"save as, two instruments", Operation::SaveAs, 2, 0, 0, false, true, written, true},
        {"save as, two instruments, silent", Operation::SaveAs, 2, K740SIM_FAULT_SILENT, 0, false,
         false, twoDevices, false},
        {"save as, silent", Operation::SaveAs, 1, K740SIM_FAULT_SILENT, 0, false, false,
         notResponding, false},
        {"save as, bad CRC", Operation::SaveAs, 1, K740SIM_FAULT_BAD_CRC, 0, false, false,
         notResponding, false},
        {"save as, wrong command", Operation::SaveAs, 1, K740SIM_FAULT_BAD_COMMAND, 0, false, false,
         notResponding, false},
        {"save as, first frame", Operation::SaveAs, 1, K740SIM_FAULT_FAIL_AFTER, 0, false, false,
         notResponding, false},
        {"save as, mid branches", Operation::SaveAs, 1, K740SIM_FAULT_FAIL_AFTER, 2 + 3 + 2, false,
         true, notResponding, false},
        {"save as, the header", Operation::SaveAs, 1, K740SIM_FAULT_FAIL_AFTER, 2 + 3 + 5, false,
         true, notResponding, false},
        {"save as, the block", Operation::SaveAs, 1, K740SIM_FAULT_FAIL_AFTER, 2 + 3 + 5 + 1, false,
         true, notResponding, false},
        // The read-back after the failed write finds no instrument.
        {"save as, unplugged at the list", Operation::SaveAs, 1, 0, 0, true, true, notConnected,
         false},
    };
    const ProjectImage edited = sim::MakeProject(QStringLiteral("Edited"), 3, 0x44);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The program holds an edited project from slot 1 (for the saves) or
        // from slot 0 (for the open), and knows the instrument's block. The
        // project of the case before is let go unsaved.
        k740sim_reset();
        LetChangesGo();
        OpenFromDevice(c.op == Operation::Open ? 0 : 1);
        if (c.op != Operation::Open) {
            std::memcpy(&CurrentProject, &edited, sizeof edited);
            window->UpdateCaptionAndActions();
        }
        k740sim_reset();
        const QByteArray eeprom = sim::Eeprom(0, 0xD000);
        const auto before = Take();
        k740sim_set_devices(c.devices);
        k740sim_set_fault(c.fault, c.arg);
        if (c.listShown) {
            const bool unplug = c.unplugAtList;
            if (c.op == Operation::Open)
                dialogs.ExpectShowModal(QStringLiteral("ProjectOpenF"), [unplug](QDialog& d) {
                    ClickItem(OpenDialog(d).ProjectListView, 1);
                    if (unplug)
                        k740sim_set_devices(0);
                    OpenDialog(d).diaOk->click();
                });
            else
                dialogs.ExpectShowModal(QStringLiteral("ProjectWriteF"), [unplug](QDialog& d) {
                    WriteDialog(d).editProjectName->setText(QStringLiteral("Edited"));
                    if (unplug)
                        k740sim_set_devices(0);
                    WriteDialog(d).buttonOk->click();
                });
        }
        if (c.incompleteBox)
            dialogs.ExpectMessage(DialogAnswer::Ok, SlotIncompleteText(1),
                                  QStringLiteral("Save project to device"));
        statusTexts.clear();

        ActionOf(*window, c.op)->trigger();

        EXPECT_EQ(dialogs.Pending(), 0);
        EXPECT_EQ(window->StatusText(), QString::fromLatin1(c.status));
        ExpectClosedOnce();
        // The instrument's block is never written before its project, so a
        // failure leaves it as it was; an open writes nothing at all.
        if (!c.succeeds) {
            EXPECT_EQ(Take(), before);
            EXPECT_EQ(sim::Eeprom(0x100, 100), eeprom.mid(0x100, 100));
            if (c.op == Operation::Open) {
                EXPECT_EQ(sim::Eeprom(0, 0xD000), eeprom);
            }
        } else if (c.op == Operation::Open) {
            EXPECT_EQ(window->DeviceSlot, 1);
        } else {
            ExpectSlotHolds(c.op == Operation::Save ? 1 : 3, CurrentProject);
        }
        // Slots the command does not write are untouched.
        EXPECT_EQ(sim::Eeprom(ProjectSlot(0), 0x1274), eeprom.mid(ProjectSlot(0), 0x1274));
    }
}

// One reply of the instrument comes late, from 600 ms to 2.5 s after the
// request, long after the program stopped waiting for it (the instrument
// runs on its own clock, so this costs no real time). The command that waited fails or goes on
// without it, and no later request ever takes that reply for its own: the lists show the
// instrument's names, an open takes the slot's own bytes, and a save writes
// exactly its project into its slot and nothing anywhere else.
TEST_F(TransferWindowTest, ALateReplyNeverShiftsWhatTheNextRequestsRead) {
    struct Case {
        const char* what;
        Operation op;
        uint32_t lateRequest;
        bool firstFails;    // the command that met the late reply fails
        bool listShown;     // ...after showing its list
        bool incompleteBox; // ...having begun to write a listed slot
    };
    // Requests: open = firmware 1, block 2-3, headers 4-6, branches of
    // slot 1 7-11. Save into slot 1 = block 1-2, slot header 3, branches
    // 4-8, header 9, block 10-11 (its count frame, then its current slot).
    // Save as into the new slot 3 = block 1-2, headers 3-5, branches 6-10,
    // header 11, block 12-13. A lost reply to a write is read back: the save
    // fails only when the instrument does not hold the project.
    const Case cases[] = {
        {"open, the firmware read", Operation::Open, 1, false, true, false},
        {"open, the block", Operation::Open, 2, true, false, false},
        {"open, a slot's header", Operation::Open, 5, true, false, false},
        {"open, the branches", Operation::Open, 8, true, true, false},
        {"save, the block", Operation::Save, 2, true, false, false},
        {"save, the slot's header", Operation::Save, 3, true, false, false},
        {"save, a branch write", Operation::Save, 6, true, false, true},
        {"save, the header write", Operation::Save, 9, false, false, false},
        {"save, the block's count", Operation::Save, 10, false, false, false},
        {"save, the block's current slot", Operation::Save, 11, false, false, false},
        {"save as, the block", Operation::SaveAs, 1, true, false, false},
        {"save as, a slot's header", Operation::SaveAs, 4, true, false, false},
        {"save as, the header write", Operation::SaveAs, 11, true, true, false},
        {"save as, the block's count", Operation::SaveAs, 12, false, true, false},
        {"save as, the block's current slot", Operation::SaveAs, 13, false, true, false},
    };
    const QStringList names = {QStringLiteral("1: Kotelna Č.2"),
                               QStringLiteral("2: Obytný dům Jih"),
                               QStringLiteral("3: Základní škola A")};
    const ProjectImage edited = sim::MakeProject(QStringLiteral("Edited"), 3, 0x44);
    for (const auto& caseAndDelay : AtEachDelay(cases, {600u, 1300u, 1450u, 2500u})) {
        // Named references, not a structured binding: the lambdas below
        // capture them, which clang-14 refuses for bindings.
        const Case& c = caseAndDelay.first;
        const uint32_t lateMs = caseAndDelay.second;
        SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(lateMs) + " ms late");
        k740sim_reset();
        OpenFromDevice(c.op == Operation::Open ? 0 : 1);
        if (c.op != Operation::Open) {
            std::memcpy(&CurrentProject, &edited, sizeof edited);
            window->UpdateCaptionAndActions();
        }
        k740sim_reset();
        const QByteArray eeprom = sim::Eeprom(0, 0xD000);

        // The user's side of one run of the command: the list checked and
        // answered, and the box of a slot left part-written.
        const auto expectDialogs = [&](bool list, bool incomplete) {
            if (list && c.op == Operation::Open)
                dialogs.ExpectShowModal(QStringLiteral("ProjectOpenF"), [names](QDialog& d) {
                    EXPECT_EQ(Items(OpenDialog(d).ProjectListView), names);
                    ClickItem(OpenDialog(d).ProjectListView, 1);
                    OpenDialog(d).diaOk->click();
                });
            else if (list)
                dialogs.ExpectShowModal(QStringLiteral("ProjectWriteF"), [names](QDialog& d) {
                    EXPECT_EQ(Items(WriteDialog(d).ProjectListView), names);
                    WriteDialog(d).editProjectName->setText(QStringLiteral("Edited"));
                    WriteDialog(d).buttonOk->click();
                });
            if (incomplete)
                dialogs.ExpectMessage(DialogAnswer::Ok, SlotIncompleteText(1),
                                      QStringLiteral("Save project to device"));
        };
        const auto run = [&] {
            ActionOf(*window, c.op)->trigger();
            EXPECT_EQ(dialogs.Pending(), 0);
            ExpectClosedOnce();
        };

        k740sim_set_virtual_clock(1);
        k740sim_set_late_reply(c.lateRequest, lateMs);
        expectDialogs(c.listShown, c.incompleteBox);
        run();
        if (c.firstFails) {
            EXPECT_EQ(window->StatusText(), QStringLiteral("Device is not responding!"));
            // The user tries again. A slot that the failed save began to
            // write holds this project's own writing: the retry writes it
            // again without asking whether to overwrite another project.
            expectDialogs(c.op != Operation::Save, false);
            run();
        }

        const QString done = c.op == Operation::Open
                                 ? QStringLiteral("The project was successfully read")
                                 : QStringLiteral("The project was successfully written");
        EXPECT_EQ(window->StatusText(), done);
        EXPECT_EQ(window->LastFirmware, 17);
        const int slot = c.op == Operation::SaveAs ? 3 : 1;
        EXPECT_EQ(window->DeviceSlot, slot);
        ExpectSlotHolds(slot, CurrentProject);
        if (c.op == Operation::Open) {
            EXPECT_EQ(sim::Eeprom(0, 0xD000), eeprom);
            continue;
        }
        EXPECT_EQ(sim::Bytes(CurrentProject.branches, 3 * 78), sim::Bytes(edited.branches, 3 * 78));
        EXPECT_EQ(FromDeviceText(CurrentProject.header.name, 16), QStringLiteral("Edited"));
        // The block and every other slot are as they were, but for the slot
        // now current and, after a save as, the one more project. A save
        // whose project the read-back found whole before the frame with the
        // current slot went out sends that frame then.
        ConfigBlockLayout block;
        std::memcpy(&block, eeprom.constData() + 0x100, sizeof block);
        block.currentSlot = static_cast<uint16_t>(slot);
        if (c.op == Operation::SaveAs)
            block.projectCount = 4;
        EXPECT_EQ(sim::Bytes(&ConfigBlock, 100), sim::Bytes(&block, 100));
        EXPECT_EQ(sim::Eeprom(0x100, 100), sim::Bytes(&block, 100));
        for (int other = 0; other < MaxProjects; ++other) {
            if (other != slot) {
                EXPECT_EQ(sim::Eeprom(ProjectSlot(other), 44 + 60 * 78),
                          eeprom.mid(ProjectSlot(other), 44 + 60 * 78))
                    << "slot " << other;
            }
        }
    }
}

// Repeated opens with an instrument that answers in order, one reply of the
// first open coming 1.3 s to 10 s late: every list shown is the instrument's,
// every open told a success took the slot's own bytes, every open that failed
// left the project as it was, the firmware number stays, and an open succeeds
// in the end.
TEST_F(TransferWindowTest, RepeatedOpensAfterALateReplyShowOnlyTheInstrumentsProjects) {
    const QStringList names = {QStringLiteral("1: Kotelna Č.2"),
                               QStringLiteral("2: Obytný dům Jih"),
                               QStringLiteral("3: Základní škola A")};
    // Requests of one open: firmware 1, block 2-3, headers 4-6, then the
    // chosen slot's header and branches.
    const uint32_t lateRequests[] = {1, 2, 3, 4, 6, 7, 8, 9};
    for (const auto& [late, lateMs] : AtEachDelay(lateRequests, {1300u, 1450u, 2500u, 10000u})) {
        SCOPED_TRACE(std::to_string(late) + ", " + std::to_string(lateMs) + " ms late");
        k740sim_reset();
        LetChangesGo();
        OpenFromDevice(0);
        k740sim_set_virtual_clock(1);
        k740sim_set_late_reply(late, lateMs);
        bool read = false;
        for (int open = 0; open < 6 && !read; ++open) {
            SCOPED_TRACE(open);
            // A list not shown by an open that failed is shown by the next.
            if (dialogs.Pending() == 0)
                dialogs.ExpectShowModal(QStringLiteral("ProjectOpenF"), [names](QDialog& d) {
                    EXPECT_EQ(Items(OpenDialog(d).ProjectListView), names);
                    ClickItem(OpenDialog(d).ProjectListView, 1);
                    OpenDialog(d).diaOk->click();
                });
            const auto before = Take();
            statusTexts.clear();
            window->actReadProject->trigger();
            read = window->StatusText() == QStringLiteral("The project was successfully read");
            if (read) {
                EXPECT_EQ(window->DeviceSlot, 1);
                ExpectSlotHolds(1, CurrentProject);
            } else {
                EXPECT_EQ(window->StatusText(), QStringLiteral("Device is not responding!"));
                EXPECT_EQ(Take(), before);
                EXPECT_FALSE(
                    statusTexts.contains(QStringLiteral("The project was successfully read")));
            }
            EXPECT_EQ(window->LastFirmware, 17);
            ExpectClosedOnce();
        }
        EXPECT_TRUE(read);
        EXPECT_EQ(dialogs.Pending(), 0);
    }
}

// "Synchronization of valves" meets one reply late, by 600 ms to 10 s: that
// run fails, and a later one reads the instrument's own database, so the
// tables and both files are what a clean read gives; a run in between either
// fails and leaves them, or reads them right.
TEST_F(TransferWindowTest, ALateReplyNeverShiftsTheValvesOfTheNextSynchronization) {
    const auto fileBytes = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const auto synchronize = [this] {
        dialogs.ExpectMessage(DialogAnswer::Ok,
                              QStringLiteral("Please connect device and switch on. Press Ok."),
                              QStringLiteral("Synchronization of valves"));
        statusTexts.clear();
        window->mSynchronizationofvalves->trigger();
        EXPECT_EQ(dialogs.Pending(), 0);
        ExpectClosedOnce();
    };
    synchronize();
    ASSERT_EQ(window->StatusText(), QStringLiteral("Done"));
    const QByteArray manufacturers = fileBytes(ManufacturersFilePath());
    const QByteArray valves = fileBytes(ValvesFilePath());
    const QStringList shown = [this] {
        QStringList names;
        for (int i = 0; i < window->diaBranchManufacturer->count(); ++i)
            names << window->diaBranchManufacturer->itemText(i);
        return names;
    }();
    ASSERT_FALSE(manufacturers.isEmpty());
    ASSERT_FALSE(valves.isEmpty());

    // Requests: the manufacturer table 1, the names 2, then three per valve.
    const uint32_t lateRequests[] = {1u, 2u, 3u, 20u};
    for (const auto& [late, lateMs] : AtEachDelay(lateRequests, {600u, 1300u, 2500u, 10000u})) {
        SCOPED_TRACE(std::to_string(late) + ", " + std::to_string(lateMs) + " ms late");
        k740sim_reset();
        k740sim_set_virtual_clock(1);
        k740sim_set_late_reply(late, lateMs);
        synchronize();
        EXPECT_EQ(window->StatusText(), QStringLiteral("Device is not responding!"));

        bool done = false;
        for (int run = 0; run < 6 && !done; ++run) {
            synchronize();
            done = window->StatusText() == QStringLiteral("Done");
            EXPECT_EQ(fileBytes(ManufacturersFilePath()), manufacturers);
            EXPECT_EQ(fileBytes(ValvesFilePath()), valves);
            QStringList names;
            for (int i = 0; i < window->diaBranchManufacturer->count(); ++i)
                names << window->diaBranchManufacturer->itemText(i);
            EXPECT_EQ(names, shown);
        }
        EXPECT_TRUE(done);
    }
}

// With two instruments attached, the commands talk to the first one; when
// that fails, or a valve read is refused for it, the user learns that only
// one may be attached instead of being told that none is.
TEST_F(TransferWindowTest, WithTwoInstrumentsAFailureSaysThatOnlyOneMayBeAttached) {
    const QString twoDevices =
        QStringLiteral("Two or more devices are connected, only one may be!");
    k740sim_set_devices(2);
    k740sim_set_fault(K740SIM_FAULT_SILENT, 0);
    window->Button1->click();
    EXPECT_EQ(window->StatusText(), twoDevices);

    // The record log: its firmware check and its read both fail.
    statusTexts.clear();
    window->actReadRecords->trigger();
    EXPECT_EQ(statusTexts.count(twoDevices), 2) << statusTexts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(window->StatusText(), twoDevices);
    ExpectClosedOnce();

    // A new firmware number: the valve read it starts is refused, and says why.
    k740sim_set_fault(K740SIM_FAULT_NONE, 0);
    window->LastFirmware = 99;
    statusTexts.clear();
    dialogs.ExpectShowModal(QStringLiteral("ProjectOpenF"),
                            [](QDialog& d) { OpenDialog(d).diaCancel->click(); });
    window->actReadProject->trigger();
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_TRUE(statusTexts.contains(twoDevices))
        << statusTexts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(window->LastFirmware, 99);
    ExpectClosedOnce();
}

// ---- test USB and closing ------------------------------------------------

TEST_F(TransferWindowTest, TestUsbButton) {
    window->Button1->click();
    EXPECT_EQ(statusTexts, QStringList({QString(), QStringLiteral("Sending..."),
                                        QStringLiteral("Device is connected to USB interface")}));
    k740sim_set_devices(0);
    window->Button1->click();
    EXPECT_EQ(window->StatusText(), QStringLiteral("Device is not connected!"));
    ExpectClosedOnce();
}

// Replies that came two seconds late made the test fail; once they come in
// time again, the first test succeeds: the late reply still on its way is
// dropped while the link gets back in step.
TEST_F(TransferWindowTest, TestUsbSucceedsAtOnceWhenRepliesComeInTimeAgain) {
    k740sim_set_virtual_clock(1);
    k740sim_set_fault(K740SIM_FAULT_DELAY, 2000);
    window->Button1->click();
    EXPECT_EQ(window->StatusText(), QStringLiteral("Device is not responding!"));
    k740sim_set_fault(K740SIM_FAULT_NONE, 0);
    window->Button1->click();
    EXPECT_EQ(window->StatusText(), QStringLiteral("Device is connected to USB interface"));
    ExpectClosedOnce();
}

TEST_F(TransferWindowTest, SaveNowToDeviceAtClosingSavesIntoTheSlot) {
    OpenFromDevice(1);
    RenameOnPage(QStringLiteral("Uloženo při zavření"));
    k740sim_reset();
    dialogs.ExpectMessage(DialogAnswer::Yes, QStringLiteral("Save now to device?"),
                          QStringLiteral("Project was not saved to device"));

    window->close();

    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_FALSE(window->isVisible());
    ExpectSlotHolds(1, CurrentProject);
    EXPECT_EQ(FromDeviceText(CurrentProject.header.name, 16), QStringLiteral("Uloženo při zavř"));
    EXPECT_EQ(sim::Config().currentSlot, 1);
}

TEST_F(TransferWindowTest, AFailedSaveToTheInstrumentAtClosingKeepsTheWindowOpen) {
    OpenFromDevice(1);
    RenameOnPage(QStringLiteral("Neuloženo"));
    const QByteArray slot =
        sim::Eeprom(ProjectSlot(1), 44 + 78 * CurrentProject.header.branchCount);
    k740sim_set_devices(0);
    dialogs.ExpectMessage(DialogAnswer::Yes, QStringLiteral("Save now to device?"));
    window->close();
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->IsModified());
    EXPECT_EQ(window->StatusText(), QStringLiteral("Device is not connected!"));
    EXPECT_EQ(FromDeviceText(CurrentProject.header.name, 16), QStringLiteral("Neuloženo"));

    // Closed again with No, the user lets the changes go.
    dialogs.ExpectMessage(DialogAnswer::No, QStringLiteral("Save now to device?"));
    window->close();
    EXPECT_FALSE(window->isVisible());
    k740sim_set_devices(1);
    EXPECT_EQ(sim::Eeprom(ProjectSlot(1), slot.size()), slot);
}

// The overwrite question carries a name from the instrument; the program's
// own message box shows it as typed, never as markup.
TEST(DeviceNameBoxTest, MessageBoxesShowTheirTextAsPlainText) {
    Qt::TextFormat format = Qt::AutoText;
    QString shown;
    QTimer::singleShot(0, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box && box->isVisible()) {
                format = box->textFormat();
                shown = box->text();
                box->done(QMessageBox::No);
            }
        }
    });
    const QString text = QStringLiteral("Do you want to overwrite the project 1: <b>Kotelna</b>?");
    const DialogAnswer answer = platform::CurrentDialogs().MessageBox(
        nullptr, QStringLiteral("Saving project"), text, platform::MessageButtons::YesNo);
    EXPECT_EQ(answer, DialogAnswer::No);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown, text);
}

// ---- values the user did not touch ------------------------------------------

namespace {

// The lines of a project file (UTF-16 with a byte-order mark).
QStringList FileLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll().mid(2);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                              bytes.size() / 2)
        .split(u'\n');
}

} // namespace

// The demo's school project in the default units (kPa, m3/min), whose flows
// of 2100 l/h and less show with a few decimals only: renaming a branch
// changes its name and the project's date, and nothing else, in the project
// file and in the instrument's slot.
TEST_F(TransferWindowTest, RenamingABranchChangesOnlyItsNameAndTheDate) {
    SetUnits(2, 1);
    OpenFromDevice(2);
    const int n = CurrentProject.header.branchCount;
    ASSERT_EQ(n, 5);
    const QByteArray slotBefore = sim::Eeprom(ProjectSlot(2), 44 + n * 78);
    const QString before = TempPath(QStringLiteral("before.proj"));
    dialogs.ExpectSaveFile(before);
    window->actSaveAs->trigger();

    Click(BranchNode(0));
    EXPECT_EQ(window->diaBranchName->text(), QStringLiteral("Tělocvična"));
    // No flow shows as zero.
    EXPECT_EQ(window->diaBranchRequestedFlow->text(), QStringLiteral("0.035"));
    EXPECT_EQ(window->diaBranchInitialFlow->text(), QStringLiteral("0.038"));
    EXPECT_EQ(window->diaBranchFinalFlow->text(), QStringLiteral("0.035"));
    EXPECT_EQ(window->diaBranchInitialPressure->text(), QStringLiteral("21.0"));
    Type(window->diaBranchName, QStringLiteral("Tělocvična 2"));
    window->diaBrOk->click();
    ASSERT_FALSE(window->BranchEditPending);
    EXPECT_EQ(double{CurrentProject.branches[0].requestedFlow}, 2100.0);
    EXPECT_EQ(double{CurrentProject.branches[0].initialPressure}, 21000.0);

    window->actSaveProjectK740->trigger();
    ASSERT_FALSE(window->DeviceNeedsSaving());
    EXPECT_TRUE(window->FileNeedsSaving()) << "the file was not saved";
    QByteArray expected = slotBefore;
    expected.replace(offsetof(ProjectHeader, lastChange), 16,
                     sim::Bytes(CurrentProject.header.lastChange, 16));
    expected.replace(44 + offsetof(BranchRecord, name), 16,
                     sim::Bytes(CurrentProject.branches[0].name, 16));
    EXPECT_EQ(sim::Eeprom(ProjectSlot(2), 44 + n * 78), expected);
    const QString after = TempPath(QStringLiteral("after.proj"));
    dialogs.ExpectSaveFile(after);
    window->actSaveAs->trigger();
    const QStringList linesBefore = FileLines(before);
    const QStringList linesAfter = FileLines(after);
    ASSERT_EQ(linesAfter.size(), linesBefore.size());
    QStringList changed;
    for (int i = 0; i < linesAfter.size(); ++i)
        if (linesAfter[i] != linesBefore[i])
            changed << linesAfter[i].trimmed();
    EXPECT_EQ(changed, (QStringList{QStringLiteral("<Last_Change>5.3.2017 09:07</Last_Change>"),
                                    QStringLiteral("<Name>Tělocvična 2</Name>")}));

    EXPECT_EQ(FromDeviceText(CurrentProject.branches[0].name, 16), QStringLiteral("Tělocvična 2"));
}

// ---- the user's work before and during instrument commands -------------------

namespace {

// The branch names of a project image, in slot order.
QStringList BranchNames(const ProjectImage& p) {
    QStringList names;
    for (int i = 0; i < p.header.branchCount; ++i)
        names << FromDeviceText(p.branches[i].name, 16);
    return names;
}

} // namespace

TEST_F(TransferWindowTest, OpenFromTheInstrumentAsksToSaveAChangedProjectFirst) {
    // A project with a file, changed: saved there before the list is shown.
    const QString file = TempPath(QStringLiteral("site.proj"));
    dialogs.ExpectSaveFile(file);
    window->actSaveAs->trigger();
    RenameOnPage(QStringLiteral("Changed"));
    dialogs.ExpectMessage(DialogAnswer::Yes, QStringLiteral("Save now?"),
                          QStringLiteral("Project was not saved to disk"));
    ExpectOpenChoosing(1);

    window->actReadProject->trigger();

    EXPECT_EQ(dialogs.Pending(), 0);
    ExpectSlotHolds(1, CurrentProject);
    EXPECT_FALSE(window->IsModified());
    ASSERT_TRUE(LoadProjectFile(file));
    EXPECT_EQ(FromDeviceText(CurrentProject.header.name, 16), QStringLiteral("Changed"));
}

TEST_F(TransferWindowTest, OpenFromTheInstrumentStopsWhenTheSaveAskedForDidNotHappen) {
    // A new project, changed; the save dialog is cancelled.
    RenameOnPage(QStringLiteral("Unsaved"));
    const Snapshot before = Take();
    dialogs.ExpectMessage(DialogAnswer::Yes, QStringLiteral("Save now?"));
    dialogs.ExpectSaveFile(QString());

    window->actReadProject->trigger();

    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(Take(), before);
    EXPECT_EQ(k740sim_open_count(), 0u) << "the instrument is not asked";

    // An instrument project, changed: No lets it go, and the read goes on.
    dialogs.ExpectMessage(DialogAnswer::No, QStringLiteral("Save now?"));
    OpenFromDevice(0);
    const QByteArray slot0 = sim::Eeprom(ProjectSlot(0), 44);
    RenameOnPage(QStringLiteral("Dropped"));
    dialogs.ExpectMessage(DialogAnswer::No, QStringLiteral("Save now to device?"));
    OpenFromDevice(2);
    ExpectSlotHolds(2, CurrentProject);
    EXPECT_EQ(sim::Eeprom(ProjectSlot(0), 44), slot0);
}

// An edit typed and not confirmed is settled before a project is read from
// the instrument, as at closing: Cancel keeps it and reads nothing, No drops
// it, Yes confirms it through the page's Ok and its checks. Only a project
// that then differs from its slot is offered for saving to the instrument.
TEST_F(TransferWindowTest, OpenFromTheInstrumentSettlesAPendingEditFirst) {
    enum class Edit { ProjectName, NewBranch };
    const QString confirm = QStringLiteral("Confirm changes ?");
    const QString deviceQuestion = QStringLiteral("Save now to device?");
    const QString refusal = QStringLiteral("Please fill valid presetting");
    const struct {
        const char* what;
        Edit edit;
        DialogAnswer answer;
        QStringList questions; // after "Confirm changes ?"
        bool opens;
    } cases[] = {
        {"project name, Cancel", Edit::ProjectName, DialogAnswer::Cancel, {}, false},
        {"project name, No", Edit::ProjectName, DialogAnswer::No, {}, true},
        {"project name, Yes", Edit::ProjectName, DialogAnswer::Yes, {deviceQuestion}, true},
        {"new branch, Cancel", Edit::NewBranch, DialogAnswer::Cancel, {}, false},
        {"new branch, No", Edit::NewBranch, DialogAnswer::No, {}, true},
        {"new branch, Yes refused", Edit::NewBranch, DialogAnswer::Yes, {refusal}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        k740sim_reset();
        LetChangesGo();
        OpenFromDevice(0);
        QLineEdit* typedInto = window->diaProjectName;
        if (c.edit == Edit::NewBranch) {
            Click(BranchNode(1));
            window->mAddBranch->trigger();
            typedInto = window->diaBranchName;
        }
        Type(typedInto, QStringLiteral("Typed"));
        ASSERT_TRUE(window->ProjectEditPending || window->BranchEditPending);
        QWidget* page = window->PageEdit->currentWidget();
        const int branchCount = CurrentProject.header.branchCount;

        dialogs.ExpectMessage(c.answer, confirm);
        for (const QString& question : c.questions)
            dialogs.ExpectMessage(question == deviceQuestion ? DialogAnswer::No : DialogAnswer::Ok,
                                  question);
        if (c.opens)
            ExpectOpenChoosing(1);
        const uint32_t opened = k740sim_open_count();
        window->mOpenPrjFromDevice->trigger();

        EXPECT_EQ(dialogs.Pending(), 0);
        if (c.opens) {
            EXPECT_EQ(window->DeviceSlot, 1);
            ExpectSlotHolds(1, CurrentProject);
            EXPECT_FALSE(window->ProjectEditPending || window->BranchEditPending);
            EXPECT_TRUE(window->PrjTree->isEnabled());
            EXPECT_EQ(window->diaProjectName->text(), QStringLiteral("Obytný dům Jih"));
            EXPECT_FALSE(window->IsModified());
        } else {
            // The edit is as typed, on its page; the instrument is not asked.
            EXPECT_EQ(k740sim_open_count(), opened);
            EXPECT_EQ(window->DeviceSlot, 0);
            EXPECT_TRUE(window->ProjectEditPending || window->BranchEditPending);
            EXPECT_EQ(typedInto->text(), QStringLiteral("Typed"));
            EXPECT_EQ(window->PageEdit->currentWidget(), page);
            EXPECT_EQ(CurrentProject.header.branchCount, branchCount);
            (c.edit == Edit::NewBranch ? window->diaBrCancel : window->diaCancel)->click();
        }
    }
}

// The saves to the instrument settle a pending edit first, and then write the
// confirmed project only: no confirmed branch is lost, no nameless branch is
// written, and the save-as list proposes the confirmed name, never the text
// typed and not confirmed.
TEST_F(TransferWindowTest, SavesToTheInstrumentSettleAPendingEditFirst) {
    enum class Edit { ProjectName, NewBranch };
    const QString confirm = QStringLiteral("Confirm changes ?");
    const QString typedName = QStringLiteral("Kotelna Č.2 NEPOUŽÍVAT");
    const QString cutName = QStringLiteral("Kotelna Č.2 NEPO"); // 16 characters
    const QStringList confirmedBranches = {
        QStringLiteral("Přívod ÚT"), QStringLiteral("Nová"), QStringLiteral("Rozdělovač sever"),
        QStringLiteral("Stoupačka Ř3"), QStringLiteral("Žebřík koupelna")};
    QStringList withoutNew = confirmedBranches;
    withoutNew.removeAt(1);
    const struct {
        const char* what;
        Operation op;
        Edit edit;
        DialogAnswer answer;
        bool fillPresetting; // so that the page's Ok passes its checks
        bool writes;
        QString proposed; // by the save-as list
        QString name;     // of the project in the slot
        QStringList branches;
    } cases[] = {
        {"save as, new branch, Cancel",
         Operation::SaveAs,
         Edit::NewBranch,
         DialogAnswer::Cancel,
         false,
         false,
         {},
         {},
         {}},
        {"save as, new branch, Yes refused",
         Operation::SaveAs,
         Edit::NewBranch,
         DialogAnswer::Yes,
         false,
         false,
         {},
         {},
         {}},
        {"save as, new branch, No", Operation::SaveAs, Edit::NewBranch, DialogAnswer::No, false,
         true, QStringLiteral("Kotelna Č.2"), QStringLiteral("Kotelna Č.2"), withoutNew},
        {"save as, new branch, Yes", Operation::SaveAs, Edit::NewBranch, DialogAnswer::Yes, true,
         true, QStringLiteral("Kotelna Č.2"), QStringLiteral("Kotelna Č.2"), confirmedBranches},
        {"save as, project name, Cancel",
         Operation::SaveAs,
         Edit::ProjectName,
         DialogAnswer::Cancel,
         false,
         false,
         {},
         {},
         {}},
        {"save as, project name, No", Operation::SaveAs, Edit::ProjectName, DialogAnswer::No, false,
         true, QStringLiteral("Kotelna Č.2"), QStringLiteral("Kotelna Č.2"), withoutNew},
        {"save as, project name, Yes", Operation::SaveAs, Edit::ProjectName, DialogAnswer::Yes,
         false, true, cutName, cutName, withoutNew},
        {"own slot, project name, Cancel",
         Operation::Save,
         Edit::ProjectName,
         DialogAnswer::Cancel,
         false,
         false,
         {},
         {},
         {}},
        {"own slot, project name, No",
         Operation::Save,
         Edit::ProjectName,
         DialogAnswer::No,
         false,
         true,
         {},
         QStringLiteral("Confirmed"),
         withoutNew},
        {"own slot, project name, Yes",
         Operation::Save,
         Edit::ProjectName,
         DialogAnswer::Yes,
         false,
         true,
         {},
         cutName,
         withoutNew},
        {"own slot, new branch, Yes",
         Operation::Save,
         Edit::NewBranch,
         DialogAnswer::Yes,
         true,
         true,
         {},
         QStringLiteral("Confirmed"),
         confirmedBranches},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        k740sim_reset();
        LetChangesGo();
        OpenFromDevice(0);
        // The own slot is written only when the confirmed project differs
        // from it.
        if (c.op == Operation::Save)
            RenameOnPage(QStringLiteral("Confirmed"));
        QLineEdit* typedInto = window->diaProjectName;
        QString typed = typedName;
        if (c.edit == Edit::NewBranch) {
            Click(BranchNode(0));
            window->mAddBranch->trigger();
            typedInto = window->diaBranchName;
            typed = QStringLiteral("Nová");
        }
        Type(typedInto, typed);
        if (c.fillPresetting)
            Type(window->diaBranchInitialPresetting, QStringLiteral("2"));
        QWidget* page = window->PageEdit->currentWidget();
        const QByteArray memory = sim::Eeprom(0, 0xD000);

        dialogs.ExpectMessage(c.answer, confirm);
        if (c.answer == DialogAnswer::Yes && !c.writes)
            dialogs.ExpectMessage(DialogAnswer::Ok, QStringLiteral("Please fill valid presetting"));
        QString proposed;
        if (c.writes && c.op == Operation::SaveAs)
            dialogs.ExpectShowModal(QStringLiteral("ProjectWriteF"), [&proposed](QDialog& d) {
                proposed = WriteDialog(d).editProjectName->text();
                WriteDialog(d).buttonOk->click();
            });
        QAction* command = c.op == Operation::SaveAs ? window->mSaveAsProjectToDevice
                                                     : window->mSaveProjectToDevice;
        ASSERT_TRUE(command->isEnabled());
        command->trigger();

        EXPECT_EQ(dialogs.Pending(), 0);
        if (!c.writes) {
            EXPECT_EQ(sim::Eeprom(0, 0xD000), memory);
            EXPECT_TRUE(window->ProjectEditPending || window->BranchEditPending);
            EXPECT_EQ(typedInto->text(), typed.left(16));
            EXPECT_EQ(window->PageEdit->currentWidget(), page);
            (c.edit == Edit::NewBranch ? window->diaBrCancel : window->diaCancel)->click();
            continue;
        }
        const int slot = c.op == Operation::SaveAs ? 3 : 0;
        EXPECT_EQ(proposed, c.proposed);
        EXPECT_EQ(window->DeviceSlot, slot);
        ExpectSlotHolds(slot, CurrentProject);
        EXPECT_EQ(FromDeviceText(CurrentProject.header.name, 16), c.name);
        EXPECT_EQ(BranchNames(CurrentProject), c.branches);
        // Nothing is left pending, and the editor shows what the slot holds.
        EXPECT_FALSE(window->ProjectEditPending || window->BranchEditPending ||
                     window->NewBranchPending);
        EXPECT_TRUE(window->PrjTree->isEnabled());
        EXPECT_EQ(window->diaProjectName->text(), c.name);
        EXPECT_FALSE(window->IsModified());
        EXPECT_FALSE(window->actSaveProjectK740->isEnabled());
    }
}

// While a branch edit is pending the branch its page belongs to stays the
// same, whatever the user tries meanwhile; Cancel then removes the branch
// the add made and no other.
TEST_F(TransferWindowTest, APendingNewBranchKeepsItsPlaceUntilItsEditEnds) {
    OpenFromDevice(0);
    const QStringList confirmed = BranchNames(CurrentProject);
    Click(BranchNode(1));
    window->mAddBranch->trigger();
    Type(window->diaBranchName, QStringLiteral("Nová"));
    ASSERT_EQ(window->CurrentBranch, 2);

    const struct {
        const char* what;
        std::function<void()> attempt;
    } attempts[] = {
        {"a click on another branch", [this] { Click(BranchNode(3)); }},
        {"a click on the root", [this] { Click(window->PrjTree->topLevelItem(0)); }},
        {"move up", [this] { window->actMoveBranchUp->trigger(); }},
        {"move down", [this] { window->actMoveBranchDown->trigger(); }},
        {"delete", [this] { window->actDeleteBranch->trigger(); }},
        {"add", [this] { window->actAddBranch->trigger(); }},
    };
    for (const auto& a : attempts) {
        SCOPED_TRACE(a.what);
        a.attempt();
        EXPECT_EQ(dialogs.Pending(), 0);
        EXPECT_EQ(window->CurrentBranch, 2);
        EXPECT_EQ(CurrentProject.header.branchCount, 5);
        EXPECT_EQ(window->PageEdit->currentWidget(), window->TabBranch);
        EXPECT_EQ(window->diaBranchName->text(), QStringLiteral("Nová"));
    }
    window->diaBrCancel->click();
    EXPECT_EQ(BranchNames(CurrentProject), confirmed);
    ExpectSlotHolds(0, CurrentProject);
    EXPECT_FALSE(window->IsModified());
}

TEST_F(TransferWindowTest, TheInstrumentsCopyStaysBehindUntilTheSlotIsWritten) {
    // A project from the instrument, also saved to a file, then changed and
    // saved to the file only.
    OpenFromDevice(1);
    const QString file = TempPath(QStringLiteral("site.proj"));
    dialogs.ExpectSaveFile(file);
    window->actSaveAs->trigger();
    RenameOnPage(QStringLiteral("Changed"));
    EXPECT_TRUE(window->mSave->isEnabled());
    window->mSave->trigger();

    EXPECT_FALSE(window->mSave->isEnabled());
    EXPECT_TRUE(window->actSaveProjectK740->isEnabled());
    EXPECT_TRUE(window->mSaveProjectToDevice->isEnabled());

    // Closing asks about the instrument only; unplugged, the save fails and
    // the window stays open, and the next close asks again.
    k740sim_set_devices(0);
    dialogs.ExpectMessage(DialogAnswer::Yes, QStringLiteral("Save now to device?"));
    window->close();
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->actSaveProjectK740->isEnabled());

    k740sim_set_devices(1);
    dialogs.ExpectMessage(DialogAnswer::Yes, QStringLiteral("Save now to device?"));
    window->close();
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_FALSE(window->isVisible());
    ExpectSlotHolds(1, CurrentProject);
    EXPECT_EQ(FromDeviceText(CurrentProject.header.name, 16), QStringLiteral("Changed"));
}

TEST_F(TransferWindowTest, ClosingWithBothBehindAndNoInstrumentAsksAgainAboutTheInstrumentOnly) {
    OpenFromDevice(1);
    const QString file = TempPath(QStringLiteral("site.proj"));
    dialogs.ExpectSaveFile(file);
    window->actSaveAs->trigger();
    RenameOnPage(QStringLiteral("Both"));
    const QByteArray slot = sim::Eeprom(ProjectSlot(1), 44);
    k740sim_set_devices(0);
    dialogs.ExpectMessage(DialogAnswer::Yes, QStringLiteral("Save now?"));
    dialogs.ExpectMessage(DialogAnswer::Yes, QStringLiteral("Save now to device?"));

    window->close();

    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->mSave->isEnabled());
    EXPECT_TRUE(window->actSaveProjectK740->isEnabled());
    k740sim_set_devices(1);
    EXPECT_EQ(sim::Eeprom(ProjectSlot(1), 44), slot);

    // The instrument save can be run again from the menu.
    window->mSaveProjectToDevice->trigger();
    ExpectSlotHolds(1, CurrentProject);
    EXPECT_FALSE(window->IsModified());
    EXPECT_FALSE(window->actSaveProjectK740->isEnabled());
    window->close();
    EXPECT_FALSE(window->isVisible());
}

// A project edited back, within the same minute, to what its places hold
// needs no saving: the caption has no "*", Save is off and closing asks
// nothing, wherever the project lives.
TEST_F(TransferWindowTest, AProjectEditedBackToWhatItsPlacesHoldShowsNoChange) {
    const struct {
        const char* place;
        bool file, slot;
    } places[] = {{"file", true, false}, {"slot", false, true}, {"file and slot", true, true}};
    for (const auto& p : places) {
        SCOPED_TRACE(p.place);
        k740sim_reset();
        LetChangesGo();
        OpenFromDevice(1);
        const QString file = TempPath(QString::fromLatin1(p.place) + QStringLiteral(".proj"));
        if (p.file) {
            dialogs.ExpectSaveFile(file);
            window->actSaveAs->trigger();
        }
        if (!p.slot) {
            dialogs.ExpectOpenFile(file);
            window->mOpenPrj->trigger();
            ASSERT_FALSE(window->IsFromDevice);
        }
        RenameOnPage(QStringLiteral("Obytný dům Sever"));
        if (p.file)
            window->mSave->trigger();
        if (p.slot)
            window->mSaveProjectToDevice->trigger();
        const QString caption = window->windowTitle();
        ASSERT_FALSE(caption.endsWith(QLatin1Char('*')));

        RenameOnPage(QStringLiteral("Obytný dům Jih"));
        EXPECT_TRUE(window->windowTitle().endsWith(QLatin1Char('*')));
        RenameOnPage(QStringLiteral("Obytný dům Sever"));
        EXPECT_EQ(window->windowTitle(), caption);
        EXPECT_FALSE(window->mSave->isEnabled());
        EXPECT_FALSE(window->mSaveProjectToDevice->isEnabled());
        EXPECT_TRUE(window->AskSaveProject());
        EXPECT_EQ(dialogs.Pending(), 0);
    }
}

TEST_F(TransferWindowTest, ASaveToTheInstrumentLeavesTheFileBehind) {
    OpenFromDevice(1);
    const QString file = TempPath(QStringLiteral("site.proj"));
    dialogs.ExpectSaveFile(file);
    window->actSaveAs->trigger();
    RenameOnPage(QStringLiteral("Slot only"));

    window->mSaveProjectToDevice->trigger();

    ExpectSlotHolds(1, CurrentProject);
    EXPECT_FALSE(window->actSaveProjectK740->isEnabled());
    EXPECT_TRUE(window->mSave->isEnabled());
    EXPECT_EQ(window->ProjectFileName, file);
    dialogs.ExpectMessage(DialogAnswer::Yes, QStringLiteral("Save now?"));
    window->close();
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(LoadProjectFile(file));
    EXPECT_EQ(FromDeviceText(CurrentProject.header.name, 16), QStringLiteral("Slot only"));
}

// Names typed in the text group of one instrument stay as typed when another
// instrument's list is read and cancelled, also in the file saved then. To
// that instrument, whose group cannot hold them, nothing is written: the
// typed name is refused in the save-as dialog, the project's names by both
// commands, before anything is written.
TEST_F(TransferWindowTest, AnotherInstrumentsTextGroupDoesNotChangeTheNames) {
    OpenFromDevice(2);
    RenameOnPage(QStringLiteral("Čistírna Ústí"));
    Click(BranchNode(0));
    Type(window->diaBranchName, QStringLiteral("Větev č.1"));
    window->diaBrOk->click();
    ASSERT_FALSE(window->BranchEditPending);

    ConfigBlockLayout block = sim::Config();
    block.textGroup = 11;
    sim::PutConfig(block);
    dialogs.ExpectMessage(DialogAnswer::No, QStringLiteral("Save now to device?"));
    dialogs.ExpectShowModal(QStringLiteral("ProjectOpenF"),
                            [](QDialog& d) { OpenDialog(d).diaCancel->click(); });
    window->actReadProject->trigger();
    ASSERT_EQ(ConfigBlock.textGroup, 11);
    EXPECT_EQ(window->PrjTree->topLevelItem(0)->child(0)->text(0),
              QStringLiteral("Project name: Čistírna Ústí"));
    EXPECT_EQ(BranchNode(0)->text(0), QStringLiteral("Branch: Větev č.1"));
    EXPECT_EQ(window->diaProjectName->text(), QStringLiteral("Čistírna Ústí"));
    const QString file = TempPath(QStringLiteral("names.proj"));
    dialogs.ExpectSaveFile(file);
    window->actSaveAs->trigger();
    const QStringList lines = FileLines(file);
    EXPECT_TRUE(lines.contains(QStringLiteral("\t<Name>Čistírna Ústí</Name>")));
    EXPECT_TRUE(lines.contains(QStringLiteral("\t\t\t<Name>Větev č.1</Name>")));

    window->UpdateCaptionAndActions();
    const QByteArray eeprom = sim::Eeprom(0, 0xD000);
    dialogs.ExpectShowModal(QStringLiteral("ProjectWriteF"), [](QDialog& d) {
        TProjectWriteF& f = WriteDialog(d);
        f.buttonOk->click();
        EXPECT_TRUE(f.isVisible());
        f.editProjectName->setText(QStringLiteral("Kotelna"));
        f.buttonOk->click();
    });
    dialogs.ExpectMessage(DialogAnswer::Ok,
                          QStringLiteral("These characters cannot be stored in the instrument: "
                                         "Č í Ú"),
                          QStringLiteral("Error"));
    // The characters of every name, the other branches' included, each once.
    const QStringList branches{QStringLiteral("ě"), QStringLiteral("č"), QStringLiteral("ř"),
                               QStringLiteral("í"), QStringLiteral("Š"), QStringLiteral("Ř")};
    dialogs.ExpectMessage(DialogAnswer::Ok, UnheldNamesText(branches),
                          QStringLiteral("Save as project to device"));
    window->actSaveAsProjectK740->trigger();
    dialogs.ExpectMessage(
        DialogAnswer::Ok,
        UnheldNamesText({QStringLiteral("Č"), QStringLiteral("í"), QStringLiteral("Ú"),
                         QStringLiteral("ě"), QStringLiteral("č"), QStringLiteral("ř"),
                         QStringLiteral("Š"), QStringLiteral("Ř")}),
        QStringLiteral("Save project to device"));
    window->actSaveProjectK740->trigger();

    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(sim::Eeprom(0, 0xD000), eeprom);
    EXPECT_TRUE(window->IsModified());
    EXPECT_EQ(window->diaProjectName->text(), QStringLiteral("Čistírna Ústí"));
}

// ---- names between text groups -----------------------------------------------

// A project of an instrument of text group 3, whose names hold the accented
// capitals the instrument shows: saved to a file, opened again and saved as
// a project to the instrument, under its name typed again, its names go back
// as the bytes they were read from.
TEST_F(TransferWindowTest, NamesReadFromAnInstrumentGoBackAsTheirBytes) {
    ConfigBlockLayout block = sim::Config();
    block.textGroup = 3;
    sim::PutConfig(block);
    ProjectImage stored = sim::MakeProject(QString(), 2, 0x41);
    const uint8_t name[16] = {0xC6, 'w', 'i', 'k', ' ', 0xD0, 'a', 'k'};
    const uint8_t firstBranch[16] = {0xD0, 'u', 'r', 'a'};
    const uint8_t secondBranch[16] = {0xC6, 'i', 'r', 'o', ' ', '2'};
    std::memcpy(stored.header.name, name, 16);
    std::memcpy(stored.branches[0].name, firstBranch, 16);
    std::memcpy(stored.branches[1].name, secondBranch, 16);
    sim::PutProject(0, stored, 2);

    OpenFromDevice(0);
    EXPECT_EQ(window->diaProjectName->text(), QStringLiteral("Ćwik Đak"));
    EXPECT_EQ(BranchNode(0)->text(0), QStringLiteral("Branch: Đura"));
    const QString file = TempPath(QStringLiteral("group3.proj"));
    dialogs.ExpectSaveFile(file);
    window->actSaveAs->trigger();
    // The group in use holds every name: no box.
    dialogs.ExpectOpenFile(file);
    window->mOpenPrj->trigger();
    ASSERT_EQ(dialogs.Pending(), 0);
    ASSERT_FALSE(window->IsFromDevice);
    EXPECT_EQ(window->diaProjectName->text(), QStringLiteral("Ćwik Đak"));

    dialogs.ExpectShowModal(QStringLiteral("ProjectWriteF"), [](QDialog& d) {
        TProjectWriteF& f = WriteDialog(d);
        f.editProjectName->setFocus();
        f.editProjectName->selectAll();
        f.editProjectName->insert(QStringLiteral("Ćwik Đak"));
        f.buttonOk->click();
    });
    window->actSaveAsProjectK740->trigger();

    EXPECT_EQ(dialogs.Pending(), 0);
    ASSERT_EQ(window->DeviceSlot, 3);
    EXPECT_EQ(sim::Eeprom(ProjectSlot(3), 16), sim::Bytes(name, 16));
    EXPECT_EQ(sim::Eeprom(ProjectBranches(3), 16), sim::Bytes(firstBranch, 16));
    EXPECT_EQ(sim::Eeprom(ProjectBranches(3) + 78, 16), sim::Bytes(secondBranch, 16));
    EXPECT_EQ(window->diaProjectName->text(), QStringLiteral("Ćwik Đak"));
}

// Names that the group in use makes alike bytes of go to an instrument of a
// group that holds them each as itself.
TEST_F(TransferWindowTest, AlikeNamesGoToAnInstrumentOfAnotherGroupAsThemselves) {
    const QStringList names{QStringLiteral("Стояк 1а"), QStringLiteral("Стояк 10"),
                            QStringLiteral("Стояк 1б"), QStringLiteral("Стояк 11")};
    ConfigBlock.textGroup = 11;
    CurrentProject = ProjectImage{};
    ResetProjectNames();
    ToDeviceText(QStringLiteral("Kotelna"), CurrentProject.header.name, 16);
    for (int i = 0; i < names.size(); ++i)
        PutBranch(i, names[i], DemoValve::Stat);
    const QString file = TempPath(QStringLiteral("alike.proj"));
    ASSERT_TRUE(SaveProjectFile(file));
    ConfigBlock.textGroup = 0;
    ResetProjectNames();
    LetChangesGo();
    dialogs.ExpectOpenFile(file);
    dialogs.ExpectMessage(DialogAnswer::Ok, {}, QStringLiteral("Open"));
    window->mOpenPrj->trigger();
    ASSERT_EQ(dialogs.Pending(), 0);

    ConfigBlockLayout block = sim::Config();
    block.textGroup = 11;
    sim::PutConfig(block);
    dialogs.ExpectShowModal(QStringLiteral("ProjectWriteF"), [](QDialog& d) {
        TProjectWriteF& f = WriteDialog(d);
        f.editProjectName->setFocus();
        f.editProjectName->selectAll();
        f.editProjectName->insert(QStringLiteral("Котельня"));
        f.buttonOk->click();
    });
    window->actSaveAsProjectK740->trigger();

    EXPECT_EQ(dialogs.Pending(), 0);
    ASSERT_EQ(window->DeviceSlot, 3);
    for (int i = 0; i < names.size(); ++i) {
        const QByteArray written = sim::Eeprom(ProjectBranches(3) + i * 78, 16);
        EXPECT_EQ(
            FromDeviceTextGroup(reinterpret_cast<const uint8_t*>(written.constData()), 16, 11),
            names[i]);
        EXPECT_EQ(BranchNode(i)->text(0), QStringLiteral("Branch: ") + names[i]);
    }
    EXPECT_EQ(window->diaProjectName->text(), QStringLiteral("Котельня"));
}
