#pragma once
// The tracked allocator's two entry points, until its header is in the tree.
#include <cstdint>

void *ZoMemAllocFileLine(uint32_t size, const char *file, int line);
void ZoMemFreeFileLine(void *address, const char *file, int line);
