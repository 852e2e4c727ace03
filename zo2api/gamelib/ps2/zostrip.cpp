// Suspended section strips: a fixed table of eight, simulated against one
// pusher per frame; ropes go to VU1 as batched tube packets.
#include "zostrip.h"

#include <cmath>
#include <cstring>

#include "../zogamelib_hooks.h"
#include "ps2dma.h"
#include "ps2packet.h"
#include "zocamera.h"
#include "zoerror.h"
#include "zogscn.h"
#include "zorndr.h"
#include "zotrig.h"

namespace {

// The used flag is set by ZoStripCreate past its argument checks and is cleared only by
// ZoStripStateReset. Until it is set, ZoStripUpdate and ZoStripDraw return at once.
struct StripModule {
    ZoStripInst table[ZOSTRIP_MAX];
    int used;
};
StripModule S;

// After 180 updates in a row with the push timer at zero a strip is no longer simulated. The
// counter stops at 16384 so that it can't run on for ever.
constexpr int kRestSleep = 180, kRestMax = 16384;

void Rotation(VuMtx *m, int16_t yaw, const ZoVec &at) {
    ZoMtxRotationY(m, ZoAngle(yaw));
    m->m[3][0] = at.x, m->m[3][1] = at.y, m->m[3][2] = at.z;
}

ZoVec Mid(const ZoVec *pair) {
    return {(pair[0].x + pair[1].x) * 0.5f, (pair[0].y + pair[1].y) * 0.5f,
            (pair[0].z + pair[1].z) * 0.5f};
}

// A section's summed edge coordinates.
ZoVec Sum(const ZoVec *pair) {
    // The sum is left undivided, so it is twice the midpoint. Slopes taken from two sums are
    // unaffected because the factor cancels.
    return {pair[0].x + pair[1].x, pair[0].y + pair[1].y, pair[0].z + pair[1].z};
}

// The horizontal length is a square root and can't be negative, so the angle stays within a
// quarter turn either way; its sign follows the height of edge 1 over edge 0.
int Roll(const ZoVec *pair) {
    const float dx = pair[1].x - pair[0].x, dz = pair[1].z - pair[0].z;
    return ZoAtan2Angle(pair[1].y - pair[0].y, std::sqrt(dx * dx + dz * dz));
}

// Rotations don't commute, so keep the order yaw, roll about X, pitch about Z. The translation row
// is written last, over whatever the rotations left there.
void Build(VuMtx *m, int16_t yaw, int roll, int pitch, const ZoVec &at) {
    ZoMtxRotationY(m, ZoAngle(yaw));
    ZoMtxPreRotateX(m, ZoAngle(roll));
    ZoMtxPreRotateZ(m, ZoAngle(pitch));
    m->m[3][0] = at.x, m->m[3][1] = at.y, m->m[3][2] = at.z;
}

int InstanceIndex(const ZoGScn *scene, const ZoGScnInstance *inst) {
    if (!scene || !scene->instances || inst < scene->instances ||
        inst >= scene->instances + scene->instanceCount)
        return -1;
    return int(inst - scene->instances);
}

// Adds downward speed to the one or two inner sections nearest the pusher. It changes velocities
// only; Simulate turns them into movement later in the same update.
void Push(ZoStripInst &s, const ZoVec &pusher) {
    const int n = s.sectionCount;
    const ZoVec m0 = Mid(s.edges[0]), mn = Mid(s.edges[n - 1]);
    const float dx = mn.x - m0.x, dz = mn.z - m0.z, rx = pusher.x - m0.x, rz = pusher.z - m0.z;
    const float len2 = dx * dx + dz * dz;
    // With both ends at the same place in plan there is no direction to project on, and the
    // divisions below would be by zero.
    if (len2 <= 0)
        return;
    // Projects the pusher on the line between the end midpoints, measured in sections. With n = 9,
    // a span of 16 along x and a pusher 5 along it, t = 16 * 5 * 8 / 256 = 2.5, so sections 2 and
    // 3 take half the push each.
    float t = (dx * rx + dz * rz) * float(n - 1) / len2;
    t = t < 0 ? 0 : t > float(n - 1) ? float(n - 1) : t;
    const int i = int(t);
    const float f = t - float(i);
    // Sideways offset from the centre line in half widths, clamped so that a pusher beyond an edge
    // counts as standing on it.
    float v = 2 * (dz * rx - dx * rz) / (std::sqrt(len2) * s.width);
    v = v < -1 ? -1 : v > 1 ? 1 : v;
    // The two shares add up to 1.5 times gravity * pushStrength wherever the pusher is: v = 0
    // gives 0.75 and 0.75, v = 1 gives 0.5 and 1.
    const float left = s.gravity * (3 - v) / 4 * s.pushStrength,
                right = s.gravity * (3 + v) / 4 * s.pushStrength;
    auto add = [&](int k, float w) {
        s.velocities[k][0].y += left * w;
        s.velocities[k][1].y += right * w;
    };
    if (f == 0) {
        // Sections 0 and n - 1 are the fixed anchors and take no push. At t = 0.25 only section 1
        // is pushed, with weight 0.25.
        if (i > 0 && i < n - 1)
            add(i, 1);
    } else {
        if (i > 0 && i < n - 1)
            add(i, 1 - f);
        if (i + 1 < n - 1)
            add(i + 1, f);
    }
}

// One step of a spring chain per update, with no time scale, so stiffness, damping and gravity are
// per-update amounts. The two edges are separate chains, joined only through the matrices built
// from them.
void Simulate(ZoStripInst &s) {
    const int n = s.sectionCount;
    // The velocities of all inner sections are worked out before any edge moves, so both
    // neighbours are read at their old positions. Moving edges inside this loop would make the
    // result depend on section order.
    for (int i = 1; i < n - 1; i++)
        for (int e = 0; e < 2; e++) {
            ZoVec &v = s.velocities[i][e];
            v.x -= v.x * s.damping;
            v.z -= v.z * s.damping;
            v.y += s.gravity - v.y * s.damping;
            const ZoVec &p = s.edges[i][e];
            for (int nb : {i - 1, i + 1}) {
                const ZoVec &q = s.edges[nb][e];
                const float d[3] = {q.x - p.x, q.y - p.y, q.z - p.z};
                float *vc[3] = {&v.x, &v.y, &v.z};
                // Each axis pulls on its own, with a linear part plus one that grows with the
                // square of the gap and keeps its sign. With stiffness 0.1 and a gap of 2 the pull
                // is 0.2 + 0.2 = 0.4.
                for (int c = 0; c < 3; c++)
                    *vc[c] += s.stiffness * d[c] + 0.5f * s.stiffness * std::fabs(d[c]) * d[c];
            }
        }
    for (int i = 1; i < n - 1; i++)
        for (int e = 0; e < 2; e++)
            ZoVecAdd(&s.edges[i][e], &s.edges[i][e], &s.velocities[i][e]);
    for (int i = 1; i < n - 1; i++) {
        // The pitch comes from the neighbours on both sides, so a section lies along the chord
        // across it.
        const ZoVec a = Sum(s.edges[i - 1]), b = Sum(s.edges[i + 1]);
        const float hx = b.x - a.x, hz = b.z - a.z;
        Build(&s.matrices[i], s.yaw, Roll(s.edges[i]),
              ZoAtan2Angle(b.y - a.y, std::sqrt(hx * hx + hz * hz)), Mid(s.edges[i]));
    }
    // An end has one neighbour, so its matrix is set at the mean height of the two midpoints,
    // while the edges themselves stay put.
    auto end = [&](int at, int other, int rollOf) {
        const ZoVec a = Sum(s.edges[at]), b = Sum(s.edges[other]);
        const float hx = b.x - a.x, hz = b.z - a.z;
        // The height is halved but the horizontal sums are not, which gives half the slope between
        // the midpoints: a neighbour 10 away and 2 lower gives -2 / 20. The sign is swapped at the
        // far end so that pitch is measured towards rising section numbers, as for the inner
        // sections.
        const float dy = at == 0 ? (b.y - a.y) / 2 : (a.y - b.y) / 2;
        ZoVec mid = Mid(s.edges[at]);
        mid.y = (a.y + b.y) / 4;
        Build(&s.matrices[at], s.yaw, Roll(s.edges[rollOf]),
              ZoAtan2Angle(dy, std::sqrt(hx * hx + hz * hz)), mid);
    };
    end(0, 1, 0);
    end(n - 1, n - 2, n - 2);
}

// Platforms must be removed from the terrain that was current when the strip was created, so that
// terrain is made current for the loop and the caller's is put back afterwards. The other fields
// stay until ZoStripCreate clears the slot.
void Release(ZoStripInst &s) {
    KdTerrain *kept = zogame::TerrainGetCurrent();
    zogame::TerrainSetCurrent(s.terrain);
    for (int i = 0; i < s.sectionCount && i < ZOSTRIP_SECTIONS; i++)
        if (s.sections[i])
            zogame::TerrainPlatformRemove(s.platforms[i]);
    s.inUse = 0;
    zogame::TerrainSetCurrent(kept);
}

void DrawAt(ZoGScn *scene, const ZoGScnInstance *inst, const VuMtx *m, uint8_t *drawn) {
    if (!scene || !scene->objects || inst->objectIndex < 0 ||
        inst->objectIndex >= scene->objectCount)
        return;
    // The flag is only ever raised here, so one drawn piece marks the whole strip; ZoStripDraw
    // clears it beforehand.
    if (ZoRndrSpecialObj(scene->objects[inst->objectIndex], m))
        *drawn = 1;
}

uint32_t *Put(uint32_t *p, uint32_t w) {
    *p++ = w;
    return p;
}
uint32_t *PutF(uint32_t *p, float f) {
    std::memcpy(p, &f, 4);
    return p + 1;
}
// A standard GIF tag with the three registers ST, RGBAQ, XYZ2.
uint32_t *GifTag(uint32_t *p, uint32_t nloop, uint32_t prim) {
    // NLOOP sits in the low bits, bit 15 is EOP, bit 46 enables the PRIM field at bit 47, the
    // format is packed, and NREG at bit 60 is 3.
    const uint64_t lo =
        uint64_t(nloop) | 1ull << 15 | 1ull << 46 | uint64_t(prim) << 47 | 0ull << 58 | 3ull << 60;
    std::memcpy(p, &lo, 8);
    // Registers are read from the lowest nibble up: 2 is ST, 1 is RGBAQ, 5 is XYZ2.
    const uint64_t hi = 0x512;
    std::memcpy(p + 2, &hi, 8);
    return p + 4;
}

} // namespace

// Forgets the strips without touching their platforms. ZoStripClearAll is the call that removes
// those, and it needs the table still filled.
void ZoStripStateReset() {
    std::memset(static_cast<void *>(&S), 0, sizeof S);
}

// A free slot also gives a pointer, so callers must check inUse.
ZoStripInst *ZoStripGet(int index) {
    return index >= 0 && index < ZOSTRIP_MAX ? &S.table[index] : nullptr;
}

int ZoStripCreate(ZoGScn *scene, ZoGScnInstance **sections, ZoGScnInstance *post, const ZoVec *a,
                  const ZoVec *b, int16_t yaw, int32_t sectionCount, int32_t postSpacing,
                  uint32_t ropeColour, float width, float stiffness, float damping, float gravity,
                  float pushStrength, float postOffset, float ropeHeight) {
    if (sectionCount >= 25)
        ZoConsolePrintf("to many sections/n");
    // The record holds 24 sections, and one section has no spacing.
    if (sectionCount < 2 || sectionCount > ZOSTRIP_SECTIONS || !a || !b)
        return -1;
    S.used = 1;
    int index = -1;
    for (int i = 0; i < ZOSTRIP_MAX && index < 0; i++)
        if (!S.table[i].inUse)
            index = i;
    if (index < 0)
        return -1;
    ZoStripInst &s = S.table[index];
    // Clearing also zeroes visible and drawn. A new strip therefore first moves after an update
    // has found it in range, a draw has shown it and another update follows.
    std::memset(static_cast<void *>(&s), 0, sizeof s);
    s.inUse = 1;
    s.scene = scene;
    s.terrain = zogame::TerrainGetCurrent();
    s.width = width, s.stiffness = stiffness, s.damping = damping, s.gravity = gravity;
    s.pushStrength = pushStrength, s.postOffset = postOffset, s.ropeHeight = ropeHeight;
    s.post = post;
    s.sectionCount = int8_t(sectionCount);
    // ZoStripDraw takes the section number modulo this spacing, so values below 1 are raised to 1.
    s.postSpacing = int8_t(postSpacing < 1 ? 1 : postSpacing);
    s.ropeColour = ropeColour;
    s.yaw = yaw;
    ZoVec d;
    ZoVecSub(&d, b, a);
    s.centre = {(a->x + b->x) / 2, (a->y + b->y) / 2, (a->z + b->z) / 2};
    // Squared half length of the span plus a margin of 1: a span of (6, 0, 8) gives 9 + 16 + 1 =
    // 26.
    s.boundRadiusSq = d.x * d.x / 4 + d.y * d.y / 4 + d.z * d.z / 4 + 1.0f;
    const float flat = std::sqrt(d.x * d.x + d.z * d.z);
    // Horizontal unit vector at right angles to the span; a span along +x gives +z. For a vertical
    // span it is zero and both edges fall on the centre line.
    const ZoVec side = flat > 0 ? ZoVec{-d.z / flat, 0, d.x / flat} : ZoVec{0, 0, 0};
    for (int i = 0; i < sectionCount; i++) {
        ZoVec p;
        // Dividing by sectionCount - 1 puts the first section on a and the last on b; the check
        // for at least two sections keeps the divisor above zero. The strip starts straight and
        // sags through Simulate.
        ZoVecAddScaled(&p, a, &d, float(i) / float(sectionCount - 1));
        s.edges[i][0] = {p.x - side.x * width / 2, p.y, p.z - side.z * width / 2};
        s.edges[i][1] = {p.x + side.x * width / 2, p.y, p.z + side.z * width / 2};
        Rotation(&s.matrices[i], yaw, p);
        s.sections[i] = sections ? sections[i] : nullptr;
        if (s.sections[i]) {
            // The platform is given the address of the matrix in the table, the same one Simulate
            // rewrites.
            const int h = zogame::TerrainPlatformAdd(&s.matrices[i],
                                                     uint16_t(InstanceIndex(scene, s.sections[i])));
            s.platforms[i] = int16_t(h);
            zogame::TerrainPlatformSetActive(h, 1);
        } else {
            s.platforms[i] = -1;
        }
    }
    s.activeTimer = 0;
    return index;
}

void ZoStripUpdate(const ZoVec *pusher) {
    if (!S.used || !pusher)
        return;
    const ZoCamera *cam = ZoCameraGetCurrent();
    for (ZoStripInst &s : S.table) {
        if (!s.inUse)
            continue;
        // Without a camera the strip keeps its last visible value. The test uses squared distances
        // throughout and so needs no root.
        if (cam) {
            const ZoVec eye{cam->mtx.m[3][0], cam->mtx.m[3][1], cam->mtx.m[3][2]};
            s.visible = ZoVecDistSq(&s.centre, &eye, nullptr) <
                        cam->farclip * cam->farclip + s.boundRadiusSq;
        }
        // Strips out of range, or of which the last draw showed nothing, are frozen, timers
        // included.
        if (!s.visible || !s.drawn)
            continue;
        const int n = s.sectionCount;
        // The push comes before the platform query, so it starts one update after someone steps
        // on. The timer is set back to 5 while stood on, which leaves five more pushes after
        // stepping off.
        if (s.activeTimer) {
            Push(s, *pusher);
            s.activeTimer--;
        }
        bool stood = zogame::TerrainPlatformQuery(s.platforms[0]) ||
                     zogame::TerrainPlatformQuery(s.platforms[n - 1]);
        // The query stands to the left of the ||, so each inner platform is queried even once
        // stood is true.
        for (int i = 1; i < n - 1; i++)
            stood = zogame::TerrainPlatformQuery(s.platforms[i]) || stood;
        if (stood)
            s.activeTimer = 5;
        if (s.activeTimer)
            s.restCount = 0;
        else if (s.restCount < kRestMax)
            s.restCount++;
        // A resting strip keeps its last edges and matrices. Standing on it zeroes restCount
        // above, so it wakes in the same update.
        if (s.restCount >= kRestSleep)
            continue;
        Simulate(s);
    }
}

// Builds a square tube along the points: 16 vertices per segment, four for each of its four faces.
// With fewer than two points or no packet room the rope is left out for this frame.
void ZoStripRopePacket(ZoRndrStream *, const float (*pts)[3], int count, uint32_t colour) {
    if (count < 2 || !pts)
        return;
    const int total = (count - 1) * 16;
    // Words: tag 4, header 8, per batch of at most 32: 12 + 4 + n + 8n.
    const int bytes = 16 + 32 + ((total + 31) / 32) * (64 + 32 * 9 + 32 * 4 * 2) + 64;
    if (!ZoRndrPacketRoom(ZoRndrPacketCursor, bytes))
        return;
    auto *p = static_cast<uint32_t *>(ZoDmaTagOpenCnt(ZoRndrPacketCursor));
    ZoDmaOpenTag->mark = ZODMA_CLIPQUAD3D;
    p = Put(p, ZoVifUnpack(ZOVIF_V4_32, 1, 86));
    p = GifTag(p, 0, 5);
    // The sideways direction comes from the first segment alone and serves the whole run, so a run
    // is expected to be straight in plan.
    const float sx0 = pts[1][2] - pts[0][2], sz0 = pts[0][0] - pts[1][0];
    const float sl = std::sqrt(sx0 * sx0 + sz0 * sz0);
    const ZoVec side = sl > 0 ? ZoVec{0.05f * sx0 / sl, 0, 0.05f * sz0 / sl} : ZoVec{0, 0, 0};
    const ZoVec up{0, 0.05f, 0};
    int done = 0;
    while (done < total) {
        // Batches hold whole segments: 42 is cut to 32, and since total is a multiple of 16, n is
        // 16 or 32 and never zero. A total of 48 goes out as 32 and then 16.
        int n = total - done < 42 ? total - done : 42;
        n -= n % 16;
        p = Put(p, ZoVifUnpack(ZOVIF_V4_32, 1, 210, ZOVIF_UNPACK_REL));
        p = GifTag(p, uint32_t(n), 4);
        p = Put(p, ZoVifUnpack(ZOVIF_V4_16, 1, 2, ZOVIF_UNPACK_REL));
        p = Put(p, uint32_t(3 * n)); // halfwords 3n, 0
        p = Put(p, 0);
        // Each vertex takes three quadwords in VU memory. This cycle writes one and skips two,
        // putting colours at 5, 8, 11; the later 3, 2 cycle fills the pairs at 3, 6, 9 between
        // them.
        p = Put(p, ZoVifStcycl(3, 1));
        p = Put(p, ZoVifUnpack(ZOVIF_V4_8, uint32_t(n), 5, ZOVIF_UNPACK_USN | ZOVIF_UNPACK_REL));
        for (int k = 0; k < n; k++)
            p = Put(p, colour);
        p = Put(p, ZoVifStcycl(3, 2));
        p = Put(p, ZoVifUnpack(ZOVIF_V4_32, uint32_t(2 * n), 3, ZOVIF_UNPACK_REL));
        for (int k = done; k < done + n; k++) {
            const int seg = k / 16, group = (k % 16) / 4, corner = k % 4;
            ZoVec c1 = side, c2 = up;
            // Each turn replaces (c1, c2) by (-c2, c1), so the faces run side to up, -up to side,
            // -side to -up and up to -side, which closes the tube.
            for (int g = 0; g < group; g++) {
                const ZoVec t{-c2.x, -c2.y, -c2.z};
                c2 = c1;
                c1 = t;
            }
            // Corners 0 and 1 lie on the segment's first point, 2 and 3 on its second. Vertex 22
            // is segment 1, group 1, corner 2.
            const float *pt = pts[seg + (corner >= 2)];
            const ZoVec &c = (corner & 1) ? c2 : c1;
            p = PutF(p, pt[0] + c.x);
            p = PutF(p, pt[1] + c.y);
            p = PutF(p, pt[2] + c.z);
            // In packed XYZ2 this bit holds back the drawing kick. Setting it on the first two
            // corners starts a new strip for each face, two triangles long.
            p = Put(p, corner < 2 ? 0x8000 : 0);
            p = Put(p, corner < 2 ? 0x800 : 0xBF0);
            p = Put(p, (corner & 1) ? 0x7F0 : 0x400);
            p = Put(p, 0);
            p = Put(p, 0);
        }
        // Back to plain contiguous writes, so the interleaving doesn't leak into later unpacks.
        p = Put(p, ZoVifStcycl(1, 1));
        p = Put(p, ZoVifMscal(0x306));
        done += n;
    }
    ZoRndrPacketCursor = static_cast<uint8_t *>(ZoDmaTagClose(p));
}

void ZoStripDrawRopes(ZoMtl *material, const float (*left)[3], const float (*right)[3],
                      const int *boundaries, uint32_t colour) {
    ZoRndrStream *stream = ZoRndrMainStream;
    if (!stream || !boundaries)
        return;
    ZoPacketChainLink(stream);
    ZoRndrStreamUpdateAttributes(stream);
    ZoRndrStreamSetMaterial(stream, material);
    VuMtx identity;
    ZoMtxIdentity(&identity);
    ZoRndrSetModelMatrix(&identity, 2);
    ZoRndrStreamLinkView2(stream);
    ZoRndrStreamLinkMatrix(stream, 0);
    ZoRndrStreamSetMicrocode(1, stream);
    // Boundaries are running offsets, and the first pair that doesn't rise ends the list: {0, 5,
    // 9, 9} draws points 0 to 4 and 5 to 8. The caller must repeat the last offset as a
    // terminator.
    for (int j = 0; boundaries[j] < boundaries[j + 1]; j++) {
        const int from = boundaries[j], n = boundaries[j + 1] - from;
        ZoStripRopePacket(stream, left + from, n, colour);
        ZoStripRopePacket(stream, right + from, n, colour);
    }
    ZoRndrStreamClose(stream);
}

void ZoStripDraw(ZoMtl *ropeMaterial) {
    if (!S.used)
        return;
    float left[ZOSTRIP_ROPE_POINTS][3], right[ZOSTRIP_ROPE_POINTS][3];
    // Room for the leading 0, one end per strip and the terminator.
    int boundaries[ZOSTRIP_MAX + 2] = {0};
    int runs = 1, points = 0;
    for (ZoStripInst &s : S.table) {
        if (!s.inUse || !s.visible)
            continue;
        s.drawn = 0;
        VuMtx r;
        ZoMtxRotationY(&r, ZoAngle(s.yaw));
        const ZoVec offsets[2] = {{0, 0, -s.postOffset}, {0, 0, s.postOffset}};
        for (int i = 0; i < s.sectionCount; i++) {
            if (s.sections[i])
                DrawAt(s.scene, s.sections[i], &s.matrices[i], &s.drawn);
            // Posts stand on every postSpacing-th section from 0: nine sections with spacing 3
            // give 0, 3 and 6. Rope points exist only at posts, so a strip without a post model
            // has no ropes.
            if (i % s.postSpacing || !s.post)
                continue;
            float(*ropes[2])[3] = {left, right};
            for (int e = 0; e < 2; e++) {
                ZoVec at;
                // The foot follows the section's full tilt, but the post below is drawn with the
                // yaw alone and so stays upright.
                ZoVecMtxTransform(&at, &offsets[e], &s.matrices[i]);
                // When the point arrays are full the posts are still drawn; only further rope
                // points are dropped.
                if (points < ZOSTRIP_ROPE_POINTS) {
                    ropes[e][points][0] = at.x;
                    ropes[e][points][1] = at.y + s.ropeHeight;
                    ropes[e][points][2] = at.z;
                }
                VuMtx m = r;
                m.m[3][0] = at.x, m.m[3][1] = at.y, m.m[3][2] = at.z;
                DrawAt(s.scene, s.post, &m, &s.drawn);
            }
            if (points < ZOSTRIP_ROPE_POINTS)
                points++;
        }
        // A strip that added no points must not add a boundary, since an empty run would end the
        // loop in ZoStripDrawRopes before the later strips.
        if (points != boundaries[runs - 1])
            boundaries[runs++] = points;
    }
    boundaries[runs] = points;
    if (points < 2)
        return;
    ZoStripDrawRopes(ropeMaterial, left, right, boundaries, S.table[0].ropeColour);
}

// The index is unsigned, so a negative number passed in, such as the -1 of a failed create,
// becomes huge and is ignored.
void ZoStripDestroy(uint32_t index) {
    if (index >= uint32_t(ZOSTRIP_MAX) || !S.table[index].inUse)
        return;
    Release(S.table[index]);
}

void ZoStripClearAll() {
    for (ZoStripInst &s : S.table)
        if (s.inUse)
            Release(s);
}
