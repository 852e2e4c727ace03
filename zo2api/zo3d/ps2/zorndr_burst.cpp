// Burst batches: one geometry object at many matrices. The adds copy the
// matrices (and clip results) into the burst's buffers; a flush visits every
// element and material pass once, links the material's stream once and then
// writes per instance only the matrix load, the caller's callback and a copy
// of one prebuilt CALL tag. One burst is open at a time.
#include <algorithm>
#include <cstring>

#include "ps2dma.h"
#include "zocamera.h"
#include "zoerror.h"
#include "zogobj.h"
#include "zomath.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zorndr_local.h"
#include "zospecial.h"

using namespace zorndr;

namespace {

using Burst = BurstState::Burst;

VuMtx (&defaultMatrices)[ZORNDR_BURST_MAX] = rndr.burst.defaultMatrices;
int32_t (&defaultClips)[ZORNDR_BURST_MAX] = rndr.burst.defaultClips;
Burst &burst = rndr.burst.burst;

void Open(ZoGobj *gobj, ZoRndrBurstFn callback, VuMtx *matrices, int32_t *clips) {
    burst.gobj = gobj;
    burst.callback = callback;
    burst.count = 0;
    burst.matrices = burst.matrixCursor = matrices;
    burst.clips = burst.clipCursor = clips;
    burst.pointers = burst.pointerCursor = reinterpret_cast<const VuMtx **>(matrices);
}

// The cursors point into the renderer's own buffers.
int OnDefaultBuffers() {
    return burst.matrices == defaultMatrices;
}

// Closed, with the cursors back on the default buffers, so that a stray add
// after the flush cannot run past a caller's buffer.
void Close() {
    Open(nullptr, nullptr, defaultMatrices, defaultClips);
}

int OpenChecked(ZoGobj *gobj, ZoRndrBurstFn callback, VuMtx *matrices, int32_t *clips) {
    if (burst.gobj) {
        ZO_ERROR("Attempted to open more than one burst render stream");
        return 0;
    }
    Open(gobj, callback, matrices, clips);
    return 1;
}

// The default buffers hold ZORNDR_BURST_MAX instances; further adds to them
// are dropped (caller buffers are the caller's to size).
int Full() {
    return OnDefaultBuffers() && burst.count >= ZORNDR_BURST_MAX;
}

void PutMatrix(const VuMtx *m) {
    std::memcpy(burst.matrixCursor++, m, sizeof(VuMtx));
}

// At the capacity: flush (which closes the burst) and go on with the same
// object on the default buffers.
void AtCapacity(void (*flush)()) {
    if (burst.count < ZORNDR_BURST_MAX)
        return;
    ZoGobj *gobj = burst.gobj;
    ZoRndrBurstFn callback = burst.callback;
    flush();
    Open(gobj, callback, defaultMatrices, defaultClips);
}

enum Source { kClipped, kMatrices, kPointers, kWobble };

struct Flush {
    Source source;
    int subst;    // the specials' override material and remap table
    int callback; // the burst's callback per instance
    int faceOn;   // face-on elements too
};

const VuMtx *InstanceMatrix(Source source, int i) {
    if (source == kPointers)
        return burst.pointers[i];
    if (source == kWobble)
        return &defaultMatrices[i];
    return &burst.matrices[i];
}

int InstanceClip(Source source, int i) {
    if (source == kClipped)
        return burst.clips[i];
    return source == kWobble ? 2 : 1;
}

// Every instance, the last added first, into each pass's stream. The stream
// is left open (its tail the next write) for the caller to close.
void Passes(const Flush &f, ZoMtl *mtl, const void *packet, int start,
            void (*after)(ZoRndrStream *, const void *), const void *extra) {
    alignas(16) ZoDmaTag call;
    ZoDmaTagOpenCall(&call, packet);
    const int n = f.source == kWobble ? std::min(burst.count, ZORNDR_BURST_MAX) : burst.count;
    for (ZoMtl *pass = mtl; pass; pass = ZoMtlLinked(pass)) {
        ZoRndrStream *s = &pass->stream;
        ZoPacketChainLink(s);
        ZoRndrStreamUpdateAttributes(s);
        ZoRndrStreamLinkView(s);
        for (int i = n - 1; i >= 0; i--) {
            const VuMtx *m = InstanceMatrix(f.source, i);
            const int clip = InstanceClip(f.source, i);
            ZoRndrSetModelMatrix(m, clip);
            ZoRndrStreamLinkMatrix(s, start);
            if (f.callback && burst.callback)
                burst.callback(s, m, clip);
            if (!ZoRndrPacketRoom(s->tail, 16))
                break;
            s->tail = static_cast<uint32_t *>(ZoDmaTagCopy(s->tail, &call));
        }
        if (after)
            after(s, extra);
        ZoRndrStreamClose(s);
    }
}

void Run(const Flush &f, void (*after)(ZoRndrStream *, const void *) = nullptr,
         const void *extra = nullptr) {
    const ZoGobj *g = burst.gobj;
    if (g && burst.count > 0) {
        for (const ZoGeom *e = g->geom; e; e = e->next) {
            ZoMtl *mtl = f.subst ? ZoSpecialSubstMtl(e->mtl) : e->mtl;
            if (!mtl)
                ZO_DEBUGMSG("Warning - geom has no material");
            if (!mtl || !e->packet)
                continue;
            Passes(f, mtl, e->packet, 0, after, extra);
        }
        for (const ZoFaceOnGeom *e = f.faceOn ? g->faceOn : nullptr; e; e = e->next) {
            if (!e->mtl)
                ZO_DEBUGMSG("Warning - fgeom has no material");
            if (!e->mtl || !e->packet)
                continue;
            Passes(f, e->mtl, e->packet, 1, nullptr, nullptr);
        }
    }
    Close();
}

struct Wobble {
    const void *packet;
    ZoVec v;
    int angle, step;
    float amplitude;
};

// The wobble table to VU 0x188 and the caller's packet after the instances.
void WobbleTable(ZoRndrStream *s, const void *extra) {
    const Wobble *w = static_cast<const Wobble *>(extra);
    if (!ZoRndrPacketRoom(s->tail, 16 + 16 + 64 * 12 + 16))
        return;
    float *v = static_cast<float *>(ZoDmaTagOpenCnt(s->tail));
    ZoDmaOpenTag->vif[0] = ZOVIF_CODE_FLUSHA;
    ZoDmaOpenTag->vif[1] = ZoVifUnpack(ZOVIF_V3_32, 64, 0x188);
    const float a = w->amplitude;
    for (int i = 0; i < 64; i++) {
        const int theta = w->angle + i * w->step;
        *v++ = a + a / 2 * Sin(theta);
        *v++ = w->v.y;
        *v++ = a + a / 2 * Sin(theta + 16384);
    }
    s->tail = static_cast<uint32_t *>(ZoDmaTagOpenCall(ZoDmaTagClose(v), w->packet));
}

// A count the default buffers cannot hold is cut to them.
void SetCount(int n) {
    burst.count = OnDefaultBuffers() ? std::clamp(n, 0, ZORNDR_BURST_MAX) : std::max(n, 0);
}

} // namespace

int ZoRndrBurstObjBegin(ZoGobj *gobj, ZoRndrBurstFn callback) {
    return OpenChecked(gobj, callback, defaultMatrices, defaultClips);
}

int ZoRndrBurstObjBeginBuffers(ZoGobj *gobj, ZoRndrBurstFn callback, VuMtx *matrices,
                               int32_t *clips) {
    return OpenChecked(gobj, callback, matrices, clips);
}

int ZoRndrBurstObjDrawOnce(ZoGobj *gobj, const VuMtx *matrix, ZoRndrBurstFn callback) {
    if (!ZoRndrBurstObjBegin(gobj, callback))
        return 0;
    const int r = ZoRndrBurstObjAdd(matrix);
    ZoRndrBurstObjFlushSubst();
    return r;
}

int ZoRndrBurstObjAdd(const VuMtx *matrix) {
    if (!burst.gobj) {
        ZO_ERROR("ZoRndrBurstObjAdd without ZoRndrBurstObjBegin");
        return 0;
    }
    const int r = ZoCameraClipTestBox(burst.gobj->min, burst.gobj->max, matrix, 0);
    if (r == 0 || Full())
        return r;
    *burst.clipCursor++ = r;
    PutMatrix(matrix);
    burst.count++;
    AtCapacity(ZoRndrBurstObjFlush);
    return r;
}

void ZoRndrBurstObjAddVisible(const VuMtx *matrix) {
    if (Full())
        return;
    *burst.clipCursor++ = 1;
    PutMatrix(matrix);
    burst.count++;
    AtCapacity(ZoRndrBurstObjFlush);
}

int ZoRndrBurstObjAddUnculled(const VuMtx *matrix) {
    if (!burst.gobj || Full())
        return 0;
    PutMatrix(matrix);
    burst.count++;
    AtCapacity(ZoRndrBurstObjFlushMatrices);
    return 1;
}

void ZoRndrBurstObjAddMatrix(const VuMtx *matrix) {
    if (Full())
        return;
    PutMatrix(matrix);
    burst.count++;
}

void ZoRndrBurstObjAddPtr(const VuMtx *matrix) {
    if (Full())
        return;
    *burst.pointerCursor++ = matrix;
    burst.count++;
}

void ZoRndrBurstObjFlush() {
    Run({kClipped, 0, 1, 1});
}

void ZoRndrBurstObjFlushSubst() {
    Run({kClipped, 1, 1, 1});
}

void ZoRndrBurstObjFlushPtrs() {
    Run({kPointers, 0, 0, 1});
}

void ZoRndrBurstObjFlushMatrices() {
    Run({kMatrices, 0, 1, 0});
}

void ZoRndrBurstObjFlushWobble(const void *packet, const ZoVec *v, int angle, int step,
                               float amplitude) {
    const Wobble w = {packet, *v, angle, step, amplitude};
    Run({kWobble, 0, 0, 0}, WobbleTable, &w);
}

void ZoRndrBurstObjFlushCount(int n) {
    SetCount(n);
    ZoRndrBurstObjFlush();
}

void ZoRndrBurstObjFlushMatricesCount(int n) {
    SetCount(n);
    ZoRndrBurstObjFlushMatrices();
}

int ZoRndrBurstObjCount() {
    return burst.count;
}

ZoGobj *ZoRndrBurstObjOpen() {
    return burst.gobj;
}
