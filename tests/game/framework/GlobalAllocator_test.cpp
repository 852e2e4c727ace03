/*
 * Checks the pool allocators and the list of views on the shared game fixture. AllocMem16 and
 * VPNEW move top_ towards end_ in steps of 16, and a request that does not fit must trap once,
 * return null and leave top_ alone. Views are requested with ViewAdd, walked from ViewListBegin
 * with ViewListNext until it gives null, and aged by ViewListAge. The last test follows the game
 * cameras from creation to removal and into the default view.
 */
#include <gtest/gtest.h>

#include "game/player/Camera.h"
#include "game/framework/GlobalAllocator.h"
#include "tests/game/game_state.h"

namespace {

using gametest::GameTest;
using gametest::Trapped;

TEST_F(GameTest, AllocMem16AlignsAndChecksTheEnd) {
    top_ += 3;
    UsePool();
    void *zero = AllocMem16(0);
    EXPECT_EQ(Address(zero) % 16, 0u);
    EXPECT_EQ(top_, Address(zero));
    EXPECT_EQ(top_ % 16, 0u);
    // The request for 0 bytes only aligned the top, so this block starts at the same address. Its
    // 20 bytes are rounded up to 32.
    void *a = AllocMem16(20);
    EXPECT_EQ(Address(a), Address(zero));
    EXPECT_EQ(top_, Address(a) + 32);

    uint32_t before = top_;
    auto [traps, text] = Trapped([&] { EXPECT_EQ(AllocMem16(end_ - top_ + 5), nullptr); });
    EXPECT_EQ(traps, 1);
    EXPECT_NE(text.find("Unsufficent buffer space to allocate"), std::string::npos);
    EXPECT_NE(text.find("5 short"), std::string::npos);
    EXPECT_EQ(top_, before);
}

TEST_F(GameTest, PoolNewChecksInitialisationAndTheEnd) {
    // Runs before UsePool, while the allocator has no pool to take from.
    auto [traps, text] = Trapped([] { EXPECT_EQ(VPNEW(16, 1), nullptr); });
    EXPECT_EQ(traps, 1);
    EXPECT_NE(text.find("VPNEW : not initialised"), std::string::npos);

    UsePool();
    uint8_t *p = static_cast<uint8_t *>(VPNEW(20, 1));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Address(p) % 16, 0u);
    EXPECT_EQ(top_, Address(p) + 32);
    // The end is checked even where the frame's own check does not run.
    uint32_t before = top_;
    auto [traps2, text2] = Trapped([&] { EXPECT_EQ(VPNEW(end_ - top_ + 1, 0), nullptr); });
    EXPECT_EQ(traps2, 1);
    EXPECT_NE(text2.find("1 short"), std::string::npos);
    EXPECT_EQ(top_, before);
    // A request for exactly what is left succeeds, so the limit itself is still in range.
    EXPECT_NE(VPNEW(end_ - top_, 0), nullptr);
    EXPECT_EQ(top_, end_);
}

// A view lives about a second past its last addition.
TEST_F(GameTest, ViewsExpireUnlessRenewed) {
    FrameTiming.dt = 0.1f;
    ViewRequest once = {1, {}, nullptr, VIEW_3D, nullptr};
    ViewRequest renewed = {2, {1, 2, 3, 4, 5}, nullptr, VIEW_WORLD, nullptr};
    ASSERT_EQ(ViewAdd(&once), 1);
    int framesSeen = 0;
    for (int frame = 0; frame < 30; frame++) {
        ASSERT_EQ(ViewAdd(&renewed), 1);
        int used = 0;
        bool onceSeen = false;
        ViewListBegin(GameViewCamera());
        ViewRecord *v = ViewListNext();
        // The default view comes first and is taken off before the loop, so used counts requested
        // views only.
        ASSERT_EQ(v, &Views.defaultView);
        EXPECT_EQ(v->flags, VIEW_DEFAULT_FLAGS);
        while ((v = ViewListNext())) {
            used++;
            onceSeen |= v->key == 1;
        }
        framesSeen += onceSeen;
        EXPECT_EQ(used, onceSeen ? 2 : 1);
        ViewListAge();
    }
    // At 0.1 a frame, one second is about ten frames. The range leaves room for rounding in the
    // summed steps.
    EXPECT_GE(framesSeen, 10);
    EXPECT_LE(framesSeen, 12);
    EXPECT_EQ(ViewFind(2)->params[4], 5u);
}

TEST_F(GameTest, EightOwnersGetRecordsAndANinthIsRefused) {
    for (uint32_t key = 1; key <= VIEW_MAX; key++) {
        ViewRequest r = {key, {}, nullptr, 0, nullptr};
        EXPECT_EQ(ViewAdd(&r), 1);
        EXPECT_EQ(ViewAdd(&r), 1); // renewing keeps one record
    }
    ViewRequest ninth = {99, {}, nullptr, 0, nullptr};
    EXPECT_EQ(ViewAdd(&ninth), 0);
    EXPECT_EQ(ViewFind(99), nullptr);
    EXPECT_EQ(ViewFind(0), nullptr);
}

} // namespace

namespace {

TEST_F(GameTest, TheDefaultViewTakesTheMainGameCamera) {
    UsePool();
    ViewListBegin(GameViewCamera());
    EXPECT_EQ(ViewListNext()->camera, nullptr);
    ThingsCreateSet(nullptr, "Camera", 0, &top_, end_);
    ThingsCreateSet(nullptr, "Camera", 0, &top_, end_);
    ASSERT_EQ(ThingRegistry.count, 2);
    EXPECT_EQ(MainGameCamera, ThingRegistry.slots[0]);
    EXPECT_EQ(SecondGameCamera, ThingRegistry.slots[1]);
    // The walk has to begin again, because the camera is handed over at ViewListBegin.
    ViewListBegin(GameViewCamera());
    EXPECT_EQ(ViewListNext()->camera, MainGameCamera);
    EXPECT_EQ(ViewListNext(), nullptr);
    ThingsRemoveLevel();
    EXPECT_EQ(MainGameCamera, nullptr);
    EXPECT_EQ(SecondGameCamera, nullptr);
}

} // namespace
