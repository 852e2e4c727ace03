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
        s += "BEGIN\t" + d.name + "\r\n";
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
