#pragma once

// The main of a benchmark program that shows widgets: `runWidgetBenchmarks`, kept with the other
// shared pieces of the benchmarks.

#include "bench_support.h"
