#pragma once
// Libraries written in C format and read numbers with the C library's
// functions (printf, strtod), which follow the process's numeric locale: under
// a locale with a decimal comma they write "0,12" where a file format wants
// "0.12". While a CNumericLocale lives, the calling thread formats and reads
// numbers in the "C" locale; every other category, the other threads and
// the numbers the program shows (which follow QLocale) stay as they were.
#include <locale.h>

namespace platform {

class CNumericLocale {
public:
    CNumericLocale();
    ~CNumericLocale();
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t numeric = nullptr; // the thread's locale with "C" numbers
    locale_t previous = nullptr;
};

} // namespace platform
