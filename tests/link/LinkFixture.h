#pragma once
// The link against the simulated instrument, reached through the same dlopen
// path as the program (the simulator lies beside the test program under the
// driver's name).
#include "link/Fix64usb.h"
#include "tests/support/TestSupport.h"

#include "drivers/sim/k740sim.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// The requests the simulated instrument received since its last reset.
inline std::vector<UsbFrame> SimRequests() {
    std::vector<UsbFrame> frames(k740sim_request_count());
    for (uint32_t i = 0; i < frames.size(); ++i)
        k740sim_request(i, frames[i].bytes);
    return frames;
}

// The message of the Fix64Error that `call` raises, or "" when it raises none.
inline std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Fix64Error& error) {
        return error.what();
    }
    return {};
}

// A fresh simulated instrument (demo memory, one instrument, no fault) and a
// device object with an open connection to it, set up as every connection
// does. Pauses are recorded, not waited for.
class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        k740sim_reset();
        ASSERT_TRUE(device.LoadDriver());
        ASSERT_TRUE(device.Open(0));
        device.SetAnySlave();
        device.timeoutMs = FrameTimeoutMs;
    }
    void TearDown() override { device.Close(0); }

    static const std::vector<unsigned>& Pauses() { return RecordedPauses::pauses(); }

    RecordedPauses pauses;
    TFix64 device;
};
