#pragma once
// Texts in test failures as text (the window tests get this from their
// fixture).
#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
