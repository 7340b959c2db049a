#pragma once
// The records window: one measurement record, its header on the left and, on
// the right, three pages: the table of its samples, a pressure chart and a
// flow chart. It is shown modally, after a record was chosen from the
// instrument or opened from a record file.
//
// The window shows the program's record tables (RecordData in
// records/RecordLog.h: RecordTable, SampleTable, their counts RecordCount and
// SampleCount, SelectedRecord and CurrentRecord), which plain code fills
// without a window.
#include "link/StatusSink.h"
#include "platform/Dialogs.h"
#include "platform/PrintDocument.h"
#include "records/RecordLog.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QLineSeries;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTableView;
class QToolBar;
class RecordChart;

// The sample table as a grid of texts, the model behind StringGrid1.
//
// Grid row 0 holds the four column headings (date, time, pressure and flow
// with their units); rows 1 .. RowCount() - 1 hold the samples shown, as the
// window shows them (display units, the locale's separator). The view shows
// row 0 as its header row and the others as its rows. The table print and
// the exports read every row and column through RowCount, ColCount and Cell.
class RecordGrid : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int Columns = 4;
    // Rows of the grid as laid out, heading row included.
    static constexpr int LaidOutRows = 3500;

    explicit RecordGrid(QObject* parent = nullptr);

    int RowCount() const { return rows; } // heading row included
    int ColCount() const { return Columns; }
    // The text of cell (col, row); empty for a cell outside the grid. It
    // stays valid until the next Fill.
    const QString& Cell(int col, int row) const;

    // Replaces every cell: `cells` gives rows 0 .. cells.size() - 1, every
    // other row is empty; `rowCount` rows in all.
    void Fill(std::vector<std::array<QString, Columns>> cells, int rowCount);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    std::vector<std::array<QString, Columns>> cells;
    int rows = LaidOutRows;
};

class TRecordsF : public QDialog, public StatusSink {
    Q_OBJECT

public:
    explicit TRecordsF(QWidget* parent = nullptr);
    ~TRecordsF() override;

    // Samples of the selected record shown in the table and the charts.
    int32_t ShownRows = 0;
    // Working values of FillTableAndCharts, in display units.
    double FlowY = 0.0;
    double PressureY = 0.0;
    double PressureMin = 0.0;
    double PressureMax = 0.0;
    double FlowMin = 0.0;
    double FlowMax = 0.0;
    double AxisMargin = 0.0;
    QString PointLabel;
    uint8_t PressureFirst = 0;
    uint8_t FlowFirst = 0;

    // The header column.
    QWidget* Panel1 = nullptr;
    QLabel* diaLabel = nullptr;
    QLabel* diaDescriptionCapt = nullptr;
    QLineEdit* diaDescription = nullptr;
    QLabel* diaValveCapt = nullptr;
    QLineEdit* diaValve = nullptr;
    QLineEdit* diaValve2 = nullptr;
    QLabel* diaPresetCapt = nullptr;
    QLineEdit* diaPreset = nullptr;
    QLabel* diaMediumCapt = nullptr;
    QLineEdit* diaMedium = nullptr;
    QLabel* diaConcentrationCapt = nullptr;
    QLineEdit* diaConcentration = nullptr;
    QLabel* diaTemperatureCapt = nullptr;
    QLineEdit* diaTemperature = nullptr;

    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusLabel = nullptr; // the status bar's one text

    // The pages.
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabTable = nullptr;
    QToolBar* ToolBar4 = nullptr;
    QPushButton* diaPrint = nullptr;
    QTableView* StringGrid1 = nullptr;
    QWidget* TabPressure = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QPushButton* diaZoomInP = nullptr;
    QPushButton* diaZoomOutP = nullptr;
    QPushButton* diaZoom100P = nullptr;
    QPushButton* diaTitleP = nullptr;
    QPushButton* diaPrintP = nullptr;
    RecordChart* ChartP = nullptr;
    QLineSeries* Series3 = nullptr; // the pressure chart's series
    QWidget* TabFlow = nullptr;
    QToolBar* ToolBar2 = nullptr;
    QPushButton* diaZoomInF = nullptr;
    QPushButton* diaZoomOutF = nullptr;
    QPushButton* diaZoom100F = nullptr;
    QPushButton* diaTitleF = nullptr;
    QPushButton* diaPrintF = nullptr;
    RecordChart* ChartF = nullptr;
    QLineSeries* Series2 = nullptr; // the flow chart's series

    // The menu and the actions.
    QMenuBar* MainMenu1 = nullptr;
    QMenu* mFile = nullptr;
    QAction* mRecords = nullptr;
    QAction* mOpen = nullptr;
    QAction* mSaveAsRec = nullptr;
    QAction* mOpenRecordFromDevice = nullptr;
    QAction* Export1 = nullptr;
    QAction* mExportXls = nullptr;
    QAction* mExportHtm = nullptr;
    QAction* mExportCsv = nullptr;
    QAction* Records1 = nullptr;
    QAction* mClose = nullptr;
    QObject* ActionList1 = nullptr;
    QAction* actLoadRec = nullptr;
    QAction* actSaveRec = nullptr;
    QAction* actOpenRecK740 = nullptr;

    // The window's own printer set-up, which the chart prints use; the table
    // print uses the main window's.
    platform::PrinterChoice PrinterSetupDialog1;

    // The file dialogs of the record files and of the exports.
    platform::FileDialogOptions OpenDialogRec;
    platform::FileDialogOptions SaveDialogRec;
    platform::FileDialogOptions SaveXls;
    platform::FileDialogOptions SaveHtml;
    platform::FileDialogOptions SaveCsv;

    // The instrument side of "Open record from device...": the firmware check
    // and the record read belong to the main window, which sets this when it
    // creates the windows.
    std::function<void()> OpenRecordFromDevice;

    // The sample table's cells, row 0 the headings; see RecordGrid.
    const RecordGrid& Grid() const { return *grid; }

    // The status bar's text.
    void SetStatus(const QString& text) override;
    QString StatusText() const override;

    // Shows CurrentRecord and the samples of SelectedRecord.
    void ShowRecord();
    void FillTableAndCharts();
    // Makes `title` the one title line of chart 1 (pressure) or 2 (flow).
    void SetChartTitle(const QString& title, int32_t chart);

    // Offers the records of a walked log in the record list: `choose` gets
    // the list captions ("1: " and the description, ...) and returns the
    // index chosen, or -1. On a choice `parsed` becomes the program's record
    // tables, with that record selected and its header as CurrentRecord, and
    // the result is true; otherwise nothing changes.
    bool ChooseDeviceRecord(RecordTables& parsed,
                            const std::function<int(const QStringList&)>& choose);

    void ApplyLanguage();

    // Event handlers.
    void CmShow();
    void CmActivate();
    void diaZoomInPClick();
    void diaZoomInFClick();
    void diaZoomOutPClick();
    void diaZoomOutFClick();
    void diaZoom100PClick();
    void diaZoom100FClick();
    void diaTitlePClick();
    void diaTitleFClick();
    void actLoadRecExecute();
    void actSaveRecExecute();
    void actOpenRecK740Execute();
    void mCloseClick();
    // In records/RecordsExport.cpp.
    void mExportXlsClick();
    void mExportHtmClick();
    void mExportCsvClick();
    // In records/RecordsPrint.cpp.
    void Printtableofrecords1Click();
    void diaPrintPClick();
    void diaPrintFClick();

    // Reads a record file into the tables and shows it, with "Done" in the
    // status bar; a file that cannot be read is told in a message box and
    // changes nothing. True when read.
    bool LoadRecordFile(const QString& fileName);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildLayout();
    void BuildMenu();
    QWidget* BuildChartPage(const char* pageName, const char* toolBarName, QToolBar*& toolBar,
                            QPushButton* (&buttons)[5], const char* const (&names)[5],
                            RecordChart* chart);
    void ChartTitleInput(RecordChart* chart, int32_t number);

    RecordGrid* grid = nullptr;
};

// `text` without its trailing blanks and with every run of blanks made one.
QString CollapseSpaces(const QString& text);

// Asks for a record file, reads it and shows the records window modally. A
// file that cannot be read is told, and the window is then not shown.
void OpenRecordFile();

// The program's one instance, created at start-up.
extern TRecordsF* RecordsF;
