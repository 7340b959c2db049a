// The project file: writing CurrentProject, reading it back, and emptying the
// project.
#include "data/ProjectFile.h"
#include "data/DeviceText.h"
#include "data/ProjectImage.h"
#include "data/ProjectNames.h"
#include "data/ValueText.h"
#include "platform/Paths.h"
#include "tests/data/DataFixture.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include <sys/stat.h>

namespace {

const QString Declaration =
    QStringLiteral("<?xml version = \"1.0\" encoding = \"UNICODE\" standalone = \"yes\"?>\n");

class ProjectFileTest : public DataFixture {
protected:
    // The value of a field of a packed record. The comparisons take their
    // arguments by reference, and a reference to a packed field may be
    // misaligned, so they get a copy.
    template <typename T> static T Copy(T value) { return value; }

    static void SetName(uint8_t* field, const QString& text) { ToDeviceText(text, field, 16); }
    static QString Name(const uint8_t* field) { return FromDeviceText(field, 16); }

    static void SetBranch(int i, const QString& name, uint16_t valve, uint16_t checksum,
                          std::initializer_list<double> numbers) {
        BranchRecord& b = CurrentProject.branches[i];
        SetName(b.name, name);
        b.valveIndex = valve;
        b.valveChecksum = checksum;
        const double* n = numbers.begin();
        b.requestedFlow = n[0];
        b.initialPressure = n[1];
        b.initialPresetting = n[2];
        b.initialFlow = n[3];
        b.finalPresetting = n[4];
        b.finalFlow = n[5];
        b.finalPressure = n[6];
    }

    // The project that the committed fixture holds.
    static void FillSmallProject() {
        ProjectHeader& h = CurrentProject.header;
        SetName(h.name, QStringLiteral("Kotelna Č"));
        SetName(h.lastChange, QStringLiteral("5.3.2024 14:07"));
        h.branchCount = 2;
        SetBranch(0, QStringLiteral("Radiator 1"), 17, 65535,
                  {1234.5678, 12500.0, 2.5, 980.25, PresettingNone, 1200.0, -200000.0});
        SetBranch(1, QStringLiteral("Ohřívač"), 0, 0,
                  {NoValue, NoValue, NoPresetting, NoValue, NoPresetting, NoValue, NoValue});
    }

    static QByteArray FixtureBytes() {
        // The fixture carries version 17.0.0; the file carries the program's.
        QByteArray bytes =
            ReadBytes(SourcePath(QStringLiteral("tests/fixtures/project-two-branches.proj")));
        bytes.replace(Utf16Bytes(QStringLiteral("<Version>17.0.0</Version>")),
                      Utf16Bytes(QStringLiteral("<Version>%1</Version>").arg(FileVersionString())));
        return bytes;
    }

    // A project file with the given lines between the root's opening and
    // closing lines.
    QString ProjectWith(const QString& inner) {
        return WriteUtf16(QStringLiteral("made.proj"),
                          Declaration + "<Project>\n" + inner + "</Project>\n");
    }

    static QString BranchLines(const QString& name, double finalFlow) {
        return QStringLiteral("\t\t<Branch>\n\t\t\t<Name>%1</Name>\n"
                              "\t\t\t<Final_Flow>%2</Final_Flow>\n\t\t</Branch>\n")
            .arg(name)
            .arg(finalFlow, 0, 'f', 6);
    }

    static QByteArray ImageBytes() {
        return QByteArray(reinterpret_cast<const char*>(&CurrentProject), sizeof CurrentProject);
    }
};

TEST_F(ProjectFileTest, SavedFileMatchesTheFixture) {
    FillSmallProject();
    const QString path = Path(QStringLiteral("small.proj"));
    ASSERT_TRUE(SaveProjectFile(path));
    EXPECT_EQ(ReadBytes(path), FixtureBytes());
}

TEST_F(ProjectFileTest, FixtureReadsBackWithSinglePrecision) {
    std::memset(&CurrentProject, 0xEE, sizeof CurrentProject);
    const ProjectImage before = CurrentProject;
    ASSERT_TRUE(
        LoadProjectFile(SourcePath(QStringLiteral("tests/fixtures/project-two-branches.proj"))));

    const ProjectHeader& h = CurrentProject.header;
    EXPECT_EQ(Name(h.name), QStringLiteral("Kotelna Č"));
    EXPECT_EQ(Name(h.lastChange), QStringLiteral("5.3.2024 14:07"));
    EXPECT_EQ(Copy(h.branchCount), 2);
    // Bytes the file does not hold are kept.
    EXPECT_EQ(0, std::memcmp(h.reserved1, before.header.reserved1, 2));
    EXPECT_EQ(0, std::memcmp(h.reserved2, before.header.reserved2, 8));
    EXPECT_EQ(0, std::memcmp(CurrentProject.branches[0].reserved, before.branches[0].reserved, 2));
    EXPECT_EQ(0, std::memcmp(&CurrentProject.branches[2], &before.branches[2],
                             sizeof(BranchRecord) * (BranchSlots - 2)));

    const BranchRecord& b0 = CurrentProject.branches[0];
    EXPECT_EQ(Name(b0.name), QStringLiteral("Radiator 1"));
    EXPECT_EQ(Copy(b0.valveIndex), 17);
    EXPECT_EQ(Copy(b0.valveChecksum), 65535);
    EXPECT_EQ(Copy(b0.requestedFlow), 1234.5677490234375);
    EXPECT_EQ(Copy(b0.initialPressure), 12500.0);
    EXPECT_EQ(Copy(b0.initialPresetting), 2.5);
    EXPECT_EQ(Copy(b0.initialFlow), 980.25);
    EXPECT_EQ(Copy(b0.finalPresetting), PresettingNone);
    EXPECT_EQ(Copy(b0.finalFlow), 1200.0);
    EXPECT_EQ(Copy(b0.finalPressure), -200000.0);

    const BranchRecord& b1 = CurrentProject.branches[1];
    EXPECT_EQ(Name(b1.name), QStringLiteral("Ohřívač"));
    EXPECT_EQ(Copy(b1.requestedFlow), NoValue);
    EXPECT_EQ(Copy(b1.initialPresetting), NoPresetting);
    EXPECT_EQ(Copy(b1.finalPressure), NoValue);
}

TEST_F(ProjectFileTest, EmptyProjectWritesAdjacentBranchesLines) {
    ResetProject();
    const QString path = Path(QStringLiteral("empty.proj"));
    ASSERT_TRUE(SaveProjectFile(path));
    const QByteArray bytes = ReadBytes(path);
    EXPECT_TRUE(bytes.contains(Utf16Bytes(QStringLiteral(
        "\t<Name></Name>\n\t<Last_Change></Last_Change>\n\t<Branch_Count>0</Branch_Count>\n"
        "\t<Branches>\n\t</Branches>\n</Project>\n"))));

    CurrentProject.header.branchCount = 7;
    ASSERT_TRUE(LoadProjectFile(path));
    EXPECT_EQ(Copy(CurrentProject.header.branchCount), 0);
}

TEST_F(ProjectFileTest, BranchCountIsTheNumberOfBranchesRead) {
    QString five;
    for (int i = 0; i < 3; ++i)
        five += BranchLines(QStringLiteral("B%1").arg(i), i);
    ASSERT_TRUE(LoadProjectFile(ProjectWith("\t<Branch_Count>5</Branch_Count>\n\t<Branches>\n" +
                                            five + "\t</Branches>\n")));
    EXPECT_EQ(Copy(CurrentProject.header.branchCount), 3);

    ProjectFileRead read;
    ASSERT_TRUE(LoadProjectFile(ProjectWith("\t<Branches>\n" + five + "\t</Branches>\n"), &read));
    EXPECT_FALSE(read.branchesLeftOut);

    QString many;
    for (int i = 0; i < 65; ++i)
        many += BranchLines(QStringLiteral("B%1").arg(i), 100.0 + i);
    ASSERT_TRUE(LoadProjectFile(ProjectWith("\t<Branches>\n" + many + "\t</Branches>\n"), &read));
    EXPECT_TRUE(read.branchesLeftOut);
    EXPECT_EQ(Copy(CurrentProject.header.branchCount), 60);
    EXPECT_EQ(Name(CurrentProject.branches[59].name), QStringLiteral("B59"));
    EXPECT_EQ(Copy(CurrentProject.branches[59].finalFlow), 159.0);
    // The 61st slot is not filled from the 61st branch.
    EXPECT_NE(Name(CurrentProject.branches[60].name), QStringLiteral("B60"));
}

TEST_F(ProjectFileTest, FieldsMissingFromTheFileTakeANewProjectsDefaults) {
    FillSmallProject();
    SetName(CurrentProject.header.name, QStringLiteral("Before"));
    const ProjectImage before = CurrentProject;
    const QString path = ProjectWith(
        "\t<name>lower case</name>\n"
        "\t<Branches>\n"
        "\t\t<Group>\n\t\t\t<Final_Flow>5.0</Final_Flow>\n\t\t</Group>\n" // before any Branch
        "\t\t<Branch>\n"
        "\t\t\t<Final_Pressure>-1.5</Final_Pressure>\n"
        "\t\t\t<Valve_Chksm>9</Valve_Chksm>\n"
        "\t\t\t<Name>Twenty characters!!!</Name>\n"
        "\t\t\t<Valve_Index>3</Valve_Index>\n"
        "\t\t</Branch>\n"
        "\t\t<Branch>\n\t\t</Branch>\n"
        "\t</Branches>\n");
    ASSERT_TRUE(LoadProjectFile(path));

    // Not the earlier project's name and date: the file has none.
    EXPECT_EQ(Name(CurrentProject.header.name), QString());
    EXPECT_EQ(Name(CurrentProject.header.lastChange), QString());
    EXPECT_EQ(Copy(CurrentProject.header.branchCount), 2);
    const BranchRecord& b = CurrentProject.branches[0];
    EXPECT_EQ(Name(b.name), QStringLiteral("Twenty character"));
    EXPECT_EQ(Copy(b.valveIndex), 3);
    EXPECT_EQ(Copy(b.valveChecksum), 9);
    EXPECT_EQ(Copy(b.finalPressure), -1.5);
    for (const double value :
         {Copy(b.finalFlow), Copy(b.requestedFlow), Copy(b.initialFlow), Copy(b.initialPressure)})
        EXPECT_EQ(value, NoValue);
    EXPECT_EQ(Copy(b.initialPresetting), NoPresetting);
    EXPECT_EQ(Copy(b.finalPresetting), NoPresetting);
    // An empty branch of the file is an empty branch, whatever its slot held.
    const BranchRecord& empty = CurrentProject.branches[1];
    EXPECT_EQ(Name(empty.name), QString());
    EXPECT_EQ(Copy(empty.valveIndex), 0);
    EXPECT_EQ(Copy(empty.finalPressure), NoValue);
    EXPECT_EQ(Copy(empty.finalPresetting), NoPresetting);
    // The bytes no file holds keep what the project held.
    EXPECT_EQ(Copy(empty.valveChecksum), Copy(before.branches[1].valveChecksum));
}

// A file that ends before its root element does, or whose number element
// holds no number, is refused with the element's name, and the project stays
// as it was.
TEST_F(ProjectFileTest, DamagedFilesAreRefusedWithTheElementsName) {
    const QString branchStart = QStringLiteral("\t<Branches>\n\t\t<Branch>\n");
    const QString branchEnd = QStringLiteral("\t\t</Branch>\n\t</Branches>\n</Project>\n");
    const QString field = QStringLiteral("\t\t\t<%1>%2</%1>\n");
    const struct {
        QString content; // after the declaration line
        QString error;
    } cases[] = {
        // No project name, cut after the first branch's name.
        {"<Project>\n" + branchStart + "\t\t\t<Name>Riser 1</Name>\n",
         "The file ends before the end of the element Branch"},
        {"<Project>\n\t<Name>Hall</Name>\n\t<Branches>\n",
         "The file ends before the end of the element Branches"},
        {"<Project>\n\t<Name>Ha", "The file ends before the end of the element Project"},
        {QString(), "The file ends before the end of the element Project"},
        {"<Project>\n" + branchStart + field.arg("Request_Flow", "abc") + branchEnd,
         "The field Request_Flow does not hold a number: 'abc'"},
        {"<Project>\n" + branchStart + field.arg("Final_Pressure", QString()) + branchEnd,
         "The field Final_Pressure does not hold a number: ''"},
        {"<Project>\n" + branchStart + field.arg("Initial_Presetting", "1.234,5") + branchEnd,
         "The field Initial_Presetting does not hold a number: '1.234,5'"},
        {"<Project>\n" + branchStart + field.arg("Valve_Index", "12a") + branchEnd,
         "The field Valve_Index does not hold a whole number: '12a'"},
        {"<Project>\n" + branchStart + field.arg("Initial_Flow", QString(60, u'9') + "x") +
             branchEnd,
         "The field Initial_Flow does not hold a number: '" + QString(40, u'9') + "...'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error.toStdString());
        FillSmallProject();
        const QByteArray before = ImageBytes();
        const QString path = WriteUtf16(QStringLiteral("damaged.proj"), Declaration + c.content);
        ProjectFileRead read;
        read.branchesLeftOut = true;
        EXPECT_FALSE(LoadProjectFile(path, &read));
        EXPECT_EQ(read.error.toStdString(), c.error.toStdString());
        EXPECT_FALSE(read.branchesLeftOut);
        EXPECT_EQ(ImageBytes(), before);
    }
    // The shared reader was closed: the next read works.
    EXPECT_TRUE(
        LoadProjectFile(SourcePath(QStringLiteral("tests/fixtures/project-two-branches.proj"))));
}

// Files as the format's own writer makes them, each name as it stands: a name
// that holds "</" is read whole, and a file that goes on after its project
// (two files joined, or a project closed early by a line of a name) is refused
// and left as it was.
TEST_F(ProjectFileTest, FilesOfTheFormatsWriterOpenWholeOrAreRefused) {
    const struct {
        const char* what;
        QString name;
        QString lastChange;
        QStringList branches;
        QString after; // after "</Project>"
        bool opens;
    } cases[] = {
        {"</ in the first branch",
         "Boiler room",
         "5.3.2024",
         {"Riser</1>", "Riser 2", "Riser 3"},
         "\n",
         true},
        {"the name's own closing tag in the middle branch",
         "Hall",
         "",
         {"A", "</Name>", "C"},
         "\n",
         true},
        {"x</y>z in the project and the last branch, no LF at the end",
         "x</y>z",
         "</",
         {"1", "2", "x</y>z"},
         "",
         true},
        {"closing tags of the containers",
         "</Project>",
         "</Branches>",
         {"</Branch>", "</Branches>", "</Project>"},
         "\n",
         true},
        {"blank lines and trailing blanks after the end",
         "Riser</1>",
         "",
         {"a", "b", "c"},
         "  \t\r\n\n \n\t",
         true},
        {"an element after the end", "Hall", "", {"A", "B", "C"}, "\n<Name>x</Name>\n", false},
        {"text on the closing line", "Hall", "", {"A", "B", "C"}, " x\n", false},
        {"an LF in a branch name closes the project early",
         "Hall",
         "",
         {"A", "Ris\ner", "C"},
         "\n",
         false},
        {"an LF in the project name", "Ha\nll", "", {"A", "B", "C"}, "\n", false},
    };
    const QString file = QStringLiteral("writer.proj");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString text = Declaration + "<Project>\n\t<Device>K740 User Software</Device>\n" +
                       "\t<Version>1.0.0</Version>\n\t<Name>" + c.name + "</Name>\n" +
                       "\t<Last_Change>" + c.lastChange + "</Last_Change>\n" +
                       "\t<Branch_Count>3</Branch_Count>\n\t<Branches>\n";
        for (int i = 0; i < 3; ++i)
            text += BranchLines(c.branches[i], 100.0 * (i + 1));
        text += "\t</Branches>\n</Project>" + c.after;
        FillSmallProject();
        const QByteArray before = ImageBytes();
        const QString path = WriteUtf16(file, text);
        const QByteArray bytes = ReadBytes(path);

        ProjectFileRead read;
        EXPECT_EQ(LoadProjectFile(path, &read), c.opens);
        if (c.opens) {
            EXPECT_EQ(read.error, QString());
            EXPECT_EQ(Name(CurrentProject.header.name), c.name);
            EXPECT_EQ(Name(CurrentProject.header.lastChange), c.lastChange);
            ASSERT_EQ(Copy(CurrentProject.header.branchCount), 3);
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(Name(CurrentProject.branches[i].name), c.branches[i]);
                EXPECT_EQ(Copy(CurrentProject.branches[i].finalFlow), 100.0 * (i + 1));
            }
        } else {
            EXPECT_EQ(read.error,
                      "The file is damaged: it goes on after the end of the element Project");
            EXPECT_EQ(ImageBytes(), before);
        }
        EXPECT_EQ(ReadBytes(path), bytes);
    }

    // Two whole files joined.
    FillSmallProject();
    const QByteArray before = ImageBytes();
    const QByteArray one =
        ReadBytes(SourcePath(QStringLiteral("tests/fixtures/project-two-branches.proj")));
    QFile joined(Path(QStringLiteral("joined.proj")));
    ASSERT_TRUE(joined.open(QIODevice::WriteOnly));
    joined.write(one + one);
    joined.close();
    ProjectFileRead read;
    EXPECT_FALSE(LoadProjectFile(joined.fileName(), &read));
    EXPECT_EQ(read.error, "The file is damaged: it goes on after the end of the element Project");
    EXPECT_EQ(ImageBytes(), before);
    EXPECT_EQ(ReadBytes(joined.fileName()), one + one);
}

// Values no range accepts, such as the NaN of an erased instrument slot, are
// written so that they read back as they were, and stay invalid.
TEST_F(ProjectFileTest, InvalidValuesStayInvalidThroughTheFile) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double values[] = {nan, -nan, inf, -inf, 1e300, -3.5e38, 4e38, 12000000.0};
    for (const double value : values) {
        SCOPED_TRACE(value);
        FillSmallProject();
        CurrentProject.branches[0].initialPressure = value;
        CurrentProject.branches[0].requestedFlow = value;
        CurrentProject.branches[0].finalPresetting = value;
        const QString path = Path(QStringLiteral("invalid.proj"));
        ASSERT_TRUE(SaveProjectFile(path));
        FillSmallProject();
        ASSERT_TRUE(LoadProjectFile(path));
        const BranchRecord& b = CurrentProject.branches[0];
        for (const double read :
             {Copy(b.initialPressure), Copy(b.requestedFlow), Copy(b.finalPresetting)}) {
            if (std::isnan(value)) {
                EXPECT_TRUE(std::isnan(read));
                EXPECT_EQ(std::signbit(read), std::signbit(value));
            } else {
                EXPECT_EQ(read, value);
            }
        }
        EXPECT_EQ(PressureText({b.initialPressure, 5}), QStringLiteral("-----"));
        EXPECT_EQ(FlowText({b.requestedFlow, 5}), QStringLiteral("-----"));
    }
}

TEST_F(ProjectFileTest, NamesAreConvertedByTheGroupAtEachMoment) {
    FillSmallProject();
    const QString path = Path(QStringLiteral("group.proj"));
    ASSERT_TRUE(SaveProjectFile(path));
    ConfigBlock.textGroup = 11; // Č has no entry there: its low 8 bits go out
    ASSERT_TRUE(LoadProjectFile(path));
    EXPECT_EQ(CurrentProject.header.name[8], 0x0C);
}

// Names that the group in use cannot hold are converted as always, listed,
// shown and saved again as the file has them; a name the user changes is
// saved as typed. A file whose names the group holds lists none.
TEST_F(ProjectFileTest, NamesTheGroupInUseCannotHoldAreListedAndSavedUnchanged) {
    const QString project = QStringLiteral("Котельня");
    const QString branch = QStringLiteral("Стояк 1");
    const QString path =
        ProjectWith(QStringLiteral("\t<Name>%1</Name>\n\t<Branches>\n").arg(project) +
                    BranchLines(branch, 1.0) + BranchLines(QStringLiteral("Riser 2"), 2.0) +
                    QStringLiteral("\t</Branches>\n"));
    ProjectFileRead read;
    ASSERT_TRUE(LoadProjectFile(path, &read));
    EXPECT_EQ(read.unheldNames, QStringList({project, branch}));
    EXPECT_EQ(CurrentProject.header.name[0], 0x1A); // К's low 8 bits, as before
    EXPECT_EQ(ProjectNameText(CurrentProject.header.name), project);
    EXPECT_EQ(ProjectNameText(CurrentProject.branches[0].name), branch);

    const QString saved = Path(QStringLiteral("saved.proj"));
    ASSERT_TRUE(SaveProjectFile(saved));
    ConfigBlock.textGroup = 11;
    ASSERT_TRUE(LoadProjectFile(saved, &read));
    EXPECT_TRUE(read.unheldNames.isEmpty());
    EXPECT_EQ(Name(CurrentProject.header.name), project);
    EXPECT_EQ(Name(CurrentProject.branches[0].name), branch);
    EXPECT_EQ(Name(CurrentProject.branches[1].name), QStringLiteral("Riser 2"));

    // Back in group 0, a renamed branch is saved as renamed, the rest as read.
    ConfigBlock.textGroup = 0;
    ASSERT_TRUE(LoadProjectFile(saved));
    SetName(CurrentProject.branches[0].name, QStringLiteral("Riser 1"));
    ASSERT_TRUE(SaveProjectFile(saved));
    ConfigBlock.textGroup = 11;
    ASSERT_TRUE(LoadProjectFile(saved));
    EXPECT_EQ(Name(CurrentProject.header.name), project);
    EXPECT_EQ(Name(CurrentProject.branches[0].name), QStringLiteral("Riser 1"));
}

// A file that cannot be read, or is no project file, is refused with the
// reason, and the project stays as it was.
TEST_F(ProjectFileTest, UnreadableFilesAreRefusedWithTheReason) {
    const QString fifo = Path(QStringLiteral("pipe.proj"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkdir(Path(QStringLiteral("folder.proj"))));
    QFile utf8(Path(QStringLiteral("utf8.proj")));
    ASSERT_TRUE(utf8.open(QIODevice::WriteOnly));
    utf8.write((Declaration + "<Project>\n\t<Name>X</Name>\n</Project>\n").toUtf8());
    utf8.close();
    const QString notProject = QStringLiteral("This is not a project file");
    const struct {
        QString file;
        QString error;
    } cases[] = {
        {Path(QStringLiteral("missing.proj")), QString::fromLocal8Bit(std::strerror(ENOENT))},
        {Path(QStringLiteral("no/folder/x.proj")), QString::fromLocal8Bit(std::strerror(ENOENT))},
        {Path(QStringLiteral("folder.proj")),
         Path(QStringLiteral("folder.proj")) + QStringLiteral(": a folder, not a regular file")},
        {fifo, fifo + QStringLiteral(": a named pipe, not a regular file")},
        {utf8.fileName(), notProject},
        {WriteUtf16(QStringLiteral("notxml.proj"), "<?XML?>\n<Project>\n\t<Name>X</Name>\n"),
         notProject},
        // A record file has the same form with another root.
        {SourcePath(QStringLiteral("tests/fixtures/record-small.r740")), notProject},
        {WriteUtf16(QStringLiteral("other.proj"),
                    Declaration + "<Projects>\n\t<Name>X</Name>\n</Projects>\n"),
         notProject},
        {WriteUtf16(QStringLiteral("before.proj"),
                    Declaration + "<Name>X</Name>\n<Project>\n\t<Name>Y</Name>\n</Project>\n"),
         notProject},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        FillSmallProject();
        const QByteArray before = ImageBytes();
        ProjectFileRead read;
        read.error = QStringLiteral("stale");
        EXPECT_FALSE(LoadProjectFile(c.file, &read));
        EXPECT_EQ(read.error.toStdString(), c.error.toStdString());
        EXPECT_EQ(ImageBytes(), before);
    }
}

// Another program's file whose root is also named Project holds none of a
// project's elements at the project's level; it is refused as a file of
// another root is. A project file that lacks some of them still opens.
TEST_F(ProjectFileTest, AProjectRootWithoutAProjectsElementsIsRefused) {
    const QString buildTool = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
        "<Project>\n"
        "  <PropertyGroup>\n    <Name>Tool</Name>\n    <OutputType>Exe</OutputType>\n"
        "  </PropertyGroup>\n"
        "  <ItemGroup>\n    <Branches>x</Branches>\n  </ItemGroup>\n"
        "</Project>\n");
    const struct {
        const char* what;
        QString content; // the whole file
        bool opens;
    } cases[] = {
        {"a build tool's project", buildTool, false},
        {"an empty root", Declaration + "<Project>\n</Project>\n", false},
        {"only elements no project has",
         Declaration + "<Project>\n\t<Title>x</Title>\n</Project>\n", false},
        {"only a device", Declaration + "<Project>\n\t<Device>x</Device>\n</Project>\n", true},
        {"only a name", Declaration + "<Project>\n\t<Name>Hall</Name>\n</Project>\n", true},
        {"only a branch list",
         Declaration + "<Project>\n\t<Branches>\n" + BranchLines(QStringLiteral("B"), 1.0) +
             "\t</Branches>\n</Project>\n",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FillSmallProject();
        const QByteArray before = ImageBytes();
        ProjectFileRead read;
        EXPECT_EQ(LoadProjectFile(WriteUtf16(QStringLiteral("root.proj"), c.content), &read),
                  c.opens);
        if (c.opens) {
            EXPECT_TRUE(read.error.isEmpty());
        } else {
            EXPECT_EQ(read.error, QStringLiteral("This is not a project file"));
            EXPECT_EQ(ImageBytes(), before);
        }
    }
}

TEST_F(ProjectFileTest, NonWholeNumberFailsCleanlyAndLeavesTheProjectUnchanged) {
    const struct {
        const char* field;
        const char* text;
    } cases[] = {{"Branch_Count", "two"}, {"Valve_Index", "12a"}, {"Valve_Chksm", "1.5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        FillSmallProject();
        const QByteArray before = ImageBytes();
        // The bad field comes after fields that would already have changed
        // the project.
        const QString field = QStringLiteral("<%1>%2</%1>\n")
                                  .arg(QString::fromLatin1(c.field), QString::fromLatin1(c.text));
        const bool inHeader = qstrcmp(c.field, "Branch_Count") == 0;
        QString inner = QStringLiteral("\t<Name>Changed</Name>\n");
        if (inHeader)
            inner += "\t" + field;
        inner += "\t<Branches>\n\t\t<Branch>\n\t\t\t<Name>Changed too</Name>\n";
        if (!inHeader)
            inner += "\t\t\t" + field;
        inner += "\t\t</Branch>\n\t</Branches>\n";
        const QString path = ProjectWith(inner);
        ProjectFileRead read;
        EXPECT_FALSE(LoadProjectFile(path, &read));
        EXPECT_EQ(read.error, QStringLiteral("The field %1 does not hold a whole number: '%2'")
                                  .arg(QString::fromLatin1(c.field), QString::fromLatin1(c.text)));
        EXPECT_EQ(ImageBytes(), before);
    }
    // The shared reader was closed: the next read works.
    EXPECT_TRUE(
        LoadProjectFile(SourcePath(QStringLiteral("tests/fixtures/project-two-branches.proj"))));
}

TEST_F(ProjectFileTest, FailedSaveReportsAndKeepsThePreviousFile) {
    FillSmallProject();
    const QString path = Path(QStringLiteral("kept.proj"));
    ASSERT_TRUE(SaveProjectFile(path));
    const QByteArray previous = ReadBytes(path);

    CurrentProject.header.branchCount = 60;
    for (int i = 2; i < 60; ++i)
        CurrentProject.branches[i] = CurrentProject.branches[0];
    QString reason;
    {
        FileSizeLimit limit(previous.size() + 100);
        EXPECT_FALSE(SaveProjectFile(path, &reason));
    }
    EXPECT_EQ(reason, QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_EQ(ReadBytes(path), previous);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"kept.proj"}));

    EXPECT_FALSE(SaveProjectFile(Path(QStringLiteral("no/such/folder/x.proj")), &reason));
    EXPECT_EQ(reason, QString::fromLocal8Bit(std::strerror(ENOENT)));

    // A link to a named pipe: the pipe stays, and the reason names it.
    const QString fifo = Path(QStringLiteral("pipe"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(fifo, Path(QStringLiteral("link.proj"))));
    EXPECT_FALSE(SaveProjectFile(Path(QStringLiteral("link.proj")), &reason));
    EXPECT_EQ(reason, fifo + QStringLiteral(": a named pipe, not a regular file"));
    EXPECT_FALSE(QFileInfo(fifo).isFile());
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("link.proj"))).isSymLink());
}

// A project that does not fit on the disk is never reported as saved, and the
// file saved before stays as it was, whatever the project's size: small files
// are the ones whose last bytes a buffered writer loses at commit.
TEST_F(ProjectFileTest, SaveOnAFullDiskFailsAndKeepsThePreviousFile) {
    FullDisk disk;
    if (!disk.Available())
        GTEST_SKIP() << disk.Reason().toStdString();
    FillSmallProject();
    const QString path = disk.Path(QStringLiteral("site.proj"));
    ASSERT_TRUE(SaveProjectFile(path));
    const QByteArray previous = ReadBytes(path);

    for (const long long freeBytes : {0LL, 4096LL}) {
        disk.Fill(freeBytes);
        for (const int branches : {1, 5, 15}) {
            SCOPED_TRACE(
                QStringLiteral("free %1, branches %2").arg(freeBytes).arg(branches).toStdString());
            CurrentProject.header.branchCount = branches;
            for (int i = 1; i < branches; ++i)
                CurrentProject.branches[i] = CurrentProject.branches[0];
            // The same project saved where there is room gives the bytes a
            // successful save must leave.
            const QString roomy = Path(QStringLiteral("roomy.proj"));
            ASSERT_TRUE(SaveProjectFile(roomy));
            const QByteArray whole = ReadBytes(roomy);

            const bool saved = SaveProjectFile(path);
            EXPECT_EQ(saved, whole.size() < freeBytes);
            EXPECT_EQ(ReadBytes(path), saved ? whole : previous);
            EXPECT_EQ(QDir(disk.Path(QString())).entryList(QDir::Files),
                      QStringList({"site.proj"}));
            if (saved)
                break;
        }
    }
}

// Names are written as the format's other programs write and read them: as
// themselves, with only what a line cannot carry (TAB, CR, LF, "</") as a
// numeric character reference; and they read back as they were.
TEST_F(ProjectFileTest, NamesAreWrittenAsThemselvesAndReadBack) {
    FillSmallProject();
    SetName(CurrentProject.header.name, QStringLiteral("R&D <DN25>"));
    SetName(CurrentProject.branches[0].name, QStringLiteral("a>b & c<d"));
    SetName(CurrentProject.branches[1].name, QStringLiteral("x</Name>"));
    // Bytes from an instrument: TAB, CR and LF are characters of a name.
    const uint8_t controls[16] = {'t', 0x09, 'a', 'b', 0x0D, 0x0A, '&', '#', '9', ';'};
    std::memcpy(CurrentProject.header.lastChange, controls, sizeof controls);
    const ProjectImage saved = CurrentProject;
    const QString path = Path(QStringLiteral("markup.proj"));
    ASSERT_TRUE(SaveProjectFile(path));
    const QByteArray bytes = ReadBytes(path);
    for (const QString& line : {QStringLiteral("\n\t<Name>R&D <DN25></Name>\n"),
                                QStringLiteral("\n\t<Last_Change>t&#9;ab&#13;&#10;&#38;#9;"
                                               "</Last_Change>\n"),
                                QStringLiteral("\n\t\t\t<Name>a>b & c<d</Name>\n"),
                                QStringLiteral("\n\t\t\t<Name>x&#60;/Name></Name>\n")}) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_TRUE(bytes.contains(Utf16Bytes(line)));
    }

    std::memset(&CurrentProject, 0, sizeof CurrentProject);
    ASSERT_TRUE(LoadProjectFile(path));
    EXPECT_EQ(Name(CurrentProject.header.name), QStringLiteral("R&D <DN25>"));
    EXPECT_EQ(0, std::memcmp(CurrentProject.header.lastChange, controls, sizeof controls));
    EXPECT_EQ(Name(CurrentProject.branches[0].name), QStringLiteral("a>b & c<d"));
    EXPECT_EQ(Name(CurrentProject.branches[1].name), QStringLiteral("x</Name>"));
    EXPECT_EQ(Copy(CurrentProject.header.branchCount), 2);
    EXPECT_EQ(Copy(CurrentProject.branches[1].valveIndex), Copy(saved.branches[1].valveIndex));
    EXPECT_EQ(Copy(CurrentProject.branches[1].finalFlow), Copy(saved.branches[1].finalFlow));
}

// A file's names are shown, printed and sent to the instrument as the file
// has them: "&amp;" is no "&" but five characters.
TEST_F(ProjectFileTest, AFilesNamesReadAsTheyStand) {
    ASSERT_TRUE(LoadProjectFile(ProjectWith(
        "\t<Name>R&amp;D</Name>\n\t<Last_Change>&lt;3&gt;</Last_Change>\n\t<Branches>\n" +
        BranchLines(QStringLiteral("WC & koupelna"), 1.0) + "\t</Branches>\n")));
    EXPECT_EQ(ProjectNameText(CurrentProject.header.name), QStringLiteral("R&amp;D"));
    EXPECT_EQ(Name(CurrentProject.header.name), QStringLiteral("R&amp;D"));
    EXPECT_EQ(ProjectNameText(CurrentProject.header.lastChange), QStringLiteral("&lt;3&gt;"));
    EXPECT_EQ(ProjectNameText(CurrentProject.branches[0].name), QStringLiteral("WC & koupelna"));
}

TEST_F(ProjectFileTest, ResetProjectEmptiesOnlyTheHeaderTexts) {
    std::memset(&CurrentProject, 0xEE, sizeof CurrentProject);
    const ProjectImage before = CurrentProject;
    EXPECT_TRUE(ResetProject());
    const ProjectHeader& h = CurrentProject.header;
    EXPECT_EQ(Copy(h.branchCount), 0);
    EXPECT_TRUE(Name(h.name).isEmpty());
    EXPECT_TRUE(Name(h.lastChange).isEmpty());
    EXPECT_EQ(0, std::memcmp(h.name + 1, before.header.name + 1, 15));
    EXPECT_EQ(0, std::memcmp(h.lastChange + 1, before.header.lastChange + 1, 15));
    EXPECT_EQ(0, std::memcmp(h.reserved1, before.header.reserved1, 2));
    EXPECT_EQ(0, std::memcmp(h.reserved2, before.header.reserved2, 8));
    EXPECT_EQ(0, std::memcmp(CurrentProject.branches, before.branches, sizeof before.branches));
}

} // namespace
