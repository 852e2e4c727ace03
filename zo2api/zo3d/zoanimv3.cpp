// V3 decoding. A time becomes a sample s (row s / 4, sample s mod 4 in the
// row) and a fraction; a packed channel's slice lies at the same offset in
// every row, so the decoders walk the nodes once, carrying the slice offset
// and the pair index. The end jump's sample is clamped like any other, and a
// one-frame animation reads sample 0: neither reaches a row the loader did
// not find inside the image.
#include "zoanimv3.h"

#include <algorithm>
#include <cmath>

#include "ps2packet.h"
#include "zo3d_state.h"
#include "zoanim_local.h"
#include "zoanimbuf.h"
#include "zoanimv3_local.h"
#include "zoerror.h"
#include "zohgobjeval.h"
#include "zomath.h"
#include "zovu0.h"

// Packed V3 rows are decoded here into joints of the animation buffer, single-node channels or a
// node matrix, and ZoAnimV3Check judges a loaded block first. Position turns a time into a row,
// sample and fraction, and Walk keeps the place among the packed channels, so each packed channel
// must be stepped over in order even if its value is not wanted. The decoders do not test their
// tables' bounds and rely on what the check accepted. Single-node evaluation borrows the default
// buffer's joints as scratch and so overwrites decoded values there.
constinit ZoAnimV3State ZoAnimV3Local{};
uint8_t &ZoAnimEndJumpFlag = ZoAnimV3Local.endJump;

// ZoAnimEndJumpFlag is a reference into this state, so it is renewed along with it.
void ZoAnimV3ModuleReset() {
    Zo3dStateRenew(ZoAnimV3Local);
}

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kFromAngle = 9.58738e-5f;

struct Pos {
    int g, k; // row and sample in the row
    float phi;
};

// Codes from 16 up name an entry of the constant table and take no room in a row.
bool Packed(uint16_t code) {
    return code < 16;
}
// Codes 6 and 7 are rescaled by a scale and offset pair; code 8 has none, so it must not advance
// the pair index.
bool OwnsPair(uint16_t code) {
    return code == 6 || code == 7;
}

// Spreads the frames evenly over the samples: with 9 samples, 17 frames and a first frame of 0,
// tau 3 gives p = 3 * 8 / 16 = 1.5, that is row 0, sample 1, fraction 0.5.
Pos Position(const ZoAnimV3 *d, float tau, bool endJump) {
    const int S = d->sampleCount;
    float p = 0.0f;
    if (S > 1) {
        // Stops just short of the last sample so that interpolation has a next one: 9 samples give
        // 7.9999, which is row 1, sample 3, fraction about 0.9999.
        const float top = float(S) - 1.0001f;
        // The end jump picks a whole sample counted from the end, whatever the time: 9 samples and
        // an endOffset of 2 give sample 7.
        if (endJump && ZoAnimEndJumpFlag && d->endOffset)
            p = float(S + d->endOffset - 4);
        else if (d->frameCount > 1)
            p = (tau - float(d->firstFrame)) * float(S - 1) / float(d->frameCount - 1);
        if (!(p >= 0.0f)) // negative, or no number
            p = 0.0f;
        if (p >= float(S - 1))
            p = top;
    }
    const int s = int(p);
    return {s >> 2, s & 3, p - float(s)};
}

// Sample values of the two packed forms: v(4g + k) from row g's slice and
// the next row's base.
float Sample6(const uint8_t *slice, int stride, int k) {
    // The low byte is the row's base and four 6-bit fields follow it, each a fraction of the way
    // to the next row's base. With bases 10 and 73, a field of 21 gives 10 + 63 * 21 / 63 = 31.
    const uint32_t w = ZoAnimWord(slice), next = slice[stride];
    const float b = float(w & 0xFF);
    return b + (float(next) - b) * float((w >> (8 + 6 * k)) & 63) * (1.0f / 63.0f);
}
uint16_t U16(const uint8_t *p, int i) {
    uint16_t v;
    // Copied bytewise because nothing holds the packed rows to an even address.
    std::memcpy(&v, p + 2 * i, 2);
    return v;
}
float Sample7(const uint8_t *slice, int stride, int k) {
    // Three words each carry a 12-bit fraction, and their top four bits together form the fourth.
    // Words 0x1ABC, 0x2DEF and 0x3123 give 0xABC for sample 0 and 0x321 for sample 3.
    const uint16_t w1 = U16(slice, 1), w2 = U16(slice, 2), w3 = U16(slice, 3);
    const uint32_t q = k == 0   ? w1 & 0xFFFu
                       : k == 1 ? w2 & 0xFFFu
                       : k == 2
                           ? w3 & 0xFFFu
                           : uint32_t(w1 >> 12) | uint32_t(w2 >> 12) << 4 | uint32_t(w3 >> 12) << 8;
    const float b = U16(slice, 0), next = U16(slice + stride, 0);
    return b + (next - b) * float(q) * (1.0f / 4095.0f);
}
template <float (*S)(const uint8_t *, int, int)>
float Interpolate(const uint8_t *slice, int stride, int k, const float *pair, float phi) {
    const float a = S(slice, stride, k);
    // After sample 3 comes sample 0 of the next row, which needs the base of the row after that.
    // Up to three rows are read, even at fraction 0.
    const float b = k == 3 ? S(slice + stride, stride, 0) : S(slice, stride, k + 1);
    return (a + (b - a) * phi) * pair[0] + pair[1];
}

// The walk through the channel codes: the slice offset in a row and the
// pair index of the next packed channel.
struct Walk {
    uint32_t slice = 0, pair = 0;
    void Step(uint16_t code) {
        if (!Packed(code))
            return;
        slice += ZOANIMV3_ROW_WIDTH[code];
        pair += OwnsPair(code);
    }
};

// Slice offsets are not stored anywhere, so reaching a node means walking the codes of all nodes
// before it.
Walk SkipNodes(const ZoAnimV3 *d, int nodes) {
    Walk w;
    const uint16_t *code = d->codes;
    for (int i = 0, n = nodes * d->channels; i < n; i++)
        w.Step(code[i]);
    return w;
}

// A channel's value: its packed slice at the position, or its constant
// (index + bias); the walk moves past it.
[[gnu::always_inline]] inline float Decode(const ZoAnimV3 *d, uint16_t code, const Pos &pos,
                                           float phi, int bias, Walk &w) {
    float v;
    if (!Packed(code)) {
        // Code 20 with a bias of 2 reads entry 6, then scales and shifts it.
        v = float(d->constants[code - 16 + bias]) * d->constScale + d->constOffset;
    } else {
        // phi comes apart from pos so that a caller can hold a channel on its sample without
        // changing the position.
        const uint8_t *slice = d->stream + uint32_t(pos.g) * d->rowStride + w.slice;
        if (code == 6)
            v = Interpolate<Sample6>(slice, d->rowStride, pos.k, d->pairs + 2 * w.pair, phi);
        else if (code == 7)
            v = ZoAnimV3Decode16(slice, pos.k, d->rowStride, d->pairs + 2 * w.pair, phi);
        else // 8: a signed constant-table entry, no interpolation
            v = float(int16_t(d->constants[slice[pos.k]]));
    }
    // Stepped last, since the slice and pair above are those of this channel.
    w.Step(code);
    return v;
}

// Indexed by channel / 3: channels 0 to 2 are translation, 3 to 5 rotation, 6 to 8 scale.
constexpr uint8_t kGroupBit[3] = {ZOANIM_TRANS, ZOANIM_ROT, ZOANIM_SCALE};

int Last(const ZoAnimV3 *d, const ZoAnimBuffer *b, int count, int first) {
    return std::min({first + count, int(d->nodeCount), b->capacity});
}

} // namespace

// row points at the channel's own slice, not at the row start; k is 0 to 3.
float ZoAnimV3Decode16(const uint8_t *row, int k, int stride, const float *pair, float frac) {
    return Interpolate<Sample7>(row, stride, k, pair, frac);
}

// Joints past the animation's last node keep their old values and flags. An animation with fewer
// than a joint's channels decodes nothing.
void ZoAnimV3DecodeSet(const ZoAnimV3 *d, ZoAnimBuffer *buf, int count, int first, float time) {
    const int M = d->channels;
    if (M < ZOANIM_JOINT_CHANNELS || first < 0)
        return;
    const Pos pos = Position(d, time, false);
    Walk w = SkipNodes(d, first);
    const uint16_t *codes = d->codes + first * M;
    for (int n = first, end = Last(d, buf, count, first); n < end; n++, codes += M) {
        const uint8_t present = d->presence[n];
        buf->flags[n] = present;
        // Used as one run of nine floats through translate, rotate and scale, so those members
        // must stay adjacent and in that order.
        float *v = buf->joints[n].translate;
        for (int c = 0; c < M; c++) {
            // An absent group gets rest values and does not step the walk. That holds because the
            // check refuses packed channels in absent groups; one there would shift every later
            // slice.
            if (c < ZOANIM_JOINT_CHANNELS && !(present & kGroupBit[c / 3]))
                v[c] = c >= 6 ? 1.0f : 0.0f;
            else if (c < ZOANIM_JOINT_CHANNELS)
                v[c] = Decode(d, codes[c], pos, pos.phi, 0, w);
            else
                w.Step(codes[c]);
        }
    }
}

void ZoAnimV3DecodeBlend(const ZoAnimV3 *d, ZoAnimBuffer *buf, int count, int first, float *root,
                         float time, float weight) {
    const int M = d->channels;
    if (M < ZOANIM_JOINT_CHANNELS || first < 0)
        return;
    const Pos pos = Position(d, time, false);
    Walk w = SkipNodes(d, first);
    const uint16_t *codes = d->codes + first * M;
    const int end = Last(d, buf, count, first);
    // Cleared first, so root is zero if node 0 has no translation. When decoding starts at a later
    // node, root is not touched.
    if (root && first == 0)
        root[0] = root[1] = root[2] = 0.0f;
    for (int n = first; n < end; n++, codes += M) {
        const uint8_t present = d->presence[n];
        // Flags add up, so the builder applies a group that either animation has.
        buf->flags[n] |= present;
        float *v = buf->joints[n].translate;
        for (int c = 0; c < M; c++) {
            if (c >= ZOANIM_JOINT_CHANNELS) {
                w.Step(codes[c]);
                continue;
            }
            if (!(present & kGroupBit[c / 3])) {
                // Fades towards rest: a scale of 3 at weight 0.25 becomes 2.25 + 0.25 = 2.5.
                v[c] = v[c] * (1.0f - weight) + (c >= 6 ? weight : 0.0f);
                continue;
            }
            const float x = Decode(d, codes[c], pos, pos.phi, 0, w);
            float diff = x - v[c];
            // Wraps a rotation difference to the short way round: 4.0 becomes about -2.283.
            if (c >= 3 && c < 6 && (diff > kPi || diff < -kPi))
                diff = float(int16_t(ZoAnimToAngle(diff))) * kFromAngle;
            v[c] += diff * weight;
            // root takes this animation's own value, before blending, with z negated.
            if (root && n == 0 && c < 3)
                root[c] = c == 2 ? -x : x;
        }
    }
}

// list names the wanted channels in rising order and needs an end mark that matches no channel,
// such as a negative value, as it is still compared after the last match. Values go to out at
// their channel number; unlisted entries stay as they are. A null list takes all channels.
void ZoAnimV3EvalNodeChannels(const ZoAnimV3 *d, float *out, int node, const int8_t *list,
                              float time) {
    if (node < 0 || node >= d->nodeCount)
        return;
    const int M = d->channels;
    const Pos pos = Position(d, time, true);
    Walk w = SkipNodes(d, node);
    const uint16_t *codes = d->codes + node * M;
    // One byte per channel follows the code table; its low bit holds the channel on its sample
    // instead of interpolating.
    const uint8_t *hold = reinterpret_cast<const uint8_t *>(d->codes + d->nodeCount * M) + node * M;
    for (int c = 0; c < M; c++) {
        if (list && *list != c) {
            w.Step(codes[c]);
            continue;
        }
        if (list)
            list++;
        out[c] = Decode(d, codes[c], pos, (hold[c] & 1) ? 0.0f : pos.phi, d->constBias, w);
    }
}

// The result points into the default buffer's joints, so it lasts until the next decode there, and
// values decoded earlier are overwritten. The capacity test counts all joints as one flat array.
float *ZoAnimV3EvalNode(const ZoAnimV3 *d, int node, const int8_t *list, float time) {
    ZoAnimBuffer *b = ZoAnimDefaultBuffer;
    if (!b || d->channels > ZOANIM_JOINT_CHANNELS * b->capacity) {
        ZO_WARNING("V3 node of %d channels does not fit the animation buffer", d->channels);
        return nullptr;
    }
    float *values = b->joints[0].translate;
    ZoAnimV3EvalNodeChannels(d, values, node, list, time - 1.0f);
    return values;
}

void ZoAnimV3NodeMatrix(const ZoAnimV3 *d, int node, VuMtx *out, float time) {
    // Rest values, used if the animation has too few channels or there is no buffer to evaluate
    // into.
    float v[ZOANIM_JOINT_CHANNELS] = {0, 0, 0, 0, 0, 0, 1, 1, 1};
    const float *got =
        d->channels >= ZOANIM_JOINT_CHANNELS ? ZoAnimV3EvalNode(d, node, nullptr, time) : nullptr;
    if (got)
        std::copy(got, got + ZOANIM_JOINT_CHANNELS, v);
    const uint8_t present = node >= 0 && node < d->nodeCount ? d->presence[node] : 0;
    if (present & ZOANIM_ROT) {
        const int angles[3] = {ZoAnimToAngle(v[3]), ZoAnimToAngle(v[4]), ZoAnimToAngle(v[5])};
        ZoMtxFromAnglesXYZVU0(out, angles);
    } else {
        ZoMtxIdentity(out);
    }
    if (present & ZOANIM_SCALE) {
        const ZoVec s = {v[6], v[7], v[8]};
        ZoMtxPreScaleVU0(out, &s);
    }
    const ZoVec t = {v[0], v[1], v[2]};
    ZoMtxTranslate(out, &t);
    ZoAnimHandedness(out);
}

void ZoAnimNodeMatrix(const void *anim, int node, VuMtx *out, float time) {
    if (ZoAnimIsV3(anim)) {
        ZoAnimV3NodeMatrix(static_cast<const ZoAnimV3 *>(anim), node, out, time);
        return;
    }
    const ZoAnimData *a = static_cast<const ZoAnimData *>(anim);
    ZoAnimTime t;
    ZoAnimDataCalcTime(a, &t, time);
    const ZoAnimBlock *block = a->blocks[t.block];
    // In the old format a block may lack the node; identity is the answer then.
    if (node < 0 || node >= block->nodeCount || !block->nodes[node]) {
        ZoMtxIdentity(out);
        return;
    }
    ZoAnimNodeEval(block->nodes[node], &t, out);
}

// The tests run in order of need: the header before its fields, the presence bytes before the
// codes that consult them, and the rows before code 8 entries are read from them.
bool ZoAnimV3Check(const ZoAnimV3 *d, const void *lo, const void *hi) {
    auto refuse = [](const char *why) {
        ZO_WARNING("V3 animation refused: %s", why);
        return false;
    };
    if ((ZoAddr(d) & 3) || !ZoAnimInside(d, sizeof(*d), lo, hi))
        return refuse("header outside the image");
    const uint32_t N = d->nodeCount, M = d->channels, n = N * M;
    if ((N || d->presence) &&
        (!ZoAnimInside(d->presence, N, lo, hi) || ZoAddr(d->presence) < ZoAddr(d) + sizeof(*d)))
        return refuse("presence bytes outside the image");
    if (!N)
        return true;
    // The data ends with its presence bytes: every table lies before them,
    // so that a move of the block carries them all.
    lo = d;
    hi = d->presence + N;
    // Three bytes per channel: a two-byte code and its hold byte, so 2 nodes of 9 channels need
    // 54.
    if ((ZoAddr(d->codes) & 1) || !ZoAnimInside(d->codes, 3ull * n, lo, hi))
        return refuse("channel codes outside the image");
    uint32_t width = 0, pairs = 0;
    int constants = 0; // entries the constant codes reach
    bool code8 = false;
    for (uint32_t i = 0; i < n; i++) {
        const uint16_t code = d->codes[i];
        const uint32_t c = i % M;
        if (!Packed(code)) {
            constants = std::max(constants, code - 16 + d->constBias + 1);
            continue;
        }
        // Refused before the code is used to index the row widths.
        if (code < 6 || code > 8)
            return refuse("unknown channel code");
        if (c < uint32_t(ZOANIM_JOINT_CHANNELS) && !(d->presence[i / M] & kGroupBit[c / 3]))
            return refuse("packed channel in an absent group");
        width += ZOANIMV3_ROW_WIDTH[code];
        pairs += OwnsPair(code);
        code8 |= code == 8;
    }
    if (width > d->rowStride)
        return refuse("packed channels wider than a row");
    if (pairs && ((ZoAddr(d->pairs) & 3) || !ZoAnimInside(d->pairs, 8ull * pairs, lo, hi)))
        return refuse("scale and offset pairs outside the image");
    // The rows a position reaches: the sample's, the next, and one more
    // when the sample is the last of its row.
    const int S = d->sampleCount;
    // The same expression as in Position, so both round alike and agree on the last sample.
    const int top = S > 1 ? int(float(S) - 1.0001f) : 0;
    // A top of 7 is sample 3 of row 1 and needs rows 0 to 3, so 4; a top of 5 needs 3.
    const uint32_t rows = uint32_t(top / 4) + (top % 4 == 3 ? 3 : 2);
    if (width && !ZoAnimInside(d->stream, uint64_t(rows) * d->rowStride, lo, hi))
        return refuse("packed rows outside the image");
    // Code 8 keeps its table indices in the rows themselves, so each reachable row is scanned for
    // the highest one before the constant table's size can be tested.
    if (code8) {
        Walk w;
        for (uint32_t i = 0; i < n; i++) {
            if (d->codes[i] == 8)
                for (uint32_t r = 0; r < rows; r++)
                    for (int k = 0; k < 4; k++)
                        constants =
                            std::max(constants, d->stream[r * d->rowStride + w.slice + k] + 1);
            w.Step(d->codes[i]);
        }
    }
    if (constants &&
        ((ZoAddr(d->constants) & 1) || !ZoAnimInside(d->constants, 2ull * constants, lo, hi)))
        return refuse("constant table outside the image");
    return true;
}
