// Old-format animation built part by part on the tracked heap (by the
// animation editor and the stream reader), and its stream form. The stream
// holds the keys and curves of a block in pools and marks the channels that
// own a curve with ZOANIM_CURVE_MARK; the reader checks every count against
// the bytes left in the file before it allocates, and refuses a stream
// whose marked channels and curves, or curves and keys, do not pair up.
#include <cstring>

#include "zoanim.h"
#include "zoanim_local.h"
#include "zoerror.h"
#include "zofile.h"
#include "zomem.h"
#include "zomemfile.h"

namespace {

// Accepts null, so the destroy functions can run on a block whose pools were not allocated or an
// animation without a name.
void Free(void *p) {
    if (p)
        ZO_FREE(p);
}

// Compares the bits instead of the float value, so the match is exact. An ordinary constant must
// not carry this bit pattern, or the reader would link a curve to its channel.
bool Marked(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return bits == 0x7F7FFFFFu;
}

// The bytes of the file from its position to its end.
int Remaining(ZoFileHandle f) {
    const int at = ZoFilePos(f);
    const int end = ZoFileSeek(f, 0, 2);
    ZoFileSeek(f, at, 0);
    return end - at;
}

// A count of zero succeeds without touching the file. The count is narrowed to int, so callers
// bound it by Remaining first.
bool ReadBytes(ZoFileHandle f, void *dst, int64_t count) {
    return count <= 0 || ZoFileRead(f, dst, int(count)) == int(count);
}

// Visits curves by node, then by channel, skipping null nodes and channels without a curve. The
// writer's pools and the reader's linking both depend on this order.
template <typename F> void EachCurve(const ZoAnimBlock *b, F f) {
    for (int n = 0; n < b->nodeCount; n++)
        if (const ZoAnimNode *node = b->nodes[n])
            for (int c = 0; c < node->channels; c++)
                if (const ZoAnimCurve *curve = node->curves[c])
                    f(curve);
}

// Frees the partly built animation with everything already attached to it, name included. Whatever
// is not yet attached must be freed by the caller first.
ZoAnimData *Fail(ZoAnimData *a, const char *why) {
    ZO_WARNING("Animation stream refused: %s", why);
    if (a)
        ZoAnimDataDestroy(a);
    return nullptr;
}

} // namespace

ZoAnimData *ZoAnimDataCreate(int blockCount) {
    if (blockCount < 0)
        blockCount = 0;
    // The record and its block table share one allocation, the table starting 16 bytes in with 4
    // bytes per entry: 3 blocks take 28 bytes. The table must therefore not be freed by itself.
    ZoAnimData *a = static_cast<ZoAnimData *>(ZO_MALLOC(16 + 4 * blockCount));
    a->blockCount = blockCount;
    a->blocks = reinterpret_cast<ZoAnimBlock **>(reinterpret_cast<uint8_t *>(a) + 16);
    return a;
}

ZoAnimBlock *ZoAnimBlockCreate(int nodeCount) {
    if (nodeCount <= 0)
        ZoAssert(__FILE__, __LINE__, "numnodes>0");
    ZoAnimBlock *b = static_cast<ZoAnimBlock *>(ZO_MALLOC(sizeof(ZoAnimBlock)));
    b->nodeCount = nodeCount > 0 ? nodeCount : 0;
    // If the assert returns for a count of zero or less, the block holds no nodes but still gets a
    // one-entry table.
    b->nodes = static_cast<ZoAnimNode **>(ZO_MALLOC(4 * (nodeCount > 0 ? nodeCount : 1)));
    return b;
}

ZoAnimNode *ZoAnimNodeCreate(int channels) {
    if (channels <= 0)
        return nullptr;
    ZoAnimNode *n = static_cast<ZoAnimNode *>(ZO_MALLOC(sizeof(ZoAnimNode)));
    // The count is kept in one byte, so callers must pass at most 255.
    n->channels = uint8_t(channels);
    n->constants = static_cast<float *>(ZO_MALLOC(4 * channels));
    n->curves = static_cast<ZoAnimCurve **>(ZO_MALLOC(4 * channels));
    return n;
}

ZoAnimCurve *ZoAnimCurveCreate(int keyCount) {
    if (keyCount <= 0)
        ZoAssert(__FILE__, __LINE__, "numkeys > 0");
    ZoAnimCurve *c = static_cast<ZoAnimCurve *>(ZO_MALLOC(sizeof(ZoAnimCurve)));
    c->keyCount = keyCount > 0 ? keyCount : 0;
    c->keys = static_cast<ZoAnimKey *>(ZO_MALLOC(16 * (keyCount > 0 ? keyCount : 1)));
    return c;
}

void ZoAnimCurveDestroy(ZoAnimCurve *curve) {
    Free(curve->keys);
    Free(curve);
}

// freeCurves must be zero when the curves lie in a block's pool, because those are not separate
// allocations and their keys point into the key pool.
void ZoAnimNodeDestroy(ZoAnimNode *node, int freeCurves) {
    if (freeCurves)
        for (int c = 0; c < node->channels; c++)
            if (node->curves[c])
                ZoAnimCurveDestroy(node->curves[c]);
    Free(node->curves);
    Free(node->constants);
    Free(node);
}

void ZoAnimBlockDestroy(ZoAnimBlock *block) {
    for (int n = 0; n < block->nodeCount; n++)
        if (block->nodes[n])
            ZoAnimNodeDestroy(block->nodes[n], !block->curvePool);
    Free(block->keyPool);
    Free(block->curvePool);
    Free(block->nodes);
    Free(block);
}

void ZoAnimDataDestroy(ZoAnimData *anim) {
    for (int b = 0; b < anim->blockCount; b++)
        if (anim->blocks[b])
            ZoAnimBlockDestroy(anim->blocks[b]);
    // The name belongs to the animation and must come from the tracked heap. Freeing the record
    // also releases the block table inside it.
    Free(anim->name);
    Free(anim);
}

// ---- The stream ----

void ZoAnimKeyWrite(ZoFileHandle f, const ZoAnimKey *key) {
    // ZoAnimDataRead loads pooled keys as raw 16-byte records, so this order must match the fields
    // of ZoAnimKey in memory as well as ZoAnimKeyRead.
    ZoFileWriteFloat(f, key->frame);
    ZoFileWriteFloat(f, key->recip);
    ZoFileWriteFloat(f, key->tangent);
    ZoFileWriteFloat(f, key->value);
}

int ZoAnimKeyRead(ZoFileHandle f, ZoAnimKey *key) {
    key->frame = ZoFileReadFloat(f);
    key->recip = ZoFileReadFloat(f);
    key->tangent = ZoFileReadFloat(f);
    key->value = ZoFileReadFloat(f);
    return 1;
}

void ZoAnimCurveWrite(ZoFileHandle f, const ZoAnimCurve *curve) {
    // A leading 0 stands for a missing curve and is then all that is written.
    ZoFileWriteInt(f, curve ? 1 : 0);
    if (!curve)
        return;
    ZoFileWriteInt(f, curve->keyCount);
    ZoFileWriteInt(f, int32_t(curve->mask));
    for (int k = 0; k < curve->keyCount; k++)
        ZoAnimKeyWrite(f, &curve->keys[k]);
    ZoFileWriteInt(f, int32_t(curve->flags));
}

ZoAnimCurve *ZoAnimCurveRead(ZoFileHandle f) {
    if (!ZoFileReadInt(f))
        return nullptr;
    const int32_t keys = ZoFileReadInt(f);
    // Past the count come 16 bytes per key plus 4 each for mask and flags, so 5 keys need 88
    // bytes. The product is taken in 64 bits so a huge count cannot wrap past the test. A refused
    // curve returns null, just as an absent one does.
    if (keys < 1 || int64_t(keys) * 16 + 8 > Remaining(f)) {
        ZO_WARNING("Animation curve refused: %d keys", keys);
        return nullptr;
    }
    ZoAnimCurve *c = ZoAnimCurveCreate(keys);
    c->mask = uint32_t(ZoFileReadInt(f));
    for (int k = 0; k < keys; k++)
        ZoAnimKeyRead(f, &c->keys[k]);
    c->flags = uint32_t(ZoFileReadInt(f));
    return c;
}

void ZoAnimNodeWrite(ZoFileHandle f, const ZoAnimNode *node) {
    ZoFileWriteInt(f, node ? 1 : 0);
    if (!node)
        return;
    ZoFileWriteInt(f, int32_t(node->flags));
    // This form stores no channel count: it has a fixed number of slots, filled up with 0
    // constants and absent curves. Channels past that number are not written.
    for (int c = 0; c < ZOANIM_JOINT_CHANNELS; c++)
        ZoFileWriteFloat(f, c < node->channels ? node->constants[c] : 0.0f);
    for (int c = 0; c < ZOANIM_JOINT_CHANNELS; c++)
        ZoAnimCurveWrite(f, c < node->channels ? node->curves[c] : nullptr);
}

void ZoAnimDataWrite(ZoFileHandle f, const ZoAnimData *anim) {
    // The length includes the terminator, so "walk" gives 5, and 0 means no name at all.
    const int length = anim->name ? int(std::strlen(anim->name)) + 1 : 0;
    ZoFileWriteInt(f, length);
    if (length)
        ZoFileWrite(f, anim->name, length);
    ZoFileWriteFloat(f, anim->frames);
    ZoFileWriteInt(f, anim->blockCount);
    for (int b = 0; b < anim->blockCount; b++) {
        const ZoAnimBlock *block = anim->blocks[b];
        ZoFileWriteInt(f, block->nodeCount);
        int keys = 0, curves = 0;
        // Totals come first because the stream puts each pool's count ahead of its contents.
        EachCurve(block, [&](const ZoAnimCurve *c) { keys += c->keyCount, curves++; });
        ZoFileWriteInt(f, keys);
        EachCurve(block, [&](const ZoAnimCurve *c) {
            for (int k = 0; k < c->keyCount; k++)
                ZoAnimKeyWrite(f, &c->keys[k]);
        });
        ZoFileWriteInt(f, curves);
        // The curve record is written as it lies in memory, key address included; the reader takes
        // 16 bytes per curve and replaces that address.
        EachCurve(block, [&](const ZoAnimCurve *c) { ZoFileWrite(f, c, sizeof(*c)); });
        for (int n = 0; n < block->nodeCount; n++) {
            const ZoAnimNode *node = block->nodes[n];
            ZoFileWriteChar(f, node ? char(node->channels) : 0);
            if (!node)
                continue;
            ZoFileWriteInt(f, int32_t(node->flags));
            // A channel with a curve is marked, so that the reader links it.
            for (int c = 0; c < node->channels; c++)
                ZoFileWriteFloat(f, node->curves[c] ? ZOANIM_CURVE_MARK : node->constants[c]);
        }
    }
}

ZoAnimData *ZoAnimDataRead(ZoFileHandle f) {
    const int32_t length = ZoFileReadInt(f);
    if (length < 0 || length > Remaining(f))
        return Fail(nullptr, "name longer than the stream");
    char *name = nullptr;
    if (length) {
        name = static_cast<char *>(ZO_MALLOC(length + 1));
        if (!ReadBytes(f, name, length)) {
            ZO_FREE(name);
            return Fail(nullptr, "stream ends in the name");
        }
        name[length] = 0; // a name without its terminator ends here
    }
    const float frames = ZoFileReadFloat(f);
    const int32_t blockCount = ZoFileReadInt(f);
    // Every block takes at least its three counts.
    if (blockCount < 1 || int64_t(blockCount) * 12 > Remaining(f)) {
        if (name)
            ZO_FREE(name);
        return Fail(nullptr, "block count beyond the stream");
    }
    ZoAnimData *a = ZoAnimDataCreate(blockCount);
    // From here the animation owns the name, so later failures release it through Fail rather than
    // by hand.
    a->name = name;
    a->frames = frames;
    for (int b = 0; b < blockCount; b++) {
        const int32_t nodes = ZoFileReadInt(f);
        // Each node takes at least its one-byte channel count, so there cannot be more nodes than
        // bytes left.
        if (nodes < 1 || nodes > Remaining(f))
            return Fail(a, "node count beyond the stream");
        ZoAnimBlock *block = a->blocks[b] = ZoAnimBlockCreate(nodes);
        const int32_t keys = ZoFileReadInt(f);
        // Passing this test also keeps the 16 * keys below within int range.
        if (keys < 0 || int64_t(keys) * 16 > Remaining(f))
            return Fail(a, "key count beyond the stream");
        if (keys) {
            block->keyPool = static_cast<ZoAnimKey *>(ZO_MALLOC(16 * keys));
            if (!ReadBytes(f, block->keyPool, 16ll * keys))
                return Fail(a, "stream ends in the keys");
        }
        const int32_t curves = ZoFileReadInt(f);
        if (curves < 0 || int64_t(curves) * 16 > Remaining(f))
            return Fail(a, "curve count beyond the stream");
        if (curves) {
            block->curvePool = static_cast<ZoAnimCurve *>(ZO_MALLOC(16 * curves));
            if (!ReadBytes(f, block->curvePool, 16ll * curves))
                return Fail(a, "stream ends in the curves");
        }
        for (int n = 0; n < nodes; n++) {
            int8_t marker;
            if (!ReadBytes(f, &marker, 1))
                return Fail(a, "stream ends in the nodes");
            // Going through uint8_t keeps counts above 127 positive: 200 is stored as -56 and
            // comes back as 200. A count of 0 is a missing node.
            const int channels = uint8_t(marker);
            if (!channels)
                continue;
            // Flags and one float per channel follow, so 3 channels need 16 bytes.
            if (4ll * (channels + 1) > Remaining(f))
                return Fail(a, "stream ends in a node");
            ZoAnimNode *node = block->nodes[n] = ZoAnimNodeCreate(channels);
            node->flags = uint32_t(ZoFileReadInt(f));
            for (int c = 0; c < channels; c++)
                node->constants[c] = ZoFileReadFloat(f);
        }
        // Each marked channel takes the next curve, and that curve its keys.
        int nextCurve = 0, nextKey = 0;
        for (int n = 0; n < nodes; n++) {
            ZoAnimNode *node = block->nodes[n];
            for (int c = 0; node && c < node->channels; c++) {
                if (!Marked(node->constants[c]))
                    continue;
                if (nextCurve >= curves)
                    return Fail(a, "more marked channels than curves");
                ZoAnimCurve *curve = &block->curvePool[nextCurve++];
                // nextKey never passes keys, so the subtraction cannot go negative. With 10 keys,
                // curves of 4 and 6 start at keys 0 and 4; a third curve would find 0 left and be
                // refused.
                if (curve->keyCount < 1 || curve->keyCount > keys - nextKey)
                    return Fail(a, "curve keys beyond the key pool");
                // Replaces the address saved by the writer, which means nothing in this run, with
                // the curve's place in the loaded key pool.
                curve->keys = block->keyPool + nextKey;
                nextKey += curve->keyCount;
                node->curves[c] = curve;
                block->curveCount++;
            }
        }
    }
    return a;
}
