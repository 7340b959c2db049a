// The editor's logic without a window: the branch list commands and the checks
// of the Project and Branch pages' Ok.
#include "data/BranchEdit.h"

#include "data/DeviceText.h"
#include "data/ParseNumber.h"
#include "data/ProjectNames.h"
#include "data/Units.h"
#include "data/ValueText.h"
#include "data/ValveDatabase.h"
#include "tests/data/DataFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Each test sees one manufacturer with exactly two valves and the display units Pa and l/h, on top
// of the fixture's reset data.
class BranchEditTest : public DataFixture {
protected:
    void SetUp() override {
        DataFixture::SetUp();
        // The valve tables are cleared first so no entry from an earlier test adds valves or
        // ranges.
        std::memset(&Manufacturers, 0, sizeof Manufacturers);
        std::memset(Valves, 0, sizeof Valves);
        CurrentValveIndex = 0;
        std::memset(&CurrentValve, 0, sizeof CurrentValve);
        // Manufacturer 0: a valve with presetting 1 .. 8 and one without.
        Manufacturers.manufacturerCount = 1;
        // Valve 0 has a presetting range of 1 .. 8; valve 1 has no range set, so its min and max
        // stay 0.
        Manufacturers.valveCounts[0] = 2;
        Valves[0].valveKind = 0;
        Valves[0].presettingMin = 1.0f;
        Valves[0].presettingMax = 8.0f;
        Valves[1].valveKind = 2;
        DisplayPressure.unit = 0; // Pa
        DisplayFlow.unit = 5;     // l/h
    }

    // A project whose branches are named by the letters of `names`.
    static void Project(const std::string& names) {
        // Only the branch count and names are written; entries past the count keep whatever they
        // held, so callers clear the project first when that matters.
        CurrentProject.header.branchCount = static_cast<int16_t>(names.size());
        for (std::size_t i = 0; i < names.size(); ++i)
            ToDeviceText(QString(QChar(names[i])), CurrentProject.branches[i].name, 16);
    }
    static std::string Names() {
        std::string names;
        for (int i = 0; i < CurrentProject.header.branchCount; ++i)
            names += FromDeviceText(CurrentProject.branches[i].name, 16).toStdString();
        return names.empty() ? "" : names;
    }

    // A branch entry that passes every check, on the valve with presetting.
    static BranchEntry Valid() {
        BranchEntry e;
        e.name = QStringLiteral("Riser 1");
        e.manufacturer = 0;
        e.type = 0;
        e.initialPressure = QStringLiteral("10000");
        e.finalPressure = QString();
        e.requestedFlow = QStringLiteral("120");
        e.initialFlow = QStringLiteral("0");
        e.finalFlow = QString();
        e.initialPresetting = QStringLiteral("2.5");
        e.finalPresetting = QString();
        return e;
    }
};

// Each case names the branches by letter and expects the new branch at index current + 1, or at 0
// on an empty list.
TEST_F(BranchEditTest, InsertPutsAnEmptyBranchAfterTheCurrentOne) {
    const struct {
        std::string before;
        int current;
        int added;
        std::string after; // "_" is the new, empty branch
    } cases[] = {
        {"", 0, 0, "_"},
        {"ABC", 0, 1, "A_BC"},
        {"ABC", 1, 2, "AB_C"},
        {"ABC", 2, 3, "ABC_"},
    };
    for (const auto& c : cases) {
        // Cleared per case so branches left by the previous case cannot show up in the names.
        std::memset(&CurrentProject, 0, sizeof CurrentProject);
        Project(c.before);
        EXPECT_EQ(InsertBranchAfter(c.current), c.added) << c.before << " after " << c.current;
        // The inserted branch has an empty name, which Names would skip; writing "_" makes its
        // position visible, e.g. "ABC" after 1 reads "AB_C".
        ToDeviceText(QStringLiteral("_"), CurrentProject.branches[c.added].name, 16);
        EXPECT_EQ(Names(), c.after) << c.before << " after " << c.current;
        // A new branch's requested flow starts as the unknown marker NoValue, not as zero.
        EXPECT_EQ(double{CurrentProject.branches[c.added].requestedFlow}, NoValue);
    }
}

TEST_F(BranchEditTest, InsertRefusesTheSixtyFirstBranch) {
    // The list is already full at MaxBranches, so the insert returns -1 and the count stays
    // unchanged.
    Project(std::string(MaxBranches, 'x'));
    EXPECT_EQ(InsertBranchAfter(3), -1);
    EXPECT_EQ(CurrentProject.header.branchCount, MaxBranches);
}

TEST_F(BranchEditTest, DeleteAndSwapWorkOnTheNamedBranches) {
    Project("ABCD");
    // Indices shift after each delete: removing 1 from "ABCD" leaves "ACD", and then removing 2
    // drops D.
    DeleteBranch(1);
    EXPECT_EQ(Names(), "ACD");
    DeleteBranch(2);
    EXPECT_EQ(Names(), "AC");

    // After the swap, the index pairs below are out of range for two branches: 2 is past the
    // count, -1 is negative, and 60 is beyond the list.
    EXPECT_TRUE(SwapBranches(0, 1));
    EXPECT_EQ(Names(), "CA");
    // Outside the list nothing moves.
    for (const auto& [a, b] : std::vector<std::pair<int, int>>{{1, 2}, {-1, 0}, {0, 60}})
        EXPECT_FALSE(SwapBranches(a, b)) << a << "," << b;
    EXPECT_EQ(Names(), "CA");

    DeleteBranch(0);
    DeleteBranch(0);
    EXPECT_EQ(Names(), "");
    // Deleting from an empty list leaves the count at 0 rather than going negative.
    DeleteBranch(0); // an empty list stays empty
    EXPECT_EQ(CurrentProject.header.branchCount, 0);
}

TEST_F(BranchEditTest, ProjectNameIsRequiredAndCutTo16Characters) {
    ProjectHeader header{};
    // An empty name fails on the ProjectName field with its message.
    FieldCheck check = CheckProject({QString()}, header);
    EXPECT_EQ(check.field, EditField::ProjectName);
    EXPECT_STREQ(check.message, "Please fill name");

    check = CheckProject({QStringLiteral("Boiler room east wing")}, header);
    EXPECT_TRUE(check.Passed());
    // A longer name is cut to the 16-character field: "Boiler room east" is exactly 16 characters.
    EXPECT_EQ(FromDeviceText(header.name, 16), QStringLiteral("Boiler room east"));
}

// Each case spoils one field of an otherwise valid entry, typed in Pa and l/h, and expects that
// field and its message back.
TEST_F(BranchEditTest, BranchChecksReportTheFirstFailingFieldAndItsMessage) {
    using Change = void (*)(BranchEntry&);
    const struct {
        const char* what;
        Change change;
        EditField field;
        const char* message;
    } cases[] = {
        {"no name", [](BranchEntry& e) { e.name.clear(); }, EditField::BranchName,
         "Please fill name"},
        {"no manufacturer", [](BranchEntry& e) { e.manufacturer = -1; }, EditField::Manufacturer,
         "Select manufacturer"},
        {"no type", [](BranchEntry& e) { e.type = -1; }, EditField::Type, "Select type"},
        {"pressure too high", [](BranchEntry& e) { e.initialPressure = QStringLiteral("2000001"); },
         EditField::InitialPressure, "Please fill valid pressure"},
        {"final pressure too low",
         [](BranchEntry& e) { e.finalPressure = QStringLiteral("-200001"); },
         EditField::FinalPressure, "Please fill valid pressure"},
        {"negative flow", [](BranchEntry& e) { e.requestedFlow = QStringLiteral("-1"); },
         EditField::RequestedFlow, "Please fill valid flow"},
        {"final flow too high", [](BranchEntry& e) { e.finalFlow = QStringLiteral("10000001"); },
         EditField::FinalFlow, "Please fill valid flow"},
        {"empty initial presetting", [](BranchEntry& e) { e.initialPresetting.clear(); },
         EditField::InitialPresetting, "Please fill valid presetting"},
        {"final presetting past the range",
         [](BranchEntry& e) { e.finalPresetting = QStringLiteral("8.01"); },
         EditField::FinalPresetting, "Please fill valid presetting"},
        {"letters in a pressure", [](BranchEntry& e) { e.finalPressure = QStringLiteral("abc"); },
         EditField::FinalPressure, "Please fill valid pressure"},
        {"letters in a flow", [](BranchEntry& e) { e.initialFlow = QStringLiteral("1x"); },
         EditField::InitialFlow, "Please fill valid flow"},
        {"letters in a presetting",
         [](BranchEntry& e) { e.initialPresetting = QStringLiteral("abc"); },
         EditField::InitialPresetting, "Please fill valid presetting"},
        {"two faults: the first counts",
         [](BranchEntry& e) {
             // Both fields are wrong, but the initial pressure is reported, so it is checked
             // before the requested flow.
             e.requestedFlow = QStringLiteral("-1");
             e.initialPressure = QStringLiteral("9e9");
         },
         EditField::InitialPressure, "Please fill valid pressure"},
    };
    for (const auto& c : cases) {
        // A fresh valid entry per case keeps each failure down to the one change.
        BranchEntry entry = Valid();
        c.change(entry);
        BranchRecord record{};
        const FieldCheck check = CheckBranch(entry, record);
        EXPECT_EQ(check.field, c.field) << c.what;
        EXPECT_STREQ(check.message, c.message) << c.what;
    }
}

TEST_F(BranchEditTest, BranchPassingEveryCheckIsStoredInCanonicalUnits) {
    // With kPa shown, "12,5" is accepted with a comma as the decimal separator even under the
    // fixture's "." locale, and is stored as 12.5 × 1000 = 12500 Pa.
    DisplayPressure.unit = 2; // kPa
    BranchEntry entry = Valid();
    entry.initialPressure = QStringLiteral("12,5");
    entry.finalPresetting = QStringLiteral("8");
    BranchRecord record{};
    ASSERT_TRUE(CheckBranch(entry, record).Passed());
    EXPECT_EQ(FromDeviceText(record.name, 16), QStringLiteral("Riser 1"));
    // Type 0 of manufacturer 0 resolves to table index 0.
    EXPECT_EQ(uint16_t{record.valveIndex}, 0);
    EXPECT_NEAR(double{record.initialPressure}, 12500.0, 0.01);
    // An empty final pressure is stored as the unknown marker NoValue.
    EXPECT_EQ(double{record.finalPressure}, NoValue);
    // The range is inclusive: 8 equals the valve's maximum and passes.
    EXPECT_EQ(double{record.finalPresetting}, 8.0);

    // An empty final presetting is still unknown.
    entry.finalPresetting.clear();
    ASSERT_TRUE(CheckBranch(entry, record).Passed());
    // Presettings use their own unknown marker, NoPresetting, rather than NoValue.
    EXPECT_EQ(double{record.finalPresetting}, NoPresetting);

    // A valve without presetting stores the presettings unchecked.
    entry.type = 1;
    entry.initialPresetting.clear();
    ASSERT_TRUE(CheckBranch(entry, record).Passed());
    EXPECT_EQ(uint16_t{record.valveIndex}, 1);
    // An empty initial presetting is stored as 0.0 here, while on valve 0 the same empty field is
    // refused.
    EXPECT_EQ(double{record.initialPresetting}, 0.0);
}

// A valve whose database gives no presetting maximum (0.0) is checked
// against 0 .. 100, the range its hint shows, also on the first Ok after the
// table was read again and still holds 0.0.
TEST_F(BranchEditTest, AMissingPresettingMaximumIsCheckedAsOneHundred) {
    // Both limits are 0.0, which PresettingMaximum reads as no maximum and turns into 100.
    Valves[0].presettingMin = 0.0f;
    Valves[0].presettingMax = 0.0f;
    EXPECT_EQ(PresettingMaximum(Valves[0]), 100.0f);
    const struct {
        const char* typed;
        bool passes;
    } cases[] = {{"0", true}, {"50", true}, {"100", true}, {"100.01", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        BranchEntry entry = Valid();
        entry.initialPresetting = QString::fromLatin1(c.typed);
        entry.finalPresetting = QString::fromLatin1(c.typed);
        BranchRecord record{};
        const FieldCheck check = CheckBranch(entry, record);
        EXPECT_EQ(check.Passed(), c.passes);
        if (!c.passes) {
            // Both presettings are typed the same, so the initial one, checked first, is the one
            // reported.
            EXPECT_EQ(check.field, EditField::InitialPresetting);
        }
    }
    // A packed field is read into a value first: the check binds a reference.
    const float stored = Valves[0].presettingMax;
    EXPECT_EQ(stored, 0.0f) << "the check changes no table entry";
}

// A branch as the page shows it: the texts of its stored values in the
// display units.
BranchEntry ShownEntry(const BranchRecord& b) {
    // Builds the texts the page would show for a stored branch, in the current display units; type
    // comes from valveIndex because manufacturer 0's valves sit at table indices 0 and 1.
    BranchEntry e;
    e.name = FromDeviceText(b.name, 16);
    e.manufacturer = 0;
    e.type = b.valveIndex;
    e.initialPressure = PressureText({b.initialPressure, DisplayPressure.unit});
    e.finalPressure = PressureText({b.finalPressure, DisplayPressure.unit});
    e.requestedFlow = FlowText({b.requestedFlow, DisplayFlow.unit});
    e.initialFlow = FlowText({b.initialFlow, DisplayFlow.unit});
    e.finalFlow = FlowText({b.finalFlow, DisplayFlow.unit});
    e.initialPresetting = PresettingText(b.initialPresetting);
    e.finalPresetting = PresettingText(b.finalPresetting);
    return e;
}

// Several values carry more digits than the display shows, e.g. 20999.999003 Pa and 2250.123, so a
// text round trip would alter them.
BranchRecord StoredBranch(uint16_t valve) {
    BranchRecord b{};
    ToDeviceText(QStringLiteral("Gym"), b.name, 16);
    b.valveIndex = valve;
    b.initialPressure = 20999.999003;
    b.finalPressure = NoValue;
    b.requestedFlow = 2100.0;
    b.initialFlow = 2250.123;
    b.finalFlow = 0.7;
    b.initialPresetting = 2.555;
    b.finalPresetting = NoPresetting;
    return b;
}

// In every unit: a limit typed as it is shown is accepted and stored as the
// limit; a value near a limit, typed back as it is shown, is accepted; one
// step of the last decimal beyond a shown limit is refused.
TEST_F(BranchEditTest, ValuesTypedAsShownAreAcceptedInEveryUnit) {
    // The first number beyond a shown limit that the conversion tells from it:
    // steps of the text's last decimal away from it.
    const auto beyond = [](const QString& text, int direction) {
        // The step is one unit of the text's last decimal; e.g. "12.50" upward tries "12.51", then
        // "12.52" while the parsed value still equals the original's.
        const qsizetype point = text.indexOf(QLatin1Char('.'));
        const int decimals = point < 0 ? 0 : static_cast<int>(text.size() - point - 1);
        QString next = text;
        for (int steps = 1; ParseNumber(next) == ParseNumber(text); ++steps)
            next = QString::number(text.toDouble() + direction * steps * std::pow(10.0, -decimals),
                                   'f', decimals);
        return next;
    };
    const auto check = [](const BranchEntry& e, BranchRecord& b) {
        return CheckBranch(e, b).Passed();
    };
    for (int unit = 0; unit <= PressureUnitCount; ++unit) {
        DisplayPressure.unit = unit;
        // The exact limits and two values just inside them, in Pa, are turned into text in each
        // unit and typed back.
        for (const double value : {PressureMin, PressureMax, -199999.0, 1999999.0}) {
            const QString text = PressureText({value, unit});
            SCOPED_TRACE(testing::Message()
                         << "pressure unit " << unit << ": " << text.toStdString());
            BranchEntry e = Valid();
            e.initialPressure = text;
            BranchRecord b{};
            ASSERT_TRUE(check(e, b));
            // The stored value must itself pass the range check in that unit, not only the typed
            // text.
            EXPECT_TRUE(PressureValid({b.initialPressure, unit}));
            if (value == PressureMin || value == PressureMax) {
                // Stored as a value that is shown as the limit.
                EXPECT_EQ(PressureText({b.initialPressure, unit}), text);
                // One shown step past the limit must be refused, so the check does not accept
                // values beyond what the limit text rounds from.
                e.initialPressure = beyond(text, value == PressureMin ? -1 : 1);
                EXPECT_FALSE(check(e, b)) << e.initialPressure.toStdString();
            }
        }
    }
    for (int unit = 0; unit <= FlowUnitCount; ++unit) {
        DisplayFlow.unit = unit;
        // 9999999 lies just inside the flow limit; 10000001 was refused in the cases above.
        for (const double value : {FlowMin, FlowMax, 9999999.0}) {
            const QString text = FlowText({value, unit});
            SCOPED_TRACE(testing::Message() << "flow unit " << unit << ": " << text.toStdString());
            BranchEntry e = Valid();
            e.requestedFlow = text;
            BranchRecord b{};
            ASSERT_TRUE(check(e, b));
            EXPECT_TRUE(FlowValid({b.requestedFlow, unit}));
            if (value == FlowMin || value == FlowMax) {
                EXPECT_EQ(FlowText({b.requestedFlow, unit}), text);
                e.requestedFlow = beyond(text, value == FlowMin ? -1 : 1);
                EXPECT_FALSE(check(e, b)) << e.requestedFlow.toStdString();
            }
        }
    }
}

// Passing the shown entry as a reference lets unchanged fields keep their stored values exactly
// rather than being read back from rounded text.
TEST_F(BranchEditTest, FieldsLeftAsShownKeepTheirStoredValues) {
    DisplayPressure.unit = 2;                                 // kPa
    DisplayFlow.unit = 1;                                     // m3/min: 2100 l/h shows as 0.035
    for (const uint16_t valve : {uint16_t{0}, uint16_t{1}}) { // with and without presetting
        SCOPED_TRACE(valve);
        const BranchRecord stored = StoredBranch(valve);
        const BranchEntry shown = ShownEntry(stored);
        BranchEntry entry = shown;
        entry.name = QStringLiteral("Gym 2");
        BranchRecord record = stored;
        ASSERT_TRUE(CheckBranch(entry, record, &shown).Passed());
        BranchRecord expected = stored;
        ToDeviceText(entry.name, expected.name, 16);
        // The whole record must match byte for byte; only the renamed name may differ.
        EXPECT_EQ(std::memcmp(&record, &expected, sizeof record), 0);
    }

    // A field the user changed is read from its text, as before.
    const BranchRecord stored = StoredBranch(0);
    const BranchEntry shown = ShownEntry(stored);
    BranchEntry entry = shown;
    entry.initialPresetting = QStringLiteral("3");
    // Changed fields are parsed again: "0,04" m3/min is read as the float 0.04 and divided by the
    // flow factor.
    entry.requestedFlow = QStringLiteral("0,04");
    BranchRecord record = stored;
    ASSERT_TRUE(CheckBranch(entry, record, &shown).Passed());
    EXPECT_EQ(double{record.requestedFlow}, double(0.04f) / FlowFactor(DisplayFlow));
    EXPECT_EQ(double{record.initialPresetting}, 3.0);
    // The initial flow was left as shown, so it keeps all its digits: 2250.123.
    EXPECT_EQ(double{record.initialFlow}, 2250.123);
}

// Kept values are not exempt from the ranges: a stored value out of range fails even when its text
// is unchanged.
TEST_F(BranchEditTest, FieldsLeftAsShownAreStillChecked) {
    DisplayPressure.unit = 2;
    DisplayFlow.unit = 1;
    const struct {
        const char* what;
        void (*spoil)(BranchRecord&);
        EditField field;
        const char* message;
    } cases[] = {
        {"pressure past the range", [](BranchRecord& b) { b.finalPressure = 2000001.0; },
         EditField::FinalPressure, "Please fill valid pressure"},
        {"negative flow", [](BranchRecord& b) { b.finalFlow = -0.5; }, EditField::FinalFlow,
         "Please fill valid flow"},
        {"presetting past the valve's range", [](BranchRecord& b) { b.initialPresetting = 9.0; },
         EditField::InitialPresetting, "Please fill valid presetting"},
        {"no initial presetting", [](BranchRecord& b) { b.initialPresetting = NoPresetting; },
         EditField::InitialPresetting, "Please fill valid presetting"},
    };
    for (const auto& c : cases) {
        BranchRecord stored = StoredBranch(0);
        c.spoil(stored);
        const BranchEntry shown = ShownEntry(stored);
        BranchRecord record = stored;
        // The shown entry is both the typed entry and the reference, so every field counts as left
        // as shown.
        const FieldCheck check = CheckBranch(shown, record, &shown);
        EXPECT_EQ(check.field, c.field) << c.what;
        EXPECT_STREQ(check.message, c.message) << c.what;
    }
}

// The name field keeps a byte at index 10, after the 6-character "Boiler" and its end, which no
// text can represent.
TEST_F(BranchEditTest, AProjectNameLeftAsShownKeepsItsBytes) {
    ProjectHeader header{};
    // A name whose field holds bytes after its end, which the text cannot show.
    ToDeviceText(QStringLiteral("Boiler"), header.name, 16);
    header.name[10] = 0x7a;
    const ProjectHeader stored = header;
    const ProjectEntry shown{FromDeviceText(header.name, 16)};
    ASSERT_TRUE(CheckProject(shown, header, &shown).Passed());
    // Since the name was left as shown, the header is untouched, including the hidden byte.
    EXPECT_EQ(std::memcmp(&header, &stored, sizeof header), 0);

    // A changed name is written anew from its text.
    ASSERT_TRUE(CheckProject({QStringLiteral("Boiler 2")}, header, &shown).Passed());
    EXPECT_EQ(FromDeviceText(header.name, 16), QStringLiteral("Boiler 2"));
}

} // namespace

// A typed name the project's text group cannot hold is refused with those
// characters, and the stored name stays; a name the group holds is stored.
TEST_F(BranchEditTest, NamesTheTextGroupCannotHoldAreRefused) {
    // Groups are the ConfigBlock text group numbers used by the tests; the refused characters are
    // listed space-separated, e.g. "Łódź" in group 0 refuses "Ł ź" because ó is held.
    const struct {
        TextGroup group;
        const char16_t* typed;
        const char16_t* refused; // the characters named, "" when stored
    } cases[] = {
        {0, u"Łódź", u"Ł ź"},   {0, u"Āraiši", u"Ā"},      {0, u"A\U0001F600B", u"\U0001F600"},
        {0, u"€ 5", u"€"},      {0, u"Šatny Č.2", u""},    {1, u"Müller Straße", u""},
        {3, u"Ćevapi", u""},    {3, u"Æ", u"Æ"}, // Æ would read back as Ć
        {11, u"Котельня", u""}, {11, u"Čistírna", u"Č í"},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        const QString refused = QString::fromUtf16(c.refused);
        SCOPED_TRACE(typed.toStdString());
        // The group is set and the project names are reset so the new name is checked against this
        // case's group.
        ConfigBlock.textGroup = c.group;
        ResetProjectNames();

        ProjectHeader header{};
        ToDeviceText(QStringLiteral("Old"), header.name, 16);
        // Both the project check and the branch check must behave the same for the same typed
        // name.
        const FieldCheck project = CheckProject({typed}, header);
        BranchRecord branch{};
        ToDeviceText(QStringLiteral("Old"), branch.name, 16);
        BranchEntry entry = Valid();
        entry.name = typed;
        const FieldCheck onBranch = CheckBranch(entry, branch);

        if (refused.isEmpty()) {
            EXPECT_TRUE(project.Passed());
            EXPECT_TRUE(onBranch.Passed());
            EXPECT_EQ(FromDeviceText(header.name, 16), typed);
            EXPECT_EQ(FromDeviceText(branch.name, 16), typed);
            continue;
        }
        EXPECT_EQ(project.field, EditField::ProjectName);
        EXPECT_EQ(onBranch.field, EditField::BranchName);
        for (const FieldCheck& check : {project, onBranch}) {
            EXPECT_STREQ(check.message, UnheldCharactersMessage);
            // The detail lists only the characters the group cannot hold, not the whole name.
            EXPECT_EQ(check.detail, refused);
        }
        // A refused name leaves the previously stored "Old" in both records.
        EXPECT_EQ(FromDeviceText(header.name, 16), QStringLiteral("Old"));
        EXPECT_EQ(FromDeviceText(branch.name, 16), QStringLiteral("Old"));
    }
}

// A stored name keeps the group it was typed in: reading another
// instrument's configuration does not change how it reads, and later names
// are checked against that group.
TEST_F(BranchEditTest, StoredNamesKeepTheirTextGroup) {
    // The fixture leaves group 0, in which this name is held.
    ASSERT_TRUE(CheckProject({QStringLiteral("Čistírna Ústí")}, CurrentProject.header).Passed());
    ConfigBlock.textGroup = 11;
    // Switching the configuration to group 11 does not change how the stored name reads.
    EXPECT_EQ(ProjectNameText(CurrentProject.header.name), QStringLiteral("Čistírna Ústí"));
    BranchEntry entry = Valid();
    entry.name = QStringLiteral("Větev č.1");
    BranchRecord& branch = CurrentProject.branches[0];
    ASSERT_TRUE(CheckBranch(entry, branch).Passed());
    EXPECT_EQ(ProjectNameText(branch.name), QStringLiteral("Větev č.1"));
    entry.name = QStringLiteral("Ветка");
    // The branch name is still checked against group 0, so every Cyrillic letter is refused.
    EXPECT_EQ(CheckBranch(entry, branch).detail, QStringLiteral("В е т к а"));

    // A new project follows the group in use again.
    ResetProjectNames();
    // Once names are reset, the project takes the configuration's group 11.
    EXPECT_EQ(ProjectTextGroup(), 11);
}
