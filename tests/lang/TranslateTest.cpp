// Translation: the lookup, its variants, the character set and the
// collection of untranslated texts.
#include "platform/ShownText.h"
#include "tests/lang/LangFixture.h"

#include <QFile>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString TodoName = QStringLiteral("lang1.txt.todo");

class TranslateTest : public LanguageFolder {
protected:
    void SetUp() override {
        LanguageFolder::SetUp();
        UseTwoLanguages();
        WriteMasterList({});
        WriteText(
            QStringLiteral("lang1.txt"),
            QStringLiteral("Save now?;\tJetzt speichern?\r\n"
                           "Empty;\r\n"
                           "Version;\tVerze\r\n"
                           "Reading config;\tCteni konfigurace\r\n"
                           "Do you want to overwrite the project %s?;\tPrepsat projekt %s?\r\n"
                           "Percent;\t100%% %s %d %s\r\n"
                           "Duplicate;\tFirst\r\n"
                           "DUPLICATE;\tSecond\r\n"
                           "ČTENÍ;\tReading\r\n"));
    }
    // The ".todo" file as it should read after the given lines were
    // collected into a new file.
    static QByteArray TodoLines(const QString& lines) { return Utf16Le(lines); }
};

TEST_F(TranslateTest, SourceLanguageShowsEveryTextUnchanged) {
    ASSERT_TRUE(Load(0));
    for (const QString& text : {QStringLiteral("Save now?"), QStringLiteral("Unknown text"),
                                QStringLiteral("Empty"), QString()})
        EXPECT_EQ(Translate(text), text);
    EXPECT_EQ(TranslateEllipsis(QStringLiteral("Reading config")),
              QStringLiteral("Reading config..."));
    EXPECT_EQ(TranslateFormat(QStringLiteral("Do you want to overwrite the project %s?"),
                              QStringLiteral("Boiler room")),
              QStringLiteral("Do you want to overwrite the project Boiler room?"));
    EXPECT_FALSE(Exists(QStringLiteral("messages_uk.txt.todo")));
    EXPECT_FALSE(Exists(TodoName));
}

TEST_F(TranslateTest, LookupIsCaseBlindButExact) {
    ASSERT_TRUE(Load(1));
    EXPECT_EQ(Translate(QStringLiteral("Save now?")), QStringLiteral("Jetzt speichern?"));
    EXPECT_EQ(Translate(QStringLiteral("SAVE NOW?")), QStringLiteral("Jetzt speichern?"));
    EXPECT_EQ(Translate(QStringLiteral("čtení")), QStringLiteral("Reading"));
    EXPECT_FALSE(Exists(TodoName));

    // A trailing blank makes another key.
    EXPECT_EQ(Translate(QStringLiteral("Save now? ")), QStringLiteral("Save now? "));
    EXPECT_EQ(ReadBytes(TodoName), TodoLines(QStringLiteral("Save now? ;\t\n")));
}

TEST_F(TranslateTest, EmptyTranslationShowsTheSourceTextAndIsCollected) {
    ASSERT_TRUE(Load(1));
    EXPECT_EQ(Translate(QStringLiteral("Empty")), QStringLiteral("Empty"));
    EXPECT_EQ(TranslateCStr(QStringLiteral("EMPTY")), QStringLiteral("EMPTY"));
    EXPECT_EQ(TranslateEllipsis(QStringLiteral("Empty")), QStringLiteral("Empty..."));
    EXPECT_EQ(ReadBytes(TodoName), TodoLines(QStringLiteral("Empty;\t\nEMPTY;\t\nEmpty;\t\n")));
}

TEST_F(TranslateTest, AFileBegunFromItsTodoListShowsTheSourceTexts) {
    // A translator's copy of the ".todo" list with nothing filled in yet, and
    // a language whose file is the master list itself.
    WriteMasterList({QStringLiteral("Options"), QStringLiteral("File")});
    WriteText(QStringLiteral("lang1.txt"), QStringLiteral("Options;\t\nFile;\t\n"));
    for (int language : {1, 2}) {
        WriteBytes(QStringLiteral("messages.ini"),
                   "[Main]\nTotal=3\n[Files]\n0=messages_uk.txt\n1=lang1.txt\n");
        ASSERT_TRUE(Load(language)) << language;
        EXPECT_EQ(Translate(QStringLiteral("Options")), QStringLiteral("Options")) << language;
        EXPECT_EQ(Translate(QStringLiteral("File")), QStringLiteral("File")) << language;
    }
    // The rebuilt list names both texts as still lacking.
    Load(1);
    EXPECT_EQ(ReadBytes(TodoName), TodoLines(QStringLiteral("Options;\t\nFile;\t\n")));
}

TEST_F(TranslateTest, MissesAreAppendedAsPassedIn) {
    ASSERT_TRUE(Load(1));
    EXPECT_EQ(Translate(QStringLiteral("Not There")), QStringLiteral("Not There"));
    EXPECT_EQ(ReadBytes(TodoName), TodoLines(QStringLiteral("Not There;\t\n")));
    // The same text again adds the same line, and no second mark.
    EXPECT_EQ(Translate(QStringLiteral("Not There")), QStringLiteral("Not There"));
    EXPECT_EQ(ReadBytes(TodoName), TodoLines(QStringLiteral("Not There;\t\nNot There;\t\n")));
}

TEST_F(TranslateTest, EveryTextMissesWithAnEmptyTable) {
    WriteText(QStringLiteral("lang1.txt"), QString());
    ASSERT_TRUE(Load(1));
    ASSERT_EQ(MessageCount, 0);
    EXPECT_EQ(Translate(QStringLiteral("Save now?")), QStringLiteral("Save now?"));
    EXPECT_EQ(TranslateColon(QStringLiteral("Project name")), QStringLiteral("Project name: "));
    EXPECT_EQ(ReadBytes(TodoName), TodoLines(QStringLiteral("Save now?;\t\nProject name;\t\n")));
}

TEST_F(TranslateTest, VariantsAddTheirSuffixAfterTheLookup) {
    ASSERT_TRUE(Load(1));
    EXPECT_EQ(TranslateEllipsis(QStringLiteral("Reading config")),
              QStringLiteral("Cteni konfigurace..."));
    EXPECT_EQ(TranslateSpaced(QStringLiteral("Version")), QStringLiteral(" Verze "));
    EXPECT_EQ(TranslateColon(QStringLiteral("Version")), QStringLiteral("Verze: "));
    EXPECT_EQ(TranslateExclaim(QStringLiteral("Version")), QStringLiteral("Verze!"));
    EXPECT_EQ(TranslateCStr(QStringLiteral("Version")), QStringLiteral("Verze"));
    EXPECT_FALSE(Exists(TodoName));

    // A miss collects the text without the suffix.
    EXPECT_EQ(TranslateEllipsis(QStringLiteral("Sending")), QStringLiteral("Sending..."));
    EXPECT_EQ(TranslateExclaim(QStringLiteral("Device is not connected")),
              QStringLiteral("Device is not connected!"));
    EXPECT_EQ(ReadBytes(TodoName),
              TodoLines(QStringLiteral("Sending;\t\nDevice is not connected;\t\n")));
}

TEST_F(TranslateTest, FormatPutsTheArgumentIntoTheTranslation) {
    const QString question = QStringLiteral("Do you want to overwrite the project %s?");
    const QString name = QStringLiteral("Boiler room");
    ASSERT_TRUE(Load(1));
    EXPECT_EQ(TranslateFormat(question, name), QStringLiteral("Prepsat projekt Boiler room?"));

    // Without an entry: the English question with the name; the format is
    // what is collected.
    WriteText(QStringLiteral("lang1.txt"), QString());
    ASSERT_TRUE(LoadLanguage());
    EXPECT_EQ(TranslateFormat(question, name),
              QStringLiteral("Do you want to overwrite the project Boiler room?"));
    EXPECT_EQ(ReadBytes(TodoName), TodoLines(question + QStringLiteral(";\t\n")));
}

TEST_F(TranslateTest, FormatGivesTheArgumentOnlyToTheFirstConversion) {
    ASSERT_TRUE(Load(1));
    // "%%" gives "%"; a second "%s" and a "%d" have no argument and stay as
    // they are written, whatever a translator put into the text.
    EXPECT_EQ(TranslateFormat(QStringLiteral("Percent"), QStringLiteral("x")),
              QStringLiteral("100% x %d %s"));
    // The argument ends at its first NUL, as a C string does.
    EXPECT_EQ(TranslateFormat(QStringLiteral("Save now? %s"),
                              QStringLiteral("ab") + QChar(0) + QStringLiteral("cd")),
              QStringLiteral("Save now? ab"));
    // An argument holding a conversion is taken as plain text.
    EXPECT_EQ(TranslateFormat(QStringLiteral("Do you want to overwrite the project %s?"),
                              QStringLiteral("%s %d")),
              QStringLiteral("Prepsat projekt %s %d?"));
}

TEST_F(TranslateTest, AHugeTranslationIsCutToWhatACaptionShows) {
    const QString huge = QStringLiteral("Soubor ") + QString(1000000, u'F');
    const QString shown = huge.left(platform::ShownTextLength);
    WriteText(QStringLiteral("lang1.txt"),
              QStringLiteral("File;\t") + huge + QStringLiteral("\r\n"));
    ASSERT_TRUE(Load(1));
    // Compared whole, so that a failure does not print a million letters.
    EXPECT_TRUE(MessageTexts[0] == huge); // the table keeps it whole
    EXPECT_TRUE(Translate(QStringLiteral("File")) == shown);
    EXPECT_TRUE(TranslateEllipsis(QStringLiteral("File")) == shown + QStringLiteral("..."));
    EXPECT_TRUE(TranslateCStr(QStringLiteral("File")) == shown);
}

TEST_F(TranslateTest, ALongFormatKeepsItsArgumentWhereverItStands) {
    const QString name = QStringLiteral("Boiler room");
    const QString head = QString(400, u'x');
    const QString tail = QString(400, u'y');
    WriteText(QStringLiteral("lang1.txt"),
              QStringLiteral("Early;\t%s ") + tail + QStringLiteral("\r\n") +
                  QStringLiteral("Late;\t") + head + QStringLiteral(" %s?\r\n") +
                  QStringLiteral("Nothing;\t") + head + QStringLiteral("\r\n"));
    ASSERT_TRUE(Load(1));
    const qsizetype cut = platform::ShownTextLength;
    // The translation's own text is cut, the name is put in whole.
    EXPECT_EQ(TranslateFormat(QStringLiteral("Early"), name),
              name + (QLatin1Char(' ') + tail).left(cut));
    EXPECT_EQ(TranslateFormat(QStringLiteral("Late"), name), head.left(cut) + name);
    EXPECT_EQ(TranslateFormat(QStringLiteral("Nothing"), name), head.left(cut));
}

TEST_F(TranslateTest, FirstOfTwoEqualKeysWins) {
    ASSERT_TRUE(Load(1));
    EXPECT_EQ(Translate(QStringLiteral("duplicate")), QStringLiteral("First"));
    EXPECT_EQ(Translate(QStringLiteral("DUPLICATE")), QStringLiteral("First"));
}

TEST_F(TranslateTest, CharsetIsTheLowByteOfTheListEntry) {
    const struct {
        const char* value;
        uint8_t charset;
    } cases[] = {{"238", 238}, {"494", 238}, {"0", 0}, {"-1", 255}, {"abc", 1}};
    for (const auto& c : cases) {
        WriteBytes(QStringLiteral("messages.ini"),
                   QByteArray("[Main]\nTotal=2\n[Charsets]\n0=204\n1=") + c.value + "\n");
        InitLanguages(folder.path());
        CurrentLanguage = 1;
        EXPECT_EQ(LanguageCharset(), c.charset) << c.value;
        CurrentLanguage = 0;
        EXPECT_EQ(LanguageCharset(), 204) << c.value;
    }
}

TEST_F(TranslateTest, UnwritableTodoFileChangesNothing) {
    // The language's file lies in a folder that does not exist: it cannot be
    // loaded, and its misses cannot be collected.
    WriteBytes(QStringLiteral("messages.ini"),
               "[Main]\nTotal=2\n[Files]\n0=messages_uk.txt\n1=missing/lang1.txt\n");
    EXPECT_FALSE(Load(1));
    EXPECT_EQ(CurrentLanguage, 1);
    EXPECT_EQ(Translate(QStringLiteral("Save now?")), QStringLiteral("Save now?"));
    EXPECT_FALSE(Exists(QStringLiteral("missing")));
}

// A list of misses that is a named pipe is left alone: a miss neither waits
// for a reader nor writes into it.
TEST_F(TranslateTest, ATodoFileThatIsANamedPipeIsLeftAlone) {
    ASSERT_TRUE(Load(1));
    const QByteArray fifo = QFile::encodeName(folder.filePath(TodoName));
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    std::atomic<bool> translated = false;
    std::thread miss([&] {
        EXPECT_EQ(Translate(QStringLiteral("New")), QStringLiteral("New"));
        translated = true;
    });
    // A miss that waits in its open is let through by a reader; a reader that
    // then finds bytes in the pipe shows that they were written into it.
    for (int i = 0; i < 200 && !translated; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool waited = !translated;
    const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
    miss.join();
    char byte = 0;
    const bool written = reader >= 0 && ::read(reader, &byte, 1) == 1;
    if (reader >= 0)
        ::close(reader);
    EXPECT_FALSE(waited);
    EXPECT_FALSE(written);
    struct stat info {};
    ASSERT_EQ(::stat(fifo.constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(TranslateTest, TablesStayWhenOnlyTheLanguageChanges) {
    ASSERT_TRUE(Load(1));
    WriteBytes(QStringLiteral("messages.ini"),
               "[Main]\nTotal=3\n[Files]\n0=messages_uk.txt\n1=lang1.txt\n2=lang2.txt\n");
    InitLanguages(folder.path());
    CurrentLanguage = 2;
    // Until the next load the tables of language 1 answer; misses go to the
    // list of language 2.
    EXPECT_EQ(Translate(QStringLiteral("Version")), QStringLiteral("Verze"));
    EXPECT_EQ(Translate(QStringLiteral("New")), QStringLiteral("New"));
    EXPECT_EQ(ReadBytes(QStringLiteral("lang2.txt.todo")), TodoLines(QStringLiteral("New;\t\n")));
}

} // namespace
