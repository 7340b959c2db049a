#pragma once
// The program-wide state the print-outs read, reset around each test: the
// project, the valve database, the display units, the source language and a
// locale whose decimal separator is ".". Helpers fill a project and a small
// valve database.
#include "data/DeviceText.h"
#include "data/ProjectImage.h"
#include "data/Units.h"
#include "data/ValveDatabase.h"
#include "lang/Lang.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// Lines as one text, one line per line, so that a failure shows them.
inline std::string Joined(const QStringList& lines) {
    return ('\n' + lines.join(QLatin1Char('\n')) + '\n').toStdString();
}

// The pages of a print-out, split at the page-break lines.
inline QList<QStringList> Pages(const QStringList& lines) {
    QList<QStringList> pages{{}};
    for (const QString& line : lines) {
        if (line == QStringLiteral("\f"))
            pages.append(QStringList());
        else
            pages.last().append(line);
    }
    return pages;
}

inline void ResetPrintState() {
    CurrentProject = ProjectImage{};
    std::memset(&Manufacturers, 0, sizeof Manufacturers);
    std::memset(ManufacturerNames, 0, sizeof ManufacturerNames);
    std::memset(Valves, 0, sizeof Valves);
    CurrentValveIndex = 0;
    DisplayPressure = PressureValue{0.0, 0};
    DisplayFlow = FlowValue{0.0, 0};
    ResetLanguages();
}

// Two manufacturers: "Acme" with valve types 0 and 1, and a name padded with
// blanks and a control character, " Fluxo\x01", with type 2 (a name of 16
// characters).
inline void FillValveDatabase() {
    Manufacturers.manufacturerCount = 2;
    Manufacturers.valveCounts[0] = 2;
    Manufacturers.valveCounts[1] = 1;
    ToDeviceText(QStringLiteral("Acme"), ManufacturerNames[0], 16);
    ToDeviceText(QStringLiteral(" Fluxo\x01"), ManufacturerNames[1], 16);
    const char* const names[] = {"RV 15", "RV 20 ", "Sixteen chars 16"};
    for (int v = 0; v < 3; ++v) {
        ToDeviceText(QString::fromLatin1(names[v]), Valves[v].name, 16);
        Valves[v].valveKind = 0;
        Valves[v].presettingMin = 1.0f;
        Valves[v].presettingMax = 8.0f;
    }
}

// A project "Boiler room" of `n` branches "Branch <i+1>" with valve i % 3,
// flows in l/h and pressures in Pa that tell the branches apart.
inline void FillProject(int n) {
    ProjectHeader& h = CurrentProject.header;
    ToDeviceText(QStringLiteral("Boiler room"), h.name, 16);
    ToDeviceText(QStringLiteral("1.2.2026 09:05"), h.lastChange, 16);
    h.branchCount = static_cast<int16_t>(n);
    for (int i = 0; i < n && i < MaxBranches; ++i) {
        BranchRecord& b = CurrentProject.branches[i];
        ToDeviceText(QStringLiteral("Branch %1").arg(i + 1), b.name, 16);
        b.valveIndex = static_cast<uint16_t>(i % 3);
        b.requestedFlow = 1000.0 + i;
        b.initialFlow = 900.0 + i;
        b.finalFlow = 1100.0 + i;
        b.initialPresetting = 2.5;
        b.finalPresetting = 3.25;
        b.initialPressure = 10000.0 + i;
        b.finalPressure = 12000.0 + i;
    }
}

class PrintStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousLocale = QLocale();
        QLocale::setDefault(QLocale::c());
        ResetPrintState();
        FillValveDatabase();
    }
    void TearDown() override {
        ResetPrintState();
        QLocale::setDefault(previousLocale);
    }

private:
    QLocale previousLocale;
};
