// A full record-log read, 6302 data-memory exchanges of 52 bytes from
// 0x180000, through the link and the simulated instrument with no delay;
// beside it the simulator answering the same 6302 requests on its own, which
// is the floor the link cannot go below.
#include "drivers/sim/k740sim.h"
#include "link/Fix64usb.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t LogStart = 0x180000;
constexpr int Exchanges = 6302; // chunks at 0x180000 + k * 52 while below 0x1CFFF0
constexpr int Chunk = FramePayload;

// The requests the link sends for a full read, built once.
const std::vector<UsbFrame>& LogRequests() {
    static const std::vector<UsbFrame> requests = [] {
        std::vector<UsbFrame> frames(Exchanges);
        for (int k = 0; k < Exchanges; ++k) {
            UsbFrame& frame = frames[k];
            frame = UsbFrame{};
            const uint32_t address = LogStart + static_cast<uint32_t>(k) * Chunk;
            frame[0] = FrameStart;
            frame[1] = MasterAddress;
            frame[2] = AnySlave;
            frame[3] = CmdReadData;
            frame[4] = Chunk;
            for (int i = 0; i < 4; ++i)
                frame[7 + i] = static_cast<uint8_t>(address >> (8 * i));
            frame[63] = TFix64::FrameCrc(frame);
        }
        return frames;
    }();
    return requests;
}

// One full read answered by the simulator alone, data copied out as the link
// does.
void SimulatorFullRead(uint8_t* buffer) {
    uint8_t reply[64];
    int offset = 0;
    for (const UsbFrame& request : LogRequests()) {
        k740sim_answer(request.bytes, reply);
        std::memcpy(buffer + offset, reply + 11, Chunk);
        offset += Chunk;
    }
}

void LinkFullRead(TFix64& device, uint8_t* buffer) {
    for (int k = 0; k < Exchanges; ++k)
        device.ReadData(LogStart + static_cast<uint32_t>(k) * Chunk, buffer + k * Chunk, Chunk);
}

// Time per exchange, from the time per full read.
benchmark::Counter PerExchange() {
    return benchmark::Counter(Exchanges, benchmark::Counter::kIsIterationInvariantRate |
                                             benchmark::Counter::kInvert);
}

void BM_SimulatorFullRead(benchmark::State& state) {
    k740sim_reset();
    std::vector<uint8_t> buffer(Exchanges * Chunk);
    for (auto _ : state) {
        SimulatorFullRead(buffer.data());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_exchange"] = PerExchange();
}

void BM_LinkFullRead(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    k740sim_reset();
    TFix64 device;
    if (!device.LoadDriver() || !device.Open(0)) {
        state.SkipWithError("the simulated instrument is not beside the benchmark");
        return;
    }
    device.SetAnySlave();
    device.timeoutMs = FrameTimeoutMs;
    std::vector<uint8_t> buffer(Exchanges * Chunk);

    // The simulator's own cost of one full read, best of a few, for the ratio.
    double simulatorSeconds = 1e9;
    for (int run = 0; run < 20; ++run) {
        const auto start = Clock::now();
        SimulatorFullRead(buffer.data());
        simulatorSeconds =
            std::min(simulatorSeconds, std::chrono::duration<double>(Clock::now() - start).count());
    }

    const auto start = Clock::now();
    for (auto _ : state) {
        LinkFullRead(device, buffer.data());
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    const double linkSeconds = std::chrono::duration<double>(Clock::now() - start).count() /
                               static_cast<double>(state.iterations());
    device.Close(0);

    // Every request reached the simulated instrument and was answered.
    uint8_t expected[Chunk];
    k740sim_read_data(LogStart + (Exchanges - 1) * Chunk, expected, Chunk);
    if (std::memcmp(buffer.data() + (Exchanges - 1) * Chunk, expected, Chunk) != 0)
        state.SkipWithError("the last chunk read differs from the simulated memory");

    state.counters["per_exchange"] = PerExchange();
    state.counters["x_simulator"] = linkSeconds / simulatorSeconds;
}

} // namespace

BENCHMARK(BM_SimulatorFullRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkFullRead)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
