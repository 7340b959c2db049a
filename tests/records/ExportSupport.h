#pragma once
// Helpers of the export tests: a small table of texts standing in for the
// records window's grid, and the independent readers run as Python.
#include "records/TableExport.h"

#include <QDir>
#include <QJsonDocument>
#include <QProcess>
#include <QStringList>

#include <vector>

// A grid of texts, every row as long as the first.
class TextGrid : public TableCells {
public:
    explicit TextGrid(std::vector<QStringList> rows = {}) : rows(std::move(rows)) {}
    int Rows() const override { return static_cast<int>(rows.size()); }
    int Columns() const override {
        return rows.empty() ? 0 : static_cast<int>(rows.front().size());
    }
    const QString& Text(int row, int column) const override {
        return rows[std::size_t(row)][column];
    }
    std::vector<QStringList> rows;
};

// A table that lists a folder, hidden files included, while the workbook is
// being written: when its last row is read.
class FolderWatchingGrid : public TextGrid {
public:
    FolderWatchingGrid(TextGrid grid, QString folder)
        : TextGrid(std::move(grid)), folder(std::move(folder)) {}
    const QString& Text(int row, int column) const override {
        if (row == Rows() - 1)
            seen = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        return TextGrid::Text(row, column);
    }
    QString folder;
    mutable QStringList seen;
};

// The records table as shown: a header and `samples` rows of date, time,
// pressure (with a comma, a point or "-----") and flow (sometimes empty).
inline TextGrid SampleGrid(int samples) {
    std::vector<QStringList> rows;
    rows.reserve(std::size_t(samples) + 1);
    rows.push_back({QStringLiteral("Date"), QStringLiteral("Time"),
                    QStringLiteral("Pressure [kPa]"), QStringLiteral("Flow [l/h]")});
    for (int i = 0; i < samples; ++i) {
        const int s = i % 86400;
        const QString date =
            QStringLiteral("%1.04.2017").arg(1 + i / 86400 % 28, 2, 10, QLatin1Char('0'));
        const QString time = QStringLiteral("%1:%2:%3")
                                 .arg(s / 3600, 2, 10, QLatin1Char('0'))
                                 .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
                                 .arg(s % 60, 2, 10, QLatin1Char('0'));
        QString pressure = i % 97 == 5 ? QStringLiteral("-----")
                                       : QStringLiteral("%1,%2").arg(i % 500).arg(i % 10);
        if (i % 3 == 1)
            pressure.replace(QLatin1Char(','), QLatin1Char('.'));
        const QString flow = i % 50 == 7 ? QString() : QString::number(i % 2000);
        rows.push_back({date, time, pressure, flow});
    }
    return TextGrid(std::move(rows));
}

// Runs /usr/bin/python3 with `script` and `arguments`; the JSON it prints,
// or an empty document with `failure` set.
inline QJsonDocument RunPython(const QString& script, const QStringList& arguments,
                               QString& failure) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 QStringList{QStringLiteral("-c"), script} + arguments);
    if (!python.waitForFinished(300000) || python.exitCode() != 0) {
        failure = QString::fromUtf8(python.readAllStandardError());
        if (failure.isEmpty())
            failure = python.errorString();
        return {};
    }
    QJsonParseError parseError;
    QJsonDocument json = QJsonDocument::fromJson(python.readAllStandardOutput(), &parseError);
    if (json.isNull())
        failure = parseError.errorString();
    return json;
}

// True when /usr/bin/python3 can import `module`.
inline bool PythonHas(const QString& module) {
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QStringLiteral("import ") + module});
    return python.waitForFinished(60000) && python.exitStatus() == QProcess::NormalExit &&
           python.exitCode() == 0;
}
