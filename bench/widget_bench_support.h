#pragma once

// The main of a benchmark program that shows widgets: an offscreen application around the runs.

#include <QApplication>

#include <benchmark/benchmark.h>

namespace zarvo::bench {

inline int runWidgetBenchmarks(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace zarvo::bench
