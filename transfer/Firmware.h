#pragma once
// Keeping the program's copy of the valve database in step with the
// instrument: the instrument's firmware number, and the check that reads the
// valve database again when that number is not the one last seen. Also the
// presence test behind "Test USB".
#include <cstdint>
#include <functional>
#include <optional>

class StatusSink;
class TFix64;

// Reads the instrument's firmware number (one byte of EEPROM at address 2)
// over a connection of its own, with the progress text "Read firmware
// number..." left on `status`. Empty when the read fails; the status then
// shows the device error. 0 is a number like any other. A missing driver
// library throws Fix64Error.
std::optional<uint8_t> ReadFirmwareNumber(TFix64& device, StatusSink& status);

// The valve-database read a new firmware number starts: true only when the
// whole database was read and taken over.
using ValveRead = std::function<bool()>;

// Reads the firmware number and, when it is not `lastFirmware`, runs
// `readValves`. The new number is stored in `lastFirmware` only when that read
// succeeded, so that a failed or refused read is tried again next time. A
// failed firmware read starts no valve read and stores nothing; an instrument
// whose number is 0 is checked like any other.
//
// It does not reach the main window itself: a caller outside the shell (the
// records window's own read) is handed a function that calls this with the
// main window's status, its LastFirmware and its valve read.
void CheckFirmware(TFix64& device, StatusSink& status, int32_t& lastFirmware,
                   const ValveRead& readValves);

// The presence test: "Sending...", then "Device is connected to USB
// interface" or the device error.
void TestUsb(TFix64& device, StatusSink& status);
