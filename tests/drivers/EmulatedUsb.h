#pragma once
// K740 instruments on an emulated USB bus (umockdev): each is a device node
// with the instrument's descriptors whose bulk endpoint 1 frames are answered
// by the simulated instrument's own frame handler, so the real driver reaches
// it through libusb's ordinary usbfs path. The test program must run under
// umockdev-wrapper (LD_PRELOAD=libumockdev-preload.so).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

using UsbRequest = std::array<uint8_t, 64>;

struct EmulatedInstrument;

class EmulatedBus {
public:
    // The bus of this process, created on first use. libusb, and with it the
    // driver, keeps its view of the bus for the whole process, so there is
    // only one. Null when the emulation cannot run here; `whyNot` says why.
    static EmulatedBus* Get(std::string& whyNot);
    // Pulls every instrument and removes the test bed's folder; for the end
    // of the program.
    static void Shutdown();

    enum class Endpoints { Bulk, Interrupt };

    // Plugs in an instrument with the given product id (vendor 04d8) whose
    // endpoint 1 is of the given type.
    EmulatedInstrument* Plug(uint16_t product = 0x000C, Endpoints type = Endpoints::Bulk);
    // Pulls it out: its node and sysfs entry go and libusb hears of it.
    void Unplug(EmulatedInstrument* instrument);
    void UnplugAll();

    // The shared instrument memory back to the demo contents.
    void ResetMemory();
    void ReadEeprom(uint32_t address, uint8_t* out, uint32_t length);
    void WriteEeprom(uint32_t address, const uint8_t* in, uint32_t length);
    void ReadData(uint32_t address, uint8_t* out, uint32_t length);

    // Per instrument.
    void SetFault(EmulatedInstrument* instrument, int fault, uint32_t arg);
    // The reply to request number `request` from now on (from 1) comes
    // `delayMs` late; the replies after it wait behind it.
    void SetLateReply(EmulatedInstrument* instrument, uint32_t request, uint32_t delayMs);
    // The instrument goes away while the reply to request number `n` (from 1)
    // is being read: the read in flight ends as on a real unplug.
    void UnplugDuringReply(EmulatedInstrument* instrument, uint32_t n);
    // Interface 0 held by some other program: claims fail with EBUSY.
    void SetBusy(EmulatedInstrument* instrument, bool busy);
    std::vector<UsbRequest> Requests(EmulatedInstrument* instrument);
    // The type (USBDEVFS_URB_TYPE_*) of every transfer the driver submitted.
    std::vector<uint8_t> TransferTypes(EmulatedInstrument* instrument);
    // Opened device nodes not yet closed, and whether interface 0 is claimed.
    // A close reaches the emulation a moment after the driver made it, so
    // WaitUntilClosed waits (at most a few seconds) for the count to reach 0.
    int OpenClients(EmulatedInstrument* instrument);
    bool WaitUntilClosed(EmulatedInstrument* instrument);
    bool Claimed(EmulatedInstrument* instrument);
    bool Attached(EmulatedInstrument* instrument);

private:
    EmulatedBus() = default;
};
