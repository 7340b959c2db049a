#include "tests/print/PrintCommandFixture.h"

#include "lang/Lang.h"
#include "platform/Dialogs.h"
#include "print/Print.h"

#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>

void PrintCommandTest::SetUp() {
    ShellTest::SetUp();
}

void PrintCommandTest::TearDown() {
    // The printer outlives the test: leave it pointing nowhere useful.
    platform::CurrentPrinter().setOutputFileName(QString());
    ShellTest::TearDown();
}

QString PrintCommandTest::UsePdfPrinter(const QString& name, bool landscape) {
    QPrinter& printer = platform::CurrentPrinter();
    const QString path = TempPath(name);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    return path;
}

void PrintCommandTest::UseTranslation(const QStringList& texts) {
    const QString folder = files.path() + QStringLiteral("/language/");
    QDir().mkpath(folder);
    QFile::copy(SourcePath(QStringLiteral("language/messages_uk.txt")),
                folder + QStringLiteral("messages_uk.txt"));
    QFile ini(folder + QStringLiteral("messages.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Main]\nTotal=2\n[Names]\n0=English\n1=Testish\n[Charsets]\n0=0\n1=238\n"
              "[Files]\n0=messages_uk.txt\n1=testish.txt\n");
    ini.close();
    QString entries = QChar(0xFEFF);
    for (const QString& text : texts)
        entries += text + QStringLiteral(";\tT-") + text + QStringLiteral("\r\n");
    QFile file(folder + QStringLiteral("testish.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(entries.utf16()), entries.size() * 2);
    file.close();
    InitLanguages(folder);
    CurrentLanguage = 1;
    ASSERT_TRUE(LoadLanguage());
}

void PrintCommandTest::ExpectPreview(bool print) {
    dialogs.ExpectShowModal(QStringLiteral("TiskF"),
                            [print](QDialog&) { (print ? TiskF->Print : TiskF->Cancel)->click(); });
}
