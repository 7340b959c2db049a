/*
 * Cuts a string to a length limit without splitting a surrogate pair.
 */
#include "platform/ShownText.h"

#include <algorithm>

namespace platform {

QString ShownText(const QString& text, qsizetype length) {
    if (text.size() <= length)
        return text;
    qsizetype end = std::max<qsizetype>(0, length);
    // For length 5 with a pair at indexes 4 and 5, end drops to 4.
    if (end > 0 && text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate())
        --end;
    return text.left(end);
}

} // namespace platform
