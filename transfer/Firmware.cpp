/*
 * Reads the instrument's firmware number and tests its presence, each over a connection of its own
 * run by RunConnection. CheckFirmware compares the number with the last one seen and runs the
 * valve read when they differ.
 */
#include "transfer/Firmware.h"

#include "data/MemoryMap.h"
#include "lang/Lang.h"
#include "link/Connection.h"
#include "link/Fix64usb.h"
#include "link/StatusSink.h"

std::optional<uint8_t> ReadFirmwareNumber(TFix64& device, StatusSink& status) {
    std::optional<uint8_t> number;
    RunConnection(device, status, [&](TFix64& connected, uint32_t) {
        status.SetStatus(QString());
        status.SetStatus(TranslateEllipsis(QStringLiteral("Read firmware number")));
        uint8_t byte = 0;
        connected.ReadEepromBlock(DeviceMemoryMap::FirmwareNumber, &byte, 1);
        // Reached only after the one-byte read returned, so a failed exchange leaves `number`
        // empty.
        number = byte;
    });
    return number;
}

void CheckFirmware(TFix64& device, StatusSink& status, int32_t& lastFirmware,
                   const ValveRead& readValves) {
    const std::optional<uint8_t> number = ReadFirmwareNumber(device, status);
    // A failed read says nothing about the instrument, so it neither starts a
    // valve read nor replaces the number.
    if (!number || *number == lastFirmware)
        return;
    // An empty `readValves` counts as a failed read, so `lastFirmware` keeps its value. A
    // `lastFirmware` outside 0..255, such as -1, never equals a byte, so the read always runs
    // then.
    if (readValves && readValves())
        lastFirmware = *number;
}

void TestUsb(TFix64& device, StatusSink& status) {
    RunConnection(device, status, [&](TFix64& connected, uint32_t) {
        status.SetStatus(QString());
        status.SetStatus(TranslateEllipsis(QStringLiteral("Sending")));
        connected.Ping();
        // Shown only when the ping returned without a failed exchange.
        status.SetStatus(Translate(QStringLiteral("Device is connected to USB interface")));
    });
}
