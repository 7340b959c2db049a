#pragma once
// The language dialog: one radio button per language beside its name, "Ok"
// and "Cancel". Its own texts are not translated.
#include <QMargins>
#include <QSize>

class QWidget;

// Shows the dialog modally. On Ok the checked language becomes
// CurrentLanguage and the result is true (also when none is checked, which
// leaves CurrentLanguage as it was); Cancel or the close box give false and
// change nothing. The dialog has no owner window; it is built from the language
// list each time and shows at most the first MaxDialogLanguages languages.
bool SelectLanguage();

constexpr int MaxDialogLanguages = 25;

// The dialog's outer size, the window manager's frame included, when it shows
// `shown` languages. Its controls are placed in its client area, which is this
// size less the frame.
constexpr QSize LanguageDialogSize(int shown) {
    return {200, 20 * shown + 90};
}

// The client area of a window whose outer size is `outer` with `frame` around
// it (never negative).
QSize ClientSizeFor(QSize outer, QMargins frame);

// The dialog's client area inside `frame`: its outer size less the frame, but
// never so small that it cuts off the Ok and Cancel buttons.
QSize LanguageDialogClientSize(int shown, QMargins frame);

// The frame assumed when no top-level window is shown yet: a 23-pixel title
// bar and 3-pixel borders, as a plain dialog frame has on common desktops.
constexpr QMargins DefaultWindowFrame{3, 26, 3, 3};

// The frame a top-level window can expect before it is shown (the window
// manager tells it only once the window is framed): that of the active
// window, else of another framed top-level window already shown other than
// `except`, else DefaultWindowFrame.
QMargins ExpectedWindowFrame(const QWidget* except = nullptr);
