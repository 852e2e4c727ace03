// Stand-in for the tracked allocator until its module is in the tree: the
// math tests need only allocation and release.
#include <cstdlib>

#include "zo2api/zomath/zomath_mem_local.h"

void *ZoMemAllocFileLine(uint32_t size, const char *, int) { return std::calloc(1, size); }
void ZoMemFreeFileLine(void *address, const char *, int) { std::free(address); }
