// The INI file layer: reads with defaults, in-place updates that keep the rest
// of the file, the encodings it reads and keeps, and whole-or-nothing writes.
#include "platform/IniFile.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using platform::IniFile;

namespace {

class IniFileTest : public ::testing::Test {
protected:
    QString Path(const QString& name = QStringLiteral("test.ini")) const {
        return dir.filePath(name);
    }

    void Put(const QByteArray& bytes, const QString& name = QStringLiteral("test.ini")) {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray Contents(const QString& name = QStringLiteral("test.ini")) const {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
};

TEST_F(IniFileTest, MissingFileGivesEveryDefault) {
    const IniFile ini(Path());
    EXPECT_EQ(ini.ReadInteger("Main", "Total", 5), 5);
    EXPECT_EQ(ini.ReadString("Names", "0", "---"), "---");
}

TEST_F(IniFileTest, IntegerValues) {
    struct Case {
        const char* text;
        int expected;
    };
    // The default is 77; only whole decimal numbers within int count.
    const Case cases[] = {
        {"5", 5},
        {"-3", -3},
        {"+7", 7},
        {"  12  ", 12},
        {"abc", 77},
        {"", 77},
        {"12abc", 77},
        {"1.5", 77},
        {"0x10", 77},
        {"$10", 77},
        {"99999999999", 77},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
    };
    for (const Case& c : cases) {
        Put(QByteArray("[S]\nK=") + c.text + "\n");
        EXPECT_EQ(IniFile(Path()).ReadInteger("S", "K", 77), c.expected) << c.text;
    }
}

TEST_F(IniFileTest, LookupRules) {
    Put("Orphan=1\n"
        "[Units]\r\n"
        "; comment=2\r\n"
        "  Flow = 3 \r\n"
        "flow=4\r\n"
        "Spaced = a value with blanks \r\n"
        "Empty=\r\n"
        "NoEquals\r\n"
        "[ Print ]\n"
        "Left=10\n"
        "[units]\n"
        "Pressure=6\n");
    const IniFile ini(Path());
    // Names ignore case, blanks around names and values go, the first key of
    // a name wins, and only the first section of a name is searched.
    EXPECT_EQ(ini.ReadInteger("UNITS", "FLOW", 0), 3);
    EXPECT_EQ(ini.ReadString("Units", "Spaced", "x"), "a value with blanks");
    EXPECT_EQ(ini.ReadInteger("Print", "Left", 0), 10);
    EXPECT_EQ(ini.ReadInteger("Units", "Pressure", 99), 99);
    // An empty value is a value; a key outside any section, a comment and a
    // line without "=" are no keys.
    EXPECT_EQ(ini.ReadString("Units", "Empty", "default"), "");
    EXPECT_EQ(ini.ReadInteger("Units", "Empty", 8), 8);
    EXPECT_EQ(ini.ReadString("", "Orphan", "none"), "none");
    EXPECT_EQ(ini.ReadString("Units", "NoEquals", "none"), "none");
    EXPECT_EQ(ini.ReadString("Units", "; comment", "none"), "none");
}

TEST_F(IniFileTest, ReadsTheEncodingsItIsGiven) {
    const QString czech = QStringLiteral("Čeština");
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QByteArray utf16("\xFF\xFE", 2);
    for (QChar c : QStringLiteral("[Names]\r\n1=") + czech + QStringLiteral("\r\n")) {
        utf16.append(static_cast<char>(c.unicode() & 0xFF));
        utf16.append(static_cast<char>(c.unicode() >> 8));
    }
    const Case cases[] = {
        {"UTF-8", "[Names]\n1=" + czech.toUtf8() + "\n"},
        {"UTF-8 with mark", "\xEF\xBB\xBF[Names]\n1=" + czech.toUtf8() + "\n"},
        {"UTF-16LE with mark", utf16},
    };
    for (const Case& c : cases) {
        Put(c.bytes);
        EXPECT_EQ(IniFile(Path()).ReadString("Names", "1", "---"), czech) << c.name;
    }
    // Bytes that are no UTF-8 are taken one character each.
    Put(QByteArray("[Names]\n1=Fran") + '\xE7' + "ais\n");
    EXPECT_EQ(IniFile(Path()).ReadString("Names", "1", "---"), QStringLiteral("Français"));
}

TEST_F(IniFileTest, NewFileHoldsSectionsAndKeysInTheOrderWritten) {
    IniFile ini(Path());
    ini.WriteInteger("Units", "Flow", 1);
    ini.WriteInteger("Units", "Pressure", 2);
    ini.WriteInteger("Options", "Language", 0);
    ini.WriteString("Print", "Left", "25");
    ini.WriteInteger("Options", "Firmware", -4);
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(Contents(), "[Units]\nFlow=1\nPressure=2\n"
                          "[Options]\nLanguage=0\nFirmware=-4\n"
                          "[Print]\nLeft=25\n");
}

TEST_F(IniFileTest, UpdateKeepsEveryOtherLineInPlace) {
    Put("; written by hand\r\n"
        "[Units]\r\n"
        "Pressure=7\r\n"
        "Extra=kept\r\n"
        "\r\n"
        "[Mine]\r\n"
        "A=1\r\n"
        "[Print]\r\n"
        "Top=3");
    IniFile ini(Path());
    ini.WriteInteger("units", "pressure", 2); // existing key, other case
    ini.WriteInteger("Units", "Flow", 4);     // new key in an existing section
    ini.WriteInteger("Options", "Language", 1);
    ini.WriteInteger("Print", "Top", 30);
    ini.WriteInteger("Print", "Left", 25);
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(Contents(), "; written by hand\n"
                          "[Units]\n"
                          "pressure=2\n"
                          "Extra=kept\n"
                          "Flow=4\n"
                          "\n"
                          "[Mine]\n"
                          "A=1\n"
                          "[Print]\n"
                          "Top=30\n"
                          "Left=25\n"
                          "[Options]\n"
                          "Language=1\n");
    // What was written reads back through a new object.
    const IniFile again(Path());
    EXPECT_EQ(again.ReadInteger("Units", "Pressure", 0), 2);
    EXPECT_EQ(again.ReadString("Mine", "A", ""), "1");
}

TEST_F(IniFileTest, ValueWithLineBreaksStaysOneLine) {
    IniFile ini(Path());
    ini.WriteString("S", "K", "first\r\n[Evil]\nX=1");
    ASSERT_TRUE(ini.UpdateFile());
    const IniFile again(Path());
    EXPECT_EQ(again.ReadString("S", "K", ""), "first  [Evil] X=1");
    EXPECT_EQ(again.ReadString("Evil", "X", "none"), "none");
}

TEST_F(IniFileTest, WritesBackInTheEncodingItRead) {
    QByteArray utf16("\xFF\xFE[\0S\0]\0\n\0A\0=\0\xE9\0\n\0", 18);
    Put(utf16);
    IniFile ini(Path());
    ini.WriteInteger("S", "B", 2);
    ASSERT_TRUE(ini.UpdateFile());
    const QByteArray added("B\0=\0\x32\0\n\0", 8); // "B=2\n"
    EXPECT_EQ(Contents(), utf16 + added);

    Put("[S]\nA=\xE9\n"); // Latin-1
    IniFile latin(Path());
    latin.WriteInteger("S", "B", 2);
    ASSERT_TRUE(latin.UpdateFile());
    EXPECT_EQ(Contents(), "[S]\nA=\xE9\nB=2\n");
}

TEST_F(IniFileTest, FailedWriteReportsFalseAndKeepsTheOldFile) {
    Put("[Units]\nFlow=3\n");
    IniFile ini(Path());
    ini.WriteString("Units", "Note", QString(200, QLatin1Char('x')));
    {
        // Room for the old file's size but not for the new contents.
        FileSizeLimit limit(64);
        EXPECT_FALSE(ini.UpdateFile());
    }
    EXPECT_EQ(Contents(), "[Units]\nFlow=3\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"test.ini"});

    // A folder that does not exist.
    IniFile nowhere(dir.filePath("missing/test.ini"));
    nowhere.WriteInteger("S", "K", 1);
    EXPECT_FALSE(nowhere.UpdateFile());
    EXPECT_FALSE(QFile::exists(dir.filePath("missing")));
}

// A rewritten settings file keeps the bytes of every line it did not change
// and reads back as it read before, in each encoding it may come in.
TEST_F(IniFileTest, UntouchedLinesKeepTheirBytesAndTheirReading) {
    struct Case {
        const char* what;
        QByteArray before;
        QByteArray after; // the file once "S"/"B" is set to "2"
    };
    const Case cases[] = {
        {"UTF-8", "[S]\nA=\xC3\xA9\nB=1\n", "[S]\nA=\xC3\xA9\nB=2\n"},
        {"Latin-1 that stays Latin-1", "[S]\nA=\xC3\xA9\nC=\xE9\nB=1\n",
         "[S]\nA=\xC3\xA9\nC=\xE9\nB=2\n"},
        // The only byte that is not UTF-8 goes with the changed line: written
        // as Latin-1, "\xC3\xA9" would read back as one letter, so the file
        // goes out as UTF-8.
        {"Latin-1 whose only odd byte is rewritten", "[S]\nA=\xC3\xA9\nB=\xE9\n",
         "[S]\nA=\xC3\x83\xC2\xA9\nB=2\n"},
        {"UTF-8 mark", "\xEF\xBB\xBF[S]\nA=\xC3\xA9\nB=1\n", "\xEF\xBB\xBF[S]\nA=\xC3\xA9\nB=2\n"},
        // A mark followed by bytes that are not UTF-8 keeps its mark; without
        // it the file would start with the UTF-16 mark's two bytes.
        {"UTF-8 mark over Latin-1", "\xEF\xBB\xBF\xFF\xFE=1\n[S]\nC=\xE9\nB=1\n",
         "\xEF\xBB\xBF\xFF\xFE=1\n[S]\nC=\xE9\nB=2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put(c.before);
        IniFile ini(Path());
        const QString a = ini.ReadString("S", "A", "-");
        const QString c2 = ini.ReadString("S", "C", "-");
        ini.WriteString("S", "B", "2");
        ASSERT_TRUE(ini.UpdateFile());
        EXPECT_EQ(Contents(), c.after);

        const IniFile again(Path());
        EXPECT_EQ(again.ReadString("S", "A", "-"), a);
        EXPECT_EQ(again.ReadString("S", "C", "-"), c2);
        EXPECT_EQ(again.ReadString("S", "B", "-"), "2");
    }
}

TEST_F(IniFileTest, SettingsOnAFullDiskFailAndKeepTheOldFile) {
    FullDisk disk;
    if (!disk.Available())
        GTEST_SKIP() << disk.Reason().toStdString();
    const QString path = disk.Path(QStringLiteral("Valdrix.ini"));
    {
        IniFile first(path);
        first.WriteInteger("Units", "Flow", 3);
        ASSERT_TRUE(first.UpdateFile());
    }
    disk.Fill(0);
    IniFile ini(path);
    ini.WriteInteger("Units", "Pressure", 2);
    EXPECT_FALSE(ini.UpdateFile());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "[Units]\nFlow=3\n");
}

TEST_F(IniFileTest, OnlyRegularFilesAreRead) {
    // A named pipe where the settings should be: read as missing, at once.
    ASSERT_EQ(mkfifo(QFile::encodeName(Path()).constData(), 0600), 0);
    IniFile ini(Path());
    EXPECT_EQ(ini.ReadInteger("S", "K", 9), 9);
    EXPECT_FALSE(ini.UpdateFile());
}

TEST_F(IniFileTest, TargetThatCannotBeReadIsNotOverwritten) {
    // A folder stands where the file should be: reading gives the defaults,
    // and writing refuses rather than replace what it could not read.
    ASSERT_TRUE(QDir(dir.path()).mkpath("test.ini/inside"));
    IniFile ini(Path());
    EXPECT_EQ(ini.ReadInteger("S", "K", 9), 9);
    ini.WriteInteger("S", "K", 1);
    EXPECT_FALSE(ini.UpdateFile());
    EXPECT_TRUE(QDir(Path()).exists("inside"));
}

} // namespace
