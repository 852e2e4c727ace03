// Burnouts: the level's burnset (level-wide defaults, up to 32 zones that
// override them near their centres, the transition rates), its ".bur" file
// read and written field by field through the editor file layer, and the
// per-view update that moves the glow values towards the camera's target.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "gameapi/edtools/edfile.h"
#include "rtl.h"
#include "rtl_local.h"
#include "zomem.h"
#include "zoerror.h"
#include "zofile.h"

namespace {
// Holds a level's glow settings and turns a camera position into three glow values.
// rtlLoadBurnouts places a set in the caller's buffer, applies Defaults and reads the file over
// them, while RtlMakeBurnset builds one on the heap with no file. Both make their set Rtl.current,
// which rtlAddBurnZone uses and rtlBurnoutUpdate falls back on. Each update asks Target for the
// wanted values and steps the set's own current values towards them, so the overshoot state lives
// in the set between calls.
constexpr int BURN_OLD_RATES = 2; // versions below have no rates
// Version, count and three defaults make 20 bytes, six more floats make 44, and a zone is a vector
// and five floats. These must match what rtlWriteBurnset writes.
constexpr int BURN_HEADER_OLD = 20, BURN_HEADER = 44, BURN_ZONE_BYTES = 32;

void Defaults(Burnset *b) {
    // Clearing first frees every zone slot; snap then makes the first update jump to its target
    // instead of fading up from zero.
    std::memset(static_cast<void *>(b), 0, sizeof *b);
    b->snap = 1;
    b->normalRate = 1.0f;
    b->overshootRate = 4.0f;
    b->overshootCutin = 0.2f;
    b->overshootAmount = 0.5f;
    b->overbrightCap = 1.9f;
    b->overdarkCap = 0.0f;
    b->selected = -1;
    b->defaultRadius = 1.0f;
    b->defaultFalloff = 0.2f;
}

// Moves value towards goal by step, stopping at it; true once there.
bool Approach(float &value, float goal, float step) {
    if (value < goal)
        value = std::fmin(value + step, goal);
    else if (value > goal)
        value = std::fmax(value - step, goal);
    // The exact comparison works because the clamp returns goal itself: 0.9 moved by 0.3 towards
    // 1.0 gives 1.0, not 1.2.
    return value == goal;
}

float Distance(const float *a, const float *b) {
    const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return std::sqrt(x * x + y * y + z * z);
}

// The values the camera position asks for: the nearest zone that holds it,
// blended back to the level defaults across its fall-off ring.
void Target(const Burnset *b, const float *position, float out[3]) {
    std::memcpy(out, b->defaults, 3 * sizeof(float));
    if (!position)
        return;
    const BurnZone *best = nullptr;
    float bestD = 0;
    for (const BurnZone &z : b->zones) {
        if (!z.used)
            continue;
        const float d = Distance(z.position, position);
        // A zone reaches as far as its radius plus fall-off. Where zones overlap the nearest
        // centre wins, whatever the sizes; on a tie the lower slot stays.
        if (d < z.radius + z.falloff && (!best || d < bestD)) {
            best = &z;
            bestD = d;
        }
    }
    if (!best)
        return;
    const float values[3] = {best->threshold, best->intensity, best->flare};
    if (bestD > best->radius) {
        // The distance lies between radius and radius plus falloff here, so falloff is above zero.
        // With radius 2, falloff 4 and distance 3, t is 0.25: three quarters zone, one quarter
        // default.
        const float t = (bestD - best->radius) / best->falloff;
        for (int i = 0; i < 3; i++)
            out[i] = values[i] * (1.0f - t) + b->defaults[i] * t;
    } else {
        std::memcpy(out, values, sizeof values);
    }
}
} // namespace

// The whole file is checked before anything is taken from it: a count the
// file cannot hold, or one below zero, leaves the burnset as it was.
int rtlReadBurnset(const char *fileName, Burnset *b) {
    if (!b || !fileName)
        return 0;
    const int size = ZoFileSize(fileName);
    if (size < 8)
        return 0;
    edfileSetDevice(EDFILE_DEVICE_FILE);
    if (!edfileOpen(fileName, 0))
        return 0;
    const int32_t version = edfileReadInt();
    const int32_t count = edfileReadInt();
    const int header = version < BURN_OLD_RATES ? BURN_HEADER_OLD : BURN_HEADER;
    // The sum is done in 64 bits because a count of 134217728 times 32 would wrap to zero in 32
    // bits and pass the size test.
    if (version < 0 || version > RTL_BURN_VERSION || count < 0 ||
        int64_t(header) + int64_t(count) * BURN_ZONE_BYTES > int64_t(size)) {
        edfileClose();
        return 0;
    }
    for (float &v : b->defaults)
        v = edfileReadFloat();
    // Older files carry no rates, so these are set here; the two caps keep whatever the caller's
    // burnset held.
    if (version < BURN_OLD_RATES) {
        b->normalRate = 1.0f;
        b->overshootRate = 4.0f;
        b->overshootCutin = 0.2f;
        b->overshootAmount = 0.5f;
    } else {
        b->normalRate = edfileReadFloat();
        b->overshootRate = edfileReadFloat();
        b->overshootCutin = edfileReadFloat();
        b->overshootAmount = edfileReadFloat();
        // Version 2 stores the amount one higher: 1.5 in the file is used as 0.5.
        if (version == 2)
            b->overshootAmount -= 1.0f;
        b->overbrightCap = edfileReadFloat();
        b->overdarkCap = edfileReadFloat();
    }
    // Zones are added to those already in the set, so a caller who wants only the file's must
    // clear them first. With 30 of 32 slots used, a count of 5 takes 2.
    int n = count;
    if (n > RTL_BURN_ZONES - b->zonesUsed)
        n = RTL_BURN_ZONES - b->zonesUsed;
    int slot = 0;
    for (int i = 0; i < n; i++) {
        while (slot < RTL_BURN_ZONES && b->zones[slot].used)
            slot++;
        if (slot >= RTL_BURN_ZONES)
            break;
        BurnZone &z = b->zones[slot];
        z.used = 1;
        edfileReadVector(z.position);
        z.threshold = edfileReadFloat();
        z.intensity = edfileReadFloat();
        z.flare = edfileReadFloat();
        z.radius = edfileReadFloat();
        z.falloff = edfileReadFloat();
        b->zonesUsed++;
    }
    edfileClose();
    // The editor's selection follows its cursor, which has none here.
    b->selected = -1;
    b->snap = 1;
    return 1;
}

int rtlWriteBurnset(const char *fileName, const Burnset *b) {
    if (!b || !fileName)
        return 0;
    edfileSetDevice(EDFILE_DEVICE_FILE);
    if (!edfileOpen(fileName, 1))
        return 0;
    // Counted from the flags rather than taken from zonesUsed, so the number in the header agrees
    // with the zones written below.
    int used = 0;
    for (const BurnZone &z : b->zones)
        used += z.used ? 1 : 0;
    edfileWriteInt(RTL_BURN_VERSION);
    edfileWriteInt(used);
    for (float v : b->defaults)
        edfileWriteFloat(v);
    for (float v : {b->normalRate, b->overshootRate, b->overshootCutin, b->overshootAmount,
                    b->overbrightCap, b->overdarkCap})
        edfileWriteFloat(v);
    for (const BurnZone &z : b->zones) {
        if (!z.used)
            continue;
        edfileWriteVector(z.position);
        for (float v : {z.threshold, z.intensity, z.flare, z.radius, z.falloff})
            edfileWriteFloat(v);
    }
    return edfileClose();
}

Burnset *rtlLoadBurnouts(const char *fileName, uint32_t *bufferTop, uint32_t bufferEnd) {
    auto *b = static_cast<Burnset *>(
        RtlClaimBlock(*bufferTop, bufferEnd, sizeof(Burnset), "burnouts", fileName, __LINE__));
    if (!b)
        return nullptr;
    Defaults(b);
    // A failed read only leaves loaded at 0; the set still becomes current with its defaults.
    b->loaded = uint32_t(rtlReadBurnset(fileName, b));
    Rtl.current = b;
    *bufferTop = uint32_t(uintptr_t(b)) + sizeof(Burnset);
    return b;
}

Burnset *RtlMakeBurnset() {
    // The block is made once and reused, so a second call wipes the zones and settings of the
    // first.
    if (!Rtl.made) {
        Rtl.made = static_cast<Burnset *>(ZO_MALLOC(int(sizeof(Burnset))));
        if (!Rtl.made)
            return nullptr;
    }
    Defaults(Rtl.made);
    Rtl.current = Rtl.made;
    return Rtl.made;
}

Burnset *rtlGetBurnset() {
    return Rtl.current;
}

void rtlBurnoutUpdate(Burnset *b, float *threshold, float *intensity, float *flare,
                      const float *position, float frameTime) {
    if (!b)
        b = Rtl.current;
    if (!b) {
        *threshold = *intensity = *flare = 0;
        return;
    }
    float target[3];
    Target(b, position, target);
    float *cur = b->current;
    if (b->snap) {
        std::memcpy(cur, target, sizeof target);
        b->snap = 0;
    } else {
        const float normal = b->normalRate * frameTime;
        Approach(cur[0], target[0], normal);
        Approach(cur[2], target[2], normal);
        // A jump in intensity of at least the cut-in starts an overshoot: from 0.2 to a target of
        // 1.0 with cut-in 0.2 goes up. While one runs or settles, no other may start.
        if (!b->overshootUp && !b->overshootDown && !b->settling) {
            if (cur[1] + b->overshootCutin <= target[1])
                b->overshootUp = 1;
            else if (target[1] <= cur[1] - b->overshootCutin)
                b->overshootDown = 1;
        }
        float goal = target[1], step = normal;
        // Target 1.0 plus amount 0.5 aims for 1.5; target 1.6 would give 2.1 and is held at a cap
        // of 1.9. A target already above the cap is its own goal.
        if (b->overshootUp) {
            goal = target[1] > b->overbrightCap
                       ? target[1]
                       : std::fmin(target[1] + b->overshootAmount, b->overbrightCap);
            step = b->overshootRate * frameTime;
        } else if (b->overshootDown) {
            goal = target[1] < b->overdarkCap
                       ? target[1]
                       : std::fmax(target[1] - b->overshootAmount, b->overdarkCap);
            step = b->overshootRate * frameTime;
        }
        const bool reached = Approach(cur[1], goal, step);
        // From the peak the value returns at the normal rate. Without settling, the way back from
        // 1.5 to 1.0 would itself pass the cut-in and start an overshoot downwards.
        if (reached && (b->overshootUp || b->overshootDown)) {
            b->overshootUp = b->overshootDown = 0;
            b->settling = 1;
        } else if (reached && b->settling) {
            b->settling = 0;
        }
    }
    *threshold = cur[0];
    *intensity = cur[1];
    *flare = cur[2];
}

// Takes the first free slot of the current set and returns its index, or -1 with no set, no
// position or no free slot.
int rtlAddBurnZone(const float *position) {
    Burnset *b = Rtl.current;
    if (!b || !position)
        return -1;
    for (int i = 0; i < RTL_BURN_ZONES; i++) {
        BurnZone &z = b->zones[i];
        if (z.used)
            continue;
        z.used = 1;
        std::memcpy(z.position, position, sizeof z.position);
        z.threshold = b->defaults[0];
        z.intensity = b->defaults[1];
        z.flare = b->defaults[2];
        z.radius = b->defaultRadius;
        z.falloff = b->defaultFalloff;
        b->zonesUsed++;
        return i;
    }
    return -1;
}
