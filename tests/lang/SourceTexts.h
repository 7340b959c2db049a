#pragma once
// Finds the English source texts that C++ code passes to the translation
// functions as string literals.
#include <QString>
#include <QStringList>

#include <vector>

struct SourceText {
    QString text;
    int line = 0; // 1-based line of the literal
};

// The texts of every call Translate(...), TranslateFormat(...),
// TranslateSpaced(...) and the other variants in `code`: each string literal
// in the call's first argument, with adjacent literals joined. Literals may be
// plain ("..."), prefixed (u"...", u8"...", L"...", U"...", R"(...)"), carry a
// suffix (u"..."_s) or stand inside a wrapper (QStringLiteral("..."),
// QString("..."), QLatin1String("...")). Comments and character literals are
// skipped, and escape sequences are decoded.
std::vector<SourceText> TranslatedTexts(const QString& code);

// The program's own source files below `root`: every .h and .cpp file outside
// the test, benchmark and build folders.
QStringList ProgramSourceFiles(const QString& root);
