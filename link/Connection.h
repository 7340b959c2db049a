#pragma once
// The pattern every instrument operation wraps around its work: load the
// driver, open the pipes of device 0, count the instruments, address any slave
// with the 250 ms frame time-out, do the work inside a handler that turns any
// failure into a status text, and close the pipes exactly once. Meanwhile the
// windows keep painting between frames and user input is dropped
// (platform/Busy.h).
#include "link/Fix64usb.h"
#include "link/StatusSink.h"

#include <functional>

// The work of one connection; it may throw. `count` is the number of
// instruments counted when the connection was set up.
using ConnectionWork = std::function<void(TFix64& device, uint32_t count)>;

// The status text of a connection whose work failed, by the number of
// instruments counted when it was set up: "Device is not connected!" for
// none, "Device is not responding!" for one, and for more the text that tells
// that only one may be attached (translated).
QString DeviceErrorText(uint32_t count);

// Runs `work` on one connection. A missing driver library throws Fix64Error
// before any work and without a close. Any failure inside `work` is caught and
// becomes the status text DeviceErrorText, and nothing is retried.
// Returns true when the work ended normally.
bool RunConnection(TFix64& device, StatusSink& status, const ConnectionWork& work);

// The variant of the valve-database read: unless exactly one instrument is
// counted, the connection is closed again without work (and the result is
// false). With none it shows nothing; with more than one it shows
// DeviceErrorText, since the user would otherwise never learn why nothing was
// read. `counted`, when given, receives the count.
bool RunSingleInstrumentConnection(TFix64& device, StatusSink& status, const ConnectionWork& work,
                                   uint32_t* counted = nullptr);
