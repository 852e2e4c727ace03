#pragma once
// The memory-card layer: each request is issued to the card service and,
// unless noWait, waited for; the result is the service's (negative: failure).
// Card descriptors are 0-3; file handles of cards are descriptor + 4096.
#include <cstdint>

#include "zofile.h"

int ZoMcOpen(int port, int slot, const char *name, int mode, int noWait); // descriptor
int ZoMcClose(int fd, int noWait);
int ZoMcRead(int fd, void *dst, int count, int noWait);
int ZoMcWrite(int fd, const void *src, int count, int noWait);
int ZoMcSeek(int fd, int offset, int origin, int noWait); // new position
int ZoMcDelete(int port, int slot, const char *name, int noWait);
int ZoMcRename(int port, int slot, const char *from, const char *to); // to: a name in from's folder
int ZoMcMkdir(int port, int slot, const char *path);
int ZoMcGetSize(int fd); // the size found at open

int ZoMcWriteFloat(int fd, float value, int noWait);
int ZoMcWriteInt(int fd, int32_t value, int noWait);
int ZoMcWriteWord(int fd, uint32_t value, int noWait);
int ZoMcWriteShort(int fd, int16_t value, int noWait);
int ZoMcWriteChar(int fd, int8_t value, int noWait);
// Typed reads wait; a failed read gives 0.
float ZoMcReadFloat(int fd);
int32_t ZoMcReadInt(int fd);
uint32_t ZoMcReadWord(int fd);
int32_t ZoMcReadShort(int fd); // sign-extended
int32_t ZoMcReadChar(int fd);  // sign-extended

bool ZoMcIsPresent(int port, int slot);
bool ZoMcIsPs2Card(int port, int slot);
bool ZoMcIsFormatted(int port, int slot);
int ZoMcGetFree(int port, int slot); // 0 unless a formatted card of the console's type
bool ZoMcFormat(int port, int slot);
int ZoMcGetSlotMax(int port);

int ZoMcOpenDir(int port, int slot, const char *path); // directory handle 1-4, or -1
int ZoMcReadDir(int handle, ZoDirEntry *entry);        // name length, 0 at the end
void ZoMcCloseDir(int handle);
int ZoFileMcSize(ZoFileHandle handle);

// A critical section between the main and the background-request thread;
// sections nest.
typedef int32_t ZoCritSection;
ZoCritSection ZoCritSectionCreate(); // the file layer's lock word
void ZoCritSectionBegin(ZoCritSection lock);
void ZoCritSectionEnd(ZoCritSection lock);
