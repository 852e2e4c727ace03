/*
 * Serializes animated-special records into one growing byte buffer, in the order a reader consumes
 * them. The version decides which fields exist, and negative counts fall back to the list sizes.
 */
#include "anmfile.h"

#include <cstring>

namespace zotools {

namespace {

struct Out {
    std::vector<uint8_t> b;
    // The argument's type sets the width written, so changing a field's type changes the layout.
    // Bytes go out in host order.
    template <class T> void Put(T v) {
        uint8_t raw[sizeof v];
        std::memcpy(raw, &v, sizeof v);
        b.insert(b.end(), raw, raw + sizeof v);
    }
    // Pads with zeros; a name that fills the field is cut and gets no terminator.
    void Name(const std::string &s, size_t size) {
        for (size_t i = 0; i < size; i++)
            b.push_back(i < s.size() ? uint8_t(s[i]) : 0);
    }
};

} // namespace

std::vector<uint8_t> AnmFile(const std::vector<AnmDesc> &records, int version, int32_t count) {
    Out o;
    o.Put(int32_t(version));
    // An explicit count changes only this word: 5 with two records still writes two.
    o.Put(count >= 0 ? count : int32_t(records.size()));
    for (const AnmDesc &d : records) {
        o.Name(d.special, 20);
        const int32_t p = d.particleCount >= 0 ? d.particleCount : int32_t(d.particles.size());
        const int32_t s = d.soundCount >= 0 ? d.soundCount : int32_t(d.sounds.size());
        o.Put(p);
        if (version >= 2)
            o.Put(s);
        o.Put(d.switchType);
        o.Put(d.switchId);
        o.Put(d.switchVar);
        o.Put(d.switchDelay);
        for (int32_t j = 0; j < p; j++) {
            // A count of 3 with one listed particle writes that one, then two defaults.
            const AnmParticle e =
                size_t(j) < d.particles.size() ? d.particles[size_t(j)] : AnmParticle{};
            o.Name(e.name, 16);
            if (version == 5)
                o.Put(e.rate);
            else
                o.Put(int32_t(e.rate));
            o.Put(e.onlyMoving);
            o.Put(e.offset[0]), o.Put(e.offset[1]), o.Put(e.offset[2]);
            if (version >= 3)
                o.Put(e.tiltZ), o.Put(e.tiltY);
        }
        if (version >= 2)
            for (int32_t j = 0; j < s; j++) {
                const AnmSound e = size_t(j) < d.sounds.size() ? d.sounds[size_t(j)] : AnmSound{};
                o.Name(e.name, 16);
                o.Put(e.repeating);
                o.Put(e.time);
                o.Put(e.offset[0]), o.Put(e.offset[1]), o.Put(e.offset[2]);
            }
        if (version >= 4)
            o.Put(d.gravity), o.Put(d.tension), o.Put(d.damping);
    }
    return o.b;
}

} // namespace zotools
