// Bullet flight: walls, grenades, deflection, ground hugging and the thrown
// sword, on small fixture worlds built with the terrain writer.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "game/world/SceneMgr.h"
#include "game/world/TargetManager.h"
#include "game/player/WeaponManager.h"
#include "game/services/EffectsManager.h"
#include "game/services/ElectricWeaponArc.h"
#include "game/player/FPSPlayer.h"
#include "game/creatures/creature.h"
#include "game/creatures/creaturedata.h"
#include "game/framework/bulletdef.h"
#include "tests/game/game_state.h"
#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Engine/Memory.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Engine/RigidMass.h"
#include "gameapi/KovoSDK/Geoms/Geom.h"
#include "gameapi/KovoSDK/Geoms/KdTerrain.h"
#include "kdtfile.h"
#include "game/framework/support.h"
#include "zomemblk.h"
#include "zortfx.h"
#include "tests/gameapi/KovoSDK/kdterrain_fixture.h"

namespace {

using zotools::KdtFace;

// Short names for the terrain builders, so each test can lay out its world in a line or two.
constexpr auto Floor = kovotest::FaceFloor;
constexpr auto Quad = kovotest::FaceQuad;
constexpr auto WallX = kovotest::FaceWallX;

// One call of a target's damage handler, kept so that a test can check how much damage arrived,
// with which flags and at which part.
struct Hit {
    int amount;
    uint32_t flags;
    int part;
};
// Global because the handler in TestTarget is a lambda without captures and has nowhere else to
// write. It outlives a single case, so tests that loop over cases clear it before each one.
std::vector<Hit> hits;

// A target that records its damage instead of suffering it: a unit sphere at the given point. The
// target holds a pointer to the matrix beside it, so an object of this type must stay where it was
// built; a copy would still point at the first one's matrix.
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
        t.damage = [](Target *, int amount, void *, int part, void *, int flags, const VuVec *) {
            hits.push_back({amount, uint32_t(flags), part});
        };
    }
    VuMtx m;
    Target t;
};

// The world the flight tests share: a physics heap, the frame clock, a weapon manager and a target
// manager. Terrain is left to Build, since some tests fly in empty space. Bullets either come from
// Fire, which fills a pool slot by hand, or from the manager's own FireBullet, which looks up a
// definition by index.
class WeaponFlight : public gametest::GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        hits.clear();
        // The 16 spare bytes pay for rounding the start up to a 16-byte boundary on the next line;
        // that skips at most 15 bytes, so the full kPhysicsBytes still fit.
        physics_.assign(kPhysicsBytes + 16, 0);
        ptop_ = (Address(physics_.data()) + 15) & ~15u;
        KovoMemInit(&ptop_, ptop_ + kPhysicsBytes);
        UsePool();
        FrameTimingInit(0);
        // Steps follow from this: a speed of 100 covers 5 units a frame, a speed of 20 covers 1.
        // UpdateFrameTime has to follow a change of dt, as it does again in the sword test.
        FrameTiming.dt = 0.05f;
        UpdateFrameTime();
        weapons_ = static_cast<WeaponManager *>(ThingsAdd(new WeaponManager()));
        targets_ = static_cast<TargetManager *>(ThingsAdd(new TargetManager(&top_, end_)));
    }
    void TearDown() override {
        hits.clear();
        GameTest::TearDown();
    }
    // Loads a world of the given faces and hangs it in a new scene. The loaded data stays in
    // terrain_ because the KdTerrain is built over it. Needed before any test touches scenes_,
    // which is null until then.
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
        // Takes the slot without going through FireBullet, so the flight is tested apart from the
        // launch. The bullet keeps a pointer to the definition, not a copy: it must outlive the
        // bullet, and later edits to it reach a live one.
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
        // Seconds of flight: a range of 50 at speed 100 gives 0.5, or ten frames of 0.05. A speed
        // of zero would divide by zero, so it gets no life at all.
        b->Life = d.Speed > 0 ? d.Range / d.Speed : 0;
        b->Damage = d.Damage;
        b->GroundHeight = 9999.9f;
        return *b;
    }
    // Starts from the engine's defaults and sets just speed and range. Tests that leave Damage
    // alone rely on the default, which is where their expected 25 comes from. A speed of 0 makes
    // an instant shot when fired through FireBullet.
    static BulletDef Def(float speed, float range) {
        BulletDef d;
        BulletDefInit(&d);
        d.Speed = speed;
        d.Range = range;
        return d;
    }
    void Frame() { weapons_->Update(nullptr, nullptr); }
    // The target manager's update follows the add because the shot is to see the target in the
    // same frame. For several targets at once, WeaponShots has AnnounceAll, which adds them all
    // before a single update.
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

// The first step is 5 units long and the wall stands at 3, so the shot must be stopped within the
// step. It ends 0.3 before the surface, at 2.7.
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
    // LandedTime stays zero until the grenade touches down. The speed is saved before each frame,
    // so after the loop speedBefore holds the value from just before the landing.
    while (b.Active && b.LandedTime == 0.0f && frames < 100) {
        speedBefore = b.Speed;
        Frame();
        frames++;
    }
    ASSERT_GT(b.LandedTime, 0.0f);
    // A halved speed passes under 0.6 with some room, while an unchanged one would not.
    EXPECT_LT(b.Speed, speedBefore * 0.6f);
    int after = 0;
    while (b.Active && after < 100) {
        Frame();
        after++;
    }
    EXPECT_EQ(b.Active, 0);
    // The fuse runs 0.75 seconds from the landing, about 15 frames of 0.05. The tolerance is
    // slightly over one frame, since the count can only be whole frames.
    EXPECT_NEAR(after * FrameTiming.dt, 0.75f, 0.06f);
}

TEST_F(WeaponFlight, ATimeGrenadeBouncesOffATargetUnharmed) {
    Build({Floor(-50, 50, -50, 50, -20)});
    TestTarget t(3, 0, 0);
    Announce(&t.t);
    BulletDef d = Def(40, 40);
    // Almost no gravity, so the grenade stays level with the target's centre, and the floor at -20
    // is out of reach.
    d.Gravity = -0.001f;
    d.Motion = BULLET_MOTION_GRENADE;
    d.DetonateMode = BULLET_DETONATE_TIME;
    Bullet &b = Fire(d, {0, 0, 0, 1}, {1, 0, 0, 0});
    // A frame covers 2 units and the sphere's near side is at x = 2, right where the first step
    // ends; the second frame makes sure that the contact has happened.
    Frame();
    Frame();
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(b.Active, 1);
    EXPECT_LT(b.Dir.x, 0.0f); // turned back
    EXPECT_LT(b.Speed, 40.0f);
}

TEST_F(WeaponFlight, AGrenadeFliesThroughOpenAirEveryFrame) {
    Build({Floor(-50, 50, -50, 50, 0)});
    BulletDef d = Def(4, 40);
    d.Gravity = -9.8f;
    d.Motion = BULLET_MOTION_GRENADE;
    d.DetonateMode = BULLET_DETONATE_TIME;
    Bullet &b = Fire(d, {0, 10, 0, 1}, {1, 0, 0, 0});
    float x = 0, y = 10, vy = 0;
    for (int f = 0; f < 5; f++) {
        Frame();
        // Speed is changed before position, and the order matters for the expected numbers: the
        // first frame gives vy = -0.49 and y = 10 - 0.0245 = 9.9755. Moving first would leave y at
        // 10 and fail the tolerance.
        vy += d.Gravity * FrameTiming.dt;
        x += 4 * FrameTiming.dt;
        y += vy * FrameTiming.dt;
        EXPECT_NEAR(X(b), x, 1e-3f) << f;
        EXPECT_NEAR(b.Matrix.m[3][1], y, 1e-3f) << f;
    }
    EXPECT_EQ(b.LandedTime, 0.0f);
}

// A target's place relative to the wall, whether it should be hurt, and the x at which the bullet
// should end.
struct WallCase {
    float targetX; // the wall stands at x 3
    bool damaged;
    float wentOff;
};

TEST_F(WeaponFlight, AShotMeetsATargetBeforeAWallButNotBehindIt) {
    Build({WallX(3, -10, 10, -10, 10)});
    // Near sides decide: the sphere at 1.5 begins at 0.5, before the wall, and the one at 4.5
    // begins at 3.5, behind it. Both lie inside one 5-unit step, so the nearer obstacle has to
    // win; each stop is then pulled back by 0.3.
    const WallCase cases[] = {{1.5f, true, 0.5f - 0.3f}, {4.5f, false, 3.0f - 0.3f}};
    for (const WallCase &c : cases) {
        SCOPED_TRACE(c.targetX);
        hits.clear();
        weapons_->Reset();
        TestTarget t(c.targetX, 1, 0); // radius 1, on the line
        Announce(&t.t);
        BulletDef d = Def(100, 50); // a step of 5 reaches past the wall
        Bullet &b = Fire(d, {0, 1, 0, 1}, {1, 0, 0, 0});
        Frame();
        EXPECT_EQ(!hits.empty(), c.damaged);
        EXPECT_EQ(b.Active, 0);
        EXPECT_NEAR(X(b), c.wentOff, 1e-3f);
    }
}

TEST_F(WeaponFlight, ACreaturesBulletReachesTheHandlerWithTheAiTeam) {
    Build({WallX(30, -10, 10, -10, 10)});
    TestTarget t(3, 1, 0);
    Announce(&t.t);
    Creature shooter{};
    // The link from the owner back to its creature is what marks the shooter as a creature.
    shooter.owner.creatureLinks[0] = &shooter;
    BulletDef d = Def(100, 50);
    Bullet &b = Fire(d, {0, 1, 0, 1}, {1, 0, 0, 0});
    b.Owner = &shooter.owner;
    Frame();
    ASSERT_EQ(hits.size(), 1u);
    // The mask covers both team bits, 0x20000 and 0x40000, so this also proves that the player's
    // bit is absent.
    EXPECT_EQ(hits[0].flags & 0x60000u, 0x20000u);
}

// A brick kind for the bullet, flags for the target, and whether damage should get through.
// Without damage the bullet must still be flying.
struct DeflectCase {
    int kelo;
    uint32_t flags;
    bool damaged;
};

TEST_F(WeaponFlight, BricksAndShieldsDeflect) {
    const DeflectCase cases[] = {
        {0, 0, true}, {1, 0, false}, {1, 0x20, true}, {1, 0x40, true}, {0, 0x4000, false},
    };
    for (const DeflectCase &c : cases) {
        hits.clear();
        weapons_->Reset();
        // The centre sits 0.5 to the side of the flight line, so the sphere is met at a slant,
        // near x = 2.13, with its surface facing towards negative z. A hit dead on the centre
        // would give no sideways direction to check.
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
    BulletDef d = Def(20, 100);
    // At speed 20 each frame moves 1 unit, hence the 1.01 tolerance below. The range of 100 would
    // take 100 frames, so an end near 5 or 10 comes from the ground and not from a spent range.
    d.Flags = BULLET_FLAG_GROUNDHUG;
    d.GroundHugHeight = 1.5f;
    Bullet &deep = Fire(d, {0, 0.5f, 0, 1}, {1, 0, 0, 0});
    int frames = 0;
    while (deep.Active && frames < 50) {
        Frame();
        frames++;
    }
    EXPECT_NEAR(X(deep), 10.0f, 1.01f); // the step was survived, the gap was not

    weapons_->Reset();
    // The same definition is edited after Reset, when no live bullet uses it. The drop at x = 5 is
    // 1 unit: a hug height of 1.5 reaches down to it, one of 0.5 does not.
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
    // A finer step than the fixture's, because the test samples the turning point once a frame: at
    // speed 10 this is 0.2 units a frame at most in a straight line, against 0.5 before.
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
    // The sword does not reach its full range of 10: it turns back at about 7.07. The last
    // position is allowed 0.4 from the thrower, since it ends on a whole frame.
    EXPECT_NEAR(furthest, 10.0f * std::sin(3.14159265f / 4), 0.1f);
    EXPECT_NEAR(last, 0.0f, 0.4f);
}

TEST_F(WeaponFlight, ForgottenOwnersAndTheFullPool) {
    BulletDef d = Def(1, 50);
    Target owner{};
    Bullet &b = Fire(d, {0, 0, 0, 1}, {1, 0, 0, 0});
    b.Owner = &owner;
    // A plain target with no creature behind it still counts for the 0x20000 team; having no owner
    // at all gives no team bits.
    EXPECT_EQ(WeaponManager::GetOwnerTeam(&owner), 0x20000u);
    EXPECT_EQ(WeaponManager::GetOwnerTeam(nullptr), 0u);
    // When an owner goes away, its bullets must drop their pointer to it, or a later hit would
    // read a dead object.
    EXPECT_TRUE(weapons_->RemoveDependancies(1, &owner));
    EXPECT_EQ(b.Owner, nullptr);
    // Counts from 1 because the first bullet still holds a slot. With the pool full, FreeBullet
    // answers null rather than reusing a live bullet; after Reset it starts again at slot 0.
    for (int i = 1; i < WEAPON_BULLETS; i++)
        Fire(d, {0, 0, 0, 1}, {1, 0, 0, 0});
    EXPECT_EQ(weapons_->FreeBullet(), nullptr);
    weapons_->Reset();
    EXPECT_EQ(weapons_->FreeBullet(), &weapons_->Bullets[0]);
}

} // namespace

namespace {

// Flight tests that go through FireBullet, which takes an index into the global definition table.
// No effects manager exists here, so bricks fired in these tests have no piece to draw.
class WeaponFire : public WeaponFlight {
  protected:
    // A definition read into the table; its index.
    int Define(const BulletDef &d) {
        // Appends at the current end and hands back that index. The table is global, so a caller
        // should use the returned index and not assume it is 0.
        BulletDefs.defs[BulletDefs.count] = d;
        return BulletDefs.count++;
    }
};

TEST_F(WeaponFire, AnInstantHitLosesDamageOverDistance) {
    Build({Floor(-50, 50, -50, 50, -20)});
    TestTarget t(21.3f, 0, 0); // its sphere met at 20.3, the hit point 0.3 short of it
    Announce(&t.t);
    BulletDef d = Def(0, 50);
    // The hit is 20 units away and each unit costs 0.5, so 10 of the 30 are lost and 20 arrive.
    d.Damage = 30;
    d.DamageFalloff = 0.5f;
    const int i = Define(d);
    // The direction has length 2 on purpose: the distance must still come out in world units, or
    // the falloff would be wrong.
    const VuVec at = {0, 0, 0, 1}, dir = {2, 0, 0, 0};
    weapons_->FireBullet(i, &at, &dir, nullptr, nullptr, 0, 0, 0);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].amount, 20);
    EXPECT_EQ(hits[0].flags, 0x40u);
    // An index below zero and one just past the last definition must both be ignored, so the
    // number of hits stays at one.
    weapons_->FireBullet(-1, &at, &dir, nullptr, nullptr, 0, 0, 0);
    weapons_->FireBullet(BulletDefs.count, &at, &dir, nullptr, nullptr, 0, 0, 0);
    EXPECT_EQ(hits.size(), 1u);
}

TEST_F(WeaponFire, ProjectilesTakeThePoolInOrderAndBricksRotate) {
    BulletDef d = Def(10, 50);
    d.KeloKind = 1;
    const int i = Define(d);
    const VuVec at = {0, 0, 0, 1}, dir = {0, 0, 1, 0};
    std::vector<int> counters;
    for (int n = 0; n < 7; n++) {
        // Read before the shot, so the list shows the piece number each brick was fired with. It
        // runs from 0 to 5 and then wraps.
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
    // The matrix's third row points opposite to the flight: fired along +z, it holds -1.
    EXPECT_NEAR(b.Matrix.m[2][2], -1.0f, 1e-4f); // faces along its flight
    EXPECT_EQ(weapons_->Bullets[7].Active, 0);
}

// A first step length, the factor applied to it from step to step, and how many trail points
// should come out over a 10-unit line.
struct TrailCase {
    float size, scale;
    int points;
};

TEST_F(WeaponFire, TrailsEndWhateverTheirStep) {
    // Steps of 2 divide 10 into 5 points. Zero or negative steps would never advance, so they give
    // one. Halving from 1 adds up to less than 2 and never arrives, so the buffer's 256 ends it.
    // Doubling from 2 uses 6 units in two steps, and the next step of 8 no longer fits.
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
    shooter.owner.creatureLinks[0] = &shooter;
    const VuVec at = {0, 0, 0, 1}, dir = {0, 0, 1, 0};
    weapons_->FireBullet(i, &at, &dir, &shooter.owner, nullptr, 0, 0, 0);
    // The counterpart of the later checks: the velocity builds up over the shots, so each expected
    // value includes the earlier ones. A shot that recoils adds -1, against the firing direction.
    EXPECT_FLOAT_EQ(shooter.terr.velocity.z, 0.0f);
    int player = 0;
    // Only a non-null pointer matters here; it turns the creature into the player's for the
    // recoil.
    shooter.playerOwner = &player; // the player's own record
    weapons_->FireBullet(i, &at, &dir, &shooter.owner, nullptr, 0, 0, 0);
    EXPECT_FLOAT_EQ(shooter.terr.velocity.z, -1.0f);
    shooter.moveFlags = PLAYER_STATE_FREEMOVE; // a free move holds the recoil off
    weapons_->FireBullet(i, &at, &dir, &shooter.owner, nullptr, 0, 0, 0);
    EXPECT_FLOAT_EQ(shooter.terr.velocity.z, -1.0f);
    shooter.moveFlags = PLAYER_STATE_FREEMOVE_PREV;
    weapons_->FireBullet(i, &at, &dir, &shooter.owner, nullptr, 0, 0, 0);
    // The previous-move flag alone does not hold recoil off, so this shot adds another -1 to the
    // -1 left from before.
    EXPECT_FLOAT_EQ(shooter.terr.velocity.z, -2.0f);
}

TEST_F(WeaponFire, AProjectileFliesAlongTheUnitDirection) {
    const int i = Define(Def(10, 50));
    const VuVec at = {0, 0, 0, 1}, dir = {0, 0, 3, 0};
    weapons_->FireBullet(i, &at, &dir, nullptr, nullptr, 0, 0, 0);
    const Bullet &b = weapons_->Bullets[0];
    ASSERT_EQ(b.Active, 1);
    // Without scaling to unit length the bullet would cover 1.5 units in the frame instead of 10 *
    // 0.05 = 0.5.
    EXPECT_FLOAT_EQ(b.Dir.z, 1.0f);
    Frame();
    EXPECT_NEAR(b.Matrix.m[3][2], 10.0f * FrameTiming.dt, 1e-4f);
}

} // namespace

namespace {

// A sleeping unit-mass ball at x on the flight's line, group 1 as the flight
// rays see it.
RigidBody *Ball(KovoScene *world, float x, BodyGameRecord *rec) {
    // The radius of 0.5 puts the near side of a ball at x = 5 at 4.5, which the push test builds
    // on.
    RigidBody *b = SceneManager::CreateSphereBody(1, 0.5f);
    VuMtx at = ZoMtxIdentityConst;
    at.m[3][0] = x;
    b->SetTransform(at);
    b->geom->SetGroup(1);
    world->AddBody(b);
    // The body carries its game record as a 32-bit value, so the record's address has to fit in 32
    // bits, and the record must live as long as the body is in the scene.
    b->SetUserData(uint32_t(uintptr_t(rec)));
    // Put to sleep last, after placing and adding it, so a body found awake later was woken by the
    // shot.
    b->Sleep();
    return b;
}

// The record's flags and the bullet's push strength, with the state the ball should be in after
// the hit.
struct PushCase {
    const char *name;
    uint8_t flags;
    float impulse;
    bool woken;
    float velocity;
};

TEST_F(WeaponFlight, BulletsWakeAndPushTheBodiesTheyHit) {
    // Waking and pushing are separate: a strength of 0 still wakes the body but gives it no speed.
    // A strength of 50 gives the unit mass 0.5. Without the physical flag the ball is left asleep,
    // yet it stops the bullet all the same.
    const PushCase cases[] = {
        {"a body weapons push", BODYREC_PHYSICAL, 50, true, 0.5f},
        {"no push strength", BODYREC_PHYSICAL, 0, true, 0.0f},
        {"a body weapons leave alone", 0, 50, false, 0.0f},
    };
    Build({Floor(-50, 50, -50, 50, -20)});
    for (const PushCase &c : cases) {
        SCOPED_TRACE(c.name);
        weapons_->Reset();
        BodyGameRecord rec{};
        rec.flags = c.flags;
        RigidBody *ball = Ball(scenes_->scene, 5, &rec);
        BulletDef d = Def(100, 50);
        d.ImpulseStrength = c.impulse;
        Bullet &b = Fire(d, {0, 0, 0, 1}, {1, 0, 0, 0});
        Frame();
        EXPECT_EQ(b.Active, 0); // it went off at the ball
        EXPECT_NEAR(X(b), 4.5f - 0.3f, 1e-3f);
        EXPECT_EQ(!ball->Is(RIGIDBODY_ASLEEP), c.woken);
        EXPECT_NEAR(ball->mass->velocity.x, c.velocity, 1e-4f);
        // Taken out of the scene before it is deleted, and before rec goes out of scope, so the
        // next case meets just its own ball.
        scenes_->scene->RemoveBody(ball);
        SceneManager::DeleteBody(ball);
    }
}

TEST_F(WeaponFlight, ABodyWithoutGameDataIsFatal) {
    Build({Floor(-50, 50, -50, 50, -20)});
    RigidBody *ball = Ball(scenes_->scene, 5, nullptr);
    BulletDef d = Def(100, 50);
    Fire(d, {0, 0, 0, 1}, {1, 0, 0, 0});
    // The fatal error is caught and counted here, so the test can go on to check the message and
    // clean up the ball.
    auto [traps, text] = gametest::Trapped([&] { Frame(); });
    EXPECT_EQ(traps, 1);
    EXPECT_NE(text.find("RigidBody has no attached data!"), std::string::npos);
    scenes_->scene->RemoveBody(ball);
    SceneManager::DeleteBody(ball);
}

// Shots that need effects: electric bolts, bricks with pieces, shock waves and glows. It adds the
// effects manager after the base setup, which has to prepare the pool first.
class WeaponShots : public WeaponFlight {
  protected:
    void SetUp() override {
        WeaponFlight::SetUp();
        effects_ = static_cast<EffectsManager *>(ThingsAdd(new EffectsManager()));
    }
    int Define(const BulletDef &d) {
        BulletDefs.defs[BulletDefs.count] = d;
        return BulletDefs.count++;
    }
    // Every target of the frame in one flip.
    void AnnounceAll(std::initializer_list<Target *> ts) {
        for (Target *t : ts)
            targets_->AddTarget(t);
        targets_->Update(nullptr, nullptr);
    }
    // One frame of firing: the shot in the update, the bolt in the late pass.
    void Zap(int def, VuVec from = {0, 0, 0, 1}, VuVec dir = {1, 0, 0, 0}) {
        weapons_->FireBullet(def, &from, &dir, nullptr, nullptr, 0, 0, 0);
        weapons_->RenderLate(0);
    }
    // Frames without firing until the bolt is off and its anchors free.
    void Quiet() {
        for (int i = 0; i < 12; i++)
            weapons_->RenderLate(0);
    }
    static BulletDef Electric() {
        BulletDef d = Def(0, 50);
        d.Electric = 1;
        return d;
    }
    EffectsManager *effects_ = nullptr;
};

// How far two targets stand from the firing line, and how many of them the first frame should
// damage.
struct StrikeCase {
    float firstOff;  // off the firing line at x = 10
    float secondOff; // off the line at x = 15; negative: no second target
    int damaged;     // how many were hit on the first frame
};

TEST_F(WeaponShots, AnElectricShotStrikesNearTheLineAndChainsFurtherOut) {
    const StrikeCase cases[] = {
        {1.2f, -1, 1},   // within 1.5 of the line
        {1.6f, -1, 0},   // beyond it
        {0.0f, 2.0f, 2}, // the chain reaches 2.25 off the line beyond the first
        {0.0f, 2.5f, 1}, // but no further
    };
    const int def = Define(Electric());
    for (const StrikeCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstOff << " " << c.secondOff);
        // A bolt that is already running needs some frames to swing to a new target, while a fresh
        // one strikes at once. The bolt of the case before must therefore be off, or the
        // first-frame counts would fail.
        Quiet();
        hits.clear();
        TestTarget first(10, 0, c.firstOff);
        TestTarget second(15, 0, c.secondOff);
        if (c.secondOff < 0)
            AnnounceAll({&first.t});
        else
            AnnounceAll({&first.t, &second.t});
        Zap(def);
        EXPECT_EQ(int(hits.size()), c.damaged);
        for (const Hit &h : hits) {
            EXPECT_EQ(h.amount, 25);
            // An electric hit names no part of the target.
            EXPECT_EQ(h.part, -1);
        }
        const bool struck = c.damaged > 0;
        EXPECT_EQ(weapons_->Arc->prevLock, struck ? 1 : 0);
        // The bolt ends at the struck target, or at the full range of 50 when nothing is close
        // enough.
        const float endX = struck ? 10.0f : 50.0f;
        EXPECT_NEAR(weapons_->Arc->joints[4].x, endX, 1e-3f);
    }
}

TEST_F(WeaponShots, AnElectricShotDamagesOnlyOnceItsBoltArrives) {
    const int def = Define(Electric());
    Zap(def); // nothing there: the bolt runs to the end of its range
    ASSERT_NEAR(weapons_->Arc->joints[4].x, 50.0f, 1e-3f);
    TestTarget t(10, 0, 1.2f);
    int frames = 0;
    while (hits.empty() && frames < 30) {
        // Announced anew for each frame, so that the target is present at every shot while the
        // bolt moves over from the end of its range.
        AnnounceAll({&t.t});
        Zap(def);
        if (hits.empty()) { // no damage while no joint is near it yet
            EXPECT_FALSE(weapons_->Arc->IsNear({10, 0, 1.2f, 1}, 0.5f));
        }
        frames++;
    }
    EXPECT_GT(frames, 1); // not on the frame the bolt turned to it
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].amount, 25);
    // Once stopped the bolt fades out and the arcs go dark.
    Quiet();
    EXPECT_EQ(weapons_->Arc->life, 0.0f);
    EXPECT_EQ(effects_->arcs.intensity, 0.0f);
}

// Where an instant shot starts, how far it may go, and where it should go off.
struct MissCase {
    float z;     // of the firing line; the wall stands across z 5..15 at x 3
    float range; // of the definition
    float x;     // where it went off
};

TEST_F(WeaponShots, AnInstantShotGoesOffShortOfWhatItMetOrOfItsRange) {
    Build({Floor(-60, 60, -60, 60, -20), WallX(3, 5, 15, -10, 10)});
    ShockWaveDef wave = {"w", 1, 0, 1, 0, 0, 0, 0, 0, 0};
    ShockWaveDef *defs[] = {&wave};
    // The global scene table now points at locals of this test, which is why it is emptied again
    // at the end.
    Scene.defs = defs;
    Scene.defCount = Scene.defCapacity = 1;
    alignas(16) static uint8_t blocks[4096];
    ASSERT_LE(ZoMemBlkSize(sizeof(ShockWave), SCENE_SHOCKWAVES, 15), sizeof blocks);
    scenes_->shockWavePool = ZoMemBlkInit(sizeof(ShockWave), SCENE_SHOCKWAVES, 15, blocks);
    const MissCase cases[] = {
        {0, 50, 49.7f}, // a miss: the end of the range, 0.3 short
        {0, 10, 9.7f},
        {0, 0.2f, 0.2f}, // too short to pull back
        {10, 50, 2.7f},  // the wall, 0.3 short
    };
    for (const MissCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.z << " " << c.range);
        BulletDef d = Def(0, c.range);
        // An instant shot leaves no bullet to look at, so its shock wave serves as the marker: the
        // newest wave sits at the list's tail, at the point where the shot went off.
        d.ShockwaveType = 0;
        const int def = Define(d);
        const VuVec from = {0, 0, c.z, 1}, dir = {3, 0, 0, 0};
        weapons_->FireBullet(def, &from, &dir, nullptr, nullptr, 0, 0, 0);
        ASSERT_NE(scenes_->shockWaves.tail, nullptr);
        EXPECT_NEAR(scenes_->shockWaves.tail->pos.x, c.x, 1e-3f);
        EXPECT_NEAR(scenes_->shockWaves.tail->pos.z, c.z, 1e-3f);
    }
    scenes_->Unload(nullptr, 0);
    Scene.defs = nullptr;
    Scene.defCount = Scene.defCapacity = 0;
}

// Who fires and how the player is aiming, with the part the damage should name.
struct PartCase {
    const char *name;
    bool player, scope, locked;
    int part;     // -2: any of the target's parts
    int prepared; // the target was asked to ready its parts
};

TEST_F(WeaponShots, InstantShotsPickTheirPartByScopeAndLock) {
    static CreatureDef playerDef{};
    CreatureDefs.Add(&playerDef);
    auto *player = static_cast<FPSPlayer *>(ThingsAdd(new FPSPlayer(&top_, end_)));
    ASSERT_EQ(thePlayer, player);
    // Static so that the prepare handler, a lambda without captures, can count into it.
    static int prepared;
    const PartCase cases[] = {
        {"a creature's shot: the part on the line", false, false, false, 1, 1},
        {"the player through the scope: the same", true, true, true, 1, 1},
        {"the player locked on: a part at random", true, false, true, -2, 1},
        {"the player neither: no part", true, false, false, -1, 0},
    };
    // Centre and radius of each part: part 0 is 3 units above the firing line and is missed, part
    // 1 lies on it. A choice by the line must therefore give 1, while a random choice may give
    // either.
    const float parts[2][4] = {{10, 3, 0, 0.5f}, {10, 0, 0, 0.5f}};
    Target shooter{};
    for (const PartCase &c : cases) {
        SCOPED_TRACE(c.name);
        hits.clear();
        prepared = 0;
        TestTarget t(10, 0, 0);
        t.t.subTargets = parts;
        t.t.subTargetCount = 2;
        t.t.prepare = [](Target *) { prepared++; };
        AnnounceAll({&t.t});
        player->scopeActive = c.scope;
        player->aimTarget = c.locked ? &t.t : nullptr;
        // The player's shots are known by the owner being the player's own character; the plain
        // target stands in for a creature's shot and yields the other team bit.
        Target *owner = c.player ? &player->character.owner : &shooter;
        const int def = Define(Def(0, 50));
        const VuVec from = {0, 0, 0, 1}, dir = {1, 0, 0, 0};
        weapons_->FireBullet(def, &from, &dir, owner, nullptr, 0, 0, 0);
        ASSERT_EQ(hits.size(), 1u);
        if (c.part == -2)
            EXPECT_TRUE(hits[0].part == 0 || hits[0].part == 1);
        else
            EXPECT_EQ(hits[0].part, c.part);
        EXPECT_EQ(hits[0].flags, c.player ? 0x40040u : 0x20040u);
        EXPECT_EQ(prepared > 0, c.prepared > 0);
    }
}

TEST_F(WeaponShots, BricksTakeTheirGroupsPiecesAndAGroupPastTheTableNone) {
    // Pieces for the first two brick groups; the rest of the table is empty.
    ZoSpecialRec pieces[2 * EFFECTS_BRICK_KINDS]{};
    for (int i = 0; i < 2 * EFFECTS_BRICK_KINDS; i++)
        effects_->thingSpecials[i] = {nullptr, &pieces[i], nullptr};
    for (int kind : {1, 2, 3, 7}) {
        SCOPED_TRACE(kind);
        weapons_->Reset();
        // Set by hand so that each kind starts from piece 0. After seven shots the count has
        // wrapped once and stands at 1.
        weapons_->KeloCounter = 0;
        BulletDef d = Def(10, 50);
        d.KeloKind = kind;
        const int def = Define(d);
        const VuVec at = {0, 0, 0, 1}, dir = {0, 0, 1, 0};
        for (int n = 0; n < 7; n++)
            weapons_->FireBullet(def, &at, &dir, nullptr, nullptr, 0, 0, 0);
        // Pieces 0 to 5 of the group and then 0 again; a group without
        // pieces, or past the table, flies undrawn.
        for (int n = 0; n < 7; n++) {
            const ZoHSpecial *want =
                kind <= 2 ? &effects_->thingSpecials[(kind - 1) * EFFECTS_BRICK_KINDS + n % 6]
                          : nullptr;
            EXPECT_EQ(weapons_->Bullets[n].Special, want) << n;
        }
        EXPECT_EQ(weapons_->KeloCounter, 1);
    }
    // The table's entries point at the local pieces, so they are emptied before those go out of
    // scope.
    for (ZoHSpecial &h : effects_->thingSpecials)
        h = ZoHSpecial{};
}

TEST_F(WeaponShots, ALitBulletRaisesOneGlowAFrameAtItsPosition) {
    BulletDef d = Def(10, 50);
    d.LightColour = 0x80ff2010u;
    d.LightRadius = 3.0f;
    d.LightBlend = BULLET_LIGHT_ADD;
    Bullet &b = Fire(d, {1, 2, 3, 1}, {0, 0, 1, 0});
    BulletDef unlit = Def(10, 50);
    // A bullet without a light colour in the same frame: the count of one shows that it raises
    // nothing.
    Fire(unlit, {0, 0, 0, 1}, {0, 0, 1, 0});
    weapons_->Render(1);
    const ZoRtFxLightReq *r = ZoRtFxGetLightRequests();
    int used = 0;
    for (int i = 0; i < ZORTFX_LIGHT_REQUESTS; i++)
        used += r[i].inUse;
    EXPECT_EQ(used, 1);
    EXPECT_EQ(r[0].colour, 0x80ff2010u);
    EXPECT_EQ(r[0].value, uint32_t(BULLET_LIGHT_ADD));
    EXPECT_FLOAT_EQ(r[0].radius, 3.0f);
    EXPECT_FLOAT_EQ(r[0].position.z, b.Matrix.m[3][2]);
    EXPECT_EQ(r[0].level, ZORTFX_FULL_LEVEL);
    // The request from the first render is still in the list, so an unchanged count of one means
    // this render added none.
    Startup.pal = 1; // no glows in the PAL mode
    weapons_->Render(1);
    used = 0;
    for (int i = 0; i < ZORTFX_LIGHT_REQUESTS; i++)
        used += r[i].inUse;
    EXPECT_EQ(used, 1);
}

} // namespace
