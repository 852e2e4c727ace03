/*
 * Checks how the game's things are created, stored, called and destroyed through the shared
 * ThingRegistry. Some tests build the real managers and compare slot types; others add Probe
 * objects, whose callbacks write to the shared calls list, so the order of entries shows the order
 * of dispatch. Registry starts the renderer and the game pool and empties that list before each
 * test. Permanent things fill the first slots and level things follow, a split that permanentCount
 * marks and ThingsRemoveLevel relies on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/creatures/CreatureManager.h"
#include "game/cutscene/CutSceneManager.h"
#include "game/framework/GlobalAllocator.h"
#include "game/levels/Hub.h"
#include "game/levels/LevelManager.h"
#include "game/levels/RadarManager.h"
#include "game/world/SceneMgr.h"
#include "game/services/SoundManager.h"
#include "game/creatures/creaturedata.h"
#include "tests/game/game_frame.h"
#include "game/main.h"
#include "game/framework/things.h"

namespace {

using gametest::GameFrameTest;
using gametest::Trapped;

std::vector<std::string> calls;

// A thing that notes every call it gets.
class Probe : public Thing {
  public:
    explicit Probe(int id) : Thing(QF_SUPPORT), id_(id) {}
    ~Probe() override { Note("~"); }
    void PreUpdate(GameControls *, ZoPad **) override { Note("pre"); }
    void Update(GameControls *, ZoPad **) override { Note("upd"); }
    void PausedUpdate(GameControls *, ZoPad **) override { Note("paused"); }
    void PostUpdate(GameControls *, ZoPad **) override { Note("post"); }
    void Render(uint32_t flags) override { Note("render" + std::to_string(flags)); }
    // Answers false just for the kind equal to its own id, so a test can choose which probe
    // refuses.
    bool RemoveDependancies(int kind, void *) override { return kind != id_; }

  private:
    // The id comes last, after any flags: probe 1 rendered with flags 5 notes "render51".
    void Note(const std::string &what) { calls.push_back(what + std::to_string(id_)); }
    int id_;
};

// The level manager makes materials, so the material system runs.
class Registry : public GameFrameTest {
  protected:
    void SetUp() override {
        GameFrameTest::SetUp();
        calls.clear();
    }
    // Pool addresses are 32 bits wide, so pointers are cut to that width before they are compared.
    static uint32_t Address(const void *p) { return uint32_t(reinterpret_cast<uintptr_t>(p)); }
};

std::vector<int> SlotTypes() {
    std::vector<int> types;
    for (int i = 0; i < ThingRegistry.count; i++)
        types.push_back(ThingRegistry.slots[i]->thingType);
    return types;
}

TEST_F(Registry, PermanentThingsInTheirOrder) {
    // Must come before the permanent things are made: the cut-scene set and the scene file it
    // names have to be there when the effects manager is built after the cut-scene manager.
    gametest::UseThingsScene();
    ThingsCreatePermanent(&top_, end_);
    EXPECT_EQ(SlotTypes(), (std::vector<int>{QF_GAMEMANAGER, QF_JIGGYMANAGER, QF_SOUNDMANAGER,
                                             QF_DOWNLOADMANAGER, QF_CUTSCENEMANAGER,
                                             QF_EFFECTSMANAGER, QF_GAMEAI, QF_SCENEMANAGER}));
    EXPECT_EQ(ThingRegistry.permanentCount, 8);
    EXPECT_STREQ(ThingTypeName(QF_GAMEAI), "QF_GAMEAI");
    for (int i = 0; i < ThingRegistry.count; i++)
        EXPECT_EQ(GlobalAllocator.start <= Address(ThingRegistry.slots[i]), true);
}

TEST_F(Registry, NoJiggyAndNoSoundLeaveSixAndLevelThingsFollow) {
    const char *words[] = {"myexe", "NoJiggy", "NOSOUND"};
    // The switches have to be parsed before creation, since they decide which managers are made.
    // Their case does not matter, and 8 less the jiggy and sound managers leaves 6.
    ParseCommandLine(3, words);
    gametest::UseThingsScene();
    ThingsCreatePermanent(&top_, end_);
    EXPECT_EQ(ThingRegistry.permanentCount, 6);
    static CreatureDef playerDef{}; // the player's creature, definition 0
    CreatureDefs.Add(&playerDef);
    ThingsCreateSet(nullptr, "standard", 0, &top_, end_);
    ThingsCreateSet(nullptr, "Camera", 0, &top_, end_);
    // An unknown set name adds nothing, so the count stays at the 6 permanent things plus the 9
    // listed below.
    ThingsCreateSet(nullptr, "NoSuchSet", 0, &top_, end_);
    EXPECT_EQ(ThingRegistry.count, 6 + 9);
    std::vector<int> all = SlotTypes();
    std::vector<int> level(all.begin() + 6, all.end());
    EXPECT_EQ(level, (std::vector<int>{QF_CHARACTERMANAGER, QF_TARGETMANAGER, QF_WEAPONMANAGER,
                                       QF_FPSPLAYER, QF_LEVELMANAGER, QF_PICKUPMANAGER, QF_HELP,
                                       QF_RADAR, QF_BASECAM}));
}

TEST_F(Registry, LevelThingsGoLastFirstAndPermanentOnesStay) {
    ThingsAdd(new Probe(1));
    // Set by hand so that slot 0 counts as permanent; the two probes added next are level things.
    ThingRegistry.permanentCount = 1;
    ThingsAdd(new Probe(2));
    ThingsAdd(new Probe(3));
    auto [traps, text] = Trapped([] { ThingsRemoveLevel(); });
    EXPECT_EQ(traps, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"~3", "~2"}));
    // The numbers are the 3 things present and the 1 that is permanent.
    EXPECT_NE(text.find("Remove Level only things 3 1"), std::string::npos);
    EXPECT_NE(text.find("VpAllocator delete called !!"), std::string::npos);
    EXPECT_EQ(ThingRegistry.count, 1);
}

TEST_F(Registry, TheSeventySixthThingIsTooMany) {
    for (int i = 0; i < THINGS_MAX; i++)
        ThingsAdd(new Probe(i));
    EXPECT_EQ(ThingRegistry.count, THINGS_MAX);
    Probe *extra = new Probe(99);
    // A full registry reports a fatal error and does not take the thing in. The count stays as it
    // was, and the test still owns the extra probe and deletes it.
    auto [traps, text] = Trapped([&] { ThingsAdd(extra); });
    EXPECT_EQ(traps, 1);
    EXPECT_NE(text.find("Too many things"), std::string::npos);
    EXPECT_EQ(ThingRegistry.count, THINGS_MAX);
    delete extra;
}

// The things reached through one global pointer each, and that pointer.
struct Sole {
    const char *name;
    Thing *(*make)();
    // A function and not a stored value, because the pointer has to be read afresh after each
    // creation and deletion.
    Thing *(*global)();
    bool newestWins; // the newest one takes the pointer over
};
constexpr Sole kSoleThings[] = {
    {"sound", []() -> Thing * { return new SoundManager(); },
     []() -> Thing * { return TheSoundManager; }, false},
    {"creatures", []() -> Thing * { return new CreatureManager(); },
     []() -> Thing * { return TheCreatureManager; }, false},
    {"radar",
     []() -> Thing * {
         // Two buffers used in turn, because the test keeps two managers alive at once and they
         // must not share memory. They are static so that they outlive the lambda.
         alignas(16) static uint8_t pools[2][16384];
         static int next;
         PoolRecord top = PoolRecord(uintptr_t(pools[next]));
         next ^= 1;
         return new RadarManager(&top, top + sizeof pools[0]);
     },
     []() -> Thing * { return TheRadarManager; }, false},
    {"level",
     []() -> Thing * {
         alignas(16) static uint8_t pools[2][8192];
         static int next;
         PoolRecord top = PoolRecord(uintptr_t(pools[next]));
         next ^= 1;
         return new LevelManager(&top, top + sizeof pools[0]);
     },
     []() -> Thing * { return TheLevelManager; }, true},
    {"game", []() -> Thing * { return new GameManager(); },
     []() -> Thing * { return TheGameManager; }, true},
    {"hub", []() -> Thing * { return new Hub(nullptr, 0, nullptr, 0); },
     []() -> Thing * { return TheHub; }, false},
    {"scene", []() -> Thing * { return new SceneManager(); },
     []() -> Thing * { return TheSceneManager; }, false},
    {"cut-scenes", []() -> Thing * { return new CutSceneManager(); },
     []() -> Thing * { return TheCutSceneManager; }, false},
};

TEST_F(Registry, TheGlobalPointerIsTheFirstOrNewestOneUntilItGoes) {
    for (const Sole &k : kSoleThings) {
        // Each row must start with a null pointer; one left over from an earlier test or row would
        // make the first-or-newest check meaningless.
        ASSERT_EQ(k.global(), nullptr) << k.name;
        Thing *first = k.make();
        Thing *second = k.make();
        Thing *held = k.newestWins ? second : first;
        Thing *other = k.newestWins ? first : second;
        EXPECT_EQ(k.global(), held) << k.name;
        // A destructor may clear the global pointer just when it points to the object being
        // destroyed. Deleting the other instance first shows that it compares before clearing.
        Trapped([&] { delete other; });
        EXPECT_EQ(k.global(), held) << k.name << ": another one's end leaves it";
        Trapped([&] { delete held; });
        EXPECT_EQ(k.global(), nullptr) << k.name;
    }
}

// The reserved probe is handed over first but lands in slot 1, behind the probe added after it.
// One ThingsAdd therefore accounts for both entries.
TEST_F(Registry, AReservedThingFollowsTheNextOne) {
    Probe *reserved = new Probe(2);
    ThingsReserve(reserved);
    ThingsAdd(new Probe(1));
    EXPECT_EQ(ThingRegistry.count, 2);
    EXPECT_EQ(ThingRegistry.slots[1], reserved);
}

// Each phase runs over all things before the next phase begins. With halted set, PausedUpdate
// takes the place of Update while PreUpdate and PostUpdate still run.
TEST_F(Registry, HaltedReplacesOnlyUpdate) {
    ThingsAdd(new Probe(1));
    ThingsAdd(new Probe(2));
    ThingsUpdate(nullptr, nullptr);
    GameSys.halted = 1;
    ThingsUpdate(nullptr, nullptr);
    EXPECT_EQ(calls,
              (std::vector<std::string>{"pre1", "pre2", "upd1", "upd2", "post1", "post2", "pre1",
                                        "pre2", "paused1", "paused2", "post1", "post2"}));
}

TEST_F(Registry, AViewNamingOneThingRendersOnlyIt) {
    ThingsAdd(new Probe(1));
    // Never added to the registry: a view's singleThing is rendered directly, and the test has to
    // delete it itself.
    Probe *outside = new Probe(7);
    ViewRecord view = {};
    view.flags = 5;
    ThingsRender(&view);
    view.singleThing = outside;
    ThingsRender(&view);
    EXPECT_EQ(calls, (std::vector<std::string>{"render51", "render57"}));
    delete outside;
    EXPECT_TRUE(ThingsRemoveDependancies(3, nullptr));
    // The one registered probe has id 1 and refuses that kind, and its refusal becomes the answer
    // for the whole registry.
    EXPECT_FALSE(ThingsRemoveDependancies(1, nullptr));
}

// A thing with two sub-things, of which the filter 1 keeps only the second.
class Parent : public Thing {
  public:
    Parent() : Thing(QF_SUPPORT) {}
    int GetNumSubThings() override { return 2; }
    // A null here means that the filter skips this index, not that the list has ended; the count
    // stays 2.
    void *GetSubThing(int filter, int index) override {
        return filter == 1 && index == 0 ? nullptr : &subs[index];
    }
    int subs[2];
};

TEST_F(Registry, SubThingsOfAllThingsInOrder) {
    Parent *a = new Parent;
    ThingsAdd(new Probe(1));
    ThingsAdd(a);
    Parent *b = new Parent;
    ThingsAdd(b);
    // A first argument of 1 restarts the walk and 0 carries on from the last position, which is
    // kept between calls. The probe in slot 0 offers no sub-things and is passed over.
    EXPECT_EQ(ThingsNextSubThing(1, 0), &a->subs[0]);
    EXPECT_EQ(ThingsNextSubThing(0, 0), &a->subs[1]);
    EXPECT_EQ(ThingsNextSubThing(0, 0), &b->subs[0]);
    EXPECT_EQ(ThingsNextSubThing(0, 0), &b->subs[1]);
    EXPECT_EQ(ThingsNextSubThing(0, 0), nullptr);
    // With filter 1 the walk steps over index 0 of each parent, giving the second sub-thing of a
    // and then that of b.
    EXPECT_EQ(ThingsNextSubThing(1, 1), &a->subs[1]);
    EXPECT_EQ(ThingsNextSubThing(0, 1), &b->subs[1]);
}

} // namespace
