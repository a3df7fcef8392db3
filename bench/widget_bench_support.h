#pragma once

// The main of a benchmark program that shows widgets (`runWidgetBenchmarks`) lives with the rest
// of the benchmarks' support.

#include "bench_support.h"
