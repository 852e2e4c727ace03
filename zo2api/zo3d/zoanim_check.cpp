// Whether prepared animation data can be evaluated inside its image: every
// table an evaluation reads, and every key a time record can reach, lies in
// [lo, hi). The reachable keys of a new-format curve are counted from its
// presence masks and first-key table over the frames the time clamp lets
// through, so a curve whose last key sits at the last frame needs no key
// beyond it.
#include <cmath>

#include "ps2packet.h"
#include "zoanim.h"
#include "zoanim_local.h"
#include "zoanimv3.h"
#include "zoerror.h"

namespace {

bool Count(float frames) {
    return std::isfinite(frames) && frames >= 1.0f && frames <= 1.0e6f;
}

// The last whole frame a time record can hold.
int LastFrame(float frames) {
    return frames == 1.0f ? 1 : int(std::floor(frames - 0.01f));
}

// The highest key index a time record reaches in the curve: per block, its
// first key plus the keys at frames up to the last reachable one.
int ReachedKeys(const ZoAnimCurve2 *c, int blockCount, int lastFrame) {
    int most = 0;
    for (int b = 0; b < blockCount; b++) {
        if (b > 0 && 32 * b + 1 > lastFrame)
            break;
        const int bits = std::min(32, lastFrame - 32 * b);
        const uint32_t reach = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
        most = std::max(most, int(c->firstKey[b]) + __builtin_popcount(c->masks[b] & reach));
    }
    return most;
}

bool Curve2(const ZoAnimCurve2 *c, int type, int blockCount, int lastFrame, const void *lo,
            const void *hi) {
    if (type > ZOANIMKEYTYPE_PACKED_OFFSET)
        return true; // evaluates to 0 without reading
    if ((ZoAddr(c) & 3) || !ZoAnimInside(c, sizeof(*c), lo, hi))
        return false;
    if (!ZoAnimInside(c->masks, 4ull * uint32_t(blockCount), lo, hi) || (ZoAddr(c->masks) & 3))
        return false;
    if (type == ZOANIMKEYTYPE_BOOLEAN)
        return true;
    if (!ZoAnimInside(c->firstKey, 2ull * uint32_t(blockCount), lo, hi) ||
        (ZoAddr(c->firstKey) & 1))
        return false;
    // Interpolating types read the key after the reached one.
    const int last = ReachedKeys(c, blockCount, lastFrame);
    static const struct {
        int offset, size;
    } layout[] = {{0, 0}, {0, 16}, {8, 4}, {0, 8}, {0, 0}, {18, 6}, {16, 4}};
    const int keys = type == ZOANIMKEYTYPE_STEP ? std::max(last, 1) : last + 1;
    return ZoAnimInside(c->keys, uint64_t(layout[type].offset) + uint64_t(keys) * layout[type].size,
                        lo, hi);
}

bool New(const ZoAnimData2 *a, const void *lo, const void *hi) {
    if ((ZoAddr(a) & 3) || !ZoAnimInside(a, sizeof(*a), lo, hi))
        return false;
    if (!Count(a->frames) || a->blockCount < 1 || a->nodeCount < 0 || a->channels < 0) {
        ZO_WARNING("Animation counts out of range: %d nodes, %d channels, %d blocks", a->nodeCount,
                   a->channels, a->blockCount);
        return false;
    }
    const uint32_t n = uint32_t(a->nodeCount) * uint32_t(a->channels);
    if (a->nodeCount && !ZoAnimInside(a->nodeFlags, uint32_t(a->nodeCount), lo, hi))
        return false;
    if (!n)
        return true;
    if ((ZoAddr(a->channelTable) & 3) || !ZoAnimInside(a->channelTable, 4ull * n, lo, hi) ||
        !ZoAnimInside(a->keyTypes, n, lo, hi))
        return false;
    const int lastFrame = LastFrame(a->frames);
    for (uint32_t i = 0; i < n; i++)
        if (const uint8_t type = a->keyTypes[i];
            type && !Curve2(ZoPtr<ZoAnimCurve2>(a->channelTable[i]), type, a->blockCount, lastFrame,
                            lo, hi)) {
            ZO_WARNING("Animation curve %u (key type %d) outside its image", i, type);
            return false;
        }
    return true;
}

template <typename T> bool Table(const T *p, uint64_t count, const void *lo, const void *hi) {
    return p && (ZoAddr(p) & 3) == 0 && ZoAnimInside(p, count * sizeof(T), lo, hi);
}

bool Old(const ZoAnimData *a, const void *lo, const void *hi) {
    if (!Table(a, 1, lo, hi) || !Count(a->frames) || a->blockCount < 1 ||
        !Table(a->blocks, uint32_t(a->blockCount), lo, hi))
        return false;
    if (a->name) {
        const char *p = a->name;
        while (ZoAnimInside(p, 1, lo, hi) && *p)
            p++;
        if (!ZoAnimInside(p, 1, lo, hi))
            return false;
    }
    for (int b = 0; b < a->blockCount; b++) {
        const ZoAnimBlock *k = a->blocks[b];
        if (!Table(k, 1, lo, hi) || k->nodeCount < 1 ||
            !Table(k->nodes, uint32_t(k->nodeCount), lo, hi))
            return false;
        for (int n = 0; n < k->nodeCount; n++) {
            const ZoAnimNode *node = k->nodes[n];
            if (!node)
                continue;
            if (!Table(node, 1, lo, hi) || !Table(node->constants, node->channels, lo, hi) ||
                !Table(node->curves, node->channels, lo, hi))
                return false;
            for (int c = 0; c < node->channels; c++) {
                const ZoAnimCurve *curve = node->curves[c];
                if (curve && (!Table(curve, 1, lo, hi) || curve->keyCount < 1 ||
                              !Table(curve->keys, uint32_t(curve->keyCount), lo, hi)))
                    return false;
            }
        }
    }
    return true;
}

} // namespace

bool ZoAnimDataCheck(const void *anim, const void *lo, const void *hi) {
    if (!ZoAnimInside(anim, 4, lo, hi))
        return false;
    const uint32_t word0 = ZoAnimWord(anim);
    if (word0 == ZOANIM_ANI4 || word0 == ZOANIM_ANI5)
        return ZoAnimV3Check(static_cast<const ZoAnimV3 *>(anim), lo, hi);
    // The old record's first word is its frame count, as is the new one's;
    // a block table address at offset 12 tells the old record apart only
    // to the caller, who knows which it loaded.
    return New(static_cast<const ZoAnimData2 *>(anim), lo, hi);
}

bool ZoAnimDataCheckOld(const ZoAnimData *anim, const void *lo, const void *hi) {
    return Old(anim, lo, hi);
}
