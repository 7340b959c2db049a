// The records window as the user sees it: a record read from the simulated
// instrument or a record file, the header column, the table, the two charts
// with zoom and titles, and every way a read can fail.
#include "data/Units.h"
#include "drivers/sim/k740sim.h"
#include "platform/CutLabel.h"
#include "platform/ShownText.h"
#include "platform/WholeFile.h"
#include "records/RecordChart.h"
#include "records/RecordFile.h"
#include "records/Records.h"
#include "shell/Main.h"
#include "tests/records/RecordState.h"
#include "tests/shell/ShellFixture.h"
#include "transfer/Recordopen.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QValueAxis>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <sys/stat.h>

using platform::DialogAnswer;

namespace {

// Simulator address at which NoRecordsInTheLogIsTold writes its log bytes, so that the read of
// records finds them where the log is read from.
constexpr uint32_t LogStart = 0x180000;

// Shell fixture plus a cleared record state and the C locale, so each test starts with empty
// record tables, a zero log length and number texts that use '.' as the decimal separator.
class RecordsWindowTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Cleared after the shell's set-up, so each test sees empty tables and a zero log length
        // whatever ran before it.
        ResetRecordState();
        // The C locale makes texts such as 2.50 or 8600 compare with '.' decimals in every test of
        // this file.
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override {
        // Reset before the shell tears down, so the next test, including the record-log tests that
        // share these program-wide tables, starts from a clean state.
        ResetRecordState();
        ShellTest::TearDown();
    }

    // The main window, idle, with the instrument's firmware number already
    // seen (so no valve read comes first).
    TMainF& Start() {
        TMainF& window = StartIdle();
        uint8_t firmware = 0;
        // Reads one byte at address 2 of the simulated EEPROM and stores it as the window's last
        // firmware number.
        k740sim_read_eeprom(2, &firmware, 1);
        window.LastFirmware = firmware;
        // Set after StartIdle, so these units are the last ones written before any cell or axis is
        // checked.
        UsePascalAndLitresPerHour();
        return window;
    }

    // A record the window showed before the read, which a cancelled or
    // failed read must leave whole.
    static void ShowEarlierRecord() {
        RecordData.CurrentRecord.description = QStringLiteral("Earlier");
        // The sample's first field is its record index, 0 here, which makes it the one row shown
        // for SelectedRecord 0.
        RecordData.SampleTable[0] = {0, "01.01.2020", "00:00:00", "1.000000", "1.000000"};
        RecordData.SampleCount = 1;
        RecordData.SelectedRecord = 0;
        // A log length of 52 marks this earlier read; the fault test checks that a failed read
        // leaves it as it was.
        RecordLogLength = 52;
        // Pushes the state into the widgets, so ExpectEarlierRecord can check the shown
        // description as well as the tables.
        RecordsF->ShowRecord();
    }
    static void ExpectEarlierRecord() {
        // Checks both the tables and a widget: a read that changed only one of them would still
        // fail here.
        EXPECT_EQ(RecordData.CurrentRecord.description, "Earlier");
        EXPECT_EQ(RecordData.SampleCount, 1);
        EXPECT_EQ(RecordData.SelectedRecord, 0);
        EXPECT_EQ(RecordData.SampleTable[0].date, "01.01.2020");
        EXPECT_EQ(RecordsF->diaDescription->text(), "Earlier");
    }

    // Picks item `index` in the record list and presses Ok.
    static platform::ScriptedDialogs::WindowScript Pick(int index, QStringList* items = nullptr) {
        // Run when RecordOpenF is shown modally: it copies the list texts out if asked, checks
        // that Ok is enabled only by a selection, then clicks Ok.
        return [index, items](QDialog&) {
            QListWidget* list = RecordOpenF->RecordListView;
            if (items)
                for (int i = 0; i < list->count(); ++i)
                    *items << list->item(i)->text();
            EXPECT_FALSE(RecordOpenF->diaOk->isEnabled());
            // The index is 0-based, so Pick(1) chooses the second record in the list.
            list->item(index)->setSelected(true);
            EXPECT_TRUE(RecordOpenF->diaOk->isEnabled());
            RecordOpenF->diaOk->click();
        };
    }

    // The display units of the expectations, whatever the settings said.
    static void UsePascalAndLitresPerHour() {
        // The expected cell texts and axis ranges of these tests assume these two units.
        DisplayPressure.unit = 0; // Pa
        DisplayFlow.unit = 5;     // l/h
    }

    static QValueAxis* Left(RecordChart* chart) { return chart->LeftAxis(); }
    static QValueAxis* Bottom(RecordChart* chart) { return chart->BottomAxis(); }
};

TEST_F(RecordsWindowTest, ChoosingRecord2Of3ShowsItsHeaderTableAndCharts) {
    TMainF& window = Start();
    QStringList items;
    // The RecordOpenF script picks the second record and keeps the list texts; the RecordsF script
    // captures the status and row count while that window is still shown.
    dialogs.ExpectShowModal(QStringLiteral("RecordOpenF"), Pick(1, &items));
    QString shownStatus;
    int tableRows = 0;
    dialogs.ExpectShowModal(QStringLiteral("RecordsF"), [&](QDialog&) {
        shownStatus = RecordsF->StatusText();
        tableRows = RecordsF->Grid().RowCount();
    });
    // One trigger runs the whole path: the log read from the simulator, the record list, the
    // choice and the records window.
    window.actReadRecords->trigger();

    // Each item is the 1-based record number and the description, in the order of the headers in
    // the simulated log.
    EXPECT_EQ(items, QStringList({"1: Měření kotelna", "2: Stoupačka Č.4 ÚT", "3: Bez nastavení"}));
    EXPECT_EQ(RecordData.RecordCount, 3);
    // SelectedRecord is 0-based: list item 1 is record 2.
    EXPECT_EQ(RecordData.SelectedRecord, 1);
    EXPECT_EQ(RecordsF->diaDescription->text(), "Stoupačka Č.4 ÚT");
    // The valve text is split at its first separator byte: manufacturer in diaValve, type in
    // diaValve2.
    EXPECT_EQ(RecordsF->diaValve->text(), "Hydrotec Nord");
    EXPECT_EQ(RecordsF->diaValve2->text(), "HN Partner 15");
    EXPECT_EQ(RecordsF->diaPreset->text(), "None");
    // A glycol medium, so concentration and temperature are among the fields shown.
    EXPECT_EQ(RecordsF->diaMedium->text(), "Ethylenglykol");
    EXPECT_EQ(RecordsF->diaConcentration->text(), "30");
    EXPECT_EQ(RecordsF->diaTemperature->text(), "45");
    EXPECT_EQ(window.StatusText(), "The record was successfully read");
    EXPECT_EQ(shownStatus, "The record was successfully read");

    // Eight samples of record 2 only, in display units (Pa, l/h).
    const RecordGrid& grid = RecordsF->Grid();
    // A header row plus the eight samples of record 2; grid cells are addressed as (column, row).
    EXPECT_EQ(tableRows, 9);
    EXPECT_EQ(grid.Cell(0, 0), "Date");
    EXPECT_EQ(grid.Cell(2, 0), "Pressure [Pa]");
    EXPECT_EQ(grid.Cell(3, 0), "Flow [l/h]");
    EXPECT_EQ(grid.Cell(0, 1), "02.04.2024");
    EXPECT_EQ(grid.Cell(1, 1), "08:15:00");
    // Pressure in Pa with no decimals.
    EXPECT_EQ(grid.Cell(2, 1), "8600");
    EXPECT_EQ(grid.Cell(3, 1), "410"); // 410.5 with no decimals, rounded to even
    EXPECT_EQ(RecordsF->ChartP->Points().size(), 8);
    EXPECT_EQ(RecordsF->ChartP->TitleText(), "Stoupačka Č.4 ÚT");
    // The bottom axis runs half a row beyond the first and last sample index: -0.5 .. 7.5 for
    // indexes 0 .. 7.
    EXPECT_DOUBLE_EQ(Bottom(RecordsF->ChartP)->min(), -0.5);
    EXPECT_DOUBLE_EQ(Bottom(RecordsF->ChartP)->max(), 7.5);
    // Pressures 8600 .. 8600 + 7 * 125.5: the margin is the least one.
    EXPECT_DOUBLE_EQ(Left(RecordsF->ChartP)->min(), 8600.0 - 1000.0);
    // Worked: 8600 + 878.5 + 1000 = 10478.5 Pa at the top; the same 1000 Pa margin gives 7600 at
    // the bottom.
    EXPECT_DOUBLE_EQ(Left(RecordsF->ChartP)->max(), 8600.0 + 7 * 125.5 + 1000.0);
    // Any dialog that the scripts did not expect would be listed here.
    EXPECT_EQ(dialogs.Failures(), QStringList());
}

TEST_F(RecordsWindowTest, NoRecordsInTheLogIsTold) {
    const struct {
        const char* name;
        std::vector<uint8_t> start; // written over an erased log
    } cases[] = {
        {"erased log", {}},
        {"first chunk begins with six 0xFF", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x1E, 0x1E}},
        {"samples only", {0x1F, 4, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4}},
    };
    TMainF& window = Start();
    // An earlier record is shown first, so each case can check that finding no records leaves it
    // as it was.
    ShowEarlierRecord();
    for (const auto& c : cases) {
        // The same 0x1000 bytes of 0xFF are written at LogStart in each round with the case's
        // bytes at their start, so one case's bytes never carry over into the next.
        std::vector<uint8_t> erased(0x1000, 0xFF);
        std::copy(c.start.begin(), c.start.end(), erased.begin());
        k740sim_write_data(LogStart, erased.data(), static_cast<uint32_t>(erased.size()));
        // Only this message is expected; no RecordOpenF script is given, so a record list shown
        // here would count as unexpected.
        dialogs.ExpectMessage(DialogAnswer::Ok, QStringLiteral("There are no records in device"),
                              QStringLiteral("Records"));
        window.actReadRecords->trigger();
        // No expected dialog is left unused, so the message was shown in this case.
        EXPECT_EQ(dialogs.Pending(), 0) << c.name;
        ExpectEarlierRecord();
        // The records window keeps the status text that the read started with.
        EXPECT_EQ(RecordsF->StatusText(), "Reading records...") << c.name;
    }
    EXPECT_EQ(dialogs.Failures(), QStringList());
}

TEST_F(RecordsWindowTest, CancelOrDoubleClickOnEmptySpaceChoosesNothing) {
    TMainF& window = Start();
    ShowEarlierRecord();
    // Cancel is clicked with item 2 selected: the dialog still reports index 2, yet nothing is
    // loaded and the earlier record stays.
    dialogs.ExpectShowModal(QStringLiteral("RecordOpenF"), [](QDialog&) {
        RecordOpenF->RecordListView->item(2)->setSelected(true);
        RecordOpenF->diaCancel->click();
    });
    window.actReadRecords->trigger();
    ExpectEarlierRecord();
    EXPECT_EQ(window.StatusText(), "Reading records...");
    EXPECT_EQ(RecordOpenF->SelectedIndex, 2);

    dialogs.ExpectShowModal(QStringLiteral("RecordOpenF"), [](QDialog&) {
        QListWidget* list = RecordOpenF->RecordListView;
        list->item(0)->setSelected(true);
        // A fixed size puts the point (430, 230) inside the viewport but away from every item,
        // which the ASSERT checks.
        list->resize(442, 241);
        const QPoint empty(430, 230);
        ASSERT_EQ(list->itemAt(empty), nullptr);
        // A double-click on empty space chooses nothing: SelectedIndex reads -1 afterwards even
        // though item 0 was selected.
        QMouseEvent press(QEvent::MouseButtonDblClick, empty, list->viewport()->mapToGlobal(empty),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &press);
    });
    window.actReadRecords->trigger();
    EXPECT_EQ(RecordOpenF->SelectedIndex, -1);
    ExpectEarlierRecord();
    EXPECT_EQ(dialogs.Failures(), QStringList());
}

TEST_F(RecordsWindowTest, InstrumentFaultsAreToldInBothStatusBars) {
    const struct {
        const char* name;
        uint32_t devices;
        int fault;
        uint32_t arg;
        QString status;
    } cases[] = {
        {"no instrument", 0, K740SIM_FAULT_NONE, 0, "Device is not connected!"},
        {"silent", 1, K740SIM_FAULT_SILENT, 0, "Device is not responding!"},
        {"wrong CRC", 1, K740SIM_FAULT_BAD_CRC, 0, "Device is not responding!"},
        {"wrong command", 1, K740SIM_FAULT_BAD_COMMAND, 0, "Device is not responding!"},
        {"fails during the log", 1, K740SIM_FAULT_FAIL_AFTER, 3, "Device is not responding!"},
    };
    TMainF& window = Start();
    ShowEarlierRecord();
    for (const auto& c : cases) {
        // Sets how many simulated instruments are present; with none, the not-connected text is
        // expected.
        k740sim_set_devices(c.devices);
        // With argument 3 the fault comes only after the read has begun, as the case's name says,
        // and it must still leave the earlier length and record.
        k740sim_set_fault(c.fault, c.arg);
        window.actReadRecords->trigger();
        EXPECT_EQ(window.StatusText(), c.status) << c.name;
        // Both windows' status bars carry the same fault text.
        EXPECT_EQ(RecordsF->StatusText(), c.status) << c.name;
        EXPECT_EQ(RecordLogLength, 52) << c.name; // the earlier read's length
        ExpectEarlierRecord();
        // Reset in each case, so a fault or a device count does not leak into the next case.
        k740sim_reset();
    }
    EXPECT_EQ(dialogs.Failures(), QStringList());
}

TEST_F(RecordsWindowTest, ReadFromTheRecordsWindowChecksTheFirmwareTwiceAndReplacesTheRecord) {
    TMainF& window = Start();
    const auto firmwareReads = [] {
        int reads = 0;
        // Scans every request that the simulator has logged so far.
        for (uint32_t i = 0; i < k740sim_request_count(); ++i) {
            uint8_t f[64];
            k740sim_request(i, f);
            // A request counts when its bytes 3 and 7 .. 10 hold these fixed values, the pattern
            // this test takes as a firmware read.
            reads += f[3] == 7 && f[7] == 2 && f[8] == 0 && f[9] == 0 && f[10] == 0;
        }
        return reads;
    };
    int readsInWindow = -1;
    dialogs.ExpectShowModal(QStringLiteral("RecordOpenF"), Pick(0));
    dialogs.ExpectShowModal(QStringLiteral("RecordsF"), [&](QDialog&) {
        EXPECT_EQ(RecordsF->diaDescription->text(), "Měření kotelna");
        // Counted around the nested trigger only, so the difference covers just the read started
        // from the records window.
        const int before = firmwareReads();
        // The nested read shows RecordOpenF again, which takes the third script (Pick(2)) while
        // RecordsF is still shown, and replaces the shown record in place.
        RecordsF->mOpenRecordFromDevice->trigger();
        readsInWindow = firmwareReads() - before;
        EXPECT_EQ(RecordsF->diaDescription->text(), "Bez nastavení");
        EXPECT_EQ(RecordsF->diaMedium->text(), "Propylenglykol");
        EXPECT_EQ(RecordsF->diaPreset->text(), "");
        EXPECT_EQ(RecordsF->StatusText(), "The record was successfully read");
    });
    dialogs.ExpectShowModal(QStringLiteral("RecordOpenF"), Pick(2));
    window.actReadRecords->trigger();
    // Two firmware reads for one read started in the records window, as the test's name states.
    EXPECT_EQ(readsInWindow, 2);
    // The nested choice of 2 replaces the outer choice of 0.
    EXPECT_EQ(RecordData.SelectedRecord, 2);
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(dialogs.Failures(), QStringList());
}

// ---- the window without the instrument ------------------------------------

class RecordsShowTest : public RecordsWindowTest {
protected:
    void SetUp() override {
        RecordsWindowTest::SetUp();
        // CreateWindows runs before the units are set, so the tests' unit choices are the last
        // ones written.
        CreateWindows();
        UsePascalAndLitresPerHour();
    }

    // Shows a record of the given pressure and flow texts.
    static void ShowSamples(const std::vector<std::pair<QString, QString>>& values,
                            int32_t medium = 0) {
        // The description comes first, then three empty texts and the medium index; the medium
        // test reads the last two values back as concentration 25 and temperature 60.
        RecordData.CurrentRecord = {QStringLiteral("Test"), {}, {}, {}, medium, 25, 60};
        int i = 0;
        for (const auto& [pressure, flow] : values)
            RecordData.SampleTable[i++] = {0, "01.02.2024", "10:00:00", pressure, flow};
        // SampleCount follows the values given, so an empty list shows a record with no samples.
        RecordData.SampleCount = i;
        RecordData.SelectedRecord = 0;
        RecordsF->ShowRecord();
    }

    // Within the rounding of the single-precision unit factors.
    static void ExpectLeft(RecordChart* chart, double min, double max) {
        // The allowed error scales with the bound but is never below 1e-6: for a bound of 2000 it
        // is 0.002.
        EXPECT_NEAR(chart->LeftAxis()->min(), min, 1e-6 * std::max(1.0, std::fabs(min)));
        EXPECT_NEAR(chart->LeftAxis()->max(), max, 1e-6 * std::max(1.0, std::fabs(max)));
    }
};

TEST_F(RecordsShowTest, MediumTextsAndGlycolFields) {
    const struct {
        int32_t medium;
        QString text;
        bool fields;
    } cases[] = {{0, "Water", false},
                 {1, "Ethylenglykol", true},
                 {2, "Propylenglykol", true},
                 {3, "Water", true}};
    // Shown so that isVisible reflects the fields' own visibility; in a hidden window every child
    // reads as not visible.
    RecordsF->show();
    for (const auto& c : cases) {
        ShowSamples({}, c.medium);
        EXPECT_EQ(RecordsF->diaMedium->text(), c.text);
        for (QWidget* w : {static_cast<QWidget*>(RecordsF->diaConcentrationCapt),
                           static_cast<QWidget*>(RecordsF->diaConcentration),
                           static_cast<QWidget*>(RecordsF->diaTemperatureCapt),
                           static_cast<QWidget*>(RecordsF->diaTemperature)})
            EXPECT_EQ(w->isVisible(), c.fields) << c.medium;
        // Concentration and temperature keep their texts even where their widgets are hidden.
        EXPECT_EQ(RecordsF->diaConcentration->text(), "25");
        EXPECT_EQ(RecordsF->diaTemperature->text(), "60");
    }
    RecordsF->hide();
}

TEST_F(RecordsShowTest, AxisRangesInPascalAndKilopascal) {
    // No valid pressure: 0 .. 1000 Pa with a margin of the same span.
    ShowSamples({{"-----", "1.0"}, {"9999999.0", "2.0"}});
    // Both '-----' and 9999999.0 count as no value, so the range falls back to the one for no
    // valid pressure.
    ExpectLeft(RecordsF->ChartP, -1000.0, 2000.0);
    // One valid point p: p - 1000 .. p + 1000, and p - 10 .. p + 10 l/h.
    ShowSamples({{"500.0", "100.0"}});
    ExpectLeft(RecordsF->ChartP, -500.0, 1500.0);
    ExpectLeft(RecordsF->ChartF, 90.0, 110.0);

    DisplayPressure.unit = 2; // kPa
    DisplayFlow.unit = 2;     // m3/h
    ShowSamples({{"20000.0", "1000.0"}, {"80000.0", "1000.0"}});
    // Worked in kPa: points 20 and 80 give a span of 60, and the margin equals the span, so 20 -
    // 60 = -40 .. 80 + 60 = 140.
    ExpectLeft(RecordsF->ChartP, -40.0, 140.0);
    EXPECT_EQ(RecordsF->Grid().Cell(2, 0), "Pressure [kPa]");
    // The second sample's pressure, 80000 Pa, is shown as 80.0 kPa with one decimal.
    EXPECT_EQ(RecordsF->Grid().Cell(2, 2), "80.0");
    // The least margins: 1.0 kPa and 0.01 m3/h (single precision).
    ShowSamples({{"20000.0", "1000.0"}});
    // A single point of 20 kPa has a span of 0, so the least margin of 1.0 kPa gives 19 .. 21.
    ExpectLeft(RecordsF->ChartP, 19.0, 21.0);
    // The least flow margin is the float 0.01f widened to double, so the expected bounds carry its
    // rounding.
    ExpectLeft(RecordsF->ChartF, 1.0 - double(0.01f), 1.0 + double(0.01f));
}

TEST_F(RecordsShowTest, SmallFlowsShowTwoSignificantDigitsInTheDefaultUnits) {
    DisplayPressure.unit = 2; // kPa
    DisplayFlow.unit = 1;     // m3/min
    ShowSamples({{"21000.0", "395.0"}, {"20100.0", "410.0"}, {"0.0", "0.0"}});
    EXPECT_EQ(RecordsF->Grid().Cell(3, 0), "Flow [m3/min]");
    // 395 l/h is 395 / 60000 = 0.0065833 m3/min, shown with two significant digits as 0.0066;
    // likewise 410 l/h is 0.006833, shown as 0.0068.
    EXPECT_EQ(RecordsF->Grid().Cell(3, 1), "0.0066");
    EXPECT_EQ(RecordsF->Grid().Cell(3, 2), "0.0068");
    // Zero is shown as 0.0, not with significant digits.
    EXPECT_EQ(RecordsF->Grid().Cell(3, 3), "0.0");
    // 21000 Pa is 21.0 kPa; pressure keeps one decimal.
    EXPECT_EQ(RecordsF->Grid().Cell(2, 1), "21.0");
}

TEST_F(RecordsShowTest, SelectedRecordWithoutSamplesWhileOthersExist) {
    // The only sample belongs to record 1 while record 0 is selected, so no sample row matches.
    RecordData.SampleTable[0] = {1, "01.02.2024", "10:00:00", "5.0", "5.0"};
    RecordData.SampleCount = 1;
    RecordData.SelectedRecord = 0;
    RecordsF->ShowRecord();
    // A header and one empty row, while ShownRows stays at 0.
    EXPECT_EQ(RecordsF->Grid().RowCount(), 2);
    EXPECT_EQ(RecordsF->Grid().Cell(0, 1), "");
    EXPECT_EQ(RecordsF->ShownRows, 0);
    // With no rows the bottom axis still spans -0.5 .. 0.5, and both left axes take their no-value
    // ranges: -1000 .. 2000 Pa and -10 .. 20 l/h.
    EXPECT_DOUBLE_EQ(RecordsF->ChartP->BottomAxis()->min(), -0.5);
    EXPECT_DOUBLE_EQ(RecordsF->ChartP->BottomAxis()->max(), 0.5);
    ExpectLeft(RecordsF->ChartP, -1000.0, 2000.0);
    ExpectLeft(RecordsF->ChartF, -10.0, 20.0);
}

TEST_F(RecordsShowTest, ValuesThatAreNoValueGetACellButNoPoint) {
    ShowSamples({{"100.0", "10.0"},
                 {"nan", "-nan"},
                 {"", "inf"},
                 {"-9999999.000000", "-9999999.000000"},
                 {"garbage", "1e99"},
                 {"300.0", "30.0"}});
    // Six samples plus the header give seven rows; rows 2 .. 5 hold the values that count as no
    // value.
    EXPECT_EQ(RecordsF->Grid().RowCount(), 7);
    for (int row = 2; row <= 5; ++row) {
        // nan, -nan, inf, an empty text, -9999999, garbage and 1e99 all give empty value cells,
        // while the date column is still filled.
        EXPECT_EQ(RecordsF->Grid().Cell(2, row), "") << row;
        EXPECT_EQ(RecordsF->Grid().Cell(3, row), "") << row;
        EXPECT_EQ(RecordsF->Grid().Cell(0, row), "01.02.2024") << row;
    }
    // Each point keeps its sample index as x, so the last valid point sits at x = 5 and rows 1 ..
    // 4 leave a gap.
    EXPECT_EQ(RecordsF->ChartP->Points(), QList<QPointF>({{0, 100.0}, {5, 300.0}}));
    EXPECT_EQ(RecordsF->ChartF->Points(), QList<QPointF>({{0, 10.0}, {5, 30.0}}));
    // The pressure span of 200 is under the least margin, so 1000 applies; the flow span of 20
    // gives a margin of 20, so -10 .. 50.
    ExpectLeft(RecordsF->ChartP, 100.0 - 1000.0, 300.0 + 1000.0);
    ExpectLeft(RecordsF->ChartF, 10.0 - 20.0, 30.0 + 20.0);
}

TEST_F(RecordsShowTest, ZoomInThenOutReturnsAndZoom100Resets) {
    std::vector<std::pair<QString, QString>> values;
    for (int i = 0; i < 100; ++i)
        values.push_back({QString::number(1000 + i * 10), QString::number(50 + i)});
    RecordsF->resize(869, 640);
    RecordsF->show();
    ShowSamples(values);
    RecordChart* chart = RecordsF->ChartP;
    const double min = chart->LeftAxis()->min(), max = chart->LeftAxis()->max();
    const double xMin = chart->BottomAxis()->min(), xMax = chart->BottomAxis()->max();
    // One zoom in shrinks the bottom axis span by a factor of 1.2.
    RecordsF->diaZoomInP->click();
    EXPECT_NEAR(chart->BottomAxis()->max() - chart->BottomAxis()->min(), (xMax - xMin) / 1.2, 1e-6);
    // One zoom out undoes one zoom in on both axes, within rounding.
    RecordsF->diaZoomOutP->click();
    EXPECT_NEAR(chart->LeftAxis()->min(), min, 1e-6);
    EXPECT_NEAR(chart->LeftAxis()->max(), max, 1e-6);
    EXPECT_NEAR(chart->BottomAxis()->min(), xMin, 1e-9);
    EXPECT_NEAR(chart->BottomAxis()->max(), xMax, 1e-9);
    RecordsF->diaZoomInP->click();
    RecordsF->diaZoomInP->click();
    // Zoom 100% returns to the exact first range, even after two zooms in.
    RecordsF->diaZoom100P->click();
    EXPECT_DOUBLE_EQ(chart->BottomAxis()->min(), xMin);
    EXPECT_DOUBLE_EQ(chart->BottomAxis()->max(), xMax);
    RecordsF->hide();
}

// The most ticks the bottom axis of a chart was asked to lay out: the axis
// lays out its ticks at once on every change of its range or its tick step, so
// a small step over a long range, even for a moment, makes one tick per row.
class BottomTickWatch {
public:
    explicit BottomTickWatch(RecordChart* chart) {
        QValueAxis* axis = chart->BottomAxis();
        const auto note = [this, axis] {
            // The tick count is the range divided by the step: a range of 2000 rows with a step of
            // one row gives 2000.
            most = std::max(most, (axis->max() - axis->min()) / axis->tickInterval());
        };
        QObject::connect(axis, &QValueAxis::rangeChanged, &context, note);
        QObject::connect(axis, &QValueAxis::tickIntervalChanged, &context, note);
    }
    // Starts at 0, so a change that never touches the axis passes.
    double most = 0.0;

private:
    QObject context; // ends the connections with the watch
};

TEST_F(RecordsShowTest, BottomAxisNeverLaysOutATickPerRow) {
    const auto rows = [](int count) {
        // Every row has the same values, so only the row count changes the bottom range.
        std::vector<std::pair<QString, QString>> values(count, {"1000.0", "50.0"});
        ShowSamples(values);
    };
    // Clicks a button of both charts `times` times.
    const auto both = [](void (TRecordsF::*pressure)(), void (TRecordsF::*flow)(), int times) {
        // The pressure and flow slots are called directly, in turn, once for each time.
        for (int i = 0; i < times; ++i) {
            (RecordsF->*pressure)();
            (RecordsF->*flow)();
        }
    };
    const auto zoomIn = [&](int times) {
        both(&TRecordsF::diaZoomInPClick, &TRecordsF::diaZoomInFClick, times);
    };
    const auto zoomOut = [&](int times) {
        both(&TRecordsF::diaZoomOutPClick, &TRecordsF::diaZoomOutFClick, times);
    };
    const auto zoom100 = [&] {
        both(&TRecordsF::diaZoom100PClick, &TRecordsF::diaZoom100FClick, 1);
    };
    const struct {
        const char* name;
        std::function<void()> before, change;
    } cases[] = {
        {"a short record after a long one", [&] { rows(2000); }, [&] { rows(2); }},
        {"a long record after a short one", [&] { rows(2); }, [&] { rows(2000); }},
        {"zoom out thirty times", [&] { rows(100); }, [&] { zoomOut(30); }},
        {"zoom 100% after zooming out",
         [&] {
             rows(100);
             zoomOut(30);
         },
         zoom100},
        {"zoom in thirty times, then 100%", [&] { rows(2000); },
         [&] {
             zoomIn(30);
             zoom100();
         }},
        {"a short record after zooming out",
         [&] {
             rows(2000);
             zoomOut(10);
         },
         [&] { rows(2); }},
    };
    RecordsF->resize(869, 640);
    RecordsF->show();
    // Each case's `before` step runs unwatched; only its `change` step is measured.
    for (const auto& c : cases) {
        c.before();
        // The watches are built after `before`, so the layouts of the earlier record are not
        // counted.
        BottomTickWatch pressure(RecordsF->ChartP), flow(RecordsF->ChartF);
        c.change();
        // The step gives at most ten ticks over the range shown.
        EXPECT_LE(pressure.most, 10.0) << c.name;
        EXPECT_LE(flow.most, 10.0) << c.name;
    }
    // And the short record ends with its own range and a step of one row.
    rows(2);
    // Rows 0 and 1 give a range that ends half a row past the last row, at 1.5.
    EXPECT_DOUBLE_EQ(RecordsF->ChartF->BottomAxis()->max(), 1.5);
    EXPECT_DOUBLE_EQ(RecordsF->ChartF->BottomAxis()->tickInterval(), 1.0);
    RecordsF->hide();
}

TEST_F(RecordsShowTest, TitlesAreShownAsTypedAndCancelKeepsThem) {
    RecordData.CurrentRecord.description = QStringLiteral("  <b>A&B   C   ");
    RecordsF->ShowRecord();
    // Runs of spaces collapse to one and the trailing ones go, while '<b>' stays as typed.
    EXPECT_EQ(RecordsF->ChartP->TitleText(), " <b>A&B C");
    // The chart's title is markup: spaces become &nbsp; and <, > and & are escaped, so the typed
    // text is not read as HTML.
    EXPECT_EQ(RecordsF->ChartP->chart()->title(), "&nbsp;&lt;b&gt;A&amp;B&nbsp;C");

    // A nullopt answer makes the input box end as cancelled.
    dialogs.ExpectInput(std::nullopt);
    RecordsF->diaTitleF->click();
    EXPECT_EQ(RecordsF->ChartF->TitleText(), " <b>A&B C");
    ASSERT_EQ(dialogs.Calls().size(), 1u);
    EXPECT_EQ(dialogs.Calls()[0].caption, "Change title");
    EXPECT_EQ(dialogs.Calls()[0].text, "New title");
    // The box is given the current title as its starting value.
    EXPECT_EQ(dialogs.Calls()[0].value, " <b>A&B C");

    dialogs.ExpectInput(QStringLiteral("Pump  <i>2</i>"));
    RecordsF->diaTitleP->click();
    // A typed title is kept exactly: the double space and the tags stay, and only the pressure
    // chart changes.
    EXPECT_EQ(RecordsF->ChartP->TitleText(), "Pump  <i>2</i>");
    EXPECT_EQ(RecordsF->ChartF->TitleText(), " <b>A&B C");

    // A title of two lines: the box shows the first, and Cancel or Ok with it
    // unchanged keep both.
    RecordData.CurrentRecord.description = QStringLiteral("Boiler room\nsecond floor");
    RecordsF->ShowRecord();
    const QString twoLines = RecordsF->ChartF->TitleText();
    // The description's newline carries into the title.
    ASSERT_TRUE(twoLines.contains(u'\n'));
    dialogs.ExpectInput(std::nullopt);
    RecordsF->diaTitleF->click();
    EXPECT_EQ(RecordsF->ChartF->TitleText(), twoLines);
    // The box was given only the first line.
    EXPECT_EQ(dialogs.Calls().back().value, "Boiler room");
    dialogs.ExpectInput(QStringLiteral("Boiler room"));
    RecordsF->diaTitleF->click();
    EXPECT_EQ(RecordsF->ChartF->TitleText(), twoLines);
    dialogs.ExpectInput(QStringLiteral("Boiler room 2"));
    RecordsF->diaTitleF->click();
    // A changed first line replaces the whole two-line title.
    EXPECT_EQ(RecordsF->ChartF->TitleText(), "Boiler room 2");
    EXPECT_EQ(dialogs.Failures(), QStringList());
}

TEST_F(RecordsShowTest, ALongDescriptionIsCutInTheTitlesAndKeptWhole) {
    const QString description = QStringLiteral("Boiler room ") + QString(100000, u'x');
    // The most characters that a title shows.
    const QString shown = description.left(platform::ShownTextLength);
    RecordData.CurrentRecord.description = description;
    RecordsF->resize(869, 640);
    RecordsF->show();
    RecordsF->ShowRecord();
    for (QWidget* page : {RecordsF->TabPressure, RecordsF->TabFlow}) {
        RecordsF->PageControl1->setCurrentWidget(page);
        QApplication::processEvents(); // the chart lays out its title
    }
    for (RecordChart* chart : {RecordsF->ChartP, RecordsF->ChartF}) {
        EXPECT_EQ(chart->TitleText(), shown);
        // The markup is made from the cut text.
        EXPECT_EQ(chart->chart()->title(), PlainTextMarkup(shown));
    }
    // The record keeps the whole description of 12 + 100000 = 100012 characters.
    EXPECT_EQ(RecordData.CurrentRecord.description, description);

    // A title typed as long is cut the same way, and so is an axis title.
    dialogs.ExpectInput(QString(50000, u'y'));
    RecordsF->diaTitleP->click();
    EXPECT_EQ(RecordsF->ChartP->TitleText(), QString(platform::ShownTextLength, u'y'));
    // An axis title set in code is cut to the same length.
    RecordsF->ChartF->SetLeftAxisTitle(QString(50000, u'z'));
    EXPECT_EQ(RecordsF->ChartF->LeftAxisTitle(), QString(platform::ShownTextLength, u'z'));
    QApplication::processEvents();

    // The record file keeps the whole description.
    const QString path = TempPath(QStringLiteral("long.r740"));
    dialogs.ExpectSaveFile(path);
    // The record file is written from the tables, not from the cut titles.
    RecordsF->mSaveAsRec->trigger();
    auto tables = std::make_unique<RecordTables>();
    ASSERT_TRUE(ReadRecordFile(path, *tables));
    EXPECT_EQ(tables->CurrentRecord.description, description);
    RecordsF->hide();
    EXPECT_EQ(dialogs.Failures(), QStringList());
}

// A long status text leaves the window's width as it was, and a long header
// caption shows its start, cut at its end with its full text as a tooltip.
TEST_F(RecordsShowTest, LongStatusAndCaptionsLeaveTheWindowsWidth) {
    RecordsF->resize(869, 640);
    RecordsF->show();
    QApplication::processEvents();
    // Geometry and both minimum sizes are taken after a first layout; long texts must not change
    // any of them.
    const QRect geometry = RecordsF->geometry();
    const QSize least = RecordsF->minimumSize();
    const QSize leastHint = RecordsF->minimumSizeHint();

    // 25 characters repeated 120 times give 3000 characters.
    const QString status = QStringLiteral("Reading record 12 of 40: ").repeated(120);
    const QString caption = QStringLiteral("Konzentration des Frostschutzmittels [%]");
    RecordsF->SetStatus(status);
    RecordsF->diaConcentrationCapt->setText(caption);
    QApplication::processEvents();
    EXPECT_EQ(RecordsF->geometry(), geometry);
    EXPECT_EQ(RecordsF->minimumSize(), least);
    EXPECT_EQ(RecordsF->minimumSizeHint(), leastHint);
    // StatusText returns the full text, not the cut one.
    EXPECT_EQ(RecordsF->StatusText(), status);
    // The status bar's first QLabel child and the caption are both expected to be CutLabels.
    for (QLabel* shown : std::initializer_list<QLabel*>{RecordsF->StatusBar1->findChild<QLabel*>(),
                                                        RecordsF->diaConcentrationCapt}) {
        auto* label = qobject_cast<platform::CutLabel*>(shown);
        ASSERT_NE(label, nullptr) << shown->objectName().toStdString();
        EXPECT_TRUE(label->IsCut()) << shown->objectName().toStdString();
        // The shown text, less its last character, is the start of the full text.
        EXPECT_TRUE(label->text().startsWith(label->ShownText().chopped(1)));
        EXPECT_EQ(label->toolTip(), label->text());
    }
    RecordsF->hide();
}

TEST_F(RecordsShowTest, TheDescriptionBoxShowsItsStart) {
    RecordsF->resize(869, 640);
    RecordsF->show();
    RecordData.CurrentRecord.description =
        QStringLiteral("Boiler room, second floor, riser 4, ") + QString(200, u'x');
    RecordsF->ShowRecord();
    QApplication::processEvents();
    // The cursor at 0 keeps the start of a long description in view, not its end.
    EXPECT_EQ(RecordsF->diaDescription->cursorPosition(), 0);
    // The text is not scrolled: the cursor stands at the left edge.
    EXPECT_LT(RecordsF->diaDescription->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(),
              10);
    RecordsF->hide();
}

TEST_F(RecordsShowTest, MarkersAreSmallFilledSquaresAndCircles) {
    const struct {
        const char* name;
        QLineSeries* series;
        int size;
        QColor fill;
        bool round;
    } cases[] = {{"Series3", RecordsF->Series3, 2, Qt::blue, false},
                 {"Series2", RecordsF->Series2, 3, Qt::green, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.series->objectName(), c.name);
        EXPECT_EQ(c.series->markerSize(), c.size) << c.name;
        // The light marker is the image drawn at each point; it is converted to ARGB32 to read its
        // pixel colours and alpha.
        const QImage marker = c.series->lightMarker().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(marker.size(), QSize(c.size, c.size)) << c.name;
        // The centre pixel is (1, 1) for both the 2- and the 3-pixel marker.
        EXPECT_EQ(marker.pixelColor(c.size / 2, c.size / 2), c.fill) << c.name;
        // A square is filled to its corners; a circle leaves them (partly) clear.
        EXPECT_EQ(marker.pixelColor(0, 0).alpha() == 255, !c.round) << c.name;
    }
}

TEST_F(RecordsShowTest, CollapseSpaces) {
    const struct {
        QString in, out;
    } cases[] = {{"Boiler   room   ", "Boiler room"},
                 {"   ", " "},
                 {"", ""},
                 {" a  b", " a b"},
                 {"ab", "ab"}};
    // Runs of spaces collapse to one and a trailing space goes, but a text of only spaces leaves
    // one space.
    for (const auto& c : cases)
        EXPECT_EQ(CollapseSpaces(c.in), c.out) << c.in.toStdString();
}

// Enter in the description box, where the window opens with the focus, or in
// the table does nothing: no tool-bar button is the window's default button.
// (The first one would open the table print's set-up, which the scripted
// dialogs fail as unexpected.)
TEST_F(RecordsShowTest, EnterInTheDescriptionOrTheTablePrintsNothing) {
    ShowSamples({{"100.0", "10.0"}, {"200.0", "20.0"}});
    RecordsF->show();
    for (QWidget* target : {static_cast<QWidget*>(RecordsF->diaDescription),
                            static_cast<QWidget*>(RecordsF->StringGrid1)}) {
        target->setFocus();
        // Each key is sent as a press and a release, three times, to both targets.
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            for (int i = 0; i < 3; ++i) {
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                QApplication::sendEvent(target, &press);
                QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
                QApplication::sendEvent(target, &release);
            }
        }
    }
    // No push button may be the default, since Enter would click it.
    for (const QPushButton* button : RecordsF->findChildren<QPushButton*>())
        EXPECT_FALSE(button->isDefault()) << button->objectName().toStdString();
    EXPECT_TRUE(RecordsF->isVisible());
    // No dialog of any kind was opened.
    EXPECT_TRUE(dialogs.Calls().empty());
    EXPECT_EQ(dialogs.Failures(), QStringList());
    RecordsF->hide();
}

TEST_F(RecordsShowTest, CaptionsAfterActivation) {
    // Sets the captions that are checked right after.
    RecordsF->CmActivate();
    EXPECT_EQ(RecordsF->windowTitle(), "Records");
    EXPECT_EQ(RecordsF->mExportXls->text(), "Export to XLS");
    EXPECT_EQ(RecordsF->mExportHtm->text(), "Export to HTM");
    EXPECT_EQ(RecordsF->mSaveAsRec->text(), "Save as...");
    EXPECT_EQ(RecordsF->mOpen->text(), "Open...");
    EXPECT_EQ(RecordsF->Export1->text(), "----- Export -----");
    EXPECT_EQ(RecordsF->actSaveRec->text(), "Save record...");
    EXPECT_EQ(RecordsF->diaConcentrationCapt->text(), "Concentration [%]");
    EXPECT_EQ(RecordsF->diaTemperatureCapt->text(), "Temperature [°C]");
    EXPECT_FALSE(RecordsF->mRecords->isEnabled());
}

TEST_F(RecordsShowTest, RecordFileSaveAsAndOpen) {
    ShowSamples({{"100.0", "10.0"}, {"200.0", "20.0"}});
    const QString path = TempPath(QStringLiteral("saved.r740"));
    dialogs.ExpectSaveFile(path);
    RecordsF->mSaveAsRec->trigger();
    ASSERT_EQ(dialogs.Calls().size(), 1u);
    // The save box offers .r740 files first, then all files.
    EXPECT_EQ(dialogs.Calls()[0].file.filter, "K740 Records (*.r740);;All Files (*)");

    // A different record is shown before the open, so the three rows and the 200 come from the
    // file.
    ShowSamples({{"1.0", "1.0"}});
    dialogs.ExpectOpenFile(path);
    RecordsF->mOpen->trigger();
    EXPECT_EQ(RecordsF->Grid().RowCount(), 3);
    // The second sample's pressure, 200 Pa.
    EXPECT_EQ(RecordsF->Grid().Cell(2, 2), "200");
    EXPECT_EQ(RecordsF->StatusText(), "Done");

    // A file that cannot be read is told with its name and why, and changes
    // nothing.
    const QString missing = TempPath(QStringLiteral("missing.r740"));
    dialogs.ExpectOpenFile(missing);
    dialogs.ExpectMessage(DialogAnswer::Ok,
                          QStringLiteral("The record file could not be read\n") + missing +
                              QStringLiteral("\nThe file does not exist"),
                          QStringLiteral("Error"));
    RecordsF->mOpen->trigger();
    // Still three rows: the failed open left the record that was read before.
    EXPECT_EQ(RecordsF->Grid().RowCount(), 3);

    // A file that cannot be written is told too, with the system's reason.
    const QString unwritable = TempPath(QStringLiteral("no/folder.r740"));
    dialogs.ExpectSaveFile(unwritable);
    dialogs.ExpectMessage(DialogAnswer::Ok, QStringLiteral("The record file could not be saved\n") +
                                                unwritable + u'\n' +
                                                QString::fromLocal8Bit(std::strerror(ENOENT)));
    RecordsF->mSaveAsRec->trigger();
    EXPECT_EQ(dialogs.Pending(), 0);

    // A link to a named pipe: the pipe stays, and the box names it.
    const QString fifo = TempPath(QStringLiteral("pipe"));
    // Mode 0600 creates the named pipe that the link will point at.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString link = TempPath(QStringLiteral("link.r740"));
    ASSERT_TRUE(QFile::link(fifo, link));
    dialogs.ExpectSaveFile(link);
    // The message names the pipe, the link's target, after the path of the link.
    dialogs.ExpectMessage(DialogAnswer::Ok,
                          QStringLiteral("The record file could not be saved\n") + link + u'\n' +
                              fifo + QStringLiteral(": a named pipe, not a regular file"));
    RecordsF->mSaveAsRec->trigger();
    EXPECT_EQ(dialogs.Pending(), 0);
    struct stat info {};
    // stat follows the link: the pipe is still a FIFO and the link still a link, so the save
    // replaced neither.
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(dialogs.Failures(), QStringList());
}

TEST_F(RecordsShowTest, AFileCutShortIsShownAndToldAndAForeignFileIsRefused) {
    ShowSamples({{"100.0", "10.0"}, {"200.0", "20.0"}});
    const QString path = TempPath(QStringLiteral("saved.r740"));
    // Written directly, so the test can read back the saved bytes and cut them.
    ASSERT_TRUE(WriteRecordFile(path, RecordData));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();

    // Cut inside the second sample's pressure value.
    const QByteArray pressure("<\0P\0r\0e\0s\0s\0u\0r\0e\0>\0", 20);
    // The tag in UTF-16 little-endian is 20 bytes; searching past the first match finds the second
    // sample's tag.
    const qsizetype second = bytes.indexOf(pressure, bytes.indexOf(pressure) + 1);
    ASSERT_GT(second, 0);
    const QString cut = TempPath(QStringLiteral("cut.r740"));
    // Keeps the tag and 4 more bytes, two UTF-16 characters of the value.
    ASSERT_TRUE(platform::WriteWholeFile(cut, bytes.left(second + 20 + 4)));
    dialogs.ExpectOpenFile(cut);
    dialogs.ExpectMessage(DialogAnswer::Ok,
                          QStringLiteral("The record file is incomplete\n") + cut +
                              QStringLiteral("\nOnly what was read completely is shown"),
                          QStringLiteral("Warning"));
    RecordsF->mOpen->trigger();
    // The sample the end cut is neither shown nor saved again.
    EXPECT_EQ(RecordsF->Grid().RowCount(), 2);
    // The first sample, 100 Pa, is still shown whole.
    EXPECT_EQ(RecordsF->Grid().Cell(2, 1), "100");
    EXPECT_EQ(RecordsF->StatusText(), "The record file is incomplete");
    const QString again = TempPath(QStringLiteral("again.r740"));
    dialogs.ExpectSaveFile(again);
    RecordsF->mSaveAsRec->trigger();
    RecordTables read;
    ASSERT_TRUE(ReadRecordFile(again, read));
    // Only the one complete sample is saved again.
    EXPECT_EQ(read.SampleCount, 1);

    // A project file is no record: refused, and the window keeps its record.
    const QString project = TempPath(QStringLiteral("project.proj"));
    // A UTF-16 text with a byte-order mark: an XML document of another kind.
    const QString text = QChar(0xFEFF) + QStringLiteral("<?xml version=\"1.0\"?>\n<Project>\n"
                                                        "\t<Name>Boiler</Name>\n</Project>\n");
    // The utf16() units are written as bytes, two for each character.
    ASSERT_TRUE(platform::WriteWholeFile(
        project, QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2)));
    dialogs.ExpectOpenFile(project);
    dialogs.ExpectMessage(DialogAnswer::Ok,
                          QStringLiteral("The record file could not be read\n") + project +
                              QStringLiteral("\nThis is not a record file"),
                          QStringLiteral("Error"));
    RecordsF->mOpen->trigger();
    EXPECT_EQ(RecordsF->Grid().RowCount(), 2);
    EXPECT_EQ(RecordsF->Grid().Cell(2, 1), "100");
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(dialogs.Failures(), QStringList());
}

TEST_F(RecordsShowTest, MainWindowOpenShowsTheWindowOnlyForAFileRead) {
    ShowSamples({{"100.0", "10.0"}});
    const QString path = TempPath(QStringLiteral("one.r740"));
    ASSERT_TRUE(WriteRecordFile(path, RecordData));

    dialogs.ExpectOpenFile(QString()); // cancelled: nothing
    MainF->actOpenRecordFile->trigger();

    const QString missing = TempPath(QStringLiteral("missing.r740"));
    dialogs.ExpectOpenFile(missing);
    dialogs.ExpectMessage(DialogAnswer::Ok);
    MainF->actOpenRecordFile->trigger(); // the window is not shown

    dialogs.ExpectOpenFile(path);
    QString status;
    dialogs.ExpectShowModal(QStringLiteral("RecordsF"),
                            [&](QDialog&) { status = RecordsF->StatusText(); });
    MainF->actOpenRecordFile->trigger();
    // The status shown while the window was modal is 'Done'.
    EXPECT_EQ(status, "Done");
    EXPECT_EQ(dialogs.Pending(), 0);
    EXPECT_EQ(dialogs.Failures(), QStringList());
}

} // namespace
