#include "parfile.h"

#include <cstdio>
#include <cstring>

namespace zotools {

namespace {

struct Out {
    std::vector<uint8_t> b;
    template <class T> void Put(T v) {
        const auto *p = reinterpret_cast<const uint8_t *>(&v);
        b.insert(b.end(), p, p + sizeof v);
    }
    void Name(const std::string &s) {
        uint8_t n[16] = {};
        std::memcpy(n, s.data(), s.size() < 16 ? s.size() : 16);
        b.insert(b.end(), n, n + 16);
    }
};

} // namespace

std::vector<uint8_t> WriteParType(const ParTypeDesc &t) {
    Out o;
    o.Name(t.name);
    for (int8_t s : t.scene)
        o.Put(s);
    for (const std::string &s : t.slot)
        o.Name(s);
    o.Put(t.distribution);
    for (float v :
         {t.baseMaxLife, t.randomMaxLife, t.emitterVel, t.gravity, t.emitsPerSecond, t.bounce})
        o.Put(v);
    for (float v : t.randStart)
        o.Put(v);
    for (float v : t.randEmit)
        o.Put(v);
    for (float v : {t.onTime, t.randomOnTime, t.offTime, t.randomOffTime})
        o.Put(v);
    for (int32_t v : t.baseRotation)
        o.Put(v);
    for (int32_t v : t.rotationVariation)
        o.Put(v);
    o.Put(t.flags);
    o.Name(t.trail1);
    o.Name(t.trail2);
    o.Name(t.emitterDebris);
    o.Put(t.trail1Rate);
    o.Put(t.trail2Rate);
    o.Name(t.dieDebris);
    o.Name(t.impactDebris);
    o.Name(t.impactPart);
    for (const std::string &s : t.sound)
        o.Name(s);
    for (int8_t c : t.soundControl)
        o.Put(c);
    o.Put(t.cutOffRadius);
    for (float v : t.tint)
        o.Put(v);
    return o.b;
}

std::vector<uint8_t> WritePar(const std::vector<ParTypeDesc> &types,
                              const std::vector<ParEmitterDesc> &emitters) {
    Out o;
    o.Put<int32_t>(15);
    o.Put<int32_t>(int32_t(types.size()));
    for (const ParTypeDesc &t : types) {
        const std::vector<uint8_t> r = WriteParType(t);
        o.b.insert(o.b.end(), r.begin(), r.end());
    }
    o.Put<int32_t>(int32_t(emitters.size()));
    for (const ParEmitterDesc &e : emitters) {
        for (float v : e.pos)
            o.Put(v);
        o.Name(e.type);
        o.Put(e.emitRotX);
        o.Put(e.emitRotY);
        o.Put(e.emitRotZ);
        o.Put(e.switchType);
        o.Put(e.switchId);
    }
    return o.b;
}

std::string WriteVfxCfg(const std::vector<VfxDesc> &descriptions) {
    std::string s = "; VFX data file\r\n; ----------------\r\n;\r\n; USAGE:\r\n"
                    "; Particle \"name\"\tTrigger particle effect (Particle names are CASE "
                    "SENSITIVE)\r\n"
                    "; SFX \"name\"\t\tTrigger sound effect\r\n"
                    "; Cutscene \"name\"\tTrigger cutscene\r\n"
                    "; Param\t\"name\" n\tSet global game parameter to n (it will blend smoothly "
                    "during \"wait\" commands)\r\n"
                    "; Move x y z\t\tMove origin of effect\r\n"
                    "; Wait n\t\tDelay for n seconds\r\n"
                    "\r\n";
    char line[512];
    for (const VfxDesc &d : descriptions) {
        s += "BEGIN\t\"" + d.name + "\"\r\n";
        for (const VfxKeyDesc &k : d.keys) {
            std::snprintf(line, sizeof line, "\tWaitUntil\t%.02f\r\n", double(k.time));
            s += line;
            s += "\tMatrix\t\t";
            for (float v : k.matrix) {
                std::snprintf(line, sizeof line, "%.02f ", double(v));
                s += line;
            }
            s += "\r\n";
            if (k.flags) {
                std::snprintf(line, sizeof line, "\tFlags\t%d\r\n", k.flags);
                s += line;
            }
            const char *n = k.name.c_str();
            switch (k.kind) {
            case VfxKeyDesc::Particle:
                std::snprintf(line, sizeof line, "\tParticle\t\"%s\"\t%d\t%d\r\n", n, k.shots,
                              k.priority);
                break;
            case VfxKeyDesc::Part:
                std::snprintf(line, sizeof line, "\tPART\t\"%s\"\t%d\r\n", n, k.shots);
                break;
            case VfxKeyDesc::Sfx:
                std::snprintf(line, sizeof line, "\tSfx\t\t\"%s\"\t%.02f\r\n", n, double(k.value));
                break;
            case VfxKeyDesc::Vfx:
                std::snprintf(line, sizeof line, "\tVfx\t\t\"%s\"\t%d\r\n", n, k.index);
                break;
            case VfxKeyDesc::Cutscene:
                std::snprintf(line, sizeof line, "\tCutscene\t\"%s\"\t%d %.02f %.02f %.02f\r\n", n,
                              k.rate, double(k.fadeIn), double(k.fadeOut), double(k.alpha));
                break;
            case VfxKeyDesc::Special:
                std::snprintf(line, sizeof line, "\tSpecial\t\"%s\"\t%.02f %.02f %.02f %.02f\r\n",
                              n, double(k.duration), double(k.fadeIn), double(k.fadeOut),
                              double(k.alpha));
                break;
            case VfxKeyDesc::Param:
                std::snprintf(line, sizeof line, "\tParam\t\t\"%s\"\t%.02f\r\n", n,
                              double(k.value));
                break;
            case VfxKeyDesc::Callback:
                std::snprintf(line, sizeof line, "\tCallback\t\t\"%s\"\t%.02f\r\n", n,
                              double(k.value));
                break;
            }
            s += line;
        }
        s += "END\r\n\r\n";
    }
    return s;
}

} // namespace zotools

#include "ptlfile.h"

namespace zotools {

std::vector<PtlTypeDesc> SampleEffectGeneralTypes() {
    std::vector<PtlTypeDesc> types(1);
    // Muzzle flash: one quick burst of bright, fast-fading points.
    PtlTypeDesc &m = types[0];
    m.name = "MuzzleFlash";
    m.particlesPerSecond = 400;
    m.particleCount = 40;
    m.timing[1] = 0.1f;
    m.emitterVel = 1.0f;
    m.emitVariation[0] = m.emitVariation[1] = m.emitVariation[2] = 2.0f;
    m.life = 0.25f;
    m.colour[0] = {0.0f, 255, 255, 200, 0};
    m.colour[1] = {1.0f, 255, 160, 40, 0};
    m.alpha[0] = {0.0f, 128.0f};
    m.alpha[1] = {1.0f, 0.0f};
    m.width[0] = m.height[0] = {0.0f, 700.0f};
    m.width[1] = m.height[1] = {1.0f, 200.0f};
    m.maxSize = 700.0f;
    return types;
}

std::vector<PtlTypeDesc> SampleGameGeneralTypes() {
    const PtlTypeDesc m = SampleEffectGeneralTypes()[0];
    std::vector<PtlTypeDesc> types;
    // The sniper's glint: one short white sparkle.
    PtlTypeDesc g = m;
    g.name = "sniper_glint";
    g.particlesPerSecond = 20;
    g.particleCount = 4;
    g.emitterVel = 0.0f;
    g.emitVariation[0] = g.emitVariation[1] = g.emitVariation[2] = 0.0f;
    g.life = 0.2f;
    g.colour[0] = {0.0f, 255, 255, 255, 0};
    g.colour[1] = {1.0f, 200, 200, 255, 0};
    types.push_back(g);
    // The element rays, one colour per hero: slow motes along the ray.
    const struct {
        const char *name;
        uint8_t r, g, b;
    } rays[] = {{"ray_red", 255, 40, 40},    {"ray_blue", 40, 80, 255},
                {"ray_green", 40, 255, 60},  {"ray_white", 255, 255, 255},
                {"ray_brown", 160, 100, 40}, {"ray_black", 30, 30, 30}};
    for (const auto &r : rays) {
        PtlTypeDesc t = m;
        t.name = r.name;
        t.particlesPerSecond = 30;
        t.particleCount = 30;
        t.emitterVel = 0.5f;
        t.emitVariation[0] = t.emitVariation[1] = t.emitVariation[2] = 0.2f;
        t.life = 1.0f;
        t.colour[0] = {0.0f, r.r, r.g, r.b, 0};
        t.colour[1] = {1.0f, r.r, r.g, r.b, 0};
        t.width[0] = t.height[0] = {0.0f, 300.0f};
        t.width[1] = t.height[1] = {1.0f, 100.0f};
        types.push_back(t);
    }
    return types;
}

std::vector<PtlTypeDesc> SampleLevelPtlTypes() {
    std::vector<PtlTypeDesc> types(1);
    // Smoke puff: grey, slow, growing and fading, left behind by the smoke
    // column's rising instances.
    PtlTypeDesc &s = types[0];
    s.name = "SmokePuff";
    s.particlesPerSecond = 30;
    s.particleCount = 60;
    s.emitterVel = 0.2f;
    s.emitVariation[0] = s.emitVariation[1] = s.emitVariation[2] = 0.3f;
    s.randomStart[0] = s.randomStart[1] = s.randomStart[2] = 0.1f;
    s.life = 2.0f;
    s.colour[0] = {0.0f, 110, 110, 110, 0};
    s.colour[1] = {1.0f, 60, 60, 60, 0};
    s.alpha[0] = {0.0f, 80.0f};
    s.alpha[1] = {1.0f, 0.0f};
    s.width[0] = s.height[0] = {0.0f, 2000.0f};
    s.width[1] = s.height[1] = {1.0f, 6000.0f};
    s.maxSize = 6000.0f;
    return types;
}

std::vector<ParTypeDesc> SampleGeneralPartTypes() {
    std::vector<ParTypeDesc> types(1);
    // Impact chips: unseen instances thrown out of the hit, bouncing on the
    // ground and trailing sparks.
    ParTypeDesc &c = types[0];
    c.name = "ImpactChips";
    c.scene[0] = 0;
    c.slot[0] = "NULL instance";
    c.flags = 0x10 | 0x1; // kept while unseen; ends once at rest
    c.baseMaxLife = 1.0f;
    c.emitterVel = 3.0f;
    c.gravity = -9.0f;
    c.emitsPerSecond = 40.0f;
    c.bounce = 0.5f;
    c.randEmit[0] = c.randEmit[1] = c.randEmit[2] = 2.5f;
    c.onTime = 0.15f;
    c.trail1 = "Sparks";
    c.trail1Rate = 40.0f;
    return types;
}

std::vector<ParTypeDesc> SampleLevelPartTypes() {
    std::vector<ParTypeDesc> types(1);
    // Smoke column: unseen instances rising slowly, each trailing smoke.
    ParTypeDesc &s = types[0];
    s.name = "SmokeColumn";
    s.scene[0] = 0;
    s.slot[0] = "NULL instance";
    s.flags = 0x10 | 0x400; // kept while unseen; no terrain
    s.baseMaxLife = 2.5f;
    s.emitterVel = 0.8f;
    s.gravity = 0.3f;
    s.emitsPerSecond = 3.0f;
    s.randStart[0] = s.randStart[2] = 0.2f;
    s.randEmit[0] = s.randEmit[2] = 0.2f;
    s.onTime = 1.0f;
    s.trail1 = "SmokePuff";
    s.trail1Rate = 12.0f;
    return types;
}

std::vector<ParEmitterDesc> SampleLevelPartEmitters() {
    ParEmitterDesc e;
    e.pos[0] = 8.0f;
    e.pos[2] = 3.0f;
    e.type = "SmokeColumn";
    return {e};
}

std::vector<VfxDesc> SampleVfx() {
    VfxKeyDesc flash;
    flash.kind = VfxKeyDesc::Particle;
    flash.name = "MuzzleFlash";
    VfxKeyDesc sparks;
    sparks.kind = VfxKeyDesc::Particle;
    sparks.name = "Sparks";
    VfxKeyDesc chips;
    chips.kind = VfxKeyDesc::Part;
    chips.name = "ImpactChips";
    chips.matrix[13] = 0.1f; // just above the hit
    VfxKeyDesc muzzle;
    muzzle.kind = VfxKeyDesc::Vfx;
    muzzle.name = "MuzzleFlash";
    muzzle.index = 0;
    VfxKeyDesc impact;
    impact.kind = VfxKeyDesc::Vfx;
    impact.name = "ShotImpact";
    impact.index = 1;
    impact.time = 0.2f;
    impact.matrix[14] = 2.0f; // two metres ahead
    return {
        {"MuzzleFlash", {flash}}, {"ShotImpact", {sparks, chips}}, {"ShotFx", {muzzle, impact}}};
}

} // namespace zotools
