// The player's model and aiming in the sample level: the hero body of the
// sample configuration (with the sample pack) assembled by the download
// manager, its action machine and weapon variants, two pictures of it under
// the sample recording, and lock-on and the scope against the target list.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/player/DownloadManager.h"
#include "game/player/FPSPlayer.h"
#include "game/player/GenWeapon.h"
#include "game/player/PickupManager.h"
#include "game/world/SceneMgr.h"
#include "game/world/TargetManager.h"
#include "game/world/levelworld.h"
#include "gameapi/rtl/rtl.h"
#include "game/framework/charattrib.h"
#include "cfgcondense.h"
#include "charpak.h"
#include "controlsrec.h"
#include "game/creatures/creaturedata.h"
#include "frame_fixture.h"
#include "tests/game/game_state.h"
#include "tests/game/quiet_world.h"
#include "game/framework/gamesys.h"
#include "golden.h"
#include "game/framework/lev.h"
#include "game/main.h"
#include "placement.h"
#include "platform/display/display.h"
#include "game/player/player_local.h"
#include "game/framework/readcfg.h"
#include "samplelevel.h"
#include "game/framework/support.h"
#include "game/framework/unlock.h"
#include "zodlist.h"
#include "zoanim.h"
#include "zoanimbuf.h"
#include "zofpar.h"
#include "zocamera.h"
#include "zoviewport.h"
#include "zogscn.h"
#include "zohgobj.h"
#include "zomem.h"
#include "zorndr.h"
#include "zotrig.h"

namespace {

CHARDEF *heroDef;

// The sample level with its physics world, the six heroes, the character
// system started as the game starts it, the hero body as the character
// attributes name it, and the download manager and player made as the
// game makes them.
class HeroTest : public zotest::FrameSystem {
  protected:
    static constexpr int kW = 128, kH = 96;
    static constexpr uint32_t kPoolBytes = 8 << 20;
    static constexpr int kSceneBytes = 1 << 20;
    static constexpr int kAnimPool = 8192;
    HeroTest() : FrameSystem(kW, kH, true) {}
    void SetUp() override {
        FrameSystem::SetUp();
        gametest::ResetGameState();
        ZoDisplayListsInit();
        ZoTrigInit();
        // Console memory: the body's model is sent by DMA from the pool.
        pool_ = static_cast<uint8_t *>(ZO_MALLOC(kPoolBytes + 16));
        ASSERT_NE(pool_, nullptr);
        std::memset(pool_, 0, kPoolBytes + 16);
        top_ = (uint32_t(uintptr_t(pool_)) + 15) & ~15u;
        end_ = top_ + kPoolBytes;
        GlobalAllocatorInit(&top_, end_);
        // The animation buffer the V3 walk decodes through.
        animPool_ = static_cast<uint8_t *>(ZO_MALLOC(kAnimPool));
        uint32_t animTop = uint32_t(uintptr_t(animPool_));
        ZoAnimInit(128, &animTop, animTop + kAnimPool);
        InitCharBase();
        std::filesystem::create_directories(zotest::HostRoot() + "/Chars");
        const std::vector<uint8_t> pak = zotools::HeroCharPak();
        zotest::WriteHostFile("Chars/Hero_PS2.pak", std::string(pak.begin(), pak.end()));
        const std::vector<uint8_t> mask = zotools::MaskCharPak();
        zotest::WriteHostFile("Chars/Mask_PS2.pak", std::string(mask.begin(), mask.end()));
        // The sample configuration, read as the game reads it, names the body.
        auto load = [](const std::string &name, std::string *text) {
            return zotools::ReadCfgFile(ZO_DATA_DIR, name, text);
        };
        std::string main;
        ASSERT_TRUE(load("Tarnevox.cfg", &main));
        zotest::WriteHostFile("Tarnevox.cfgc", zotools::CondenseConfig(main, load));
        ReadConfigCondensed(&top_, end_, "host0:Tarnevox.cfg");
        std::remove((zotest::HostRoot() + "/Tarnevox.cfgc").c_str());
        heroDef = CharAttribs.toyBody.Char;
        ASSERT_NE(heroDef, nullptr);

        sceneMemory_ = static_cast<uint8_t *>(ZO_MALLOC(kSceneBytes));
        uint32_t sceneTop = uint32_t(uintptr_t(sceneMemory_));
        const std::vector<uint8_t> file = zotools::SampleLevelScene();
        scene_ =
            ZoGScnReadFromMem(&sceneTop, sceneTop + kSceneBytes, file.data(), int32_t(file.size()));
        ASSERT_NE(scene_, nullptr);
        Level.record.scene = scene_;
        ZoMtxIdentity(&Level.record.startMatrix);
        Level.record.startMatrix.m[3][1] = 1;
        Level.record.startMatrix.m[3][2] = -5;
        LevelWorld = &Level.record;
        for (int id = 0; id < 6; id++) {
            CharAttrib *a = CharAttribGet(id);
            a->Id = id;
            a->WalkSpeed = 6.0f;
            a->SideStepSpeed = 4.0f;
            a->TurnSpeed = 1.0f;
            a->StandHeight = 1.6f;
        }
        FrameTimingInit(0);
        FrameTiming.dt = 1.0f / 30.0f;
        UpdateFrameTime();
        scenes_ = static_cast<SceneManager *>(ThingsAdd(new SceneManager()));
        uint32_t end = end_;
        scenes_->Load(&Level.record, &top_, &end);
        download_ = static_cast<DownloadManager *>(ThingsAdd(new DownloadManager(&top_, end_)));
        targets_ = static_cast<TargetManager *>(ThingsAdd(new TargetManager(&top_, end_)));
        player_ = static_cast<FPSPlayer *>(ThingsAdd(new FPSPlayer(&top_, end_)));
        ASSERT_NE(Toy().body[0], nullptr);
    }
    void TearDown() override {
        gametest::ResetGameState();
        if (scene_)
            ZoGScnDestroy(scene_);
        ZO_FREE(sceneMemory_);
        std::remove((zotest::HostRoot() + "/Chars/Hero_PS2.pak").c_str());
        std::remove((zotest::HostRoot() + "/Chars/Mask_PS2.pak").c_str());
        ZoAnimDefaultBuffer = nullptr;
        ZO_FREE(animPool_);
        ZoDisplayListsInit();
        FrameSystem::TearDown();
        ZO_FREE(pool_); // after the materials that live in it are gone
    }
    PlayerToy &Toy() { return download_->toy; }
    int Group(const char *name) const { return charbaseFindAnimGroup(heroDef, name); }
    // The group asked for last: the one blended in, else the one playing.
    int Playing() {
        const CHARINST *b = Toy().body[0];
        return b->next.group >= 0 ? b->next.group : b->cur.group;
    }
    // The machine and the body alone, one frame.
    void Step() {
        Toy().UpdateAction();
        Toy().Update();
    }
    // One frame of the world: the targets announced, the lists flipped, the player.
    void Frame(const GameControls &c) {
        for (Target *t : announced_)
            targets_->AddTarget(t);
        targets_->Update(nullptr, nullptr);
        GameControls copy = c;
        GameSys.playTime += FrameTiming.dt;
        player_->Update(&copy, nullptr);
    }
    void Frames(int n, const GameControls &c) {
        for (int i = 0; i < n; i++)
            Frame(c);
    }
    static GameControls Buttons(uint32_t b) {
        GameControls c{};
        c.buttons = b;
        return c;
    }

    uint8_t *pool_ = nullptr;
    PoolRecord top_ = 0;
    uint32_t end_ = 0;
    uint8_t *sceneMemory_ = nullptr;
    uint8_t *animPool_ = nullptr;
    ZoGScn *scene_ = nullptr;
    SceneManager *scenes_ = nullptr;
    DownloadManager *download_ = nullptr;
    TargetManager *targets_ = nullptr;
    FPSPlayer *player_ = nullptr;
    std::vector<Target *> announced_;
};

// The hero's own body stands on its origin, a person's height, so the
// camera's boom behind the player looks at it.
// The first hero's mask is its face character, loaded with the bodies; the
// pickups make an instance of it for the mask pickups and the other heroes,
// without one, get none.
TEST_F(HeroTest, TheHeroesMaskIsLoadedAndThePickupsMakeItsInstance) {
    CHARDEF *face = CharAttribGet(0)->FaceChar;
    ASSERT_NE(face, nullptr);
    EXPECT_GT(face->useCount, 0);
    auto *pickups = new PickupManager(&top_, end_);
    ASSERT_NE(pickups->masks[0], nullptr);
    EXPECT_EQ(pickups->masks[0]->def, face);
    for (int i = 1; i < 6; i++)
        EXPECT_EQ(pickups->masks[i], nullptr) << i;
    delete pickups;
}

TEST_F(HeroTest, TheBodyStandsOnItsOrigin) {
    const ZoHGobj *m = heroDef->model;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->min.y, 0.0f);
    EXPECT_NEAR(m->max.y, 1.7f, 1e-6f);
    EXPECT_NEAR(m->max.x - m->min.x, 0.6f, 1e-6f);
    EXPECT_LT(m->max.z - m->min.z, 0.5f);
    EXPECT_NEAR(m->height, 0.85f, 1e-6f); // the bounding sphere about the middle
    EXPECT_EQ(m->jointCount, 3);          // the walk's joints
}

TEST_F(HeroTest, TheBodyCarriesTheAttachHandlersAndItsAnimations) {
    EXPECT_EQ(Toy().bodyLoaded[0], &CharAttribs.toyBody);
    EXPECT_EQ(Toy().body[1], nullptr); // no Vorsek body configured
    EXPECT_EQ(Toy().idleTimer, 30.0f);
    EXPECT_EQ(Toy().action, TOYACT_IDLE);
    for (const char *name : {"jump", "jump_to_jump_idle", "jump_idle", "land", "run_rocket"})
        EXPECT_GE(Group(name), 0) << name;
    // A frame of play reports the head and body-bit points.
    Toy().head[0] = VuMtx{};
    Frame(GameControls{});
    Toy().DrawBody(nullptr);
    EXPECT_EQ(Toy().bitSeen[0], 1);
    for (int i = 1; i < TOY_BITS; i++)
        EXPECT_EQ(Toy().bitSeen[i], 0) << i; // never reported: no piece for them
    const VuMtx zero{};
    EXPECT_NE(std::memcmp(&Toy().head[0], &zero, sizeof zero), 0);
}

TEST_F(HeroTest, AJumpPlaysThroughToTheAirAndLandsBackToIdle) {
    Toy().StartJump();
    EXPECT_TRUE(Toy().Performing());
    Step();
    EXPECT_EQ(Toy().action, TOYACT_JUMP);
    EXPECT_EQ(Playing(), Group("jump"));
    int frames = 0;
    while (Toy().action == TOYACT_JUMP && frames++ < 120)
        Step();
    ASSERT_EQ(Toy().action, TOYACT_JUMP_TO_IDLE);
    EXPECT_EQ(player_->launchRequest, 1);
    Step();
    EXPECT_EQ(Playing(), Group("jump_to_jump_idle"));
    frames = 0;
    while (Toy().action == TOYACT_JUMP_TO_IDLE && frames++ < 120)
        Step();
    ASSERT_EQ(Toy().action, TOYACT_JUMP_IDLE);
    for (int i = 0; i < 90; i++) // the air holds until the landing
        Step();
    EXPECT_EQ(Toy().action, TOYACT_JUMP_IDLE);
    EXPECT_EQ(Playing(), Group("jump_idle"));
    Toy().Land();
    EXPECT_EQ(Toy().action, TOYACT_LAND);
    frames = 0;
    while (Toy().action == TOYACT_LAND && frames++ < 120)
        Step();
    EXPECT_EQ(Toy().action, TOYACT_IDLE);
    // Landing while the body already stands at its end is idle at once.
    Toy().action = TOYACT_LAND;
    Toy().body[0]->cur.phase = 1.0f;
    Toy().Land();
    EXPECT_EQ(Toy().action, TOYACT_IDLE);
}

TEST_F(HeroTest, AJumpWithoutItsAnimationPlaysNothing) {
    CharAttribs.toyBody.Anims[85] = -1; // "jump"
    Step();
    const int before = Playing();
    Toy().StartJump();
    Step();
    EXPECT_EQ(Playing(), before);
    EXPECT_EQ(Toy().action, TOYACT_JUMP); // the idle's phase has not reached 1.0
}

TEST_F(HeroTest, ThirtySecondsWithoutInputPlayOneIdleShow) {
    const int idle = Group("Idle_handgun"); // the first hero carries the handgun
    for (int i = 0; i < 30 * 30 - 2; i++)
        Frame(GameControls{});
    EXPECT_EQ(Playing(), idle);
    EXPECT_FALSE(Toy().Performing());
    int shown = 0;
    for (int i = 0; i < 10 && !shown; i++) {
        Frame(GameControls{});
        shown = Toy().Performing();
    }
    ASSERT_TRUE(shown);
    const int show = Playing();
    EXPECT_TRUE(show == Group("alternate_idle_handgun") || show == Group("Idle_football_handgun"))
        << show;
    // The show plays to its end, then the timer starts again.
    int frames = 0;
    while (Toy().Performing() && frames++ < 300)
        Frame(GameControls{});
    EXPECT_FALSE(Toy().Performing());
    EXPECT_GT(Toy().idleTimer, 29.0f);
    Frame(GameControls{});
    EXPECT_EQ(Playing(), idle);
    // Input restarts the timer.
    Toy().idleTimer = 1.0f;
    Frame(Buttons(CONTROL_FIRE));
    EXPECT_GT(Toy().idleTimer, 29.0f);
}

TEST(PlayerToyVariant, TheWeaponVariantTable) {
    struct Case {
        int slot, level, offset;
    };
    const Case cases[] = {{2, 0, 1}, {0, 1, 2}, {2, 2, 3},  {0, 0, 4}, {1, 0, 4}, {1, 1, 4},
                          {4, 0, 5}, {4, 1, 6}, {4, 2, 6},  {5, 2, 6}, {5, 0, 0}, {0, 2, 0},
                          {2, 1, 0}, {6, 0, 0}, {-1, 0, 4}, {9, 9, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(PlayerToy::AddWeaponVariant(c.slot, c.level), c.offset)
            << c.slot << " " << c.level;
    for (int level = 0; level < 3; level++)
        EXPECT_EQ(PlayerToy::AddWeaponVariant(3, level), 0) << level;
}

TEST_F(HeroTest, TheBrownHeroAtLevelOneRunsWithTheRocket) {
    player_->currentSlot = HERO_BROWN;
    Unlock.weaponUpgrade[HERO_BROWN] = 1;
    Toy().SetMoveAction(3);
    EXPECT_EQ(Toy().action, TOYACT_RUN);
    Step();
    EXPECT_EQ(Playing(), Group("run_rocket"));
    // The White hero has no variant: plain "run".
    player_->currentSlot = HERO_WHITE;
    Unlock.weaponUpgrade[HERO_WHITE] = 1;
    Toy().SetMoveAction(3);
    Step();
    EXPECT_EQ(Playing(), Group("run"));
    // Directions outside 1 to 6 keep the action but restart the idle timer.
    Toy().idleTimer = 3.0f;
    Toy().SetMoveAction(9);
    EXPECT_EQ(Toy().action, TOYACT_RUN);
    EXPECT_EQ(Toy().idleTimer, 30.0f);
}

// Attach points naming no bone or body bit report nothing.
TEST_F(HeroTest, AttachPointsOfUnknownNamesAreIgnored) {
    const std::vector<uint8_t> pak = zotools::SampleCharPak();
    zotest::WriteHostFile("Chars/Odd_PS2.pak", std::string(pak.begin(), pak.end()));
    const std::string script = "CHARACTER Odd\nPATH Chars\nOBJECT SAMPLE.GHG\nDEFINEPOI P 0\n"
                               "ACTIVATEGLOBALPOI P SPINE Spine9\n"
                               "ACTIVATEGLOBALPOI P TOYBODYBIT Tail\n"
                               "ACTIVATEGLOBALPOI P SPINE L_Spine5\nENDCHARACTER\n";
    static CHARDEF *odd;
    odd = nullptr;
    static const ZoFParCommand section[] = {{"CHARACTER",
                                             [](ZoFPar *p) {
                                                 ZoFParGetWord(p);
                                                 odd =
                                                     charbaseReadCharacter(p, p->word, nullptr, 0);
                                             }},
                                            {nullptr, nullptr}};
    ZoFPar *p = ZoFParCreateFromMemory("Odd.cfg", script.data(), int(script.size()));
    ASSERT_NE(p, nullptr);
    ZoFParPushCommands(p, section);
    while (ZoFParGetLine(p))
        if (ZoFParGetWord(p))
            ZoFParInterpretWord(p);
    ZoFParDestroy(p);
    ASSERT_NE(odd, nullptr);
    ASSERT_EQ(charbaseLoadAssets(odd, &top_, end_), 1);
    CHARINST *inst = charbaseCreateInstance(odd);
    ASSERT_NE(inst, nullptr);
    const VuMtx zero{};
    for (VuMtx &m : Toy().bone)
        m = zero;
    std::memset(Toy().bitSeen, 0, sizeof Toy().bitSeen);
    inst->matrix = ZoMtxIdentityConst;
    charbaseDraw(inst, nullptr);
    for (int i = 0; i < TOY_BITS; i++)
        EXPECT_EQ(Toy().bitSeen[i], 0) << i;
    for (int i = 0; i < TOY_BONES; i++)
        EXPECT_EQ(std::memcmp(&Toy().bone[i], &zero, sizeof zero) != 0, i == 19) << i;
    charbaseDestroyInstance(inst);
    std::remove((zotest::HostRoot() + "/Chars/Odd_PS2.pak").c_str());
}

TEST(PlayerToyNames, AttachPointNamesInAnyCase) {
    EXPECT_EQ(ToySpineBoneId("spine3"), 7);
    EXPECT_EQ(ToySpineBoneId("L_SPINE5"), 19);
    EXPECT_EQ(ToySpineBoneId("Spine6"), -1);
    EXPECT_EQ(ToySpineBoneId(nullptr), -1);
    EXPECT_EQ(ToyBodyBitId("rightfoot"), 12);
    EXPECT_EQ(ToyBodyBitId("Tail"), -1);
    EXPECT_EQ(ToyBodyBitKind(ToyBodyBitId("LeftLowerLeg")), 4);
    EXPECT_EQ(ToyBodyBitKind(13), -1);
    EXPECT_EQ(ToyBodyBitKind(-1), -1);
}

TEST_F(HeroTest, GoldModeDrawsTheGoldBody) {
    ZoMtl gold{}, red{}, blue{};
    Toy().goldMaterial[0] = &gold;
    Toy().materials[CHAR_AMA_FIRE] = &red;
    Toy().materials[CHAR_AMA_WATER] = &blue;
    player_->currentSlot = HERO_RED;
    EXPECT_EQ(Toy().BodyMaterial(nullptr), &red);
    player_->currentSlot = HERO_BLUE;
    EXPECT_EQ(Toy().BodyMaterial(nullptr), &blue);
    player_->goldModeActive = 1;
    EXPECT_EQ(Toy().BodyMaterial(nullptr), &gold);
    EXPECT_EQ(Toy().BodyMaterial(&red), &red); // a given override wins
}

// The hero under the sample recording, seen from beside its path.
TEST_F(HeroTest, TheHeroAtTwoFramesOfTheRecording) {
    const std::vector<uint8_t> rec = zotools::SampleControlsRecording();
    const float s = 0.70710678f;
    const float dir[3] = {-s, 0, -s}, col[3] = {0.9f, 0.8f, 0.5f}, off[3] = {0, 0, 1},
                none[3] = {0, 0, 0}, amb[3] = {0.15f, 0.2f, 0.35f};
    std::string pictures[2];
    // Both on the straight walk, where the turn is exact in every build.
    const int shots[2] = {40, 70};
    int frame = 0;
    for (int k = 0; k < 2; k++) {
        for (; frame < shots[k]; frame++) {
            GameControls c{};
            std::memcpy(&c, rec.data() + frame * zotools::kControlsRecFrameBytes,
                        zotools::kControlsRecFrameBytes);
            Frame(c);
        }
        ZoCamera *level = ZoCameraGetCurrent();
        ZoViewportInit();
        ZoCameraSet(camera_); // the picture's own camera, not the level's
        ZoRndrSetDirLights(dir, col, off, none, off, none);
        ZoRndrSetAmbient(amb);
        uint64_t draw = 0;
        ZoVideoGetDrawFrameReg(&draw);
        ZoRndrBeginSceneTarget(-1);
        ZoRndrClear(0xB00, 0x80201008, 1.0f);
        // The body as placed, moved in front of the picture's camera.
        // The body as turned and posed, in front of the picture's camera.
        VuMtx at = Toy().base;
        at.m[3][0] = 0.0f;
        at.m[3][1] = -0.5f;
        at.m[3][2] = 14.0f;
        EXPECT_NE(charbaseDraw(Toy().body[0], &at), 0);
        ZoRndrEndScene();
        ZoRndrFrameEnd(-1, nullptr);
        ZoCameraSet(level);
        const std::vector<uint32_t> px = FinishedPicture(draw);
        const std::vector<uint8_t> bmp = hw::EncodeBmp(kW, kH, px.data());
        pictures[k] = std::string(bmp.begin(), bmp.end());
        if (k == 0) {
            // An empty frame between: the drawing offset alternates.
            ZoVideoGetDrawFrameReg(&draw);
            ZoRndrBeginSceneTarget(-1);
            ZoRndrEndScene();
            ZoRndrFrameEnd(-1, nullptr);
            FinishedPicture(draw);
        }
    }
    EXPECT_FALSE(pictures[0] == pictures[1]);
    EXPECT_GOLDEN("hero_frame40.bmp", pictures[0]);
    EXPECT_GOLDEN("hero_frame70.bmp", pictures[1]);
}

// ---- Aiming ----

class AimTest : public HeroTest {
  protected:
    void SetUp() override {
        HeroTest::SetUp();
        weapon_ = GenWeapon(0);
        weapon_.range = 50.0f;
        weapon_.Magnify = 1.0f;
        weapon_.sensitivity = 0.5f;
        player_->weapons[0] = &weapon_;
        // A target 10 ahead of the start, at eye height.
        mtx_ = zotest::At(0, 2.6f, 5);
        target_ = Target{};
        target_.radius = target_.radiusSq = target_.verticalScale = 1.0f;
        target_.matrix = &mtx_;
        target_.flags = TARGET_SELECTABLE | TARGET_AIMABLE | TARGET_NO_LINE_OF_SIGHT;
        Frames(5, GameControls{}); // settle on the ground
    }
    void TearDown() override {
        player_->weapons[0] = nullptr;
        HeroTest::TearDown();
    }
    GenWeapon weapon_{0};
    VuMtx mtx_{};
    Target target_{};
};

TEST_F(AimTest, HoldingFireLocksOnAndReleaseDropsTheLockAfterAThirdOfASecond) {
    announced_ = {&target_};
    Frames(2, Buttons(CONTROL_FIRE));
    EXPECT_EQ(player_->lockTarget, &target_);
    EXPECT_EQ(player_->aimTarget, &target_);
    EXPECT_TRUE(PlayerAutoStrafe(player_));
    for (int i = 0; i < 30; i++)
        Frame(Buttons(CONTROL_FIRE));
    EXPECT_GT(player_->lockWeight, 0.9f);
    // Released: auto-strafe stops at once, the lock stays for 0.33 s.
    Frames(9, GameControls{});
    EXPECT_FALSE(PlayerAutoStrafe(player_));
    EXPECT_EQ(player_->lockTarget, &target_);
    Frame(GameControls{});
    EXPECT_EQ(player_->lockTarget, nullptr);
    // Pressed again within 0.33 s: the same target, and a second release
    // drops it again after its own 0.33 s.
    Frames(2, Buttons(CONTROL_FIRE));
    Frames(5, GameControls{});
    Frame(Buttons(CONTROL_FIRE));
    EXPECT_EQ(player_->lockTarget, &target_);
    Frames(10, GameControls{});
    EXPECT_EQ(player_->lockTarget, nullptr);
}

TEST_F(AimTest, FireWithNothingInTheConeStillStrafes) {
    mtx_ = zotest::At(30, 2.6f, 5); // far to the right
    announced_ = {&target_};
    Frames(3, Buttons(CONTROL_FIRE));
    EXPECT_EQ(player_->lockTarget, nullptr);
    EXPECT_EQ(player_->aimTarget, nullptr);
    EXPECT_TRUE(PlayerAutoStrafe(player_));
}

TEST_F(AimTest, ADeadCreaturesTargetIsDroppedTheNextFrame) {
    Creature victim{};
    victim.health = 10;
    target_.creatureLinks[0] = &victim;
    announced_ = {&target_};
    Frames(2, Buttons(CONTROL_FIRE));
    ASSERT_EQ(player_->lockTarget, &target_);
    victim.health = 0;
    announced_.clear();
    Frame(Buttons(CONTROL_FIRE));
    EXPECT_EQ(player_->lockTarget, nullptr);
    EXPECT_EQ(player_->aimTarget, nullptr);
}

TEST_F(AimTest, TheScopeOpensOnlyWithAZoomAndNeverInGoldMode) {
    struct Case {
        float zoom;
        int gold;
        int opens;
    };
    for (const Case &k : {Case{1.0f, 0, 0}, Case{2.5f, 1, 0}, Case{2.5f, 0, 1}}) {
        SCOPED_TRACE(k.zoom);
        SCOPED_TRACE(k.gold);
        weapon_.Magnify = k.zoom;
        player_->goldModeActive = k.gold;
        player_->keloCount = k.gold ? 1000.0f : 0.0f; // Gold mode spends Kelo
        Frame(Buttons(CONTROL_ACTION));
        EXPECT_EQ(player_->scopeActive, k.opens);
        Frames(20, GameControls{});
        EXPECT_EQ(player_->scopeActive, k.opens);
        if (k.opens) {
            EXPECT_NE(player_->scopeState, 0);
            EXPECT_GT(player_->lookScale, 1.5f);
            Frame(Buttons(CONTROL_ACTION)); // pressed again: closed
            EXPECT_EQ(player_->scopeActive, 0);
        }
        player_->goldModeActive = 0;
        Frames(30, GameControls{});
    }
}

// A level world of a light set alone.
using LitWorld = gametest::QuietWorld;

// Each update fills the body's light record from the level's lights at the
// base position; without a level world it is left alone.
TEST_F(HeroTest, TheBodysLightRecordComesFromTheLevelsLightsAtItsBase) {
    Step();
    EXPECT_EQ(Toy().light.lights[0], nullptr);
    auto *set = new RtlLightSet{};
    RtlLight &near = set->lights[0];
    near.type = RTL_POINT;
    near.prev = near.next = -1;
    near.colour[1] = 1.0f;
    near.multiplier = 1.0f;
    near.radius = 0.5f;
    near.falloff = 1.0f;
    RtlLight &ambient = set->lights[1];
    ambient = near;
    ambient.type = RTL_AMBIENT;
    ambient.colour[0] = 0.25f;
    ambient.radius = ambient.falloff = 1000.0f;
    {
        LitWorld world(set);
        for (int k = 0; k < 3; k++)
            near.position[k] = Toy().base.m[3][k] + (k == 1 ? 0.25f : 0.0f);
        Step();
        EXPECT_EQ(Toy().light.lights[0], &near);
        EXPECT_FLOAT_EQ(Toy().light.colour[0][1], 1.0f);
        EXPECT_FLOAT_EQ(Toy().light.ambient[0], 0.25f);
        near.position[0] += 5.0f; // out of its reach
        Step();
        EXPECT_EQ(Toy().light.lights[0], nullptr);
    }
    delete set;
}

} // namespace
