// Creature behaviour: the choice of an opponent, the move request and the
// speeds it gives, and the scripted jump's launch.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/creatures/CreatureManager.h"
#include "game/creatures/creature.h"
#include "tests/game/creature_fixture.h"

namespace {

using gametest::Trapped;

// Bit 4 of Creature::flags. ChooseOpponent clears it as it runs, so a test that relies on it sets
// it again before the next call.
constexpr uint32_t kOwnSide = 1u << 4;
// Bit 17 of ai.move_flags. With it set, a target counts as seen through the chooser's row of
// seesMatrix, so a test can hide one simply by leaving its bit out.
constexpr uint64_t kNeedsSight = 1ull << 17;

// Each test writes the fields one Creature function reads, calls that function directly and checks
// the fields it wrote. No frame update runs in between, so whatever a frame would have supplied,
// such as sight, ground contact or a jump state, has to be set by hand.
class CreatureMoveTest : public gametest::CreatureMgrFixture {
  protected:
    void SetUp() override {
        CreatureMgrFixture::SetUp();
        def_.ViewRange = 100.0f;
        def_.ViewCos = 0.5f;
        // The four speeds differ from one another, so a result of MoveSpeedFor tells which branch
        // gave it.
        def_.WalkSpeed = 2.0f;
        def_.RunSpeed = 6.0f;
        def_.ChargeSpeed = 9.0f;
        def_.FlyingSpeed = 4.0f;
        def_.Flags = CDEF_ABILITYTARGET;
        // Far enough from zero that times can be set back from it: 15.1 seconds earlier is still
        // 84.9.
        GameSys.playTime = 100.0f;
    }
    // Creatures stand on the X axis, so the distance between two of them is the difference of
    // their x values. Only the centre is moved; tests that need aiBody.position set it themselves.
    Creature *At(float x) {
        Creature *c = New();
        EXPECT_NE(c, nullptr);
        c->terr.centre = VuVec{x, 0, 0, 1};
        return c;
    }
};

TEST_F(CreatureMoveTest, TheCurrentOpponentKeepsItsBonus) {
    // With the rival at 10, the current opponent stays at 12 and 14.9 and loses at 15.1, so the
    // limit lies at about 15. At 8 it is the nearer one and would win without a bonus.
    struct Case {
        float current, other;
        bool keepsCurrent;
        bool otherFirst; // the choice does not hang on the list order
    } cases[] = {{12.0f, 10.0f, true, false}, {12.0f, 10.0f, true, true},
                 {14.9f, 10.0f, true, false}, {15.1f, 10.0f, false, false},
                 {15.1f, 10.0f, false, true}, {8.0f, 10.0f, true, true}};
    for (const Case &k : cases) {
        // Starts each case without the creatures of the last one, which would otherwise stand as
        // further candidates.
        mgr_->Reset();
        Creature *a = At(0.0f);
        Creature *first = At(k.otherFirst ? k.other : k.current);
        Creature *second = At(k.otherFirst ? k.current : k.other);
        // Turns creation order back into roles, so the checks below read the same for both orders.
        Creature *cur = k.otherFirst ? second : first, *other = k.otherFirst ? first : second;
        // One bit per creature id. The 64-bit one matters: a plain int could not be shifted to the
        // higher ids.
        a->awareMask = (1ull << cur->id) | (1ull << other->id);
        // The bonus goes to the opponent held here, as a pointer to its AI body. The choice must
        // afterwards agree in both a->opponent and a->ai.opponent.
        a->ai.opponent = &cur->aiBody;
        a->flags |= kOwnSide;
        Creature::ChooseOpponent(a);
        EXPECT_EQ(a->opponent, k.keepsCurrent ? cur : other) << k.current;
        EXPECT_EQ(a->ai.opponent, &a->opponent->aiBody);
        // The stored range is the true distance, without the bonus: an opponent kept at 12 reads
        // 12.
        EXPECT_FLOAT_EQ(a->ai.opponent_range, k.keepsCurrent ? k.current : k.other);
        EXPECT_TRUE(a->ai.move_flags & (1ull << 11));
        EXPECT_EQ(a->flags & kOwnSide, 0u); // one choice only
    }
}

TEST_F(CreatureMoveTest, AnAwareCreatureForgetsAfterFifteenSecondsUnseen) {
    // One value on each side of the limit: last seen at 85.1 it is remembered, at 84.9 forgotten.
    for (float unseen : {14.9f, 15.1f}) {
        mgr_->Reset();
        Creature *a = At(0.0f), *b = At(20.0f);
        a->awareMask = 1ull << b->id;
        a->ai.move_flags |= kNeedsSight; // b is not in a's row of the matrix
        a->lastSeenTime = GameSys.playTime - unseen;
        a->flags |= kOwnSide;
        // Puts a in the active count first, so that the 0 expected after forgetting shows it was
        // taken out again.
        CreatureManager::SetCountedActive(mgr_, a, 1);
        Creature::ChooseOpponent(a);
        if (unseen < 15.0f) {
            EXPECT_EQ(a->opponent, b);
            EXPECT_TRUE(a->awareMask & (1ull << b->id));
            // Remembering does not refresh the time, so the fifteen seconds keep running while b
            // stays unseen.
            EXPECT_FLOAT_EQ(a->lastSeenTime, GameSys.playTime - unseen);
        } else {
            EXPECT_EQ(a->opponent, nullptr);
            EXPECT_EQ(a->awareMask, 0u);
            EXPECT_EQ(CreatureManager::GetActiveCount(mgr_, a), 0);
        }
    }
    // Seen through the matrix: remembered at once.
    mgr_->Reset();
    Creature *a = At(0.0f), *b = At(20.0f);
    a->awareMask = 1ull << b->id;
    a->ai.move_flags |= kNeedsSight;
    // A hundred seconds ago, far past the limit, so only the sight bit below can save the memory.
    a->lastSeenTime = 0.0f;
    a->flags |= kOwnSide;
    // The row is the observer's id, the bit is the id of the creature seen.
    mgr_->seesMatrix[a->id] = 1ull << b->id;
    Creature::ChooseOpponent(a);
    EXPECT_EQ(a->opponent, b);
    EXPECT_FLOAT_EQ(a->lastSeenTime, GameSys.playTime);
}

TEST_F(CreatureMoveTest, MoveSpeedChoosesWalkRunOrCharge) {
    Creature *c = At(0.0f);
    // Below 0.15 the creature stands, from 0.15 to 0.6 it walks and at 0.65 it runs. Mode 2 turns
    // the 0.6 that would walk into a charge. Flag bit 12 selects FlyingSpeed, which still gives 0
    // for a request of 0.1.
    struct Case {
        float moveSpeed;
        int mode;
        uint32_t flags;
        float want;
    } cases[] = {{0.1f, 0, 0, 0.0f},        {0.15f, 0, 0, 2.0f},      {0.6f, 0, 0, 2.0f},
                 {0.65f, 0, 0, 6.0f},       {1.0f, 0, 0, 6.0f},       {0.6f, 2, 0, 9.0f},
                 {0.1f, 0, 1u << 12, 0.0f}, {0.2f, 0, 1u << 12, 4.0f}};
    for (const Case &k : cases) {
        c->moveSpeed = k.moveSpeed;
        c->ai.speed_mode = static_cast<uint8_t>(k.mode);
        // The cases share one creature, so bit 12 of the previous case must go before this one's
        // is set.
        c->flags = (c->flags & ~(1u << 12)) | k.flags;
        // Starts at 1 so that the 0 below proves the call wrote it.
        int locked = 1;
        EXPECT_FLOAT_EQ(Creature::MoveSpeedFor(c, &locked), k.want) << k.moveSpeed;
        EXPECT_EQ(locked, 0);
    }
    c->flags &= ~(1u << 12);
    // The last case left a request of 0.2, which would walk at 2. The override wins with a value
    // that matches none of the defined speeds. The second argument may be null.
    c->speedOverride = 3.5f;
    EXPECT_FLOAT_EQ(Creature::MoveSpeedFor(c, nullptr), 3.5f);
}

TEST_F(CreatureMoveTest, WalkModeCapsTheMoveRequest) {
    Creature *c = At(0.0f);
    c->aiBody.position = ZoVec{0, 0, 0};
    // The point is 5 up and 8 ahead. On the ground the height is dropped, which leaves the
    // direction (0, 0, 1).
    c->ai.step_point = ZoVec{0, 5, 8};
    c->ai.radius = 2.0f;
    c->terr.onGround = 1;
    for (int mode : {0, 1}) {
        c->ai.speed_mode = static_cast<uint8_t>(mode);
        Creature::ComputeMoveRequest(c);
        // Mode 1 caps the request at 0.15, the lowest value that MoveSpeedFor still answers with
        // the walking speed.
        EXPECT_FLOAT_EQ(c->moveSpeed, mode == 1 ? 0.15f : 1.0f);
        EXPECT_FLOAT_EQ(c->moveDir.y, 0.0f); // on the ground: level
        EXPECT_FLOAT_EQ(c->moveDir.z, 1.0f);
        EXPECT_FLOAT_EQ(c->faceDir.z, 1.0f);
    }
    // Inside the radius the request shrinks with the distance: 0.5 / 2 = 0.25.
    c->ai.step_point = ZoVec{0, 0, 0.5f};
    // The loop left mode 1 behind, whose cap would turn 0.25 into 0.15.
    c->ai.speed_mode = 0;
    Creature::ComputeMoveRequest(c);
    EXPECT_FLOAT_EQ(c->moveSpeed, 0.25f);
}

TEST_F(CreatureMoveTest, TheJumpArcNeedsATargetBelowTheSlope) {
    struct Case {
        VuVec d;
        float slope;
        bool launches;
    } cases[] = {
        {{10, 0, 0, 0}, 1.0f, true},   {{6, -2, 8, 0}, 4.0f, true},
        {{10, 20, 0, 0}, 1.0f, false}, // higher than slope x h: no real arc
        {{10, 10, 0, 0}, 1.0f, false}, // on the slope line: divides by zero
        {{0, -5, 0, 0}, 1.0f, false},  // straight down: no run
    };
    for (const Case &k : cases) {
        // The sevens mark the output, so a refused jump can be seen to have left it alone.
        VuVec v{7, 7, 7, 7};
        const bool ok = Creature::JumpVelocity(k.d, k.slope, -19.6f, &v);
        EXPECT_EQ(ok, k.launches) << k.d.x << "," << k.d.y;
        if (ok) {
            const float h = std::sqrt(k.d.x * k.d.x + k.d.z * k.d.z);
            // The arc must pass through the target: y = slope x h + g x h² / (2 x speed²), solved
            // for speed. For (10, 0, 0) and slope 1 that is sqrt(-1960 / -20), about 9.9. With y
            // at 20 the divisor becomes +20 and the root has no real value.
            const float speed = std::sqrt(-19.6f * h * h / (2.0f * (k.d.y - k.slope * h)));
            EXPECT_FLOAT_EQ(std::sqrt(v.x * v.x + v.z * v.z), speed);
            EXPECT_FLOAT_EQ(v.y, k.slope * speed);
        } else {
            EXPECT_FLOAT_EQ(v.x, 7.0f); // untouched
        }
    }
}

TEST_F(CreatureMoveTest, AScriptedJumpWithoutATargetStaysGrounded) {
    Creature *c = At(0.0f);
    alignas(16) static CHARINST inst;
    // The instance is static and keeps its contents between runs, so it is cleared here.
    inst = CHARINST{};
    inst.animFlagsOn = 1; // the launch event
    c->charInst = &inst;
    // Bit 4 asks for the steep jump of slope 4; bit 3, used further down, asks for slope 1. No
    // target is given, so the request is dropped with a message and without a trap.
    c->moveFlags |= 1ull << 4;
    c->terr.velocity = VuVec{0, 0, 0, 0};
    auto [traps, text] = Trapped([&] { Creature::UpdateScriptedJump(c); });
    EXPECT_EQ(traps, 0);
    EXPECT_NE(text.find("Jump node cleared before jump!!"), std::string::npos);
    EXPECT_FLOAT_EQ(c->jumpSlope, 4.0f);
    EXPECT_EQ(c->moveFlags & (1ull << 4), 0u);
    // Bit 17 is set by a launch, so its absence means the creature stayed down.
    EXPECT_EQ(c->flags & (1u << 17), 0u);
    EXPECT_FLOAT_EQ(c->terr.velocity.y, 0.0f);

    // A target above the launch line: no launch and nothing undefined stored.
    c->jumpState = 0;
    c->moveFlags |= 1ull << 3;
    // At a run of 2 the slope 1 line is only 2 high, far below 50. The creature keeps a pointer to
    // this local, which therefore has to outlive the calls.
    ZoVec high{2, 50, 0};
    c->jumpTarget = &high;
    Creature::UpdateScriptedJump(c);
    EXPECT_EQ(c->flags & (1u << 17), 0u);
    EXPECT_TRUE(std::isfinite(c->terr.velocity.x) && std::isfinite(c->terr.velocity.y));

    // A reachable one launches; landing ends the jump.
    c->jumpState = 0;
    c->moveFlags |= 1ull << 3;
    ZoVec low{8, 0, 0};
    c->jumpTarget = &low;
    // With no offset the ground point and the centre coincide, so the target is level with the
    // creature.
    c->terr.localOffset = VuVec{0, 0, 0, 0};
    Creature::UpdateScriptedJump(c);
    EXPECT_TRUE(c->flags & (1u << 17));
    EXPECT_GT(c->terr.velocity.x, 0.0f);
    EXPECT_FLOAT_EQ(c->terr.velocity.y, c->terr.velocity.x); // slope 1
    EXPECT_FLOAT_EQ(c->jumpTime, GameSys.playTime + 0.5f);
    // Landing counts at once, although playTime has not yet reached jumpTime.
    c->terr.onGround = 1;
    Creature::UpdateScriptedJump(c);
    EXPECT_EQ(c->jumpState, 0);
    EXPECT_EQ(c->jumpTarget, nullptr);
    // The instance belongs to this test, so the creature lets go of it before the fixture is taken
    // down.
    c->charInst = nullptr;
}

TEST_F(CreatureMoveTest, DrawingConsumesTheFramesMarks) {
    Creature *c = At(0.0f);
    // 0x1f less 0x16 is 9, so the one-frame bits are 0 and 3. Bits 1, 2 and 4 last until the end
    // time.
    struct Case {
        float until, now;
        int flagsAfter;
        float untilAfter;
    } cases[] = {
        {0.0f, 100.0f, 0x16, 0.0f},     // no end time: only the one-frame bits go
        {150.0f, 100.0f, 0x16, 150.0f}, // not yet
        {90.0f, 100.0f, 0, 0.0f},       // passed: every bit at once
    };
    for (const Case &k : cases) {
        GameSys.playTime = k.now;
        // Everything is set anew for each case because Render uses it up.
        c->invulnFlags = 0x1f;
        c->invulnUntil = k.until;
        c->owner.aimCount = 3;
        c->rotWhenAnimLocked = 1;
        c->contactData = c;
        Creature::Render(c);
        EXPECT_EQ(c->invulnFlags, k.flagsAfter) << k.until;
        EXPECT_FLOAT_EQ(c->invulnUntil, k.untilAfter);
        EXPECT_EQ(c->owner.aimCount, 0);
        EXPECT_EQ(c->rotWhenAnimLocked, 0);
        EXPECT_EQ(c->contactData, nullptr);
    }
    c->flags |= 1u << 26; // hidden for this frame only
    Creature::Render(c);
    EXPECT_EQ(c->flags & (1u << 26), 0u);
}

TEST_F(CreatureMoveTest, FlyingHeightStaysInsideThePathSegment) {
    Creature *c = At(0.0f);
    // Halfway along, the floor is 1 and the ceiling 11. The vertical extent of 1 narrows that to 2
    // and 10, so 20 becomes 10, 0 becomes 2 and 6 stays.
    AIPathNode nodes[2]{};
    nodes[0].floor_y = 0.0f, nodes[0].ceil_y = 10.0f;
    nodes[1].floor_y = 2.0f, nodes[1].ceil_y = 12.0f;
    AIPathCnx cnx{};
    cnx.node_a = 0, cnx.node_b = 1;
    AIPath path{};
    path.num_nodes = 2;
    path.nodes = nodes;
    c->ai.path_pos.path = &path;
    c->ai.path_pos.cnx = &cnx;
    c->ai.path_pos.along = 0.5f;
    c->terr.extents = VuVec{1, 1, 1, 0};
    c->terr.centre = VuVec{0, 5, 0, 1};
    c->terr.heightAboveGround = 5.0f; // ground at 0
    c->hoverRate = 0.25f;
    // A value outside the segment, so that an unchanged height can be told from a clamped one.
    c->flyHeight = -7.0f;
    Creature::FlyHeight(c, 20.0f);
    EXPECT_FLOAT_EQ(c->flyHeight, -7.0f); // not located: unchanged
    c->ai.path_pos.flags = 1;
    struct Case {
        float h, want;
    } cases[] = {{20.0f, 10.0f}, {0.0f, 2.0f}, {6.0f, 6.0f}};
    for (const Case &k : cases) {
        Creature::FlyHeight(c, k.h);
        EXPECT_FLOAT_EQ(c->flyHeight, k.want) << k.h;
    }
    // Less the extent, the ceiling is now 1.5, below the lower limit of 2.
    nodes[0].ceil_y = nodes[1].ceil_y = 2.5f; // floor above ceiling: the floor wins
    Creature::FlyHeight(c, 20.0f);
    EXPECT_FLOAT_EQ(c->flyHeight, 2.0f);
    // The path and its nodes are locals of this test, so the creature must not keep pointers to
    // them.
    c->ai.path_pos = AIPathPos{};
}

TEST_F(CreatureMoveTest, TheAIPositionIsTheGroundPointUnderTheCentre) {
    Creature *c = At(3.0f);
    c->terr.centre = VuVec{3, 4, 5, 1};
    // The offset is taken from the centre: 4 - 1 = 3 for y.
    c->terr.localOffset = VuVec{0, 1, 0, 0};
    // A quarter turn, with 65536 to the full circle.
    c->yaw = 0x4000;
    Creature::SyncAIPosition(c);
    EXPECT_FLOAT_EQ(c->aiBody.position.x, 3.0f);
    EXPECT_FLOAT_EQ(c->aiBody.position.y, 3.0f);
    EXPECT_FLOAT_EQ(c->aiBody.position.z, 5.0f);
    EXPECT_FLOAT_EQ(c->ai.position.y, 3.0f);
    EXPECT_EQ(c->aiBody.yaw, 0x4000);
}

TEST_F(CreatureMoveTest, LookJointsFollowTheLookAndGiveBackABodyTurn) {
    Creature *c = At(0.0f);
    // def_ stores this local's address, so NumLookJoints goes back to 0 at the end of the test,
    // before the variable is gone.
    float one = 1.0f;
    def_.NumLookJoints = 2;
    def_.LookJoints[0] = CreatureLookJoint{0, 0.5f, &one, 1.0f, &one};
    def_.LookJoints[1] = CreatureLookJoint{1, -0.5f, &one, 0.0f, &one};
    c->yaw = 0;
    c->lookYaw = 1000;
    Creature::UpdateLookJoints(c);
    // The look is 1000 off the body: 1000 x 0.5 = 500 here and 1000 x -0.5 = -500 for the second
    // joint. The other pair of weights, 1 and 0, gives 1000 and 0.
    EXPECT_EQ(c->lookJointAngles[0][0], 500);
    EXPECT_EQ(c->lookJointAngles[1][0], -500);
    EXPECT_EQ(c->lookJointAngles[0][1], 1000);
    EXPECT_EQ(c->lookJointAngles[1][1], 0);
    Creature::UpdateLookJoints(c); // no change of the look: the first angles stay
    EXPECT_EQ(c->lookJointAngles[0][0], 500);
    // A body turn of 200 is shared out by the joints' shares of the angles.
    Creature::TurnLookJointsBack(c, 200);
    // Each joint gives up 100 of the 200, toward zero from its own side, so -500 becomes -400.
    EXPECT_EQ(c->lookJointAngles[0][0], 400);
    EXPECT_EQ(c->lookJointAngles[1][0], -400);
    def_.NumLookJoints = 0;
}

} // namespace
