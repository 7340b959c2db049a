#pragma once
// Long work on the user-interface thread (instrument transfers, building a
// print-out) blocks the event loop. While a BusyScope is alive, KeepResponsive
// lets the windows repaint and show their status texts between steps of the
// work, and user input that arrives meanwhile (keys, mouse, the close box) is
// dropped rather than queued and replayed once the work has ended.
//
// A modal dialog shown in the middle of the work (an instrument list while
// its connection is open) needs the user's input: a BusyPause around it lets
// input through again for as long as it lives.

namespace platform {

class BusyScope {
public:
    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

class BusyPause {
public:
    BusyPause();
    ~BusyPause();
    BusyPause(const BusyPause&) = delete;
    BusyPause& operator=(const BusyPause&) = delete;
};

// True while a BusyScope is alive and no BusyPause is.
bool IsBusy();

// Runs pending paint, timer and window-system events, at most every few
// milliseconds so that a tight loop of short steps stays cheap. Does nothing
// outside a BusyScope or without an application object.
void KeepResponsive();

} // namespace platform
