#pragma once
// Blocking pauses of the calling thread. Every pause of the program goes
// through PauseMs so that tests can replace it and check the pauses without
// waiting for them.

namespace platform {

using PauseFunction = void (*)(unsigned milliseconds);

void PauseMs(unsigned milliseconds);

// Replaces the pause function; nullptr restores the real one. Returns the
// previous function.
PauseFunction SetPauseFunction(PauseFunction function);

} // namespace platform
