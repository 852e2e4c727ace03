// Hierarchical objects on screen: the view test, the frame's joint shadows,
// the rigid objects at their joints and the skinned geometry. A skinned
// element's skin packet is copied into its material's stream with its REF
// tags moved onto the frame's skin matrices (inverse bind x joint), so the
// VU1 program finds each batch's joints in its palette (zorndr_vu1.h).
#include <cstring>

#include "ps2dma.h"
#include "zoanim.h"
#include "zocamera.h"
#include "zodlist.h"
#include "zoerror.h"
#include "zogobj.h"
#include "zohgobj.h"
#include "zohgobjeval.h"
#include "zomath.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zorndr_local.h"
#include "zospecial.h"
#include "zovu0.h"

using namespace zorndr;

namespace {

// Calls pass their state through this record. SkinMatrices leaves the palette's address and count
// here for CopySkinPacket and ZoRndrGobjSkinned, and the draws that pose an object themselves do
// so in hg.joints. A nested or reordered draw would therefore replace what an unfinished one still
// reads.
HGobjState &hg = rndr.hgobj;

// The whole byte is compared, so a tag with its interrupt bit set (bit 7 of this byte) matches
// neither value.
constexpr uint8_t kTagRefByte = 0x30, kTagRetByte = 0x60; // byte 3 of a tag's first word

// Step 4 of the draw: one queued record per caster while the table has room.
void QueueShadows(const ZoHGobj *o, const VuMtx *m, const VuMtx *joints) {
    const ZoHGobjShadowCaster *c = o->shadowCasters;
    // The caster table ends at an entry whose joint is ZOHGOBJ_NONE, so a first entry of that kind
    // means an empty table.
    if (!c || o->noShadow || c->joint == ZOHGOBJ_NONE)
        return;
    const ZoCamera *cam = ZoCameraGetCurrentRecord();
    const float dx = m->m[3][0] - cam->mtx.m[3][0], dy = m->m[3][1] - cam->mtx.m[3][1],
                dz = m->m[3][2] - cam->mtx.m[3][2];
    const float range = 1.1f * hg.shadowDist2;
    // Compares squares to spare a root. With the default shadowDist2 of 6 the range is 6.6, so
    // casters are queued while the squared distance from camera to object origin is below 43.56.
    // The negated test also turns away a NaN position.
    if (!(dx * dx + dy * dy + dz * dz < range * range))
        return;
    for (; c->joint != ZOHGOBJ_NONE && hg.shadowCount < ZORNDR_SHADOW_MAX; c++) {
        if (c->joint >= o->jointCount)
            continue; // a caster on a joint the object lacks has no matrix
        ZoRndrShadowRecord &r = hg.shadows[hg.shadowCount++];
        VuMtx world;
        // The joint matrices are relative to the object, so the object's own matrix goes on last
        // (row vectors).
        ZoMtxMulVU0(&world, &joints[c->joint], m);
        std::memcpy(r.world, &world, sizeof r.world);
        r.shapesA = c->shapesA;
        r.shapesB = c->shapesB;
        r.entries = c->entryCount ? c->entries : nullptr;
        std::memcpy(r.direction, hg.shadowDir, sizeof r.direction);
        // The strength is the top byte of the stored colour: the default 0x20404040 gives 32.
        r.strength = hg.shadowColour >> 24;
        r.dist1 = hg.shadowDist1;
        r.dist2 = hg.shadowDist2;
        r.countA = c->countA;
        r.countB = c->countB;
        r.entryCount = c->entryCount;
        // Records of one object share this number. It keeps only the low 8 bits of the serial, so
        // it repeats after 256 objects.
        r.object = uint8_t(hg.serial);
    }
}

// The frame's skin matrices of o: inverse bind[j] x joints[j]; null when the
// packet memory has no room.
const VuMtx *SkinMatrices(const ZoHGobj *o, const VuMtx *joints) {
    // The size is in quadwords, four to a matrix.
    VuMtx *s = static_cast<VuMtx *>(ZoRndrPacketAlloc(4 * o->jointCount));
    if (s)
        ZoMtxMulArrayVU0(s, o->invBind, joints, o->jointCount);
    // Stored on failure too: a null palette with count 0 keeps the skinned draws from using the
    // matrices of the object before.
    hg.skinMatrices = s;
    hg.skinCount = s ? o->jointCount : 0;
    return s;
}

// The part list's entries in order; with no list, part 0 alone.
struct PartList {
    int n;
    const int16_t *list;
    // Without a list n is ignored, so the count is 1 whatever the caller passed.
    int Count() const { return list ? n : 1; }
    int At(int i) const { return list ? list[i] : 0; }
};

// Draws the parts of an object whose part pointers are plain ZoGobj: rigid ones at joint x object
// matrix, skinned ones through the shared palette. The result is the OR of what the single draws
// return.
int DrawGobjParts(ZoHGobj *o, const VuMtx *m, PartList parts, const VuMtx *joints,
                  const void *const *blends, int r) {
    // Holds for this object's draws only. The loop below leaves by break, never by return, so that
    // the reset after it always runs.
    ZoRndrRowSet = 1;
    // The centre of the object's box, handed to every skinned part so that all of them measure
    // their detail distance from the same point.
    const ZoVec ref = {(o->min.x + o->max.x) * 0.5f, (o->min.y + o->max.y) * 0.5f,
                       (o->min.z + o->max.z) * 0.5f};
    int result = 0;
    bool skinMade = false;
    for (int i = 0; i < parts.Count(); i++) {
        const int k = parts.At(i);
        if (k < 0 || k >= o->partCount)
            continue;
        // Blend packets go by position in the part list, not by part number: with the list {4, 2},
        // part 2 takes blends[1].
        const void *blend = blends ? blends[i] : nullptr;
        const ZoHGobjPart &p = o->parts[k];
        if (p.rigid && o->jointCount)
            for (int j = 0; j < o->jointCount; j++)
                if (p.rigid[j]) {
                    VuMtx at;
                    ZoMtxMulVU0(&at, &joints[j], m);
                    result |= ZoRndrGobjParts(p.rigid[j], &at);
                }
        if (p.skinned || p.skinned2) {
            // The palette depends on the object and its joints alone, so the first skinned part
            // makes it and later ones reuse it. If there is no room the loop ends, and the
            // remaining parts, rigid ones included, are not drawn.
            if (!skinMade) {
                skinMade = true;
                if (!SkinMatrices(o, joints))
                    break;
            }
            for (ZoGobj *g : {p.skinned, p.skinned2})
                if (g)
                    result |= ZoRndrGobjSkinned(g, m, o->jointCount, joints, blend, r, &ref);
        }
    }
    ZoRndrRowSet = 0;
    return result;
}

// The counterpart of DrawGobjParts for objects with a display scene. It takes two passes over the
// list, all rigid pieces first and then the skinned ones, with the object's own clip result forced
// on the specials in place of a test for each.
int DrawSpecialParts(ZoHGobj *o, const VuMtx *m, PartList parts, const VuMtx *joints,
                     const void *const *blends, int r) {
    const int previous = ZoSpecialForceClipResult(1, r);
    int result = 0;
    for (int i = 0; i < parts.Count(); i++) {
        const int k = parts.At(i);
        if (k < 0 || k >= o->partCount || !o->parts[k].rigid)
            continue;
        // With a display scene the same part fields hold ZoHSpecial pointers, hence the casts here
        // and below.
        const ZoHSpecial *const *rigid = reinterpret_cast<ZoHSpecial *const *>(o->parts[k].rigid);
        for (int j = 0; j < o->jointCount; j++)
            if (rigid[j]) {
                VuMtx at;
                ZoMtxMulVU0(&at, &joints[j], m);
                result |= ZoSpecialDrawAt(rigid[j], &at);
            }
    }
    bool stateOn = false;
    for (int i = 0; i < parts.Count(); i++) {
        const int k = parts.At(i);
        if (k < 0 || k >= o->partCount)
            continue;
        const ZoHGobjPart &p = o->parts[k];
        const ZoHSpecial *skinned[2] = {reinterpret_cast<const ZoHSpecial *>(p.skinned),
                                        reinterpret_cast<const ZoHSpecial *>(p.skinned2)};
        if (!skinned[0] && !skinned[1])
            continue;
        // Switched on at the first skinned part only, so a purely rigid object never touches this
        // state; stateOn pairs it with the switch-off after the loop.
        if (!stateOn) {
            stateOn = true;
            ZoRndrStatClipM2On();
        }
        const VuMtx *skin = SkinMatrices(o, joints);
        // Leaves by break so that the clip state and the forced result are still put back below.
        if (!skin)
            break;
        const void *blend = blends ? blends[i] : nullptr;
        for (const ZoHSpecial *h : skinned)
            if (h) {
                // The flag stays in the instance after the draw, so it has to be cleared as well
                // as set, or an earlier draw with result 2 would still show.
                if (h->instance) {
                    if (r == 2)
                        h->instance->flags |= 0x100;
                    else
                        h->instance->flags &= ~0x100u;
                }
                result |= ZoSpecialDrawSkinnedAt(h, skin, m, blend);
            }
        ZoSpecialForceClipResult(previous >= 0, previous);
    }
    if (stateOn)
        ZoRndrStatClipM2Off();
    ZoSpecialForceClipResult(previous >= 0, previous);
    return result;
}

// Copies a skin packet's tags into the stream up to its RET, moving REF
// addresses onto the skin matrices. A REF past the object's joints would
// send whatever lies behind them: it is left out.
void CopySkinPacket(ZoRndrStream *s, const uint32_t *tag) {
    // The packet's REF addresses are byte offsets into the palette, 64 bytes to a matrix.
    const uint32_t base = ZoAddr(hg.skinMatrices), bytes = 64 * uint32_t(hg.skinCount);
    int n = 0;
    // Every quadword up to the RET is taken for a tag, so the packet must hold nothing but tags
    // with their two VIF words, and must end in a RET. The RET is not copied, as the stream
    // carries on after the last tag.
    while (uint8_t(tag[4 * n] >> 24) != kTagRetByte)
        n++;
    // Room is checked for all n tags at once, so a packet goes in whole or not at all; left-out
    // REFs only make it shorter.
    if (!n || !ZoRndrPacketRoom(s->tail, 16 * n))
        return;
    uint32_t *out = s->tail;
    for (int i = 0; i < n; i++, tag += 4) {
        uint32_t addr = tag[1];
        if (uint8_t(tag[0] >> 24) == kTagRefByte) {
            // The first test keeps bytes - addr from wrapping below zero. With 20 joints bytes is
            // 1280: a REF of 4 quadwords at 1216 passes (64 <= 64), one at 1280 is dropped (64 >
            // 0).
            if (addr > bytes || 16 * ZoDmaTagQwc(tag[0]) > bytes - addr)
                continue;
            addr += base;
        }
        out = ZoQwPut(out, tag[0], addr, tag[2], tag[3]);
    }
    s->tail = out;
}

// The skin packet of every selected element into its materials' streams.
void DrawSkinnedElements(const ZoGobj *g, const void *blend) {
    const void *blendPacket = blend ? blend : ZoRndrGetDefaultBlendPacket();
    ZoRndrStream *last = nullptr;
    const ZoMtl *lastMtl = nullptr;
    int number = 0;
    // The number advances in the loop header, so elements that are skipped or have no material
    // still count for elementSelect.
    for (const ZoGeom *e = g->geom; e; e = e->next, number++) {
        if (hg.elementSelect != -1 && hg.elementSelect != number)
            continue;
        ZoMtl *mtl = ZoSpecialSubstMtl(e->mtl);
        if (!mtl) {
            ZO_DEBUGMSG("No Material!!!");
            continue;
        }
        for (ZoMtl *pass = mtl; pass; pass = ZoMtlLinked(pass)) {
            ZoRndrStream *s = &pass->stream;
            // Neighbouring elements with the same single material share one set-up. With a linked
            // second pass the streams alternate, so two elements of material A linked to B make
            // four set-ups: A, B, A, B.
            if (pass != lastMtl && s != last) {
                if (last)
                    ZoRndrStreamClose(last);
                ZoPacketChainLink(s);
                ZoRndrStreamUpdateAttributes(s);
                ZoRndrStreamLinkView2(s);
                ZoRndrStreamLinkMatrixOnly(s);
                if (ZoRndrPacketRoom(s->tail, 16)) {
                    // The blend packet is called ahead of the stream's skin packets, once for each
                    // set-up.
                    s->tail = static_cast<uint32_t *>(ZoDmaTagOpenCall(s->tail, blendPacket));
                    ZoDmaOpenTag->mark = ZODMA_GEOMCALL;
                }
                last = s;
            }
            lastMtl = pass;
            ZoRndrCurrentStream = s;
            if (e->skinPacket)
                CopySkinPacket(s, static_cast<const uint32_t *>(e->skinPacket));
        }
    }
    // The loop closes a stream only when it moves to another, so the last one is still open here.
    if (last)
        ZoRndrStreamClose(last);
}

int ClipTest(const ZoHGobj *o, const VuMtx *m) {
    const float min[3] = {o->min.x, o->min.y, o->min.z}, max[3] = {o->max.x, o->max.y, o->max.z};
    return ZoCameraClipTestBox(min, max, m, 0);
}

int DrawParts(ZoHGobj *o, const VuMtx *m, PartList parts, const VuMtx *joints,
              const void *const *blends, int r) {
    return o->displayScene ? DrawSpecialParts(o, m, parts, joints, blends, r)
                           : DrawGobjParts(o, m, parts, joints, blends, r);
}

// An old-format pose: each joint's node in the time's block, through the
// whole pipeline when it moves, scales or pivots, else the rotation-only
// one; a joint without a node keeps its rest local matrix.
void PoseOld(const ZoHGobj *o, const ZoAnimData *a, float time, VuMtx *out) {
    // A time whose block lies past the end gives a null block, and then every joint takes its rest
    // matrix.
    ZoAnimTime t;
    ZoAnimDataCalcTime(a, &t, time);
    const ZoAnimBlock *block = t.block < a->blockCount ? a->blocks[t.block] : nullptr;
    ZoVec scales[256];
    // The slot at ZOHGOBJ_NONE is the unit scale that root joints see as their parent's.
    scales[ZOHGOBJ_NONE] = {1.0f, 1.0f, 1.0f};
    constexpr uint32_t kFull = ZOANIM_TRANS | ZOANIM_SCALE | ZOANIM_SCALECOMP;
    for (int i = 0; i < o->jointCount; i++) {
        const ZoHGobjJoint &j = o->joints[i];
        // Parents must come before their children, because out[parent] is read below. A parent
        // index that is not smaller, such as 5 for joint 3, has no matrix yet, so the joint is
        // treated as a root.
        const bool root = j.parent == ZOHGOBJ_NONE || j.parent >= i;
        const ZoVec *parent = &scales[root ? ZOHGOBJ_NONE : j.parent];
        const ZoAnimNode *n = block && i < block->nodeCount ? block->nodes[i] : nullptr;
        VuMtx local;
        if (!n) {
            local = o->restLocal[i];
            // Passes the parent's scale on, so that children of a joint without a node still find
            // a value in their parent's slot.
            scales[i] = *parent;
        } else if ((n->flags & kFull) || (j.flags & ZOHGOBJ_JOINT_PIVOT)) {
            ZoAnimJointEval(n, &t, &j, &scales[i], parent, &local, nullptr);
        } else {
            ZoAnimJointEvalRot(n, &t, &j, &scales[i], parent, &local, nullptr);
        }
        if (root)
            out[i] = local;
        else
            ZoMtxMulVU0(&out[i], &local, &out[j.parent]);
    }
}

void PoseRest(const ZoHGobj *o, VuMtx *out) {
    ZoHGobjEvalRest(o, nullptr, nullptr, 0, out, nullptr, nullptr);
}

// One part with the joints already posed; no shadows.
int DrawPosedPart(ZoHGobj *o, const VuMtx *m, int part, const void *blend, int r) {
    const int16_t k = int16_t(part);
    return DrawParts(o, m, {1, &k}, hg.joints, &blend, r);
}

} // namespace

// Takes its palette from hg.skinMatrices and ignores the joints passed in, so SkinMatrices must
// have run for the same object first.
int ZoRndrGobjSkinned(ZoGobj *g, const VuMtx *m, int, const VuMtx *, const void *blend, int r,
                      const ZoVec *reference) {
    if (r == 0)
        return 0;
    if (g->flags & ZOGOBJ_FLAG_LOD) {
        ZoVec p;
        if (g->lod.flags2 & ZOGOBJ_FLAG2_CENTRE_ORIGIN) {
            p = {m->m[3][0], m->m[3][1], m->m[3][2]};
        } else {
            const ZoVec local =
                reference ? *reference : ZoVec{g->centre[0], g->centre[1], g->centre[2]};
            ZoVecMtxTransform(&p, &local, m);
        }
        const float d = ZoCameraDistanceTo(&p);
        // Each lodDistance is the distance below which the next object in the chain takes over.
        // With 50 on the first and 20 on the second, d = 30 moves to the second and stops there.
        while ((g->flags & ZOGOBJ_FLAG_LOD) && g->nextObject && d < g->lod.lodDistance)
            g = g->nextObject;
    }
    if (!g->geom)
        return r;
    if (!hg.skinMatrices)
        return r;
    ZoRndrSetModelMatrix(m, r);
    DrawSkinnedElements(g, blend);
    return r;
}

// With offscreen set, an object outside the view still queues its shadows, since they may fall
// inside it, but draws nothing and returns 0.
int ZoRndrHGobj(ZoHGobj *o, const VuMtx *m, int n, const int16_t *parts, const VuMtx *joints,
                const void *const *blends, int offscreen) {
    const int r = ClipTest(o, m);
    if (r == 0 && !offscreen)
        return 0;
    // Must come before QueueShadows, which stamps the records with it.
    hg.serial++;
    QueueShadows(o, m, joints);
    if (r == 0)
        return 0;
    return DrawParts(o, m, {n, parts}, joints, blends, r);
}

int ZoRndrHGobjNoBlend(ZoHGobj *o, const VuMtx *m, int n, const int16_t *parts,
                       const VuMtx *joints) {
    return ZoRndrHGobj(o, m, n, parts, joints, nullptr, 0);
}

int ZoRndrHGobjRest(ZoHGobj *o, const VuMtx *m, int n, const int16_t *parts) {
    // Poses into the shared joint buffer, so the object may have at most ZORNDR_HGOBJ_JOINTS
    // joints; the same holds for the two animated draws below.
    ZoHGobjEvalJoints(o, 0, nullptr, hg.joints);
    return ZoRndrHGobj(o, m, n, parts, hg.joints, nullptr, 0);
}

int ZoRndrHGobjAnimated(ZoHGobj *o, const VuMtx *m, int part, const ZoAnimData *anim,
                        const ZoAnimData *blendAnim, float time, float blendTime) {
    if (part < 0 || part >= o->partCount)
        return 0;
    // Tested before posing, so an object out of view costs no animation work. This path queues no
    // shadows and leaves the serial alone.
    const int r = ClipTest(o, m);
    if (r == 0)
        return 0;
    if (anim)
        PoseOld(o, anim, time, hg.joints);
    else
        PoseRest(o, hg.joints);
    // Evaluates a single channel, hence weights[0]; without a blend animation the part gets the
    // default blend packet.
    void *const *weights =
        blendAnim ? ZoAnimEvalChannelWeightsOld(1, nullptr, blendAnim, blendTime) : nullptr;
    return DrawPosedPart(o, m, part, weights ? weights[0] : nullptr, r);
}

int ZoRndrHGobjAnimBlend(ZoHGobj *o, const VuMtx *m, int part, const ZoAnimData *a,
                         const ZoAnimData *b, float timeA, float timeB, float weight) {
    if (part < 0 || part >= o->partCount)
        return 0;
    const int r = ClipTest(o, m);
    if (r == 0)
        return 0;
    if (a && b)
        ZoHGobjBlendAnimOld(o, a, b, 0, nullptr, hg.joints, timeA, timeB, weight);
    else if (a || b)
        PoseOld(o, a ? a : b, a ? timeA : timeB, hg.joints); // the one given alone
    else
        PoseRest(o, hg.joints);
    return DrawPosedPart(o, m, part, nullptr, r);
}

// Holds the pose of the last draw that evaluated its own joints; ZoRndrHGobj with a caller's
// joints leaves it unchanged.
const VuMtx *ZoRndrHGobjJoints() {
    return hg.joints;
}

// Points into the frame's packet memory, so it must not be kept beyond the frame; null when the
// last palette found no room.
const VuMtx *ZoRndrSkinMatrices() {
    return hg.skinMatrices;
}

void ZoRndrSetElementSelect(int element) {
    hg.elementSelect = element;
}

const ZoRndrShadowRecord *ZoRndrShadowTable(int *count) {
    if (count)
        *count = hg.shadowCount;
    return hg.shadows;
}

// A null direction stores zeros, not the default direction.
void ZoRndrSetShadowParams(const float *d, uint32_t c, float d1, float d2) {
    if (d)
        std::memcpy(hg.shadowDir, d, sizeof hg.shadowDir);
    else
        std::memset(hg.shadowDir, 0, sizeof hg.shadowDir);
    // Doubles the top byte and halves the three colour bytes; the mask removes the bit each byte
    // would shift into its neighbour. 0x10808080 becomes 0x20000000 + 0x404040 = 0x20404040. A top
    // byte of 0x80 or more loses its highest bit.
    hg.shadowColour = ((c >> 24) << 25) + ((c >> 1) & 0x7F7F7F);
    hg.shadowDist1 = d1;
    hg.shadowDist2 = d2;
}

void ZoRndrSetShadowsEnabled(int on) {
    hg.shadowsEnabled = on;
}

int ZoRndrShadowsEnabled() {
    return hg.shadowsEnabled;
}

// Queues a blob if the box of half-width radius around p, already in world space and so tested
// without a matrix, is in view. Returns the queued entry, or null when out of view or when the
// queue is full. Strength and the three angles are cut to 16 bits.
ZoRndrBlob *ZoRndrBlobAdd(const ZoVec *p, int strength, int ax, int ay, int az, float radius) {
    const float min[3] = {p->x - radius, p->y - radius, p->z - radius},
                max[3] = {p->x + radius, p->y + radius, p->z + radius};
    if (ZoCameraClipTestBox(min, max, nullptr, 0) == 0 || hg.blobCount >= ZORNDR_BLOB_MAX)
        return nullptr;
    ZoRndrBlob &b = hg.blobs[hg.blobCount++];
    b = {{p->x, p->y, p->z}, radius, int16_t(strength), int16_t(ax), int16_t(ay), int16_t(az)};
    return &b;
}

const ZoRndrBlob *ZoRndrBlobQueue(int *count) {
    if (count)
        *count = hg.blobCount;
    return hg.blobs;
}
