// Blend-shape weights: one node of a weight animation per object slot, its
// channels evaluated into a VU1 upload of the frame's packet memory (the
// count, then the values), which the skinned draw calls. The slot array and
// the uploads live until the frame is drawn; a slot left null gets the
// renderer's default upload of no weights.
#include <algorithm>
#include <cstring>

#include "zoanim.h"
#include "zoerror.h"
#include "zorndr.h"

namespace {

constexpr int kValuesWord = 6; // the values start at byte 24 of the upload

// The node of one animation at one time, new format or old.
struct New {
    const ZoAnimData2 *a = nullptr;
    ZoAnimTime t{};
    New(const void *anim, float time) {
        if (anim && ZoAnimIsV3(anim)) {
            // Sampled data carries no weight channels in this layout.
            ZO_WARNING("V3 animation data gives no blend-shape weights");
            anim = nullptr;
        }
        a = static_cast<const ZoAnimData2 *>(anim);
        if (a)
            ZoAnimData2CalcTime(a, &t, time);
    }
    bool Present() const { return a; }
    int Count(int node) const {
        return a && node < a->nodeCount ? std::max<int>(a->channels, 0) : 0;
    }
    float Get(int node, int k) const {
        const int at = node * a->channels + k;
        return ZoAnimChannel2(a->channelTable + at, a->keyTypes[at], &t);
    }
};

struct Old {
    const ZoAnimBlock *block = nullptr;
    ZoAnimTime t{};
    Old(const ZoAnimData *anim, float time) {
        if (!anim)
            return;
        ZoAnimDataCalcTime(anim, &t, time);
        if (t.block >= 0 && t.block < anim->blockCount)
            block = anim->blocks[t.block];
    }
    bool Present() const { return block; }
    const ZoAnimNode *Node(int node) const {
        return block && node < block->nodeCount ? block->nodes[node] : nullptr;
    }
    int Count(int node) const {
        const ZoAnimNode *n = Node(node);
        return n ? n->channels : 0;
    }
    float Get(int node, int k) const { return ZoAnimChannel(Node(node), k, &t); }
};

// One upload per slot: a's channels, or a and b blended by w (a channel
// one of them lacks counts as 0 there).
template <typename S>
void **Weights(int slots, const int16_t *remap, const S &a, const S &b, bool blend, float w) {
    if (slots <= 0 || (!a.Present() && !b.Present()))
        return nullptr;
    if (!remap)
        slots = 1;
    void **out = static_cast<void **>(ZoRndrPacketAllocWords(slots));
    if (!out)
        return nullptr;
    std::memset(out, 0, 4 * size_t(slots));
    for (int s = 0; s < slots; s++) {
        const int node = remap ? remap[s] : 0;
        if (node < 0)
            continue;
        const int ca = a.Count(node), cb = blend ? b.Count(node) : 0;
        const int n = std::max(ca, cb);
        uint32_t *upload = static_cast<uint32_t *>(ZoRndrAllocVU1Unpack(n));
        if (!upload)
            continue;
        float *v = reinterpret_cast<float *>(upload + kValuesWord);
        for (int k = 0; k < n; k++) {
            const float x = k < ca ? a.Get(node, k) : 0.0f;
            v[k] = blend ? x * (1.0f - w) + (k < cb ? b.Get(node, k) : 0.0f) * w : x;
        }
        out[s] = upload;
    }
    return out;
}

} // namespace

void **ZoAnimEvalChannelWeights(int slots, const int16_t *remap, const void *anim, float time) {
    return Weights(slots, remap, New(anim, time), New(nullptr, 0.0f), false, 0.0f);
}

void **ZoAnimBlendChannelWeights(int slots, const int16_t *remap, const void *a, const void *b,
                                 float timeA, float timeB, float weight) {
    return Weights(slots, remap, New(a, timeA), New(b, timeB), true, weight);
}

void **ZoAnimEvalChannelWeightsOld(int slots, const int16_t *remap, const ZoAnimData *anim,
                                   float time) {
    return Weights(slots, remap, Old(anim, time), Old(nullptr, 0.0f), false, 0.0f);
}

void **ZoAnimBlendChannelWeightsOld(int slots, const int16_t *remap, const ZoAnimData *a,
                                    const ZoAnimData *b, float timeA, float timeB, float weight) {
    return Weights(slots, remap, Old(a, timeA), Old(b, timeB), true, weight);
}
