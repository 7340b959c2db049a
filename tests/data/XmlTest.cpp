// The tag-per-line XML writer and reader.
#include "data/Xml.h"
#include "data/ProjectImage.h"
#include "tests/data/DataFixture.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// The declaration line the writer puts after the byte order mark. CheckHeader accepts shorter
// forms too, as long as "xml" appears on the first line.
const QString Declaration =
    QStringLiteral("<?xml version = \"1.0\" encoding = \"UNICODE\" standalone = \"yes\"?>\n");

class XmlTest : public DataFixture {
protected:
    // Every piece that carries a tag or a value, as "depth tag=value", up to
    // the call that returns 0; then whether more than blank space follows the
    // root.
    QStringList ReadPieces(const QString& path) {
        CXmlLoad load;
        EXPECT_TRUE(load.Open(path));
        EXPECT_TRUE(load.CheckHeader());
        QStringList pieces;
        // The cap on calls ends the loop even if the reader never returns 0.
        for (int calls = 0; calls < 1000; ++calls) {
            const int depth = load.ReadElement();
            // Calls that give neither a tag nor a value leave no piece.
            if (!load.tag.isEmpty() || !load.value.isEmpty())
                pieces << QStringLiteral("%1 %2=%3").arg(depth).arg(load.tag, load.value);
            if (depth == 0)
                break;
        }
        // afterRoot tells whether anything more than blank space follows the root's closing tag.
        if (load.afterRoot)
            pieces << QStringLiteral("more after the root");
        load.Close();
        return pieces;
    }

    QStringList ReadBody(const QString& body) {
        return ReadPieces(WriteUtf16(QStringLiteral("body.xml"), Declaration + body));
    }

    // A reader positioned on the one-line element <V>value</V>.
    void LoadValue(CXmlLoad& load, const QString& value) {
        const QString path =
            WriteUtf16(QStringLiteral("value.xml"),
                       Declaration + QStringLiteral("<V>") + value + QStringLiteral("</V>\n"));
        ASSERT_TRUE(load.Open(path));
        ASSERT_TRUE(load.CheckHeader());
        // One read takes the reader onto the V element.
        load.ReadElement();
        ASSERT_EQ(load.tag, QStringLiteral("V"));
    }
};

TEST_F(XmlTest, WriterProducesTheLineForms) {
    const QString path = Path(QStringLiteral("out.xml"));
    CXmlSave save;
    ASSERT_TRUE(save.Open(path));
    save.WriteHeader();
    save.BeginElement(u"Root");
    save.WriteString(u"Text", u"plain text");
    save.WriteString(u"Empty", u"");
    // The minimum int is written as -2147483647 - 1 because 2147483648 does not fit an int
    // literal.
    save.WriteInt(u"Int", -2147483647 - 1);
    save.WriteShort(u"Short", -32768);
    save.BeginElement(u"Inner");
    save.WriteDouble(u"NoValue", NoValue);
    save.WriteDouble(u"Small", 0.0000004);
    save.WriteDouble(u"Round", 2.0000005);
    save.WriteDouble(u"Big", 1e20);
    save.EndElement(u"Inner");
    save.EndElement(u"Root");
    ASSERT_TRUE(save.Close());

    // The file starts with the byte order mark. Each element sits on its own line, indented one
    // tab per open element. Doubles get six decimals and never an exponent: 0.0000004 rounds to
    // 0.000000, 2.0000005 to 2.000001, and 1e20 is written out in full.
    const QString expected = QChar(0xFEFF) + Declaration +
                             QStringLiteral("<Root>\n"
                                            "\t<Text>plain text</Text>\n"
                                            "\t<Empty></Empty>\n"
                                            "\t<Int>-2147483648</Int>\n"
                                            "\t<Short>-32768</Short>\n"
                                            "\t<Inner>\n"
                                            "\t\t<NoValue>-9999999.000000</NoValue>\n"
                                            "\t\t<Small>0.000000</Small>\n"
                                            "\t\t<Round>2.000001</Round>\n"
                                            "\t\t<Big>100000000000000000000.000000</Big>\n"
                                            "\t</Inner>\n"
                                            "</Root>\n");
    const QByteArray bytes = ReadBytes(path);
    EXPECT_EQ(bytes, Utf16Bytes(expected));
    // FF FE is the byte order mark of little-endian UTF-16.
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
    // Lines end with an LF alone.
    EXPECT_FALSE(
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2)
            .contains(QLatin1Char('\r')));
}

TEST_F(XmlTest, DoublesIgnoreTheLocale) {
    // A German locale would write a decimal comma, but the writer keeps the dot. Without
    // WriteHeader the file holds only the element's line, with no mark and no declaration.
    UseLocale(QLocale::German, QLocale::Germany);
    CXmlSave save;
    const QString path = Path(QStringLiteral("out.xml"));
    ASSERT_TRUE(save.Open(path));
    save.WriteDouble(u"D", 1234.5678);
    ASSERT_TRUE(save.Close());
    EXPECT_EQ(ReadBytes(path), Utf16Bytes(QStringLiteral("<D>1234.567800</D>\n")));
}

TEST_F(XmlTest, ReaderPieces) {
    struct Case {
        const char* what;
        QString body;
        QStringList pieces;
    };
    // Each piece reads "depth tag=value". Opening an element that spans lines raises the depth it
    // reports; a one-line element reports the current depth; a closing tag reports the depth after
    // it closes, with "/" before its name. "<E/>" counts as opening an element named "E/", so the
    // root's close brings the depth back only to 1.
    const Case cases[] = {
        {"written form",
         QStringLiteral("<P>\n\t<V>1</V>\n\t<Q>\n\t\t<W></W>\n\t</Q>\n</P>\n"),
         {"1 P=", "1 V=1", "2 Q=", "2 W=", "1 /Q=", "0 /P="}},
        {"a < not followed by / stays in the value",
         QStringLiteral("<P>\n\t<V>a<b</V>\n</P>\n"),
         {"1 P=", "1 V=a<b", "0 /P="}},
        // A line that ends with the closing tag of the element it opens is that
        // element: its text may hold anything but an LF.
        {"</ in a value",
         QStringLiteral("<P>\n\t<V>a</b>c</V>\n\t<W>x</W>\n</P>\n"),
         {"1 P=", "1 V=a</b>c", "1 W=x", "0 /P="}},
        {"a value of closing tags, and one ending in <",
         QStringLiteral("<P>\n\t<V></V></V>\n\t<V></P></V>\n\t<V>a<</V>\n</P>\n"),
         {"1 P=", "1 V=</V>", "1 V=</P>", "1 V=a<", "0 /P="}},
        {"TAB and CR in a value",
         QStringLiteral("<P>\n\t<V>a\tb\rc\t</V>\n\t<W>x</W>\n</P>\n"),
         {"1 P=", "1 V=a\tb\rc\t", "1 W=x", "0 /P="}},
        {"blanks inside the element are text, after it blank space",
         QStringLiteral("<P>\n\t<V> x </V> \t\r\n\t<W></W>\t\n</P>\n"),
         {"1 P=", "1 V= x ", "1 W=", "0 /P="}},
        // An LF ends the line, after a "<" too; the rest of the text is a line
        // of its own, whose closing tag closes the root early.
        {"LF in a value",
         QStringLiteral("<P>\n\t<V>a\nb</V>\n</P>\n"),
         {"1 P=", "1 V=a", "0 /V=", "more after the root"}},
        {"LF after a < in a value",
         QStringLiteral("<P>\n\t<V>a<\nb</V>\n</P>\n"),
         {"1 P=", "1 V=a<", "0 /V=", "more after the root"}},
        {"blanks, CR LF and blank lines",
         QStringLiteral("<P>\r\n  <V>x</V>\r\n\r\n\n  <W></W>\r\n</P>\r\n"),
         {"1 P=", "1 V=x", "1 W=", "0 /P="}},
        {"stray text before a tag",
         QStringLiteral("<P>\n\tjunk <V>1</V>\n</P>\n"),
         {"1 P=", "1 V=1", "0 /P="}},
        {"two elements on a line",
         QStringLiteral("<P>\n\t<V>1</V><W>2</W>\n</P>\n"),
         {"1 P=", "1 V=1", "1 W=2", "0 /P="}},
        {"two elements on a line, </ in the second",
         QStringLiteral("<P>\n\t<V>1</V>\t<W>x</y>z</W>\n</P>\n"),
         {"1 P=", "1 V=1", "1 W=x</y>z", "0 /P="}},
        {"a line ending with the first element's closing tag is that element",
         QStringLiteral("<P>\n\t<V>1</V><W>2</V>\n</P>\n"),
         {"1 P=", "1 V=1</V><W>2", "0 /P="}},
        {"self-closing tag opens",
         QStringLiteral("<P>\n\t<E/>\n\t<V>1</V>\n</P>\n"),
         {"1 P=", "2 E/=", "2 V=1", "1 /P="}},
        {"opening tag with text but no closing tag",
         QStringLiteral("<P>\n\t<V>abc\n</P>\n"),
         {"1 P=", "1 V=abc", "0 /P="}},
        {"a closing tag closes, whatever follows it on its line",
         QStringLiteral("<P>\n\t<Q>\n\t</Q>x\n</P>\n"),
         {"1 P=", "2 Q=", "1 /Q=", "0 /P="}},
        {"closing name is not compared",
         QStringLiteral("<P>\n\t<V>1</X>\n</P>\n"),
         {"1 P=", "1 V=1", "0 /P="}},
        {"last line without LF",
         QStringLiteral("<P>\n\t<V>1</V>\n</P>"),
         {"1 P=", "1 V=1", "0 /P="}},
        {"file ends with elements open",
         QStringLiteral("<P>\n\t<Q>\n\t\t<V>1</V>\n"),
         {"1 P=", "2 Q=", "2 V=1"}},
        {"file ends right after <", QStringLiteral("<P>\n\t<V>a<"), {"1 P=", "1 V=a<"}},
        {"blank line at the top ends the read", QStringLiteral("\n<P>\n</P>\n"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadBody(c.body), c.pieces);
    }
}

// The root's closing tag ends the file: what follows it is read at once, and
// anything but blank space there (a second file joined on, for one) is told.
TEST_F(XmlTest, OnlyBlankSpaceMayFollowTheRoot) {
    const QString far(40000, QLatin1Char(' ')); // past the first chunk
    const struct {
        const char* what;
        QString after; // after "</P>"
        bool more;
    } cases[] = {
        {"nothing", QString(), false},
        {"an LF", QStringLiteral("\n"), false},
        {"blank lines, blanks, TABs, CR LF", QStringLiteral("\n\n  \t\r\n \t"), false},
        {"blank space past a chunk", QStringLiteral("\n") + far + QStringLiteral("\n"), false},
        {"a second root", QStringLiteral("\n<P>\n</P>\n"), true},
        {"a second root on the line", QStringLiteral("<P></P>\n"), true},
        {"stray text", QStringLiteral("\n\tx"), true},
        {"text past a chunk", QStringLiteral("\n") + far + QStringLiteral("x"), true},
        {"a second file", QStringLiteral("\n\uFEFF") + Declaration + QStringLiteral("<P>\n</P>\n"),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList expected{"1 P=", "1 V=1", "0 /P="};
        if (c.more)
            expected << QStringLiteral("more after the root");
        EXPECT_EQ(ReadBody(QStringLiteral("<P>\n\t<V>1</V>\n</P>") + c.after), expected);
    }

    // The reading is at its end once the root is closed.
    CXmlLoad load;
    // Two roots joined in one file.
    ASSERT_TRUE(load.Open(
        WriteUtf16(QStringLiteral("joined.xml"), Declaration + "<P>\n</P>\n<P>\n\t<V>1</V>\n")));
    ASSERT_TRUE(load.CheckHeader());
    EXPECT_EQ(load.ReadElement(), 1);
    // The first root closes at once, and afterRoot is set because more text follows.
    EXPECT_EQ(load.ReadElement(), 0);
    EXPECT_TRUE(load.afterRoot);
    EXPECT_FALSE(load.ended);
    // The next call reaches the end without reading the second root: the tag is empty and ended is
    // set.
    EXPECT_EQ(load.ReadElement(), 0);
    EXPECT_TRUE(load.ended);
    EXPECT_TRUE(load.tag.isEmpty());
    // Opened again, the reader starts afresh.
    load.Close();
    ASSERT_TRUE(load.Open(WriteUtf16(QStringLiteral("one.xml"), Declaration + "<P>\n</P>\n")));
    ASSERT_TRUE(load.CheckHeader());
    // Open clears afterRoot from the earlier file.
    EXPECT_FALSE(load.afterRoot);
    EXPECT_EQ(load.ReadElement(), 1);
    EXPECT_EQ(load.ReadElement(), 0);
    EXPECT_FALSE(load.afterRoot);
}

TEST_F(XmlTest, LongFileReadsTheSameWhereverItIsCut) {
    // Lines of 29 units, a prime: reading the file in blocks of any power of
    // two units cuts each position of such a line somewhere in the first 29
    // blocks, whatever the block size. Then a value longer than a block. The
    // values hold what a line's own closing tag must not be mistaken for.
    const QString value = QStringLiteral("a</b>\tc<d</efghijklm");
    const QString line = QStringLiteral("\t<V>") + value + QStringLiteral("</V>\n");
    ASSERT_EQ(line.size(), 29);
    // 70000 lines of 29 units make 2,030,000 units before the long value.
    const int lines = 70000;
    QString body = QStringLiteral("<P>\n");
    for (int i = 0; i < lines; ++i)
        body += line;
    // The long value is 200004 units and holds the line's own closing tag inside it.
    const QString longValue = QString(100000, QLatin1Char('x')) + QStringLiteral("</L>") +
                              QString(100000, QLatin1Char('y'));
    body += QStringLiteral("\t<L>") + longValue + QStringLiteral("</L>\n</P>\n");

    CXmlLoad load;
    ASSERT_TRUE(load.Open(WriteUtf16(QStringLiteral("long.xml"), Declaration + body)));
    ASSERT_TRUE(load.CheckHeader());
    int read = 0, wrong = 0;
    QString text;
    while (load.ReadElement() != 0) {
        if (load.GetString(u"V", text)) {
            ++read;
            // Counts every V whose value or depth is wrong, rather than failing up to 70000 times.
            wrong += text != value || load.depth != 1;
        } else if (load.tag == u"L") {
            EXPECT_EQ(load.value, longValue);
        } else if (!load.tag.isEmpty()) {
            EXPECT_EQ(load.tag, QStringLiteral("P"));
        }
    }
    EXPECT_EQ(read, lines);
    EXPECT_EQ(wrong, 0);
    // After the loop, the last tag read is the root's close.
    EXPECT_EQ(load.tag, QStringLiteral("/P"));
}

TEST_F(XmlTest, ReadAtEndReturnsZero) {
    CXmlLoad load;
    // A file that ends with two elements still open.
    ASSERT_TRUE(load.Open(WriteUtf16(QStringLiteral("open.xml"), Declaration + "<P>\n<Q>\n")));
    ASSERT_TRUE(load.CheckHeader());
    // A lone opening tag's call takes its LF with it.
    EXPECT_EQ(load.ReadElement(), 1);
    EXPECT_EQ(load.ReadElement(), 2);
    // At the end of the file the call returns 0 and the depth goes back to 0, even though two
    // elements were open. Later calls keep returning 0.
    EXPECT_EQ(load.ReadElement(), 0);
    EXPECT_EQ(load.depth, 0);
    EXPECT_EQ(load.ReadElement(), 0);
}

TEST_F(XmlTest, CheckHeader) {
    struct Case {
        const char* what;
        QString text;
        bool bom;
        bool passes;
    };
    // CheckHeader looks for a lowercase "xml" on the first line within the first 1024 units.
    // Without a byte order mark, the first character is taken as the mark and dropped: "<?xml"
    // still passes, but "xml" at the very start loses its "x".
    const Case cases[] = {
        {"written declaration", Declaration + "<P>\n", true, true},
        {"CR LF line end", QStringLiteral("<?xml?>\r\n<P>\r\n"), true, true},
        {"capital XML", QStringLiteral("<?XML version=\"1.0\"?>\n"), true, false},
        {"xml only on the second line", QStringLiteral("<?doc?>\n<?xml?>\n"), true, false},
        {"no BOM: the first character is lost", Declaration, false, true},
        {"no BOM: xml at the very start is cut", QStringLiteral("xml\n"), false, false},
        {"only a BOM", QString(), true, false},
        {"empty file", QString(), false, false},
        {"xml past the 1024th unit", QString(1100, QLatin1Char(' ')) + "xml\n", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CXmlLoad load;
        ASSERT_TRUE(load.Open(WriteUtf16(QStringLiteral("header.xml"), c.text, c.bom)));
        EXPECT_EQ(load.CheckHeader(), c.passes);
        load.Close();
    }

    // Without a BOM the rest still reads.
    EXPECT_EQ(ReadPieces(WriteUtf16(QStringLiteral("nobom.xml"),
                                    Declaration + "<P>\n\t<V>1</V>\n</P>\n", false)),
              QStringList({"1 P=", "1 V=1", "0 /P="}));
}

TEST_F(XmlTest, OpenFailsForAMissingFile) {
    CXmlLoad load;
    EXPECT_FALSE(load.Open(Path(QStringLiteral("missing.xml"))));
    CXmlSave save;
    // A writer whose Open failed also fails to Close.
    EXPECT_FALSE(save.Open(Path(QStringLiteral("no/such/folder/out.xml"))));
    EXPECT_FALSE(save.Close());
}

TEST_F(XmlTest, GettersMatchTheTagExactly) {
    CXmlLoad load;
    LoadValue(load, QStringLiteral("12"));
    QString text = QStringLiteral("old");
    int32_t number = 5;
    double real = 7.0;
    // Tags are compared whole and with their case. On no match the getters return false and leave
    // their output as it was.
    EXPECT_FALSE(load.GetString(u"v", text));
    EXPECT_FALSE(load.GetInt(u"W", number));
    EXPECT_FALSE(load.GetDouble(u"VV", real));
    EXPECT_EQ(text, QStringLiteral("old"));
    EXPECT_EQ(number, 5);
    EXPECT_EQ(real, 7.0);
    EXPECT_TRUE(load.GetString(u"V", text));
    EXPECT_EQ(text, QStringLiteral("12"));
}

TEST_F(XmlTest, WholeNumbers) {
    struct Case {
        const char* text;
        int32_t asInt;
        int16_t asShort;
        uint16_t asUShort;
    };
    // GetShort and GetUShort keep the low 16 bits of the 32-bit value: 70000 - 65536 = 4464, 65535
    // is -1 as a short, 2147483647 ends in 0xFFFF, and -2147483648 ends in 0x0000. A leading plus
    // or leading blanks are accepted.
    const Case good[] = {
        {"0", 0, 0, 0},
        {"-1", -1, -1, 65535},
        {"65535", 65535, -1, 65535},
        {"70000", 70000, 4464, 4464},
        {"+7", 7, 7, 7},
        {"  7", 7, 7, 7},
        {"-2147483648", -2147483647 - 1, 0, 0},
        {"2147483647", 2147483647, -1, 65535},
    };
    for (const Case& c : good) {
        SCOPED_TRACE(c.text);
        CXmlLoad load;
        LoadValue(load, QString::fromLatin1(c.text));
        int32_t i = 0;
        int16_t s = 0;
        uint16_t u = 0;
        EXPECT_TRUE(load.GetInt(u"V", i));
        EXPECT_TRUE(load.GetShort(u"V", s));
        EXPECT_TRUE(load.GetUShort(u"V", u));
        EXPECT_EQ(i, c.asInt);
        EXPECT_EQ(s, c.asShort);
        EXPECT_EQ(u, c.asUShort);
    }

    // Rejected: empty text, trailing characters (a blank among them), a sign alone, hex, and
    // anything outside the 32-bit range. Each getter throws ConversionError with this text and
    // leaves its output unchanged.
    for (const char* bad : {"", "12a", "1.5", "7 ", "-", "2147483648", "-2147483649", "0x10"}) {
        SCOPED_TRACE(bad);
        CXmlLoad load;
        LoadValue(load, QString::fromLatin1(bad));
        int32_t i = 3;
        uint16_t u = 3;
        try {
            load.GetInt(u"V", i);
            ADD_FAILURE() << "no error";
        } catch (const ConversionError& error) {
            EXPECT_EQ(error.Text(), QStringLiteral("'%1' is not a valid integer value").arg(bad));
        }
        EXPECT_THROW(load.GetUShort(u"V", u), ConversionError);
        EXPECT_EQ(i, 3);
        EXPECT_EQ(u, 3);
    }
}

TEST_F(XmlTest, DoublesGoThroughParseNumber) {
    const struct {
        const char* text;
        double value;
    } cases[] = {{"1234.567800", 1234.5677490234375}, {"1,5", 1.5}, {"abc", 0.0}, {"", 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CXmlLoad load;
        LoadValue(load, QString::fromLatin1(c.text));
        double value = 99.0;
        EXPECT_TRUE(load.GetDouble(u"V", value));
        EXPECT_EQ(value, c.value);
    }
}

// Each text is written as itself where the format carries it, and as a
// numeric character reference only where it does not; every text reads back
// exactly.
TEST_F(XmlTest, TextsAreWrittenAsThemselvesAndReadBackExactly) {
    // The writer turns into numeric references only what would break the line form: a "<" before
    // "/", a "<" at the end (the closing tag's "</" would follow it), TAB, LF and CR, and the "&"
    // of any text that already looks like one of those references. Every other "<", ">" and "&"
    // stays as it is.
    const struct {
        QString text;
        QString written; // between <T> and </T>
    } cases[] = {
        {QStringLiteral("R&D <DN25>"), QStringLiteral("R&D <DN25>")},
        {QStringLiteral("a>b & c<d"), QStringLiteral("a>b & c<d")},
        {QStringLiteral("a<b"), QStringLiteral("a<b")},
        {QStringLiteral("&amp; &lt;3&gt; &#65; &#x9; &#"),
         QStringLiteral("&amp; &lt;3&gt; &#65; &#x9; &#")},
        {QStringLiteral("a</b>rest"), QStringLiteral("a&#60;/b>rest")},
        {QStringLiteral("</"), QStringLiteral("&#60;/")},
        {QStringLiteral("<</x"), QStringLiteral("<&#60;/x")},
        // The closing tag's "</" follows a "<" at the end.
        {QStringLiteral("ends<"), QStringLiteral("ends&#60;")},
        {QStringLiteral("<"), QStringLiteral("&#60;")},
        {QStringLiteral("tab\there"), QStringLiteral("tab&#9;here")},
        {QStringLiteral("l\nf c\rr"), QStringLiteral("l&#10;f c&#13;r")},
        {QStringLiteral("<\t"), QStringLiteral("<&#9;")},
        // A text that holds a form the reader turns back keeps its "&".
        {QStringLiteral("&#9;"), QStringLiteral("&#38;#9;")},
        {QStringLiteral("&#38;&#60;/"), QStringLiteral("&#38;#38;&#38;#60;/")},
        {QStringLiteral("&&#10;"), QStringLiteral("&&#38;#10;")},
        {QStringLiteral("\u2603 \U0001F525"), QStringLiteral("\u2603 \U0001F525")},
        {QString(), QString()},
    };
    const QString path = Path(QStringLiteral("texts.xml"));
    CXmlSave save;
    ASSERT_TRUE(save.Open(path));
    save.WriteHeader();
    save.BeginElement(u"P");
    for (const auto& c : cases)
        save.WriteString(u"T", c.text);
    // A last element after the cases shows that the reader still finds the end after them.
    save.WriteString(u"End", u"last");
    save.EndElement(u"P");
    ASSERT_TRUE(save.Close());

    QString expected = QChar(0xFEFF) + Declaration + QStringLiteral("<P>\n");
    for (const auto& c : cases)
        expected += QStringLiteral("\t<T>") + c.written + QStringLiteral("</T>\n");
    expected += QStringLiteral("\t<End>last</End>\n</P>\n");
    EXPECT_EQ(ReadBytes(path), Utf16Bytes(expected));

    CXmlLoad load;
    ASSERT_TRUE(load.Open(path));
    ASSERT_TRUE(load.CheckHeader());
    QStringList read;
    QString end;
    while (load.ReadElement() != 0) {
        QString text;
        if (load.GetString(u"T", text))
            read << text;
        load.GetString(u"End", end);
    }
    // The count shows that no text was split into more elements or merged with the next one.
    ASSERT_EQ(read.size(), qsizetype(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(read[i], cases[i].text) << cases[i].written.toStdString();
    EXPECT_EQ(end, QStringLiteral("last"));
}

// A file's text is given as it stands; only the five references the writer
// makes are turned back.
TEST_F(XmlTest, AFilesTextIsGivenAsItStands) {
    CXmlLoad load;
    // Only &#9;, &#10;, &#13;, &#60; and &#38; become TAB, LF, CR, "<" and "&". Entity names, hex,
    // leading zeros and a missing ";" stay as written.
    LoadValue(load, QStringLiteral("R&amp;D &lt;3&gt; AT&T &x; &#65; &#x9; &#09; &#9 "
                                   "&#9;&#10;&#13;&#60;&#38;"));
    QString text;
    ASSERT_TRUE(load.GetString(u"V", text));
    EXPECT_EQ(text, QStringLiteral("R&amp;D &lt;3&gt; AT&T &x; &#65; &#x9; &#09; &#9 \t\n\r<&"));
}

TEST_F(XmlTest, FailedWriteKeepsThePreviousFile) {
    const QString path = Path(QStringLiteral("kept.xml"));
    const QByteArray previous("previous contents");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(previous);
    }

    CXmlSave save;
    ASSERT_TRUE(save.Open(path));
    save.WriteHeader();
    save.BeginElement(u"P");
    {
        // With a 4096-byte limit the 2000 lines cannot all be written, and Close reports the
        // failure.
        FileSizeLimit limit(4096);
        for (int i = 0; i < 2000; ++i)
            save.WriteString(u"Line", u"more text than the limit lets through");
        save.EndElement(u"P");
        EXPECT_FALSE(save.Close());
    }
    // The earlier file keeps its content, and no other file is left in the folder.
    EXPECT_EQ(ReadBytes(path), previous);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"kept.xml"}));
}

} // namespace
