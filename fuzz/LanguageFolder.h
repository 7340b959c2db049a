#pragma once
// A language folder for the language fuzz targets: messages.ini listing the
// source language and one translation "fuzz.txt", beside a master list.
#include "fuzz/FuzzSupport.h"
#include "lang/Lang.h"

#include <QDir>

namespace fuzz {

// UTF-16LE bytes of `text`, with the byte-order mark first.
inline QByteArray Utf16File(const QString& text) {
    QByteArray bytes("\xFF\xFE", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}

// Makes the folder (once) and lists its languages; returns its path.
inline QString LanguageFolder() {
    static const QString folder = [] {
        QDir(ScratchFolder()).mkpath(QStringLiteral("language"));
        WriteScratchFile(QStringLiteral("language/messages.ini"),
                         QByteArray("[Main]\nTotal=2\n[Names]\n0=English\n1=Fuzz\n"
                                    "[Files]\n0=messages_uk.txt\n1=fuzz.txt\n"));
        return ScratchFolder() + QStringLiteral("language/");
    }();
    InitLanguages(folder);
    return folder;
}

// Texts looked up after a load: keys of the file, a text with "%s" and
// "%%", and texts the file cannot hold.
inline void TranslateSome() {
    for (int i = 0; i < MessageCount && i < 64; ++i) {
        Translate(MessageKeys[i]);
        TranslateFormat(MessageKeys[i], QStringLiteral("arg"));
    }
    const QString format = QStringLiteral("Saved %s (100%%)");
    TranslateFormat(format, QStringLiteral("a\0b"));
    Translate(QString());
    Translate(QString(300, QChar(0x0130)));
}

} // namespace fuzz
