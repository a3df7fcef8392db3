#pragma once

// The main of a benchmark program that shows widgets (`runWidgetBenchmarks`) lives with the other
// shared pieces in bench_support.h.

#include "bench_support.h"
