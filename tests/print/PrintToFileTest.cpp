// Printing to a PDF file: the project print-out, the table of records and a
// chart each replace the file only with a whole document. On a full disk or
// over a file marked read-only, the earlier file stays byte for byte, nothing
// is left beside it, and "Print error" shows once, with the reason.
//
// The full disk is a file size limit on the test process (RLIMIT_FSIZE, with
// SIGXFSZ ignored): every write past the limit fails with EFBIG, as writes on
// a full disk fail with ENOSPC, and it needs no mount, so the test runs the
// same for any user.
#include "platform/Dialogs.h"
#include "records/Records.h"
#include "shell/Main.h"
#include "tests/print/PdfCheck.h"
#include "tests/print/PrintCommandFixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include <sys/stat.h>

namespace {

class PrintToFileTest : public PrintCommandTest {
protected:
    struct Command {
        const char* name;
        bool preview; // the text print-outs go through the preview
        std::function<void()> run;
    };

    // The three print commands that can write a PDF file.
    static std::vector<Command> Commands() {
        return {
            {"project", true, [] { MainF->mPrint->trigger(); }},
            {"table", true, [] { RecordsF->diaPrint->click(); }},
            {"chart", false, [] { RecordsF->diaPrintP->click(); }},
        };
    }

    // Runs `command` with the user choosing PDF output to `path` in its
    // printer set-up and, for a text print-out, pressing Print in the
    // preview; `fails`: a message follows.
    void Print(const Command& command, const QString& path, bool fails) {
        dialogs.ExpectPrinterSetup(true,
                                   [path](QPrinter& printer) { SetPdfOutput(printer, path); });
        if (command.preview)
            ExpectPreview(true);
        if (fails)
            dialogs.ExpectShowMessage();
        command.run();
    }

    // The messages shown since call `first`, each "Print error" and the
    // reason the file could not be written: `reason`.
    int MessagesSince(size_t first, const QString& reason) const {
        int count = 0;
        const auto& calls = dialogs.Calls();
        for (size_t i = first; i < calls.size(); ++i)
            if (calls[i].kind == platform::ScriptedDialogs::Kind::ShowMessage) {
                EXPECT_EQ(calls[i].text, QStringLiteral("Print error\n") + reason);
                ++count;
            }
        return count;
    }

    // The files in the test's folder whose names begin with `name`.
    QStringList FilesNamed(const QString& name) const {
        return QDir(files.path())
            .entryList({name + u'*'}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
};

QByteArray Contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(PrintToFileTest, AFileThatCannotBeWrittenWholeKeepsTheEarlierOne) {
    ShowRecord(20);
    const QByteArray earlier("%PDF-1.4\n% the earlier print-out\n%%EOF\n");
    for (const Command& command : Commands()) {
        for (const bool readOnly : {false, true}) {
            const QString name =
                QString::fromLatin1(command.name) + QLatin1String(readOnly ? "-kept" : "-full");
            SCOPED_TRACE(name.toStdString());
            const QString path = TempPath(name + QStringLiteral(".pdf"));
            {
                QFile old(path);
                ASSERT_TRUE(old.open(QIODevice::WriteOnly));
                old.write(earlier);
            }
            if (readOnly)
                QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);

            const size_t first = dialogs.Calls().size();
            {
                // A PDF with its embedded font takes far more than 2 KiB.
                std::optional<FileSizeLimit> fullDisk;
                if (!readOnly)
                    fullDisk.emplace(2048);
                Print(command, path, true);
            }
            EXPECT_EQ(dialogs.Pending(), 0);
            EXPECT_EQ(MessagesSince(
                          first, QString::fromLocal8Bit(std::strerror(readOnly ? EACCES : EFBIG))),
                      1);
            EXPECT_TRUE(Contents(path) == earlier) << "the earlier file was replaced";
            EXPECT_EQ(FilesNamed(name), QStringList{name + QStringLiteral(".pdf")});
            if (readOnly)
                continue;

            // With room, the same print replaces the file with a whole one.
            Print(command, path, false);
            EXPECT_EQ(dialogs.Pending(), 0);
            EXPECT_EQ(ReadPdfInfo(path).pages, 1);
            EXPECT_TRUE(Contents(path).trimmed().endsWith("%%EOF"));
            EXPECT_EQ(FilesNamed(name), QStringList{name + QStringLiteral(".pdf")});
        }
    }
}

// A print to a link to a named pipe leaves the pipe and the link as they
// were, and "Print error" shows once, naming the pipe.
TEST_F(PrintToFileTest, ALinkToANamedPipeIsNotReplaced) {
    ShowRecord(20);
    const QString fifo = TempPath(QStringLiteral("pipe"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const Command& command : Commands()) {
        SCOPED_TRACE(command.name);
        const QString link = TempPath(QString::fromLatin1(command.name) + QStringLiteral(".pdf"));
        ASSERT_TRUE(QFile::link(fifo, link));
        const size_t first = dialogs.Calls().size();
        Print(command, link, true);
        EXPECT_EQ(dialogs.Pending(), 0);
        EXPECT_EQ(MessagesSince(first, fifo + QStringLiteral(": a named pipe, not a regular file")),
                  1);
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
        EXPECT_TRUE(QFileInfo(link).isSymLink());
    }
}

} // namespace
