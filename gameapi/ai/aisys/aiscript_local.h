#pragma once
#include <cstdint>

// Shared by the script loader and the run time.
#include "gameapi/ai/aisys/aiscript.h"
#include "zolist.h"

// Typed walks of the engine's lists.
template <class T> T *AIListFirst(const ZoList *list) {
    return static_cast<T *>(ZoListGetHead(list));
}
template <class T> T *AIListNext(const ZoList *list, const T *node) {
    return static_cast<T *>(ZoListGetNext(list, node));
}
#define AI_FOR_EACH(T, var, list)                                                                  \
    for (T *var = AIListFirst<T>(list); var; var = AIListNext<T>(list, var))

// The run time's record back to its start (the script reset calls it).
void AIScriptRunReset();

// The script of that name in the list (case-insensitive), or null.
AIScript *AIScriptFindInList(const ZoList *list, const char *name);

// The parameter slot that the digits after "param" name (none: 0); large
// values stay large without overflowing.
inline int AIScriptParamSlot(const char *afterParam) {
    int slot = 0;
    for (const char *c = afterParam; *c >= '0' && *c <= '9'; c++)
        slot = slot < 1000 ? slot * 10 + (*c - '0') : slot;
    return slot;
}

// A zeroed 16-aligned block of size bytes at *cursor, which moves past it;
// the fatal noBuffer without a buffer, tooSmall when the block would not end
// before end (null after either).
void *AIBufferCarve(uint8_t **cursor, uint8_t *end, int size, const char *noBuffer,
                    const char *tooSmall);
