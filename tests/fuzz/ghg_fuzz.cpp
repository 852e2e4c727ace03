// Hierarchical object images (".ghg") read in place into a lent pool with
// textures and materials running: whatever the image says, the load stays
// inside the image and the pool, the object it returns answers its queries,
// copies into the pool (the display-scene form: its handles name its own
// instances) and is released, leaving no display scene registered. The
// mutator knows the header, so most inputs keep readable records and reach
// the checks with edited counts and offsets.
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "ghgfile.h"
#include "harness.h"
#include "ps2video.h"
#include "zoapi.h"
#include "zodlist.h"
#include "zogscn.h"
#include "zohgobj.h"
#include "zomem.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zospecial.h"
#include "zotex.h"
#include "zotexanm.h"

namespace {

std::vector<uint32_t> words;
uint32_t imageSize;

constexpr int kSlots = 8;

bool Inside(const void *p, uint32_t bytes, uint32_t lo, uint32_t hi) {
    const uint32_t a = uint32_t(reinterpret_cast<uintptr_t>(p));
    return a >= lo && a <= hi && bytes <= hi - a;
}

// What the callers do with an object: every joint, point and map entry,
// the tests and the collision spheres.
void Query(const ZoHGobj *o, uint32_t lo, uint32_t hi) {
    if (!Inside(o, sizeof *o, lo, hi) || !Inside(o->joints, 96u * o->jointCount, lo, hi) ||
        (o->points && !Inside(o->points, 80u * o->pointCount, lo, hi)))
        __builtin_trap();
    std::vector<VuMtx> joints(o->jointCount + 1u, ZoMtxIdentityConst);
    const VuMtx m = ZoMtxIdentityConst;
    VuMtx out;
    for (uint32_t j = 0; j < o->jointCount; j++)
        ZoHGobjJointMatrix(o, uint8_t(j), joints.data(), &out);
    for (uint32_t i = 0; i < o->pointCount; i++)
        ZoHGobjPointMatrix(o, uint8_t(i), &m, joints.data(), &out);
    for (uint32_t i = 0; i < 256; i++) {
        ZoHGobjMappedPointMatrixChecked(o, uint8_t(i), &m, joints.data(), &out);
        ZoHGobjMappedJointMatrixChecked(o, uint8_t(i), &m, joints.data(), &out);
    }
    const float p[3] = {0, 0, 0}, q[3] = {1, 2, 3};
    ZoHGobjCollisionSphereTest(o, &m, joints.data(), p, nullptr, 100.0f);
    ZoHGobjSegmentBoxTest(o, &m, p, q, 0.5f);
    std::vector<float> spheres(4u * 300);
    ZoHGobjGetCollisionSpheres(o, &m, joints.data(), spheres.data(), 300);
    for (uint32_t i = 0; i < o->partCount; i++)
        if (o->parts[i].rigid && !Inside(o->parts[i].rigid, 4u * o->jointCount, lo, hi))
            __builtin_trap();
}

// A display-form handle: one of the object's display instances, through a
// scene record that names its display scene.
void CheckHandle(const ZoHGobj *o, const void *word) {
    const ZoDisplayScene *d = o->displayScene;
    const auto *h = static_cast<const ZoHSpecial *>(word);
    if (!word)
        return;
    const uint32_t k = uint32_t(h->instance - d->instances);
    if (!h->scene || h->scene->displayScene != d || h->special ||
        (h->instance && (h->instance < d->instances || k >= uint32_t(d->instanceCount))))
        __builtin_trap();
}
void CheckHandles(const ZoHGobj *o) {
    for (uint32_t i = 0; i < o->partCount; i++) {
        const ZoHGobjPart &p = o->parts[i];
        for (ZoGobj *const *table : {p.rigid, p.rigid2})
            for (uint32_t j = 0; table && j < o->jointCount; j++)
                CheckHandle(o, table[j]);
        CheckHandle(o, p.skinned);
        CheckHandle(o, p.skinned2);
    }
}

void Run() {
    zofuzz::StartRenderer();
    const zofuzz::TextureSlots textures(kSlots);
    ZoDisplayListsInit();
    // The image, then room for its records, then as much again for a copy.
    const uint32_t half = 12 * imageSize + 4096;
    uint8_t *pool = static_cast<uint8_t *>(ZO_MALLOC(int(2 * half + 256)));
    const uint32_t lo = (uint32_t(reinterpret_cast<uintptr_t>(pool)) + 127) & ~127u;
    if (imageSize)
        std::memcpy(reinterpret_cast<void *>(uintptr_t(lo)), words.data(), imageSize);
    uint32_t top = lo + imageSize, displayTop = lo;
    void *image = reinterpret_cast<void *>(uintptr_t(lo));
    // The reader the header asks for, as a load picks it.
    const bool display = imageSize >= zotools::GHG_HEADER && words[zotools::GHG_DISPLAY / 4];
    ZoHGobj *o = display ? ZoGHGReadDisplay(image, &top, lo + half, &displayTop, "fuzz.ghg")
                         : ZoGHGReadEx(image, &top, lo + half);
    if (top > lo + half || (o && display && (!o->displayScene || displayTop != top)))
        __builtin_trap();
    if (o && display) {
        Query(o, lo, top);
        CheckHandles(o);
        ZoHGobjDestroy(o);
    } else if (o) {
        Query(o, lo, top);
        uint32_t at = lo + half;
        ZoHGobj *c = ZoHGobjRelocate(o, &at);
        if (!c || at > lo + 2 * half)
            __builtin_trap();
        Query(c, lo + half, at);
        ZoHGobjDestroy(o);
        ZoHGobjDestroy(c);
    }
    if (ZoDisplayListsSceneCount() != 0)
        __builtin_trap();
    ZO_FREE(pool);
}

} // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t *data, size_t size, size_t maxSize)
    __attribute__((weak));

// One header word, or a word the header addresses, at an edge: counts the
// records could have, offsets to anywhere in the image or past it.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t *data, size_t size, size_t maxSize,
                                          unsigned seed) {
    std::minstd_rand rng(seed);
    if (size < zotools::GHG_HEADER || rng() % 4 == 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::vector<uint8_t> file(data, data + size);
    size_t at = 4 * (rng() % (zotools::GHG_HEADER / 4));
    if (rng() % 2) { // a word of a record the header addresses
        const uint32_t target = zotools::GhgWord(file, 4 * (rng() % (zotools::GHG_HEADER / 4)));
        if (target < size - 4)
            at = (target & ~3u) + 4 * (rng() % 8);
    }
    if (at + 4 > size)
        return LLVMFuzzerMutate(data, size, maxSize);
    static const uint32_t fixed[] = {0, 1, 2, 3, 255, 256, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u};
    const uint32_t now = zotools::GhgWord(file, at);
    uint32_t v;
    switch (rng() % 3) {
    case 0:
        v = fixed[rng() % (sizeof fixed / 4)];
        break;
    case 1:
        v = now + uint32_t(rng() % 33) - 16;
        break;
    default:
        v = uint32_t(rng() % (size + 64)) & ~3u;
        break;
    }
    zotools::GhgSetWord(&file, at, v);
    std::memcpy(data, file.data(), size);
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 256 * 1024)
        return 0;
    zofuzz::CopyAligned(data, size, &words);
    imageSize = uint32_t(size);
    zofuzz::OnConsole(Run);
    return 0;
}
