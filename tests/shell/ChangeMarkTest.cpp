// Every command that changes the project shows it, whoever wrote the
// command: from a project just saved to its file, each change alone brings
// the caption's "*", enables Save, and makes closing ask. The mark comes from
// what the project holds, not from a flag each command must remember.
#include "data/ProjectFile.h"
#include "data/ProjectImage.h"
#include "shell/Main.h"
#include "tests/shell/EditorFixture.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

using platform::DialogAnswer;

namespace {

QByteArray LastChange() {
    return QByteArray(reinterpret_cast<const char*>(CurrentProject.header.lastChange),
                      sizeof CurrentProject.header.lastChange);
}

} // namespace

class ChangeMarkTest : public EditorTest {
protected:
    // Three branches of a valve with a presetting, saved to a file through
    // Save as: nothing to save. Its date stamp is of this minute, as every
    // change made in the test stamps it, so that only what the change does
    // to the names and records can bring the mark.
    void StartSaved() {
        LetChangesGo();
        window->actNewPrj->trigger();
        for (int i = 0; i < 3; ++i) {
            PutBranch(i, BranchName(i), DemoValve::Balance15);
            CurrentProject.branches[i].initialPresetting = 3.0f;
            CurrentProject.branches[i].finalPresetting = 4.0f;
            CurrentProject.branches[i].requestedFlow = 250.0;
        }
        window->StampProjectDate();
        window->RebuildTree();
        dialogs.ExpectSaveFile(TempPath(QStringLiteral("saved.proj")));
        window->actSaveAs->trigger();
        ASSERT_EQ(dialogs.Pending(), 0);
        ASSERT_FALSE(window->windowTitle().endsWith(QLatin1Char('*')));
        ASSERT_FALSE(window->mSave->isEnabled());
    }

    // The user confirms a change typed into a field of branch 1.
    void TypeIntoBranch(QLineEdit* TMainF::*field, const QString& text) {
        Click(BranchNode(1));
        Type(window->*field, text);
        window->diaBrOk->click();
    }
};

TEST_F(ChangeMarkTest, EveryChangeShowsTheMarkEnablesSaveAndIsAskedAboutAtClosing) {
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"project name",
         [this] {
             Type(window->diaProjectName, QStringLiteral("Renamed"));
             window->diaOk->click();
         }},
        {"branch name",
         [this] { TypeIntoBranch(&TMainF::diaBranchName, QStringLiteral("Renamed")); }},
        {"manufacturer",
         [this] {
             Click(BranchNode(1));
             Pick(window->diaBranchManufacturer, 1);
             Pick(window->diaBranchType, 0);
             Type(window->diaBranchInitialPresetting, QStringLiteral("3"));
             Type(window->diaBranchFinalPresetting, QStringLiteral("4"));
             window->diaBrOk->click();
         }},
        {"type",
         [this] {
             Click(BranchNode(1));
             Pick(window->diaBranchType, 2); // without a presetting
             window->diaBrOk->click();
         }},
        {"requested flow",
         [this] { TypeIntoBranch(&TMainF::diaBranchRequestedFlow, QStringLiteral("260")); }},
        {"initial flow",
         [this] { TypeIntoBranch(&TMainF::diaBranchInitialFlow, QStringLiteral("300")); }},
        {"final flow",
         [this] { TypeIntoBranch(&TMainF::diaBranchFinalFlow, QStringLiteral("255")); }},
        {"initial pressure",
         [this] { TypeIntoBranch(&TMainF::diaBranchInitialPressure, QStringLiteral("10")); }},
        {"final pressure",
         [this] { TypeIntoBranch(&TMainF::diaBranchFinalPressure, QStringLiteral("8")); }},
        {"initial presetting",
         [this] { TypeIntoBranch(&TMainF::diaBranchInitialPresetting, QStringLiteral("5")); }},
        {"final presetting",
         [this] { TypeIntoBranch(&TMainF::diaBranchFinalPresetting, QStringLiteral("6")); }},
        {"a value in other units",
         [this] {
             SetUnits(5, 3); // bar and l/s
             TypeIntoBranch(&TMainF::diaBranchInitialPressure, QStringLiteral("0.15"));
         }},
        {"add, then Ok",
         [this] {
             Click(BranchNode(1));
             window->actAddBranch->trigger();
             Type(window->diaBranchName, QStringLiteral("Added"));
             Type(window->diaBranchInitialPresetting, QStringLiteral("2"));
             window->diaBrOk->click();
         }},
        {"delete",
         [this] {
             Click(BranchNode(1));
             dialogs.ExpectMessage(DialogAnswer::Yes, {}, QStringLiteral("Delete the branch"));
             window->actDeleteBranch->trigger();
         }},
        {"move up",
         [this] {
             Click(BranchNode(1));
             window->actMoveBranchUp->trigger();
         }},
        {"move down",
         [this] {
             Click(BranchNode(1));
             window->actMoveBranchDown->trigger();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUnits(2, 5); // kPa and l/h
        StartSaved();
        const QByteArray stamp = LastChange();
        c.change();
        ASSERT_EQ(dialogs.Pending(), 0);
        ASSERT_FALSE(window->ProjectEditPending || window->BranchEditPending);
        ASSERT_EQ(LastChange(), stamp) << "the date stamp alone would bring the mark";

        EXPECT_TRUE(window->windowTitle().endsWith(QLatin1Char('*')));
        EXPECT_TRUE(window->mSave->isEnabled());
        EXPECT_TRUE(window->actSave->isEnabled());
        dialogs.ExpectMessage(DialogAnswer::Cancel, QStringLiteral("Save now?"));
        EXPECT_FALSE(window->AskSaveProject());
        EXPECT_EQ(dialogs.Pending(), 0);
    }
}
