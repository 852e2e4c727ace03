// Renderer utilities: loose clipped quads, the textured screen line, the
// camera-side and pitch-yaw helpers, terrain points and the unsupported stop.
#include "zorndr_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fatal_trap.h"
#include "line_fixture.h"
#include "ps2dma.h"
#include "stream_tags.h"
#include "zocamera.h"
#include "zomath.h"
#include "zoplane.h"
#include "zorndr.h"
#include "zorndr2d.h"
#include "zoviewport.h"

namespace {

class RndrUtil : public zotest::LineScene {
  protected:
    // The first CNT packet of a stream whose tag carries the kind.
    static const uint32_t *Kind(const ZoRndrStream *s, uint8_t kind) {
        // Returns the tag's own words, so the packet's data begin at word 4. The result is null
        // when no CNT tag has the kind.
        for (const ZoDmaTag *tag : zotest::StreamTags(s)) {
            const uint32_t *t = reinterpret_cast<const uint32_t *>(tag);
            if (zotest::TagId(tag) == ZODMA_CNT && (t[0] >> 16 & 0xFF) == kind)
                return t;
        }
        return nullptr;
    }
};

struct QuadBatch {
    uint32_t nloop, count3, colours, vertices;
    std::vector<uint32_t> w; // the w words of the positions
};

// Reads the batches of a clipped-quads packet from its VIF words.
std::vector<QuadBatch> QuadBatches(const uint32_t *t) {
    std::vector<QuadBatch> out;
    // The tag's low half counts the quadwords behind it. A count of 2 puts the end at word 12.
    const uint32_t *w = t + 4, *end = t + 4 * ((t[0] & 0xFFFF) + 1);
    EXPECT_EQ(w[0], 0x6C010056u);
    EXPECT_EQ(w[1] & 0xFFFF, 0x8000u); // the fan template: NLOOP 0, EOP
    // PRIM starts at bit 47 of the 64-bit GIF tag, which is bit 15 of its upper word.
    EXPECT_EQ(w[2] >> 15 & 0x7FF, 5u); // PRIM 5
    // Steps over the unpack code and the four words of the template.
    w += 5;
    // Stops at the first word that does not open a batch, so padding behind the last batch is not
    // read as one.
    while (w < end && *w == 0x6C0180D2u) {
        QuadBatch b;
        b.nloop = w[1] & 0x7FFF;
        EXPECT_EQ(w[2] >> 15 & 0x7FF, 4u); // PRIM 4
        EXPECT_EQ(w[5], 0x6D018002u);
        b.count3 = w[6];
        EXPECT_EQ(w[8], 0x01000103u);
        // The unpack's count field is taken out here, and the mask in the next check leaves it
        // out. Each colour is one packed word, hence the step of 10 + colours.
        b.colours = w[9] >> 16 & 0xFF;
        EXPECT_EQ(w[9] & 0xFF00FFFFu, 0x6E00C005u);
        w += 10 + b.colours;
        EXPECT_EQ(w[0], 0x01000203u);
        b.vertices = w[1] >> 16 & 0xFF;
        EXPECT_EQ(w[1] & 0xFF00FFFFu, 0x6C008003u);
        // Each vertex takes two quadwords with the position first, so the w words lie 8 words
        // apart. A count of 8 gives four of them.
        for (uint32_t i = 0; i < b.vertices / 2; i++)
            b.w.push_back(w[2 + 8 * i + 3]);
        w += 2 + 4 * b.vertices;
        EXPECT_EQ(w[0], 0x01000101u);
        // Starts the program at 0x306, six instructions past 0x300.
        EXPECT_EQ(w[1], 0x14000306u);
        w += 2;
        out.push_back(b);
    }
    return out;
}

TEST_F(RndrUtil, ClipQuadsDrawWholeQuadsInBatchesOfForty) {
    std::vector<ZoPrimVtx> v(44);
    for (size_t i = 0; i < v.size(); i++)
        v[i] = {float(i), 1, 2, 1, 0, 0, 0x80000000u | uint32_t(i), 0.5f, 0.25f};
    struct Case {
        int count;
        std::vector<uint32_t> batches;
    };
    // Six vertices hold one whole quad, so two are dropped. 44 split into 40 and 4. With 3 or 0
    // the call still returns 1 and sends a packet, holding just the fan template.
    for (const Case &c : {Case{6, {4}}, Case{44, {40, 4}}, Case{3, {}}, Case{0, {}}}) {
        // Without the clear, Kind would find the packet of the previous case first.
        ZoRndrStreamsClear(1);
        ASSERT_EQ(ZoRndrClipQuads(v.data(), c.count, 0, ZoRndrMainStream), 1);
        const uint32_t *t = Kind(ZoRndrMainStream, ZODMA_CLIPQUAD3D);
        ASSERT_NE(t, nullptr) << c.count;
        const std::vector<QuadBatch> b = QuadBatches(t);
        ASSERT_EQ(b.size(), c.batches.size()) << c.count;
        for (size_t k = 0; k < b.size(); k++) {
            const uint32_t n = c.batches[k];
            EXPECT_EQ(b[k].nloop, n);
            EXPECT_EQ(b[k].count3, 3 * n);
            EXPECT_EQ(b[k].colours, n);
            EXPECT_EQ(b[k].vertices, 2 * n);
            for (uint32_t i = 0; i < n; i++)
                EXPECT_EQ(b[k].w[i], 0x7FFFu + (i % 4 < 2)) << i; // the kick table
        }
    }
}

TEST_F(RndrUtil, AScreenLineSendsTwoTexturedVertices) {
    ZoScreenVtx v[2] = {{0.25f, 0.5f, 7.5f, 2.0f, {1, 2, 3, 0x80}, 0.5f, 0.75f},
                        {1.0f, 1.0f, 9.0f, 1.0f, {4, 5, 6, 7}, 1.0f, 0.0f}};
    ASSERT_EQ(ZoRndrScreenLine(v, nullptr), 1);
    const uint32_t *t = nullptr;
    for (const ZoDmaTag *tag : zotest::StreamTags(ZoRndr2DStream)) {
        const uint32_t *q = reinterpret_cast<const uint32_t *>(tag);
        // There is no break, so the last matching packet wins: the one written most recently.
        if (zotest::TagId(tag) == ZODMA_CNT && q[6] == 0x11000000u)
            t = q;
    }
    ASSERT_NE(t, nullptr);
    // One GIF tag and two vertices of three registers each make 7 quadwords.
    EXPECT_EQ(t[7], 0x50000007u); // DIRECT 7
    const uint32_t *g = t + 8;
    EXPECT_EQ(g[0] & 0xFFFF, 0x8002u);                     // EOP, NLOOP 2
    EXPECT_EQ(g[1], (1u << 14) | (1u << 15) | (3u << 28)); // PRE, line, PACKED, 3
    // The register list reads from the lowest digit up: ST, RGBAQ, XYZ2. The first vertex
    // therefore has ST at g[4], colour at g[8] and position at g[12], and the second starts at
    // g[16].
    EXPECT_EQ(g[2], 0x512u);
    float st[3];
    std::memcpy(st, g + 4, 12);
    EXPECT_FLOAT_EQ(st[0], 0.5f);
    EXPECT_FLOAT_EQ(st[2], 2.0f);
    EXPECT_EQ(g[8], 1u);
    EXPECT_EQ(g[11], 0x80u);
    EXPECT_EQ(g[12], uint32_t(int(ZoViewportMapX(0.25f))));
    EXPECT_EQ(g[13], uint32_t(int(ZoViewportMapY(0.5f))));
    // Depth is cut to an integer, 7.5 to 7, not rounded.
    EXPECT_EQ(g[14], 7u);
    EXPECT_EQ(g[20 + 3], 7u); // the second vertex's alpha
}

TEST(RndrUtilMath, PitchAndYawOfADirection) {
    struct Case {
        ZoVec d;
        float pitch, yaw;
    };
    // Angles run 65536 to the turn, so 16384 is a quarter. Straight down is positive pitch, and
    // yaw grows from +z towards +x.
    for (const Case &c : {Case{{0, -1, 0}, 16384.0f, 0.0f}, Case{{0, 0, 1}, 0.0f, 0.0f},
                          Case{{1, 0, 0}, 0.0f, 16384.0f}}) {
        // Starting at -1 shows that the zero results are really written.
        float pitch = -1, yaw = -1;
        ZoDirToPitchYaw(&c.d, &pitch, &yaw);
        EXPECT_FLOAT_EQ(pitch, c.pitch);
        EXPECT_FLOAT_EQ(yaw, c.yaw);
    }
}

TEST_F(RndrUtil, TheCameraSideFollowsTheNormal) {
    // The camera at the origin; a triangle at z = 5 whose normal points to -z.
    const ZoVec a{0, 0, 5}, b{0, 1, 5}, c{1, 0, 5};
    // (b - a) x (c - a) is (0, 1, 0) x (1, 0, 0) = (0, 0, -1), towards the camera, and that side
    // is negative. Swapping b and c turns the normal round.
    EXPECT_LT(ZoTriCameraSide(&a, &b, &c), 0.0f);
    EXPECT_GT(ZoTriCameraSide(&a, &c, &b), 0.0f);
}

float FlatGround(const ZoVec *p, uint32_t, float, float, float) {
    // The huge height stands for no ground, so points at x of 46 or more must be left out.
    return p->x < 46.0f ? 1.0f : 2000000.0f; // ground on the lower half only
}

TEST_F(RndrUtil, TerrainPointsLeaveOutPointsWithoutGround) {
    // 24592 bytes are one 16-byte tag and 1024 points of 24 bytes. The 8 words are spare.
    alignas(16) static uint32_t packet[24592 / 4 + 8];
    // Without a terrain, nothing is ground: a bare RET.
    EXPECT_EQ(ZoRndrTerrainPointsPacket(0, packet), packet);
    EXPECT_EQ(packet[0] >> 28 & 7, uint32_t(ZODMA_RET));
    EXPECT_EQ(packet[0] & 0xFFFF, 0u);
    ZoRndrSetTerrainHeight(FlatGround);
    ZoRndrTerrainPointsPacket(0, packet);
    const uint32_t qwc = packet[0] & 0xFFFF;
    EXPECT_GT(qwc, 0u);
    // All 1024 points would fill 1536 quadwords, so a smaller count shows that some were dropped.
    EXPECT_LT(qwc, 1024u * 24 / 16);
    const uint32_t *w = packet + 4;
    // A point is six words: the unpack code, x, y, z and w, then the code that runs the program
    // on. Height is therefore w[2], the ground's 1.0 raised by 0.01.
    EXPECT_EQ(w[0], 0x6C018000u);
    float y;
    std::memcpy(&y, &w[2], 4);
    EXPECT_FLOAT_EQ(y, 1.01f);
    EXPECT_GE(w[4], 392u);
    EXPECT_LT(w[4], 392u + 64);
    EXPECT_EQ(w[5], 0x17000000u);
    // The callback is global and would otherwise stay in force for later tests.
    ZoRndrSetTerrainHeight(nullptr);
}

TEST(RndrUtilStop, UnsupportedIsFatal) {
    zotest::ConsoleCapture out;
    zotest::FatalTrap trap;
    // The trap catches the fatal stop and control comes back here, so its count and the console
    // text can be checked.
    ZoRndrUnsupported();
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(out.text().find("unsupported guff"), std::string::npos);
}

} // namespace
