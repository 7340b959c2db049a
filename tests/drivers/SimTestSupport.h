#pragma once
// Fixture and helpers for the simulated instrument, driven through the driver
// entry points exactly as the link drives them.
#include "drivers/mpusbapi.h"
#include "drivers/sim/k740sim.h"
#include "link/Fix64usb.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

using Frame = std::array<uint8_t, 64>;

// A request frame as the link builds it: any slave, CRC in byte 63.
inline Frame MakeRequest(uint8_t command, uint8_t length = 0, uint32_t address = 0,
                         const std::vector<uint8_t>& data = {}) {
    UsbFrame f{};
    f[0] = FrameStart;
    f[1] = MasterAddress;
    f[2] = AnySlave;
    f[3] = command;
    f[4] = length;
    for (int i = 0; i < 4; ++i)
        f[7 + i] = static_cast<uint8_t>(address >> (8 * i));
    // An empty vector's data() may be null, which memcpy must never get.
    if (!data.empty())
        std::memcpy(f.bytes + 11, data.data(), std::min<std::size_t>(data.size(), FramePayload));
    f[63] = TFix64::FrameCrc(f);
    Frame out;
    std::memcpy(out.data(), f.bytes, 64);
    return out;
}

// The link's own CRC of a frame.
inline uint8_t LinkCrc(const Frame& frame) {
    UsbFrame f;
    std::memcpy(f.bytes, frame.data(), 64);
    return TFix64::FrameCrc(f);
}

// The read and write pipe of one instrument instance.
struct SimPipes {
    void* in = MPUSB_INVALID_HANDLE;
    void* out = MPUSB_INVALID_HANDLE;

    explicit SimPipes(uint32_t instance = 0) {
        in = _MPUSBOpen(instance, DeviceSelector, DeviceEndpoint, MPUSB_DIR_READ, 0);
        out = _MPUSBOpen(instance, DeviceSelector, DeviceEndpoint, MPUSB_DIR_WRITE, 0);
    }
    ~SimPipes() { Close(); }
    SimPipes(const SimPipes&) = delete;
    SimPipes& operator=(const SimPipes&) = delete;

    bool IsOpen() const { return in != MPUSB_INVALID_HANDLE && out != MPUSB_INVALID_HANDLE; }

    void Close() {
        for (void** pipe : {&in, &out}) {
            if (*pipe != MPUSB_INVALID_HANDLE)
                _MPUSBClose(*pipe);
            *pipe = MPUSB_INVALID_HANDLE;
        }
    }

    bool Send(const Frame& request) {
        uint32_t written = 0;
        return _MPUSBWrite(out, request.data(), 64, &written, 250) != 0 && written == 64;
    }

    std::optional<Frame> Receive(uint32_t timeoutMs = 250) {
        Frame reply{};
        uint32_t count = 0;
        if (_MPUSBRead(in, reply.data(), 64, &count, timeoutMs) == 0)
            return std::nullopt;
        EXPECT_EQ(count, 64u);
        return reply;
    }

    std::optional<Frame> Exchange(const Frame& request) {
        if (!Send(request))
            return std::nullopt;
        return Receive();
    }

    // Reads length bytes of EEPROM (command 7) or data memory (0x15) in
    // chunks of at most 52 bytes.
    std::vector<uint8_t> ReadMemory(uint8_t command, uint32_t address, uint32_t length) {
        std::vector<uint8_t> bytes;
        while (bytes.size() < length) {
            const auto n = static_cast<uint8_t>(std::min<std::size_t>(52, length - bytes.size()));
            const auto reply = Exchange(MakeRequest(command, n, address));
            if (!reply)
                break;
            bytes.insert(bytes.end(), reply->begin() + 11, reply->begin() + 11 + n);
            address += n;
        }
        return bytes;
    }
};

// Every test starts from the demo instrument with no fault and one device,
// whatever the environment of the test run says.
class SimTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"K740SIM_FAULT", "K740SIM_DEVICES", "K740SIM_DIR"})
            unsetenv(name);
        k740sim_reset();
    }
    void TearDown() override {
        for (const char* name : {"K740SIM_FAULT", "K740SIM_DEVICES", "K740SIM_DIR"})
            unsetenv(name);
        k740sim_reset();
    }
};
