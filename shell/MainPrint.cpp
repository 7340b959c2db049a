// The Print menu's print-out of the project, and the print line operations
// that it and the records window's table print build their lines with.
#include "shell/Main.h"

#include "platform/Dialogs.h"
#include "print/Print.h"
#include "print/PrintLines.h"
#include "print/ProjectPrint.h"
#include "records/TablePrint.h"

namespace {

// Builds a PrintOut over the given line buffer and the preview's lines; each print operation makes
// a fresh one over PrintLine, so a partly built line carries over from one call to the next in
// PrintLine.
PrintOut PreviewLines(QString& line) {
    return PrintOut(line, TiskF->R_Out->EditLines());
}

} // namespace

void TMainF::PrintAddLine(const QString& text) {
    PreviewLines(PrintLine).AddLine(text);
}

void TMainF::PrintNewLine() {
    PreviewLines(PrintLine).NewLine();
}

void TMainF::PrintLabel(const QString& text) {
    PreviewLines(PrintLine).Label(text);
}

void TMainF::PrintField(const QString& text) {
    PreviewLines(PrintLine).Field(text);
}

void TMainF::PrintRightField(const QString& text) {
    PreviewLines(PrintLine).RightField(text);
}

void TMainF::PrintPageBreak() {
    PreviewLines(PrintLine).PageBreak();
}

// The leading :: calls the free PadLeft, not this member, which would otherwise call itself.
QString TMainF::PadLeft(const QString& text) {
    return ::PadLeft(text);
}

void TMainF::CmProjektPrint() {
    if (!platform::CurrentDialogs().PrinterSetup(this, platform::CurrentPrinter()))
        return;

    // The preview is writable only while it is cleared and filled, and is read-only again before
    // it is shown.
    LineMemo& memo = *TiskF->R_Out;
    memo.setReadOnly(false);
    memo.Clear();
    PrintOut out = PreviewLines(PrintLine);
    BuildProjectPrintOut(out);
    memo.setReadOnly(true);

    // Printing happens only when the preview is accepted; the printer setup above already ended
    // the command if it was cancelled.
    if (platform::CurrentDialogs().ShowModal(*TiskF) == QDialog::Accepted)
        PrintMemo({MarginTop, MarginBottom, MarginLeft});
}

namespace {

// The records window's table print, on the main window's print line
// operations and the print preview.
class MainTablePrinter : public TablePrinter {
public:
    void PrintAddLine(const QString& text) override { MainF->PrintAddLine(text); }
    void PrintNewLine() override { MainF->PrintNewLine(); }
    void PrintLabel(const QString& text) override { MainF->PrintLabel(text); }
    void PrintField(const QString& text) override { MainF->PrintField(text); }
    void PrintRightField(const QString& text) override { MainF->PrintRightField(text); }
    void PrintPageBreak() override { MainF->PrintPageBreak(); }

    // The preview is hidden while the table fills it; EndPrintOut moves the caret to the start and
    // shows it again.
    void BeginPrintOut() override {
        LineMemo& memo = *TiskF->R_Out;
        memo.hide();
        memo.setReadOnly(false);
        memo.Clear();
    }
    void EndPrintOut() override {
        LineMemo& memo = *TiskF->R_Out;
        memo.MoveCaretToStart();
        memo.show();
        memo.setReadOnly(true);
    }
    void PreviewAndPrint() override {
        if (platform::CurrentDialogs().ShowModal(*TiskF) == QDialog::Accepted)
            PrintMemo({MainF->MarginTop, MainF->MarginBottom, MainF->MarginLeft});
    }
};

} // namespace

// The printer is static, so the records window keeps a live object. CreateProgramWindows calls
// this after every window exists, because the operations use MainF and TiskF.
void ConnectRecordsPrinting() {
    static MainTablePrinter printer;
    SetRecordsTablePrinter(&printer);
}
