#pragma once
// PART list files (".par", version 15): object particle types and, for a
// Level list, placed emitters, values back to back in little-endian order;
// and the VFX description file ("VFX.cfg") in the game's own written form.
#include <cstdint>
#include <string>
#include <vector>

namespace zotools {

struct ParTypeDesc {
    std::string name; // at most 16 bytes
    int8_t scene[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    std::string slot[8]; // special names; "NULL instance"; empty unused
    int8_t distribution = 0;
    float baseMaxLife = 1.0f, randomMaxLife = 0.0f, emitterVel = 1.0f, gravity = -5.0f,
          emitsPerSecond = 10.0f, bounce = 0.75f;
    float randStart[3] = {}, randEmit[3] = {};
    float onTime = 1.0f, randomOnTime = 0.0f, offTime = 0.0f, randomOffTime = 0.0f;
    int32_t baseRotation[3] = {}, rotationVariation[3] = {};
    uint32_t flags = 0;
    std::string trail1, trail2, emitterDebris; // debris type names
    float trail1Rate = 60.0f, trail2Rate = 60.0f;
    std::string dieDebris, impactDebris, impactPart;
    std::string sound[4];
    int8_t soundControl[4] = {};
    float cutOffRadius = 0.0f;
    float tint[3] = {1.0f, 1.0f, 1.0f};
};

struct ParEmitterDesc {
    float pos[3] = {};
    std::string type;
    int16_t emitRotX = 0, emitRotY = 0, emitRotZ = 0;
    int16_t switchType = 0, switchId = 0;
};

std::vector<uint8_t> WriteParType(const ParTypeDesc &type); // 433 bytes
// A version-15 list; a General list writes an emitter count of 0.
std::vector<uint8_t> WritePar(const std::vector<ParTypeDesc> &types,
                              const std::vector<ParEmitterDesc> &emitters);

// One key line of a VFX description.
struct VfxKeyDesc {
    enum Kind { Particle, Part, Sfx, Vfx, Cutscene, Special, Param, Callback } kind = Particle;
    float time = 0.0f;
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int flags = 0;
    std::string name;
    int shots = 1, priority = 0, index = 0, rate = 30;
    float value = 0.0f, fadeIn = 0.0f, fadeOut = 0.0f, alpha = 1.0f, duration = 1.0f;
};
struct VfxDesc {
    std::string name;
    std::vector<VfxKeyDesc> keys;
};
// The file as the game's writer writes it: its header, every key with an
// absolute time and a full matrix.
std::string WriteVfxCfg(const std::vector<VfxDesc> &descriptions);

} // namespace zotools

namespace zotools {

struct PtlTypeDesc;

// The sample disc's effects: the General particle type of the muzzle flash
// (added to the General particle list), the level's smoke puff, the General
// PART list's impact chips, the level's PART list with its smoke column
// placed in the level, and the VFX descriptions that play them.
std::vector<PtlTypeDesc> SampleEffectGeneralTypes();
// The General list's types the level features look up: "sniper_glint"
// and the six element rays "ray_red" to "ray_black".
std::vector<PtlTypeDesc> SampleGameGeneralTypes();
std::vector<PtlTypeDesc> SampleLevelPtlTypes();
std::vector<ParTypeDesc> SampleGeneralPartTypes();
std::vector<ParTypeDesc> SampleLevelPartTypes();
std::vector<ParEmitterDesc> SampleLevelPartEmitters();
std::vector<VfxDesc> SampleVfx();

} // namespace zotools
