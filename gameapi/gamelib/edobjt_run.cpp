// The scenery objects at run time: switch rules, path playback, attached
// particles and sounds, and drawing.
#include <cmath>
#include <cstdint>

#include "gameapi/edtools/edman.h"
#include "gameapi/gamelib/NewTerrain.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/edbits.h"
#include "gameapi/gamelib/edobjt.h"
#include "gameapi/gamelib/edobjt_local.h"
#include "zoanim.h"
#include "zocamera.h"
#include "zogscn.h"
#include "zohgobjeval.h"
#include "zorndr.h"

namespace {

// An id outside the table, such as -1 for no switch, reads as off, and so does a missing table.
bool SwitchOn(int id) {
    const uint8_t *table = DebrisSwitchTable();
    return id >= 0 && id < OBJT_SWITCH_COUNT && table && table[id] != 0;
}

// Advance calls this when an animation finishes for good. Clearing the switch keeps the one-cycle
// rule from seeing it still on and starting the animation again at the next update.
void SwitchOff(int id) {
    uint8_t *table = DebrisSwitchTable();
    if (id >= 0 && id < OBJT_SWITCH_COUNT && table)
        table[id] = 0;
}

// Playback time starts at 1, the first frame, not 0. The loop and oscillate flags are left as they
// are.
void Start(ObjtAnimState &s) {
    s.flags = (s.flags | OBJT_ANIM_PLAYING) & ~(OBJT_ANIM_WAITING | OBJT_ANIM_REVERSED);
    s.time = 1.0f;
}

void SetFlag(ObjtAnimState &s, uint32_t flag, bool on) {
    s.flags = on ? s.flags | flag : s.flags & ~flag;
}

} // namespace

// Handles the switch and proximity types and returns false for the others, which ApplyRule then
// treats itself. The distance callback runs only for the proximity types, with "of" passed through
// untouched. The plain types follow their condition both ways, while the one-cycle and continuous
// types only ever start playback here.
bool edobjtSwitchRule(int type, int switchId, float switchVar, ObjtAnimState *s,
                      float (*distance)(const void *), const void *of) {
    const bool playing = s->flags & OBJT_ANIM_PLAYING;
    switch (type) {
    case OBJT_SWITCH_SWITCH:
        // Turning the switch off pauses the animation: its time is kept, so it resumes from the
        // same frame.
        SetFlag(*s, OBJT_ANIM_PLAYING, switchId != -1 && SwitchOn(switchId));
        break;
    case OBJT_SWITCH_SWITCH_ONE_CYCLE:
        SetFlag(*s, OBJT_ANIM_LOOP, false);
        // The test on playing stops a switch that stays on from rewinding the animation to frame 1
        // at every update.
        if (SwitchOn(switchId) && !playing)
            Start(*s);
        break;
    case OBJT_SWITCH_SWITCH_CONTINUOUS:
        SetFlag(*s, OBJT_ANIM_LOOP, true);
        if (SwitchOn(switchId))
            SetFlag(*s, OBJT_ANIM_PLAYING, true);
        break;
    case OBJT_SWITCH_PROXIMITY:
        SetFlag(*s, OBJT_ANIM_PLAYING, distance(of) < switchVar);
        break;
    case OBJT_SWITCH_PROXIMITY_ONE_CYCLE:
        SetFlag(*s, OBJT_ANIM_LOOP, false);
        if (distance(of) < switchVar && !playing)
            Start(*s);
        break;
    case OBJT_SWITCH_PROXIMITY_CONTINUOUS:
        SetFlag(*s, OBJT_ANIM_LOOP, true);
        if (distance(of) < switchVar)
            SetFlag(*s, OBJT_ANIM_PLAYING, true);
        break;
    default:
        return false;
    }
    return true;
}

namespace {

float RefDistance(const ObjtRecord &r) {
    const ZoVec *ref = edmanGetRefPoint();
    // Measured from the first waypoint, not from the animated position. Without a reference point
    // the distance is 0, so any positive switchVar counts as near.
    return ref ? ZoVecDist(&r.waypointPos[0], ref, nullptr) : 0.0f;
}

float RecordDistance(const void *r) {
    return RefDistance(*static_cast<const ObjtRecord *>(r));
}

void ApplyRule(ObjtRecord &r, ObjtAnimState &s, float ticks) {
    if (edobjtSwitchRule(r.switchType, r.switchId, r.switchVar, &s, RecordDistance, &r))
        return;
    const bool playing = s.flags & OBJT_ANIM_PLAYING;
    // The range test relies on the terrain types being neighbours in the enumeration, and it keeps
    // the platform from being asked for with other types.
    const bool onPlatform = r.switchType >= OBJT_SWITCH_TERRAIN &&
                            r.switchType <= OBJT_SWITCH_TERRAIN_CONTINUOUS &&
                            NewTerrainGetPlayerPlatform() == r.platform;
    switch (r.switchType) {
    case OBJT_SWITCH_NONE:
        SetFlag(s, OBJT_ANIM_PLAYING, true);
        break;
    case OBJT_SWITCH_TERRAIN:
        // For this type switchVar is a countdown, not a distance. Standing on the platform refills
        // it to 10 ticks, so playback outlasts a short loss of contact. At one tick per update the
        // last contact leaves 9, and nine more updates play before it stops.
        if (onPlatform)
            r.switchVar = 10.0f;
        if (r.switchVar > 0.0f) {
            r.switchVar -= ticks;
            SetFlag(s, OBJT_ANIM_PLAYING, true);
        } else {
            SetFlag(s, OBJT_ANIM_PLAYING, false);
        }
        break;
    case OBJT_SWITCH_TERRAIN_ONE_CYCLE:
        SetFlag(s, OBJT_ANIM_LOOP, false);
        if (onPlatform && !playing) {
            Start(s);
            if (r.switchDelay > 0.0f) {
                SetFlag(s, OBJT_ANIM_WAITING, true);
                // Time starts at 1, so the end of the delay is offset by 1 too: a delay of 30 ends
                // at time 31. The wait runs on animation time, so a speed of 2 halves it.
                s.delayEnd = r.switchDelay + 1.0f;
            }
        }
        break;
    case OBJT_SWITCH_TERRAIN_CONTINUOUS:
        SetFlag(s, OBJT_ANIM_LOOP, true);
        if (onPlatform)
            SetFlag(s, OBJT_ANIM_PLAYING, true);
        break;
    default:
        break;
    }
}

// Advances the animation; the evaluated time (before a reversal).
float Advance(ObjtRecord &r, ObjtAnimState &s, float length, float ticks) {
    if (!(s.flags & OBJT_ANIM_PLAYING))
        return s.time;
    s.time += ticks * s.speed;
    if (s.flags & OBJT_ANIM_WAITING) {
        if (s.delayEnd <= s.time) {
            SetFlag(s, OBJT_ANIM_WAITING, false);
            // Carries the overshoot into the animation: with delayEnd 31, a time of 31.5 becomes
            // 1.5.
            s.time -= s.delayEnd - 1.0f;
        } else {
            return 1.0f;
        }
    }
    // The pause is time spent past the end while the result is clamped to the last frame. With
    // length 60 and endPause 20, frame 60 is held until time reaches 80.
    if (s.time >= length + s.endPause) {
        const bool oscillate = s.flags & OBJT_ANIM_OSCILLATE;
        if (s.flags & OBJT_ANIM_LOOP) {
            if (oscillate)
                s.flags ^= OBJT_ANIM_REVERSED;
            s.time = 1.0f;
        } else if (oscillate && !(s.flags & OBJT_ANIM_REVERSED)) {
            // Without looping, an oscillating animation gets one forward pass and one reversed
            // pass, then stops in the branch below.
            SetFlag(s, OBJT_ANIM_REVERSED, true);
            s.time = 1.0f;
        } else {
            SetFlag(s, OBJT_ANIM_PLAYING, false);
            if (r.switchId != -1)
                SwitchOff(r.switchId);
        }
    }
    return s.time < length ? s.time : length;
}

// While the editor places particles or sounds on this object, its resting matrix is used, so the
// emitters hold still with the object that edobjtDraw shows.
const VuMtx &EmitMatrix(int slot) {
    const ObjtInstance &inst = objt.instances[slot];
    const ObjtEditorState &e = objt.editor;
    if (inst.anim && !((e.particleMode || e.soundMode) && e.current == slot))
        return inst.anim->matrix;
    return inst.matrix;
}

// Emission runs once per whole tick, so 2.7 ticks give two steps and a NaN gives none. Types are
// looked up by name on first use.
void Particles(int slot, float ticks) {
    ObjtRecord &r = objt.records[slot];
    const ObjtInstance &inst = objt.instances[slot];
    const float whole = std::floor(ticks);
    // The upper cap keeps the conversion to int within range.
    const int tickCount = whole > 0.0f ? (whole < 1.0e6f ? int(whole) : 1000000) : 0;
    const float length = edobjtPathLength(slot);
    static const ZoVec kZero = {0.0f, 0.0f, 0.0f};
    // The burst's rate is thirty times the count: a count from a file stays where that fits.
    constexpr int kMaxBurst = INT32_MAX / 30;
    for (int k = 0; k < tickCount; k++) {
        for (int j = 0; j < r.particleCount; j++) {
            if (r.particleType[j] == -1) {
                if (!r.particleName[j][0])
                    continue; // stays attached, emits nothing
                r.particleType[j] = DebrisFindType(r.particleName[j]);
                if (r.particleType[j] == -1) {
                    edobjtRemoveParticle(slot, j);
                    // Steps back so that the entry moved into this place by the removal is not
                    // skipped.
                    j--;
                }
                continue; // emits from the next tick on
            }
            // The time test also silences the emitter during the end pause, when the flag still
            // says playing but the object stands still.
            if (r.particleOnlyMoving[j] &&
                !(inst.anim && (inst.anim->flags & OBJT_ANIM_PLAYING) && inst.anim->time < length))
                continue;
            const int rate = r.particleRate[j];
            int count = 0;
            if (rate > 0) {
                count = rate < kMaxBurst ? rate : kMaxBurst;
            } else if (rate < 0) {
                // A negative rate means one particle every -rate ticks. With rate -5 and 8.5
                // accumulated ticks, step k = 2 gives floor(10.5) = 10, a multiple of 5, and
                // emits. The negation is done in 64 bits because the lowest int has no positive
                // counterpart.
                const int64_t every = -int64_t(rate);
                const double at = std::floor(double(objt.ticks) + k);
                if (at >= 0.0 && at < 9.0e15 && int64_t(at) % every == 0)
                    count = 1;
            }
            if (!count)
                continue;
            const VuMtx &m = EmitMatrix(slot);
            ZoVec pos;
            VuMtx dir;
            edEmitPlace(&m, &r.particleOffset[j], r.particleAngleX[j], r.particleAngleY[j], &pos,
                        &dir);
            DebrisBurstStd(r.particleType[j], &pos, &kZero, count, &dir.m[0][0],
                           &ZoMtxIdentityConst.m[0][0]);
        }
    }
}

// The whole part of a non-negative float as an integer, saturated.
int64_t Whole(double v) {
    // Saturating first matters because casting an out-of-range double to an integer is undefined.
    const double f = std::floor(v);
    if (std::isnan(f))
        return 0; // no period
    return f < -9.0e15 ? int64_t(-9e15) : f > 9.0e15 ? int64_t(9e15) : int64_t(f);
}

// Needs previousTime from the last update and objt.ticks from before this one is added, which is
// why edobjtUpdate changes both only afterwards.
void Sounds(int slot, float ticks, float evaluated) {
    ObjtRecord &r = objt.records[slot];
    const bool oscillate =
        objt.instances[slot].anim && (objt.instances[slot].anim->flags & OBJT_ANIM_OSCILLATE);
    for (int j = 0; j < r.soundCount; j++) {
        if (r.soundHandle[j] == -1) {
            if (!r.soundName[j][0])
                continue;
            r.soundHandle[j] = edSoundStart(r.soundName[j]);
            if (r.soundHandle[j] == -1) {
                edobjtRemoveSound(slot, j);
                j--;
                continue;
            }
        }
        bool play;
        if (r.soundRepeating[j]) {
            // A period below one tick never plays.
            const int64_t p = Whole(r.soundTime[j]);
            // Plays when the number of completed periods rises. With period 30, going from 59.5 to
            // 60.5 ticks changes 59/30 = 1 into 60/30 = 2. A step across several periods still
            // plays once.
            play = p >= 1 && Whole(objt.ticks) / p < Whole(double(objt.ticks) + double(ticks)) / p;
        } else {
            const float t = r.soundTime[j], prev = r.previousTime;
            // A cue plays when time crosses it: from 9.5 to 10.2 passes a cue at 10. Each range
            // leaves out the previous time, so a cue landed on exactly does not repeat. Backward
            // crossings count only when oscillating, or the jump from the last frame to the first
            // in a plain loop would fire the cues in between.
            play = (prev < t && t <= evaluated) || (oscillate && evaluated <= t && t < prev);
        }
        if (!play)
            continue;
        ZoVec pos;
        ZoVecMtxTransform(&pos, &r.soundOffset[j], &EmitMatrix(slot));
        edSoundSetPosition(&pos, r.soundHandle[j]);
    }
}

} // namespace

// For each object the order is rule, time, matrix, then particles and sounds, since the emitters
// read the matrix made here. An object without animation evaluates at time 1.
void edobjtUpdate(float ticks) {
    for (int slot = 0; slot < OBJT_MAX_OBJECTS; slot++) {
        if (!ObjtSlotInUse(slot))
            continue;
        ObjtRecord &r = objt.records[slot];
        ObjtInstance &inst = objt.instances[slot];
        ZoMtxTranslation(&inst.matrix, &r.waypointPos[0]);
        float evaluated = 1.0f;
        ZoAnimData *data = objt.data[slot];
        if (inst.anim && data) {
            ObjtAnimState &s = *inst.anim;
            ApplyRule(r, s, ticks);
            const float length = data->frames;
            evaluated = Advance(r, s, length, ticks);
            // Mirrors the time within 1 to length: with length 60, time 1 evaluates frame 60 and
            // time 60 evaluates frame 1.
            if (s.flags & OBJT_ANIM_REVERSED)
                evaluated = length + 1.0f - evaluated;
            ZoAnimTime t;
            ZoAnimDataCalcTime(data, &t, evaluated);
            ZoAnimNodeEval(data->blocks[0]->nodes[0], &t, &s.matrix);
            // The animation is relative to the object, so its place in the world is added to the
            // translation row.
            s.matrix.m[3][0] += r.waypointPos[0].x;
            s.matrix.m[3][1] += r.waypointPos[0].y;
            s.matrix.m[3][2] += r.waypointPos[0].z;
        }
        Particles(slot, ticks);
        Sounds(slot, ticks, evaluated);
        r.previousTime = evaluated;
    }
    // Added after the loop so that every object sees the same starting tick count in this update.
    objt.ticks += ticks;
}

// Compares squared distances, which spares a square root. A point exactly at the limit counts as
// near.
int edobjtNearCamera(const ZoVec *position) {
    const ZoCamera *cam = ZoCameraGetCurrent();
    if (!cam || !position)
        return 0;
    const float dx = position->x - cam->mtx.m[3][0], dy = position->y - cam->mtx.m[3][1],
                dz = position->z - cam->mtx.m[3][2];
    return dx * dx + dy * dy + dz * dz <= OBJT_NEAR_CAMERA * OBJT_NEAR_CAMERA ? 1 : 0;
}

void edobjtDraw(ZoGScn *scene) {
    if (!scene || !scene->objects)
        return;
    const ObjtEditorState &e = objt.editor;
    for (int slot = 0; slot < OBJT_MAX_OBJECTS; slot++) {
        if (!ObjtSlotInUse(slot))
            continue;
        ObjtInstance &inst = objt.instances[slot];
        const bool editing = (e.particleMode || e.soundMode) && e.current == slot;
        const VuMtx &m = inst.anim && !editing ? inst.anim->matrix : inst.matrix;
        // The object being edited skips the distance test, so it stays drawn wherever the camera
        // goes.
        if (!editing) {
            const ZoVec at = {m.m[3][0], m.m[3][1], m.m[3][2]};
            if (!edobjtNearCamera(&at))
                continue;
        }
        // The index was found earlier, so it is checked against the scene passed in before it is
        // used.
        if (inst.objectIndex < 0 || inst.objectIndex >= scene->objectCount)
            continue;
        const int drawn = ZoRndrSpecialObj(scene->objects[inst.objectIndex], &m);
        inst.flags = (inst.flags & ~OBJT_INST_DRAWN) | ((drawn & 1) ? OBJT_INST_DRAWN : 0);
    }
}
