// The strip queues' passes: arcs (bowed strips that jitter at every joint)
// and beams (straight strips that can taper and fade), each projected
// through the current camera, cut into pieces and sent as textured quads
// straight to the synthesiser.
#include <cmath>
#include <cstring>

#include "ps2packet.h"
#include "ps2video.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zortfx.h"
#include "zortfx_local.h"
#include "zotrig.h"

namespace {

// Draws arcs and beams as chains of textured quads computed on the main processor. The add
// functions store records in queues within the shared state d, a pass turns each record into a
// Strip, and DrawStrip clips it, walks it piece by piece and hands the visible pieces to Quad.
// Each record carries its own random seed, so a paused pass that restores the saved count repeats
// the same jitter. The passes put the shared random state back when they finish, since DrawStrip
// overwrites it.
ZoRtFxState &d = ZoRtFxData;

// Limits in screen sixteenths around the centre 32768, in the order x0, x1, y0, y1. kPieces, for
// example, reaches 512 pixels to either side and 160 up and down.
struct Box {
    float x0, x1, y0, y1;
};
constexpr Box kArcEnds{22528, 43008, 28672, 36864};
constexpr Box kBeamEnds{25088, 40448, 30208, 35328};
constexpr Box kPieces{24576, 40960, 30208, 35328};

struct P4 {
    float x, y, z, w;
};

P4 Project(const VuMtx &m, const ZoVec &v) {
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2],
            v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + m.m[3][3]};
}
// Keeps the undivided w, because the strip's thickness on screen is derived from it. The caller
// must have made sure that w is not zero.
P4 Divided(P4 p) {
    return {p.x / p.w, p.y / p.w, p.z / p.w, p.w};
}
ZoVec Add(ZoVec a, ZoVec b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
ZoVec Sub(ZoVec a, ZoVec b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
ZoVec Scale(ZoVec a, float k) {
    return {a.x * k, a.y * k, a.z * k};
}
float Length(ZoVec a) {
    return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}

// Which edges of the box a point lies beyond (strictly).
int Outcode(const Box &b, float x, float y) {
    // Two points whose codes share a bit lie beyond the same edge, so the straight line between
    // them cannot enter the box.
    return (x < b.x0 ? 1 : 0) | (x > b.x1 ? 2 : 0) | (y < b.y0 ? 4 : 0) | (y > b.y1 ? 8 : 0);
}

uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

struct Vtx {
    float x, y, z;
    float s, t;
    uint32_t colour;
};

// One quad: CNT with FLUSHE and DIRECT 13, a packed strip tag and ST,
// RGBAQ, XYZ2 for each corner.
void Quad(ZoRndrStream *s, const Vtx (&v)[4]) {
    // The DMA tag, the GIF tag and three quadwords for each of four corners make 14, with one to
    // spare. A quad that does not fit is left out of the counters below as well.
    if (!ZoRndrPacketRoom(s->tail, 16 * 14 + 16))
        return;
    uint32_t *p = static_cast<uint32_t *>(ZoDmaTagOpenCnt(s->tail));
    ZoDmaOpenTag->vif[0] = ZOVIF_CODE_FLUSHE;
    ZoDmaOpenTag->vif[1] = ZoVifDirect(13);
    p = static_cast<uint32_t *>(ZoGifTagOpen(p, 4, 1, 1, ZOGS_PRIM_TRISTRIP, ZOGIF_PACKED, 3,
                                             ZoGifRegs({ZOGIF_ST, ZOGIF_RGBAQ, ZOGIF_XYZ2})));
    d.stripQuads++;
    for (const Vtx &c : v) {
        // A running sum over the corner positions that depends on their order, so a change in the
        // drawn geometry tends to show up in it.
        d.stripSum = d.stripSum * 31 + uint32_t(int32_t(c.x)) * 7 + uint32_t(int32_t(c.y));
        p = ZoQwPut(p, Bits(c.s), Bits(c.t), Bits(1.0f), 0);
        p = ZoQwPut(p, c.colour & 0xFF, c.colour >> 8 & 0xFF, c.colour >> 16 & 0xFF,
                    c.colour >> 24);
        p = ZoQwPut(p, uint32_t(int32_t(c.x)), uint32_t(int32_t(c.y)), uint32_t(c.z), 0);
    }
    s->tail = static_cast<uint32_t *>(ZoDmaTagClose(p));
}

uint32_t WithAlpha(uint32_t colour, float a) {
    const float v = std::fmax(0.0f, std::fmin(a, 255.0f));
    return (colour & 0xFFFFFFu) | uint32_t(v) << 24;
}

// Scales all four bytes, alpha included, and truncates. k must stay between 0 and 1, or a byte
// could spill into its neighbour.
uint32_t ScaledColour(uint32_t colour, float k) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= uint32_t(float((colour >> shift) & 0xFF) * k) << shift;
    return out;
}

// What one record draws with; the arc and beam passes differ in these.
struct Strip {
    ZoVec start, end;
    float width, pieceLength, jitter;
    uint32_t colour, seed;
    bool arc;
    ZoVec bulge; // arcs: the bow at the middle
    float ratio, taper;
    bool fading;
};

void DrawStrip(ZoRndrStream *s, const VuMtx &m, const Strip &r, const ZoRtFxStripTexture &tex,
               int index) {
    // Logged before any rejection, so the order also lists strips that end up drawing nothing.
    if (d.stripRecords < ZORTFX_BEAMS)
        d.stripOrder[d.stripRecords++] = index;
    const Box &ends = r.arc ? kArcEnds : kBeamEnds;
    P4 p0 = Project(m, r.start), p1 = Project(m, r.end);
    const float w0 = p0.w, w1 = p1.w;
    if (w0 < 0.5f && w1 < 0.5f)
        return;
    ZoVec a = r.start, b = r.end;
    bool startClipped = false;
    // Moves the start to the point where w is 0.5, so that the later divide is possible. With w1 =
    // 2.5 and w0 = -1.5 the factor is 2/4, halfway along. The divisor is positive because w1 is at
    // least 0.5 here.
    if (w0 < 0.5f) {
        a = Add(r.end, Scale(Sub(r.start, r.end), (w1 - 0.5f) / (w1 - w0)));
        startClipped = true;
    }
    if (w1 < 0.5f)
        b = Add(r.start, Scale(Sub(r.end, r.start), (w0 - 0.5f) / (w0 - w1)));
    p0 = Divided(Project(m, a));
    p1 = Divided(Project(m, b));
    const int c0 = Outcode(ends, p0.x, p0.y), c1 = Outcode(ends, p1.x, p1.y);
    // Only the two ends are tested; the bow of an arc plays no part in this decision.
    if (c0 & c1)
        return;
    const float aspect = float(ZoVideo.width / (ZoVideo.height ? ZoVideo.height : 1));
    // The direction at right angles to the strip on screen. If both ends fall on the same point it
    // stays zero and the strip has no thickness.
    float sx = (p1.y - p0.y) * aspect, sy = p0.x - p1.x;
    const float sl = std::sqrt(sx * sx + sy * sy);
    if (sl > 0)
        sx /= sl, sy /= sl;
    // Half the thickness at w = 1. It is multiplied by 1/w at each joint, so a joint at w = 10 is
    // a tenth as thick.
    const float ox = sx * aspect * 2000.0f * r.width, oy = sy * 2000.0f * r.width;
    const ZoVec dvec = Sub(b, a);
    const float L = Length(dvec);
    // A zero piece length would give a step of 0 and the loop below would not end. The negated
    // tests also turn away values that are not numbers.
    if (!(L > 0) || !(r.pieceLength > 0))
        return;
    // The share of the line one piece covers: length 10 with pieces of 4 gives 0.4. A piece longer
    // than the line is cut to 1.
    const float step = std::fmin(r.pieceLength / L, 1.0f);
    // Starting from the record's seed makes the jitter repeatable for as long as the seed is kept.
    d.random = uint16_t(r.seed);
    uint32_t colour = r.colour;
    // The factor is the share of the line that is left, which is what the fade would have reached
    // at the cut. The visible part therefore does not start again at full strength.
    if (r.fading && startClipped)
        colour = ScaledColour(colour, (w1 - 0.5f) / (w1 - w0));
    const float alpha = float(colour >> 24);
    // Measured to the true end, not the clipped one, so clipping the far end does not move the
    // taper.
    float remaining = Length(Sub(r.end, a));
    // Full thickness until the remaining length drops below taper, then a straight change to ratio
    // at the end. With ratio 0.5, taper 4 and 1 remaining the factor is 0.625. A taper of 0 does
    // not reach the division.
    auto taper = [&](float f) {
        if (r.arc || remaining >= r.taper)
            return f;
        if (remaining < 0)
            return f * r.ratio;
        return f * (1.0f + (r.ratio - 1.0f) * (r.taper - remaining) / r.taper);
    };
    float f = taper(1.0f / p0.w);
    Vtx prevL{p0.x - ox * f, p0.y - oy * f, p0.z, tex.uB, tex.vA, colour};
    Vtx prevR{p0.x + ox * f, p0.y + oy * f, p0.z, tex.uB, tex.vB, colour};
    float t = 0;
    while (t < 1.0f) {
        const float t2 = t + step;
        ZoVec joint;
        float sNew = tex.uA;
        if (t2 >= 1.0f) {
            joint = b;
            // The last piece is usually shorter, so it shows only part of the image instead of
            // squeezing it. With a step of 0.4 and t at 0.8, half the image is used.
            sNew = tex.uB + (tex.uA - tex.uB) * (1.0f - t) / step;
        } else {
            joint = Add(a, Scale(dvec, t2));
            if (r.arc) {
                // Half a sine wave over the strip: the bow is zero at both ends and greatest at t2
                // = 0.5, where the angle is a quarter turn.
                const uint32_t angle = uint32_t(t2 * 32768.0f);
                joint =
                    Add(joint, Scale(r.bulge, ZoSinTable[(angle >> 1) & (ZOSIN_TABLE_SIZE - 1)]));
            }
        }
        remaining -= r.pieceLength;
        const P4 q = Divided(Project(m, joint));
        f = taper(1.0f / q.w);
        float shx = 0, shy = 0;
        const bool jitterOn = r.arc ? d.random != 0 : r.seed != 0;
        // The final joint is left alone so that the strip meets its end. With a step of 0.25 the
        // joints at 0.25, 0.5 and 0.75 are shifted and the one at 1 is not.
        if (t < 1.0f - 1.5f * step && jitterOn) {
            const uint16_t rnd = ZoRtFxRandomStep();
            // From -128 to 127 times the jitter, along the strip's sideways direction. A jitter of
            // 1/128 shifts a joint by up to half the thickness. Both edges get the same shift, so
            // the thickness holds.
            const float k = float(int(rnd % 256) - 128) * r.jitter * f;
            shx = k * ox;
            shy = k * oy;
        }
        const uint32_t c =
            r.fading ? WithAlpha(colour, alpha * (1.0f - std::fmin(t2, 1.0f))) : colour;
        const Vtx newL{q.x - ox * f + shx, q.y - oy * f + shy, q.z, sNew, tex.vA, c};
        const Vtx newR{q.x + ox * f + shx, q.y + oy * f + shy, q.z, sNew, tex.vB, c};
        // A piece is dropped when its left edge lies wholly beyond one side of the box.
        if (!(Outcode(kPieces, newL.x, newL.y) & Outcode(kPieces, prevL.x, prevL.y))) {
            Vtx pl = prevL, pr = prevR;
            // The shared edge was stored with the s of the previous piece's far end. Setting it
            // back to uB makes the image start afresh in each piece.
            pl.s = pr.s = tex.uB;
            const Vtx quad[4] = {newL, pl, newR, pr};
            Quad(s, quad);
        }
        // Done for dropped pieces too, so the next one still joins at the right place.
        prevL = newL;
        prevR = newR;
        t = t2;
    }
}

// Open the stream for drawing: no material yet, linked into the chain.
void Open(ZoRndrStream *s) {
    ZoRndrCurrentStream = s;
    s->mtl = nullptr;
    s->texture = 0;
    ZoPacketChainLink(s);
}

Strip OfArc(const ZoRtFxArc &a) {
    Strip r{};
    r.start = a.start;
    r.end = a.end;
    r.width = a.width;
    r.pieceLength = a.pieceLength;
    r.jitter = a.jitter;
    r.colour = a.colour;
    r.seed = a.seed;
    r.arc = true;
    const float l = Length(a.bulgeDir);
    // bulgeDir gives only the direction and bulge the distance. A zero direction makes the arc
    // straight.
    r.bulge = l > 0 ? Scale(a.bulgeDir, a.bulge / l) : ZoVec{0, 0, 0};
    return r;
}

Strip OfBeam(const ZoRtFxBeam &b) {
    Strip r{};
    r.start = b.start;
    r.end = b.end;
    r.width = b.width;
    r.pieceLength = b.pieceLength;
    r.jitter = b.jitter;
    r.colour = b.colour;
    r.seed = b.seed;
    r.ratio = b.widthRatio;
    r.taper = b.taperLength;
    r.fading = b.fading != 0;
    return r;
}

// Seeds: a slot keeps its seed on odd arc passes, so a requester that queues
// the same strips every pass keeps each jitter for two passes.
uint32_t Seed(uint32_t held) {
    uint32_t seed = held;
    // Beams use the arc queue's counter as well, so their seeds depend on ZoRtFxArcPass running
    // unpaused. A held seed of 0 is replaced on any pass.
    if ((d.arcQueue.frameCounter & 1) == 0 || held == 0)
        seed = ZoRtFxRandomStep();
    // Six more steps are taken whether or not the seed was kept, which spaces out the seeds of
    // strips queued one after another.
    for (int i = 0; i < 6; i++)
        ZoRtFxRandomStep();
    return seed;
}

void AddBeam(uint8_t kind, const ZoVec *start, const ZoVec *offset, uint32_t colour,
             float startWidth, float pieceLength, float jitter, float endWidth, float taperLength,
             uint8_t fading) {
    ZoRtFxBeamQueue &q = d.beamQueue;
    // A full queue or a null pointer drops the request without notice.
    if (q.count >= ZORTFX_BEAMS || !start || !offset)
        return;
    ZoRtFxBeam &b = q.beams[q.count];
    b.start = *start;
    b.end = Add(*start, *offset);
    b.width = startWidth;
    b.pieceLength = pieceLength;
    b.jitter = jitter;
    // Stored as a ratio because DrawStrip scales the start width: 2 to 0.5 gives 0.25. A start
    // width of 0 gets 1 to avoid the division.
    b.widthRatio = startWidth != 0 ? endWidth / startWidth : 1.0f;
    b.taperLength = taperLength;
    b.kind = kind;
    b.fading = fading;
    b.colour = colour;
    // The slot still holds the seed of the beam it had before; the other fields are simply
    // overwritten.
    b.seed = Seed(b.seed);
    q.count++;
}

} // namespace

void ZoRtFxArcAddDefault(uint8_t kind, const ZoVec *start, const ZoVec *end, const ZoVec *bulgeDir,
                         float width, float pieceLength, float jitter, float bulge,
                         uint32_t colour) {
    ZoRtFxArcAdd(kind, start, end, bulgeDir, width, pieceLength, jitter, bulge, colour, 0);
}

void ZoRtFxSetStripTexture0(ZoMtl *material, float uA, float vA, float uB, float vB) {
    ZoRtFxSetStripTexture(0, material, uA, vA, uB, vB);
}

void ZoRtFxBeamAdd(uint8_t kind, const ZoVec *start, const ZoVec *offset, uint32_t colour,
                   float startWidth, float pieceLength, float jitter, float endWidth,
                   float taperLength) {
    AddBeam(kind, start, offset, colour, startWidth, pieceLength, jitter, endWidth, taperLength, 0);
}

void ZoRtFxBeamAddFading(uint8_t kind, const ZoVec *start, const ZoVec *offset, uint32_t colour,
                         float startWidth, float pieceLength, float jitter, float endWidth,
                         float taperLength) {
    AddBeam(kind, start, offset, colour, startWidth, pieceLength, jitter, endWidth, taperLength, 1);
}

const ZoRtFxBeamQueue *ZoRtFxGetBeams() {
    return &d.beamQueue;
}

void ZoRtFxArcPass(int paused) {
    ZoRtFxArcQueue &q = d.arcQueue;
    // The beam pass resets these same counters, so they describe whichever pass ran last.
    d.stripRecords = d.stripQuads = 0;
    d.stripSum = 0;
    if (!paused)
        q.frameCounter++;
    else
        q.count = q.savedCount;
    const ZoRtFxStripTexture *slots = d.strips;
    // Slot 0 decides for the whole pass: without its material, arcs of the other groups are
    // dropped too.
    if (!slots[0].material || q.count <= 0) {
        q.savedCount = 0;
        q.count = 0;
        return;
    }
    const uint16_t kept = d.random;
    const VuMtx &m = *ZoRndrGetViewMatrix(0);
    ZoRndrStream *s = ZoRndrEffectsStream;
    Open(s);
    // Going through the arcs by group sets a material once for all strips that share it. Arcs are
    // therefore drawn in group order first and queue order second.
    for (int group = 0; group < ZORTFX_STRIP_TEXTURES; group++) {
        bool any = false;
        for (int i = 0; i < q.count && !any; i++)
            any = q.arcs[i].group == group;
        // A slot without a material has nothing to draw its strips with.
        if (!any || !slots[group].material)
            continue;
        ZoRndrStreamUpdateAttributes(s);
        ZoRndrStreamSetMaterial(s, slots[group].material);
        for (int i = 0; i < q.count; i++)
            if (q.arcs[i].group == group)
                DrawStrip(s, m, OfArc(q.arcs[i]), slots[group], i);
    }
    ZoRndrStreamClose(s);
    // DrawStrip reseeds the generator for each strip, so the earlier value is restored for other
    // users of the shared state.
    d.random = kept;
    q.savedCount = q.count;
    q.count = 0;
}

void ZoRtFxOverlayPass(int paused) {
    ZoRtFxBeamQueue &q = d.beamQueue;
    d.stripRecords = d.stripQuads = 0;
    d.stripSum = 0;
    // The records keep their seeds, so the replayed beams have the same jitter as before the
    // pause.
    if (paused)
        q.count = q.savedCount;
    const ZoRtFxStripTexture &slot = d.strips[0];
    // Clearing savedCount too keeps a later paused pass from bringing back older beams.
    if (!slot.material || q.count <= 0) {
        q.savedCount = 0;
        q.count = 0;
        return;
    }
    const uint16_t kept = d.random;
    const VuMtx &m = *ZoRndrGetViewMatrix(0);
    ZoRndrStream *s = ZoRndrBatchStream;
    Open(s);
    ZoRndrStreamUpdateAttributes(s);
    ZoRndrStreamSetMaterial(s, slot.material);
    for (int i = 0; i < q.count; i++)
        DrawStrip(s, m, OfBeam(q.beams[i]), slot, i);
    ZoRndrStreamClose(s);
    d.random = kept;
    q.savedCount = q.count;
    q.count = 0;
}
