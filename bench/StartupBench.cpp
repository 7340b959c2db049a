// Start-up time: from creating the program's windows to its idle main window,
// under the offscreen platform, less the 200 ms start-up timer that the
// program waits for on purpose. Printed beside the same measure of one empty
// QMainWindow.
//
// The program is driven in this process, as its entry does: the seven windows
// are created, the main window is shown, and the measure ends when the
// start-up sequence has ended and the events it left are handled. Both
// valve-database files are in place, so that it asks nothing. The windows are
// destroyed without being closed, so no settings are written.
#include "shell/Main.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr double StartupTimerSeconds = 0.200;

void WriteZeroFile(const QString& path, qint64 size) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(size, '\0'));
}

// Runs the event loop until `finished` is emitted by `sender` and the events
// left behind are handled; returns the seconds from `start`.
template <typename Sender, typename Signal>
double SecondsUntilIdle(std::chrono::steady_clock::time_point start, Sender* sender,
                        Signal finished) {
    QEventLoop loop;
    QObject::connect(sender, finished, &loop,
                     [&loop] { QTimer::singleShot(0, &loop, [&loop] { loop.quit(); }); });
    loop.exec();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ProgramStartToIdleWindow(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CreateProgramWindows();
        MainF->show();
        const double seconds = SecondsUntilIdle(start, MainF, &TMainF::StartupFinished);
        DestroyProgramWindows();
        state.SetIterationTime(seconds - StartupTimerSeconds);
    }
}
BENCHMARK(BM_ProgramStartToIdleWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// The peer: one empty QMainWindow, shown, until its events are handled.
class BareWindow : public QMainWindow {
    Q_OBJECT
signals:
    void Shown();
};

void BM_BareQMainWindowStartToIdle(benchmark::State& state) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto* window = new BareWindow;
        window->show();
        QTimer::singleShot(0, window, [window] { emit window->Shown(); });
        const double seconds = SecondsUntilIdle(start, window, &BareWindow::Shown);
        delete window;
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_BareQMainWindowStartToIdle)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    // A user data folder of its own with both valve-database files, and a
    // lock folder of its own.
    QTemporaryDir data;
    QTemporaryDir runtime;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString folder = data.path() + QStringLiteral("/K740 User Software/");
    QDir().mkpath(folder);
    WriteZeroFile(folder + QStringLiteral("manufacturers.bin"), 561);
    WriteZeroFile(folder + QStringLiteral("valves.bin"), 252000);

    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "StartupBench.moc"
