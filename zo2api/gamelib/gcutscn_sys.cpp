// The systems of a cut-scene instance: the camera and its step tracks, the
// locators (debris, game types, the game's hook, look-at targets), the rigid
// objects, the characters and the triggers.
#include <cmath>
#include <cstring>

#include "zogamelib_hooks.h"
#include "gcutscn.h"
#include "ps2packet.h"
#include "zoanimv3.h"
#include "zogscn.h"
#include "zohgobj.h"
#include "zohgobjeval.h"
#include "zomtl.h"
#include "zoerror.h"
#include "zorndr.h"
#include "zothread.h"
#include "zotrig.h"

namespace {

// Shared by all the systems here: the game's callbacks and its locator types are read through
// S.hooks, and instZoGCutCamSysUpdate leaves its result in S.camera.
ZoGCutSceneState &S = ZoGCutScene;
// Size of the channel buffers on the stack. A node may carry more channels than this; the extra
// ones are not copied, and Chan reads them as 0.
constexpr int kMaxChannels = 16;
constexpr float kDebrisStep = 1.0f / 60.0f;

void ToVu(VuMtx *out, const ZoGCutMtx &m) {
    std::memcpy(out->m, m.m, sizeof out->m);
}

// Node 0's channels at t, from the curves or the defaults; the channel count
// (at most kMaxChannels are written) and the node's flag byte.
int NodeChannels(const void *anim, const ZoAnimTime *at, float t, float *out, uint8_t *flags,
                 bool *v3) {
    *flags = 0;
    *v3 = ZoAnimIsV3(anim);
    if (*v3) {
        const ZoAnimV3 *d = static_cast<const ZoAnimV3 *>(anim);
        const float *p = d->nodeCount ? ZoAnimV3EvalNode(d, 0, nullptr, t) : nullptr;
        // Zero channels with zero flags makes ChannelMatrix give the identity, so a node that
        // can't be evaluated needs no separate error path in the callers.
        if (!p)
            return 0;
        const int n = d->channels;
        for (int c = 0; c < n && c < kMaxChannels; ++c)
            out[c] = p[c];
        *flags = d->presence ? d->presence[0] : 0;
        return n;
    }
    const ZoAnimData2 *d = static_cast<const ZoAnimData2 *>(anim);
    if (d->nodeCount < 1 || d->channels < 1)
        return 0;
    ZoAnimTime own;
    // Old-format curves need a decoded key time. A caller that already has one passes it in and t
    // is then ignored; otherwise it is worked out here from t.
    if (!at) {
        ZoAnimData2CalcTime(anim, &own, t);
        at = &own;
    }
    const int n = d->channels;
    for (int c = 0; c < n && c < kMaxChannels; ++c)
        out[c] = ZoAnimChannel2(&d->channelTable[c], d->keyTypes[c], at);
    *flags = d->nodeFlags ? uint8_t(d->nodeFlags[0]) : 0;
    // The raw count goes back, even above kMaxChannels, because callers use it to tell which
    // optional channels the animation has.
    return n;
}

// Tests both the count and the buffer size, since NodeChannels can return more than it wrote. A
// missing channel reads as 0, which suits translations and angles.
float Chan(const float *ch, int n, int c) {
    return c < n && c < kMaxChannels ? ch[c] : 0.0f;
}
int Round(float v) {
    return int(std::lround(v));
}

// Rotation (and scale) from channels 3 to 8, translation added from 0 to 2.
void ChannelMatrix(VuMtx *out, const float *ch, int n, uint8_t flags, bool scale) {
    if (flags & ZOANIM_ROT) {
        const int angles[3] = {ZoAnimToAngle(Chan(ch, n, 3)), ZoAnimToAngle(Chan(ch, n, 4)),
                               ZoAnimToAngle(Chan(ch, n, 5))};
        ZoMtxFromAnglesXYZ(out, angles);
    } else {
        ZoMtxIdentity(out);
    }
    // The scale goes in ahead of the rotation and before the translation is added, so it acts
    // along the object's own axes and leaves its position unscaled.
    if (scale && (flags & ZOANIM_SCALE)) {
        const ZoVec s{Chan(ch, n, 6), Chan(ch, n, 7), Chan(ch, n, 8)};
        ZoMtxPreScale(out, &s);
    }
    out->m[3][0] += Chan(ch, n, 0);
    out->m[3][1] += Chan(ch, n, 1);
    out->m[3][2] += Chan(ch, n, 2);
}

// Changes handedness by flipping z on both the input and the output side. An element with just one
// index equal to 2 changes sign; m[2][2] would flip twice and so stays. A position of (1, 2, 3)
// becomes (1, 2, -3), and a second call restores the matrix.
void MirrorZ(VuMtx *m) {
    m->m[0][2] = -m->m[0][2];
    m->m[1][2] = -m->m[1][2];
    m->m[2][0] = -m->m[2][0];
    m->m[2][1] = -m->m[2][1];
    m->m[2][3] = -m->m[2][3];
    m->m[3][2] = -m->m[3][2];
}

// The locator's matrix moved by its offset (local) and its parent.
void PlacedLocator(const ZoGCutLocator *record, const VuMtx *parent, float t, VuMtx *out) {
    ZoGCutLocatorMatrix(record, out, nullptr, t);
    if (record->flags & ZOGCUTLOC_LOCAL)
        ZoMtxPreTranslate(out, &record->offset);
    if (parent) {
        // The product goes through a temporary because out is also an operand.
        VuMtx m;
        ZoMtxMulAffine(&m, out, parent);
        *out = m;
    }
}

// The game's locator-type row of a resolved index, or null past the table.
const ZoGCutLocatorType *TypeRow(uint16_t index) {
    // The table ends at a row with a null name. Walking it instead of indexing directly means that
    // an index past the end, or a missing table, gives null.
    const ZoGCutLocatorType *row = S.hooks.types;
    for (int n = 0; row && row[n].name; ++n)
        if (n == index)
            return &row[n];
    return nullptr;
}

} // namespace

// ---- Step tracks ----

int StateAnimEvaluate(const ZoGCutStateTrack *track, uint8_t *cursor, uint8_t *out, float t) {
    // The cursor is the number of keys at or before t, so the current value is values[cursor - 1].
    // *out is written and 1 returned just when the cursor moves. With keys at 10, 20 and 30, going
    // from cursor 0 to t = 25 gives cursor 2 and the second value; the next call at 25 returns 0.
    // Times must ascend, and a track without keys reports no change.
    int changed = 0;
    while (*cursor < track->count && track->times[*cursor] <= t) {
        *out = track->values[*cursor];
        ++*cursor;
        changed = 1;
    }
    if (changed)
        return 1;
    // Reached when nothing moved forward, so this handles time running backwards. From cursor 2 in
    // the same example, t = 12 steps back to cursor 1 and gives the first value.
    while (*cursor > 0 && t < track->times[*cursor - 1]) {
        --*cursor;
        changed = 1;
    }
    if (changed) {
        // Before the first key there is no current value, so the first one is given along with a
        // debug message.
        if (*cursor > 0) {
            *out = track->values[*cursor - 1];
        } else {
            ZO_DEBUGMSG("StateAnimEvaluate problem");
            *out = track->values[0];
        }
    }
    return changed;
}

// ---- Camera ----

ZoGCutCamState *instZoGCutCamSysCreate(ZoGCutCamSys *table, uint8_t **cursor) {
    // A null result means the instance has no camera system; the update, event allocation and
    // event adding test for it.
    if (!table || !table->count || !cursor || !*cursor)
        return nullptr;
    ZoGCutCamState *s = ZoCarve<ZoGCutCamState>(cursor, 1, 16);
    std::memset(s, 0, sizeof *s);
    // Four bytes per camera. Bit 2 of the first says that a look-at event is attached, and the
    // second byte is that event's index.
    s->cameras = ZoCarve<uint8_t>(cursor, table->count * 4, 16);
    std::memset(s->cameras, 0, table->count * 4);
    // -1 stands for no camera, and the update then reports the camera as not live. A start
    // replaces it with the table's first choice.
    s->current = -1;
    return s;
}

// Rewinds the cut track and the event walk and detaches events from the cameras. eventCount is
// left alone, so events already added play again on the next run.
void instZoGCutCamSysStart(ZoGCutCamState *state, ZoGCutCamSys *table) {
    state->cutCursor = 0;
    state->eventCursor = 0;
    state->current = table->start;
    for (uint32_t i = 0; i < table->count; ++i) {
        state->cameras[i * 4] &= ~2;
        state->cameras[i * 4 + 1] = 0;
    }
}

// Must follow instZoGCutCamSysCreate, which makes the state. The capacity is kept in a byte, so a
// larger request is cut to 255. Until this runs the capacity is 0 and adding an event fails.
void instZoGCutCamSysAllocEvents(ZoGCutSceneInst *inst, int count, uint8_t **cursor) {
    if (!inst->camera || count <= 0)
        return;
    inst->camera->eventCapacity = uint8_t(count > 255 ? 255 : count);
    inst->camera->events = ZoCarve<ZoGCutLookAtEvent>(cursor, inst->camera->eventCapacity, 16);
    std::memset(inst->camera->events, 0, sizeof(ZoGCutLookAtEvent) * inst->camera->eventCapacity);
}

// Returns 0 when there is no camera state or no room. Events must be added in order of start,
// since the update walks them with one cursor. The target pointer itself is stored and read again
// on later updates, so the vector must outlive the event, and the camera follows it if it moves. A
// negative duration asks for the turn to be released instead of made.
int instZoGCutCamSysAddEvent(ZoGCutSceneInst *inst, const ZoVec *target, int camera, float start,
                             float duration) {
    ZoGCutCamState *s = inst->camera;
    if (!s || s->eventCount >= s->eventCapacity)
        return 0;
    ZoGCutLookAtEvent &e = s->events[s->eventCount++];
    e = ZoGCutLookAtEvent{target, start, duration, int8_t(camera), {}};
    return 1;
}

namespace {

// Translates the event's camera number, 0 to 10, through lookMap into a camera of this scene.
// Numbers outside that range and mapped values outside the table are ignored. A later event for
// the same camera replaces the earlier index.
void MarkEvent(ZoGCutSceneInst *inst, int index) {
    const ZoGCutCamSys *table = inst->image->cameras;
    const int number = inst->camera->events[index].camera;
    const int cam = number >= 0 && number < 11 ? table->lookMap[number] : -1;
    if (cam < 0 || cam >= int(table->count))
        return;
    inst->camera->cameras[cam * 4] |= 2;
    inst->camera->cameras[cam * 4 + 1] = uint8_t(index);
}

} // namespace

void instZoGCutCamSysUpdate(ZoGCutSceneInst *inst, float t) {
    ZoGCutSceneData *h = inst->image;
    ZoGCutCamSys *table = h->cameras;
    ZoGCutCamState *s = inst->camera;
    ZoGCutCamera3 &out = S.camera;
    if (!table || !s)
        return;
    // Cleared on each update, so that a camera without value curves or a target doesn't keep those
    // of the previous one.
    out.targetValid = 0;
    out.values[0] = out.values[1] = out.values[2] = 0;
    const bool v5 = (h->version & 0xFF) >= 5;
    if (v5 && table->targets) {
        // The track stores unsigned bytes while the target is signed, so -1 travels as 255 and is
        // turned back by the int8_t cast.
        uint8_t v = uint8_t(s->target);
        if (StateAnimEvaluate(table->targets, &s->targetCursor, &v, t))
            s->target = int8_t(v);
    }
    if (table->cuts) {
        uint8_t v = uint8_t(s->current);
        // True when a cut key is crossed in either direction, so scrubbing backwards also raises
        // the cut flags.
        if (StateAnimEvaluate(table->cuts, &s->cutCursor, &v, t)) {
            s->current = int8_t(v);
            inst->options |= ZOGCUTO_CUT;
            out.cut = 1;
        }
        const ZoGCutStateTrack *c = table->cuts;
        // A different camera takes over less than a frame from now. Sampling the curves at t could
        // blend in the next shot, so the time is held one frame before the cut: with a cut at 50
        // and t at 49.4, the curves are read at 49. Played in reverse over 100 frames, that
        // becomes 51. The result is kept at 1 or more.
        if (s->cutCursor < c->count && c->times[s->cutCursor] < t + 1.0f &&
            int8_t(c->values[s->cutCursor]) != s->current) {
            float e = c->times[s->cutCursor] - 1.0f;
            if (inst->flags & ZOGCUTF_REVERSED)
                e = h->frames - e;
            inst->evaluated = e < 1.0f ? 1.0f : e;
        }
    }
    if (s->eventCount) {
        // Going forward, the index is passed before the cursor steps; going back, after it. Both
        // ways MarkEvent gets the event that was just crossed, and several crossed in one update
        // are handled in turn.
        if (s->eventCursor < s->eventCount && s->events[s->eventCursor].start <= t) {
            while (s->eventCursor < s->eventCount && s->events[s->eventCursor].start <= t)
                MarkEvent(inst, s->eventCursor++);
        } else {
            while (s->eventCursor > 0 && t < s->events[s->eventCursor - 1].start)
                MarkEvent(inst, --s->eventCursor);
        }
    }
    out.live = s->current >= 0;
    // With no camera chosen, the matrix and the active flag keep their earlier contents; live is
    // already 0 by now.
    if (s->current < 0)
        return;
    if (s->current >= int(table->count)) {
        ZO_ERROR("instZoGCutCamSysUpdate: internal error");
        return;
    }
    const ZoGCutCamera &c = table->cameras[s->current];
    VuMtx m;
    // Curves are used if the camera asks for them and its node exists in the animation. Otherwise
    // the rest matrix stands in.
    if ((c.flags & 1) && table->anim && ZoAnimDataNumNodes(table->anim) > c.node) {
        if (v5 && table->valueAnim && ZoAnimIsV3(table->valueAnim) &&
            static_cast<const ZoAnimV3 *>(table->valueAnim)->nodeCount > c.node) {
            const ZoAnimV3 *va = static_cast<const ZoAnimV3 *>(table->valueAnim);
            // Bits 1, 2 and 4 of the mask say which of channels 0, 1 and 2 carry a value; the
            // others stay at the 0 set above. The held time is used, as for the matrix, so that
            // values and position come from the same shot.
            if (const float *ch = ZoAnimV3EvalNode(va, c.node, nullptr, inst->evaluated)) {
                const int n = va->channels;
                if (c.mask & 4)
                    out.values[2] = Chan(ch, n, 2);
                if (c.mask & 1)
                    out.values[0] = Chan(ch, n, 0);
                if (c.mask & 2)
                    out.values[1] = Chan(ch, n, 1);
            }
            // Without a curve for the second value, the current target's locator supplies a world
            // position instead. s->target indexes h->targets, whose entry is the locator's index
            // or ZOGCUT_NONE16. Locators without an animation are passed over.
            if (!(c.mask & 2) && table->targets && h->targets && s->target >= 0) {
                const uint16_t entry = h->targets[s->target];
                if (entry != ZOGCUT_NONE16 && h->locators && entry < h->locators->count &&
                    h->locators->locators[entry].anim) {
                    VuMtx lm;
                    PlacedLocator(&h->locators->locators[entry],
                                  (inst->flags & ZOGCUTF_PLACED) ? &inst->placement : nullptr, t,
                                  &lm);
                    out.target = ZoVec{lm.m[3][0], lm.m[3][1], lm.m[3][2]};
                    out.targetValid = 1;
                }
            }
        }
        if (ZoAnimIsV3(table->anim))
            ZoAnimV3NodeMatrix(static_cast<const ZoAnimV3 *>(table->anim), c.node, &m,
                               inst->evaluated);
        else
            ZoAnimNodeMatrix(table->anim, c.node, &m, inst->evaluated);
    } else {
        ToVu(&m, c.rest);
    }
    if (inst->flags & ZOGCUTF_PLACED)
        ZoMtxMulAffine(&out.matrix, &m, &inst->placement);
    else
        out.matrix = m;
    out.active = 1;
    uint8_t *cs = &s->cameras[s->current * 4];
    // From here on the matrix is complete and a look-at event may bend it. The index is checked
    // against eventCount before it is used.
    if (!(cs[0] & 2) || cs[1] >= s->eventCount)
        return;
    const ZoGCutLookAtEvent &e = s->events[cs[1]];
    const float d = std::fabs(e.duration);
    const bool letGo = e.duration < 0;
    // A finished release detaches the event, and the camera goes back to its own orientation.
    // Turns towards a target have no such end: they stay at full strength until another event
    // takes the camera.
    if (letGo && e.start + d <= t) {
        cs[0] &= ~2;
        return;
    }
    // A span of 0.01 or less counts as complete at once, which also avoids dividing by almost
    // nothing.
    float f = d > 0.01f ? (t - e.start) / d : 1.0f;
    // Outside the event's span the turn stays at its nearer end.
    f = f < 0 ? 0 : f > 1 ? 1 : f;
    // A release runs the same ramp downwards. With start 100 and duration -20, t = 105 gives 0.25,
    // flipped to 0.75, so a quarter of the turn has been given back.
    if (letGo)
        f = 1.0f - f;
    if (!e.target)
        return;
    // Both orientations are taken afresh on each update, so the blend follows a moving camera and
    // a moving target alike. Quaternions keep the steps between them pure rotations.
    VuMtx aimed = out.matrix;
    ZoMtxAimZAt(&aimed, e.target);
    ZoQuat a, b, q;
    ZoQuatFromMtx(&out.matrix, &a);
    ZoQuatFromMtx(&aimed, &b);
    ZoQuatSlerp(&q, &a, &b, f);
    // Saved because the conversion below writes into the same matrix; putting the position back
    // makes sure the event changes the direction alone.
    const ZoVec pos{out.matrix.m[3][0], out.matrix.m[3][1], out.matrix.m[3][2]};
    ZoQuatToMtx(&q, &out.matrix);
    out.matrix.m[3][0] = pos.x;
    out.matrix.m[3][1] = pos.y;
    out.matrix.m[3][2] = pos.z;
}

// ---- Locators ----

void ZoGCutLocatorMatrix(const ZoGCutLocator *record, VuMtx *out, const ZoAnimTime *at, float t) {
    // Without curves the rest matrix is used exactly as stored, with no mirroring.
    if (!record->anim) {
        ToVu(out, record->rest);
        return;
    }
    float ch[kMaxChannels];
    uint8_t flags;
    bool v3;
    const int n = NodeChannels(record->anim, at, t, ch, &flags, &v3);
    ChannelMatrix(out, ch, n, flags, false);
    MirrorZ(out);
    // Animated positions are relative to the rest position. It is added after the mirroring
    // because it is already in the final handedness; added earlier, its z would change sign. The
    // rest rotation plays no part here.
    out->m[3][0] += record->rest.m[3][0];
    out->m[3][1] += record->rest.m[3][1];
    out->m[3][2] += record->rest.m[3][2];
}

void ZoGCutLocatorMatrixV3(const ZoGCutLocator *record, VuMtx *out, float t) {
    ZoGCutLocatorMatrix(record, out, nullptr, t);
}

// Returns whether the locator emits. *rate is written in some cases only, so the caller must set
// it beforehand, as instZoGCutDebrisLocatorUpdate does with 0.
int ZoGCutLocatorEmission(const ZoGCutLocator *record, const ZoAnimTime *at, float *rate, float t) {
    if (!record->anim) {
        const int on = (record->flags & ZOGCUTLOC_STATIC) ? 1 : 0;
        if (on && rate)
            *rate = record->rate;
        return on;
    }
    float ch[kMaxChannels];
    uint8_t flags;
    bool v3;
    const int n = NodeChannels(record->anim, at, t, ch, &flags, &v3);
    // A node with exactly four channels has its switch in channel 3 and no rate channel, so *rate
    // stays as the caller set it.
    if (v3 && n == 4)
        return Round(ch[3]);
    const float raw = Chan(ch, n, 7);
    // The newer format rounds the switch and the older one truncates it: 0.9 is on in the first
    // and off in the second.
    const int on = v3 ? Round(raw) : int(raw);
    if (on && rate)
        *rate = Chan(ch, n, 6);
    return on;
}

int ZoGCutLocatorEmissionV3(const ZoGCutLocator *record, float *rate, float t) {
    return ZoGCutLocatorEmission(record, nullptr, rate, t);
}

ZoGCutLocatorEntry *instZoGCutLocatorSysCreate(ZoGCutLocatorSys *table, uint8_t **cursor,
                                               ZoGCutSceneInst *) {
    if (!table || !table->count || !cursor || !*cursor)
        return nullptr;
    ZoCarve<uint8_t>(cursor, 16, 16); // the head
    ZoGCutLocatorEntry *e = ZoCarve<ZoGCutLocatorEntry>(cursor, table->count, 16);
    std::memset(e, 0, sizeof *e * table->count);
    // What word1 holds depends on the kind: a debris key, with -1 for none, or the address of a
    // block carved here. The bits are tested in the same order as in instZoGCutLocatorDispatch,
    // and the two must agree, or an update would misread word1.
    for (int i = 0; i < table->count; ++i) {
        const ZoGCutLocator &r = table->locators[i];
        const uint8_t bits = table->kinds[r.kind].bits;
        if (bits & ZOGCUTKIND_DEBRIS) {
            if (r.flags & ZOGCUTLOC_KEY)
                e[i].word1 = uint32_t(-1);
        } else if (bits & ZOGCUTKIND_GAME) {
        } else if (bits & ZOGCUTKIND_HOOK) {
            uint8_t *block = ZoCarve<uint8_t>(cursor, 16, 16);
            std::memset(block, 0, 16);
            e[i].word1 = ZoAddr(block);
        } else if (bits & ZOGCUTKIND_LOOKAT) {
            ZoGCutLookAt *b = ZoCarve<ZoGCutLookAt>(cursor, 1, 4);
            std::memset(b, 0, sizeof *b);
            // A set locator pointer means that binding is still to be done; instZoGCutLookAtBind
            // clears it. A character number of 0 leaves it null, so that block is never bound.
            if (r.charNumber)
                b->locator = &table->locators[i];
            e[i].word1 = ZoAddr(b);
        }
    }
    return e;
}

// word1 must survive a restart, since it may hold a debris key or the address of a carved block.
// Just word0 is cleared.
void instZoGCutLocatorSysStart(ZoGCutLocatorEntry *state, ZoGCutLocatorSys *table) {
    for (int i = 0; state && i < table->count; ++i)
        state[i].word0 = 0;
}

void instZoGCutLocatorSysReset(ZoGCutSceneInst *inst) {
    ZoGCutLocatorSys *table = inst->image->locators;
    const ZoGCutLocatorType *types = S.hooks.types;
    if (!table || !inst->locators || !types)
        return;
    for (int i = 0; i < table->count; ++i) {
        const ZoGCutLocatorKind &k = table->kinds[table->locators[i].kind];
        const ZoGCutLocatorType *row = TypeRow(k.index);
        // The debris bit takes precedence over the game bit, as in the dispatch, so a kind with
        // both gets no reset call.
        if (!(k.bits & ZOGCUTKIND_DEBRIS) && (k.bits & ZOGCUTKIND_GAME) && row && row->reset)
            row->reset(inst, table, &inst->locators[i].word0, &table->locators[i]);
    }
}

void instZoGCutLocatorSysStop(ZoGCutLocatorEntry *state, ZoGCutLocatorSys *table) {
    if (!state)
        return;
    for (int i = 0; i < table->count; ++i) {
        state[i].word0 = 0;
        const ZoGCutLocator &r = table->locators[i];
        const uint8_t bits = table->kinds[r.kind].bits;
        if ((bits & ZOGCUTKIND_DEBRIS) && (r.flags & ZOGCUTLOC_KEY)) {
            // The key is passed by address and stored back, so that word1 holds whatever the kill
            // leaves in it.
            int key = int(state[i].word1);
            zogame::DebrisKeyKill(&key);
            state[i].word1 = uint32_t(key);
        }
    }
}

void instZoGCutLocatorSysUpdate(ZoGCutSceneInst *inst, int hold, float t) {
    ZoGCutLocatorSys *table = inst->image->locators;
    if (!table || !inst->locators)
        return;
    const VuMtx *parent = (inst->flags & ZOGCUTF_PLACED) ? &inst->placement : nullptr;
    // Locators attached to a rigid object or a character need their owner's matrix and are skipped
    // here. RigidLocators dispatches the rigid ones, with a matrix that already includes the
    // placement.
    for (int i = 0; i < table->count; ++i)
        if (!(table->locators[i].flags & (ZOGCUTLOC_RIGID | ZOGCUTLOC_CHAR)))
            instZoGCutLocatorDispatch(inst, table, &inst->locators[i], &table->locators[i], parent,
                                      hold, t);
}

// The first matching bit picks the handler. While hold is set, debris and look-at locators stand
// still, but the game's types and the hook are still called and are given hold to act on. The hook
// is also left out when the instance's rate is 0.
void instZoGCutLocatorDispatch(ZoGCutSceneInst *inst, ZoGCutLocatorSys *table,
                               ZoGCutLocatorEntry *entry, ZoGCutLocator *record,
                               const VuMtx *parent, int hold, float t) {
    const ZoGCutLocatorKind &k = table->kinds[record->kind];
    if (k.bits & ZOGCUTKIND_DEBRIS) {
        if (!hold)
            instZoGCutDebrisLocatorUpdate(table, entry, record, parent, t);
    } else if (k.bits & ZOGCUTKIND_GAME) {
        const ZoGCutLocatorType *row = TypeRow(k.index);
        if (row && row->update)
            row->update(inst, table, &entry->word0, record, parent, hold, t);
    } else if (k.bits & ZOGCUTKIND_HOOK) {
        if (S.hooks.locatorUpdate && inst->rate != 0)
            S.hooks.locatorUpdate(table, entry, record, parent, hold, t);
    } else if (k.bits & ZOGCUTKIND_LOOKAT) {
        if (!hold)
            instZoGCutLookAtLocatorUpdate(table, entry, record, parent, inst, t);
    }
}

// Returns the number of particles asked for in a plain burst and 0 in the other cases, even when a
// keyed or one-shot effect was started.
int instZoGCutDebrisLocatorUpdate(ZoGCutLocatorSys *table, ZoGCutLocatorEntry *entry,
                                  ZoGCutLocator *record, const VuMtx *parent, float t) {
    const ZoGCutLocatorKind &k = table->kinds[record->kind];
    if (k.index == ZOGCUT_NONE16)
        return 0;
    const int type = k.index;
    ZoAnimTime at{};
    const ZoAnimTime *pat = nullptr;
    // Decoded once for the emission channels. Newer animations are evaluated straight from t, so
    // they leave pat null.
    if (record->anim && !ZoAnimIsV3(record->anim)) {
        ZoAnimData2CalcTime(record->anim, &at, t);
        pat = &at;
    }
    float rate = 0;
    const int on = ZoGCutLocatorEmission(record, pat, &rate, t);
    int burst = 0;
    if (on) {
        if (rate < -0.5f && !(record->flags & ZOGCUTLOC_ONESHOT))
            rate = 0; // the type's own rate lives with the debris types
        if (rate > 0) {
            // word1 marks a one-shot that has fired. It stays set while the locator is on and is
            // cleared below when it goes off, so the next on period fires once more.
            if ((record->flags & ZOGCUTLOC_ONESHOT) && entry->word1)
                return 0;
            VuMtx m;
            PlacedLocator(record, parent, t, &m);
            const ZoVec pos{m.m[3][0], m.m[3][1], m.m[3][2]};
            if (record->flags & ZOGCUTLOC_KEY) {
                int key = int(entry->word1);
                // A keyed effect is created on its first emitting update and then moved with the
                // locator on later ones. If creation gives no key, word1 stays -1 and the next
                // update tries again.
                if (key == -1)
                    zogame::DebrisKeyInit(&key, type, pos.x, pos.y, pos.z);
                if (key != -1)
                    zogame::DebrisKeySetMatrix(key, &m.m[0][0]);
                entry->word1 = uint32_t(key);
            } else if (record->flags & ZOGCUTLOC_ONESHOT) {
                int key = -1;
                zogame::DebrisKeyStart(&key, type, &pos, 1);
                if (key != -1)
                    zogame::DebrisKeySetMatrix(key, &m.m[0][0]);
                // The one-shot's own key isn't kept, so the effect stays where it started. The
                // mark is set even when no key came back, which prevents a retry on each update.
                entry->word1 = 1;
            } else {
                const ZoVec zero{0, 0, 0};
                // The rate is a count per update, with the fraction dropped: 2.7 asks for 2.
                burst = int(rate);
                zogame::DebrisBurst(type, &pos, &zero, burst, 0, 0, kDebrisStep);
            }
        }
        return burst;
    }
    // Switched off: a one-shot is armed again and a keyed effect is killed. A locator that is on
    // with a rate of 0 doesn't come here, so its key lives on without being moved.
    if (!(record->flags & ZOGCUTLOC_KEY)) {
        entry->word1 = 0;
    } else {
        int key = int(entry->word1);
        zogame::DebrisKeyKill(&key);
        entry->word1 = uint32_t(key);
    }
    entry->word0 = 0;
    return 0;
}

namespace {

// 1 + the first material of the object with that part code; 0 for none.
uint16_t MaterialOf(const ZoGCutLookAtObject *o, uint8_t part) {
    for (int i = 0; o->partCodes && i < o->materialCount; ++i)
        if (o->partCodes[i] == part)
            return uint16_t(i + 1);
    return 0;
}

} // namespace

// Works out once which character, joint and materials the look-at drives. The indices in the block
// are 1-based so that the zeroed block reads as nothing found. Without the game's hook the request
// stays pending and a later update tries again.
void instZoGCutLookAtBind(ZoGCutSceneInst *inst, ZoGCutLookAt *block) {
    if (!S.hooks.lookAtBind || !block->locator)
        return;
    const ZoGCutLocator *r = block->locator;
    // Cleared before the search, so a character or object that can't be found isn't looked up
    // again on each update.
    block->locator = nullptr;
    const ZoGCutSceneData *h = inst->image;
    block->bound = 0;
    if (h->chars && h->charNumbers)
        for (int i = 0; i < h->chars->count; ++i)
            if (h->charNumbers[i * 16] == r->charNumber) {
                block->bound = uint16_t(i + 1);
                break;
            }
    if (!block->bound)
        return;
    block->object =
        S.hooks.lookAtBind(inst, block->bound - 1, h->charNumbers, h->chars, r->charNumber);
    const ZoGCutLookAtObject *o = static_cast<const ZoGCutLookAtObject *>(block->object);
    if (!o)
        return;
    if (o->jointCodes && r->headJoint < o->jointCodeCount)
        block->headJoint = uint16_t(1 + o->jointCodes[r->headJoint]);
    block->eyelidMtl = MaterialOf(o, r->eyelidPart);
    block->eyelidSet = 0;
    // Finds the frame list that drives the eyelid material, matched by material pointer. Without
    // an eyelid material the loop doesn't run and the set stays 0.
    for (int i = 0; block->eyelidMtl && o->frameSets && i < o->frameSetCount; ++i)
        if (o->frameSets[i].material == o->materials[block->eyelidMtl - 1]) {
            block->eyelidSet = uint16_t(i + 1);
            break;
        }
    block->eyeMtl = MaterialOf(o, r->eyePart);
    block->fourthMtl = MaterialOf(o, r->fourthPart);
}

void instZoGCutLookAtLocatorUpdate(ZoGCutLocatorSys *, ZoGCutLocatorEntry *entry,
                                   ZoGCutLocator *record, const VuMtx *parent,
                                   ZoGCutSceneInst *inst, float t) {
    if (!record->anim || !ZoAnimIsV3(record->anim) || !entry->word1)
        return;
    ZoGCutLookAt *block = ZoPtr<ZoGCutLookAt>(entry->word1);
    // Binding is done here on the first update and not at creation; later calls return at once.
    instZoGCutLookAtBind(inst, block);
    const ZoGCutLookAtObject *o = static_cast<const ZoGCutLookAtObject *>(block->object);
    const ZoGCutCharSys *chars = inst->image->chars;
    if (!block->bound || !o || !chars || block->bound > chars->count || !inst->chars)
        return;
    VuMtx lm;
    PlacedLocator(record, parent, t, &lm);
    const ZoVec target{lm.m[3][0], lm.m[3][1], lm.m[3][2]};
    float ch[kMaxChannels];
    uint8_t flags;
    bool v3;
    const int n = NodeChannels(record->anim, nullptr, t, ch, &flags, &v3);
    const int lookOn = Round(Chan(ch, n, 3)), eyesOpen = Round(Chan(ch, n, 4));
    bool down = false;
    if (block->eyeMtl && lookOn && block->eyeMtl <= o->materialCount) {
        const ZoGCutChar &c = chars->records[block->bound - 1];
        const float ct = inst->chars[block->bound - 1].time;
        // ZoGCutCharEvaluate leaves the matrix alone for a hidden animated character, so both
        // results need starting values.
        VuMtx cm = ZoMtxIdentityConst;
        int visible = 0;
        ZoGCutCharEvaluate(&c, &cm, &visible, nullptr, nullptr, nullptr, nullptr, nullptr, ct);
        ZoHGobj *model = o->model;
        const int head = block->headJoint - 1;
        if (visible && model && head >= 0 && head < model->jointCount) {
            // A scratch buffer shared by all calls and filled anew before each use; nothing may
            // rely on its contents between updates.
            static VuMtx joints[64];
            VuMtx hm;
            // The head comes from the animated pose when there is a joint animation and the joints
            // fit the buffer. Otherwise the model's rest joints give it.
            if (c.anim[1] && model->jointCount <= 64) {
                ZoHGobjEvalAnimJoints(model, nullptr, nullptr, 0, c.anim[1], joints, nullptr,
                                      nullptr, ct);
                hm = joints[head];
            } else {
                ZoGCutJointWorldMatrix(model->joints, head, &hm);
            }
            VuMtx world;
            ZoMtxMulAffine(&world, &hm, &cm);
            ZoVec local, dir;
            // In the head's own space x and y of the direction say how far the eyes must turn,
            // whatever way the character faces.
            ZoVecMtxInvTransform(&local, &target, &world);
            ZoVecNormalise(&dir, &local);
            float wx = 0, wy = 0;
            // A target beside or behind the head brings the eyes back to the centre instead of to
            // an edge.
            if (dir.z > 0.1f) {
                wx = dir.x * 0.5f;
                wy = dir.y * 0.5f;
            }
            wx = wx < -0.24f ? -0.24f : wx > 0.24f ? 0.24f : wx;
            const int a = int(std::fabs(wx) * 34133.336f) + 16384; // the cosine's angle
            // The vertical range shrinks as the eyes move sideways, which keeps the iris inside a
            // rounded outline. At wx = 0 the cosine is 1 and the limit 0.18; at wx = 0.24 the
            // angle is an eighth of a turn, the cosine about 0.707 and the limit about 0.004.
            const float limit = (ZoSinTable[(a >> 1) & 0x7FFF] - 0.7f) * 0.6f;
            wy = -(wy < -limit ? -limit : wy > limit ? limit : wy);
            ZoMtl *eye = o->materials[block->eyeMtl - 1];
            // Moves an eighth of the remaining way on each update, which smooths jumps of the
            // target. From 0 towards 0.24 the offsets go 0.03, then 0.056. The step doesn't depend
            // on frameStep.
            eye->uOffset += (wx - eye->uOffset) * 0.125f;
            eye->vOffset += (wy - eye->vOffset) * 0.125f;
            down = eye->vOffset < -0.15f;
        }
    }
    if (block->eyelidSet && block->eyelidSet <= o->frameSetCount) {
        const float step = inst->frameStep;
        // A nonzero channel 4 runs the lid up to frame 3, and zero runs it back to frame 0 at a
        // third of the speed. With a frameStep of 1/60 that takes 6 updates up and 18 down.
        if (eyesOpen)
            block->eyelid = std::fmin(3.0f, block->eyelid + 30.0f * step);
        else
            block->eyelid = std::fmax(0.0f, block->eyelid - 10.0f * step);
        int frame = Round(block->eyelid);
        // Eyes turned well down hold the lid at frame 1 or higher, whatever the channel says.
        if (frame < int(down))
            frame = int(down);
        const ZoGCutLookAtFrames &set = o->frameSets[block->eyelidSet - 1];
        // A frame beyond the set's textures leaves the material as it was. After a swap,
        // ZoMtlUpdate has to follow so that the material takes on its new texture.
        if (frame < set.count && set.material && set.textures) {
            set.material->texture = set.textures[frame];
            ZoMtlUpdate(set.material);
        }
    }
}

// ---- Rigid objects ----

void ZoGCutRigidMatrix(const ZoGCutRigid *record, VuMtx *out, float t) {
    if (!record->anim) {
        ToVu(out, record->rest);
        return;
    }
    float ch[kMaxChannels];
    uint8_t flags;
    bool v3;
    const int n = NodeChannels(record->anim, nullptr, t, ch, &flags, &v3);
    // Unlike locators, rigid objects take scale from the curves, and their translation is
    // absolute: the rest matrix isn't added.
    ChannelMatrix(out, ch, n, flags, true);
    MirrorZ(out);
}

void ZoGCutRigidMatrixV3(const ZoGCutRigid *record, VuMtx *out, float t) {
    ZoGCutRigidMatrix(record, out, t);
}

// Builds a joint's matrix from the model's rest records by walking from the joint up through its
// parents. The joint index must not be negative.
void ZoGCutJointWorldMatrix(const void *joints, int joint, VuMtx *out) {
    ZoMtxIdentity(out);
    const uint8_t *base = static_cast<const uint8_t *>(joints);
    // Records are 96 bytes long, with a matrix at the start and the parent's index in byte 80. 255
    // marks a root and ends the walk; the step limit ends it too if the parents form a loop.
    for (int j = joint, steps = 0; j <= 254 && steps < 255; ++steps) {
        const uint8_t *rec = base + j * 96;
        VuMtx m;
        std::memcpy(m.m, rec, sizeof m.m);
        if (!(m.m[0][0] == 1.0f && m.m[1][1] == 1.0f && m.m[2][2] == 1.0f)) {
            VuMtx r;
            ZoMtxMulAffine(&r, out, &m);
            *out = r;
        }
        j = rec[80];
    }
    MirrorZ(out);
    VuMtx t;
    ZoMtxTransposeRot(&t, out);
    *out = t;
}

ZoGCutRigidEntry *instZoCGutRigidSysCreate(ZoGCutSceneData *image, ZoGScn *scene,
                                           uint8_t **cursor) {
    ZoGCutRigidSys *table = image->rigids;
    if (!table || !table->count || !cursor || !*cursor)
        return nullptr;
    ZoCarve<uint8_t>(cursor, 16, 16);
    ZoGCutRigidEntry *e = ZoCarve<ZoGCutRigidEntry>(cursor, table->count, 16);
    std::memset(e, 0, sizeof *e * table->count);
    for (int i = 0; i < table->count; ++i) {
        const ZoGCutRigid &r = table->records[i];
        ZoGScn *own = r.scene;
        // With no other scene given, the handle refers to the object the data was fixed up with.
        // Scenes with a display scene keep display instances, the others special records, so
        // r.special must be read accordingly.
        if (!scene || scene == own) {
            // The list of records is shared by all instances; each instance's entry holds the
            // handle it draws or moves.
            e[i].handle.scene = own;
            if (own && own->displayScene)
                e[i].handle.instance = static_cast<ZoDisplayInstance *>(r.special);
            else
                e[i].handle.special = static_cast<ZoSpecialRec *>(r.special);
        } else if (!(r.flags & ZOGCUTRIGID_FIXED) || !own || own->displayScene ||
                   scene->displayScene) {
            ZO_DEBUGMSG("instZoCGutRigidSysCreate: cannot reference rigid object <%s>, object was "
                        "not fixed up",
                        r.name ? r.name : "");
        } else {
            // The object is found in the other scene by its position in the list, so both scenes
            // must keep their specials in the same order. The fourth special here maps to the
            // fourth there; an index past the other scene's count leaves the handle empty.
            const int index = int(static_cast<ZoSpecialRec *>(r.special) - own->specials);
            if (index >= 0 && index < scene->specialCount) {
                e[i].handle.scene = scene;
                e[i].handle.special = scene->specials + index;
            }
            if (r.flags & ZOGCUTRIGID_DRAWN)
                e[i].visible = r.flags & ZOGCUTRIGID_VISIBLE;
        }
    }
    return e;
}

void instZoGCutRigidSysStart(ZoGCutRigidEntry *state, ZoGCutRigidSys *table) {
    for (int i = 0; state && i < table->count; ++i) {
        state[i].cursor = 0;
        const ZoGCutRigid &r = table->records[i];
        if ((r.flags & ZOGCUTRIGID_FIXED) && (r.flags & ZOGCUTRIGID_DRAWN))
            state[i].visible = r.flags & ZOGCUTRIGID_VISIBLE;
    }
}

// Beyond what a start does, this also puts objects owned by the scene back to their initial
// visibility and rest matrix, since the scene would otherwise keep showing the last pose.
void instZoGCutRigidSysReset(ZoGCutRigidEntry *state, ZoGCutRigidSys *table) {
    for (int i = 0; state && i < table->count; ++i) {
        state[i].cursor = 0;
        const ZoGCutRigid &r = table->records[i];
        if (!(r.flags & ZOGCUTRIGID_FIXED))
            continue;
        if (r.flags & ZOGCUTRIGID_DRAWN) {
            state[i].visible = r.flags & ZOGCUTRIGID_VISIBLE;
        } else {
            ZoSpecialSetVisible(&state[i].handle, r.flags & ZOGCUTRIGID_VISIBLE);
            VuMtx m;
            ToVu(&m, r.rest);
            ZoSpecialSetMatrix(&state[i].handle, &m);
        }
    }
}

namespace {

void Placed(const ZoGCutSceneInst *inst, VuMtx *m) {
    if (inst->flags & ZOGCUTF_PLACED) {
        VuMtx r;
        ZoMtxMulAffine(&r, m, &inst->placement);
        *m = r;
    }
}

void RigidLocators(ZoGCutSceneInst *inst, const ZoGCutRigid &r, const VuMtx *m, int hold, float t) {
    ZoGCutLocatorSys *table = inst->image->locators;
    // 255 or more means that no locators are attached. The run is also cut off at the end of the
    // locator table.
    if (r.firstLocator >= 255 || !table || !inst->locators)
        return;
    for (int n = 0; n < r.locatorCount && r.firstLocator + n < table->count; ++n)
        instZoGCutLocatorDispatch(inst, table, &inst->locators[r.firstLocator + n],
                                  &table->locators[r.firstLocator + n], m, hold, t);
}

void RigidScene(ZoGCutSceneInst *inst, int hold, float t, bool locators) {
    ZoGCutRigidSys *table = inst->image->rigids;
    if (!table || !inst->rigid)
        return;
    for (int i = 0; i < table->count; ++i) {
        const ZoGCutRigid &r = table->records[i];
        // Takes the objects that the scene itself draws: fixed up, but without the drawn flag.
        // Those with both flags belong to instZoGCutRigidSysDraw.
        if ((r.flags & (ZOGCUTRIGID_FIXED | ZOGCUTRIGID_DRAWN)) != ZOGCUTRIGID_FIXED)
            continue;
        ZoGCutRigidEntry &e = inst->rigid[i];
        uint8_t v = 0;
        // This must come before the visibility test below, or a hidden object would never reach
        // the key that shows it again. Between keys the scene's current visibility stands.
        if (r.visibility && StateAnimEvaluate(r.visibility, &e.cursor, &v, t))
            ZoSpecialSetVisible(&e.handle, v != 0);
        if (!ZoSpecialGetVisible(&e.handle))
            continue;
        VuMtx m;
        ZoGCutRigidMatrix(&r, &m, t);
        Placed(inst, &m);
        ZoSpecialSetMatrix(&e.handle, &m);
        if (locators && ZoSpecialGetVisible(&e.handle))
            RigidLocators(inst, r, &m, hold, t);
    }
}

} // namespace

// Poses the scene's objects at t without running their locators, so it starts no debris and calls
// no game types.
void instZoGCutRigidSysEvaluate(ZoGCutSceneInst *inst, float t) {
    RigidScene(inst, 0, t, false);
}

void instZoGCutRigidSysUpdate(ZoGCutSceneInst *inst, int hold, float t) {
    RigidScene(inst, hold, t, true);
}

void instZoGCutRigidSysDraw(ZoGCutSceneInst *inst, int hold, float t) {
    ZoGCutRigidSys *table = inst->image->rigids;
    if (!table || !inst->rigid)
        return;
    for (int i = 0; i < table->count; ++i) {
        ZoGCutRigid &r = table->records[i];
        const uint8_t need = ZOGCUTRIGID_FIXED | ZOGCUTRIGID_DRAWN;
        if ((r.flags & need) != need)
            continue;
        ZoGCutRigidEntry &e = inst->rigid[i];
        uint8_t v = e.visible;
        // The entry remembers visibility between keys, as these objects aren't shown or hidden
        // through the scene. As in RigidScene, the track is read before the hidden test.
        if (r.visibility && StateAnimEvaluate(r.visibility, &e.cursor, &v, t))
            e.visible = v != 0;
        if (!e.visible)
            continue;
        VuMtx m;
        ZoGCutRigidMatrix(&r, &m, t);
        Placed(inst, &m);
        if (inst->drawScale == 1.0f)
            ZoSpecialDrawAt(&e.handle, &m);
        else
            ZoRndrSpecialDrawAt(&e.handle, &m, inst->drawScale);
        // Both hooks run after the object's own draw and get its final matrix, placement included.
        if (S.hooks.rigidPartDraw && (r.flags & ZOGCUTRIGID_PARTS))
            S.hooks.rigidPartDraw(&r, &e, &m);
        if (S.hooks.rigidDraw)
            S.hooks.rigidDraw(&r, &m);
        // Reached for visible objects, so the locators of a hidden one stand still.
        RigidLocators(inst, r, &m, hold, t);
    }
}

// ---- Characters ----

ZoGCutCharEntry *instZoGCutCharSysCreate(ZoGCutSceneData *image, uint8_t **cursor) {
    ZoGCutCharSys *table = image->chars;
    if (!table || !table->count || !cursor || !*cursor)
        return nullptr;
    ZoCarve<uint8_t>(cursor, 16, 16);
    ZoGCutCharEntry *e = ZoCarve<ZoGCutCharEntry>(cursor, table->count, 16);
    std::memset(e, 0, sizeof *e * table->count);
    for (int i = 0; i < table->count; ++i) {
        ZoGCutChar &r = table->records[i];
        e[i].marks[0] = e[i].marks[1] = 255;
        // The game builds its own kind of character and may carve more from the same cursor, so
        // the entries are carved first. Without the hook the object is null, and drawing, stopping
        // and halting pass over the character.
        if (r.flags & ZOGCUTCHAR_GAME)
            e[i].object = S.hooks.charCreate ? S.hooks.charCreate(&r, &e[i], cursor) : nullptr;
        else
            e[i].object = r.object;
    }
    return e;
}

void instZoGCutCharSysDraw(ZoGCutSceneInst *inst, int hold, float t) {
    ZoGCutCharSys *table = inst->image->chars;
    if (!S.hooks.charDraw || !table || !inst->chars)
        return;
    for (int i = 0; i < table->count; ++i)
        if (inst->chars[i].object)
            S.hooks.charDraw(inst, inst->image, &inst->chars[i], &table->records[i], hold, t);
}

void instZoGCutCharSysStop(ZoGCutSceneInst *inst, float t) {
    ZoGCutCharSys *table = inst->image->chars;
    if (!table || !inst->chars)
        return;
    for (int i = 0; i < table->count; ++i) {
        if (!inst->chars[i].object)
            continue;
        // Characters not built by the game get a last update at t, which must come before the
        // release.
        if (S.hooks.charUpdate && !(table->records[i].flags & ZOGCUTCHAR_GAME))
            S.hooks.charUpdate(inst, inst->image, &inst->chars[i], &table->records[i], t);
        if (!bgSliceActive && S.hooks.charRelease)
            S.hooks.charRelease(&inst->chars[i], &table->records[i]);
    }
}

// Unlike a stop, this makes no final update and releases even while bgSliceActive is set; the time
// isn't used.
void instZoGCutCharSysHalt(ZoGCutSceneInst *inst, float) {
    ZoGCutCharSys *table = inst->image->chars;
    if (!table || !inst->chars || !S.hooks.charRelease)
        return;
    for (int i = 0; i < table->count; ++i)
        if (inst->chars[i].object)
            S.hooks.charRelease(&inst->chars[i], &table->records[i]);
}

// Walks the characters of inst->first, and just the ones the game built, as those are what
// charCreate made.
void instZoGCutCharSysRemove(ZoGCutSceneInst *inst) {
    ZoGCutCharSys *table = inst->first ? inst->first->chars : nullptr;
    if (!table || !inst->chars || !S.hooks.charRemove)
        return;
    for (int i = 0; i < table->count; ++i)
        if (table->records[i].flags & ZOGCUTCHAR_GAME)
            S.hooks.charRemove(&table->records[i], &inst->chars[i]);
}

void ZoGCutCharSysFixUp(ZoGCutSceneData *image) {
    if (S.hooks.charFixUp)
        S.hooks.charFixUp(image);
}

void ZoGCutCharSysRelease(ZoGCutSceneData *image) {
    if (S.hooks.charDataRelease)
        S.hooks.charDataRelease(image);
}

// out and visible are required, the other results may be null. Some are written on certain paths
// only, so callers must preset what they read: without curves channels 10 and 11 are untouched,
// and a hidden animated character gets no matrix and no channel 8, 9 or 11.
void ZoGCutCharEvaluate(const ZoGCutChar *record, VuMtx *out, int *visible, int *animIndex,
                        float *channel9, int *channel8, float *channel10, int *channel11, float t) {
    if (!record->anim[0]) {
        *visible = record->flags & ZOGCUTCHAR_VISIBLE;
        if (animIndex)
            *animIndex = record->animIndex;
        ToVu(out, record->rest);
        if (channel9)
            *channel9 = record->channel9;
        if (channel8)
            *channel8 = record->channel8;
        return;
    }
    float ch[kMaxChannels];
    uint8_t flags;
    bool v3;
    const int n = NodeChannels(record->anim[0], nullptr, t, ch, &flags, &v3);
    // Whole numbers are rounded in the newer format and truncated in the older: 1.9 gives 2 or 1.
    auto whole = [v3](float v) { return v3 ? Round(v) : int(v); };
    *visible = n >= 7 ? whole(ch[6]) : (record->flags & ZOGCUTCHAR_VISIBLE);
    // Shorter animations lack the later channels, so each falls back to a default when the count
    // doesn't reach it. A negative index becomes 255, which like 0 gives a channel 10 of 0.
    int index = n >= 8 ? whole(ch[7]) : record->animIndex;
    if (index < 0)
        index = 255;
    if (animIndex)
        *animIndex = index;
    if (channel10)
        *channel10 = index != 0 && index != 255 ? (n >= 11 ? ch[10] : float(record->channel10)) : 0;
    if (!*visible)
        return;
    if (channel11)
        *channel11 = n >= 12 ? whole(ch[11]) : -1;
    ChannelMatrix(out, ch, n, flags, false);
    MirrorZ(out);
    VuMtx rest;
    ToVu(&rest, record->rest);
    // Just the scale of the rest matrix is carried over; the curves supply rotation and position.
    ZoVec scale;
    ZoMtxGetScale(&scale, &rest);
    ZoMtxPreScale(out, &scale);
    if (channel9)
        *channel9 = n >= 10 ? ch[9] : record->channel9;
    if (channel8)
        *channel8 = n >= 9 ? whole(ch[8]) : record->channel8;
}

// ---- Triggers ----

ZoGCutTriggerState *instZoGCutTriggerSysCreate(ZoGCutSceneData *image, TriggerInstance *triggers,
                                               uint8_t **cursor) {
    if (!image->triggers || !triggers || !cursor || !*cursor)
        return nullptr;
    ZoGCutTriggerState *s = ZoCarve<ZoGCutTriggerState>(cursor, 1, 16);
    s->triggers = triggers;
    const int n = image->triggers->count;
    // One cursor byte per record, and one even for an empty table, so the request is never for
    // zero bytes.
    s->cursors = ZoCarve<uint8_t>(cursor, size_t(n > 0 ? n : 1), 4);
    std::memset(s->cursors, 0, size_t(n > 0 ? n : 1));
    return s;
}

namespace {

void ApplyTriggers(ZoGCutSceneInst *inst, float t) {
    ZoGCutTriggerSys *table = inst->image->triggers;
    ZoGCutTriggerState *s = inst->triggers;
    if (!table || !s || !s->triggers)
        return;
    for (int i = 0; i < table->count; ++i) {
        const ZoGCutTrigger &r = table->records[i];
        uint8_t v = 0;
        // The enable bit is touched when a key is crossed and left alone between keys, so a change
        // made elsewhere lasts until the next key.
        if (!r.enable || !StateAnimEvaluate(r.enable, &s->cursors[i], &v, t))
            continue;
        // An index that names no state of this instance is passed over.
        const TriggerFile *file = s->triggers->file;
        if (!file || !s->triggers->states || r.index < 0 || r.index >= file->count)
            continue;
        uint8_t &flags = s->triggers->states[r.index].enable;
        // Sets or clears the lowest bit and keeps the trigger's other flags.
        flags = v ? uint8_t(flags | 1u) : uint8_t(flags & ~1u);
    }
}

} // namespace

// Rewinds the tracks without touching the enable bits; they change when the next update crosses a
// key.
void instZoGCutTriggerSysStart(ZoGCutSceneInst *inst) {
    if (inst->triggers && inst->image->triggers)
        std::memset(inst->triggers->cursors, 0, size_t(inst->image->triggers->count));
}

void instZoGCutTriggerSysReset(ZoGCutSceneInst *inst) {
    // The rewind has to come first. With the cursors at 0, each track with a key at or before
    // frame 1 counts as changed and sets its trigger again; otherwise keys already passed would be
    // taken as applied.
    instZoGCutTriggerSysStart(inst);
    ApplyTriggers(inst, 1.0f);
}

void instZoGCutTriggerSysUpdate(ZoGCutSceneInst *inst, float t) {
    ApplyTriggers(inst, t);
}
