#pragma once
// Small helpers every window uses while it builds its controls.
#include <QFont>
#include <QString>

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

} // namespace platform
