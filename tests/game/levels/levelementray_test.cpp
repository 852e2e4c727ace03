// Element rays on a small scene of "Ability" specials and "EnterAbility"
// splines: the element their names give, their links and targets, which ray
// holds a position, and the climbing frames.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/game/game_frame.h"
#include "game/framework/levcontrol.h"
#include "game/levels/LevelManager.h"
#include "game/levels/levshootable.h"
#include "game/framework/spline.h"
#include "zodlist.h"
#include "zogscn.h"

namespace {
using gametest::GameFrameTest;
using gametest::Trapped;

// Specials (display instances at a position) and splines of a test scene.
struct RayScene {
    // The display instances and splines point into these vectors, so the scene must outlive the
    // use of whatever is built from it.
    std::vector<std::string> specialNames, splineNames;
    std::vector<std::vector<float>> points;
    std::vector<ZoDisplayInstance> instances;
    std::vector<ZoGScnSpline> splines;
    ZoDisplayScene display{};
    ZoGScn scene{};
    // The name pointer is left unset until Build, because the vector of names may still grow and
    // move its strings. Both matrices are the identity with the position in row 3, so the drawn
    // place equals the base place.
    void Special(const char *name, float x, float z) {
        specialNames.emplace_back(name);
        ZoDisplayInstance d{};
        d.object = -1;
        for (int k = 0; k < 4; k++)
            d.base[k][k] = d.drawn[k][k] = 1.0f;
        d.base[3][0] = d.drawn[3][0] = x;
        d.base[3][2] = d.drawn[3][2] = z;
        instances.push_back(d);
    }
    // Four corners in order around the square at height 0, without repeating the first. The middle
    // is at x0 + size / 2 and z0 + size / 2.
    void Square(const char *name, float x0, float z0, float size) {
        splineNames.emplace_back(name);
        points.push_back({x0, 0, z0, x0 + size, 0, z0, x0 + size, 0, z0 + size, x0, 0, z0 + size});
    }
    void Line(const char *name, std::vector<float> p) {
        splineNames.emplace_back(name);
        points.push_back(std::move(p));
    }
    // Call it after the last Special, Square or Line. Anything added later needs another Build, as
    // the arrays may have moved.
    ZoGScn *Build() {
        for (size_t i = 0; i < instances.size(); i++)
            instances[i].name = specialNames[i].c_str();
        display.instances = instances.data();
        display.instanceCount = int32_t(instances.size());
        scene.displayScene = &display;
        splines.assign(splineNames.size(), ZoGScnSpline{});
        for (size_t i = 0; i < splineNames.size(); i++)
            splines[i] = {int16_t(points[i].size() / 3), 12, splineNames[i].c_str(),
                          points[i].data()};
        scene.splines = splines.data();
        scene.splineCount = int32_t(splines.size());
        return &scene;
    }
};

class ElementRayTest : public GameFrameTest {
  protected:
    void TearDown() override {
        // The tests' constructions and records lived on their stacks: the
        // manager's end must not walk them.
        level_.controlLists.puzzles = nullptr;
        level_.controlLists.shootables = nullptr;
        // The manager goes while LevelWorld still points at the level. Deleting null is harmless
        // if a test stopped before making it.
        Trapped([&] { delete manager_; });
        LevelWorld = nullptr;
        GameFrameTest::TearDown();
    }
    // The scene and LevelWorld must be set first, because the constructor already makes the rays;
    // the tests count them without a further call.
    LevelManager *Make(RayScene *s) {
        level_.scene = s->Build();
        LevelWorld = &level_;
        auto [traps, text] = Trapped([&] { manager_ = new LevelManager(&top_, end_); });
        EXPECT_EQ(traps, 0) << text;
        return manager_;
    }
    // Compares with case, unlike the manager's matching of ability records. The result points into
    // the manager's own array, and null means no ray has that name.
    const ElementRay *Named(const char *name) const {
        for (int i = 0; i < manager_->elementRayCount; i++)
            if (std::strcmp(manager_->elementRays[i].name, name) == 0)
                return &manager_->elementRays[i];
        return nullptr;
    }
    LevelRecord level_{};
    LevelManager *manager_ = nullptr;
};

struct ElementCase {
    const char *name;
    int element; // -1: no ray
};

TEST_F(ElementRayTest, TheNameGivesTheElementAndJumpSpecialsMakeNone) {
    RayScene s;
    // This name holds both Red and Water, and Red decides: the ray is fire.
    s.Special("AbilityRedWater1", 0, 0);
    s.Special("AbilityBlue", 10, 0);
    s.Special("AbilityJump1", 20, 0);
    s.Special("AbilityPlain", 30, 0);
    s.Square("EnterAbilityFire1", 40, 0, 4);
    s.Square("EnterAbilityJump1", 50, 0, 4);
    s.Square("EnterAbilityClimbWall", 60, 0, 4);
    Make(&s);
    const ElementCase cases[] = {
        {"AbilityRedWater1", ELEMENT_FIRE},
        {"AbilityBlue", ELEMENT_WATER},
        {"AbilityJump1", -1},
        {"AbilityPlain", ELEMENT_NONE},
        {"EnterAbilityFire1", ELEMENT_FIRE},
        {"EnterAbilityJump1", ELEMENT_JUMP},
        {"EnterAbilityClimbWall", ELEMENT_CLIMB},
    };
    // Seven names give six rays. The special with Jump in its name makes none, while the spline
    // with Jump does.
    EXPECT_EQ(manager_->elementRayCount, 6);
    for (const ElementCase &k : cases) {
        SCOPED_TRACE(k.name);
        const ElementRay *r = Named(k.name);
        if (k.element < 0) {
            EXPECT_EQ(r, nullptr);
            continue;
        }
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->element, k.element);
        EXPECT_EQ(r->jumpTarget != nullptr, k.element == ELEMENT_JUMP);
    }
    // The jump target stands at its ray's frame, the middle of the area.
    const ElementRay *jump = Named("EnterAbilityJump1");
    const Target &t = jump->jumpTarget->target;
    EXPECT_EQ(t.matrix, &jump->frame);
    EXPECT_EQ(t.flags, 0x2u | 0x200u | 0x400u | 0x800u | 0x1000u);
    EXPECT_EQ(t.maxAimRange, 300.0f);
    // The middle of the square that starts at x 50 with size 4: 50 + 4 / 2.
    EXPECT_FLOAT_EQ(jump->frame.m[3][0], 52.0f);
    // A point ray faces half a turn round from its special.
    EXPECT_NEAR(Named("AbilityBlue")->frame.m[2][2], -1.0f, 1e-5f);
    // The fire entry is an ability edge too.
    uint32_t end = end_;
    // PostLoad takes the pool end by pointer, so it gets a local copy and end_ keeps its value. Of
    // the splines here only the fire one gives an edge.
    Trapped([&] { manager_->PostLoad(&level_, &top_, &end); });
    ASSERT_EQ(manager_->abilityEdgeCount, 1);
    EXPECT_EQ(manager_->abilityEdges[0].flags, EDGE_NOT_FIRE);
}

struct AtCase {
    const char *name;
    float x, z;
    const char *ray; // null: none
};

// Rays are tried by position, and where several hold it the one made last wins. A point ray
// reaches less than 2 units, with exactly 2.0 already outside. A jump area is not returned, even
// for its middle.
TEST_F(ElementRayTest, TheLastMatchingRayHoldsThePosition) {
    RayScene s;
    s.Special("AbilityRed", 0, 0);
    // The two squares cover x 10 to 16 and 12 to 18, so x 11 lies only in the first and x 14 in
    // both.
    s.Square("EnterAbilityWaterA", 10, 0, 6);
    s.Square("EnterAbilityFireB", 12, 0, 6);
    s.Square("EnterAbilityJumpPad", 30, 0, 4);
    Make(&s);
    ASSERT_EQ(manager_->elementRayCount, 4);
    const AtCase cases[] = {
        {"a point ray at 1.99", 1.99f, 0, "AbilityRed"},
        {"a point ray at 2.0", 2.0f, 0, nullptr},
        {"inside the first area only", 11, 3, "EnterAbilityWaterA"},
        {"inside both: the later one", 14, 3, "EnterAbilityFireB"},
        {"on a jump pad", 32, 2, nullptr},
    };
    for (const AtCase &k : cases) {
        SCOPED_TRACE(k.name);
        const ElementRay *r = manager_->FindElementRayAt(VuVec{k.x, 0, k.z, 1});
        if (!k.ray)
            EXPECT_EQ(r, nullptr);
        else
            EXPECT_EQ(r, Named(k.ray));
    }
}

// A ray linked by its record waits for its shootable to fall or its
// construction to be complete.
TEST_F(ElementRayTest, ALinkedRayWaitsForItsLink) {
    RayScene s;
    s.Square("EnterAbilityFireGate", 0, 0, 4);
    s.Square("EnterAbilityWaterGate", 10, 0, 4);
    AbilityPlace fire{}, water{};
    // Written in lower case to show that a record finds its ray whatever the case.
    fire.name = "enterabilityfiregate";
    fire.hidden = "Rock";
    fire.next = &water;
    water.name = "EnterAbilityWaterGate";
    water.hidden = "Bridge";
    level_.controlLists.abilities = &fire;
    Puzzle bridge{};
    bridge.name = "Bridge";
    // With two stages the construction is complete when its current number reaches 3, so 2 still
    // keeps the ray closed.
    bridge.stageCount = 2;
    level_.controlLists.puzzles = &bridge;
    RayScene *scene = &s;
    level_.scene = scene->Build();
    LevelWorld = &level_;
    auto [traps, text] = Trapped([&] { manager_ = new LevelManager(&top_, end_); });
    ASSERT_EQ(traps, 0) << text;
    // The shootable is put in by hand after the manager was made, so the rays have to be set up a
    // second time to find their links.
    std::vector<ShootableInstance> shootables(1);
    shootables[0].name = "Rock";
    shootables[0].enabled = 1;
    manager_->shootables = shootables.data();
    manager_->shootableSize = 1;
    manager_->SetupElementRays(&top_, end_);
    bridge.minStage = 2; // the reset made it 255
    const ElementRay *f = Named("EnterAbilityFireGate"), *w = Named("EnterAbilityWaterGate");
    ASSERT_TRUE(f && w);
    EXPECT_EQ(f->record, &fire);
    EXPECT_EQ(f->shootable, &shootables[0]);
    EXPECT_EQ(w->construction, &bridge);
    EXPECT_EQ(manager_->FindElementRayAt(VuVec{2, 0, 2, 1}), nullptr);
    EXPECT_EQ(manager_->FindElementRayAt(VuVec{12, 0, 2, 1}), nullptr);
    // Clearing enabled stands for the rock having fallen. Each link opens only its own ray.
    shootables[0].enabled = 0;
    bridge.minStage = 3;
    EXPECT_EQ(manager_->FindElementRayAt(VuVec{2, 0, 2, 1}), f);
    EXPECT_EQ(manager_->FindElementRayAt(VuVec{12, 0, 2, 1}), w);
    // The vector belongs to this test and ends with it, so the manager must let go of it before
    // TearDown deletes the manager.
    manager_->shootables = nullptr;
    manager_->shootableSize = 0;
}

// The exit areas reach three units above and below their points.
TEST_F(ElementRayTest, AnExitAreaHoldsPositionsWithinThreeUnitsOfItsHeight) {
    RayScene s;
    s.Square("ExitAbilityClimbTop", 0, 0, 4);
    Make(&s);
    ASSERT_EQ(manager_->rayState.exitCount, 1);
    // The result is the element asked for when the position is inside and 0 when it is not. The
    // points lie at height 0, so 2.9 is in and 3.1 is out.
    EXPECT_EQ(manager_->InExitAbilityArea(VuVec{2, 2.9f, 2, 1}, ELEMENT_CLIMB), ELEMENT_CLIMB);
    EXPECT_EQ(manager_->InExitAbilityArea(VuVec{2, 3.1f, 2, 1}, ELEMENT_CLIMB), 0);
}

// A climb ray without its second rail steers with "NoStrafe"; the vertical
// kinds stand the frame's Z up or down.
TEST_F(ElementRayTest, AClimbRayWithoutItsSecondRailDoesNotStrafe) {
    RayScene s;
    s.Square("EnterAbilityClimbA", 0, 0, 4);
    s.Square("EnterAbilityClimbB", 10, 0, 4);
    s.Square("RailLeft", 10, 0, 1);
    s.Square("RailRight", 13, 0, 1);
    AbilityPlace a{}, b{};
    a.name = "EnterAbilityClimbA";
    a.strafe = 3;
    a.strafeSplines[0] = "RailLeft";
    // No spline has this name. The missing rail sets strafe to 0 in the record itself, while b
    // finds both rails and keeps its 3.
    a.strafeSplines[1] = "Missing";
    a.next = &b;
    b.name = "EnterAbilityClimbB";
    b.strafe = 3;
    b.strafeSplines[0] = "RailLeft";
    b.strafeSplines[1] = "RailRight";
    level_.controlLists.abilities = &a;
    Make(&s);
    EXPECT_EQ(a.strafe, 0);
    EXPECT_EQ(b.strafe, 3);
    const ElementRay *climb = Named("EnterAbilityClimbB");
    ASSERT_NE(climb->rails[1], nullptr);
    // Facing the wall (+z) with the player's up tilted back towards -z.
    VuMtx player = ZoMtxIdentityConst, frame = ZoMtxIdentityConst;
    // Without a ray there is no climbing frame, and the result is 0.
    EXPECT_EQ(manager_->GetClimbFrame(&player, nullptr, 3, &frame), 0);
    // Up becomes (0, 0, -1) and forward (0, 1, 0). Crossing up with world up gives x = 0 * 0 -
    // (-1) * 1 = 1; for the downward kind world up is negated and x becomes -1.
    player.m[1][1] = 0;
    player.m[1][2] = -1;
    player.m[2][1] = 1;
    player.m[2][2] = 0;
    ASSERT_EQ(manager_->GetClimbFrame(&player, climb, 1, &frame), 1);
    EXPECT_FLOAT_EQ(frame.m[2][1], 1.0f);
    EXPECT_FLOAT_EQ(frame.m[0][0], 1.0f); // up x world up
    ASSERT_EQ(manager_->GetClimbFrame(&player, climb, 2, &frame), 1);
    EXPECT_FLOAT_EQ(frame.m[2][1], -1.0f);
    EXPECT_FLOAT_EQ(frame.m[0][0], -1.0f);
    // Between the rails the frame stands at the player; left of the left
    // rail the player is moved onto it.
    frame = ZoMtxIdentityConst;
    // The left rail starts at x 10 and the right one at 13, so 12 is between them and the player
    // is not shifted.
    player.m[3][0] = 12;
    player.m[3][2] = 0.5f;
    FrameTiming.dt = 1.0f / 60;
    ASSERT_EQ(manager_->GetClimbFrame(&player, climb, 3, &frame), 1);
    EXPECT_FLOAT_EQ(frame.m[3][0], 12.0f);
    EXPECT_NEAR(frame.m[0][0], 1.0f, 1e-4f);
    // Now one unit left of the left rail. The call writes to the player's matrix as well as the
    // frame, and the check asks only that x has grown, not that it reaches 10 in one frame.
    player.m[3][0] = 9;
    ASSERT_EQ(manager_->GetClimbFrame(&player, climb, 3, &frame), 1);
    EXPECT_GT(player.m[3][0], 9.0f);
}

} // namespace
