#pragma once
// The module loader's state; ZoIopProfiler and ZoIopProfilerMissing name two
// of its fields.

struct Ps2IopState {
    int profiler = 0;        // also load and bind the profiler module
    int profilerMissing = 0; // set when the profiler module did not load
    int modulesLoaded = 0;   // the modules load once
    void Reset() { *this = Ps2IopState{}; }
};
extern Ps2IopState ps2iop;
