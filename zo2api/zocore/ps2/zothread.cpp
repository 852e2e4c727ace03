// Lock hooks. Until the background thread starts they mask the two
// vertical-blank interrupts (nested); the background module switches them.
#include "zothread.h"

#include "ps2video.h"

ZoLockFn ZoLockHook = ZoVBlankLock;
ZoLockFn ZoUnlockHook = ZoVBlankUnlock;

volatile int bgSliceActive;
volatile int bgOnThread;
