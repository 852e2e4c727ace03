// The generic weapon on the player in the sample level: the fire rate and
// its hot delay, overheating and cooling, several shots a round, brick
// bullets spending the player's bricks, and the POI effect slots.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/services/EffectsManager.h"
#include "game/player/FPSPlayer.h"
#include "game/player/GenWeapon.h"
#include "game/world/SceneMgr.h"
#include "game/world/TargetManager.h"
#include "game/player/WeaponManager.h"
#include "game/framework/bulletdef.h"
#include "game/framework/charattrib.h"
#include "game/creatures/creaturedata.h"
#include "tests/game/game_state.h"
#include "game/framework/gamesys.h"
#include "gameapi/gamelib/audio.h"
#include "fatal_trap.h"
#include "game/framework/lev.h"
#include "game/main.h"
#include "zofpar.h"
#include "zogscn.h"
#include "zospecial.h"
#include "gameapi/charsys/charbase.h"
#include "game/player/player_local.h"
#include "samplelevel.h"
#include "tests/game/player_fixture.h"
#include "game/framework/support.h"

namespace {

std::vector<int> hits;

class GenWeaponTest : public gametest::SamplePlayerFixture {
  protected:
    void SetUpHeroes() override {
        for (int id = 0; id < 6; id++)
            for (CharAttribWeapon &w : CharAttribGet(id)->Weapons) {
                w.ShotsPerRound = 1;
                w.Magnify = 1.0f;
                w.FireDelay = w.FireDelayHot = 0.1f;
                w.Hot = 1.0f;
                w.MuzzleFadeRate = 10000.0f;
                w.MuzzleAngOffset = 0.5f;
            }
        // Definition 0 a hit-scan shot, 1 a projectile, 2 a brick shot.
        AddDef("Shot", 0.0f, 10.0f, 0x40);
        AddDef("Ball", 10.0f, 10.0f, 0x40);
        AddDef("KeloShot", 0.0f, 10.0f, 0x100000);
    }
    void AddThings() override {
        weapons_ = static_cast<WeaponManager *>(ThingsAdd(new WeaponManager()));
        targets_ = static_cast<TargetManager *>(ThingsAdd(new TargetManager(&top_, end_)));
    }
    void SetUp() override {
        SamplePlayerFixture::SetUp();
        if (HasFatalFailure())
            return;
        hits.clear();
        // A big target straight ahead of the start.
        mtx_ = ZoMtxIdentityConst;
        mtx_.m[3][1] = 2.0f;
        mtx_.m[3][2] = 5.0f;
        target_ = Target{};
        target_.radius = 3.0f;
        target_.radiusSq = 9.0f;
        target_.verticalScale = 1.0f;
        target_.matrix = &mtx_;
        target_.damage = [](Target *, int amount, void *, int, void *, int, const VuVec *) {
            hits.push_back(amount);
        };
    }
    void TearDown() override {
        SamplePlayerFixture::TearDown();
        hits.clear();
    }
    static void AddDef(const char *name, float speed, float damage, uint32_t type) {
        BulletDef &d = BulletDefs.defs[BulletDefs.count++];
        d = BulletDef{};
        d.Name = name;
        d.Speed = speed;
        d.Range = 50.0f;
        d.Damage = damage;
        d.DamageType = type;
        d.Motion = -1;
        for (int32_t *id : {&d.MuzzleVfx, &d.DetonateVfx, &d.DetonateSfx, &d.FireSfx, &d.OnSfx,
                            &d.OffSfx, &d.BounceSfx, &d.ShockwaveType, &d.HitParticleType,
                            &d.HitPartType, &d.AttachedParticleType})
            *id = -1;
    }
    // The current hero's weapon slot, armed again after a change.
    CharAttribWeapon &Slot() { return CharAttribGet(0)->Weapons[0]; }
    GenWeapon &Weapon() { return *player_->weapons[0]; }
    void Arm(const char *bullet) {
        Slot().BulletName = bullet;
        Weapon().SetWeapon(&Slot());
    }
    void Frame(uint32_t buttons) {
        if (announce_)
            targets_->AddTarget(&target_);
        targets_->Update(nullptr, nullptr);
        GameControls c{};
        c.buttons = buttons;
        GameSys.playTime += FrameTiming.dt;
        player_->Update(&c, nullptr);
    }
    // Frames with fire held; the rounds they fired.
    int Hold(int frames) {
        const int before = GameSys.shotsFired;
        for (int i = 0; i < frames; i++)
            Frame(CONTROL_FIRE);
        return GameSys.shotsFired - before;
    }
    // Held frames up to and with the next round; max + 1 when none comes.
    int FramesToNextRound(int max) {
        for (int n = 1; n <= max; n++)
            if (Hold(1))
                return n;
        return max + 1;
    }
    int LiveBullets() const {
        int n = 0;
        for (const Bullet &b : weapons_->Bullets)
            n += b.Active;
        return n;
    }

    WeaponManager *weapons_ = nullptr;
    TargetManager *targets_ = nullptr;
    VuMtx mtx_{};
    Target target_{};
    bool announce_ = false;
};

TEST_F(GenWeaponTest, EveryHeroSlotWithAttributesGetsAWeaponBoundToItsBullet) {
    for (int slot = 0; slot < 6; slot++) {
        ASSERT_NE(player_->weapons[slot], nullptr) << slot;
        EXPECT_EQ(player_->weapons[slot]->CharSlot, slot);
        EXPECT_EQ(player_->weapons[slot]->WeaponData, &CharAttribGet(slot)->Weapons[0]);
    }
    EXPECT_EQ(player_->weapons[HERO_SEVENTH], nullptr); // no seventh character
    Arm("ball");
    EXPECT_EQ(Slot().BulletIndex, 1);
    EXPECT_FLOAT_EQ(Weapon().range, 50.0f);
    EXPECT_EQ(Slot().Flags & CHARWEAPON_BRICK, 0u);
    Arm("KeloShot");
    EXPECT_EQ(Slot().BulletIndex, 2);
    EXPECT_NE(Slot().Flags & CHARWEAPON_BRICK, 0u);
    Arm("NoSuchBullet"); // an unknown name fires definition 0
    EXPECT_EQ(Slot().BulletIndex, 0);
}

// The selected hero waits for fire to be released before its first round;
// then rounds follow at the fire delay while fire is held.
TEST_F(GenWeaponTest, HeldFireFiresAtTheFireDelay) {
    Arm("Shot");
    Slot().FireDelay = Slot().FireDelayHot = 0.2f;
    Weapon().SetWeapon(&Slot());
    EXPECT_EQ(Hold(3), 0); // the hero's selection holds fire back
    Frame(0);
    // 30 frames of 1/30 s: rounds at the first frame and every 0.2 s after.
    EXPECT_EQ(Hold(30), 5);
    Frame(0);
    EXPECT_EQ(Weapon().TriggerTime, 0.0f);
    for (int i = 0; i < 6; i++)
        Frame(0);
    EXPECT_EQ(Hold(1), 1); // the delay has passed while released
}

TEST_F(GenWeaponTest, AHotWeaponWaitsItsHotDelay) {
    GameSys.genFlags[GF_OverHeat] = 1;
    Arm("Shot");
    Slot().FireDelay = 0.1f;
    Slot().FireDelayHot = 0.5f;
    Slot().Hot = 0.4f;
    Slot().Heat = 0.45f;
    Slot().HeatHot = 0.05f;
    Slot().Cool = 100.0f;
    Weapon().SetWeapon(&Slot());
    Frame(0);
    EXPECT_EQ(Hold(1), 1); // heat 0.45: hot from now on
    EXPECT_GE(Weapon().Heat, 0.4f);
    const int cold = FramesToNextRound(30); // this one was chosen while cold
    EXPECT_GE(cold, 3);
    EXPECT_LE(cold, 4);
    const int hot = FramesToNextRound(30);
    EXPECT_GE(hot, 15);
    EXPECT_LE(hot, 16);
    EXPECT_NEAR(Weapon().Heat, 0.55f, 0.02f); // the hot heat was added
}

// Four rounds of 0.25 in quick succession overheat the weapon; it fires
// nothing until it has cooled for the whole cool time.
TEST_F(GenWeaponTest, FourQuickRoundsOverheatUntilCooled) {
    GameSys.genFlags[GF_OverHeat] = 1;
    Arm("Shot");
    Slot().FireDelay = Slot().FireDelayHot = 0.0f;
    Slot().Heat = Slot().HeatHot = 0.25f;
    Slot().Cool = 2.0f;
    Weapon().SetWeapon(&Slot());
    GenWeapon &w = Weapon();
    FrameTiming.dt = 0.0f; // no time to cool between the rounds
    for (int i = 0; i < 4; i++) {
        GameSys.playTime += 0.01f;
        EXPECT_EQ(w.Trigger(1), 1) << i;
        w.Update(1);
    }
    EXPECT_EQ(w.Overheated, 1);
    FrameTiming.dt = 1.0f / 30.0f;
    for (int i = 0; i < 58; i++) {
        GameSys.playTime += FrameTiming.dt;
        EXPECT_EQ(w.Trigger(1), 0) << i;
        w.Update(1);
    }
    for (int i = 0; i < 4; i++) {
        GameSys.playTime += FrameTiming.dt;
        w.Trigger(0);
        w.Update(1);
    }
    EXPECT_EQ(w.Overheated, 0);
    EXPECT_EQ(w.Heat, 0.0f);
    GameSys.playTime += FrameTiming.dt;
    EXPECT_EQ(w.Trigger(1), 1);
}

TEST_F(GenWeaponTest, WithoutTheHeatOptionTheWeaponNeverHeats) {
    Arm("Shot");
    Slot().FireDelay = Slot().FireDelayHot = 0.0f;
    Slot().Heat = 0.5f;
    Slot().Cool = 2.0f;
    Weapon().SetWeapon(&Slot());
    Frame(0);
    EXPECT_EQ(Hold(10), 10);
    EXPECT_EQ(Weapon().Heat, 0.0f);
}

TEST_F(GenWeaponTest, EachRoundFiresItsShotsPerRound) {
    Arm("Ball");
    Slot().ShotsPerRound = 3;
    Slot().Spread = 0.5f;
    Weapon().SetWeapon(&Slot());
    Frame(0);
    EXPECT_EQ(Hold(1), 1);
    EXPECT_EQ(LiveBullets(), 3);
    // The spread sends them apart, all from the muzzle.
    const Bullet *b = weapons_->Bullets;
    EXPECT_FALSE(b[0].Dir.x == b[1].Dir.x && b[1].Dir.x == b[2].Dir.x);
}

TEST_F(GenWeaponTest, AnInactiveWeaponFiresNothing) {
    Arm("Ball");
    Frame(0);
    GenWeapon &w = Weapon();
    GameSys.playTime += 1.0f;
    EXPECT_EQ(w.Trigger(1), 1);
    w.Update(0);
    EXPECT_EQ(w.FireState, 0);
    EXPECT_EQ(LiveBullets(), 0);
}

TEST_F(GenWeaponTest, AWeaponWithoutABulletNeverTriggers) {
    GenWeapon w(0);
    GameSys.playTime = 5.0f;
    EXPECT_EQ(w.Trigger(1), 0);
    Arm("Shot");
    Slot().BulletIndex = -1;
    EXPECT_EQ(Weapon().Trigger(1), 0);
}

std::vector<int> played; // the samples the sound engine was asked for

TEST_F(GenWeaponTest, TheTriggerSoundsOncePerPressAndRelease) {
    zotest::WriteHostFile("weapon_audio.cfg", "Audio 1.0\n"
                                              "Sample name \"wpn_on\" fname \"sfx\\on\"\n"
                                              "Sample name \"wpn_off\" fname \"sfx\\off\"\n");
    alignas(16) static char pool[1024];
    uint32_t top = uint32_t(uintptr_t(pool));
    Audio_LoadConfig(&top, top + sizeof pool, "host0:weapon_audio.cfg");
    AudioEngine engine{};
    engine.play3D = [](const VuVec *, int sample, int, int, int, int, float, float, float) {
        played.push_back(sample);
    };
    Audio_SetEngine(&engine);
    played.clear();
    BulletDef &d = BulletDefs.defs[0];
    d.OnSfx = Audio_FindSfx("wpn_on");
    d.OffSfx = Audio_FindSfx("wpn_off");
    ASSERT_GE(d.OnSfx, 0);
    ASSERT_GE(d.OffSfx, 0);
    const int on = int(Audio_GetSfx(d.OnSfx)->flags & AUDIO_SAMPLE_MASK);
    const int off = int(Audio_GetSfx(d.OffSfx)->flags & AUDIO_SAMPLE_MASK);
    Arm("Shot");
    const auto count = [](int sample) {
        int n = 0;
        for (int s : played)
            n += s == sample;
        return n;
    };
    Frame(0);
    Hold(3);
    EXPECT_EQ(count(on), 1);
    EXPECT_EQ(count(off), 0);
    Frame(0);
    Frame(0);
    EXPECT_EQ(count(on), 1);
    EXPECT_EQ(count(off), 1);
    Hold(1); // a second press sounds again
    EXPECT_EQ(count(on), 2);
    Audio_SetEngine(nullptr);
    played.clear();
}

// A count of 3.5 bricks and a damage of 10: one shot of 3.5, leaving 0.5;
// with no bricks the round is dropped.
TEST_F(GenWeaponTest, BrickShotsSpendTheBricks) {
    Arm("KeloShot");
    announce_ = true;
    Frame(0);
    player_->keloCount = 3.5f;
    EXPECT_EQ(Hold(1), 1);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], 3); // handed on as an integer
    EXPECT_FLOAT_EQ(player_->keloCount, 0.5f);
    Frame(0);
    player_->keloCount = 0.0f;
    EXPECT_EQ(Hold(1), 0);
    EXPECT_EQ(hits.size(), 1u);
    EXPECT_EQ(Weapon().FireState, 0);
}

TEST_F(GenWeaponTest, PoweredModeQuadruplesTheDamage) {
    Arm("Shot");
    announce_ = true;
    Frame(0);
    player_->goldModeActive = 1;
    player_->keloCount = 1000.0f; // Gold mode spends Kelo: enough for the shot
    EXPECT_EQ(Hold(1), 1);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], 40);
}

// Sixteen effect slots: the same effect at the same POI restarts its
// countdown in place; a seventeenth is refused with a message.
TEST_F(GenWeaponTest, PoiEffectSlotsRunOut) {
    GenWeapon &w = Weapon();
    for (int i = 0; i < GENWEAPON_EFFECTS; i++)
        EXPECT_EQ(w.AddPoiTrackingEffect(i, POIFX_DEBRIS, 1, 0), 1) << i;
    EXPECT_EQ(w.AddPoiTrackingEffect(3, POIFX_DEBRIS, 1, 0), 1); // restarted
    const auto [traps, text] =
        gametest::Trapped([&] { EXPECT_EQ(w.AddPoiTrackingEffect(99, POIFX_DEBRIS, 1, 0), 0); });
    EXPECT_EQ(traps, 0);
    EXPECT_NE(text.find("ran  out of poiTrackingFx!"), std::string::npos);
    // Each drawing counts the bursts down; after 30 the slots are free again.
    for (int i = 0; i < 30; i++)
        w.RenderEffects();
    for (const PoiTrackingFx &e : w.Effects)
        EXPECT_EQ(e.Handle, -1);
    const auto [traps2, text2] =
        gametest::Trapped([&] { EXPECT_EQ(w.AddPoiTrackingEffect(1, 7, 1, 0), 0); });
    EXPECT_NE(text2.find("Unknown fx type in AddPoiTrackingEffect()"), std::string::npos);
    w.StopEffects();
}

TEST_F(GenWeaponTest, AFinishedPoiEffectFreesItsSlot) {
    GenWeapon &w = Weapon();
    w.Effects[4] = PoiTrackingFx{2, 7, 3, POIFX_VFX | POIFX_LOOPING}; // no such instance runs
    w.RenderEffects();
    EXPECT_EQ(w.Effects[4].Handle, -1);
    EXPECT_EQ(w.Effects[4].Poi, -1);
}

TEST_F(GenWeaponTest, TendrilMarksInPairsKeepABeamBetweenThem) {
    auto *effects = static_cast<EffectsManager *>(ThingsAdd(new EffectsManager()));
    Arm("Shot");
    GenWeapon &w = Weapon();
    const auto live = [&] {
        int n = 0;
        for (const TrackedEffect &t : effects->tracked)
            n += t.lifeLeft != 0.0f;
        return n;
    };
    w.TendrilPoint(1, {1, 2, 3, 1}); // the start alone draws nothing
    EXPECT_EQ(live(), 0);
    w.TendrilPoint(1, {4, 5, 6, 1});
    ASSERT_EQ(live(), 1);
    const int32_t key = w.Tendrils[1].Key;
    ASSERT_GE(key, 0);
    const TrackedEffect &t = effects->tracked[key];
    EXPECT_FLOAT_EQ(t.start.x, 1.0f);
    EXPECT_FLOAT_EQ(t.end.z, 6.0f);
    EXPECT_FLOAT_EQ(t.lifeLeft, 0.2f);
    // The next pair renews the same beam.
    w.TendrilPoint(1, {7, 0, 0, 1});
    w.TendrilPoint(1, {8, 0, 0, 1});
    EXPECT_EQ(live(), 1);
    EXPECT_EQ(w.Tendrils[1].Key, key);
    EXPECT_FLOAT_EQ(t.start.x, 7.0f);
    // Another tendril has a beam of its own.
    w.TendrilPoint(2, {0, 0, 0, 1});
    w.TendrilPoint(2, {0, 1, 0, 1});
    EXPECT_EQ(live(), 2);
}

TEST_F(GenWeaponTest, MuzzleSpecialsAreFoundInTheEffectsScene) {
    auto *effects = static_cast<EffectsManager *>(ThingsAdd(new EffectsManager()));
    ZoSpecialRec specials[1]{};
    specials[0].name = "Flash";
    ZoGScn scene{};
    scene.specials = specials;
    scene.specialCount = 1;
    effects->thingsScene = &scene;
    CharAttribWeapon &slot = Slot();
    const CharAttribWeapon kept = slot;
    slot.MuzzleCount = 2;
    slot.MuzzleNames[0] = "flash";
    slot.MuzzleNames[1] = "Smoke";
    Arm("Shot");
    EXPECT_EQ(ZoSpecialGetRecord(&slot.MuzzleSpecials[0]), &specials[0]);
    EXPECT_EQ(ZoSpecialExists(&slot.MuzzleSpecials[1]), 0);
    EXPECT_EQ(ZoSpecialExists(&slot.MuzzleSpecials[2]), 0);
    effects->thingsScene = nullptr;
    slot = kept;
    Arm("Shot");
}

TEST_F(GenWeaponTest, ResetClearsTheHeatAndTheFireState) {
    GenWeapon &w = Weapon();
    w.Heat = 0.7f;
    w.Overheated = 1;
    w.FireState = 2;
    w.NextFireTime = 9.0f;
    w.Tendrils[1].Flags = 1;
    player_->Reset();
    EXPECT_EQ(w.Heat, 0.0f);
    EXPECT_EQ(w.Overheated, 0);
    EXPECT_EQ(w.FireState, 0);
    EXPECT_EQ(w.NextFireTime, 0.0f);
    EXPECT_EQ(w.Tendrils[1].Flags, 0u);
    EXPECT_EQ(w.Tendrils[1].Key, -1);
}

} // namespace

namespace {

void CmdCharacter(ZoFPar *p) {
    ZoFParGetWord(p);
    charbaseReadCharacter(p, p->word, nullptr, 0);
}
const ZoFParCommand kCharacters[] = {{"CHARACTER", CmdCharacter}, {nullptr, nullptr}};

// A character's DOEFFECT marks keep their name and words; with no effect
// of the name loaded they resolve to nothing, which marks the muzzle.
class WeaponPoiData : public gametest::GameTest {};

TEST_F(WeaponPoiData, DoEffectMarksReadTheirWordsAndResolveToNothingUnknown) {
    UsePool();
    const auto [traps, text] = gametest::Trapped([] { InitCharBase(); });
    ASSERT_EQ(traps, 0) << text;
    const std::string script = "CHARACTER Gun\nDEFINEPOI Muzzle 0\nANIMGROUP Fire\n"
                               "ANIMENTRY Fire SAMPLE.AN3\n"
                               "ACTIVATEPOI Muzzle 0 1 DOEFFECT Flash looping disconnect\n"
                               "ACTIVATEPOI Muzzle 0 1 DOEFFECT\n"
                               "ENDANIMENTRY\nENDANIMGROUP\nENDCHARACTER\n";
    const auto [readTraps, readText] = gametest::Trapped([&] {
        ZoFPar *p = ZoFParCreateFromMemory("gun.cfg", script.data(), int(script.size()));
        ASSERT_NE(p, nullptr);
        ZoFParPushCommands(p, kCharacters);
        while (ZoFParGetLine(p))
            if (ZoFParGetWord(p))
                ZoFParInterpretWord(p);
        ZoFParDestroy(p);
    });
    ASSERT_EQ(readTraps, 0) << readText;
    CHARDEF *def = charbaseFindCharDef("Gun");
    ASSERT_NE(def, nullptr);
    ASSERT_EQ(def->activePoiCount, 2);
    const auto *flash = static_cast<const DoEffectData *>(def->activePois[0].data);
    const auto *none = static_cast<const DoEffectData *>(def->activePois[1].data);
    ASSERT_NE(flash, nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_STREQ(flash->Name, "Flash");
    EXPECT_EQ(flash->Flags & (DOEFFECT_LOOPING | DOEFFECT_DISCONNECT),
              DOEFFECT_LOOPING | DOEFFECT_DISCONNECT);
    EXPECT_EQ(none->Name, nullptr);
    ResolveDoEffects(def);
    for (const DoEffectData *e : {flash, none}) {
        EXPECT_EQ(e->Flags & DOEFFECT_KIND_MASK, 0u);
        EXPECT_EQ(e->EffectId, -1);
    }
}

} // namespace

namespace {

// The level's terrain answers the shots' query groups: a shot along +X from
// the start stops at the wall at x = 10, short of a target behind it, and
// hits the same target in front of it.
TEST_F(GenWeaponTest, TheLevelsWallStopsAShot) {
    const VuVec from = {0.0f, 1.5f, -5.0f, 1.0f};
    const VuVec along = {1.0f, 0.0f, 0.0f, 0.0f};
    announce_ = true;
    for (float x : {12.0f, 8.0f}) {
        mtx_.m[3][0] = x;
        mtx_.m[3][1] = 1.5f;
        mtx_.m[3][2] = -5.0f;
        target_.radius = target_.radiusSq = 1.0f;
        Frame(0);
        // Fired as the player's, so the player's own target (listed by its
        // update) is not in the way.
        weapons_->FireBullet(0, &from, &along, &player_->character.owner, nullptr, 0, 0.0f, 0.0f);
    }
    ASSERT_EQ(hits.size(), 1u); // only the one before the wall
    EXPECT_EQ(hits[0], 10);
}

} // namespace
