#include "link/Connection.h"

#include "lang/Lang.h"
#include "platform/Busy.h"

namespace {

uint32_t SetUp(TFix64& device) {
    device.LoadDriver();
    device.Open(0);
    const uint32_t count = device.DeviceCount();
    device.SetAnySlave();
    device.timeoutMs = FrameTimeoutMs;
    return count;
}

bool RunWork(TFix64& device, StatusSink& status, uint32_t count, const ConnectionWork& work) {
    bool completed = false;
    try {
        work(device, count);
        completed = true;
    } catch (...) {
        status.SetStatus(TranslateExclaim(count == 0 ? QStringLiteral("Device is not connected")
                                                     : QStringLiteral("Device is not responding")));
    }
    device.Close(0);
    return completed;
}

} // namespace

bool RunConnection(TFix64& device, StatusSink& status, const ConnectionWork& work) {
    // The window keeps painting while the connection blocks it, and input
    // made meanwhile is dropped instead of being replayed afterwards.
    const platform::BusyScope busy;
    const uint32_t count = SetUp(device);
    return RunWork(device, status, count, work);
}

bool RunSingleInstrumentConnection(TFix64& device, StatusSink& status, const ConnectionWork& work) {
    const platform::BusyScope busy;
    const uint32_t count = SetUp(device);
    if (count != 1) {
        device.Close(0);
        return false;
    }
    return RunWork(device, status, count, work);
}
