#pragma once
// File handles: one integer whose range tells the file's kind (1-1023 native
// files, 1024-2047 memory files, 2048-4095 archive files, 4096 and up card
// files). 0 is failure.
#include <cstdint>

typedef int32_t ZoFileHandle;

enum {
    ZOFILE_MODE_READ = 0,
    ZOFILE_MODE_WRITE = 1,  // create, truncate
    ZOFILE_MODE_APPEND = 2,
    ZOFILE_MODE_READ_NOWAIT = 3,
    ZOFILE_MODE_CNT = 5,
};

enum { ZOFILE_SEEK_SET = 0, ZOFILE_SEEK_CUR = 1, ZOFILE_SEEK_END = 2 };

constexpr int ZOFILE_NATIVE_MAX = 33; // native descriptors 0-15 (file service) and 17-32 (sound)

ZoFileHandle ZoFileOpen(const char *name, int mode); // 0 on failure
void ZoFileClose(ZoFileHandle handle);
int ZoFileWrite(ZoFileHandle handle, const void *src, int count);     // bytes written
int ZoFileSeek(ZoFileHandle handle, int offset, int origin);          // new position; negative: device error
