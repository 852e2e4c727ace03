// The batch programs on made-up batches of every layout (inside, crossing
// and outside the guard band, lit, skinned, faded), their GIF output and
// what they leave in data memory checked bit for bit against the sums the
// programs gave when they took one vertex at a time.
#include "zorndr_vu1.h"

#include <gtest/gtest.h>

#include <cstring>

#include "vu1_rig.h"

namespace {

constexpr uint32_t kTop = 0x100;

class ZoVuBatches : public zotest::Vu1ProgramRig {
  protected:
    // Fills consecutive floats, running on into the following quadwords. It draws on the seeded
    // generator, so adding or reordering calls changes the data behind them and with it the sums.
    void Floats(uint32_t qw, int count, float lo, float hi) {
        for (int i = 0; i < count; i++)
            Vec(qw)[i] = Between(lo, hi);
    }

    // The matrices, lights and material, then a batch of n vertices.
    void Scene(uint32_t layout, int n, uint32_t lightMode) {
        // Turns about y and moves z by 6. With x and z within 3, an unskinned vertex ends up
        // between z 1.8 and 10.2, in front of the eye. The clip matrix scales x and y by 2.5
        // against w = z, so vertices fall on both sides of the clip bounds.
        const float model[16] = {0.8f, 0, -0.6f, 0, 0,    1,      0, 0,
                                 0.6f, 0, 0.8f,  0, 0.5f, -0.25f, 6, 1};
        const float screen[16] = {300,   0,     0,    0, 0,  -300, 0,  0,
                                  32768, 32768, 1000, 1, 16, -8,   50, 0};
        const float clip[16] = {2.5f, 0, 0, 0, 0, 2.5f, 0, 0, 0, 0, 0.05f, 1, 0, 0, -0.2f, 0};
        std::memcpy(Vec(0), model, 64);
        std::memcpy(Vec(4), screen, 64);
        std::memcpy(Vec(8), clip, 64);
        Floats(12, 12, -1.0f, 1.0f); // light directions
        Floats(15, 12, 0.0f, 1.5f);  // light colours, ambient
        Floats(19, 4, 32.0f, 160.0f);
        Qw(23)[0] = lightMode;
        // Position, texture coordinates and colour take three quadwords, and normals and skin
        // weights add one each. The largest batch here, 42 vertices with normals, takes 168 and
        // ends at kTop + 170, clear of the tag at kTop + 210.
        const uint32_t stride =
            3 + ((layout & ZORNDR_BATCH_NORMALS) ? 1 : 0) + ((layout & ZORNDR_BATCH_SKIN) ? 1 : 0);
        Qw(kTop + 2)[0] = stride * uint32_t(n);
        Qw(kTop + 2)[1] = layout;
        const uint64_t tag = zotest::GifTagLo(uint32_t(n), true, 0, 3, true, 4);
        // Bit 18 of the upper word is PRIM's shading bit, so flat or Gouraud is picked at random
        // for each batch.
        const uint32_t t[4] = {uint32_t(tag), uint32_t(tag >> 32) | (Next() & 1) << 18, 0x512, 0};
        std::memcpy(Qw(kTop + 210), t, 16);
        if (layout & ZORNDR_BATCH_SKIN)
            Floats(kTop + ZORNDR_SKIN_PALETTE, 16 * int(ZORNDR_SKIN_SLOTS), -1.5f, 1.5f);
        for (int i = 0; i < n; i++) {
            const uint32_t base = kTop + 3 + stride * uint32_t(i);
            Floats(base, 3, -3.0f, 3.0f);
            Qw(base)[3] = (Next() % 5 == 0) ? 0x8001u : 0u; // kick flags of both entries
            for (int k = 0; k < 4; k++)
                Qw(base + 1)[k] = Next() % 8192;
            for (int k = 0; k < 4; k++)
                Qw(base + 2)[k] = Next() % 256;
            uint32_t at = base + 3;
            if (layout & ZORNDR_BATCH_NORMALS)
                Floats(at++, 4, -1.0f, 1.0f);
            if (layout & ZORNDR_BATCH_SKIN) {
                for (int k = 0; k < 4; k++) {
                    // Only the first two weights can be other than zero. The last two slot numbers
                    // are still random, so a zero weight meets an arbitrary palette matrix.
                    float w = k < 2 ? Between(0.0f, 1.0f) : 0.0f;
                    uint32_t u;
                    std::memcpy(&u, &w, 4);
                    // The weight's lowest byte gives way to the palette slot. That changes a
                    // weight below 1 by less than 1/65536, and slot numbers must fit in a byte.
                    Qw(at)[k] = (u & ~0xFFu) | (Next() % ZORNDR_SKIN_SLOTS);
                }
            }
        }
    }
};

struct Case {
    uint32_t layout;
    int vertices;
    bool clip, quads;
    uint32_t block, lightMode;
    // Both values cover all three rounds of a case together, not one batch.
    size_t writes;
    uint64_t sum;
};

TEST_F(ZoVuBatches, BatchesDrawAsTheVertexByVertexProgramsDrewThem) {
    constexpr uint32_t kL = ZORNDR_BATCH_LIST, kN = ZORNDR_BATCH_NORMALS, kS = ZORNDR_BATCH_SKIN;
    constexpr uint32_t kDir = ZORNDR_LIGHT_DIRECTIONAL, kMap = ZORNDR_LIGHT_MAPPED;
    const Case cases[] = {
        {0, 42, true, false, 10, 0, 1529, 0xe45fb659c76984eaull},
        {0, 41, false, false, 10, 0, 372, 0x671d174fc62ada6eull},
        {0, 13, true, true, 10, 0, 354, 0x3b593c35aae7d5acull},
        {kL, 39, true, false, 10, 0, 736, 0x0c1ed682c2ccbbe1ull},
        {kN, 42, true, false, 10, kDir, 1220, 0x1cf2a82aae05f6dfull},
        {kN | kL, 30, true, false, 10, kMap, 519, 0x8a0f9949004341ecull},
        {kS, 25, true, false, 10, 0, 796, 0x537d6bcd07e534a3ull},
        {kS | kN, 25, true, true, 10, kDir, 868, 0x71c6718f35da639aull},
        {kS | kN | kL, 24, false, false, 10, kDir, 219, 0x215a2664cb4b454cull},
        {kS | kL, 22, true, false, 10, 0, 372, 0x3051b4e750e266a2ull},
        {0, 42, true, false, 16, 0, 1529, 0x4371bb13949f81deull},
        {kN, 37, true, true, 16, kDir, 1192, 0x18f4e2dc89df4b4eull},
        {0, 1, true, false, 10, 0, 12, 0xd375b192e6882be9ull},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "layout " << c.layout << " n " << c.vertices);
        // Seeding from layout and count makes each case repeatable by itself. The two cases of
        // layout 0 with 42 vertices get the same input, one for block 10 and one for block 16, and
        // differ in their sums.
        seed = c.layout * 131u + uint32_t(c.vertices);
        // Clears what the previous case left in VU1 and in the sink, since both would otherwise
        // carry into this case's results.
        m.vu1.Reset();
        sink.writes.clear();
        // Names block 3 as the resident lower program and the case's block as the upper one,
        // before either is started.
        Mark(ZORNDR_PROGRAM_LOWER, 3);
        Mark(ZORNDR_PROGRAM_UPPER, c.block);
        // The generator is not reseeded between rounds, so three different batches run on the
        // state the one before left in VU1.
        for (int round = 0; round < 3; round++) {
            Scene(c.layout, c.vertices, c.lightMode);
            // The set-up program takes in the matrices before each batch. Its entry two
            // instructions further on is the one with clipping.
            m.vu1.Start(ZORNDR_PROGRAM_LOWER + (c.clip ? 2 : 0), kTop, 0);
            // Quads have their own entry six instructions into the upper program. Other batches
            // continue from where the set-up program stopped.
            if (c.quads)
                m.vu1.Start(ZORNDR_PROGRAM_UPPER + 6, kTop, 0);
            else
                m.vu1.Continue(kTop, 0);
        }
        EXPECT_EQ(sink.writes.size(), c.writes);
        EXPECT_EQ(Sum(), c.sum);
    }
}

} // namespace
