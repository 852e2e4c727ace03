/*
 * Serialises light sets and burnout settings into byte buffers, and supplies sample contents for
 * both. Values go out through Put and PutAll, which copy them in the machine's own byte order at a
 * running offset, so the order of the lists in each writer is the file layout. Light sets have a
 * fixed size with zeroed spare slots, while burnout files end right after their last zone.
 */
#include "rtlfile.h"

#include <cstring>

namespace zotools {

namespace {
constexpr size_t kLightBytes = 140, kFogBytes = 76;

template <class T> void Put(std::vector<uint8_t> &out, size_t at, T v) {
    std::memcpy(out.data() + at, &v, sizeof v);
}

// Mirrors the bit order, bit i going to bit 7 - i: a flags value of 2 (bit 1) becomes 0x40 (bit
// 6).
uint8_t Reverse(uint8_t b) {
    uint8_t r = 0;
    for (int i = 0; i < 8; i++)
        if (b & (1u << i))
            r |= uint8_t(0x80u >> i);
    return r;
}

// Advances the caller's offset past each value. Callers name T explicitly because it sets the
// stored width: the same number takes one byte as uint8_t and four as float.
template <class T> void PutAll(std::vector<uint8_t> &out, size_t &at, std::initializer_list<T> v) {
    for (T x : v) {
        Put(out, at, x);
        at += sizeof x;
    }
}
} // namespace

std::vector<uint8_t> RtlLightSetFile(uint32_t version, const std::vector<RtlFileLight> &lights,
                                     const std::vector<RtlFileFog> &fog) {
    const bool old = version == 2 || version == 3;
    // The fog follows the full light table, whether or not its slots are used: 4 + 64 * 140 = 8964
    // and 4 + 128 * 140 = 17924.
    const size_t lightCount = old ? 64 : 128, fogAt = old ? 8964 : 17924;
    std::vector<uint8_t> out(fogAt + 32 * kFogBytes, 0);
    Put(out, 0, version);
    // Lights beyond the table's capacity are dropped without notice; without this bound they would
    // run into the fog zones.
    for (size_t i = 0; i < lights.size() && i < lightCount; i++) {
        const RtlFileLight &l = lights[i];
        // The offset is computed anew for each record, since the fields written below fill only
        // 124 of its 140 bytes and the rest stay zero.
        size_t at = 4 + i * kLightBytes;
        for (const float *v : {l.position, l.direction, l.current, l.colour, l.low})
            PutAll<float>(out, at, {v[0], v[1], v[2]});
        PutAll<float>(out, at,
                      {l.radius, l.falloff, l.highTime, l.randomHighTime, l.lowTime,
                       l.randomLowTime, l.timer});
        PutAll<uint8_t>(out, at, {l.type, Reverse(l.flags)});
        PutAll<int16_t>(out, at, {l.pitch, l.yaw});
        PutAll<uint16_t>(out, at, {l.associate, l.exclude});
        // The fields so far end at byte 98 of the record; skipping two puts blendLength at 100, a
        // multiple of four.
        at += 2;
        PutAll<float>(out, at, {l.blendLength});
        PutAll<uint16_t>(out, at, {l.userId, l.uniqueId});
        PutAll<float>(out, at, {l.multiplier, l.pulseStep, l.pulseBlend});
        PutAll<uint8_t>(out, at, {l.group});
        PutAll<int8_t>(out, at, {l.next, l.prev, l.modifier});
    }
    for (size_t i = 0; i < fog.size() && i < 32; i++) {
        const RtlFileFog &f = fog[i];
        size_t at = fogAt + i * kFogBytes;
        PutAll<float>(out, at, {f.start, f.end});
        PutAll<uint32_t>(out, at, {f.colour, uint32_t(f.blur), f.haze, f.type});
        // Bytes 24 to 27 of the zone stay zero, so radius lands at 28; the last float ends at 48
        // and the remaining 28 bytes are zero too.
        at += 4;
        PutAll<float>(out, at, {f.radius, f.centre[0], f.centre[1], f.centre[2], f.density});
    }
    return out;
}

// Fields not set here keep the defaults of RtlFileLight, so the warm light is of type 2 without
// saying so. The order of the returned list decides which record slot each light takes.
std::vector<RtlFileLight> RtlSampleLights() {
    RtlFileLight ambient;
    ambient.type = 1;
    ambient.radius = 40.0f;
    ambient.falloff = 60.0f;
    ambient.colour[0] = ambient.colour[1] = 0.4f;
    ambient.colour[2] = 0.45f;
    RtlFileLight warm;
    warm.position[0] = 6.0f, warm.position[1] = 4.0f, warm.position[2] = -6.0f;
    warm.colour[0] = 1.4f, warm.colour[1] = 0.6f, warm.colour[2] = 0.2f;
    warm.radius = 4.0f;
    warm.falloff = 14.0f;
    warm.flags = 2; // casts the shadow
    RtlFileLight flicker;
    flicker.type = 3;
    flicker.position[0] = -6.0f, flicker.position[1] = 4.0f, flicker.position[2] = 6.0f;
    flicker.colour[0] = 0.35f, flicker.colour[1] = 0.65f, flicker.colour[2] = 1.4f;
    flicker.low[0] = 0.05f, flicker.low[1] = 0.08f, flicker.low[2] = 0.15f;
    flicker.radius = 4.0f;
    flicker.falloff = 14.0f;
    flicker.highTime = 0.4f;
    flicker.randomHighTime = 0.3f;
    flicker.lowTime = 0.15f;
    flicker.randomLowTime = 0.1f;
    flicker.userId = 1;
    RtlFileLight fill;
    fill.type = 5;
    fill.colour[0] = fill.colour[1] = fill.colour[2] = 0.4f;
    fill.pitch = 0x0C00; // from behind the camera, a little above and to the side
    fill.yaw = 0x7000;
    return {ambient, warm, flicker, fill};
}

std::vector<RtlFileFog> RtlSampleFog() {
    // One zone over the whole level, so that every camera of the sample run
    // stands in it. The depth fog reaches only depths below 0x10000, about
    // 19 units out with the game camera's near plane, so it starts there and
    // tints the far slope, the sky band and the open background. Its
    // density (the colour's alpha) stays short of full, so the level's sky
    // dome, which writes no depth, still shows through it.
    RtlFileFog level;
    level.start = 20.0f;
    level.end = 90.0f;
    level.colour = 0x6C705840u;
    level.radius = 30.0f;
    level.centre[1] = 1.0f;
    level.density = 1.0f;
    return {level};
}

std::vector<uint8_t> RtlSampleLightSetFile() {
    // Version 5 selects the 128-light layout, so the file is 17924 + 32 * 76 = 20356 bytes however
    // few lights it holds.
    return RtlLightSetFile(5, RtlSampleLights(), RtlSampleFog());
}

std::vector<uint8_t> BurnFile(int32_t version, const float (&defaults)[3], const float (&rates)[6],
                              const std::vector<BurnFileZone> &zones) {
    // Starts with room to spare and is trimmed at the end; the header, at most 44 bytes, always
    // fits.
    std::vector<uint8_t> out(4096, 0);
    size_t at = 0;
    PutAll<int32_t>(out, at, {version, int32_t(zones.size())});
    PutAll<float>(out, at, {defaults[0], defaults[1], defaults[2]});
    // Below version 2 the rates are ignored and the zones start at byte 20 instead of 44.
    if (version >= 2)
        PutAll<float>(out, at, {rates[0], rates[1], rates[2], rates[3], rates[4], rates[5]});
    for (const BurnFileZone &z : zones) {
        // A zone takes 32 bytes, so one doubling is always enough. From version 2 on, 126 zones
        // end at 4076, and the next one grows the buffer to 8192.
        if (at + 32 > out.size())
            out.resize(out.size() * 2);
        PutAll<float>(out, at,
                      {z.position[0], z.position[1], z.position[2], z.threshold, z.intensity,
                       z.flare, z.radius, z.falloff});
    }
    // Cuts the unused tail, so the size follows from the zone count: one zone in version 4 gives
    // 44 + 32 = 76 bytes.
    out.resize(at);
    return out;
}

std::vector<uint8_t> BurnSampleFile() {
    const float defaults[3] = {0.0f, 0.25f, 0.0f};
    const float rates[6] = {1.0f, 4.0f, 0.2f, 0.5f, 1.9f, 0.0f};
    BurnFileZone bright;
    bright.position[0] = 4.0f, bright.position[1] = 2.0f, bright.position[2] = 0.0f;
    bright.threshold = 0.0f;
    bright.intensity = 1.5f;
    bright.flare = 0.0f;
    bright.radius = 2.0f;
    bright.falloff = 1.5f;
    return BurnFile(4, defaults, rates, {bright});
}

} // namespace zotools
