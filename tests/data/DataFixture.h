#pragma once
// Resets the data folder's program-wide instances around each test: the
// project image, the configuration block copy (and so the text group), the
// display units and the default locale, which is set to one whose decimal
// separator is ".". Gives each test a fresh folder for its files.
#include "data/MemoryMap.h"
#include "data/ProjectImage.h"
#include "data/ProjectNames.h"
#include "data/Units.h"

#include <QByteArray>
#include <QFile>
#include <QLocale>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

class DataFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        QLocale::setDefault(QLocale::c());
    }
    void TearDown() override {
        Reset();
        QLocale::setDefault(previousLocale);
    }

    static void UseLocale(QLocale::Language language, QLocale::Territory territory) {
        QLocale::setDefault(QLocale(language, territory));
    }

    QString Path(const QString& name) const { return dir.filePath(name); }

    // Writes `text` as UTF-16LE, after a byte-order mark when `bom`; returns
    // the path.
    QString WriteUtf16(const QString& name, const QString& text, bool bom = true) const {
        QByteArray bytes;
        if (bom)
            bytes.append("\xFF\xFE", 2);
        for (const QChar c : text) {
            bytes.append(char(c.unicode() & 0xFF));
            bytes.append(char(c.unicode() >> 8));
        }
        const QString path = Path(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    static QByteArray ReadBytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // UTF-16LE bytes of `text`.
    static QByteArray Utf16Bytes(const QString& text) {
        return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    }

    QTemporaryDir dir;

private:
    static void Reset() {
        std::memset(&CurrentProject, 0, sizeof CurrentProject);
        std::memset(&ConfigBlock, 0, sizeof ConfigBlock);
        ResetProjectNames();
        DisplayPressure = {0.0, 0};
        DisplayFlow = {0.0, 0};
    }

    QLocale previousLocale;
};
