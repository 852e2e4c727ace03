// Scene files (".gsc") parsed in place into a lent pool with textures and
// materials running: whatever the file says, the load stays inside the image
// and the pool, and a scene it returns has tables that lie in them. The
// mutator knows the chunk layout, so most inputs keep readable headers and
// reach the chunk readers with edited counts, sizes and offsets.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "gscfile.h"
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
#include "zovis.h"

namespace {

std::vector<uint32_t> words;
uint32_t imageSize;

constexpr int kPool = 256 * 1024, kSlots = 8;

bool Inside(const void *p, uint32_t bytes, uint32_t lo, uint32_t hi) {
    if (!p)
        return bytes == 0;
    const uint32_t a = uint32_t(reinterpret_cast<uintptr_t>(p));
    return a >= lo && a <= hi && bytes <= hi - a;
}

void Run() {
    zofuzz::StartRenderer();
    const zofuzz::TextureSlots textures(kSlots);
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
        // The camera's cell of the visible-set grid, at its far corner.
        if (const ZoVisGrid *g = s->vis.grid) {
            zofuzz::LookFrom(g->maxX, 0, g->maxZ);
            ZoVisibilityPvsLookup(&s->vis);
            ZoVisibilityPvsForget();
        }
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
}

} // namespace

// The fuzzer's own byte mutation; absent from the replay build, which never
// mutates.
extern "C" size_t LLVMFuzzerMutate(uint8_t *data, size_t size, size_t maxSize)
    __attribute__((weak));

namespace {

using Bytes = std::vector<uint8_t>;

uint32_t WordAt(const Bytes &file, size_t at) {
    uint32_t v;
    std::memcpy(&v, &file[at], 4);
    return v;
}

// Values that counts, sizes and offsets go wrong with: edges of the types,
// the room a chunk has for records of the usual sizes, neighbours of what
// stands there, and offsets to anywhere in the file.
uint32_t Edge(std::minstd_rand &rng, uint32_t now, size_t room, size_t fileSize) {
    static const uint32_t fixed[] = {0,           1,           2,     0xFFFFFFFFu, 0x7FFFFFFFu,
                                     0x80000000u, 0x80000008u, 65531, 65536,       0x10000000u};
    static const uint32_t records[] = {1, 4, 8, 12, 16, 32, 36, 48, 68, 76, 80, 96, 112, 208, 464};
    switch (rng() % 4) {
    case 0:
        return fixed[rng() % (sizeof fixed / 4)];
    case 1:
        return uint32_t(room / records[rng() % (sizeof records / 4)]) + uint32_t(rng() % 3) - 1;
    case 2:
        return now + uint32_t(rng() % 5) - 2;
    default:
        return uint32_t(int64_t(rng() % (2 * fileSize + 1)) - int64_t(fileSize)) & ~3u;
    }
}

// A new length for contents of had bytes: cut, halved or grown, on the
// 16-byte steps that keep later chunks aligned unless the chunk is last.
size_t NewLength(std::minstd_rand &rng, size_t had, bool last) {
    size_t n;
    switch (rng() % 3) {
    case 0:
        n = had > 16 ? had - 4 * (1 + rng() % 4) : had / 2;
        break;
    case 1:
        n = had / 2;
        break;
    default:
        n = had + 16 * (1 + rng() % 4);
        break;
    }
    if (!last || rng() % 2)
        n = ((n + 8 + 15) & ~size_t(15)) - 8;
    return n;
}

Bytes Mutate(Bytes file, std::minstd_rand &rng, size_t maxSize) {
    const std::vector<zotools::GscChunkAt> chunks = zotools::GscChunksOf(file);
    if (chunks.empty())
        return {};
    const size_t pick = rng() % chunks.size();
    const zotools::GscChunkAt c = chunks[pick];
    const size_t had = c.size - 8;
    switch (rng() % 7) {
    case 0:
    case 1: { // a count, size or offset among the first words of the contents
        if (had < 4)
            return {};
        const size_t at = c.at + 8 + 4 * (rng() % std::min<size_t>(had / 4, 24));
        zotools::GscSetWord(&file, at, Edge(rng, WordAt(file, at), had, file.size()));
        return file;
    }
    case 2: // the contents cut or grown, the sizes following
        return zotools::GscResizeChunk(file, c, NewLength(rng, had, pick + 1 == chunks.size()));
    case 3: // a chunk's size word at an edge
        zotools::GscSetWord(&file, c.at + 4, Edge(rng, WordAt(file, c.at + 4), file.size(), 0));
        return file;
    case 4: // the outer size at an edge
        zotools::GscSetWord(&file, 4, Edge(rng, WordAt(file, 4), file.size(), 0));
        return file;
    case 5: { // the fuzzer's byte mutation inside one chunk's contents
        Bytes contents(file.begin() + long(c.at + 8), file.begin() + long(c.at + c.size));
        const size_t room = std::min(maxSize - std::min(maxSize, file.size()), size_t(256));
        if (had + room == 0)
            return {};
        contents.resize(had + room);
        const size_t n = LLVMFuzzerMutate(contents.data(), had, had + room);
        Bytes out = zotools::GscResizeChunk(file, c, n);
        std::copy(contents.begin(), contents.begin() + long(n), out.begin() + long(c.at + 8));
        return out;
    }
    default: { // a chunk copied in front of another
        const zotools::GscChunkAt d = chunks[rng() % chunks.size()];
        Bytes out(file.begin(), file.begin() + long(d.at));
        out.insert(out.end(), file.begin() + long(c.at), file.begin() + long(c.at + c.size));
        out.insert(out.end(), file.begin() + long(d.at), file.end());
        zotools::GscSetWord(&out, 4, uint32_t(out.size()));
        return out;
    }
    }
}

} // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t *data, size_t size, size_t maxSize,
                                          unsigned seed) {
    std::minstd_rand rng(seed);
    Bytes file;
    if (size >= 16 && rng() % 8)
        file = Mutate(Bytes(data, data + size), rng, maxSize);
    if (file.empty() || file.size() > maxSize) // no chunks to go by: bytes as bytes
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, file.data(), file.size());
    return file.size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zofuzz::CopyAligned(data, size, &words);
    imageSize = uint32_t(size);
    zofuzz::OnConsole(Run);
    return 0;
}
