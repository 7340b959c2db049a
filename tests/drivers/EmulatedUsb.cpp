// The emulated bus: umockdev keeps the sysfs entries and device nodes, and
// answers the usbfs ioctls that libusb sends to a node (claim, release,
// submit, discard and reap of URBs) through a handler per instrument. The
// handler runs on umockdev's worker thread; one lock guards everything here.
#include "tests/drivers/EmulatedUsb.h"

#include "drivers/sim/SimMemory.h"

#include <umockdev.h>

#include <sys/ioctl.h>

#include <linux/usbdevice_fs.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int ReplyQueueDepth = 4; // unread replies the instrument keeps
// Compared with the direction bit masked off, so both 0x81 and 0x01 address it.
constexpr uint8_t Endpoint = 1;

// A URB the driver submitted: the resolved request block and its buffer.
struct Urb {
    // Both references come from resolving the driver's memory in `Submit` and are dropped by
    // `Release` once the URB is reaped.
    UMockdevIoctlData* block;
    UMockdevIoctlData* buffer; // null for an empty transfer

    // The URB as the driver laid it out; status and actual length written here are what the driver
    // reads after reaping.
    usbdevfs_urb* Get() const { return reinterpret_cast<usbdevfs_urb*>(block->data); }
};

struct Reply {
    UsbRequest frame;
    // `Deliver` hands a reply over only once the current time has reached this point.
    Clock::time_point readyAt;
};

} // namespace

struct EmulatedInstrument {
    uint16_t product = 0;
    int devnum = 0;
    std::string syspath;
    std::string devnode;
    UMockdevIoctlBase* handler = nullptr;
    bool attached = true;
    // Passed to the simulator for each request and for the reply delay.
    k740sim::Faults faults{K740SIM_FAULT_NONE, 0, 0, 0};
    // Zero turns it off; otherwise a read submitted after this many requests unplugs the device.
    uint32_t unplugDuringReply = 0;
    // Every request frame taken, including those that got no reply.
    std::vector<UsbRequest> requests;
    std::vector<uint8_t> transferTypes;
    std::deque<Reply> replies;
    std::deque<Urb> waitingIn;                 // reads with no reply yet
    std::deque<Urb> waitingOut;                // requests with no room yet
    std::deque<Urb> reapable;                  // finished URBs the driver has not reaped
    std::vector<UMockdevIoctlClient*> clients; // every node opened, kept to the end
    bool claimed = false;
    // While set, claiming the interface fails with EBUSY, though releasing still succeeds.
    bool busy = false;
};

namespace {

// Taken by every bus method and by the handlers on umockdev's thread, so the tests and the handler
// never touch an instrument or the memory at the same time.
std::mutex busLock;
UMockdevTestbed* testbed = nullptr;
std::vector<std::unique_ptr<EmulatedInstrument>> instruments; // kept to the end
// The first plugged instrument gets number 2, thus node /dev/bus/usb/001/002.
int nextDevnum = 2;

void Release(Urb& urb) {
    g_object_unref(urb.block);
    if (urb.buffer)
        g_object_unref(urb.buffer);
}

// The URB moves to the reap queue; the driver learns of it only through a later reap.
void Finish(EmulatedInstrument& instrument, Urb urb, int status, int length) {
    urb.Get()->status = status;
    urb.Get()->actual_length = length;
    instrument.reapable.push_back(urb);
}

void TakeRequest(EmulatedInstrument& instrument, const uint8_t* data, int length);

// Takes waiting requests while there is room for their replies.
void Accept(EmulatedInstrument& instrument) {
    // Example: with 4 replies unread, a fifth request stays waiting until `Deliver` pops one
    // reply.
    while (!instrument.waitingOut.empty() &&
           instrument.replies.size() < static_cast<std::size_t>(ReplyQueueDepth)) {
        Urb urb = instrument.waitingOut.front();
        instrument.waitingOut.pop_front();
        TakeRequest(instrument, urb.buffer ? urb.buffer->data : nullptr,
                    urb.buffer ? urb.Get()->buffer_length : 0);
        // The write always completes with its full length, whether or not the simulator produced a
        // reply.
        Finish(instrument, urb, 0, urb.Get()->buffer_length);
    }
}

// Hands ready replies to waiting reads, oldest first; a reply read makes
// room for a waiting request.
void Deliver(EmulatedInstrument& instrument) {
    const auto now = Clock::now();
    // Replies go out in order, so a late reply at the front also holds back the replies behind it.
    while (!instrument.waitingIn.empty() && !instrument.replies.empty() &&
           instrument.replies.front().readyAt <= now) {
        Urb urb = instrument.waitingIn.front();
        instrument.waitingIn.pop_front();
        // At most one 64-byte frame is copied; an empty read completes with length 0 but still
        // consumes a reply.
        const int length = std::min(urb.Get()->buffer_length, 64);
        if (urb.buffer)
            std::memcpy(urb.buffer->data, instrument.replies.front().frame.data(), length);
        instrument.replies.pop_front();
        Finish(instrument, urb, 0, length);
        // Popping a reply may have freed room, so a waiting request can now be taken.
        Accept(instrument);
    }
}

// The device goes away as on a real unplug: reads in flight end with
// -ESHUTDOWN, every later call on its node fails with ENODEV, the node and
// the sysfs entry vanish and a remove event goes out.
void Disconnect(EmulatedInstrument& instrument) {
    // A second call does nothing, so `Shutdown` can disconnect instruments already unplugged.
    if (!instrument.attached)
        return;
    instrument.attached = false;
    instrument.claimed = false;
    instrument.replies.clear();
    // The ended URBs stay reapable, which the reap path in `OnIoctl` allows even after detachment.
    for (std::deque<Urb>* waiting : {&instrument.waitingIn, &instrument.waitingOut}) {
        while (!waiting->empty()) {
            Finish(instrument, waiting->front(), -ESHUTDOWN, 0);
            waiting->pop_front();
        }
    }
    umockdev_testbed_uevent(testbed, instrument.syspath.c_str(), "remove");
    umockdev_testbed_remove_device(testbed, instrument.syspath.c_str());
}

void TakeRequest(EmulatedInstrument& instrument, const uint8_t* data, int length) {
    UsbRequest request{};
    // The frame is zero-filled first, so a request shorter than 64 bytes ends in zeros.
    std::memcpy(request.data(), data, std::min(length, 64));
    instrument.requests.push_back(request);
    Reply reply{};
    // When the simulator returns false the request is recorded but no reply is queued.
    if (!k740sim::AnswerWithFault(k740sim::TheMemory(), instrument.faults, request.data(),
                                  reply.frame.data()))
        return;
    reply.readyAt =
        Clock::now() + std::chrono::milliseconds(k740sim::ReplyDelayMs(instrument.faults));
    instrument.replies.push_back(reply);
}

void Complete(UMockdevIoctlClient* client, long result, int error) {
    umockdev_ioctl_client_complete(client, result, error);
}

void Submit(EmulatedInstrument& instrument, UMockdevIoctlClient* client, UMockdevIoctlData* arg) {
    GError* error = nullptr;
    // The ioctl argument points at the driver's URB; it is copied in here so its fields can be
    // checked.
    UMockdevIoctlData* block = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), &error);
    if (!block) {
        g_clear_error(&error);
        Complete(client, -1, EFAULT);
        return;
    }
    auto* urb = reinterpret_cast<usbdevfs_urb*>(block->data);
    const bool bulk =
        urb->type == USBDEVFS_URB_TYPE_BULK || urb->type == USBDEVFS_URB_TYPE_INTERRUPT;
    // Only bulk or interrupt transfers on endpoint 1 with a nonnegative length are accepted; all
    // else fails with EINVAL before anything is queued.
    if (!bulk || (urb->endpoint & 0x7F) != Endpoint || urb->buffer_length < 0) {
        g_object_unref(block);
        Complete(client, -1, EINVAL);
        return;
    }
    UMockdevIoctlData* buffer = nullptr;
    if (urb->buffer_length > 0) {
        // The data buffer is resolved through the URB's pointer field, so writes to it reach the
        // driver's memory.
        buffer = umockdev_ioctl_data_resolve(block, offsetof(usbdevfs_urb, buffer),
                                             urb->buffer_length, &error);
        if (!buffer) {
            g_clear_error(&error);
            g_object_unref(block);
            Complete(client, -1, EFAULT);
            return;
        }
    }
    const Urb taken{block, buffer};
    instrument.transferTypes.push_back(urb->type);
    // A clear 0x80 bit means host to device.
    if ((urb->endpoint & 0x80) == 0) {
        // While its unread replies fill its buffer the instrument takes no
        // request: the packet waits, as a refused one is sent again, until a
        // reply is read or the driver gives up on it. No reply is lost.
        instrument.waitingOut.push_back(taken);
        Accept(instrument);
        // The submit itself succeeds even if the request must wait; the URB finishes later through
        // `Accept`.
        Complete(client, 0, 0);
        return;
    }
    instrument.waitingIn.push_back(taken);
    Complete(client, 0, 0);
    // The ioctl is completed first, so the driver sees the read as submitted and then finds it
    // ended with -ESHUTDOWN on the next reap.
    if (instrument.unplugDuringReply != 0 &&
        instrument.requests.size() >= instrument.unplugDuringReply)
        Disconnect(instrument);
    else
        Deliver(instrument);
}

void Discard(EmulatedInstrument& instrument, UMockdevIoctlClient* client, UMockdevIoctlData* arg) {
    gulong address = 0;
    // The argument is the URB's address in the driver, matched against the address each block was
    // resolved from.
    std::memcpy(&address, arg->data, sizeof address);
    for (std::deque<Urb>* waiting : {&instrument.waitingIn, &instrument.waitingOut}) {
        for (auto it = waiting->begin(); it != waiting->end(); ++it) {
            if (it->block->client_addr == address) {
                const Urb urb = *it;
                waiting->erase(it);
                // A discarded URB still has to be reaped; it ends with -ENOENT and no data.
                Finish(instrument, urb, -ENOENT, 0);
                Complete(client, 0, 0);
                return;
            }
        }
    }
    // A URB already finished or never submitted cannot be discarded.
    Complete(client, -1, EINVAL);
}

// Completes a reap with the oldest finished URB; false when there is none.
bool ReapOne(EmulatedInstrument& instrument, UMockdevIoctlClient* client) {
    // Runs delivery first so replies that became ready since the last call are reapable now.
    Deliver(instrument);
    if (instrument.reapable.empty())
        return false;
    Urb urb = instrument.reapable.front();
    instrument.reapable.pop_front();
    GError* error = nullptr;
    // The reap argument is where the driver expects the URB pointer; it receives the driver's own
    // address of the finished URB.
    UMockdevIoctlData* pointer = umockdev_ioctl_data_resolve(umockdev_ioctl_client_get_arg(client),
                                                             0, sizeof(void*), &error);
    if (!pointer) {
        g_clear_error(&error);
        Release(urb);
        Complete(client, -1, EFAULT);
        // Returns true because the reap was answered, though with an error, and the URB is
        // dropped.
        return true;
    }
    umockdev_ioctl_data_set_ptr(pointer, 0, urb.block);
    Complete(client, 0, 0);
    g_object_unref(pointer);
    Release(urb);
    return true;
}

struct LaterReap {
    // `client` holds its own reference, dropped in `ReapLater`.
    EmulatedInstrument* instrument;
    UMockdevIoctlClient* client;
};

// Finishes a reap that found nothing a millisecond later, so that libusb's
// wait loop (which polls a node that is always ready) does not spin flat out.
gboolean ReapLater(gpointer data) {
    auto* later = static_cast<LaterReap*>(data);
    {
        std::lock_guard<std::mutex> guard(busLock);
        if (!ReapOne(*later->instrument, later->client))
            Complete(later->client, -1, later->instrument->attached ? EAGAIN : ENODEV);
    }
    g_object_unref(later->client);
    delete later;
    // The timeout fires once.
    return G_SOURCE_REMOVE;
}

// Blocking and non-blocking reaps are handled the same way.
void Reap(EmulatedInstrument& instrument, UMockdevIoctlClient* client) {
    if (ReapOne(instrument, client))
        return;
    GMainContext* context = g_main_context_get_thread_default();
    // Without a thread-default main context nothing could run the timeout, so the reap fails at
    // once.
    if (!instrument.attached || !context) {
        Complete(client, -1, instrument.attached ? EAGAIN : ENODEV);
        return;
    }
    GSource* source = g_timeout_source_new(1);
    g_source_set_callback(source, ReapLater,
                          new LaterReap{&instrument, UMOCKDEV_IOCTL_CLIENT(g_object_ref(client))},
                          nullptr);
    g_source_attach(source, context);
    g_source_unref(source);
}

// Reads or writes the unsigned int an ioctl argument points to.
bool ArgumentNumber(UMockdevIoctlData* arg, unsigned int** number, UMockdevIoctlData** data) {
    GError* error = nullptr;
    *data = umockdev_ioctl_data_resolve(arg, 0, sizeof(unsigned int), &error);
    if (!*data) {
        g_clear_error(&error);
        return false;
    }
    *number = reinterpret_cast<unsigned int*>((*data)->data);
    return true;
}

gboolean OnIoctl(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
    auto& instrument = *static_cast<EmulatedInstrument*>(data);
    const gulong request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData* arg = umockdev_ioctl_client_get_arg(client);
    // Every path below completes the client exactly once, and the handler always reports the ioctl
    // as handled.
    std::lock_guard<std::mutex> guard(busLock);

    // Reaps are served before the attached check so URBs ended by an unplug can still be
    // collected.
    if (request == USBDEVFS_REAPURB || request == USBDEVFS_REAPURBNDELAY) {
        Reap(instrument, client);
        return TRUE;
    }
    if (!instrument.attached) {
        Complete(client, -1, ENODEV);
        return TRUE;
    }
    unsigned int* number = nullptr;
    UMockdevIoctlData* resolved = nullptr;
    switch (request) {
    case USBDEVFS_GET_CAPABILITIES:
        if (!ArgumentNumber(arg, &number, &resolved)) {
            Complete(client, -1, EFAULT);
            break;
        }
        *number = USBDEVFS_CAP_BULK_CONTINUATION | USBDEVFS_CAP_NO_PACKET_SIZE_LIM |
                  USBDEVFS_CAP_REAP_AFTER_DISCONNECT | USBDEVFS_CAP_ZERO_PACKET;
        Complete(client, 0, 0);
        g_object_unref(resolved);
        break;
    case USBDEVFS_GETDRIVER:
    case USBDEVFS_IOCTL:
        Complete(client, -1, ENODATA); // no kernel driver holds the interface
        break;
    case USBDEVFS_CLAIMINTERFACE:
    case USBDEVFS_DISCONNECT_CLAIM: // its argument starts with the interface
    case USBDEVFS_RELEASEINTERFACE:
        if (!ArgumentNumber(arg, &number, &resolved)) {
            Complete(client, -1, EFAULT);
            break;
        }
        // Only interface 0 exists.
        if (*number != 0) {
            Complete(client, -1, EINVAL);
        } else if (instrument.busy && request != USBDEVFS_RELEASEINTERFACE) {
            Complete(client, -1, EBUSY);
        } else {
            instrument.claimed = request != USBDEVFS_RELEASEINTERFACE;
            Complete(client, 0, 0);
        }
        g_object_unref(resolved);
        break;
    // Accepted without any effect on the queues.
    case USBDEVFS_CLEAR_HALT:
    case USBDEVFS_RESETEP:
        Complete(client, 0, 0);
        break;
    case USBDEVFS_SUBMITURB:
        Submit(instrument, client, arg);
        break;
    case USBDEVFS_DISCARDURB:
        Discard(instrument, client, arg);
        break;
    default:
        Complete(client, -1, ENOTTY);
        break;
    }
    return TRUE;
}

void OnClientConnected(UMockdevIoctlBase*, UMockdevIoctlClient* client, gpointer data) {
    std::lock_guard<std::mutex> guard(busLock);
    // A reference is kept so `OpenClients` can later ask whether the node is still open.
    static_cast<EmulatedInstrument*>(data)->clients.push_back(
        UMOCKDEV_IOCTL_CLIENT(g_object_ref(client)));
}

// The instrument's descriptors as sysfs shows them: the device, then its one
// configuration with interface 0 and endpoint 1 in and out, 64 bytes.
std::string DescriptorsHex(uint16_t product, uint8_t endpointType) {
    // Example: product 0x1234 gives 0x34 then 0x12, little-endian like the vendor bytes 0xD8 0x04
    // for 04d8.
    const auto low = static_cast<uint8_t>(product);
    const auto high = static_cast<uint8_t>(product >> 8);
    // clang-format off
    const uint8_t bytes[] = {
        18, 1, 0x00, 0x02, 0, 0, 0, 64, 0xD8, 0x04, low, high, 0x00, 0x01, 0, 0, 0, 1, // device
        9, 2, 32, 0, 1, 1, 0, 0x80, 50,             // configuration
        9, 4, 0, 0, 2, 0xFF, 0, 0, 0,               // interface 0
        7, 5, 0x81, endpointType, 64, 0, 1,         // endpoint 1 in
        7, 5, 0x01, endpointType, 64, 0, 1,         // endpoint 1 out
    };
    // clang-format on
    std::string hex;
    char two[3];
    // 50 bytes become 100 uppercase hex digits; the configuration's total length of 32 is 9 + 9 +
    // 7 + 7.
    for (const uint8_t byte : bytes) {
        std::snprintf(two, sizeof two, "%02X", byte);
        hex += two;
    }
    return hex;
}

bool PreloadActive() {
    // The probe's sysfs file is visible to `access` only if the preload library redirects /sys
    // into the test bed.
    umockdev_testbed_add_device(testbed, "platform", "k740-probe", nullptr, nullptr, nullptr);
    return access("/sys/devices/k740-probe/uevent", F_OK) == 0;
}

} // namespace

EmulatedBus* EmulatedBus::Get(std::string& whyNot) {
    static EmulatedBus bus;
    static std::string failure;
    static bool tried = false;
    // The check runs once; later calls return the same result and the same `whyNot`.
    if (!tried) {
        tried = true;
        const char* preload = std::getenv("LD_PRELOAD");
        if (!preload || !std::strstr(preload, "libumockdev-preload")) {
            failure = "umockdev's preload library is not loaded (run under umockdev-wrapper)";
        } else {
            testbed = umockdev_testbed_new();
            if (!testbed)
                failure = "umockdev cannot make a test bed here";
            else if (!PreloadActive())
                failure = "umockdev's preload library does not redirect /sys here";
        }
    }
    whyNot = failure;
    // `whyNot` is empty exactly when the bus is returned.
    return failure.empty() ? &bus : nullptr;
}

void EmulatedBus::Shutdown() {
    std::lock_guard<std::mutex> guard(busLock);
    // Running it again after the test bed is gone does nothing.
    if (!testbed)
        return;
    for (auto& instrument : instruments)
        Disconnect(*instrument);
    // The instruments stay allocated, so pointers handed out remain valid.
    g_object_unref(testbed);
    testbed = nullptr;
}

EmulatedInstrument* EmulatedBus::Plug(uint16_t product, Endpoints type) {
    // Allocated before taking the lock; on failure the instrument is freed when the function
    // returns.
    auto instrument = std::make_unique<EmulatedInstrument>();
    std::lock_guard<std::mutex> guard(busLock);
    instrument->product = product;
    instrument->devnum = nextDevnum++;
    char devnum[4];
    // The four-byte buffer holds a three-digit number; devnum 2 gives "002", port "1-2" and node
    // /dev/bus/usb/001/002.
    std::snprintf(devnum, sizeof devnum, "%03d", instrument->devnum);
    const std::string port = "1-" + std::to_string(instrument->devnum);
    instrument->syspath = "/sys/devices/usb1/" + port;
    instrument->devnode = std::string("/dev/bus/usb/001/") + devnum;

    char idProduct[5];
    std::snprintf(idProduct, sizeof idProduct, "%04x", product);
    // A umockdev device record: P is the sysfs path, N the node, E properties, A attributes and H
    // a binary attribute in hex; the escaped "\n" ends each attribute value as in sysfs.
    const std::string description =
        "P: /devices/usb1/" + port + "\nN: bus/usb/001/" + devnum +
        "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nE: DEVNAME=" + instrument->devnode +
        "\nE: BUSNUM=001\nE: DEVNUM=" + devnum +
        "\nA: busnum=1\\n\nA: devnum=" + std::to_string(instrument->devnum) +
        "\\n\nA: dev=189:" + std::to_string(instrument->devnum) +
        "\\n\nA: idVendor=04d8\\n\nA: idProduct=" + idProduct +
        "\\n\nA: speed=12\\n\nA: bConfigurationValue=1\\n\nA: bNumConfigurations=1\\n\n" +
        "H: descriptors=" + DescriptorsHex(product, type == Endpoints::Bulk ? 2 : 3) + "\n";
    GError* error = nullptr;
    if (!umockdev_testbed_add_from_string(testbed, description.c_str(), &error)) {
        g_clear_error(&error);
        return nullptr;
    }
    instrument->handler = umockdev_ioctl_base_new();
    // Both handlers receive the instrument, which stays alive in `instruments` for the rest of the
    // run.
    g_signal_connect(instrument->handler, "handle-ioctl", G_CALLBACK(OnIoctl), instrument.get());
    g_signal_connect(instrument->handler, "client-connected", G_CALLBACK(OnClientConnected),
                     instrument.get());
    if (!umockdev_testbed_attach_ioctl(testbed, instrument->devnode.c_str(), instrument->handler,
                                       &error)) {
        g_clear_error(&error);
        umockdev_testbed_remove_device(testbed, instrument->syspath.c_str());
        return nullptr;
    }
    // The add event goes out only after the ioctl handler is attached, so a driver reacting to it
    // can already open the node.
    umockdev_testbed_uevent(testbed, instrument->syspath.c_str(), "add");
    instruments.push_back(std::move(instrument));
    return instruments.back().get();
}

void EmulatedBus::Unplug(EmulatedInstrument* instrument) {
    std::lock_guard<std::mutex> guard(busLock);
    Disconnect(*instrument);
}

void EmulatedBus::UnplugAll() {
    std::lock_guard<std::mutex> guard(busLock);
    for (auto& instrument : instruments)
        Disconnect(*instrument);
}

void EmulatedBus::ResetMemory() {
    std::lock_guard<std::mutex> guard(busLock);
    // The memory is shared by every plugged instrument, so this resets all of them.
    k740sim::FillDemoMemory(k740sim::TheMemory());
}

void EmulatedBus::ReadEeprom(uint32_t address, uint8_t* out, uint32_t length) {
    std::lock_guard<std::mutex> guard(busLock);
    // These accessors take the bus lock so they never interleave with a request being answered on
    // the handler thread.
    k740sim::ReadMemory(k740sim::TheMemory().eeprom, k740sim::EepromSize, address, out, length);
}

void EmulatedBus::WriteEeprom(uint32_t address, const uint8_t* in, uint32_t length) {
    std::lock_guard<std::mutex> guard(busLock);
    k740sim::WriteMemory(k740sim::TheMemory().eeprom, k740sim::EepromSize, address, in, length);
}

void EmulatedBus::ReadData(uint32_t address, uint8_t* out, uint32_t length) {
    std::lock_guard<std::mutex> guard(busLock);
    k740sim::ReadMemory(k740sim::TheMemory().data, k740sim::DataSize, address, out, length);
}

void EmulatedBus::SetFault(EmulatedInstrument* instrument, int fault, uint32_t arg) {
    std::lock_guard<std::mutex> guard(busLock);
    // Replaces any earlier fault, including a late reply set before.
    instrument->faults = k740sim::Faults{fault, arg, 0, 0};
}

void EmulatedBus::SetLateReply(EmulatedInstrument* instrument, uint32_t request, uint32_t delayMs) {
    std::lock_guard<std::mutex> guard(busLock);
    // The fault's second field holds the request and the last its delay.
    instrument->faults = k740sim::Faults{K740SIM_FAULT_LATE_REPLY, request, 0, delayMs};
}

void EmulatedBus::UnplugDuringReply(EmulatedInstrument* instrument, uint32_t n) {
    std::lock_guard<std::mutex> guard(busLock);
    instrument->unplugDuringReply = n;
}

void EmulatedBus::SetBusy(EmulatedInstrument* instrument, bool busy) {
    std::lock_guard<std::mutex> guard(busLock);
    instrument->busy = busy;
}

std::vector<UsbRequest> EmulatedBus::Requests(EmulatedInstrument* instrument) {
    std::lock_guard<std::mutex> guard(busLock);
    // Returns a copy taken under the lock, safe to inspect while the handler keeps recording.
    return instrument->requests;
}

std::vector<uint8_t> EmulatedBus::TransferTypes(EmulatedInstrument* instrument) {
    std::lock_guard<std::mutex> guard(busLock);
    return instrument->transferTypes;
}

int EmulatedBus::OpenClients(EmulatedInstrument* instrument) {
    std::lock_guard<std::mutex> guard(busLock);
    return static_cast<int>(std::count_if(
        instrument->clients.begin(), instrument->clients.end(),
        [](UMockdevIoctlClient* client) { return umockdev_ioctl_client_get_connected(client); }));
}

bool EmulatedBus::WaitUntilClosed(EmulatedInstrument* instrument) {
    // Polls every 5 ms for up to 1000 rounds, about five seconds, without holding the lock between
    // polls.
    for (int i = 0; i < 1000; ++i) {
        if (OpenClients(instrument) == 0)
            return true;
        g_usleep(5000);
    }
    return false;
}

bool EmulatedBus::Claimed(EmulatedInstrument* instrument) {
    std::lock_guard<std::mutex> guard(busLock);
    return instrument->claimed;
}

bool EmulatedBus::Attached(EmulatedInstrument* instrument) {
    std::lock_guard<std::mutex> guard(busLock);
    return instrument->attached;
}
