#include "link/Fix64usb.h"

#include "platform/Busy.h"
#include "platform/ExecutablePath.h"
#include "platform/Pause.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <dlfcn.h>

const char* const DriverLibraryName = "libmpusbapi.so";
const char* const DeviceSelector = "vid_04d8&pid_000c";
const char* const DeviceEndpoint = "\\MCHP_EP1";

TFix64* Fix64Device = nullptr;

namespace {

// What the driver returns for a pipe that could not be opened.
void* const InvalidHandle = reinterpret_cast<void*>(static_cast<intptr_t>(-1));

constexpr uint32_t ReadDirection = 1;
constexpr uint32_t WriteDirection = 0;

void* LoadDriverLibrary() {
    const QByteArray beside = (platform::ExecutableFolder() + DriverLibraryName).toLocal8Bit();
    if (void* handle = dlopen(beside.constData(), RTLD_NOW | RTLD_LOCAL))
        return handle;
    return dlopen(DriverLibraryName, RTLD_NOW | RTLD_LOCAL);
}

template <typename Fn> bool LookUp(void* library, const char* name, Fn& entry) {
    entry = reinterpret_cast<Fn>(dlsym(library, name));
    return entry != nullptr;
}

} // namespace

void CopyOrZero(void* destination, const void* source, std::size_t count) {
    if (source)
        std::memcpy(destination, source, count);
    else
        std::memset(destination, 0, count);
}

namespace {

// The CRC register is 16 bits wide: each of bytes 1 to 62 goes into its low
// byte, then eight steps shift it left, adding the polynomial 0xA300 whenever
// the top bit leaves; the CRC is the high byte at the end. The low byte is
// zero again after the eight steps, so the register is its high byte h, and
// one byte b makes it Step(h) ^ b, with Step the high byte of eight steps on
// h << 8. Step is linear, so the CRC is the sum (xor) over the bytes of
// Step applied 62 - i times to byte i: one independent lookup per byte
// rather than a chain of eight shifts (every frame is checked twice).
constexpr uint8_t Step(uint8_t high) {
    uint16_t r = static_cast<uint16_t>(high << 8);
    for (int bit = 0; bit < 8; ++bit)
        r = (r & 0x8000) ? static_cast<uint16_t>((r << 1) ^ 0xA300) : static_cast<uint16_t>(r << 1);
    return static_cast<uint8_t>(r >> 8);
}

using CrcTables = std::array<std::array<uint8_t, 256>, 62>;

// CrcByPosition[i - 1][b]: what byte b at frame position i adds to the CRC.
constexpr CrcTables MakeCrcTables() {
    CrcTables tables{};
    for (int b = 0; b < 256; ++b) {
        uint8_t value = static_cast<uint8_t>(b);
        for (int i = 62; i >= 1; --i) {
            tables[i - 1][b] = value;
            value = Step(value);
        }
    }
    return tables;
}

constexpr CrcTables CrcByPosition = MakeCrcTables();

} // namespace

uint8_t TFix64::FrameCrc(const UsbFrame& frame) {
    uint8_t crc = 0;
    for (int i = 1; i <= 62; ++i)
        crc ^= CrcByPosition[i - 1][frame[i]];
    return crc;
}

bool TFix64::LoadDriver() {
    // The library is loaded again by every connection and never unloaded.
    void* library = LoadDriverLibrary();
    if (!library)
        throw Fix64Error(std::string("Cannot find usb serial library ") + DriverLibraryName);

    getDllVersion = nullptr;
    getDeviceCount = nullptr;
    open = nullptr;
    read = nullptr;
    readInt = nullptr;
    write = nullptr;
    close = nullptr;
    setConfiguration = nullptr;
    getStringDescriptor = nullptr;
    // Stops at the first missing name; the entries after it stay null and are
    // never called.
    return LookUp(library, "_MPUSBGetDLLVersion", getDllVersion) &&
           LookUp(library, "_MPUSBGetDeviceCount", getDeviceCount) &&
           LookUp(library, "_MPUSBOpen", open) && LookUp(library, "_MPUSBRead", read) &&
           LookUp(library, "_MPUSBReadInt", readInt) && LookUp(library, "_MPUSBWrite", write) &&
           LookUp(library, "_MPUSBClose", close) &&
           LookUp(library, "_MPUSBSetConfiguration", setConfiguration) &&
           LookUp(library, "_MPUSBGetStringDescriptor", getStringDescriptor);
}

bool TFix64::Open(uint32_t instance) {
    if (!open || instance >= MaxInstances)
        return false;
    inPipe = open(instance, DeviceSelector, DeviceEndpoint, ReadDirection, 0);
    outPipe = open(instance, DeviceSelector, DeviceEndpoint, WriteDirection, 0);
    if (inPipe == InvalidHandle || outPipe == InvalidHandle) {
        // Release the half that did open, so no pipe is left behind.
        for (void** pipe : {&inPipe, &outPipe}) {
            if (*pipe != InvalidHandle && *pipe != nullptr && close)
                close(*pipe);
            *pipe = InvalidHandle;
        }
        return false;
    }
    inPipes[instance] = inPipe;
    outPipes[instance] = outPipe;
    return true;
}

void TFix64::Close(uint32_t instance) {
    Flush();
    if (instance >= MaxInstances)
        return;
    for (void** slot : {&inPipes[instance], &outPipes[instance]}) {
        if (*slot != nullptr) {
            if (close)
                close(*slot);
            *slot = nullptr;
        }
    }
}

void TFix64::SetAnySlave() {
    slaveAddress = AnySlave;
}

bool TFix64::WriteFrame() {
    txLength = 0;
    return write && write(outPipe, tx.bytes, sizeof tx.bytes, &txLength, timeoutMs) != 0;
}

bool TFix64::SendFrame() {
    const bool written = WriteFrame();
    requestSent = written || txLength > 0;
    return written;
}

bool TFix64::ReadFrame() {
    return read && read(inPipe, rx.bytes, sizeof rx.bytes, &rxLength, timeoutMs) != 0;
}

void TFix64::Flush() {
    if (inPipe == nullptr || !read)
        return;
    try {
        for (int i = 0; i < 3; ++i)
            read(inPipe, rx.bytes, sizeof rx.bytes, &rxLength, DrainTimeoutMs);
    } catch (...) {
        // Draining is best effort.
    }
}

namespace {

// A request whose reply the link can tell apart, and which changes nothing on
// the instrument: the presence test, a one-byte read of the firmware number,
// a one-byte read of data memory.
struct Marker {
    uint8_t command;
    uint8_t length;
    uint32_t address;
};
constexpr Marker Markers[] = {
    {CmdPing, 0, 0},
    {CmdReadEeprom, 1, 2},
    {CmdReadData, 1, 0},
};

bool Owes(const uint8_t* owed, int count, uint8_t command) {
    return std::find(owed, owed + count, command) != owed + count;
}

} // namespace

uint32_t TFix64::DeviceCount() {
    const uint32_t count = getDeviceCount ? getDeviceCount(DeviceSelector) : 0;
    // An instrument that is not attached keeps no reply for anyone.
    if (count == 0)
        ForgetOwedReplies();
    return count;
}

void TFix64::Owe(uint8_t command) {
    if (owedCount == MaxOwedReplies) {
        std::memmove(owedReplies, owedReplies + 1, MaxOwedReplies - 1);
        --owedCount;
    }
    owedReplies[owedCount++] = command;
}

bool TFix64::SendMarker(int from) {
    // A command that none of the replies still to come carries is told apart
    // by its code alone; when every kind may still come, the presence test.
    const Marker* marker = &Markers[0];
    for (const Marker& candidate : Markers) {
        if (!Owes(owedReplies + from, owedCount - from, candidate.command)) {
            marker = &candidate;
            break;
        }
    }
    const uint32_t address = marker->address;
    BuildRequest(marker->command, marker->length, 0, 0,
                 marker->command == CmdPing ? nullptr : &address, nullptr);
    SendFrame();
    if (requestSent)
        Owe(marker->command);
    return requestSent;
}

void TFix64::GetInStep() {
    if (owedCount == 0)
        return;
    // Replies come in order, and some owed ones perhaps never. Each frame is
    // matched to the earliest reply still to come that it can be (which
    // leaves the most of them possible); the first frame that none of them
    // can be, but the last marker can, is the last marker's reply, and every
    // reply before it has come or never will. The last marker's own entry is
    // owedReplies[owedCount - 1].
    int matched = 0;
    // An instrument whose buffer is full of unread replies takes no request:
    // the link reads, dropping owed replies, and sends the marker once it
    // goes out.
    bool markerOut = SendMarker(0);
    bool matchedSinceMarker = false;
    int stray = 0;
    for (int waits = 0; waits < ResyncWaits && stray <= MaxStrayFrames;) {
        platform::KeepResponsive();
        if (!ReadFrame()) {
            ++waits;
            // The frames that came may all have been owed ones that the
            // marker's reply could not be told from, the marker's among them;
            // the pipe is quiet now, so a new marker is told apart from fewer.
            if ((!markerOut || matchedSinceMarker) && owedCount < MaxOwedReplies) {
                matchedSinceMarker = false;
                markerOut = SendMarker(matched);
            }
            continue;
        }
        if (rx[1] != MasterAddress || FrameCrc(rx) != rx[63]) {
            ++stray; // garbled: whatever it was, it is not the marker's reply
            continue;
        }
        uint8_t* const end = owedReplies + owedCount - (markerOut ? 1 : 0);
        const uint8_t* next = std::find(owedReplies + matched, end, rx[3]);
        if (next != end) {
            matched = static_cast<int>(next - owedReplies) + 1;
            matchedSinceMarker = true;
        } else if (markerOut && rx[3] == *end) {
            owedCount = 0;
            return;
        } else {
            ++stray;
        }
        if (!markerOut && owedCount < MaxOwedReplies)
            markerOut = SendMarker(matched);
    }
    // Still out of step: the replies not yet seen may come, the markers'
    // among them.
    std::memmove(owedReplies, owedReplies + matched, static_cast<std::size_t>(owedCount - matched));
    owedCount -= matched;
    throw Fix64Error("Device not reply");
}

void TFix64::BuildRequest(uint8_t command, uint8_t p1, uint8_t p2, uint8_t p3,
                          const uint32_t* address, const uint8_t* data) {
    tx[0] = FrameStart;
    tx[1] = MasterAddress;
    tx[2] = slaveAddress;
    tx[3] = command;
    tx[4] = p1;
    tx[5] = p2;
    tx[6] = p3;
    if (address) {
        const uint8_t little[4] = {
            static_cast<uint8_t>(*address), static_cast<uint8_t>(*address >> 8),
            static_cast<uint8_t>(*address >> 16), static_cast<uint8_t>(*address >> 24)};
        CopyOrZero(tx.bytes + 7, little, 4);
    } else {
        CopyOrZero(tx.bytes + 7, nullptr, 4);
    }
    CopyOrZero(tx.bytes + 11, data, FramePayload);
    tx[63] = FrameCrc(tx);
}

bool TFix64::SendRequest(uint8_t command, uint8_t p1, uint8_t p2, uint8_t p3,
                         const uint32_t* address, const uint8_t* data) {
    // A reply to an earlier request that is still on its way would be taken
    // for the answer to this one: the CRC and the echoed command cannot tell
    // them apart.
    GetInStep();
    BuildRequest(command, p1, p2, p3, address, data);
    // A request the driver fails to send shows up as a missing reply.
    SendFrame();
    return true;
}

const char* TFix64::ReplyFault() {
    if (!ReadFrame())
        return "Device not reply";
    if (rx[3] != tx[3])
        return "Error command number";
    if (rx[1] != tx[1])
        return "Error master adr";
    if (rx[2] != tx[2] && tx[2] != AnySlave)
        return "Error slave adr";
    if (FrameCrc(rx) != rx[63])
        return "Error CRC";
    return nullptr;
}

bool TFix64::CheckReply() {
    if (const char* fault = ReplyFault()) {
        // No reply in time: it may still come. A reply that failed a check
        // may be a garbled one, or not this request's at all; either way this
        // request's reply may still be on its way, and the next request first
        // gets the link back in step. A request the driver did not take gets
        // no reply at all.
        if (requestSent)
            Owe(tx[3]);
        throw Fix64Error(fault);
    }
    return true;
}

bool TFix64::Transact(uint8_t command, uint8_t p1, uint8_t p2, uint8_t p3, const uint32_t* address,
                      const uint8_t* data) {
    SendRequest(command, p1, p2, p3, address, data);
    const bool ok = CheckReply();
    // Between frames the windows repaint; input made meanwhile is dropped.
    platform::KeepResponsive();
    return ok;
}

bool TFix64::Ping() {
    return Transact(CmdPing, 0, 0, 0, nullptr, nullptr);
}

bool TFix64::ReadEepromBlock(uint32_t address, uint8_t* buffer, uint8_t length) {
    if (length == 0 || length > FramePayload)
        throw Fix64Error("EEPROM ERROR LEN");
    Transact(CmdReadEeprom, length, 0, 0, &address, nullptr);
    std::memcpy(buffer, rx.bytes + 11, length);
    return true;
}

bool TFix64::ReadEeprom(uint32_t address, uint8_t* buffer, uint16_t length) {
    return Chunked(CmdReadEeprom, address, buffer, nullptr, length);
}

bool TFix64::WriteEeprom(uint32_t address, const uint8_t* buffer, uint16_t length) {
    return Chunked(CmdWriteEeprom, address, nullptr, buffer, length);
}

bool TFix64::ReadData(uint32_t address, uint8_t* buffer, uint16_t length) {
    return Chunked(CmdReadData, address, buffer, nullptr, length);
}

bool TFix64::Chunked(uint8_t command, uint32_t address, uint8_t* readInto, const uint8_t* writeFrom,
                     uint16_t length) {
    // Only the EEPROM commands pause: 10 ms before each write, 5 ms after each
    // EEPROM exchange, the last one included.
    const bool eeprom = command != CmdReadData;
    uint32_t rest = length;
    uint32_t at = address;
    std::size_t offset = 0;
    uint8_t chunk[FramePayload];
    while (rest > 0) {
        const uint32_t n = std::min<uint32_t>(rest, FramePayload);
        rest -= n;
        if (writeFrom) {
            platform::PauseMs(10);
            // The frame carries exactly the chunk's bytes, then zeros.
            std::memcpy(chunk, writeFrom + offset, n);
            std::memset(chunk + n, 0, FramePayload - n);
        }
        Transact(command, static_cast<uint8_t>(n), 0, 0, &at, writeFrom ? chunk : nullptr);
        if (readInto)
            std::memcpy(readInto + offset, rx.bytes + 11, n);
        offset += FramePayload;
        at += FramePayload;
        if (eeprom)
            platform::PauseMs(5);
    }
    return true;
}
