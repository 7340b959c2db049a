/*
 * Fixture for the print command tests: SetUp and TearDown reset the record state around the shell
 * fixture, and TearDown also clears the shared printer's output file. SetPdfOutput makes a
 * QPrinter write an A4 PDF; ExpectPdfSetUp queues an accepted printer set-up that applies it,
 * while UsePdfPrinter applies it to the current printer at once. ShowRecord fills the record data
 * with a fixed record and samples and shows the records window, UseTranslation and UseTranslations
 * write and load a test language, and ExpectPreview queues a Print or Cancel click on the preview
 * window.
 */
#include "tests/print/PrintCommandFixture.h"

#include "data/Units.h"
#include "lang/Lang.h"
#include "platform/Dialogs.h"
#include "print/Print.h"
#include "records/Records.h"
#include "tests/records/RecordState.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>

void PrintCommandTest::SetUp() {
    ShellTest::SetUp();
    ResetRecordState();
}

void PrintCommandTest::TearDown() {
    // The printer outlives the test: leave it pointing nowhere useful.
    platform::CurrentPrinter().setOutputFileName(QString());
    ResetRecordState();
    ShellTest::TearDown();
}

void PrintCommandTest::SetPdfOutput(QPrinter& printer, const QString& path, bool landscape) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void PrintCommandTest::ExpectPdfSetUp(const QString& path, bool landscape) {
    // The lambda holds path and landscape by value because it runs later, when the set-up is
    // shown.
    dialogs.ExpectPrinterSetup(
        true, [path, landscape](QPrinter& printer) { SetPdfOutput(printer, path, landscape); });
}

QString PrintCommandTest::UsePdfPrinter(const QString& name, bool landscape) {
    const QString path = TempPath(name);
    SetPdfOutput(platform::CurrentPrinter(), path, landscape);
    return path;
}

void PrintCommandTest::ShowRecord(int samples) {
    // Default-locale number formatting becomes the C locale's.
    QLocale::setDefault(QLocale::c());
    StartIdle();
    DisplayPressure.unit = 0; // Pa
    DisplayFlow.unit = 5;     // l/h
    RecordData.CurrentRecord.description = QStringLiteral("Boiler room");
    RecordData.CurrentRecord.valveManufacturer = QStringLiteral("Aquaflow");
    RecordData.CurrentRecord.valveType = QStringLiteral("AQ 15");
    RecordData.CurrentRecord.presetting = QStringLiteral("2.50");
    // Sample i gets time 10:MM:00 with MM = i % 60, zero-padded (i = 61 gives 10:01:00), and
    // values 1000 + i and 500 + i with six decimals (i = 3 gives 1003.000000 and 503.000000).
    for (int i = 0; i < samples; ++i)
        RecordData.SampleTable[i] = {0, QStringLiteral("01.02.2026"),
                                     QStringLiteral("10:%1:00").arg(i % 60, 2, 10, QChar(u'0')),
                                     QString::number(1000 + i) + QStringLiteral(".000000"),
                                     QString::number(500 + i) + QStringLiteral(".000000")};
    RecordData.SampleCount = samples;
    RecordData.SelectedRecord = 0;
    RecordsF->resize(800, 600);
    RecordsF->ShowRecord();
    RecordsF->show();
}

void PrintCommandTest::UseTranslation(const QStringList& texts) {
    QList<QPair<QString, QString>> translations;
    for (const QString& text : texts)
        translations.append({text, QStringLiteral("T-") + text});
    UseTranslations(translations);
}

void PrintCommandTest::UseTranslations(const QList<QPair<QString, QString>>& translations) {
    const QString folder = files.path() + QStringLiteral("/language/");
    // ASSERT_TRUE leaves this method early on failure, so no language is loaded from a folder that
    // was not written.
    ASSERT_TRUE(WriteTestLanguage(folder, QStringLiteral("Testish"), 238, translations));
    InitLanguages(folder);
    CurrentLanguage = 1;
    ASSERT_TRUE(LoadLanguage());
}

void PrintCommandTest::ExpectPreview(bool print) {
    // The preview answers with Print when print is true, otherwise with Cancel.
    dialogs.ExpectShowModal(QStringLiteral("TiskF"),
                            [print](QDialog&) { (print ? TiskF->Print : TiskF->Cancel)->click(); });
}
