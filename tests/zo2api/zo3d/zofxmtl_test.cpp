#include "zofxmtl.h"

#include <gtest/gtest.h>

#include <cstring>

#include "camera_fixture.h"
#include "zomtl.h"

namespace {

class FxOffsets : public zotest::CameraTest {
  protected:
    static void Set(ZoMtl *m, float frequency, float amplitude) {
        std::memcpy(&m->p[0], &frequency, 4);
        std::memcpy(&m->p[3], &amplitude, 4);
    }
    alignas(16) float a_[32][4]{}, b_[32][4]{};
};

TEST_F(FxOffsets, TheSameTimeGivesTheSameOffsetsAndOnlyTimeMovesThem) {
    ZoMtl m{};
    Set(&m, 3.0f, 2.0f);
    MakeCurrent();
    EXPECT_EQ(ZoFxMtlRandomOffsets(&m, a_[0], 0.1f, 1.5f), a_[32]);
    ZoFxMtlRandomOffsets(&m, b_[0], 0.1f, 1.5f);
    EXPECT_EQ(std::memcmp(a_, b_, sizeof a_), 0);
    bool moved = false, sized = true;
    ZoFxMtlRandomOffsets(&m, b_[0], 0.1f, 2.5f);
    for (int i = 0; i < 32; i++) {
        moved |= a_[i][3] != b_[i][3];
        sized &= a_[i][2] == 1.0f && std::abs(a_[i][3]) <= 0.2f + 1e-6f;
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(sized);
}

TEST_F(FxOffsets, NoAmplitudeGivesCentredRecords) {
    ZoMtl m{};
    Set(&m, 3.0f, 0.0f);
    MakeCurrent();
    ZoFxMtlRandomOffsets(&m, a_[0], 0.1f, 1.5f);
    for (const auto &r : a_) {
        EXPECT_EQ(r[0], 0.0f);
        EXPECT_EQ(r[1], 0.0f);
        EXPECT_EQ(r[2], 1.0f);
        EXPECT_EQ(r[3], 0.0f);
    }
}

} // namespace
