#pragma once
// The lock hooks: called around every change of data shared by the main and
// the background thread. They nest. The pair in force is chosen by the
// background-request module; at start it is the vertical-blank masking pair.
typedef void (*ZoLockFn)();

extern ZoLockFn ZoLockHook;
extern ZoLockFn ZoUnlockHook;
