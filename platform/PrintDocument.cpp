#include "platform/PrintDocument.h"

#include "platform/WholeFile.h"

#include <QByteArray>
#include <QIODevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <dlfcn.h>

namespace platform {

namespace {

// The successful statuses of the Internet Printing Protocol end here.
constexpr int LastSuccessfulIppStatus = 0x00FF;

// Qt's CUPS print engine hands the pages to CUPS when the document ends and
// drops CUPS's answer. CUPS keeps that answer as the last status of the
// thread, in the one CUPS library of the process, which the engine loaded.
bool SpoolerTookLastJob() {
    void* cups = dlopen("libcups.so.2", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
    if (!cups) // not printing through CUPS
        return true;
    using LastError = int (*)();
    const auto lastError = reinterpret_cast<LastError>(dlsym(cups, "cupsLastError"));
    const bool taken = !lastError || lastError() <= LastSuccessfulIppStatus;
    dlclose(cups);
    return taken;
}

bool SystemPrintJobCheck(const QPrinter& printer) {
    return !printer.outputFileName().isEmpty() || SpoolerTookLastJob();
}

PrintJobCheck& CurrentPrintJobCheck() {
    static PrintJobCheck check;
    return check;
}

bool JobTaken(const QPrinter& printer) {
    const PrintJobCheck& check = CurrentPrintJobCheck();
    return check ? check(printer) : SystemPrintJobCheck(printer);
}

} // namespace

PrintJobCheck SetPrintJobCheck(PrintJobCheck check) {
    PrintJobCheck previous = std::move(CurrentPrintJobCheck());
    CurrentPrintJobCheck() = std::move(check);
    return previous;
}

// The PDF writer's output device: its many small writes are gathered into
// blocks and handed to a WholeFileWriter, which checks that each block
// reached the temporary file whole.
class PrintDocument::StagedFile : public QIODevice {
public:
    explicit StagedFile(const QString& fileName) : target(fileName) {}

    bool Start() {
        buffer.clear();
        return writer.Open(target) && open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    // Puts the file in place of the target; false, with the target as it
    // was, when any byte did not reach the file.
    bool Commit() {
        const bool flushed = Flush();
        close();
        if (!flushed) {
            writer.Cancel();
            return false;
        }
        return writer.Commit();
    }
    void Cancel() {
        close();
        buffer.clear();
        writer.Cancel();
    }
    QString ErrorString() const { return writer.ErrorString(); }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        buffer.append(data, size);
        if (buffer.size() >= BlockSize && !Flush())
            return -1;
        return size;
    }

private:
    static constexpr qsizetype BlockSize = 64 * 1024;

    bool Flush() {
        // A write that fell short fails every later one too.
        const bool written = writer.Write(buffer);
        buffer.clear();
        return written;
    }

    const QString target;
    WholeFileWriter writer;
    QByteArray buffer;
};

PrintDocument::PrintDocument(QPrinter& printer) : printer(printer) {
    const QString target = printer.outputFileName();
    if (target.isEmpty())
        return;
    file = std::make_unique<StagedFile>(target);
    auto writer = std::make_unique<QPdfWriter>(file.get());
    writer->setPdfVersion(printer.pdfVersion());
    writer->setResolution(printer.resolution());
    writer->setPageLayout(printer.pageLayout());
    writer->setTitle(printer.docName());
    writer->setCreator(printer.creator());
    pdf = std::move(writer);
}

PrintDocument::~PrintDocument() {
    if (file)
        file->Cancel();
}

QPagedPaintDevice& PrintDocument::Device() {
    if (pdf)
        return *pdf;
    return printer;
}

bool PrintDocument::Begin(QPainter& painter) {
    if (!file)
        return painter.begin(&printer);
    if (!file->Start())
        return false;
    if (painter.begin(pdf.get()))
        return true;
    file->Cancel();
    return false;
}

bool PrintDocument::End(QPainter& painter, bool whole) {
    const bool ended = painter.end();
    if (!file)
        return ended && JobTaken(printer);
    if (ended && whole)
        return file->Commit() && JobTaken(printer);
    file->Cancel();
    return false;
}

QString PrintDocument::ErrorString() const {
    return file ? file->ErrorString() : QString();
}

PrinterChoice::PrinterChoice() = default;

PrinterChoice::~PrinterChoice() = default;

QPrinter& PrinterChoice::Printer() {
    // Like the main printer, in the printer's own device pixels.
    if (!printer)
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer;
}

} // namespace platform
