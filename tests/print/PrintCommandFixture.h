#pragma once
// The print commands with the program's windows started: the printer of the
// set-up dialog writes a PDF file in the test's folder, and a helper loads a
// language that translates the print texts.
#include "tests/shell/ShellFixture.h"

#include <QString>

class QPrinter;

class PrintCommandTest : public ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // What the user chooses in a printer set-up: A4 PDF output to `path`.
    static void SetPdfOutput(QPrinter& printer, const QString& path, bool landscape = false);
    // Expects a printer set-up in which the user chooses A4 PDF output to
    // `path` and confirms.
    void ExpectPdfSetUp(const QString& path, bool landscape = false);
    // The printer that the main window's set-up dialog leaves chosen: A4 PDF
    // output to `name` in the test's folder. Returns its path.
    QString UsePdfPrinter(const QString& name, bool landscape = false);
    // The main window idle and the records window showing a record of
    // `samples` samples, in Pa and l/h.
    void ShowRecord(int samples);
    // Loads language 1, which translates each of `texts` as "T-" and the
    // text.
    void UseTranslation(const QStringList& texts);
    // Loads language 1 with the translations given, text first.
    void UseTranslations(const QList<QPair<QString, QString>>& translations);
    // Expects the preview and presses its Print (or Cancel) button there.
    void ExpectPreview(bool print);
};
