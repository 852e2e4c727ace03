#pragma once
// Hardware start-up.

// Creates the engine heap once, from the largest block the system heap can
// give, and installs it for tracked allocations. Returns 1 (the heap-created
// flag on later calls).
int ZoHeapInitLargest();

// Loads the sub-processor modules of pads, memory cards and sound once and
// starts the pad and card libraries; a module that cannot be loaded ends the
// program (status 0). The heap service's start result, or the loaded flag on
// later calls.
int ZoIopLoadModules();
extern int ZoIopProfiler;        // also load and bind the profiler module
extern int ZoIopProfilerMissing; // set when the profiler module did not load
