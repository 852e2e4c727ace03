// Shootable instances: set-up by wildcard, target flags, damage by mask,
// wobble, flash, destruction with group falls and blasts, vortices, and the
// target manager finding a shootable by the body a ray hit.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/levels/LevelManager.h"
#include "game/levels/levconstruct.h"
#include "game/levels/levshootable.h"
#include "game/world/TargetManager.h"
#include "gameapi/KovoSDK/Engine/LevelPhysics.h"
#include "gameapi/KovoSDK/Engine/Memory.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/edlevel/edobject.h"
#include "gameapi/KovoSDK/Geoms/BoxGeom.h"
#include "gameapi/KovoSDK/Geoms/SphereGeom.h"
#include "gameapi/edlevel/edrigid.h"
#include "gameapi/gamelib/edbits.h"
#include "gcutscn.h"
#include "tests/game/game_frame.h"
#include "zogobj.h"
#include "zogscn.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zospecial.h"

namespace {

using gametest::GameFrameTest;
using gametest::Trapped;

// A level scene of named static specials, each on its own instance of one object.
struct SpecialScene {
    // Build makes one special and one instance per name, in this order, so instances[i] in a test
    // belongs to names[i]. The specials keep c_str() pointers into these strings, so the list must
    // stay unchanged once the scene is built.
    std::vector<std::string> names;
    // World positions by the same index as names. The list may be shorter or empty; instances
    // without an entry keep the identity matrix and stand at the origin.
    std::vector<std::array<float, 3>> at;
    std::vector<ZoSpecialRec> specials;
    // The instances on 16 bytes, as a scene file's are: their matrices are read as vectors.
    std::vector<uint8_t> instanceBytes;
    // Points into instanceBytes and owns nothing. It is set by Build, so a test can read or change
    // an instance's flags only after that.
    ZoGScnInstance *instances = nullptr;
    ZoGobj object{};
    ZoGeom geom{};
    ZoGobj *objects[1] = {&object};
    ZoGScn scene{};
    // The returned scene is this object's own member and points at its other members, so the
    // SpecialScene must neither move nor go out of scope while a manager uses it. Calling Build
    // again resets each matrix and flag to its starting value.
    ZoGScn *Build(ZoMtl *mtl) {
        specials.assign(names.size(), ZoSpecialRec{});
        // One instance more than needed plus 16 bytes: rounding the start up uses at most 15 of
        // them, and the buffer is not empty even when a test gives no names.
        instanceBytes.assign((names.size() + 1) * sizeof(ZoGScnInstance) + 16, 0);
        // Rounds up to the next multiple of 16: an address ending in 0x08 becomes one ending in
        // 0x10, and one already on 16 stays where it is.
        instances = reinterpret_cast<ZoGScnInstance *>((uintptr_t(instanceBytes.data()) + 15) &
                                                       ~uintptr_t(15));
        for (size_t i = 0; i < names.size(); i++)
            instances[i] = ZoGScnInstance{};
        geom.mtl = mtl;
        geom.packet = &geom;
        object.geom = &geom;
        // The shared object reaches 1 unit from its centre on each axis. The box checks below rest
        // on this: an instance at x = 5 has a box from 4 to 6.
        for (int k = 0; k < 3; k++)
            object.min[k] = -1, object.max[k] = 1;
        for (size_t i = 0; i < names.size(); i++) {
            ZoMtxIdentity(&instances[i].matrix);
            if (i < at.size())
                for (int k = 0; k < 3; k++)
                    instances[i].matrix.m[3][k] = at[i][k];
            // Bit 0 is the one the tests read as visible: the instances start shown, and a hidden
            // part has it cleared.
            instances[i].flags = 1;
            specials[i].name = names[i].c_str();
            specials[i].instance = reinterpret_cast<ZoSpecialInstRec *>(&instances[i]);
        }
        scene.objectCount = 1;
        scene.objects = objects;
        scene.instanceCount = int32_t(names.size());
        scene.instances = instances;
        scene.specialCount = int32_t(specials.size());
        scene.specials = specials.data();
        return &scene;
    }
};

// A SHOOTABLE record as the configuration's SHOOTABLE keyword starts it.
Shootable Record(const char *name, const char *obj, int hits) {
    // Whatever is not set below stays zero: no mass, no blast, no becomePuzzle and cut-scene mode
    // 0. A test switches on one of these by writing the field afterwards. The name and object
    // strings are kept by pointer, so they must outlive the record; the callers pass literals.
    Shootable s{};
    s.name = name;
    // The first index is the part, the second its state: [part][0] names the intact special and
    // [part][1] the broken one. obj may be null when the caller then sets objectCount to 0.
    s.objects[0][0] = obj;
    s.objectCount = 1;
    s.keloTarget = 0;
    s.vulnerable = SHOOT_VULNERABLE_DEFAULT;
    s.wobbleScale = 1.0f;
    s.collRadius = s.collRadiusScale = 1.0f;
    s.flags = SHOOT_DEFAULT | SHOOT_TARGETABLE;
    s.hits = hits;
    return s;
}

// A damage kind joins a colour bit with the bit for who fired. Records with the default vulnerable
// mask lose health to this one, so the tests use it as the ordinary hit.
constexpr uint32_t kRedShot = KIND_RED | KIND_PLAYER;

// Make builds the scene, links the records and creates both managers; Frame runs one step. Tests
// that loop over cases call TearDown and SetUp themselves between rounds, so both must work
// repeatedly on the same fixture object.
class LevelShootables : public GameFrameTest {
  protected:
    void SetUp() override {
        GameFrameTest::SetUp();
        // Build hangs this material on the one object that the instances share, so it must exist
        // before Make is called.
        mtl_ = ZoMtlCreate(1);
        mtl_->texture = 0;
        ZoMtlUpdate(mtl_);
        AddObjectType(&TheEdObjectTypes, "Scene Special", &TheSceneObjectHelper);
    }
    void TearDown() override {
        // The tests' constructions lived on their stacks: the manager's end
        // must not walk them.
        level_.controlLists.puzzles = nullptr;
        level_.controlLists.shootables = nullptr;
        // Deleting null does nothing, which lets a test delete the manager itself, set manager_ to
        // null and still come through here. Both managers go before LevelWorld and the level scene
        // are cleared.
        Trapped([&] { delete manager_; });
        Trapped([&] { delete targets_; });
        // The nulls matter for the looping tests: their last round ends with TearDown and SetUp,
        // and the framework then calls TearDown again with no managers made in between.
        manager_ = nullptr;
        targets_ = nullptr;
        LevelWorld = nullptr;
        edSetLevelScene(nullptr);
        GameFrameTest::TearDown();
    }
    // The records in list order, the scene, then the level manager.
    LevelManager *Make(std::vector<Shootable *> records, SpecialScene *s,
                       std::vector<Puzzle *> constructions = {}) {
        // Constructions are linked both ways in the order given. Their prev and next are
        // overwritten, so the same Puzzle can't be in two lists.
        Puzzle *prev = nullptr;
        for (Puzzle *c : constructions) {
            c->prev = prev;
            c->next = nullptr;
            if (prev)
                prev->next = c;
            prev = c;
        }
        level_.controlLists.puzzles = constructions.empty() ? nullptr : constructions[0];
        level_.scene = s->Build(mtl_);
        edSetLevelScene(level_.scene);
        Shootable *head = nullptr;
        // Walking backwards makes records[0] the head and leaves the last record's next null:
        // {&kegs, &far} becomes kegs, then far. Instances are filled in that order, so kegs take
        // the first slots and far the one after them.
        for (auto it = records.rbegin(); it != records.rend(); ++it) {
            (*it)->next = head;
            head = *it;
        }
        level_.controlLists.shootables = head;
        // Both the scene and the lists must be complete at this point, since the managers' set-up
        // below makes the instances from them.
        LevelWorld = &level_;
        // The two managers take the same top_ and end_, one after the other. A trap raised in
        // either constructor or in the post-load step is counted and fails the test with its text.
        auto [traps, text] = Trapped([&] {
            targets_ = new TargetManager(&top_, end_);
            manager_ = new LevelManager(&top_, end_);
            manager_->PostLoadShootables();
        });
        EXPECT_EQ(traps, 0) << text;
        return manager_;
    }
    // One frame of the shootables, then the target lists flip.
    void Frame() {
        // The shootables offer their targets first and the flip comes after, so QueryCount() right
        // after Frame() tells what was offered in this very frame.
        Trapped([&] {
            manager_->UpdateShootables();
            targets_->Update(nullptr, nullptr);
        });
    }
    LevelManager *manager_ = nullptr;
    TargetManager *targets_ = nullptr;
    // Only the scene and the two list heads are filled by the fixture. The object lives through a
    // test's own TearDown and SetUp, which is why TearDown has to clear the heads.
    LevelRecord level_{};
    ZoMtl *mtl_ = nullptr;
};

TEST_F(LevelShootables, AWildcardGivesOneInstancePerMatchNamedWithItsTail) {
    SpecialScene s;
    s.names = {"CrateA", "Other", "CrateB", "LidA", "LidB"};
    s.at = {{1, 0, 0}, {0, 0, 0}, {5, 0, 0}, {1, 1, 0}, {5, 1, 0}};
    // What the star matched in the first object's name is the tail: Crate* finds CrateA and
    // CrateB, giving the tails A and B. The tail replaces the star in the record's name (Box_A)
    // and in the later object names, so LidA joins Box_A and not Box_B. "Other" matches nothing.
    Shootable r = Record("Box_*", "Crate*", 3);
    r.objects[1][0] = "Lid*";
    r.objectCount = 2;
    LevelManager *m = Make({&r}, &s);
    ASSERT_EQ(m->shootableSize, 2);
    EXPECT_STREQ(m->shootables[0].name, "Box_A");
    EXPECT_STREQ(m->shootables[1].name, "Box_B");
    // The look-up ignores case: the instance is named Box_B.
    EXPECT_EQ(m->FindShootableInstance("box_b"), &m->shootables[1]);
    for (int i = 0; i < 2; i++) {
        const ShootableInstance &sh = m->shootables[i];
        ASSERT_EQ(sh.intactCount, 2);
        EXPECT_EQ(sh.targetPart, 0);
        EXPECT_EQ(sh.health, 3);
        EXPECT_EQ(sh.enabled, 1);
        EXPECT_EQ(sh.placement.m[3][0], i ? 5.0f : 1.0f);
        // The box is in world space: the target part's position less the object's reach of 1, so 1
        // - 1 = 0 for the first instance and 5 - 1 = 4 for the second.
        EXPECT_EQ(sh.boxMin.x, sh.placement.m[3][0] - 1.0f);
        EXPECT_EQ(sh.target.ownerKind, SHOOT_TARGET_KIND);
        EXPECT_EQ(sh.target.featureOwner, &sh.feature);
    }
    EXPECT_STREQ(m->shootables[1].intact[1]->GetName(), "LidB");
    EXPECT_EQ(ShootableRunOf(&r).instances, 2);
    // The default record heads the list and is never instanced.
    EXPECT_EQ(level_.controlLists.shootables, &m->shootableDefault);
    EXPECT_STREQ(m->shootableDefault.name, "Default*");
    EXPECT_EQ(m->shootableDefault.hits, 25);
    // The level's records outlive the manager: the default leaves the list at unload.
    Trapped([&] { m->Unload(nullptr, 0); });
    EXPECT_EQ(level_.controlLists.shootables, &r);
    EXPECT_EQ(r.next, nullptr);
}

TEST_F(LevelShootables, BecomePuzzleReservesASecondSlotPerMatch) {
    SpecialScene s;
    s.names = {"Urn1", "Urn2"};
    Shootable r = Record("Urn*", "Urn*", 2);
    // The name alone doubles the reservation, before it is known whether a template exists: two
    // matches give 2 * 2 = 4 slots, of which two are filled.
    r.becomePuzzle = "NoSuchTemplate";
    r.becomePuzzleValue = 1.0f;
    LevelManager *m = Make({&r}, &s);
    EXPECT_EQ(m->shootableSize, 4);
    EXPECT_EQ(m->shootableCount, 2); // no template of that name: the reserved slots stay empty
    EXPECT_EQ(m->shootables[0].instancedConstruction, nullptr);
}

// Targetable unless REALLYNOTTARGETABLE; HIGHPRIORITY clears not-targetable.
TEST_F(LevelShootables, TargetFlagsFollowTheRecord) {
    // Targetable and not-targetable are separate bits, not opposites. A plain SHOOT_DEFAULT record
    // carries both, and SHOOT_REALLY_NOT_TARGETABLE is what takes the first one away.
    struct Case {
        uint64_t flags;
        bool targetable, notTargetable, priority;
    } cases[] = {
        {SHOOT_DEFAULT | SHOOT_TARGETABLE, true, false, false},
        {SHOOT_DEFAULT, true, true, false},
        {SHOOT_DEFAULT | SHOOT_REALLY_NOT_TARGETABLE, false, true, false},
        {SHOOT_DEFAULT | SHOOT_HIGH_PRIORITY, true, false, true},
    };
    for (const Case &c : cases) {
        SpecialScene s;
        s.names = {"Pot"};
        Shootable r = Record("Pot", "Pot", 1);
        r.flags = c.flags;
        LevelManager *m = Make({&r}, &s);
        ASSERT_EQ(m->shootableSize, 1);
        const uint32_t f = m->shootables[0].target.flags;
        EXPECT_EQ((f & SHOOT_TARGET_TARGETABLE) != 0, c.targetable) << c.flags;
        EXPECT_EQ((f & SHOOT_TARGET_NOT_TARGETABLE) != 0, c.notTargetable) << c.flags;
        EXPECT_EQ((f & SHOOT_TARGET_HIGH_PRIORITY) != 0, c.priority) << c.flags;
        // Each case needs its own managers, because the target flags are worked out from the
        // record during set-up.
        TearDown();
        SetUp();
    }
}

TEST_F(LevelShootables, HitsOutsideTheVulnerableMaskChangeNothing) {
    SpecialScene s;
    s.names = {"Wall"};
    Shootable r = Record("Wall", "Wall", 5);
    r.vulnerable = KIND_RED | KIND_PLAYER;
    r.notVulnerable = KIND_AI;
    LevelManager *m = Make({&r}, &s);
    ShootableInstance *w = &m->shootables[0];
    Trapped([&] {
        // A hit counts only if all its kind bits lie in the vulnerable mask. Red and player are in
        // it here, but the extra 0x2 is not, so the whole hit is dropped rather than reduced to
        // the bits that match.
        m->DamageShootable(w, 1, KIND_RED | KIND_PLAYER | 0x2, nullptr, nullptr); // Blue too
        m->DamageShootable(w, 1, KIND_RED | KIND_AI, nullptr, nullptr);
    });
    EXPECT_EQ(w->health, 5);
    EXPECT_EQ(w->flashEnd, 0.0f);
    Trapped([&] { m->DamageShootable(w, 1, kRedShot, nullptr, nullptr); });
    EXPECT_EQ(w->health, 4);
    EXPECT_NE(w->flags & SHOOTI_FLASH, 0u);
    // An accepted hit flashes for 0.2 seconds of play time. Above, flashEnd was still 0 after the
    // refused hits, so a refused hit does not flash either.
    EXPECT_FLOAT_EQ(w->flashEnd, GameSys.playTime + 0.2f);
}

TEST_F(LevelShootables, TheWobbleNeverRunsMoreThanHalfASecondAhead) {
    SpecialScene s;
    s.names = {"Post"};
    // Enough hits to outlive both blows below: 1000 - 2 - 100 leaves 898. A destroyed post could
    // not show where the wobble stops growing.
    Shootable r = Record("Post", "Post", 1000);
    LevelManager *m = Make({&r}, &s);
    GameSys.playTime = 10.0f;
    ShootableInstance *p = &m->shootables[0];
    Trapped([&] { m->DamageShootable(p, 2, kRedShot, nullptr, nullptr); });
    EXPECT_GE(p->wobbleEnd, 10.2f);
    EXPECT_LT(p->wobbleEnd, 10.5f);
    // Heavier damage makes a longer wobble, but its end is held at play time plus 0.5: even 100
    // points at time 10 end at 10.5.
    Trapped([&] { m->DamageShootable(p, 100, kRedShot, nullptr, nullptr); });
    EXPECT_FLOAT_EQ(p->wobbleEnd, 10.5f);
}

// KOVOMASS makes the part a body of the physics world; the special itself is hidden.
TEST_F(LevelShootables, AMassMakesThePartARigidObject) {
    std::vector<uint8_t> kovo(256 * 1024 + 16);
    // The memory top is a 32-bit address that KovoMemInit takes by pointer. It is rounded up to
    // 16, and the 16 spare bytes keep the 256 KB after it inside the vector.
    uint32_t kovoTop = (uint32_t(uintptr_t(kovo.data())) + 15) & ~15u;
    KovoMemInit(&kovoTop, kovoTop + 256 * 1024);
    SpecialScene s;
    s.names = {"Barrel"};
    s.at = {{2, 1, 3}};
    Shootable r = Record("Barrel", "Barrel", 1);
    r.kovoMass = 5.0f;
    LevelManager *m = Make({&r}, &s);
    ASSERT_EQ(m->shootableSize, 1);
    ShootableInstance *b = &m->shootables[0];
    ASSERT_EQ(b->intactCount, 1);
    auto *rigid = dynamic_cast<Rigid *>(b->intact[0]);
    ASSERT_NE(rigid, nullptr);
    ASSERT_NE(rigid->body, nullptr);
    EXPECT_NE(rigid->body->mass, nullptr);
    EXPECT_EQ(rigid->body->GetTransform()->m[3][2], 3.0f);
    EXPECT_EQ(b->placement.m[3][0], 2.0f);
    ASSERT_NE(rigid->body->geom, nullptr);
    EXPECT_EQ(rigid->body->geom->GetType(), GEOM_BOX);
    // The sphere shape is sized from the bounding sphere.
    s.object.centreRadius = 1.5f;
    const struct {
        int8_t shape;
        int8_t type;
    } cases[] = {{GEOM_BOX, GEOM_BOX}, {GEOM_SPHERE, GEOM_SPHERE}};
    for (const auto &c : cases) {
        // Calls the body maker directly with the special of the part above. The body belongs to
        // the caller, who deletes it at the end of each round.
        RigidBody *body = ShootablePartBody(c.shape, rigid->body->controller->special, 5.0f);
        ASSERT_NE(body, nullptr);
        ASSERT_NE(body->geom, nullptr);
        EXPECT_EQ(body->geom->GetType(), c.type);
        if (c.type == GEOM_SPHERE)
            EXPECT_EQ(static_cast<SphereGeom *>(body->geom)->GetRadius(), 1.5f);
        else
            EXPECT_EQ(static_cast<BoxGeom *>(body->geom)->halfExtents.x, 1.0f);
        delete body;
    }
    // The bodies were made while the kovo buffer was in use, so the manager and the rigid helper
    // let go of them before that memory is withdrawn.
    Trapped([&] {
        delete manager_;
        manager_ = nullptr;
        TheRigidHelper.Clear();
    });
    // Withdraws the buffer before the vector is freed on return; later bodies would otherwise be
    // placed in dead memory.
    KovoMemInit(nullptr, 0);
}

// Destroyed without REBUILD: disabled, parts swapped, never offered again until reset.
TEST_F(LevelShootables, ADestroyedShootableIsNotOfferedUntilReset) {
    SpecialScene s;
    s.names = {"Crate", "Splinters"};
    Shootable r = Record("Crate", "Crate", 2);
    r.objects[0][1] = "Splinters";
    LevelManager *m = Make({&r}, &s);
    ShootableInstance *c = &m->shootables[0];
    ASSERT_EQ(c->brokenCount, 1);
    EXPECT_EQ(s.instances[1].flags & 1, 0u); // broken parts hidden at reset
    Frame();
    EXPECT_EQ(targets_->QueryCount(), 1);
    Trapped([&] { m->DamageShootable(c, 2, kRedShot, nullptr, nullptr); });
    EXPECT_EQ(c->enabled, 0);
    EXPECT_EQ(c->destroyed, 1);
    EXPECT_EQ(s.instances[0].flags & 1, 0u); // the intact part hidden
    EXPECT_NE(s.instances[1].flags & 1, 0u); // the broken one shown
    Frame();
    EXPECT_EQ(targets_->QueryCount(), 0);
    // A second frame because the target lists flip: a target left behind in the other list would
    // turn up here and not in the first frame.
    Frame();
    EXPECT_EQ(targets_->QueryCount(), 0);
    Trapped([&] { m->ResetShootables(); });
    EXPECT_EQ(c->enabled, 1);
    EXPECT_EQ(c->health, 2);
    EXPECT_NE(s.instances[0].flags & 1, 0u);
    EXPECT_EQ(s.instances[1].flags & 1, 0u);
    Frame();
    EXPECT_EQ(targets_->QueryCount(), 1);
}

TEST_F(LevelShootables, CutSceneAnyDestroysTheGroupAndAllWaitsForTheLast) {
    // Mode 1 takes the whole group down with the first pillar, mode 2 waits until the last one
    // falls, and mode 0 has no cut-scene, so pillars fall singly.
    for (uint8_t mode : {uint8_t(1), uint8_t(2), uint8_t(0)}) {
        SpecialScene s;
        s.names = {"Pillar1", "Pillar2", "Pillar3"};
        Shootable r = Record("Pillar*", "Pillar*", 1);
        r.cutSceneMode = mode;
        LevelManager *m = Make({&r}, &s);
        ASSERT_EQ(m->shootableSize, 3);
        Trapped([&] { m->DamageShootable(&m->shootables[0], 1, kRedShot, nullptr, nullptr); });
        // enabled is 0 or 1, so the sum counts the two pillars that were not hit: 0 when the group
        // fell with the first, 2 when they still stand.
        const int alive = m->shootables[1].enabled + m->shootables[2].enabled;
        EXPECT_EQ(alive, mode == 1 ? 0 : 2) << int(mode);
        // Holds in mode 1 too: the pillars that fall with the group do not raise the count, which
        // stays at the one that was shot.
        EXPECT_EQ(ShootableRunOf(&r).destroyedCount, 1) << int(mode);
        TearDown();
        SetUp();
    }
}

TEST_F(LevelShootables, ABlastDamagesNeighboursInRangeWhichBlastInTurn) {
    SpecialScene s;
    s.names = {"Keg1", "Keg2", "Keg3", "Far"};
    s.at = {{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {20, 0, 0}};
    Shootable kegs = Record("Keg*", "Keg*", 1);
    // Kegs stand 2 apart, so 2.5 reaches the next keg but not the one after it. Keg3 is 4 from the
    // first and can fall only through Keg2's own blast. Far is 16 from the last keg and stays out
    // of the chain.
    kegs.blastRadius = 2.5f;
    kegs.blastDamage = 5;
    Shootable far = Record("Far", "Far", 1);
    LevelManager *m = Make({&kegs, &far}, &s);
    ASSERT_EQ(m->shootableSize, 4);
    // Brings all four instances into the target lists before the blast; the assertion makes sure
    // the far one was offered as well.
    Frame();
    ASSERT_EQ(targets_->QueryCount(), 4);
    Trapped([&] { m->DamageShootable(&m->shootables[0], 1, kRedShot, nullptr, nullptr); });
    EXPECT_EQ(m->shootables[0].enabled, 0);
    EXPECT_EQ(m->shootables[1].enabled, 0); // 2.0 away
    EXPECT_EQ(m->shootables[2].enabled, 0); // 2.0 from the second
    EXPECT_EQ(m->shootables[3].enabled, 1);
}

TEST_F(LevelShootables, AVortexFlashesOnOtherHitsAndSpinsElevenTimesFasterAtNoHealth) {
    SpecialScene s;
    s.names = {"Vortex"};
    Shootable r = Record("Vortex", "Vortex", 10);
    r.flags |= SHOOT_VORTEX;
    // Only the kelo kind takes health from a vortex. The red hit below passes the mask and
    // flashes, yet health stays at 10.
    r.vulnerable |= KIND_KELO;
    LevelManager *m = Make({&r}, &s);
    ShootableInstance *v = &m->shootables[0];
    EXPECT_NE(v->flags & SHOOTI_DRAWN_SPECIALLY, 0u);
    Trapped([&] { m->DamageShootable(v, 3, kRedShot, nullptr, nullptr); });
    EXPECT_EQ(v->health, 10);
    EXPECT_NE(v->flags & SHOOTI_FLASH, 0u);
    // One update adds the spin step for the present health. Full health gives the base step of 91,
    // and no health eleven times that, 11 * 91 = 1001.
    Trapped([&] { m->UpdateShootableEffect(v, 1); });
    const int full = v->spin[0];
    EXPECT_EQ(full, 91);
    Trapped([&] { m->DamageShootable(v, 10, KIND_KELO | KIND_PLAYER, nullptr, nullptr); });
    EXPECT_EQ(v->health, 0);
    // Cleared so that the next reading is the step of a single update, without the one before it.
    v->spin[0] = 0;
    Trapped([&] { m->UpdateShootableEffect(v, 1); });
    EXPECT_EQ(v->spin[0], 11 * 91);
    // Without HITS the vortex counts as unhurt rather than dividing by zero.
    r.hits = 0;
    v->spin[0] = 0;
    Trapped([&] { m->UpdateShootableEffect(v, 1); });
    EXPECT_EQ(v->spin[0], 91);
}

TEST_F(LevelShootables, ARecordWithoutDetonateParticlesHasNoDebrisTypes) {
    SpecialScene s;
    s.names = {"Jar"};
    Shootable r = Record("Jar", "Jar", 1);
    LevelManager *m = Make({&r}, &s);
    (void)m;
    // Zero would be the value of an untouched run record, so finding -1 shows that set-up wrote
    // "none" into each entry.
    for (int type : ShootableRunOf(&r).debrisTypes)
        EXPECT_EQ(type, -1);
    EXPECT_EQ(ShootableFxOf(&r).effect, -1);
}

TEST_F(LevelShootables, TheTargetManagerFindsAShootableByTheBodyARayHit) {
    SpecialScene s;
    s.names = {"Statue", "Rock"};
    Shootable r = Record("Statue", "Statue", 1);
    LevelManager *m = Make({&r}, &s);
    Frame();
    // The rock is in the scene but no record names it, so it makes no shootable. It serves as the
    // counter-example for the look-ups below.
    ASSERT_EQ(targets_->QueryCount(), 1);
    std::vector<uint8_t> kovo(256 * 1024 + 16);
    uint32_t kovoTop = (uint32_t(uintptr_t(kovo.data())) + 15) & ~15u;
    KovoMemInit(&kovoTop, kovoTop + 256 * 1024);
    ZoHSpecial statue{}, rock{};
    ASSERT_TRUE(ZoSpecialFind(level_.scene, &statue, "Statue", 0));
    ASSERT_TRUE(ZoSpecialFind(level_.scene, &rock, "Rock", 0));
    Trapped([&] {
        RigidBody *a = KovoCreateBoxBody(0.5f, 0.5f, 0.5f, 0.0f);
        RigidBody *b = KovoCreateBoxBody(0.5f, 0.5f, 0.5f, 0.0f);
        // A failed ASSERT inside the lambda leaves the lambda only, so the kovo memory is still
        // withdrawn at the end of the test.
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        // The attached special is the link between physics and targets: from the geom a ray hit,
        // the look-up goes to its body's special and from there to the shootable having that
        // special as a part. The boxes' sizes and places play no part.
        a->AttachSpecial(statue, 1);
        b->AttachSpecial(rock, 1);
        EXPECT_EQ(targets_->FindTargetByGeom(a->geom), &m->shootables[0].target);
        EXPECT_EQ(targets_->FindTargetByGeom(b->geom), nullptr);
        EXPECT_EQ(targets_->FindTargetByGeom(nullptr), nullptr);
        EXPECT_EQ(m->IsHitOnShootable(&m->shootables[0], a->geom), 1);
        EXPECT_EQ(m->IsHitOnShootable(&m->shootables[0], b->geom), 0);
    });
    KovoMemInit(nullptr, 0);
}

TEST_F(LevelShootables, EveryColourEndsWithTheRedEndEffect) {
    // No names at all: the level has neither specials nor shootables, and the manager's set-up
    // must still run without a trap.
    SpecialScene s;
    LevelManager *m = Make({}, &s);
    for (int c = 1; c < VORTEX_COLOURS; c++)
        EXPECT_EQ(m->vortex.colourEnd[c], m->vortex.colourEnd[0]);
}

// A flashed shootable's hidden parts are drawn again in the flash lighting;
// the draw reports nothing inside a scene.
TEST_F(LevelShootables, AFlashedShootableDrawsItsHiddenPartsInsideTheScene) {
    SpecialScene s;
    s.names = {"Drum"};
    Shootable r = Record("Drum", "Drum", 5);
    r.vulnerable |= KIND_COLOURS;
    LevelManager *m = Make({&r}, &s);
    ShootableInstance *d = &m->shootables[0];
    Trapped([&] { m->DamageShootable(d, 1, kRedShot, nullptr, nullptr); });
    ASSERT_NE(d->flags & SHOOTI_PARTS_HIDDEN, 0u);
    // Only instances drawn specially draw here: white-only ones glint.
    d->flags |= SHOOTI_DRAWN_SPECIALLY;
    auto [traps, text] = Trapped([&] {
        ZoRndrBeginSceneTarget(-1);
        m->RenderShootables();
        m->RenderShootableExtras();
        ZoRndrEndScene();
    });
    EXPECT_EQ(traps, 0) << text;
    // A draw call made out of a scene is recognised by this word in the captured text, checked
    // besides the trap count.
    EXPECT_EQ(text.find("outside"), std::string::npos) << text;
}

// A position on a box face is outside; with overlapping boxes the first wins.
TEST_F(LevelShootables, MirrorQueriesUseTheFirstBoxHoldingThePosition) {
    SpecialScene s;
    LevelManager *m = Make({}, &s);
    // The second box holds the first entirely, so (2, 3, 2) lies in both. The first box's floor at
    // 1 mirrors height 3 to 2 * 1 - 3 = -1; the second's floor at -2 would give -7.
    VuVec lo[2] = {{0, 1, 0, 1}, {-1, -2, -1, 1}}, hi[2] = {{4, 5, 4, 1}, {5, 6, 5, 1}};
    m->reflectionMin = lo;
    m->reflectionMax = hi;
    m->reflectionBoxCount = 2;
    VuMtx src, out;
    ZoMtxIdentity(&src);
    src.m[3][1] = 3.0f;
    EXPECT_EQ(m->MirrorInReflectionBox({2, 3, 2, 1}, src, &out), 1);
    EXPECT_EQ(out.m[3][1], -1.0f); // the first box's floor at 1
    EXPECT_EQ(out.m[1][1], -1.0f);
    // x = 5 is past the first box's end at 4 and exactly on the second's, and the comparison is
    // strict, so no box holds the point.
    EXPECT_EQ(m->MirrorInReflectionBox({5, 3, 2, 1}, src, &out), 0); // on the second's face
    // The box arrays live on this test's stack, so the manager is left with none before they go.
    m->reflectionBoxCount = 0;
}

// A construction of the given stages, each stage linked to it.
void Link(Puzzle *c, std::vector<PuzzleStage *> stages, const char *name, uint64_t flags) {
    // Meant for zeroed stages: each stage's next is set only when another follows, and an empty
    // list leaves firstStage as it was. The name is kept by pointer.
    c->name = name;
    c->flags = flags;
    PuzzleStage *prev = nullptr;
    for (PuzzleStage *st : stages) {
        st->puzzle = c;
        st->prev = prev;
        (prev ? prev->next : c->firstStage) = st;
        prev = st;
    }
}

// A stage's cut-scene parts: "NoShoot" names are no parts, "TargetMe" places the instance.
TEST_F(LevelShootables, AStageBecomesAShootableOfItsCutScenesParts) {
    SpecialScene s;
    // Gate_Left is an ordinary part, Gate_NoShoot is left out, and TargetMe_Gate is both a part
    // and the target. That makes two parts, with the target at index 1 and the placement at its x
    // of 3, not at the first part's 1.
    s.names = {"Gate_Left", "Gate_NoShoot", "TargetMe_Gate"};
    s.at = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
    // A reference-only record without objects: it makes no instance by itself and is there for
    // stages to name.
    Shootable r = Record("Gate*", nullptr, 4);
    r.objectCount = 0;
    r.flags |= SHOOT_REFONLY;
    PuzzleStage stage{};
    // The first string picks the record, ignoring case; the second replaces the star in its name,
    // so the instance becomes GateA.
    stage.becomeShootable[0] = "gate*";
    stage.becomeShootable[1] = "A";
    Puzzle c{};
    Link(&c, {&stage}, "Gatehouse", 0);
    // The stage's cut-scene instance with three rigid objects.
    ZoGCutRigidSys rigids{};
    rigids.count = 3;
    ZoGCutSceneData image{};
    image.rigids = &rigids;
    std::vector<ZoGCutRigidEntry> entries(3);
    std::vector<uint8_t> instBytes(4096);
    auto *inst = reinterpret_cast<ZoGCutSceneInst *>(instBytes.data());
    inst->image = &image;
    inst->rigid = entries.data();
    // The handles are needed before Make, which builds the same scene again. With an unchanged
    // number of names the vectors keep their storage, so specials and instances stay at the
    // addresses found here.
    level_.scene = s.Build(mtl_);
    for (int i = 0; i < 3; i++)
        ASSERT_TRUE(
            ZoSpecialFind(level_.scene, &entries[size_t(i)].handle, s.names[size_t(i)].c_str(), 0));
    LevelManager *m = Make({&r}, &s, {&c});
    ASSERT_EQ(m->shootableSize, 1);
    ShootableInstance *g = &m->shootables[0];
    // The set-up reserved the stage's slot; the construction set-up made no
    // cut-scene instance (the test has no cut-scene manager), so the slot is
    // filled again from the stage's own.
    EXPECT_EQ(StageRunOf(&stage).becomes, g);
    StageRunOf(&stage).instance = inst;
    Trapped([&] { m->InitShootable(&r, "A", &stage, &top_, end_, g, nullptr); });
    EXPECT_STREQ(g->name, "GateA");
    EXPECT_EQ(g->sourceConstruction, &c);
    EXPECT_EQ(StageRunOf(&stage).becomes, g);
    ASSERT_EQ(g->intactCount, 2);
    EXPECT_EQ(g->targetPart, 1);
    EXPECT_EQ(g->placement.m[3][0], 3.0f);
    // Hidden while its construction is not built.
    Frame();
    EXPECT_EQ(targets_->QueryCount(), 0);
    c.flags |= PUZZLE_COMPLETE;
    Frame();
    EXPECT_EQ(targets_->QueryCount(), 1);
    // Its stage built again: it stands where its target part now is.
    VuMtx moved;
    ZoMtxIdentity(&moved);
    moved.m[3][0] = 5.0f;
    // Entry 2 is TargetMe_Gate, the target part. Moving it to x = 5 must carry the placement
    // along, and the box with it: 5 - 1 = 4 to 5 + 1 = 6.
    ZoSpecialSetMatrix(&entries[2].handle, &moved);
    // Switched off so that finishing the stage visibly brings it back.
    g->enabled = 0;
    c.minStage = 0;
    Trapped([&] { m->FinishConstructionStage(&c, &stage); });
    EXPECT_EQ(g->enabled, 1);
    EXPECT_EQ(g->placement.m[3][0], 5.0f);
    EXPECT_EQ(g->boxMin.x, 4.0f);
    EXPECT_EQ(g->boxMax.x, 6.0f);
}

// A template with two stages that become shootables gets a slot for each
// (one slot per copy would overrun); chance 1.0 offers the copy, 0.0 never.
TEST_F(LevelShootables, BecomePuzzleCopiesTheTemplateWithASlotPerStage) {
    for (float chance : {1.0f, 0.0f}) {
        SpecialScene s;
        s.names = {"Idol"};
        Shootable idol = Record("Idol", "Idol", 1);
        idol.becomePuzzle = "TIdol";
        idol.becomePuzzleValue = chance;
        Shootable part = Record("Piece*", nullptr, 1);
        part.objectCount = 0;
        part.flags |= SHOOT_REFONLY;
        PuzzleStage a{}, b{};
        // Both stages name the same record and differ only in the tail, giving Piece1 and Piece2;
        // each needs a slot of its own, in the template and again in the copy.
        a.becomeShootable[0] = b.becomeShootable[0] = "Piece*";
        a.becomeShootable[1] = "1";
        b.becomeShootable[1] = "2";
        Puzzle plain{}, tpl{};
        Link(&plain, {}, "Plain", 0);
        Puzzle *block[PUZZLE_REFONLY_SLOTS] = {};
        Link(&tpl, {&a, &b}, "TIdol", PUZZLE_REFONLY);
        tpl.refOnlyBlock = block;
        // The template is passed first and the plain construction second, so the expected order of
        // plain, copy, template proves that set-up sorted the list.
        LevelManager *m = Make({&idol, &part}, &s, {&tpl, &plain});
        // The template's own two stages, the idol and the copy's two stages.
        ASSERT_EQ(m->shootableSize, 5);
        ShootableInstance *i = m->FindShootableInstance("Idol");
        ASSERT_NE(i, nullptr);
        Puzzle *copy = i->instancedConstruction;
        ASSERT_NE(copy, nullptr);
        // The template's block records the copies made from it, the first in slot 0.
        EXPECT_EQ(block[0], copy);
        EXPECT_EQ(copy->flags & PUZZLE_REFONLY, 0u);
        EXPECT_NE(copy->flags & PUZZLE_INSTANCED, 0u);
        // Ordered templates last, the copy in front of the first template.
        EXPECT_EQ(level_.controlLists.puzzles, &plain);
        EXPECT_EQ(plain.next, copy);
        EXPECT_EQ(copy->next, &tpl);
        ASSERT_NE(copy->firstStage, nullptr);
        ASSERT_NE(copy->firstStage->next, nullptr);
        EXPECT_NE(StageRunOf(copy->firstStage).becomes, nullptr);
        EXPECT_NE(StageRunOf(copy->firstStage->next).becomes, nullptr);
        EXPECT_NE(StageRunOf(copy->firstStage).becomes, StageRunOf(copy->firstStage->next).becomes);
        // Destroying the idol decides the copy's fate: at chance 1 it is marked to drop and stays
        // unbuilt, at 0 it is marked complete without dropping.
        Trapped([&] { m->DamageShootable(i, 1, kRedShot, nullptr, nullptr); });
        EXPECT_EQ(i->enabled, 0);
        if (chance == 1.0f) {
            EXPECT_NE(copy->flags & PUZZLE_DROP, 0u);
            EXPECT_EQ(copy->flags & PUZZLE_COMPLETE, 0u);
        } else {
            EXPECT_EQ(copy->flags & PUZZLE_DROP, 0u);
            EXPECT_NE(copy->flags & PUZZLE_COMPLETE, 0u);
        }
        TearDown();
        SetUp();
    }
}

// The copy a shootable turns into stands at the shootable, keeps its room
// and shootable, and moves its stages' build spots from the template's; the
// shootable its stage becomes goes down with the copy's drop.
TEST_F(LevelShootables, AConstructionCopyStandsAtItsShootableWithItsStagesMoved) {
    SpecialScene s;
    s.names = {"Idol"};
    s.at = {{4, 0, 2}};
    Shootable idol = Record("Idol", "Idol", 1);
    idol.becomePuzzle = "TIdol";
    idol.becomePuzzleValue = 1.0f;
    Shootable part = Record("Piece*", nullptr, 1);
    part.objectCount = 0;
    part.flags |= SHOOT_REFONLY;
    PuzzleStage a{};
    a.becomeShootable[0] = "Piece*";
    a.becomeShootable[1] = "1";
    Puzzle tpl{};
    Puzzle *block[PUZZLE_REFONLY_SLOTS] = {};
    Link(&tpl, {&a}, "TIdol", PUZZLE_REFONLY);
    tpl.refOnlyBlock = block;
    LevelManager *m = Make({&idol, &part}, &s, {&tpl});
    ShootableInstance *i = m->FindShootableInstance("Idol");
    ASSERT_NE(i, nullptr);
    Puzzle *copy = i->instancedConstruction;
    ASSERT_NE(copy, nullptr);
    ConstructionRun &cr = ConstructionRunOf(copy);
    EXPECT_EQ(cr.waitFor, i);
    EXPECT_EQ(cr.shootable, nullptr);
    EXPECT_EQ(cr.room, i->room);
    EXPECT_EQ(cr.position[0], 4.0f);
    EXPECT_EQ(cr.position[2], 2.0f);
    // The template's build spot is its origin.
    EXPECT_EQ(cr.offset[0], 4.0f);
    EXPECT_EQ(cr.offset[2], 2.0f);
    PuzzleStage *st = copy->firstStage;
    ASSERT_NE(st, nullptr);
    ASSERT_NE(st, &a);
    StageRun &run = StageRunOf(st);
    EXPECT_EQ(run.hotspot.m[3][0], 4.0f);
    EXPECT_EQ(run.hotspot.m[3][2], 2.0f);
    EXPECT_EQ(StageRunOf(&a).hotspot.m[3][0], 0.0f);
    // The target must point into the copy's own run record. With the template's matrix it would
    // stay at the origin, where the template's hotspot still is.
    EXPECT_EQ(run.target.matrix, &run.hotspot);
    EXPECT_EQ(run.target.owner, reinterpret_cast<const TargetNamed *>(st));
    ShootableInstance *piece = run.becomes;
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->placement.m[3][0], 4.0f);
    // Destroyed, the idol drops the copy its full ray (no world to hit).
    Trapped([&] { m->DamageShootable(i, 1, kRedShot, nullptr, nullptr); });
    // The ray starts at the idol's height of 0 and finds nothing within its length of 10, so the
    // copy lands at 0 - 10. x and z are kept.
    EXPECT_EQ(cr.position[1], -10.0f);
    EXPECT_EQ(ConstructionPlacement(copy).y, -10.0f);
    EXPECT_EQ(ConstructionPlacement(copy).x, 4.0f);
    piece->enabled = 0;
    copy->minStage = 0;
    // Finishing the stage sets the piece at the dropped height: y = -10, and its box then begins
    // at -10 - 1 = -11.
    Trapped([&] { m->FinishConstructionStage(copy, st); });
    EXPECT_EQ(piece->enabled, 1);
    EXPECT_EQ(piece->placement.m[3][0], 4.0f);
    EXPECT_EQ(piece->placement.m[3][1], -10.0f);
    EXPECT_EQ(piece->placement.m[3][2], 2.0f);
    EXPECT_EQ(piece->boxMin.y, -11.0f);
    // Idle copies draw their template's pool without a pool here: nothing.
    Trapped([&] {
        m->RenderShootables();
        m->RenderShootableExtras();
    });
}

// The editor's Shootable objects come through the game's hooks as records:
// one instance per special their first object name matches, and after the
// load only their particle type.
TEST_F(LevelShootables, EditorObjectsGiveOneInstancePerMatch) {
    struct Hook {
        static int Count() { return 1; }
        // The leading :: below is needed: inside Hook the plain name Record would mean this
        // function and not the helper.
        static void Record(int, Shootable *out) {
            *out = ::Record("Jar*", "Jar*", 3);
            out->detonateSfx = "thud";
        }
    };
    // The hooks sit on the global level manager and are read while Make runs. They are taken off
    // right after it, so that later tests do not get editor records.
    LevelMgr.editorShootableCount = Hook::Count;
    LevelMgr.editorShootableRecord = Hook::Record;
    SpecialScene s;
    s.names = {"JarA", "JarB", "Pot"};
    LevelManager *m = Make({}, &s);
    LevelMgr.editorShootableCount = nullptr;
    LevelMgr.editorShootableRecord = nullptr;
    ASSERT_EQ(m->editorShootableCount, 1);
    ASSERT_EQ(m->shootableSize, 2);
    EXPECT_STREQ(m->shootables[0].name, "JarA");
    EXPECT_STREQ(m->shootables[1].name, "JarB");
    // Editor instances refer to the manager's own array of records, not to the level's linked
    // list, which is empty here.
    EXPECT_EQ(m->shootables[0].record, &m->editorShootables[0]);
    EXPECT_EQ(ShootableRunOf(&m->editorShootables[0]).instances, 2);
    // The record does name a sound, yet the number stays at -1, because editor records are given
    // only their particle type after the load.
    EXPECT_EQ(ShootableFxOf(&m->editorShootables[0]).sfx, -1);
    EXPECT_EQ(ShootableRunOf(&m->editorShootables[0]).debrisTypes[0], -1);
}

// A stage's pile is the scene objects of its cut-scene's rigid objects; it
// jiggles through the jiggle manager until the build starts.
TEST_F(LevelShootables, AStagesPileJigglesAsItsCutScenesSceneObjects) {
    SpecialScene s;
    s.names = {"Pile_A", "Pile_B"};
    s.at = {{1, 0, 0}, {2, 0, 0}};
    level_.scene = s.Build(mtl_);
    ZoGCutRigidSys rigids{};
    rigids.count = 3; // the third finds nothing in the scene
    ZoGCutSceneData image{};
    image.rigids = &rigids;
    std::vector<ZoGCutRigidEntry> entries(3);
    std::vector<uint8_t> instBytes(4096);
    auto *inst = reinterpret_cast<ZoGCutSceneInst *>(instBytes.data());
    inst->image = &image;
    inst->rigid = entries.data();
    for (int i = 0; i < 2; i++)
        ASSERT_TRUE(
            ZoSpecialFind(level_.scene, &entries[size_t(i)].handle, s.names[size_t(i)].c_str(), 0));
    StageJiggle pile{};
    // Two of three: the entry whose handle was left zero is skipped, not counted as a part.
    ASSERT_EQ(StageJiggleFill(&pile, inst), 2);
    // The filled pile points at its own members, so it must stay in place while the stage or the
    // jiggle manager refers to it.
    EXPECT_EQ(pile.object.model, &pile.model);
    EXPECT_EQ(pile.object.specials, pile.specials);
    PuzzleStage stage{};
    StageRunOf(&stage).jiggle = &pile;
    // Without the manager nothing happens.
    JiggleStage(&stage, 0.5f);
    EXPECT_EQ(StageRunOf(&stage).jiggling, 0);
    JiggyManager *jiggy = nullptr;
    // JiggleStage is not handed the manager, so creating one is enough to make the same call take
    // effect.
    Trapped([&] { jiggy = new JiggyManager(&top_, end_); });
    ASSERT_NE(jiggy, nullptr);
    JiggleStage(&stage, 0.5f);
    ASSERT_EQ(StageRunOf(&stage).jiggling, 1);
    // The owner is recorded under the address of the pile's object, and release finds it again by
    // that key and clears it.
    EXPECT_EQ(jiggy->owners[0].key, &pile.object);
    EXPECT_EQ(jiggy->owners[0].count, 2);
    EXPECT_EQ(jiggy->owners[0].strength, 0.5f);
    ReleaseStageJiggle(&stage);
    EXPECT_EQ(StageRunOf(&stage).jiggling, 0);
    EXPECT_EQ(jiggy->owners[0].key, nullptr);
    Trapped([&] { delete jiggy; });
    // Only a construction's first stage without NOJIGGY jiggles.
    const struct {
        uint64_t flags;
        bool jiggles;
    } cases[] = {{0, true}, {STAGE_NO_JIGGLE, false}, {1ull << 24, false}};
    for (const auto &c : cases) {
        stage.flags = c.flags;
        EXPECT_EQ(StageJiggles(&stage), c.jiggles) << c.flags;
    }
}

// The box arrays checked before anything is written past the pool's top.
TEST_F(LevelShootables, ReflectionBoxesThatDoNotFitAreReportedNotWritten) {
    SpecialScene s;
    s.names = {"ReflectionBox1", "ReflectionBox2"};
    LevelManager *m = Make({}, &s);
    // The two boxes are found by their ReflectionBox names during Make, so the call below has two
    // boxes to place again.
    ASSERT_EQ(m->reflectionBoxCount, 2);
    std::vector<uint8_t> small(64, 0xAB);
    PoolRecord top = uint32_t(uintptr_t(small.data()));
    // Two boxes need two arrays of two 16-byte vectors, 64 bytes, but only 40 are offered. The
    // first array's 32 bytes would fit, so the untouched 0xAB bytes show that the whole size is
    // checked before either array is written.
    auto [traps, text] = Trapped([&] { m->SetupReflectionBoxes(&top, top + 40); });
    EXPECT_EQ(traps, 1);
    EXPECT_NE(text.find("Buffer full!"), std::string::npos);
    for (uint8_t byte : small)
        EXPECT_EQ(byte, 0xAB);
    // The count falls back to 0, so later mirror queries find no boxes instead of reading arrays
    // that were not made.
    EXPECT_EQ(m->reflectionBoxCount, 0);
}

} // namespace
