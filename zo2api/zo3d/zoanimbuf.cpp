// The animation buffer: carved once from the animation system's bump region
// at start-up (a later creation replaces the default; the earlier buffer
// stays where it was carved). Decoders write nine values per joint; one
// builder turns them into world matrices, its variants differing only in
// which steps they take, so the joints are walked the same way by all.
#include "zoanimbuf.h"

#include <algorithm>

#include "ps2packet.h"
#include "zo3d_state.h"
#include "zoanimbuf_local.h"
#include "zoanimv3.h"
#include "zoerror.h"
#include "zohgobj.h"
#include "zovu0.h"

// Animation values pass through a shared joint buffer on their way to matrices: a decode fills or
// blends translate, rotate and scale for a run of joints, modifiers may then change them, and
// Build walks the joints in index order to make the matrices. A null buffer argument means the
// default buffer, so one object's matrices have to be built before another object is decoded into
// it. Decodes go through Use, which records the joint count in use, while the later steps go
// through Built, which just repeats the fit test. The V3 decoders also store node flags in the
// buffer; the new-format ones leave those alone, and their builder can read the animation's own
// flags.
constinit ZoAnimBufferState ZoAnimBufferData{};
ZoAnimBuffer *&ZoAnimDefaultBuffer = ZoAnimBufferData.defaultBuffer;

// Header, joints and flags are carved one after another from the caller's cursor, with n as the
// largest joint count an object may have. The joints and flags get no values here, so a decode has
// to come before the first build.
void ZoAnimBufferCreate(int n, uintptr_t *cursor) {
    ZoAnimBuffer *b = ZoCarve<ZoAnimBuffer>(cursor, 1, 16);
    b->joints = ZoCarve<ZoAnimJoint>(cursor, size_t(n), 16);
    b->flags = ZoCarve<uint8_t>(cursor, size_t(n), 1);
    b->capacity = n;
    b->inUse = 0;
    ZoAnimDefaultBuffer = b;
}

// After this a null buffer argument finds no buffer, so decodes return false and builds write
// nothing until ZoAnimBufferCreate runs again.
void ZoAnimBufferModuleReset() {
    Zo3dStateRenew(ZoAnimBufferData);
}

namespace {

constexpr float kPi = 3.14159265f, kTwoPi = 6.28318531f;
// Radians per integer angle step: 65536 steps times this give 6.28318, a full turn, so an int16
// angle covers half a turn either way.
constexpr float kFromAngle = 9.58738e-5f;
constexpr ZoVec kOne = {1.0f, 1.0f, 1.0f};
// Stands in for a joint the animation has no node for: no movement, no rotation and a scale of
// one, since a zero scale would collapse the joint.
constexpr ZoAnimJoint kRest = {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}};

// The buffer to use, with room for the object's joints; null (warned) if none.
ZoAnimBuffer *Use(ZoAnimBuffer *b, const ZoHGobj *obj) {
    if (!b)
        b = ZoAnimDefaultBuffer;
    if (!b)
        return nullptr;
    // This test keeps the decoders' writes inside the carved arrays, as they index the joints by
    // object joint number.
    if (obj->jointCount > b->capacity) {
        ZO_WARNING("Object of %d joints does not fit the animation buffer of %d", obj->jointCount,
                   b->capacity);
        return nullptr;
    }
    b->inUse = obj->jointCount;
    return b;
}
// Picks the same buffer as Use but gives no warning and leaves inUse as the decode set it.
ZoAnimBuffer *Built(ZoAnimBuffer *b, const ZoHGobj *obj) {
    b = b ? b : ZoAnimDefaultBuffer;
    return b && obj->jointCount <= b->capacity ? b : nullptr;
}

// An animation with fewer channels than a joint needs counts as having no nodes, which keeps
// Values2 from reading into the next node's channels.
int Nodes2(const ZoAnimData2 *a) {
    return a->channels >= ZOANIM_JOINT_CHANNELS ? a->nodeCount : 0;
}
int NodesAny(const void *anim) {
    return ZoAnimIsV3(anim) ? static_cast<const ZoAnimV3 *>(anim)->nodeCount
                            : Nodes2(static_cast<const ZoAnimData2 *>(anim));
}

// A new-format node's nine values as a set decode stores them.
ZoAnimJoint Values2(const ZoAnimData2 *a, int i, const ZoAnimTime *t) {
    // Nodes lie back to back in both tables: with 9 channels, node 2 starts at entry 18, its
    // rotation at 21 and its scale at 24.
    const uint32_t *e = a->channelTable + i * a->channels;
    const uint8_t *k = a->keyTypes + i * a->channels;
    const uint8_t f = uint8_t(a->nodeFlags[i]);
    auto get = [&](int c) { return ZoAnimChannel2(e + c, k[c], t); };
    ZoAnimJoint v = kRest;
    for (int c = 0; c < 3; c++) {
        // Translation is read whatever the node's flags say; rotation and scale keep their rest
        // values unless flagged.
        v.translate[c] = get(c);
        if (f & ZOANIM_ROT)
            v.rotate[c] = get(3 + c);
        if (f & ZOANIM_SCALE)
            v.scale[c] = get(6 + c);
    }
    return v;
}

// Weight 0 keeps the old joint and 1 gives the new one. Rotation takes the short way round by
// moving one end a full turn: from 3.0 to -3.0 the old value becomes -3.283, and half weight gives
// about -3.14 instead of 0. The result may lie outside half a turn, which is harmless for an
// angle.
void Merge(ZoAnimJoint *old, const ZoAnimJoint &now, float w) {
    for (int c = 0; c < 3; c++) {
        old->translate[c] += (now.translate[c] - old->translate[c]) * w;
        old->scale[c] += (now.scale[c] - old->scale[c]) * w;
        float o = old->rotate[c], n = now.rotate[c];
        if (o - n > kPi)
            o -= kTwoPi;
        if (n - o > kPi)
            n -= kTwoPi;
        old->rotate[c] = o * (1.0f - w) + n * w;
    }
}

// What a build does beyond the common steps.
struct Steps {
    bool pivot = true;                 // apply the joint's pivot
    bool flaggedTrans = false;         // translation only with node flag 2, giving the root
    bool alwaysRotScale = false;       // rotation and pre-scale whatever the flags
    bool orientMul = false;            // without rotation: identity then the orientation
    const int8_t *flagTable = nullptr; // flags from here, not the buffer
    float *pivotOut = nullptr;         // the first joint's pivot offset
};

// Each joint's local matrix is built first and then multiplied by its parent's finished matrix in
// out, so a parent must have a lower index than its children. out needs room for all the object's
// joints, including those past handled.
void Build(ZoAnimBuffer *b, const ZoHGobj *obj, VuMtx *out, int handled, const Steps &s,
           const VuMtx *const *adjust, ZoHGobjEvalHook hook, const float *third, void *data,
           const float *rootA, const float *rootB, float weight) {
    ZoVec scales[256];
    // scales holds the scale accumulated down to each joint. This slot gives roots a parent scale
    // of one without a separate case.
    scales[ZOHGOBJ_NONE] = kOne;
    float root[3] = {0, 0, 0};
    handled = std::min({handled, int(obj->jointCount), b->capacity});
    for (int i = 0; i < handled; i++) {
        const ZoHGobjJoint *joint = &obj->joints[i];
        const uint8_t f = s.flagTable ? uint8_t(s.flagTable[i]) : b->flags[i];
        const ZoAnimJoint &v = b->joints[i];
        const uint8_t p = joint->parent;
        // A parent index at or above i has no finished matrix yet, so such a joint is treated as a
        // root rather than reading an unwritten entry of out.
        const bool isRoot = p == ZOHGOBJ_NONE || p >= i;
        const ZoVec parent = scales[isRoot ? ZOHGOBJ_NONE : p];
        VuMtx m;
        if ((f & ZOANIM_ROT) || s.alwaysRotScale) {
            const int angles[3] = {ZoAnimToAngle(v.rotate[0]), ZoAnimToAngle(v.rotate[1]),
                                   ZoAnimToAngle(v.rotate[2])};
            ZoMtxFromAnglesXYZVU0(&m, angles);
            if (f & ZOANIM_ORIENT)
                ZoMtxMulRotVU0(&m, &m, &joint->matrix);
        } else if (f & ZOANIM_ORIENT) {
            if (s.orientMul) {
                ZoMtxIdentity(&m);
                ZoMtxMulRotVU0(&m, &m, &joint->matrix);
            } else {
                m = joint->matrix;
            }
        } else {
            ZoMtxIdentity(&m);
        }
        if ((f & ZOANIM_SCALE) || s.alwaysRotScale) {
            const ZoVec sc = {v.scale[0], v.scale[1], v.scale[2]};
            ZoMtxPreScaleVU0(&m, &sc);
            // The product runs down the chain: a parent at 2 and a joint at 0.5 give 1. A joint
            // without scale hands its parent's value on, so its children still see the whole
            // chain.
            scales[i] = {sc.x * parent.x, sc.y * parent.y, sc.z * parent.z};
        } else {
            scales[i] = parent;
        }
        // Needs both accumulated scales, so it follows the scale step, and it runs before the
        // joint's translation goes in.
        if (f & ZOANIM_SCALECOMP)
            ZoAnimScaleCompensate(&m, &scales[i], &parent);
        const ZoVec tr = {v.translate[0], v.translate[1], v.translate[2]};
        if (!s.flaggedTrans) {
            ZoMtxTranslate(&m, &tr);
        } else if (f & ZOANIM_TRANS) {
            ZoMtxTranslate(&m, &tr);
            // The hook gets the root position with z negated. Without the translation flag on
            // joint 0 it stays at zero.
            if (i == 0)
                root[0] = tr.x, root[1] = tr.y, root[2] = -tr.z;
        }
        if (s.pivot)
            ZoHGobjApplyPivot(joint, &m, i == 0 ? s.pivotOut : nullptr);
        // Done on the local matrix before the parent multiply. The parent's matrix in out went
        // through the same step, and the hook and the adjustment see the matrix after it.
        ZoAnimHandedness(&m);
        // The hook may change the first joint's matrix before it reaches out, and the change then
        // carries to that joint's descendants. The root array is a local, valid just for the
        // duration of the call.
        if (hook) {
            if (s.flaggedTrans)
                hook(&m, data, root, root, third, 0.0f);
            else
                hook(&m, data, rootA, rootB, s.pivotOut ? s.pivotOut : third, weight);
            hook = nullptr; // the first joint only
        }
        if (adjust && adjust[i])
            ZoMtxMulVU0(&m, adjust[i], &m);
        if (!isRoot)
            ZoMtxMulVU0(&out[i], &m, &out[p]);
        else
            out[i] = m;
        // Cleared after the root's own matrix is finished: the root keeps its scale, but its
        // children start their accumulated scale from one.
        if (isRoot && (f & ZOANIM_ROOTSCALE))
            scales[i] = kOne;
    }
    // Joints the animation does not cover get plain identity, not their parent's matrix, so that
    // no entry of out is left unwritten. The max guards against a negative count.
    for (int i = std::max(handled, 0); i < obj->jointCount; i++)
        ZoMtxIdentity(&out[i]);
}

} // namespace

// Joints are taken to be stored depth first, so a subtree ends at the next joint with the same
// parent. With parents none, 0, 1, 0, a first of 1 returns 3 and covers joints 1 and 2. With no
// later sibling the range runs to the last joint. A first of 0 or less means the whole object;
// otherwise it must be a valid joint index, as its parent is read.
int ZoAnimBufferSubtreeEnd(const ZoHGobj *obj, int first) {
    if (first <= 0)
        return obj->jointCount;
    const uint8_t parent = obj->joints[first].parent;
    for (int j = first + 1; j < obj->jointCount; j++)
        if (obj->joints[j].parent == parent)
            return j;
    return obj->jointCount;
}

// A nonzero mode overwrites the joints and ignores weight; zero blends into what an earlier decode
// left there. The result is false if there is no fitting buffer or first is out of range; an empty
// object still accepts a first of 0.
bool ZoAnimBufferDecodeV3(ZoAnimBuffer *buffer, const ZoAnimV3 *anim, int mode, int first,
                          const ZoHGobj *obj, float *root, float time, float weight) {
    ZoAnimBuffer *b = Use(buffer, obj);
    if (!b || first < 0 || first >= std::max(int(obj->jointCount), 1))
        return false;
    const int count = ZoAnimBufferSubtreeEnd(obj, first) - first;
    if (mode) {
        // The V3 decoders count time from one lower than the callers do: time 1 arrives as 0.
        ZoAnimV3DecodeSet(anim, b, count, first, time - 1.0f);
        if (root) {
            // Read from joint 0 whatever first was, so after decoding a later subtree it is the
            // position joint 0 already had.
            const float *t = b->joints[0].translate;
            root[0] = t[0], root[1] = t[1], root[2] = -t[2];
        }
    } else {
        ZoAnimV3DecodeBlend(anim, b, count, first, root, time - 1.0f, weight);
    }
    return true;
}

bool ZoAnimBufferDecode(ZoAnimBuffer *buffer, const void *anim, int mode, int first,
                        const ZoHGobj *obj, float time, float weight) {
    if (ZoAnimIsV3(anim))
        return ZoAnimBufferDecodeV3(buffer, static_cast<const ZoAnimV3 *>(anim), mode, first, obj,
                                    nullptr, time, weight);
    // Checked here to have a result to return, since the two calls below return nothing.
    ZoAnimBuffer *b = Use(buffer, obj);
    if (!b)
        return false;
    if (mode)
        ZoAnimBufferSet2(b, static_cast<const ZoAnimData2 *>(anim), first, obj, time);
    else
        ZoAnimBufferBlend2(b, static_cast<const ZoAnimData2 *>(anim), first, obj, time, weight);
    return true;
}

void ZoAnimBufferSet2(ZoAnimBuffer *buffer, const ZoAnimData2 *anim, int first, const ZoHGobj *obj,
                      float time) {
    ZoAnimBuffer *b = Use(buffer, obj);
    if (!b || first < 0)
        return;
    ZoAnimTime t;
    ZoAnimData2CalcTime(anim, &t, time);
    const int end = ZoAnimBufferSubtreeEnd(obj, first);
    const int n = std::min(end, Nodes2(anim));
    // Joints of the subtree past the animation's last node are reset to rest, so no values of an
    // earlier decode survive in the range.
    for (int i = first; i < end; i++)
        b->joints[i] = i < n ? Values2(anim, i, &t) : kRest;
}

// Joints past the animation's last node keep their old values, unlike in ZoAnimBufferMix2, which
// draws them towards rest.
void ZoAnimBufferBlend2(ZoAnimBuffer *buffer, const ZoAnimData2 *anim, int first,
                        const ZoHGobj *obj, float time, float weight) {
    ZoAnimBuffer *b = Use(buffer, obj);
    if (!b || first < 0)
        return;
    ZoAnimTime t;
    ZoAnimData2CalcTime(anim, &t, time);
    const int n = std::min(ZoAnimBufferSubtreeEnd(obj, first), Nodes2(anim));
    for (int i = first; i < n; i++)
        Merge(&b->joints[i], Values2(anim, i, &t), weight);
}

bool ZoAnimBufferMix2(ZoAnimBuffer *buffer, const ZoAnimData2 *anim, int mode, int first,
                      const ZoHGobj *obj, float time, float weight) {
    ZoAnimBuffer *b = Use(buffer, obj);
    if (!b || first < 0)
        return false;
    ZoAnimTime t;
    ZoAnimData2CalcTime(anim, &t, time);
    const int end = ZoAnimBufferSubtreeEnd(obj, first), n = Nodes2(anim);
    for (int i = first; i < end; i++) {
        const ZoAnimJoint now = i < n ? Values2(anim, i, &t) : kRest;
        if (mode)
            b->joints[i] = now;
        else
            Merge(&b->joints[i], now, weight);
    }
    return true;
}

// Belongs between the decode and the build. Modifiers are applied in list order on top of the
// decoded values, so two for the same joint add up.
void ZoAnimBufferApplyMods(ZoAnimBuffer *buffer, const ZoHGobj *obj, int count,
                           const ZoJointMod *mods) {
    ZoAnimBuffer *b = Built(buffer, obj);
    if (!b)
        return;
    for (int i = 0; mods && i < count; i++) {
        const ZoJointMod &m = mods[i];
        // An id the object does not map, or one mapped to no joint, is passed over, so one list
        // can serve objects with different joints.
        if (m.jointId >= obj->jointMapCount)
            continue;
        const uint8_t j = obj->jointMap[m.jointId];
        if (j == ZOHGOBJ_NONE || j >= obj->jointCount)
            continue;
        ZoAnimJoint &v = b->joints[j];
        for (int c = 0; c < 3; c++) {
            if (m.flags & ZOJOINTMOD_ROT) {
                int a = ZoAnimToAngle(v.rotate[c] + m.rot[c]);
                // The three clamp bits must stay adjacent, in x, y, z order, for this shift to
                // find them.
                if (m.flags & (ZOJOINTMOD_CLAMPX << c)) {
                    // Wrapped to a signed half turn so that the limits compare properly: 40000
                    // becomes -25536, which a rotMin of -8192 then raises to -8192.
                    a = int16_t(a);
                    a = a > m.rotMax[c] ? m.rotMax[c] : a < m.rotMin[c] ? m.rotMin[c] : a;
                }
                v.rotate[c] = float(a) * kFromAngle;
            }
            // Scale is added, not multiplied: 1.0 with a modifier of 0.5 gives 1.5.
            if (m.flags & ZOJOINTMOD_SCALE)
                v.scale[c] += m.scale[c];
            if (m.flags & ZOJOINTMOD_TRANS)
                v.translate[c] += m.trans[c];
        }
    }
}

void ZoAnimBufferToJointsAdj(ZoAnimBuffer *buffer, const ZoHGobj *obj, VuMtx *out,
                             const void *animA, const void *animB, ZoHGobjEvalHook hook,
                             const float *third, void *data, float weight, const VuMtx *adjust,
                             const int16_t *ids, int count, const float *rootA,
                             const float *rootB) {
    ZoAnimBuffer *b = Built(buffer, obj);
    if (!b)
        return;
    const VuMtx *table[256];
    if (adjust)
        ZoHGobjAdjustTable(obj, adjust, ids, count, table);
    // With two animations, a joint counts as handled if both have a node for it; the rest become
    // identity.
    int handled = NodesAny(animA);
    if (animB)
        handled = std::min(handled, NodesAny(animB));
    Build(b, obj, out, handled, Steps{}, adjust ? table : nullptr, hook, third, data, rootA, rootB,
          weight);
}

void ZoAnimBufferToJoints(ZoAnimBuffer *buffer, const ZoHGobj *obj, VuMtx *out, const void *anim,
                          ZoHGobjEvalHook hook, const float *third, void *data) {
    ZoAnimBuffer *b = Built(buffer, obj);
    if (!b)
        return;
    Steps s;
    s.pivot = false;
    s.flaggedTrans = true;
    Build(b, obj, out, NodesAny(anim), s, nullptr, hook, third, data, nullptr, nullptr, 0.0f);
}

// V3 data goes to ZoAnimBufferToJoints because its decoders have stored their flags in the buffer.
// New-format data brings its own flags, and rotation and scale are applied regardless of them, so
// modifiers on unflagged channels take effect too.
void ZoAnimBufferToJoints2(ZoAnimBuffer *buffer, const ZoHGobj *obj, VuMtx *out, const void *anim,
                           ZoHGobjEvalHook hook, const float *third, void *data) {
    if (ZoAnimIsV3(anim)) {
        ZoAnimBufferToJoints(buffer, obj, out, anim, hook, third, data);
        return;
    }
    ZoAnimBuffer *b = Built(buffer, obj);
    if (!b)
        return;
    const ZoAnimData2 *a = static_cast<const ZoAnimData2 *>(anim);
    Steps s;
    s.alwaysRotScale = true;
    s.flagTable = a->nodeFlags;
    const float *t = b->joints[0].translate;
    const float root[3] = {t[0], t[1], -t[2]};
    Build(b, obj, out, Nodes2(a), s, nullptr, hook, third, data, root, root, 0.0f);
}

void ZoAnimBufferToJointsPivot(ZoAnimBuffer *buffer, const ZoHGobj *obj, VuMtx *out,
                               const void *anim, ZoHGobjEvalHook hook, float *pivot, void *data,
                               float weight, const float *rootA, const float *rootB) {
    ZoAnimBuffer *b = Built(buffer, obj);
    if (!b)
        return;
    float offset[3] = {0, 0, 0};
    Steps s;
    s.orientMul = true;
    // Never null, which makes Build hand this offset to the hook in the place of third.
    s.pivotOut = pivot ? pivot : offset;
    s.pivotOut[0] = s.pivotOut[1] = s.pivotOut[2] = 0.0f;
    Build(b, obj, out, NodesAny(anim), s, nullptr, hook, nullptr, data, rootA, rootB, weight);
}

void ZoHGobjEvalAnimBuffered(const ZoHGobj *obj, const void *anim, int modCount,
                             const ZoJointMod *mods, VuMtx *out, ZoHGobjEvalHook hook, void *data,
                             float time) {
    // Set mode, so nothing left in the default buffer mixes in. If the decode fails, out is left
    // as it was.
    if (!ZoAnimBufferDecode(nullptr, anim, 1, 0, obj, time, 0.0f))
        return;
    ZoAnimBufferApplyMods(nullptr, obj, modCount, mods);
    ZoAnimBufferToJoints2(nullptr, obj, out, anim, hook, nullptr, data);
}

void ZoHGobjEvalAnimBlend2Root_buff() {
    ZO_ERROR("Function 'ZoHGobjEvalAnimBlend2Root_buff' No Longer supported!");
}

void ZoHGobjEvalAnim2Rootx() {
    ZO_ERROR("Function 'ZoHGobjEvalAnim2Rootx' No Longer supported!");
}
