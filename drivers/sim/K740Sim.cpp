// The simulated K740 behind the driver entry points: pipes, the queue of
// replies, fault injection, the frame log and the control interface used by
// tests. Everything lives in static storage and is set up on first use, so
// loading the library runs no code that could fail.
#include "drivers/sim/k740sim.h"
#include "drivers/mpusbapi.h"
#include "drivers/sim/SimMemory.h"
#include "drivers/sim/SimStorage.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <thread>

namespace k740sim {
namespace {

using Clock = std::chrono::steady_clock;

const char* const Selector = "vid_04d8&pid_000c";
const char* const Endpoint = "\\MCHP_EP1";

constexpr uint32_t SimVersion = 0x01000000;
constexpr int MaxPipes = 64;
constexpr uint32_t MaxInstruments = 16;
constexpr int QueueDepth = 4;
constexpr uint32_t LogCapacity = 100000;
constexpr std::size_t FolderCapacity = 4096;

struct Pipe {
    uintptr_t id;
    uint32_t instance;
    uint32_t direction;
    bool open;
};

struct Reply {
    uint8_t frame[FrameSize];
    bool delayed;
    Clock::time_point readyAt;
};

// Replies an instrument has sent and the PC has not yet read, oldest first.
struct ReplyQueue {
    Reply replies[QueueDepth];
    int first;
    int count;
};

struct State {
    bool initialised;
    // The folder is looked for at library load and once more at the first
    // pipe open, in case the program set it in between.
    bool folderChecked;
    bool persist;
    char folder[FolderCapacity];

    uint32_t devices;
    Faults faults;

    Pipe pipes[MaxPipes];
    uintptr_t nextId;
    ReplyQueue queues[MaxInstruments];

    // Tests may let time pass only while the PC waits for a reply: a read
    // that waits moves this clock on at once instead of sleeping.
    bool virtualClock;
    Clock::duration virtualNow;

    uint32_t opens;
    uint32_t closes;
    uint32_t badCloses;
    uint64_t logged;
};

constinit State state{};
constinit uint8_t frameLog[LogCapacity][FrameSize]{};

// ---- time ------------------------------------------------------------------

Clock::time_point Now() {
    return state.virtualClock ? Clock::time_point(state.virtualNow) : Clock::now();
}

void WaitUntil(Clock::time_point until) {
    if (!state.virtualClock)
        std::this_thread::sleep_until(until);
    else if (until.time_since_epoch() > state.virtualNow)
        state.virtualNow = until.time_since_epoch();
}

// ---- environment ----------------------------------------------------------

uint32_t DevicesFromEnvironment() {
    const char* text = std::getenv("K740SIM_DEVICES");
    if (!text || !*text)
        return 1;
    char* end = nullptr;
    const unsigned long n = std::strtoul(text, &end, 10);
    return (*end == '\0' && n <= 0xFFFFFFFFul) ? static_cast<uint32_t>(n) : 1;
}

// Reads a decimal number at text up to `until`; false when there is none
// or it does not fit.
bool ParseNumber(const char* text, char until, uint32_t& value, const char** rest = nullptr) {
    if (*text < '0' || *text > '9')
        return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 10);
    if (*end != until || v > 0xFFFFFFFFul)
        return false;
    value = static_cast<uint32_t>(v);
    if (rest)
        *rest = end;
    return true;
}

bool ParseNumberAfter(const char* text, const char* prefix, uint32_t& value) {
    const std::size_t n = std::strlen(prefix);
    return strncasecmp(text, prefix, n) == 0 && ParseNumber(text + n, '\0', value);
}

// "late:<request>:<ms>"
bool ParseLateReply(const char* text, uint32_t& request, uint32_t& delayMs) {
    const char* rest = nullptr;
    return strncasecmp(text, "late:", 5) == 0 && ParseNumber(text + 5, ':', request, &rest) &&
           ParseNumber(rest + 1, '\0', delayMs);
}

void FaultFromEnvironment() {
    state.faults = Faults{K740SIM_FAULT_NONE, 0, 0, 0};
    const char* text = std::getenv("K740SIM_FAULT");
    if (!text)
        return;
    uint32_t arg = 0;
    uint32_t lateMs = 0;
    if (strcasecmp(text, "silent") == 0)
        state.faults.fault = K740SIM_FAULT_SILENT;
    else if (strcasecmp(text, "badcrc") == 0)
        state.faults.fault = K740SIM_FAULT_BAD_CRC;
    else if (strcasecmp(text, "badcmd") == 0)
        state.faults.fault = K740SIM_FAULT_BAD_COMMAND;
    else if (ParseNumberAfter(text, "failafter:", arg))
        state.faults.fault = K740SIM_FAULT_FAIL_AFTER, state.faults.arg = arg;
    else if (ParseNumberAfter(text, "delay:", arg))
        state.faults.fault = K740SIM_FAULT_DELAY, state.faults.arg = arg;
    else if (ParseLateReply(text, arg, lateMs))
        state.faults = Faults{K740SIM_FAULT_LATE_REPLY, arg, 0, lateMs};
}

// Attaches the memory to the folder named by K740SIM_DIR, when it is set.
// Returns true when the folder is now in use.
bool AttachFolderFromEnvironment() {
    const char* folder = std::getenv("K740SIM_DIR");
    if (!folder || !*folder || std::strlen(folder) >= FolderCapacity)
        return false;
    try {
        if (!LoadFromFolder(TheMemory(), folder)) {
            state.persist = false;
            return false;
        }
    } catch (...) {
        state.persist = false;
        return false;
    }
    std::strcpy(state.folder, folder);
    state.persist = true;
    return true;
}

void SaveEepromIfKept() {
    if (!state.persist)
        return;
    try {
        SaveEeprom(TheMemory(), state.folder);
    } catch (...) {
        // The memory goes on; only the copy on disk is behind.
    }
}

// ---- state --------------------------------------------------------------

void ClearPipesAndLog() {
    std::memset(state.pipes, 0, sizeof state.pipes);
    for (ReplyQueue& queue : state.queues)
        queue.first = queue.count = 0;
    state.opens = state.closes = state.badCloses = 0;
    state.logged = 0;
}

void EnsureInitialised() {
    if (state.initialised)
        return;
    state.initialised = true;
    state.nextId = 0x740000;
    ClearPipesAndLog();
    state.devices = DevicesFromEnvironment();
    FaultFromEnvironment();
    if (!AttachFolderFromEnvironment())
        FillDemoMemory(TheMemory());
    state.folderChecked = false;
}

bool SelectorMatches(const char* selector) {
    return selector && strcasecmp(selector, Selector) == 0;
}

Pipe* FindPipe(void* handle) {
    const auto id = reinterpret_cast<uintptr_t>(handle);
    for (Pipe& pipe : state.pipes)
        if (pipe.open && pipe.id == id)
            return &pipe;
    return nullptr;
}

// A pipe whose instrument is still attached and that goes the given way.
Pipe* UsablePipe(void* handle, uint32_t direction) {
    Pipe* pipe = FindPipe(handle);
    if (!pipe || pipe->direction != direction || pipe->instance >= state.devices)
        return nullptr;
    return pipe;
}

void LogRequest(const uint8_t request[FrameSize]) {
    std::memcpy(frameLog[state.logged % LogCapacity], request, FrameSize);
    ++state.logged;
}

void Queue(uint32_t instance, const uint8_t reply[FrameSize]) {
    ReplyQueue& queue = state.queues[instance];
    Reply& slot = queue.replies[(queue.first + queue.count) % QueueDepth];
    std::memcpy(slot.frame, reply, FrameSize);
    const uint32_t delayMs = ReplyDelayMs(state.faults);
    slot.delayed = delayMs > 0;
    if (slot.delayed)
        slot.readyAt = Now() + std::chrono::milliseconds(delayMs);
    ++queue.count;
}

// Answers a request that reached the instrument, applying the fault.
void Receive(uint32_t instance, const uint8_t request[FrameSize]) {
    LogRequest(request);
    uint8_t reply[FrameSize];
    if (!AnswerWithFault(TheMemory(), state.faults, request, reply))
        return;
    if (request[3] == CmdWriteEeprom)
        SaveEepromIfKept();
    Queue(instance, reply);
}

// Takes the oldest reply of the instrument, waiting for it when it is delayed
// but no longer than the time-out. False when none came in time.
bool TakeReply(uint32_t instance, uint8_t frame[FrameSize], uint32_t timeoutMs) {
    ReplyQueue& queue = state.queues[instance];
    if (queue.count == 0)
        return false;
    Reply& reply = queue.replies[queue.first];
    if (reply.delayed) {
        const auto now = Now();
        if (reply.readyAt > now) {
            const auto timeout = std::chrono::milliseconds(timeoutMs);
            if (reply.readyAt - now > timeout) {
                WaitUntil(now + timeout);
                return false; // still on its way; a later read gets it
            }
            WaitUntil(reply.readyAt);
        }
    }
    std::memcpy(frame, reply.frame, FrameSize);
    queue.first = (queue.first + 1) % QueueDepth;
    --queue.count;
    return true;
}

void* OpenPipe(uint32_t instance, const char* selector, const char* endpoint, uint32_t direction) {
    if (!state.folderChecked) {
        state.folderChecked = true;
        const char* folder = std::getenv("K740SIM_DIR");
        if (folder && *folder && !(state.persist && std::strcmp(folder, state.folder) == 0))
            AttachFolderFromEnvironment();
    }
    if (!SelectorMatches(selector) || !endpoint || std::strcmp(endpoint, Endpoint) != 0)
        return MPUSB_INVALID_HANDLE;
    if (direction != MPUSB_DIR_READ && direction != MPUSB_DIR_WRITE)
        return MPUSB_INVALID_HANDLE;
    if (instance >= state.devices || instance >= MaxInstruments)
        return MPUSB_INVALID_HANDLE;
    for (Pipe& pipe : state.pipes) {
        if (!pipe.open) {
            pipe.id = state.nextId++;
            pipe.instance = instance;
            pipe.direction = direction;
            pipe.open = true;
            ++state.opens;
            return reinterpret_cast<void*>(pipe.id);
        }
    }
    return MPUSB_INVALID_HANDLE;
}

void SetTransferred(uint32_t* transferred, uint32_t count) {
    if (transferred)
        *transferred = count;
}

} // namespace
} // namespace k740sim

using namespace k740sim;

// ---- driver entry points ----------------------------------------------------

extern "C" {

uint32_t _MPUSBGetDLLVersion(void) {
    return SimVersion;
}

uint32_t _MPUSBGetDeviceCount(const char* selector) {
    EnsureInitialised();
    return SelectorMatches(selector) ? state.devices : 0;
}

void* _MPUSBOpen(uint32_t instance, const char* selector, const char* endpoint, uint32_t direction,
                 uint32_t /*reserved*/) {
    EnsureInitialised();
    return OpenPipe(instance, selector, endpoint, direction);
}

uint32_t _MPUSBWrite(void* handle, const void* data, uint32_t length, uint32_t* transferred,
                     uint32_t timeoutMs) {
    EnsureInitialised();
    SetTransferred(transferred, 0);
    const Pipe* pipe = UsablePipe(handle, MPUSB_DIR_WRITE);
    if (!pipe || !data || length == 0)
        return 0;
    // An instrument whose unread replies fill its buffer takes no request
    // until the PC reads one: the request waits out the write's time-out and
    // is refused, as a USB device refuses a packet it has no room for. No
    // reply is lost.
    if (state.queues[pipe->instance].count == QueueDepth) {
        WaitUntil(Now() + std::chrono::milliseconds(timeoutMs));
        return 0;
    }
    uint8_t request[FrameSize] = {};
    const uint32_t taken = length < FrameSize ? length : FrameSize;
    std::memcpy(request, data, taken);
    Receive(pipe->instance, request);
    SetTransferred(transferred, taken);
    return 1;
}

uint32_t _MPUSBRead(void* handle, void* data, uint32_t length, uint32_t* transferred,
                    uint32_t timeoutMs) {
    EnsureInitialised();
    SetTransferred(transferred, 0);
    const Pipe* pipe = UsablePipe(handle, MPUSB_DIR_READ);
    if (!pipe || !data || length == 0)
        return 0;
    uint8_t reply[FrameSize];
    if (!TakeReply(pipe->instance, reply, timeoutMs))
        return 0;
    const uint32_t given = length < FrameSize ? length : FrameSize;
    std::memcpy(data, reply, given);
    SetTransferred(transferred, given);
    return 1;
}

uint32_t _MPUSBReadInt(void* handle, void* data, uint32_t length, uint32_t* transferred,
                       uint32_t timeoutMs) {
    return _MPUSBRead(handle, data, length, transferred, timeoutMs);
}

int _MPUSBClose(void* handle) {
    EnsureInitialised();
    Pipe* pipe = FindPipe(handle);
    if (!pipe) {
        ++state.badCloses;
        return 0;
    }
    pipe->open = false;
    ++state.closes;
    return 1;
}

uint32_t _MPUSBSetConfiguration(void* handle, uint16_t /*configuration*/) {
    EnsureInitialised();
    return FindPipe(handle) ? 1 : 0;
}

uint32_t _MPUSBGetStringDescriptor(void* /*handle*/, uint8_t /*index*/, uint16_t /*languageId*/,
                                   void* /*data*/, uint32_t /*length*/, uint32_t* transferred) {
    SetTransferred(transferred, 0);
    return 0;
}

// ---- control interface ------------------------------------------------------

void k740sim_reset(void) {
    EnsureInitialised();
    FillDemoMemory(TheMemory());
    state.persist = false;
    state.folderChecked = true;
    ClearPipesAndLog();
    state.virtualClock = false;
    state.devices = DevicesFromEnvironment();
    FaultFromEnvironment();
}

int k740sim_reload_from_dir(void) {
    EnsureInitialised();
    state.folderChecked = true;
    return AttachFolderFromEnvironment() ? 1 : 0;
}

void k740sim_set_devices(uint32_t count) {
    EnsureInitialised();
    // An instrument that is detached loses the replies it had not sent.
    for (uint32_t instance = count; instance < MaxInstruments; ++instance)
        state.queues[instance].first = state.queues[instance].count = 0;
    state.devices = count;
}

void k740sim_set_virtual_clock(int on) {
    EnsureInitialised();
    state.virtualClock = on != 0;
    state.virtualNow = Clock::duration::zero();
    for (ReplyQueue& queue : state.queues)
        queue.first = queue.count = 0;
}

void k740sim_set_fault(int fault, uint32_t arg) {
    EnsureInitialised();
    // The late reply needs its delay too: k740sim_set_late_reply.
    const bool known = fault >= K740SIM_FAULT_NONE && fault <= K740SIM_FAULT_DELAY;
    state.faults = known ? Faults{fault, arg, 0, 0} : Faults{K740SIM_FAULT_NONE, 0, 0, 0};
}

void k740sim_set_late_reply(uint32_t request, uint32_t delay_ms) {
    EnsureInitialised();
    state.faults = Faults{K740SIM_FAULT_LATE_REPLY, request, 0, delay_ms};
}

void k740sim_write_eeprom(uint32_t address, const void* data, uint32_t length) {
    EnsureInitialised();
    if (!data)
        return;
    WriteMemory(TheMemory().eeprom, EepromSize, address, static_cast<const uint8_t*>(data), length);
    SaveEepromIfKept();
}

void k740sim_read_eeprom(uint32_t address, void* data, uint32_t length) {
    EnsureInitialised();
    if (data)
        ReadMemory(TheMemory().eeprom, EepromSize, address, static_cast<uint8_t*>(data), length);
}

void k740sim_write_data(uint32_t address, const void* data, uint32_t length) {
    EnsureInitialised();
    if (!data)
        return;
    WriteMemory(TheMemory().data, DataSize, address, static_cast<const uint8_t*>(data), length);
    if (state.persist) {
        try {
            SaveData(TheMemory(), state.folder);
        } catch (...) {
            // The memory goes on; only the copy on disk is behind.
        }
    }
}

void k740sim_read_data(uint32_t address, void* data, uint32_t length) {
    EnsureInitialised();
    if (data)
        ReadMemory(TheMemory().data, DataSize, address, static_cast<uint8_t*>(data), length);
}

uint32_t k740sim_request_count(void) {
    EnsureInitialised();
    return static_cast<uint32_t>(state.logged < LogCapacity ? state.logged : LogCapacity);
}

int k740sim_request(uint32_t index, uint8_t frame[64]) {
    EnsureInitialised();
    if (!frame || index >= k740sim_request_count())
        return 0;
    const uint64_t first = state.logged > LogCapacity ? state.logged - LogCapacity : 0;
    std::memcpy(frame, frameLog[(first + index) % LogCapacity], FrameSize);
    return 1;
}

uint32_t k740sim_open_count(void) {
    EnsureInitialised();
    return state.opens;
}

uint32_t k740sim_close_count(void) {
    EnsureInitialised();
    return state.closes;
}

uint32_t k740sim_bad_close_count(void) {
    EnsureInitialised();
    return state.badCloses;
}

uint32_t k740sim_open_handles(void) {
    EnsureInitialised();
    uint32_t n = 0;
    for (const Pipe& pipe : state.pipes)
        n += pipe.open ? 1 : 0;
    return n;
}

int k740sim_answer(const uint8_t request[64], uint8_t reply[64]) {
    EnsureInitialised();
    if (!request || !reply)
        return 0;
    return Answer(TheMemory(), request, reply) ? 1 : 0;
}

} // extern "C"
