// The particle program on chunks of made-up slots (free, behind the eye, off
// the screen, out of the table, not a number), its GIF output and what it
// leaves in data memory checked bit for bit against the sums the program
// gave when it handled one slot at a time.
#include "zorndr_vu1.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "vu1_rig.h"

namespace {

constexpr uint32_t kTop = 0x100;

class ZoVuParticles : public zotest::Vu1ProgramRig {
  protected:
    // A scene: a turned, moved model; a projection whose w is the depth, so
    // some slots fall behind the eye and some off the screen.
    void Scene() {
        const float c = 0.8f, s = 0.6f;
        const float model[16] = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 3.5f, -2.25f, 18.0f, 1};
        const float screen[16] = {300,   0,     0,    0, 0,     -300,  0,      0,
                                  32768, 32768, 1000, 1, 16.0f, -8.0f, 500.0f, 0.25f};
        std::memcpy(Vec(0), model, 64);
        std::memcpy(Vec(4), screen, 64);
        float *blockA = Vec(0x3B);
        blockA[0] = 0;
        blockA[1] = -0.75f; // gravity
        blockA[2] = 0;
        blockA[3] = 10.0f; // the draw time
        for (uint32_t i = 0; i < 4; i++)
            Qw(0x3D)[i] = Next() & 0xFFFFF;
        for (uint32_t i = 0; i < 4; i++)
            Qw(0x3E)[i] = Next() & 0xFFFFF;
        for (uint32_t r = 0; r < 64; r++) {
            float *row = Vec(0x40 + 2 * r);
            for (int k = 0; k < 4; k++)
                row[k] = Between(-30000.0f, 30000.0f);
            row[4] = Between(-30000.0f, 30000.0f);
            row[5] = Between(-30000.0f, 30000.0f);
            row[6] = row[7] = 0;
        }
    }
    // A chunk of slots at TOP: its tag, then position and start time,
    // velocity and rate, a slot.
    void Chunk(bool glass) {
        uint32_t *tag = Qw(kTop);
        tag[0] = glass ? 24 : 32;
        tag[1] = 0;
        tag[2] = glass ? 0x52152512u : 0x35353513u;
        tag[3] = glass ? 0x52521u : 5u;
        const int slots = glass ? 12 : 32;
        for (int i = 0; i < slots; i++) {
            float *p = Vec(kTop + 1 + 2 * uint32_t(i));
            p[0] = Between(-40.0f, 40.0f);
            p[1] = Between(-30.0f, 30.0f);
            p[2] = Between(-40.0f, 40.0f);
            p[3] = Between(0.0f, 12.0f); // later than the draw time: not yet alive
            p[4] = Between(-3.0f, 3.0f);
            p[5] = Between(-1.0f, 4.0f);
            p[6] = Between(-3.0f, 3.0f);
            p[7] = Between(0.0f, 9.0f); // rows past 63 draw nothing
            switch (Next() % 8) {
            case 0:
                p[3] = std::numeric_limits<float>::quiet_NaN();
                break;
            case 1:
                p[7] = -std::numeric_limits<float>::infinity();
                break;
            case 2:
                p[2] = 1e30f;
                break;
            default:
                break;
            }
        }
    }
};

struct Case {
    uint32_t seed;
    bool glass;
    size_t writes;
    uint64_t sum;
};

TEST_F(ZoVuParticles, ChunksDrawAsTheSlotBySlotProgramDrewThem) {
    const Case cases[] = {
        {1, false, 494, 0x3ac7bb4fb5edb4aaull},
        {2, false, 481, 0x084a2c6be9b2bbc1ull},
        {3, true, 260, 0xfaaa1fb59a5a217eull},
        {4, true, 260, 0x29be05be73dfad1dull},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seed);
        seed = c.seed;
        m.vu1.Reset();
        sink.writes.clear();
        Scene();
        for (int chunk = 0; chunk < 3; chunk++) {
            Chunk(c.glass);
            m.vu1.Start(ZORNDR_PROGRAM_UPPER + (c.glass ? 11 : 3), kTop, 0);
        }
        EXPECT_EQ(sink.writes.size(), c.writes);
        EXPECT_EQ(Sum(), c.sum);
    }
}

} // namespace
