#include "records/TablePrint.h"

#include "data/ValueText.h"
#include "lang/Lang.h"
#include "platform/ShownText.h"

#include <algorithm>

namespace {

TablePrinter* tablePrinter = nullptr;

// A page holds 60 data rows on the first page and 61 on every later one.
constexpr int RowsPerPageBreak = 61;
constexpr int Columns = 4;

// The width of the table's lines: five fields of 18 characters.
constexpr qsizetype TableWidth = 90;
// The label column: 20 characters, then " : ".
constexpr qsizetype LabelWidth = 20 + 3;
// The least of a description that a long label leaves on its line.
constexpr qsizetype LeastDescription = 18;

QString TableRule() {
    return QString(TableWidth, u'-');
}

// The description after `label`, cut with "…" where the line would run past
// the table's width (and off the paper).
QString FittedDescription(const QString& label, const QString& description) {
    const qsizetype room =
        std::max(TableWidth - std::max(label.size() + 3, LabelWidth), LeastDescription);
    if (description.size() <= room)
        return description;
    return platform::ShownText(description, room - 1) + QChar(0x2026);
}

// Heading lines 2 to 10 of a page.
void AddHeading(TablePrinter& printer, const TablePrintSource& source, int page) {
    printer.PrintField(Translate(QStringLiteral("Records")));
    for (int i = 0; i < 3; ++i)
        printer.PrintField(QStringLiteral(" "));
    printer.PrintField(Translate(QStringLiteral("Page")) + u' ' + IntText(page));
    printer.PrintNewLine();

    printer.PrintAddLine(TableRule());

    const QString descriptionLabel = Translate(QStringLiteral("Description"));
    printer.PrintLabel(descriptionLabel);
    printer.PrintField(FittedDescription(descriptionLabel, source.description));
    printer.PrintNewLine();
    printer.PrintLabel(Translate(QStringLiteral("Valve")));
    printer.PrintField(source.valveManufacturer);
    printer.PrintNewLine();
    printer.PrintLabel(Translate(QStringLiteral("Type")));
    printer.PrintField(source.valveType);
    printer.PrintNewLine();
    printer.PrintLabel(Translate(QStringLiteral("Presetting")));
    printer.PrintField(source.presetting);
    printer.PrintNewLine();

    printer.PrintAddLine(TableRule());
    for (int column = 0; column < Columns; ++column)
        printer.PrintRightField(source.headings.value(column));
    printer.PrintRightField(QString());
    printer.PrintNewLine();
    printer.PrintAddLine(TableRule());
}

} // namespace

TablePrinter* RecordsTablePrinter() {
    return tablePrinter;
}

TablePrinter* SetRecordsTablePrinter(TablePrinter* printer) {
    TablePrinter* previous = tablePrinter;
    tablePrinter = printer;
    return previous;
}

void BuildTablePrintOut(TablePrinter& printer, const TablePrintSource& source,
                        const std::function<void(int page)>& pageFilled) {
    int page = 1;
    printer.PrintAddLine(QStringLiteral(" "));
    AddHeading(printer, source, page);
    for (int row = 1; row <= source.rows; ++row) {
        if (row % RowsPerPageBreak == 0) {
            if (pageFilled)
                pageFilled(page);
            ++page;
            printer.PrintPageBreak();
            AddHeading(printer, source, page);
        }
        for (int column = 0; column < Columns; ++column)
            printer.PrintRightField(source.cell ? source.cell(row, column) : QString());
        printer.PrintRightField(QString());
        printer.PrintNewLine();
    }
}

QString TablePrintStatus(int page) {
    return Translate(QStringLiteral("Print Preview")) + QStringLiteral(", ") +
           Translate(QStringLiteral("Page")) + u' ' + QString::number(page);
}
