// The particle file writer, and the sample disc's General types.
#include "ptlfile.h"

#include <cmath>
#include <cstring>

#include "pntfile.h"

namespace zotools {

namespace {

struct Out {
    std::vector<uint8_t> &b;
    // Copies the host's bytes as they lie, so the file is little-endian only when the host is.
    void Raw(const void *p, size_t n) {
        const uint8_t *c = static_cast<const uint8_t *>(p);
        b.insert(b.end(), c, c + n);
    }
    void I32(int32_t v) { Raw(&v, 4); }
    void U16(uint16_t v) { Raw(&v, 2); }
    void I16(int16_t v) { Raw(&v, 2); }
    void I8(int8_t v) { Raw(&v, 1); }
    void F(float v) { Raw(&v, 4); }
    void Fs(const float *v, int n) {
        for (int i = 0; i < n; i++)
            F(v[i]);
    }
    // Short names are filled with zeros and longer ones cut; a name of 16 bytes or more leaves no
    // terminating zero.
    void Name(const std::string &s) {
        char n[16] = {};
        std::memcpy(n, s.data(), s.size() < 16 ? s.size() : 16);
        Raw(n, 16);
    }
    // Writes eight pairs, 64 bytes, used or not, so e must point at a full array of eight.
    void Env(const PtlKeyPair *e) {
        for (int i = 0; i < 8; i++) {
            F(e[i].pos);
            F(e[i].value);
        }
    }
};

// The file has no tags or field sizes, so this order is the format: a field moved, added or given
// another width shifts everything after it. A type takes 989 bytes plus 24 for each sound written.
void Type(Out &o, const PtlTypeDesc &t) {
    o.Name(t.name);
    o.I16(t.particlesPerSecond);
    o.I16(t.particleCount);
    o.Fs(t.timing, 5);
    o.I8(t.genSort);
    o.I8(t.genCode);
    o.I8(t.cutSceneDisable);
    o.I8(t.renderKind);
    o.I8(t.byte47);
    // Gathers separate members into one run for Fs. Nothing is aligned: the name, two counts,
    // timing and five single bytes put these floats at offset 45 of the type.
    const float radii[7] = {t.float48,     t.cutOn,        t.cutOff,    t.drawCutOff,
                            t.soundCutOff, t.cameraCutOff, t.emitterVel};
    o.Fs(radii, 7);
    o.Fs(t.emitVariation, 3);
    o.Fs(t.randomStart, 3);
    o.Fs(t.startVelocity, 3);
    o.Fs(t.motion, 12);
    o.F(t.gravity);
    o.F(t.life);
    o.I16(t.short168);
    o.I8(t.byte170);
    o.I8(t.byte171);
    o.F(t.float172);
    o.Fs(t.jibber, 4);
    for (const PtlColourKey &c : t.colour) {
        o.F(c.pos);
        // Takes r, g, b and a in one go, which relies on the four bytes lying next to each other
        // in PtlColourKey.
        o.Raw(&c.r, 4);
    }
    o.Env(t.alpha);
    o.Fs(t.distortion, 2);
    o.F(t.minSize);
    o.F(t.maxSize);
    o.Env(t.width);
    o.Env(t.height);
    o.F(t.minRotation);
    o.F(t.maxRotation);
    o.Env(t.rotation);
    o.Env(t.envelopeA);
    o.Env(t.envelopeB);
    o.Fs(t.texture, 4);
    o.Env(t.spheres);
    o.I8(t.sphereCount);
    o.I8(t.drawFlag);
    o.I8(t.damageFlags);
    o.I8(t.repeat);
    o.Fs(t.repeatBox, 3);
    o.F(t.maxThinning);
    o.Fs(t.torus, 3);
    for (const auto &e : t.torusKeys)
        o.Env(e);
    // The count is capped before it is written, so it matches the entries that follow: six sounds
    // give a count of 4 and four entries.
    const size_t n = t.sounds.size() < 4 ? t.sounds.size() : 4;
    o.I32(int32_t(n));
    for (size_t i = 0; i < n; i++) {
        o.Name(t.sounds[i].name);
        o.I32(t.sounds[i].control);
        o.I32(t.sounds[i].extra);
    }
    o.I32(t.ghosts);
    o.F(t.ghostSeparation);
    o.I32(t.starPoints);
    o.F(t.starRatio);
    o.F(t.rampTime);
}

} // namespace

// Without level the file ends after the types and emitters is ignored. The four sample types,
// which have no sounds, make 8 + 4 * 989 = 3964 bytes.
std::vector<uint8_t> WritePtlFile(const std::vector<PtlTypeDesc> &types, bool level,
                                  const std::vector<PtlEmitterDesc> &emitters) {
    std::vector<uint8_t> bytes;
    Out o{bytes};
    o.I32(37);
    o.I32(int32_t(types.size()));
    for (const PtlTypeDesc &t : types)
        Type(o, t);
    if (!level)
        return bytes;
    // Written even when it is 0, so a Level file has an emitter section in any case.
    o.I32(int32_t(emitters.size()));
    for (const PtlEmitterDesc &e : emitters) {
        o.Fs(e.pos, 3);
        for (int16_t r : e.rot)
            o.I16(r);
        o.F(e.timeOffset);
        // Goes through the same 16-byte cut as a type's own name, so equal names stay equal in the
        // file. An emitter takes 72 bytes.
        o.Name(e.type);
        o.I32(e.switchMode);
        o.I32(e.switchId);
        o.F(e.switchVar);
        o.I16(e.reflect[0]);
        o.I16(e.reflect[1]);
        o.F(e.planeOffset);
        o.F(e.bounceFactor);
        o.I16(e.groupId);
        o.U16(e.basePriority);
        o.I8(e.dynamicPriority);
        o.I8(e.detailMask);
    }
    return bytes;
}

// Each entry starts as the blank type and only the differences are set. The references s, c and d
// point into the vector, so it must not grow while they are in use.
std::vector<PtlTypeDesc> SampleGeneralTypes() {
    std::vector<PtlTypeDesc> types(3);
    // Sparks: a quick additive spray, yellow to red, thrown up and falling.
    PtlTypeDesc &s = types[0];
    s.name = "Sparks";
    s.particlesPerSecond = 300;
    // 300 a second for 0.5 s, with the blank timing always on, gives 150. Change the rate, timing
    // or life and this has to be worked out again; the other types follow the same sum.
    s.particleCount = 150; // as the reader works it out: rate x on-phase share x life
    s.emitterVel = 6.0f;
    s.emitVariation[0] = s.emitVariation[1] = s.emitVariation[2] = 9.0f;
    s.gravity = -4.0f;
    s.life = 0.5f;
    s.colour[0] = {0.0f, 255, 240, 120, 0};
    s.colour[1] = {1.0f, 255, 60, 0, 0};
    s.alpha[0] = {0.0f, 128.0f};
    s.alpha[1] = {1.0f, 0.0f};
    // Gives all four keys position 0; the next line then moves the second ones to 1.
    s.width[0] = s.width[1] = s.height[0] = s.height[1] = {0.0f, 900.0f};
    s.width[1].pos = s.height[1].pos = 1.0f;
    // Set to the largest width and height key, as in the next two types, since the blank type has
    // only 500.
    s.maxSize = 900.0f;
    // Chunks: fewer, bigger, heavier, grey.
    PtlTypeDesc &c = types[1];
    c.name = "Chunks";
    c.particlesPerSecond = 120;
    // 120 a second for 0.8 s.
    c.particleCount = 96;
    c.emitterVel = 2.5f;
    c.emitVariation[0] = c.emitVariation[2] = 2.0f;
    c.emitVariation[1] = 1.0f;
    c.gravity = -6.0f;
    c.life = 0.8f;
    c.colour[0] = {0.0f, 120, 110, 100, 0};
    c.colour[1] = {1.0f, 90, 80, 70, 0};
    c.alpha[0] = {0.0f, 128.0f};
    c.alpha[1] = {1.0f, 64.0f};
    c.width[0] = c.width[1] = c.height[0] = c.height[1] = {0.0f, 1500.0f};
    c.width[1].pos = c.height[1].pos = 1.0f;
    c.maxSize = 1500.0f;
    // Dust puff: a slow, growing cloud.
    PtlTypeDesc &d = types[2];
    d.name = "DustPuff";
    d.particlesPerSecond = 60;
    // 60 a second for 1.2 s.
    d.particleCount = 72;
    d.emitterVel = 0.5f;
    d.emitVariation[0] = d.emitVariation[1] = d.emitVariation[2] = 0.5f;
    d.randomStart[0] = d.randomStart[1] = d.randomStart[2] = 0.3f;
    d.life = 1.2f;
    d.colour[0] = {0.0f, 160, 150, 130, 0};
    d.colour[1] = {1.0f, 120, 110, 100, 0};
    d.alpha[0] = {0.0f, 96.0f};
    d.alpha[1] = {1.0f, 0.0f};
    d.width[0] = d.height[0] = {0.0f, 1500.0f};
    // The second key differs in size as well as position, so the puff swells from 1500 to 4000
    // over its life.
    d.width[1] = d.height[1] = {1.0f, 4000.0f};
    d.maxSize = 4000.0f;
    // Rain: the drops the rain module spawns and shapes itself; the type
    // gives their colour and life (64 / 106.67 s).
    PtlTypeDesc r;
    r.name = "ORLO_RAIN";
    r.particleCount = 36; // 60 a second for 0.6 s, as the reader works it out
    r.life = 0.6f;
    r.colour[0] = {0.0f, 150, 170, 200, 0};
    r.colour[1] = {1.0f, 150, 170, 200, 0};
    r.alpha[0] = {0.0f, 72.0f};
    // The second key is set too, because the blank type's would fade the drops to 0.
    r.alpha[1] = {1.0f, 72.0f};
    r.drawCutOff = 0.0f;
    // This can move the vector's storage, after which s, c and d no longer refer to anything;
    // hence r is a local, added last.
    types.push_back(r);
    return types;
}

std::vector<uint8_t> SampleParticleTexture() {
    constexpr uint32_t kSize = 16, kPage = 8192;
    std::vector<uint8_t> texels;
    for (uint32_t y = 0; y < kSize; y++)
        for (uint32_t x = 0; x < kSize; x++) {
            // Measures from texel centres, so x = 0 gives -0.9375 and x = 15 gives 0.9375 and the
            // disc is symmetric.
            const float dx = (float(x) + 0.5f) / 8.0f - 1.0f, dy = (float(y) + 0.5f) / 8.0f - 1.0f;
            const float d = std::sqrt(dx * dx + dy * dy);
            // The corners lie about 1.33 from the centre, so without the cut their alpha would go
            // negative and wrap in the byte.
            const float a = d >= 1.0f ? 0.0f : 1.0f - d;
            // Alpha is scaled to 128, not 255. The four middle texels, 0.088 from the centre, get
            // 116.
            texels.insert(texels.end(), {0xFF, 0xFF, 0xFF, uint8_t(int(a * 128.0f))});
        }
    PntImage im;
    im.width = im.height = kSize;
    im.type = 3;
    // The same page start as level.offset, counted in units of 256 bytes (32), so both must come
    // from kPage.
    im.req = kPage / 256;
    PntLevel level;
    level.offset = kPage;
    level.packet = PntLevelPacket(kSize, kSize, texels);
    im.levels.push_back(level);
    return PntFile(im);
}

} // namespace zotools
