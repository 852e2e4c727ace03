/*
 * Writes scenery objects in any of the layouts that the version tests in Record tell apart.
 * ObjFile puts out the version and count and passes each object to Record, which appends to one
 * shared byte buffer. Since nothing in the file marks a field, the order of the Put calls and
 * their version limits are the format.
 */
#include "objfile.h"

#include <cstring>

namespace zotools {

namespace {

struct Out {
    std::vector<uint8_t> b;
    template <class T> void Put(T v) {
        uint8_t raw[sizeof v];
        std::memcpy(raw, &v, sizeof v);
        b.insert(b.end(), raw, raw + sizeof v);
    }
    void Name(const std::string &s, size_t size) {
        for (size_t i = 0; i < size; i++)
            b.push_back(i < s.size() ? uint8_t(s[i]) : 0);
    }
    void Zero(size_t n) { b.insert(b.end(), n, 0); }
    void Vec(const float *v) { Put(v[0]), Put(v[1]), Put(v[2]); }
};

// Zero counts as given, so a list can be declared empty while it holds entries; only a negative
// value falls back to the list's size.
int32_t Count(int32_t given, size_t size) {
    return given >= 0 ? given : int32_t(size);
}

void Record(Out &o, const ObjDesc &d, int v) {
    if (v == 1)
        o.Put(d.specialIndex);
    else
        o.Name(d.special, 20);
    o.Put(d.animSpeed);
    o.Put(d.oscillate);
    if (v >= 6)
        o.Put(d.loop);
    o.Put(d.endPause);
    const int32_t w = Count(d.waypointCount, d.waypoints.size());
    const int32_t p = Count(d.particleCount, d.particles.size());
    const int32_t s = Count(d.soundCount, d.sounds.size());
    o.Put(w);
    if (v >= 9)
        o.Put(p);
    if (v >= 10)
        o.Put(s);
    if (v >= 6) {
        o.Put(d.switchType);
        o.Put(d.switchId);
        o.Put(d.switchVar);
    }
    if (v >= 8)
        o.Put(d.switchDelay);
    if (v >= 9) {
        for (int32_t j = 0; j < p; j++) {
            // Zero bytes are written directly because a default ObjParticle has rate 1. The size
            // is 16 + 4 + 4 + 12 = 36, plus two 16-bit angles from version 13.
            if (size_t(j) >= d.particles.size()) {
                o.Zero(v >= 13 ? 40 : 36);
                continue;
            }
            const ObjParticle &e = d.particles[size_t(j)];
            o.Name(e.name, 16);
            o.Put(e.rate);
            o.Put(e.onlyMoving);
            o.Vec(e.offset);
            if (v >= 13)
                o.Put(e.angleX), o.Put(e.angleY);
        }
    } else if (v >= 7) {
        // These versions have one particle slot and no count, so the slot is filled even when the
        // list is empty, then with rate 0.
        const ObjParticle e = d.particles.empty() ? ObjParticle{"", 0, 0} : d.particles[0];
        o.Name(e.name, 16);
        o.Put(e.rate);
        o.Put(e.onlyMoving);
    }
    if (v >= 5)
        o.Put(d.startOffset);
    for (int32_t i = 0; i < w; i++) {
        const ObjWaypoint e =
            size_t(i) < d.waypoints.size() ? d.waypoints[size_t(i)] : ObjWaypoint{};
        o.Vec(e.pos);
        o.Put(e.speed);
        if (v >= 3)
            o.Vec(e.rot);
        if (v >= 4)
            o.Put(e.time);
    }
    if (v >= 10)
        for (int32_t j = 0; j < s; j++) {
            const ObjSound e = size_t(j) < d.sounds.size() ? d.sounds[size_t(j)] : ObjSound{};
            if (v == 10) {
                o.Put(e.number);
            } else {
                o.Name(e.name, 16);
                o.Put(e.repeating);
            }
            o.Put(e.time);
            o.Vec(e.offset);
        }
    if (v >= 12) {
        o.Put(d.gravity);
        o.Put(d.tension);
        o.Put(d.damping);
    }
}

} // namespace

std::vector<uint8_t> ObjFile(const std::vector<ObjDesc> &objects, int version, int32_t count) {
    Out o;
    o.Put(int32_t(version));
    // A given count changes this word only; the records written are still those in the list.
    o.Put(count >= 0 ? count : int32_t(objects.size()));
    for (const ObjDesc &d : objects)
        Record(o, d, version);
    return o.b;
}

int ObjRecordSize(int waypoints, int particles, int sounds) {
    // The 80 bytes are the 20-byte name and fifteen 4-byte values. One waypoint and two particles
    // make 80 + 80 + 32 = 192.
    return 80 + 40 * particles + 32 * waypoints + 36 * sounds;
}

} // namespace zotools
