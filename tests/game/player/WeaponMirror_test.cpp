// Bullets in the level's reflection boxes: a mirrored copy in the box's
// floor while inside, none once out.
#include <gtest/gtest.h>

#include "game/levels/LevelManager.h"
#include "game/world/TargetManager.h"
#include "game/player/WeaponManager.h"
#include "game/framework/bulletdef.h"
#include "tests/game/game_frame.h"
#include "game/framework/support.h"

namespace {

// Fires one bullet through a reflection box owned by a LevelManager and steps
// WeaponManager::Update by hand. After each step the bullet's Mirrored flag and MirrorMatrix are
// compared with its own Matrix.
class WeaponMirror : public gametest::GameFrameTest {};

TEST_F(WeaponMirror, ABulletInAReflectionBoxIsMirroredInItsFloor) {
    FrameTiming.dt = 0.05f;
    UpdateFrameTime();
    LevelManager *level = nullptr;
    auto [traps, text] = gametest::Trapped([&] { level = new LevelManager(&top_, end_); });
    ASSERT_EQ(traps, 0) << text;
    ASSERT_EQ(TheLevelManager, level);
    auto *weapons = new WeaponManager();
    VuVec lo = {0, 1, -2, 1}, hi = {4, 5, 2, 1};
    level->reflectionMin = &lo;
    level->reflectionMax = &hi;
    level->reflectionBoxCount = 1;
    BulletDef d;
    BulletDefInit(&d);
    d.Speed = 20;
    d.DetonateMode = BULLET_DETONATE_NONE;
    BulletDefs.defs[0] = d;
    BulletDefs.count = 1;
    const VuVec from = {-1, 3, 0, 1}, dir = {1, 0, 0, 0};
    weapons->FireBullet(0, &from, &dir, nullptr, nullptr, 0, 0, 0);
    const Bullet &b = weapons->Bullets[0];
    // Speed 20 times dt 0.05 moves the bullet one unit per Update, so from x -1 the five steps
    // land on 0 to 4. The end points lie on the box faces and count as outside.
    const int expected[] = {0, 1, 1, 1, 0}; // at x 0, 1, 2, 3, 4: inside strictly
    for (int inside : expected) {
        weapons->Update(nullptr, nullptr);
        SCOPED_TRACE(b.Matrix.m[3][0]);
        EXPECT_EQ(b.Mirrored, inside);
        if (b.Mirrored) {
            // Reflection about the floor y = 1 sends y to 2 * 1 - 3 = -1, while x is untouched.
            EXPECT_FLOAT_EQ(b.MirrorMatrix.m[3][1], 2 * 1.0f - 3.0f);
            EXPECT_FLOAT_EQ(b.MirrorMatrix.m[3][0], b.Matrix.m[3][0]);
            EXPECT_FLOAT_EQ(b.MirrorMatrix.m[1][1], -b.Matrix.m[1][1]);
        }
    }
    // The box corners are locals of this test, so the count drops to zero before teardown.
    level->reflectionBoxCount = 0;
    gametest::Trapped([&] {
        delete weapons;
        delete level;
    });
}

} // namespace
