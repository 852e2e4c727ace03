// Debris set-up, the chunk and record pools and the life of a key: binding,
// start, release (its particles live on as an orphan group), kill and the
// chunk growth and shrink.
#include "gameapi/gamelib/debris.h"

#include <cstring>

#include "gameapi/gamelib/debris_local.h"
#include "glutils.h"
#include "ps2dma.h"
#include "ps2video.h"
#include "zoapi.h"
#include "zoerror.h"
#include "zomtl.h"
#include "zoportal.h"
#include "zotex.h"

// Keeps the particle system's pools and keys in one shared state, Deb. Each pool is a stack with
// an in-use counter: slots from the counter upward are free, and giving back writes just below it.
// A key gathers chunks into a chain, and a draw record, found by the chain's first chunk, puts
// that chain in a category list sorted by priority. When a key lets chunks go they are filed as
// timed records on one of two lists, one per clock. DebrisInitEx carves the tables and then calls
// DebrisTrashableSetup, which fills the stacks, so both must have run before keys are used.
DebrisState Deb;
// These references are other names for fields of Deb. DebrisReset assigns into Deb in place, so
// they stay bound.
int &PtlTypeSlotsUsed = Deb.typeSlotsUsed;
int (&PtlListLoaded)[DEBRIS_LISTS] = Deb.listLoaded;
int &EdPortalSwitch = Deb.portalSwitch;

namespace debris {

// Starting priority of a key. InsertDraw sorts high values first, so kind 2 stands ahead of kind
// 3, and glass comes behind the default kinds.
int PriorityByKind(int kind) {
    switch (kind) {
    case 2:
        return 50000;
    case 3:
        return 40000;
    case DEBRIS_KIND_GLASS:
        return 20000;
    default:
        return 30000;
    }
}

DebrisType *TypeOf(const DebrisKey *key) {
    return key ? DebrisGetType(key->typeIndex) : nullptr;
}

// Slots begin after a 32-byte header, and the chunk's address decides how many there are. Chunks
// being attached and chunks going back to the pool get different birth and rate values.
void ResetSlots(void *chunk, float birth, float rate) {
    DebrisParticle *p = reinterpret_cast<DebrisParticle *>(static_cast<uint8_t *>(chunk) + 32);
    const int n = IsSmallBuffer(chunk) ? DEBRIS_SMALL_SLOTS : DEBRIS_BIG_SLOTS;
    for (int i = 0; i < n; i++) {
        p[i].birth = birth;
        p[i].rate = rate;
    }
}

// The range is half open: smallEnd is already the first byte of the envelope tables.
bool IsSmallBuffer(const void *chunk) {
    const uint8_t *c = static_cast<const uint8_t *>(chunk);
    return c >= Deb.smallBase && c < Deb.smallEnd;
}

DebrisChunkRecord *TakeRecord() {
    if (Deb.recordsInUse >= Deb.recordCount)
        return nullptr;
    DebrisChunkRecord *r = Deb.recordStack[Deb.recordsInUse++];
    // Records are cleared when taken, not when given back, so a caller sets just the fields it
    // needs.
    std::memset(r, 0, sizeof *r);
    return r;
}

// Chunk records are not optional: when the pool is dry a bounce record (the
// only kind taken optionally) gives its place up; its particle flies on.
DebrisChunkRecord *TakeRecordForChunk() {
    if (DebrisChunkRecord *r = TakeRecord())
        return r;
    // The lists are in time order, so within a list the bounce record due soonest is given up
    // first.
    for (int list = 0; list < 2; list++)
        for (DebrisChunkRecord *r = Deb.lists[list]; r; r = r->next)
            if (r->kind == 5 || r->kind == 6) {
                // Unlinking has to come before the clearing, which wipes the next pointer. The
                // in-use counter stays as it is, since the record merely changes its use.
                UnlinkRecord(list, r);
                std::memset(r, 0, sizeof *r);
                return r;
            }
    return nullptr;
}

// Records may come back in any order, because stack slots below the counter hold nothing of value.
// With 3 in use, the returned one is written to slot 2 and the counter becomes 2.
void GiveRecord(DebrisChunkRecord *r) {
    if (Deb.recordsInUse > 0)
        Deb.recordStack[--Deb.recordsInUse] = r;
}

// Keeps the list sorted by time, earliest first. A record with an equal time goes behind those
// already there: 2 inserted into 1, 2, 5 lands just before 5.
void InsertRecord(int list, DebrisChunkRecord *r) {
    DebrisChunkRecord **at = &Deb.lists[list];
    while (*at && (*at)->time <= r->time)
        at = &(*at)->next;
    r->next = *at;
    *at = r;
}

// Walking the links themselves lets the head be removed like any other record. A record that is
// not on this list is left unchanged.
void UnlinkRecord(int list, DebrisChunkRecord *r) {
    for (DebrisChunkRecord **at = &Deb.lists[list]; *at; at = &(*at)->next)
        if (*at == r) {
            *at = r->next;
            r->next = nullptr;
            return;
        }
}

// Removes every record of the chunk from both lists, so nothing filed earlier can still act on it
// once it is reused.
void DropChunkRecords(void *chunk) {
    for (int list = 0; list < 2; list++) {
        DebrisChunkRecord **at = &Deb.lists[list];
        while (*at) {
            DebrisChunkRecord *r = *at;
            if (r->chunk == chunk) {
                *at = r->next;
                // The link already points at the following record here, so the walk must not
                // advance as well.
                GiveRecord(r);
            } else {
                at = &r->next;
            }
        }
    }
}

// An empty key has no first chunk to link from, hence the test.
void RelinkChain(DebrisKey *key) {
    if (key->chunkCount > 0)
        ZoDmaChainLink(key->chunks, key->chunkCount);
}

// Relinks the chunk as a chain of its own. The chain it came from still has to be relinked by the
// caller, as ReturnUnfiled and DebrisKeyResizeChunks do.
void CutChunk(void *chunk) {
    ZoDmaChainLink(&chunk, 1);
}

// The small flag picks the stack and must match the buffer. Records and chain links are not
// touched, so both have to be dealt with before the call.
void ReturnBuffer(void *chunk, bool small) {
    ResetSlots(chunk, 1.0e10f, 128.0f);
    if (small) {
        if (Deb.smallInUse > 0)
            Deb.smallStack[--Deb.smallInUse] = chunk;
    } else if (Deb.bigInUse > 0) {
        Deb.bigStack[--Deb.bigInUse] = chunk;
    }
}

void FileChunk(void *chunk, int kind, float time, int list, DebrisKey *key) {
    DebrisChunkRecord *r = TakeRecordForChunk();
    if (!r)
        return;
    r->chunk = chunk;
    r->kind = kind;
    r->time = time;
    // The record keeps its key here; the records made in FileChunks leave it null, because there
    // the key may be about to end.
    r->key = key;
    InsertRecord(list, r);
}

// Draw records hold just the first chunk of a chain, so searching for a later chunk finds nothing.
DebrisDrawRecord *FindDraw(const void *chunk) {
    for (int i = 0; i < Deb.drawCount; i++)
        if (Deb.draws[i].chunk == chunk)
            return &Deb.draws[i];
    return nullptr;
}

DebrisDrawRecord *FreeDraw() {
    // A null chunk is what marks a draw record as free, so clearing that field is enough to
    // release it.
    return FindDraw(nullptr);
}

namespace {
int KindOf(const DebrisDrawRecord *r) {
    return r->type ? r->type->renderKind : 0;
}
} // namespace

// Order is falling priority and, at equal priority, rising render kind, with a newcomer ahead of
// its own kind. A record of 30000 and kind 1 goes between 30000 of kind 0 and 30000 of kind 4.
void InsertDraw(DebrisDrawRecord *r, int category) {
    if (category < 0 || category >= DEBRIS_CATEGORIES)
        return;
    DebrisDrawRecord *prev = nullptr, *at = Deb.categories[category];
    while (at && !(at->priority < r->priority ||
                   (at->priority == r->priority && KindOf(at) >= KindOf(r)))) {
        prev = at;
        at = at->next;
    }
    r->prev = prev;
    r->next = at;
    if (at)
        at->prev = r;
    if (prev)
        prev->next = r;
    else
        Deb.categories[category] = r;
}

void UnlinkDraw(DebrisDrawRecord *r, int category) {
    if (category < 0 || category >= DEBRIS_CATEGORIES)
        return;
    // A record with no predecessor that is not the head is on no list, so unlinking it again does
    // nothing. The category must be the one it was inserted under, or the wrong head is compared.
    bool linked = Deb.categories[category] == r || r->prev;
    if (!linked)
        return;
    if (r->prev)
        r->prev->next = r->next;
    else
        Deb.categories[category] = r->next;
    if (r->next)
        r->next->prev = r->prev;
    r->prev = r->next = nullptr;
}

// Keeps the rotation part, since positions are stored separately. A null matrix gives the
// identity.
void ZeroTranslation(VuMtx *dst, const float *m) {
    if (!m) {
        *dst = ZoMtxIdentityConst;
        return;
    }
    std::memcpy(dst, m, sizeof *dst);
    dst->m[3][0] = dst->m[3][1] = dst->m[3][2] = 0.0f;
}

// Takes all n chunks or none and returns 1 or 0. The caller keeps the total within
// DEBRIS_MAX_CHUNKS, which holds for counts capped by WantsFromType.
int AttachChunks(DebrisKey *key, const DebrisType *t, int n) {
    const bool small = t->renderKind == DEBRIS_KIND_GLASS;
    int &inUse = small ? Deb.smallInUse : Deb.bigInUse;
    const int size = small ? Deb.smallCount : Deb.bigCount;
    // The strict comparison always leaves one buffer in the pool: with 10 buffers and 7 in use, a
    // request for 2 succeeds and one for 3 fails.
    if (!(inUse + n < size))
        return 0;
    void **stack = small ? Deb.smallStack : Deb.bigStack;
    const bool first = key->chunkCount == 0;
    for (int i = 0; i < n; i++) {
        void *c = stack[inUse + i];
        ResetSlots(c, 0.0f, 32768.0f);
        key->chunks[key->chunkCount++] = c;
    }
    inUse += n;
    // One draw record stands for the whole chain, so just the first growth makes one. Later chunks
    // are reached through the links.
    if (first) {
        if (DebrisDrawRecord *d = FreeDraw()) {
            std::memset(d, 0, sizeof *d);
            d->chunk = key->chunks[0];
            d->type = const_cast<DebrisType *>(t);
            d->key = key;
            d->priority = key->priority;
            // An unlisted key still gets its draw record, but the record joins no category.
            if (key->listed)
                InsertDraw(d, t->drawFlag);
        }
    }
    RelinkChain(key);
    return 1;
}

// Stores the wish only; chunks move in DebrisKeyResizeChunks. The division rounds up: if a chunk
// held 40 slots, 41 particles would need (41 + 39) / 40 = 2 chunks.
void WantsFromType(DebrisKey *key, const DebrisType *t, int count) {
    const int per = SlotsPerChunk(t->renderKind);
    int chunks = (count + per - 1) / per;
    if (count <= 0)
        chunks = 0;
    if (chunks > DEBRIS_MAX_CHUNKS) {
        chunks = DEBRIS_MAX_CHUNKS;
        // The particle count is cut along with the chunks, so capacity never exceeds the slots
        // behind it.
        count = DEBRIS_MAX_CHUNKS * per;
    }
    key->wantedCapacity = int16_t(count);
    key->wantedChunks = int16_t(chunks);
}

} // namespace debris

using namespace debris;

namespace {

// Bump allocator over 32-bit addresses; align must be a power of two. With top at 100 and align
// 16, ten bytes start at 112 and top becomes 122. The memory is not cleared and the pool end is
// not checked here.
uint8_t *Carve(uint32_t *top, int bytes, int align = 4) {
    uint32_t at = (*top + uint32_t(align - 1)) & ~uint32_t(align - 1);
    *top = at + uint32_t(bytes);
    return reinterpret_cast<uint8_t *>(uintptr_t(at));
}

DebrisKey *KeyOf(int h) {
    return DebrisGetKey(h);
}

// DebrisGetKey also returns free keys, so this scan of the free part of the stack tells whether an
// index has been given back.
bool InFreePart(int index) {
    for (int i = Deb.keysInUse; i < Deb.keyCount; i++)
        if (Deb.keyStack[i] == index)
            return true;
    return false;
}

void Unlink(DebrisKey *k) {
    if (k->prev)
        k->prev->next = k->next;
    else if (Deb.active == k)
        Deb.active = k->next;
    if (k->next)
        k->next->prev = k->prev;
    k->next = k->prev = nullptr;
}

void FreeKey(DebrisKey *k, int index) {
    // The type's burst slots are cleaned first, while typeIndex still leads to the type; otherwise
    // they would go on naming a key that may be handed out again.
    if (DebrisType *t = TypeOf(k))
        for (int16_t &s : t->burstKeys)
            if (s == index)
                s = -1;
    std::memset(k->chunks, 0, sizeof k->chunks);
    k->chunkCount = 0;
    // Type 0 and selfIndex -1 together mark a free key, and the loops over the key array test for
    // them.
    k->typeIndex = 0;
    k->selfIndex = -1;
    if (Deb.keysInUse > 0)
        Deb.keyStack[--Deb.keysInUse] = uint16_t(index);
}

// The time by which the youngest particle and its ghosts have run out: at clock 10, a life of 2
// with 3 ghosts 0.1 apart gives 12.3.
float OrphanDue(const DebrisType *t, int clock) {
    float life = t ? t->life : 0.0f;
    float ghosts = t ? float(t->numGhosts) * t->ghostSeparation : 0.0f;
    return Deb.clock[clock] + life + ghosts;
}

// The chunks of a key that found no record: cut out of the group's chain
// and straight back to the pool, so no chain ever links a pooled buffer.
void ReturnUnfiled(DebrisKey *k, bool *filed) {
    const bool small = k->renderKind == DEBRIS_KIND_GLASS;
    int kept = 0;
    for (int i = 0; i < k->chunkCount; i++) {
        if (filed[i]) {
            // Kept chunks close up in their old order, so the chain stays without gaps and a new
            // first chunk may move to the front.
            k->chunks[kept++] = k->chunks[i];
        } else {
            CutChunk(k->chunks[i]);
            ReturnBuffer(k->chunks[i], small);
        }
    }
    k->chunkCount = int16_t(kept);
    RelinkChain(k);
}

// Files every chunk of a key on a clock's list, due at time; a chunk that
// finds no record goes back to the pool.
void FileChunks(DebrisKey *k, int clock, int kind, float time) {
    bool filed[DEBRIS_MAX_CHUNKS] = {};
    for (int i = 0; i < k->chunkCount; i++) {
        // Old records go first, so the chunk ends up with one record, and any record freed this
        // way is available to the take that follows.
        DropChunkRecords(k->chunks[i]);
        DebrisChunkRecord *r = TakeRecordForChunk();
        if (!r)
            continue;
        r->chunk = k->chunks[i];
        r->kind = kind;
        r->time = time;
        InsertRecord(clock, r);
        filed[i] = true;
    }
    ReturnUnfiled(k, filed);
}

// Lets the particles finish: the records fall due when the last particle has ended, whereas
// DropChunks files them as due now under other kinds. The draw record, if there is one, turns into
// an orphan.
void ReleaseChunks(DebrisKey *k, DebrisDrawRecord *d) {
    const DebrisType *t = TypeOf(k);
    const int clock = KeyClock(t);
    const int kind = k->renderKind == DEBRIS_KIND_GLASS ? 7 : 0;
    FileChunks(k, clock, kind, OrphanDue(t, clock));
    if (!d)
        return;
    // No chunk found a record, so all went back to the pool and nothing is left to draw.
    if (k->chunkCount == 0) {
        UnlinkDraw(d, d->type ? d->type->drawFlag : 0);
        std::memset(d, 0, sizeof *d);
        return;
    }
    // The old first chunk may have gone back to the pool, and draw records are looked up by the
    // chain's first chunk.
    d->chunk = k->chunks[0];
    d->type = DebrisGetType(k->typeIndex);
    // A null key with a chunk still set is what marks an orphan. The rotation and position are
    // copied next because the key may be reused right away.
    d->key = nullptr;
    d->mtx = k->drawRotation;
    d->pos[0] = k->pos.x;
    d->pos[1] = k->pos.y;
    d->pos[2] = k->pos.z;
}

// Empties a key without ending it. The wanted counts stay, so DebrisResizeAllKeys can give an
// active key its chunks back.
void DropChunks(DebrisKey *k) {
    const DebrisType *t = TypeOf(k);
    const int clock = KeyClock(t);
    const int kind = k->renderKind == DEBRIS_KIND_GLASS ? 9 : 2;
    // The lookup needs chunks[0], so it must come before FileChunks, which may move or return
    // chunks.
    DebrisDrawRecord *d = k->chunkCount ? FindDraw(k->chunks[0]) : nullptr;
    if (d) {
        if (k->listed)
            UnlinkDraw(d, d->type ? d->type->drawFlag : 0);
        d->chunk = nullptr;
        d->type = nullptr;
        d->key = nullptr;
    }
    FileChunks(k, clock, kind, Deb.clock[clock]);
    std::memset(k->chunks, 0, sizeof k->chunks);
    k->chunkCount = 0;
    k->capacity = 0;
}

// The rotations are applied in the order Z, Y, X; changing the order changes the result. The X
// step is optional.
void SetAngles(VuMtx *m, int a, int b, int c, bool third) {
    ZoMtxIdentity(m);
    ZoMtxRotateZ(m, a);
    ZoMtxRotateY(m, b);
    if (third)
        ZoMtxRotateX(m, c);
}

} // namespace

// ---- Set-up -------------------------------------------------------------

void DebrisReset() {
    // The tables lie in memory supplied by the caller of the set-up, so nothing is freed here.
    Deb = DebrisState{};
}

void DebrisInit(uint32_t *poolTop, uint32_t poolEnd, const char *particleTexture, int bigChunks,
                int keys, int types) {
    // One pool serves both parts: the chunk buffers are placed after the tables in the same
    // memory.
    DebrisInitEx(poolTop, poolEnd, poolTop, 0xFFFFFFFFu, particleTexture, bigChunks, keys, types);
}

void DebrisInitEx(uint32_t *poolTop, uint32_t poolEnd, uint32_t *trashTop, uint32_t trashEnd,
                  const char *texture, int bigChunks, int keys, int types) {
    if (!trashTop)
        trashTop = poolTop;
    if (bigChunks < 0)
        bigChunks = 0;
    if (keys < 0)
        keys = 0;
    // At least one type is needed, because slot 0 is filled with the blank type below.
    if (types < 1)
        types = 1;
    Deb.keyCount = keys;
    Deb.typeCount = types;
    Deb.bigCount = bigChunks;
    Deb.smallCount = DEBRIS_SMALL_CHUNKS;
    ZoSetFrameEndHook(DebrisFrameEndHook);

    const int buffers = bigChunks + DEBRIS_SMALL_CHUNKS;
    *poolTop = (*poolTop + 15u) & ~15u;
    // Two records for each buffer, so one chunk can have more than one event pending.
    Deb.recordCount = 2 * buffers;
    Deb.records = reinterpret_cast<DebrisChunkRecord *>(
        Carve(poolTop, int(sizeof(DebrisChunkRecord)) * Deb.recordCount));
    Deb.recordStack = reinterpret_cast<DebrisChunkRecord **>(
        Carve(poolTop, int(sizeof(void *)) * Deb.recordCount));
    Deb.bigStack = reinterpret_cast<void **>(Carve(poolTop, int(sizeof(void *)) * bigChunks));
    Deb.smallStack =
        reinterpret_cast<void **>(Carve(poolTop, int(sizeof(void *)) * DEBRIS_SMALL_CHUNKS));
    Deb.drawCount = buffers;
    Deb.draws = reinterpret_cast<DebrisDrawRecord *>(
        Carve(poolTop, int(sizeof(DebrisDrawRecord)) * buffers));
    Deb.keys = reinterpret_cast<DebrisKey *>(Carve(poolTop, int(sizeof(DebrisKey)) * keys, 16));
    Deb.keyStack = reinterpret_cast<uint16_t *>(Carve(poolTop, 2 * keys));
    Deb.types = reinterpret_cast<DebrisType *>(Carve(poolTop, int(sizeof(DebrisType)) * types));
    Deb.typePtrs = reinterpret_cast<DebrisType **>(Carve(poolTop, int(sizeof(void *)) * types));
    Deb.envStack =
        reinterpret_cast<void **>(Carve(poolTop, int(sizeof(void *)) * DEBRIS_ENVELOPE_TABLES));
    Deb.sphereList = reinterpret_cast<DebrisHazard *>(Carve(poolTop, 8 * keys));
    Deb.torusList = reinterpret_cast<DebrisHazard *>(Carve(poolTop, 8 * keys));
    // Carve does not check the end, so this one test covers all the tables above. A poolEnd of 0
    // turns it off.
    if (poolEnd && *poolTop > poolEnd)
        ZO_ERROR("DebrisInit - pool is too small by %d bytes", int(*poolTop - poolEnd));

    // Carved memory holds whatever was there before, and zero is what makes a key or type slot
    // read as unused.
    std::memset(Deb.keyStack, 0, 2 * size_t(keys));
    std::memset(static_cast<void *>(Deb.keys), 0, sizeof(DebrisKey) * size_t(keys));
    std::memset(static_cast<void *>(Deb.types), 0, sizeof(DebrisType) * size_t(types));
    std::memset(Deb.typePtrs, 0, sizeof(void *) * size_t(types));
    for (int i = 0; i < keys; i++)
        Deb.sphereList[i] = Deb.torusList[i] = {i, 3};

    // The blank type occupies slot 0, which lets typeIndex 0 mean that a key has no type. Real
    // types therefore start at slot 1.
    DebrisTypeBlank(&Deb.types[0]);
    Deb.typePtrs[0] = &Deb.types[0];
    Deb.typeSlotsUsed = 1;
    Deb.sphereCount = Deb.torusCount = keys;
    Deb.step = ZoVideoGetMode() == 3 ? 0.02f : 1.0f / 60.0f;

    // The particle materials, one per render kind.
    Deb.baseMtl = GlMakeTexturedMtl(poolTop, poolEnd, texture, 1, 2, 256, 0);
    struct Row {
        int f32, f36, f46, stream;
    };
    static const Row kRows[8] = {{0, 0, 3, 0}, {1, 1, 1, 1}, {3, 1, 1, 1}, {1, 1, 1, 0},
                                 {2, 1, 1, 0}, {0, 1, 0, 0}, {1, 0, 1, 0}, {6, 1, 0, 0}};
    for (int k = 0; k < 8; k++) {
        Deb.mtls[k] = nullptr;
        // Without a base texture just kind 6 is built, since it is the one that takes nothing from
        // the base material.
        if (!Deb.baseMtl && k != 6)
            continue;
        ZoMtl *m = ZoMtlCreate(1);
        m->colour[0] = m->colour[1] = m->colour[2] = 1.0f;
        m->alpha = 0.999f;
        m->attr = ZoMtlSet(m->attr, ZOMTL_A_ALPHA, uint32_t(kRows[k].f32));
        m->attr = ZoMtlSet(m->attr, {36, 1}, uint32_t(kRows[k].f36));
        m->attr = ZoMtlSet(m->attr, {40, 4}, 5);
        m->attr = ZoMtlSet(m->attr, ZOMTL_A_KEPT, 2);
        m->attr = ZoMtlSet(m->attr, ZOMTL_A_DEPTH, uint32_t(kRows[k].f46));
        if (kRows[k].stream)
            m->attr2 |= 4;
        if (k == 6) {
            m->attr = ZoMtlSet(m->attr, ZOMTL_A_LIGHTING, 2);
            m->attr = ZoMtlSet(m->attr, ZOMTL_A_VARIANT, 1);
            m->texture = -1;
            m->sortLevel = 128;
            const float w = float(ZoScreenWidth()), h = float(ZoScreenHeight());
            const float pw = float(ZoRoundUpPow2(ZoScreenWidth())),
                        ph = float(ZoRoundUpPow2(ZoScreenHeight()));
            // Scales and offsets between screen positions and a power-of-two sized texture. If a
            // width of 640 rounds up to 1024, the first value is (5120 - 32768) / 16384 = -1.6875
            // and the seventh is 639 / 1024.
            const float block[8] = {(8 * w - 32768) / (16 * pw),
                                    (8 * h - 32768) / (16 * ph),
                                    1.0f / 131072.0f,
                                    0.0f,
                                    1 / (16 * pw),
                                    1 / (16 * ph),
                                    (w - 1) / pw,
                                    (h - 1) / ph};
            // Five words in the parameter block, the last three in the offsets.
            std::memcpy(m->p, block, sizeof m->p);
            m->uOffset = block[5];
            m->vOffset = block[6];
            m->uSpeed = block[7];
        } else {
            m->texture = Deb.baseMtl->texture;
            m->sortLevel = Deb.baseMtl->sortLevel;
        }
        // The two low bits are cleared before the 1 goes in, so the field is 1 whatever it held
        // before.
        m->attr2 = (m->attr2 & ~uint64_t(3)) | 1;
        ZoMtlUpdate(m);
        Deb.mtls[k] = m;
    }

    // The pointers were zeroed above and just slot 0 was set, so this loop ends after the blank
    // type.
    for (int i = 0; i < Deb.typeCount && Deb.typePtrs[i]; i++) {
        DebrisTypePrepare(Deb.typePtrs[i]);
        Deb.typePtrs[i]->envelopeTable = nullptr;
    }
    Deb.envInUse = 0;
    Deb.enabled = true;
    // Has to follow the carving above, because it fills the stacks and reads the record and draw
    // counts.
    DebrisTrashableSetup(trashTop, trashEnd, bigChunks);

    for (int i = 0; i < keys; i++) {
        // Free keys are stacked in index order, so the first key handed out is key 0.
        Deb.keyStack[i] = uint16_t(i);
        DebrisKey &k = Deb.keys[i];
        k.state = k.cursor = 0;
        k.rotorAngleA = k.rotorAngleB = 0;
        k.cycles = 0;
        k.typeIndex = 0;
        k.selfIndex = -1;
    }
    Deb.keysInUse = 0;
}

// Lays out the chunk buffers and envelope tables and marks every chunk and record as free. Keys
// are not touched, so a chunk pointer still held by one no longer belongs to it afterwards.
void DebrisTrashableSetup(uint32_t *trashTop, uint32_t trashEnd, int bigChunks) {
    // The stack was carved for bigCount entries, so a larger request is cut to that.
    if (bigChunks > Deb.bigCount)
        bigChunks = Deb.bigCount;
    *trashTop = (*trashTop + 15u) & ~15u;
    const uint32_t start = *trashTop;
    // Worked out in 64 bits, so the sum with a start address high in the 32-bit range does not
    // wrap round.
    const int64_t need = int64_t(bigChunks) * DEBRIS_BIG_BYTES +
                         int64_t(DEBRIS_SMALL_CHUNKS) * DEBRIS_SMALL_BYTES +
                         int64_t(DEBRIS_ENVELOPE_TABLES) * DEBRIS_ENVELOPE_BYTES;
    if (uint64_t(start) + uint64_t(need) > uint64_t(trashEnd))
        ZO_ERROR("DebrisTrashableSetup - trash buffer is too small by %d bytes",
                 int(int64_t(start) + need - int64_t(trashEnd)));
    uint8_t *at = reinterpret_cast<uint8_t *>(uintptr_t(start));
    int size = 0;
    Deb.bigBase = at;
    for (int i = 0; i < bigChunks; i++) {
        Deb.bigStack[i] = ZoDmaBuildParticlePacket(at, &size);
        // The builder reports the packet's size and the next one starts right behind it.
        // DebrisBigBuffer finds buffers by a fixed DEBRIS_BIG_BYTES step, so the two sizes have to
        // agree.
        at += size;
    }
    Deb.smallBase = at;
    for (int i = 0; i < DEBRIS_SMALL_CHUNKS; i++) {
        Deb.smallStack[i] = ZoDmaBuildParticlePacketSmall(at, &size);
        at += size;
    }
    // Serves both as the end of the small buffers and as the start of the envelope tables.
    Deb.smallEnd = at;
    Deb.bigInUse = Deb.smallInUse = 0;
    for (int i = 0; i < DEBRIS_ENVELOPE_TABLES; i++) {
        Deb.envStack[i] = ZoDmaBuildEnvelopePacket(at, &size);
        at += size;
    }
    *trashTop = uint32_t(reinterpret_cast<uintptr_t>(at));
    Deb.lists[0] = Deb.lists[1] = nullptr;
    // Use shuffles the order of the stack, so it is filled again from the array.
    for (int i = 0; i < Deb.recordCount; i++)
        Deb.recordStack[i] = &Deb.records[i];
    Deb.recordsInUse = 0;
    for (int i = 0; i < Deb.drawCount; i++)
        std::memset(&Deb.draws[i], 0, sizeof(DebrisDrawRecord));
    for (DebrisDrawRecord *&c : Deb.categories)
        c = nullptr;
}

// Makes a fresh material on each call, sharing the base's texture and sort level. Field values are
// masked to their width, so a field32 of 18 becomes 2. A null base gives null.
ZoMtl *DebrisMtlCreateVariant(const ZoMtl *base, int streamFlag, int field32, int field46,
                              int field36) {
    if (!base)
        return nullptr;
    ZoMtl *m = ZoMtlCreate(1);
    m->colour[0] = m->colour[1] = m->colour[2] = 1.0f;
    m->alpha = 0.999f;
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_ALPHA, uint32_t(field32 & 15));
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_FILTER, uint32_t(field36 & 3));
    m->attr = ZoMtlSet(m->attr, {40, 4}, 5);
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_KEPT, 2);
    m->attr = ZoMtlSet(m->attr, ZOMTL_A_DEPTH, uint32_t(field46 & 3));
    if (streamFlag)
        m->attr2 |= 4;
    m->texture = base->texture;
    m->sortLevel = base->sortLevel;
    m->attr2 = (m->attr2 & ~uint64_t(3)) | 1;
    ZoMtlUpdate(m);
    return m;
}

// ---- Keys -----------------------------------------------------------------

DebrisKey *DebrisGetKey(int h) {
    if (h < 0 || h >= Deb.keyCount || !Deb.keys)
        return nullptr;
    // The range is checked, not whether the key is in use: a free key is returned too, with
    // typeIndex 0 and selfIndex -1.
    return &Deb.keys[h];
}

// Returns an index, or -1 when the system is off or the pool is empty. The key is not on the
// active list yet; DebrisKeyInit puts it there.
int DebrisKeyAlloc() {
    if (!Deb.enabled || Deb.keysInUse >= Deb.keyCount)
        return -1;
    const int index = Deb.keyStack[Deb.keysInUse++];
    DebrisKey &k = Deb.keys[index];
    std::memset(k.chunks, 0, sizeof k.chunks);
    k.chunkCount = k.cursor = k.capacity = k.wantedChunks = k.wantedCapacity = 0;
    k.burstRecords = 0;
    k.enabled = k.listed = k.visible = 1;
    k.portalScene = nullptr;
    k.portalRoom = 65535;
    k.selfIndex = int16_t(index);
    k.userValue = 0;
    k.next = k.prev = nullptr;
    return index;
}

// Binds a key to a type. A handle of -1 gets a new key, and a valid one is rebound while keeping
// its chunks. With a missing or disabled type the handle is left as it was.
void DebrisKeyInit(int *h, int typeIndex, float x, float y, float z) {
    if (!h || typeIndex == -1 || typeIndex == 0)
        return;
    DebrisType *t = DebrisGetType(typeIndex);
    if (!t || t->disabled)
        return;
    bool fresh = false;
    if (*h == -1) {
        *h = DebrisKeyAlloc();
        if (*h == -1)
            return;
        fresh = true;
    }
    DebrisKey *k = KeyOf(*h);
    if (!k)
        return;
    if (!fresh && k->selfIndex == -1)
        return; // a stale handle of a free key
    k->typeIndex = int16_t(typeIndex);
    k->renderKind = t->renderKind;
    k->state = 0;
    DebrisKeySetTimeOffset(k, t->timeOffset);
    k->spawn = DebrisSpawnHandler(t->genSort);
    k->velStyle = DebrisVelStyleHandler(t->genCode);
    k->cycles = 0;
    k->nextTrailTime = 0.0f;
    k->rotorAngleA = k->rotorAngleB = 0;
    k->trailIndex = 0;
    k->trailSkip = 0;
    // Bounded by the type's count and by the size of the trail array.
    for (int i = 0; i < t->numSpheres && i < DEBRIS_TRAIL; i++)
        k->trail[i].time = -1.0f;
    k->detailMask = 7;
    k->portalRoom = 65535;
    k->driftOffset = k->extraVel = k->emitterVel = ZoVec{0, 0, 0};
    k->hasSounds = 0;
    k->highlighted = 0;
    for (int16_t &state : k->soundState)
        state = 9999;
    k->refDist = 999999.0f;
    k->portalScene = nullptr;
    // Zeroed here and by each setter that moves or turns the key, so a radius worked out for the
    // old placement is not kept.
    k->boundsRadius = 0.0f;
    k->transient = 1;
    k->startTime = Deb.clock[KeyClock(t)];
    k->userValue = 0;
    // The earlier of the two times: onEnd 3 with startTime 5 gives 3. DebrisKeyStartEx replaces it
    // with the start time.
    k->lastEmit = k->onEnd < k->startTime ? k->onEnd : k->startTime;
    k->skip = 0;
    k->priority = uint16_t(PriorityByKind(t->renderKind));
    k->autoPriority = 0;
    for (const DebrisSound &s : t->sounds)
        if (s.sound != -1)
            k->hasSounds = 1;
    k->pos = ZoVec{x, y, z};
    DebrisKeySetOrientAngles(*h, 0, 0, 0);
    DebrisKeySetEmitAngles(*h, 0, 0);
    k->bounceFactor = 0.9f;
    k->emitParam = 0;
    k->wallAngle = 0;
    k->planeOffset = 0.0f;
    k->switchId = -1;
    k->switchParam = 0.0f;
    k->switchMode = 0;
    // A rebound key is already on the active list; putting it at the head again would break the
    // links around it.
    if (fresh) {
        k->prev = nullptr;
        k->next = Deb.active;
        if (Deb.active)
            Deb.active->prev = k;
        Deb.active = k;
    }
}

void DebrisKeyStartEx(int *h, int typeIndex, const ZoVec *pos, const ZoVec *emitterVel,
                      const ZoVec *extraVel, int cycles) {
    if (!Deb.enabled || !h || !pos)
        return;
    // A failed allocation leaves the handle at -1, for which KeyOf returns null, so the next test
    // covers that case.
    DebrisKeyInit(h, typeIndex, pos->x, pos->y, pos->z);
    DebrisKey *k = KeyOf(*h);
    if (!k || k->typeIndex == 0)
        return;
    const DebrisType *t = TypeOf(k);
    k->cycles = cycles;
    k->skip = 0;
    const float now = Deb.clock[KeyClock(t)];
    // Moves the on window so that it opens now and keeps its length: a window from 2 to 5 started
    // at clock 10 becomes 10 to 13.
    const float shift = now - k->onStart;
    k->onStart += shift;
    k->onEnd += shift;
    k->lastEmit = k->startTime;
    k->state = 1;
    k->refDist = DebrisDistToRefPoint(pos);
    // DebrisKeyInit has zeroed both velocities, so a null argument means no velocity.
    if (emitterVel)
        k->emitterVel = *emitterVel;
    if (extraVel)
        k->extraVel = *extraVel;
}

void DebrisKeyStart(int *h, int typeIndex, const ZoVec *pos, int cycles) {
    DebrisKeyStartEx(h, typeIndex, pos, nullptr, nullptr, cycles);
}

void DebrisKeyStartTagged(int *h, int typeIndex, const ZoVec *pos, int cycles, int userValue) {
    DebrisKeyStartEx(h, typeIndex, pos, nullptr, nullptr, cycles);
    // Set after the start, because DebrisKeyInit resets userValue to 0.
    if (DebrisKey *k = h ? KeyOf(*h) : nullptr)
        k->userValue = userValue;
}

void DebrisKeyInitRotated(int *h, int typeIndex, int16_t a, int16_t b, float x, float y, float z) {
    DebrisKeyInit(h, typeIndex, x, y, z);
    if (h && *h != -1) {
        DebrisKey *k = KeyOf(*h);
        // Comes after the init, which sets this rotation back to zero angles.
        SetAngles(&k->sprayRotation, a, b, 0, false);
        k->boundsRadius = 0.0f;
    }
}

namespace {

// The key a handle names when it may be ended; a stale handle is cleared.
DebrisKey *EndingKey(int *h) {
    if (!h || *h == -1)
        return nullptr;
    DebrisKey *k = KeyOf(*h);
    if (!k || InFreePart(*h)) {
        *h = -1;
        return nullptr;
    }
    // A key without a type cannot be ended, but its handle is kept.
    return k->typeIndex == 0 ? nullptr : k;
}

void EndKey(DebrisKey *k, int *h) {
    // The chunks must have been released or dropped by now, as FreeKey just wipes the pointers
    // without giving buffers back.
    Unlink(k);
    FreeKey(k, *h);
    *h = -1;
}

} // namespace

// Ends the key but leaves its live particles to run out. DebrisKeyKill files the same chunks as
// due at once and frees the draw record.
void DebrisKeyRelease(int *h) {
    DebrisKey *k = EndingKey(h);
    if (!k)
        return;
    // Looked up before ReleaseChunks, which can change the key's first chunk.
    DebrisDrawRecord *d = k->chunkCount ? FindDraw(k->chunks[0]) : nullptr;
    ReleaseChunks(k, d);
    EndKey(k, h);
}

void DebrisKeyKill(int *h) {
    DebrisKey *k = EndingKey(h);
    if (!k)
        return;
    DropChunks(k);
    EndKey(k, h);
}

void DebrisKeyReleaseSelf(DebrisKey *key) {
    if (!key)
        return;
    // A copy is passed because the call writes -1 through its pointer. Handles held elsewhere are
    // not cleared; EndingKey catches them while the key is free.
    int h = key->selfIndex;
    DebrisKeyRelease(&h);
}

void DebrisKeyDropChunks(int *h) {
    if (!h)
        return;
    DebrisKey *k = KeyOf(*h);
    if (k && k->typeIndex)
        DropChunks(k);
}

void DebrisDropAllChunks() {
    for (int i = 0; i < Deb.keyCount; i++)
        if (Deb.keys[i].typeIndex && Deb.keys[i].selfIndex != -1)
            DropChunks(&Deb.keys[i]);
}

void DebrisKillTransientKeys() {
    // Walks the array and not the active list, since the kill unlinks keys along the way.
    for (int i = 0; i < Deb.keyCount; i++)
        if (Deb.keys[i].typeIndex && Deb.keys[i].selfIndex != -1 && Deb.keys[i].transient) {
            int h = i;
            DebrisKeyKill(&h);
        }
}

void DebrisKillPanelKeys() {
    for (int i = 0; i < Deb.keyCount; i++) {
        // The type is looked up just for keys in use; a free key gives null and is passed over.
        const DebrisType *t = Deb.keys[i].selfIndex != -1 ? TypeOf(&Deb.keys[i]) : nullptr;
        if (Deb.keys[i].typeIndex && t && t->drawFlag == DEBRIS_DRAW_PANEL) {
            int h = i;
            DebrisKeyKill(&h);
        }
    }
}

void DebrisKillOrphansOfType(const DebrisType *type) {
    if (!type)
        return;
    for (int i = 0; i < Deb.drawCount; i++) {
        DebrisDrawRecord *d = &Deb.draws[i];
        // Skips free records, records whose key still lives and orphans of other types.
        if (!d->chunk || d->key || d->type != type)
            continue;
        void *chunk = d->chunk;
        const int clock = KeyClock(type);
        DropChunkRecords(chunk);
        // Size and address are saved before the draw record is cleared.
        const bool small = IsSmallBuffer(chunk);
        UnlinkDraw(d, type->drawFlag);
        std::memset(d, 0, sizeof *d);
        DebrisChunkRecord *r = TakeRecordForChunk();
        if (!r) {
            // With no record to time it, the chunk is cut loose and goes straight back to the
            // pool.
            CutChunk(chunk);
            ReturnBuffer(chunk, small);
            continue;
        }
        r->chunk = chunk;
        r->kind = small ? 9 : 2;
        r->time = Deb.clock[clock];
        InsertRecord(clock, r);
    }
}

// Brings the chunks in line with wantedChunks. Growing happens completely or not at all; shrinking
// files the surplus at the tail so its particles can run out.
void DebrisKeyResizeChunks(DebrisKey *key) {
    if (!key)
        return;
    const DebrisType *t = TypeOf(key);
    if (!t)
        return;
    const int n = key->wantedChunks - key->chunkCount;
    if (n == 0)
        return;
    if (n < 0) {
        // Each dropped chunk needs a record. Going from 5 chunks to 2 needs 3 free ones; with
        // fewer the key stays as it is. This is also why TakeRecord below cannot return null.
        if (Deb.recordCount - Deb.recordsInUse < -n)
            return;
        const int clock = KeyClock(t);
        const int kind = t->renderKind == DEBRIS_KIND_GLASS ? 7 : 0;
        // Remembered because a shrink to 0 clears chunks[0], which is the key to the draw record.
        void *first = key->chunks[0];
        for (int i = key->wantedChunks; i < key->chunkCount; i++) {
            DebrisChunkRecord *r = TakeRecord();
            r->chunk = key->chunks[i];
            r->kind = kind;
            r->time = OrphanDue(t, clock);
            InsertRecord(clock, r);
            if (key->wantedChunks > 0)
                CutChunk(key->chunks[i]); // a whole chain dropped stays one orphan group
            key->chunks[i] = nullptr;
        }
        key->chunkCount = key->wantedChunks;
        key->capacity = key->wantedCapacity;
        // The cursor may point into the part just cut off.
        if (key->cursor >= key->capacity)
            key->cursor = 0;
        RelinkChain(key);
        DebrisDrawRecord *d = FindDraw(first);
        if (d && key->chunkCount == 0) {
            // The key's group goes orphan: drawn frozen until it expires.
            d->key = nullptr;
            d->type = const_cast<DebrisType *>(t);
            d->mtx = key->drawRotation;
            d->pos[0] = key->pos.x;
            d->pos[1] = key->pos.y;
            d->pos[2] = key->pos.z;
            d->priority = key->priority;
            if (key->listed) {
                // Taken out and put back, because the new priority or kind can change its place in
                // the sorted list.
                UnlinkDraw(d, t->drawFlag);
                InsertDraw(d, t->drawFlag);
            }
        } else if (d) {
            d->type = const_cast<DebrisType *>(t);
            d->priority = key->priority;
            if (key->listed) {
                UnlinkDraw(d, t->drawFlag);
                InsertDraw(d, t->drawFlag);
            }
        }
        return;
    }
    // On failure the capacity stays unequal to the wanted one, so DebrisResizeAllKeys tries again
    // later.
    if (AttachChunks(key, t, n))
        key->capacity = key->wantedCapacity;
}

// Takes effect at once if the chunk count stays the same, and asks for chunks if the key has none.
// Other changes wait for DebrisKeyTopUpChunks or DebrisResizeAllKeys.
void DebrisKeySetParticleCount(DebrisKey *key, int count) {
    const DebrisType *t = TypeOf(key);
    if (!t)
        return;
    WantsFromType(key, t, count);
    if (key->wantedChunks == key->chunkCount)
        key->capacity = key->wantedCapacity;
    else if (key->chunkCount == 0 && key->wantedChunks > 0)
        DebrisKeyResizeChunks(key);
}

// Grows only; a surplus of chunks is left for DebrisResizeAllKeys.
void DebrisKeyTopUpChunks(DebrisKey *key) {
    if (key && key->chunkCount < key->wantedChunks)
        DebrisKeyResizeChunks(key);
}

void DebrisResizeAllKeys() {
    for (DebrisKey *k = Deb.active; k; k = k->next)
        if (k->wantedCapacity != k->capacity)
            DebrisKeyResizeChunks(k);
}

void DebrisTransformAll(const float *m) {
    if (!m)
        return;
    VuMtx rot;
    // Rotations are multiplied by the matrix without its translation, while positions go through
    // the full one.
    ZeroTranslation(&rot, m);
    const VuMtx *full = reinterpret_cast<const VuMtx *>(m);
    for (int i = 0; i < Deb.keyCount; i++) {
        DebrisKey &k = Deb.keys[i];
        if (!k.typeIndex || k.selfIndex == -1)
            continue;
        const DebrisType *t = TypeOf(&k);
        bool burst = false;
        if (t)
            for (int16_t s : t->burstKeys)
                burst |= s == i;
        // Burst keys are not moved: their pending kind 1 records are removed and their wanted
        // counts set to 0.
        if (burst) {
            for (int c = 0; c < k.chunkCount; c++)
                for (int list = 0; list < 2; list++)
                    for (DebrisChunkRecord *r = Deb.lists[list]; r;) {
                        // The next record is saved first, since UnlinkRecord nulls the link.
                        DebrisChunkRecord *n = r->next;
                        if (r->kind == 1 && r->chunk == k.chunks[c]) {
                            UnlinkRecord(list, r);
                            GiveRecord(r);
                        }
                        r = n;
                    }
            k.burstRecords = 0;
            k.wantedChunks = k.wantedCapacity = 0;
            continue;
        }
        VuMtx out;
        ZoMtxMul4x4(&out, &k.drawRotation, &rot);
        k.drawRotation = out;
        ZoVec p = k.pos;
        ZoVecMtxTransform(&k.pos, &p, full);
        k.boundsRadius = 0.0f;
    }
    for (int i = 0; i < Deb.drawCount; i++) {
        DebrisDrawRecord &d = Deb.draws[i];
        // Records with a key are covered by the loop above; orphans carry their own rotation and
        // position and are moved here.
        if (!d.chunk || d.key)
            continue;
        VuMtx out;
        ZoMtxMul4x4(&out, &d.mtx, &rot);
        d.mtx = out;
        ZoVec p{d.pos[0], d.pos[1], d.pos[2]}, q;
        ZoVecMtxTransform(&q, &p, full);
        d.pos[0] = q.x;
        d.pos[1] = q.y;
        d.pos[2] = q.z;
    }
}

// ---- Setters -----------------------------------------------------------------

void DebrisKeySetEmitAngles(int h, int16_t a, int16_t b) {
    if (DebrisKey *k = KeyOf(h)) {
        // The emit angles go to drawRotation, and the orient angles of the next setter go to
        // sprayRotation.
        SetAngles(&k->drawRotation, a, b, 0, false);
        k->boundsRadius = 0.0f;
    }
}

void DebrisKeySetOrientAngles(int h, int16_t a, int16_t b, int16_t c) {
    if (DebrisKey *k = KeyOf(h)) {
        SetAngles(&k->sprayRotation, a, b, c, true);
        k->boundsRadius = 0.0f;
    }
}

// An unknown handle gives a pointer of value -1, not null, so callers have to compare with that. A
// null matrix leaves rotation and position unchanged.
DebrisKey *DebrisKeySetMatrix(int h, const float *m) {
    DebrisKey *k = KeyOf(h);
    if (!k)
        return reinterpret_cast<DebrisKey *>(intptr_t(-1));
    if (m) {
        ZeroTranslation(&k->drawRotation, m);
        k->pos = ZoVec{m[12], m[13], m[14]};
    }
    k->boundsRadius = 0.0f;
    return k;
}

void DebrisKeySetRotation(int h, const float *m) {
    if (DebrisKey *k = KeyOf(h)) {
        // A null matrix resets the rotation to the identity here, unlike in DebrisKeySetMatrix.
        ZeroTranslation(&k->drawRotation, m);
        k->boundsRadius = 0.0f;
    }
}

void DebrisKeySetOrientMatrix(int h, const float *m) {
    if (DebrisKey *k = KeyOf(h)) {
        ZeroTranslation(&k->sprayRotation, m);
        k->boundsRadius = 0.0f;
    }
}

void DebrisKeySetPosition(int h, float x, float y, float z) {
    if (DebrisKey *k = KeyOf(h)) {
        k->pos = ZoVec{x, y, z};
        k->boundsRadius = 0.0f;
    }
}

void DebrisKeySetEmitterParams(int h, int16_t emitParam, int16_t wallAngle, float planeOffset,
                               float bounceFactor) {
    if (DebrisKey *k = KeyOf(h)) {
        k->emitParam = emitParam;
        k->wallAngle = wallAngle;
        k->planeOffset = planeOffset;
        k->bounceFactor = bounceFactor;
    }
}

void DebrisKeySetTimeOffsetByIndex(int h, float offset) {
    if (DebrisKey *k = KeyOf(h))
        DebrisKeySetTimeOffset(k, offset);
}

void DebrisKeySetSwitch(int h, int mode, int switchId, float param) {
    if (DebrisKey *k = KeyOf(h)) {
        k->switchMode = mode;
        k->switchId = switchId;
        k->switchParam = param;
    }
}

void DebrisKeySetGroupId(int h, uint16_t group) {
    if (DebrisKey *k = KeyOf(h))
        k->groupId = group;
}

void DebrisKeySetKindLimit(int h, uint16_t value, uint8_t flag) {
    if (DebrisKey *k = KeyOf(h)) {
        // With the flag set the value is ignored: the key's priority stays as the base to which
        // DebrisUpdatePriorities adds the distance.
        k->autoPriority = flag;
        if (!flag)
            k->priority = value;
    }
}

void DebrisKeySetPortalScene(int h, ZoGScn *scene) {
    DebrisKey *k = KeyOf(h);
    if (!k)
        return;
    // Room 65535 with a null scene means no room, and this stays if the search fails. The search
    // uses the key's position at the time of the call, so set the position first.
    k->portalRoom = 65535;
    k->portalScene = nullptr;
    if (!scene)
        return;
    const int room = ZoPortalFindRoom(scene, &k->pos);
    if (room >= 0) {
        k->portalRoom = uint16_t(room);
        k->portalScene = scene;
    }
}

void DebrisKeySetDetailMask(int h, uint8_t mask) {
    if (DebrisKey *k = KeyOf(h))
        k->detailMask = mask;
}

void DebrisKeyHighlight(int *h) {
    if (DebrisKey *k = h ? KeyOf(*h) : nullptr)
        k->highlighted = 1;
}

void DebrisKeySetUserValue(int h, int32_t value) {
    if (DebrisKey *k = KeyOf(h))
        k->userValue = value;
}

void DebrisKeyDisable(int *h) {
    if (DebrisKey *k = h ? KeyOf(*h) : nullptr)
        k->enabled = 0;
}

void DebrisKeyEnable(int *h) {
    if (DebrisKey *k = h ? KeyOf(*h) : nullptr)
        k->enabled = 1;
}

void DebrisKeyForceOn(int *h) {
    if (DebrisKey *k = h ? KeyOf(*h) : nullptr)
        k->enabled = 2;
}

void DebrisKeySetEmitterVelocity(int h, float x, float y, float z) {
    if (DebrisKey *k = KeyOf(h))
        k->emitterVel = ZoVec{x, y, z};
}

void DebrisKeySetExtraVel(int h, float x, float y, float z) {
    if (DebrisKey *k = KeyOf(h))
        k->extraVel = ZoVec{x, y, z};
}

void DebrisKeySetVisible(int h, int8_t visible) {
    if (DebrisKey *k = KeyOf(h))
        k->visible = uint8_t(visible);
}

int DebrisKeyGetChunkCount(int h) {
    const DebrisKey *k = KeyOf(h);
    return k ? k->chunkCount : 0;
}

int DebrisKeyHasChunks(int h) {
    return DebrisKeyGetChunkCount(h) > 0;
}

int DebrisSmallChunksInUse() {
    // Gives 1 or 0, whereas DebrisSmallInUse returns the number.
    return Deb.smallInUse > 0 ? 1 : 0;
}

int DebrisTypeKindLimit(int typeIndex) {
    const DebrisType *t = DebrisGetType(typeIndex);
    const int kind = t ? t->renderKind : -1;
    // The priority of the kinds a type is drawn as; none for any other.
    const bool drawn = kind == 0 || kind == 2 || kind == 3 || kind == DEBRIS_KIND_GLASS;
    return drawn ? PriorityByKind(kind) : 0;
}

void DebrisSetRefPoint(const ZoVec *point) {
    // Keeps the pointer and not a copy, so the point must live as long as it is set. Null makes
    // all distances 0.
    Deb.refPoint = point;
}

float DebrisDistToRefPoint(const ZoVec *point) {
    if (!Deb.refPoint || !point)
        return 0.0f;
    return ZoVecDist(point, Deb.refPoint, nullptr);
}

// Does its work on every sixth call, for one category: the next in turn that is not empty.
void DebrisUpdatePriorities() {
    if (++Deb.priorityCalls % 6)
        return;
    for (int n = 0; n < DEBRIS_CATEGORIES; n++) {
        Deb.priorityIndex = (Deb.priorityIndex + 1) % DEBRIS_CATEGORIES;
        if (Deb.categories[Deb.priorityIndex])
            break;
    }
    for (DebrisDrawRecord *d = Deb.categories[Deb.priorityIndex]; d; d = d->next)
        if (d->key && d->key->autoPriority) {
            // Starts from the key's own priority, so repeated passes do not add up. Distance 20
            // and priority 30000 give 40000; the cap keeps the sum within 16 bits. The record is
            // not moved in its list here.
            const float p = d->key->refDist * 500.0f + float(d->key->priority);
            d->priority = uint16_t(p > 65535.0f ? 65535.0f : p);
        }
}

// Repairs the order that DebrisUpdatePriorities disturbs, with at most one move on every sixth
// call. A 40000 behind a 30000 is moved ahead of it.
void DebrisResortCategory() {
    if (++Deb.resortCalls % 6)
        return;
    Deb.resortIndex = (Deb.resortIndex + 1) % DEBRIS_CATEGORIES;
    for (DebrisDrawRecord *d = Deb.categories[Deb.resortIndex]; d && d->next; d = d->next) {
        DebrisDrawRecord *n = d->next;
        if (n->priority > d->priority) {
            UnlinkDraw(n, Deb.resortIndex);
            InsertDraw(n, Deb.resortIndex);
            // The move has changed the links being walked, so the pass ends; anything still out of
            // order waits for a later turn.
            return;
        }
    }
}

// ---- Pools as seen from outside ------------------------------------------

int DebrisBigInUse() {
    return Deb.bigInUse;
}
int DebrisSmallInUse() {
    return Deb.smallInUse;
}
int DebrisBigCount() {
    return Deb.bigCount;
}
int DebrisRecordsInUse() {
    return Deb.recordsInUse;
}
int DebrisRecordCount() {
    return Deb.recordCount;
}
int DebrisKeysInUse() {
    return Deb.keysInUse;
}
int DebrisKeyCount() {
    return Deb.keyCount;
}
void *DebrisBigBuffer(int i) {
    // Counts by position in memory, not by stack order, so buffers in use are reachable too.
    return i >= 0 && i < Deb.bigCount ? Deb.bigBase + i * DEBRIS_BIG_BYTES : nullptr;
}
void *DebrisSmallBuffer(int i) {
    return i >= 0 && i < Deb.smallCount ? Deb.smallBase + i * DEBRIS_SMALL_BYTES : nullptr;
}
void *DebrisEnvelopeBuffer(int i) {
    // The test on smallEnd gives null as long as no buffers have been laid out.
    return i >= 0 && i < DEBRIS_ENVELOPE_TABLES && Deb.smallEnd
               ? Deb.smallEnd + i * DEBRIS_ENVELOPE_BYTES
               : nullptr;
}
DebrisDrawRecord *DebrisCategoryHead(int category) {
    return category >= 0 && category < DEBRIS_CATEGORIES ? Deb.categories[category] : nullptr;
}
DebrisChunkRecord *DebrisRecordListHead(int list) {
    return list == 0 || list == 1 ? Deb.lists[list] : nullptr;
}
ZoMtl *DebrisMaterial(int kind) {
    // Also null for a kind that was not built because the base texture was missing.
    return kind >= 0 && kind < 8 ? Deb.mtls[kind] : nullptr;
}
