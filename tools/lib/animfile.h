#pragma once
// Writers of the animation formats: the old format's stream and its
// relocatable buffer image (format word 1), the new format's image (format
// word 2, or tagged "ANI3"), V3 data ("ANI4", addresses as offsets) and its
// "ANI5" wrapper (a relocatable data image). Images are written as if
// loaded at base; the loaders move them to where they land.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zotools {

using AnimBytes = std::vector<uint8_t>;

struct AnimKey {
    float frame = 1, recip = 0, tangent = 0, value = 0;
};

// ---- Old format ----

struct OldAnimCurve {
    uint32_t mask = 0;
    uint32_t flags = 0; // 1 step, 2 nearest
    std::vector<AnimKey> keys;
};
struct OldAnimNode {
    uint32_t flags = 0;
    std::vector<float> constants; // one per channel
    std::vector<int> curves;      // per channel: index into the block's curves, -1 none
};
struct OldAnimBlock {
    std::vector<bool> present;        // per node
    std::vector<OldAnimNode> nodes;   // per node (ignored where absent)
    std::vector<OldAnimCurve> curves; // in node and channel order of their use
};
struct OldAnim {
    std::string name; // empty: none
    float frames = 1;
    std::vector<OldAnimBlock> blocks;
};

AnimBytes WriteOldAnimStream(const OldAnim &a);
AnimBytes WriteOldAnimImage(const OldAnim &a, uint32_t base = 0x00100000);

// ---- New format ----

struct NewAnimChannel {
    uint8_t type = 0;               // key type; 0: the constant
    float constant = 0;             // type 0
    std::vector<uint32_t> masks;    // one per block
    std::vector<uint16_t> firstKey; // one per block
    AnimBytes keys;                 // key data as laid out by the type
};
struct NewAnim {
    float frames = 1;
    int16_t nodes = 0, channels = 9, blocks = 1;
    std::vector<NewAnimChannel> entries; // nodes x channels, node-major
    std::vector<int8_t> flags;           // per node
};

// Tagged "ANI3" when ani3, else format word 2.
AnimBytes WriteNewAnimImage(const NewAnim &a, bool ani3 = false, uint32_t base = 0x00100000);
// Key data helpers.
AnimBytes HermiteKeys(const std::vector<AnimKey> &keys); // frame, recip, value, tangent
AnimBytes PackedKeys(float tangentScale, float valueScale,
                     const std::vector<std::array<int, 3>> &keys); // value, tangent, frame
AnimBytes PackedLongKeys(float tangentScale, float valueScale, float valueOffset,
                         const std::vector<std::array<int, 3>> &keys);
AnimBytes PackedOffsetKeys(float tangentScale, float valueScale, float valueOffset,
                           float frameScale, const std::vector<std::array<int, 3>> &keys);
AnimBytes StepKeys(const std::vector<float> &values);

// ---- V3 ----

struct V3Channel {
    uint16_t code = 16; // 16 and up: constant index code - 16
    uint8_t hold = 0;   // flag byte bit 0
    float scale = 1, offset = 0;
    // Packed rows: {base, q0, q1, q2, q3} (code 8: the four constant indices
    // in q0..q3). Rows past the last given repeat its base with no fraction.
    std::vector<std::array<uint32_t, 5>> rows;
};
struct V3Anim {
    uint32_t tag = 0x414E4934; // ANI4
    uint16_t samples = 1, frames = 1, firstFrame = 0;
    uint16_t nodes = 0, channels = 9;
    uint8_t endOffset = 0, constBias = 0;
    float constOffset = 0, constScale = 1;
    std::vector<uint16_t> constants;
    std::vector<V3Channel> entries; // nodes x channels
    std::vector<uint8_t> presence;  // per node
};

// Rows the loader asks of S samples, which the writer always gives.
uint32_t V3Rows(uint16_t samples);
AnimBytes WriteV3Anim(const V3Anim &a);    // ANI4: addresses as offsets from the start
AnimBytes WriteAni5Image(const V3Anim &a); // tag ANI5, wrapped in a relocatable image
// Code-6 rows for a channel's sample values: scale and offset chosen so the
// values span the 8-bit bases.
V3Channel V3Code6(const std::vector<float> &samples);

// Small samples of each format: two blocks of two nodes with step, nearest
// and interpolated curves; one node with a curve of every key type; one
// node of code 6, 7 and 8 channels and constants.
OldAnim OldAnimSample();
NewAnim NewAnimSample();
V3Anim V3AnimSample();

// A walk cycle for a jointed object of `joints` joints (hips, then legs and
// arms swinging in opposite phase), as V3 data of 33 samples over 32 frames.
V3Anim SampleWalkV3(int joints);
// The same walk in the old format: one block, a key on each of its 32 frames.
OldAnim SampleWalkOld(int joints);

} // namespace zotools
