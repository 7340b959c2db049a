/*
 * Implements the window-test fixture and its helpers. The constructor points XDG_RUNTIME_DIR at a
 * temporary folder for each test, and the destructor puts back the value or absence it found.
 * SetUp wipes the shell's program-wide tables, resets the simulated instrument, clears the
 * recorded exit codes and routes termination into RecordExit; TearDown destroys the windows and
 * wipes the state again. CreateWindows must come before a test calls timerAfterStartTimer by hand,
 * since it stops the start-up timer and hooks the status and start-up signals. StartIdle chains
 * WriteValveFiles, CreateWindows and that start-up run.
 */
#include "tests/shell/ShellFixture.h"

#include "data/MemoryMap.h"
#include "data/ProjectImage.h"
#include "data/ProjectNames.h"
#include "data/Units.h"
#include "data/ValveDatabase.h"
#include "drivers/sim/k740sim.h"
#include "lang/Lang.h"
#include "link/Fix64usb.h"
#include "platform/Paths.h"
#include "shell/Main.h"
#include "transfer/ProjectTransfer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstring>

namespace {

void RecordExit(int exitCode) {
    // Appends instead of exiting, so a test can check how many exits were asked for and with which
    // codes; the list is emptied only in SetUp or by a test.
    ShellTest::ExitCodes().push_back(exitCode);
}

} // namespace

bool WaitUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        // Gives up after 5000 ms of wall time; done is checked again after each pass of event
        // processing, which lasts at most 20 ms.
        if (timer.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

bool Framed(const QWidget& widget) {
    const QWindow* window = widget.windowHandle();
    // Null frame margins mean no frame has been put round the window yet, so an exposed but
    // unframed window still counts as not framed.
    return window && window->isExposed() && !window->frameMargins().isNull();
}

void SettleWindows() {
    QElapsedTimer settle;
    settle.start();
    // Runs for a fixed 300 ms with no condition to end it early, so it never fails but always
    // costs that time.
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void ResetShellState() {
    CurrentProject = ProjectImage{};
    std::memset(&ConfigBlock, 0, sizeof ConfigBlock);
    ResetProjectNames();
    std::memset(&Manufacturers, 0, sizeof Manufacturers);
    std::memset(ManufacturerNames, 0, sizeof ManufacturerNames);
    std::memset(Valves, 0, sizeof Valves);
    CurrentValveIndex = 0;
    CurrentValve = ValveRecord{};
    DisplayPressure = PressureValue{0.0, 0};
    DisplayFlow = FlowValue{0.0, 0};
    ResetLanguages();
    Fix64Device = nullptr;
}

QWidget* NextTabStop(const QWidget* widget) {
    QWidget* next = widget->nextInFocusChain();
    // Skips widgets without Tab focus; stopping when the chain comes back to widget keeps the loop
    // finite, so the result is widget itself when it is the only Tab stop, or null if the chain
    // ends.
    while (next && next != widget && !(next->focusPolicy() & Qt::TabFocus))
        next = next->nextInFocusChain();
    return next;
}

std::vector<int>& ShellTest::ExitCodes() {
    // A function-local static, so the list outlives each test object and RecordExit can reach it
    // without a fixture pointer.
    static std::vector<int> codes;
    return codes;
}

ShellTest::ShellTest()
    : previousRuntimeDir(qgetenv("XDG_RUNTIME_DIR")),
      hadRuntimeDir(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
    // Each test has a runtime folder of its own, as it has a data folder
    // (which holds its single-instance lock) of its own.
    qputenv("XDG_RUNTIME_DIR", runtimeDir.path().toLocal8Bit());
}

ShellTest::~ShellTest() {
    // An unset variable is unset again rather than left with an empty value.
    if (hadRuntimeDir)
        qputenv("XDG_RUNTIME_DIR", previousRuntimeDir);
    else
        qunsetenv("XDG_RUNTIME_DIR");
}

void ShellTest::SetUp() {
    dialogs.SetFailureHandler(
        [](const QString& failure) { ADD_FAILURE() << failure.toStdString(); });
    ResetShellState();
    k740sim_reset();
    ExitCodes().clear();
    // From here on, a termination request from the main window lands in ExitCodes instead of
    // ending the test process.
    TMainF::SetTerminateFunction(&RecordExit);
}

void ShellTest::TearDown() {
    DestroyProgramWindows();
    // Removed only after the windows are destroyed, so exits asked for during destruction are
    // still recorded.
    TMainF::SetTerminateFunction(nullptr);
    ResetShellState();
}

TMainF& ShellTest::CreateWindows() {
    CreateProgramWindows();
    // Stopped at once so start-up never runs on its own; the test calls timerAfterStartTimer when
    // it is ready, as StartIdle does.
    MainF->timerAfterStart->stop();
    QObject::connect(MainF, &TMainF::StatusShown,
                     [this](const QString& text) { statusTexts << text; });
    QObject::connect(MainF, &TMainF::StartupFinished, [this] { ++startupsFinished; });
    return *MainF;
}

void ShellTest::WriteValveFiles() {
    TFix64 device;
    RecordingStatus status;
    // An ASSERT in a void helper returns from this helper only; the caller goes on unless it
    // checks for a fatal failure.
    ASSERT_TRUE(ReadValveDatabase(device, status, nullptr));
    ASSERT_TRUE(QFile::exists(ValvesFilePath()));
    // Start-up must find the files, not what this read left in the tables.
    std::memset(&Manufacturers, 0, sizeof Manufacturers);
    std::memset(ManufacturerNames, 0, sizeof ManufacturerNames);
    std::memset(Valves, 0, sizeof Valves);
}

TMainF& ShellTest::StartIdle() {
    WriteValveFiles();
    TMainF& window = CreateWindows();
    window.timerAfterStartTimer();
    // Exactly one StartupFinished is expected since CreateWindows connected the counter; clearing
    // statusTexts then leaves only texts from the test's own steps.
    EXPECT_EQ(startupsFinished, 1);
    statusTexts.clear();
    return window;
}

QString ShellTest::DataFolder() const {
    return UserDataPath(QStringLiteral("K740 User Software"));
}

void ShellTest::LetChangesGo(const TMainF& window) {
    // Each answer is queued only when that save question will be asked, so the scripted dialogs
    // see neither a missing nor an extra question.
    if (window.FileNeedsSaving())
        dialogs.ExpectMessage(platform::DialogAnswer::No, QStringLiteral("Save now?"));
    if (window.DeviceNeedsSaving())
        dialogs.ExpectMessage(platform::DialogAnswer::No, QStringLiteral("Save now to device?"));
}

void ShellTest::MarkInStep(TMainF& window) {
    // FileCopy and the device record both take the confirmed content, then the caption and actions
    // are refreshed to match.
    window.FileCopy = window.ConfirmedContent();
    window.OnDevice.Opened(CurrentProject.header, window.ConfirmedContent());
    window.UpdateCaptionAndActions();
}
