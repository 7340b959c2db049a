#pragma once
// A temporary language folder for each test, with helpers to write its
// files, and the language state reset before and after the test.
#include "lang/Lang.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Texts in test messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// The UTF-16 little-endian bytes of `text`, after a byte-order mark when
// `withMark` is set.
inline QByteArray Utf16Le(const QString& text, bool withMark = true) {
    QByteArray bytes;
    if (withMark)
        bytes.append("\xFF\xFE", 2);
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

class LanguageFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ResetLanguages();
        ASSERT_TRUE(folder.isValid());
    }
    void TearDown() override { ResetLanguages(); }

    QString Path(const QString& name) const { return folder.filePath(name); }

    void WriteBytes(const QString& name, const QByteArray& bytes) const {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    void WriteText(const QString& name, const QString& text, bool withMark = true) const {
        WriteBytes(name, Utf16Le(text, withMark));
    }
    QByteArray ReadBytes(const QString& name) const {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool Exists(const QString& name) const { return QFile::exists(Path(name)); }

    // Two languages: 0 the source language with the master list as its file,
    // 1 a language with its own file "lang1.txt" and character set 238.
    void UseTwoLanguages() const {
        WriteBytes(QStringLiteral("messages.ini"),
                   "[Main]\nTotal=2\n[Names]\n0=English\n1=Testish\n[Charsets]\n0=0\n1=238\n"
                   "[Files]\n0=messages_uk.txt\n1=lang1.txt\n[Shorts]\n0=UK\n1=TS\n");
    }
    // The master list with `texts`, each line "text;\t\r\n".
    void WriteMasterList(const QStringList& texts) const {
        QString content;
        for (const QString& text : texts)
            content += text + QStringLiteral(";\t\r\n");
        WriteText(QStringLiteral("messages_uk.txt"), content);
    }
    // Reads the list and loads `language`.
    bool Load(int language) const {
        InitLanguages(folder.path());
        CurrentLanguage = language;
        return LoadLanguage();
    }

    QTemporaryDir folder;
};
