// The records window's export commands: the save dialogs, the question when
// the extension rule leads to another existing file, Cancel, and the message
// box of a failed export.
#include "records/Records.h"
#include "tests/records/RecordsFixture.h"
#include "tests/support/ScriptedDialogs.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

using platform::DialogAnswer;
using platform::ScriptedDialogs;

// Tests drive the records window's export actions through scripted dialogs: each test queues the
// save-file and message-box answers it expects, triggers an action, then checks the written file
// and that no scripted step failed. The fixture fills one record with two samples under a German
// default locale before showing it, so the grid shows decimal commas. Files go to a temporary
// directory that is removed with the fixture. Contents reads a file whole and returns a marker
// text when it cannot be opened, so a missing file never compares equal to empty output.
QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Gives the string's UTF-16 code units as raw bytes in host byte order, two per unit and without a
// byte order mark; "ab" on a little-endian host becomes 61 00 62 00.
QByteArray Utf16(const QString& text) {
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

class ExportWindowTest : public RecordsTest {
protected:
    // Locale and units must be set before ShowRecord builds the grid from them; the first sample's
    // 12500 is expected to show as "12,5" in the kPa column.
    void SetUp() override {
        RecordsTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::German));
        DisplayPressure.unit = 2; // kPa, one decimal
        DisplayFlow.unit = 5;     // l/h
        RecordData.RecordCount = 1;
        RecordData.RecordTable[0].description = QStringLiteral("Boiler");
        RecordData.SampleCount = 2;
        RecordData.SampleTable[0] = {0, QStringLiteral("03.04.2017"), QStringLiteral("12:30:00"),
                                     QStringLiteral("12500.000000"), QStringLiteral("150.000000")};
        RecordData.SampleTable[1] = {0, QStringLiteral("03.04.2017"), QStringLiteral("12:30:10"),
                                     QStringLiteral("-9999999.000000"),
                                     QStringLiteral("151.000000")};
        RecordData.SelectedRecord = 0;
        RecordData.CurrentRecord = RecordData.RecordTable[0];
        window.ShowRecord();
    }

    // The CSV the window's grid gives: every row RecordGrid holds.
    QByteArray ExpectedCsv() const {
        // Joins each grid row's cells with tabs and ends every line with '\n', then adds one empty
        // line; header plus two samples gives three lines and a blank one, all as UTF-16.
        QString text;
        const RecordGrid& grid = window.Grid();
        for (int r = 0; r < grid.RowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid.ColCount(); ++c)
                cells << grid.Cell(c, r);
            text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
        }
        return Utf16(text + QLatin1Char('\n'));
    }

    QString Path(const QString& name) const { return dir.filePath(name); }

    // Declared before window, so the scripted dialogs are built first and destroyed last.
    ScriptedDialogs dialogs;
    TRecordsF window;
    QTemporaryDir dir;
};

TEST_F(ExportWindowTest, EachCommandWritesTheTableUnderTheChosenName) {
    // Each trigger consumes one queued save-file answer, so each answer is queued just before its
    // action.
    dialogs.ExpectSaveFile(Path("t.csv"));
    window.mExportCsv->trigger();
    dialogs.ExpectSaveFile(Path("t.htm"));
    window.mExportHtm->trigger();
    dialogs.ExpectSaveFile(Path("t.xls"));
    window.mExportXls->trigger();
    EXPECT_TRUE(dialogs.Failures().isEmpty()) << dialogs.Failures().join('\n').toStdString();

    // The header line first, then the samples as shown.
    EXPECT_EQ(window.Grid().RowCount(), 3);
    EXPECT_EQ(Contents(Path("t.csv")), ExpectedCsv());
    EXPECT_TRUE(Contents(Path("t.csv")).startsWith(Utf16(QStringLiteral("Date\t"))));
    // Decodes the expected CSV back to text to see the German decimal comma of 12500 shown in kPa.
    EXPECT_TRUE(QString::fromUtf16(reinterpret_cast<const char16_t*>(ExpectedCsv().constData()),
                                   ExpectedCsv().size() / 2)
                    .contains(u"12,5"));
    // The HTML starts with the UTF-16 little-endian byte order mark FF FE followed by "<h" in
    // UTF-16.
    EXPECT_TRUE(Contents(Path("t.htm")).startsWith("\xFF\xFE<\0h\0"));
    // These four bytes begin the compound file signature the workbook writer puts first.
    EXPECT_TRUE(Contents(Path("t.xls")).startsWith("\xD0\xCF\x11\xE0"));

    // The dialogs complete a name typed without extension themselves.
    ASSERT_EQ(dialogs.Calls().size(), 3u);
    EXPECT_EQ(dialogs.Calls()[0].file.defaultSuffix, u"csv");
    EXPECT_EQ(dialogs.Calls()[1].file.defaultSuffix, u"htm");
    EXPECT_EQ(dialogs.Calls()[2].file.defaultSuffix, u"xls");
}

TEST_F(ExportWindowTest, CancelWritesNothing) {
    // An empty path is the save dialog's answer for Cancel.
    dialogs.ExpectSaveFile(QString());
    window.mExportCsv->trigger();
    dialogs.ExpectSaveFile(QString());
    window.mExportXls->trigger();
    EXPECT_TRUE(dialogs.Failures().isEmpty()) << dialogs.Failures().join('\n').toStdString();
    // Neither cancelled action may have created any file in the directory.
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(ExportWindowTest, AsksBeforeReplacingTheFileTheExtensionRuleLeadsTo) {
    // "t.Csv" holds neither ".csv" nor ".CSV", so the export goes to
    // "t.Csv.csv", which the dialog did not ask about.
    const QString longer = Path("t.Csv.csv");
    {
        // An older file at the longer name makes the replace question appear; its content shows
        // whether it was overwritten.
        QFile old(longer);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier");
    }
    const QString question =
        QStringLiteral("The file %1 already exists. Do you want to replace it?").arg(longer);
    dialogs.ExpectSaveFile(Path("t.Csv"));
    dialogs.ExpectMessage(DialogAnswer::No, question);
    window.mExportCsv->trigger();
    EXPECT_EQ(Contents(longer), QByteArray("earlier"));

    dialogs.ExpectSaveFile(Path("t.Csv"));
    dialogs.ExpectMessage(DialogAnswer::Yes, question);
    window.mExportCsv->trigger();
    EXPECT_EQ(Contents(longer), ExpectedCsv());

    // No question when the longer name is free or the name stays as chosen.
    dialogs.ExpectSaveFile(Path("u.Csv"));
    window.mExportCsv->trigger();
    // A name already ending in ".csv" is kept as chosen, so again no question is queued.
    dialogs.ExpectSaveFile(longer);
    window.mExportCsv->trigger();
    EXPECT_TRUE(dialogs.Failures().isEmpty()) << dialogs.Failures().join('\n').toStdString();
    EXPECT_TRUE(QFile::exists(Path("u.Csv.csv")));
}

// A text longer than a workbook cell holds (a record file may hold one) is
// cut in both workbook formats, and the user is told once per export; the
// CSV holds it whole and says nothing.
TEST_F(ExportWindowTest, ATextCutToTheCellLimitIsTold) {
    // The date text is 32766 units, a two-unit surrogate pair and 'x', 32769 in all; the time text
    // is 40000 units, so both exceed 32767 and the message counts 2 cut cells.
    const QString smile = QString::fromUcs4(U"\U0001F600");
    RecordData.SampleTable[0].date = QString(32766, u'd') + smile + u'x';
    RecordData.SampleTable[1].time = QString(40000, u't');
    window.ShowRecord();
    // ".xlsx" is exported through the same action as ".xls"; the chosen extension selects the
    // format.
    for (const char* name : {"long.xls", "long.xlsx"}) {
        SCOPED_TRACE(name);
        const QString path = Path(QString::fromLatin1(name));
        dialogs.ExpectSaveFile(path);
        dialogs.ExpectMessage(DialogAnswer::Ok,
                              QStringLiteral("Texts longer than a workbook cell holds were cut to "
                                             "its 32767 characters. Cells cut: 2\n") +
                                  path,
                              QStringLiteral("Warning"));
        window.mExportXls->trigger();
        // Zero pending answers means the warning box appeared exactly once for this export.
        EXPECT_EQ(dialogs.Pending(), 0);
        EXPECT_TRUE(QFile::exists(path));
    }
    dialogs.ExpectSaveFile(Path("long.csv"));
    window.mExportCsv->trigger();
    // The CSV keeps both long texts whole and needs no message.
    EXPECT_EQ(Contents(Path("long.csv")), ExpectedCsv());
    EXPECT_TRUE(dialogs.Failures().isEmpty()) << dialogs.Failures().join('\n').toStdString();
}

TEST_F(ExportWindowTest, FailureIsToldWithTheFileName) {
    // The "missing" subdirectory is never created, so opening the target fails for every format.
    for (const char* name : {"missing/t.csv", "missing/t.htm", "missing/t.xls"}) {
        const QString path = Path(QString::fromLatin1(name));
        dialogs.ExpectSaveFile(path);
        dialogs.ExpectMessage(DialogAnswer::Ok);
        if (path.endsWith(u".csv"))
            window.mExportCsv->trigger();
        else if (path.endsWith(u".htm"))
            window.mExportHtm->trigger();
        else
            window.mExportXls->trigger();
        ASSERT_EQ(dialogs.Pending(), 0);
        // The message box is the last recorded dialog call; only its caption and the start of its
        // text are checked.
        const auto& box = dialogs.Calls().back();
        EXPECT_EQ(box.caption, u"Error");
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("The table could not be exported\n") + path))
            << box.text.toStdString();
    }
    EXPECT_TRUE(dialogs.Failures().isEmpty()) << dialogs.Failures().join('\n').toStdString();
}

// An export onto a link to a named pipe leaves the pipe and the link as they
// were, and the box names the pipe.
TEST_F(ExportWindowTest, AnExportOntoALinkToANamedPipeLeavesItAndSaysWhy) {
    const QString fifo = Path("pipe");
    // A named pipe is the link target, so the export must see through the link to a non-regular
    // file.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const char* name : {"t.csv", "t.htm", "t.xls", "t.xlsx"}) {
        SCOPED_TRACE(name);
        const QString path = Path(QString::fromLatin1(name));
        // Each name gets its own link to the same pipe.
        ASSERT_TRUE(QFile::link(fifo, path));
        dialogs.ExpectSaveFile(path);
        dialogs.ExpectMessage(DialogAnswer::Ok,
                              QStringLiteral("The table could not be exported\n") + path + u'\n' +
                                  fifo + QStringLiteral(": a named pipe, not a regular file"),
                              QStringLiteral("Error"));
        if (path.endsWith(u".csv"))
            window.mExportCsv->trigger();
        else if (path.endsWith(u".htm"))
            window.mExportHtm->trigger();
        else
            window.mExportXls->trigger();
        EXPECT_EQ(dialogs.Pending(), 0);
        // The link itself must survive, not be replaced by a regular file.
        EXPECT_TRUE(QFileInfo(path).isSymLink());
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &info), 0);
        // stat follows the link; the pipe must still be a pipe after the failed export.
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
    }
    EXPECT_TRUE(dialogs.Failures().isEmpty()) << dialogs.Failures().join('\n').toStdString();
}

} // namespace
