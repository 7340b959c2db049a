#pragma once
// Parsing of the driver's device selector and endpoint names.
#include <cstdint>

namespace k740usb {

struct DeviceId {
    uint16_t vendor;
    uint16_t product;
};

// "vid_04d8&pid_000c" (hex digits in either case) gives 0x04D8 / 0x000C.
// Anything else is refused.
bool ParseSelector(const char* selector, DeviceId& id);

// "\MCHP_EP1" gives endpoint number 1 (1 to 15). Anything else is refused.
bool ParseEndpoint(const char* endpoint, uint8_t& number);

} // namespace k740usb
