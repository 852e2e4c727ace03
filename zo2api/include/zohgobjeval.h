#pragma once
// Joint evaluation: one joint's local matrix from its nine channels (with a
// joint modifier, scale inheritance and compensation, a pivot and the change
// of handedness), and the hierarchy evaluators that chain every joint of a
// hierarchical object onto its parent. V3 animations go through the
// animation buffer. Joints past an animation's nodes get the identity; an
// animation with fewer than nine channels per node poses no joint.
#include <cstddef>
#include <cstdint>

#include "zoanim.h"
#include "zomath.h"

struct ZoHGobj;
struct ZoHGobjJoint;

// Modifier flags.
constexpr uint8_t ZOJOINTMOD_ROT = 1, ZOJOINTMOD_TRANS = 2, ZOJOINTMOD_SCALE = 4,
                  ZOJOINTMOD_CLAMPX = 8, ZOJOINTMOD_CLAMPY = 16, ZOJOINTMOD_CLAMPZ = 32;

struct ZoJointMod {
    float rot[3]; // radians
    float trans[3];
    float scale[3];
    int16_t rotMax[3]; // ZoAngle units
    int16_t rotMin[3];
    uint8_t jointId; // in the object's joint-id table
    uint8_t flags;   // ZOJOINTMOD_...
};
static_assert(sizeof(ZoJointMod) == 52 && offsetof(ZoJointMod, rotMax) == 36 &&
              offsetof(ZoJointMod, jointId) == 48);

// Called once per evaluation with the first joint's local matrix.
typedef void (*ZoHGobjEvalHook)(VuMtx *local, void *data, const float *rootA, const float *rootB,
                                const float *third, float weight);

// Negates the elements that mix z with x, y or translation.
void ZoAnimHandedness(VuMtx *m);

// ---- One joint ----

void ZoAnimJoint2Eval(const uint32_t *entries, const uint8_t *keyTypes, uint8_t flags,
                      const ZoAnimTime *t, const ZoHGobjJoint *joint, ZoVec *outScale,
                      const ZoVec *parentScale, VuMtx *out, const ZoJointMod *mod, float *root,
                      float *pivot);
void ZoAnimJoint2EvalBasic(const uint32_t *entries, const uint8_t *keyTypes, uint8_t flags,
                           const ZoAnimTime *t, const ZoHGobjJoint *joint, ZoVec *outScale,
                           const ZoVec *parentScale, VuMtx *out, const ZoJointMod *mod);
void ZoAnimJoint2Blend(const uint32_t *entriesA, const uint8_t *keyTypesA, uint8_t flagsA,
                       const ZoAnimTime *tA, const uint32_t *entriesB, const uint8_t *keyTypesB,
                       uint8_t flagsB, const ZoAnimTime *tB, const ZoHGobjJoint *joint,
                       ZoVec *outScale, const ZoVec *parentScale, VuMtx *out, const ZoJointMod *mod,
                       float *rootA, float *rootB, float *pivot, float weight);
void ZoAnimJoint2BlendBasic(const uint32_t *entriesA, const uint8_t *keyTypesA, uint8_t flagsA,
                            const ZoAnimTime *tA, const uint32_t *entriesB,
                            const uint8_t *keyTypesB, uint8_t flagsB, const ZoAnimTime *tB,
                            const ZoHGobjJoint *joint, ZoVec *outScale, const ZoVec *parentScale,
                            VuMtx *out, const ZoJointMod *mod, float weight);
void ZoAnimJointEval(const ZoAnimNode *node, const ZoAnimTime *t, const ZoHGobjJoint *joint,
                     ZoVec *outScale, const ZoVec *parentScale, VuMtx *out, const ZoJointMod *mod);
void ZoAnimJointBlend(const ZoAnimNode *a, const ZoAnimTime *tA, const ZoAnimNode *b,
                      const ZoAnimTime *tB, const ZoHGobjJoint *joint, ZoVec *outScale,
                      const ZoVec *parentScale, VuMtx *out, const ZoJointMod *mod, float weight);
void ZoAnimJointEvalRot(const ZoAnimNode *node, const ZoAnimTime *t, const ZoHGobjJoint *joint,
                        ZoVec *outScale, const ZoVec *parentScale, VuMtx *out,
                        const ZoJointMod *mod);
void ZoAnimNodeEval(const ZoAnimNode *node, const ZoAnimTime *t, VuMtx *out);
void ZoAnimNode2Eval(const uint32_t *entries, const uint8_t *keyTypes, uint8_t flags,
                     const ZoAnimTime *t, VuMtx *out);

// ---- Hierarchies (one world matrix per joint, in joint order) ----

void ZoHGobjEvalAnimJoints(const ZoHGobj *obj, const VuMtx *adjust, const int16_t *adjustIds,
                           int adjustCount, const void *anim, VuMtx *out, ZoHGobjEvalHook hook,
                           void *hookData, float time);
void ZoHGobjBlendAnimJoints(const ZoHGobj *obj, const VuMtx *adjust, const int16_t *adjustIds,
                            int adjustCount, const void *animA, const void *animB, VuMtx *out,
                            ZoHGobjEvalHook hook, void *hookData, float timeA, float timeB,
                            float weight);
void ZoHGobjEvalAnimMods(const ZoHGobj *obj, const void *anim, int modCount, const ZoJointMod *mods,
                         VuMtx *out, ZoHGobjEvalHook hook, void *hookData, float time);
void ZoHGobjBlendAnimMods(const ZoHGobj *obj, const void *animA, const void *animB, int modCount,
                          const ZoJointMod *mods, VuMtx *out, ZoHGobjEvalHook hook, void *hookData,
                          float timeA, float timeB, float weight);
void ZoHGobjEvalAnimModsPlain(const ZoHGobj *obj, const void *anim, int modCount,
                              const ZoJointMod *mods, VuMtx *out, float time);
void ZoHGobjBlendAnimModsPlain(const ZoHGobj *obj, const void *animA, const void *animB,
                               int modCount, const ZoJointMod *mods, VuMtx *out, float timeA,
                               float timeB, float weight);
void ZoHGobjEvalAnimV3Joints(const ZoHGobj *obj, const VuMtx *adjust, const int16_t *adjustIds,
                             int adjustCount, const void *anim, VuMtx *out, ZoHGobjEvalHook hook,
                             void *hookData, float time);
void ZoHGobjBlendAnimV3Joints(const ZoHGobj *obj, const VuMtx *adjust, const int16_t *adjustIds,
                              int adjustCount, const void *animA, const void *animB, VuMtx *out,
                              ZoHGobjEvalHook hook, void *hookData, float timeA, float timeB,
                              float weight);
void ZoHGobjEvalAnimV3Mods(const ZoHGobj *obj, const void *anim, int modCount,
                           const ZoJointMod *mods, VuMtx *out, ZoHGobjEvalHook hook, void *hookData,
                           float time);
void ZoHGobjBlendAnimV3Mods(const ZoHGobj *obj, const void *animA, const void *animB, int modCount,
                            const ZoJointMod *mods, VuMtx *out, ZoHGobjEvalHook hook,
                            void *hookData, float timeA, float timeB, float weight);
void ZoHGobjBlendAnimOld(const ZoHGobj *obj, const ZoAnimData *animA, const ZoAnimData *animB,
                         int modCount, const ZoJointMod *mods, VuMtx *out, float timeA, float timeB,
                         float weight);
void ZoHGobjEvalRest(const ZoHGobj *obj, const VuMtx *adjust, const int16_t *adjustIds,
                     int adjustCount, VuMtx *out, ZoHGobjEvalHook hook, void *hookData);
void ZoHGobjEvalRestMods(const ZoHGobj *obj, int modCount, const ZoJointMod *mods, VuMtx *out);
void ZoHGobjEvalAnim(); // no longer supported: fatal
// The joints from a list of animation states; with none, the rest pose.
// Animation states are the character system's: given any, this warns and
// poses the rest.
void ZoHGobjEvalJoints(const ZoHGobj *obj, int stateCount, const void *states, VuMtx *out);

// The joint each adjustment names (later ones win; null where none).
void ZoHGobjAdjustTable(const ZoHGobj *obj, const VuMtx *adjust, const int16_t *adjustIds,
                        int adjustCount, const VuMtx **table);
// The modifier each joint's id names (the last one wins; null where none).
void ZoHGobjModTable(const ZoHGobj *obj, int modCount, const ZoJointMod *mods,
                     const ZoJointMod **table);
// The pivot step of the pipeline: the joint's pivot applied to m, and the
// pivot offset (turned pivot less pivot, z negated) when pivot is given.
void ZoHGobjApplyPivot(const ZoHGobjJoint *joint, VuMtx *m, float *pivot);
// Scale compensation: m and the scale divided by the parent scale (a zero
// component collapses both).
void ZoAnimScaleCompensate(VuMtx *m, ZoVec *scale, const ZoVec *parentScale);
