#pragma once
// The thin console layer under native files: open modes become the console
// file service's flags; once sound runs, files opened for reading go to the
// sound system's file service (descriptors 17-32) instead.
#include <cstdint>

#include "zofile.h"

int ZoFileOpenPs2(const char *path, int mode); // descriptor, or negative
int ZoFileClosePs2(int descriptor);
int ZoFileReadPs2(int descriptor, void *dst, int count);
int ZoFileWritePs2(int descriptor, const void *src, int count);
int ZoFileSeekPs2(int descriptor, int offset, int origin);
int ZoFileIoctlPs2(int descriptor, int request, void *arg);

// The sound system's file service, installed by the sound system when it
// starts; until then every native file goes to the console's file service.
struct ZoFileSoundService {
    const int *started; // the sound system's started flag
    int (*open)(const char *path);
    int (*read)(int file, void *dst, int count);
    int (*seek)(int file, int offset, int origin);
    int (*size)(int file);
    int (*close)(int file);
};
void ZoFileSetSoundService(const ZoFileSoundService *service); // null: none
bool ZoFileSoundRunning();
int ZoFileSoundSize(int descriptor);

// The disc under the file layer: first sector of a disc path (0: not found),
// and a waited read of whole sectors (false when the command was refused).
int ZoFileCdSearchPs2(const char *discPath);
bool ZoFileCdReadPs2(uint32_t sector, uint32_t count, void *dst);
void ZoFileCdWaitIdlePs2(); // returns once the disc service has no command running

// Fills the device table: host, disc, then the cards of ports 0 and 1, slots 0-2.
void ZoFileInitDevicesPs2();

// File-system start-up. Device mode: 0 host, 1 card, 2 disc (its kind asked
// of the drive), -1 DVD, -2 CD. Reboots the sub-processor with its image when
// asked, waits for the disc when asked; clears the memory-file and archive
// slots, creates the lock word, fills the extension table. Returns the mode.
int ZoFileInit(int deviceMode, int iopReboot, int discWait);
int ZoFileInitReboot(int deviceMode); // ZoFileInit(mode, 1, 0)
void ZoFileInitPs2(int deviceMode, int iopReboot, int discWait);
// One step of the disc wait: 0 or 1 in progress, 2 done, -1 failed.
int ZoCdWaitDiscStep();
// Loads a sub-processor module from the device's system directory (tried
// twice), then two fixed folders; the module id, or the last negative result.
int ZoFileLoadIopModule(const char *name, int argLength, const char *args);
