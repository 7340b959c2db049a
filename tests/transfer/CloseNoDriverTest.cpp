// Closing with "Save now to device?" answered Yes when the driver library is
// missing: the error is shown and the window stays open, the settings having
// been written. This program runs in a folder of its own with no driver.
#include "data/MemoryMap.h"
#include "link/Fix64usb.h"
#include "shell/Main.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

TEST(CloseNoDriverTest, AnExceptionWhileSavingKeepsTheWindowOpen) {
    TemporaryUserData userData;
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    platform::ScriptedDialogs dialogs;
    dialogs.SetFailureHandler(
        [](const QString& failure) { ADD_FAILURE() << failure.toStdString(); });

    CreateProgramWindows();
    MainF->timerAfterStart->stop();
    MainF->LoadSettings(); // as the start-up sequence does
    TFix64 device;
    Fix64Device = &device;
    MainF->IsFromDevice = true;
    MainF->DeviceSlot = 0;
    MainF->show();

    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        dialogs.ExpectMessage(platform::DialogAnswer::Yes, QStringLiteral("Save now to device?"));
        dialogs.ExpectException(QStringLiteral("Cannot find usb serial library libmpusbapi.so"));

        MainF->close();

        EXPECT_EQ(dialogs.Pending(), 0);
        EXPECT_TRUE(MainF->isVisible());
        EXPECT_TRUE(MainF->IsModified());
        EXPECT_TRUE(
            QFile::exists(userData.path() + QStringLiteral("/K740 User Software/Valdrix.ini")));
    }

    Fix64Device = nullptr;
    DestroyProgramWindows();
}
