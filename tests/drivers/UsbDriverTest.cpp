// The real driver library, loaded the way the program loads a driver: it
// builds, exports the entry points and finds no instrument on this machine.
#include "drivers/mpusbapi.h"

#include <gtest/gtest.h>
#include <libusb.h>

#include <dlfcn.h>

namespace {

class UsbDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        library = dlopen(K740_USB_DRIVER_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
    }
    // The library stays loaded, as the program never frees its driver.

    template <typename Fn> Fn Entry(const char* name) {
        return reinterpret_cast<Fn>(dlsym(library, name));
    }

    static bool UsbAvailable() {
        libusb_context* context = nullptr;
        if (libusb_init(&context) != LIBUSB_SUCCESS)
            return false;
        libusb_exit(context);
        return true;
    }

    // Whether an instrument (04d8:000c) is plugged in, asked of libusb itself
    // rather than of the driver under test.
    static bool InstrumentPresent() {
        libusb_context* context = nullptr;
        if (libusb_init(&context) != LIBUSB_SUCCESS)
            return false;
        libusb_device** devices = nullptr;
        const ssize_t n = libusb_get_device_list(context, &devices);
        bool found = false;
        for (ssize_t i = 0; i < n; ++i) {
            libusb_device_descriptor descriptor{};
            if (libusb_get_device_descriptor(devices[i], &descriptor) == LIBUSB_SUCCESS &&
                descriptor.idVendor == 0x04D8 && descriptor.idProduct == 0x000C)
                found = true;
        }
        if (n >= 0)
            libusb_free_device_list(devices, 1);
        libusb_exit(context);
        return found;
    }

    void* library = nullptr;
};

TEST_F(UsbDriverTest, ExportsEveryEntryPoint) {
    for (const char* name : {"_MPUSBGetDLLVersion", "_MPUSBGetDeviceCount", "_MPUSBOpen",
                             "_MPUSBRead", "_MPUSBReadInt", "_MPUSBWrite", "_MPUSBClose",
                             "_MPUSBSetConfiguration", "_MPUSBGetStringDescriptor"})
        EXPECT_NE(dlsym(library, name), nullptr) << name;
    // It is the real driver, not the simulator that this test program links.
    EXPECT_EQ(dlsym(library, "k740sim_reset"), nullptr);
}

TEST_F(UsbDriverTest, FindsNoInstrumentAndOpensNothing) {
    const auto count = Entry<uint32_t (*)(const char*)>("_MPUSBGetDeviceCount");
    const auto open =
        Entry<void* (*)(uint32_t, const char*, const char*, uint32_t, uint32_t)>("_MPUSBOpen");
    const auto read =
        Entry<uint32_t (*)(void*, void*, uint32_t, uint32_t*, uint32_t)>("_MPUSBRead");
    const auto close = Entry<int (*)(void*)>("_MPUSBClose");
    ASSERT_TRUE(count && open && read && close);

    // Selectors it cannot parse never count anything, USB or not.
    for (const char* selector : {"", "vid_04d8", "vid_04d8&pid_000", "vid_04d8&pid_000cx",
                                 "pid_000c&vid_04d8", "vid_g4d8&pid_000c"})
        EXPECT_EQ(count(selector), 0u) << selector;
    EXPECT_EQ(count(nullptr), 0u);

    if (!UsbAvailable())
        GTEST_SKIP() << "libusb cannot start here";
    if (InstrumentPresent())
        GTEST_SKIP() << "an instrument is plugged in";
    EXPECT_EQ(count("vid_04d8&pid_000c"), 0u);
    EXPECT_EQ(count("VID_04D8&PID_000C"), 0u);
    void* pipe = open(0, "vid_04d8&pid_000c", "\\MCHP_EP1", MPUSB_DIR_READ, 0);
    EXPECT_EQ(pipe, MPUSB_INVALID_HANDLE);
    uint8_t frame[64];
    uint32_t got = 7;
    EXPECT_EQ(read(MPUSB_INVALID_HANDLE, frame, 64, &got, 10), 0u);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(close(MPUSB_INVALID_HANDLE), 0);
}

} // namespace
