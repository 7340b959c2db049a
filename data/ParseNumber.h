#pragma once
// Tolerant text-to-number conversion for typed numbers and the numbers of the
// program's files.
#include <QString>
#include <QStringView>

#include <string>

// The decimal separator of the user's locale: that of QLocale(), the default
// locale, which is the system locale unless the program sets another with
// QLocale::setDefault (the tests do, to check other separators).
QString LocaleDecimalSeparator();

// A number text taken apart, for converting it to a floating-point type.
struct NumberText {
    bool negative = false;
    // Every digit is 0 (or there is no digit, as in ".").
    bool zero = false;
    // The decimal exponent of the first significant digit: 2 for "123.4".
    long long leading = 0;
    // The significant digits and the exponent of the last one, with the
    // sign: "-1234e-1" for "-0123.4". Empty when `zero`.
    std::string scientific;
};

// Takes `text` apart in the form below: blanks (U+0020 only), an optional
// sign, digits, optionally the separator and digits, optionally "E" or "e"
// with an optional sign and digits, blanks. The separator is `separator`, or
// with `anySeparator` either "." or ",". At least one digit or the separator
// must stand before the exponent; the digits after "E" may be missing. False
// when the text has another form.
bool ScanNumber(QStringView text, QStringView separator, bool anySeparator, NumberText& number);

// Converts `text` with `separator` as the decimal separator. Accepted: blanks
// (U+0020 only), an optional sign, digits, optionally the separator and
// digits, optionally "E" or "e" with an optional sign and digits, blanks. At
// least one digit or the separator must stand before the exponent; the digits
// after "E" may be missing. False for anything else, and for a magnitude above
// 3.4e38 (beyond single precision). The result is rounded to single
// precision.
bool ConvertNumber(QStringView text, QStringView separator, float& result);

// The number in `text`, with "." or "," as the decimal separator whatever the
// locale: tried with the locale's separator, then with every "." read as ",",
// then with every separator read as ".". 0.0 when none of the three converts,
// for an empty text and for a magnitude beyond single precision. The result
// has single precision: "0.1" gives 0.10000000149011612.
double ParseNumber(const QString& text);

// Whether `text` converts in one of ParseNumber's three attempts; the number
// goes to `value`.
bool IsNumber(const QString& text, double& value);

// A number of one of the program's files: what IsNumber reads, and the forms
// in which the files' writer puts a value that is no number of single
// precision, so that a value the instrument held as invalid stays invalid
// through a file: "nan" and "inf" (any case, with an optional sign and
// blanks), and a number beyond single precision, which keeps its double value
// (an infinity beyond double precision). False for any other text.
bool IsFileNumber(const QString& text, double& value);
