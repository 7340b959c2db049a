// The print preview window: its controls, captions and results, its place on
// the screen, and its memo.
#include "platform/QtDialogs.h"
#include "print/Print.h"
#include "tests/shell/ShellFixture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

namespace {

class PreviewTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        new TTiskF;
    }
    void TearDown() override {
        delete TiskF;
        ShellTest::TearDown();
    }
};

TEST_F(PreviewTest, ControlsAndCaptions) {
    TTiskF& window = *TiskF;
    EXPECT_EQ(window.objectName(), QStringLiteral("TiskF"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Print Preview"));
    EXPECT_EQ(window.size(), QSize(577, 633));
    for (const char* name : {"ToolBar1", "Cancel", "Print", "StatusBar1", "R_Out"})
        EXPECT_NE(window.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(window.Cancel->size(), QSize(120, 24));
    EXPECT_EQ(window.Print->size(), QSize(120, 24));
    EXPECT_TRUE(window.Print->isDefault());
    EXPECT_TRUE(window.R_Out->font().fixedPitch());

    // Each showing translates the window: the caption becomes the
    // translation of "Print preview", with a lower-case p.
    dialogs.ExpectShowModal(QStringLiteral("TiskF"), [](QDialog& shown) {
        EXPECT_EQ(shown.windowTitle(), QStringLiteral("Print preview"));
        static_cast<TTiskF&>(shown).Print->click();
    });
    EXPECT_EQ(platform::CurrentDialogs().ShowModal(window), QDialog::Accepted);
    dialogs.ExpectShowModal(QStringLiteral("TiskF"),
                            [](QDialog& shown) { static_cast<TTiskF&>(shown).Cancel->click(); });
    EXPECT_EQ(platform::CurrentDialogs().ShowModal(window), QDialog::Rejected);
    dialogs.ExpectShowModal(QStringLiteral("TiskF"), nullptr); // the close box
    EXPECT_EQ(platform::CurrentDialogs().ShowModal(window), QDialog::Rejected);
    EXPECT_EQ(window.Cancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(window.Print->text(), QStringLiteral("Print"));
}

TEST(PreviewPlaceTest, CentredWithHalvingsTruncatedTowardZero) {
    struct Case {
        QSize screen, window;
        QPoint expected;
    };
    for (const Case& c :
         {Case{{1024, 768}, {577, 633}, {223, 67}}, Case{{1025, 769}, {577, 634}, {224, 67}},
          Case{{800, 600}, {803, 600}, {-1, 0}}, Case{{800, 600}, {805, 607}, {-2, -3}}})
        EXPECT_EQ(CentredPosition(c.screen, c.window), c.expected);
}

// The frame of a real window manager is known only once it has framed the
// shown window. The test preview_under_window_manager runs this case on an X
// display of its own with openbox.
TEST_F(PreviewTest, UnderAWindowManagerTheFramedWindowIsCentred) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "needs an X display with a window manager";
    bool checked = false;
    dialogs.ExpectShowModal(QStringLiteral("TiskF"), [&](QDialog& window) {
        ASSERT_TRUE(WaitUntil([&] { return Framed(window); })) << "no window manager";
        SettleWindows();
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect outer = window.frameGeometry();
        EXPECT_EQ(window.size(), QSize(577, 633));
        EXPECT_EQ(outer.size(), window.size().grownBy(window.windowHandle()->frameMargins()));
        EXPECT_EQ(outer.topLeft(), screen.topLeft() + CentredPosition(screen.size(), outer.size()));
        checked = true;
        static_cast<TTiskF&>(window).Cancel->click();
    });
    EXPECT_EQ(platform::CurrentDialogs().ShowModal(*TiskF), QDialog::Rejected);
    EXPECT_TRUE(checked);
}

TEST_F(PreviewTest, MemoShowsItsLinesWithTheCaretWhereAddingLeftIt) {
    LineMemo& memo = *TiskF->R_Out;
    memo.resize(400, 300);
    QStringList& lines = memo.EditLines();
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("line %1").arg(i);
    lines << QString(300, u'x');
    memo.Refresh();
    // The caret is on the last line, and the view shows it; a line wider
    // than the view is not wrapped but scrolled to.
    EXPECT_EQ(memo.CaretLine(), 200);
    EXPECT_EQ(memo.verticalScrollBar()->value() + memo.verticalScrollBar()->pageStep(), 201);
    EXPECT_GT(memo.horizontalScrollBar()->maximum(), 0);

    memo.MoveCaretToStart();
    EXPECT_EQ(memo.CaretLine(), 0);
    EXPECT_EQ(memo.verticalScrollBar()->value(), 0);

    // Cleared and refilled while hidden, it takes the new lines when shown.
    memo.Clear();
    memo.EditLines() << QStringLiteral("new");
    memo.MoveCaretToStart();
    EXPECT_EQ(memo.verticalScrollBar()->value(), 0);
    TiskF->show();
    EXPECT_EQ(memo.Lines(), QStringList{QStringLiteral("new")});
    EXPECT_EQ(memo.CaretLine(), 0);
    EXPECT_EQ(memo.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(memo.horizontalScrollBar()->maximum(), 0);
    TiskF->hide();
}

// Every printer set-up starts at all pages: a page range chosen for one
// print is not carried over to the next.
TEST(PrinterSetupTest, EachSetUpStartsAtAllPages) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 2);
    bool shown = false;
    QAbstractPrintDialog::PrintRange range = QAbstractPrintDialog::PageRange;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        shown = true;
        range = dialog->printRange();
        dialog->reject();
    });
    platform::QtDialogs dialogs;
    EXPECT_FALSE(dialogs.PrinterSetup(nullptr, printer));
    EXPECT_TRUE(shown);
    EXPECT_EQ(range, QAbstractPrintDialog::AllPages);
    EXPECT_EQ(printer.printRange(), QPrinter::AllPages);
}

} // namespace
