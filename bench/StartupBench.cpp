// Start-up time: from starting the program to its idle main window, under the
// offscreen platform, less the 200 ms start-up timer that the program waits
// for on purpose. Printed beside the same measure of a bare QApplication with
// one empty QMainWindow, started by this program itself with --bare-window.
//
// The demo program is started with K740_QUIT_WHEN_IDLE set, so that it prints
// "idle" once its start-up sequence has ended, and with both valve-database
// files in place, so that it asks nothing.
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr double StartupTimerSeconds = 0.200;

std::string selfPath;

// Starts `program` with `arguments` and the extra environment, and returns the
// seconds until it printed "idle"; -1 when it did not.
double SecondsToIdle(const std::string& program, const std::vector<std::string>& arguments,
                     const std::vector<std::string>& extraEnvironment) {
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args{program};
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return -1;
    }
    std::string text;
    char buffer[64];
    ssize_t n;
    while (text.find("idle\n") == std::string::npos &&
           (n = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    const auto idle = std::chrono::steady_clock::now();
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (text.find("idle\n") == std::string::npos)
        return -1;
    return std::chrono::duration<double>(idle - start).count();
}

void WriteZeroFile(const QString& path, qint64 size) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(size, '\0'));
}

void BM_ProgramStartToIdleWindow(benchmark::State& state) {
    QTemporaryDir data;
    QTemporaryDir runtime;
    const QString folder = data.path() + QStringLiteral("/K740 User Software/");
    QDir().mkpath(folder);
    WriteZeroFile(folder + QStringLiteral("manufacturers.bin"), 561);
    WriteZeroFile(folder + QStringLiteral("valves.bin"), 252000);
    const std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen", "K740_QUIT_WHEN_IDLE=1",
                                               "XDG_DATA_HOME=" + data.path().toStdString(),
                                               "XDG_RUNTIME_DIR=" + runtime.path().toStdString()};
    for (auto _ : state) {
        const double seconds = SecondsToIdle(K740_DEMO_PROGRAM, {}, environment);
        if (seconds < 0) {
            state.SkipWithError("the program did not reach its idle window");
            break;
        }
        state.SetIterationTime(seconds - StartupTimerSeconds);
    }
}
BENCHMARK(BM_ProgramStartToIdleWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_BareQMainWindowStartToIdle(benchmark::State& state) {
    const std::vector<std::string> environment{"QT_QPA_PLATFORM=offscreen"};
    for (auto _ : state) {
        const double seconds = SecondsToIdle(selfPath, {"--bare-window"}, environment);
        if (seconds < 0) {
            state.SkipWithError("the bare window did not start");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_BareQMainWindowStartToIdle)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// The peer: a bare QApplication showing one empty QMainWindow, which reports
// "idle" the same way the program does.
int RunBareWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.show();
    QTimer::singleShot(0, &app, [] {
        std::fputs("idle\n", stdout);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    return app.exec();
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--bare-window") == 0)
        return RunBareWindow(argc, argv);
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    selfPath = length > 0 ? std::string(path, static_cast<std::size_t>(length)) : argv[0];
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
