// Spare world-space effect drawers beside the joint shadows: blobs, fading
// sprites, loose quads and a ring of ground quads. Nothing in the game calls
// them; each draw turns its queue into quads of the clipped-primitive packet
// (four vertices a quad) in one call, on the named material's stream or the
// main stream, and empties its queue.
#include <cstring>

#include "ps2dma.h"
#include "zocamera.h"
#include "zomath.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zorndr_local.h"
#include "zorndr_util.h"

using namespace zorndr;

namespace {

// Every queue but the blobs, which sit in rndr.hgobj, lives in this one shared state and stays
// there between calls until it is drawn, aged or reset.
SpareState &sp = rndr.spare;

// Life of a ground quad just added. The draw turns it into alpha as life * 8, so 16 gives 128 and
// the 15 of an older quad gives 120.
constexpr uint8_t kGroundLife = 16;

ZoRndrStream *StreamOf(ZoMtl *m) {
    return m ? &m->stream : ZoRndrMainStream;
}

// The whole vertex is cleared first, so a field this function does not set reaches the clipper as
// zero. The parameter t is the second texture coordinate and lands in v->v.
void Vertex(ZoPrimVtx *v, const float *p, uint32_t colour, float u, float t) {
    *v = {};
    v->x = p[0], v->y = p[1], v->z = p[2], v->w = 1.0f;
    v->colour = colour;
    v->u = u, v->v = t;
}

// Quads of four corners (strip order) through the clipped-quad packet.
void DrawQuads(const ZoPrimVtx *v, int quads, ZoRndrStream *s) {
    // The clipper is given vertices, not quads, hence the 4. An empty queue or a null stream draws
    // nothing, and the callers still go on to empty their queues.
    if (quads > 0 && s)
        ZoRndrClipQuads(v, 4 * quads, 0, s);
}

// A camera-facing square of half size r about c, in strip order.
void FacingSquare(ZoPrimVtx *v, const float *c, float r, uint32_t colour) {
    const VuMtx *view = ZoCameraGetViewMtx();
    // The camera's right and up axes are the view matrix's first two columns.
    const float right[3] = {view->m[0][0], view->m[1][0], view->m[2][0]};
    const float up[3] = {view->m[0][1], view->m[1][1], view->m[2][1]};
    static constexpr float kCorner[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (int k = 0; k < 4; k++) {
        float p[3];
        for (int a = 0; a < 3; a++)
            p[a] = c[a] + r * (kCorner[k][0] * right[a] + kCorner[k][1] * up[a]);
        // The texture runs left to right and top to bottom: corner (-1, -1), bottom left, gets (0,
        // 1), and corner (1, 1), top right, gets (1, 0).
        Vertex(&v[k], p, colour, kCorner[k][0] > 0 ? 1.0f : 0.0f, kCorner[k][1] > 0 ? 0.0f : 1.0f);
    }
}

} // namespace

void ZoRndrBlobDraw(ZoMtl *material) {
    HGobjState &hg = rndr.hgobj;
    if (hg.blobCount <= 0)
        return;
    // Sized for a full queue on the stack, so blobCount must stay within ZORNDR_BLOB_MAX.
    ZoPrimVtx v[4 * ZORNDR_BLOB_MAX];
    for (int i = 0; i < hg.blobCount; i++) {
        const ZoRndrBlob &b = hg.blobs[i];
        // Only the low eight bits of the strength become the alpha over a fixed grey: 128 gives
        // the colour 0x80808080.
        const uint32_t alpha = uint32_t(b.strength) & 0xFF;
        FacingSquare(&v[4 * i], b.centre, b.radius, 0x808080u | alpha << 24);
    }
    DrawQuads(v, hg.blobCount, StreamOf(material));
    hg.blobCount = 0;
}

void ZoRndrFadeSpriteAdd(float position[3], int16_t life, uint32_t colour, int value,
                         float startSize, float endSize) {
    // A life of 0 marks a free slot, and the first one found is taken. With none free the sprite
    // is dropped without a sign to the caller.
    for (ZoRndrFadeSprite &f : sp.sprites) {
        if (f.life != 0)
            continue;
        // This raises the caller's own array, not a copy: a position handed in twice ends 0.02
        // higher, and the second sprite lies above the first.
        position[1] += 0.01f;
        std::memcpy(f.position, position, 12);
        f.startSize = f.size = startSize;
        f.endSize = endSize;
        f.colour = f.faded = colour;
        f.life = f.total = life;
        f.value = int16_t(value * 4);
        return;
    }
}

void ZoRndrFadeSpriteUpdate(int frames) {
    for (ZoRndrFadeSprite &f : sp.sprites) {
        if (f.life == 0)
            continue;
        // Stops at 0, which also frees the slot for the next add. From here t runs from 1 for a
        // new sprite down to 0.
        f.life = int16_t(f.life - frames > 0 ? f.life - frames : 0);
        const float t = f.total ? float(f.life) / float(f.total) : 0.0f;
        f.size = f.endSize + (f.startSize - f.endSize) * t;
        // The alpha rises over the first quarter of the life and falls over the rest: t = 1 gives
        // 0, 0.875 gives 0.5, 0.75 gives 1 and 0.375 gives 0.5 again.
        const float factor = t > 0.75f ? 4.0f * (1.0f - t) : t * 4.0f / 3.0f;
        float a = float(f.colour >> 24) * factor;
        a = a < 0.0f ? 0.0f : a > 255.0f ? 255.0f : a;
        f.faded = (f.colour & 0xFFFFFFu) | uint32_t(a) << 24;
    }
}

void ZoRndrFadeSpriteDraw(int, int, int) {
    ZoPrimVtx v[4 * ZORNDR_FADE_SPRITES];
    int n = 0;
    for (const ZoRndrFadeSprite &f : sp.sprites) {
        if (f.life == 0)
            continue;
        // Built in place at slot n. Since n moves on only when the sprite is kept, a culled one is
        // overwritten by the next and never reaches the packet.
        FacingSquare(&v[4 * n], f.position, f.size, f.faded);
        ZoVec corners[4];
        for (int k = 0; k < 4; k++)
            corners[k] = {v[4 * n + k].x, v[4 * n + k].y, v[4 * n + k].z};
        if (ZoCameraPointsOutcode(corners, 4, nullptr) == 0)
            n++; // else all corners lie outside one plane
    }
    DrawQuads(v, n, ZoRndrMainStream);
}

const ZoRndrFadeSprite *ZoRndrFadeSprites() {
    return sp.sprites;
}

void ZoRndrQuadAdd(const float corners[4][3], uint32_t a, uint32_t b) {
    if (sp.quadCount >= ZORNDR_QUADS)
        return;
    ZoRndrQuad &q = sp.quads[sp.quadCount++];
    std::memcpy(q.corners, corners, sizeof q.corners);
    q.a = a;
    q.b = b;
}

void ZoRndrQuadDraw(int repeat) {
    // Brings back the count of the last draw, whose corners are still in the array: after drawing
    // three quads, a repeat with nothing added draws the same three.
    if (repeat)
        sp.quadCount = sp.quadsDrawn;
    if (sp.quadCount <= 0)
        return;
    ZoPrimVtx v[4 * ZORNDR_QUADS];
    for (int i = 0; i < sp.quadCount; i++)
        for (int k = 0; k < 4; k++)
            Vertex(&v[4 * i + k], sp.quads[i].corners[k], sp.quads[i].a, float(k >> 1),
                   float(k & 1));
    DrawQuads(v, sp.quadCount, ZoRndrMainStream);
    sp.quadsDrawn = sp.quadCount;
    sp.quadCount = 0;
}

int ZoRndrQuadCount() {
    return sp.quadCount;
}

void ZoRndrGroundQuadAdd(const float matrix[16], int16_t value, int b, uint32_t c, float halfX,
                         float halfZ) {
    // The ring's next slot is overwritten whether or not its quad is still alive, so adding never
    // fails.
    ZoRndrGroundQuad &g = sp.ground[sp.groundNext];
    static constexpr float kCorner[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    VuMtx m;
    std::memcpy(&m, matrix, sizeof m);
    for (int k = 0; k < 4; k++) {
        const ZoVec p = {kCorner[k][0] * halfX, 0.0f, kCorner[k][1] * halfZ};
        ZoVec w;
        ZoVecMtxTransform(&w, &p, &m);
        g.corners[k][0] = w.x, g.corners[k][1] = w.y, g.corners[k][2] = w.z;
    }
    g.value = value;
    g.life = kGroundLife;
    g.byteB = uint8_t(b * 4);
    g.colour = c;
    // The eight slots that follow, wrapping at the ring's end, fall from full life to one below
    // it. Lives already lower stay as they are.
    for (int k = 1; k <= 8; k++) {
        ZoRndrGroundQuad &older = sp.ground[(sp.groundNext + k) % ZORNDR_GROUND_QUADS];
        if (older.life >= kGroundLife)
            older.life = kGroundLife - 1;
    }
    sp.groundNext = (sp.groundNext + 1) % ZORNDR_GROUND_QUADS;
}

void ZoRndrGroundQuadDraw() {
    ZoPrimVtx v[4 * ZORNDR_GROUND_QUADS];
    int n = 0;
    for (const ZoRndrGroundQuad &g : sp.ground) {
        if (g.life == 0)
            continue;
        // The life replaces the alpha of the stored colour. Drawing does not change the life, so
        // the quads stay in the ring and are drawn again by the next call.
        const uint32_t colour = (g.colour & 0xFFFFFFu) | uint32_t(g.life * 8) << 24;
        for (int k = 0; k < 4; k++)
            Vertex(&v[4 * n + k], g.corners[k], colour, float(k >> 1), float(k & 1));
        n++;
    }
    DrawQuads(v, n, ZoRndrMainStream);
}

const ZoRndrGroundQuad *ZoRndrGroundQuads() {
    return sp.ground;
}

void ZoRndrMaskedPrimDraw(const ZoPrimVtx *v, int count, int, ZoMtl *material) {
    ZoRndrStream *s = StreamOf(material);
    // The count is in vertices, so fewer than four make no quad.
    if (!s || count < 4)
        return;
    for (int pass = 0; pass < 2; pass++)
        ZoRndrClipQuads(v, count, 0, s);
}
