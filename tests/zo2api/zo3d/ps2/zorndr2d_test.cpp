/*
 * Calls the 2D, screen-space, line and face-on sprite functions and decodes the DMA packets they
 * leave in the streams, without rendering a picture. Most tests draw something, find its packet
 * with the fixture's Packet and Gif, and compare counts, colours and positions worked out for a 64
 * x 32 target centred on 2048. Positions are in sixteenths of a pixel. Packets pile up in a
 * stream, so a test that draws again either skips the earlier ones or clears the streams first.
 * Refused input is checked through an empty stream, an unmoved tail or a null result.
 */
#include "zorndr2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>
#include <string>

#include "fatal_trap.h"
#include "line_fixture.h"
#include "ps2dma.h"
#include "stream_tags.h"
#include "zocamera.h"
#include "zoerror.h"
#include "zomath.h"
#include "zoviewport.h"

namespace {

// Turns the 32-bit address in a DMA tag back into a pointer. It can only work for memory that lies
// in the low 4 GB of the address space.
const uint32_t *P(uint32_t a) {
    return reinterpret_cast<const uint32_t *>(static_cast<uintptr_t>(a));
}

// Materials, a 64 x 32 display and a camera at the origin looking along +z.
class TwoD : public zotest::LineScene {
  protected:
    // The stream's first packet that passes data through DIRECT (walking
    // CNT and NEXT tags as the controller does), and its GIF data.
    static const uint32_t *Packet(const ZoRndrStream *s, int skip = 0) {
        const uint32_t *t = s->head;
        while (t) {
            const uint32_t id = t[0] >> 28 & 7;
            // The skip count comes last in the condition, so it drops only for packets that match:
            // skip 1 returns the second one.
            if (id == ZODMA_CNT && t[2] == 0x10000000 && t[3] >> 24 == 0x50 && skip-- == 0)
                return t;
            // The quadword count leaves out the tag itself, hence the + 1. A CALL tag's data lies
            // elsewhere, so only its own four words are stepped over.
            if (id == ZODMA_CNT)
                t += 4 * ((t[0] & 0xFFFF) + 1);
            else if (id == ZODMA_CALL)
                t += 4;
            else if (id == ZODMA_NEXT && t[1])
                t = P(t[1]);
            else
                return nullptr;
        }
        return nullptr;
    }
    // Steps over the DMA tag to the GIF tag. A matching packet must be there, since a null result
    // is not checked.
    const uint32_t *Gif(int skip = 0) const { return Packet(ZoRndr2DStream, skip) + 4; }
    uint32_t DirectCount() const { return Packet(ZoRndr2DStream)[3] & 0xFFFF; }
};

TEST_F(TwoD, AFullReferenceRectangleCoversTheTarget) {
    ZoRndr2DRect(0, 0, 640 * 16, 224 * 16, 0x80FF0000, nullptr);
    const uint32_t *g = Gif();
    EXPECT_EQ(g[0] & 0x7FFF, 1u); // NLOOP closed to one sprite
    // The target's top-left corner is (2016, 2032) in GS space, or 32256 and 32512 in sixteenths.
    const uint32_t x0 = (2048 - 32) * 16, y0 = (2048 - 16) * 16;
    EXPECT_EQ(g[4 * 3], x0);
    EXPECT_EQ(g[4 * 3 + 1], y0);
    // Quadword 0 is the GIF tag, 1 the colour, 3 the first corner and 5 the opposite one, which
    // makes the count of 6 checked below.
    EXPECT_EQ(g[4 * 5], x0 + 64 * 16);
    EXPECT_EQ(g[4 * 5 + 1], y0 + 32 * 16);
    EXPECT_EQ(g[4 * 1 + 0], 0u); // R G B A unpacked
    // The packed colour has red in its lowest byte, so 0x80FF0000 is blue 0xFF with alpha 0x80.
    EXPECT_EQ(g[4 * 1 + 2], 0xFFu);
    EXPECT_EQ(g[4 * 1 + 3], 0x80u);
    EXPECT_EQ(DirectCount(), 6u);
    // The target-unit form with the target's own size lands on the same corners.
    ZoRndrStreamsClear(1);
    ZoRndr2DRectPx(0, 0, 64 * 16, 32 * 16, 0x80FF0000, nullptr, 0);
    EXPECT_EQ(Gif()[4 * 5], x0 + 64 * 16);
    EXPECT_EQ(Gif()[4 * 5 + 1], y0 + 32 * 16);
}

// The 64 x 32 target: reference coordinates scale by a tenth across and a
// seventh down; values near the int limits stop there instead of wrapping.
TEST_F(TwoD, CoordinatesNearTheIntLimitsStopThere) {
    constexpr int kMax = INT32_MAX, kMin = INT32_MIN;
    const int x0 = (2048 - 32) * 16, y0 = (2048 - 16) * 16;
    // The reference maps shrink their input first, so even the largest int leaves room for the
    // corner offset: 6400 becomes 640 + 32256. The target-unit maps only add the offset, so large
    // positive input must stop at the limit while the smallest int plus the offset still fits.
    const struct {
        int (*map)(int);
        int in, out;
    } cases[] = {
        {ZoRndr2DMapX, 6400, 640 + x0},
        {ZoRndr2DMapX, kMax, kMax / 10 + x0},
        {ZoRndr2DMapX, kMin, kMin / 10 + x0},
        {ZoRndr2DMapY, kMax, int(kMax / 7) + y0},
        {ZoRndr2DMapW, kMax, kMax / 10},
        {ZoRndr2DMapW, kMin, kMin / 10},
        {ZoRndr2DMapH, kMax, int(int64_t(kMax) * 32 / 224)},
        {ZoRndr2DMapH, kMin, kMin / 7},
        {ZoRndr2DMapPxX, kMax, kMax},
        {ZoRndr2DMapPxX, kMin, kMin + x0},
        {ZoRndr2DMapPxY, kMax - 1, kMax},
        {ZoRndr2DMapPxY, -5, y0 - 5},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.map(c.in), c.out) << c.in;
    // A sprite's far corner stops at the limit too.
    ZoRndr2DRectPx(kMax, 0, kMax, 16, 0x80FF0000, nullptr, 0);
    EXPECT_EQ(Gif()[4 * 5], uint32_t(kMax));
}

TEST_F(TwoD, TwoDrawsInARowStayContiguous) {
    ZoRndr2DLine(0, 0, 16, 16, 0x80FFFFFF, nullptr);
    const uint32_t *first = Packet(ZoRndr2DStream);
    const uint32_t qwc = first[0] & 0xFFFF;
    ZoRndr2DRectOutline(0, 0, 160, 160, 0x80FFFFFF, nullptr);
    const uint32_t *second = Packet(ZoRndr2DStream, 1);
    // Only CNT tags from the first to the second: the first one's NEXT tag
    // was written over.
    const uint32_t *t = first + 4 * (qwc + 1);
    // The loop passes only CNT and CALL tags, so a NEXT tag left between the two draws would stop
    // it short of the second packet.
    while (t < second && (t[0] >> 28 == ZODMA_CNT || t[0] >> 28 == ZODMA_CALL))
        t += t[0] >> 28 == ZODMA_CALL ? 4 : 4 * ((t[0] & 0xFFFF) + 1);
    EXPECT_EQ(t, second);
    const uint32_t *g = second + 4;
    EXPECT_EQ(g[0] & 0x7FFF, 1u);
    // Quadwords 2 to 6 hold the outline's points. One loop covers them all, which is why NLOOP is
    // 1.
    EXPECT_EQ(g[4 * 6], g[4 * 2]); // the fifth point closes on the first
    EXPECT_EQ(g[4 * 6 + 1], g[4 * 2 + 1]);
}

TEST_F(TwoD, PointArraysCloseTheirLoopCount) {
    const int pts[12] = {0, 0, 16, 0, 0, 16, 16, 16, 32, 32, 48, 48};
    // The first vertex gets (0.5, 0.25) and the remaining pairs are zero.
    const float uvs[12] = {0.5f, 0.25f};
    ZoRndr2DTriangles(pts, uvs, 2, 0x80808080, nullptr);
    const uint32_t *g = Gif();
    // Two triangles count as six vertices, and the loop count follows the vertices.
    EXPECT_EQ(g[0] & 0x7FFF, 6u);
    float s;
    std::memcpy(&s, g + 8, 4);
    EXPECT_EQ(s, 0.5f);
    EXPECT_EQ(g[4 * 3 + 2], 1u); // the list writes Z = 1
}

TEST_F(TwoD, ADrawnLineIsOneRegisterListPacket) {
    ZoPrimVtx v[2] = {};
    v[0] = {0, 0, 10, 1, 0, 0, 0x800000FF, 0, 0};
    v[1] = {1, 1, 10, 1, 0, 0, 0x8000FF00, 0, 0};
    ASSERT_EQ(ZoRndrLine3D(v, nullptr, nullptr), 1);
    // A register list packs two 64-bit registers into a quadword. PRIM and two pairs of colour and
    // position make five, padded to six: three quadwords and the GIF tag.
    EXPECT_EQ(DirectCount(), 4u);
    const uint32_t *g = Gif();
    EXPECT_EQ(g[0] & 0x7FFF, 1u);
    EXPECT_EQ(g[4], 1u);          // PRIM: line
    EXPECT_EQ(g[6], 0x800000FFu); // each end its own colour
    EXPECT_EQ(g[10], 0x8000FF00u);
    EXPECT_EQ(g[14], 0u); // padding
    EXPECT_EQ(g[15], 0u);
}

TEST_F(TwoD, LinesBeyondOnePlaneAreRejectedAndANearCutKeepsItsColour) {
    ZoPrimVtx far[2] = {};
    // Both ends lie beyond the far plane, so the line can be refused before anything is written.
    far[0] = {0, 0, 1e7f, 1, 0, 0, 0x80FFFFFF, 0, 0};
    far[1] = {1, 0, 2e7f, 1, 0, 0, 0x80FFFFFF, 0, 0};
    EXPECT_EQ(ZoRndrLine3D(far, nullptr, nullptr), 0);
    EXPECT_EQ(ZoRndr2DStream->head, nullptr);

    ZoPrimVtx cut[2] = {};
    cut[0] = {0, 0, -5, 1, 0, 0, 0x800000FF, 0, 0}; // behind the camera
    cut[1] = {0.5f, 0.5f, 10, 1, 0, 0, 0x8000FF00, 0, 0};
    // One end is behind the camera and the other in view, so the line is cut instead of refused.
    ASSERT_EQ(ZoRndrLine3D(cut, nullptr, nullptr), 1);
    const uint32_t *g = Gif();
    EXPECT_EQ(g[6], 0x800000FFu);
    EXPECT_EQ(g[10], 0x8000FF00u);
    // The cut end lies on the near plane: its depth is the clip volume's front.
    VuVec a{0, 0, -5, 1}, b{0.5f, 0.5f, 10, 1}, as = a, bs = b;
    const VuMtx *clip = ZoCameraGetClipMtx();
    VuVec ac, bc;
    // Multiplies a row vector by the matrix, giving the clip-space ends that ZoRndrClipLineEnd
    // takes beside the originals.
    auto mul = [](VuVec *o, const VuVec &v, const VuMtx *m) {
        float r[4];
        for (int c = 0; c < 4; c++)
            r[c] = v.x * m->m[0][c] + v.y * m->m[1][c] + v.z * m->m[2][c] + v.w * m->m[3][c];
        *o = {r[0], r[1], r[2], r[3]};
    };
    mul(&ac, a, clip);
    mul(&bc, b, clip);
    ZoRndrClipLineEnd(&as, &bs, &ac, &bc);
    // On the near plane z equals -w. The tolerance grows with w, and a small fixed part covers
    // values close to zero.
    EXPECT_NEAR(ac.z, -ac.w, 1e-3f * (ac.w < 0 ? -ac.w : ac.w) + 1e-4f);
}

TEST_F(TwoD, TheDebugQueueHolds4096Lines) {
    // Lines behind the camera: queued, then rejected by the flush.
    ZoRndrDebugLine *first = ZoRndrDebugLineAdd(1, 0, 0, -1, 0, 0, -2);
    // Starts at 1 because the first line already holds a slot. Both add functions draw on the same
    // capacity, so one line from the first and 4095 from the second leave no room.
    for (int i = 1; i < ZORNDR_DEBUG_LINES; i++)
        ASSERT_NE(ZoRndrDebugLineAdd2(1, 0, 0, -1, 0, 0, -2), nullptr);
    EXPECT_EQ(ZoRndrDebugLineAdd(1, 0, 0, -1, 0, 0, -2), nullptr);
    ZoRndrDebugLinesFlush();
    EXPECT_EQ(ZoRndrDebugLineCount(), 0);
    // The flush makes the slots free again, so the next line gets the very first one back.
    EXPECT_EQ(ZoRndrDebugLineAdd(1, 0, 0, 1, 0, 0, 2), first);
}

TEST_F(TwoD, AFlushOfRejectedLinesStillWritesItsPacket) {
    ZoRndrDebugLinesFlush();
    EXPECT_EQ(ZoRndr2DStream->head, nullptr); // both queues empty: nothing
    // Both ends lie past the far plane, so the flush finds a queued line but has nothing to draw.
    ZoRndrDebugLineAdd(0x80FFFFFF, 0, 0, 1e7f, 0, 0, 2e7f);
    ZoRndrDebugLinesFlush();
    ASSERT_NE(ZoRndr2DStream->head, nullptr);
    const uint32_t *second = Gif() + 8; // after the PRIM tag and its two words
    // The second GIF tag must still be closed, with a loop count of 0 and the end-of-packet bit
    // set, so that the packet is complete without vertices.
    EXPECT_EQ(second[0] & 0x7FFF, 0u);
    EXPECT_EQ(second[0] >> 15 & 1, 1u);
}

TEST_F(TwoD, VuRectanglesRefuseA3DMaterial) {
    zotest::ConsoleCapture out;
    ZoRndr2DVuRect(0x80FFFFFF, ZoMtlDefault3D(), 0, 0, 0, 10, 10);
    ZoRndr2DDrawPacket(ZoRndr2DStream, ZoMtlDefault3D());
    EXPECT_EQ(ZoRndr2DStream->head, nullptr);
    size_t n = 0;
    // Moving on by one character after each match keeps find from returning the same message
    // again. Each of the two refused calls must print it once.
    for (size_t at = 0; (at = out.text().find("Cannot Draw 2D Prims using a 3D material", at)) !=
                        std::string::npos;
         at++)
        n++;
    EXPECT_EQ(n, 2u);
    ZoRndr2DVuRect(0x80FFFFFF, nullptr, 0, 0, 0, 10, 10);
    const uint32_t *t = ZoRndr2DStream->head;
    // Passes over whatever comes first, such as called packets, until the tag whose second VIF
    // code is the rectangle's unpack.
    while (t[3] != 0x6C04C000u && (t[0] >> 28 == ZODMA_CNT || t[0] >> 28 == ZODMA_CALL))
        t += t[0] >> 28 == ZODMA_CALL ? 4 : 4 * ((t[0] & 0xFFFF) + 1);
    EXPECT_EQ(t[0] & 0xFFFF, 5u);
    EXPECT_EQ(t[3], 0x6C04C000u);
    EXPECT_EQ(t[4 * 6] >> 28, uint32_t(ZODMA_NEXT)); // tag and five, then NEXT
}

TEST_F(TwoD, PreparedPacketsAreCalledFromTheStream) {
    alignas(16) uint8_t buffer[160];
    // The cursor starts 8 bytes off a quadword boundary on purpose. The builder must align the
    // packet to buffer + 16, so the cursor moves by 8 bytes of padding and 96 of packet, 104 in
    // all.
    uint8_t *cursor = buffer + 8;
    void *packet = ZoRndr2DVuRectBuild(&cursor, 0x80FFFFFF, 0, 0, 0, 10, 10, 0, 0, 1, 1);
    EXPECT_EQ(packet, buffer + 16);
    EXPECT_EQ(cursor - (buffer + 8), 104);
    ZoRndr2DDrawPacket(packet, nullptr);
    ZoRndr2DDrawPacket(packet, nullptr);
    const uint32_t *t = ZoRndr2DStream->head;
    // Other CALL tags may come first, so the target address decides which one is the prepared
    // packet.
    while (t[0] >> 28 == ZODMA_CNT || (t[0] >> 28 == ZODMA_CALL && P(t[1]) != packet))
        t += t[0] >> 28 == ZODMA_CALL ? 4 : 4 * ((t[0] & 0xFFFF) + 1);
    EXPECT_EQ(t[0] >> 28, uint32_t(ZODMA_CALL));
    EXPECT_EQ(P(t[1]), packet);
    const uint32_t *next = t + 4;
    // Only CNT tags are passed here, so the second call must follow with no other CALL in between.
    while (next[0] >> 28 == ZODMA_CNT)
        next += 4 * ((next[0] & 0xFFFF) + 1);
    EXPECT_EQ(next[0] >> 28, uint32_t(ZODMA_CALL));
    EXPECT_EQ(P(next[1]), packet);
}

TEST_F(TwoD, SpriteBatchesCountTheirSprites) {
    ZoRndrCurrentStream = ZoRndrEffectsStream;
    ZoPacketChainLink(ZoRndrCurrentStream);
    // Taken after the chain link and before the batch, the tail marks where the batch's tag will
    // be written.
    const uint32_t *start = ZoRndrCurrentStream->tail;
    ZoRndrSpriteBatchBegin();
    for (int i = 0; i < 5; i++)
        ZoRndrStreamSprite(0, 0, 16, 16, 0x80808080, 0, 0, 0, 1, 1);
    ZoRndrGifBatchEnd();
    // Five sprites of three quadwords and one GIF tag make 16. The tail moves on by 17, as it also
    // passes the DMA tag.
    EXPECT_EQ(start[3] & 0xFFFF, 16u);
    EXPECT_EQ(start[4] & 0x7FFF, 5u);
    EXPECT_EQ(ZoRndrCurrentStream->tail, start + 4 * 17);
}

TEST_F(TwoD, FaceOnSpritesFaceTheCamera) {
    ZoFaceOnSprite f = {0, 0, 10, 0, 0, 0, 1, 1, 1.0f, 0.5f, 0.0f, 1.0f, {128, 128, 128, 128}};
    ZoRndrStream *s = &ZoMtlDefault3D()->stream;
    // Returns x and y of the four corners of the latest strip, eight values in all, or an empty
    // vector if no strip is found. It reads the stream at each call, so it can be used again after
    // another draw.
    auto corners = [s] {
        // The last strip in the stream: {CNT}, {FLUSHE, DIRECT 13}, GIF tag, 4 x 3 quadwords.
        const uint32_t *t = s->head, *last = nullptr;
        while (t && t[0] >> 28 == ZODMA_CNT) {
            // DIRECT 13 covers the GIF tag and four vertices of three quadwords. The vertices
            // start at word 12, and each one's position is its third quadword.
            if (t[6] == 0x10000000 && t[7] == (0x50000000u | 13))
                last = t;
            t += 4 * ((t[0] & 0xFFFF) + 1);
        }
        std::vector<uint32_t> xy;
        for (int i = 0; last && i < 4; i++)
            xy.insert(xy.end(), {last[12 + 12 * i + 8], last[12 + 12 * i + 9]});
        return xy;
    };
    EXPECT_EQ(ZoRndrFaceOnSprite(&f, nullptr, nullptr), 0);
    const std::vector<uint32_t> plain = corners();
    ASSERT_EQ(plain.size(), 8u);
    EXPECT_LT(plain[0], plain[2]); // corner 1 right of corner 0
    EXPECT_EQ(plain[1], plain[3]);
    // The sine and cosine of a full turn are only nearly 0 and 1 in floating point, yet the
    // corners must come out the same.
    f.sine = std::sin(6.2831853f), f.cosine = std::cos(6.2831853f); // a full turn
    ZoRndrFaceOnSprite(&f, nullptr, nullptr);
    EXPECT_EQ(corners(), plain);
    // Just outside the view volume: nothing more is written.
    ZoFaceOnSprite away = f;
    away.z = -1.0f;
    // Saved after the visible sprites, so an unchanged tail shows that the one behind the camera
    // added nothing.
    const uint32_t *tail = s->tail;
    ZoRndrFaceOnSprite(&away, nullptr, nullptr);
    EXPECT_EQ(s->tail, tail);
}

TEST_F(TwoD, ScreenLineListIsOneRegisterListOfItsVertices) {
    ZoScreenVtx v[4] = {};
    const float xy[4][2] = {{0, 0}, {0.5f, 0.25f}, {1, 1}, {0.25f, 0.5f}};
    for (int i = 0; i < 4; i++) {
        v[i].x = xy[i][0];
        v[i].y = xy[i][1];
        // The fraction is cut off, not rounded: 7.9 is sent as depth 7.
        v[i].z = 7.9f;
        v[i].s = v[i].t = v[i].q = 9; // not sent
        const uint8_t c[4] = {uint8_t(i), 0x20, 0x30, 0x80};
        std::memcpy(v[i].colour, c, 4);
    }
    ASSERT_EQ(ZoRndrScreenLineList(v, nullptr, 4), 1);
    // Each vertex is one colour and one position register, which fill a quadword, so four vertices
    // and the GIF tag make five.
    EXPECT_EQ(DirectCount(), 5u);
    const uint32_t *g = Gif();
    EXPECT_EQ(g[0] & 0xFFFF, 0x8000u | 4);                              // EOP, NLOOP 4
    EXPECT_EQ(g[1], (1u << 14) | (1u << 15) | (1u << 26) | (2u << 28)); // PRE, line, REGLIST, 2
    EXPECT_EQ(g[2], 0x51u);                                             // RGBAQ, XYZ2
    const float one = 1.0f;
    uint32_t q;
    std::memcpy(&q, &one, 4);
    for (int i = 0; i < 4; i++) {
        const uint32_t *d = g + 4 + 4 * i;
        // The colour bytes are stored red first, so a little-endian read puts the vertex index in
        // the lowest byte.
        EXPECT_EQ(d[0], 0x80302000u | uint32_t(i)) << i;
        // Q is sent as 1.0 whatever the vertex holds; the 9 set above must not appear.
        EXPECT_EQ(d[1], q);
        const uint32_t x = uint32_t(int(ZoViewportMapX(xy[i][0])));
        const uint32_t y = uint32_t(int(ZoViewportMapY(xy[i][1])));
        // Both coordinates share one word, x in the low 16 bits and y in the high 16, each cut to
        // a whole number first.
        EXPECT_EQ(d[2], (x & 0xFFFF) | y << 16) << i;
        EXPECT_EQ(d[3], 7u);
    }
    ZoRndrStreamsClear(1);
    ZoRndrScreenLineList(v, nullptr, 0); // a bare tag
    EXPECT_EQ(Gif()[0] & 0x7FFF, 0u);
    EXPECT_EQ(DirectCount(), 1u);
}

TEST_F(TwoD, ScreenRectangleColourAndScale) {
    // Screen polygons: {CNT}, {0, 0, FLUSHE, DIRECT n}, then the GIF tag.
    auto gif = []() -> const uint32_t * {
        for (const ZoDmaTag *tag : zotest::StreamTags(ZoRndr2DStream)) {
            const uint32_t *t = reinterpret_cast<const uint32_t *>(tag);
            // These packets carry their VIF codes in the quadword after the DMA tag, at t[6] and
            // t[7], where the fixture's Packet does not look.
            if (zotest::TagId(tag) == ZODMA_CNT && t[6] == 0x10000000 && t[7] >> 24 == 0x50)
                return t + 8;
        }
        return nullptr;
    };
    ZoScreenRect r = {0.25f, 0.5f, 0.5f, 0.25f, 4.0f, 0.0f, 0.0f, 1.0f, 0.5f, nullptr};
    ASSERT_EQ(ZoRndrScreenRect(&r), 1);
    const uint32_t *g = gif();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g[0] & 0x7FFF, 4u); // a four-corner strip
    float st[3];
    std::memcpy(st, g + 4 * (1 + 3 * 3), 12); // corner 3: (ub, vb)
    // With a scale of 4, S, T and Q are all divided by 4: (1, 0.5, 1) becomes (0.25, 0.125, 0.25).
    // S/Q and T/Q still give 1 and 0.5, so only the level of detail changes.
    EXPECT_EQ(st[0], 0.25f);
    EXPECT_EQ(st[1], 0.125f);
    EXPECT_EQ(st[2], 0.25f);
    EXPECT_EQ(g[4 * 2], 0xFFu); // untextured: white
    EXPECT_EQ(g[4 * 2 + 3], 0xFFu);
    const uint32_t *xyz = g + 4 * (3 + 3 * 3);
    // The far corner is position plus size: 0.25 + 0.5 across and 0.5 + 0.25 down, both 0.75.
    EXPECT_EQ(xyz[0], uint32_t(int(ZoViewportMapX(0.75f))));
    EXPECT_EQ(xyz[1], uint32_t(int(ZoViewportMapY(0.75f))));
    EXPECT_EQ(xyz[2], ZoVideo.maxDepth);
    // A scale of 1 or less keeps full detail.
    ZoRndrStreamsClear(1);
    // Dividing by 0.5 would raise Q to 2; it must stay at 1 instead.
    r.scale = 0.5f;
    ZoRndrScreenRect(&r);
    ASSERT_NE(gif(), nullptr);
    std::memcpy(st, gif() + 4 * (1 + 3 * 3), 12);
    EXPECT_EQ(st[0], 1.0f);
    EXPECT_EQ(st[2], 1.0f);
}

} // namespace
