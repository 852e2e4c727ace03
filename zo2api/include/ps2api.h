#pragma once
// Hardware start-up.

// Creates the engine heap once, from the largest block the system heap can
// give, and installs it for tracked allocations. Returns 1 (the heap-created
// flag on later calls).
int ZoHeapInitLargest();
