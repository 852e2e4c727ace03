// Real-time light records: the level's light set loaded whole into the
// level buffer (older file versions brought up to date in place), the
// dynamic-light pool, and the per-frame animation of flicker, blend and
// pulse lights and of lights built from alternate settings.
#include "rtl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "rtl_local.h"
#include "zomem.h"
#include "zoerror.h"
#include "zofile.h"
#include "zofilepak.h"
#include "zolistman.h"
#include "zoplane.h"

namespace {
// Serves both start-up and rtlReset. Modifier 0 weighs 1, so alternates with the default modifier
// count in full in Rebuild.
RtlState StartState() {
    RtlState s = {nullptr, 0, 0, 1, 0, nullptr, nullptr, {}, {}, {}, {}};
    for (int i = 0; i < RTL_USER_IDS; i++)
        std::snprintf(s.userIdNames[i], RTL_USER_ID_NAME, "ID %d", i);
    std::snprintf(s.modifierNames[0], sizeof s.modifierNames[0], "default");
    s.modifierWeights[0] = 1.0f;
    return s;
}
} // namespace

RtlState Rtl = StartState();

// Rtl.made has to be freed before the assignment, which would lose the pointer. The pool is not
// freed: it lies in the caller's buffer, and only the reference to it is dropped.
void rtlReset() {
    RtlEditReset();
    if (Rtl.made)
        ZO_FREE(Rtl.made);
    Rtl = StartState();
}

void rtlSetUserIdName(int id, const char *name) {
    if (id < 0 || id >= RTL_USER_IDS || !name)
        return;
    std::snprintf(Rtl.userIdNames[id], RTL_USER_ID_NAME, "%s", name);
}

const char *rtlGetUserIdName(int id) {
    return id >= 0 && id < RTL_USER_IDS ? Rtl.userIdNames[id] : nullptr;
}

namespace {
constexpr uint32_t V2_FOG_OFFSET = 8964; // fog zones of versions 2 and 3
constexpr int V2_LIGHTS = 64;

// The counter wraps from 65535 to 0 and is moved on to 1 at once, so 0 is never given out. After a
// wrap, ids repeat.
uint16_t NextUniqueId() {
    const uint16_t id = Rtl.nextId++;
    if (Rtl.nextId == 0)
        Rtl.nextId = 1;
    return id;
}

// Mirrors the byte by swapping nibbles, then pairs, then single bits: 0x01 becomes 0x10, 0x40 and
// finally 0x80. A second call restores the byte, so one function serves both loading and saving.
uint8_t Reverse(uint8_t b) {
    b = uint8_t((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = uint8_t((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return uint8_t((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// f is the share of a: 1 gives a, 0 gives b.
void Blend(float *out, const float *a, const float *b, float f) {
    for (int k = 0; k < 3; k++)
        out[k] = a[k] * f + b[k] * (1.0f - f);
}

float Clamp01(float v) {
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

// Colour, low colour and direction summed from the alternate settings.
void Rebuild(RtlLight *l) {
    // Only the head of a chain is rebuilt. Pool lights set up by rtlAllocDynamicLight have array 0
    // and stop here, as do lights without alternates. The sum starts at l->next, so the head's own
    // colours are not part of it and are overwritten. The guard bounds the walk even if the links
    // form a loop.
    auto *array = reinterpret_cast<RtlLight *>(uintptr_t(l->array));
    if (!array || l->next < 0 || l->prev >= 0)
        return;
    float colour[3] = {}, low[3] = {}, dir[3] = {};
    int guard = 0;
    for (int i = l->next; i >= 0 && i < RTL_LIGHTS && guard++ < RTL_LIGHTS; i = array[i].next) {
        const RtlLight &a = array[i];
        const float w =
            a.modifier >= 0 && a.modifier < RTL_MODIFIERS ? Rtl.modifierWeights[a.modifier] : 0;
        for (int k = 0; k < 3; k++) {
            colour[k] += a.colour[k] * w;
            low[k] += a.low[k] * w;
            dir[k] += a.direction[k] * w;
        }
    }
    // Directions are summed and brought back to unit length: (1,0,0) and (0,1,0) at weight 1 give
    // about (0.71,0.71,0). A sum of zero stays zero instead of being divided by 0.
    const float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    for (int k = 0; k < 3; k++) {
        l->colour[k] = colour[k];
        l->low[k] = low[k];
        l->direction[k] = len > 0 ? dir[k] / len : 0;
    }
}

// Rebuild comes first because the flicker and blend cases read the colour and low colour it
// writes. Types without a case leave current as it is.
void Animate(RtlLight *l, float dt) {
    Rebuild(l);
    switch (l->type) {
    case RTL_POINT_FLICKER:
        // The timer's sign is the phase: from 0 up the light shows its colour and counts down,
        // below 0 it shows the low colour and counts up. A lowTime of 0.1 with no random part sets
        // the timer to -0.1.
        if (l->timer >= 0) {
            l->timer -= dt;
            std::memcpy(l->current, l->colour, sizeof l->current);
            if (l->timer <= 0)
                l->timer = -(l->lowTime + ZoRandFloat() * l->randomLowTime);
        } else {
            l->timer += dt;
            std::memcpy(l->current, l->low, sizeof l->current);
            if (l->timer >= 0)
                l->timer = l->highTime + ZoRandFloat() * l->randomHighTime;
        }
        break;
    case RTL_POINT_BLEND:
        // Here the sign of blendLength is the direction: from 0 up the light moves from low to
        // colour, below 0 back to low with the timer running negative too. A length of -0.2 and a
        // timer of -0.05 give 0.25, a quarter of the way down. Length 0 is caught before the
        // division and counts as complete.
        if (l->blendLength >= 0) {
            l->timer += dt;
            Blend(l->current, l->colour, l->low,
                  l->blendLength > 0 ? Clamp01(l->timer / l->blendLength) : 1.0f);
            if (l->timer >= l->blendLength) {
                l->timer = 0;
                l->blendLength = -(l->lowTime + ZoRandFloat() * l->randomLowTime);
            }
        } else {
            l->timer -= dt;
            Blend(l->current, l->low, l->colour, Clamp01(l->timer / l->blendLength));
            if (l->timer <= l->blendLength) {
                l->timer = 0;
                l->blendLength = l->highTime + ZoRandFloat() * l->randomHighTime;
            }
        }
        break;
    case RTL_VYK_FLICKER:
        // pulseBlend is the share of the low colour and is moved after use, so a step shows on the
        // next update. Each time the timer runs out the step is drawn anew with the opposite sign.
        // For this type highTime is a rate: 2 over a dt of 0.1 moves the blend by 0.2.
        Blend(l->current, l->low, l->colour, l->pulseBlend);
        l->pulseBlend = Clamp01(l->pulseBlend + l->pulseStep * dt);
        l->timer -= dt;
        if (l->timer <= 0) {
            l->timer = l->lowTime;
            const float step = l->highTime + ZoRandFloat() * l->randomHighTime;
            l->pulseStep = l->pulseStep >= 0 ? -step : step;
        }
        break;
    default:
        break;
    }
}

bool BadLink(int8_t link) {
    return link < -1; // an s8 is at most 127
}

// The file's chain links and modifiers: out-of-range links are cut, a link
// that closes a loop is cut, an unknown modifier becomes the default.
void CheckChains(RtlLightSet *set, const char *fileName) {
    int used = 0;
    while (used < RTL_LIGHTS && set->lights[used].type != RTL_INVALID)
        used++;
    int cut = 0;
    for (int i = 0; i < used; i++) {
        RtlLight &l = set->lights[i];
        if (BadLink(l.next)) {
            l.next = -1;
            cut++;
        }
        if (BadLink(l.prev)) {
            l.prev = -1;
            cut++;
        }
        if (l.modifier < 0 || l.modifier >= RTL_MODIFIERS) {
            l.modifier = 0;
            cut++;
        }
    }
    // Every light is tried as a start with a fresh seen table, as a chain may run into a loop it
    // did not begin in. For 0 to 1 to 2 and back to 1, the link of light 2 is cut and 0, 1, 2
    // remains. Each step marks a new light, so the walk ends.
    for (int start = 0; start < used; start++) {
        bool seen[RTL_LIGHTS] = {};
        seen[start] = true;
        for (int i = start; set->lights[i].next >= 0;) {
            const int next = set->lights[i].next;
            if (seen[next]) {
                set->lights[i].next = -1;
                cut++;
                break;
            }
            seen[next] = true;
            i = next;
        }
    }
    if (cut)
        ZoWarningProlog("rtl", __LINE__)("Light set %s - %d bad alternate links cut", fileName,
                                         cut);
}
} // namespace

// The set itself is turned to file order for the write and back afterwards, even if the file could
// not be opened, so nothing else may read its flags meanwhile.
int rtlSaveLightSet(const char *fileName, RtlLightSet *set) {
    if (!set)
        return 0;
    rtlSwapFlagBits(set);
    int saved = 0;
    if (ZoFileHandle h = ZoFileSaveOpen(fileName)) {
        ZoFileWrite(h, set, int(sizeof *set));
        saved = ZoFileSaveClose(h);
    }
    rtlSwapFlagBits(set);
    return saved;
}

const RtlFogZone *rtlGetFogZone(const RtlLightSet *set, const float *point) {
    if (!set || !point)
        return nullptr;
    // Where zones overlap the tighter one wins: a point inside spheres of radius 50 and 10 gets
    // the one of 10.
    const RtlFogZone *best = nullptr;
    for (const RtlFogZone &z : set->fog) {
        if (z.type == 0)
            continue;
        const float dx = point[0] - z.centre[0], dy = point[1] - z.centre[1],
                    dz = point[2] - z.centre[2];
        if (dx * dx + dy * dy + dz * dz < z.radius * z.radius && (!best || z.radius < best->radius))
            best = &z;
    }
    return best;
}

void rtlSwapFlagBits(RtlLightSet *set) {
    // The count follows the version still in the set. Versions 2 and 3 hold 64 lights, ending at
    // byte 4 + 64 * 140 = 8964 where their fog begins, so going on to 128 would mangle fog data.
    const int n = set->version == 1                        ? 0
                  : set->version == 2 || set->version == 3 ? V2_LIGHTS
                                                           : RTL_LIGHTS;
    for (int i = 0; i < n; i++)
        set->lights[i].flags = Reverse(set->lights[i].flags);
}

// Rounds up to a multiple of 64, so a top of 100 becomes 128. The second test catches a 32-bit
// wrap, which would pass the first. The caller's top is not moved; the caller does that once its
// block is good.
void *RtlClaimBlock(uint32_t bufferTop, uint32_t bufferEnd, uint32_t size, const char *what,
                    const char *fileName, int line) {
    const uint32_t top = (bufferTop + 63) & ~63u;
    if (top + size > bufferEnd || top + size < top) {
        ZoErrorProlog("rtl", line)("Buffer not big enough for the %s %s", what, fileName);
        return nullptr;
    }
    return reinterpret_cast<void *>(uintptr_t(top));
}

// Null means no room or a version 1 file, and *bufferTop is then unchanged. A missing, oversized
// or damaged file still gives a usable empty set that takes up its block.
RtlLightSet *rtlLoadLightSet(const char *fileName, uint32_t *bufferTop, uint32_t bufferEnd) {
    auto *set = static_cast<RtlLightSet *>(
        RtlClaimBlock(*bufferTop, bufferEnd, sizeof(RtlLightSet), "light set", fileName, __LINE__));
    if (!set)
        return nullptr;
    const uint32_t top = uint32_t(uintptr_t(set));
    std::memset(static_cast<void *>(set), 0, sizeof *set);
    // At most the block: a missing file leaves the set empty, and so does a
    // longer one, which is no light set. The room given beyond the block (up
    // to the buffer's end) is the margin a packed entry unpacks in.
    const int block = int(sizeof *set);
    int size = ZoFileSize(fileName);
    if (size <= block) {
        const uint32_t allow = std::min<uint32_t>(bufferEnd - top, sizeof *set + ZOPP_MARGIN);
        const int loaded = ZoFileLoadBuffer(fileName, set, int(allow));
        size = loaded > block ? loaded : size;
    }
    if (size > block) {
        ZoWarningProlog("rtl", __LINE__)("Light set %s is %d bytes, more than %d - not loaded",
                                         fileName, size, block);
        std::memset(static_cast<void *>(set), 0, sizeof *set);
    }
    // A set that ends before its version's block is refused whole: it
    // stays empty rather than half loaded.
    const int whole =
        set->version == 2 || set->version == 3 ? V2_FOG_OFFSET + int(sizeof set->fog) : block;
    if (size > 0 && size < whole && set->version >= 2 && set->version <= RTL_VERSION) {
        ZoWarningProlog("rtl", __LINE__)("%s is damaged", fileName);
        std::memset(static_cast<void *>(set), 0, sizeof *set);
    }
    // Has to run before the upgrade below, while version still tells how many lights the file had.
    rtlSwapFlagBits(set);
    switch (set->version) {
    case 1:
        ZoErrorProlog("rtl", __LINE__)("Out of date light set V1 - %s - Please delete", fileName);
        return nullptr;
    case 2:
    case 3: {
        auto *bytes = reinterpret_cast<uint8_t *>(set);
        // The old fog lies where lights 64 and up are now. Version 2 keeps only zone 0 in use, as
        // a sphere of radius 10 at the origin.
        auto *old = reinterpret_cast<RtlFogZone *>(bytes + V2_FOG_OFFSET);
        if (set->version == 2)
            for (int i = 0; i < RTL_FOG_ZONES; i++) {
                RtlFogZone z;
                std::memcpy(&z, &old[i], sizeof z);
                z.type = i == 0 ? 1 : 0;
                if (i == 0) {
                    z.radius = 10.0f;
                    z.centre[0] = z.centre[1] = z.centre[2] = 0;
                }
                std::memcpy(&old[i], &z, sizeof z);
            }
        // The fog must be moved before the lights are marked: the type byte of light 64 falls
        // inside the old fog data.
        std::memmove(set->fog, old, sizeof set->fog);
        for (int i = V2_LIGHTS; i < RTL_LIGHTS; i++)
            set->lights[i].type = RTL_INVALID;
    }
        [[fallthrough]];
    case 4:
        // Version 4 and older get their links set here, since a link of 0 would mean light 0
        // rather than none.
        for (RtlLight &l : set->lights) {
            l.next = l.prev = -1;
            l.modifier = 0;
        }
        break;
    default:
        break;
    }
    CheckChains(set, fileName);
    for (RtlLight &l : set->lights) {
        l.uniqueId = NextUniqueId();
        if (l.multiplier < 1.0f)
            l.multiplier = 1.0f;
        // The set refers to itself by address, so Rebuild would read the old place if the block
        // were moved or copied elsewhere.
        l.array = uint32_t(uintptr_t(set->lights));
    }
    set->version = RTL_VERSION;
    *bufferTop = top + sizeof(RtlLightSet);
    return set;
}

void rtlUpdateLights(RtlLightSet *set, float frameTime) {
    Rtl.frameTime = frameTime;
    for (int i = 0; Rtl.pool && i < Rtl.capacity; i++)
        if (RtlLight *l = rtlGetDynamicLight(i))
            Animate(l, frameTime);
    // The set's lights end at the first RTL_INVALID, so one placed after a gap is not animated.
    // Alternates are skipped because they only feed their head through Rebuild.
    for (int i = 0; set && i < RTL_LIGHTS && set->lights[i].type != RTL_INVALID; i++)
        if (set->lights[i].prev < 0)
            Animate(&set->lights[i], frameTime);
}

// The pool lives in the caller's buffer, which has to outlast it. *bufferTop moves only on
// success.
int rtlInitDynamicLights(uint32_t *bufferTop, uint32_t bufferEnd, int count) {
    auto *cursor = reinterpret_cast<uint8_t *>(uintptr_t(*bufferTop));
    Rtl.pool = ZoListManCreateInBuffer(count, sizeof(RtlLight), &cursor,
                                       reinterpret_cast<uint8_t *>(uintptr_t(bufferEnd)), 16);
    if (!Rtl.pool) {
        ZoErrorProlog("rtl", __LINE__)("Buffer not big enough for %d dynamic lights", count);
        return 0;
    }
    *bufferTop = uint32_t(uintptr_t(cursor));
    Rtl.capacity = count;
    Rtl.inUse = 0;
    return count;
}

RtlLight *rtlGetDynamicLight(int index) {
    if (!Rtl.pool || index < 0 || index >= Rtl.capacity)
        return nullptr;
    return static_cast<RtlLight *>(ZoListManGetByIndex(Rtl.pool, index));
}

// Clearing the whole light leaves its flags at 0, which means on, and its array at 0, which keeps
// Rebuild away from it.
int rtlAllocDynamicLight() {
    auto *l = Rtl.pool ? static_cast<RtlLight *>(ZoListManAlloc(Rtl.pool)) : nullptr;
    if (!l)
        return -1;
    std::memset(static_cast<void *>(l), 0, sizeof *l);
    l->type = RTL_POINT;
    l->direction[2] = 1.0f;
    l->colour[0] = l->colour[1] = l->colour[2] = 1.0f;
    l->low[0] = l->low[1] = l->low[2] = 0.5f;
    l->radius = 1.0f;
    l->falloff = 2.0f;
    l->highTime = l->randomHighTime = l->lowTime = l->randomLowTime = 0.1f;
    l->multiplier = 1.0f;
    l->next = l->prev = -1;
    l->uniqueId = NextUniqueId();
    Rtl.inUse++;
    // The list manager's link sits directly before the light, with the index in its low 16 bits.
    const auto *link = reinterpret_cast<const ZoListManLink *>(l) - 1;
    return int(link->indexFlags & 0xFFFF);
}

int rtlFreeDynamicLight(int index) {
    RtlLight *l = rtlGetDynamicLight(index);
    if (!l)
        return 0;
    ZoListManFree(l);
    Rtl.inUse--;
    return 1;
}

// Indices not in use are simply refused by rtlFreeDynamicLight, so the result is the capacity and
// not the number freed.
int rtlClearDynamicLights() {
    for (int i = 0; i < Rtl.capacity; i++)
        rtlFreeDynamicLight(i);
    Rtl.inUse = 0;
    return Rtl.capacity;
}

int rtlSpawnDynamicLight(const RtlLightSet *set, int userId) {
    if (!set)
        return -1;
    for (const RtlLight &from : set->lights) {
        if (from.type == RTL_INVALID || from.userId != userId)
            continue;
        const int index = rtlAllocDynamicLight();
        if (index < 0)
            return -1;
        // The copy replaces all that the allocation set, unique id included. The chain links and
        // array come along too, so a copied head still reads its alternates from the set, which
        // must stay in place.
        std::memcpy(static_cast<void *>(rtlGetDynamicLight(index)), &from, sizeof from);
        return index;
    }
    return -1;
}

// The timer and blend fields are kept, so an animated type starts from whatever phase they hold.
int rtlSetDynamicLightType(int index, int type) {
    RtlLight *l = rtlGetDynamicLight(index);
    if (!l || type < RTL_AMBIENT || type > RTL_VYK_FLICKER)
        return 0;
    l->type = uint8_t(type);
    return 1;
}

namespace {

// Copies a vector into a field of a dynamic light; 0 without the light or the vector.
int SetLightVector(int index, const float *v, float (RtlLight::*field)[3]) {
    RtlLight *l = rtlGetDynamicLight(index);
    if (!l || !v)
        return 0;
    std::memcpy(l->*field, v, sizeof(l->*field));
    return 1;
}

} // namespace

int rtlSetDynamicLightPos(int index, const float *point) {
    return SetLightVector(index, point, &RtlLight::position);
}

int rtlSetDynamicLightRadius(int index, float radius, float falloff) {
    RtlLight *l = rtlGetDynamicLight(index);
    if (!l)
        return 0;
    l->radius = radius;
    // A fall-off below the radius is raised to it: radius 5 with fall-off 3 stores 5.
    l->falloff = falloff > radius ? falloff : radius;
    return 1;
}

int rtlSetDynamicLightColour(int index, const float *colour, const float *low) {
    RtlLight *l = rtlGetDynamicLight(index);
    if (!l || (!colour && !low))
        return 0;
    if (colour)
        std::memcpy(l->colour, colour, sizeof l->colour);
    if (low)
        std::memcpy(l->low, low, sizeof l->low);
    return 1;
}

// The vector is stored as given, without being brought to unit length.
int rtlSetDynamicLightDir(int index, const float *direction) {
    return SetLightVector(index, direction, &RtlLight::direction);
}

// The bit means off, so switching on clears it and the other flags stay. rtlUpdateLights does not
// look at it: a light that is off keeps animating.
int rtlEnableDynamicLight(int index, int on) {
    RtlLight *l = rtlGetDynamicLight(index);
    if (!l)
        return 0;
    const int wasOn = (l->flags & RTL_FLAG_OFF) ? 0 : 1;
    if (on)
        l->flags = uint8_t(l->flags & ~RTL_FLAG_OFF);
    else
        l->flags = uint8_t(l->flags | RTL_FLAG_OFF);
    return wasOn;
}
