#include <gtest/gtest.h>

#include <vector>

#include "platform/launcher/launcher.h"

namespace {

struct StartCase {
    std::vector<const char *> words;
    int result;
    std::vector<uint16_t> values;
};
class LauncherStart : public testing::TestWithParam<StartCase> {};

TEST_P(LauncherStart, ReadsFiveParametersFromTheWords) {
    hw::Launcher launcher;
    launcher.Init();
    uint16_t v[hw::kLauncherParams] = {7, 7, 7, 7, 7};
    uint16_t *const out[hw::kLauncherParams] = {&v[0], &v[1], &v[2], &v[3], &v[4]};
    const StartCase &c = GetParam();
    EXPECT_EQ(launcher.Start(static_cast<int>(c.words.size()), c.words.data(), out), c.result);
    EXPECT_EQ(std::vector<uint16_t>(v, v + 5), c.values);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, LauncherStart,
    testing::Values(StartCase{{"prog", "1", "2", "3", "4"}, 1, {7, 7, 7, 7, 7}},
                    StartCase{{"prog", "1", "2", "3", "400", "2000"}, 0, {1, 2, 3, 400, 2000}},
                    StartCase{{"prog", "1", "x", "3", "-5", "70000", "extra"},
                              0,
                              {1, 0, 3, 65531, 70000 & 0xFFFF}}));

TEST(Launcher, EndKeepsTheReason) {
    hw::Launcher launcher;
    launcher.Init();
    EXPECT_FALSE(launcher.ended());
    launcher.End(105);
    EXPECT_TRUE(launcher.ended());
    EXPECT_EQ(launcher.reason(), 105);
    launcher.Reset();
    EXPECT_FALSE(launcher.ended());
}

} // namespace
