// Ordering table for depth-sorted triangle blocks (translucent surfaces).
//
// Each block is bucket-sorted by view depth at draw time and packed into one
// VU1 packet of batches of at most 14 triangles; the packet is entered as one
// item into a slot by its nearest depth. The flush walks the slots from the
// farthest to the nearest and links every item, with its material, matrix
// and clip result, into the sorted stream. Batch layout in VU1 data memory
// (relative to the double-buffer base): 2 the header (9n', 1, 0, 0), 3 + 9k
// the k-th triangle's nine quadwords, 0xD2 the batch's GIF tag; the program
// runs at 0x300.
#include <cstring>

#include "ps2dma.h"
#include "zocamera.h"
#include "zoerror.h"
#include "zomath.h"
#include "zomem.h"
#include "zomtl.h"
#include "zorndr_local.h"
#include "zovu0.h"

using namespace zorndr;

namespace {

constexpr int kBuckets = OtState::kBuckets;
constexpr int kNodes = OtState::kNodes;
constexpr int kMaxTris = OtState::kMaxTris;
constexpr int kBatch = 14;
constexpr int kTriQw = 10; // one triangle record: its tag and three 48-byte vertices
constexpr uint64_t kRegsStRgbaqXyz2 = ZoGifRegs({ZOGIF_ST, ZOGIF_RGBAQ, ZOGIF_XYZ2});

using Node = OtState::Node;

int &initialised = rndr.ot.initialised;
int &slotCount = rndr.ot.slotCount, &itemCount = rndr.ot.itemCount, &freeItems = rndr.ot.freeItems;
ZoRndrOtItem *&slots = rndr.ot.slots, *&items = rndr.ot.items;
int &firstAdd = rndr.ot.firstAdd;
uint32_t *&header = rndr.ot.header; // REF tag and the GIF tag it sends to VU 0x56

Node *(&buckets)[kBuckets] = rndr.ot.buckets;
Node (&nodes)[kNodes] = rndr.ot.nodes;
int &nodesFree = rndr.ot.nodesFree;
int &highest = rndr.ot.highest;
float (&depths)[kMaxTris] = rndr.ot.depths;

int Clamp(float v, int top) {
    if (!(v >= 0.0f)) // also NaN
        return 0;
    return v >= float(top) ? top : int(v);
}

// The next triangle in drawing order: farthest bucket first, each bucket's
// list in list order; a bucket is emptied as its list is taken.
struct Taker {
    int bucket = highest;
    Node *node = nullptr;
    const uint32_t *Next() {
        while (!node && bucket >= 0) {
            node = buckets[bucket];
            buckets[bucket--] = nullptr;
        }
        const Node *n = node;
        node = node->next;
        return static_cast<const uint32_t *>(n->data);
    }
};

void AllocFailed(int count) {
    ZO_ERROR("unable to allocation %d otitems", count);
}

} // namespace

void ZoRndrOtInit(int slotsWanted, int itemsWanted) {
    if (initialised)
        return;
    if (!header) {
        header = static_cast<uint32_t *>(ZoDmaAllocPermanent(32));
        if (!header)
            return;
    }
    ZoQwPut(header, ZoDmaTag0(1, 0, ZODMA_REF), ZoAddr(header + 4), 0,
            ZoVifUnpack(ZOVIF_V4_32, 1, 0x56));
    ZoGifTagOpen(header + 4, 0, 1, 1, ZOGS_PRIM_TRIFAN, ZOGIF_PACKED, 3, kRegsStRgbaqXyz2);
    slots = static_cast<ZoRndrOtItem *>(ZO_MALLOC(slotsWanted * int(sizeof(ZoRndrOtItem))));
    if (!slots) {
        AllocFailed(slotsWanted);
        return;
    }
    items = static_cast<ZoRndrOtItem *>(ZO_MALLOC(itemsWanted * int(sizeof(ZoRndrOtItem))));
    if (!items) {
        AllocFailed(itemsWanted);
        ZO_FREE(slots);
        slots = nullptr;
        return;
    }
    std::memset(slots, 0, size_t(slotsWanted) * sizeof(ZoRndrOtItem));
    std::memset(items, 0, size_t(itemsWanted) * sizeof(ZoRndrOtItem));
    slotCount = slotsWanted;
    itemCount = freeItems = itemsWanted;
    initialised = 1;
}

void ZoRndrOtFree() {
    if (!initialised)
        return;
    ZO_FREE(slots);
    ZO_FREE(items);
    slots = items = nullptr;
    slotCount = itemCount = freeItems = 0;
    initialised = 0;
}

void ZoRndrOtBucketsClear() {
    std::memset(buckets, 0, sizeof buckets);
    highest = 0;
}

int ZoRndrOtBucketInsert(const void *data, float key) {
    if (nodesFree == 0)
        return 0;
    const int b = Clamp(key, kBuckets - 1);
    Node *n = &nodes[--nodesFree];
    n->next = buckets[b];
    n->data = data;
    buckets[b] = n;
    if (b > highest)
        highest = b;
    return 1;
}

void ZoRndrOtInsertItem(ZoRndrOtItem *item) {
    ZoRndrOtItem &slot = slots[Clamp(item->depth * 2.0f, slotCount - 1)];
    item->next = slot.next;
    slot.next = item;
}

void ZoRndrOtAdd(const VuMtx *m, int clip, ZoMtl *mtl, const void *triangles, int n) {
    if (!initialised || n > kMaxTris || n < 1 || freeItems == 0)
        return;
    if (firstAdd) {
        ZoRndrOtBucketsClear();
        firstAdd = 0;
    }
    nodesFree = kNodes;
    const int batches = (n + kBatch - 1) / kBatch;
    const int packetQw = 4 * batches + n + 1;
    // Matrix copy and packet: refused whole before anything is written.
    if (!ZoRndrPacketRoom(ZoRndrPacketCursor, (4 + packetQw) * 16))
        return;

    VuMtx view, transform;
    ZoMtxInvRigid(&view, &ZoCameraGetCurrentRecord()->mtx);
    if (m)
        ZoMtxMul4x4(&transform, m, &view);
    else
        transform = view;
    const VuVec *records = static_cast<const VuVec *>(triangles);
    const float nearest =
        ZoTriDepthListVU0(&depths[n - 1], records + kTriQw * (n - 1), &transform, n);
    for (int i = n - 1; i >= 0; i--)
        if (!ZoRndrOtBucketInsert(records + kTriQw * i, depths[i])) {
            ZoRndrOtBucketsClear();
            nodesFree = kNodes;
            return;
        }

    VuMtx *copy = static_cast<VuMtx *>(ZoRndrPacketAlloc(4));
    *copy = m ? *m : ZoMtxIdentityConst;
    uint32_t *const packet = reinterpret_cast<uint32_t *>(ZoRndrPacketCursor);
    uint32_t *p = packet;
    Taker take;
    for (int left = n; left > 0; left -= kBatch) {
        const int count = left < kBatch ? left : kBatch;
        p = ZoQwPut(p, ZoDmaTag0(2, 0, ZODMA_CNT), 0, 0,
                    ZoVifUnpack(ZOVIF_V4_32, 1, 0xD2, ZOVIF_UNPACK_REL));
        p = static_cast<uint32_t *>(ZoGifTagOpen(p, 3 * count, 1, 1, ZOGS_PRIM_TRISTRIP,
                                                 ZOGIF_PACKED, 3, kRegsStRgbaqXyz2));
        p = ZoQwPut(p, ZoVifUnpack(ZOVIF_V4_16, 1, 2, ZOVIF_UNPACK_REL),
                    uint32_t(9 * count) | 1u << 16, 0, ZoVifStcycl(1, 1));
        for (int k = 0; k < count; k++) {
            const uint32_t *tri = take.Next();
            p = ZoQwPut(p, tri[0], tri[1], tri[2],
                        (tri[3] & 0xFFFF0000u) | uint32_t(3 + 9 * k) | ZOVIF_UNPACK_REL);
        }
        p = ZoQwPut(p, ZoDmaTag0(0, 0, ZODMA_CNT), 0, 0, ZoVifMscal(0x300));
    }
    ZoDmaTagOpenRet(p);
    highest = 0;
    ZoRndrPacketAlloc(packetQw);

    ZoRndrOtItem *item = &items[--freeItems];
    item->packet = packet;
    item->matrix = copy;
    item->mtl = mtl;
    item->depth = nearest;
    item->clip = clip;
    ZoRndrOtInsertItem(item);
}

void ZoRndrOtFlush() {
    if (!initialised || freeItems == itemCount)
        return;
    ZoRndrStream *s = ZoRndrSortedStream;
    ZoPacketChainLink(s);
    ZoRndrStreamUpdateAttributes(s);
    ZoRndrStreamLinkView(s);
    // Every flush sends its first material, whatever the stream last held.
    s->mtl = nullptr;
    if (ZoRndrPacketRoom(s->tail, 16))
        s->tail = ZoQwCopy(s->tail, header, 1);
    const ZoMtl *lastMtl = nullptr;
    const uint32_t *lastProgram = nullptr;
    const VuMtx *lastMatrix = nullptr;
    int lastClip = 0;
    for (int i = slotCount - 1; i >= 0; i--) {
        for (ZoRndrOtItem *it = slots[i].next; it; it = it->next) {
            if (it->mtl != lastMtl) {
                lastMtl = it->mtl;
                ZoRndrStreamSetMaterial(s, it->mtl);
                const uint32_t *program = it->mtl ? it->mtl->stream.program : nullptr;
                if (program && program != lastProgram && ZoRndrPacketRoom(s->tail, 16)) {
                    s->tail = static_cast<uint32_t *>(ZoDmaTagOpenCall(s->tail, program));
                    lastProgram = program;
                }
            }
            if (it->matrix != lastMatrix || it->clip != lastClip) {
                lastMatrix = it->matrix;
                lastClip = it->clip;
                ZoRndrSetModelMatrix(it->matrix, it->clip);
                ZoRndrStreamLinkMatrixOnly(s);
            }
            if (ZoRndrPacketRoom(s->tail, 16))
                s->tail = static_cast<uint32_t *>(ZoDmaTagOpenCall(s->tail, it->packet));
        }
        slots[i].next = nullptr;
    }
    ZoRndrStreamClose(s);
    freeItems = itemCount;
}
