// Windows kept inside the screen they open on.
#include "platform/ScreenFit.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <ostream>

// Google Test finds a PrintTo overload by argument-dependent lookup, so it must sit in the
// namespace QRect belongs to. These macros open Qt's namespace when Qt is built inside one, and a
// failure then prints a rectangle as "x,y wxh".
QT_BEGIN_NAMESPACE
inline void PrintTo(const QRect& rect, std::ostream* out) {
    *out << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
}
QT_END_NAMESPACE

namespace {

TEST(ScreenFitTest, AWindowIsMovedAndShrunkOnlyWhereItDoesNotFit) {
    const QRect screen(0, 0, 1024, 768);
    const struct {
        const char* name;
        QRect outer;
        // The smallest size the fit may shrink the window to; an empty size puts no floor under
        // the shrink.
        QSize least;
        QRect fitted;
    } cases[] = {
        {"fits", {100, 81, 852, 613}, {}, {100, 81, 852, 613}},
        {"fills the screen exactly", {0, 0, 1024, 768}, {}, {0, 0, 1024, 768}},
        {"past the right edge", {189, 81, 852, 613}, {}, {172, 81, 852, 613}},
        {"far past the right edge", {500, 81, 852, 613}, {}, {172, 81, 852, 613}},
        {"past the bottom", {10, 300, 600, 633}, {}, {10, 135, 600, 633}},
        {"above and left of the screen", {-40, -30, 600, 400}, {}, {0, 0, 600, 400}},
        {"wider than the screen", {192, 107, 1300, 600}, {}, {0, 107, 1024, 600}},
        {"taller than the screen", {100, -20, 583, 900}, {}, {100, 0, 583, 768}},
        {"its least size does not fit", {192, 107, 1300, 900}, {1100, 800}, {0, 0, 1100, 800}},
    };
    // Traced against the 1024x768 screen: 189 + 852 reaches 1041, so that window slides left to
    // 1024 - 852 = 172; 300 + 633 reaches 933, so that one rises to 768 - 633 = 135; a 1300-wide
    // window is cut to 1024 at x 0; a least size of 1100x800 beats the screen and wins, pinned at
    // 0,0.
    for (const auto& c : cases)
        EXPECT_EQ(platform::FitInside(c.outer, screen, c.least), c.fitted) << c.name;
    // A screen beside another: its own area counts.
    EXPECT_EQ(platform::FitInside({1900, 50, 300, 200}, {1024, 0, 1280, 1024}),
              QRect(1900, 50, 300, 200));
    EXPECT_EQ(platform::FitInside({2200, 50, 300, 200}, {1024, 0, 1280, 1024}),
              QRect(2004, 50, 300, 200));
}

// Every window shown is put inside its screen, also one that placed itself
// past its edge, and only then.
TEST(ScreenFitTest, EveryWindowShownLiesInsideItsScreen) {
    platform::KeepWindowsInsideScreens();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (const QRect asked :
         {QRect(100, 120, 300, 200), QRect(area.right() - 100, area.bottom() - 50, 300, 200),
          QRect(area.left() - 60, 40, area.width() + 400, 200)}) {
        QDialog window;
        window.setGeometry(asked);
        window.show();
        // Showing the window and any refit happen through events, so the geometry is read only
        // after they are processed.
        QApplication::processEvents();
        const QRect outer = window.frameGeometry();
        EXPECT_TRUE(area.contains(outer))
            << outer.x() << "," << outer.y() << " " << outer.width() << "x" << outer.height();
        // The asked rectangle is the client area; only when it, grown by the frame, fits must the
        // window stay exactly where it was put.
        if (area.contains(asked.marginsAdded(window.windowHandle()->frameMargins()))) {
            EXPECT_EQ(window.geometry(), asked);
        }
    }
}

// A box that sizes and centres itself as it is shown stays where it put
// itself when that lies inside the screen.
TEST(ScreenFitTest, ABoxThatCentresItselfStaysCentred) {
    platform::KeepWindowsInsideScreens();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Reading Valves from device"),
                    QStringLiteral("Connect device and press Ok"), QMessageBox::Ok);
    box.show();
    QApplication::processEvents();
    const QPoint off = box.frameGeometry().center() - area.center();
    EXPECT_LE(off.manhattanLength(), 40) << off.x() << "," << off.y();
}

} // namespace
