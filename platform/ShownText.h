#pragma once
// Text from a file (a record's description, a translation) has no length
// limit of its own, but a title, a caption or a menu item shows one line of
// it at most, and laying out a text of a hundred thousand characters for one
// takes gigabytes. What reaches them is cut to what they can show; the full
// text stays where it is stored.
#include <QString>

namespace platform {

// More characters than a title, a caption or a menu item across the whole
// screen shows.
constexpr qsizetype ShownTextLength = 300;

// `text` cut to its first `length` characters, never between the two halves
// of a surrogate pair.
QString ShownText(const QString& text, qsizetype length = ShownTextLength);

} // namespace platform
