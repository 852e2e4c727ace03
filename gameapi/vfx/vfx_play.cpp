// VFX playback: claiming, placing and stopping instances, the per-frame
// key pass, the attachment pass, face-on placement and the statistics
// panel.
#include <cmath>
#include <cstring>

#include "gameapi/effects/objects/part.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/vfx/vfx_ed_local.h"
#include "gameapi/vfx/vfx_local.h"
#include "gameapi/vfx/vfx_sys.h"
#include "zocamera.h"
#include "zoerror.h"
#include "zoqfnt.h"
#include "zorndr2d.h"

namespace {

// Plays effects from a fixed table of instances, whose indices are the handles callers hold.
// VFX_Trigger claims an entry; VFX_Update then fires the keys that fall in each time step, blends
// parameters, advances the clock and ends with the attachment pass, which refreshes the slots and
// retires instances with nothing left to do. A description index of 0 or more marks an entry as
// claimed, while the active flag marks it as playing, so a finished effect can stay claimed for
// the caller that moved it. Stopping releases the slots first and frees the entry second.
VfxInstance *Inst(int handle) {
    if (!vfx.sys || handle < 0 || handle >= VFX_MAX_INSTANCES)
        return nullptr;
    return &vfx.sys->instances[handle];
}

// Tests the claim and not the active flag, so an effect that has finished but is held can still be
// moved or stopped.
VfxInstance *Used(int handle) {
    VfxInstance *in = Inst(handle);
    return in && in->description >= 0 ? in : nullptr;
}

// Only marks the entry as free; the slots must have been released before, as VFX_Stop does.
void Free(VfxInstance *in) {
    ZoMtxIdentity(&in->matrix);
    in->description = -1;
    in->time = 0.0f;
    in->flags = 0;
}

// The key's matrix is relative to the instance, and the product's last row gives the world
// position. The description is not const here because a particle key may lengthen it.
void Fire(int handle, VfxInstance *in, VfxDescription &d, int k, float dt) {
    VfxKey &key = d.keys[k];
    VuMtx w;
    ZoMtxMulAffine(&w, &key.matrix, &in->matrix);
    const ZoVec p = {w.m[3][0], w.m[3][1], w.m[3][2]};
    switch (key.kind) {
    case VFXKEY_PARTICLE: {
        if (key.ref.index < 0)
            break;
        int slot = 0;
        while (slot < VFX_SLOTS && in->particleKeys[slot] != -1)
            slot++;
        if (slot == VFX_SLOTS) {
            ZO_DEBUGMSG("VFX '%s' out of local ptl slots", d.name);
            break;
        }
        // Kept so that the attachment pass can find the key's time and matrix again from the slot.
        in->particleKeyIndex[slot] = int8_t(k);
        // A reference, so the handle that DebrisKeyStart writes lands in the slot itself. If it
        // comes back as -1, the slot still counts as free.
        int32_t &h = in->particleKeys[slot];
        DebrisKeyStart(&h, key.ref.index, &p, -1);
        DebrisKeySetKindLimit(h, uint16_t(key.priority & 0xFFFF), 0);
        if (h == -1)
            ZO_DEBUGMSG("VFX '%s' : out of global ptl keys", d.name);
        DebrisKeySetMatrix(h, &w.m[0][0]);
        // Keeps the effect from ending before its particles do: a key at 2.0 whose type lasts 3.0
        // raises the duration to 5.0. The description is shared, so the longer time holds for
        // every instance that plays it.
        const float end = key.time + DebrisGetTypeDuration(key.ref.index);
        if (d.duration < end)
            d.duration = end;
        break;
    }
    case VFXKEY_PART:
        if (key.ref.index >= 0)
            PartStartEmitter(key.ref.index, &p, VFX_KeyCount(&key));
        break;
    case VFXKEY_SFX:
        if (key.ref.index >= 0) {
            const VuVec at = {p.x, p.y, p.z, 1.0f};
            Audio_PlaySfx(key.ref.index, &at);
        }
        break;
    case VFXKEY_VFX:
        if (key.ref.index < 0)
            break;
        // VFX_Update adds dt after the key loop, which brings the time to exactly 0. A new
        // instance is not used for a loop, so the handle stays valid.
        if (key.ref.index == in->description)
            in->time = -dt; // loops: the keys at 0 fire in the next frame
        else
            VFX_Trigger(key.ref.index, &w);
        break;
    case VFXKEY_CUTSCENE:
        VfxFireCutscene(in, key, k, &w);
        break;
    case VFXKEY_SPECIAL:
        VfxFireSpecial(in, key, k);
        break;
    case VFXKEY_CALLBACK:
        if (key.ref.ptr)
            reinterpret_cast<VfxCallbackFn>(key.ref.ptr)(&w);
        break;
    default:
        break;
    }
    (void)handle;
}

} // namespace

// Overwrites the slots without releasing what they hold, so it suits entries that are new or
// already released. Live slots go through VFX_ReleaseInstanceKeys.
void VfxClearSlots(VfxInstance &in) {
    for (int k = 0; k < VFX_SLOTS; k++) {
        in.cutscenes[k] = nullptr;
        in.cutsceneKeys[k] = -1;
        in.particleKeys[k] = -1;
        in.particleKeyIndex[k] = -1;
        in.specials[k] = nullptr;
        in.specialKeys[k] = -1;
    }
}

// Claims the first free entry and returns its index, or -1 when the index is bad, the effect has
// no keys or the table is full. No key fires here; those at time 0 go off in the entry's next turn
// in VFX_Update, which may be in the same frame when another effect's key triggered it.
int VFX_Trigger(int index, const VuMtx *matrix) {
    VfxSystem *s = vfx.sys;
    if (!s || !matrix || index < 0 || index >= s->numDescriptions ||
        s->descriptions[index].numKeys <= 0)
        return -1;
    for (int i = 0; i < VFX_MAX_INSTANCES; i++) {
        VfxInstance &in = s->instances[i];
        if (in.description >= 0)
            continue;
        in.description = index;
        in.time = 0.0f;
        in.matrix = *matrix;
        VfxClearSlots(in);
        in.flags = VFXINST_ACTIVE;
        return i;
    }
    ZO_DEBUGMSG("VFX_Trigger FAILED: %s", s->descriptions[index].name);
    return -1;
}

int VFX_TriggerByName(const char *name, const VuMtx *matrix) {
    const int i = VFX_FindByName(name);
    return i < 0 ? -1 : VFX_Trigger(i, matrix);
}

void VFX_SetMatrix(int handle, const VuMtx *matrix) {
    VfxInstance *in = Used(handle);
    if (!in || !matrix)
        return;
    in->matrix = *matrix;
    // The held flag makes the end of the effect leave the entry claimed, so the caller's handle is
    // not given to another effect and VFX_Stop has to free it. The moved flag makes the next
    // attachment pass place running keys again.
    in->flags |= VFXINST_HELD | VFXINST_MOVED;
}

void VFX_SetPosition(int handle, const VuVec *position) {
    VfxInstance *in = Used(handle);
    if (!in || !position)
        return;
    in->matrix.m[3][0] = position->x;
    in->matrix.m[3][1] = position->y;
    in->matrix.m[3][2] = position->z;
    // The whole last row is replaced, so position->w must be 1 for the matrix to stay a plain
    // placement.
    in->matrix.m[3][3] = position->w;
    in->flags |= VFXINST_HELD | VFXINST_MOVED;
}

void VFX_MovePosition(int handle, const ZoVec *delta) {
    VfxInstance *in = Used(handle);
    if (!in || !delta)
        return;
    in->matrix.m[3][0] += delta->x;
    in->matrix.m[3][1] += delta->y;
    in->matrix.m[3][2] += delta->z;
    in->flags |= VFXINST_HELD | VFXINST_MOVED;
}

void VFX_GetMatrix(int handle, VuMtx *out) {
    VfxInstance *in = Used(handle);
    if (in && out)
        *out = in->matrix;
}

// Playing is reported as -1, so test for nonzero and not for 1. A held effect that has finished
// gives 0.
int VFX_IsPlaying(int handle) {
    VfxInstance *in = Inst(handle);
    return in && (in->flags & VFXINST_ACTIVE) ? -1 : 0;
}

// Ends everything the instance plays but leaves its description set, so the entry stays claimed
// until VFX_Stop.
void VFX_ReleaseInstanceKeys(int handle) {
    VfxInstance *in = Used(handle);
    if (!in)
        return;
    for (int s = 0; s < VFX_SLOTS; s++)
        if (in->particleKeys[s] != -1) {
            DebrisKeyKill(&in->particleKeys[s]);
            in->particleKeys[s] = -1;
        }
    VfxReleaseCutscenes(in);
    for (int s = 0; s < VFX_SLOTS; s++) {
        in->specials[s] = nullptr;
        in->specialKeys[s] = -1;
    }
    in->flags &= ~VFXINST_ACTIVE;
}

void VFX_Stop(int handle) {
    VfxInstance *in = Used(handle);
    if (!in)
        return;
    // Must come before Free, because the release looks the handle up through Used, which refuses
    // an entry whose description is -1.
    VFX_ReleaseInstanceKeys(handle);
    Free(in);
}

void VFX_StopAll() {
    for (int i = 0; vfx.sys && i < VFX_MAX_INSTANCES; i++)
        VFX_Stop(i);
}

VfxDescription *VfxPlaying(VfxSystem *s, const VfxInstance &in) {
    if (!(in.flags & VFXINST_ACTIVE) || in.description < 0 || in.description >= s->numDescriptions)
        return nullptr;
    return &s->descriptions[in.description];
}

void VFX_Update(float dt) {
    VfxSystem *s = vfx.sys;
    if (!s)
        return;
    for (int i = 0; i < VFX_MAX_INSTANCES; i++) {
        VfxInstance &in = s->instances[i];
        VfxDescription *playing = VfxPlaying(s, in);
        if (!playing)
            continue;
        VfxDescription &d = *playing;
        // The active flag is tested for each key because a callback just fired may have stopped
        // this instance.
        for (int k = 0; k < d.numKeys && (in.flags & VFXINST_ACTIVE); k++) {
            const VfxKey &key = d.keys[k];
            if (VFX_IsEditing() && (key.flags & VFXKEYF_HIDDEN))
                continue;
            // Read again for each key, since a looping key may just have set it to -dt. The
            // remaining keys are then tested against the step that ends at 0.
            const float t = in.time;
            // The step includes its start but not its end. With time 0.5 and dt 0.1, a key at 0.55
            // fires now and one at 0.6 waits for the next step, which starts there, so
            // neighbouring steps do not fire a key twice. A dt of 0 fires nothing.
            if (t <= key.time && key.time < t + dt)
                Fire(i, &in, d, k, dt);
        }
        // Runs before the clock moves on, so parameters get their value for the start of the step.
        VfxBlendParams(&in, d);
        in.time += dt;
    }
    VFX_UpdateAttachments(dt);
}

void VFX_UpdateAttachments(float) {
    VfxSystem *s = vfx.sys;
    if (!s)
        return;
    for (int i = 0; i < VFX_MAX_INSTANCES; i++) {
        VfxInstance &in = s->instances[i];
        const VfxDescription *playing = VfxPlaying(s, in);
        if (!playing)
            continue;
        const VfxDescription &d = *playing;
        bool busy = VfxUpdateCutscenes(&in, d);
        // The call stands left of the || so that the specials are updated even when a cut-scene is
        // already busy.
        busy = VfxUpdateSpecials(&in, d) || busy;
        const float t = in.time;
        for (int slot = 0; slot < VFX_SLOTS; slot++) {
            if (in.particleKeys[slot] == -1)
                continue;
            const int ki = in.particleKeyIndex[slot];
            const float kt = ki >= 0 && ki < d.numKeys ? d.keys[ki].time : 0.0f;
            // A new particle key may not have any chunks yet, so it is left alone for 0.2 seconds.
            // A key at 1.0 is looked at after 1.2, or when a loop has put the time back before
            // 1.0.
            const bool examined = kt + 0.2f < t || (t < kt && kt > 0.2f);
            if (examined && DebrisKeyGetChunkCount(in.particleKeys[slot]) == 0) {
                DebrisKeyKill(&in.particleKeys[slot]);
                in.particleKeys[slot] = -1;
                continue;
            }
            busy = true;
            if ((in.flags & VFXINST_MOVED) && ki >= 0 && ki < d.numKeys) {
                VuMtx w;
                ZoMtxMulAffine(&w, &d.keys[ki].matrix, &in.matrix);
                DebrisKeySetMatrix(in.particleKeys[slot], &w.m[0][0]);
            }
        }
        if (!busy && t > d.duration) {
            if (VFX_IsEditing() && VfxEd.current == &s->descriptions[in.description] &&
                (d.flags & VFXF_LOOPING)) {
                // The editor's looping effect restarts after a pause of a fifth of its length: a
                // duration of 5.0 starts again just after 6.0.
                if (t > 1.2f * d.duration)
                    in.time = 0.0f;
            } else if (in.flags & VFXINST_HELD) {
                VFX_ReleaseInstanceKeys(i);
            } else {
                VFX_Stop(i);
                continue;
            }
        }
        // Cleared only after cut-scenes and particles have both used it, so one move is applied
        // once to every running key.
        in.flags &= ~VFXINST_MOVED;
    }
}

// Turns the matrix so that its z row points at the camera, with the world's y axis as up. Position
// and the scale of each row are kept.
void VFX_FaceCamera(VuMtx *m) {
    if (!m || !vfx.faceOnEnabled)
        return;
    ZoVec rows[3];
    float len[3];
    for (int r = 0; r < 3; r++) {
        rows[r] = {m->m[r][0], m->m[r][1], m->m[r][2]};
        // The row lengths are the scale; they are saved here because the new rows are unit vectors
        // and get multiplied by them below.
        len[r] = ZoVecLength(&rows[r]);
    }
    const ZoVec t = {m->m[3][0], m->m[3][1], m->m[3][2]};
    ZoCamera cam;
    ZoCameraGetCurrentCopy(&cam);
    const ZoVec toCam = {cam.mtx.m[3][0] - t.x, cam.mtx.m[3][1] - t.y, cam.mtx.m[3][2] - t.z};
    ZoVec z, x, y;
    const ZoVec up = {0.0f, 1.0f, 0.0f};
    // At the camera, or straight above or below it, there is no facing: the
    // rotation stays as it was.
    if (ZoVecNormalise(&z, &toCam) <= 1e-6f)
        return;
    ZoVec c;
    // The order of both cross products sets the handedness: with z at (0, 0, 1), up cross z gives
    // x = (1, 0, 0), and z cross x gives y = (0, 1, 0). Swapping one would mirror the object.
    ZoVecCross(&c, &up, &z);
    if (ZoVecNormalise(&x, &c) <= 1e-6f)
        return;
    ZoVecCross(&c, &z, &x);
    ZoVecNormalise(&y, &c);
    const ZoVec out[3] = {x, y, z};
    for (int r = 0; r < 3; r++) {
        m->m[r][0] = out[r].x * len[r];
        m->m[r][1] = out[r].y * len[r];
        m->m[r][2] = out[r].z * len[r];
        m->m[r][3] = 0.0f;
    }
    m->m[3][3] = 1.0f;
}

void VFX_DrawStats() {
    VfxSystem *s = vfx.sys;
    if (!s || !vfx.statsEnabled || VFX_IsEditing())
        return;
    // Colour words: alpha in the top byte, then blue, green, red.
    const uint32_t fill = (0x60u << 24) | (0x18u << 16), edge = (0xffu << 24) | (0x80u << 16);
    ZoRndr2DRect(480, 880, 3200, 680, fill, s->panelMtl);
    ZoRndr2DRectOutline(480, 880, 3200, 680, edge, nullptr);
    int playing = 0, stuck = 0;
    for (const VfxInstance &in : s->instances)
        if ((in.flags & VFXINST_ACTIVE) && in.description != -1) {
            playing++;
            // Age is the only measure, so an effect that is meant to run longer than ten seconds
            // is counted too.
            if (in.time > 10.0f)
                stuck++;
        }
    ZoQFntPushMode(2);
    ZoQFntPushCoordMode(1);
    ZoQFnt *font = VfxEd.font;
    ZoQFntSetRenderState(font);
    ZoQFntSetScale(font, 1.0f, 1.0f);
    ZoQFntSetColour(font, 0x80808080);
    ZoQFntPrintf(font, 480, 1040, 0, "VFX playing = %d", playing);
    ZoQFntPrintf(font, 480, 1200, 0, "VFX stuck? = %d", stuck);
    ZoQFntPrintf(font, 480, 1360, 0, "Used ptl keys = %d/%d", DebrisKeysInUse(), DebrisKeyCount());
    ZoQFntPrintf(font, 480, 1520, 0, "Used ptl chunks = %d/%d", DebrisBigInUse(), DebrisBigCount());
    ZoQFntPopCoordMode();
    ZoQFntPopMode();
}

int VFX_IsEditing() {
    return VfxEd.editing;
}

int VFX_IsLevelHidden() {
    return VfxEd.levelHidden;
}
