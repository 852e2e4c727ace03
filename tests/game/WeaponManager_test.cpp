// Bullet flight: walls, grenades, deflection, ground hugging and the thrown
// sword, on small fixture worlds built with the terrain writer.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "SceneMgr.h"
#include "TargetManager.h"
#include "WeaponManager.h"
#include "creature.h"
#include "bulletdef.h"
#include "game_state.h"
#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Engine/Memory.h"
#include "gameapi/KovoSDK/Geoms/KdTerrain.h"
#include "kdtfile.h"
#include "support.h"
#include "tests/gameapi/KovoSDK/kdterrain_fixture.h"

namespace {

using zotools::KdtFace;

constexpr auto Floor = kovotest::FaceFloor;
constexpr auto Quad = kovotest::FaceQuad;
constexpr auto WallX = kovotest::FaceWallX;

struct Hit {
    int amount;
    uint32_t flags;
};
// Filled by the damage callback of TestTarget. That callback captures nothing, so it can reach
// only a global; SetUp and TearDown empty the list so that no hit passes from one test to another.
std::vector<Hit> hits;

// A target of radius 1 that records the damage it is dealt and never dies of it. Its matrix
// pointer leads to its own m, so it must not be copied or moved while a manager lists it.
struct TestTarget {
    explicit TestTarget(float x, float y, float z, uint32_t flags = 0) {
        m = ZoMtxIdentityConst;
        m.m[3][0] = x;
        m.m[3][1] = y;
        m.m[3][2] = z;
        t = {};
        t.radius = 1.0f;
        t.radiusSq = 1.0f;
        t.verticalScale = 1.0f;
        t.flags = flags;
        t.matrix = &m;
        t.damage = [](Target *, int amount, void *, int, void *, int flags, const VuVec *) {
            hits.push_back({amount, uint32_t(flags)});
        };
    }
    VuMtx m;
    Target t;
};

class WeaponFlight : public gametest::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        hits.clear();
        physics_.assign(kPhysicsBytes + 16, 0);
        // Rounds the start up to a multiple of 16; the 16 spare bytes in the vector leave room for
        // that. An address ending in 8 moves up by 8, and kPhysicsBytes still fit behind it.
        ptop_ = (Address(physics_.data()) + 15) & ~15u;
        KovoMemInit(&ptop_, ptop_ + kPhysicsBytes);
        UsePool();
        FrameTimingInit(0);
        // A frame is a twentieth of a second, so a bullet at speed 100 covers 5 units in one
        // Frame. The distances and tolerances of the tests below are chosen for this step.
        FrameTiming.dt = 0.05f;
        UpdateFrameTime();
        weapons_ = static_cast<WeaponManager *>(ThingsAdd(new WeaponManager()));
        targets_ = static_cast<TargetManager *>(ThingsAdd(new TargetManager(&top_, end_)));
    }
    void TearDown() override {
        // The managers go first, while the memory given to KovoMemInit is still in place. The
        // physics_ and terrain_ members are destroyed only after TearDown.
        ThingsClear();
        KovoMemInit(nullptr, 0);
        hits.clear();
        GameTest::TearDown();
    }
    // Puts a scene with the given faces into the world. The KdTerrain is made on the data of
    // terrain_, so that member has to live as long as the scene. A test that needs no walls or
    // floor leaves Build out.
    void Build(const std::vector<KdtFace> &faces) {
        terrain_ = std::make_unique<kovotest::LoadedTerrain>(zotools::WriteKdTerrain(faces));
        ASSERT_NE(terrain_->data, nullptr);
        scenes_ = static_cast<SceneManager *>(ThingsAdd(new SceneManager()));
        scenes_->scene = new KovoScene(16, 64);
        scenes_->scene->terrain = new KdTerrain(terrain_->data);
        scenes_->scene->terrain->SetGroup(1); // group 1: mask bit 0x2
    }
    // A live bullet of a definition at a position, flying along dir.
    Bullet &Fire(BulletDef &d, VuVec at, VuVec dir) {
        // Takes a slot from the pool and fills it by hand instead of going through FireBullet, so
        // a test sets the exact start, direction and speed. The result refers to the pool slot
        // itself and shows later changes by Frame.
        Bullet *b = weapons_->FreeBullet();
        EXPECT_NE(b, nullptr);
        b->Active = 1;
        b->Def = &d;
        b->Matrix = ZoMtxIdentityConst;
        b->Matrix.m[3][0] = at.x;
        b->Matrix.m[3][1] = at.y;
        b->Matrix.m[3][2] = at.z;
        b->LaunchPos = at;
        b->Dir = dir;
        b->Speed = d.Speed;
        // Seconds until the range is used up: range 50 at speed 100 gives 0.5, which is ten
        // frames. A definition without speed gets 0 instead of a division by zero.
        b->Life = d.Speed > 0 ? d.Range / d.Speed : 0;
        b->Damage = d.Damage;
        b->GroundHeight = 9999.9f;
        return *b;
    }
    // Fields a test does not set keep the values of BulletDefInit, and the tests count on them:
    // the damage of 25 expected in the deflection test comes from there.
    static BulletDef Def(float speed, float range) {
        BulletDef d;
        BulletDefInit(&d);
        d.Speed = speed;
        d.Range = range;
        return d;
    }
    void Frame() { weapons_->Update(nullptr, nullptr); }
    // Lists the target for the bullets. Frame updates the weapons only, so the target stays listed
    // over any number of frames until the next Announce replaces the list.
    void Announce(Target *t) {
        targets_->AddTarget(t);
        targets_->Update(nullptr, nullptr);
    }
    static float X(const Bullet &b) { return b.Matrix.m[3][0]; }

    static constexpr uint32_t kPhysicsBytes = 1 << 20;
    std::vector<uint8_t> physics_;
    uint32_t ptop_ = 0;
    std::unique_ptr<kovotest::LoadedTerrain> terrain_;
    SceneManager *scenes_ = nullptr;
    WeaponManager *weapons_ = nullptr;
    TargetManager *targets_ = nullptr;
};

// One frame would carry the bullet to x = 5, past the wall at 3, so the whole path has to be
// tested and not just its end. The bullet stops 0.3 in front of the wall, at 2.7.
TEST_F(WeaponFlight, AShotDetonatesShortOfTheWall) {
    Build({WallX(3, -10, 10, -10, 10)});
    BulletDef d = Def(100, 50);
    Bullet &b = Fire(d, {0, 1, 0, 1}, {1, 0, 0, 0});
    Frame();
    EXPECT_EQ(b.Active, 0);
    EXPECT_NEAR(X(b), 3.0f - 0.3f, 1e-3f);
}

TEST_F(WeaponFlight, ATimeGrenadeLandsAtHalfSpeedAndGoesOffLater) {
    Build({Floor(-50, 50, -50, 50, 0)});
    BulletDef d = Def(4, 40);
    d.Gravity = -9.8f;
    d.Motion = BULLET_MOTION_GRENADE;
    d.DetonateMode = BULLET_DETONATE_TIME;
    Bullet &b = Fire(d, {0, 0.5f, 0, 1}, {1, 0, 0, 0});
    float speedBefore = 0;
    int frames = 0;
    // Ends on the frame of the landing, with speedBefore holding the speed from just before it.
    // The limit of 100 frames keeps a grenade that never lands from hanging the test.
    while (b.Active && b.LandedTime == 0.0f && frames < 100) {
        speedBefore = b.Speed;
        Frame();
        frames++;
    }
    ASSERT_GT(b.LandedTime, 0.0f);
    EXPECT_LT(b.Speed, speedBefore * 0.6f);
    int after = 0;
    while (b.Active && after < 100) {
        Frame();
        after++;
    }
    EXPECT_EQ(b.Active, 0);
    // The fuse runs from the landing: 0.75 seconds are 15 frames of 0.05. The tolerance allows one
    // frame more or less.
    EXPECT_NEAR(after * FrameTiming.dt, 0.75f, 0.06f);
}

TEST_F(WeaponFlight, ATimeGrenadeBouncesOffATargetUnharmed) {
    Build({Floor(-50, 50, -50, 50, -20)});
    TestTarget t(3, 0, 0);
    Announce(&t.t);
    BulletDef d = Def(40, 40);
    // Almost no gravity, and a floor 20 units down, keep the flight straight so that only the
    // target can turn it. At 2 units a frame, two frames are enough to meet the sphere, which
    // begins at x = 2.
    d.Gravity = -0.001f;
    d.Motion = BULLET_MOTION_GRENADE;
    d.DetonateMode = BULLET_DETONATE_TIME;
    Bullet &b = Fire(d, {0, 0, 0, 1}, {1, 0, 0, 0});
    Frame();
    Frame();
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(b.Active, 1);
    EXPECT_LT(b.Dir.x, 0.0f); // turned back
    EXPECT_LT(b.Speed, 40.0f);
}

struct DeflectCase {
    int kelo;
    uint32_t flags;
    bool damaged;
};

// Kind 1 is deflected unless the target has flag 0x20 or 0x40, while flag 0x4000 deflects kind 0
// too. The target sits 0.5 to the side in z, so the shot passes its centre on the lower side and
// has to leave towards negative z.
TEST_F(WeaponFlight, BricksAndShieldsDeflect) {
    const DeflectCase cases[] = {
        {0, 0, true}, {1, 0, false}, {1, 0x20, true}, {1, 0x40, true}, {0, 0x4000, false},
    };
    for (const DeflectCase &c : cases) {
        hits.clear();
        // Frees the bullet of the case before, which is still flying if it was deflected.
        weapons_->Reset();
        TestTarget t(3, 0, 0.5f, c.flags);
        Announce(&t.t);
        BulletDef d = Def(100, 50);
        d.KeloKind = c.kelo;
        Bullet &b = Fire(d, {0, 0, 0, 1}, {1, 0, 0, 0});
        Frame();
        EXPECT_EQ(!hits.empty(), c.damaged) << c.kelo << " " << c.flags;
        if (c.damaged) {
            EXPECT_EQ(hits[0].amount, 25);
            EXPECT_EQ(hits[0].flags, 0x41u); // its kind and the colour bit; no owner
        } else {
            EXPECT_EQ(b.Active, 1);
            EXPECT_LT(b.Dir.z, 0.0f); // skimmed off to the side away from the centre
        }
    }
}

TEST_F(WeaponFlight, AGroundHuggerDiesAtAStepOrOverAGap) {
    // A ledge 1 unit down at x = 5, and nothing beyond x = 10.
    Build({Floor(-10, 5, -10, 10, 0), Floor(5, 10, -10, 10, -1)});
    // At 1 unit a frame the place of death is known only to a frame, hence the tolerance of 1.01.
    // The range lasts 100 frames, twice the limit of the loops, so no bullet here ends by age. A
    // hug height of 1.5 follows the drop of 1; one of 0.5 does not.
    BulletDef d = Def(20, 100);
    d.Flags = BULLET_FLAG_GROUNDHUG;
    d.GroundHugHeight = 1.5f;
    Bullet &deep = Fire(d, {0, 0.5f, 0, 1}, {1, 0, 0, 0});
    int frames = 0;
    while (deep.Active && frames < 50) {
        Frame();
        frames++;
    }
    EXPECT_NEAR(X(deep), 10.0f, 1.01f); // the step was survived, the gap was not

    // After a Reset the pool starts again at its first slot, so the second bullet can take over
    // the slot deep refers to. The check on deep therefore comes before this.
    weapons_->Reset();
    d.GroundHugHeight = 0.5f;
    Bullet &shallow = Fire(d, {0, 0.5f, 0, 1}, {1, 0, 0, 0});
    frames = 0;
    while (shallow.Active && frames < 50) {
        Frame();
        frames++;
    }
    EXPECT_NEAR(X(shallow), 5.0f, 1.01f);
}

TEST_F(WeaponFlight, AThrownSwordComesBack) {
    // A shorter step follows the curve more closely: 0.2 units a frame at launch speed.
    FrameTiming.dt = 0.02f;
    UpdateFrameTime();
    BulletDef d = Def(10, 10);
    d.Motion = BULLET_MOTION_SWORD;
    d.DetonateMode = BULLET_DETONATE_NONE;
    Bullet &b = Fire(d, {0, 0, 0, 1}, {0, 0, 1, 0});
    float furthest = 0;
    float last = 0;
    while (b.Active) {
        Frame();
        last = b.Matrix.m[3][2];
        furthest = std::fmax(furthest, last);
    }
    // The turning point lies at 10 times the sine of 45 degrees, about 7.07, and not at the full
    // range of 10. The return is allowed two steps of 0.2 from the start.
    EXPECT_NEAR(furthest, 10.0f * std::sin(3.14159265f / 4), 0.1f);
    EXPECT_NEAR(last, 0.0f, 0.4f);
}

TEST_F(WeaponFlight, ForgottenOwnersAndTheFullPool) {
    BulletDef d = Def(1, 50);
    Target owner{};
    Bullet &b = Fire(d, {0, 0, 0, 1}, {1, 0, 0, 0});
    b.Owner = &owner;
    EXPECT_EQ(WeaponManager::GetOwnerTeam(&owner), 0x20000u);
    EXPECT_EQ(WeaponManager::GetOwnerTeam(nullptr), 0u);
    EXPECT_TRUE(weapons_->RemoveDependancies(1, &owner));
    EXPECT_EQ(b.Owner, nullptr);
    // Starts at 1 because the bullet whose owner was removed is still active and holds a slot. No
    // Frame runs in between, so none of them can expire and free one.
    for (int i = 1; i < WEAPON_BULLETS; i++)
        Fire(d, {0, 0, 0, 1}, {1, 0, 0, 0});
    EXPECT_EQ(weapons_->FreeBullet(), nullptr);
    weapons_->Reset();
    EXPECT_EQ(weapons_->FreeBullet(), &weapons_->Bullets[0]);
}

} // namespace

namespace {

class WeaponFire : public WeaponFlight {
  protected:
    // A definition read into the table; its index.
    int Define(const BulletDef &d) {
        // Appends to the global table, as FireBullet takes a definition by its index and not by
        // pointer.
        BulletDefs.defs[BulletDefs.count] = d;
        return BulletDefs.count++;
    }
};

// With speed 0 the hit is dealt inside FireBullet, without a Frame. The hit point is 20 units
// away, so the damage is 30 - 0.5 * 20 = 20. The direction has length 2 and must not change that
// distance.
TEST_F(WeaponFire, AnInstantHitLosesDamageOverDistance) {
    Build({Floor(-50, 50, -50, 50, -20)});
    TestTarget t(21.3f, 0, 0); // its sphere met at 20.3, the hit point 0.3 short of it
    Announce(&t.t);
    BulletDef d = Def(0, 50);
    d.Damage = 30;
    d.DamageFalloff = 0.5f;
    const int i = Define(d);
    const VuVec at = {0, 0, 0, 1}, dir = {2, 0, 0, 0};
    weapons_->FireBullet(i, &at, &dir, nullptr, nullptr, 0, 0, 0);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].amount, 20);
    EXPECT_EQ(hits[0].flags, 0x40u);
    // The indexes just outside the table at either end fire nothing, so the hit count stays at 1.
    weapons_->FireBullet(-1, &at, &dir, nullptr, nullptr, 0, 0, 0);
    weapons_->FireBullet(BulletDefs.count, &at, &dir, nullptr, nullptr, 0, 0, 0);
    EXPECT_EQ(hits.size(), 1u);
}

// The counter is read before each shot and goes back to 0 after 5, so the seventh shot sees 0
// again. That shot lies in slot 6 and slot 7 is still free. Its life is 50 / 10 = 5 seconds.
TEST_F(WeaponFire, ProjectilesTakeThePoolInOrderAndBricksRotate) {
    BulletDef d = Def(10, 50);
    d.KeloKind = 1;
    const int i = Define(d);
    const VuVec at = {0, 0, 0, 1}, dir = {0, 0, 1, 0};
    std::vector<int> counters;
    for (int n = 0; n < 7; n++) {
        counters.push_back(weapons_->KeloCounter);
        weapons_->FireBullet(i, &at, &dir, nullptr, nullptr, 0, 0, 0);
    }
    EXPECT_EQ(counters, (std::vector<int>{0, 1, 2, 3, 4, 5, 0}));
    const Bullet &b = weapons_->Bullets[6];
    EXPECT_EQ(b.Active, 1);
    EXPECT_FLOAT_EQ(b.Life, 5.0f);
    EXPECT_FLOAT_EQ(b.Speed, 10.0f);
    EXPECT_EQ(b.Special, nullptr);
    EXPECT_FLOAT_EQ(b.Radius, 0.1f);
    // The matrix's third row points against the flight: -1 in z for a shot along +z.
    EXPECT_NEAR(b.Matrix.m[2][2], -1.0f, 1e-4f); // faces along its flight
    EXPECT_EQ(weapons_->Bullets[7].Active, 0);
}

struct TrailCase {
    float size, scale;
    int points;
};

// The steps change by the scale as the trail goes on. With size 1 and scale 0.5 they add up to
// less than 2 and never cover the 10 units, so only the limit of 256 points ends the trail. A step
// of zero or less gives a single point.
TEST_F(WeaponFire, TrailsEndWhateverTheirStep) {
    const TrailCase cases[] = {{2, 1, 5}, {0, 1, 1}, {-1, 1, 1}, {1, 0.5f, 256}, {2, 2, 2}};
    const VuVec a = {0, 0, 0, 1}, b = {10, 0, 0, 1};
    for (const TrailCase &c : cases) {
        BulletDef d = Def(0, 50);
        d.StepSize = c.size;
        d.StepScale = c.scale;
        VuVec out[256];
        EXPECT_EQ(WeaponManager::TrailPoints(d, a, b, out, 256), c.points)
            << c.size << " " << c.scale;
    }
}

TEST_F(WeaponFire, CreaturesFeelNoRecoil) {
    BulletDef d = Def(10, 50);
    d.RecoilImpulse = 15;
    const int i = Define(d);
    Creature shooter{};
    shooter.terr.orient = ZoMtxIdentityConst;
    // Leads from the owner target back to the creature, whose velocity the recoil would change.
    shooter.owner.creatureLinks[0] = &shooter;
    const VuVec at = {0, 0, 0, 1}, dir = {0, 0, 1, 0};
    weapons_->FireBullet(i, &at, &dir, &shooter.owner, nullptr, 0, 0, 0);
    EXPECT_FLOAT_EQ(shooter.terr.velocity.z, 0.0f);
    int player = 0;
    // The same shot now pushes the shooter back, against the +z of the shot: having a playerOwner
    // is the only difference between the two calls.
    shooter.playerOwner = &player; // the player's own record
    weapons_->FireBullet(i, &at, &dir, &shooter.owner, nullptr, 0, 0, 0);
    EXPECT_FLOAT_EQ(shooter.terr.velocity.z, -1.0f);
}

} // namespace
