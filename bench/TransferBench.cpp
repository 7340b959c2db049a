// Opening and saving a project of 60 branches through the simulated
// instrument, with the EEPROM pauses replaced by nothing, beside the raw cost
// of the same exchanges: the very request frames of the command sent through
// the driver's entry points on pipes of their own, each reply read back. The
// difference is what the program adds (connection set-up and drain, frame
// building and checks, status texts, copies); the goal is at most half the
// exchange cost.
#include "data/MemoryMap.h"
#include "drivers/mpusbapi.h"
#include "drivers/sim/k740sim.h"
#include "link/Fix64usb.h"
#include "link/StatusSink.h"
#include "platform/Pause.h"
#include "transfer/ProjectTransfer.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace {

class NoStatus : public StatusSink {
public:
    void SetStatus(const QString& text) override { last = text; }
    QString StatusText() const override { return last; }
    QString last;
};

void NoPause(unsigned) {}

// One project of 60 branches in slot 0, the only one listed.
void PutProject() {
    k740sim_reset();
    ProjectImage p;
    std::memset(&p, 0x5A, sizeof p);
    p.header.branchCount = MaxBranches;
    k740sim_write_eeprom(DeviceMemoryMap::ProjectSlot(0), &p, 44 + 60 * 78);
    ConfigBlockLayout block;
    k740sim_read_eeprom(DeviceMemoryMap::ConfigBlock, &block, sizeof block);
    block.projectCount = 1;
    k740sim_write_eeprom(DeviceMemoryMap::ConfigBlock, &block, sizeof block);
}

bool Open(TFix64& device, NoStatus& status, ProjectImage& into) {
    return ReadProjectFromDevice(
               device, status, nullptr, [](const QStringList&) { return 0; }, into) == 0;
}

bool Save(TFix64& device, NoStatus& status, ProjectImage& project) {
    return WriteProjectToSlot(device, status, project, 0).Written();
}

// The request frames one run of a command sent, as the instrument logged them.
std::vector<std::array<uint8_t, 64>> LoggedRequests() {
    std::vector<std::array<uint8_t, 64>> frames(k740sim_request_count());
    for (uint32_t i = 0; i < frames.size(); ++i)
        k740sim_request(i, frames[i].data());
    return frames;
}

// The same exchanges with nothing of the program around them.
void RawExchanges(const std::vector<std::array<uint8_t, 64>>& requests) {
    void* in = _MPUSBOpen(0, DeviceSelector, DeviceEndpoint, MPUSB_DIR_READ, 0);
    void* out = _MPUSBOpen(0, DeviceSelector, DeviceEndpoint, MPUSB_DIR_WRITE, 0);
    uint8_t reply[64];
    uint32_t count = 0;
    for (const auto& request : requests) {
        _MPUSBWrite(out, request.data(), 64, &count, FrameTimeoutMs);
        _MPUSBRead(in, reply, 64, &count, FrameTimeoutMs);
    }
    benchmark::DoNotOptimize(reply);
    _MPUSBClose(in);
    _MPUSBClose(out);
}

template <typename Command> void Program(benchmark::State& state, Command command) {
    PutProject();
    platform::SetPauseFunction(&NoPause);
    TFix64 device;
    NoStatus status;
    auto project = std::make_unique<ProjectImage>();
    for (auto _ : state) {
        if (!command(device, status, *project)) {
            state.SkipWithError("the command failed");
            break;
        }
        benchmark::ClobberMemory();
    }
    platform::SetPauseFunction(nullptr);
}

template <typename Command> void Raw(benchmark::State& state, Command command) {
    // One run of the command gives the frames it exchanges.
    PutProject();
    platform::SetPauseFunction(&NoPause);
    {
        TFix64 device;
        NoStatus status;
        auto project = std::make_unique<ProjectImage>();
        std::memset(project.get(), 0x5A, sizeof *project);
        project->header.branchCount = MaxBranches;
        if (!command(device, status, *project)) {
            state.SkipWithError("the command failed");
            return;
        }
    }
    platform::SetPauseFunction(nullptr);
    const auto requests = LoggedRequests();
    for (auto _ : state)
        RawExchanges(requests);
    state.counters["frames"] = static_cast<double>(requests.size());
}

void BM_OpenProject60(benchmark::State& state) {
    Program(state, Open);
}
void BM_OpenProject60_RawExchanges(benchmark::State& state) {
    Raw(state, Open);
}
void BM_SaveProject60(benchmark::State& state) {
    Program(state, [](TFix64& device, NoStatus& status, ProjectImage& project) {
        std::memset(&project, 0x5A, sizeof project);
        project.header.branchCount = MaxBranches;
        return Save(device, status, project);
    });
}
void BM_SaveProject60_RawExchanges(benchmark::State& state) {
    Raw(state, Save);
}

} // namespace

BENCHMARK(BM_OpenProject60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenProject60_RawExchanges)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveProject60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveProject60_RawExchanges)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
