// The records: the walk of a full record log beside a bare loop that only
// steps over its blocks; a full log read through the simulated instrument
// and walked, beside the simulator answering the same requests alone;
// showing a 50000-sample record file beside reading the file alone; the
// first paint of each chart page at the window's size beside the same page
// with no points; and a 2-sample record shown after a 50000-sample one
// beside the same record shown after another 2-sample one.
#include "drivers/sim/k740sim.h"
#include "link/Connection.h"
#include "link/StatusSink.h"
#include "records/RecordChart.h"
#include "records/RecordFile.h"
#include "records/RecordLog.h"
#include "records/Records.h"
#include "transfer/RecordLogRead.h"

#include <QApplication>
#include <QImage>
#include <QLineSeries>
#include <QTabWidget>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t LogStart = 0x180000;

// A log filled to its last valid byte: headers each followed by 100 samples.
const std::vector<uint8_t>& FullLog() {
    static const std::vector<uint8_t> log = [] {
        std::vector<uint8_t> bytes(RecordLogBufferSize, 0xFF);
        std::size_t at = 0;
        int n = 0;
        while (at < static_cast<std::size_t>(RecordLogMaxLength)) {
            uint8_t* h = bytes.data() + at;
            std::memset(h, 0, 68);
            h[0] = RecordHeaderTag;
            std::memcpy(h + 2, "Record", 6);
            std::memcpy(h + 18, "Maker\x10Type", 10);
            const float presetting = 2.5f;
            std::memcpy(h + 54, &presetting, 4);
            h[58] = 0xE8;
            h[59] = 0x07; // 2024
            at += 68;
            for (int s = 0; s < 100 && at < static_cast<std::size_t>(RecordLogMaxLength); ++s) {
                uint8_t* b = bytes.data() + at;
                b[0] = SampleTag;
                b[1] = 4;
                const float pressure = 12000.0f + 12.5f * float(n);
                const float flow = 250.0f - 0.25f * float(n % 500);
                std::memcpy(b + 2, &pressure, 4);
                std::memcpy(b + 6, &flow, 4);
                b[10] = static_cast<uint8_t>(1 + n / 1440 % 28);
                b[11] = static_cast<uint8_t>(n / 60 % 24);
                b[12] = static_cast<uint8_t>(n % 60);
                b[13] = static_cast<uint8_t>(n * 7 % 60);
                ++n;
                at += 14;
            }
        }
        return bytes;
    }();
    return log;
}

void BM_ParseRecordLog_FullLog(benchmark::State& state) {
    const std::vector<uint8_t>& log = FullLog();
    auto tables = std::make_unique<RecordTables>();
    for (auto _ : state) {
        ParseRecordLog(log.data(), log.size(), RecordLogMaxLength, *tables);
        benchmark::DoNotOptimize(tables->SampleCount);
    }
    state.counters["samples"] = tables->SampleCount;
    state.counters["records"] = tables->RecordCount;
}
BENCHMARK(BM_ParseRecordLog_FullLog)->Unit(benchmark::kMillisecond);

// The reference: the same walk, stepping over the blocks and decoding nothing.
void BM_Reference_WalkBlocksOnly(benchmark::State& state) {
    const std::vector<uint8_t>& log = FullLog();
    for (auto _ : state) {
        int headers = 0, samples = 0;
        std::size_t at = 0;
        while (at < static_cast<std::size_t>(RecordLogMaxLength)) {
            const uint8_t tag = log[at];
            if (tag == RecordHeaderTag) {
                ++headers;
                at += 68;
            } else if (tag == SampleTag) {
                ++samples;
                at += 14;
            } else {
                ++at;
            }
        }
        benchmark::DoNotOptimize(headers);
        benchmark::DoNotOptimize(samples);
    }
}
BENCHMARK(BM_Reference_WalkBlocksOnly)->Unit(benchmark::kMillisecond);

class NoStatus : public StatusSink {
public:
    void SetStatus(const QString&) override {}
    QString StatusText() const override { return {}; }
};

// The full log through the link and the simulated instrument, then walked.
void BM_DeviceLogReadAndParse(benchmark::State& state) {
    k740sim_reset();
    k740sim_write_data(LogStart, FullLog().data(), RecordLogMaxLength);
    std::vector<uint8_t> buffer(RecordLogBufferSize);
    auto tables = std::make_unique<RecordTables>();
    TFix64 device;
    NoStatus status;
    int32_t length = 0;
    for (auto _ : state) {
        RunConnection(device, status, [&](TFix64& d, uint32_t) {
            length = ReadRecordLogChunks(d, buffer.data(), buffer.size());
        });
        ParseRecordLog(buffer.data(), buffer.size(), length, *tables);
        benchmark::DoNotOptimize(tables->SampleCount);
    }
    state.counters["bytes"] = length;
    k740sim_reset();
}
BENCHMARK(BM_DeviceLogReadAndParse)->Unit(benchmark::kMillisecond);

// The reference: the simulator answering the same 6302 requests on its own.
void BM_Reference_SimulatorAnswersOnly(benchmark::State& state) {
    k740sim_reset();
    k740sim_write_data(LogStart, FullLog().data(), RecordLogMaxLength);
    std::vector<UsbFrame> requests(RecordLogMaxChunks);
    for (int k = 0; k < RecordLogMaxChunks; ++k) {
        UsbFrame& f = requests[k];
        f = UsbFrame{};
        const uint32_t address = LogStart + static_cast<uint32_t>(k) * 52;
        f[0] = FrameStart;
        f[1] = MasterAddress;
        f[2] = AnySlave;
        f[3] = CmdReadData;
        f[4] = 52;
        for (int i = 0; i < 4; ++i)
            f[7 + i] = static_cast<uint8_t>(address >> (8 * i));
        f[63] = TFix64::FrameCrc(f);
    }
    std::vector<uint8_t> buffer(RecordLogBufferSize);
    for (auto _ : state) {
        uint8_t reply[64];
        std::size_t offset = 0;
        for (const UsbFrame& request : requests) {
            k740sim_answer(request.bytes, reply);
            std::memcpy(buffer.data() + offset, reply + 11, 52);
            offset += 52;
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    k740sim_reset();
}
BENCHMARK(BM_Reference_SimulatorAnswersOnly)->Unit(benchmark::kMillisecond);

// A record file of 50000 samples, written once.
const QString& BigRecordFile() {
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString name = dir.filePath(QStringLiteral("big.r740"));
        auto tables = std::make_unique<RecordTables>();
        tables->CurrentRecord = {QStringLiteral("Boiler room"),
                                 QStringLiteral("Maker"),
                                 QStringLiteral("Type"),
                                 QStringLiteral("2.50"),
                                 1,
                                 30,
                                 45};
        for (int i = 0; i < RecordFileSampleLimit; ++i)
            tables->SampleTable[i] = {
                0, QStringLiteral("03.04.2024"),
                QString::asprintf("%02d:%02d:%02d", i / 3600 % 24, i / 60 % 60, i % 60),
                QString::asprintf("%f", 12000.0 + 50.0 * std::sin(i / 300.0) + i % 7),
                QString::asprintf("%f", 250.0 + 20.0 * std::cos(i / 500.0))};
        tables->SampleCount = RecordFileSampleLimit;
        WriteRecordFile(name, *tables);
        return name;
    }();
    return path;
}

TRecordsF& Window() {
    static TRecordsF* window = [] {
        auto* w = new TRecordsF;
        w->resize(869, 640);
        w->show();
        QApplication::processEvents();
        return w;
    }();
    return *window;
}

// From the file read to the filled table model and both series.
void BM_ShowRecord_50000SampleFile(benchmark::State& state) {
    TRecordsF& window = Window();
    const QString& path = BigRecordFile();
    for (auto _ : state) {
        ReadRecordFile(path, RecordData);
        window.ShowRecord();
    }
    state.counters["rows"] = window.ShownRows;
}
BENCHMARK(BM_ShowRecord_50000SampleFile)->Unit(benchmark::kMillisecond);

// The reference: the file read alone.
void BM_Reference_ReadRecordFileOnly(benchmark::State& state) {
    const QString& path = BigRecordFile();
    auto tables = std::make_unique<RecordTables>();
    for (auto _ : state)
        ReadRecordFile(path, *tables);
}
BENCHMARK(BM_Reference_ReadRecordFileOnly)->Unit(benchmark::kMillisecond);

// The first paint of a chart page after its points were set, at the window's
// size, into an image; with `empty` the same page without points.
void ChartPaint(benchmark::State& state, bool flow, bool empty) {
    TRecordsF& window = Window();
    ReadRecordFile(BigRecordFile(), RecordData);
    window.ShowRecord();
    RecordChart* chart = flow ? window.ChartF : window.ChartP;
    QWidget* page = flow ? window.TabFlow : window.TabPressure;
    window.PageControl1->setCurrentWidget(page);
    QApplication::processEvents();
    const QList<QPointF> points = empty ? QList<QPointF>() : chart->Points();
    QImage image(page->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        chart->SetPoints(points);
        page->render(&image);
    }
    state.counters["drawn"] = chart->Series()->count();
}

void BM_FirstPaint_PressureChart(benchmark::State& state) {
    ChartPaint(state, false, false);
}
BENCHMARK(BM_FirstPaint_PressureChart)->Unit(benchmark::kMillisecond);

void BM_FirstPaint_FlowChart(benchmark::State& state) {
    ChartPaint(state, true, false);
}
BENCHMARK(BM_FirstPaint_FlowChart)->Unit(benchmark::kMillisecond);

void BM_Reference_FirstPaint_EmptyChart(benchmark::State& state) {
    ChartPaint(state, false, true);
}
BENCHMARK(BM_Reference_FirstPaint_EmptyChart)->Unit(benchmark::kMillisecond);

// Samples in RecordData for a record of `count` rows, from one
// 50000-sample table filled once. The `small` record holds pressures and
// flows of a few units, the others about a thousand times more, so the
// charts' left axes change their range and the width of their labels (which
// makes a chart lay out its axes again at once).
void UseSamples(int32_t count, bool small) {
    static const bool filled = [] {
        for (int i = 0; i < RecordFileSampleLimit; ++i)
            RecordData.SampleTable[i] = {
                0, QStringLiteral("03.04.2024"),
                QString::asprintf("%02d:%02d:%02d", i / 3600 % 24, i / 60 % 60, i % 60),
                QString::asprintf("%f", 1000000.0 + i % 97),
                QString::asprintf("%f", 2500.0 + i % 13)};
        return true;
    }();
    (void)filled;
    for (int i = 0; i < 2; ++i) {
        RecordData.SampleTable[i].pressure = QString::asprintf("%f", small ? 5.0 + i : 1000000.0);
        RecordData.SampleTable[i].flow = QString::asprintf("%f", small ? 1.0 + i : 2500.0);
    }
    RecordData.SampleCount = count;
    RecordData.SelectedRecord = 0;
}

// Shows a record of `before` samples (not timed), then a record of 2 other
// samples until the window has handled what the showing left for it to do.
// The table page is shown, as when the window opens.
void ShowShortAfter(benchmark::State& state, int32_t before) {
    TRecordsF& window = Window();
    window.PageControl1->setCurrentWidget(window.TabTable);
    QApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        UseSamples(before, false);
        window.ShowRecord();
        QApplication::processEvents();
        state.ResumeTiming();
        UseSamples(2, true);
        window.ShowRecord();
        QApplication::processEvents();
    }
    state.counters["rows"] = window.ShownRows;
}

void BM_ShowShortRecord_After50000Samples(benchmark::State& state) {
    ShowShortAfter(state, 50000);
}
BENCHMARK(BM_ShowShortRecord_After50000Samples)->Unit(benchmark::kMillisecond);

// The reference: the same record shown after another record of 2 samples.
void BM_Reference_ShowShortRecord_After2Samples(benchmark::State& state) {
    ShowShortAfter(state, 2);
}
BENCHMARK(BM_Reference_ShowShortRecord_After2Samples)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
