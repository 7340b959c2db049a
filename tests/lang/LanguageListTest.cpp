// The language list (messages.ini), the loading of language files and the
// rebuild of the list of untranslated texts.
#include "tests/lang/LangFixture.h"

#include "platform/Paths.h"

#include <QDir>
#include <QScopeGuard>

#include <vector>

namespace {

using LanguageListTest = LanguageFolder;

// With no messages.ini in the folder, InitLanguages still fills five entries, each with the
// placeholder name "---", charset 1 and the master list as its file. The folder is given without a
// trailing slash, so LanguageDir gains one.
TEST_F(LanguageListTest, MissingListGivesFiveDefaultLanguages) {
    InitLanguages(folder.path());
    EXPECT_EQ(LanguageDir, folder.path() + QLatin1Char('/'));
    ASSERT_EQ(LanguageCount, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(LanguageNames[i], QStringLiteral("---"));
        EXPECT_EQ(LanguageCharsets[i], 1);
        EXPECT_EQ(LanguageFiles[i], Path(QStringLiteral("messages_uk.txt")));
    }
    // Entry 5 lies past the count and stays empty, because SetUp's ResetLanguages cleared the
    // tables before the read.
    EXPECT_TRUE(LanguageNames[5].isEmpty());
    EXPECT_EQ(LanguageCharsets[5], 0);
    EXPECT_TRUE(LanguageFiles[5].isEmpty());
}

TEST_F(LanguageListTest, ListGivesNamesCharsetsAndFilesWithDefaultsPerKey) {
    WriteBytes(QStringLiteral("messages.ini"),
               "[Main]\nTotal=3\n[Names]\n0=English\n1=Cestina\n[Charsets]\n0=0\n1=238\n2=abc\n"
               "[Files]\n0=messages_uk.txt\n1=messages_cz.txt\n");
    // This time the path already ends in '/', and the expectation below shows that no second slash
    // is added.
    InitLanguages(folder.path() + QLatin1Char('/'));
    EXPECT_EQ(LanguageDir, folder.path() + QLatin1Char('/'));
    ASSERT_EQ(LanguageCount, 3);
    EXPECT_EQ(LanguageNames[1], QStringLiteral("Cestina"));
    // A numeric charset is read as an integer: 238 here, and 0 for language 0.
    EXPECT_EQ(LanguageCharsets[1], 238);
    EXPECT_EQ(LanguageFiles[1], Path(QStringLiteral("messages_cz.txt")));
    // Language 2 has no keys of its own, and a charset that is no number.
    EXPECT_EQ(LanguageNames[2], QStringLiteral("---"));
    EXPECT_EQ(LanguageCharsets[2], 1);
    EXPECT_EQ(LanguageFiles[2], Path(QStringLiteral("messages_uk.txt")));
}

// Total is clamped to the range 0 to 100. 101 and 5000 both give 100, while 0 and -3 both give 0.
TEST_F(LanguageListTest, TotalIsKeptWithinTheTables) {
    const struct {
        const char* total;
        int count;
    } cases[] = {{"100", 100}, {"101", 100}, {"5000", 100}, {"0", 0}, {"-3", 0}};
    // The cases run in order, so the last read is the one with Total=-3. The reads of 100 just
    // before it had filled entries 0 to 99 with defaults.
    for (const auto& c : cases) {
        WriteBytes(QStringLiteral("messages.ini"), QByteArray("[Main]\nTotal=") + c.total + "\n");
        InitLanguages(folder.path());
        EXPECT_EQ(LanguageCount, c.count) << c.total;
    }
    // A shorter list read after a longer one leaves no entries behind.
    EXPECT_TRUE(LanguageNames[0].isEmpty());
    // Entry 99 held the default file after the 100-language reads and is now empty. So each
    // InitLanguages clears all of the tables, not just the entries up to the new count.
    EXPECT_TRUE(LanguageFiles[99].isEmpty());
}

// With two languages in the list, any stored value other than 0 or 1 must be reset to 0 by
// InitLanguages. Language 0 then loads with no translations.
TEST_F(LanguageListTest, LanguageOutsideTheListFallsBackToTheSourceLanguage) {
    UseTwoLanguages();
    WriteMasterList({QStringLiteral("Save now?")});
    WriteText(QStringLiteral("lang1.txt"), QStringLiteral("Save now?;\tUlozit?\r\n"));

    // Misses of a language without a file would otherwise be collected in a
    // ".todo" file in the current folder; run from an empty one to see none.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("cwd")));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Path(QStringLiteral("cwd"))));
    // The guard restores the working directory even when an ASSERT below ends the test early.
    // Without it, later tests would run inside the temporary folder.
    const auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });

    // The values cover a negative one, the count, values past the count, the table size of 100 and
    // a value far beyond it.
    for (const int stored : {-1, 2, 7, 99, 100, 12345}) {
        CurrentLanguage = stored; // as the settings file may give it
        InitLanguages(folder.path());
        EXPECT_EQ(CurrentLanguage, 0) << stored;
        EXPECT_TRUE(LoadLanguage()) << stored;
        // Language 0 takes its texts from the master list, so lang1.txt's "Ulozit?" must not show
        // up here.
        EXPECT_EQ(Translate(QStringLiteral("Save now?")), QStringLiteral("Save now?")) << stored;
        EXPECT_EQ(Translate(QStringLiteral("Unknown")), QStringLiteral("Unknown")) << stored;

        // Set again behind the loader's back: still read as language 0.
        CurrentLanguage = stored;
        EXPECT_EQ(Translate(QStringLiteral("Unknown")), QStringLiteral("Unknown")) << stored;
        // With CurrentLanguage out of range again, the file path and the charset still come from
        // language 0: messages_uk.txt and charset 0, as written in messages.ini.
        EXPECT_EQ(LanguageFilePath(QString()), Path(QStringLiteral("messages_uk.txt")));
        EXPECT_EQ(LanguageCharset(), 0) << stored;
        // A second load also resets the stored value to 0.
        EXPECT_TRUE(LoadLanguage()) << stored;
        EXPECT_EQ(CurrentLanguage, 0) << stored;
    }
    EXPECT_TRUE(QDir(Path(QStringLiteral("cwd")))
                    .isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_FALSE(Exists(QStringLiteral("lang1.txt.todo")));

    // A language inside the list is kept.
    CurrentLanguage = 1;
    InitLanguages(folder.path());
    EXPECT_EQ(CurrentLanguage, 1);
    EXPECT_TRUE(LoadLanguage());
    EXPECT_EQ(Translate(QStringLiteral("Save now?")), QStringLiteral("Ulozit?"));
}

// SetUp reset the state and no list has been read, so language 3 is ignored: texts come back
// unchanged and the charset is 0. LanguageFilePath returns the bare suffix because LanguageDir is
// still empty.
TEST_F(LanguageListTest, BeforeTheListIsReadEveryTextStaysInEnglish) {
    CurrentLanguage = 3;
    EXPECT_EQ(Translate(QStringLiteral("Save now?")), QStringLiteral("Save now?"));
    EXPECT_EQ(LanguageCharset(), 0);
    EXPECT_EQ(LanguageFilePath(QStringLiteral(".todo")), QStringLiteral(".todo"));
    EXPECT_FALSE(QFile::exists(QStringLiteral(".todo")));
}

// One language file and what its tables hold after the load.
struct FileCase {
    const char* name;
    QString content; // after the byte-order mark
    // These are the table entries in load order: keys lower-cased, texts as stored.
    std::vector<std::pair<QString, QString>> entries;
};

// Each case rewrites lang1.txt and reloads language 1, so the tables hold only that file's
// entries. In the lone-LF case, "A;\nB;\tb\r\n" gives key "a" the text "\nB;b": the LF does not
// end the text, the TAB is dropped, and the text ends only at CR LF.
TEST_F(LanguageListTest, LanguageFileEntries) {
    const FileCase cases[] = {
        {"empty after the mark", QString(), {}},
        {"usual line", QStringLiteral("Save now?;\tUlozit?\r\n"), {{"save now?", "Ulozit?"}}},
        {"one blank after ';' is dropped, a second one stays",
         QStringLiteral("A; x\r\nB;  y\r\n"),
         {{"a", "x"}, {"b", " y"}}},
        {"TABs are dropped after ';' and inside the text; blanks stay",
         QStringLiteral("A;\tx\ty z\t\r\n"),
         {{"a", "xy z"}}},
        {"';' followed by CR LF gives an empty text",
         QStringLiteral("A;\r\nB;\tb\r\n"),
         {{"a", ""}, {"b", "b"}}},
        {"';' followed by a lone LF runs the text on over the next line",
         QStringLiteral("A;\nB;\tb\r\nC;\tc\r\n"),
         {{"a", "\nB;b"}, {"c", "c"}}},
        {"a blank line heads the next key",
         QStringLiteral("A;\ta\r\n\r\nB;\tb\r\n"),
         {{"a", "a"}, {"\r\nb", "b"}}},
        {"a blank before ';' stays in the key",
         QStringLiteral("Save now? ;\tx\r\n"),
         {{"save now? ", "x"}}},
        {"keys are lower-cased, texts kept as written",
         QStringLiteral("ÚLOHA Ab;\tÚLOHA Ab\r\n"),
         {{QStringLiteral("úloha ab"), QStringLiteral("ÚLOHA Ab")}}},
        {"a last line without LF is stored",
         QStringLiteral("A;\ta\r\nB;\tb"),
         {{"a", "a"}, {"b", "b"}}},
        {"a last line without ';' gives no entry",
         QStringLiteral("A;\ta\r\nB\tb\r\n"),
         {{"a", "a"}}},
        {"the end right after ';' stores an empty text", QStringLiteral("A;"), {{"a", ""}}},
        {"a line without ';' heads the next key",
         QStringLiteral("junk\r\nA;\ta\r\n"),
         {{"junk\r\na", "a"}}},
    };
    UseTwoLanguages();
    // An empty master list lets each load succeed (a missing one makes LoadLanguage return false)
    // and adds no entries of its own.
    WriteMasterList({});
    for (const FileCase& c : cases) {
        WriteText(QStringLiteral("lang1.txt"), c.content);
        EXPECT_TRUE(Load(1)) << c.name;
        // This is an ASSERT, so the loop below never indexes past the expected entries when the
        // count is wrong.
        ASSERT_EQ(MessageCount, int(c.entries.size())) << c.name;
        for (int i = 0; i < MessageCount; ++i) {
            EXPECT_EQ(MessageKeys[i], c.entries[i].first) << c.name << " entry " << i;
            EXPECT_EQ(MessageTexts[i], c.entries[i].second) << c.name << " entry " << i;
        }
    }
}

TEST_F(LanguageListTest, EmptyFileAndFileWithoutMark) {
    UseTwoLanguages();
    WriteMasterList({});
    // A zero-byte file, with not even a mark, loads as zero entries and the load still succeeds.
    WriteBytes(QStringLiteral("lang1.txt"), QByteArray());
    EXPECT_TRUE(Load(1));
    EXPECT_EQ(MessageCount, 0);

    // Without the mark the first unit of the first key is skipped instead,
    // so that entry never matches.
    WriteText(QStringLiteral("lang1.txt"), QStringLiteral("Save now?;\tUlozit?\r\nNew;\tNovy\r\n"),
              false);
    EXPECT_TRUE(Load(1));
    ASSERT_EQ(MessageCount, 2);
    // Without a mark, "S" is the unit skipped, so the first key becomes "ave now?". The second
    // key, "new", is not affected.
    EXPECT_EQ(MessageKeys[0], QStringLiteral("ave now?"));
    EXPECT_EQ(Translate(QStringLiteral("Save now?")), QStringLiteral("Save now?"));
    EXPECT_EQ(Translate(QStringLiteral("New")), QStringLiteral("Novy"));
}

// 1200 lines are written, but the tables take only the first 999 entries. Entry 999 stays empty,
// and "Text 999" comes back untranslated.
TEST_F(LanguageListTest, LongFileLoadsItsFirst999Entries) {
    UseTwoLanguages();
    WriteMasterList({});
    QString content;
    for (int i = 0; i < 1200; ++i)
        content += QStringLiteral("Text %1;\tTranslation %1\r\n").arg(i);
    WriteText(QStringLiteral("lang1.txt"), content);
    EXPECT_TRUE(Load(1));
    EXPECT_EQ(MessageCount, 999);
    EXPECT_EQ(MessageKeys[998], QStringLiteral("text 998"));
    EXPECT_TRUE(MessageKeys[999].isEmpty());
    EXPECT_EQ(Translate(QStringLiteral("Text 998")), QStringLiteral("Translation 998"));
    EXPECT_EQ(Translate(QStringLiteral("Text 999")), QStringLiteral("Text 999"));
}

TEST_F(LanguageListTest, TodoFileListsTheMissingMasterTextsInOrder) {
    UseTwoLanguages();
    // The master list's own rules: three units dropped after each ";", an
    // empty text skipped, texts trimmed of blanks and control characters, and
    // a last text ended by the end of the file.
    WriteText(QStringLiteral("messages_uk.txt"),
              QStringLiteral("Save now?;\t\r\nNew;\t\r\n;\t\r\nOpen;\t\r\n  Padded text \t;\t\r\n"
                             "Exit;\t\r\nLast one"));
    // lang1.txt translates only New and Exit. The rebuilt list must therefore name Save now?,
    // Open, Padded text and Last one, in master-list order, each as "text;\t\n" in UTF-16
    // little-endian with a mark.
    WriteText(QStringLiteral("lang1.txt"), QStringLiteral("New;\tNovy\r\nExit;\tKonec\r\n"));
    WriteText(QStringLiteral("lang1.txt.todo"), QStringLiteral("Old line;\t\n"));

    EXPECT_TRUE(Load(1));
    EXPECT_EQ(ReadBytes(QStringLiteral("lang1.txt.todo")),
              Utf16Le(QStringLiteral("Save now?;\t\nOpen;\t\nPadded text;\t\nLast one;\t\n")));

    // Loading again rebuilds it rather than adding to it.
    EXPECT_TRUE(LoadLanguage());
    EXPECT_EQ(ReadBytes(QStringLiteral("lang1.txt.todo")),
              Utf16Le(QStringLiteral("Save now?;\t\nOpen;\t\nPadded text;\t\nLast one;\t\n")));

    // A language with every text leaves no list behind.
    WriteText(QStringLiteral("lang1.txt"),
              QStringLiteral("Save now?;\tx\r\nNew;\tx\r\nOpen;\tx\r\nPadded text;\tx\r\n"
                             "Exit;\tx\r\nLast one;\tx\r\n"));
    EXPECT_TRUE(LoadLanguage());
    EXPECT_FALSE(Exists(QStringLiteral("lang1.txt.todo")));
}

TEST_F(LanguageListTest, SourceLanguageLoadsItsTablesButWritesNoTodoFile) {
    UseTwoLanguages();
    WriteMasterList({QStringLiteral("Save now?"), QStringLiteral("New")});
    WriteText(QStringLiteral("messages_uk.txt.todo"), QStringLiteral("Old;\t\n"));
    EXPECT_TRUE(Load(0));
    EXPECT_EQ(MessageCount, 2);
    EXPECT_EQ(MessageKeys[1], QStringLiteral("new"));
    EXPECT_FALSE(Exists(QStringLiteral("messages_uk.txt.todo")));
}

TEST_F(LanguageListTest, UnreadableLanguageFileKeepsTablesAndTodoFile) {
    UseTwoLanguages();
    WriteMasterList({QStringLiteral("Save now?")});
    WriteText(QStringLiteral("lang1.txt"), QStringLiteral("Save now?;\tUlozit?\r\n"));
    ASSERT_TRUE(Load(1));
    WriteText(QStringLiteral("lang1.txt.todo"), QStringLiteral("Kept;\t\n"));
    ASSERT_TRUE(QFile::remove(Path(QStringLiteral("lang1.txt"))));

    EXPECT_FALSE(LoadLanguage());
    EXPECT_EQ(MessageCount, 1);
    EXPECT_EQ(Translate(QStringLiteral("Save now?")), QStringLiteral("Ulozit?"));
    EXPECT_EQ(ReadBytes(QStringLiteral("lang1.txt.todo")), Utf16Le(QStringLiteral("Kept;\t\n")));

    // A folder in place of the file cannot be read either.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("lang1.txt")));
    EXPECT_FALSE(LoadLanguage());
    EXPECT_EQ(MessageCount, 1);
}

TEST_F(LanguageListTest, MissingMasterListLeavesTheLanguageLoadedAndNoTodoFile) {
    UseTwoLanguages();
    WriteText(QStringLiteral("lang1.txt"), QStringLiteral("Save now?;\tUlozit?\r\n"));
    WriteText(QStringLiteral("lang1.txt.todo"), QStringLiteral("Old;\t\n"));
    EXPECT_FALSE(Load(1));
    EXPECT_EQ(MessageCount, 1);
    EXPECT_EQ(Translate(QStringLiteral("Save now?")), QStringLiteral("Ulozit?"));
    EXPECT_FALSE(Exists(QStringLiteral("lang1.txt.todo")));
}

// This test uses the language folder shipped beside the program, not a temporary one. It therefore
// resets the language state itself, before and after.
TEST(ShippedLanguagesTest, ProgramFolderHoldsTheLanguageList) {
    ResetLanguages();
    InitLanguages();
    EXPECT_EQ(LanguageDir, AppPath(QStringLiteral("language/")));
    ASSERT_EQ(LanguageCount, 1);
    EXPECT_EQ(LanguageNames[0], QStringLiteral("English"));
    EXPECT_EQ(LanguageFiles[0], LanguageDir + QStringLiteral("messages_uk.txt"));
    EXPECT_TRUE(LoadLanguage());
    // The shipped master list must hold more than 100 texts, and each translates to itself.
    EXPECT_GT(MessageCount, 100);
    EXPECT_EQ(Translate(QStringLiteral("Save now?")), QStringLiteral("Save now?"));
    ResetLanguages();
}

} // namespace
