#pragma once
// Shared by the file layer's source files: the native file records.
#include "zofile.h"

struct ZoFileBlockSlot;

// One per native descriptor; cleared at open and at close.
struct ZoNativeFile {
    int32_t descriptor;
    int32_t position;       // logical position (buffered files)
    int32_t devicePosition; // where the device's file pointer stands (buffered files)
    int32_t size;           // found at open; 0 for mode 1
    int32_t blockStart;     // file offset of the cached block
    int32_t blockLength;    // valid bytes in the cached block; 0: none
    int32_t buffered;
    int32_t discSector; // first disc sector, or 0
    int32_t mode;
    ZoFileBlockSlot *cacheSlot; // may be null
};

// The record of an open console or sound-service file, else null.
ZoNativeFile *ZoFileNative(ZoFileHandle handle);

// The device path of name on device, ";1" appended on the disc; false when it
// does not fit size.
bool ZoFileDevicePath(ZoFileDevice *device, const char *name, char *path, int size);

// Back to the start state: the built-in host record current, no device, no
// native file open, the block cache empty, the settings at their defaults.
void ZoFileStateReset();
// The console half's: no sound service, the disc wait at its first step.
void ZoFilePs2StateReset();
