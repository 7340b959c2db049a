#pragma once
// One print document on the printer chosen in a printer set-up: every print
// command paints its pages through it.
//
// A printer queue gets the pages straight. A printer that prints to a file
// gets them through a PDF writer with the printer's page set-up, into a
// temporary file beside that file (platform::WholeFileWriter); only when the
// document ended and every byte reached the disk does it replace the file.
// Otherwise the earlier file stays as it was and nothing is left beside it:
// the print engine alone would truncate the file first and say nothing of a
// write that failed.
#include <QString>

#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPainter;
class QPrinter;

namespace platform {

class PrintDocument {
public:
    // The printer's page set-up (page, orientation, margins, resolution) is
    // taken as it is now.
    explicit PrintDocument(QPrinter& printer);
    // A document begun and not ended is dropped.
    ~PrintDocument();
    PrintDocument(const PrintDocument&) = delete;
    PrintDocument& operator=(const PrintDocument&) = delete;

    // What to paint on; its size and resolution are those of the printer.
    QPagedPaintDevice& Device();
    // The printer, with the choices of its set-up.
    const QPrinter& Printer() const { return printer; }
    // Begins the document with `painter` on Device(). False when it cannot
    // begin: the printer refuses, or the file cannot be written (its folder
    // is missing or not writable, or the file may not be written).
    bool Begin(QPainter& painter);
    // Ends the document. With `whole` false (the pages are incomplete), a
    // printer queue still gets the pages painted, and a file is dropped.
    // True when the pages reached the printer or the file replaced the old
    // one, and the print job check (below) says the printer took them.
    bool End(QPainter& painter, bool whole = true);
    // Why the file printed to could not be written (the system's reason, or
    // what is there in place of a regular file); empty for a printer queue
    // and while nothing failed.
    QString ErrorString() const;

private:
    class StagedFile;

    QPrinter& printer;
    std::unique_ptr<StagedFile> file;       // only when printing to a file
    std::unique_ptr<QPagedPaintDevice> pdf; // the PDF writer onto `file`
};

// Says whether `printer` took the document that was just ended on it. The
// print system's own check asks the print spooler (CUPS) for its answer to the
// job a printer queue was handed: a queue that refuses jobs, or that is gone,
// did not take it. A file that was written counts as taken.
using PrintJobCheck = std::function<bool(const QPrinter& printer)>;
// Installs `check` (empty: the print system's own); returns the previous one.
PrintJobCheck SetPrintJobCheck(PrintJobCheck check);

// The printer a printer set-up keeps chosen from one print to the next, for a
// window with a set-up of its own. It is made on first use: making a printer
// asks the print system for its printers.
class PrinterChoice {
public:
    PrinterChoice();
    ~PrinterChoice();
    PrinterChoice(const PrinterChoice&) = delete;
    PrinterChoice& operator=(const PrinterChoice&) = delete;

    QPrinter& Printer();

private:
    std::unique_ptr<QPrinter> printer;
};

} // namespace platform
