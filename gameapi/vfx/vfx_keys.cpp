// The VFX keys that reach into the game: instanced cut-scenes, drawn
// specials, blended parameters and callbacks, through the six hooks the
// game installs.
#include <cstring>

#include "gcutscn.h"
#include "gameapi/vfx/vfx_ed.h"
#include "gameapi/vfx/vfx_local.h"
#include "gameapi/vfx/vfx_sys.h"
#include "zoerror.h"
#include "zomemblk.h"
#include "zorndr.h"

// Runs the key kinds whose targets belong to the game. While a file is read, names become pointers
// by a walk over the game's hook lists, and NameOf walks the same lists the other way. Firing a
// cut-scene or special key claims a slot in the instance and stores the key's index beside the
// pointer, because the update and draw passes read placement, timing and fades back from that key
// each frame. The update passes empty the slots again and report whether anything is still
// running. Parameters take no slot and are worked out afresh from the instance's time.
void *VfxHookEntry(int countSlot, int i, char **name) {
    // Entries 0 to 2 hold the counts and 3 to 5 the matching getters, so countSlot 1 takes its
    // getter from hooks[4]. The getter is called without a null check, so VfxHooksInstalled must
    // have passed first.
    VfxHookFn get = vfx.sys->hooks[countSlot + 3];
    *name = nullptr;
    if (countSlot == 0) {
        void *data = nullptr;
        reinterpret_cast<VfxCutsceneGetHook>(get)(i, name, &data);
        return data;
    }
    if (countSlot == 1) {
        float *f = nullptr;
        reinterpret_cast<VfxParamGetHook>(get)(i, name, &f);
        return f;
    }
    VfxCallbackFn fn = nullptr;
    reinterpret_cast<VfxCallbackGetHook>(get)(i, name, &fn);
    return reinterpret_cast<void *>(fn);
}

namespace {

float Max(float a, float b) {
    return a > b ? a : b;
}
float Min(float a, float b) {
    return a < b ? a : b;
}

// Looks the pointer up by identity and gives back the name the game's getter supplied, not a copy.
// The cost is one getter call per entry until the match.
const char *NameOf(int countSlot, const void *ptr) {
    if (!ptr || !VfxHooksInstalled(countSlot))
        return nullptr;
    const int n = VfxHookCount(countSlot);
    for (int i = 0; i < n; i++) {
        // Needs no initial value, since VfxHookEntry clears it before it calls the getter.
        char *name;
        if (VfxHookEntry(countSlot, i, &name) == ptr)
            return name;
    }
    return nullptr;
}

// The cut-scene is taken out of play before its block returns to the pool. The instance pointer
// can be freed as the block itself because VfxFireCutscene only keeps instances that start exactly
// at their block.
void RemoveCutscene(VfxInstance *in, int slot) {
    ZoGCutSceneInst *ci = in->cutscenes[slot];
    if (ci) {
        instZoGCutSceneRemove(ci);
        if (vfx.sys->cutscenePool)
            ZoMemBlkFree(vfx.sys->cutscenePool, ci);
    }
    in->cutscenes[slot] = nullptr;
    in->cutsceneKeys[slot] = -1;
}

} // namespace

// Callers number the hooks as count and getter pairs, so slot 3, the second getter, lands in
// hooks[4]. Calls made before VFX_Init has set vfx.sys are ignored.
void VFX_SetHook(int slot, VfxHookFn fn) {
    // The record keeps the counts first, then the gets.
    static const int kAt[6] = {0, 3, 1, 4, 2, 5};
    if (vfx.sys && slot >= 0 && slot < 6)
        vfx.sys->hooks[kAt[slot]] = fn;
}

const char *VFX_GetCutsceneName(const void *data) {
    return NameOf(0, data);
}

const char *VFX_GetParamName(const float *value) {
    return NameOf(1, value);
}

const char *VFX_GetCallbackName(VfxCallbackFn fn) {
    return NameOf(2, reinterpret_cast<const void *>(fn));
}

// The handle is only checked for range, so a stopped instance gives the null that its emptied slot
// holds.
ZoGCutSceneInst *VFX_GetCutsceneInstance(int handle, int slot) {
    if (!vfx.sys || handle < 0 || handle >= VFX_MAX_INSTANCES || slot < 0 || slot >= VFX_SLOTS)
        return nullptr;
    return vfx.sys->instances[handle].cutscenes[slot];
}

// Builds the cut-scene inside one pool block and starts it at w, which a face-on key turns in
// place. The key is dropped when its name was not resolved, when all of the instance's slots are
// taken or when the pool has no block left.
void VfxFireCutscene(VfxInstance *in, const VfxKey &k, int index, VuMtx *w) {
    VfxSystem *s = vfx.sys;
    if (!k.ref.ptr || !s->cutscenePool)
        return;
    int slot = 0;
    while (slot < VFX_SLOTS && in->cutscenes[slot])
        slot++;
    if (slot == VFX_SLOTS)
        return;
    const char *name = NameOf(0, k.ref.ptr);
    void *block = ZoMemBlkAlloc(s->cutscenePool);
    if (!block)
        return;
    // The create call moves this cursor past what it uses, so its distance from block is the size
    // of the instance.
    uint8_t *cursor = static_cast<uint8_t *>(block);
    ZoGCutSceneInst *ci = instZoGCutSceneCreate(static_cast<ZoGCutSceneData *>(k.ref.ptr), nullptr,
                                                nullptr, name, &cursor, 0);
    if (ci && static_cast<void *>(ci) != block) {
        ZO_ERROR("ICUT alignment changed! Won't be able to free the memory later.");
        return;
    }
    const uint32_t used = uint32_t(cursor - static_cast<uint8_t *>(block));
    if (used > s->cutsceneBlockSize) {
        ZO_ERROR("Cutscene \"%s\" too big for buffer (%dk)", name ? name : "", int(used / 1024));
        return;
    }
    if (!ci) {
        ZoMemBlkFree(s->cutscenePool, block);
        return;
    }
    if (k.flags & VFXKEYF_FACEON)
        VFX_FaceCamera(w);
    // Faded in from nothing by the attachment pass.
    ci->drawScale = 0.0f;
    // For a cut-scene key the value is the playing rate; CmdCutscene has already turned a 0 from
    // the file into 30.
    ci->rate = k.value;
    instZoGCutSceneReset(ci);
    instZoGCutSceneSetMatrix(ci, w);
    instZoGCutSceneSetOption(ci, 0);
    // A reversed key has to jump to the end before it starts, or it would have nothing to play
    // back through.
    if (k.flags & VFXKEYF_REVERSE) {
        instZoGCutSceneSkipToEnd(ci);
        instZoGCutScenePlay(ci, 0);
    } else {
        instZoGCutScenePlay(ci, 1);
    }
    if (VFX_IsEditing())
        VFXEd_CheckCutscene(ci);
    in->cutscenes[slot] = ci;
    // The index is kept in a signed byte with -1 for an empty slot, so key indices must stay below
    // 128.
    in->cutsceneKeys[slot] = int8_t(index);
}

// The slot borrows a handle that lives in the system's specials table, so emptying it later frees
// nothing. With no free slot the key is dropped.
void VfxFireSpecial(VfxInstance *in, const VfxKey &k, int index) {
    if (!k.ref.ptr)
        return;
    for (int slot = 0; slot < VFX_SLOTS; slot++)
        if (!in->specials[slot]) {
            in->specials[slot] = static_cast<ZoHSpecial *>(k.ref.ptr);
            in->specialKeys[slot] = int8_t(index);
            return;
        }
}

void VfxReleaseCutscenes(VfxInstance *in) {
    for (int slot = 0; slot < VFX_SLOTS; slot++)
        if (in->cutscenes[slot])
            RemoveCutscene(in, slot);
}

bool VfxUpdateCutscenes(VfxInstance *in, const VfxDescription &d) {
    bool busy = false;
    for (int slot = 0; slot < VFX_SLOTS; slot++) {
        ZoGCutSceneInst *ci = in->cutscenes[slot];
        const int ki = in->cutsceneKeys[slot];
        if (!ci || ki < 0 || ki >= d.numKeys)
            continue;
        const VfxKey &k = d.keys[ki];
        // Before the key's time (after a loop) the fade-in stays negative.
        const float a = Min((in->time - k.time) / Max(k.fadeIn, 0.0001f), 1.0f);
        const float r = instZoGCutSceneGetTimeLeft(ci) / Max(k.fadeOut, 0.0001f);
        ci->drawScale = Min(a, r) * k.alpha;
        if (instZoGCutSceneIsFinished(ci)) {
            RemoveCutscene(in, slot);
            continue;
        }
        busy = true;
        // The placement is redone only when it can differ: after a move, for face-on keys, since
        // the camera moves on its own, and throughout editing.
        if ((in->flags & VFXINST_MOVED) || (k.flags & VFXKEYF_FACEON) || VFX_IsEditing()) {
            VuMtx w;
            ZoMtxMulAffine(&w, &k.matrix, &in->matrix);
            if (k.flags & VFXKEYF_FACEON)
                VFX_FaceCamera(&w);
            instZoGCutSceneSetMatrix(ci, &w);
        }
    }
    return busy;
}

bool VfxUpdateSpecials(VfxInstance *in, const VfxDescription &d) {
    bool busy = false;
    for (int slot = 0; slot < VFX_SLOTS; slot++) {
        const int ki = in->specialKeys[slot];
        if (!in->specials[slot] || ki < 0 || ki >= d.numKeys)
            continue;
        busy = true;
        const VfxKey &k = d.keys[ki];
        // For a special the value is its life in seconds: a key at 2.0 with value 1.0 goes once
        // the time passes 3.0. Busy was set before this test, so the instance outlives the pass
        // that drops its last special.
        if (k.value < in->time - k.time) {
            in->specials[slot] = nullptr;
            in->specialKeys[slot] = -1;
        }
    }
    return busy;
}

// Finds the latest parameter key at or before now and the earliest one after it, whatever their
// order in the array. Only the parameter of the earlier key is written, so one parameter changes
// per instance and frame.
void VfxBlendParams(VfxInstance *in, const VfxDescription &d) {
    const float t = in->time;
    const VfxKey *prev = nullptr, *next = nullptr;
    for (int k = 0; k < d.numKeys; k++) {
        const VfxKey &key = d.keys[k];
        if (key.kind != VFXKEY_PARAM)
            continue;
        if (key.time <= t) {
            if (!prev || key.time > prev->time)
                prev = &key;
        } else if (!next || key.time < next->time) {
            next = &key;
        }
    }
    if (!prev || !prev->ref.ptr)
        return;
    float *param = static_cast<float *>(prev->ref.ptr);
    if (next && next->ref.ptr == prev->ref.ptr) {
        // The divisor is above zero because prev is at or before t and next is after it. With 0 at
        // time 1.0 and 10 at time 3.0, time 1.5 gives f = 0.25 and a value of 2.5. A next key for
        // another parameter gives no blend, and the value holds.
        const float f = (t - prev->time) / (next->time - prev->time);
        *param = prev->value * (1.0f - f) + next->value * f;
    } else {
        *param = prev->value;
    }
}

void VFX_DrawSpecials(int) {
    VfxSystem *s = vfx.sys;
    if (!s)
        return;
    for (VfxInstance &in : s->instances) {
        const VfxDescription *playing = VfxPlaying(s, in);
        if (!playing)
            continue;
        const VfxDescription &d = *playing;
        const float t = in.time;
        for (int slot = 0; slot < VFX_SLOTS; slot++) {
            const int ki = in.specialKeys[slot];
            if (!in.specials[slot] || ki < 0 || ki >= d.numKeys)
                continue;
            const VfxKey &k = d.keys[ki];
            VuMtx w;
            ZoMtxMulAffine(&w, &k.matrix, &in.matrix);
            const float a = Min((t - k.time) / Max(k.fadeIn, 0.0001f), 1.0f);
            // Fades out towards the end of the special's life: key time 2.0, value 1.0 and fadeOut
            // 0.5 give 0.5 at time 2.75. The lower of the two fades is used, scaled by the key's
            // alpha.
            const float b = (k.time + k.value - t) / Max(k.fadeOut, 0.0001f);
            ZoRndrSpecialDrawAt(in.specials[slot], &w, Min(a, b) * k.alpha);
        }
    }
    VFX_DrawStats();
}
