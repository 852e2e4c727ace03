// Display-scene drawing: the clip pass over a scene's clip groups (with the
// level of detail of object runs) and its own instances' geometry calls.
#include <cmath>
#include <cstring>

#include "ps2packet.h"
#include "zocamera.h"
#include "zodlist.h"
#include "zoerror.h"
#include "zodebugdraw.h"
#include "zogscn.h"
#include "zomtl.h"
#include "zomath.h"
#include "zoportal.h"
#include "zospecial.h"
#include "zovis.h"

namespace {
// Picks this frame's half of the block-use bits and clip states. The marks set in this file have
// no effect on the items until the fix-up compares that half with the other one.
int Current(const ZoDisplayScene *s) {
    return (s->flags & ZODS_BUFFER) ? 1 : 0;
}
// Marks a block as used, block 13 being mask 0x20 in byte 1. Drawing has to do this: at fix-up an
// unmarked block's entry becomes a jump, and what was added to the block is not linked in. Numbers
// outside the scene are ignored.
void UseBlock(ZoDisplayScene *s, int b) {
    if (b >= 0 && b < s->blockCount && s->blockBits[Current(s)])
        s->blockBits[Current(s)][b >> 3] |= uint8_t(1u << (b & 7));
}
bool Bit(const uint8_t *bits, int i) {
    return (bits[i >> 3] >> (i & 7)) & 1;
}
ZoVec Centre(const float *min, const float *max) {
    return {(min[0] + max[0]) * 0.5f, (min[1] + max[1]) * 0.5f, (min[2] + max[2]) * 0.5f};
}
ZoVec Transform(const VuMtx *m, const ZoVec &p) {
    ZoVec r;
    ZoVecMtxTransform(&r, &p, m);
    return r;
}

// Tests object o and, when it is in view, records the result for group g and marks the group's
// blocks. An object occupies eight floats: centre and half extents, or minimum and maximum, with
// the second triple starting at float 4.
int TestObject(ZoDisplayScene *s, int o, int g) {
    const float *e = s->objectBounds + 8 * o;
    int r;
    if (s->flags & ZODS_CENTRE_EXTENT) {
        const ZoVec c = {e[0], e[1], e[2]}, h = {e[4], e[5], e[6]};
        r = ZoCameraClipCentreExtent(&c, &h, s->groupFar ? s->groupFar[g] : 0.0f);
    } else {
        r = ZoCameraClipTestBox(e, e + 4, nullptr, 0);
    }
    // Nothing is written for an object out of view, because the frame reset already left its state
    // at 0.
    if (!r)
        return 0;
    const ZoDisplayClipGroup &group = s->groups[g];
    for (int k = 0; k < group.blockCount; k++)
        UseBlock(s, group.blocks[k]);
    // The bits are or-ed in, which works because they start at 0 and a group is tested once per
    // pass. Result 2 for group 5 sets 0x08 in byte 1.
    s->clipStates[Current(s)][g >> 2] |= uint8_t((r & 3) << (2 * (g & 3)));
    return r;
}

// The second item of a geometry call pair: the vector-unit words of the
// clip result (1 wholly inside, else crossing).
void SetClipWords(ZoDmaTag *item, int r) {
    item->vif[0] = r == 1 ? ZoVifMscal(0) : ZoVifMscal(2);
    item->vif[1] = ZOVIF_CODE_MSCNT;
}

// The matrix load of a geometry call pair: face-on items have their own.
void *MatrixPacket(bool faceOn, const VuMtx *m, const ZoMtl *mtl) {
    return faceOn ? ZoDListPS2AddMatrix2(ZoDListPS2Cursor, m, mtl)
                  : ZoDListPS2AddMatrix(ZoDListPS2Cursor, m, mtl);
}

// A geometry call pair in the block's open region: the matrix load, then
// the call of the item's geometry chain carrying the clip words of r. False when the packet
// buffer is full.
bool AddPair(ZoDisplayBlock *b, ZoDmaTag *item, const VuMtx *m, const ZoMtl *mtl, int r) {
    const bool faceOn = item->mark == ZODL_FACEON;
    void *packet = MatrixPacket(faceOn, m, mtl);
    // Checked before either call is added, so a full packet buffer does not leave half a pair. The
    // matrix call has to come first, since the geometry is drawn with it.
    if (!packet)
        return false;
    ZoDListPS2AddCallTag(b, faceOn ? ZODL_FACEON_TRANSFORM : ZODL_TRANSFORM_REF, packet);
    SetClipWords(ZoDListPS2AddCallTag(b, faceOn ? ZODL_FACEON : ZODL_GEOMCALL,
                                      ZoPtr<const void>(item->addr)),
                 r);
    return true;
}

// A skinned geometry call in the block's open region: the matrix load, the
// call of a per-draw copy of the geometry's chain (the skin data first, its
// REF tags moved by the joint table) and the call of what follows the
// source chain's RET. False when the packet buffer is full or the chain is
// broken.
bool AddSkinned(ZoDisplayBlock *b, ZoDmaTag *item, const VuMtx *m, const ZoMtl *mtl, int r,
                const void *joints, const void *skin) {
    void *packet = MatrixPacket(false, m, mtl);
    if (!packet || !item->addr)
        return false;
    // Set by the chain copy to the place behind the source chain's RET. Matrix and copy are both
    // obtained before the first tag is written, so a failure adds nothing to the region.
    ZoDmaTag *after = nullptr;
    ZoDmaTag *copy = ZoDListPS2CopyGeomChain(ZoDListPS2Cursor, ZoAddr(joints),
                                             static_cast<const ZoDmaTag *>(skin),
                                             ZoPtr<ZoDmaTag>(item->addr), &after);
    if (!copy)
        return false;
    ZoDListPS2AddCallTag(b, ZODL_TRANSFORM_REF, packet);
    ZoDListPS2AddCallTag(b, ZODL_SKIN_COPY, copy);
    // The clip words go on the last of the three calls, not on the copied chain.
    SetClipWords(ZoDListPS2AddCallTag(b, ZODL_SKIN_END, after), r);
    return true;
}

// Whether a level's entry names a block and an item of the scene.
bool InScene(const ZoDisplayScene *s, int bi, int ii) {
    return bi >= 0 && bi < s->blockCount && ii >= 0 && ii < s->itemCount;
}

// A special's display instance, when its scene has a display scene.
ZoDisplayInstance *InstanceOf(const ZoHSpecial *h) {
    return h && h->scene && h->scene->displayScene ? h->instance : nullptr;
}

// The instance's level of detail at a matrix: by its box centre's distance.
int Level(const ZoDisplayInstance *inst, const VuMtx *m) {
    // A first distance of 0 means a single level, and saves the transform and the distance.
    if (!inst->lodDistances || inst->lodDistances[0] == 0.0f)
        return 0;
    const ZoVec c = Transform(m, Centre(inst->boxMin, inst->boxMax));
    return ZoDlistLodLevel(inst->lodDistances, ZoCameraDistanceTo(&c));
}

float ObjectDistance(const ZoDisplayScene *s, int o) {
    const float *e = s->objectBounds + 8 * o;
    const ZoVec c = (s->flags & ZODS_CENTRE_EXTENT) ? ZoVec{e[0], e[1], e[2]} : Centre(e, e + 4);
    return ZoCameraDistanceTo(&c);
}
} // namespace

// The distances fall and end with 0, and level 0 is the farthest. With 100, 40, 0 a distance of
// 150 gives level 0, 60 gives 1 and 10 gives 2. The result can equal the number of non-zero
// distances, so there must be one more level than that.
int ZoDlistLodLevel(const float *distances, float d) {
    if (!distances || distances[0] == 0.0f)
        return 0;
    if (d < 0.0f)
        d = 0.0f;
    int level = 0;
    while (distances[level] != 0.0f && distances[level] > d)
        level++;
    return level;
}

// Walks objects and groups side by side. An object takes one group, or a run of groups that are
// its levels of detail, ending at a distance of 0 or at the last group. The group index moves past
// the run even when the object is hidden; otherwise later objects would be tested against the
// wrong groups.
void ZoDisplaySceneClipPass(ZoDisplayScene *s, const ZoVisContext *context) {
    if (!s->groups || !s->groupDistances || !s->objectBounds || !s->objectFlags ||
        !s->clipStates[Current(s)])
        return;
    int o = 0;
    for (int g = 0; g < s->groupCount; o++) {
        bool visible = true;
        if (context && context->row)
            visible = Bit(context->row, o);
        // With portals on, this answer replaces the one from the visibility row rather than
        // narrowing it. Object flag 8 passes the portal test regardless of its bit.
        if (context && context->portals && context->portalBits && ZoPortalEnable)
            visible = (s->objectFlags[o] & 8) || Bit(context->portalBits, o);
        const bool on = visible && (s->objectFlags[o] & 1);
        if (s->groupDistances[g] == 0.0f) {
            if (on)
                TestObject(s, o, g);
            g++;
            continue;
        }
        int end = g;
        while (end < s->groupCount - 1 && s->groupDistances[end] != 0.0f)
            end++;
        if (on) {
            const float d = ObjectDistance(s, o);
            int chosen = g;
            // With distances 100, 40, 0 on groups 4 to 6, an object at 60 gets group 5, one at 10
            // group 6 and one at 150 group 4. The levels not chosen keep state 0 and are switched
            // off at fix-up.
            while (chosen < end && d < s->groupDistances[chosen])
                chosen++;
            TestObject(s, o, chosen);
        }
        g = end + 1;
    }
}

// Adds an instance's calls to the streams of its scene's blocks, two items per block, for the
// linking to join in later. Returns the clip result, or 0 when nothing is in view; a result above
// 0 does not promise that there was room for every block.
int ZoDisplaySceneDrawInstance(ZoDisplayScene *s, ZoDisplayInstance *inst, const VuMtx *matrix) {
    const int r = ZoCameraClipTestBox(inst->boxMin, inst->boxMax, matrix, 0);
    if (!r || !inst->lods || !s->blocks)
        return 0;
    const ZoDisplayLod &lod = inst->lods[Level(inst, matrix)];
    s->flags |= ZODS_DRAWN;
    for (int k = 0; k < lod.count; k++) {
        const int bi = lod.blocks[k], ii = lod.items[k];
        if (!InScene(s, bi, ii))
            continue;
        ZoDisplayBlock *b = s->blocks[bi];
        if (!b || !b->writePos || b->writePos + 2 > b->stream[b->buffer] + b->streamSize)
            continue; // the stream is full
        UseBlock(s, bi);
        ZoDmaTag *item = &s->items[ii];
        const bool faceOn = item->mark == ZODL_FACEON;
        void *packet = MatrixPacket(faceOn, matrix, s->materials[bi]);
        // Pairs already written for earlier blocks stay valid, as the write position moves only
        // after a whole pair.
        if (!packet)
            return r;
        ZoDlistItem(b->writePos, faceOn ? ZODL_FACEON_TRANSFORM : ZODL_TRANSFORM_REF, ZODL_TAG_CALL,
                    ZoAddr(packet));
        ZoDlistItem(b->writePos + 1, faceOn ? ZODL_FACEON : ZODL_GEOMCALL, ZODL_TAG_CALL,
                    item->addr);
        SetClipWords(&b->writePos[1], r);
        b->writePos += 2;
    }
    return r;
}

// Draws one instance at many matrices, in the nearest sense of one region per block holding a pair
// for each matrix. Level 0 is used whatever the distance. With the clip test, at most 256 matrices
// are considered, as many as an 8-bit index can name; without it they count as wholly inside.
void ZoDlistInstanceDrawMany(const ZoHSpecial *h, int n, const VuMtx *matrices, int clipTest) {
    ZoDisplayInstance *inst = InstanceOf(h);
    ZoDisplayScene *s = inst ? h->scene->displayScene : nullptr;
    if (!s || !inst->lods || !s->blocks || !matrices || n <= 0)
        return;
    // Per matrix to draw: its clip result above its 8-bit index.
    uint16_t drawn[256];
    int count = n;
    if (clipTest) {
        count = 0;
        for (int k = 0; k < n && k < 256; k++)
            if (const int r = ZoCameraClipTestBox(inst->boxMin, inst->boxMax, &matrices[k], 0))
                drawn[count++] = uint16_t(r << 8 | k);
    }
    if (!count)
        return;
    s->flags |= ZODS_DRAWN;
    const ZoDisplayLod &lod = inst->lods[0];
    for (int g = 0; g < lod.count; g++) {
        const int bi = lod.blocks[g], ii = lod.items[g];
        if (!InScene(s, bi, ii) || !s->blocks[bi])
            continue;
        ZoDisplayBlock *b = s->blocks[bi];
        UseBlock(s, bi);
        // The block's state is synced before its region is opened, so the sync comes ahead of the
        // new calls.
        ZoRndrStatSyncBlockCurrent(b);
        const ZoDmaTag *before = b->current;
        ZoDListPS2OpenBlock(b, 2 * count);
        if (b->current == before)
            return; // no room for the region
        for (int k = 0; k < count; k++) {
            const int m = clipTest ? drawn[k] & 0xFF : k, r = clipTest ? drawn[k] >> 8 : 1;
            if (!AddPair(b, &s->items[ii], &matrices[m], s->materials[bi], r))
                return;
        }
    }
}

// Renders a scene's own content: the clip pass for its groups, then its instances. A scene with
// groups can do this once between frame resets, since a second pass would or new results into the
// same clip states.
void ZoDisplaySceneRender(ZoDisplayScene *s) {
    if (s->flags & ZODS_CLIPPED) {
        ZO_WARNING("Cannot render a display scene twice in a frame.");
        return;
    }
    // The state in force now is saved in the record that the fix-up's state walk later hands to
    // the blocks.
    ZoRndrStatSnapshot(static_cast<ZoRndrStatRecord *>(s->savedState));
    uint8_t codes[ZOVIS_UNPACK_BYTES];
    ZoVisContext *context = s->owner ? ZoVisibilityPrepare(s->owner, codes) : nullptr;
    // Bit 1 of the context skips the tests, but the clipped mark is still set below. The fix-up
    // then sees states of 0 and switches off items the previous frame had left on.
    if (!context || !(context->flags & 1))
        ZoDisplaySceneClipPass(s, context);
    if (s->groupCount > 0)
        s->flags |= ZODS_CLIPPED;
    if (s->flags & ZODS_BAKED)
        return;
    for (int i = 0; i < s->instanceCount; i++) {
        ZoDisplayInstance *inst = &s->instances[i];
        if (!(inst->flags & 2))
            continue;
        // An external address of 0 or all ones means there is none, and the instance's own matrix
        // is used.
        const bool external = inst->external != 0 && inst->external != 0xFFFFFFFFu;
        const VuMtx *m = external ? ZoPtr<const VuMtx>(inst->external)
                                  : reinterpret_cast<const VuMtx *>(inst->drawn);
        ZoDisplaySceneDrawInstance(s, inst, m);
    }
}

// --- Instances at a matrix under the specials' draw state ------------------

namespace {

// A forced result of -1 means test the box. Other values are taken as they are, so a forced 0
// suppresses the draw.
int ClipResult(const ZoDisplayInstance *inst, const VuMtx *m) {
    const int forced = ZoSpecialDrawState()->forcedClip;
    return forced != -1 ? forced : ZoCameraClipTestBox(inst->boxMin, inst->boxMax, m, 0);
}

// The block a material is drawn through (its back-reference), when that
// block belongs to a scene.
ZoDisplayBlock *BlockOf(const ZoMtl *m) {
    ZoDisplayBlock *b = m ? ZoPtr<ZoDisplayBlock>(m->renderState[1]) : nullptr;
    return b && b->scene && b->current ? b : nullptr;
}

} // namespace

// Draws a special's instance at a given matrix through the blocks of its possibly substituted
// materials, and returns the clip result or 0. A swaying instance uses the swayed matrix for the
// test, the level and the drawing alike.
int ZoDlistInstanceDrawAt(const ZoHSpecial *h, const VuMtx *matrix, int skinned, const void *joints,
                          const void *skinData) {
    ZoDisplayInstance *inst = InstanceOf(h);
    if (!inst || !matrix)
        return 0;
    ZoDisplayScene *s = h->scene->displayScene;
    alignas(16) VuMtx swayed;
    if (inst->swayAmplitude) {
        ZoSwayMatrix(&swayed, matrix, inst->swayAmplitude, inst->swayRate);
        matrix = &swayed;
    }
    const int r = ClipResult(inst, matrix);
    if (!r || !inst->lods)
        return 0;
    const ZoDisplayLod &lod = inst->lods[Level(inst, matrix)];
    const ZoDlistDrawState *ds = ZoSpecialDrawState();
    for (int g = 0; g < lod.count; g++) {
        const int bi = lod.blocks[g], ii = lod.items[g];
        if (!InScene(s, bi, ii) || !s->materials)
            continue;
        ZoMtl *mtl = ZoSpecialSubstMtl(s->materials[bi]);
        ZoDisplayBlock *b = BlockOf(mtl);
        if (!b)
            continue;
        // The substituted material may lead to a block of another scene, so the marks go to that
        // block's scene and index, while the geometry item still comes from this one.
        b->scene->flags |= ZODS_DRAWN;
        UseBlock(b->scene, b->index);
        ZoRndrStatSetFade(ZoAddr(ds->renderParam), 0, 0, mtl, ds->renderValue);
        ZoRndrStatSyncBlockCurrent(b);
        ZoDmaTag *item = &s->items[ii];
        const bool skin = skinned && item->mark != ZODL_FACEON; // face-on geometry has no skin
        const ZoDmaTag *before = b->current;
        // Three calls for skinned geometry, two for a plain pair; the count must match what the
        // add functions write.
        ZoDListPS2OpenBlock(b, skin ? 3 : 2);
        if (b->current == before || !(skin ? AddSkinned(b, item, matrix, mtl, r, joints, skinData)
                                           : AddPair(b, item, matrix, mtl, r)))
            break; // the packet buffer is full
    }
    ZoRndrStatSetFade(0, 0, 0, nullptr, 0.0f);
    return r;
}

namespace {

// The baked object's bounds entry for a box centre c and half extents e.
void StoreBounds(const ZoHSpecial *h, const ZoVec &c, const ZoVec &e) {
    ZoDisplayScene *s = h->scene->displayScene;
    const ZoDisplayInstance *inst = h->instance;
    if (!s->objectBounds || inst->object < 0 || inst->object >= s->boundsCount)
        return;
    float *entry = s->objectBounds + 8 * inst->object;
    const bool halves = s->flags & ZODS_CENTRE_EXTENT;
    const float lo[3] = {c.x - e.x, c.y - e.y, c.z - e.z},
                hi[3] = {c.x + e.x, c.y + e.y, c.z + e.z};
    const float cc[3] = {c.x, c.y, c.z}, ee[3] = {e.x, e.y, e.z};
    std::memcpy(entry, halves ? cc : lo, 12);
    std::memcpy(entry + 4, halves ? ee : hi, 12);
}

} // namespace

// Moves the box centre by the matrix and sums the absolute matrix terms times the half extents,
// which gives an upright box around the turned one. Half extents 2, 1, 1 turned 45 degrees about z
// reach about 2.12 along x. Without an instance or a matrix the old bounds stay.
void ZoDisplayInstanceUpdateBounds(const ZoHSpecial *h) {
    const ZoDisplayInstance *inst = InstanceOf(h);
    const VuMtx *m = inst ? ZoSpecialGetMatrix(h) : nullptr;
    if (!m)
        return;
    const ZoVec c = Transform(m, Centre(inst->boxMin, inst->boxMax));
    float half[3];
    for (int k = 0; k < 3; k++)
        half[k] = (inst->boxMax[k] - inst->boxMin[k]) * 0.5f;
    float e[3];
    for (int k = 0; k < 3; k++)
        e[k] = std::fabs(m->m[0][k]) * half[0] + std::fabs(m->m[1][k]) * half[1] +
               std::fabs(m->m[2][k]) * half[2];
    StoreBounds(h, c, {e[0], e[1], e[2]});
}

// Gets the bounds by moving the eight corners and taking their smallest and largest coordinates.
void ZoDisplayInstanceUpdateBoundsExact(const ZoHSpecial *h) {
    const ZoDisplayInstance *inst = InstanceOf(h);
    const VuMtx *m = inst ? ZoSpecialGetMatrix(h) : nullptr;
    if (!m)
        return;
    float lo[3], hi[3];
    for (int corner = 0; corner < 8; corner++) {
        // The bits of the corner number choose the side on each axis: corner 5 takes maximum x,
        // minimum y and maximum z.
        const ZoVec p = Transform(m, {corner & 1 ? inst->boxMax[0] : inst->boxMin[0],
                                      corner & 2 ? inst->boxMax[1] : inst->boxMin[1],
                                      corner & 4 ? inst->boxMax[2] : inst->boxMin[2]});
        const float v[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; k++) {
            // Corner 0 seeds both limits, so the arrays need no starting values.
            lo[k] = corner ? std::fmin(lo[k], v[k]) : v[k];
            hi[k] = corner ? std::fmax(hi[k], v[k]) : v[k];
        }
    }
    StoreBounds(h, {(lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f},
                {(hi[0] - lo[0]) * 0.5f, (hi[1] - lo[1]) * 0.5f, (hi[2] - lo[2]) * 0.5f});
}
