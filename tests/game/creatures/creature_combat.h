/*
 * Lets a test make creatures fight and then read what came of it. The fixture builds on the
 * creature manager's, fills the definition with neutral values and owns two recorders, which keep
 * copies of shots and drops in the order they arrive. The hero stands in for the player through a
 * creature record that points back at it, and counts what is done to it. The recorders are made
 * with the fixture's members, before SetUp, and deleted before the manager.
 */
#pragma once
// A creature manager with one definition, a weapon manager that only keeps
// the shots it is asked to fire, a pickup manager that only keeps the drops
// and a hero whose health the player's record changes.
#include <vector>

#include "game/creatures/hero.h"
#include "game/framework/bulletdef.h"
#include "game/world/combat.h"
#include "tests/game/creature_fixture.h"

namespace gametest {

struct FiredShot {
    int def;
    VuVec from, dir;
    Target *owner;
    int context;
    float speed;
};

class ShotRecorder final : public BulletFirer {
  public:
    // The vectors arrive by pointer and are copied, so a shot can be checked after the caller's
    // own are gone. The second target and the last number are not kept.
    void FireBullet(int def, const VuVec *position, const VuVec *direction, Target *owner, Target *,
                    int hitContext, float speed, float) override {
        shots.push_back({def, *position, *direction, owner, hitContext, speed});
    }
    std::vector<FiredShot> shots;
};

class DropRecorder final : public PickupDropper {
  public:
    void SpawnDrop(PickupDrop *drop) override { drops.push_back(*drop); }
    std::vector<PickupDrop> drops;
};

class TestHero : public HeroInterface {
  public:
    // Ties the record to this hero and to itself by address, so a TestHero must stay where it was
    // made: a copy would still point at the first one.
    TestHero() {
        record.playerOwner = this;
        record.isPlayer = 1;
        record.id = PLAYERID;
        record.terr.orient = ZoMtxIdentityConst;
        record.owner.creatureLinks[0] = &record;
        record.owner.owner = reinterpret_cast<const TargetNamed *>(&record);
    }
    Creature *HeroRecord() override { return &record; }
    VuVec HeroEye() const override { return record.terr.centre; }
    const Target *HeroLockTarget() const override { return nullptr; }
    int HeroFireRequest() const override { return 0; }
    float HeroHealth() const override { return health; }
    // The value is the new health, not an amount to take off.
    void HeroTakeHealth(float value) override { health = value; }
    void HeroResetIdleTimer() override { idleResets++; }
    void HeroMarkHit() override { hitMarks++; }
    void HeroPastPosition(float secondsAgo, VuVec *out) const override {
        // Keeps the delay asked for, in a mutable field because the method is const; -1 means
        // nobody has asked yet.
        askedDelay = secondsAgo;
        *out = past;
    }
    Creature record{};
    float health = 100.0f;
    int idleResets = 0;
    int hitMarks = 0;
    VuVec past{0, 0, 0, 1};
    mutable float askedDelay = -1.0f;
};

class CreatureCombatFixture : public CreatureMgrFixture {
  protected:
    void SetUp() override {
        CreatureMgrFixture::SetUp();
        // A failed assertion in the base only leaves the base's SetUp, so it has to be checked
        // here before going on.
        if (HasFatalFailure())
            return;
        // AddCreatureDef leaves all these at zero. The factors become 1, and the ids become -1 so
        // that none of them names entry 0.
        for (float &e : def_.VsElemental)
            e = 1.0f;
        def_.DeathVfx = def_.DeathSfx = def_.HitSfx = def_.MutterSfx = -1;
        for (auto &set : def_.Anims)
            for (int32_t &a : set)
                a = -1;
        for (CreatureAttackDef &a : def_.AttackSlots) {
            a = CreatureAttackDef{};
            a.Fn = &Creature::DefaultAttack;
            a.Anim = a.AnimSet = -1;
        }
        GameSys.playTime = 50.0f;
        FrameTiming.dt = 0.05f;
    }
    void TearDown() override {
        delete shots_;
        delete drops_;
        CreatureMgrFixture::TearDown();
    }
    // A bullet definition of that speed, range and gravity; its id.
    static int DefineBullet(float speed, float range, float gravity = 0.0f) {
        // Takes the next unused entry; the count before the increment is its id.
        BulletDef &d = BulletDefs.defs[BulletDefs.count];
        BulletDefInit(&d);
        d.Speed = speed;
        d.Range = range;
        d.Gravity = gravity;
        return BulletDefs.count++;
    }
    Creature *At(float x, float y, float z) {
        Creature *c = New();
        EXPECT_NE(c, nullptr);
        if (c) {
            c->terr.orient = ZoMtxIdentityConst;
            c->terr.centre = VuVec{x, y, z, 1};
        }
        return c;
    }
    ShotRecorder *shots_ = new ShotRecorder();
    DropRecorder *drops_ = new DropRecorder();
};

} // namespace gametest
