// Debug drawing: the per-frame buffer's budget, the cull test, the replay of
// a halted frame and the line counts of the shapes, read from the
// renderer's queue of 3D debug lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "game/framework/DebugSettings.h"
#include "game/framework/debugdraw.h"
#include "game/player/Camera.h"
#include "tests/game/game_state.h"
#include "game/framework/gamesys.h"
#include "game/world/terrchar.h"
#include "line_fixture.h"
#include "stream_tags.h"
#include "zocamera.h"
#include "zorndr2d.h"

namespace {

// Shapes are either drawn at once or recorded in a buffer and replayed by a flush. Both ways end
// in the renderer's line queue, which the tests count. The fixture hands the code a buffer of its
// own, so that alignment, budget and stale contents can be checked.
class DebugDrawTest : public gametest::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        // The start is one byte in and then rounded up to 16, which costs at most 16 bytes; the
        // extra 32 cover that.
        buffer_.assign(DEBUGDRAW_BUFFER_BYTES + 32, 0);
        uint32_t cursor = Address(buffer_.data()) + 1; // rounded up to 16
        // Old bytes that look like line records: none may replay.
        for (uint32_t at = (cursor + 15) & ~15u;
             at + 64 <= Address(buffer_.data()) + buffer_.size(); at += 64) {
            // The first two words are overwritten below with the record's kind and flags. The 1e9
            // is far above any squared distance used here, and the end points are those of a_ and
            // b_.
            const float rec[16] = {0, 0, 1e9f, 0, 1, 0, 0, 1, 2, 0, 0, 1};
            std::memcpy(reinterpret_cast<void *>(uintptr_t(at)), rec, sizeof rec);
            const int32_t line = 3, flags = DEBUGDRAW_3D;
            std::memcpy(reinterpret_cast<void *>(uintptr_t(at)), &line, 4);
            std::memcpy(reinterpret_cast<void *>(uintptr_t(at + 4)), &flags, 4);
        }
        DebugDrawBufferAlloc(&DebugSettings, &cursor);
        EXPECT_EQ(Address(DebugDraws.buffer) % 16, 0u);
        EXPECT_EQ(cursor, Address(DebugDraws.buffer) + DEBUGDRAW_BUFFER_BYTES);
        // Culling measures from the camera, so with it at the origin a point's squared length is
        // its squared distance.
        ZoCameraGetCurrentRecord()->mtx = ZoMtxIdentityConst; // the camera at the origin
        DebugSettings.draw = 1;
    }
    // The count keeps growing over flushes and restarts within a test, so expectations are running
    // totals or differences.
    static int Queued() { return ZoRndrDebugLineCount(); }
    std::vector<uint8_t> buffer_;
    const VuVec a_ = {1, 0, 0, 1}, b_ = {2, 0, 0, 1};
};

TEST_F(DebugDrawTest, NothingIsRecordedBeforeTheFirstRestart) {
    DebugDrawFlush(); // the buffer's old bytes are no records
    EXPECT_EQ(Queued(), 0);
    // The argument after the colour selects drawing at once (1) or recording (0), and the last is
    // the squared cull distance. A recorded line is dropped as long as no restart has opened a
    // frame.
    DebugDrawLine(&a_, &b_, 0xff, 0, DEBUGDRAW_3D, 2500);
    DebugDrawFlush();
    EXPECT_EQ(Queued(), 0);
}

TEST_F(DebugDrawTest, ABufferHolds191LinesAndThenOneCross) {
    DebugDrawFrameRestart(0);
    for (int i = 0; i < 192; i++)
        DebugDrawLine(&a_, &b_, 0xff, 0, DEBUGDRAW_3D, 2500);
    // A line takes 64 bytes. After 191 of them 52 bytes are left, too few for the 192nd, which is
    // dropped whole.
    EXPECT_EQ(DebugDraws.budget, DEBUGDRAW_BUDGET - 191 * 64);
    DebugDrawCross(&a_, 0xff, 0, DEBUGDRAW_3D, 1.0f, 2500); // 48 bytes still fit
    // 52 - 48 = 4, so neither the second cross nor the circle fits.
    EXPECT_EQ(DebugDraws.budget, 4);
    DebugDrawCross(&a_, 0xff, 0, DEBUGDRAW_3D, 1.0f, 2500);
    DebugDrawCircle(&a_, 0xff, 0, DEBUGDRAW_3D, 1.0f, 2500);
    DebugDrawFlush();
    // The one recorded cross replays as three lines.
    EXPECT_EQ(Queued(), 191 + 3);
    // The end word behind the last record stays inside the buffer.
    EXPECT_LE(DebugDraws.write + 4, DebugDraws.buffer + DEBUGDRAW_BUFFER_BYTES);
}

TEST_F(DebugDrawTest, TheCullIsAStrictSquaredDistanceToEitherEnd) {
    // The squared distances are 100 and 1000000. With a cull of 2500 the near end alone is enough
    // to keep the line.
    const VuVec near = {10, 0, 0, 1}, far = {1000, 0, 0, 1};
    DebugDrawLine(&a_, &b_, 0xff, 1, DEBUGDRAW_3D, 0); // cull 0: nothing
    EXPECT_EQ(Queued(), 0);
    DebugDrawLine(&near, &far, 0xff, 1, DEBUGDRAW_3D, 2500);
    ASSERT_EQ(Queued(), 1);
    EXPECT_EQ(ZoRndrDebugLineAt(0)->x2, 1000.0f); // drawn whole
    const VuVec edge = {50, 0, 0, 1};
    DebugDrawLine(&edge, &far, 0xff, 1, DEBUGDRAW_3D, 2500); // 2500 is not below 2500
    EXPECT_EQ(Queued(), 1);
}

TEST_F(DebugDrawTest, AHaltedFrameReplaysTheLastRunningFrame) {
    DebugDrawFrameRestart(0);
    DebugDrawLine(&a_, &b_, 0x11, 0, DEBUGDRAW_3D, 2500);
    // Restarting as halted keeps the records but sets the budget to 0, so nothing new can be added
    // to the frame being replayed.
    DebugDrawFrameRestart(1);
    EXPECT_EQ(DebugDraws.budget, 0);
    DebugDrawLine(&a_, &b_, 0x22, 0, DEBUGDRAW_3D, 2500); // dropped
    DebugDrawLine(&a_, &b_, 0x33, 1, DEBUGDRAW_3D, 2500); // immediate: still drawn
    DebugDrawFlush();
    DebugDrawFlush();
    // One immediate line plus the same recorded line from two flushes: a flush does not use the
    // records up.
    ASSERT_EQ(Queued(), 3);
    EXPECT_EQ(ZoRndrDebugLineAt(0)->colour, 0x33u);
    EXPECT_EQ(ZoRndrDebugLineAt(1)->colour, 0x11u);
    EXPECT_EQ(ZoRndrDebugLineAt(2)->colour, 0x11u);
    DebugDrawFrameRestart(0); // running again: emptied
    DebugDrawFlush();
    EXPECT_EQ(Queued(), 3);
}

TEST_F(DebugDrawTest, WithDrawingOffOnlyImmediateShapesShow) {
    DebugSettings.draw = 0;
    DebugDrawFrameRestart(0);
    DebugDrawLine(&a_, &b_, 0xff, 0, DEBUGDRAW_3D, 2500);
    DebugDrawFlush();
    DebugDrawRender(&DebugSettings);
    EXPECT_EQ(Queued(), 0);
    DebugDrawLine(&a_, &b_, 0xff, 1, DEBUGDRAW_3D, 2500);
    EXPECT_EQ(Queued(), 1);
    DebugSettings.draw = 1;
    // The line recorded while drawing was off is still in the buffer and appears now that drawing
    // is on.
    DebugDrawRender(&DebugSettings);
    EXPECT_EQ(Queued(), 2);
}

TEST_F(DebugDrawTest, ShapesCostTheirLines) {
    VuMtx m = ZoMtxIdentityConst;
    const VuVec half = {1, 1, 1, 0};
    const VuVec lo = {0, 0, 0, 1}, hi = {1, 2, 3, 1};
    // All shapes share one signature so that a single loop can draw them, and each lambda picks
    // the arguments it needs. None captures anything, which is what lets them convert to a plain
    // function pointer.
    struct Shape {
        const char *name;
        int lines;
        void (*draw)(const VuMtx *, const VuVec *, const VuVec *, const VuVec *, int);
    };
    const Shape shapes[] = {
        {"ellipsoid", 120,
         [](const VuMtx *, const VuVec *p, const VuVec *, const VuVec *, int now) {
             DebugDrawEllipsoid(p, 1, now, DEBUGDRAW_3D, 1.0f, 2.0f, 2500);
         }},
        {"circle", 16,
         [](const VuMtx *, const VuVec *p, const VuVec *, const VuVec *, int now) {
             DebugDrawCircle(p, 1, now, DEBUGDRAW_3D, 1.0f, 2500);
         }},
        {"box", 12,
         [](const VuMtx *m, const VuVec *, const VuVec *h, const VuVec *, int now) {
             DebugDrawBox(m, h, 1, now, DEBUGDRAW_3D, 2500);
         }},
        {"cube", 12,
         [](const VuMtx *m, const VuVec *, const VuVec *, const VuVec *, int now) {
             DebugDrawCube(m, 1, now, DEBUGDRAW_3D, 0.5f, 2500);
         }},
        {"aabb", 12,
         [](const VuMtx *, const VuVec *lo, const VuVec *hi, const VuVec *, int now) {
             DebugDrawAABB(lo, hi, 1, now, DEBUGDRAW_3D, 2500);
         }},
        {"arc", 10,
         [](const VuMtx *, const VuVec *p, const VuVec *, const VuVec *, int now) {
             DebugDrawArc(p, 0, 16384, 1, now, DEBUGDRAW_3D, 1.0f, 2500);
         }},
        {"quad", 6,
         [](const VuMtx *, const VuVec *p, const VuVec *a, const VuVec *b, int now) {
             DebugDrawQuad(p, a, b, p, 1, now, DEBUGDRAW_3D, 2500);
         }},
        {"marker", 4,
         [](const VuMtx *m, const VuVec *, const VuVec *, const VuVec *, int now) {
             DebugDrawMarker(m, 1, now, DEBUGDRAW_3D, 1.0f, 2500);
         }},
        {"cross", 3,
         [](const VuMtx *, const VuVec *p, const VuVec *, const VuVec *, int now) {
             DebugDrawCross(p, 1, now, DEBUGDRAW_3D, 1.0f, 2500);
         }},
    };
    for (const Shape &s : shapes) {
        SCOPED_TRACE(s.name);
        for (int now : {1, 0}) {
            // Empties the buffer, or the flush below would replay the previous shape's lines as
            // well and spoil the difference.
            DebugDrawFrameRestart(0);
            const int before = Queued();
            // The vectors are passed by position: the aabb gets lo and half as its corners, and
            // the quad gets lo, half, hi and lo again.
            s.draw(&m, &lo, &half, &hi, now);
            if (!now)
                DebugDrawFlush();
            EXPECT_EQ(Queued() - before, s.lines) << "immediate " << now;
        }
    }
}

TEST_F(DebugDrawTest, AnArcFansFromMinusToPlusHalfItsWidth) {
    const VuVec o = {0, 0, 0, 1};
    // 16384 is a quarter of a 65536 turn, so the arc reaches 8192, or 45 degrees, to either side
    // of angle 0, which points along +z. With a radius of 2 the ends lie at x = -1.414 and 1.414,
    // both at z = 1.414.
    DebugDrawArc(&o, 0, 16384, 1, 1, DEBUGDRAW_3D, 2.0f, 2500);
    ASSERT_EQ(Queued(), 10);
    const ZoRndrDebugLine *first = ZoRndrDebugLineAt(0), *last = ZoRndrDebugLineAt(9);
    // P(0) at -8192 (-45 degrees), P(8) at +8192.
    EXPECT_NEAR(first->x2, -2 * std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(first->z2, 2 * std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(last->x2, 2 * std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(last->z2, 2 * std::sqrt(0.5f), 1e-4f);
}

} // namespace

namespace {

// The overhead map: lines go to the 2D stream, counted by its tags, in the
// current game camera's heading frame.
class DebugMapTest : public zotest::LineScene {
  protected:
    void SetUp() override {
        gametest::ResetGameState();
        LineScene::SetUp();
        ZoTrigInit();
        pool_.assign(1 << 16, 0);
        // The address is rounded up to 16 and the allocator gets 32768 of the vector's 65536
        // bytes, so the rounding cannot push its end past the vector.
        top_ = uint32_t(uintptr_t(pool_.data()) + 15) & ~15u;
        GlobalAllocatorInit(&top_, top_ + (1 << 15));
        game_ = static_cast<Camera *>(ThingsAdd(new Camera(nullptr, nullptr)));
        // With an identity heading frame the map's axes are the world's x and z, so the cases can
        // be given in world coordinates.
        game_->headingFrame = ZoMtxIdentityConst;
        ZoCameraGetCurrentRecord()->mtx = ZoMtxIdentityConst;
    }
    void TearDown() override {
        // The game state goes first and the line scene after it, the reverse of SetUp.
        gametest::ResetGameState();
        LineScene::TearDown();
    }
    // Tests compare this count before and after a call; growth means that something was drawn in
    // 2D.
    static size_t Tags() { return zotest::StreamTags(ZoRndr2DStream).size(); }
    std::vector<uint8_t> pool_;
    PoolRecord top_ = 0;
    Camera *game_ = nullptr;
};

struct MapCase {
    const char *name;
    VuVec a, b;
    bool drawn;
};

TEST_F(DebugMapTest, ALineIsDrawnWhenAnEndLiesInTheWindow) {
    // The right border at x = 4.375 belongs to the window and 4.4 is outside. Only the end points
    // are tested, so a line that crosses the whole window with both ends at 20 units is not drawn.
    const MapCase cases[] = {
        {"ahead of the heading", {0, 0, 1, 1}, {0, 0, 2, 1}, true},
        {"one end on the right border", {4.375f, 0, 0, 1}, {20, 0, 0, 1}, true},
        {"both ends outside, crossing", {-20, 0, 0, 1}, {20, 0, 0, 1}, false},
        {"just past the right border", {4.4f, 0, 0, 1}, {20, 0, 0, 1}, false},
    };
    for (const MapCase &c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = Tags();
        // The cull of 1e6 is far above the largest squared distance here, 400, so the window alone
        // decides.
        DebugLineDraw(&c.a, &c.b, 0xff, 1, DEBUGDRAW_MAP, 1e6f);
        EXPECT_EQ(Tags() > before, c.drawn);
    }
    // Without a current game camera only the 3D part draws.
    ThingsClear();
    const size_t before = Tags();
    const VuVec a = {0, 0, 1, 1}, b = {0, 0, 2, 1};
    // The map part adds no tag without a camera, but it must not stop the 3D part of the same
    // call.
    DebugLineDraw(&a, &b, 0xff, 1, DEBUGDRAW_MAP | DEBUGDRAW_3D, 1e6f);
    EXPECT_EQ(Tags(), before);
    EXPECT_EQ(ZoRndrDebugLineCount(), 1);
}

TEST_F(DebugMapTest, TheStatusBoxShowsOnlyWithTheFrameRateDisplay) {
    const size_t before = Tags();
    DebugStatusBox();
    EXPECT_EQ(Tags(), before);
    GameSys.displayFps = 1;
    DebugStatusBox();
    EXPECT_GT(Tags(), before);
}

TEST_F(DebugMapTest, ATerrainCharacterDrawsItsEllipsoidAndMarker) {
    TerrChar c{};
    TerrCharInit(&c);
    // Three units ahead of the camera, well within reach of the cull.
    const VuVec at = {0, 0, 3, 1};
    TerrCharSetYawPosition(&c, &at, 0);
    TerrCharDebugDraw(&c);
    // The ellipsoid's 120 lines come first, then the marker's 4.
    ASSERT_EQ(ZoRndrDebugLineCount(), 120 + 4);
    EXPECT_EQ(ZoRndrDebugLineAt(0)->colour, 0xffffffu); // airborne: white
    c.onGround = 1;
    TerrCharDebugDraw(&c);
    // The first drawing took entries 0 to 123, so 124 is the first ellipsoid line of the second
    // one, now in the colour of a character on the ground.
    EXPECT_EQ(ZoRndrDebugLineAt(124)->colour, 0xff00ffu);
}

} // namespace
