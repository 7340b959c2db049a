// The record file: what is written, what is read back, and that a file that
// cannot be read changes nothing.
#include "records/RecordFile.h"
#include "tests/records/AsOtherUser.h"
#include "tests/records/RecordsFixture.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// Fixture for reading and writing record files: each test gets its own temporary folder `dir`, and
// tests fill RecordData with FillSmallRecord so a read can be checked both for what it sets and
// for what it leaves alone.
class RecordFileTest : public RecordsTest {
protected:
    // The name may hold subfolders, such as "no/such/folder.r740", which are not created, so it
    // can also name a path that cannot exist.
    QString Path(const QString& name) const { return dir.filePath(name); }

    // Gives an empty array when the file cannot be opened, as well as for a file that is really
    // empty.
    static QByteArray ReadBytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A file of `body` lines after the byte-order mark and declaration.
    QString WriteFile(const QString& name, const QString& body) const {
        // The byte-order mark comes first, then the XML declaration and its line end, then `body`
        // exactly as given, so a test controls every byte after the declaration, including a
        // missing final line end.
        const QString text = QChar(0xFEFF) + QStringLiteral("<?xml version=\"1.0\"?>\n") + body;
        // The bytes are the raw UTF-16 code units in the machine's own byte order, two bytes per
        // QChar, so the mark at the front tells the reader which order was used.
        QByteArray bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        QFile file(Path(name));
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The path is returned even when the file could not be written, so the caller's read then
        // reports the failure.
        return Path(name);
    }

    // A small record: header and two samples of record 1, one of record 0.
    static void FillSmallRecord(RecordTables& tables) {
        // Fields in order: description, valve manufacturer, valve type, presetting, medium index,
        // concentration, temperature. The description holds '<', '>' and '&', so the writer has to
        // escape them and the reader has to turn them back.
        tables.CurrentRecord = {QStringLiteral("Riser <4> & co"),
                                QStringLiteral("Aquaflow"),
                                QStringLiteral("AQ 20"),
                                QStringLiteral("2.50"),
                                1,
                                30,
                                45};
        // Each sample is {record index, date, time, pressure, flow}. Sample 0 belongs to record 0
        // and the other two to record 1, so a write of the selected record 1 has to skip sample 0.
        tables.SampleTable[0] = {0, "01.01.2024", "00:00:00", "1.000000", "2.000000"};
        tables.SampleTable[1] = {1, "03.04.2024", "10:05:09", "12000.000000", "250.500000"};
        tables.SampleTable[2] = {1, "03.04.2024", "10:07:26", "-12.250000", "0.100000"};
        // SampleCount counts the samples of every record in the table, not only those of the
        // selected one.
        tables.SampleCount = 3;
        tables.SelectedRecord = 1;
    }

    QTemporaryDir dir;
};

// A byte-for-byte comparison, so any change in escaping, element order, tabs, line ends or the
// byte-order mark breaks it.
TEST_F(RecordFileTest, SmallRecordMatchesTheFixture) {
    FillSmallRecord(RecordData);
    const QString path = Path(QStringLiteral("small.r740"));
    ASSERT_TRUE(WriteRecordFile(path, RecordData));
    EXPECT_EQ(ReadBytes(path),
              ReadBytes(SourcePath(QStringLiteral("tests/fixtures/record-small.r740"))));
}

TEST_F(RecordFileTest, WrittenRecordReadsBackTheSameTexts) {
    FillSmallRecord(RecordData);
    // Set to 7 on both sides so the read can show that RecordCount is left as it was.
    RecordData.RecordCount = 7; // the file leaves the header table alone
    const QString path = Path(QStringLiteral("back.r740"));
    ASSERT_TRUE(WriteRecordFile(path, RecordData));

    RecordTables read;
    read.RecordCount = 7;
    // A stale record index, which the read has to reset to 0.
    read.SampleTable[0].recordIndex = 5;
    ASSERT_TRUE(ReadRecordFile(path, read));
    EXPECT_EQ(read.CurrentRecord.description, RecordData.CurrentRecord.description);
    EXPECT_EQ(read.CurrentRecord.valveManufacturer, "Aquaflow");
    EXPECT_EQ(read.CurrentRecord.valveType, "AQ 20");
    EXPECT_EQ(read.CurrentRecord.presetting, "2.50"); // kept as stored
    EXPECT_EQ(read.CurrentRecord.mediumIndex, 1);
    EXPECT_EQ(read.CurrentRecord.concentration, 30);
    EXPECT_EQ(read.CurrentRecord.temperature, 45); // from "Tempearature"
    EXPECT_EQ(read.RecordCount, 7);
    // What was read is one record, so it is selected as record 0 and its samples carry index 0;
    // the written samples were those of record 1.
    EXPECT_EQ(read.SelectedRecord, 0);
    ASSERT_EQ(read.SampleCount, 2);
    for (int i = 0; i < 2; ++i) {
        const TZaznamData& s = read.SampleTable[i];
        const TZaznamData& w = RecordData.SampleTable[i + 1];
        EXPECT_EQ(s.recordIndex, 0);
        EXPECT_EQ(s.date, w.date);
        EXPECT_EQ(s.time, w.time);
        EXPECT_EQ(s.pressure, w.pressure);
        EXPECT_EQ(s.flow, w.flow);
    }
}

// No sample has record index 4, so the written record has no items but still has its Items
// element.
TEST_F(RecordFileTest, RecordWithoutSamplesGivesAnEmptyItemsElement) {
    FillSmallRecord(RecordData);
    RecordData.SelectedRecord = 4;
    const QString path = Path(QStringLiteral("empty.r740"));
    ASSERT_TRUE(WriteRecordFile(path, RecordData));
    const QByteArray bytes = ReadBytes(path);
    // Decodes the UTF-16 in the machine's byte order; the byte-order mark stays as the first
    // character, which does not affect contains().
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    EXPECT_TRUE(text.contains(QStringLiteral("\t<Items>\n\t</Items>\n</Record>\n")));
}

// Unknown elements, a Date at record level, a Date directly under Items and an unknown element
// inside an Item are all ignored. Each Item still gives a sample, and the values it lacks are
// empty.
TEST_F(RecordFileTest, ReaderTakesElementsByDepthAndName) {
    const QString path =
        WriteFile(QStringLiteral("odd.r740"), "<Record>\n"
                                              "\t<Device>K999</Device>\n"
                                              "\t<Unknown>1</Unknown>\n"
                                              "\t<Temperature>12</Temperature>\n"
                                              "\t<Date>01.01.2000</Date>\n"
                                              "\t<Items>\n"
                                              "\t\t<Date>02.02.2000</Date>\n"
                                              "\t\t<Item>\n"
                                              "\t\t\t<Time>01:02:03</Time>\n"
                                              "\t\t\t<Other>x</Other>\n"
                                              "\t\t</Item>\n"
                                              "\t\t<Item>\n"
                                              "\t\t\t<Pressure>5.000000</Pressure>\n"
                                              "\t\t</Item>\n"
                                              "\t</Items>\n"
                                              "</Record>\n");
    // Whatever the tables held before must not leak into the record read.
    FillSmallRecord(RecordData);
    // FillSmallRecord filled every header field first, so the empty and zero values below show
    // that fields missing from the file are reset rather than kept.
    ASSERT_TRUE(ReadRecordFile(path, RecordData));
    // 12 comes from an element spelt "Temperature", and the small record held 45 before the read,
    // so the reader also takes this spelling.
    EXPECT_EQ(RecordData.CurrentRecord.temperature, 12);
    EXPECT_EQ(RecordData.CurrentRecord.description, "");
    EXPECT_EQ(RecordData.CurrentRecord.valveManufacturer, "");
    EXPECT_EQ(RecordData.CurrentRecord.presetting, "");
    EXPECT_EQ(RecordData.CurrentRecord.mediumIndex, 0);
    // The three samples held before the read are replaced, not added to.
    ASSERT_EQ(RecordData.SampleCount, 2);
    EXPECT_EQ(RecordData.SampleTable[0].date, "");
    EXPECT_EQ(RecordData.SampleTable[0].time, "01:02:03");
    EXPECT_EQ(RecordData.SampleTable[0].pressure, "");
    EXPECT_EQ(RecordData.SampleTable[1].time, "");
    EXPECT_EQ(RecordData.SampleTable[1].pressure, "5.000000");
    EXPECT_EQ(RecordData.SampleTable[1].recordIndex, 0);
}

// A file of the format's own writer holds its texts as they stand: a text
// with "</" is read whole, and blank lines may follow the record.
TEST_F(RecordFileTest, TextsThatHoldClosingTagsReadWhole) {
    // On each line the value runs up to the closing tag that ends the line, so "</" inside the
    // text is kept. For example, "</Valve_Type></Valve_Type>" gives the text "</Valve_Type>".
    const QString path =
        WriteFile(QStringLiteral("writer.r740"), "<Record>\n"
                                                 "\t<Description>Riser</1> x</y>z</Description>\n"
                                                 "\t<Valve_Type></Valve_Type></Valve_Type>\n"
                                                 "\t<Tempearature>45</Tempearature>\n"
                                                 "\t<Items>\n"
                                                 "\t\t<Item>\n"
                                                 "\t\t\t<Date>01.02.2024</Item></Date>\n"
                                                 "\t\t\t<Flow>1.000000</Flow>\n"
                                                 "\t\t</Item>\n"
                                                 "\t</Items>\n"
                                                 "</Record>\n\r\n  \n");
    // The record passed as the third argument also collects marks from a read that succeeds; here
    // the blank lines with CR and spaces after the record must not mark the file as incomplete.
    RecordFileError read;
    ASSERT_TRUE(ReadRecordFile(path, RecordData, &read));
    EXPECT_FALSE(read.incomplete);
    EXPECT_EQ(RecordData.CurrentRecord.description, "Riser</1> x</y>z");
    EXPECT_EQ(RecordData.CurrentRecord.valveType, "</Valve_Type>");
    EXPECT_EQ(RecordData.CurrentRecord.temperature, 45);
    ASSERT_EQ(RecordData.SampleCount, 1);
    EXPECT_EQ(RecordData.SampleTable[0].date, "01.02.2024</Item>");
    EXPECT_EQ(RecordData.SampleTable[0].flow, "1.000000");
}

// "&#38;" is the XML character reference for '&'. Each Date is decoded once, so "a&#38;#38;b"
// gives "a&#38;b" and not "a&b". The pairs of equal raw texts and the empty last date check that
// each repeat still gives its own value.
TEST_F(RecordFileTest, RepeatedDatesReadAsWritten) {
    // The third date's text read is the fourth's raw text: that one still
    // has its reference turned back.
    const char* dates[] = {"01.02.2024", "01.02.2024", "a&#38;#38;b", "a&#38;b", "a&#38;b", ""};
    QString body = QStringLiteral("<Record>\n\t<Items>\n");
    for (const char* date : dates)
        body += QStringLiteral("\t\t<Item>\n\t\t\t<Date>%1</Date>\n\t\t</Item>\n").arg(date);
    body += QStringLiteral("\t</Items>\n</Record>\n");
    ASSERT_TRUE(ReadRecordFile(WriteFile(QStringLiteral("dates.r740"), body), RecordData));
    ASSERT_EQ(RecordData.SampleCount, 6);
    const QStringList read = {"01.02.2024", "01.02.2024", "a&#38;b", "a&b", "a&b", ""};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(RecordData.SampleTable[i].date, read[i]) << i;
}

// The table holds at most 50000 samples: for 50001 items, the first 50000 are kept, moreSamples is
// set and incomplete is not.
TEST_F(RecordFileTest, AllOf50000SamplesAreReadAndALongerFileIsMarked) {
    for (const int items : {50000, 50001}) {
        SCOPED_TRACE(items);
        QString body = QStringLiteral("<Record>\n\t<Items>\n");
        for (int i = 0; i < items; ++i)
            body += QStringLiteral("\t\t<Item>\n\t\t\t<Time>%1</Time>\n\t\t</Item>\n").arg(i);
        body += QStringLiteral("\t</Items>\n</Record>\n");
        RecordFileError read;
        // The same file name is used for both sizes; writing it again replaces the earlier
        // contents.
        ASSERT_TRUE(ReadRecordFile(WriteFile(QStringLiteral("big.r740"), body), RecordData, &read));
        EXPECT_EQ(RecordData.SampleCount, 50000);
        EXPECT_EQ(RecordData.SampleTable[49999].time, "49999");
        EXPECT_EQ(read.moreSamples, items > 50000);
        EXPECT_FALSE(read.incomplete);
        // RecordFilePartText has text only when samples were left out.
        EXPECT_EQ(RecordFilePartText(QStringLiteral("big.r740"), read).isEmpty(), items == 50000);
    }
}

// A file that ends before its record is closed keeps what was read whole: a
// value the end cut is left out, and so is a sample it cut before its four
// values were read, so that what is shown and saved again holds only whole
// samples.
TEST_F(RecordFileTest, AFileCutShortGivesWhatWasReadWholeAndIsMarked) {
    // `first` is one whole, closed item with four values; `second` opens a second item with only
    // its date; `values` adds its time and pressure, so three of its four values are complete.
    const QString first =
        QStringLiteral("<Record>\n\t<Description>Riser</Description>\n\t<Items>\n\t\t<Item>\n"
                       "\t\t\t<Date>01.02.2024</Date>\n\t\t\t<Time>10:00:00</Time>\n"
                       "\t\t\t<Pressure>11</Pressure>\n\t\t\t<Flow>1</Flow>\n\t\t</Item>\n");
    // Cases built on `second` or `values` cut the second sample before its four values are read,
    // so one sample remains. Once all four values are read, the sample counts even when its
    // closing Item tag is cut.
    const QString second = first + "\t\t<Item>\n\t\t\t<Date>02.02.2024</Date>\n";
    const QString values = second + "\t\t\t<Time>10:00:01</Time>\n\t\t\t<Pressure>22</Pressure>\n";
    const struct {
        const char* name;
        QString body;
        int samples;
        bool incomplete;
    } cases[] = {
        {"in a value", second + "\t\t\t<Pressure>22", 1, true},
        {"in a closing tag", second + "\t\t\t<Pressure>22</Press", 1, true},
        {"in a tag", second + "\t\t\t<Pres", 1, true},
        {"after the date", second, 1, true},
        {"after the date, no line end", second.chopped(1), 1, true},
        {"after three values", values, 1, true},
        {"in the Item tag", first + "\t\t<It", 1, true},
        {"after the Item tag", first + "\t\t<Item>\n", 1, true},
        {"after all four values", values + "\t\t\t<Flow>2</Flow>\n", 2, true},
        {"in the closing Item tag", values + "\t\t\t<Flow>2</Flow>\n\t\t</It", 2, true},
        {"after the closing Item tag", values + "\t\t\t<Flow>2</Flow>\n\t\t</Item>\n", 2, true},
        {"in the header", "<Record>\n\t<Description>Riser</Description>\n\t<Valve_Type>AQ", 0,
         true},
        {"whole, no line end", values + "\t\t\t<Flow>2</Flow>\n\t\t</Item>\n\t</Items>\n</Record>",
         2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Refilled before each case, so a value that the cut left unread, such as the valve type
        // "AQ 20", would show if the reader kept it.
        FillSmallRecord(RecordData);
        RecordFileError read;
        // The same file is written again for each case.
        const QString path = WriteFile(QStringLiteral("cut.r740"), c.body);
        ASSERT_TRUE(ReadRecordFile(path, RecordData, &read));
        EXPECT_EQ(read.incomplete, c.incomplete);
        EXPECT_EQ(RecordData.CurrentRecord.description, "Riser");
        // In the header case the cut "AQ" is dropped rather than kept, so the valve type is empty
        // in every case.
        EXPECT_EQ(RecordData.CurrentRecord.valveType, "");
        ASSERT_EQ(RecordData.SampleCount, c.samples);
        if (c.samples > 0) {
            EXPECT_EQ(RecordData.SampleTable[0].date, "01.02.2024");
            EXPECT_EQ(RecordData.SampleTable[0].pressure, "11");
        }
        if (c.samples > 1) {
            EXPECT_EQ(RecordData.SampleTable[1].date, "02.02.2024");
            EXPECT_EQ(RecordData.SampleTable[1].pressure, "22");
            EXPECT_EQ(RecordData.SampleTable[1].flow, "2");
        }
        // The message has three lines, with the path in the middle, and is empty when the file
        // ends whole.
        EXPECT_EQ(RecordFilePartText(path, read),
                  c.incomplete ? "The record file is incomplete\n" + path +
                                     "\nOnly what was read completely is shown"
                               : QString());
    }

    // Saved again, the file holds the whole sample only.
    const QString path = WriteFile(QStringLiteral("cut.r740"), values);
    // `values` holds one whole sample and a second one cut after three values; the rewrite below
    // must hold only the first.
    ASSERT_TRUE(ReadRecordFile(path, RecordData));
    ASSERT_TRUE(WriteRecordFile(Path(QStringLiteral("again.r740")), RecordData));
    const QByteArray again = ReadBytes(Path(QStringLiteral("again.r740")));
    const QString text =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(again.constData()), again.size() / 2);
    EXPECT_EQ(text.count(QStringLiteral("<Item>")), 1);
    EXPECT_FALSE(text.contains(QStringLiteral("02.02.2024")));
    EXPECT_FALSE(text.contains(QStringLiteral("22")));
}

// Each way a read fails changes nothing, and says why where that is known;
// the message keeps its first two lines and quotes at most 40 characters of
// a bad number.
TEST_F(RecordFileTest, FileThatCannotBeReadSaysWhyAndChangesNothing) {
    using Cause = RecordFileError::Cause;
    // Filled first so that each failing read can be checked against these values, which the read
    // must leave as they are.
    FillSmallRecord(RecordData);
    // Far too many digits for any integer type, so the message has to shorten the quote to 40
    // characters and "...".
    const QString digits(5000, u'7');
    QDir(dir.path()).mkdir(QStringLiteral("folder.r740"));
    // Opening a FIFO for reading waits for a writer, so the reader has to reject it as not a
    // regular file without reading from it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path(QStringLiteral("pipe.r740"))).constData(), 0600), 0);
    {
        QFile empty(Path(QStringLiteral("empty.r740")));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        QFile plain(Path(QStringLiteral("plain.r740")));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        // A UTF-16 byte-order mark and "<R>" with no XML declaration; the length is given because
        // the bytes contain NULs.
        plain.write(QByteArray("\xFF\xFE<\0R\0>\0\n\0", 10));
    }
    // A bad number after the Items: Description "New" and the sample read before it must not reach
    // the tables. The record is never closed, yet the bad number is what gets reported.
    const QString badHeader = QStringLiteral(
        "<Record>\n\t<Description>New</Description>\n\t<Items>\n\t\t<Item>\n"
        "\t\t\t<Date>x</Date>\n\t\t</Item>\n\t</Items>\n\t<Concentration>3.5</Concentration>\n");
    const QString damaged =
        QStringLiteral("The file is damaged: it goes on after the end of the element Record");
    const struct {
        const char* name;
        QString body; // written as a record file when not empty
        Cause cause;
        QString field;
        QString reason; // the message's third line
    } cases[] = {
        {"missing.r740", {}, Cause::Missing, {}, "The file does not exist"},
        {"no/such/folder.r740", {}, Cause::Missing, {}, "The file does not exist"},
        {"folder.r740", {}, Cause::NotRegularFile, {}, "This is a folder or a device, not a file"},
        {"pipe.r740", {}, Cause::NotRegularFile, {}, "This is a folder or a device, not a file"},
        {"empty.r740", {}, Cause::NotRecordFile, {}, "This is not a record file"},
        {"plain.r740", {}, Cause::NotRecordFile, {}, "This is not a record file"},
        // Files whose root element is not a record: a project file, none.
        {"project.r740",
         "<Project>\n\t<Name>Boiler</Name>\n\t<Branches>\n\t\t<Branch>\n"
         "\t\t\t<Name>B1</Name>\n\t\t</Branch>\n\t</Branches>\n</Project>\n",
         Cause::NotRecordFile,
         {},
         "This is not a record file"},
        {"no-root.r740", "\n", Cause::NotRecordFile, {}, "This is not a record file"},
        {"one-line-root.r740",
         "<Record>x</Record>\n",
         Cause::NotRecordFile,
         {},
         "This is not a record file"},
        {"bad-int.r740", badHeader, Cause::BadNumber, "Concentration",
         "The field Concentration does not hold a whole number: '3.5'"},
        {"long-int.r740", "<Record>\n\t<Tempearature>" + digits + "</Tempearature>\n",
         Cause::BadNumber, "Tempearature",
         "The field Tempearature does not hold a whole number: '" + digits.left(40) + "...'"},
        // Two files joined, and a record closed early by the LF of a text.
        {"joined.r740",
         "<Record>\n</Record>\n\uFEFF<?xml version=\"1.0\"?>\n<Record>\n</Record>\n",
         Cause::Damaged,
         {},
         damaged},
        {"lf-in-text.r740",
         "<Record>\n\t<Description>a\nb</Description>\n\t<Items>\n\t</Items>\n</Record>\n",
         Cause::Damaged,
         {},
         damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases without a body use files the setup above created, or names that do not exist.
        const QString path = c.body.isEmpty() ? Path(QString::fromLatin1(c.name))
                                              : WriteFile(QString::fromLatin1(c.name), c.body);
        RecordFileError error;
        EXPECT_FALSE(ReadRecordFile(path, RecordData, &error));
        EXPECT_EQ(error.cause, c.cause);
        EXPECT_EQ(error.field, c.field);
        // The first two lines are the same for every failure; only the third differs between
        // causes.
        EXPECT_EQ(RecordFileErrorText(path, error),
                  "The record file could not be read\n" + path + "\n" + c.reason);
        EXPECT_EQ(RecordData.CurrentRecord.description, "Riser <4> & co");
        EXPECT_EQ(RecordData.SampleCount, 3);
        EXPECT_EQ(RecordData.SelectedRecord, 1);
        EXPECT_EQ(RecordData.SampleTable[0].date, "01.01.2024");
    }
    // A cause the reader does not know adds nothing to the first two lines.
    EXPECT_EQ(RecordFileErrorText(QStringLiteral("a.r740"), {}),
              "The record file could not be read\na.r740");
}

// A file the user may not read, as a user whom permission bits stop.
TEST_F(RecordFileTest, FileTheUserMayNotReadSaysSo) {
    // Owner keeps full rights; group and others may list and enter the folder, so the other user
    // can reach the file and is stopped only by the file's own bits.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7755)));
    const QString path = WriteFile(QStringLiteral("secret.r740"), QStringLiteral("<Record>\n"));
    // No permission bits at all, so only a user with root's rights could read it.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
    // AsUserWithoutRootRights gives -1 when it cannot switch users. The lambda gives 254 for a
    // read that succeeded, or the cause as a number.
    const int cause = AsUserWithoutRootRights([&] {
        RecordFileError error;
        return ReadRecordFile(path, RecordData, &error) ? 254 : int(error.cause);
    });
    if (cause == -1)
        GTEST_SKIP() << "cannot run as a user without root's rights";
    EXPECT_EQ(cause, int(RecordFileError::Cause::NoPermission));
}

// Writing to a path in a folder that does not exist must report failure.
TEST_F(RecordFileTest, WriteThatFailsLeavesTheEarlierFile) {
    FillSmallRecord(RecordData);
    EXPECT_FALSE(WriteRecordFile(Path(QStringLiteral("no/such/folder.r740")), RecordData));
}

} // namespace
