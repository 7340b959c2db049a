#include "transfer/Firmware.h"

#include "data/MemoryMap.h"
#include "lang/Lang.h"
#include "link/Connection.h"
#include "link/Fix64usb.h"
#include "link/StatusSink.h"

uint8_t ReadFirmwareNumber(TFix64& device, StatusSink& status) {
    uint8_t number = 0;
    RunConnection(device, status, [&](TFix64& connected, uint32_t) {
        status.SetStatus(QString());
        status.SetStatus(TranslateEllipsis(QStringLiteral("Read firmware number")));
        uint8_t byte = 0;
        connected.ReadEepromBlock(DeviceMemoryMap::FirmwareNumber, &byte, 1);
        number = byte;
    });
    return number;
}

void CheckFirmware(TFix64& device, StatusSink& status, int32_t& lastFirmware,
                   const ValveRead& readValves) {
    const uint8_t number = ReadFirmwareNumber(device, status);
    // 0 is also what a failed read gives: it says nothing about the
    // instrument, so it neither starts a read nor replaces the number.
    if (number == 0 || number == lastFirmware)
        return;
    if (readValves && readValves())
        lastFirmware = number;
}

void TestUsb(TFix64& device, StatusSink& status) {
    RunConnection(device, status, [&](TFix64& connected, uint32_t) {
        status.SetStatus(QString());
        status.SetStatus(TranslateEllipsis(QStringLiteral("Sending")));
        connected.Ping();
        status.SetStatus(Translate(QStringLiteral("Device is connected to USB interface")));
    });
}
