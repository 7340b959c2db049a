// Redrawing the editor for a 60-branch project: the main window's RebuildTree
// followed by ShowBranchPage, beside a plain QTreeWidget filled with the same
// node texts in the same shape (a root, the project-name line, 60 branch
// nodes of 9 value lines each) without any of the program's logic.
//
// Every branch names a valve with a presetting, so that each has all nine
// value lines. Both trees sit in shown windows under the offscreen platform,
// and each round lets the event loop run once so that the views' own layout
// work after the change is counted too.
#include "data/DeviceText.h"
#include "data/ProjectImage.h"
#include "data/Units.h"
#include "data/ValveDatabase.h"
#include "shell/Main.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// Five manufacturers of four valve types each, every type with a presetting
// range.
void FillValveDatabase() {
    Manufacturers.manufacturerCount = 5;
    for (int m = 0; m < 5; ++m) {
        Manufacturers.valveCounts[m] = 4;
        ToDeviceText(QStringLiteral("Maker %1").arg(m + 1), ManufacturerNames[m], 16);
    }
    for (int v = 0; v < 20; ++v) {
        ValveRecord& valve = Valves[v];
        std::memset(&valve, 0, sizeof valve);
        ToDeviceText(QStringLiteral("Type DN%1").arg(15 + v), valve.name, 16);
        valve.valveKind = 0;
        valve.presettingMin = 1.0f;
        valve.presettingMax = 8.0f;
    }
}

void FillProject() {
    ProjectHeader& h = CurrentProject.header;
    ToDeviceText(QStringLiteral("Boiler room"), h.name, 16);
    h.lastChange[0] = 0; // the project-name line only: 602 nodes
    h.branchCount = MaxBranches;
    for (int i = 0; i < MaxBranches; ++i) {
        BranchRecord& b = CurrentProject.branches[i];
        ToDeviceText(QStringLiteral("Radiator %1").arg(i + 1), b.name, 16);
        b.valveIndex = static_cast<uint16_t>(i % 20);
        b.requestedFlow = 250.0 + i;
        b.initialFlow = 240.125;
        b.finalFlow = i % 2 ? NoValue : 251.75;
        b.initialPressure = 12345.5 + i;
        b.finalPressure = -1500.0;
        b.initialPresetting = 2.5;
        b.finalPresetting = PresettingNone;
    }
}

// The main window, made once; its start-up timer is held so that it never
// runs the start-up sequence.
TMainF* window = nullptr;

TMainF& Window() {
    if (!window) {
        window = new TMainF;
        window->timerAfterStart->stop();
        DisplayPressure.unit = 2; // kPa
        DisplayFlow.unit = 1;     // m3/min
        FillValveDatabase();
        window->FillManufacturers();
        FillProject();
        window->show();
        QApplication::processEvents();
    }
    return *window;
}

QStringList TreeTexts(QTreeWidget* tree) {
    QStringList texts;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        texts << (*it)->text(0);
    return texts;
}

void BM_RebuildTreeAndShowBranchPage(benchmark::State& state) {
    TMainF& main = Window();
    for (auto _ : state) {
        main.RebuildTree();
        main.ShowBranchPage(MaxBranches - 1);
        QApplication::processEvents();
    }
    state.counters["nodes"] = static_cast<double>(TreeTexts(main.PrjTree).size());
}
BENCHMARK(BM_RebuildTreeAndShowBranchPage)->Unit(benchmark::kMillisecond);

// The peer: the same texts, inserted node by node into a shown QTreeWidget.
void BM_PlainQTreeWidget(benchmark::State& state) {
    TMainF& main = Window();
    main.RebuildTree();
    const QStringList texts = TreeTexts(main.PrjTree);
    constexpr int LinesPerBranch = 9;
    QTreeWidget tree;
    tree.setHeaderHidden(true);
    tree.resize(300, 500);
    tree.show();
    QApplication::processEvents();
    for (auto _ : state) {
        tree.clear();
        int k = 0;
        auto* root = new QTreeWidgetItem(&tree, {texts[k++]});
        new QTreeWidgetItem(root, {texts[k++]});
        for (int i = 0; i < MaxBranches; ++i) {
            auto* branch = new QTreeWidgetItem(root, {texts[k++]});
            for (int line = 0; line < LinesPerBranch; ++line)
                new QTreeWidgetItem(branch, {texts[k++]});
        }
        root->setExpanded(true);
        QApplication::processEvents();
    }
    state.counters["nodes"] = static_cast<double>(TreeTexts(&tree).size());
}
BENCHMARK(BM_PlainQTreeWidget)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window takes its single-instance lock and data folder in folders of
    // its own, apart from a running program's.
    QTemporaryDir folders;
    qputenv("XDG_DATA_HOME", (folders.path() + QStringLiteral("/data")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", folders.path().toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete window;
    return 0;
}
