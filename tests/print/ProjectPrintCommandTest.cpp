// Print > Print... of the main window: the printer set-up, the print-out in
// the preview, and the pages printed to a PDF file.
#include "data/DeviceText.h"
#include "data/ProjectImage.h"
#include "print/Print.h"
#include "shell/Main.h"
#include "tests/print/PdfCheck.h"
#include "tests/print/PrintCommandFixture.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPageLayout>
#include <QPrinter>
#include <QPushButton>

#include <cerrno>
#include <cstring>

namespace {

// Unlike the shared helper, every branch takes valve 0, has no initial flow and no final
// presetting, and only the requested flow and final pressure vary with i. The loop has no bound of
// its own, so n must fit the project's branch array; the tests here use at most 60.
void FillProject(int n) {
    ProjectHeader& h = CurrentProject.header;
    ToDeviceText(QStringLiteral("Boiler room"), h.name, 16);
    ToDeviceText(QStringLiteral("1.2.2026 09:05"), h.lastChange, 16);
    h.branchCount = static_cast<int16_t>(n);
    for (int i = 0; i < n; ++i) {
        BranchRecord& b = CurrentProject.branches[i];
        ToDeviceText(QStringLiteral("Branch %1").arg(i + 1), b.name, 16);
        b.valveIndex = 0;
        b.requestedFlow = 1000.0 + i;
        b.initialFlow = NoValue;
        b.finalFlow = 1100.0;
        b.initialPresetting = 2.5;
        b.finalPresetting = PresettingNone;
        b.initialPressure = 10000.0;
        b.finalPressure = 12000.0 + i;
    }
}

// The memo's pages, split at the page-break lines, each without its blank
// lines at the ends and with runs of blanks made one, as pdftotext shows
// them.
QList<QStringList> MemoPages(const QStringList& lines) {
    // Page 1 starts empty, so the lines before the first "\f" belong to it. For example, {"a",
    // "\f", "b"} gives {{"a"}, {"b"}}.
    QList<QStringList> pages{{}};
    for (const QString& line : lines) {
        if (line == QStringLiteral("\f"))
            pages.append(QStringList());
        else
            pages.last().append(line.simplified());
    }
    // Simplifying turns the memo's " " lines into empty ones, so these loops drop the blank
    // opening lines that pdftotext would not show.
    for (QStringList& page : pages) {
        while (!page.isEmpty() && page.constFirst().isEmpty())
            page.removeFirst();
        while (!page.isEmpty() && page.constLast().isEmpty())
            page.removeLast();
    }
    return pages;
}

// Takes its argument by value and returns the changed copy, so the caller's list is left as it
// was.
QStringList Simplified(QStringList lines) {
    for (QString& line : lines)
        line = line.simplified();
    return lines;
}

class ProjectPrintCommandTest : public PrintCommandTest {};

TEST_F(ProjectPrintCommandTest, PrintsTheProjectPageByPageInAMonospacedFont) {
    TMainF& window = StartIdle();
    FillProject(11);
    const QString pdf = UsePdfPrinter(QStringLiteral("project.pdf"));
    dialogs.ExpectPrinterSetup(true);
    bool readOnlyInPreview = false;
    // Reads the memo's read-only state while the preview is still open, before Print closes it.
    dialogs.ExpectShowModal(QStringLiteral("TiskF"), [&](QDialog&) {
        readOnlyInPreview = TiskF->R_Out->isReadOnly();
        TiskF->Print->click();
    });
    window.mPrint->trigger();
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_TRUE(readOnlyInPreview);

    const QStringList& lines = TiskF->R_Out->Lines();
    // 11 branches make 90 lines: the 76 of a full first page, one "\f" line, and 13 on page 2
    // (three blank lines, three heading lines and the seven lines of branch 11).
    EXPECT_EQ(lines.size(), 1 + 75 + 2 + 12);
    // After the build, the line under construction must be empty, or a piece would leak into the
    // next print-out.
    EXPECT_TRUE(window.PrintLine.isEmpty());
    // The preview opened where adding the lines left the caret.
    EXPECT_EQ(TiskF->R_Out->CaretLine(), lines.size() - 1);

    const PdfInfo info = ReadPdfInfo(pdf);
    EXPECT_EQ(info.pages, 2);
    // Width below height means the pages came out in portrait.
    EXPECT_LT(info.width, info.height);
    const QList<QStringList> printed = ReadPdfPages(pdf);
    const QList<QStringList> expected = MemoPages(lines);
    ASSERT_EQ(printed.size(), 2);
    // Only the line count and the first and last lines are compared, because pdftotext may break
    // or join text inside a page.
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        const QStringList page = Simplified(printed[p]);
        EXPECT_EQ(page.size(), expected[p].size());
        EXPECT_EQ(page.constFirst(), expected[p].constFirst());
        EXPECT_EQ(page.constLast(), expected[p].constLast());
    }
    EXPECT_EQ(Simplified(printed[1]).constFirst(), QStringLiteral("Project : Boiler room Page 2"));

    // Each font in the PDF must be monospaced, judged by its name, so that the padded columns line
    // up.
    const QStringList fonts = ReadPdfFonts(pdf);
    ASSERT_FALSE(fonts.isEmpty());
    for (const QString& font : fonts)
        EXPECT_TRUE(font.contains(QStringLiteral("Mono")) ||
                    font.contains(QStringLiteral("Courier")))
            << font.toStdString();
}

TEST_F(ProjectPrintCommandTest, FullPagesPrintWholeWithASmallBottomMargin) {
    TMainF& window = StartIdle();
    FillProject(60);
    // 60 branches make six full pages of 76 lines. With a bottom margin of 3 and then 0, the last
    // line of page 1 still has to be its final "Initial pressure" line, not pushed onto another
    // page.
    for (int bottom : {3, 0}) {
        SCOPED_TRACE(bottom);
        window.MarginBottom = bottom;
        const QString pdf = UsePdfPrinter(QStringLiteral("margin%1.pdf").arg(bottom));
        dialogs.ExpectPrinterSetup(true);
        ExpectPreview(true);
        window.mPrint->trigger();
        EXPECT_EQ(ReadPdfInfo(pdf).pages, 6);
        const QList<QStringList> printed = ReadPdfPages(pdf);
        ASSERT_EQ(printed.size(), 6);
        EXPECT_TRUE(printed[0].constLast().contains(QStringLiteral("Initial pressure")));
    }
}

// Presses `key` in the widget that has the focus, as the keyboard does.
void PressKey(int key) {
    // If nothing has the focus, the ASSERT leaves this helper, and the test goes on without the
    // key being sent.
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(focused, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(focused, &release);
}

// Enter on Cancel closes the preview without printing. Enter on Print, or in the read-only memo,
// prints.
TEST_F(ProjectPrintCommandTest, EnterPressesTheFocusedButtonAndPrintElsewhere) {
    TMainF& window = StartIdle();
    FillProject(2);
    const struct {
        const char* name;
        QWidget* (*focus)(); // reached with Tab
        bool prints;
    } cases[] = {
        {"cancel", []() -> QWidget* { return TiskF->Cancel; }, false},
        {"print", []() -> QWidget* { return TiskF->Print; }, true},
        {"memo", []() -> QWidget* { return TiskF->R_Out; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString pdf = UsePdfPrinter(QString::fromLatin1(c.name) + QStringLiteral(".pdf"));
        dialogs.ExpectPrinterSetup(true);
        bool reached = false;
        dialogs.ExpectShowModal(QStringLiteral("TiskF"), [&](QDialog&) {
            QWidget* target = c.focus();
            // Six Tab presses at most, so a widget that can't be reached ends the loop and shows
            // up as reached == false.
            for (int i = 0; i < 6 && QApplication::focusWidget() != target; ++i)
                PressKey(Qt::Key_Tab);
            reached = QApplication::focusWidget() == target;
            PressKey(Qt::Key_Return);
        });
        window.mPrint->trigger();
        EXPECT_TRUE(reached);
        EXPECT_EQ(QFile::exists(pdf), c.prints);
        EXPECT_EQ(dialogs.Pending(), 0);
    }
}

// A page range chosen in the printer set-up is what prints.
TEST_F(ProjectPrintCommandTest, OnlyThePageRangeChosenPrints) {
    // With 10 branches a page, 25 branches make three pages, and page 2 holds branches 11 to 20.
    TMainF& window = StartIdle();
    FillProject(25);
    const QString pdf = UsePdfPrinter(QStringLiteral("range.pdf"));
    dialogs.ExpectPrinterSetup(true, [](QPrinter& printer) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 2);
    });
    ExpectPreview(true);
    window.mPrint->trigger();
    EXPECT_EQ(ReadPdfInfo(pdf).pages, 1);
    const QList<QStringList> printed = ReadPdfPages(pdf);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(Simplified(printed[0]).constFirst(), QStringLiteral("Project : Boiler room Page 2"));
    const QStringList page = Simplified(printed[0]);
    EXPECT_TRUE(page.contains(QStringLiteral("Branch : Branch 11")));
    EXPECT_TRUE(page.contains(QStringLiteral("Branch : Branch 20")));
    EXPECT_FALSE(page.contains(QStringLiteral("Branch : Branch 10")));
    EXPECT_FALSE(page.contains(QStringLiteral("Branch : Branch 21")));
    // The range was set on the printer that platform::CurrentPrinter() returns, so it goes back to
    // all pages here and does not carry over to what runs later.
    platform::CurrentPrinter().setPrintRange(QPrinter::AllPages);
}

TEST_F(ProjectPrintCommandTest, AnEmptyProjectPrintsOnePortraitPageWhateverTheSetUpChose) {
    TMainF& window = StartIdle();
    // The set-up chooses landscape, yet one portrait page prints and the printer is left in
    // portrait.
    const QString pdf = UsePdfPrinter(QStringLiteral("empty.pdf"), true);
    dialogs.ExpectPrinterSetup(true);
    ExpectPreview(true);
    window.mPrint->trigger();

    EXPECT_EQ(TiskF->R_Out->Lines(), QStringList{QStringLiteral(" ")});
    const PdfInfo info = ReadPdfInfo(pdf);
    EXPECT_EQ(info.pages, 1);
    EXPECT_LT(info.width, info.height);
    EXPECT_EQ(platform::CurrentPrinter().pageLayout().orientation(), QPageLayout::Portrait);
}

TEST_F(ProjectPrintCommandTest, CancelInTheSetUpOrThePreviewPrintsNothing) {
    TMainF& window = StartIdle();
    FillProject(2);
    const QString pdf = UsePdfPrinter(QStringLiteral("cancelled.pdf"));

    // Cancel in the preview: the print-out stays in the memo.
    dialogs.ExpectPrinterSetup(true);
    ExpectPreview(false);
    window.mPrint->trigger();
    const QStringList printOut = TiskF->R_Out->Lines();
    // Three blank lines, three heading lines, then seven lines for each of the two branches.
    EXPECT_EQ(printOut.size(), 1 + 5 + 14);

    // Cancel in the set-up: the preview is not shown and the memo keeps the
    // earlier print-out.
    FillProject(5);
    // The set-up answers Cancel, so no preview is expected. Showing one would leave dialogs with a
    // call it did not expect.
    dialogs.ExpectPrinterSetup(false);
    window.mPrint->trigger();
    EXPECT_EQ(TiskF->R_Out->Lines(), printOut);

    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(ProjectPrintCommandTest, APrinterThatCannotBeginShowsTheTranslatedPrintErrorOnce) {
    TMainF& window = StartIdle();
    UseTranslation({QStringLiteral("Print error"), QStringLiteral("Print preview"),
                    QStringLiteral("Project"), QStringLiteral("Page")});
    FillProject(1);
    // A PDF file in a folder that does not exist cannot be opened.
    UsePdfPrinter(QStringLiteral("no such folder/out.pdf"));
    dialogs.ExpectPrinterSetup(true);
    QString caption;
    dialogs.ExpectShowModal(QStringLiteral("TiskF"), [&](QDialog& shown) {
        caption = shown.windowTitle();
        TiskF->Print->click();
    });
    dialogs.ExpectShowMessage();
    window.mPrint->trigger();

    EXPECT_EQ(caption, QStringLiteral("T-Print preview"));
    EXPECT_EQ(TiskF->R_Out->Lines().at(3).left(29),
              QStringLiteral("T-Project            : Boiler"));
    // Three dialog calls in order: the set-up, the preview and the one error message.
    ASSERT_EQ(dialogs.Calls().size(), 3u);
    // The message is the translated caption, a line break, and the system's text for ENOENT, the
    // error from the missing folder.
    EXPECT_EQ(dialogs.Calls().back().text,
              QStringLiteral("T-Print error\n") + QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_TRUE(dialogs.Failures().isEmpty());
}

} // namespace
