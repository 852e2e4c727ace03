#pragma once
// Light-set files (".rtl"): a u32 version, then 140-byte light records (64
// in versions 2 and 3, 128 from 4 on) and 76-byte fog zones (at 8964 in
// versions 2 and 3, 17924 from 4 on); a light's flags byte is stored with
// its bits reversed (file bit 7: off, 6: cast shadow, 5: has specular).
// Burnout files (".bur"): i32 version, i32 zone count, three default
// floats, from version 2 six rate floats, then per zone eight floats
// (position, threshold, intensity, flare, radius, fall-off).
#include <cstdint>
#include <vector>

namespace zotools {

struct RtlFileLight {
    float position[3] = {};
    float direction[3] = {0, 0, 1};
    float current[3] = {};
    float colour[3] = {1, 1, 1};
    float low[3] = {};
    float radius = 0, falloff = 0;
    // VYK FLICKER: step, random step, duration and (unused) the fourth.
    float highTime = 0, randomHighTime = 0, lowTime = 0, randomLowTime = 0;
    float timer = 0;
    uint8_t type = 2;  // POINT
    uint8_t flags = 0; // memory order: bit 0 off, 1 cast shadow, 2 has specular
    int16_t pitch = 0, yaw = 0;
    uint16_t associate = 0, exclude = 0;
    float blendLength = 0;
    uint16_t userId = 0;
    uint16_t uniqueId = 0;
    float multiplier = 1.0f;
    float pulseStep = 0, pulseBlend = 0;
    uint8_t group = 0;
    int8_t next = -1, prev = -1, modifier = 0;
};

struct RtlFileFog {
    float start = 0, end = 0;
    uint32_t colour = 0; // red, green, blue, density (0-128)
    int32_t blur = 0;    // 0-128
    uint32_t haze = 0;   // colour and density
    uint32_t type = 1;   // a sphere
    float radius = 0;
    float centre[3] = {};
    float density = 0;
};

std::vector<uint8_t> RtlLightSetFile(uint32_t version, const std::vector<RtlFileLight> &lights,
                                     const std::vector<RtlFileFog> &fog);

// The sample level's light set: a soft ambient light over the level, a warm
// POINT light and a blue POINT FLICKER light above opposite corners of the
// creatures' patrol loop, a CAMDIR fill light, and a fog zone round the start.
std::vector<RtlFileLight> RtlSampleLights();
std::vector<RtlFileFog> RtlSampleFog();
std::vector<uint8_t> RtlSampleLightSetFile();

struct BurnFileZone {
    float position[3] = {};
    float threshold = 0, intensity = 0, flare = 0, radius = 1.0f, falloff = 0.2f;
};

// rates: normal, overshoot, cut-in, amount (as stored), overbright cap, overdark cap.
std::vector<uint8_t> BurnFile(int32_t version, const float (&defaults)[3], const float (&rates)[6],
                              const std::vector<BurnFileZone> &zones);

// The sample level's burnouts: a faint glow over the level and a zone of
// stronger glow where the recording's walk ends.
std::vector<uint8_t> BurnSampleFile();

} // namespace zotools
