#pragma once
// The scenery-object file ("Objects.dat" or ".obj"): a version word, a
// record count and one record per object, values back to back in
// little-endian order. Version 13 is current; the older layouts the reader
// still takes can be written too, field by field as each version had them.
#include <cstdint>
#include <string>
#include <vector>

namespace zotools {

struct ObjWaypoint {
    float pos[3] = {};
    float speed = 0.0f;
    float rot[3] = {}; // radians; from version 3
    int32_t time = 0;  // from version 4
};
struct ObjParticle {
    std::string name; // 16 bytes
    int32_t rate = 1, onlyMoving = 0;
    float offset[3] = {};           // from version 9
    int16_t angleX = 0, angleY = 0; // from version 13
};
struct ObjSound {
    std::string name; // 16 bytes; version 10: none
    int32_t repeating = 1;
    float number = 0.0f; // version 10 only: the sound's number
    float time = 50.0f;
    float offset[3] = {};
};
struct ObjDesc {
    std::string special;      // 20 bytes, not terminated at 20
    int32_t specialIndex = 0; // version 1
    float animSpeed = 0.01f;
    int32_t oscillate = 1, loop = 1;
    float endPause = 0.0f;
    int32_t switchType = 0, switchId = -1;
    float switchVar = 0.0f, switchDelay = 0.0f;
    int32_t startOffset = 0;
    std::vector<ObjWaypoint> waypoints;
    std::vector<ObjParticle> particles; // versions 7 and 8: the first or an empty entry
    std::vector<ObjSound> sounds;
    float gravity = 0.0f, tension = 0.0f, damping = 0.0f;
    // Counts written in place of the lists' sizes (-1: the size); entries
    // beyond the lists are written as zero bytes.
    int32_t waypointCount = -1, particleCount = -1, soundCount = -1;
};

std::vector<uint8_t> ObjFile(const std::vector<ObjDesc> &objects, int version = 13,
                             int32_t count = -1);
// One record's size in the current layout: 80 + 40p + 32w + 36s.
int ObjRecordSize(int waypoints, int particles, int sounds);

} // namespace zotools
