// The instrument driver over libusb-1.0: the MPUSB entry points for devices
// that match a "vid_xxxx&pid_xxxx" selector. Each pipe handle is one endpoint
// of one device; the read and write pipes of a device share one libusb device
// handle, claimed interface 0 and all, and the last close releases it.
//
// libusb is set up on first use and kept until the process ends. Every
// libusb failure becomes a 0 result or the invalid handle.
#include "drivers/mpusbapi.h"
#include "drivers/usb/UsbSelector.h"

#include <libusb.h>

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

namespace k740usb {
namespace {

constexpr uint32_t DriverVersion = 0x01000000;
// The one interface that is claimed and searched for endpoints.
constexpr int Interface = 0;

// One opened device, shared by its pipes.
struct Device {
    DeviceId id;
    // Index among the attached devices matching id at the time of opening, as passed to
    // _MPUSBOpen.
    uint32_t instance;
    libusb_device_handle* handle;
    // Number of Pipe objects pointing here; ReleaseDevice closes the handle when it drops to 0.
    int pipes;
};

// The void* handle given to callers is a Pipe pointer; it is used only after FindPipe finds it in
// pipes.
struct Pipe {
    Device* device;
    uint8_t endpoint;     // address, 0x80 set for IN
    uint8_t transferType; // LIBUSB_TRANSFER_TYPE_BULK or _INTERRUPT
};

// Guards context, devices and pipes; each extern "C" entry point except _MPUSBGetDLLVersion takes
// it, and the helpers assume it is held.
std::mutex lock;
libusb_context* context = nullptr;
std::vector<Device*> devices;
std::vector<Pipe*> pipes;

// A failed libusb_init leaves context null, so the next call tries again.
libusb_context* Context() {
    if (!context && libusb_init(&context) != LIBUSB_SUCCESS)
        context = nullptr;
    return context;
}

bool Matches(libusb_device* device, const DeviceId& id) {
    libusb_device_descriptor descriptor{};
    return libusb_get_device_descriptor(device, &descriptor) == LIBUSB_SUCCESS &&
           descriptor.idVendor == id.vendor && descriptor.idProduct == id.product;
}

// The attached devices, released when the object goes.
class DeviceList {
public:
    explicit DeviceList(libusb_context* usb) {
        const ssize_t n = libusb_get_device_list(usb, &list);
        count = n > 0 ? n : 0;
        // A negative count is a libusb error; list is nulled so the destructor frees nothing.
        if (n < 0)
            list = nullptr;
    }
    ~DeviceList() {
        if (list)
            libusb_free_device_list(list, 1);
    }
    DeviceList(const DeviceList&) = delete;
    DeviceList& operator=(const DeviceList&) = delete;

    // The n-th device (from 0) that matches, or null.
    libusb_device* Find(const DeviceId& id, uint32_t n) const {
        // n counts down only on matches: with n = 1 the first match turns it to 0 and is skipped,
        // the second returns.
        for (ssize_t i = 0; i < count; ++i)
            if (Matches(list[i], id) && n-- == 0)
                return list[i];
        return nullptr;
    }
    uint32_t Count(const DeviceId& id) const {
        uint32_t matching = 0;
        for (ssize_t i = 0; i < count; ++i)
            matching += Matches(list[i], id) ? 1 : 0;
        return matching;
    }

private:
    libusb_device** list = nullptr;
    ssize_t count = 0;
};

// The transfer type of an endpoint of interface 0, or -1 when the interface
// has no such endpoint.
int EndpointType(libusb_device* device, uint8_t address) {
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(device, &config) != LIBUSB_SUCCESS || !config)
        return -1;
    int type = -1;
    // An active configuration without interface 0 gives -1.
    if (config->bNumInterfaces > Interface) {
        const libusb_interface& interface = config->interface[Interface];
        // The search stops after the first alternate setting holding the address; within that
        // setting the last matching endpoint wins.
        for (int a = 0; a < interface.num_altsetting && type < 0; ++a) {
            const libusb_interface_descriptor& setting = interface.altsetting[a];
            for (int e = 0; e < setting.bNumEndpoints; ++e)
                if (setting.endpoint[e].bEndpointAddress == address)
                    type = setting.endpoint[e].bmAttributes & LIBUSB_TRANSFER_TYPE_MASK;
        }
    }
    libusb_free_config_descriptor(config);
    return type;
}

// Matching on id and instance lets the read and write pipes of one instrument share a single
// libusb handle.
Device* FindOpenDevice(const DeviceId& id, uint32_t instance) {
    for (Device* device : devices)
        if (device->id.vendor == id.vendor && device->id.product == id.product &&
            device->instance == instance)
            return device;
    return nullptr;
}

Device* OpenDevice(libusb_device* usbDevice, const DeviceId& id, uint32_t instance) {
    libusb_device_handle* handle = nullptr;
    if (libusb_open(usbDevice, &handle) != LIBUSB_SUCCESS || !handle)
        return nullptr;
    // Takes the interface from a kernel driver for as long as we hold it.
    libusb_set_auto_detach_kernel_driver(handle, 1);
    if (libusb_claim_interface(handle, Interface) != LIBUSB_SUCCESS) {
        libusb_close(handle);
        return nullptr;
    }
    // pipes starts at 0; Open increments it for the pipe it is about to make.
    auto* device = new (std::nothrow) Device{id, instance, handle, 0};
    if (!device) {
        // Undone in reverse order of the claim and open above.
        libusb_release_interface(handle, Interface);
        libusb_close(handle);
        return nullptr;
    }
    devices.push_back(device);
    return device;
}

void ReleaseDevice(Device* device) {
    // The count is decremented first, so a caller must have counted its pipe before calling this.
    if (--device->pipes > 0)
        return;
    libusb_release_interface(device->handle, Interface);
    libusb_close(device->handle);
    devices.erase(std::remove(devices.begin(), devices.end(), device), devices.end());
    delete device;
}

Pipe* FindPipe(void* handle) {
    // Only pointer values are compared and the handle is never dereferenced, so a closed or
    // unknown handle yields null.
    const auto it = std::find(pipes.begin(), pipes.end(), static_cast<Pipe*>(handle));
    return it == pipes.end() ? nullptr : *it;
}

// Every argument and the endpoint are checked before any device is opened, so a bad request never
// leaves a device open.
void* Open(uint32_t instance, const char* selector, const char* endpoint, uint32_t direction) {
    DeviceId id{};
    uint8_t number = 0;
    if (!ParseSelector(selector, id) || !ParseEndpoint(endpoint, number))
        return MPUSB_INVALID_HANDLE;
    if (direction != MPUSB_DIR_READ && direction != MPUSB_DIR_WRITE)
        return MPUSB_INVALID_HANDLE;
    libusb_context* usb = Context();
    if (!usb)
        return MPUSB_INVALID_HANDLE;
    // The list stays alive until Open returns, so usbDevice remains valid through OpenDevice
    // below.
    const DeviceList list(usb);
    libusb_device* usbDevice = list.Find(id, instance);
    if (!usbDevice)
        return MPUSB_INVALID_HANDLE;

    // For endpoint number 1, a read pipe gets address 0x81 and a write pipe 0x01.
    const auto address =
        static_cast<uint8_t>(direction == MPUSB_DIR_READ ? LIBUSB_ENDPOINT_IN | number : number);
    const int type = EndpointType(usbDevice, address);
    // Control, isochronous or absent endpoints give the invalid handle.
    if (type != LIBUSB_TRANSFER_TYPE_BULK && type != LIBUSB_TRANSFER_TYPE_INTERRUPT)
        return MPUSB_INVALID_HANDLE;

    Device* device = FindOpenDevice(id, instance);
    if (!device && !(device = OpenDevice(usbDevice, id, instance)))
        return MPUSB_INVALID_HANDLE;
    // Counting before the allocation lets ReleaseDevice on failure balance it and close a device
    // opened just above.
    ++device->pipes;
    auto* pipe = new (std::nothrow) Pipe{device, address, static_cast<uint8_t>(type)};
    if (!pipe) {
        ReleaseDevice(device);
        return MPUSB_INVALID_HANDLE;
    }
    // push_back can throw, and the exception must not leave the extern "C" entry point.
    try {
        pipes.push_back(pipe);
    } catch (...) {
        delete pipe;
        ReleaseDevice(device);
        return MPUSB_INVALID_HANDLE;
    }
    return pipe;
}

// One transfer on a pipe of the right direction. libusb reads a time-out of
// 0 as "wait for ever"; the driver's callers mean "do not wait", so 0 becomes
// the shortest wait libusb knows.
uint32_t Transfer(void* handle, bool in, bool forceInterrupt, unsigned char* data, uint32_t length,
                  uint32_t* transferred, uint32_t timeoutMs) {
    if (transferred)
        *transferred = 0;
    Pipe* pipe = FindPipe(handle);
    // libusb takes the length as int, so larger lengths are refused.
    if (!pipe || !data || length > 0x7FFFFFFFu)
        return 0;
    // A read on a write pipe, or a write on a read pipe, fails without any transfer.
    if (((pipe->endpoint & LIBUSB_ENDPOINT_IN) != 0) != in)
        return 0;
    const unsigned int timeout = timeoutMs == 0 ? 1 : timeoutMs;
    int done = 0;
    // _MPUSBReadInt forces an interrupt transfer even on a bulk endpoint.
    const bool interrupt = forceInterrupt || pipe->transferType == LIBUSB_TRANSFER_TYPE_INTERRUPT;
    const int result = interrupt
                           ? libusb_interrupt_transfer(pipe->device->handle, pipe->endpoint, data,
                                                       static_cast<int>(length), &done, timeout)
                           : libusb_bulk_transfer(pipe->device->handle, pipe->endpoint, data,
                                                  static_cast<int>(length), &done, timeout);
    // Set even when the transfer fails, so a time-out after part of the data still reports the
    // bytes moved.
    if (transferred)
        *transferred = done > 0 ? static_cast<uint32_t>(done) : 0;
    return result == LIBUSB_SUCCESS ? 1 : 0;
}

} // namespace
} // namespace k740usb

using namespace k740usb;

extern "C" {

uint32_t _MPUSBGetDLLVersion(void) {
    return DriverVersion;
}

// Counts every attached matching device, open or not; the selector is parsed before the lock is
// taken.
uint32_t _MPUSBGetDeviceCount(const char* selector) {
    DeviceId id{};
    if (!ParseSelector(selector, id))
        return 0;
    std::lock_guard<std::mutex> guard(lock);
    libusb_context* usb = Context();
    if (!usb)
        return 0;
    return DeviceList(usb).Count(id);
}

void* _MPUSBOpen(uint32_t instance, const char* selector, const char* endpoint, uint32_t direction,
                 uint32_t /*reserved*/) {
    std::lock_guard<std::mutex> guard(lock);
    return Open(instance, selector, endpoint, direction);
}

uint32_t _MPUSBRead(void* handle, void* data, uint32_t length, uint32_t* transferred,
                    uint32_t timeoutMs) {
    std::lock_guard<std::mutex> guard(lock);
    return Transfer(handle, true, false, static_cast<unsigned char*>(data), length, transferred,
                    timeoutMs);
}

uint32_t _MPUSBWrite(void* handle, const void* data, uint32_t length, uint32_t* transferred,
                     uint32_t timeoutMs) {
    std::lock_guard<std::mutex> guard(lock);
    // libusb takes a non-const buffer for both directions; an OUT transfer
    // only reads it.
    return Transfer(handle, false, false, static_cast<unsigned char*>(const_cast<void*>(data)),
                    length, transferred, timeoutMs);
}

uint32_t _MPUSBReadInt(void* handle, void* data, uint32_t length, uint32_t* transferred,
                       uint32_t timeoutMs) {
    std::lock_guard<std::mutex> guard(lock);
    return Transfer(handle, true, true, static_cast<unsigned char*>(data), length, transferred,
                    timeoutMs);
}

int _MPUSBClose(void* handle) {
    std::lock_guard<std::mutex> guard(lock);
    Pipe* pipe = FindPipe(handle);
    if (!pipe)
        return 0;
    // The pipe leaves the list before it is freed, so a second close of the same handle returns 0;
    // its device is read before the delete.
    pipes.erase(std::remove(pipes.begin(), pipes.end(), pipe), pipes.end());
    ReleaseDevice(pipe->device);
    delete pipe;
    return 1;
}

uint32_t _MPUSBSetConfiguration(void* handle, uint16_t configuration) {
    std::lock_guard<std::mutex> guard(lock);
    Pipe* pipe = FindPipe(handle);
    // The configuration is set on the handle shared by both pipes of the device, so it affects
    // both.
    return pipe && libusb_set_configuration(pipe->device->handle, configuration) == LIBUSB_SUCCESS
               ? 1
               : 0;
}

uint32_t _MPUSBGetStringDescriptor(void* handle, uint8_t index, uint16_t languageId, void* data,
                                   uint32_t length, uint32_t* transferred) {
    std::lock_guard<std::mutex> guard(lock);
    if (transferred)
        *transferred = 0;
    Pipe* pipe = FindPipe(handle);
    if (!pipe || !data || length == 0)
        return 0;
    // A string descriptor's length field is one byte, so at most 255 bytes are asked for, which
    // also keeps the int cast in range.
    const int n = libusb_get_string_descriptor(pipe->device->handle, index, languageId,
                                               static_cast<unsigned char*>(data),
                                               static_cast<int>(std::min<uint32_t>(length, 255)));
    if (n < 0)
        return 0;
    if (transferred)
        *transferred = static_cast<uint32_t>(n);
    return 1;
}

} // extern "C"
