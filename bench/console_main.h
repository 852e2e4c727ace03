#pragma once
// The main of a benchmark that needs the console model: its benchmarks run
// on the main console thread, as the program's own code does.
#include <benchmark/benchmark.h>

#include "platform/machine.h"
#include "tests/common/engine_services.h"

namespace zobench {

inline int RunBenchmarks(int, char **) {
    zotest::RegisterEngineServices();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

inline int MainOnConsole(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    hw::Boot();
    return hw::RunOnMainThread(RunBenchmarks, argc, argv);
}

} // namespace zobench
