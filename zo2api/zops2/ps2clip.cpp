// Polygon clipper. Each pass reads the current buffer and appends to the
// other: a vertex inside the plane is copied, an edge that crosses it adds
// the interpolated crossing (every float of the vertex, attributes with the
// position). The running outcode word lets a pass compare the current
// vertex's bits (0-5) with the previous one's (6-11) without recomputing.
#include "ps2clip.h"

#include <cstdint>

#include "ps2clip_local.h"

Ps2ClipState ps2clip;

namespace {

using ClipBuffer = Ps2ClipBuffer;

ClipBuffer &Cur() {
    return ps2clip.buffers[ps2clip.current];
}
ClipBuffer &Other() {
    return ps2clip.buffers[ps2clip.current ^ 1];
}

// Appends to the other buffer; a polygon cannot outgrow it, but rounding
// must not write past the end either.
ZoClipVertex *Append() {
    ClipBuffer &o = Other();
    if (o.count >= ZOCLIP_MAX_VERTICES)
        return nullptr;
    return &o.v[o.count++];
}

int Outcode(const ZoClipVertex &v) {
    int code = 0;
    if (v.x > v.w)
        code |= ZOCLIP_XMAX;
    if (v.x < -v.w)
        code |= ZOCLIP_XMIN;
    if (v.y > v.w)
        code |= ZOCLIP_YMAX;
    if (v.y < -v.w)
        code |= ZOCLIP_YMIN;
    if (v.z > v.w)
        code |= ZOCLIP_ZMAX;
    if (v.z < -v.w)
        code |= ZOCLIP_ZMIN;
    return code;
}

float NearT(const ZoClipVertex *a, const ZoClipVertex *b) {
    return -(b->z + b->w) / ((a->z - b->z) + (a->w - b->w));
}
float LeftT(const ZoClipVertex *a, const ZoClipVertex *b) {
    return -(b->x + b->w) / ((a->x - b->x) + (a->w - b->w));
}
float RightT(const ZoClipVertex *a, const ZoClipVertex *b) {
    return (b->w - b->x) / ((a->x - b->x) - (a->w - b->w));
}
float TopT(const ZoClipVertex *a, const ZoClipVertex *b) {
    return (b->w - b->y) / ((a->y - b->y) - (a->w - b->w));
}
float BottomT(const ZoClipVertex *a, const ZoClipVertex *b) {
    return -(b->y + b->w) / ((a->y - b->y) + (a->w - b->w));
}

struct Pass {
    int outside;
    ZoClipPlaneFunc t;
};
const Pass passes[] = {
    {ZOCLIP_ZMIN, NearT}, {ZOCLIP_XMIN, LeftT},   {ZOCLIP_XMAX, RightT},
    {ZOCLIP_YMAX, TopT},  {ZOCLIP_YMIN, BottomT},
};

// All three vertices beyond one plane (the far plane excepted).
constexpr uint32_t rejectMasks[] = {0x20820, 0x8208, 0x4104, 0x2082, 0x1041};

} // namespace

int ZoClipOutcode(int slot) {
    ps2clip.outcodes = (ps2clip.outcodes << 6) | static_cast<uint32_t>(Outcode(Cur().v[slot]));
    return static_cast<int>(ps2clip.outcodes);
}

void ZoClipInterpolate(int slotA, int slotB, ZoClipPlaneFunc plane) {
    const ZoClipVertex &a = Cur().v[slotA];
    const ZoClipVertex &b = Cur().v[slotB];
    float t = plane(&a, &b);
    ZoClipVertex *out = Append();
    if (!out)
        return;
    auto lerp = [t](float fa, float fb) { return fb + (fa - fb) * t; };
    for (int i = 0; i < 12; i++)
        out->attr[i] = lerp(a.attr[i], b.attr[i]);
    out->x = lerp(a.x, b.x);
    out->y = lerp(a.y, b.y);
    out->z = lerp(a.z, b.z);
    out->w = lerp(a.w, b.w);
}

void ZoClipPlane(int outside, int previousOutside, ZoClipPlaneFunc plane) {
    ClipBuffer &cur = Cur();
    Other().count = 0;
    // An empty polygon stays empty (its slot 0 is stale).
    if (cur.count > 0) {
        auto copy = [&](int slot) {
            if (ZoClipVertex *out = Append())
                *out = cur.v[slot];
        };
        if (!(ZoClipOutcode(0) & outside))
            copy(0);
        for (int i = 1; i < cur.count; i++) {
            uint32_t word = static_cast<uint32_t>(ZoClipOutcode(i));
            if (!(word & outside) != !(word & previousOutside))
                ZoClipInterpolate(i, i - 1, plane);
            if (!(word & outside))
                copy(i);
        }
        // Closing edge: slot 0 against the last slot, whose bits move up.
        uint32_t word = static_cast<uint32_t>(ZoClipOutcode(0));
        if (!(word & outside) != !(word & previousOutside))
            ZoClipInterpolate(0, cur.count - 1, plane);
    }
    ps2clip.current ^= 1;
}

int ZoClipTriangle(const ZoClipVertex *a, const ZoClipVertex *b, const ZoClipVertex *c) {
    ClipBuffer &cur = Cur();
    cur.v[0] = *a;
    cur.v[1] = *b;
    cur.v[2] = *c;
    cur.count = 3;
    ZoClipOutcode(0);
    ZoClipOutcode(1);
    uint32_t word = static_cast<uint32_t>(ZoClipOutcode(2));
    for (uint32_t mask : rejectMasks)
        if ((word & mask) == mask) {
            Cur().count = 0;
            return 0;
        }
    for (const Pass &p : passes)
        ZoClipPlane(p.outside, p.outside << 6, p.t); // the previous vertex's bit, 6 up
    int count = Cur().count;
    Cur().count = 0;
    return count;
}

const ZoClipVertex *ZoClipResult() {
    return Cur().v;
}
