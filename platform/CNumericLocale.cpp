#include "platform/CNumericLocale.h"

namespace platform {

CNumericLocale::CNumericLocale() {
    // A copy of what the thread uses now (the global locale unless the
    // thread set its own), with the numeric category replaced.
    const locale_t current = uselocale(static_cast<locale_t>(nullptr));
    const locale_t copy = duplocale(current);
    if (!copy)
        return;
    numeric = newlocale(LC_NUMERIC_MASK, "C", copy);
    if (!numeric) {
        freelocale(copy);
        return;
    }
    previous = uselocale(numeric);
}

CNumericLocale::~CNumericLocale() {
    if (!numeric)
        return;
    uselocale(previous);
    freelocale(numeric);
}

} // namespace platform
