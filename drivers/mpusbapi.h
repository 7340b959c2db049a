#pragma once
// Entry points of the instrument driver library, libmpusbapi.so.
//
// The program loads the library at run time and looks these names up; two
// libraries provide them: drivers/usb (the real instrument over libusb) and
// drivers/sim (the simulated instrument). Handles are opaque pointers; a failed
// open returns MPUSB_INVALID_HANDLE. Results of read and write are non-zero on
// success.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define MPUSB_INVALID_HANDLE ((void*)(intptr_t)-1)
#define MPUSB_DIR_WRITE 0u
#define MPUSB_DIR_READ 1u

#define MPUSB_EXPORT __attribute__((visibility("default")))

// Version of the driver library, as 0xMMmmRRBB.
MPUSB_EXPORT uint32_t _MPUSBGetDLLVersion(void);
// Number of attached devices matching the selector, e.g. "vid_04d8&pid_000c".
MPUSB_EXPORT uint32_t _MPUSBGetDeviceCount(const char* selector);
// Opens one pipe of device `instance`: endpoint such as "\\MCHP_EP1",
// direction MPUSB_DIR_READ or MPUSB_DIR_WRITE.
MPUSB_EXPORT void* _MPUSBOpen(uint32_t instance, const char* selector, const char* endpoint,
                              uint32_t direction, uint32_t reserved);
MPUSB_EXPORT uint32_t _MPUSBRead(void* handle, void* data, uint32_t length, uint32_t* transferred,
                                 uint32_t timeoutMs);
MPUSB_EXPORT uint32_t _MPUSBWrite(void* handle, const void* data, uint32_t length,
                                  uint32_t* transferred, uint32_t timeoutMs);
// Interrupt read; the program looks it up but never calls it.
MPUSB_EXPORT uint32_t _MPUSBReadInt(void* handle, void* data, uint32_t length,
                                    uint32_t* transferred, uint32_t timeoutMs);
MPUSB_EXPORT int _MPUSBClose(void* handle);
// Looked up but never called.
MPUSB_EXPORT uint32_t _MPUSBSetConfiguration(void* handle, uint16_t configuration);
// Looked up but never called.
MPUSB_EXPORT uint32_t _MPUSBGetStringDescriptor(void* handle, uint8_t index, uint16_t languageId,
                                                void* data, uint32_t length,
                                                uint32_t* transferred);

#ifdef __cplusplus
}
#endif
