// The records window: layout, menu, the header column, the table and the two
// charts, zoom and titles, and the record file commands.
#include "records/Records.h"

#include "data/ParseNumber.h"
#include "data/ProjectImage.h"
#include "data/Units.h"
#include "data/ValueText.h"
#include "lang/Lang.h"
#include "platform/CutLabel.h"
#include "platform/Pause.h"
#include "platform/Widgets.h"
#include "records/RecordChart.h"
#include "records/RecordFile.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

// The one records window, set by the constructor and cleared by the destructor; OpenRecordFile
// reaches the window through it and needs it to be non-null.
TRecordsF* RecordsF = nullptr;

namespace {

using platform::Named;

// A tool-bar button. The window is a dialog, whose first push button would
// otherwise become its default button: Enter in the description box or the
// table would print.
QPushButton* ToolBarButton(const char* text, QToolBar* toolBar, const char* name) {
    // Each button is parented to the tool bar and gets an object name. The auto-default flag is
    // cleared before the button is added.
    auto* button = Named(new QPushButton(QString::fromLatin1(text), toolBar), name);
    button->setAutoDefault(false);
    toolBar->addWidget(button);
    return button;
}

// Bold Arial with a size in pixels, not points. The constructor sets 13 pixels for the whole
// dialog, and children inherit it unless they set a font of their own.
QFont ArialBold(int pixels) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

// The least margin below and above the points of a left axis, and the
// highest value of an empty axis: single-precision factor times
// single-precision 1000 (pressure) or 10 (flow).
double LeastMargin(double factor, float amount) {
    // The factor is rounded to float before the multiply, so the result carries single precision.
    // For example, a factor of 1 with amount 1000 gives exactly 1000.0.
    return static_cast<double>(static_cast<float>(factor) * amount);
}

// The number in a sample's pressure or flow text, as ParseNumber reads it.
// False for a text that is no number ("", "nan", a damaged file's text).
bool SampleNumber(const QString& text, double& value) {
    // The value is parsed as a float and then widened, so samples hold single precision however
    // many digits the text has.
    float number = 0.0f;
    // Two attempts, with "." and then "," passed as the separator argument. A text either attempt
    // accepts counts as a number, so files written with either decimal mark read alike.
    if (!ConvertNumber(text, u".", number) && !ConvertNumber(text, u",", number))
        return false;
    value = number;
    return true;
}

} // namespace

// ---- the grid --------------------------------------------------------------

RecordGrid::RecordGrid(QObject* parent) : QAbstractTableModel(parent) {}

// The empty string is static because a reference is returned: any column or row outside the stored
// cells yields it instead of failing. Row 0 is the caption row; data rows start at 1.
const QString& RecordGrid::Cell(int col, int row) const {
    static const QString empty;
    // Both the logical row count and the real size of cells are checked. Fill may be given a
    // rowCount larger than the vector, and those extra rows read as empty.
    if (col < 0 || col >= Columns || row < 0 || row >= rows ||
        row >= static_cast<int>(cells.size()))
        return empty;
    return cells[row][col];
}

void RecordGrid::Fill(std::vector<std::array<QString, Columns>> newCells, int rowCount) {
    // A full model reset, not row inserts. Views drop every index and re-query the counts and data
    // after endResetModel.
    beginResetModel();
    cells = std::move(newCells);
    // At least 1, because row 0 is always the caption row. A rowCount of 0 or less is treated as a
    // grid holding only captions.
    rows = std::max(1, rowCount);
    endResetModel();
}

int RecordGrid::rowCount(const QModelIndex& parent) const {
    // The caption row is not a model row, so the view sees rows - 1 rows. After Fill(cells, 4) the
    // table shows 3 data rows.
    return parent.isValid() ? 0 : rows - 1;
}

int RecordGrid::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Columns;
}

QVariant RecordGrid::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid())
        return QVariant();
    // View row 0 is grid row 1, since grid row 0 holds the captions that headerData serves.
    return Cell(index.column(), index.row() + 1);
}

QVariant RecordGrid::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QVariant();
    // Horizontal header texts come from grid row 0. For example, section 2 gives the pressure
    // caption that FillTableAndCharts puts there.
    if (orientation == Qt::Horizontal)
        return Cell(section, 0);
    // Vertical headers number the rows from 1, though BuildLayout hides that header.
    return section + 1;
}

// ---- the window ------------------------------------------------------------

TRecordsF::TRecordsF(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("RecordsF"));
    // A later window replaces an earlier one here. The destructor clears the pointer only if it
    // still names this window.
    RecordsF = this;
    setWindowTitle(QStringLiteral("Records"));
    // Set on the dialog so that every child widget inherits it unless it sets a font itself.
    setFont(ArialBold(13));

    OpenDialogRec.filter = QStringLiteral("Records (*.r740);;All Files (*)");
    OpenDialogRec.defaultSuffix = QStringLiteral("r740");
    SaveDialogRec.filter = QStringLiteral("K740 Records (*.r740);;All Files (*)");
    SaveDialogRec.defaultSuffix = QStringLiteral("r740");
    SaveXls.filter = QStringLiteral("XLS Files (*.xls)");
    SaveHtml.filter = QStringLiteral("HTML Files (*.htm *.html)");
    SaveCsv.filter = QStringLiteral("CSV Files (*.csv)");

    // Order matters. BuildMenu attaches its menu bar to the layout that BuildLayout creates, and
    // the resize needs the menu bar to exist.
    BuildLayout();
    BuildMenu();
    // The menu bar's height is added so the area below it stays 604 pixels high whatever height
    // the style gives the menu.
    resize(869, 604 + MainMenu1->sizeHint().height());
}

TRecordsF::~TRecordsF() {
    // Only this window's own registration is undone, so a newer window stays reachable through
    // RecordsF.
    if (RecordsF == this)
        RecordsF = nullptr;
}

void TRecordsF::BuildLayout() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    outer->addLayout(body, 1);

    // The header column.
    Panel1 = Named(new QWidget(this), "Panel1");
    // A fixed width, so the header column does not grow with the window. The tab pages take all
    // remaining width through stretch factor 1.
    Panel1->setFixedWidth(200);
    auto* column = new QVBoxLayout(Panel1);
    column->setContentsMargins(6, 0, 6, 6);
    diaLabel = Named(new platform::CutLabel(QStringLiteral("Record"), Panel1), "diaLabel");
    diaLabel->setFixedHeight(41);
    diaLabel->setAlignment(Qt::AlignCenter);
    diaLabel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    column->addWidget(diaLabel);
    // Both helpers capture column and Panel1 by reference. They add widgets in call order, which
    // sets the top-to-bottom order of the column.
    const auto caption = [&](QLabel*& label, const char* name, const QString& text) {
        label = Named(new platform::CutLabel(text, Panel1), name);
        column->addWidget(label);
    };
    const auto edit = [&](QLineEdit*& line, const char* name) {
        line = Named(new QLineEdit(Panel1), name);
        // Every header box is read-only: it shows the loaded record and is never edited from here.
        line->setReadOnly(true);
        column->addWidget(line);
    };
    caption(diaDescriptionCapt, "diaDescriptionCapt", QStringLiteral("Description"));
    edit(diaDescription, "diaDescription");
    caption(diaValveCapt, "diaValveCapt", QStringLiteral("Valve"));
    edit(diaValve, "diaValve");
    // The valve has two boxes, manufacturer then type, as ShowRecord fills them, under one
    // caption.
    edit(diaValve2, "diaValve2");
    caption(diaPresetCapt, "diaPresetCapt", QStringLiteral("Presetting"));
    edit(diaPreset, "diaPreset");
    caption(diaMediumCapt, "diaMediumCapt", QStringLiteral("Medium"));
    edit(diaMedium, "diaMedium");
    caption(diaConcentrationCapt, "diaConcentrationCapt", QStringLiteral("Concentration [%]"));
    edit(diaConcentration, "diaConcentration");
    caption(diaTemperatureCapt, "diaTemperatureCapt", QStringLiteral("Temperature [°C]"));
    edit(diaTemperature, "diaTemperature");
    column->addStretch(1);
    body->addWidget(Panel1);

    // The three pages, tabs at the bottom.
    PageControl1 = Named(new QTabWidget(this), "PageControl1");
    PageControl1->setTabPosition(QTabWidget::South);
    body->addWidget(PageControl1, 1);

    TabTable = Named(new QWidget(PageControl1), "TabTable");
    auto* tablePage = new QVBoxLayout(TabTable);
    tablePage->setContentsMargins(0, 0, 0, 0);
    tablePage->setSpacing(0);
    ToolBar4 = Named(new QToolBar(TabTable), "ToolBar4");
    diaPrint = ToolBarButton("Print", ToolBar4, "diaPrint");
    connect(diaPrint, &QPushButton::clicked, this, &TRecordsF::Printtableofrecords1Click);
    tablePage->addWidget(ToolBar4);
    // The model is owned by the window, not by the view. It starts empty until FillTableAndCharts
    // fills it.
    grid = new RecordGrid(this);
    StringGrid1 = Named(new QTableView(TabTable), "StringGrid1");
    StringGrid1->setModel(grid);
    StringGrid1->verticalHeader()->hide();
    // Fixed 24-pixel rows. The view then need not measure each row, which keeps tables of many
    // thousand rows fast.
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->verticalHeader()->setDefaultSectionSize(24);
    StringGrid1->horizontalHeader()->setDefaultSectionSize(128);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The table only displays data; the model also offers no editing.
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setWordWrap(false);
    tablePage->addWidget(StringGrid1, 1);
    PageControl1->addTab(TabTable, QStringLiteral("Table of records"));

    // Created without a parent. BuildChartPage reparents it into its page.
    ChartP = Named(new RecordChart(RecordChart::Marker::Square, Qt::blue, 2), "ChartP");
    Series3 = ChartP->Series();
    Series3->setObjectName(QStringLiteral("Series3"));
    // Filled by BuildChartPage in the fixed order zoom in, zoom out, zoom 100%, title, print. The
    // five assignments below depend on that order.
    QPushButton* pressureButtons[5];
    TabPressure = BuildChartPage(
        "TabPressure", "ToolBar1", ToolBar1, pressureButtons,
        {"diaZoomInP", "diaZoomOutP", "diaZoom100P", "diaTitleP", "diaPrintP"}, ChartP);
    diaZoomInP = pressureButtons[0];
    diaZoomOutP = pressureButtons[1];
    diaZoom100P = pressureButtons[2];
    diaTitleP = pressureButtons[3];
    diaPrintP = pressureButtons[4];
    PageControl1->addTab(TabPressure, QStringLiteral("Pressure chart"));

    ChartF = Named(new RecordChart(RecordChart::Marker::Circle, Qt::green, 3), "ChartF");
    Series2 = ChartF->Series();
    Series2->setObjectName(QStringLiteral("Series2"));
    QPushButton* flowButtons[5];
    TabFlow = BuildChartPage("TabFlow", "ToolBar2", ToolBar2, flowButtons,
                             {"diaZoomInF", "diaZoomOutF", "diaZoom100F", "diaTitleF", "diaPrintF"},
                             ChartF);
    diaZoomInF = flowButtons[0];
    diaZoomOutF = flowButtons[1];
    diaZoom100F = flowButtons[2];
    diaTitleF = flowButtons[3];
    diaPrintF = flowButtons[4];
    PageControl1->addTab(TabFlow, QStringLiteral("Flow chart"));

    // The handlers are connected here, after both pages exist, because BuildChartPage only creates
    // the buttons.
    connect(diaZoomInP, &QPushButton::clicked, this, &TRecordsF::diaZoomInPClick);
    connect(diaZoomOutP, &QPushButton::clicked, this, &TRecordsF::diaZoomOutPClick);
    connect(diaZoom100P, &QPushButton::clicked, this, &TRecordsF::diaZoom100PClick);
    connect(diaTitleP, &QPushButton::clicked, this, &TRecordsF::diaTitlePClick);
    connect(diaPrintP, &QPushButton::clicked, this, &TRecordsF::diaPrintPClick);
    connect(diaZoomInF, &QPushButton::clicked, this, &TRecordsF::diaZoomInFClick);
    connect(diaZoomOutF, &QPushButton::clicked, this, &TRecordsF::diaZoomOutFClick);
    connect(diaZoom100F, &QPushButton::clicked, this, &TRecordsF::diaZoom100FClick);
    connect(diaTitleF, &QPushButton::clicked, this, &TRecordsF::diaTitleFClick);
    connect(diaPrintF, &QPushButton::clicked, this, &TRecordsF::diaPrintFClick);

    // The status bar: one text.
    StatusBar1 = Named(new QStatusBar(this), "StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    // One text label in the status bar, which SetStatus and StatusText use.
    StatusLabel = platform::AddStatusText(StatusBar1, "StatusLabel");
    outer->addWidget(StatusBar1);
}

QWidget* TRecordsF::BuildChartPage(const char* pageName, const char* toolBarName,
                                   QToolBar*& toolBar, QPushButton* (&buttons)[5],
                                   const char* const (&names)[5], RecordChart* chart) {
    // Index i of texts, names and buttons belong together. Callers read buttons[0..4] as zoom in,
    // zoom out, zoom 100%, title, print.
    static const char* const texts[5] = {"Zoom In", "Zoom Out", "Zoom 100%", "Title", "Print"};
    auto* page = Named(new QWidget(PageControl1), pageName);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolBar = Named(new QToolBar(page), toolBarName);
    for (int i = 0; i < 5; ++i)
        buttons[i] = ToolBarButton(texts[i], toolBar, names[i]);
    layout->addWidget(toolBar);
    // Takes ownership of a chart that was created without a parent. The chart then fills the page
    // below the tool bar.
    chart->setParent(page);
    layout->addWidget(chart, 1);
    return page;
}

void TRecordsF::BuildMenu() {
    // A plain QObject used only as the parent of the three actions. They belong to no widget, so
    // they run only through the menu items bound to them or a direct trigger.
    ActionList1 = Named(new QObject(this), "ActionList1");
    const auto action = [this](const char* name, const QString& text,
                               void (TRecordsF::*handler)()) {
        auto* a = Named(new QAction(text, ActionList1), name);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    actLoadRec =
        action("actLoadRec", QStringLiteral("Open record..."), &TRecordsF::actLoadRecExecute);
    actSaveRec =
        action("actSaveRec", QStringLiteral("Save record..."), &TRecordsF::actSaveRecExecute);
    actOpenRecK740 = action("actOpenRecK740", QStringLiteral("Open record from device..."),
                            &TRecordsF::actOpenRecK740Execute);

    MainMenu1 = Named(new QMenuBar(this), "MainMenu1");
    // Needs the layout from BuildLayout; called first, layout() would return null.
    layout()->setMenuBar(MainMenu1);
    mFile = Named(MainMenu1->addMenu(QStringLiteral("File")), "mFile");
    const auto item = [this](const char* name, const QString& text) {
        auto* a = Named(new QAction(text, mFile), name);
        mFile->addAction(a);
        return a;
    };
    // A menu item bound to an action is an item of its own: it follows the
    // action's enabled state and runs it, and keeps a caption of its own.
    const auto bound = [&](const char* name, const QString& text, QAction* command) {
        QAction* a = item(name, text);
        a->setEnabled(command->isEnabled());
        connect(command, &QAction::enabledChanged, a, &QAction::setEnabled);
        // Guarded by isEnabled as well, so a menu item cannot run a disabled action even before
        // enabledChanged arrives.
        connect(a, &QAction::triggered, command, [command] {
            if (command->isEnabled())
                command->trigger();
        });
        return a;
    };
    // A disabled item used as a section caption, not a command. Export1 and Records1 below work
    // the same way.
    mRecords = item("mRecords", QStringLiteral("-------- Records --------"));
    mRecords->setEnabled(false);
    mOpen = bound("mOpen", QStringLiteral("Open..."), actLoadRec);
    mSaveAsRec = bound("mSaveAsRec", QStringLiteral("Save as ..."), actSaveRec);
    // Takes the action's own text, so the device command reads the same in the menu and the
    // action.
    mOpenRecordFromDevice = bound("mOpenRecordFromDevice", actOpenRecK740->text(), actOpenRecK740);
    Export1 = item("Export1", QStringLiteral("----- Export -----"));
    Export1->setEnabled(false);
    mExportXls = item("mExportXls", QStringLiteral("Export to XLS..."));
    // Export items are connected straight to their handlers, not bound to actions.
    connect(mExportXls, &QAction::triggered, this, &TRecordsF::mExportXlsClick);
    mExportHtm = item("mExportHtm", QStringLiteral("Export to HTML..."));
    connect(mExportHtm, &QAction::triggered, this, &TRecordsF::mExportHtmClick);
    mExportCsv = item("mExportCsv", QStringLiteral("Export to CSV..."));
    connect(mExportCsv, &QAction::triggered, this, &TRecordsF::mExportCsvClick);
    Records1 = item("Records1", QStringLiteral("-------------------------"));
    Records1->setEnabled(false);
    mClose = item("mClose", QStringLiteral("Close"));
    connect(mClose, &QAction::triggered, this, &TRecordsF::mCloseClick);
}

void TRecordsF::SetStatus(const QString& text) {
    platform::ShowStatusText(StatusLabel, text);
}

QString TRecordsF::StatusText() const {
    return StatusLabel->text();
}

void TRecordsF::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Each time the window is shown it opens on the table page, whichever page was last visible.
    CmShow();
}

void TRecordsF::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Runs on every activation, not only the first. Texts are re-translated each time the window
    // comes to the front, so a language change made elsewhere shows up here.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        CmActivate();
}

void TRecordsF::CmShow() {
    PageControl1->setCurrentWidget(TabTable);
}

void TRecordsF::CmActivate() {
    ApplyLanguage();
}

void TRecordsF::ApplyLanguage() {
    // The language is loaded before any text is translated. The charset is stored as a dynamic
    // property of the window.
    LoadLanguage();
    setProperty("charset", LanguageCharset());
    mFile->setTitle(Translate(QStringLiteral("File")));
    mOpen->setText(TranslateEllipsis(QStringLiteral("Open")));
    mRecords->setText(Translate(QStringLiteral("-------- Records --------")));
    mClose->setText(Translate(QStringLiteral("Close")));
    mExportXls->setText(Translate(QStringLiteral("Export to XLS")));
    mExportCsv->setText(Translate(QStringLiteral("Export to CSV")));
    mExportHtm->setText(Translate(QStringLiteral("Export to HTM")));
    mOpenRecordFromDevice->setText(TranslateEllipsis(QStringLiteral("Open record from device")));
    mSaveAsRec->setText(TranslateEllipsis(QStringLiteral("Save as")));
    diaLabel->setText(Translate(QStringLiteral("Record")));
    diaDescriptionCapt->setText(Translate(QStringLiteral("Description")));
    diaValveCapt->setText(Translate(QStringLiteral("Valve")));
    diaPresetCapt->setText(Translate(QStringLiteral("Presetting")));
    diaPrint->setText(Translate(QStringLiteral("Print")));
    PageControl1->setTabText(PageControl1->indexOf(TabTable),
                             Translate(QStringLiteral("Table of records")));
    PageControl1->setTabText(PageControl1->indexOf(TabPressure),
                             Translate(QStringLiteral("Pressure chart")));
    PageControl1->setTabText(PageControl1->indexOf(TabFlow),
                             Translate(QStringLiteral("Flow chart")));
    for (QPushButton* b : {diaPrintP, diaPrintF})
        b->setText(Translate(QStringLiteral("Print")));
    for (QPushButton* b : {diaZoomInP, diaZoomInF})
        b->setText(Translate(QStringLiteral("Zoom In")));
    for (QPushButton* b : {diaZoomOutP, diaZoomOutF})
        b->setText(Translate(QStringLiteral("Zoom Out")));
    for (QPushButton* b : {diaTitleP, diaTitleF})
        b->setText(Translate(QStringLiteral("Title")));
    for (QPushButton* b : {diaZoom100P, diaZoom100F})
        b->setText(Translate(QStringLiteral("Zoom 100%")));
    setWindowTitle(Translate(QStringLiteral("Records")));
    diaMediumCapt->setText(Translate(QStringLiteral("Medium")));
    // Only the word is translated; the unit suffix is appended unchanged.
    diaConcentrationCapt->setText(Translate(QStringLiteral("Concentration")) +
                                  QStringLiteral(" [%]"));
    diaTemperatureCapt->setText(Translate(QStringLiteral("Temperature")) + QStringLiteral(" [°C]"));
}

// ---- showing a record ------------------------------------------------------

QString CollapseSpaces(const QString& text) {
    // Trailing spaces go first, then each run of spaces becomes one. Leading spaces are kept as a
    // single space: "  a   b  " gives " a b", and "   " gives " ".
    QString result = text;
    qsizetype end = result.size();
    while (end > 0 && result[end - 1] == QLatin1Char(' '))
        --end;
    // When the text is all spaces, end reaches 0 and nothing is cut; the loop below then collapses
    // the run to one space.
    if (end > 0)
        result.truncate(end);
    QString collapsed;
    collapsed.reserve(result.size());
    for (qsizetype i = 0; i < result.size(); ++i) {
        // Only the ASCII space is collapsed. Tabs and other white space are copied as they are.
        if (result[i] == QLatin1Char(' ') && !collapsed.isEmpty() &&
            collapsed.back() == QLatin1Char(' '))
            continue;
        collapsed.append(result[i]);
    }
    return collapsed;
}

void TRecordsF::ShowRecord() {
    const TZaznam& r = RecordData.CurrentRecord;
    diaDescription->setText(r.description);
    // Setting a text puts the cursor at its end, which scrolls a long
    // description so that its first letters are cut off.
    diaDescription->setCursorPosition(0);
    diaValve->setText(r.valveManufacturer);
    diaValve2->setText(r.valveType);
    diaPreset->setText(r.presetting);
    // Index 1 and 2 name the glycols. Index 0 and any other value show Water.
    if (r.mediumIndex == 1)
        diaMedium->setText(Translate(QStringLiteral("Ethylenglykol")));
    else if (r.mediumIndex == 2)
        diaMedium->setText(Translate(QStringLiteral("Propylenglykol")));
    else
        diaMedium->setText(Translate(QStringLiteral("Water")));
    // Concentration and temperature matter only for a glycol mix, so they show only for a positive
    // medium index. Their texts are set either way, so they are current when they appear.
    const bool glycolFields = r.mediumIndex > 0;
    diaConcentrationCapt->setVisible(glycolFields);
    diaConcentration->setVisible(glycolFields);
    diaConcentration->setText(QString::number(r.concentration));
    diaTemperatureCapt->setVisible(glycolFields);
    diaTemperature->setVisible(glycolFields);
    diaTemperature->setText(QString::number(r.temperature));
    // Both charts get the description with its spaces collapsed as their title. The header box
    // keeps the text unchanged.
    const QString title = CollapseSpaces(r.description);
    SetChartTitle(title, 1);
    SetChartTitle(title, 2);
    // Must come after the header boxes are filled. It rebuilds the table and both charts from
    // RecordData.SampleTable for RecordData.SelectedRecord.
    FillTableAndCharts();
}

void TRecordsF::FillTableAndCharts() {
    // Counts the rows shown for the selected record. It doubles as the x position of each point
    // and sets the table size.
    ShownRows = 0;
    const QString pressureTitle = Translate(QStringLiteral("Pressure")) + QStringLiteral(" [") +
                                  PressureUnitName(DisplayPressure) + QLatin1Char(']');
    const QString flowTitle = Translate(QStringLiteral("Flow")) + QStringLiteral(" [") +
                              FlowUnitName(DisplayFlow) + QLatin1Char(']');
    ChartP->SetLeftAxisTitle(pressureTitle);
    ChartF->SetLeftAxisTitle(flowTitle);

    const double pressureFactor = PressureFactor(DisplayPressure);
    const double flowFactor = FlowFactor(DisplayFlow);
    // The smallest margin and the default top of each left axis, in display units. These defaults
    // stay when a record has no valid point.
    const double pressureLeast = LeastMargin(pressureFactor, 1000.0f);
    const double flowLeast = LeastMargin(flowFactor, 10.0f);
    FlowMin = 0.0;
    FlowMax = flowLeast;
    PressureMin = 0.0;
    PressureMax = pressureLeast;
    // While a flag is 1, no point has been seen. The first valid point then replaces the default
    // min and max, so the 0-to-least default does not widen the real range.
    FlowFirst = 1;
    PressureFirst = 1;

    // The rows shown before go first: the memory of their texts then serves
    // the new ones (allocating 100000 texts while as many wait to be freed
    // costs twice the time), and two tables of up to 50000 rows are never
    // held at once.
    grid->Fill({}, 1);

    std::vector<std::array<QString, RecordGrid::Columns>> cells;
    // Grid row 0 holds the column captions. The value captions carry the unit names, like the
    // axes.
    cells.push_back({Translate(QStringLiteral("Date")), Translate(QStringLiteral("Time")),
                     pressureTitle, flowTitle});

    // The sample count is clamped into the table's capacity. A negative or too-large count can
    // then never index past SampleTable.
    const int32_t sampleCount = std::clamp(RecordData.SampleCount, 0, SampleTableCapacity);
    if (sampleCount < 1) {
        // With no samples both charts are cleared. The table gets only its captions, and Fill's
        // row count of 2 shows one blank row.
        ChartP->Clear();
        ChartF->Clear();
        grid->Fill(std::move(cells), 2);
        return;
    }

    QList<QPointF> pressurePoints;
    QList<QPointF> flowPoints;
    // Room for the rows of the selected record, counted first: the log may
    // hold many records, and the lists are kept while the record is shown.
    const auto selected = std::count_if(
        RecordData.SampleTable.begin(), RecordData.SampleTable.begin() + sampleCount,
        [](const TZaznamData& s) { return s.recordIndex == RecordData.SelectedRecord; });
    // All three containers are sized for the selected record's rows before the loop fills them.
    pressurePoints.reserve(selected);
    flowPoints.reserve(selected);
    cells.reserve(selected + 1);
    // Points at the last sample of the selected record; PointLabel takes its date and time after
    // the loop.
    const TZaznamData* last = nullptr; // the last sample shown
    for (int32_t i = 0; i < sampleCount; ++i) {
        const TZaznamData& s = RecordData.SampleTable[i];
        if (s.recordIndex != RecordData.SelectedRecord)
            continue;
        last = &s;
        std::array<QString, RecordGrid::Columns> row{s.date, s.time, QString(), QString()};
        // The x value is the row's position among the shown rows, not its index in SampleTable.
        // Points are therefore evenly spaced, one unit apart.
        const double x = ShownRows;

        // A text that is no number, or NoValue, shows as no value and adds no
        // point; a value out of range shows as "-----" and adds none either.
        const bool pressureNumber = SampleNumber(s.pressure, PressureY);
        // The unscaled value, or NoValue, goes into DisplayPressure. PressureText and
        // PressureValid then judge the value as the file holds it.
        DisplayPressure.value = pressureNumber ? PressureY : NoValue;
        row[2] = PressureText(DisplayPressure);
        if (pressureNumber && PressureY != NoValue && PressureValid(DisplayPressure)) {
            // Only after the validity check is the value scaled to the display unit, for the chart
            // and its range.
            PressureY *= pressureFactor;
            pressurePoints.append(QPointF(x, PressureY));
            if (PressureFirst) {
                PressureFirst = 0;
                // For the first valid point both bounds start at its value. For example, values
                // 2000, 2500 and 2200 give min 2000 and max 2500.
                PressureMin = PressureMax = PressureY;
            }
            PressureMin = std::min(PressureMin, PressureY);
            PressureMax = std::max(PressureMax, PressureY);
        }

        const bool flowNumber = SampleNumber(s.flow, FlowY);
        // Flow follows the pressure steps exactly: unscaled value for text and check, scaled value
        // for point and range.
        DisplayFlow.value = flowNumber ? FlowY : NoValue;
        row[3] = FlowText(DisplayFlow);
        if (flowNumber && FlowY != NoValue && FlowValid(DisplayFlow)) {
            FlowY *= flowFactor;
            flowPoints.append(QPointF(x, FlowY));
            if (FlowFirst) {
                FlowFirst = 0;
                FlowMin = FlowMax = FlowY;
            }
            FlowMin = std::min(FlowMin, FlowY);
            FlowMax = std::max(FlowMax, FlowY);
        }

        cells.push_back(std::move(row));
        ++ShownRows;
    }
    if (last)
        PointLabel = last->date + QLatin1Char(' ') + last->time;
    // Rows plus the caption row. A record with no matching sample gets 2, so one blank row shows.
    grid->Fill(std::move(cells), ShownRows < 1 ? 2 : ShownRows + 1);

    // A record without rows still gets a bottom axis one row wide.
    const double bottomMax = ShownRows < 1 ? 0.5 : ShownRows - 0.5;

    // The margin is the data range or the least margin, whichever is larger. Values from 2000 to
    // 2500 with factor 1 give margin 1000 and an axis of 1000 to 3500. No valid point gives 0 to
    // 1000 and an axis of -1000 to 2000.
    AxisMargin = std::max(PressureMax - PressureMin, pressureLeast);
    // Any zoom is undone first. The old points are removed before the ranges change, and the new
    // points are set only after, so the new ranges never meet the previous record's points.
    ChartP->UndoZoom();
    ChartP->SetPoints({});
    ChartP->SetRanges(-0.5, bottomMax, PressureMin - AxisMargin, PressureMax + AxisMargin);
    ChartP->SetPoints(std::move(pressurePoints));

    AxisMargin = std::max(FlowMax - FlowMin, flowLeast);
    ChartF->UndoZoom();
    ChartF->SetPoints({});
    ChartF->SetRanges(-0.5, bottomMax, FlowMin - AxisMargin, FlowMax + AxisMargin);
    ChartF->SetPoints(std::move(flowPoints));
}

void TRecordsF::SetChartTitle(const QString& title, int32_t chart) {
    // Chart 1 is the pressure chart and chart 2 the flow chart; any other number is ignored.
    if (chart == 1)
        ChartP->SetTitleText(title);
    else if (chart == 2)
        ChartF->SetTitleText(title);
}

bool TRecordsF::ChooseDeviceRecord(RecordTables& parsed,
                                   const std::function<int(const QStringList&)>& choose) {
    QStringList captions;
    // The count is clamped into the table's capacity, like the sample count.
    const int32_t count = std::clamp(parsed.RecordCount, 0, RecordTableCapacity);
    captions.reserve(count);
    for (int32_t i = 0; i < count; ++i)
        captions << QString::number(i + 1) + QStringLiteral(": ") +
                        parsed.RecordTable[i].description;
    const int index = choose(captions);
    // Any index outside the list, such as a negative value, returns false and leaves RecordData
    // untouched.
    if (index < 0 || index >= count)
        return false;
    // The parsed tables are swapped in only after a valid choice. The caller must still call
    // ShowRecord to show the chosen record.
    RecordData.Swap(parsed);
    RecordData.SelectedRecord = index;
    RecordData.CurrentRecord = RecordData.RecordTable[index];
    return true;
}

// ---- zoom and titles -------------------------------------------------------

void TRecordsF::diaZoomInPClick() {
    // Zoom in and zoom out use 120 and 100/1.2 (about 83.3), which are reciprocal factors.
    ChartP->ZoomPercent(120);
}
void TRecordsF::diaZoomInFClick() {
    ChartF->ZoomPercent(120);
}
void TRecordsF::diaZoomOutPClick() {
    ChartP->ZoomPercent(100 / 1.2);
}
void TRecordsF::diaZoomOutFClick() {
    ChartF->ZoomPercent(100 / 1.2);
}
void TRecordsF::diaZoom100PClick() {
    // Zoom 100% undoes any zoom and brings back the ranges that FillTableAndCharts set.
    ChartP->UndoZoom();
}
void TRecordsF::diaZoom100FClick() {
    ChartF->UndoZoom();
}
void TRecordsF::diaTitlePClick() {
    ChartTitleInput(ChartP, 1);
}
void TRecordsF::diaTitleFClick() {
    ChartTitleInput(ChartF, 2);
}

void TRecordsF::ChartTitleInput(RecordChart* chart, int32_t number) {
    // The box shows the title's first line only: Cancel, or Ok with that line
    // unchanged, keeps the whole title, all of its lines.
    const QString shown = chart->TitleText().section(QLatin1Char('\n'), 0, 0);
    QString title = shown;
    if (!platform::CurrentDialogs().InputQuery(this, Translate(QStringLiteral("Change title")),
                                               Translate(QStringLiteral("New title")), title) ||
        title == shown)
        return;
    // The new title replaces every line of the old one.
    SetChartTitle(title, number);
}

// ---- commands --------------------------------------------------------------

void TRecordsF::actOpenRecK740Execute() {
    // The device command is a callable set from outside; it does nothing while unset.
    if (OpenRecordFromDevice)
        OpenRecordFromDevice();
}

void TRecordsF::mCloseClick() {
    // Close rejects the dialog, so a modal run returns a rejected result.
    reject();
}

bool TRecordsF::LoadRecordFile(const QString& fileName) {
    RecordFileError error;
    if (!ReadRecordFile(fileName, RecordData, &error)) {
        // On a failed read the user sees the error and nothing is shown; the caller gets false.
        platform::CurrentDialogs().MessageBox(this, TranslateCStr(QStringLiteral("Error")),
                                              RecordFileErrorText(fileName, error),
                                              platform::MessageButtons::Ok);
        return false;
    }
    ShowRecord();
    platform::PauseMs(100);
    // An empty text means the whole file was read. Otherwise it describes a partial read: its
    // first line goes to the status bar and the whole text to a warning box.
    const QString part = RecordFilePartText(fileName, error);
    if (part.isEmpty()) {
        SetStatus(Translate(QStringLiteral("Done")));
        return true;
    }
    // A file read only in part is shown, and the user is told.
    SetStatus(part.section(u'\n', 0, 0));
    platform::CurrentDialogs().MessageBox(this, TranslateCStr(QStringLiteral("Warning")), part,
                                          platform::MessageButtons::Ok);
    return true;
}

void TRecordsF::actLoadRecExecute() {
    const QString name = platform::CurrentDialogs().OpenFileName(this, OpenDialogRec);
    // An empty name means the file dialog was cancelled.
    if (!name.isEmpty())
        LoadRecordFile(name);
}

void TRecordsF::actSaveRecExecute() {
    const QString name = platform::CurrentDialogs().SaveFileName(this, SaveDialogRec);
    // An empty name means the dialog was cancelled; nothing is written.
    if (name.isEmpty())
        return;
    QString reason;
    if (WriteRecordFile(name, RecordData, &reason))
        return;
    QString text = TranslateCStr(QStringLiteral("The record file could not be saved")) +
                   QLatin1Char('\n') + name;
    // The writer's reason is added on a third line only when it gave one.
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    platform::CurrentDialogs().MessageBox(this, TranslateCStr(QStringLiteral("Error")), text,
                                          platform::MessageButtons::Ok);
}

void OpenRecordFile() {
    // Needs RecordsF to exist. It is used for both the dialog parent and the filter settings.
    const QString name = platform::CurrentDialogs().OpenFileName(RecordsF, RecordsF->OpenDialogRec);
    if (name.isEmpty())
        return;
    // The window is shown modally only when the file loaded, in whole or in part. A failed load
    // has already shown its error.
    if (RecordsF->LoadRecordFile(name))
        platform::CurrentDialogs().ShowModal(*RecordsF);
}
