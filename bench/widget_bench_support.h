#pragma once

// The main of a benchmark program that shows widgets (`runWidgetBenchmarks`) lives in
// bench_support.h with the other shared pieces; this header names it for the programs that include
// only it.

#include "bench_support.h"
