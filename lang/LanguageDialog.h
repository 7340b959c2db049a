#pragma once
// The language dialog: one radio button per language beside its name, "Ok"
// and "Cancel". Its own texts are not translated.
#include "platform/ScreenFit.h"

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

// The frame a window can expect before the window manager has framed it.
using platform::DefaultWindowFrame;
using platform::ExpectedWindowFrame;
