#pragma once
// Translation of the program's English source texts into the current language.
#include <QString>

#include <cstdint>

// Index of the active language; 0 is the source language (English).
extern int CurrentLanguage;

QString Translate(const QString& text);
QString TranslateFormat(const QString& format, const QString& argument);
QString TranslateSpaced(const QString& text);   // " " + Translate(text) + " "
QString TranslateColon(const QString& text);    // Translate(text) + ": "
QString TranslateExclaim(const QString& text);  // Translate(text) + "!"
QString TranslateEllipsis(const QString& text); // Translate(text) + "..."
// Translate(text), for message box captions and texts.
QString TranslateCStr(const QString& text);
uint8_t LanguageCharset();
