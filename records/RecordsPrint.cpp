// The records window's print-outs: the table of records as text through the
// print preview, and the pressure and flow charts straight to the printer.
#include "records/Records.h"

#include "lang/Lang.h"
#include "platform/Busy.h"
#include "platform/Dialogs.h"
#include "platform/PrintDocument.h"
#include "records/RecordChart.h"
#include "records/TablePrint.h"

#include <QApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>

namespace {

// "Print error", with the reason a file printed to could not be written
// when there is one.
void ShowPrintError(const QString& reason) {
    QString text = Translate(QStringLiteral("Print error"));
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    platform::CurrentDialogs().ShowMessage(QApplication::activeWindow(), text);
}

// Prints `chart` on one page of the printer chosen in the set-up dialog of
// `printer`, in the orientation chosen there, filling the page as far as the
// chart's shape allows. It is drawn as vector graphics at the printer's
// resolution.
void PrintChart(QWidget* parent, QPrinter& printer, RecordChart& chart) {
    if (!platform::CurrentDialogs().PrinterSetup(parent, printer))
        return;
    // The chart is one page: a page range without it prints nothing.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 1)
        return;
    platform::PrintDocument document(printer);
    QPainter painter;
    if (!document.Begin(painter)) {
        ShowPrintError(document.ErrorString());
        return;
    }
    const QPagedPaintDevice& device = document.Device();
    const QRectF page(0, 0, device.width(), device.height());
    chart.render(&painter, page, chart.viewport()->rect(), Qt::KeepAspectRatio);
    if (!document.End(painter))
        ShowPrintError(document.ErrorString());
}

} // namespace

void TRecordsF::Printtableofrecords1Click() {
    TablePrinter* printer = RecordsTablePrinter();
    if (!printer)
        return;
    printer->BeginPrintOut();
    setCursor(Qt::WaitCursor);
    const QString caption = windowTitle();
    auto restore = [this, &caption] {
        unsetCursor();
        setWindowTitle(caption);
    };
    {
        // Shows the hour-glass; input meanwhile is dropped.
        platform::BusyScope busy;
        platform::KeepResponsive();
    }
    if (!platform::CurrentDialogs().PrinterSetup(this, platform::CurrentPrinter())) {
        restore();
        printer->EndPrintOut();
        return;
    }

    TablePrintSource source;
    source.description = RecordData.CurrentRecord.description;
    source.valveManufacturer = RecordData.CurrentRecord.valveManufacturer;
    source.valveType = RecordData.CurrentRecord.valveType;
    source.presetting = RecordData.CurrentRecord.presetting;
    for (int column = 0; column < RecordGrid::Columns; ++column)
        source.headings << Grid().Cell(column, 0);
    source.rows = ShownRows;
    source.cell = [this](int row, int column) { return Grid().Cell(column, row); };
    {
        // The status text of each page shows while the print-out is built;
        // no command can start and the window cannot close meanwhile.
        platform::BusyScope busy;
        BuildTablePrintOut(*printer, source, [this](int page) {
            SetStatus(TablePrintStatus(page));
            platform::KeepResponsive();
        });
    }
    restore();
    printer->EndPrintOut();
    printer->PreviewAndPrint();
}

void TRecordsF::diaPrintPClick() {
    PrintChart(this, PrinterSetupDialog1.Printer(), *ChartP);
}

void TRecordsF::diaPrintFClick() {
    PrintChart(this, PrinterSetupDialog1.Printer(), *ChartF);
}
