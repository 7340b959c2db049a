#pragma once
// The USB link to the K740: 64-byte request and reply frames with their CRC
// and reply checks, the memory commands in chunks of at most 52 bytes, and the
// binding to the driver library libmpusbapi.so that carries the frames.
#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

// One 64-byte frame, the same layout in both directions.
struct UsbFrame {
    uint8_t bytes[64];

    uint8_t& operator[](std::size_t i) { return bytes[i]; }
    uint8_t operator[](std::size_t i) const { return bytes[i]; }
};
static_assert(sizeof(UsbFrame) == 64);

constexpr uint8_t FrameStart = 0xA5;
constexpr uint8_t MasterAddress = 0xFF;
constexpr uint8_t AnySlave = 0xFE;
constexpr int FramePayload = 52;

constexpr uint8_t CmdPing = 4;
constexpr uint8_t CmdReadEeprom = 7;
constexpr uint8_t CmdWriteEeprom = 8;
constexpr uint8_t CmdReadData = 0x15;

constexpr uint16_t FrameTimeoutMs = 250;
constexpr uint16_t DrainTimeoutMs = 100;

// How long after an exchange gave up on its reply that reply may still come.
// The instrument answers a frame within a few milliseconds; one that is busy
// (an EEPROM write cycle, a long record search) may answer after the 250 ms
// frame time-out, but not a second after the link stopped waiting. Four frame
// time-outs leave a wide margin over any reply seen late, and the wait falls
// only on the first request after a failure.
constexpr uint16_t LateReplyMs = 1000;
// A drain that keeps receiving frames gives up after this many: an
// instrument that never falls quiet cannot be brought back in step.
constexpr int MaxDrainedFrames = 16;

// Names the driver library is looked up by: first in the program's folder,
// then by the system's normal library search.
extern const char* const DriverLibraryName;  // "libmpusbapi.so"
extern const char* const DeviceSelector;     // "vid_04d8&pid_000c"
extern const char* const DeviceEndpoint;     // "\MCHP_EP1"

// A failure of the instrument protocol or of the driver binding. The message is
// one of the link's fixed English texts.
class Fix64Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Copies count bytes from source to destination, or writes count zero bytes
// when source is null.
void CopyOrZero(void* destination, const void* source, std::size_t count);

class TFix64 {
public:
    using GetDllVersionFn = uint32_t (*)();
    using GetDeviceCountFn = uint32_t (*)(const char*);
    using OpenFn = void* (*)(uint32_t, const char*, const char*, uint32_t, uint32_t);
    using ReadFn = uint32_t (*)(void*, void*, uint32_t, uint32_t*, uint32_t);
    using WriteFn = uint32_t (*)(void*, const void*, uint32_t, uint32_t*, uint32_t);
    using ReadIntFn = uint32_t (*)(void*, void*, uint32_t, uint32_t*, uint32_t);
    using CloseFn = int (*)(void*);
    using SetConfigurationFn = uint32_t (*)(void*, uint16_t);
    using GetStringDescriptorFn = uint32_t (*)(void*, uint8_t, uint16_t, void*, uint32_t,
                                               uint32_t*);

    static constexpr int MaxInstances = 10;

    UsbFrame tx{};
    UsbFrame rx{};
    void* inPipe = nullptr;
    void* outPipe = nullptr;
    void* inPipes[MaxInstances]{};
    void* outPipes[MaxInstances]{};
    uint32_t rxLength = 0;
    uint8_t slaveAddress = 0;
    uint16_t timeoutMs = 0;
    // Set when an exchange ended without the reply it was waiting for: that
    // reply may still be on its way and would be taken for the answer to the
    // next request. The next request, in this connection or a later one,
    // first drains the pipe (DrainLateReplies). Kept across Close and Open.
    bool drainPending = false;
    std::chrono::steady_clock::time_point lateReplyDeadline{};

    // Driver entry points, in lookup order; null until found.
    GetDllVersionFn getDllVersion = nullptr;
    GetDeviceCountFn getDeviceCount = nullptr;
    OpenFn open = nullptr;
    ReadFn read = nullptr;
    ReadIntFn readInt = nullptr;
    WriteFn write = nullptr;
    CloseFn close = nullptr;
    SetConfigurationFn setConfiguration = nullptr;
    GetStringDescriptorFn getStringDescriptor = nullptr;

    static uint8_t FrameCrc(const UsbFrame& frame);

    // Driver binding.
    bool LoadDriver();
    bool Open(uint32_t instance);
    void Close(uint32_t instance);
    uint32_t DeviceCount();
    void SetAnySlave();
    bool WriteFrame();
    bool ReadFrame();
    void Flush();
    // Reads and drops frames until none has come by LateReplyMs after the
    // failed exchange and a last read of DrainTimeoutMs found the pipe empty.
    // Does nothing unless an exchange failed since the last drain. Raises
    // "Device not reply" when the instrument keeps sending.
    void DrainLateReplies();

    // Frames and memory commands.
    bool SendRequest(uint8_t command, uint8_t p1, uint8_t p2, uint8_t p3, const uint32_t* address,
                     const uint8_t* data);
    bool CheckReply();
    bool Transact(uint8_t command, uint8_t p1, uint8_t p2, uint8_t p3, const uint32_t* address,
                  const uint8_t* data);
    bool Ping();
    bool ReadEepromBlock(uint32_t address, uint8_t* buffer, uint8_t length);
    bool ReadEeprom(uint32_t address, uint8_t* buffer, uint16_t length);
    bool WriteEeprom(uint32_t address, const uint8_t* buffer, uint16_t length);
    bool ReadData(uint32_t address, uint8_t* buffer, uint16_t length);

private:
    const char* ReplyFault();
    bool Chunked(uint8_t command, uint32_t address, uint8_t* readInto, const uint8_t* writeFrom,
                 uint16_t length);
};

// The program's one device object, created by the start-up sequence.
extern TFix64* Fix64Device;
