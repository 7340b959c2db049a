// The shipped master list language/messages_uk.txt: its format, and that it
// lists every text the program translates.
#include "tests/lang/LangFixture.h"
#include "tests/lang/SourceTexts.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QSet>

namespace {

QString ReadSource(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The texts of the shipped master list, read strictly: a byte-order mark,
// then lines of a text, ";", TAB, CR and LF. Format faults are added to
// `faults`.
QStringList ShippedMasterTexts(QStringList& faults) {
    QFile file(SourcePath(QStringLiteral("language/messages_uk.txt")));
    if (!file.open(QIODevice::ReadOnly)) {
        faults << QStringLiteral("cannot open language/messages_uk.txt");
        return {};
    }
    const QByteArray bytes = file.readAll();
    if (bytes.size() % 2 != 0 || !bytes.startsWith("\xFF\xFE"))
        faults << QStringLiteral("not UTF-16LE with a byte-order mark");
    const QString content = QString::fromUtf16(
        reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    if (!content.endsWith(QStringLiteral("\r\n")))
        faults << QStringLiteral("the last line has no line end");

    QStringList texts;
    const QStringList lines = content.split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QString& line = lines[i];
        const QString text = line.left(line.size() - 2);
        if (!line.endsWith(QStringLiteral(";\t")) || text.isEmpty() ||
            text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('\n')))
            faults << QStringLiteral("line %1 is not \"text;TAB CR LF\": %2").arg(i + 1).arg(line);
        else if (texts.contains(text))
            faults << QStringLiteral("line %1 repeats \"%2\"").arg(i + 1).arg(text);
        else
            texts << text;
    }
    return texts;
}

TEST(MasterListTest, ShippedListHasTheMasterListFormat) {
    QStringList faults;
    const QStringList texts = ShippedMasterTexts(faults);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(texts.size(), 100);
}

TEST(MasterListTest, EveryTranslatedSourceTextIsListed) {
    QStringList faults;
    const QStringList listed = ShippedMasterTexts(faults);
    const QSet<QString> known(listed.begin(), listed.end());

    QStringList missing;
    int found = 0;
    const QString root = SourcePath(QString());
    for (const QString& path : ProgramSourceFiles(root)) {
        for (const SourceText& text : TranslatedTexts(ReadSource(path))) {
            ++found;
            if (!known.contains(text.text))
                missing << QStringLiteral("%1:%2: \"%3\"")
                               .arg(path.mid(root.size()))
                               .arg(text.line)
                               .arg(text.text);
        }
    }
    // The instrument link's device error texts are translated, so a scan
    // that finds nothing has looked in the wrong place.
    EXPECT_GE(found, 2);
    EXPECT_TRUE(missing.isEmpty()) << "not in language/messages_uk.txt:\n"
                                   << missing.join(QLatin1Char('\n')).toStdString();
}

TEST(MasterListTest, ScanFindsTheCommonLiteralForms) {
    const struct {
        const char* code;
        std::vector<QString> texts;
    } cases[] = {
        {R"(Translate("Plain");)", {"Plain"}},
        {R"(x = TranslateEllipsis(QStringLiteral("Reading config"));)", {"Reading config"}},
        {R"(TranslateSpaced(u"Version"_s))", {"Version"}},
        {R"(TranslateColon(QString("Project name")) + "not this")", {"Project name"}},
        {R"(TranslateCStr(QLatin1String("Error")))", {"Error"}},
        {R"(Translate(u8"Temperature") + " [°C]")", {"Temperature"}},
        {R"(TranslateExclaim(n == 0 ? QStringLiteral("A") : QStringLiteral("B")))", {"A", "B"}},
        {R"(TranslateFormat(QStringLiteral("Overwrite %s?"), QStringLiteral("name")))",
         {"Overwrite %s?"}},
        {R"(Translate(QStringLiteral("Joined " "text")))", {"Joined text"}},
        {R"(Translate(QString::fromUtf8("Zoom \"100%\"\t\x41\u00e9")))",
         {QStringLiteral("Zoom \"100%\"\tAé")}},
        {R"(Translate(R"x(Raw "text")x"))", {"Raw \"text\""}},
        {"Translate(\n    QStringLiteral(\"Two\"\n                   \" lines\"))", {"Two lines"}},
        // Not calls of the translation functions, or no literal in them.
        {R"(// Translate("commented out"))", {}},
        {R"(/* Translate("commented out") */)", {}},
        {R"(QString Translate(const QString& text);)", {}},
        {R"(MyTranslate("other"); Translated("other");)", {}},
        {R"(Translate(name); f("other");)", {}},
        {R"(Translate(c == '"' ? a : b); g("other");)", {}},
        {R"(Translate(x[1'000]); g("other");)", {}},
    };
    for (const auto& c : cases) {
        std::vector<QString> texts;
        for (const SourceText& text : TranslatedTexts(QString::fromUtf8(c.code)))
            texts.push_back(text.text);
        EXPECT_EQ(texts, c.texts) << c.code;
    }
    EXPECT_EQ(TranslatedTexts(QStringLiteral("\n\nTranslate(\"x\");")).at(0).line, 3);
}

using ShippedMasterListTest = LanguageFolder;

// The program reads the shipped list with the master list's own rules: a
// language without entries collects exactly its texts, trimmed, in order.
TEST_F(ShippedMasterListTest, ReadsAsTheMasterList) {
    QStringList faults;
    const QStringList texts = ShippedMasterTexts(faults);
    ASSERT_TRUE(faults.isEmpty());
    ASSERT_TRUE(QFile::copy(SourcePath(QStringLiteral("language/messages_uk.txt")),
                            Path(QStringLiteral("messages_uk.txt"))));
    UseTwoLanguages();
    WriteText(QStringLiteral("lang1.txt"), QString());
    ASSERT_TRUE(Load(1));

    QString expected;
    for (const QString& text : texts)
        expected += text.trimmed() + QStringLiteral(";\t\n");
    EXPECT_EQ(ReadBytes(QStringLiteral("lang1.txt.todo")), Utf16Le(expected));

    // As the file of the source language it loads one entry per text.
    ASSERT_TRUE(Load(0));
    EXPECT_EQ(MessageCount, texts.size());
}

} // namespace
