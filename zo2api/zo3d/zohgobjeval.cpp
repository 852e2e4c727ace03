// Joint evaluation. One pipeline builds a joint's local matrix from a source
// of channel values: one new-format node, one old-format node, or two of
// either blended (rotations turned the short way first). The hierarchy
// evaluators run it over the joints in order, so a parent's world matrix and
// scale are ready before its children's; V3 animations are decoded into the
// animation buffer and built from there.
#include "zohgobjeval.h"

#include <algorithm>

#include "zoanimbuf.h"
#include "zoerror.h"
#include "zohgobj.h"
#include "zovu0.h"

namespace {

constexpr float kPi = 3.14159265f, kTwoPi = 6.28318531f;

// Channel sources.
struct Node2 {
    // Both pointers start at the joint's own first channel, so c runs from 0: translation 0 to 2,
    // rotation 3 to 5, scale 6 to 8.
    const uint32_t *entries;
    const uint8_t *types;
    const ZoAnimTime *t;
    float Get(int c) const { return ZoAnimChannel2(entries + c, types[c], t); }
};
struct NodeOld {
    const ZoAnimNode *node;
    const ZoAnimTime *t;
    float Get(int c) const { return ZoAnimChannel(node, c, t); }
};
// Gives a single source the same interface as a blend, so Pipeline needs one body. GetA and GetB
// both read the one source.
template <typename S> struct One {
    static constexpr bool kBlend = false;
    S a;
    float Get(int c) const { return a.Get(c); }
    float GetA(int c) const { return a.Get(c); }
    float GetB(int c) const { return a.Get(c); }
};
// Weight 0 gives a, 1 gives b. GetA and GetB return each side unblended, which the root outputs
// need.
template <typename S> struct Two {
    static constexpr bool kBlend = true;
    S a, b;
    float w;
    float Get(int c) const {
        float x = a.Get(c), y = b.Get(c);
        // Only rotations wrap, and by one turn at most. For 3.0 and -3.0 at weight 0.5, the gap of
        // 6 exceeds pi, so x becomes about -3.28 and the result is about -3.14, where a plain
        // average would give 0.
        if (c >= 3 && c < 6) {
            if (x - y > kPi)
                x -= kTwoPi;
            if (y - x > kPi)
                y -= kTwoPi;
        }
        return x * (1.0f - w) + y * w;
    }
    float GetA(int c) const { return a.Get(c); }
    float GetB(int c) const { return b.Get(c); }
};

int ToAngle(float radians) {
    return ZoAnimToAngle(radians);
}

void ModAngles(const ZoJointMod *mod, const float r[3], int angles[3]) {
    for (int i = 0; i < 3; i++) {
        // The mod's rotation is added in radians, while rotMin and rotMax are compared in
        // converted angle units.
        angles[i] = ToAngle(r[i] + mod->rot[i]);
        // The clamp bits for x, y and z are consecutive. They matter only with ZOJOINTMOD_ROT set,
        // since callers come here only then. An unclamped angle keeps its full width.
        if (mod->flags & (ZOJOINTMOD_CLAMPX << i)) {
            // The clamp reads the angle's low 16 bits: 370 degrees is 10.
            int a = int16_t(angles[i]);
            if (a > mod->rotMax[i])
                a = mod->rotMax[i];
            else if (a < mod->rotMin[i])
                a = mod->rotMin[i];
            angles[i] = a;
        }
    }
}

// The scale handed down to a joint that has no parent.
constexpr ZoVec kOne = {1.0f, 1.0f, 1.0f};

// The per-joint pipeline; root is (rootA, rootB) for a blend.
template <typename Src>
void Pipeline(const Src &src, uint32_t flags, const ZoHGobjJoint *joint, ZoVec *outScale,
              const ZoVec *parentScale, VuMtx *out, const ZoJointMod *mod, float *rootA,
              float *rootB, float *pivot) {
    // The outputs are cleared first because later steps may leave them unwritten: the pivot when
    // the joint has none, rootB when the source isn't a blend.
    if (rootA)
        rootA[0] = rootA[1] = rootA[2] = 0.0f;
    if (rootB)
        rootB[0] = rootB[1] = rootB[2] = 0.0f;
    if (pivot)
        pivot[0] = pivot[1] = pivot[2] = 0.0f;
    const uint8_t mflags = mod ? mod->flags : 0;
    const ZoVec parent = parentScale ? *parentScale : kOne;
    // Rotation.
    const bool modRot = mflags & ZOJOINTMOD_ROT;
    // A mod can turn a joint whose animation has no rotation, so identity needs both to be absent.
    if (!(flags & ZOANIM_ROT) && !modRot) {
        ZoMtxIdentity(out);
    } else {
        float r[3] = {0, 0, 0};
        // A single source without ZOANIM_ROT leaves r at zero, so the mod's rotation stands alone.
        // A blend reads its channels whenever a mod turns the joint, flagged or not.
        if ((flags & ZOANIM_ROT) || (Src::kBlend && modRot))
            r[0] = src.Get(3), r[1] = src.Get(4), r[2] = src.Get(5);
        int angles[3];
        if (modRot)
            ModAngles(mod, r, angles);
        else
            angles[0] = ToAngle(r[0]), angles[1] = ToAngle(r[1]), angles[2] = ToAngle(r[2]);
        ZoMtxFromAnglesXYZVU0(out, angles);
    }
    // The joint's own orientation follows the animated rotation, so it must be multiplied in
    // before scale and translation.
    if (flags & ZOANIM_ORIENT)
        ZoMtxMulRotVU0(out, out, &joint->matrix);
    // Scale.
    const bool modScale = mflags & ZOJOINTMOD_SCALE;
    if (!(flags & ZOANIM_SCALE) && !modScale) {
        *outScale = parent;
    } else {
        ZoVec s = {0, 0, 0};
        // The mod's scale is added, not multiplied. An animated 1 with a mod of 0.5 gives 1.5; a
        // single animation without scale starts from 0, and the mod's 0.5 is then the whole scale.
        if ((flags & ZOANIM_SCALE) || (Src::kBlend && modScale))
            s = {src.Get(6), src.Get(7), src.Get(8)};
        if (modScale)
            s = {s.x + mod->scale[0], s.y + mod->scale[1], s.z + mod->scale[2]};
        // Scale is put in front of the rotation, along the joint's own axes. outScale gathers the
        // product down the chain for the children.
        ZoMtxPreScaleVU0(out, &s);
        *outScale = {s.x * parent.x, s.y * parent.y, s.z * parent.z};
    }
    // Done before the translation goes in, so the joint's offset isn't divided by the parent's
    // scale. A null parentScale turns compensation off.
    if ((flags & ZOANIM_SCALECOMP) && parentScale)
        ZoAnimScaleCompensate(out, outScale, parentScale);
    // Translation.
    ZoVec tr = {src.Get(0), src.Get(1), src.Get(2)};
    if (rootA) {
        // The roots are the raw channels, before blending and before the mod's translation. Z is
        // negated to agree with the handedness change made to the matrix at the end.
        rootA[0] = src.GetA(0), rootA[1] = src.GetA(1), rootA[2] = -src.GetA(2);
        if (Src::kBlend && rootB)
            rootB[0] = src.GetB(0), rootB[1] = src.GetB(1), rootB[2] = -src.GetB(2);
    }
    if (mflags & ZOJOINTMOD_TRANS)
        tr = {tr.x + mod->trans[0], tr.y + mod->trans[1], tr.z + mod->trans[2]};
    ZoMtxTranslate(out, &tr);
    // The pivot needs the finished rotation and scale, and is measured before handedness flips the
    // matrix.
    ZoHGobjApplyPivot(joint, out, pivot);
    ZoAnimHandedness(out);
}

// Channels per node below nine pose no joint.
int Nodes(const void *anim) {
    // Zero nodes sends every joint down the identity path in Hierarchy.
    const ZoAnimData2 *a = static_cast<const ZoAnimData2 *>(anim);
    return a->channels >= ZOANIM_JOINT_CHANNELS ? a->nodeCount : 0;
}
Node2 NodeOf(const ZoAnimData2 *a, int i, const ZoAnimTime *t) {
    // The tables are flat, one run of channels per node: with 9 channels, node 2 starts at entry
    // 18.
    const int at = i * a->channels;
    return {a->channelTable + at, a->keyTypes + at, t};
}

// A parent counts only when its index is below the joint's, because out is filled in order and a
// later entry isn't ready yet. Such a joint is placed as a root. IsRoot and ParentScale keep to
// the same rule.
void Chain(const ZoHGobj *obj, int i, const VuMtx *local, VuMtx *out) {
    const uint8_t p = obj->joints[i].parent;
    if (p != ZOHGOBJ_NONE && p < i)
        ZoMtxMulVU0(&out[i], local, &out[p]);
    else
        out[i] = *local;
}
bool IsRoot(const ZoHGobj *obj, int i) {
    const uint8_t p = obj->joints[i].parent;
    return p == ZOHGOBJ_NONE || p >= i;
}
const ZoVec *ParentScale(const ZoHGobj *obj, int i, const ZoVec *scales) {
    // Roots read the ZOHGOBJ_NONE slot, which the caller must have set to one.
    return &scales[IsRoot(obj, i) ? ZOHGOBJ_NONE : obj->joints[i].parent];
}

// Decides what the hook receives on joint 0: with kMods the roots, pivot and weight, with kJoints
// nulls and zero.
enum Kind { kJoints, kMods };

// The new-format hierarchy: one animation, or two blended.
void Hierarchy(const ZoHGobj *obj, Kind kind, const VuMtx *const *adjust,
               const ZoJointMod *const *mods, const ZoAnimData2 *a, const ZoAnimData2 *b,
               VuMtx *out, ZoHGobjEvalHook hook, void *hookData, float timeA, float timeB,
               float weight) {
    // Indexed by eight-bit joint numbers, plus the ZOHGOBJ_NONE slot that stands for no parent. No
    // real joint may use that slot, or roots would inherit its scale.
    ZoVec scales[256];
    scales[ZOHGOBJ_NONE] = kOne;
    ZoAnimTime ta, tb;
    ZoAnimData2CalcTime(a, &ta, timeA);
    if (b)
        ZoAnimData2CalcTime(b, &tb, timeB);
    // A blend poses only the joints that both animations have.
    const int nodes = b ? std::min(Nodes(a), Nodes(b)) : Nodes(a);
    for (int i = 0; i < obj->jointCount; i++) {
        // These joints get identity as their final matrix, not chained to the parent, and skip
        // hook, mods and adjustments. If joint 0 falls here the hook isn't called at all.
        if (i >= nodes) {
            ZoMtxIdentity(&out[i]);
            scales[i] = kOne;
            continue;
        }
        const ZoHGobjJoint *joint = &obj->joints[i];
        const ZoVec *parent = ParentScale(obj, i, scales);
        const uint8_t fa = uint8_t(a->nodeFlags[i]);
        const ZoJointMod *mod = mods ? mods[i] : nullptr;
        VuMtx local;
        float rootA[3], rootB[3], pivot[3];
        // Roots and pivot are asked for only on joint 0 of a mods evaluation; Pipeline takes null
        // as not wanted.
        const bool first = i == 0 && kind == kMods;
        if (b) {
            const Two<Node2> src{NodeOf(a, i, &ta), NodeOf(b, i, &tb), weight};
            // The flags are joined, so a rotation or scale that one animation has is read from
            // both.
            Pipeline(src, fa | uint8_t(b->nodeFlags[i]), joint, &scales[i], parent, &local, mod,
                     first ? rootA : nullptr, first ? rootB : nullptr, first ? pivot : nullptr);
        } else {
            const One<Node2> src{NodeOf(a, i, &ta)};
            Pipeline(src, fa, joint, &scales[i], parent, &local, mod, first ? rootA : nullptr,
                     nullptr, first ? pivot : nullptr);
        }
        // The hook runs on the local matrix, before the adjustment and before the parent is
        // applied.
        if (i == 0 && hook) {
            if (kind == kMods)
                hook(&local, hookData, rootA, b ? rootB : nullptr, pivot, b ? weight : 0.0f);
            else
                hook(&local, hookData, nullptr, nullptr, nullptr, 0.0f);
        }
        // The adjustment goes on the left, so it acts in the joint's own space before the animated
        // pose. The output is also an input here, which the multiply must allow.
        if (adjust && adjust[i])
            ZoMtxMulVU0(&local, adjust[i], &local);
        Chain(obj, i, &local, out);
        // The root's scale stays in its matrix, but children see a parent scale of one, so their
        // scale compensation doesn't cancel it. In a blend the first animation's flag decides.
        if (IsRoot(obj, i) && (fa & ZOANIM_ROOTSCALE))
            scales[i] = kOne;
    }
}

// Callers skip the evaluation on false, which leaves out unchanged.
bool BothV3(const void *a, const void *b) {
    if (ZoAnimIsV3(a) && ZoAnimIsV3(b))
        return true;
    ZO_WARNING("A V3 animation blends only with another V3 animation");
    return false;
}

void V3Joints(const ZoHGobj *obj, const VuMtx *adjust, const int16_t *ids, int count, const void *a,
              const void *b, VuMtx *out, ZoHGobjEvalHook hook, void *data, float timeA, float timeB,
              float weight) {
    float rootA[3], rootB[3];
    // The first animation must decode before anything else; if it fails, nothing is built and out
    // stays as it was.
    if (!ZoAnimBufferDecodeV3(nullptr, static_cast<const ZoAnimV3 *>(a), 1, 0, obj, rootA, timeA,
                              0.0f))
        return;
    // The second animation is decoded after the first and carries the blend weight.
    if (b)
        ZoAnimBufferDecodeV3(nullptr, static_cast<const ZoAnimV3 *>(b), 0, 0, obj, rootB, timeB,
                             weight);
    ZoAnimBufferToJointsAdj(nullptr, obj, out, a, b, hook, nullptr, data, weight, adjust, ids,
                            count, rootA, b ? rootB : nullptr);
}

void V3Mods(const ZoHGobj *obj, const void *a, const void *b, int modCount, const ZoJointMod *mods,
            VuMtx *out, ZoHGobjEvalHook hook, void *data, float timeA, float timeB, float weight) {
    float rootA[3], rootB[3], pivot[3];
    if (!ZoAnimBufferDecodeV3(nullptr, static_cast<const ZoAnimV3 *>(a), 1, 0, obj, rootA, timeA,
                              0.0f))
        return;
    if (b)
        ZoAnimBufferDecodeV3(nullptr, static_cast<const ZoAnimV3 *>(b), 0, 0, obj, rootB, timeB,
                             weight);
    // The mods go in after both decodes and before the matrices are built, so they act on the
    // blended pose.
    ZoAnimBufferApplyMods(nullptr, obj, modCount, mods);
    if (b)
        ZoAnimBufferToJointsPivot(nullptr, obj, out, a, hook, pivot, data, weight, rootA, rootB);
    else
        ZoAnimBufferToJoints(nullptr, obj, out, a, hook, nullptr, data);
}

} // namespace

// Mirrors z on both sides of the matrix. m[2][2] would be negated twice, so it is left alone, and
// a second call undoes the first. Because (SAS)(SBS) = S(AB)S for the mirror S, matrices converted
// joint by joint still chain correctly.
void ZoAnimHandedness(VuMtx *m) {
    m->m[0][2] = -m->m[0][2];
    m->m[1][2] = -m->m[1][2];
    m->m[2][0] = -m->m[2][0];
    m->m[2][1] = -m->m[2][1];
    m->m[2][3] = -m->m[2][3];
    m->m[3][2] = -m->m[3][2];
}

void ZoAnimScaleCompensate(VuMtx *m, ZoVec *scale, const ZoVec *p) {
    // If one component of the parent's scale is zero, the whole inverse stays zero, which avoids
    // the division but flattens the matrix and the scale.
    ZoVec inv = {0, 0, 0};
    if (p->x != 0.0f && p->y != 0.0f && p->z != 0.0f)
        inv = {1.0f / p->x, 1.0f / p->y, 1.0f / p->z};
    // With a parent scale of 2 and an own scale of 3, the gathered 6 times 0.5 gives 3, so
    // children inherit only this joint's own scale.
    ZoMtxScaleVU0(m, &inv);
    *scale = {scale->x * inv.x, scale->y * inv.y, scale->z * inv.z};
}

void ZoHGobjApplyPivot(const ZoHGobjJoint *joint, VuMtx *m, float *pivot) {
    // Returns without touching pivot, so a caller that wants zeros must set them first, as
    // Pipeline does.
    if (!(joint->flags & ZOHGOBJ_JOINT_PIVOT))
        return;
    const ZoVec p = {joint->pivot[0], joint->pivot[1], joint->pivot[2]};
    // Shifting by p before the matrix and by -p after it adds (p turned by m) - p to the
    // translation and leaves rotation and scale alone.
    ZoMtxPreTranslate(m, &p);
    const ZoVec minus = {-p.x, -p.y, -p.z};
    ZoMtxTranslate(m, &minus);
    if (pivot) {
        ZoVec turned;
        // Reports that same extra offset with z flipped. For p (1, 0, 0) and a quarter turn taking
        // x to y, it is (-1, 1, 0).
        ZoVecMtxRotate(&turned, &p, m);
        pivot[0] = turned.x - p.x, pivot[1] = turned.y - p.y, pivot[2] = -(turned.z - p.z);
    }
}

void ZoHGobjAdjustTable(const ZoHGobj *obj, const VuMtx *adjust, const int16_t *ids, int count,
                        const VuMtx **table) {
    // The table needs room for jointCount entries. A joint nobody adjusts keeps null, as do all of
    // them when adjust or ids is null.
    std::fill(table, table + obj->jointCount, nullptr);
    for (int i = 0; adjust && ids && i < count; i++) {
        // An id indexes jointMap, not the joints: with ids[0] = 2 and jointMap[2] = 7, table[7]
        // points at adjust[0]. Ids outside the map, or mapped to no joint, are skipped, and the
        // last of two for the same joint wins. The entries point into adjust, which must outlive
        // the table.
        if (ids[i] < 0 || ids[i] >= obj->jointMapCount)
            continue;
        const uint8_t j = obj->jointMap[ids[i]];
        if (j != ZOHGOBJ_NONE && j < obj->jointCount)
            table[j] = &adjust[i];
    }
}

// Like ZoHGobjAdjustTable, but each mod carries its own jointId. Later mods for a joint replace
// earlier ones rather than adding to them, and mods must outlive the table.
void ZoHGobjModTable(const ZoHGobj *obj, int count, const ZoJointMod *mods,
                     const ZoJointMod **table) {
    std::fill(table, table + obj->jointCount, nullptr);
    for (int i = 0; mods && i < count; i++) {
        if (mods[i].jointId >= obj->jointMapCount)
            continue;
        const uint8_t j = obj->jointMap[mods[i].jointId];
        if (j != ZOHGOBJ_NONE && j < obj->jointCount)
            table[j] = &mods[i];
    }
}

// ---- One joint ----

void ZoAnimJoint2Eval(const uint32_t *entries, const uint8_t *keyTypes, uint8_t flags,
                      const ZoAnimTime *t, const ZoHGobjJoint *joint, ZoVec *outScale,
                      const ZoVec *parentScale, VuMtx *out, const ZoJointMod *mod, float *root,
                      float *pivot) {
    // entries and keyTypes must already point at this joint's first channel. parentScale, mod,
    // root and pivot may be null; outScale and out are written through and may not.
    Pipeline(One<Node2>{{entries, keyTypes, t}}, flags, joint, outScale, parentScale, out, mod,
             root, nullptr, pivot);
}

void ZoAnimJoint2EvalBasic(const uint32_t *entries, const uint8_t *keyTypes, uint8_t flags,
                           const ZoAnimTime *t, const ZoHGobjJoint *joint, ZoVec *outScale,
                           const ZoVec *parentScale, VuMtx *out, const ZoJointMod *mod) {
    ZoAnimJoint2Eval(entries, keyTypes, flags, t, joint, outScale, parentScale, out, mod, nullptr,
                     nullptr);
}

void ZoAnimJoint2Blend(const uint32_t *entriesA, const uint8_t *keyTypesA, uint8_t flagsA,
                       const ZoAnimTime *tA, const uint32_t *entriesB, const uint8_t *keyTypesB,
                       uint8_t flagsB, const ZoAnimTime *tB, const ZoHGobjJoint *joint,
                       ZoVec *outScale, const ZoVec *parentScale, VuMtx *out, const ZoJointMod *mod,
                       float *rootA, float *rootB, float *pivot, float weight) {
    // Each side keeps its own time, so the two animations may have different lengths or phases.
    const Two<Node2> src{{entriesA, keyTypesA, tA}, {entriesB, keyTypesB, tB}, weight};
    Pipeline(src, flagsA | flagsB, joint, outScale, parentScale, out, mod, rootA, rootB, pivot);
}

void ZoAnimJoint2BlendBasic(const uint32_t *entriesA, const uint8_t *keyTypesA, uint8_t flagsA,
                            const ZoAnimTime *tA, const uint32_t *entriesB,
                            const uint8_t *keyTypesB, uint8_t flagsB, const ZoAnimTime *tB,
                            const ZoHGobjJoint *joint, ZoVec *outScale, const ZoVec *parentScale,
                            VuMtx *out, const ZoJointMod *mod, float weight) {
    ZoAnimJoint2Blend(entriesA, keyTypesA, flagsA, tA, entriesB, keyTypesB, flagsB, tB, joint,
                      outScale, parentScale, out, mod, nullptr, nullptr, nullptr, weight);
}

void ZoAnimJointEval(const ZoAnimNode *node, const ZoAnimTime *t, const ZoHGobjJoint *joint,
                     ZoVec *outScale, const ZoVec *parentScale, VuMtx *out, const ZoJointMod *mod) {
    Pipeline(One<NodeOld>{{node, t}}, node->flags, joint, outScale, parentScale, out, mod, nullptr,
             nullptr, nullptr);
}

void ZoAnimJointBlend(const ZoAnimNode *a, const ZoAnimTime *tA, const ZoAnimNode *b,
                      const ZoAnimTime *tB, const ZoHGobjJoint *joint, ZoVec *outScale,
                      const ZoVec *parentScale, VuMtx *out, const ZoJointMod *mod, float weight) {
    const Two<NodeOld> src{{a, tA}, {b, tB}, weight};
    // Old-format nodes carry their own flags, joined as in the new format. No roots or pivot
    // offset are reported, though a joint's pivot still shapes the matrix.
    Pipeline(src, a->flags | b->flags, joint, outScale, parentScale, out, mod, nullptr, nullptr,
             nullptr);
}

// A shorter path than Pipeline: rotation is sampled whatever ZOANIM_ROT says, translation comes
// from the node's constants, and scale, compensation and pivot play no part.
void ZoAnimJointEvalRot(const ZoAnimNode *node, const ZoAnimTime *t, const ZoHGobjJoint *joint,
                        ZoVec *outScale, const ZoVec *parentScale, VuMtx *out,
                        const ZoJointMod *mod) {
    const float r[3] = {ZoAnimChannel(node, 3, t), ZoAnimChannel(node, 4, t),
                        ZoAnimChannel(node, 5, t)};
    int angles[3];
    if (mod && (mod->flags & ZOJOINTMOD_ROT))
        ModAngles(mod, r, angles);
    else
        angles[0] = ToAngle(r[0]), angles[1] = ToAngle(r[1]), angles[2] = ToAngle(r[2]);
    ZoMtxFromAnglesXYZVU0(out, angles);
    if (node->flags & ZOANIM_ORIENT)
        ZoMtxMulRotVU0(out, out, &joint->matrix);
    // Nodes with fewer channels than needed give 0 for the missing ones instead of reading past
    // constants.
    auto constant = [&](int c) { return c < node->channels ? node->constants[c] : 0.0f; };
    ZoVec tr = {constant(0), constant(1), constant(2)};
    if (mod && (mod->flags & ZOJOINTMOD_TRANS))
        tr = {tr.x + mod->trans[0], tr.y + mod->trans[1], tr.z + mod->trans[2]};
    // Written straight into row 3, since the matrix holds only a rotation so far. It must precede
    // the handedness step, which flips its z.
    out->m[3][0] = tr.x, out->m[3][1] = tr.y, out->m[3][2] = tr.z;
    *outScale = parentScale ? *parentScale : kOne;
    ZoAnimHandedness(out);
}

namespace {
// The same order as Pipeline (rotation, scale, translation, handedness) for a node on its own: no
// joint orientation, mod, parent scale or pivot.
template <typename S> void NodeMatrix(const S &src, uint32_t flags, VuMtx *out) {
    if (flags & ZOANIM_ROT) {
        const int angles[3] = {ToAngle(src.Get(3)), ToAngle(src.Get(4)), ToAngle(src.Get(5))};
        ZoMtxFromAnglesXYZVU0(out, angles);
    } else {
        ZoMtxIdentity(out);
    }
    if (flags & ZOANIM_SCALE) {
        const ZoVec s = {src.Get(6), src.Get(7), src.Get(8)};
        ZoMtxPreScaleVU0(out, &s);
    }
    const ZoVec tr = {src.Get(0), src.Get(1), src.Get(2)};
    ZoMtxTranslate(out, &tr);
    ZoAnimHandedness(out);
}
} // namespace

void ZoAnimNodeEval(const ZoAnimNode *node, const ZoAnimTime *t, VuMtx *out) {
    NodeMatrix(NodeOld{node, t}, node->flags, out);
}

void ZoAnimNode2Eval(const uint32_t *entries, const uint8_t *keyTypes, uint8_t flags,
                     const ZoAnimTime *t, VuMtx *out) {
    NodeMatrix(Node2{entries, keyTypes, t}, flags, out);
}

// ---- Hierarchies ----

void ZoHGobjEvalAnimJoints(const ZoHGobj *obj, const VuMtx *adjust, const int16_t *ids, int count,
                           const void *anim, VuMtx *out, ZoHGobjEvalHook hook, void *data,
                           float time) {
    // V3 data has a different layout, so it must be sorted out before the cast to ZoAnimData2
    // below.
    if (ZoAnimIsV3(anim)) {
        V3Joints(obj, adjust, ids, count, anim, nullptr, out, hook, data, time, 0.0f, 0.0f);
        return;
    }
    const VuMtx *table[256];
    // The table is filled only when there are adjustments; otherwise null is passed in its place
    // so that its unset entries are never read.
    if (adjust)
        ZoHGobjAdjustTable(obj, adjust, ids, count, table);
    Hierarchy(obj, kJoints, adjust ? table : nullptr, nullptr,
              static_cast<const ZoAnimData2 *>(anim), nullptr, out, hook, data, time, 0.0f, 0.0f);
}

void ZoHGobjBlendAnimJoints(const ZoHGobj *obj, const VuMtx *adjust, const int16_t *ids, int count,
                            const void *a, const void *b, VuMtx *out, ZoHGobjEvalHook hook,
                            void *data, float timeA, float timeB, float weight) {
    // One V3 animation is enough to leave the new-format path; a mixed pair only warns, and out
    // isn't written.
    if (ZoAnimIsV3(a) || ZoAnimIsV3(b)) {
        if (BothV3(a, b))
            V3Joints(obj, adjust, ids, count, a, b, out, hook, data, timeA, timeB, weight);
        return;
    }
    const VuMtx *table[256];
    if (adjust)
        ZoHGobjAdjustTable(obj, adjust, ids, count, table);
    Hierarchy(obj, kJoints, adjust ? table : nullptr, nullptr, static_cast<const ZoAnimData2 *>(a),
              static_cast<const ZoAnimData2 *>(b), out, hook, data, timeA, timeB, weight);
}

void ZoHGobjEvalAnimMods(const ZoHGobj *obj, const void *anim, int modCount, const ZoJointMod *mods,
                         VuMtx *out, ZoHGobjEvalHook hook, void *data, float time) {
    if (ZoAnimIsV3(anim)) {
        V3Mods(obj, anim, nullptr, modCount, mods, out, hook, data, time, 0.0f, 0.0f);
        return;
    }
    const ZoJointMod *table[256];
    // Built even when mods is null, which gives a table of nulls, so Hierarchy can index it for
    // each joint it poses.
    ZoHGobjModTable(obj, modCount, mods, table);
    Hierarchy(obj, kMods, nullptr, table, static_cast<const ZoAnimData2 *>(anim), nullptr, out,
              hook, data, time, 0.0f, 0.0f);
}

void ZoHGobjBlendAnimMods(const ZoHGobj *obj, const void *a, const void *b, int modCount,
                          const ZoJointMod *mods, VuMtx *out, ZoHGobjEvalHook hook, void *data,
                          float timeA, float timeB, float weight) {
    if (ZoAnimIsV3(a) || ZoAnimIsV3(b)) {
        if (BothV3(a, b))
            V3Mods(obj, a, b, modCount, mods, out, hook, data, timeA, timeB, weight);
        return;
    }
    const ZoJointMod *table[256];
    ZoHGobjModTable(obj, modCount, mods, table);
    Hierarchy(obj, kMods, nullptr, table, static_cast<const ZoAnimData2 *>(a),
              static_cast<const ZoAnimData2 *>(b), out, hook, data, timeA, timeB, weight);
}

void ZoHGobjEvalAnimModsPlain(const ZoHGobj *obj, const void *anim, int modCount,
                              const ZoJointMod *mods, VuMtx *out, float time) {
    ZoHGobjEvalAnimMods(obj, anim, modCount, mods, out, nullptr, nullptr, time);
}

void ZoHGobjBlendAnimModsPlain(const ZoHGobj *obj, const void *a, const void *b, int modCount,
                               const ZoJointMod *mods, VuMtx *out, float timeA, float timeB,
                               float weight) {
    ZoHGobjBlendAnimMods(obj, a, b, modCount, mods, out, nullptr, nullptr, timeA, timeB, weight);
}

void ZoHGobjEvalAnimV3Joints(const ZoHGobj *obj, const VuMtx *adjust, const int16_t *ids, int count,
                             const void *anim, VuMtx *out, ZoHGobjEvalHook hook, void *data,
                             float time) {
    // Any other format is passed over silently, leaving out unwritten; the blending form below
    // warns instead.
    if (ZoAnimIsV3(anim))
        V3Joints(obj, adjust, ids, count, anim, nullptr, out, hook, data, time, 0.0f, 0.0f);
}

void ZoHGobjBlendAnimV3Joints(const ZoHGobj *obj, const VuMtx *adjust, const int16_t *ids,
                              int count, const void *a, const void *b, VuMtx *out,
                              ZoHGobjEvalHook hook, void *data, float timeA, float timeB,
                              float weight) {
    if (BothV3(a, b))
        V3Joints(obj, adjust, ids, count, a, b, out, hook, data, timeA, timeB, weight);
}

void ZoHGobjEvalAnimV3Mods(const ZoHGobj *obj, const void *anim, int modCount,
                           const ZoJointMod *mods, VuMtx *out, ZoHGobjEvalHook hook, void *data,
                           float time) {
    if (ZoAnimIsV3(anim))
        V3Mods(obj, anim, nullptr, modCount, mods, out, hook, data, time, 0.0f, 0.0f);
}

void ZoHGobjBlendAnimV3Mods(const ZoHGobj *obj, const void *a, const void *b, int modCount,
                            const ZoJointMod *mods, VuMtx *out, ZoHGobjEvalHook hook, void *data,
                            float timeA, float timeB, float weight) {
    if (BothV3(a, b))
        V3Mods(obj, a, b, modCount, mods, out, hook, data, timeA, timeB, weight);
}

void ZoHGobjBlendAnimOld(const ZoHGobj *obj, const ZoAnimData *a, const ZoAnimData *b, int modCount,
                         const ZoJointMod *mods, VuMtx *out, float timeA, float timeB,
                         float weight) {
    const ZoJointMod *table[256];
    ZoHGobjModTable(obj, modCount, mods, table);
    ZoAnimTime ta, tb;
    ZoAnimDataCalcTime(a, &ta, timeA);
    ZoAnimDataCalcTime(b, &tb, timeB);
    // An animation built with no blocks poses nothing: its joints keep the rest.
    auto block = [](const ZoAnimData *d, const ZoAnimTime &t) -> const ZoAnimBlock * {
        // The block index comes from the time calculation and is range-checked, so a time that
        // falls in no block gives null.
        return d->blocks && t.block >= 0 && t.block < d->blockCount ? d->blocks[t.block] : nullptr;
    };
    const ZoAnimBlock *ba = block(a, ta), *bb = block(b, tb);
    ZoVec scales[256];
    scales[ZOHGOBJ_NONE] = kOne;
    for (int i = 0; i < obj->jointCount; i++) {
        const ZoAnimNode *na = ba && i < ba->nodeCount ? ba->nodes[i] : nullptr;
        const ZoAnimNode *nb = bb && i < bb->nodeCount ? bb->nodes[i] : nullptr;
        VuMtx local;
        // A joint needs a node in both animations to be blended. With one missing it takes the
        // rest pose, not the other animation's, and its mod isn't applied.
        if (na && nb) {
            ZoAnimJointBlend(na, &ta, nb, &tb, &obj->joints[i], &scales[i],
                             ParentScale(obj, i, scales), &local, table[i], weight);
        } else {
            local = obj->restLocal[i];
            // A rest joint hands its parent's scale on unchanged, so joints below it still see the
            // right chain.
            scales[i] = *ParentScale(obj, i, scales);
        }
        Chain(obj, i, &local, out);
    }
}

void ZoHGobjEvalRest(const ZoHGobj *obj, const VuMtx *adjust, const int16_t *ids, int count,
                     VuMtx *out, ZoHGobjEvalHook hook, void *data) {
    const VuMtx *table[256];
    if (adjust)
        ZoHGobjAdjustTable(obj, adjust, ids, count, table);
    for (int i = 0; i < obj->jointCount; i++) {
        VuMtx local = obj->restLocal[i];
        // Called at the same point as in Hierarchy, before adjustment and chaining, but with no
        // roots, pivot or weight to give.
        if (i == 0 && hook)
            hook(&local, data, nullptr, nullptr, nullptr, 0.0f);
        // Testing adjust first matters: without it the table was never filled.
        if (adjust && table[i])
            ZoMtxMulVU0(&local, table[i], &local);
        Chain(obj, i, &local, out);
    }
}

void ZoHGobjEvalRestMods(const ZoHGobj *obj, int modCount, const ZoJointMod *mods, VuMtx *out) {
    const ZoJointMod *table[256];
    ZoHGobjModTable(obj, modCount, mods, table);
    for (int i = 0; i < obj->jointCount; i++) {
        VuMtx local = obj->restLocal[i];
        // Only the rotation and translation are used; flags, clamps and scale aren't looked at.
        // The mod is placed on the left, so it acts before the joint's rest matrix.
        if (const ZoJointMod *m = table[i]) {
            VuMtx turn;
            const int angles[3] = {ToAngle(m->rot[0]), ToAngle(m->rot[1]), ToAngle(m->rot[2])};
            ZoMtxFromAnglesXYZVU0(&turn, angles);
            const ZoVec tr = {m->trans[0], m->trans[1], m->trans[2]};
            ZoMtxTranslate(&turn, &tr);
            ZoMtxMulVU0(&local, &turn, &local);
        }
        Chain(obj, i, &local, out);
    }
}

void ZoHGobjEvalAnim() {
    ZO_ERROR("Function 'ZoHGobjEvalAnim' No Longer supported!");
}

void ZoHGobjEvalJoints(const ZoHGobj *obj, int stateCount, const void *states, VuMtx *out) {
    // The states are never read. The pose comes from the rest matrices either way, and the warning
    // tells a caller who passed some.
    if (stateCount > 0 && states)
        ZO_WARNING("ZoHGobjEvalJoints: no animation states to evaluate; the rest pose");
    ZoHGobjEvalRest(obj, nullptr, nullptr, 0, out, nullptr, nullptr);
}
