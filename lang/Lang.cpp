#include "lang/Lang.h"

// Until the language files are loaded every text stays in the source language.
int CurrentLanguage = 0;

QString Translate(const QString& text) { return text; }

QString TranslateFormat(const QString& format, const QString& argument) {
    QString result = Translate(format);
    result.replace(QStringLiteral("%s"), argument);
    return result;
}

QString TranslateSpaced(const QString& text) {
    return QLatin1Char(' ') + Translate(text) + QLatin1Char(' ');
}

QString TranslateColon(const QString& text) { return Translate(text) + QStringLiteral(": "); }

QString TranslateExclaim(const QString& text) { return Translate(text) + QLatin1Char('!'); }

QString TranslateEllipsis(const QString& text) { return Translate(text) + QStringLiteral("..."); }

QString TranslateCStr(const QString& text) { return Translate(text); }

uint8_t LanguageCharset() { return 0; }
