#pragma once
// Small helpers every window uses while it builds its controls.
#include <QFont>
#include <QLineEdit>
#include <QString>
#include <QValidator>

namespace platform {

// Gives the widget its name (tests find controls by it) and returns it.
template <typename Widget> Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A font of `family` sized in pixels, as the window layouts give sizes.
inline QFont PixelFont(const QString& family, int pixels, bool bold) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Refuses a text that holds half of a character beyond U+FFFF. An edit with
// a length limit cuts what is typed or pasted at its last place, which may
// fall inside such a character: that character is not taken.
class WholeCharacters : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& text, int&) const override {
        return text.isValidUtf16() ? Acceptable : Invalid;
    }
};

// An edit that takes at most `places` UTF-16 units, whole characters only:
// what does not fit is never taken, so the user sees the text as it will be
// kept.
inline void LimitTextEdit(QLineEdit* edit, int places) {
    edit->setMaxLength(places);
    edit->setValidator(new WholeCharacters(edit));
}

} // namespace platform
