#pragma once
// The print commands with the program's windows started: the printer of the
// set-up dialog writes a PDF file in the test's folder, and a helper loads a
// language that translates the print texts.
#include "tests/shell/ShellFixture.h"

#include <QString>

class PrintCommandTest : public ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The printer that the set-up dialog leaves chosen: A4 PDF output to
    // `name` in the test's folder, in `orientation`.
    QString UsePdfPrinter(const QString& name, bool landscape = false);
    // Loads language 1, which translates each of `texts` as "T-" and the
    // text.
    void UseTranslation(const QStringList& texts);
    // Expects the preview and presses its Print (or Cancel) button there.
    void ExpectPreview(bool print);
};
