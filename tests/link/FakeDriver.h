#pragma once
// A stand-in driver for replies and pipe results the simulated instrument
// never produces. Its entry points are plain functions over static state,
// installed straight into a TFix64's entry-point fields.
#include "link/Fix64usb.h"

#include <cstring>
#include <functional>
#include <vector>

struct FakeDriver {
    // Builds the reply to a request; false means no reply within the time-out.
    using Answer = std::function<bool(const UsbFrame& request, UsbFrame& reply)>;

    static inline std::vector<UsbFrame> written;
    static inline Answer answer;
    // Handles handed out by the pipe opens, in order; then the invalid handle.
    static inline std::vector<void*> openResults;
    static inline std::size_t opensDone = 0;
    static inline std::vector<void*> closed;
    static inline int reads = 0;

    static void* Handle(uintptr_t id) { return reinterpret_cast<void*>(id); }
    static void* Invalid() { return reinterpret_cast<void*>(static_cast<intptr_t>(-1)); }

    // Clears the recorded calls and installs the fake entry points.
    static void Install(TFix64& device) {
        written.clear();
        answer = nullptr;
        openResults.clear();
        opensDone = 0;
        closed.clear();
        reads = 0;
        device.getDeviceCount = &DeviceCount;
        device.open = &Open;
        device.read = &Read;
        device.write = &Write;
        device.close = &Close;
    }

    // A reply that passes every check: the request echoed with its CRC.
    static bool Echo(const UsbFrame& request, UsbFrame& reply) {
        reply = request;
        return true;
    }

    static uint32_t DeviceCount(const char*) { return 1; }

    static void* Open(uint32_t, const char*, const char*, uint32_t, uint32_t) {
        return opensDone < openResults.size() ? openResults[opensDone++] : Invalid();
    }

    static uint32_t Write(void*, const void* data, uint32_t length, uint32_t* count, uint32_t) {
        UsbFrame frame;
        std::memcpy(frame.bytes, data, sizeof frame.bytes);
        written.push_back(frame);
        *count = length;
        return 1;
    }

    static uint32_t Read(void*, void* data, uint32_t length, uint32_t* count, uint32_t) {
        ++reads;
        UsbFrame reply{};
        if (!answer || written.empty() || !answer(written.back(), reply))
            return 0;
        std::memcpy(data, reply.bytes, sizeof reply.bytes);
        *count = length;
        return 1;
    }

    static int Close(void* handle) {
        closed.push_back(handle);
        return 1;
    }
};
