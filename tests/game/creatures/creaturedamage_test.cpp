// Creature damage and death: shield, elements, teams, invulnerability, the
// undead and the one resurrection, the player's record, the zidiruvedion,
// the hits through the target's damage hook, and the death's wait, drops
// and release.
#include <gtest/gtest.h>

#include "game/world/terrchar.h"
#include "tests/game/creatures/creature_combat.h"

namespace {

// ApplyDamage returns 1 when the hit kills and 0 otherwise. Several tests call it directly; others
// go through the owner's damage hook, as bullets do. Tests with a table of cases reset the manager
// for each one, so no creature carries its state into the next.
class CreatureDamageTest : public gametest::CreatureCombatFixture {};

TEST_F(CreatureDamageTest, TheShieldTakesTheHitFirst) {
    // The shield of 10 absorbs what it can and the rest reaches the health: of 25 damage, 15 get
    // through and leave 85. A hit of exactly 10 empties the shield and costs no health.
    struct Case {
        int damage, shieldAfter, healthAfter;
    } cases[] = {{25, 0, 85}, {5, 5, 100}, {10, 0, 100}};
    def_.Health = 100;
    def_.Shield = 10;
    for (const Case &k : cases) {
        mgr_->Reset();
        Creature *c = At(0, 0, 0);
        EXPECT_EQ(Creature::ApplyDamage(c, k.damage, 0, nullptr, nullptr, 0), 0);
        EXPECT_EQ(c->shield, k.shieldAfter) << k.damage;
        EXPECT_EQ(c->health, k.healthAfter) << k.damage;
        // Both timers start even if the shield took the whole hit.
        EXPECT_FLOAT_EQ(c->flashUntil, GameSys.playTime + 0.25f);
        EXPECT_FLOAT_EQ(c->glassBlockTime, GameSys.playTime + 5.0f);
    }
}

TEST_F(CreatureDamageTest, ElementsTeamsAndPartsScaleTheDamage) {
    def_.Health = 1000;
    def_.VsElemental[0] = 2.0f;
    def_.VsElemental[2] = 0.5f;
    CreatureSubTarget head{"head", 1.0f, 3.0f, -1, -1};
    // Several elements are averaged, not multiplied: 0x5 selects the factors 2.0 and 0.5, whose
    // mean 1.25 turns 40 into 50. 0x20000 marks a hit from the creatures' own team and costs
    // nothing; 0x40000 marks the player's team. The part's factor comes on top, so 0x4 on the head
    // gives 40 x 0.5 x 3 = 60.
    struct Case {
        uint32_t kind;
        const CreatureSubTarget *sub;
        int lost;
    } cases[] = {{0x5, nullptr, 50},     {0x1, nullptr, 80}, {0x20000, nullptr, 0},
                 {0x40000, nullptr, 40}, {0x0, &head, 120},  {0x4, &head, 60}};
    for (const Case &k : cases) {
        mgr_->Reset();
        Creature *c = At(0, 0, 0);
        Creature::ApplyDamage(c, 40, k.kind, nullptr, k.sub, 0);
        EXPECT_EQ(1000 - c->health, k.lost) << std::hex << k.kind;
    }
}

TEST_F(CreatureDamageTest, HarmlessHitsAndInvulnerabilityLeaveTheHealth) {
    def_.Health = 50;
    // Gives the creature a hit animation, so that a reaction shows up as a request.
    def_.Anims[0][CANIM_HIT] = 12;
    // Losing health, reacting and flashing the shield are separate effects. A harmless hit and bit
    // 4 keep the health but still cause a reaction. Bit 0 keeps the health, suppresses the
    // reaction and flashes the shield. Bit 2 flashes it but lets the damage through; bits 1 and 3
    // let it through without a flash.
    struct Case {
        int invuln, harmless, health;
        bool reacts;
        float shieldFlash;
    } cases[] = {{0, 1, 50, true, 0.0f},
                 {1 << 4, 0, 50, true, 0.0f},
                 {1 << 0, 0, 50, false, 1.0f},
                 {1 << 2, 0, 30, true, 1.0f},
                 {1 << 1 | 1 << 3, 0, 30, true, 0.0f}};
    for (const Case &k : cases) {
        mgr_->Reset();
        Creature *c = At(0, 0, 0);
        c->invulnFlags = k.invuln;
        Creature::ApplyDamage(c, 20, 0, nullptr, nullptr, k.harmless);
        EXPECT_EQ(c->health, k.health) << k.invuln;
        EXPECT_EQ(c->animRequests.count == 1, k.reacts) << k.invuln;
        if (k.reacts) {
            // The request holds the kind of animation, not the 12 from the definition, which is
            // looked up when the request is applied.
            EXPECT_EQ(c->animRequests.requests[0].anim, CANIM_HIT);
            EXPECT_EQ(c->animRequests.requests[0].mode, 6);
        }
        EXPECT_FLOAT_EQ(c->shieldFlash, k.shieldFlash) << k.invuln;
    }
}

TEST_F(CreatureDamageTest, TheUndeadStopAtOneAndTheDeadRiseOnce) {
    def_.Health = 10;
    Creature *c = At(0, 0, 0);
    // Bit 11 is the undead mark: a hit that would kill leaves 1 health.
    c->flags |= 1u << 11;
    EXPECT_EQ(Creature::ApplyDamage(c, 50, 0, nullptr, nullptr, 0), 0);
    EXPECT_EQ(c->health, 1);
    EXPECT_EQ(c->aiBody.dead, 0);
    c->flags &= ~(1u << 11);
    def_.ResurrectChance = 1.0f; // every draw is below it
    def_.ResurrectHealth = 7.0f;
    EXPECT_EQ(Creature::ApplyDamage(c, 50, 0, nullptr, nullptr, 0), 0);
    EXPECT_EQ(c->aiBody.dead, 0);
    EXPECT_EQ(c->health, 7);
    // Bit 10 records that the one resurrection has been used. The next deadly hit therefore kills,
    // although the chance is still 1.
    EXPECT_TRUE(c->flags & (1u << 10));
    EXPECT_EQ(Creature::ApplyDamage(c, 50, 0, nullptr, nullptr, 0), 1);
    EXPECT_NE(c->aiBody.dead, 0);
    EXPECT_EQ(c->health, 0);
    EXPECT_FLOAT_EQ(c->deathTime, GameSys.playTime);
}

TEST_F(CreatureDamageTest, ThePlayersRecordChangesThePlayersHealth) {
    gametest::TestHero hero;
    Creature *c = At(0, 0, 0);
    hero.record.def = &def_;
    // An AI bullet reaches the hero through its target's damage hook.
    Target &t = hero.record.owner;
    // The player's target borrows the hook of an ordinary creature, so both go through the same
    // function, which tells the player's record apart and takes the damage from the hero's health.
    t.damage = c->owner.damage;
    // Static, so that the lambda can reach them without a capture. They keep their values between
    // runs of the test, hence the reset on the next line.
    static int reports, reportedDamage, reportedHealth;
    reports = reportedDamage = reportedHealth = 0;
    const auto keep = Creatures.onHit;
    Creatures.onHit = [](const Creature *, int damage, int health) {
        reports++;
        reportedDamage = damage;
        reportedHealth = health;
    };
    t.damage(&t, 30, nullptr, -1, &c->owner, 0x20000, nullptr);
    EXPECT_FLOAT_EQ(hero.health, 70.0f);
    EXPECT_EQ(reports, 1) << "the player's hits are reported like a creature's";
    EXPECT_EQ(reportedDamage, 30);
    EXPECT_EQ(reportedHealth, 70);
    EXPECT_EQ(hero.idleResets, 1);
    EXPECT_EQ(hero.hitMarks, 1);
    EXPECT_EQ(hero.record.lastAttacker, c);
    EXPECT_EQ(hero.record.health, 0); // its own record's health stays unused
    // The player's own team, its own shot, and a harmless shot do nothing.
    t.damage(&t, 30, nullptr, -1, &c->owner, 0x40000, nullptr);
    t.damage(&t, 30, nullptr, -1, &t, 0, nullptr);
    // The third argument is the shot's context, where 1 marks a harmless shot, the same value that
    // a shot from behind the player carries.
    t.damage(&t, 30, reinterpret_cast<void *>(intptr_t(1)), -1, &c->owner, 0x20000, nullptr);
    EXPECT_FLOAT_EQ(hero.health, 70.0f);
    EXPECT_EQ(reports, 1) << "nor are they reported";
    EXPECT_EQ(hero.hitMarks, 2) << "a harmless hit still marks the player";
    // The hook is global and has to be put back for other tests. The last hit below is therefore
    // not counted.
    Creatures.onHit = keep;
    EXPECT_EQ(Creature::ApplyDamage(&hero.record, 80, 0, nullptr, nullptr, 0), 1);
    EXPECT_FLOAT_EQ(hero.health, -10.0f); // the player's own health rules clamp it
}

TEST_F(CreatureDamageTest, ABulletOnAnAimTargetUsesItsPart) {
    def_.Health = 100;
    def_.NumSubTargets = 1;
    def_.SubTargets[0] = CreatureSubTarget{"head", 1.0f, 2.0f, -1, -1};
    Creature *c = At(0, 0, 0);
    c->owner.aimCount = 1;
    // The hook gets the index of an aim target, and the aim target names the part. Index 0 leads
    // to the head with factor 2, so 10 damage costs 20.
    c->owner.aim[0].subTarget = 0;
    c->owner.damage(&c->owner, 10, nullptr, 0, nullptr, 0, nullptr);
    EXPECT_EQ(c->health, 80);
    c->owner.damage(&c->owner, 10, nullptr, 1, nullptr, 0, nullptr); // past the aim targets
    EXPECT_EQ(c->health, 70);
}

TEST_F(CreatureDamageTest, AZidiruvedionAboveOneKills) {
    def_.Health = 30;
    Creature *c = At(0, 0, 0);
    c->zidiruvedion = 0.5f;
    Creature::UpdateZidiruvedion(c);
    EXPECT_FLOAT_EQ(c->zidiruvedion, 0.5f - FrameTiming.dt);
    EXPECT_EQ(c->health, 30);
    // The limit is tested before the value decays: with a frame of 0.05 s, decaying first would
    // leave 0.96 and the creature would live.
    c->zidiruvedion = 1.01f;
    Creature::UpdateZidiruvedion(c);
    EXPECT_FLOAT_EQ(c->zidiruvedion, 0.0f);
    EXPECT_EQ(c->health, 0);
    EXPECT_NE(c->aiBody.dead, 0);
    // Below -1 the value also goes back to 0, and bit 13 is cleared with it.
    c->zidiruvedion = -1.5f;
    c->flags |= 1u << 13;
    Creature::UpdateZidiruvedion(c);
    EXPECT_FLOAT_EQ(c->zidiruvedion, 0.0f);
    EXPECT_FALSE(c->flags & (1u << 13));
}

TEST_F(CreatureDamageTest, TheDeadWaitDropAndAreReleased) {
    def_.Health = 10;
    // Equal limits take the chance out of both the wait and the number of pickups.
    def_.DieWaitMin = def_.DieWaitMax = 0.1f;
    def_.KeloPickupsMin = def_.KeloPickupsMax = 6;
    def_.PelzoSpheres[0] = 1;
    def_.PelzoSpheres[4] = 2;
    def_.SpawnMask = 3;
    def_.InstantCollect = -1;
    for (bool placed : {false, true}) {
        SCOPED_TRACE(placed);
        mgr_->Reset();
        drops_->drops.clear();
        Creature *c = At(0, 0, 0);
        c->dieWait = 0.1f; // as spawning draws it
        if (placed)
            c->aiBody.flags |= CREATURE_AI_SPAWNED_PLACED;
        EXPECT_EQ(Creature::UpdateDeath(c), 0);
        Creature::ApplyDamage(c, 10, 0, nullptr, nullptr, 0);
        EXPECT_EQ(Creature::UpdateDeath(c), 0); // 0.05 of 0.1
        EXPECT_TRUE(drops_->drops.empty());
        // The second frame brings the timer to 0.1, the full wait. This is the call that returns 1
        // and makes the drop.
        EXPECT_EQ(Creature::UpdateDeath(c), 1);
        EXPECT_FLOAT_EQ(c->deathTimer, c->dieWait);
        ASSERT_EQ(drops_->drops.size(), 1u);
        const PickupDrop &d = drops_->drops[0];
        EXPECT_EQ(d.source, &c->terr.orient);
        EXPECT_EQ(d.small, 6);
        EXPECT_EQ(d.pelzo[0], 1);
        EXPECT_EQ(d.pelzo[1], 0);
        EXPECT_EQ(d.extraKind[0], 102);
        EXPECT_EQ(d.awardMode, -1);
        EXPECT_FLOAT_EQ(d.lifetime, 8.0f);
        EXPECT_FLOAT_EQ(d.hMax, 4.0f);
        // A creature that came from a placement loses its active flag when it's released; another
        // one keeps it.
        EXPECT_EQ((c->aiBody.flags & CREATURE_AI_ACTIVE) != 0, !placed);
    }
    // A death request finishes at once, without drops.
    mgr_->Reset();
    drops_->drops.clear();
    Creature *c = At(0, 0, 0);
    c->flags |= CREATURE_DEATH_REQUESTED;
    EXPECT_EQ(Creature::UpdateDeath(c), 1);
    EXPECT_NE(c->aiBody.dead, 0);
    EXPECT_TRUE(drops_->drops.empty());
}

TEST_F(CreatureDamageTest, ACreatureThatDropsOnDamageDropsBySixths) {
    def_.Health = 1000;
    struct Case {
        // The count is the damage divided by 6 and rounded down, at least 1 and at most 10: 59
        // gives 9, and 300 would give 50 but is cut to 10.
        int damage, count;
    } cases[] = {{1, 1}, {6, 1}, {12, 2}, {59, 9}, {300, 10}};
    for (const Case &k : cases) {
        mgr_->Reset();
        drops_->drops.clear();
        Creature *c = At(0, 0, 0);
        c->flags |= CREATURE_DROPS_ON_DAMAGE;
        Creature::OnBulletHit(c, k.damage, 0, -1, nullptr, 0);
        ASSERT_EQ(drops_->drops.size(), 1u);
        EXPECT_EQ(drops_->drops[0].small, k.count) << k.damage;
    }
}

TEST_F(CreatureDamageTest, ContactDamageKeepsItsIntervalAndMostHits) {
    def_.Health = 100;
    Creature *touched = At(0, 0, 0), *toucher = At(1, 0, 0);
    // The values used here are 5 damage, at most 2 hits and an interval of 1 second.
    const CreatureContactPoi block{5, 0, 2, 1.0f, 0.0f};
    Creature::ApplyContactDamage(touched, toucher, &block); // not its opponent
    EXPECT_EQ(touched->health, 100);
    // Contact damage is meant for the toucher's opponent, so the call before this line did
    // nothing.
    toucher->opponent = touched;
    for (int i = 0; i < 4; i++) {
        Creature::ApplyContactDamage(touched, toucher, &block);
        // Keeps the two as partners from one frame to the next, so the later calls continue the
        // same contact. The call at 0.6 s falls within the interval and does no damage.
        toucher->contactPartner = touched;
        GameSys.playTime += 0.6f;
    }
    // Hits at 0 and 1.2 s; the third is past the most hits.
    EXPECT_EQ(touched->health, 90);
    EXPECT_EQ(toucher->contactCount, 2);
}

TEST_F(CreatureDamageTest, TouchingThePlayerDealsTheMarksContactDamage) {
    EXPECT_EQ(TerrChars.touch, &Creature::Touch); // while a manager exists
    gametest::TestHero hero;
    hero.record.def = &def_;
    Creature *c = At(0, 0, 0);
    const CreatureContactPoi block{15, 0, 0, 0.5f, 0.3f};
    // Touch needs a contact block on the toucher; contactData is still null here.
    Creature::Touch(c, &hero.record); // no block this frame: nothing
    EXPECT_FLOAT_EQ(hero.health, 100.0f);
    c->contactData = const_cast<CreatureContactPoi *>(&block);
    c->opponent = &hero.record;
    Creature::Touch(c, &hero.record);
    EXPECT_FLOAT_EQ(hero.health, 85.0f);
    // The block's last value goes to the camera shake when the player is hit.
    EXPECT_FLOAT_EQ(GameSys.cameraShake, 0.3f);
    EXPECT_EQ(c->contactPartner, &hero.record);
    EXPECT_EQ(hero.record.contactPartner, c);
    Creature::Touch(c, &hero.record); // within the interval
    EXPECT_FLOAT_EQ(hero.health, 85.0f);
}

} // namespace

namespace {

// Reaches Creature::Touch through the movement code: TerrCharMove finds the overlap and calls the
// hook in TerrChars. This covers the conditions under which a touch is reported at all, which
// direct calls to Touch leave out.
class CreatureTouchTest : public gametest::CreatureCombatFixture {
  protected:
    // A mover of radius 0.5 that pushes others, active; b holds a contact
    // block against a.
    Creature *Mover(float x, int key) {
        Creature *c = At(x, 0, 0);
        TerrCharSetEllipse(&c->terr, 0.5f, 1.0f, 0.0f);
        c->terr.flags |= TERRCHAR_PUSH_OTHERS;
        c->terr.onGround = 0;
        c->terr.velocity = VuVec{0, 0, 0, 0};
        c->aiBody.flags |= CREATURE_AI_ACTIVE;
        // The uid serves as the push key, which decides whose move finds the other one.
        c->aiBody.uid = static_cast<uint16_t>(key);
        return c;
    }
    static void Move(Creature *c) {
        // The creature doesn't travel, so a touch comes from the overlap of the two bodies alone.
        c->terr.delta = VuVec{0, 0, 0, 0};
        TerrCharMove(&c->terr, nullptr, nullptr);
    }
    const CreatureContactPoi block_{15, 0, 0, 0.5f, 0.0f};
};

TEST_F(CreatureTouchTest, CreaturesThatTouchDealTheirContactDamage) {
    def_.Health = 100;
    // The radii add up to 1.0, so at a distance of 0.6 the two overlap.
    Creature *a = Mover(0.0f, 1), *b = Mover(0.6f, 2);
    b->contactData = const_cast<CreatureContactPoi *>(&block_);
    b->opponent = a;
    // The larger push key stands: b's own move passes a by.
    Move(b);
    EXPECT_EQ(a->health, 100);
    EXPECT_EQ(b->contactPartner, nullptr);
    // a's move meets b: b's hit lands and each is the other's partner.
    Move(a);
    EXPECT_EQ(a->health, 85);
    EXPECT_EQ(a->contactPartner, b);
    EXPECT_EQ(b->contactPartner, a);
    // Out of reach of each other: no touch.
    mgr_->Reset();
    // At exactly 1.0 the bodies just meet, and that doesn't count as a touch.
    Creature *c = Mover(0.0f, 1), *d = Mover(1.0f, 2);
    d->contactData = const_cast<CreatureContactPoi *>(&block_);
    d->opponent = c;
    Move(c);
    EXPECT_EQ(c->health, 100);
    EXPECT_EQ(c->contactPartner, nullptr);
}

TEST_F(CreatureTouchTest, TheDeadAndTheInactiveTouchNoOne) {
    def_.Health = 100;
    struct Case {
        bool dead, active;
    } cases[] = {{true, true}, {false, false}};
    for (const Case &k : cases) {
        mgr_->Reset();
        // The same overlap that costs a 15 health in the test before, so it's the state of b that
        // prevents the hit. Neither damage nor a partner may result.
        Creature *a = Mover(0.0f, 1), *b = Mover(0.6f, 2);
        b->contactData = const_cast<CreatureContactPoi *>(&block_);
        b->opponent = a;
        b->aiBody.dead = k.dead ? 1 : 0;
        if (!k.active)
            b->aiBody.flags &= ~CREATURE_AI_ACTIVE;
        Move(a);
        EXPECT_EQ(a->health, 100) << k.dead << k.active;
        EXPECT_EQ(a->contactPartner, nullptr) << k.dead << k.active;
    }
}

} // namespace
