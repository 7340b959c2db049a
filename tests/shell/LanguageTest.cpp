// The main window in the current language, and the language dialog.
#include "lang/Lang.h"
#include "lang/LanguageDialog.h"
#include "platform/Paths.h"
#include "shell/Main.h"
#include "tests/shell/ShellFixture.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QWindow>

#include <ostream>

// Sizes in test failures as width x height.
static void PrintTo(const QSize& size, std::ostream* out) {
    *out << size.width() << " x " << size.height();
}

namespace {

// The 43 translated captions: control, English source text, and whether
// "..." follows the translation.
struct Caption {
    // Object name of the control, looked up with findChild; must match the member name, as
    // MainWindowTest's naming test checks.
    const char* control;
    // The English text, which is also the key looked up in a language file; several controls share
    // one (such as "Open", "Print" and "Confirm changes ?"), so one entry translates all of them.
    const char* source;
    // When true, "..." is appended after the text in every language, so "Open" shows as "Open..."
    // and its translation as "T-Open...".
    bool ellipsis;
};
// Drives three tests: as built, after start-up and with an empty-text language, each control must
// show its source text; with the Testish language, each must show "T-" plus that text, except the
// one control whose text is "Type".
const Caption Captions[] = {
    {"mFile", "File", false},
    {"mProjects", "-------- Projects --------", false},
    {"mNewPrj", "New", false},
    {"mOpenPrj", "Open", true},
    {"mSave", "Save", false},
    {"mSaveAsPrj", "Save as", true},
    {"mRecords", "-------- Records --------", false},
    {"mOpenRec", "Open", true},
    {"mExit", "Exit", false},
    {"mOpenPrjFromDevice", "Open project from device", true},
    {"mSaveProjectToDevice", "Save project to device", false},
    {"mSaveAsProjectToDevice", "Save as project to device", true},
    {"mOpenRecordFromDevice", "Open record from device", true},
    {"mPCProjects", "------ PC Projects ------", false},
    {"mEdit", "Edit", false},
    {"mAddBranch", "Add branch", false},
    {"mDeleteBranch", "Delete branch", true},
    {"mMoveBranchUp", "Move branch up", false},
    {"mMoveBranchDown", "Move branch down", false},
    {"mPrint2", "Print", false},
    {"mSetupPrinter", "Setup printer", true},
    {"mPrint", "Print", true},
    {"mOptions", "Options", false},
    {"mUnits", "Flow and pressure units", true},
    {"mLanguage", "Language", true},
    {"mSynchronizationofvalves", "Synchronization of valves", true},
    {"mAddBranch2", "Add branch", false},
    {"mDeleteBranch2", "Delete branch", true},
    {"mMoveBranchUp2", "Move branch up", false},
    {"mMoveBranchDown2", "Move branch down", false},
    {"diaProjectProperties", "Project properties", false},
    {"diaBranchProperties", "Branch properties", false},
    {"diaPrjConfirm", "Confirm changes ?", false},
    {"diaBranchConfirm", "Confirm changes ?", false},
    {"diaPrjNameCapt", "Project name", false},
    {"diaPrjDateCapt", "Last change", false},
    {"TabPrj", "   -  Project  -   ", false},
    {"TabBranch", "   -  Branch  -   ", false},
    {"diaBranchNameCapt", "Branch name", false},
    {"diaBranchManCapt", "Manufacturer", false},
    {"diaBranchTypeCapt", "Type", false},
    {"diaBranchInitialPresettingCapt", "Initial presetting", false},
    {"diaBranchFinalPresettingCapt", "Final presetting", false},
};
// Keeps the table and the count in the comment above in step: adding or removing a caption fails
// the build until the number here is changed too.
static_assert(std::size(Captions) == 43);

// What the user reads on a control: a menu's title, an item's or a label's
// text, a page's tab.
QString CaptionOf(const TMainF& window, const char* name) {
    // findChild searches the whole tree by object name and gives null when nothing matches;
    // qobject_cast of null is null, so a missing name falls through every branch to the
    // placeholder at the end.
    QObject* control = window.findChild<QObject*>(QString::fromLatin1(name));
    // Menus are widgets too, so they must be matched before the generic QWidget branch below;
    // otherwise a menu's title would be looked up as a tab.
    if (auto* menu = qobject_cast<QMenu*>(control))
        return menu->title();
    if (auto* action = qobject_cast<QAction*>(control))
        return action->text();
    // Labels are widgets as well, so this test must also come before the QWidget branch.
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    // Any other widget is taken as a page of PageEdit; indexOf gives -1 for a widget that is not a
    // page, and tabText of -1 is an empty string, which then fails the comparison.
    if (auto* page = qobject_cast<QWidget*>(control))
        return window.PageEdit->tabText(window.PageEdit->indexOf(page));
    // Puts the missing name into the failure message, so a renamed control is reported by name
    // instead of as a plain empty caption.
    return QStringLiteral("<no control %1>").arg(QString::fromLatin1(name));
}

// Writes the text as UTF-16 in host byte order with a leading byte order mark, the form the
// language files of these tests take.
void WriteUtf16(const QString& path, const QString& text) {
    QFile file(path);
    // ASSERT_TRUE in a void helper only returns from the helper; the calling test carries on and
    // fails later when the file is missing.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // U+FEFF is the byte order mark, placed before the first entry.
    const QString withMark = QChar(0xFEFF) + text;
    // Each UTF-16 code unit is two bytes, so a text of 10 characters plus the mark writes 22
    // bytes.
    file.write(reinterpret_cast<const char*>(withMark.utf16()), withMark.size() * 2);
}

// Reads back a file written as UTF-16 in host byte order; an unopenable file gives an empty
// string, so checks on its contents fail instead of crashing.
QString ReadUtf16(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // The byte count is halved for code units; an odd last byte is dropped by the integer
    // division.
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                              bytes.size() / 2);
}

// The size of a window as the X server has it, from xdotool; empty when it
// cannot tell.
QSize XServerSize(const QWidget& widget) {
    // When xdotool is not installed the process never starts, waitForFinished returns false and
    // the caller gets an invalid size, which it skips.
    QProcess xdotool;
    // winId is the native window id the X server knows; "--shell" prints the geometry as KEY=value
    // lines.
    xdotool.start(QStringLiteral("xdotool"),
                  {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"),
                   QString::number(widget.winId())});
    // Waits at most 5000 ms; a timeout or a nonzero exit code both give the empty size.
    if (!xdotool.waitForFinished(5000) || xdotool.exitCode() != 0)
        return {};
    // A default QSize is -1 x -1 and so invalid; if either line is missing from the output the
    // size stays invalid and the caller does not compare it.
    QSize size;
    for (const QByteArray& line : xdotool.readAllStandardOutput().split('\n')) {
        if (line.startsWith("WIDTH="))
            size.setWidth(line.mid(6).toInt());
        if (line.startsWith("HEIGHT="))
            size.setHeight(line.mid(7).toInt());
    }
    return size;
}

} // namespace

// Adds to the shell fixture the writing of a language list into the test's temporary folder and a
// scripted run of the language dialog.
class LanguageTest : public ShellTest {
protected:
    // Ends in a slash so that file names can be appended directly, as every caller does.
    QString LanguageFolder() const { return files.path() + QStringLiteral("/language/"); }

    // A language list of `count` languages in a folder of the test's own,
    // with the shipped master list; language 1 is "Testish", whose file
    // translates every caption but "Type" as "T-" and the source text.
    void WriteLanguages(int count) {
        // mkpath also creates missing parent folders and succeeds when the folder already exists.
        QDir().mkpath(LanguageFolder());
        // QFile::copy does not overwrite an existing file, so a second call in the same folder
        // fails here; the geometry test removes the folder before each call for that reason.
        ASSERT_TRUE(QFile::copy(SourcePath(QStringLiteral("language/messages_uk.txt")),
                                LanguageFolder() + QStringLiteral("messages_uk.txt")));
        // For a count of 3 this gives Total=3 and the names "0=Language 0", "1=Testish",
        // "2=Language 2".
        QByteArray ini = "[Main]\nTotal=" + QByteArray::number(count) + "\n[Names]\n";
        for (int i = 0; i < count; ++i)
            ini += QByteArray::number(i) + (i == 1 ? QByteArray("=Testish\n")
                                                   : "=Language " + QByteArray::number(i) + "\n");
        // The charset and file entries are fixed whatever the count: only languages 0 and 1 get a
        // file, and [Files] is written last so a test can append an entry for language 2.
        ini += "[Charsets]\n0=0\n1=238\n2=494\n[Files]\n0=messages_uk.txt\n"
               "1=testish.txt\n";
        QFile file(LanguageFolder() + QStringLiteral("messages.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ini);
        // Closed here so that the whole list is on disk before InitLanguages reads it below.
        file.close();

        // Each entry is the source text, a semicolon, a tab and the translation, ending in CR LF.
        QString entries;
        // "Version" and "New project" are not captions in the table but are translated too: the
        // version label and the window title use them.
        for (const char* text : {"Version", "New project"})
            entries += QString::fromLatin1(text) + QStringLiteral(";\tT-") +
                       QString::fromLatin1(text) + QStringLiteral("\r\n");
        // Leaving out only "Type" makes exactly one caption untranslated, which the missing-entry
        // test expects to show its source text and to be collected.
        for (const Caption& caption : Captions)
            if (QString::fromLatin1(caption.source) != QStringLiteral("Type"))
                entries += QString::fromLatin1(caption.source) + QStringLiteral(";\tT-") +
                           QString::fromLatin1(caption.source) + QStringLiteral("\r\n");
        WriteUtf16(LanguageFolder() + QStringLiteral("testish.txt"), entries);
        // Reads the list just written, so later language changes in the test choose among these
        // languages.
        InitLanguages(LanguageFolder());
    }

    // Runs the language dialog through the Language menu item, checks the
    // language `choose` (none: -1) and presses Ok, or Cancel.
    void ChooseLanguage(TMainF& window, int choose, bool ok) {
        // Queues a script that runs when the dialog shows modally, inside the trigger below; the
        // lambda copies choose and ok because it runs after this frame's locals are read.
        dialogs.ExpectShowModal(QStringLiteral("LanguageDialog"), [=](QDialog& dialog) {
            // With -1 nothing is checked here, so the dialog's own preselection, the button of the
            // current language, is what Ok confirms.
            if (choose >= 0)
                dialog.findChild<QRadioButton*>(QStringLiteral("LanguageButton%1").arg(choose))
                    ->setChecked(true);
            dialog
                .findChild<QPushButton*>(ok ? QStringLiteral("OkButton")
                                            : QStringLiteral("CancelButton"))
                ->click();
        });
        // Triggering runs the whole exchange synchronously: the dialog shows, the script answers
        // it, and the window applies the result before this returns.
        window.mLanguage->trigger();
    }
};

TEST_F(LanguageTest, SourceLanguageShowsTheSourceTextsWithTheirSuffixes) {
    // The freshly built window, before any language is applied, already shows
    // what the source language shows: the layout and the language change take
    // their captions from one table.
    WriteValveFiles();
    // Builds the windows without running start-up, so nothing has applied a language yet.
    TMainF& window = CreateWindows();
    // For each caption the expected text is the source plus "..." where marked, so mSaveAsPrj must
    // read "Save as...".
    const auto expectSourceTexts = [&window](const char* when) {
        for (const Caption& caption : Captions) {
            const QString expected =
                QString::fromLatin1(caption.source) + (caption.ellipsis ? "..." : "");
            EXPECT_EQ(CaptionOf(window, caption.control), expected)
                << caption.control << " " << when;
        }
    };
    expectSourceTexts("as built");
    // Called directly rather than waiting for the 200 ms timer, so start-up runs at once.
    window.timerAfterStartTimer(); // start-up applies the language
    expectSourceTexts("after start-up");
    // The version label keeps its leading space before the word and the number.
    EXPECT_EQ(window.diaVersion->text(), QStringLiteral(" Version 17.0.0"));
    // Never translated.
    EXPECT_EQ(window.Button1->text(), QStringLiteral("Test USB"));
    EXPECT_EQ(window.mSetupPage->text(), QStringLiteral("Setup page..."));
    EXPECT_EQ(window.diaOk->text(), QStringLiteral("Ok"));
}

TEST_F(LanguageTest, AMissingEntryShowsTheSourceTextAndIsCollected) {
    // Two languages: 0 uses the master list, 1 is Testish.
    WriteLanguages(2);
    TMainF& window = CreateWindows();
    // Set so the test can show that applying a language clears the status text.
    window.SetStatus(QStringLiteral("Before"));
    // Chooses the language directly and applies it, without the dialog.
    CurrentLanguage = 1;
    window.ApplyLanguage();

    for (const Caption& caption : Captions) {
        const QString source = QString::fromLatin1(caption.source);
        // "Type" has no entry and so stays in the source language; every other caption gets "T-",
        // and the ellipsis follows the translation, so mDeleteBranch reads "T-Delete branch...".
        const QString translated =
            (source == QStringLiteral("Type") ? source : QStringLiteral("T-") + source) +
            (caption.ellipsis ? "..." : "");
        EXPECT_EQ(CaptionOf(window, caption.control), translated) << caption.control;
    }
    // Only the word is translated; the leading space and the number stay.
    EXPECT_EQ(window.diaVersion->text(), QStringLiteral(" T-Version 17.0.0"));
    // 238 is the value written under [Charsets] for language 1.
    EXPECT_EQ(window.property("charset").toInt(), 238);
    EXPECT_EQ(window.StatusText(), QString());
    // mSetupPage has no caption entry and keeps its text in every language.
    EXPECT_EQ(window.mSetupPage->text(), QStringLiteral("Setup page..."));

    // The texts without an entry are collected in a file beside the language file, read here as
    // UTF-16.
    const QString todo = ReadUtf16(LanguageFilePath(QStringLiteral(".todo")));
    // A missing text is collected as its source, a semicolon and a tab with an empty translation,
    // on a line of its own.
    EXPECT_TRUE(todo.contains(QStringLiteral("\nType;\t\n"))) << todo.toStdString();
    // A text that has a translation is not collected.
    EXPECT_FALSE(todo.contains(QStringLiteral("\nFile;\t\n")));
}

TEST_F(LanguageTest, ConfirmingALanguageRetranslatesAndEndsOnTheProjectPage) {
    WriteLanguages(2);
    // StartIdle runs start-up, which read the shipped list before the test's list existed.
    TMainF& window = StartIdle();
    // Rereads the list so the dialog offers Testish.
    InitLanguages(LanguageFolder()); // start-up read the shipped list
    // The branch page and the status are set so the test can see that confirming a language
    // switches to the project page and clears the status.
    window.ShowBranchPage(0);
    window.SetStatus(QStringLiteral("Before"));

    // Language 1 is checked and then cancelled, so language, status, page and captions must all
    // stay as they were.
    ChooseLanguage(window, 1, false); // Cancel changes nothing
    EXPECT_EQ(CurrentLanguage, 0);
    EXPECT_EQ(window.StatusText(), QStringLiteral("Before"));
    EXPECT_EQ(window.PageEdit->currentWidget(), window.TabBranch);
    EXPECT_EQ(window.mFile->title(), QStringLiteral("File"));

    ChooseLanguage(window, 1, true);
    EXPECT_EQ(CurrentLanguage, 1);
    EXPECT_EQ(window.mFile->title(), QStringLiteral("T-File"));
    // The title uses the translated "New project" from the Testish file.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("K740 User Software - T-New project"));
    EXPECT_EQ(window.StatusText(), QString());
    EXPECT_EQ(window.PageEdit->currentWidget(), window.TabPrj);

    // The same language again still runs every step.
    window.ShowBranchPage(0);
    window.SetStatus(QStringLiteral("Before"));
    // -1 keeps the preselected current language, so this confirms language 1 once more.
    ChooseLanguage(window, -1, true);
    EXPECT_EQ(CurrentLanguage, 1);
    EXPECT_EQ(window.StatusText(), QString());
    EXPECT_EQ(window.PageEdit->currentWidget(), window.TabPrj);
}

TEST_F(LanguageTest, ALanguageWithoutTranslatedTextsKeepsEveryCaptionAndMenu) {
    // No language list: five languages "---", each with the master list as
    // its file, whose texts are all empty.
    QDir().mkpath(LanguageFolder());
    ASSERT_TRUE(QFile::copy(SourcePath(QStringLiteral("language/messages_uk.txt")),
                            LanguageFolder() + QStringLiteral("messages_uk.txt")));
    TMainF& window = StartIdle();
    InitLanguages(LanguageFolder());
    // Stops the test early if the built list does not hold the fallback name at index 3.
    ASSERT_EQ(LanguageNames[3], QStringLiteral("---"));

    // Language 3's file gives only empty texts, which must leave every caption in its source text.
    ChooseLanguage(window, 3, true);
    EXPECT_EQ(CurrentLanguage, 3);
    for (const Caption& caption : Captions)
        EXPECT_EQ(CaptionOf(window, caption.control),
                  QString::fromLatin1(caption.source) + (caption.ellipsis ? "..." : ""))
            << caption.control;
    // Each top-level menu must stay visible with a title, so empty translations do not blank the
    // menu bar.
    for (QAction* menu : window.menuBar()->actions())
        EXPECT_TRUE(menu->isVisible() && !menu->text().isEmpty())
            << menu->objectName().toStdString();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("K740 User Software - New project"));
}

TEST_F(LanguageTest, ALanguageWhoseFileIsMissingIsToldAndTheShownOneStays) {
    // Three languages, with no file yet for language 2.
    WriteLanguages(3);
    {
        QFile ini(LanguageFolder() + QStringLiteral("messages.ini"));
        ASSERT_TRUE(ini.open(QIODevice::Append));
        // Appending works only because [Files] is the last section written; it gives language 2 a
        // file that does not exist.
        ini.write("2=gone.txt\n"); // [Files] is the last section
    }
    TMainF& window = StartIdle();
    // Rereads the list after start-up so the dialog offers all three languages.
    InitLanguages(LanguageFolder());
    // Switches to Testish first so the failure can be seen to be reported in the language then
    // shown.
    ChooseLanguage(window, 1, true);
    ASSERT_EQ(window.mFile->title(), QStringLiteral("T-File"));
    window.SetStatus(QStringLiteral("Before"));

    // Told in the language that shows.
    dialogs.ExpectShowModal(QStringLiteral("LanguageDialog"), [](QDialog& dialog) {
        dialog.findChild<QRadioButton*>(QStringLiteral("LanguageButton2"))->setChecked(true);
        dialog.findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
    });
    // The message holds the file path and the system error text, and its title is the translated
    // menu caption "T-Language"; the scripted answer is Ok.
    dialogs.ExpectMessage(
        platform::DialogAnswer::Ok,
        QStringLiteral("The language file ") + LanguageFolder() +
            QStringLiteral("gone.txt could not be read:\nNo such file or directory"),
        QStringLiteral("T-Language"));
    window.mLanguage->trigger();
    // Both scripted dialogs were consumed, so the message really came.
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(CurrentLanguage, 1);
    EXPECT_EQ(window.mFile->title(), QStringLiteral("T-File"));
    EXPECT_EQ(window.StatusText(), QStringLiteral("Before"));
    // A file that cannot be read leaves no collected-texts file behind.
    EXPECT_FALSE(QFile::exists(LanguageFolder() + QStringLiteral("gone.txt.todo")));
}

TEST_F(LanguageTest, DialogGeometryFollowsTheNumberOfLanguages) {
    const struct {
        int languages;
        int height, buttonTop;
    } cases[] = {{5, 190, 120}, {0, 90, 20}, {1, 110, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.languages);
        // Clears the languages read before, and removes the folder because QFile::copy in
        // WriteLanguages does not overwrite.
        ResetLanguages();
        QDir(LanguageFolder()).removeRecursively();
        WriteLanguages(c.languages);
        // With 5 languages language 1 is current, so the checked button can be seen to follow it;
        // with fewer, 0 is used.
        CurrentLanguage = c.languages > 1 ? 1 : 0;
        bool checked = false;
        dialogs.ExpectShowModal(QStringLiteral("LanguageDialog"), [&](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Language"));
            // The outer size counts the frame; the offscreen windows have one.
            const QMargins frame = dialog.windowHandle()->frameMargins();
            EXPECT_FALSE(frame.isNull());
            EXPECT_EQ(dialog.frameGeometry().size(), QSize(200, c.height));
            // The client size is the 200-wide outer size less the frame, as ClientSizeFor computes
            // it.
            EXPECT_EQ(dialog.size(), ClientSizeFor(QSize(200, c.height), frame));
            EXPECT_EQ(dialog.frameGeometry().center(),
                      QGuiApplication::primaryScreen()->availableGeometry().center());
            // Equal least and greatest sizes mean the user cannot resize the dialog.
            EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize()); // fixed size
            const auto buttons = dialog.findChildren<QRadioButton*>();
            ASSERT_EQ(buttons.size(), c.languages);
            for (int i = 0; i < c.languages; ++i) {
                auto* button =
                    dialog.findChild<QRadioButton*>(QStringLiteral("LanguageButton%1").arg(i));
                auto* name = dialog.findChild<QLabel*>(QStringLiteral("LanguageName%1").arg(i));
                ASSERT_TRUE(button && name);
                // Rows are 20 pixels apart from y 8, so the button of language 4 sits at 8, 88.
                EXPECT_EQ(button->geometry().topLeft(), QPoint(8, 8 + 20 * i));
                EXPECT_EQ(button->width(), 20);
                EXPECT_EQ(button->text(), QString());
                EXPECT_EQ(button->isChecked(), i == CurrentLanguage);
                // The name sits just right of its 20-pixel button, at x 28, on the same row.
                EXPECT_EQ(name->geometry().topLeft(), QPoint(28, 8 + 20 * i));
                EXPECT_EQ(name->width(), 180);
                EXPECT_EQ(name->text(), LanguageNames[i]);
                EXPECT_EQ(name->font().family(), QStringLiteral("MS Sans Serif"));
                EXPECT_EQ(name->font().pointSize(), 9);
                EXPECT_TRUE(name->font().bold());
                // Only the low byte of the charset is set: for the 494 written as charset 2, 494 &
                // 0xFF gives 238.
                EXPECT_EQ(name->property("charset").toInt(), LanguageCharsets[i] & 0xFF);
            }
            auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("OkButton"));
            auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("CancelButton"));
            ASSERT_TRUE(ok && cancel);
            EXPECT_EQ(ok->text(), QStringLiteral("Ok"));
            EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
            EXPECT_EQ(ok->geometry().topLeft(), QPoint(8, c.buttonTop));
            // Cancel starts 8 pixels after Ok ends, since Ok itself starts at x 8.
            EXPECT_EQ(cancel->geometry().topLeft(), QPoint(ok->width() + 16, c.buttonTop));
            EXPECT_TRUE(dialog.rect().contains(ok->geometry().united(cancel->geometry())));
            // Neither button is default, so pressing Enter in the dialog does not confirm it.
            EXPECT_FALSE(ok->isDefault() || cancel->isDefault());
            // The buttons take the charset of the language currently shown.
            EXPECT_EQ(ok->property("charset").toInt(), LanguageCharset());
            checked = true;
            ok->click();
        });
        const int before = CurrentLanguage;
        // SelectLanguage returns true on Ok; Ok with the preselection left unchanged keeps the
        // current language, as checked next.
        EXPECT_TRUE(SelectLanguage());
        EXPECT_TRUE(checked);
        EXPECT_EQ(CurrentLanguage, before);
    }
}

// The frame of a real window manager is known only once it has framed the
// shown dialog. The test language_dialog_under_window_manager runs this case
// on an X display of its own with openbox.
TEST_F(LanguageTest, UnderAWindowManagerTheOuterSizeHoldsTheFrame) {
    // The real frame exists only on X with a window manager; the offscreen platform is skipped.
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs an X display with a window manager";
    TMainF& window = StartIdle();
    // Written after start-up so the dialog lists two languages: outer 90 + 20 x 2 = 130 high,
    // buttons at 20 + 20 x 2 = 60.
    WriteLanguages(2);
    window.show();
    // Fails with a message when no window manager frames the main window within the wait.
    ASSERT_TRUE(WaitUntil([&] { return Framed(window); })) << "no window manager";

    bool checked = false;
    dialogs.ExpectShowModal(QStringLiteral("LanguageDialog"), [&](QDialog& dialog) {
        ASSERT_TRUE(WaitUntil([&] { return Framed(dialog); }));
        // Lets the window manager finish moving and resizing the dialog before it is measured.
        SettleWindows();

        const QSize outer(200, 130);
        const QMargins frame = dialog.windowHandle()->frameMargins();
        EXPECT_EQ(dialog.frameGeometry().size(), outer);
        EXPECT_EQ(dialog.size(), ClientSizeFor(outer, frame));
        // The native window must have the client size too, not only the widget.
        EXPECT_EQ(dialog.windowHandle()->geometry().size(), ClientSizeFor(outer, frame));
        const QSize server = XServerSize(dialog);
        // Compared only when xdotool answered; an invalid size means it could not tell.
        if (server.isValid()) {
            EXPECT_EQ(server, ClientSizeFor(outer, frame));
        }
        EXPECT_EQ(dialog.frameGeometry().center(),
                  QGuiApplication::primaryScreen()->availableGeometry().center());
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("OkButton"));
        auto* cancel = dialog.findChild<QPushButton*>(QStringLiteral("CancelButton"));
        EXPECT_EQ(ok->geometry().top(), 60);
        EXPECT_TRUE(dialog.rect().contains(ok->geometry().united(cancel->geometry())));
        checked = true;
        // Cancel leaves the language as it was.
        cancel->click();
    });
    window.mLanguage->trigger();
    EXPECT_TRUE(checked);
}

TEST_F(LanguageTest, ACurrentLanguageWithoutButtonIsKeptOnOk) {
    WriteLanguages(2);
    // Set past the list after the list was read, as a stale value would be.
    CurrentLanguage = 7;
    dialogs.ExpectShowModal(QStringLiteral("LanguageDialog"), [](QDialog& dialog) {
        for (auto* button : dialog.findChildren<QRadioButton*>())
            EXPECT_FALSE(button->isChecked());
        dialog.findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
    });
    EXPECT_TRUE(SelectLanguage());
    // With no button checked, Ok keeps the out-of-range value unchanged.
    EXPECT_EQ(CurrentLanguage, 7);
    // CurrentLanguage is shared by all tests, so it is put back for those that follow.
    CurrentLanguage = 0;
}

TEST_F(LanguageTest, CancelOrCloseLeavesTheLanguage) {
    WriteLanguages(3);
    // Two scripted shows are consumed in order, one by each SelectLanguage call below.
    dialogs.ExpectShowModal(QStringLiteral("LanguageDialog"), [](QDialog& dialog) {
        dialog.findChild<QRadioButton*>(QStringLiteral("LanguageButton2"))->setChecked(true);
        dialog.findChild<QPushButton*>(QStringLiteral("CancelButton"))->click();
    });
    dialogs.ExpectShowModal(QStringLiteral("LanguageDialog"), [](QDialog& dialog) {
        dialog.findChild<QRadioButton*>(QStringLiteral("LanguageButton2"))->setChecked(true);
        // Closing through the close box must count as Cancel even with another language checked.
        dialog.close(); // the close box
    });
    // SelectLanguage returns false for both Cancel and close, and the current language stays 0.
    EXPECT_FALSE(SelectLanguage());
    EXPECT_FALSE(SelectLanguage());
    EXPECT_EQ(CurrentLanguage, 0);
}

// The client size is the outer size less both side frames and the top and bottom frames, never
// below zero.
TEST(LanguageDialogSizeTest, ClientAreaIsTheOuterSizeLessTheFrame) {
    const struct {
        QSize outer;
        QMargins frame;
        QSize client;
    } cases[] = {
        {{200, 130}, {}, {200, 130}},            // no window manager
        {{200, 130}, {1, 20, 1, 1}, {198, 109}}, // a thin frame
        {{200, 130}, {3, 26, 3, 3}, {194, 101}}, // the default frame
        {{200, 90}, {0, 120, 0, 0}, {200, 0}},   // a frame larger than the window
        {{200, 90}, {150, 0, 150, 0}, {0, 90}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.left() << "," << c.frame.top());
        EXPECT_EQ(ClientSizeFor(c.outer, c.frame), c.client);
    }
}

// LanguageDialogClientSize gives the frame-reduced size, but never less than the buttons need.
TEST(LanguageDialogSizeTest, TheButtonsAreNeverCutOff) {
    // Ok and Cancel end 166 pixels from the left and 45 below the rows.
    const struct {
        int shown;
        QMargins frame;
        QSize client;
    } cases[] = {
        {2, DefaultWindowFrame, {194, 101}}, {2, {1, 20, 1, 1}, {198, 109}},
        {0, {4, 30, 4, 4}, {192, 56}},       {0, {4, 50, 4, 4}, {192, 45}},
        {25, {20, 60, 20, 20}, {166, 545}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(LanguageDialogClientSize(c.shown, c.frame), c.client);
    }
}

TEST(LanguageDialogSizeTest, ExpectsTheFrameOfAWindowAlreadyShown) {
    // With no framed window shown, the expected frame is the default one.
    EXPECT_EQ(ExpectedWindowFrame(), DefaultWindowFrame); // nothing shown

    // A frameless window has zero margins, and must not count as a sample of the frame.
    QWidget frameless(nullptr, Qt::FramelessWindowHint);
    frameless.show();
    EXPECT_EQ(ExpectedWindowFrame(), DefaultWindowFrame);

    QWidget window;
    window.show();
    const QMargins frame = window.windowHandle()->frameMargins();
    // Guards the checks below: the shown frame must differ from the default for the test to tell
    // them apart.
    ASSERT_NE(frame, DefaultWindowFrame);
    EXPECT_EQ(ExpectedWindowFrame(), frame);
    // Passing the window leaves it out, so with no other framed window shown the default comes
    // back.
    EXPECT_EQ(ExpectedWindowFrame(&window), DefaultWindowFrame);
    window.hide();
    // A hidden window no longer counts.
    EXPECT_EQ(ExpectedWindowFrame(), DefaultWindowFrame);
}
