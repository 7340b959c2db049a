#pragma once
// Reading the number texts of the records table back into numbers for the
// spreadsheet export.
#include <QString>
#include <QStringView>

// The number in `text`, with "." or "," as the decimal separator whatever the
// locale, in double precision: tried with the locale's separator, then with
// every "." read as ",", then with every separator read as ".". The form
// accepted is that of ParseNumber: blanks, an optional sign, digits, the
// separator and digits, an optional exponent, blanks; no thousands
// separators. ok is true after the first attempt that converts; when none
// does (an empty text, a word, a date, a time, "-----", a magnitude beyond
// double precision) ok is false and the result is 0.0.
double StrToFloatAnySep(const QString& text, bool& ok);

// The same with the locale's separator given: a caller that converts many
// texts asks the locale once (LocaleDecimalSeparator in data/ParseNumber.h).
double StrToFloatAnySep(QStringView text, const QString& localeSeparator, bool& ok);
