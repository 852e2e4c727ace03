/*
 * Checks entries of the 256-entry gamma tables, built either from a power and a gain or from a
 * straight line raised to an exponent and held between x^4 and x^(1/4). Each row of cases picks
 * one of the two builders; whole tables are compared just for gamma one. Results are cut, not
 * rounded: 156.86 gives 156.
 */
#include <gtest/gtest.h>

#include "case_name.h"
#include "zogscn.h"

namespace {

struct GammaCase {
    const char *what;
    bool curve;
    float a, b, c;
    int index, entry;
};

// Curve rows work out (b + c x)^a with x = index / 255: index 102 is 0.4, so 0.25 + 0.5 * 0.4 =
// 0.45 and the entry is 114.
const GammaCase cases[] = {
    {"square at 128", false, 2, 1, 0, 128, 64},  // 255 (128/255)^2 = 64.25
    {"square at 200", false, 2, 1, 0, 200, 156}, // 156.86
    {"square keeps 255", false, 2, 1, 0, 255, 255},
    {"0^0 is 0", false, 0, 1, 0, 0, 0},
    {"x^0 is 1", false, 0, 1, 0, 1, 255},
    {"scaled up clamps", false, 1, 2, 0, 200, 255},
    {"half gain", false, 1, 0.5f, 0, 101, 50},       // 50.5
    {"curve above x^(1/4)", true, 1, 2, 0, 16, 127}, // (16/255)^(1/4) = 0.5005
    {"curve below x^4", true, 1, -1, 0, 128, 16},    // (128/255)^4 = 0.0635
    {"curve at 0", true, 1, 2, 0, 0, 0},
    {"curve line", true, 1, 0.25f, 0.5f, 102, 114},              // 0.25 + 0.2 = 0.45
    {"curve exponent", true, 2, 0.25f, 0.5f, 102, 51},           // 0.45^2 = 0.2025
    {"overflowed power is the top", false, 500, 1, 0, 200, 255}, // 0 x inf
    {"overflowed power keeps 0", false, 500, 1, 0, 0, 0},
};

class Gamma : public testing::TestWithParam<GammaCase> {
  protected:
    // Puts the identity table back, so that no case leaves its gamma to the next test.
    void TearDown() override { ZoGScnGammaSetCurve(1, 0, 1); }
};

TEST_P(Gamma, TableEntry) {
    const GammaCase &g = GetParam();
    const uint8_t *t = g.curve ? ZoGScnGammaSetCurve(g.a, g.b, g.c) : ZoGScnGammaSet(g.a, g.b);
    EXPECT_EQ(t[g.index], g.entry) << g.what;
}

INSTANTIATE_TEST_SUITE_P(Points, Gamma, testing::ValuesIn(cases), zotest::NameByWhat());

TEST(GammaTable, GammaOneMapsEveryValueToItself) {
    const uint8_t *power = ZoGScnGammaSet(1, 1);
    for (int i = 0; i < 256; i++)
        ASSERT_EQ(power[i], i);
    const uint8_t *line = ZoGScnGammaSetCurve(1, 0, 1);
    for (int i = 0; i < 256; i++)
        ASSERT_EQ(line[i], i);
}

} // namespace
