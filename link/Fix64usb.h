#pragma once
// The USB link to the K740: 64-byte request and reply frames with their CRC
// and reply checks, the memory commands in chunks of at most 52 bytes, and the
// binding to the driver library libmpusbapi.so that carries the frames.
#include <QString>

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

// Getting back in step after a failed exchange. The instrument answers its
// requests in order, one reply each, and a reply never overtakes the one
// before it; but a reply may come however late, or never. So the link keeps
// the command codes of the requests whose replies it gave up on, and before
// its next request sends one whose reply it can tell apart from all of them:
// a reply of a command that is owed no earlier reply can only be the reply to
// that request, and every reply it has overtaken is gone or never comes.
// Reply bytes 4 to 10 are not relied on; only the command code and the checks.
//
// Owed replies kept; beyond this the oldest is forgotten.
constexpr int MaxOwedReplies = 32;
// How many frame time-outs in a row the link waits for the reply that puts it
// back in step before the request that needed it fails.
constexpr int ResyncWaits = 12;
// Frames not owed by any request that the link drops while it gets back in
// step before it gives up: an instrument that never falls quiet.
constexpr int MaxStrayFrames = 16;

// Names the driver library is looked up by: first in the program's folder,
// then by the system's normal library search.
extern const char* const DriverLibraryName; // "libmpusbapi.so"
extern const char* const DeviceSelector;    // "vid_04d8&pid_000c"
extern const char* const DeviceEndpoint;    // "\MCHP_EP1"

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
    // Command codes of the requests whose replies the link gave up on, oldest
    // first; none when the link is in step. Kept across Close and Open: the
    // instrument keeps its unread replies until it is detached.
    uint8_t owedReplies[MaxOwedReplies]{};
    int owedCount = 0;
    // The byte count the driver reports for the last write, and whether the
    // last request reached the instrument: one the driver reported sent, or
    // whose bytes went out though the write then failed (a time-out at the
    // moment the packet left). One that did not gets no reply, late or not.
    uint32_t txLength = 0;
    bool requestSent = false;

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
    // Gets back in step when an exchange failed since the link was last in
    // step (see MaxOwedReplies): sends a request whose reply can be told
    // apart and reads, dropping every frame owed to an earlier request, until
    // that reply comes. Raises "Device not reply" when it does not come within
    // ResyncWaits frame time-outs; the next request tries again. Does nothing,
    // and costs nothing, while the link is in step.
    void GetInStep();
    bool InStep() const { return owedCount == 0; }
    // Another instrument, or none: no reply is owed any more.
    void ForgetOwedReplies() { owedCount = 0; }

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
    void BuildRequest(uint8_t command, uint8_t p1, uint8_t p2, uint8_t p3, const uint32_t* address,
                      const uint8_t* data);
    const char* ReplyFault();
    void Owe(uint8_t command);
    bool SendMarker(int from);
    bool SendFrame();
    bool Chunked(uint8_t command, uint32_t address, uint8_t* readInto, const uint8_t* writeFrom,
                 uint16_t length);
};

// The program's one device object, created by the start-up sequence.
extern TFix64* Fix64Device;
