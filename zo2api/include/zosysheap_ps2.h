#pragma once
// The runtime's standard allocator: main memory handed out by the console's
// system heap. Engine code reaches the system heap only through these.
#include <cstddef>

void *ZoSysAlloc(size_t size);                      // 16-byte aligned; null when full
void *ZoSysMemAlign(size_t alignment, size_t size); // power-of-two alignment; null when full
void *ZoSysRealloc(void *p,
                   size_t size); // contents kept up to the smaller size; null on failure, p kept
void ZoSysFree(void *p);         // null and foreign addresses ignored
// The end of the program's static data: the first address the system heap
// may hand out.
unsigned ZoSysStaticDataEnd();
