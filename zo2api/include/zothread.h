#pragma once
// The lock hooks: called around every change of data shared by the main and
// the background thread. They nest. The pair in force is chosen by the
// background-request module; at start it is the vertical-blank masking pair.
typedef void (*ZoLockFn)();

extern ZoLockFn ZoLockHook;
extern ZoLockFn ZoUnlockHook;

// 1 while the background thread is resumed for a slice; 1 while background
// work runs. Both stay 0 until the background thread exists.
extern volatile int bgSliceActive;
extern volatile int bgOnThread;
