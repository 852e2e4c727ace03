// Wind. The pool is carved once; each clump matrix carries its size (m15)
// and the wind's memory of its last shrink (m11) in the spare elements.
#include "zowind.h"

#include <cmath>
#include <cstring>

#include "ps2dma.h"
#include "ps2packet.h"
#include "zocamera.h"
#include "zoerror.h"
#include "zogobj.h"
#include "zogscn.h"
#include "zorndr.h"
#include "zospecial.h"
#include "zotrig.h"

namespace {

// The pool lies in the caller's buffer and isn't freed here. The current pointer tells
// ZoWindDrawCallback which instance is being drawn, and the three phases are shared by all
// instances.
struct WindModule {
    ZoWindInst *pool;
    int32_t count;
    ZoWindInst *current;
    int32_t spatial, gust, ripple;
};
WindModule W;

// A full turn is 65536. The mask wraps negative and large angles, so -16384 becomes 49152 and
// reads entry 24576.
float Sin(int32_t a) {
    return ZoSinTable[(uint32_t(a) & 0xFFFF) >> 1];
}
float Cos(int32_t a) {
    return Sin(a + 16384);
}

ZoVec Eye() {
    const ZoCamera *c = ZoCameraGetCurrent();
    return c ? ZoVec{c->mtx.m[3][0], c->mtx.m[3][1], c->mtx.m[3][2]} : ZoVec{0, 0, 0};
}

// Flat index over rows of four: 4 to 6 are the second row, whose x and z hold the lean, and 12 to
// 14 the position.
float &M(VuMtx &m, int i) {
    return m.m[i / 4][i % 4];
}

// Shortens the vector to len and keeps its direction. The caller must pass maxSq as the square of
// len, as in 0.25 with 0.5.
void ClampLength(float *x, float *z, float maxSq, float len) {
    const float sq = *x * *x + *z * *z;
    if (sq > maxSq) {
        const float s = len / std::sqrt(sq);
        *x *= s;
        *z *= s;
    }
}

struct Wind {
    float x, z;
};

// The lean the wind asks for, scaled by clump size and by a factor between 0.5 and 1.5. The phase
// shifts with x + z, one full turn per 8 units, so neighbours sway out of step.
void Targets(const VuMtx &c, Wind w, float *tx, float *tz) {
    const int32_t a = W.spatial + int32_t((c.m[3][0] + c.m[3][2]) * 8192.0f);
    *tx = c.m[3][3] * w.x * (0.5f * Sin(a) + 1);
    *tz = c.m[3][3] * w.z * (0.5f * Cos(a) + 1);
}

// Shrinks a clump as it leans, so that it bends over rather than stretches. A lean of 1 gives k =
// 0.65, and a lean of 3 would go below zero and is held at 0.05. The inverse of k is kept in
// element 11 for Pushed to undo.
void Tail(ZoWindInst &r, VuMtx &c) {
    float k = 1 - 0.35f * std::sqrt(M(c, 4) * M(c, 4) + M(c, 6) * M(c, 6));
    if (k < 0.05f)
        k = 0.05f;
    M(c, 11) = 1 / k;
    M(c, 4) *= k;
    M(c, 6) *= k;
    M(c, 5) = M(c, 15) / r.heightDivisor * (k > 0.19f ? k : 0.19f);
}

// Covers a fifth of the remaining way to the wind's target per update, starting from the lean as
// Tail left it.
void Free(ZoWindInst &r, Wind w) {
    for (int i = 0; i < r.count; i++) {
        VuMtx &c = r.clumps[i];
        float tx, tz;
        Targets(c, w, &tx, &tz);
        M(c, 4) += (tx - M(c, 4)) * 0.2f;
        M(c, 6) += (tz - M(c, 6)) * 0.2f;
        Tail(r, c);
    }
}

void Pushed(ZoWindInst &r, Wind w, const ZoVec *const *pushers) {
    for (int i = 0; i < r.count; i++) {
        VuMtx &c = r.clumps[i];
        const ZoVec *p = nullptr;
        float best = 1000000.0f;
        for (int k = 0; k < ZOWIND_PUSHERS; k++) {
            if (!pushers[k])
                continue;
            const float dx = pushers[k]->x - c.m[3][0], dz = pushers[k]->z - c.m[3][2];
            const float d = dx * dx + dz * dz;
            if (d < best) {
                best = d;
                p = pushers[k];
            }
        }
        if (!p)
            return;
        // The clump's height at its own size. A pusher above it gets radius 0, which makes the
        // distance test below choose the wind branch.
        const float top = r.modelHeight * M(c, 15) / r.heightDivisor;
        const float dy = p->y - M(c, 13);
        float radius = 0.45f, lean = 0.2f * M(c, 15);
        if (dy > top)
            radius = 0;
        else if (dy >= 0)
            lean = (0.5f * dy + 0.2f) * M(c, 15);
        const float scale = lean / r.heightDivisor;
        // Undoes the shrink of the last Tail before measuring contact: a stored lean of 0.65 with
        // memory 1 / 0.65 is 1 again.
        M(c, 4) *= M(c, 11);
        M(c, 6) *= M(c, 11);
        const float dx = M(c, 12) + M(c, 4) * scale - p->x, dz = M(c, 14) + M(c, 6) * scale - p->z;
        const float dd = dx * dx + dz * dz;
        float tx, tz;
        Targets(c, w, &tx, &tz);
        if (dd >= radius * radius) {
            // Out of contact the clump heads for the wind's target, but by at most 0.012 per
            // update, so it rises slowly after being pressed down.
            float sx = (tx - M(c, 4)) * 0.2f, sz = (tz - M(c, 6)) * 0.2f;
            ClampLength(&sx, &sz, 0.000144f, 0.012f);
            M(c, 4) += sx;
            M(c, 6) += sz;
        } else {
            // A pusher exactly on the contact point gives no direction, so the clump is pushed
            // towards +x instead of dividing by zero.
            float ox = radius, oz = 0;
            if (dd != 0) {
                const float s = radius / std::sqrt(dd);
                ox = dx * s, oz = dz * s;
            }
            // Turns the way to the rim of the pusher's circle back into a lean, takes 0.3 of it
            // and limits that to 0.5. The step towards it is limited again by maxStep, and a small
            // pull to the wind follows.
            float wx = (ox + p->x - M(c, 12)) * 0.3f / scale,
                  wz = (oz + p->z - M(c, 14)) * 0.3f / scale;
            ClampLength(&wx, &wz, 0.25f, 0.5f);
            float sx = (wx - M(c, 4)) * r.response, sz = (wz - M(c, 6)) * r.response;
            ClampLength(&sx, &sz, r.maxStepSq, r.maxStep);
            M(c, 4) += sx;
            M(c, 6) += sz;
            M(c, 4) += (tx - M(c, 4)) * 0.05f;
            M(c, 6) += (tz - M(c, 6)) * 0.05f;
        }
        Tail(r, c);
    }
}

} // namespace

void ZoWindStateReset() {
    W = WindModule{};
}

// Takes the pool from the buffer at a 16-byte boundary and moves bufferTop only on success. The
// inUse flags aren't written here; ZoWindClearAll marks the entries free.
void ZoWindSetup(uint32_t *bufferTop, uint32_t bufferEnd, int32_t, int32_t count) {
    if (!bufferTop || count < 0)
        return;
    const uint32_t at = ZoAlignUp(*bufferTop, 16);
    const uint32_t next = at + uint32_t(count) * sizeof(ZoWindInst);
    if (bufferEnd < next) {
        ZO_ERROR("ZoWindSetup - Buffer is too small by %d bytes", int(next - bufferEnd));
        return;
    }
    W.pool = ZoPtr<ZoWindInst>(at);
    W.count = count;
    *bufferTop = next;
}

void ZoWindClearAll() {
    W.spatial = W.gust = W.ripple = 0;
    for (int i = 0; i < W.count; i++)
        W.pool[i].inUse = 0;
}

// Keeps the caller's clump array by pointer and rewrites its matrices on each animated update, so
// the array must outlive the instance.
ZoWindInst *ZoWindCreate(const ZoHSpecial *special, VuMtx *clumps, int16_t count,
                         int16_t interactive, float heightDivisor, float modelHeight,
                         float nearDist, float farDist) {
    ZoWindInst *r = nullptr;
    for (int i = 0; i < W.count && !r; i++)
        if (!W.pool[i].inUse)
            r = &W.pool[i];
    if (!r)
        return nullptr;
    r->inUse = 1;
    // The slot is given back before returning, so a failed create uses up no entry.
    if (!clumps || !special || !special->scene || !special->scene->objects) {
        r->inUse = 0;
        return nullptr;
    }
    ZoRndrSpecialUseFadeProgram(special);
    r->object = ZoSpecialGetObject(special);
    r->clumps = clumps;
    r->interactive = interactive;
    r->count = count;
    r->heightDivisor = heightDivisor, r->modelHeight = modelHeight;
    r->nearDist = nearDist, r->farDist = farDist, r->fadeRange = farDist - nearDist;
    // The squared limit must match maxStep, since ClampLength takes both.
    r->maxStep = 0.025f, r->maxStepSq = 0.000625f, r->response = 0.2f;
    r->drawn = r->visible = 0;
    float lo[3] = {10000000, 10000000, 10000000}, hi[3] = {-10000000, -10000000, -10000000};
    for (int i = 0; i < count; i++) {
        const float *t = clumps[i].m[3];
        for (int a = 0; a < 3; a++)
            lo[a] = t[a] < lo[a] ? t[a] : lo[a];
        hi[0] = t[0] > hi[0] ? t[0] : hi[0];
        hi[2] = t[2] > hi[2] ? t[2] : hi[2];
        // Clumps at a height of 2000000 or more don't raise the top of the bounds.
        if (t[1] < 2000000.0f && t[1] > hi[1])
            hi[1] = t[1];
    }
    r->centre = {(lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2};
    const float dx = hi[0] - lo[0], dy = hi[1] - lo[1], dz = hi[2] - lo[2];
    // Squared half diagonal plus a margin of 1.5: extents of 4, 0 and 4 give 4 + 0 + 4 + 1.5 =
    // 9.5.
    r->boundRadiusSq = dx * dx / 4 + dy * dy / 4 + dz * dz / 4 + 1.5f;
    r->boundRadius = std::sqrt(r->boundRadiusSq);
    r->activeDistSq = farDist * farDist + r->boundRadiusSq;
    return r;
}

void ZoWindUpdate(const ZoVec *position) {
    // The other entries are null, and the pusher loops skip those.
    const ZoVec *pushers[ZOWIND_PUSHERS] = {position};
    ZoWindAnimate(pushers);
}

void ZoWindAnimate(const ZoVec *const *pushers) {
    if (!W.count)
        return;
    W.gust += 133;
    W.ripple += 377;
    W.spatial += 501;
    // The gust phase swings the wind's direction by up to 8192, an eighth of a turn, to either
    // side; the ripple adds a small circle of 0.15 on top.
    const int32_t g = int32_t(8192.0f * Sin(W.gust));
    const Wind w{0.75f * Cos(g) + 0.15f * Cos(W.ripple), 0.75f * Sin(g) - 0.15f * Sin(W.ripple)};
    const ZoVec eye = Eye();
    for (int i = 0; i < W.count; i++) {
        ZoWindInst &r = W.pool[i];
        if (!r.inUse)
            continue;
        r.visible = ZoVecDistSq(&r.centre, &eye, nullptr) < r.activeDistSq;
        // Instances not drawn last time stand still. The negated comparison also turns away a NaN
        // divisor, which Tail would divide by.
        if (!r.visible || !r.drawn || !(r.heightDivisor > 0))
            continue;
        bool inside = false;
        // The costlier Pushed runs only for an interactive instance with a pusher inside its
        // bounding sphere.
        for (int k = 0; r.interactive && pushers && k < ZOWIND_PUSHERS; k++)
            if (pushers[k] && ZoVecDistSq(pushers[k], &r.centre, nullptr) < r.boundRadiusSq)
                inside = true;
        if (inside)
            Pushed(r, w, pushers);
        else
            Free(r, w);
    }
}

void ZoWindDrawCallback(ZoRndrStream *stream, const VuMtx *matrix, int) {
    if (!stream || !matrix || !ZoRndrPacketRoom(stream->tail, 32))
        return;
    float alpha = 1.0f;
    // ZoWindDraw leaves 0 in this element for near clumps, which stay opaque. Others fade with
    // distance: near 20, far 30 and a distance of 25 give 0.5.
    if (matrix->m[2][3] != 0.0f && W.current) {
        const ZoVec at{matrix->m[3][0], matrix->m[3][1], matrix->m[3][2]}, eye = Eye();
        alpha = (W.current->farDist - ZoVecDist(&at, &eye, nullptr)) / W.current->fadeRange;
    }
    float *p = static_cast<float *>(ZoDmaTagOpenCnt(stream->tail));
    ZoDmaOpenTag->vif[0] = 0;
    ZoDmaOpenTag->vif[1] = ZoVifUnpack(ZOVIF_V4_32, 1, 19);
    p[0] = p[1] = p[2] = 1.0f;
    p[3] = alpha;
    stream->tail = static_cast<uint32_t *>(ZoDmaTagClose(p + 4));
}

void ZoWindDraw() {
    const ZoVec eye = Eye();
    for (int i = 0; i < W.count; i++) {
        ZoWindInst &r = W.pool[i];
        if (!r.inUse || !r.visible)
            continue;
        W.current = &r;
        r.drawn = 0;
        if (!r.object || !ZoRndrBurstObjBegin(r.object, ZoWindDrawCallback))
            continue;
        const float far2 = r.farDist * r.farDist, near2 = r.nearDist * r.nearDist;
        for (int k = 0; k < r.count; k++) {
            VuMtx &c = r.clumps[k];
            // Elements 15 and 11 hold size and shrink memory between frames, but drawing needs 1
            // in the first and the fade mark in the second. Both are put back below, drawn or not,
            // or the next animation would lose them.
            const float size = M(c, 15), memory = M(c, 11);
            const ZoVec at{c.m[3][0], c.m[3][1], c.m[3][2]};
            const float dd = ZoVecDistSq(&at, &eye, nullptr);
            M(c, 15) = 1.0f;
            if (dd < far2) {
                // The mark only has to differ from zero for the callback to fade the clump, so a
                // tiny value will do.
                M(c, 11) = dd < near2 ? 0.0f : 1e-11f;
                if (ZoRndrBurstObjAdd(&c))
                    r.drawn = 1;
            }
            M(c, 11) = memory;
            M(c, 15) = size;
        }
        ZoRndrBurstObjFlush();
    }
}
