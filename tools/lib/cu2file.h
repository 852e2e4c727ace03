#pragma once
// Writer of cut-scene images (".cu2"): the header, the tables of cameras,
// locators, rigid objects, characters and triggers, the name pool, the
// bounds and the animations (V3 data) with their step tracks, laid out as
// if loaded at chosen bases. Versions 0, 1, 2 and 10 are written as the
// loader reads them; 3 to 9 only as a header (the loader refuses them).
// A text description can be read into the same record.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zotools {

using Cu2Bytes = std::vector<uint8_t>;
using Cu2Mtx = std::array<float, 16>;
Cu2Mtx Cu2Identity();
Cu2Mtx Cu2Translation(float x, float y, float z);

// A step track: {frame, value} keys in ascending frames.
struct Cu2Track {
    bool present = false;
    std::vector<std::pair<float, uint8_t>> keys;
};
Cu2Track Cu2Steps(std::vector<std::pair<float, uint8_t>> keys);

// V3 animation of `nodes` nodes of `channels` channels: per node and
// channel the samples of frames 1, 2, ... (one sample: a constant; none: 0).
struct Cu2Anim {
    int nodes = 1, channels = 9, frames = 2;
    std::vector<std::vector<std::vector<float>>> samples; // [node][channel]
    std::vector<uint8_t>
        flags; // per node: rotation 1, translation 2, scale 8 (varying groups are added)
};
// A node's channel; the record grows to hold it.
void Cu2Set(Cu2Anim &a, int node, int channel, std::vector<float> samples);

struct Cu2Camera {
    Cu2Mtx rest = Cu2Identity();
    uint8_t flags = 0, node = 0, mask = 0;
};
struct Cu2Kind {
    std::string name;
    uint8_t bits = 0;
    uint16_t index = 65535;
};
struct Cu2Locator {
    Cu2Mtx rest = Cu2Identity();
    std::array<float, 3> offset{};
    float rate = 0;
    int anim = -1; // index into the scene's animations
    uint8_t flags = 0, kind = 0, charNumber = 0, headJoint = 0, eyelid = 0, eye = 0, fourth = 0;
};
struct Cu2Rigid {
    Cu2Mtx rest = Cu2Identity();
    std::string name;
    int anim = -1;
    Cu2Track visibility;
    uint32_t firstLocator = 255;
    uint8_t flags = 0, locatorCount = 0;
};
struct Cu2Char {
    Cu2Mtx rest = Cu2Identity();
    std::string name;
    std::array<int, 3> anim{-1, -1, -1};
    float channel9 = 0;
    uint8_t flags = 0, animIndex = 0, attached = 0, locatorIndex = 255, channel8 = 0;
    int8_t channel10 = 0;
    uint8_t number = 0; // its entry of the character number table
};
struct Cu2Trigger {
    std::string name;
    Cu2Track enable;
};

struct Cu2Scene {
    int32_t version = 10;
    float frames = 2;
    uint32_t flags = 0; // streamed 1, carried 2, inside-box 4, preloadable 8
    uint32_t chunkSize = 0;
    uint8_t lastChunk = 0;
    uint32_t structBase = 0x00100000, animBase = 0x00800000;
    bool cameraTable = false;
    int8_t startCamera = -1;
    std::array<int8_t, 11> lookMap{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::vector<Cu2Camera> cameras;
    int cameraAnim = -1, valueAnim = -1;
    Cu2Track cuts, targets;
    bool locatorTable = false;
    std::vector<Cu2Locator> locators;
    std::vector<Cu2Kind> kinds;
    bool rigidTable = false;
    std::vector<Cu2Rigid> rigids;
    bool charTable = false;
    std::vector<Cu2Char> chars;
    bool triggerTable = false;
    std::vector<Cu2Trigger> triggers;
    bool hasBounds = false;
    std::array<float, 6> bounds{};
    std::vector<Cu2Anim> anims;
    // Animations given as V3 data; their indices follow those of anims.
    std::vector<std::vector<uint8_t>> rawAnims;
    // Streamed images: bytes of room after the animations; word 76 points
    // at the animations (where the stream buffers are carved).
    uint32_t streamRoom = 0;
};

Cu2Bytes WriteCu2(const Cu2Scene &s);
// The sample walk cycle of a jointed object, played `cycles` times over.
std::vector<uint8_t> Cu2WalkAnim(int joints, int cycles);
// The main file's chunk file name ("intro.cu2", 3 -> "intro3.cu2").
std::string Cu2ChunkName(const std::string &main, int chunk);

// The text description: one keyword a line ('#' starts a comment).
//   version V | frames F | flags N | chunk SIZE LAST | bounds x y z X Y Z
//   anim NODES CHANNELS FRAMES            (starts animation k, counted from 0)
//   channel NODE CHANNEL v1 v2 ...        (of the last animation)
//   camera ANIMATED NODE MASK [x y z]     | camerastart C | cameraanim K
//   cut FRAME CAMERA                      | target FRAME VALUE | valueanim K
//   kind NAME BITS                        | locator KIND FLAGS RATE ANIM [x y z]
//   rigid NAME FLAGS ANIM [FIRST COUNT]   | visible FRAME ON (of the last rigid)
//   rigidat x y z                         (the last rigid's rest place)
//   char NAME FLAGS ANIM [x y z]          | trigger NAME | enable FRAME ON
//   charanims A1 A2                       (the last character's second and third)
//   walk JOINTS CYCLES                    (the sample walk for a jointed object,
//                                          repeated; an animation like anim's)
// False with a message for a line it cannot read.
bool ReadCu2Text(const std::string &text, Cu2Scene *out, std::string *error);

} // namespace zotools
