// The File menu's New, Open, Save and Save as, with their dialogs, and what
// the user sees when a file cannot be read or written.
#include "data/DeviceText.h"
#include "data/MemoryMap.h"
#include "data/ProjectFile.h"
#include "data/ProjectImage.h"
#include "data/ProjectNames.h"
#include "platform/SingleInstance.h"
#include "shell/Main.h"
#include "tests/shell/ShellFixture.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTreeWidget>

#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>
#include <limits>

#include <sys/resource.h>
#include <sys/stat.h>

using platform::DialogAnswer;

namespace {

const QString ProjectFilter = QStringLiteral("Project files (*.proj);;All Files (*)");

QString ProjectName() {
    return FromDeviceText(CurrentProject.header.name, 16);
}

} // namespace

class ProjectFileActionsTest : public ShellTest {
protected:
    // A project file named "Boiler room" with two branches; CurrentProject is
    // emptied again afterwards.
    QString WriteProjectFile(const QString& name, const QString& projectName) {
        const ProjectImage previous = CurrentProject;
        ToDeviceText(projectName, CurrentProject.header.name, 16);
        CurrentProject.header.branchCount = 2;
        InitBranch(0);
        InitBranch(1);
        ToDeviceText(QStringLiteral("Riser 1"), CurrentProject.branches[0].name, 16);
        ToDeviceText(QStringLiteral("Riser 2"), CurrentProject.branches[1].name, 16);
        const QString path = TempPath(name);
        EXPECT_TRUE(SaveProjectFile(path));
        CurrentProject = previous;
        return path;
    }

    // The stand-in for a confirmed edit of the project name.
    static void Edit(TMainF& window, const QString& name) {
        ToDeviceText(name, CurrentProject.header.name, 16);
        window.UpdateCaptionAndActions();
    }

    // The root and its lines; the branches' value lines are left out.
    static QStringList TreeTexts(const TMainF& window) {
        QStringList texts;
        for (QTreeWidgetItemIterator it(window.PrjTree); *it; ++it)
            if (!(*it)->parent() || !(*it)->parent()->parent())
                texts << (*it)->text(0);
        return texts;
    }
};

TEST_F(ProjectFileActionsTest, OpenEditSaveThroughTheMenu) {
    TMainF& window = StartIdle();
    const QString path =
        WriteProjectFile(QStringLiteral("boiler.proj"), QStringLiteral("Boiler room"));

    dialogs.ExpectOpenFile(path);
    window.mOpenPrj->trigger();
    const auto& open = dialogs.Calls().back();
    EXPECT_EQ(open.file.filter, ProjectFilter);
    EXPECT_EQ(open.file.defaultSuffix, QStringLiteral("proj"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("K740 User Software - ") + path);
    EXPECT_EQ(window.StatusText(), QStringLiteral("Project opened"));
    EXPECT_FALSE(window.IsNewProject || window.IsModified() || window.IsFromDevice);
    EXPECT_TRUE(window.HasFileName);
    EXPECT_FALSE(window.mSave->isEnabled());
    EXPECT_EQ(window.PageEdit->currentWidget(), window.TabPrj);
    EXPECT_EQ(window.diaProjectName->text(), QStringLiteral("Boiler room"));
    EXPECT_EQ(TreeTexts(window), (QStringList{"Project", "Project name: Boiler room",
                                              "Branch: Riser 1", "Branch: Riser 2"}));

    Edit(window, QStringLiteral("Boiler room B"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("K740 User Software - ") + path + u'*');
    EXPECT_TRUE(window.mSave->isEnabled());
    EXPECT_TRUE(window.actSave->isEnabled());

    window.mSave->trigger();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("K740 User Software - ") + path);
    EXPECT_EQ(window.StatusText(), QStringLiteral("Project saved"));
    EXPECT_FALSE(window.IsModified());
    EXPECT_FALSE(window.mSave->isEnabled());
    CurrentProject = ProjectImage{};
    ASSERT_TRUE(LoadProjectFile(path));
    EXPECT_EQ(ProjectName(), QStringLiteral("Boiler room B"));
}

TEST_F(ProjectFileActionsTest, SaveAsGivesANewProjectItsFile) {
    TMainF& window = StartIdle();
    Edit(window, QStringLiteral("Cellar"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("K740 User Software - New project"));
    EXPECT_FALSE(window.mSave->isEnabled()); // no file yet

    const QString path = TempPath(QStringLiteral("cellar.proj"));
    dialogs.ExpectSaveFile(path);
    window.mSaveAsPrj->trigger();
    EXPECT_EQ(dialogs.Calls().back().file.filter, ProjectFilter);
    EXPECT_EQ(dialogs.Calls().back().file.defaultSuffix, QStringLiteral("proj"));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("K740 User Software - ") + path);
    EXPECT_EQ(window.StatusText(), QStringLiteral("Project saved"));
    EXPECT_FALSE(window.IsNewProject || window.IsModified());
    EXPECT_TRUE(window.HasFileName);
}

TEST_F(ProjectFileActionsTest, CancelledDialogsChangeNothing) {
    TMainF& window = StartIdle();
    Edit(window, QStringLiteral("Cellar"));
    window.SetStatus(QStringLiteral("Before"));

    dialogs.ExpectSaveFile(QString());
    window.actSaveAs->trigger();
    EXPECT_TRUE(window.IsModified() && window.IsNewProject);
    EXPECT_EQ(window.StatusText(), QStringLiteral("Before"));

    // Open asks first (No), then the cancelled dialog keeps everything.
    dialogs.ExpectMessage(DialogAnswer::No, QStringLiteral("Save now?"));
    dialogs.ExpectOpenFile(QString());
    window.actOpenPrjFile->trigger();
    EXPECT_TRUE(window.IsModified() && window.IsNewProject);
    EXPECT_EQ(ProjectName(), QStringLiteral("Cellar"));
    EXPECT_EQ(window.StatusText(), QStringLiteral("Before"));
}

TEST_F(ProjectFileActionsTest, ASaveAskedForThatDidNotHappenKeepsTheProjectOnNewAndOpen) {
    TMainF& window = StartIdle();
    Edit(window, QStringLiteral("Cellar"));
    using Command = void (TMainF::*)();
    for (const Command command : {&TMainF::actNewPrjExecute, &TMainF::actOpenPrjFileExecute}) {
        // Yes, then the save dialog is cancelled: no open dialog follows, and
        // the project stays as it was.
        dialogs.ExpectMessage(DialogAnswer::Yes, QStringLiteral("Save now?"));
        dialogs.ExpectSaveFile(QString());
        (window.*command)();
        EXPECT_EQ(dialogs.Pending(), 0);
        EXPECT_TRUE(window.IsModified() && window.IsNewProject);
        EXPECT_EQ(ProjectName(), QStringLiteral("Cellar"));
    }
}

TEST_F(ProjectFileActionsTest, AFileThatCannotBeReadIsReportedAndTheProjectKept) {
    TMainF& window = StartIdle();
    const QString good = WriteProjectFile(QStringLiteral("good.proj"), QStringLiteral("Good"));
    dialogs.ExpectOpenFile(good);
    window.actOpenPrjFile->trigger();

    const QString notXml = TempPath(QStringLiteral("notxml.proj"));
    {
        QFile file(notXml);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("plain text\n");
    }
    const QString badNumber = TempPath(QStringLiteral("badnumber.proj"));
    {
        QFile in(good);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        const QByteArray bytes = in.readAll();
        QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                                          bytes.size() / 2);
        text.replace(QStringLiteral("<Branch_Count>2<"), QStringLiteral("<Branch_Count>two<"));
        QFile out(badNumber);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }
    const QString missing = TempPath(QStringLiteral("missing.proj"));
    // No project name, and cut after the first branch's name.
    const QString cut = TempPath(QStringLiteral("cut.proj"));
    {
        const QString text = QStringLiteral(
            "\uFEFF<?xml version = \"1.0\" encoding = \"UNICODE\" standalone = \"yes\"?>\n"
            "<Project>\n\t<Branches>\n\t\t<Branch>\n\t\t\t<Name>Riser 1</Name>\n");
        QFile out(cut);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }

    const QString folder = TempPath(QStringLiteral("folder.proj"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifo = TempPath(QStringLiteral("pipe.proj"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString noEntry = QString::fromLocal8Bit(std::strerror(ENOENT));
    const QString notProject = QStringLiteral("This is not a project file");

    // Each is told with its reason: the system's, or what is wrong inside.
    const struct {
        QString path;
        QString reason;
    } cases[] = {
        {notXml, notProject},
        {badNumber, QStringLiteral("The field Branch_Count does not hold a whole number: 'two'")},
        {missing, noEntry},
        {TempPath(QStringLiteral("gone/x.proj")), noEntry},
        {folder, folder + QStringLiteral(": a folder, not a regular file")},
        {fifo, fifo + QStringLiteral(": a named pipe, not a regular file")},
        {cut, QStringLiteral("The file ends before the end of the element Branch")},
    };
    for (const auto& c : cases) {
        const QString& path = c.path;
        SCOPED_TRACE(path.toStdString());
        dialogs.ExpectOpenFile(path);
        dialogs.ExpectMessage(DialogAnswer::Ok,
                              QStringLiteral("The project file could not be read\n") + path +
                                  u'\n' + c.reason,
                              QStringLiteral("Error"));
        window.actOpenPrjFile->trigger();
        EXPECT_EQ(window.ProjectFileName, good);
        EXPECT_EQ(ProjectName(), QStringLiteral("Good"));
        EXPECT_EQ(CurrentProject.header.branchCount, 2);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("K740 User Software - ") + good);
        EXPECT_TRUE(window.HasFileName);
        EXPECT_EQ(window.StatusText(), QStringLiteral("Project opened"));
    }
}

// A file of the format's own writer, its names as they stand, opens whole; a
// file that goes on after its project (two files joined) is refused, left as
// it was, and the project in the editor stays.
TEST_F(ProjectFileActionsTest, AWriterFileOpensWholeAndAJoinedFileIsRefused) {
    TMainF& window = StartIdle();
    QString text = QStringLiteral(
        "\uFEFF<?xml version = \"1.0\" encoding = \"UNICODE\" standalone = \"yes\"?>\n"
        "<Project>\n\t<Name>x</y>z</Name>\n\t<Last_Change>1.2.2024</Last_Change>\n"
        "\t<Branch_Count>3</Branch_Count>\n\t<Branches>\n");
    const QStringList branches{"Riser</1>", "Riser 2", "Riser 3"};
    for (int i = 0; i < 3; ++i)
        text += QStringLiteral("\t\t<Branch>\n\t\t\t<Name>%1</Name>\n"
                               "\t\t\t<Final_Flow>%2.000000</Final_Flow>\n\t\t</Branch>\n")
                    .arg(branches[i])
                    .arg(100 * (i + 1));
    text += QStringLiteral("\t</Branches>\n</Project>\n");
    const QString path = TempPath(QStringLiteral("writer.proj"));
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }

    dialogs.ExpectOpenFile(path);
    window.mOpenPrj->trigger();
    EXPECT_EQ(window.StatusText(), QStringLiteral("Project opened"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("K740 User Software - ") + path);
    EXPECT_EQ(TreeTexts(window),
              (QStringList{"Project", "Project name: x</y>z", "Last change: 1.2.2024",
                           "Branch: Riser</1>", "Branch: Riser 2", "Branch: Riser 3"}));
    EXPECT_EQ(double{CurrentProject.branches[2].finalFlow}, 300.0);

    // Saved after a change, the file holds all three branches.
    Edit(window, QStringLiteral("x</y>z 2"));
    window.mSave->trigger();
    ASSERT_TRUE(LoadProjectFile(path));
    EXPECT_EQ(ProjectName(), QStringLiteral("x</y>z 2"));
    ASSERT_EQ(CurrentProject.header.branchCount, 3);
    EXPECT_EQ(FromDeviceText(CurrentProject.branches[0].name, 16), QStringLiteral("Riser</1>"));
    EXPECT_EQ(double{CurrentProject.branches[1].finalFlow}, 200.0);

    // Two such files joined.
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray joinedBytes = saved.readAll().repeated(2);
    const QString joined = TempPath(QStringLiteral("joined.proj"));
    {
        QFile out(joined);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(joinedBytes);
    }
    Edit(window, QStringLiteral("Edited"));
    const ProjectImage before = CurrentProject;
    dialogs.ExpectMessage(DialogAnswer::No, QStringLiteral("Save now?"));
    dialogs.ExpectOpenFile(joined);
    dialogs.ExpectMessage(
        DialogAnswer::Ok,
        QStringLiteral("The project file could not be read\n") + joined +
            QStringLiteral(
                "\nThe file is damaged: it goes on after the end of the element Project"),
        QStringLiteral("Error"));
    window.mOpenPrj->trigger();
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(std::memcmp(&before, &CurrentProject, sizeof before), 0);
    EXPECT_EQ(window.ProjectFileName, path);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("K740 User Software - ") + path + u'*');
    QFile after(joined);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), joinedBytes);
}

// A record file, or another program's file whose root is also named Project,
// chosen through "All files" is refused by name; the project, its file name
// and its caption stay, and a later Save goes to the project's own file, not
// over the file chosen.
TEST_F(ProjectFileActionsTest, AFileOfAnotherKindIsNotOpenedAsAProject) {
    TMainF& window = StartIdle();
    const QString good = WriteProjectFile(QStringLiteral("good.proj"), QStringLiteral("Good"));
    dialogs.ExpectOpenFile(good);
    window.mOpenPrj->trigger();

    const QString record = TempPath(QStringLiteral("boiler.r740"));
    ASSERT_TRUE(
        QFile::copy(SourcePath(QStringLiteral("tests/fixtures/record-small.r740")), record));
    // A build tool's project, in UTF-16 as that tool may write it.
    const QString buildTool = TempPath(QStringLiteral("tool.proj"));
    {
        const QString text = QStringLiteral(
            "\uFEFF<?xml version=\"1.0\" encoding=\"utf-16\"?>\n<Project>\n  <PropertyGroup>\n"
            "    <Name>Tool</Name>\n  </PropertyGroup>\n</Project>\n");
        QFile out(buildTool);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }

    QString name = QStringLiteral("Good");
    for (const QString& other : {record, buildTool}) {
        SCOPED_TRACE(other.toStdString());
        QFile otherFile(other);
        ASSERT_TRUE(otherFile.open(QIODevice::ReadOnly));
        const QByteArray otherBytes = otherFile.readAll();
        otherFile.close();

        const QString status = window.StatusText();
        dialogs.ExpectOpenFile(other);
        dialogs.ExpectMessage(DialogAnswer::Ok,
                              QStringLiteral("The project file could not be read\n") + other +
                                  QStringLiteral("\nThis is not a project file"),
                              QStringLiteral("Error"));
        window.mOpenPrj->trigger();
        EXPECT_EQ(dialogs.Pending(), 0);
        EXPECT_EQ(window.ProjectFileName, good);
        EXPECT_EQ(ProjectName(), name);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("K740 User Software - ") + good);
        EXPECT_EQ(window.StatusText(), status);

        name += QStringLiteral("+");
        Edit(window, name);
        window.mSave->trigger();
        ASSERT_TRUE(otherFile.open(QIODevice::ReadOnly));
        EXPECT_EQ(otherFile.readAll(), otherBytes);
        ProjectFileRead read;
        ASSERT_TRUE(LoadProjectFile(good, &read));
        EXPECT_EQ(ProjectName(), name);
    }
}

TEST_F(ProjectFileActionsTest, AFileOfMoreThanSixtyBranchesOpensTheFirstSixtyAndSaysSo) {
    TMainF& window = StartIdle();
    const ProjectImage previous = CurrentProject;
    for (const int branches : {60, 65}) {
        SCOPED_TRACE(branches);
        CurrentProject = previous;
        ToDeviceText(QStringLiteral("Tower"), CurrentProject.header.name, 16);
        for (int i = 0; i < MaxBranches; ++i) {
            InitBranch(i);
            ToDeviceText(QStringLiteral("B%1").arg(i), CurrentProject.branches[i].name, 16);
        }
        CurrentProject.header.branchCount = MaxBranches;
        const QString path = TempPath(QStringLiteral("tower%1.proj").arg(branches));
        ASSERT_TRUE(SaveProjectFile(path));
        if (branches > MaxBranches) { // the file's last branch, written again
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            QString text = QString::fromUtf16(
                reinterpret_cast<const char16_t*>(file.readAll().constData() + 2),
                (file.size() - 2) / 2);
            const qsizetype last = text.lastIndexOf(QStringLiteral("\t\t<Branch>"));
            const QString branch =
                text.mid(last, text.indexOf(QStringLiteral("\t</Branches>")) - last);
            text.insert(text.indexOf(QStringLiteral("\t</Branches>")),
                        branch.repeated(branches - MaxBranches));
            file.resize(2);
            file.seek(2);
            file.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        }
        CurrentProject = previous;

        LetChangesGo(window);
        dialogs.ExpectOpenFile(path);
        if (branches > MaxBranches)
            dialogs.ExpectMessage(
                DialogAnswer::Ok,
                QStringLiteral(
                    "The file holds more than 60 branches. Only the first 60 were opened.\n") +
                    path,
                QStringLiteral("Branches"));
        window.actOpenPrjFile->trigger();
        EXPECT_EQ(dialogs.Pending(), 0);
        EXPECT_EQ(CurrentProject.header.branchCount, MaxBranches);
        EXPECT_EQ(window.StatusText(), QStringLiteral("Project opened"));
        EXPECT_EQ(window.windowTitle(), QStringLiteral("K740 User Software - ") + path);
    }
}

// A value the project holds as invalid, shown "-----", is shown so again after
// Save as and Open, not as 0.
TEST_F(ProjectFileActionsTest, InvalidValuesStayInvalidThroughSaveAsAndOpen) {
    TMainF& window = StartIdle();
    CurrentProject.header.branchCount = 1;
    InitBranch(0);
    ToDeviceText(QStringLiteral("Riser"), CurrentProject.branches[0].name, 16);
    CurrentProject.branches[0].initialPressure = std::numeric_limits<double>::quiet_NaN();
    CurrentProject.branches[0].finalFlow = -std::numeric_limits<double>::infinity();
    window.RebuildTree();
    window.ShowBranchPage(0);
    ASSERT_EQ(window.diaBranchInitialPressure->text(), QStringLiteral("-----"));
    ASSERT_EQ(window.diaBranchFinalFlow->text(), QStringLiteral("-----"));
    window.UpdateCaptionAndActions();

    const QString path = TempPath(QStringLiteral("invalid.proj"));
    dialogs.ExpectSaveFile(path);
    window.mSaveAsPrj->trigger();
    CurrentProject.branches[0].initialPressure = 100.0;
    CurrentProject.branches[0].finalFlow = 100.0;
    LetChangesGo(window);
    dialogs.ExpectOpenFile(path);
    window.mOpenPrj->trigger();

    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(window.StatusText(), QStringLiteral("Project opened"));
    EXPECT_TRUE(std::isnan(double{CurrentProject.branches[0].initialPressure}));
    EXPECT_EQ(double{CurrentProject.branches[0].finalFlow},
              -std::numeric_limits<double>::infinity());
    EXPECT_EQ(window.diaBranchInitialPressure->text(), QStringLiteral("-----"));
    EXPECT_EQ(window.diaBranchFinalFlow->text(), QStringLiteral("-----"));
}

TEST_F(ProjectFileActionsTest, AFailedSaveIsReportedAndTheChangesStayUnsaved) {
    TMainF& window = StartIdle();
    Edit(window, QStringLiteral("Cellar"));
    const QString unwritable = TempPath(QStringLiteral("no/such/folder/cellar.proj"));

    dialogs.ExpectSaveFile(unwritable);
    dialogs.ExpectMessage(DialogAnswer::Ok, {}, QStringLiteral("Error"));
    window.actSaveAs->trigger();
    EXPECT_TRUE(dialogs.Calls().back().text.startsWith(
        QStringLiteral("The project file could not be saved\n") + unwritable));
    EXPECT_TRUE(window.IsModified() && window.IsNewProject);
    EXPECT_FALSE(window.HasFileName);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("K740 User Software - New project"));

    // A project whose file went away with its folder: Save fails the same way.
    window.ProjectFileName = unwritable;
    window.IsNewProject = false;
    window.HasFileName = true;
    window.UpdateCaptionAndActions();
    dialogs.ExpectMessage(DialogAnswer::Ok, {}, QStringLiteral("Error"));
    window.mSave->trigger();
    EXPECT_TRUE(window.IsModified());
    EXPECT_TRUE(window.mSave->isEnabled());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("K740 User Software - ") + unwritable + u'*');
}

// Save as onto a link to a named pipe leaves the pipe and the link as they
// were and tells the user, naming the pipe; nothing says the project was
// saved.
TEST_F(ProjectFileActionsTest, SaveAsOntoALinkToANamedPipeLeavesThePipe) {
    TMainF& window = StartIdle();
    Edit(window, QStringLiteral("Cellar"));
    const QString fifo = TempPath(QStringLiteral("pipe"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = TempPath(QStringLiteral("cellar.proj"));
    ASSERT_TRUE(QFile::link(fifo, link));

    dialogs.ExpectSaveFile(link);
    dialogs.ExpectMessage(DialogAnswer::Ok,
                          QStringLiteral("The project file could not be saved\n") + link + u'\n' +
                              fifo + QStringLiteral(": a named pipe, not a regular file"),
                          QStringLiteral("Error"));
    window.mSaveAsPrj->trigger();
    EXPECT_EQ(dialogs.Pending(), 0);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(window.IsModified() && window.IsNewProject);
    EXPECT_FALSE(window.HasFileName);
    EXPECT_NE(window.StatusText(), QStringLiteral("Project saved"));
}

// A save that fails right after one that succeeded: the box tells why, the
// file saved before stays, and the status no longer says "Project saved".
TEST_F(ProjectFileActionsTest, AFailedSaveAfterASuccessfulOneLeavesNoSavedStatus) {
    TMainF& window = StartIdle();
    Edit(window, QStringLiteral("Cellar"));
    const QString path = TempPath(QStringLiteral("cellar.proj"));
    dialogs.ExpectSaveFile(path);
    window.mSaveAsPrj->trigger();
    ASSERT_EQ(window.StatusText(), QStringLiteral("Project saved"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();

    // A project that no longer fits under the limit.
    CurrentProject.header.branchCount = 60;
    for (int i = 0; i < 60; ++i)
        InitBranch(i);
    Edit(window, QStringLiteral("Cellar 2"));
    {
        FileSizeLimit limit(saved.size() + 100);
        dialogs.ExpectSaveFile(path);
        dialogs.ExpectMessage(DialogAnswer::Ok,
                              QStringLiteral("The project file could not be saved\n") + path +
                                  u'\n' + QString::fromLocal8Bit(std::strerror(EFBIG)),
                              QStringLiteral("Error"));
        window.mSaveAsPrj->trigger();
    }
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(window.StatusText(), QStringLiteral("The project file could not be saved"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), saved);
    EXPECT_TRUE(window.IsModified());

    // Save fails the same way into a folder that went away.
    const QString gone = TempPath(QStringLiteral("gone/cellar.proj"));
    window.ProjectFileName = gone;
    dialogs.ExpectMessage(DialogAnswer::Ok,
                          QStringLiteral("The project file could not be saved\n") + gone + u'\n' +
                              QString::fromLocal8Bit(std::strerror(ENOENT)),
                          QStringLiteral("Error"));
    window.mSave->trigger();
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(window.StatusText(), QStringLiteral("The project file could not be saved"));
}

TEST_F(ProjectFileActionsTest, NewStartsAnEmptyProjectOnTheProjectPage) {
    TMainF& window = StartIdle();
    const QString path =
        WriteProjectFile(QStringLiteral("boiler.proj"), QStringLiteral("Boiler room"));
    dialogs.ExpectOpenFile(path);
    window.actOpenPrjFile->trigger();
    window.SetStatus(QString());

    window.mNewPrj->trigger();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("K740 User Software - New project"));
    EXPECT_EQ(window.StatusText(), QStringLiteral("New project"));
    EXPECT_TRUE(window.IsNewProject);
    EXPECT_FALSE(window.IsModified() || window.HasFileName || window.IsFromDevice);
    EXPECT_TRUE(window.ProjectFileName.isEmpty());
    EXPECT_EQ(CurrentProject.header.branchCount, 0);
    EXPECT_EQ(window.PageEdit->currentWidget(), window.TabPrj);
    EXPECT_EQ(window.diaProjectName->text(), QString());
    EXPECT_EQ(TreeTexts(window), (QStringList{"Project", "Project name: "}));
}

// Under a file-size limit of 0 (ulimit -f 0) a save fails and is told as on a
// full disk, and the program goes on. The limit and the signal a write past
// it raises belong to the whole process, so the save runs in a process of its
// own: this test program again, started with only the case below.
TEST_F(ProjectFileActionsTest, UnderAFileSizeLimitASaveFailsAndTheProgramGoesOn) {
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments(
        {QStringLiteral("--gtest_filter=ProjectFileActionsTest.SaveUnderAFileSizeLimitOfZero")});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("K740_FILE_SIZE_LIMIT_CHILD"), QStringLiteral("1"));
    environment.remove(QStringLiteral("GTEST_OUTPUT")); // no report file to write
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The signal as a shell leaves it, not as this program ignores it: an
    // ignored signal stays ignored across exec.
    child.setChildProcessModifier([] { std::signal(SIGXFSZ, SIG_DFL); });
    child.start();
    ASSERT_TRUE(child.waitForFinished(120000));
    const std::string output = child.readAll().toStdString();
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(child.exitCode(), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

// The program itself starts under a file-size limit of 0 with its messages
// going into a file: what Qt writes before the program's window shows does
// not end it.
TEST_F(ProjectFileActionsTest, TheProgramStartsUnderAFileSizeLimitOfZero) {
    WriteValveFiles();
    // Without a runtime folder Qt warns at once, and the lock goes into the
    // user data folder.
    qunsetenv("XDG_RUNTIME_DIR");
    QProcess program;
    program.setProgram(QStringLiteral(K740_DEMO_PROGRAM));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    const QString messages = TempPath(QStringLiteral("messages.txt"));
    program.setStandardOutputFile(messages);
    program.setStandardErrorFile(messages);
    program.setChildProcessModifier([] {
        // As a shell starts it (see above).
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    program.start();
    ASSERT_TRUE(program.waitForStarted(10000));

    // Running once it holds its lock, which it takes as its main window is
    // made.
    platform::SingleInstanceLock probe;
    bool locked = false;
    for (int i = 0; i < 400 && !locked && program.state() == QProcess::Running; ++i) {
        locked = probe.Acquire(QStringLiteral("Valdrix.0"), DataFolder()) ==
                 platform::SingleInstanceLock::State::HeldElsewhere;
        if (!locked) {
            probe.Release();
            program.waitForFinished(25);
        }
    }
    EXPECT_TRUE(locked);
    EXPECT_EQ(program.state(), QProcess::Running)
        << "exit status " << program.exitStatus() << ", code " << program.exitCode();
    program.kill();
    program.waitForFinished(10000);
}

TEST_F(ProjectFileActionsTest, SaveUnderAFileSizeLimitOfZero) {
    if (!qEnvironmentVariableIsSet("K740_FILE_SIZE_LIMIT_CHILD"))
        GTEST_SKIP() << "runs in the process that UnderAFileSizeLimitASaveFailsAndTheProgramGoesOn "
                        "starts";
    TMainF& window = StartIdle();
    Edit(window, QStringLiteral("Cellar"));
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    limit.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);

    const QString folder = TempPath(QStringLiteral("limited"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/cellar.proj");
    dialogs.ExpectSaveFile(path);
    dialogs.ExpectMessage(DialogAnswer::Ok, {}, QStringLiteral("Error"));
    window.actSaveAs->trigger();
    EXPECT_TRUE(dialogs.Calls().back().text.startsWith(
        QStringLiteral("The project file could not be saved\n") + path));
    EXPECT_TRUE(window.IsModified() && window.IsNewProject);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("K740 User Software - New project"));
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// The text group of the instrument read last is kept in the settings, so a
// file saved with Cyrillic names opens as saved in the next run. With a group
// that cannot hold its names, the user is told which, and a save writes them
// as the file had them.
TEST_F(ProjectFileActionsTest, NamesOfAFileOpenAsSavedWhateverTheGroupInUse) {
    const QString cyrillic = QStringLiteral("Котельня");
    ConfigBlock.textGroup = 11;
    const QString path = WriteProjectFile(QStringLiteral("cyrillic.proj"), cyrillic);
    ResetProjectNames();
    QFile settings(DataFolder() + QStringLiteral("Valdrix.ini"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[Options]\nTextGroup=11\n");
    settings.close();
    ConfigBlock.textGroup = 0;

    TMainF& window = StartIdle();
    EXPECT_EQ(ConfigBlock.textGroup, 11);
    dialogs.ExpectOpenFile(path);
    window.mOpenPrj->trigger();
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(window.diaProjectName->text(), cyrillic);

    // An instrument of group 0 was read since; the settings keep it.
    ConfigBlock.textGroup = 0;
    window.SaveSettings();
    ConfigBlock.textGroup = 5;
    window.LoadSettings();
    EXPECT_EQ(ConfigBlock.textGroup, 0);

    dialogs.ExpectOpenFile(path);
    dialogs.ExpectMessage(DialogAnswer::Ok,
                          QStringLiteral("These names cannot be stored in the instrument's text "
                                         "group in use, and are kept as the file has them:\n") +
                              cyrillic,
                          QStringLiteral("Open"));
    window.mOpenPrj->trigger();
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(window.diaProjectName->text(), cyrillic);
    EXPECT_EQ(TreeTexts(window), (QStringList{"Project", "Project name: " + cyrillic,
                                              "Branch: Riser 1", "Branch: Riser 2"}));

    // A branch renamed and the project saved: the file keeps the other names.
    ToDeviceText(QStringLiteral("Riser 3"), CurrentProject.branches[1].name, 16);
    window.UpdateCaptionAndActions();
    window.mSave->trigger();
    ConfigBlock.textGroup = 11;
    ASSERT_TRUE(LoadProjectFile(path));
    EXPECT_EQ(ProjectName(), cyrillic);
    EXPECT_EQ(FromDeviceText(CurrentProject.branches[1].name, 16), QStringLiteral("Riser 3"));
}
