// Translate with a full table of 999 entries, each case beside a plain
// reference: a QHash lookup of the text lower-cased into a buffer on the stack
// (no allocation), and for a miss the same lookup followed by the append of
// the text to a file, as Translate appends it to the list of untranslated
// texts.
#include "lang/Lang.h"

#include <QFile>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>
#include <QVarLengthArray>

#include <benchmark/benchmark.h>

namespace {

QByteArray Utf16Le(const QString& text) {
    QByteArray bytes;
    for (const QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

// A language folder with two languages, the second with 999 entries whose
// keys are of mixed case and of the lengths of the program's own texts.
class FullTable {
public:
    FullTable() {
        const QStringList words = {QStringLiteral("Reading"), QStringLiteral("project"),
                                   QStringLiteral("Device"),  QStringLiteral("valves"),
                                   QStringLiteral("Save"),    QStringLiteral("record")};
        QString content = QStringLiteral("\uFEFF");
        for (int i = 0; i < MaxLoadedMessages; ++i) {
            QString text = words[i % words.size()];
            for (int w = 0; w < i % 5; ++w)
                text += QLatin1Char(' ') + words[(i + w) % words.size()];
            text += QStringLiteral(" %1").arg(i);
            texts << text;
            const QString translation = QStringLiteral("Translation %1").arg(i);
            content += text + QStringLiteral(";\t") + translation + QStringLiteral("\r\n");
            reference.insert(text.toLower(), translation);
        }
        Write(QStringLiteral("lang1.txt"), Utf16Le(content));
        Write(QStringLiteral("messages_uk.txt"), Utf16Le(QStringLiteral("\uFEFF")));
        Write(QStringLiteral("messages.ini"),
              "[Main]\nTotal=2\n[Files]\n0=messages_uk.txt\n1=lang1.txt\n");
        InitLanguages(folder.path());
        CurrentLanguage = 1;
        LoadLanguage();
    }

    QString Path(const QString& name) const { return folder.filePath(name); }

    QTemporaryDir folder;
    QStringList texts;
    QHash<QString, QString> reference;

private:
    void Write(const QString& name, const QByteArray& bytes) const {
        QFile file(Path(name));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
};

FullTable& Table() {
    static FullTable table;
    return table;
}

const QString MissingText = QStringLiteral("Text that no entry has");

// The reference lookup: ASCII lower-casing into a stack buffer, looked up in
// place.
QString ReferenceLookup(const QHash<QString, QString>& reference, const QString& text) {
    QVarLengthArray<QChar, 256> buffer(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        buffer[i] = QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c);
    }
    const auto found = reference.constFind(QString::fromRawData(buffer.constData(), buffer.size()));
    return found == reference.constEnd() ? text : *found;
}

void TranslateHit(benchmark::State& state, int index) {
    const QString text = Table().texts[index];
    for (auto _ : state)
        benchmark::DoNotOptimize(Translate(text));
    if (Translate(text) != QStringLiteral("Translation %1").arg(index))
        state.SkipWithError("not translated");
}

void ReferenceHit(benchmark::State& state, int index) {
    const QString text = Table().texts[index];
    const QHash<QString, QString>& reference = Table().reference;
    for (auto _ : state)
        benchmark::DoNotOptimize(ReferenceLookup(reference, text));
}

void TranslateMiss(benchmark::State& state) {
    Table(); // loads the language, also when this benchmark runs alone
    for (auto _ : state)
        benchmark::DoNotOptimize(Translate(MissingText));
    QFile::remove(Table().Path(QStringLiteral("lang1.txt.todo")));
}

void ReferenceMiss(benchmark::State& state) {
    const QHash<QString, QString>& reference = Table().reference;
    const QString path = Table().Path(QStringLiteral("reference.todo"));
    for (auto _ : state) {
        QString result = ReferenceLookup(reference, MissingText);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(Utf16Le(MissingText + QStringLiteral(";\t\n")));
        benchmark::DoNotOptimize(result);
    }
    QFile::remove(path);
}

// Misses write a line each, so their runs are kept short.
constexpr int MissIterations = 20000;

} // namespace

BENCHMARK_CAPTURE(TranslateHit, first_entry, 0);
BENCHMARK_CAPTURE(ReferenceHit, first_entry, 0);
BENCHMARK_CAPTURE(TranslateHit, middle_entry, 499);
BENCHMARK_CAPTURE(ReferenceHit, middle_entry, 499);
BENCHMARK_CAPTURE(TranslateHit, last_entry, 998);
BENCHMARK_CAPTURE(ReferenceHit, last_entry, 998);
BENCHMARK(TranslateMiss)->Iterations(MissIterations);
BENCHMARK(ReferenceMiss)->Iterations(MissIterations);

BENCHMARK_MAIN();
