// Scene files (".gsc") parsed in place into a lent pool with textures and
// materials running: whatever the file says, the load stays inside the image
// and the pool, and a scene it returns has tables that lie in them.
#include <cstdint>
#include <cstring>
#include <vector>

#include "harness.h"
#include "ps2video.h"
#include "zoanim.h"
#include "zoapi.h"
#include "zogobj.h"
#include "zogscn.h"
#include "zomem.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zotex.h"

namespace {

std::vector<uint32_t> words;
uint32_t imageSize;
uint8_t *packets;

constexpr int kPool = 256 * 1024, kPackets = 256 * 1024, kSlots = 8;

void StartOnce() {
    if (packets)
        return;
    ZoApiInit();
    ZoTimeInit();
    ZoVideoInit(64, 32, 0, 0, 2);
    packets = static_cast<uint8_t *>(ZO_MALLOC(kPackets));
    uint8_t *top = packets;
    ZoRndrBuildStatePackets();
    ZoRndrStreamInit(kPackets, &top);
}

bool Inside(const void *p, uint32_t bytes, uint32_t lo, uint32_t hi) {
    if (!p)
        return bytes == 0;
    const uint32_t a = uint32_t(reinterpret_cast<uintptr_t>(p));
    return a >= lo && a <= hi && bytes <= hi - a;
}

void Run() {
    StartOnce();
    void *texPool = ZO_MALLOC(kSlots * int(sizeof(ZoTex)) + 16);
    uint32_t cursor = uint32_t(reinterpret_cast<uintptr_t>(texPool));
    ZoTexInit(&cursor, kSlots);
    ZoMtlReset();
    uint8_t *pool = static_cast<uint8_t *>(ZO_MALLOC(kPool));
    const uint32_t lo = uint32_t(reinterpret_cast<uintptr_t>(pool)), hi = lo + kPool;
    uint32_t top = lo;
    ZoGScn *s = ZoGScnReadFromMem(&top, hi, words.data(), int32_t(imageSize));
    if (top > hi)
        __builtin_trap();
    if (s) {
        if (!Inside(s, sizeof *s, lo, top) || !Inside(s->objects, 4u * s->objectCount, lo, top) ||
            !Inside(s->instances, 80u * s->instanceCount, lo, top) ||
            !Inside(s->specials, 76u * s->specialCount, lo, top))
            __builtin_trap();
        for (int32_t i = 0; i < s->instanceCount; i++)
            if (s->objects && s->instances[i].objectIndex >= s->objectCount)
                __builtin_trap();
        for (int32_t i = 0; i < s->objectCount; i++)
            for (ZoGeom *e = s->objects[i]->geom; e; e = e->next)
                if (!Inside(e, sizeof *e, lo, top) || !Inside(e->packet, 16, lo, top))
                    __builtin_trap();
        for (int32_t i = 0; i < s->animCount; i++)
            if (s->anims[i] && !ZoAnimV3Within(s->anims[i], pool, pool + (top - lo)))
                __builtin_trap();
        // The manager's frame over the registered scene follows the file's
        // group, block and slot tables.
        if (ZoDisplayScene *d = s->displayScene) {
            d->flags |= ZODS_DRAWN | ZODS_CLIPPED;
            ZoDisplayListsFixUp();
            ZoDisplayListsFlipBuffers();
        }
        ZoGScnDestroy(s);
        if (ZoDisplayListsSceneCount() != 0)
            __builtin_trap();
        if (ZoRndrStencilSplineCount() > 32)
            __builtin_trap();
        ZoRndrEffectReset();
    }
    ZO_FREE(pool);
    ZoMtlShutdown();
    ZoTexReleaseAll();
    uint32_t none = 0;
    ZoTexInit(&none, 0);
    ZO_FREE(texPool);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zofuzz::CopyAligned(data, size, &words);
    imageSize = uint32_t(size);
    zofuzz::OnConsole(Run);
    return 0;
}
