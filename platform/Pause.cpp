/*
 * PauseMs calls whichever function is current, which is the thread sleep by default;
 * SetPauseFunction swaps it and returns the one it replaced.
 */
#include "platform/Pause.h"

#include <chrono>
#include <thread>

namespace platform {
namespace {

void RealPause(unsigned milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

PauseFunction currentPause = &RealPause;

} // namespace

void PauseMs(unsigned milliseconds) { currentPause(milliseconds); }

PauseFunction SetPauseFunction(PauseFunction function) {
    PauseFunction previous = currentPause;
    // Passing nullptr restores the sleep, so currentPause never holds null when PauseMs calls it.
    currentPause = function ? function : &RealPause;
    return previous;
}

} // namespace platform
