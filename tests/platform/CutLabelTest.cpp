// A label's text cut at its end to the label's place, and never widening
// its window.
#include "platform/CutLabel.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QStatusBar>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// U+2026, the horizontal ellipsis, marks where a shown text was cut.
const QChar Mark(0x2026);

// Each case uses a fresh window and a label 190 pixels wide. text() keeps the whole text,
// ShownText() gives what is drawn, and the tooltip carries the whole text only when it is cut.
TEST(CutLabelTest, ALongTextIsCutAtItsEndWithTheFullTextInTheTooltip) {
    // A surrogate pair. The repeated clefs check that a cut never splits one, which the
    // high-surrogate test before the mark verifies.
    const QString clef = QString::fromUcs4(U"\U0001D11E"); // two UTF-16 units
    const struct {
        const char* name;
        QString text;
        Qt::Alignment alignment;
        bool cut;
    } cases[] = {
        {"fits", QStringLiteral("Initial pressure"), Qt::AlignRight, false},
        {"right-aligned", QStringLiteral("Anfangsdruck (Differenzdruck vor Einregulierung) [kPa]"),
         Qt::AlignRight, true},
        {"left-aligned", QStringLiteral("Anfangsdruck (Differenzdruck vor Einregulierung) [kPa]"),
         Qt::AlignLeft, true},
        {"characters of two units", QString(40, u'a') + clef.repeated(60), Qt::AlignLeft, true},
        {"second line", QStringLiteral("Short\nsecond line"), Qt::AlignLeft, true},
    };
    for (const auto& c : cases) {
        QWidget window;
        platform::CutLabel label(&window);
        label.setAlignment(c.alignment | Qt::AlignVCenter);
        label.setGeometry(8, 8, 190, 24);
        label.setText(c.text);
        window.show();
        QApplication::processEvents();

        EXPECT_EQ(label.text(), c.text) << c.name; // kept whole
        EXPECT_EQ(label.IsCut(), c.cut) << c.name;
        const QString shown = label.ShownText();
        EXPECT_EQ(label.toolTip(), c.cut ? c.text : QString()) << c.name;
        if (!c.cut) {
            EXPECT_EQ(shown, c.text) << c.name;
            continue;
        }
        // Its start, then the mark: never its end alone.
        ASSERT_TRUE(shown.endsWith(Mark)) << c.name;
        // What is shown must be a non-empty start of the text followed by the mark, and its drawn
        // width must fit within the label.
        EXPECT_TRUE(c.text.startsWith(shown.chopped(1))) << c.name;
        EXPECT_FALSE(shown.chopped(1).isEmpty()) << c.name;
        EXPECT_FALSE(shown.at(shown.size() - 2).isHighSurrogate()) << c.name;
        EXPECT_LE(QFontMetrics(label.font()).horizontalAdvance(shown), label.width()) << c.name;
    }
}

// At 40 pixels the text is cut and the tooltip holds it. Widening the label to the text's width
// plus 10 removes the cut and empties the tooltip, so both follow the label's size.
TEST(CutLabelTest, TheTooltipFollowsTheLabelsWidth) {
    QWidget window;
    platform::CutLabel label(QStringLiteral("Concentration of the glycol [%]"), &window);
    label.setGeometry(0, 0, 40, 20);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(label.toolTip(), label.text());
    label.resize(QFontMetrics(label.font()).horizontalAdvance(label.text()) + 10, 20);
    QApplication::processEvents();
    EXPECT_FALSE(label.IsCut());
    EXPECT_TRUE(label.toolTip().isEmpty());
}

// A status text of thousands of characters leaves the window as it was.
TEST(CutLabelTest, AStatusTextNeverWidensItsWindow) {
    QWidget window;
    auto* column = new QHBoxLayout(&window);
    auto* bar = new QStatusBar(&window);
    column->addWidget(bar);
    QLabel* status = platform::AddStatusText(bar, "StatusLabel");
    window.resize(400, 60);
    window.show();
    platform::ShowStatusText(status, QStringLiteral("Done"));
    QApplication::processEvents();
    // Running the pending layout now makes the size and minimum size reflect the short text before
    // they are saved for comparison.
    window.layout()->activate();
    const QSize size = window.size();
    const QSize least = window.minimumSize();

    // 170 copies of an 18-character phrase make 3060 characters, far wider than the 400-pixel
    // window.
    const QString text = QStringLiteral("Name cannot hold: ").repeated(170);
    platform::ShowStatusText(status, text);
    QApplication::processEvents();
    window.layout()->activate();
    // The label still reports the whole text and its name, and the full text is in the tooltip,
    // while the window's size and minimum size stay as they were.
    EXPECT_EQ(status->text(), text);
    EXPECT_EQ(status->objectName(), QStringLiteral("StatusLabel"));
    EXPECT_EQ(window.size(), size);
    EXPECT_EQ(window.minimumSize(), least);
    EXPECT_EQ(status->toolTip(), text);
}

} // namespace
