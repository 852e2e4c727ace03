// The level pool and the area families, shared by the level manager's units.
#include <cstdio>
#include <cstring>

#include "LevelManager.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "levelmgr_local.h"
#include "game/framework/spline.h"
#include "zoerror.h"
#include "zospecial.h"

// The top moves only when the block fits, so a failed take leaves the pool as it was; a block
// ending exactly at poolEnd still fits. With the top at 0x1003, size 0x20 and align 16, the block
// starts at 0x1010 and the new top is 0x1030.
void *LevelTake(PoolRecord *poolTop, uint32_t poolEnd, uint32_t size, uint32_t align) {
    if (!poolTop)
        return nullptr;
    const uint32_t top = (*poolTop + align - 1) & ~(align - 1);
    // The second test catches a sum that wraps past 32 bits and would otherwise look small enough
    // to fit.
    if (top + size > poolEnd || top + size < top) {
        ZO_ERROR("level manager : out of level memory");
        return nullptr;
    }
    *poolTop = top + size;
    return reinterpret_cast<void *>(uintptr_t(top));
}

VuMtx LevelSpecialMatrix(const ZoHSpecial *h) {
    if (const VuMtx *m = ZoSpecialGetMatrix(h))
        return *m;
    VuMtx out = ZoMtxIdentityConst;
    if (const void *r = ZoSpecialGetRecord(h))
        std::memcpy(&out, r, sizeof out);
    return out;
}

uint8_t *LevelCursor(PoolRecord *poolTop) {
    return reinterpret_cast<uint8_t *>(uintptr_t(*poolTop));
}

void LevelCommit(PoolRecord *poolTop, uint32_t poolEnd, uint8_t *cursor, const char *setup) {
    // Builds move only the cursor, so the pool top must be brought up to it here before anything
    // else is taken.
    if (uintptr_t(cursor) > poolEnd)
        ZO_ERROR("%s : out of level memory", setup);
    *poolTop = uint32_t(uintptr_t(cursor));
}

RuntimeSpline **LevelBuildAreas(const char *prefix, int sort, int rail, int closed, int noSegments,
                                PoolRecord *poolTop, uint32_t poolEnd, int32_t *count) {
    *count = 0;
    // Static, so every call shares this one list; its contents last only until the next call.
    static SplineRef refs[LEVELMGR_SPLINES_MAX];
    int n = SplineFindAll(LevelScene(), prefix, refs, LEVELMGR_SPLINES_MAX);
    if (n <= 0 || !poolTop)
        return nullptr;
    if (sort)
        SplineRefSortByName(refs, n);
    auto **array =
        static_cast<RuntimeSpline **>(LevelTake(poolTop, poolEnd, n * sizeof(RuntimeSpline *), 4));
    if (!array)
        return nullptr;
    // Read after the array is taken, so the splines are laid out behind it. The array has n slots,
    // but only the first *count are filled.
    auto *cursor = LevelCursor(poolTop);
    for (int i = 0; i < n; i++)
        if (RuntimeSpline *s = SplineBuild(&refs[i], rail, closed, noSegments, &cursor, 0.0f))
            array[(*count)++] = s;
    *poolTop = uint32_t(uintptr_t(cursor));
    return array;
}

RuntimeSpline *LevelBuildNamedArea(const char *name, uint8_t **cursor) {
    SplineRef ref{};
    if (!name || !SplineFind(LevelScene(), name, &ref))
        return nullptr;
    return SplineBuild(&ref, 0, 1, 0, cursor, 0.0f);
}

RuntimeSpline *LevelBuildNamedAreaF(const char *format, const char *text, uint8_t **cursor) {
    char name[96];
    // A longer name is cut to 95 characters and looked up in that form.
    std::snprintf(name, sizeof name, format, text);
    return LevelBuildNamedArea(name, cursor);
}

ZoGScn *LevelScene() {
    return LevelWorld ? LevelWorld->scene : nullptr;
}

// The id indexes the flag table directly, so it must be a valid one.
bool LevelFlag(int id) {
    return GenFlags[id] != 0;
}
