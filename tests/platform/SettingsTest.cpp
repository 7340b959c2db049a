// The settings file Valdrix.ini: defaults, clamps, the written order, updates
// that keep the rest of the file, and a write that fails.
#include "platform/Settings.h"
#include "platform/Paths.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

// Each test holds a TemporaryUserData, so SettingsFilePath lies in a temporary folder and no test
// touches the real settings.
class SettingsTest : public ::testing::Test {
protected:
    static void Put(const QByteArray& bytes) {
        QFile file(SettingsFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // A missing file reads as "<missing>", which no expected content equals, not even an empty
    // file.
    static QByteArray Contents() {
        QFile file(SettingsFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Every field set to a value no default has, so that each read shows.
    static Settings Garbage() { return Settings{-77, -77, -77, -77, -77, -77, -77, -77, -77}; }

    // Loading over -77 in every field makes a field that LoadSettingsFile leaves alone fail its
    // compare instead of passing by chance.
    static Settings Loaded() {
        Settings settings = Garbage();
        LoadSettingsFile(settings);
        return settings;
    }

    TemporaryUserData userData;
};

void ExpectSettings(const Settings& s, const Settings& expected) {
    EXPECT_EQ(s.flowUnit, expected.flowUnit);
    EXPECT_EQ(s.pressUnit, expected.pressUnit);
    EXPECT_EQ(s.marginLeft, expected.marginLeft);
    EXPECT_EQ(s.marginRight, expected.marginRight);
    EXPECT_EQ(s.marginTop, expected.marginTop);
    EXPECT_EQ(s.marginBottom, expected.marginBottom);
    EXPECT_EQ(s.language, expected.language);
    EXPECT_EQ(s.lastFirmware, expected.lastFirmware);
    EXPECT_EQ(s.textGroup, expected.textGroup);
}

TEST_F(SettingsTest, FileLiesInTheUserDataFolder) {
    EXPECT_EQ(SettingsFilePath(),
              UserDataPath(QStringLiteral("K740 User Software")) + QStringLiteral("Valdrix.ini"));
    EXPECT_TRUE(SettingsFilePath().startsWith(userData.path()));
}

TEST_F(SettingsTest, MissingFileGivesTheDefaults) {
    // The defaults are flow 1, pressure 2, margins 25, and language, firmware and text group 0;
    // the omitted ninth field, the text group, is 0.
    ExpectSettings(Loaded(), Settings{1, 2, 25, 25, 25, 25, 0, 0});
}

TEST_F(SettingsTest, ValuesAreReadClampedOrTakenAsTheyStand) {
    struct Case {
        const char* file;
        Settings expected;
    };
    // Units are clamped, Flow 12 to 9 and Pressure 15 to 11, negatives to 0; a value that is no
    // number keeps the default; margins are taken as they stand, even -5 and 500; a language or
    // text group out of range falls back to 0 rather than being clamped.
    const Case cases[] = {
        {"[Units]\nPressure=15\nFlow=12\n", {9, 11, 25, 25, 25, 25, 0, 0}},
        {"[Units]\nPressure=-3\nFlow=-1\n", {0, 0, 25, 25, 25, 25, 0, 0}},
        {"[Units]\nPressure=11\nFlow=9\n", {9, 11, 25, 25, 25, 25, 0, 0}},
        {"[Units]\nFlow=abc\nPressure=\n", {1, 2, 25, 25, 25, 25, 0, 0}},
        {"[Print]\nLeft=-5\nRight=7\nTop=500\nBottom=0\n", {1, 2, -5, 7, 500, 0, 0, 0}},
        {"[Options]\nLanguage=3\nFirmware=42\n", {1, 2, 25, 25, 25, 25, 3, 42}},
        {"[Options]\nLanguage=99\n", {1, 2, 25, 25, 25, 25, 99, 0}},
        // A language past the 100 places of the language tables is the
        // source language.
        {"[Options]\nLanguage=100\n", {1, 2, 25, 25, 25, 25, 0, 0}},
        {"[Options]\nLanguage=-1\n", {1, 2, 25, 25, 25, 25, 0, 0}},
        // A text group is 16 bits; another number is no text group.
        {"[Options]\nTextGroup=11\n", {1, 2, 25, 25, 25, 25, 0, 0, 11}},
        {"[Options]\nTextGroup=65535\n", {1, 2, 25, 25, 25, 25, 0, 0, 65535}},
        {"[Options]\nTextGroup=65536\n", {1, 2, 25, 25, 25, 25, 0, 0, 0}},
        {"[Options]\nTextGroup=-1\n", {1, 2, 25, 25, 25, 25, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case rewrites the whole file, so no key from an earlier case is read.
        Put(c.file);
        ExpectSettings(Loaded(), c.expected);
    }
}

TEST_F(SettingsTest, NewFileHoldsTheKeysInTheirOrder) {
    // Sections are written Units, Options, Print, each with its keys in a fixed order.
    ASSERT_TRUE(SaveSettingsFile(Settings{3, 4, 10, 11, 12, 13, 2, 17, 11}));
    EXPECT_EQ(Contents(), "[Units]\nFlow=3\nPressure=4\n"
                          "[Options]\nLanguage=2\nFirmware=17\nTextGroup=11\n"
                          "[Print]\nLeft=10\nRight=11\nTop=12\nBottom=13\n");
    ExpectSettings(Loaded(), Settings{3, 4, 10, 11, 12, 13, 2, 17, 11});
}

TEST_F(SettingsTest, SaveUpdatesKeysInPlaceAndKeepsTheRest) {
    // Known keys such as Top and Pressure get their new values where they stand, unknown keys and
    // sections stay, missing keys go to the end of their section and missing sections to the end
    // of the file; CRLF line ends come back as LF.
    Put("[Print]\r\nTop=1\r\nPaper=A4\r\n[Window]\r\nWidth=846\r\n[Units]\r\nPressure=5\r\n");
    ASSERT_TRUE(SaveSettingsFile(Settings{0, 6, 20, 21, 22, 23, 1, 9}));
    EXPECT_EQ(Contents(), "[Print]\nTop=22\nPaper=A4\nLeft=20\nRight=21\nBottom=23\n"
                          "[Window]\nWidth=846\n"
                          "[Units]\nPressure=6\nFlow=0\n"
                          "[Options]\nLanguage=1\nFirmware=9\nTextGroup=0\n");
}

TEST_F(SettingsTest, FailedSaveReportsFalseAndTheNextStartReadsTheOldValues) {
    ASSERT_TRUE(SaveSettingsFile(Settings{3, 4, 10, 11, 12, 13, 2, 17}));
    const QByteArray before = Contents();
    {
        // One byte under the old size, so the new contents cannot be written in full; the limit
        // ends with the scope, before the file is read back.
        FileSizeLimit limit(before.size() - 1);
        EXPECT_FALSE(SaveSettingsFile(Settings{5, 5, 1000, 1000, 1000, 1000, 5, 12345}));
    }
    EXPECT_EQ(Contents(), before);
    ExpectSettings(Loaded(), Settings{3, 4, 10, 11, 12, 13, 2, 17});
}

// A settings file that is a link to a named pipe is not replaced: the save
// fails naming the pipe, which stays.
TEST_F(SettingsTest, ALinkToANamedPipeIsNotReplaced) {
    const QString fifo = userData.path() + QStringLiteral("/pipe");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(fifo, SettingsFilePath()));
    QString reason;
    EXPECT_FALSE(SaveSettingsFile(Settings{}, &reason));
    EXPECT_TRUE(reason.contains(fifo)) << reason.toStdString();
    // stat follows the link, so this checks that the pipe itself is still a FIFO, and the last
    // check that the settings path is still the link.
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_TRUE(QFileInfo(SettingsFilePath()).isSymLink());
}

} // namespace
