#pragma once
// Every window the program opens lies inside the screen it opens on: where
// the size and position a window asks for fit, they are kept; where they do
// not, the window is moved and, if need be, shrunk to fit. Positions and
// sizes here are of the frame (the window manager's title bar and borders
// included), as the user sees the window.
#include <QMargins>
#include <QRect>

class QWidget;

namespace platform {

// The frame assumed when no top-level window is shown yet: a 23-pixel title
// bar and 3-pixel borders, as a plain dialog frame has on common desktops.
constexpr QMargins DefaultWindowFrame{3, 26, 3, 3};

// The frame a top-level window can expect before it is shown (the window
// manager tells it only once the window is framed): that of the active
// window, else of another framed top-level window already shown other than
// `except`, else DefaultWindowFrame.
QMargins ExpectedWindowFrame(const QWidget* except = nullptr);

// `outer` moved, and where it is larger shrunk (never below `least`), so that
// it lies inside `area`; unchanged where it does. Where even `least` does not
// fit, the top left corner stays inside, so that the title bar and its
// window menu can be reached.
QRect FitInside(const QRect& outer, const QRect& area, const QSize& least = QSize());

// The part of the screen that `outer` mostly lies on (else the primary
// screen) that windows may take, without panels and docks.
QRect ScreenAreaFor(const QRect& outer);

// Moves and shrinks the top-level `window`, with `frame` around it, to lie
// inside its screen. Returns whether it changed anything.
bool FitInsideScreen(QWidget& window, QMargins frame);

// From now on every top-level window of the program is fitted inside its
// screen when it is shown, with the frame it can expect, and again once the
// window manager has framed it, should its real frame differ. Installed once
// for the whole application; later calls do nothing.
void KeepWindowsInsideScreens();

} // namespace platform
