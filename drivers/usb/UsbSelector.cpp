/*
 * Parses a device selector such as "vid_04d8&pid_000c" into two 16-bit ids, and an endpoint name
 * "\MCHP_EP" plus a decimal number into 1 to 15. ParseSelector moves one cursor through two
 * ReadField calls, then requires the string to end there. Prefixes match in any case. A refused
 * selector may leave `id` partly written.
 */
#include "drivers/usb/UsbSelector.h"

#include <cstring>
#include <strings.h>

namespace k740usb {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // A '\0' also gives -1, so a short string stops the loop before reading past its end.
    return -1;
}

// Reads `prefix` (any case) followed by exactly four hex digits.
bool ReadField(const char*& text, const char* prefix, uint16_t& value) {
    const std::size_t n = std::strlen(prefix);
    if (strncasecmp(text, prefix, n) != 0)
        return false;
    text += n;
    value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0)
            return false;
        // "04d8" builds 0x0, 0x04, 0x04D, then 0x04D8.
        value = static_cast<uint16_t>(value << 4 | digit);
    }
    text += 4;
    return true;
}

} // namespace

bool ParseSelector(const char* selector, DeviceId& id) {
    if (!selector)
        return false;
    const char* at = selector;
    // The final test refuses trailing text, as in "vid_04d8&pid_000cX".
    return ReadField(at, "vid_", id.vendor) && ReadField(at, "&pid_", id.product) && *at == '\0';
}

bool ParseEndpoint(const char* endpoint, uint8_t& number) {
    if (!endpoint)
        return false;
    static const char Prefix[] = "\\MCHP_EP";
    const std::size_t n = sizeof Prefix - 1;
    if (strncasecmp(endpoint, Prefix, n) != 0)
        return false;
    const char* digits = endpoint + n;
    int value = 0;
    int count = 0;
    // At most three digits are read; "\MCHP_EP0015" stops at '5' and the check below refuses it.
    for (; digits[count] >= '0' && digits[count] <= '9' && count < 3; ++count)
        value = value * 10 + (digits[count] - '0');
    // "\MCHP_EP015" gives 15; "\MCHP_EP16" and "\MCHP_EP0" are refused.
    if (count == 0 || digits[count] != '\0' || value < 1 || value > 15)
        return false;
    number = static_cast<uint8_t>(value);
    return true;
}

} // namespace k740usb
