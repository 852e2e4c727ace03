#pragma once
// Prelighting: lit colours baked into a scene's vertex colours from its
// prelight set (vertices, surfaces, light sets), for the prelight editor.
// One light can be taken out of the sum, edited and put back, so that an
// edit recomputes only that light's contribution.
#include <cstddef>
#include <cstdint>

#include "zofile.h"
#include "zomath.h"

struct ZoGScn;

constexpr int32_t ZOPRELIT_DIRECTIONAL = 0, ZOPRELIT_POINT = 1, ZOPRELIT_AMBIENT = 3;
constexpr uint32_t ZOPRELIT_SPECULAR = 1, ZOPRELIT_HALVED = 2, ZOPRELIT_NOISE = 4;
constexpr int ZOPRELIT_MAX_LIGHTS = 1024; // lights collected for one instance

struct ZoPrelitLight {
    float direction[3]; // directional: unit vector toward the light
    float intensity;
    float position[3]; // point lights
    int32_t type;      // ZOPRELIT_...; others contribute nothing
    float colour[3];   // 0..1
    uint8_t falloff;   // 0 none, 1 1/d, 2 1/d^2, 3 1/d^3; others none
    uint8_t unused[3];
};
static_assert(sizeof(ZoPrelitLight) == 48);
static_assert(offsetof(ZoPrelitLight, type) == 28 && offsetof(ZoPrelitLight, falloff) == 44);

struct ZoPrelitSurface {
    float ambient[3];
    float diffuse;
    float base[3];
    uint32_t flags; // ZOPRELIT_SPECULAR, _HALVED, _NOISE
    float specular[3];
    float shininess; // the exponent is shininess x 10
    float emissive[3];
    float colourNoise;       // amplitude
    float negativeColour[3]; // toward it for negative colour noise
    float colourNoiseScale;
    float positiveColour[3];
    float brightnessNoise; // amplitude
    float brightnessNoiseScale;
    int16_t colourOctaves, brightnessOctaves;
    uint8_t unused[8];
};
static_assert(sizeof(ZoPrelitSurface) == 112);
static_assert(offsetof(ZoPrelitSurface, flags) == 28 && offsetof(ZoPrelitSurface, emissive) == 48 &&
              offsetof(ZoPrelitSurface, colourNoiseScale) == 76 &&
              offsetof(ZoPrelitSurface, brightnessNoise) == 92 &&
              offsetof(ZoPrelitSurface, colourOctaves) == 100);

struct ZoPrelitVertex {
    float position[3]; // object space
    uint32_t colour;   // red in the low byte, alpha in the top
    float normal[3];
    int16_t surface;
    int16_t unused;
};
static_assert(sizeof(ZoPrelitVertex) == 32 && offsetof(ZoPrelitVertex, surface) == 28);

// Owned by the caller; the arrays are the module's from Begin to End.
struct ZoPrelitContext {
    float *result; // three floats per prelight vertex
    float *offset; // the selected light's contribution
    ZoGScn *scene;
    int32_t stride;   // 32-bit words per colour-block record; its last word is the vertex
    int32_t selected; // -1: none
    int32_t lightSet;
    float exponent, scale, brightness;
};

// Opens a context on a scene and a light set and lights the whole set.
void ZoPrelitBegin(ZoPrelitContext *c, ZoGScn *scene, int32_t stride, int32_t lightSet);
void ZoPrelitEnd(ZoPrelitContext *c);
ZoPrelitLight *ZoPrelitSelectLight(ZoPrelitContext *c, int32_t index);
int32_t ZoPrelitApplyOffsets(ZoPrelitContext *c); // -1 when no light is selected, else 0
void ZoPrelitRelightEntry(ZoPrelitContext *c);
void ZoPrelitWriteBack(ZoPrelitContext *c);
void ZoPrelitStore(ZoPrelitContext *c, int withOffsets);
int32_t ZoPrelitLightCount(const ZoPrelitContext *c, int32_t set);
ZoPrelitLight *ZoPrelitGetLight(const ZoPrelitContext *c, int32_t index, int32_t set);
void ZoPrelitSetGamma(ZoPrelitContext *c, float exponent, float scale, float brightness);
void ZoPrelitGetGamma(const ZoPrelitContext *c, float *exponent, float *scale, float *brightness);
// The "LIFE" block of the light sets and the gamma parameters.
void ZoPrelitSave(const ZoPrelitContext *c, ZoFileHandle file);

// Lit colours (0..255 floats) of every prelight vertex of every instance; a
// vertex at or beyond capacity is the fatal "Prelight overflow.".
void ZoPrelitRelight(ZoGScn *scene, int32_t count, ZoPrelitLight *lights, int32_t capacity,
                     float *out, int32_t stride, int32_t lightSet);
float *ZoPrelitLightVertex(float out[3], const ZoPrelitLight *light, const float position[3],
                           const float normal[3], const VuMtx *matrix,
                           const ZoPrelitSurface *surface);
void ZoPrelitLightPoint(int32_t count, ZoPrelitLight *const *lights, const ZoPrelitVertex *vertex,
                        const VuMtx *matrix, const ZoPrelitSurface *surface, float out[3]);
uint32_t ZoPrelitPackColour(const float colour[3], uint32_t alpha, int shift);
// Per light the distance at which it falls below 1/2550 (infinite but for
// attenuated point lights).
void ZoPrelitLightRanges(float *out, const ZoPrelitLight *lights, int32_t count);
