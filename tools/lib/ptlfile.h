#pragma once
// The particle file (".ptl", version 37): particle types and, for a Level
// file, placed emitters, values back to back in little-endian order.
#include <cstdint>
#include <string>
#include <vector>

namespace zotools {

struct PtlKeyPair {
    float pos, value;
};
struct PtlColourKey {
    float pos;
    uint8_t r, g, b, a;
};
struct PtlSoundRef {
    std::string name; // the sound-effect name, at most 16 bytes
    int32_t control = 0, extra = 0;
};

// One type as written; the defaults are those of the blank type.
struct PtlTypeDesc {
    std::string name; // at most 16 bytes
    int16_t particlesPerSecond = 60, particleCount = 100;
    float timing[5] = {0.0f, 1.0f, 0.0f, 0.0f, 0.0f}; // offset, on, random on, off, random off
    int8_t genSort = 0, genCode = 0, cutSceneDisable = 0, renderKind = 0, byte47 = 0;
    float float48 = 40000.0f, cutOn = 0.0f, cutOff = 25.0f, drawCutOff = 0.0f, soundCutOff = 0.0f,
          cameraCutOff = 0.5f, emitterVel = 1.0f;
    float emitVariation[3] = {}, randomStart[3] = {}, startVelocity[3] = {};
    float motion[12] = {};
    float gravity = 0.0f, life = 1.0f;
    int16_t short168 = 0;
    int8_t byte170 = 0, byte171 = 0;
    float float172 = 0.0f, jibber[4] = {};
    PtlColourKey colour[8] = {{0.0f, 64, 64, 64, 0}, {1.0f, 0, 0, 0, 0}};
    PtlKeyPair alpha[8] = {{0.0f, 64.0f}, {1.0f, 0.0f}};
    float distortion[2] = {0.125f, 0.125f}, minSize = 0.0f, maxSize = 500.0f;
    PtlKeyPair width[8] = {{0.0f, 500.0f}, {1.0f, 500.0f}};
    PtlKeyPair height[8] = {{0.0f, 500.0f}, {1.0f, 500.0f}};
    float minRotation = -360.0f, maxRotation = 360.0f;
    PtlKeyPair rotation[8] = {{0.0f, 0.0f}, {1.0f, 0.0f}};
    PtlKeyPair envelopeA[8] = {{0.0f, 0.0f}, {1.0f, 0.0f}};
    PtlKeyPair envelopeB[8] = {{0.0f, 0.0f}, {1.0f, 0.0f}};
    float texture[4] = {524288.0f, 524288.0f, 524288.0f + 256.0f, 524288.0f + 256.0f};
    PtlKeyPair spheres[8] = {{0.0f, 0.0f}, {1.0f, 0.0f}};
    int8_t sphereCount = 0, drawFlag = 0, damageFlags = 3, repeat = 0;
    float repeatBox[3] = {1.0f, 1.0f, 1.0f}, maxThinning = 4.0f;
    float torus[3] = {1.0f, 0.1f, 0.0f};
    PtlKeyPair torusKeys[3][8] = {
        {{0.0f, 1.0f}, {1.0f, 1.0f}}, {{0.0f, 1.0f}, {1.0f, 1.0f}}, {{0.0f, 1.0f}, {1.0f, 1.0f}}};
    std::vector<PtlSoundRef> sounds; // at most 4 are written
    int32_t ghosts = 0;
    float ghostSeparation = 0.0f;
    int32_t starPoints = 0;
    float starRatio = 0.0f, rampTime = 0.0f;
};

struct PtlEmitterDesc {
    float pos[3] = {};
    int16_t rot[5] = {}; // rotZ, rotY, emitRotZ, emitRotY, emitRotX
    float timeOffset = 0.0f;
    std::string type;
    int32_t switchMode = 0, switchId = -1;
    float switchVar = 0.0f;
    int16_t reflect[2] = {};
    float planeOffset = 0.0f, bounceFactor = 0.9f;
    int16_t groupId = 0;
    uint16_t basePriority = 30000;
    int8_t dynamicPriority = 0, detailMask = 7;
};

// A version-37 file; with level the emitter section follows the types.
std::vector<uint8_t> WritePtlFile(const std::vector<PtlTypeDesc> &types, bool level,
                                  const std::vector<PtlEmitterDesc> &emitters = {});

// The sample disc's General list: sparks, chunks, a dust puff and the rain.
std::vector<PtlTypeDesc> SampleGeneralTypes();
// The particles' texture ("misc\\particle.pnt"): a 16 x 16 white disc whose
// alpha falls off towards its rim.
std::vector<uint8_t> SampleParticleTexture();

} // namespace zotools
