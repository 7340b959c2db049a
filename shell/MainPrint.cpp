// The Print menu's print-out of the project, and the print line operations
// that both print-outs build their lines with.
#include "shell/Main.h"

#include "platform/Dialogs.h"
#include "print/Print.h"
#include "print/PrintLines.h"
#include "print/ProjectPrint.h"

namespace {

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

QString TMainF::PadLeft(const QString& text) {
    return ::PadLeft(text);
}

void TMainF::CmProjektPrint() {
    if (!platform::CurrentDialogs().PrinterSetup(this, platform::CurrentPrinter()))
        return;

    LineMemo& memo = *TiskF->R_Out;
    memo.setReadOnly(false);
    memo.Clear();
    PrintOut out = PreviewLines(PrintLine);
    BuildProjectPrintOut(out);
    memo.setReadOnly(true);

    if (platform::CurrentDialogs().ShowModal(*TiskF) == QDialog::Accepted)
        PrintMemo({MarginTop, MarginBottom, MarginLeft});
}
