#pragma once
// What every window test needs: a fresh user data folder and lock folder, the
// program-wide state of the shell reset, scripted dialogs that fail the test
// on any dialog it did not expect, the simulated instrument with its demo
// data, and the process exit recorded instead of taken.
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

class QWidget;
class TMainF;

// Texts in test failures as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// Back to the state at program start: empty project, valve tables and
// language tables, source language, display units 0, no device object.
void ResetShellState();

// The widget that Tab moves to from `widget`.
QWidget* NextTabStop(const QWidget* widget);

// Processes events until `done` holds, for at most five seconds.
bool WaitUntil(const std::function<bool()>& done);
// A window's frame is known once the window manager has framed it.
bool Framed(const QWidget& widget);
// Processes events for a while, so that a window manager carries out its
// last resize and move of a window it framed.
void SettleWindows();

class ShellTest : public ::testing::Test {
public:
    // Exit codes asked for since the test began.
    static std::vector<int>& ExitCodes();

protected:
    ShellTest();
    ~ShellTest() override;

    void SetUp() override;
    void TearDown() override;

    // The seven windows, with the start-up timer held so that the test runs
    // the start-up sequence itself.
    TMainF& CreateWindows();
    // Writes both valve-database files from the simulated instrument's demo
    // database, so that start-up finds them.
    void WriteValveFiles();
    // Runs the start-up sequence with the valve files present: no dialog.
    TMainF& StartIdle();

    // The user lets the project's changes go: the next command that replaces
    // the project is answered No to each save question it asks.
    void LetChangesGo(const TMainF& window);
    // The places the project lives in hold what the editor holds, as after
    // a save to each: nothing to save until the next change. For a project
    // a test made in CurrentProject by hand.
    static void MarkInStep(TMainF& window);

    QString DataFolder() const; // the user data folder, ending in "/"
    QString TempPath(const QString& name) const { return files.filePath(name); }

    TemporaryUserData userData;
    QTemporaryDir runtimeDir;
    QTemporaryDir files;
    RecordedPauses pauses;
    platform::ScriptedDialogs dialogs;
    QStringList statusTexts; // every status text shown by the main window
    int startupsFinished = 0;

private:
    QByteArray previousRuntimeDir;
    bool hadRuntimeDir = false;
};
