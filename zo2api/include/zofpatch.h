#pragma once
// Face patches.

// Once-only start-up; the value is not used.
void ZoFPatchInit(int value);
int ZoFPatchStarted();
