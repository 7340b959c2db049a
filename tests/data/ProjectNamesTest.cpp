// The names of the project held as text, field by field: names whose bytes
// are alike in the group in use, empty names, names cut at whole characters,
// and names moving with their branches through the branch list edits.
#include "data/ProjectNames.h"
#include "data/BranchEdit.h"
#include "data/DeviceText.h"
#include "data/ProjectFile.h"
#include "data/ProjectImage.h"
#include "tests/data/DataFixture.h"

#include <gtest/gtest.h>

namespace {

const QString Declaration =
    QStringLiteral("<?xml version = \"1.0\" encoding = \"UNICODE\" standalone = \"yes\"?>\n");

class ProjectNamesTest : public DataFixture {
protected:
    // A project file with the project name, last-change text and branch
    // names given; an empty text gives an empty element.
    QString FileWith(const QString& name, const QString& lastChange, const QStringList& branches) {
        QString text = Declaration + QStringLiteral("<Project>\n\t<Name>%1</Name>\n"
                                                    "\t<Last_Change>%2</Last_Change>\n"
                                                    "\t<Branches>\n")
                                         .arg(name, lastChange);
        for (const QString& branch : branches)
            text +=
                QStringLiteral("\t\t<Branch>\n\t\t\t<Name>%1</Name>\n\t\t</Branch>\n").arg(branch);
        text += QStringLiteral("\t</Branches>\n</Project>\n");
        return WriteUtf16(QStringLiteral("names.proj"), text);
    }

    static QStringList BranchTexts() {
        QStringList names;
        for (int i = 0; i < CurrentProject.header.branchCount; ++i)
            names << ProjectNameText(CurrentProject.branches[i].name);
        return names;
    }

    // Saves the project and opens the file again in the group in use.
    void SaveAndReopen() {
        const QString saved = Path(QStringLiteral("saved.proj"));
        ASSERT_TRUE(SaveProjectFile(saved));
        std::memset(&CurrentProject, 0, sizeof CurrentProject);
        ResetProjectNames();
        ASSERT_TRUE(LoadProjectFile(saved));
    }

    // Whether `bytes`, UTF-16LE after a byte-order mark, hold whole
    // characters only: every surrogate is one half of a pair.
    static bool WholeUtf16(const QByteArray& bytes) {
        const QString text = QString::fromUtf16(
            reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
            else if (text[i].isSurrogate())
                return false;
        }
        return true;
    }
};

// In group 0 "а" and "0" (and "б" and "1") both become the same byte: each
// field keeps its own text all the same, through a save and the next open.
TEST_F(ProjectNamesTest, NamesOfAlikeBytesKeepTheirOwnTexts) {
    const QStringList branches{QStringLiteral("Стояк 1а"), QStringLiteral("Стояк 10"),
                               QStringLiteral("Стояк 1б"), QStringLiteral("Стояк 11"),
                               QStringLiteral("Кв. 20")};
    ProjectFileRead read;
    ASSERT_TRUE(LoadProjectFile(FileWith(QStringLiteral("Кв. 2а"), QString(), branches), &read));
    EXPECT_EQ(read.unheldNames, QStringList{QStringLiteral("Кв. 2а")} + branches);
    EXPECT_EQ(ProjectNameText(CurrentProject.header.name), QStringLiteral("Кв. 2а"));
    EXPECT_EQ(BranchTexts(), branches);

    SaveAndReopen();
    EXPECT_EQ(ProjectNameText(CurrentProject.header.name), QStringLiteral("Кв. 2а"));
    EXPECT_EQ(BranchTexts(), branches);
}

// A name whose every character becomes a zero byte, and names that are
// empty: the empty ones stay empty, and the other keeps its text.
TEST_F(ProjectNamesTest, EmptyNamesStayEmpty) {
    const QString zeroByte = QStringLiteral("一"); // U+4E00: its low byte is 0
    ProjectFileRead read;
    ASSERT_TRUE(LoadProjectFile(FileWith(zeroByte, QString(), {QString(), QStringLiteral("Riser")}),
                                &read));
    EXPECT_EQ(read.unheldNames, QStringList{zeroByte});
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "opened" : "saved and opened again");
        EXPECT_EQ(ProjectNameText(CurrentProject.header.name), zeroByte);
        EXPECT_EQ(ProjectNameText(CurrentProject.header.lastChange), QString());
        EXPECT_EQ(BranchTexts(), (QStringList{QString(), QStringLiteral("Riser")}));
        SaveAndReopen();
    }
}

// Names are cut to 16 units at a whole character, and the file written
// holds whole characters only.
TEST_F(ProjectNamesTest, NamesAreCutAtWholeCharacters) {
    const QString emoji = QStringLiteral("\U0001F600");
    const struct {
        QString text;
        QString cut;
    } cases[] = {
        {QStringLiteral("ABCDEFGHIJKLMNO") + emoji, QStringLiteral("ABCDEFGHIJKLMNO")},
        {QStringLiteral("A") + emoji.repeated(8), QStringLiteral("A") + emoji.repeated(7)},
        {QStringLiteral("AB") + emoji.repeated(7), QStringLiteral("AB") + emoji.repeated(7)},
        {QStringLiteral("ABCDEFGHIJKLMNOPQRST"), QStringLiteral("ABCDEFGHIJKLMNOP")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        ASSERT_TRUE(LoadProjectFile(FileWith(c.text, c.text, {c.text})));
        EXPECT_EQ(ProjectNameText(CurrentProject.header.name), c.cut);
        EXPECT_EQ(ProjectNameText(CurrentProject.header.lastChange), c.cut);
        EXPECT_EQ(BranchTexts(), QStringList{c.cut});
        const QString saved = Path(QStringLiteral("cut.proj"));
        ASSERT_TRUE(SaveProjectFile(saved));
        EXPECT_TRUE(WholeUtf16(ReadBytes(saved)));
    }
}

// Add, Delete and the moves take each branch's text with it; an added
// branch is empty whatever its slot held before.
TEST_F(ProjectNamesTest, BranchListEditsMoveTheTextsWithTheirBranches) {
    const QString a = QStringLiteral("Стояк 1а"), b = QStringLiteral("Стояк 10"),
                  c = QStringLiteral("Стояк 1б");
    ASSERT_TRUE(LoadProjectFile(FileWith(QStringLiteral("P"), QString(), {a, b, c})));

    EXPECT_EQ(InsertBranchAfter(0), 1);
    EXPECT_EQ(BranchTexts(), (QStringList{a, QString(), b, c}));
    ASSERT_TRUE(SwapBranches(2, 3));
    EXPECT_EQ(BranchTexts(), (QStringList{a, QString(), c, b}));
    ASSERT_TRUE(SwapBranches(0, 1));
    EXPECT_EQ(BranchTexts(), (QStringList{QString(), a, c, b}));
    DeleteBranch(0);
    EXPECT_EQ(BranchTexts(), (QStringList{a, c, b}));
    DeleteBranch(2);
    EXPECT_EQ(BranchTexts(), (QStringList{a, c}));
    EXPECT_EQ(InsertBranchAfter(1), 2); // the slot that held b
    EXPECT_EQ(BranchTexts(), (QStringList{a, c, QString()}));

    SaveAndReopen();
    EXPECT_EQ(BranchTexts(), (QStringList{a, c, QString()}));
}

} // namespace
