#pragma once
// Real-time lights: a level's light set (128 lights and 32 fog zones, loaded
// whole from its ".rtl" file), the pool of dynamic lights game objects use,
// the lights' per-frame animation, and the level's burnout set (".bur").
#include <cstddef>
#include <cstdint>

struct ZoListMan;

enum RtlLightType : uint8_t {
    RTL_INVALID = 0,
    RTL_AMBIENT = 1,
    RTL_POINT = 2,
    RTL_POINT_FLICKER = 3,
    RTL_DIRECTIONAL = 4,
    RTL_CAMDIR = 5,
    RTL_POINT_BLEND = 6,
    RTL_ANTILIGHT = 7,
    RTL_VYK_FLICKER = 8,
};
constexpr uint8_t RTL_FLAG_OFF = 1, RTL_FLAG_SHADOW = 2, RTL_FLAG_SPECULAR = 4; // memory order

struct RtlLight {
    float position[3];
    float direction[3];
    float current[3]; // run time
    float colour[3];
    float low[3];
    float radius, falloff;
    float highTime, randomHighTime, lowTime,
        randomLowTime; // VYK FLICKER: step, random step, duration
    float timer;       // run time
    uint8_t type;      // RtlLightType
    uint8_t flags;     // RTL_FLAG_*
    int16_t pitch, yaw;
    uint16_t associate, exclude;
    uint8_t reserved0[2];
    float blendLength; // run time, signed
    uint16_t userId;
    uint16_t uniqueId; // run time, never 0
    float multiplier;
    float pulseStep, pulseBlend; // run time
    uint8_t group;
    int8_t next, prev; // the alternate chain; -1 none
    int8_t modifier;
    uint32_t array; // the address of the light array it lives in; 0 for pool lights
    uint8_t reserved1[12];
};
static_assert(sizeof(RtlLight) == 140);
static_assert(offsetof(RtlLight, type) == 88 && offsetof(RtlLight, flags) == 89 &&
              offsetof(RtlLight, blendLength) == 100 && offsetof(RtlLight, uniqueId) == 106 &&
              offsetof(RtlLight, multiplier) == 108 && offsetof(RtlLight, group) == 120 &&
              offsetof(RtlLight, array) == 124);

struct RtlFogZone {
    float start, end;
    uint32_t colour; // bytes red, green, blue, density
    int32_t blur;
    uint32_t haze;
    uint32_t type; // 0 free, else a sphere
    uint8_t reserved0[4];
    float radius;
    float centre[3];
    float density;
    uint8_t reserved1[28];
};
static_assert(sizeof(RtlFogZone) == 76);

constexpr int RTL_LIGHTS = 128, RTL_FOG_ZONES = 32, RTL_VERSION = 5;
struct RtlLightSet {
    uint32_t version;
    RtlLight lights[RTL_LIGHTS];
    RtlFogZone fog[RTL_FOG_ZONES];
};
static_assert(sizeof(RtlLightSet) == 20356 && offsetof(RtlLightSet, fog) == 17924);

// Takes the set from the bump buffer (top rounded up to 64), loads the file
// into it (a missing file leaves it empty), brings older versions up to date.
RtlLightSet *rtlLoadLightSet(const char *fileName, uint32_t *bufferTop, uint32_t bufferEnd);
void rtlSwapFlagBits(RtlLightSet *set); // the flags bytes between file and memory order
// Animates every pool light and the set's lights (the set may be null).
void rtlUpdateLights(RtlLightSet *set, float frameTime);

// The dynamic lights: a pool of count lights from the buffer; handles are indices.
int rtlInitDynamicLights(uint32_t *bufferTop, uint32_t bufferEnd, int count);
int rtlAllocDynamicLight(); // -1: no pool or full
int rtlFreeDynamicLight(int index);
int rtlClearDynamicLights();             // the capacity
RtlLight *rtlGetDynamicLight(int index); // null unless in use

struct BurnZone {
    uint32_t used;
    float position[3];
    float threshold, intensity, flare;
    float radius, falloff;
};
static_assert(sizeof(BurnZone) == 36);
constexpr int RTL_BURN_ZONES = 32, RTL_BURN_VERSION = 4;
struct Burnset {
    float defaults[3]; // threshold, intensity, flare
    float current[3];
    uint32_t overshootUp, overshootDown, settling, snap;
    float normalRate, overshootRate, overshootCutin, overshootAmount, overbrightCap, overdarkCap;
    BurnZone zones[RTL_BURN_ZONES];
    int32_t zonesUsed;
    int32_t selected;
    float defaultRadius, defaultFalloff;
    uint32_t loaded;
};
static_assert(sizeof(Burnset) == 1236);

// Builds a burnset with the defaults in the bump buffer (top rounded up to
// 64), reads the file into it and makes it the current one.
Burnset *rtlLoadBurnouts(const char *fileName, uint32_t *bufferTop, uint32_t bufferEnd);
int rtlReadBurnset(const char *fileName, Burnset *set); // 1 read; 0 missing or too new

void rtlReset(); // no pool, no current burnset, the first unique id next
