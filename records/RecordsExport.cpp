// The records window's exports of the sample table (CSV, HTML, XLS).
#include "lang/Lang.h"
#include "records/Records.h"
#include "records/TableExport.h"

#include <QFileInfo>

namespace {

// The grid as the writers read it: every row the window's grid holds, the
// headings as row 0 (the view shows them as its header instead).
class WholeGrid : public TableCells {
public:
    explicit WholeGrid(const RecordGrid& grid) : grid(grid) {}
    int Rows() const override { return grid.RowCount(); }
    int Columns() const override { return grid.ColCount(); }
    const QString& Text(int row, int column) const override { return grid.Cell(column, row); }

private:
    const RecordGrid& grid;
};

// One export: the save dialog, a question when the writer's extension rule
// leads to another file that exists, the writer, and a message box with the
// file's name when it fails. The dialog completes a name typed without an
// extension itself, before its own overwrite question.
void RunExport(TRecordsF* window, platform::FileDialogOptions& dialog, ExportKind kind,
               const char* suffix, const QString& caption) {
    platform::Dialogs& dialogs = platform::CurrentDialogs();
    dialog.defaultSuffix = QString::fromLatin1(suffix);
    const QString chosen = dialogs.SaveFileName(window, dialog);
    if (chosen.isEmpty())
        return;

    const QString name = ExportFileName(kind, chosen);
    if (name != chosen && QFileInfo::exists(name) &&
        dialogs.MessageBox(window, caption,
                           TranslateFormat(QStringLiteral("The file %s already exists. "
                                                          "Do you want to replace it?"),
                                           name),
                           platform::MessageButtons::YesNo) != platform::DialogAnswer::Yes)
        return;

    const WholeGrid grid(window->Grid());
    QString detail;
    int cutTexts = 0;
    bool written = false;
    switch (kind) {
    case ExportKind::Csv:
        written = ExportGridCsv(grid, name, &detail);
        break;
    case ExportKind::Html:
        written = ExportGridHtml(grid, name, &detail);
        break;
    case ExportKind::Xls:
        written = ExportGridXls(grid, name, &detail, &cutTexts);
        break;
    }
    if (written && cutTexts > 0) {
        // The file holds less than the table: the user should not find out
        // only by reading it.
        dialogs.MessageBox(
            window, TranslateCStr(QStringLiteral("Warning")),
            TranslateFormat(QStringLiteral("Texts longer than a workbook cell holds were cut "
                                           "to its 32767 characters. Cells cut: %s"),
                            QString::number(cutTexts)) +
                QLatin1Char('\n') + name,
            platform::MessageButtons::Ok);
    }
    if (written)
        return;
    QString text =
        TranslateCStr(QStringLiteral("The table could not be exported")) + QLatin1Char('\n') + name;
    if (!detail.isEmpty())
        text += QLatin1Char('\n') + detail;
    dialogs.MessageBox(window, TranslateCStr(QStringLiteral("Error")), text,
                       platform::MessageButtons::Ok);
}

} // namespace

void TRecordsF::mExportXlsClick() {
    RunExport(this, SaveXls, ExportKind::Xls, "xls",
              TranslateCStr(QStringLiteral("Export to XLS")));
}

void TRecordsF::mExportHtmClick() {
    RunExport(this, SaveHtml, ExportKind::Html, "htm",
              TranslateCStr(QStringLiteral("Export to HTM")));
}

void TRecordsF::mExportCsvClick() {
    RunExport(this, SaveCsv, ExportKind::Csv, "csv",
              TranslateCStr(QStringLiteral("Export to CSV")));
}
