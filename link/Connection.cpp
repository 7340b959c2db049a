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
        status.SetStatus(DeviceErrorText(count));
    }
    device.Close(0);
    return completed;
}

} // namespace

QString DeviceErrorText(uint32_t count) {
    if (count == 0)
        return TranslateExclaim(QStringLiteral("Device is not connected"));
    if (count == 1)
        return TranslateExclaim(QStringLiteral("Device is not responding"));
    // Every operation talks to the first instrument only, and which one that
    // is cannot be told: the user must know that more are attached.
    return TranslateExclaim(QStringLiteral("Two or more devices are connected, only one may be"));
}

bool RunConnection(TFix64& device, StatusSink& status, const ConnectionWork& work) {
    // The window keeps painting while the connection blocks it, and input
    // made meanwhile is dropped instead of being replayed afterwards.
    const platform::BusyScope busy;
    const uint32_t count = SetUp(device);
    return RunWork(device, status, count, work);
}

bool RunSingleInstrumentConnection(TFix64& device, StatusSink& status, const ConnectionWork& work,
                                   uint32_t* counted) {
    const platform::BusyScope busy;
    const uint32_t count = SetUp(device);
    if (counted)
        *counted = count;
    if (count != 1) {
        if (count > 1)
            status.SetStatus(DeviceErrorText(count));
        device.Close(0);
        return false;
    }
    return RunWork(device, status, count, work);
}
