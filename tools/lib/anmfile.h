#pragma once
// The anim file (".anm"): a version word, a record count and one record per
// animated special, values back to back in little-endian order. Version 6
// is current; the older layouts the reader still takes can be written too.
#include <cstdint>
#include <string>
#include <vector>

namespace zotools {

struct AnmParticle {
    std::string name;   // 16 bytes
    float rate = 60.0f; // written as each version stores it (see AnmFile)
    int32_t onlyMoving = 0;
    float offset[3] = {};
    int16_t tiltZ = 0, tiltY = 0; // from version 3
};
struct AnmSound {
    std::string name; // 16 bytes
    int32_t repeating = 1;
    float time = 50.0f;
    float offset[3] = {};
};
struct AnmDesc {
    std::string special; // 20 bytes
    int32_t switchType = 0, switchId = -1;
    float switchVar = 0.0f, switchDelay = 0.0f;
    std::vector<AnmParticle> particles;
    std::vector<AnmSound> sounds;                         // from version 2
    float gravity = 0.0f, tension = 0.0f, damping = 0.0f; // from version 4
    int32_t particleCount = -1, soundCount = -1;          // -1: the lists' sizes
};

// The rate is an int32 per second in version 6, a float in version 5 and
// the older int32 code below 5 (taken as it stands from the rate field).
std::vector<uint8_t> AnmFile(const std::vector<AnmDesc> &records, int version = 6,
                             int32_t count = -1);

} // namespace zotools
