// Names in the editor: each field shows and saves its own text, however alike
// the bytes of two names are in the group in use, through typing on the
// Branch page and the branch list commands.
#include "data/DeviceText.h"
#include "data/MemoryMap.h"
#include "data/ProjectFile.h"
#include "data/ProjectImage.h"
#include "data/ProjectNames.h"
#include "shell/Main.h"
#include "tests/shell/EditorFixture.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

using platform::DialogAnswer;

namespace {

const QString Unheld = QStringLiteral("These names cannot be stored in the instrument's text group "
                                      "in use, and are kept as the file has them:\n");

} // namespace

class NameTextTest : public EditorTest {
protected:
    // A project file whose branches have the names given, each without a
    // presetting valve, written in group 11 and opened through the menu in
    // group 0, which cannot hold the Cyrillic ones: the box names them.
    void OpenFileWithBranches(const QStringList& names, const QStringList& unheld) {
        ConfigBlock.textGroup = 11;
        CurrentProject = ProjectImage{};
        ResetProjectNames();
        ToDeviceText(QStringLiteral("Site"), CurrentProject.header.name, 16);
        for (int i = 0; i < names.size(); ++i)
            PutBranch(i, names[i], DemoValve::Stat);
        file = TempPath(QStringLiteral("names.proj"));
        ASSERT_TRUE(SaveProjectFile(file));
        ConfigBlock.textGroup = 0;
        ResetProjectNames();

        LetChangesGo();
        dialogs.ExpectOpenFile(file);
        dialogs.ExpectMessage(DialogAnswer::Ok, Unheld + unheld.join(QLatin1Char('\n')),
                              QStringLiteral("Open"));
        window->mOpenPrj->trigger();
        ASSERT_EQ(dialogs.Pending(), 0);
    }

    QStringList TreeBranches() const {
        QStringList names;
        for (int i = 0; i < CurrentProject.header.branchCount; ++i)
            names << BranchNode(i)->text(0).mid(QStringLiteral("Branch: ").size());
        return names;
    }

    // The branch names of the file as saved.
    QStringList FileBranches() const {
        QFile saved(file);
        EXPECT_TRUE(saved.open(QIODevice::ReadOnly));
        const QByteArray bytes = saved.readAll();
        const QString text = QString::fromUtf16(
            reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
        QStringList names;
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("\t\t\t<Name>")))
                names << line.mid(9).chopped(7);
        return names;
    }

    QString file;
};

// A name typed on the Branch page is that branch's own, although its bytes
// are those of another branch's name.
TEST_F(NameTextTest, ATypedNameNeverTakesAnotherBranchsText) {
    OpenFileWithBranches({QStringLiteral("1а"), QStringLiteral("2")}, {QStringLiteral("1а")});
    EXPECT_EQ(TreeBranches(), (QStringList{"1а", "2"}));

    Click(BranchNode(1));
    Type(window->diaBranchName, QStringLiteral("10"));
    PressKey(Qt::Key_Return);
    ASSERT_FALSE(window->BranchEditPending);
    EXPECT_EQ(TreeBranches(), (QStringList{"1а", "10"}));
    EXPECT_EQ(window->diaBranchName->text(), QStringLiteral("10"));
    Click(BranchNode(0));
    EXPECT_EQ(window->diaBranchName->text(), QStringLiteral("1а"));

    ASSERT_TRUE(window->mSave->isEnabled());
    window->mSave->trigger();
    EXPECT_EQ(FileBranches(), (QStringList{"1а", "10"}));

    // Renamed to a text of the same bytes, in the same minute: the file is
    // behind all the same.
    Type(window->diaBranchName, QStringLiteral("10"));
    PressKey(Qt::Key_Return);
    ASSERT_FALSE(window->BranchEditPending);
    EXPECT_EQ(TreeBranches(), (QStringList{"10", "10"}));
    ASSERT_TRUE(window->mSave->isEnabled());
    window->mSave->trigger();
    EXPECT_EQ(FileBranches(), (QStringList{"10", "10"}));
}

// Names whose bytes are alike show and save as themselves, and keep them
// through the branch list commands.
TEST_F(NameTextTest, AlikeNamesStayApartThroughTheBranchListCommands) {
    const QStringList names{QStringLiteral("Стояк 1а"), QStringLiteral("Стояк 10"),
                            QStringLiteral("Стояк 1б"), QStringLiteral("Стояк 11")};
    OpenFileWithBranches(names, names);
    EXPECT_EQ(TreeBranches(), names);

    Click(BranchNode(0));
    window->PrjTree->setFocus();
    PressKey(Qt::Key_D, Qt::ControlModifier); // move down
    EXPECT_EQ(TreeBranches(), (QStringList{names[1], names[0], names[2], names[3]}));
    PressKey(Qt::Key_A, Qt::ControlModifier); // add after the moved one
    ASSERT_TRUE(window->NewBranchPending);
    EXPECT_EQ(window->diaBranchName->text(), QString());
    window->diaBrCancel->click();
    EXPECT_EQ(TreeBranches(), (QStringList{names[1], names[0], names[2], names[3]}));

    Click(BranchNode(2));
    dialogs.ExpectMessage(DialogAnswer::Yes,
                          QStringLiteral("Branch: ") + names[2] + QStringLiteral("\nDo you agree?"),
                          QStringLiteral("Delete the branch"));
    window->mDeleteBranch->trigger();
    EXPECT_EQ(TreeBranches(), (QStringList{names[1], names[0], names[3]}));
    Click(BranchNode(2));
    window->PrjTree->setFocus();
    PressKey(Qt::Key_U, Qt::ControlModifier); // move up
    EXPECT_EQ(TreeBranches(), (QStringList{names[1], names[3], names[0]}));

    window->mSave->trigger();
    EXPECT_EQ(FileBranches(), (QStringList{names[1], names[3], names[0]}));
}

// A character that does not fit whole into a name edit's 16 places is not
// typed at all: the edit never holds half of it, and Ok stores the letters.
TEST_F(NameTextTest, ANameEditTakesNoHalfCharacter) {
    PutBranch(0, QStringLiteral("Přívod ÚT"), DemoValve::Stat);
    window->RebuildTree();
    Click(BranchNode(0));
    const QString letters = QStringLiteral("Stoupačka Ř3 pří");
    for (QLineEdit* edit : {window->diaBranchName, window->diaProjectName}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        if (edit == window->diaProjectName)
            Click(window->PrjTree->topLevelItem(0));
        Type(edit, letters.left(15));
        QKeyEvent emoji(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("\U0001F600"));
        QApplication::sendEvent(edit, &emoji);
        EXPECT_EQ(edit->text(), letters.left(15));
        (edit == window->diaProjectName ? window->diaOk : window->diaBrOk)->click();
        EXPECT_FALSE(window->ProjectEditPending || window->BranchEditPending);
    }
    EXPECT_EQ(ProjectNameText(CurrentProject.header.name), letters.left(15));
    EXPECT_EQ(ProjectNameText(CurrentProject.branches[0].name), letters.left(15));
}
