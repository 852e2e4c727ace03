#pragma once
// Inside the memory-card layer.

// Back to the start state: no card file or directory listing open.
void ZoMcStateReset();
