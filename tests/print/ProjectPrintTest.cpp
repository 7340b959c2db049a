// The project print-out as text: its headings, branch blocks, page breaks and
// the texts of valves, flows, pressures and presettings.
#include "print/ProjectPrint.h"
#include "tests/print/PrintFixture.h"

#include <QRegularExpression>

namespace {

QStringList BuildPrintOut() {
    QString line;
    QStringList lines;
    PrintOut out(line, lines);
    BuildProjectPrintOut(out);
    EXPECT_TRUE(line.isEmpty());
    return lines;
}

class ProjectPrintTest : public PrintStateTest {
protected:
    void SetUp() override {
        PrintStateTest::SetUp();
        DisplayFlow.unit = 5;     // l/h, no decimals
        DisplayPressure.unit = 2; // kPa, one decimal
    }
};

TEST_F(ProjectPrintTest, OneBranchPrintsTheHeadingAndItsSevenLines) {
    FillProject(1);
    const QString rule(83, u'-');
    const QStringList expected{
        QStringLiteral(" "),
        QStringLiteral(" "),
        QStringLiteral(" "),
        QStringLiteral(
            "Project              : Boiler room                                           "
            "Page 1            "),
        rule,
        QStringLiteral("Last change          : 1.2.2026 09:05    "),
        rule,
        QStringLiteral("Branch               : Branch 1          "),
        QStringLiteral("Valve                :         Acme RV 15"),
        QStringLiteral("Requested flow       : 1000 l/h          "),
        QStringLiteral("Initial flow         : 900 l/h           Final flow           : 1100 l/h  "
                       "        "),
        QStringLiteral("Initial presetting   : 2.50              Final presetting     : 3.25      "
                       "        "),
        QStringLiteral("Initial pressure     : 10.0 kPa          Final pressure       : 12.0 kPa  "
                       "        "),
    };
    EXPECT_EQ(Joined(BuildPrintOut()), Joined(expected));
    // The project line is 95 characters, the branch lines with two pairs 82.
    EXPECT_EQ(expected[3].size(), 95);
    EXPECT_EQ(expected[10].size(), 82);
}

TEST_F(ProjectPrintTest, NoBranchesOrANegativeCountGiveOneBlankLine) {
    for (const int n : {0, -1, -32768}) {
        FillProject(0);
        CurrentProject.header.branchCount = static_cast<int16_t>(n);
        EXPECT_EQ(BuildPrintOut(), QStringList{QStringLiteral(" ")}) << n;
    }
}

TEST_F(ProjectPrintTest, PagesHoldTenBranchesUnderTheirHeading) {
    struct Case {
        int branches;
        int pages;
        int lastPageBranches;
    };
    for (const Case c : {Case{7, 1, 7}, Case{10, 1, 10}, Case{11, 2, 1}, Case{60, 6, 10}}) {
        SCOPED_TRACE(c.branches);
        FillProject(c.branches);
        const QStringList lines = BuildPrintOut();
        const QList<QStringList> pages = Pages(lines);
        ASSERT_EQ(pages.size(), c.pages);
        EXPECT_EQ(lines.count(QStringLiteral("\f")), c.pages - 1);
        int branch = 0;
        for (int p = 0; p < pages.size(); ++p) {
            const QStringList& page = pages[p];
            const int onPage = p + 1 < pages.size() ? 10 : c.lastPageBranches;
            // The first page opens with one more blank line; a later page
            // with the empty line that follows the page break.
            const QStringList opening =
                p == 0 ? QStringList{" ", " ", " "} : QStringList{"", " ", " "};
            EXPECT_EQ(page.mid(0, 3), opening);
            ASSERT_EQ(page.size(), 3 + 3 + 7 * onPage);
            EXPECT_TRUE(page[3].endsWith(QStringLiteral("Page %1").arg(p + 1).leftJustified(18)))
                << page[3].toStdString();
            for (int b = 0; b < onPage; ++b, ++branch)
                EXPECT_EQ(page[6 + 7 * b + 1],
                          QStringLiteral("Branch               : ") +
                              QStringLiteral("Branch %1").arg(branch + 1).leftJustified(18));
        }
        EXPECT_EQ(branch, c.branches);
        // A full page has 76 printed lines.
        if (c.branches >= 10) {
            EXPECT_EQ(pages[0].size(), 76);
        }
    }
}

TEST_F(ProjectPrintTest, ValveTextsAreTrimmedAndLongOnesStayWhole) {
    FillProject(3);
    const QStringList lines = BuildPrintOut();
    const QString label = QStringLiteral("Valve                : ");
    EXPECT_EQ(lines[8 + 0 * 7], label + QStringLiteral("        Acme RV 15"));
    EXPECT_EQ(lines[8 + 1 * 7], label + QStringLiteral("        Acme RV 20"));
    // " Fluxo\x01" and "Sixteen chars 16": 22 characters, no blank in front.
    EXPECT_EQ(lines[8 + 2 * 7], label + QStringLiteral("Fluxo Sixteen chars 16"));
    // The valve of the last branch stays the current one.
    EXPECT_EQ(CurrentValveIndex, 2);
}

TEST_F(ProjectPrintTest, ValuesShowInEveryUnitWithItsNameAndTwoBlanks) {
    // 3600 l/h and 100000 Pa in each display unit.
    // A flow its unit's decimals would show with fewer than two significant
    // digits gets more.
    const QStringList flows{"0.0010 m3/s  ", "0.060 m3/min  ", "3.6 m3/h  ",    "1.000 l/s  ",
                            "60 l/min  ",    "3600 l/h  ",     "0.264 gal/s  ", "15.85 gal/m  ",
                            "951.0 gal/h  ", "3600.0 ---  "};
    for (int unit = 0; unit < flows.size(); ++unit) {
        DisplayFlow.unit = unit;
        EXPECT_EQ(PrintFlowText(3600.0), flows[unit]) << unit;
        EXPECT_EQ(DisplayFlow.unit, unit);
        EXPECT_EQ(DisplayFlow.value, 3600.0);
    }
    const QStringList pressures{"100000 Pa  ", "1000 hPa  ",   "100.0 kPa  ", "0.1000 MPa  ",
                                "1000 mbar  ", "1.000 bar  ",  "14.50 psi  ", "1.020 at  ",
                                "10.20 mWs  ", "10200 mmWs  ", "750 mmHg  ",  "100000.0 ---  "};
    for (int unit = 0; unit < pressures.size(); ++unit) {
        DisplayPressure.unit = unit;
        EXPECT_EQ(PrintPressureText(100000.0), pressures[unit]) << unit;
    }
}

TEST_F(ProjectPrintTest, MissingAndOutOfRangeValuesKeepTheUnitName) {
    FillProject(1);
    BranchRecord& b = CurrentProject.branches[0];
    b.requestedFlow = NoValue;
    b.initialFlow = -5.0; // below the flow range
    b.finalFlow = 2e7;    // above it
    b.initialPressure = NoValue;
    b.finalPressure = 3e6; // above the pressure range
    b.initialPresetting = NoPresetting;
    b.finalPresetting = PresettingNone;
    const QStringList lines = BuildPrintOut();
    EXPECT_EQ(lines[9], QStringLiteral("Requested flow       :  l/h              "));
    EXPECT_EQ(lines[10], QStringLiteral("Initial flow         : ----- l/h         "
                                        "Final flow           : ----- l/h         "));
    EXPECT_EQ(lines[11], QStringLiteral("Initial presetting   :                   "
                                        "Final presetting     : None              "));
    EXPECT_EQ(lines[12], QStringLiteral("Initial pressure     :  kPa              "
                                        "Final pressure       : ----- kPa         "));
    // The last values printed stay in the display values.
    EXPECT_EQ(DisplayFlow.value, 2e7);
    EXPECT_EQ(DisplayPressure.value, 3e6);
    EXPECT_EQ(DisplayFlow.unit, 5);
    EXPECT_EQ(DisplayPressure.unit, 2);
}

} // namespace
