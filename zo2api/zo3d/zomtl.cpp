// Materials and render planes. Records come from the heap, from an optional
// pool carved at start-up, or live elsewhere (scene and object images) and
// are attached. Each plane keeps a doubly linked list in ascending sort key,
// so materials sharing a texture follow each other and the planes stream
// uploads and selects it once. The background loader inserts and removes
// materials while the main thread walks the lists: both take the lock hooks.
#include "zomtl.h"

#include <cstring>

#include "ps2dma.h"
#include "ps2txtr.h"
#include "zo3d_state.h"
#include "zotex.h"
#include "zoerror.h"
#include "zofile.h"
#include "zomem.h"
#include "zomtl_local.h"
#include "zorndr_vu1.h"
#include "zoscoped.h"
#include "zothread.h"

// Creates, lists and releases material records and appends the geometry of the listed ones to the
// planes stream. Creating and attaching both fill a record and pass it to ZoMtlInsert, which files
// it by key; releasing unlinks it and deals with its storage by the pool and heap flags. A plane's
// number is its identity, while position and order, kept as inverses of each other, decide when it
// is drawn. ZoMtlRenderPlanes follows that order, links what each material has gathered and
// empties it. ZoMtlReset or ZoMtlInit has to come before any material is made, because both clear
// the list heads.
constinit ZoMtlState ZoMtlData{};

namespace {

ZoMtlState &st = ZoMtlData;
constexpr int kAnimMax = ZOMTL_ANIM_MAX;

// Stands in whenever no hook is set, so after ZoMtlReset the stored hook is not null.
int DefaultLoadHook(ZoMtl *) {
    return 0;
}

// The sort level fills the upper half and the texture number the lower, so level decides first and
// texture breaks ties. Level 2 with texture 5 gives 131077; level -1 with texture 5 gives -65531
// and sorts ahead of level 0. A texture of 0 or less counts as 0.
int32_t Key(const ZoMtl *m) {
    return int32_t(uint32_t(int32_t(m->sortLevel)) << 16) + (m->texture > 0 ? m->texture : 0);
}

// The plane number plus one, or 0 for a material in no list. The offset is needed because plane 0
// is a real plane: plane 3 is stored as 4.
int Listed(const ZoMtl *m) {
    return int(m->flags >> ZOMTL_F_LISTED_SHIFT);
}

// Writes the plane twice: the plain number, and the number plus one in the top byte that Listed
// reads. ZoMtlRemove clears only the second.
void SetPlaneBits(ZoMtl *m, int plane) {
    m->flags = (m->flags & ~(0xFFu << ZOMTL_F_PLANE_SHIFT) & 0x00FFFFFFu) |
               uint32_t(plane) << ZOMTL_F_PLANE_SHIFT | uint32_t(plane + 1) << ZOMTL_F_LISTED_SHIFT;
}

// Without a pool each record comes from the heap. With one, the search starts after the last slot
// handed out and wraps: in a pool of 4 with the cursor at 0 it tries 1, 2 and 3. The pool and heap
// flags set here tell ZoMtlRelease what to do with the storage.
ZoMtl *Allocate() {
    if (st.poolCount <= 0) {
        ZoMtl *m = static_cast<ZoMtl *>(ZO_MALLOC(int(sizeof(ZoMtl))));
        if (m)
            m->flags = ZOMTL_F_IN_USE | ZOMTL_F_HEAP;
        return m;
    }
    // The cursor's own record is not examined: meeting it again means full.
    for (int k = (st.poolCursor + 1) % st.poolCount; k != st.poolCursor;
         k = (k + 1) % st.poolCount) {
        if (st.pool[k].flags & ZOMTL_F_IN_USE)
            continue;
        // A freed slot keeps its old contents until this point, so it is cleared before the flags
        // are written.
        std::memset(static_cast<void *>(&st.pool[k]), 0, sizeof(ZoMtl));
        st.pool[k].flags = ZOMTL_F_IN_USE | ZOMTL_F_POOL;
        st.poolCursor = k;
        return &st.pool[k];
    }
    return nullptr;
}

// The default settings on a cleared record, then into the plane.
void Defaults(ZoMtl *m, int plane, float vSpeed) {
    m->alpha = 1.0f;
    m->lodBias = -90;
    m->lodShift = 0;
    m->vSpeed = vSpeed;
    // The highest level, which keeps a material at the end of its plane until its real level is
    // set and it is sorted again.
    m->sortLevel = 32767;
    m->frameMask = 0xFF000000u;
    m->remapSlot = 255;
    m->stream.mtl = m;
    m->stream.attributes = 0x3D;
    m->attr2 = ZoMtlSet(ZoMtlSet(0, ZOMTL_B_AFAIL, 3), ZOMTL_B_IIP, 1);
    m->attr =
        ZoMtlSet(ZoMtlSet(ZoMtlSet(0, ZOMTL_A_FILTER, 1), ZOMTL_A_ATST, 5), ZOMTL_A_AREF, 127);
    ZoRndrStreamStateInit(&m->stream, 1);
    ZoMtlInsert(m, plane);
    m->effectType = 0;
    m->drawKind = 0;
}

// Goes through ZoMtlCreate, so a default material lands on the current plane and takes a pool slot
// when there is a pool. It returns null when no record can be had.
ZoMtl *MakeDefault(int kept, int depth, int twoD) {
    ZoMtl *m = ZoMtlCreate(1);
    if (!m)
        return nullptr;
    m->colour[0] = m->colour[1] = m->colour[2] = 0.5f;
    m->alpha = 1.0f;
    m->lodShift = 0;
    m->lodBias = -100;
    m->attr = ZoMtlSet(ZoMtlSet(ZoMtlSet(m->attr, ZOMTL_A_ALPHA, 0), ZOMTL_A_KEPT, uint32_t(kept)),
                       ZOMTL_A_DEPTH, uint32_t(depth));
    if (twoD)
        m->attr2 = ZoMtlSet(m->attr2, ZOMTL_B_OVR8, 1);
    ZoMtlUpdate(m);
    return m;
}

void MakeDefaults() {
    st.default3D = MakeDefault(0, 0, 0);
    st.default2D = MakeDefault(2, 3, 1);
}

// Every material out of the plane lists; the defaults again when asked.
void ReleaseEverything(bool remakeDefaults) {
    // Without a pool the lists are the only record of what exists. Each release unlinks the head,
    // so the loop ends when the plane is empty.
    if (st.poolCount <= 0) {
        for (int p = 0; p < ZOMTL_PLANES; p++)
            while (st.heads[p])
                ZoMtlRelease(st.heads[p]);
    } else {
        // With a pool the slots are marked free and the lists dropped in one go under the lock,
        // instead of unlinking record by record. The animated list has to be emptied as well,
        // since it points at the same records.
        ZoScopedLock lock;
        for (int k = 0; k < st.poolCount; k++)
            st.pool[k].flags &= ~ZOMTL_F_IN_USE;
        for (ZoMtl *&h : st.heads)
            h = nullptr;
        st.animCount = 0;
    }
    // The defaults were in the lists too, so their pointers are dropped before new ones are made.
    st.default3D = st.default2D = nullptr;
    if (remakeDefaults)
        MakeDefaults();
}

// Moves a plane to a new position, shifting those between.
void MovePlane(int plane, int to) {
    // With planes 0, 1, 2, 3 in order, moving plane 1 to position 3 steps planes 2 and 3 down to
    // positions 1 and 2. The loops read the old order while they change position, so order is
    // rebuilt as the inverse only at the end.
    const int from = st.position[plane];
    if (to > from)
        for (int q = from + 1; q <= to; q++)
            st.position[st.order[q]]--;
    else
        for (int q = to; q < from; q++)
            st.position[st.order[q]]++;
    st.position[plane] = uint8_t(to);
    for (int p = 0; p < ZOMTL_PLANES; p++)
        st.order[st.position[p]] = uint8_t(p);
}

} // namespace

// With remove at 0 this brings the list into line with the material's present animation kind: an
// animated one is added once, and one that is no longer animated falls through and is taken off.
// The animated flag prevents a second entry.
void ZoMtlAnimTrack(ZoMtl *m, int remove) {
    if (!remove && ZoMtlIsAnimated(m)) {
        if (m->animated)
            return;
        if (st.animCount < kAnimMax)
            st.animList[st.animCount++] = m;
        m->animated = 1;
        return;
    }
    if (!m->animated)
        return;
    for (int k = 0; k < st.animCount; k++)
        if (st.animList[k] == m) {
            // The last entry fills the gap, so the order of the list is not kept. Removing entry 1
            // of 4 moves entry 3 into its place and leaves a count of 3.
            st.animList[k] = st.animList[--st.animCount];
            break;
        }
    m->animated = 0;
}

void ZoMtlModuleReset() {
    Zo3dStateRenew(st);
}

void ZoMtlReset() {
    // The old materials are released while the pool fields still describe where they came from;
    // those fields are cleared further down.
    if (st.setUp)
        ZoMtlShutdown();
    for (int p = 0; p < ZOMTL_PLANES; p++) {
        st.position[p] = st.order[p] = uint8_t(p);
        st.heads[p] = nullptr;
    }
    st.currentPlane = 0;
    st.setUp = true;
    st.pool = nullptr;
    st.poolCount = st.poolCursor = 0;
    st.animCount = 0;
    for (float &t : st.planeTime)
        t = 0.0f;
    st.loadHook = DefaultLoadHook;
    // Comes last because it inserts materials, which needs empty heads and a valid current plane.
    // The pool count is 0 here, so these defaults come from the heap.
    MakeDefaults();
}

// The cursor is a 32-bit address that is rounded up to 16 bytes and moved past the records, so
// 0x1004 becomes 0x1010 before the pool is placed. A count of 0 or less leaves the cursor alone
// and materials on the heap.
void ZoMtlInit(uint32_t *cursor, int count) {
    ZoMtlReset();
    if (count <= 0)
        return;
    // Has to run while the pool count is still 0, as only then does the release take the path that
    // frees heap records.
    ReleaseEverything(false); // the heap defaults give way to pool ones
    *cursor = (*cursor + 15) & ~15u;
    st.pool = reinterpret_cast<ZoMtl *>(uintptr_t(*cursor));
    *cursor += uint32_t(count) * sizeof(ZoMtl);
    std::memset(static_cast<void *>(st.pool), 0, size_t(count) * sizeof(ZoMtl));
    for (int k = 0; k < count; k++)
        st.pool[k].flags = ZOMTL_F_POOL;
    st.poolCount = count;
    st.poolCursor = 0;
    MakeDefaults();
}

// Does nothing unless set up, so a second call is harmless.
void ZoMtlShutdown() {
    if (!st.setUp)
        return;
    ReleaseEverything(false);
    st.setUp = false;
    st.animCount = 0;
}

void ZoMtlReleaseAll() {
    ReleaseEverything(true);
}

ZoMtl *ZoMtlDefault3D() {
    return st.default3D;
}
ZoMtl *ZoMtlDefault2D() {
    return st.default2D;
}

// Returns the last material made, or null when n is 0 or less. If allocation fails part way, the
// ones already made stay in the plane and the last of them is returned. New records have equal
// keys and go in ahead of their equals, so each one's next is the one made before it.
ZoMtl *ZoMtlCreateOnPlane(int n, int plane) {
    ZoMtl *last = nullptr;
    for (int k = 0; k < n; k++) {
        ZoMtl *m = Allocate();
        if (!m) {
            ZO_ERROR("Unable to allocate material");
            return last;
        }
        Defaults(m, plane, 1.0f);
        last = m;
    }
    return last;
}

ZoMtl *ZoMtlCreate(int n) {
    return ZoMtlCreateOnPlane(n, st.currentPlane);
}

// Places the record at the cursor, rounded up to 16 bytes, and moves the cursor past it. The
// memory stays the caller's: the record has neither the pool nor the heap flag, so releasing it
// frees nothing.
ZoMtl *ZoMtlCreateInBuffer(int, uint8_t **cursor) {
    ZoMtl *m = reinterpret_cast<ZoMtl *>((uintptr_t(*cursor) + 15) & ~uintptr_t(15));
    *cursor = reinterpret_cast<uint8_t *>(m + 1);
    std::memset(static_cast<void *>(m), 0, sizeof *m);
    Defaults(m, st.currentPlane, 0.0f);
    // Attaching overwrites the list links without unlinking, so a record still listed would leave
    // its neighbours pointing at it.
    ZoMtlRemove(m); // attaching inserts it again
    ZoMtlAttach(m);
    return m;
}

// Takes over a record whose memory belongs to someone else, such as part of a loaded image. It
// must not be in a list, because its links and listed byte are simply overwritten. Settings such
// as colour, texture and sort level are kept, and the last two decide where it is inserted.
void ZoMtlAttachOnPlane(ZoMtl *m, int plane) {
    m->attr &= ~uint64_t(0xFFFFFFFFu); // linked material
    m->paramBlock = nullptr;
    m->next = m->prev = nullptr;
    m->flags = (m->flags | ZOMTL_F_IN_USE) & ~(ZOMTL_F_POOL | ZOMTL_F_HEAP | ZOMTL_F_BUILT) &
               ~(0xFFu << ZOMTL_F_LINKS_SHIFT) & ~(0xFFu << ZOMTL_F_LISTED_SHIFT);
    // Addresses stored in a file mean nothing here: the callback comes only
    // from the update, the program from the update, and the lighting
    // material of the normal-map types is converted by the scene reader.
    m->draw = nullptr;
    m->renderState[0] = m->renderState[1] = 0;
    m->stream.program = nullptr;
    // ZoNormalMapMtlDraw reads this word as an address and skips it when it is 0.
    if (m->effectType == 138 || m->effectType == 141)
        m->p[1] = 0;
    m->animated = 0;
    m->remapSlot = 255;
    // Set bits in the mask protect the frame buffer, so alpha is written only when the attribute
    // asks for it.
    m->frameMask = ZoMtlGet(m->attr, ZOMTL_A_FBALPHA) ? 0 : 0xFF000000u;
    m->stream.mtl = m;
    ZoRndrStreamStateInit(&m->stream, 1);
    ZoMtlInsert(m, plane);
}

void ZoMtlAttach(ZoMtl *m) {
    ZoMtlAttachOnPlane(m, st.currentPlane);
}

// Drops the texture reference, unlinks the record and then handles the storage by its flags: a
// pool slot becomes reusable, a heap record is freed and an attached one is left to its owner.
// Null is ignored.
void ZoMtlRelease(ZoMtl *m) {
    if (!m)
        return;
    if (m->texture > 0)
        ZoTexDecRef(m->texture);
    // Unlinking comes before the in-use flag is cleared, as a free slot may be handed out again at
    // once.
    ZoMtlRemove(m);
    if (m->flags & ZOMTL_F_POOL) {
        if (!(m->flags & ZOMTL_F_IN_USE))
            ZO_DEBUGMSG("Attempted to release a material that is already free");
        m->flags &= ~ZOMTL_F_IN_USE;
        return;
    }
    m->flags &= ~ZOMTL_F_IN_USE;
    if (m->flags & ZOMTL_F_HEAP)
        ZO_FREE(m);
}

// Cuts the first linked material out of the chain: with m linked to A and A to B, m ends up linked
// to B. A's link count then drops by one, and A is released only when that reaches 0, so a count
// of 2 leaves it alive for its other user.
void ZoMtlChainRelease(ZoMtl *m) {
    ZoMtl *first = ZoMtlLinked(m);
    if (!first)
        return;
    // The low half of attr is the link. It is copied from the first material here because that
    // record may be gone after the release below.
    m->attr = (m->attr & ~uint64_t(0xFFFFFFFFu)) | uint32_t(first->attr);
    const int links = int8_t(first->flags >> ZOMTL_F_LINKS_SHIFT) - 1;
    first->flags = (first->flags & ~(0xFFu << ZOMTL_F_LINKS_SHIFT)) |
                   (uint32_t(uint8_t(links)) << ZOMTL_F_LINKS_SHIFT);
    if (links <= 0)
        ZoMtlRelease(first);
}

// Walks to the first material whose key is not smaller and goes in ahead of it. With keys 10, 20
// and 30, a new 20 lands between 10 and the old 20. A plane out of range is reported and the
// material is left unlisted.
void ZoMtlInsert(ZoMtl *m, int plane) {
    ZoScopedLock lock;
    if (plane < 0 || plane >= ZOMTL_PLANES) {
        ZO_ERROR("ZoMtlInsert - Renderplane out of range");
        return;
    }
    SetPlaneBits(m, plane);
    m->next = m->prev = nullptr;
    const int32_t key = Key(m);
    ZoMtl *h = st.heads[plane];
    if (h && Key(h) < key) {
        ZoMtl *at = h;
        while (at->next && Key(at->next) < key)
            at = at->next;
        m->next = at->next;
        m->prev = at;
        if (at->next)
            at->next->prev = m;
        at->next = m;
    } else {
        // Reached when the plane is empty or its head's key is equal or greater, so the material
        // becomes the new head.
        m->next = h;
        if (h)
            h->prev = m;
        st.heads[plane] = m;
    }
    ZoMtlAnimTrack(m, 0);
}

// A material with a predecessor is unlinked through it; one without must be a head, and the listed
// byte says of which plane, so no search is needed. A material in no list passes through
// unchanged.
void ZoMtlRemove(ZoMtl *m) {
    ZoScopedLock lock;
    if (m->prev) {
        m->prev->next = m->next;
    } else if (Listed(m)) {
        const int plane = Listed(m) - 1;
        if (st.heads[plane] != m) {
            ZO_ERROR("attempted to remove material that was not already in system list");
            return;
        }
        st.heads[plane] = m->next;
    }
    if (m->next)
        m->next->prev = m->prev;
    m->next = m->prev = nullptr;
    m->flags &= ~(0xFFu << ZOMTL_F_LISTED_SHIFT);
    ZoMtlAnimTrack(m, 1);
}

void ZoMtlMoveToPlane(ZoMtl *m, int plane) {
    SetPlaneBits(m, plane);
    ZoMtlInsert(m, plane);
}

// Returns the previous plane so that a caller can put it back. A plane out of range leaves the
// setting as it was.
int ZoMtlSetCurrentRenderPlane(int plane) {
    const int was = st.currentPlane;
    if (plane < 0 || plane >= ZOMTL_PLANES) {
        ZO_ERROR("ZoMtlSetCurrentRenderPlane out of range");
        return was;
    }
    st.currentPlane = plane;
    return was;
}

void ZoMtlSetRenderPlanePosition(int plane, int to) {
    if (to < 0 || to >= ZOMTL_PLANES) {
        ZO_ERROR("neworder of %d exceeds maximum renderplane position of %d", to, ZOMTL_PLANES - 1);
        return;
    }
    if (plane >= 0 && plane < ZOMTL_PLANES)
        MovePlane(plane, to);
}

void ZoMtlSetRenderPlaneBefore(int a, int b) {
    if (a == b) {
        ZO_ERROR("Cannot set renderplane %d before itself", a);
        return;
    }
    if (st.position[a] == st.position[b] - 1)
        return;
    // When a lies ahead of b, taking it out closes a gap below b, so the target is one less. With
    // a at 1 and b at 4, a goes to 3 and b stays at 4; with a at 4 and b at 1, a goes to 1 and b
    // moves to 2.
    ZoMtlSetRenderPlanePosition(a, st.position[a] < st.position[b] ? st.position[b] - 1
                                                                   : st.position[b]);
}

void ZoMtlSetRenderPlaneAfter(int a, int b) {
    if (a == b) {
        ZO_ERROR("Cannot set renderplane %d after itself", a);
        return;
    }
    if (st.position[a] == st.position[b] + 1)
        return;
    // The mirror case: with a at 1 and b at 4, a takes 4 and b drops to 3; with a at 4 and b at 1,
    // a goes to 2.
    ZoMtlSetRenderPlanePosition(a, st.position[a] < st.position[b] ? st.position[b]
                                                                   : st.position[b] + 1);
}

void ZoMtlGetRenderPlanePositions(uint8_t *out, int n) {
    // The count is held between 0 and the number of planes, so a larger n leaves the rest of the
    // caller's array untouched.
    std::memcpy(out, st.position, size_t(n < ZOMTL_PLANES ? (n > 0 ? n : 0) : ZOMTL_PLANES));
}

void ZoMtlGetRenderPlaneOrder(uint8_t *out, int n) {
    std::memcpy(out, st.order, size_t(n < ZOMTL_PLANES ? (n > 0 ? n : 0) : ZOMTL_PLANES));
}

ZoMtl *ZoMtlGetPlaneHead(int plane) {
    return plane >= 0 && plane < ZOMTL_PLANES ? st.heads[plane] : nullptr;
}

// A nonzero argument restarts the walk and 0 continues it; null marks the end. Planes come by
// number, not by drawing position. The place is kept in the shared state, so only one walk can run
// at a time.
ZoMtl *ZoMtlIterate(int first) {
    if (first) {
        st.iterPlane = 0;
        st.iterAt = nullptr;
    } else if (st.iterAt) {
        st.iterAt = st.iterAt->next;
        if (st.iterAt)
            return st.iterAt;
        st.iterPlane++;
    }
    for (; st.iterPlane < ZOMTL_PLANES; st.iterPlane++)
        if (st.heads[st.iterPlane])
            return st.iterAt = st.heads[st.iterPlane];
    return st.iterAt = nullptr;
}

int ZoMtlIsValid(const ZoMtl *m) {
    return m && (m->flags & ZOMTL_F_IN_USE) ? 1 : 0;
}

void *ZoMtlGetPacket(ZoMtl *m) {
    return m;
}

int ZoMtlGetDepthWriteFlag(const ZoMtl *m) {
    return m->flags & ZOMTL_F_DEPTH_WRITE ? -1 : 0;
}

ZoMtlLoadHook ZoMtlSetLoadHook(ZoMtlLoadHook hook) {
    const ZoMtlLoadHook was = st.loadHook;
    st.loadHook = hook ? hook : DefaultLoadHook;
    return was;
}

// The bytes are the record as it stands in memory, list links and addresses included.
int ZoMtlWrite(int file, const ZoMtl *m) {
    ZoFileWrite(file, m, int(sizeof *m));
    return int(sizeof *m);
}

namespace {

constexpr uint64_t kAttr2Fields = (1u << 11) - 1; // ZOMTL_B_AFAIL .. ZOMTL_B_RELINK

// Builds a material from a file record. The shorter version fills only the base part and leaves
// the rest at zero. The read is checked before anything is created, so a short record leaves no
// material behind.
ZoMtl *ReadRecord(int file, int version) {
    ZoMtlFileRecordV2 r{};
    const int size = version == 2 ? int(sizeof r) : int(sizeof r.base);
    if (ZoFileRead(file, &r, size) != size) {
        ZO_WARNING("ZoMtlRead : short material record");
        return nullptr;
    }
    ZoMtl *m = ZoMtlCreate(1);
    if (!m)
        return nullptr;
    const ZoMtlFileRecord &b = r.base;
    // A textured colour modulates the texel, whose full intensity is 0.5.
    const float scale = b.texture != -1 ? 0.5f : 1.0f;
    for (int k = 0; k < 3; k++)
        m->colour[k] = b.colour[k] * scale;
    m->alpha = b.alpha;
    std::memcpy(m->p, b.p, sizeof m->p);
    m->texture = b.texture > 0 ? b.texture : 0;
    m->sortLevel = b.sortLevel;
    // The file holds differences from the defaults: a delta of 10 turns the default bias of -90
    // into -80.
    m->lodBias = int16_t(m->lodBias + b.lodBiasDelta);
    m->lodShift = uint8_t(m->lodShift + b.lodShiftDelta);
    m->uvAnim = b.uvAnim;
    m->effectType = b.effectType;
    m->drawKind = b.drawKind;
    m->uOffset = b.uOffset;
    m->vOffset = b.vOffset;
    m->uSpeed = b.uSpeed;
    m->vSpeed = b.vSpeed;
    // Only the upper half comes from the file, as the lower half is the link to another material.
    m->attr = (m->attr & 0xFFFFFFFFu) | (uint64_t(b.attrBits) << 32);
    m->attr2 = (m->attr2 & ~kAttr2Fields) | (b.attr2Bits & kAttr2Fields);
    m->frameMask = ZoMtlGet(m->attr, ZOMTL_A_FBALPHA) ? 0 : 0xFF000000u;
    if (version == 2)
        m->context = int8_t(r.context != 0);
    ZoMtlUpdate(m); // re-sorts it for its texture and level
    return m;
}

} // namespace

ZoMtl *ZoMtlRead(int file) {
    return ReadRecord(file, 1);
}

ZoMtl *ZoMtlReadV2(int file) {
    return ReadRecord(file, 2);
}

// Appends every selected material that has geometry to the planes stream. Texture and program are
// sent only when they differ from the previous material's, which is what the sorted lists are for.
void ZoMtlRenderPlanes(uint32_t planeMask) {
    ZoRndrStream *s = ZoRndrPlanesStream;
    if (!s)
        return;
    ZoPacketChainLink(s);
    s->mtl = nullptr;
    s->texture = 0;
    // Turns the mask of planes into one of positions. If plane 0 is at position 2 and plane 1 at
    // position 0, a mask of 3 becomes 5 and plane 1 is drawn first.
    uint32_t positions = 0;
    for (int p = 0; p < ZOMTL_PLANES; p++)
        if (planeMask & (1u << p))
            positions |= 1u << st.position[p];
    const uint32_t *lastProgram = nullptr;
    const uint32_t *const lowerSeven = ZoRndrProgramBlock(21);
    bool kindSeven = false;
    for (int pos = 0; pos < ZOMTL_PLANES && positions; pos++) {
        if (!(positions & (1u << pos)))
            continue;
        for (ZoMtl *m = st.heads[st.order[pos]]; m; m = m->next) {
            ZoRndrStream &ms = m->stream;
            // Upload, select, program and packet take at most this much.
            if (ms.head && ms.head != ms.tail && ZoRndrPacketRoom(s->tail, 1024)) {
                // Phase 1 comes before the texture comparison, so the callback may still change
                // the texture. Phase 2 follows the material's own settings, and phase 3 follows
                // its geometry.
                if (m->draw)
                    m->draw(m, s, 1);
                if (m->texture != s->texture) {
                    ZoTexStreamAccommodate(s, m->texture, 0);
                    s->tail = static_cast<uint32_t *>(ZoTexSet(s->tail, m->texture, m->context));
                    s->texture = m->texture;
                }
                if (ms.program != lastProgram) {
                    if (ms.program == lowerSeven) {
                        ZoRndrStreamSetMicrocode(7, s);
                        kindSeven = true;
                    } else if (kindSeven) {
                        ZoRndrStreamSetMicrocode(6, s);
                        kindSeven = false;
                    }
                    if (ms.program)
                        s->tail = static_cast<uint32_t *>(ZoDmaTagOpenCall(s->tail, ms.program));
                    lastProgram = ms.program;
                }
                s->tail = static_cast<uint32_t *>(ZoDmaTagOpenCall(s->tail, m->sbdata));
                s->tail =
                    static_cast<uint32_t *>(ZoRndrEmitZbufRegs(s->tail, ZoMtlGetDepthWriteFlag(m)));
                s->mtl = m;
                if (m->draw)
                    m->draw(m, s, 2);
                // Into the material's geometry and, from its open tail, back.
                s->tail = static_cast<uint32_t *>(ZoDmaTagOpenNext(s->tail, ms.head));
                // The second word of the material's last tag is its address. Pointing it at the
                // stream's current tail makes the transfer return here after the geometry.
                ms.tail[1] = uint32_t(uintptr_t(s->tail));
                if (m->draw)
                    m->draw(m, s, 3);
                ZoRndrStreamStateInit(&ms, 1);
                // Forgetting the program makes the next material call its own again, even if it is
                // the same one.
                if (ZoMtlGet(m->attr2, ZOMTL_B_RELINK))
                    lastProgram = nullptr;
            }
            // Done for skipped materials too, so geometry that found no room is dropped and does
            // not carry over to the next frame.
            ms.head = ms.tail = nullptr;
        }
        if (kindSeven) {
            ZoRndrStreamSetMicrocode(6, s);
            kindSeven = false;
        }
    }
    ZoRndrStreamClose(s);
    s->mtl = nullptr;
    s->texture = 0;
    ZoRndrReleaseScreenCopyVram();
}

// Rendering a plane empties its materials, so what is reported here lies in planes that were not
// drawn or was added afterwards.
void ZoMtlCheckFlushed() {
    for (ZoMtl *h : st.heads)
        for (ZoMtl *m = h; m; m = m->next)
            if (m->stream.head && m->stream.head != m->stream.tail)
                ZO_DEBUGMSG("Material %08x has not been flushed at end of frame",
                            uint32_t(uintptr_t(m)));
}

void ZoMtlFrameEnd() {}
void ZoMtlFlip() {}
