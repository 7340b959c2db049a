// The link's reply checks and memory commands, through a driver whose replies
// the input scripts: each reply is missing, the request echoed, the echo with
// some bytes changed (and its CRC made right or not), or any 64 bytes. A
// protocol failure must be a Fix64Error; a read must hand back exactly the
// payload of each reply and never touch a byte past its buffer.
#include "fuzz/FuzzSupport.h"
#include "link/Fix64usb.h"
#include "platform/Pause.h"
#include "tests/link/FakeDriver.h"

#include <cstring>
#include <vector>

namespace {

fuzz::Input* script = nullptr;
TFix64* linkUnderTest = nullptr;
// The replies read for the requests of the current operation. Frames read
// while the link gets back in step after an earlier failure (its marker's
// reply and the late ones it drops) are not among them.
std::vector<UsbFrame> replies;
std::size_t firstRequest = 0;

bool ScriptedReply(const UsbFrame& request, UsbFrame& reply) {
    switch (script->Byte() % 4) {
    case 0:
        return false;
    case 1:
        reply = request;
        break;
    case 2: {
        reply = request;
        const uint8_t patch = script->Byte();
        for (int i = 0; i < (patch & 7); ++i) {
            const uint8_t at = script->Byte() % 64;
            reply[at] = script->Byte();
        }
        if (patch & 8)
            reply[63] = TFix64::FrameCrc(reply);
        break;
    }
    default:
        for (uint8_t& byte : reply.bytes)
            byte = script->Byte();
        break;
    }
    if (FakeDriver::written.size() > firstRequest && linkUnderTest->InStep())
        replies.push_back(reply);
    return true;
}

// The bytes a chunked read should have delivered: 52 bytes of payload from
// each reply, the last one cut to what is left.
std::vector<uint8_t> Payloads(std::size_t length) {
    std::vector<uint8_t> bytes;
    for (const UsbFrame& reply : replies) {
        const std::size_t n = std::min<std::size_t>(FramePayload, length - bytes.size());
        bytes.insert(bytes.end(), reply.bytes + 11, reply.bytes + 11 + n);
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    platform::SetPauseFunction([](unsigned) {});
    fuzz::Input input(data, size);
    script = &input;
    TFix64 device;
    linkUnderTest = &device;
    FakeDriver::Install(device);
    FakeDriver::answer = &ScriptedReply;
    device.inPipe = FakeDriver::Handle(1);
    device.outPipe = FakeDriver::Handle(2);
    device.timeoutMs = FrameTimeoutMs;
    device.slaveAddress = input.Byte();

    for (int op = 0; op < 8 && !input.AtEnd(); ++op) {
        replies.clear();
        firstRequest = FakeDriver::written.size();
        const uint8_t kind = input.Byte() % 7;
        const uint32_t address = input.Long();
        const uint16_t length = input.Word() % 700;
        // Heap buffers of the exact length, so that a byte past them is seen.
        std::vector<uint8_t> buffer(length);
        std::vector<uint8_t> source(length, 0x5A);
        try {
            switch (kind) {
            case 0:
                device.Ping();
                break;
            case 1: {
                const auto n = static_cast<uint8_t>(length);
                std::vector<uint8_t> block(n);
                device.ReadEepromBlock(address, block.data(), n);
                fuzz::Check(n > 0 && n <= FramePayload, "a block read of a bad length worked");
                fuzz::Check(std::memcmp(block.data(), replies.back().bytes + 11, n) == 0,
                            "the block is not the reply's payload");
                break;
            }
            case 2:
                device.ReadEeprom(address, buffer.data(), length);
                fuzz::Check(buffer == Payloads(length), "EEPROM read is not the replies' payload");
                break;
            case 3:
                device.ReadData(address, buffer.data(), length);
                fuzz::Check(buffer == Payloads(length), "data read is not the replies' payload");
                break;
            case 4:
                device.WriteEeprom(address, source.data(), length);
                break;
            case 5: {
                uint8_t frameData[FramePayload];
                std::memset(frameData, input.Byte(), sizeof frameData);
                const uint8_t flags = input.Byte();
                const uint8_t command = input.Byte();
                const uint8_t p1 = input.Byte();
                const uint8_t p2 = input.Byte();
                const uint8_t p3 = input.Byte();
                device.Transact(command, p1, p2, p3, flags & 1 ? &address : nullptr,
                                flags & 2 ? frameData : nullptr);
                break;
            }
            default:
                device.Flush();
                break;
            }
        } catch (const Fix64Error&) {
            // A protocol failure, as a bad reply should give.
        }
    }
    script = nullptr;
    linkUnderTest = nullptr;
    return 0;
}
