// Geometry objects and static specials into the materials' streams. The
// geometry was turned into VU1 packets when it was loaded: a draw only picks
// the clip result and the level of detail, loads the matrix and, for every
// element and material pass, writes one CALL tag into the material's stream.
// A draw remembers the last material and stream for the length of one call,
// so consecutive elements of one material share one link of the stream.
#include <cstring>

#include "ps2dma.h"
#include "zocamera.h"
#include "zodlist.h"
#include "zoerror.h"
#include "zogobj.h"
#include "zogscn.h"
#include "zomath.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zorndr_local.h"
#include "zorndr_vu1.h"
#include "zospecial.h"

using namespace zorndr;

uint8_t &ZoRndrSceneClipHint = rndr.gobj.sceneClipHint;
int &ZoRndrVertexStateCheck = rndr.gobj.vertexStateCheck;
int &ZoRndrRowSet = rndr.gobj.rowSet;

namespace {

constexpr float kLodScale = 1.0f;

// The last material and stream of one draw.
struct Walk {
    ZoMtl *mtl = nullptr;
    ZoRndrStream *stream = nullptr;
};

// Makes m's stream current, linking it (attributes, view, matrix) when it is
// not the stream written last.
ZoRndrStream *Switch(Walk &w, ZoMtl *m, int start) {
    if (m == w.mtl)
        return w.stream;
    w.mtl = m;
    ZoRndrStream *s = &m->stream;
    ZoRndrCurrentStream = s;
    if (s == w.stream)
        return s;
    if (w.stream)
        ZoRndrStreamClose(w.stream);
    ZoPacketChainLink(s);
    ZoRndrStreamUpdateAttributes(s);
    ZoRndrStreamLinkView(s);
    ZoRndrStreamLinkMatrix(s, start);
    w.stream = s;
    return s;
}

void Finish(Walk &w) {
    if (w.stream)
        ZoRndrStreamClose(w.stream);
    w = Walk();
}

// A CALL of a prebuilt geometry packet at the stream's tail.
void AppendGeomCall(ZoRndrStream *s, const void *packet) {
    if (!ZoRndrPacketRoom(s->tail, 16))
        return;
    s->tail = static_cast<uint32_t *>(ZoDmaTagOpenCall(s->tail, packet));
    ZoDmaOpenTag->mark = ZODMA_GEOMCALL;
}

int HasElements(const ZoGobj *g) {
    return g->geom || g->faceOn;
}

// The sorted triangles go to the ordering table, which writes at the cursor:
// the stream is closed around the hand-over.
void SortedBlock(ZoRndrStream *s, const ZoGeom *e, const VuMtx *m, int clip, ZoMtl *mtl) {
    const uint8_t *block = static_cast<const uint8_t *>(e->sortedBlock);
    int32_t count;
    std::memcpy(&count, block, 4);
    ZoRndrStreamClose(s);
    ZoRndrOtAdd(m, clip, mtl, block + 16, count);
    ZoPacketChainLink(s);
}

// The current vertex states: their bytes to VU 0x180, the offset table to 0x1F8.
void VertexStates(ZoRndrStream *s) {
    const ZoDlistDrawState *ds = ZoSpecialDrawState();
    const ZoVertexStates *vs = ds->vertexStates;
    if (!vs)
        return;
    const int n = vs->groups, q = vs->quadwords;
    if (ZoRndrVertexStateCheck)
        for (int i = n; i < 16 * q; i++)
            if (vs->states[i]) {
                ZO_ERROR("Vertex states stuffed beyond group limit !");
                return;
            }
    const void *offsets = ds->vertexOffsets;
    const int offsetCount = ds->vertexOffsetCount;
    if (!ZoRndrPacketRoom(s->tail, 32))
        return;
    s->tail = static_cast<uint32_t *>(ZoDmaTagOpenRefVif(
        s->tail, vs->states, ZOVIF_CODE_FLUSH, ZoVifUnpack(ZOVIF_S_8, uint32_t(n), 0x180)));
    ZoDmaOpenTag->qwc = uint16_t(q);
    if (!offsets) {
        ZO_ERROR("Call ZoSpecialVertexOffsets to specific offset table.");
        return;
    }
    s->tail = static_cast<uint32_t *>(
        ZoDmaTagOpenRefVif(s->tail, offsets, ZoVifStcycl(1, 1),
                           ZoVifUnpack(ZOVIF_V4_32, uint32_t(offsetCount), 0x1F8)));
    ZoDmaOpenTag->qwc = uint16_t(offsetCount);
}

// One element's pass: the calls of steps common to the material-stream draws.
void GeomPass(ZoRndrStream *s, const ZoGeom *e, const VuMtx *m, int clip, ZoMtl *mtl) {
    if (e->packet)
        AppendGeomCall(s, e->packet);
    if (e->sortedBlock)
        SortedBlock(s, e, m, clip, mtl);
}

// The row a rigid joint object's material gives the VU1 program.
void RowSet(ZoRndrStream *s, const ZoMtl *mtl) {
    if (!ZoRndrRowSet || !mtl->paramBlock || !ZoRndrPacketRoom(s->tail, 32))
        return;
    uint32_t *p = static_cast<uint32_t *>(ZoDmaTagOpenCnt(s->tail));
    ZoDmaOpenTag->vif[1] = ZOVIF_CODE_STROW;
    p = ZoQwPut(p, mtl->paramBlock[9], mtl->paramBlock[10], 0, 0);
    s->tail = static_cast<uint32_t *>(ZoDmaTagClose(p));
}

enum DrawFlags : int {
    kVertexStates = 1, // the current vertex states before each pass
    kWarn = 2,         // report elements without a material
    kRows = 4,         // the row-set packet after each switch
};

// The elements of g at m (the matrix already loaded) into the materials' streams.
void DrawElements(const ZoGobj *g, const VuMtx *m, int clip, int flags) {
    Walk w;
    for (const ZoGeom *e = g->geom; e; e = e->next) {
        ZoMtl *mtl = ZoSpecialSubstMtl(e->mtl);
        if (!mtl) {
            if (flags & kWarn)
                ZO_DEBUGMSG("Warning - geom has no material");
            continue;
        }
        for (ZoMtl *pass = mtl; pass; pass = ZoMtlLinked(pass)) {
            ZoRndrStream *before = w.stream;
            ZoRndrStream *s = Switch(w, pass, 0);
            if ((flags & kRows) && s != before)
                RowSet(s, pass);
            if (flags & kVertexStates)
                VertexStates(s);
            GeomPass(s, e, m, clip, pass);
        }
    }
    for (const ZoFaceOnGeom *f = g->faceOn; f; f = f->next) {
        if (!f->mtl) {
            if (flags & kWarn)
                ZO_DEBUGMSG("Warning - fgeom has no material");
            continue;
        }
        ZoRndrStream *s = Switch(w, f->mtl, 1);
        if (f->packet)
            AppendGeomCall(s, f->packet);
    }
    Finish(w);
}

// The elements of g into one stream the caller keeps open; view and matrix
// linked once, before the first element that needs them.
void DrawToStream(const ZoGobj *g, const VuMtx *m, int clip, ZoRndrStream *s) {
    int linked = 0;
    const ZoMtl *previous = nullptr;
    for (const ZoGeom *e = g->geom; e; e = e->next) {
        if (!linked && e->mtl != previous) {
            ZoRndrStreamLinkView(s);
            ZoRndrStreamLinkMatrix(s, 0);
            linked = 1;
        }
        previous = e->mtl;
        GeomPass(s, e, m, clip, e->mtl);
    }
    for (const ZoFaceOnGeom *f = g->faceOn; f; f = f->next) {
        if (!linked) {
            ZoRndrStreamLinkView(s);
            ZoRndrStreamLinkMatrix(s, 1);
            linked = 1;
        }
        if (f->packet)
            AppendGeomCall(s, f->packet);
    }
}

// Level of detail: members nearer than their range give way to the next object.
const ZoGobj *Lod(const ZoGobj *g, const VuMtx *m) {
    if (!(g->flags & ZOGOBJ_FLAG_LOD))
        return g;
    ZoVec ref;
    if (g->lod.flags2 & ZOGOBJ_FLAG2_CENTRE_ORIGIN) {
        ref = {m->m[3][0], m->m[3][1], m->m[3][2]};
    } else {
        const ZoVec centre = {g->centre[0], g->centre[1], g->centre[2]};
        ZoVecMtxTransform(&ref, &centre, m);
    }
    const float d = ZoCameraDistanceTo(&ref);
    while ((g->flags & ZOGOBJ_FLAG_LOD) && g->nextObject && d < g->lod.lodDistance * kLodScale)
        g = g->nextObject;
    return g;
}

int ClipResult(const ZoGobj *g, const VuMtx *m) {
    if (ZoRndrSceneClipHint != 0 && ZoRndrSceneClipHint != 3)
        return ZoRndrSceneClipHint - 1;
    return ZoCameraClipTestBox(g->min, g->max, m, 0);
}

// The matrix loaded, then g's elements into the one stream the caller keeps
// open or, without it, into the materials' streams.
void DrawAt(const ZoGobj *g, const VuMtx *m, int clip, int flags, ZoRndrStream *stream) {
    ZoRndrSetModelMatrix(m, clip);
    if (stream)
        DrawToStream(g, m, clip, stream);
    else
        DrawElements(g, m, clip, flags);
}

int Draw(const ZoGobj *g, const VuMtx *m, int clip, int flags, ZoRndrStream *stream = nullptr) {
    if (clip == 0)
        return 0;
    g = Lod(g, m);
    if (!HasElements(g))
        return 0;
    DrawAt(g, m, clip, flags, stream);
    return clip;
}

// A part chain's combined result: 2 as soon as two parts differ.
int Combine(int combined, int r) {
    return combined < 0 || combined == r ? r : 2;
}

// The parts of a chain at their offsets; a stream of null draws into the
// materials' streams with level of detail and row sets.
int Parts(const ZoGobj *g, const VuMtx *m, ZoRndrStream *stream) {
    const int chain = g->nextObject && !(g->flags & ZOGOBJ_FLAG_LOD);
    int combined = -1;
    for (const ZoGobj *part = g; part;) {
        VuMtx pm = *m;
        if (chain) {
            VuMtx t;
            const ZoVec offset = {part->partOffset[0], part->partOffset[1], part->partOffset[2]};
            ZoMtxTranslation(&t, &offset);
            ZoMtxMul4x4(&pm, &t, m);
        }
        const int r = ZoCameraClipTestBox(part->min, part->max, &pm, 0);
        combined = Combine(combined, r);
        if (r != 0) {
            const ZoGobj *d = stream ? part : Lod(part, &pm);
            if (!HasElements(d))
                return 0;
            DrawAt(d, &pm, r, kWarn | kRows, stream);
        }
        if (!chain || (part->flags & ZOGOBJ_FLAG_LOD))
            break;
        part = part->nextObject;
    }
    return combined < 0 ? 0 : combined;
}

} // namespace

int ZoRndrSpecialObj(ZoGobj *gobj, const VuMtx *matrix) {
    return Draw(gobj, matrix, ClipResult(gobj, matrix), kVertexStates);
}

int ZoRndrGobjClipped(ZoGobj *gobj, const VuMtx *matrix, int clip) {
    return Draw(gobj, matrix, clip, 0);
}

int ZoRndrGobjToStream(ZoGobj *gobj, const VuMtx *matrix, ZoRndrStream *stream) {
    return Draw(gobj, matrix, ZoCameraClipTestBox(gobj->min, gobj->max, matrix, 0), 0, stream);
}

int ZoRndrGobjParts(ZoGobj *gobj, const VuMtx *matrix) {
    return Parts(gobj, matrix, nullptr);
}

int ZoRndrGobjPartsToStream(ZoGobj *gobj, const VuMtx *matrix, ZoRndrStream *stream) {
    return Parts(gobj, matrix, stream);
}

void ZoRndrFadeCallback(ZoRndrStream *stream, const VuMtx *matrix, int) {
    if (!ZoRndrPacketRoom(stream->tail, 32))
        return;
    const uint8_t fade = reinterpret_cast<const uint8_t *>(matrix)[44];
    float *p = static_cast<float *>(ZoDmaTagOpenCnt(stream->tail));
    ZoDmaOpenTag->vif[1] = ZoVifUnpack(ZOVIF_V4_32, 1, 0x13);
    p[0] = p[1] = p[2] = 1.0f;
    p[3] = float(fade) * (1.0f / 128.0f);
    stream->tail = static_cast<uint32_t *>(ZoDmaTagClose(p + 4));
}

int ZoRndrSpecialUseFadeProgram(const ZoHSpecial *h) {
    const ZoGobj *g = ZoSpecialGetObject(h);
    return g ? ZoGeomListSetMtlVU1Program(g->geom, ZoRndrProgramBlock(kFadeProgram)) : 0;
}

int ZoRndrInstanceDrawFaded(const ZoHSpecial *h, VuMtx *matrix, float fade) {
    if (!ZoRndrSpecialSceneOpen() || !h->scene)
        return 0;
    if (fade >= 1.0f)
        return ZoDlistInstanceDrawAt(h, matrix, 0, nullptr, nullptr);
    // Fade flag 1: the instance draw hands it and the value to the blocks it adds to.
    ZoSpecialSetRenderParam(reinterpret_cast<void *>(uintptr_t(1)), fade);
    const int r = ZoDlistInstanceDrawAt(h, matrix, 0, nullptr, nullptr);
    ZoSpecialSetRenderParam(nullptr, 0.0f);
    return r;
}

int ZoRndrSpecialDrawAt(const ZoHSpecial *h, VuMtx *matrix, float fade) {
    if (h->instance)
        return ZoRndrInstanceDrawFaded(h, matrix, fade);
    const float a = fade * 127.0f;
    if (!ZoRndrSpecialSceneOpen())
        return 0;
    ZoGobj *g = ZoSpecialGetObject(h);
    if (!g)
        return 0;
    reinterpret_cast<uint8_t *>(matrix)[44] = a > 255.0f ? 255 : a > 0.0f ? uint8_t(a) : 0;
    ZoGeomListSetMtlVU1Program(g->geom, ZoRndrProgramBlock(kFadeProgram));
    return ZoRndrBurstObjDrawOnce(g, matrix, ZoRndrFadeCallback);
}
