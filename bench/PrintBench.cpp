// The records table print of 50000 rows: building the preview text, beside
// joining the same lines into one string; and printing it to a PDF file,
// beside QTextDocument::print of the same text.
//
// The preview text is built by the table print-out on the print line
// operations into the preview's memo, then shown by the memo (its text
// document filled once). The page printing runs the program's PrintMemo path
// on a high-resolution PDF printer.
#include "print/PagePrinter.h"
#include "print/Print.h"
#include "print/PrintLines.h"
#include "records/TablePrint.h"
#include "tests/print/LinePrinter.h"

#include <QApplication>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <benchmark/benchmark.h>

namespace {

constexpr int Rows = 50000;

// A record of 50000 samples with texts as the records table shows them.
TablePrintSource Source() {
    static const QStringList dates{"01.02.2026", "02.02.2026", "03.02.2026"};
    TablePrintSource source;
    source.description = QStringLiteral("Boiler room");
    source.valveManufacturer = QStringLiteral("Aquaflow");
    source.valveType = QStringLiteral("AQ-Balance 15");
    source.presetting = QStringLiteral("2.50");
    source.headings = QStringList{"Date", "Time", "Pressure [kPa]", "Flow [l/h]"};
    source.rows = Rows;
    source.cell = [](int row, int column) {
        switch (column) {
        case 0:
            return dates[row % 3];
        case 1:
            return QStringLiteral("%1:%2:%3")
                .arg(row / 3600 % 24, 2, 10, QLatin1Char('0'))
                .arg(row / 60 % 60, 2, 10, QLatin1Char('0'))
                .arg(row % 60, 2, 10, QLatin1Char('0'));
        case 2:
            return QString::number(12.5 + row % 100 * 0.1, 'f', 1);
        default:
            return QString::number(1000 + row % 500);
        }
    };
    return source;
}

QStringList TableLines() {
    LineMemo memo;
    LinePrinter printer(memo.EditLines());
    BuildTablePrintOut(printer, Source(), nullptr);
    return memo.Lines();
}

void BM_TablePreviewText(benchmark::State& state) {
    const TablePrintSource source = Source();
    LineMemo memo;
    for (auto _ : state) {
        memo.Clear();
        LinePrinter printer(memo.EditLines());
        BuildTablePrintOut(printer, source, nullptr);
        memo.Refresh();
    }
    state.counters["lines"] = static_cast<double>(memo.Lines().size());
}
BENCHMARK(BM_TablePreviewText)->Unit(benchmark::kMillisecond);

// The lines alone, without the memo's view.
void BM_TablePrintOutLines(benchmark::State& state) {
    const TablePrintSource source = Source();
    LineMemo memo;
    for (auto _ : state) {
        memo.Clear();
        LinePrinter printer(memo.EditLines());
        BuildTablePrintOut(printer, source, nullptr);
        benchmark::DoNotOptimize(memo.Lines().size());
    }
}
BENCHMARK(BM_TablePrintOutLines)->Unit(benchmark::kMillisecond);

// The peer: joining the same lines into one string.
void BM_JoinLines(benchmark::State& state) {
    const QStringList lines = TableLines();
    for (auto _ : state) {
        QString text = lines.join(u'\n');
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["lines"] = static_cast<double>(lines.size());
}
BENCHMARK(BM_JoinLines)->Unit(benchmark::kMillisecond);

QTemporaryDir& Folder() {
    static QTemporaryDir folder;
    return folder;
}

void UsePdf(QPrinter& printer, const QString& name) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(Folder().filePath(name));
    printer.setPageSize(QPageSize(QPageSize::A4));
}

void BM_PrintTableToPdf(benchmark::State& state) {
    const QStringList lines = TableLines();
    const QFont font = PrintOutFont(10);
    int failures = 0;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        UsePdf(printer, QStringLiteral("memo.pdf"));
        PrinterPageDevice device(printer, font, Qt::black);
        PrintLinesOnPages(device, lines, PrintMargins{}, [&failures] { ++failures; });
    }
    state.counters["failures"] = failures;
}
BENCHMARK(BM_PrintTableToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

// The peer: the same text as a plain-text document in the same font, printed
// with QTextDocument::print (which lays out and paginates it itself).
void BM_QTextDocumentPrint(benchmark::State& state) {
    const QString text = TableLines().join(u'\n');
    QFont font = PrintOutFont(10);
    font.setPointSize(8);
    for (auto _ : state) {
        QTextDocument document;
        document.setDefaultFont(font);
        document.setPlainText(text);
        QPrinter printer(QPrinter::HighResolution);
        UsePdf(printer, QStringLiteral("document.pdf"));
        document.print(&printer);
    }
}
BENCHMARK(BM_QTextDocumentPrint)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
