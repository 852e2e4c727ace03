// Creature damage and death: every hurt of a creature (bullets, contact,
// scripts, the player's ability) ends in ApplyDamage, which applies team and
// element rules, invulnerability and shield, reacts and kills. A dead
// creature waits, drops its pickups and is released, or comes back to life
// once by chance. The player's own record goes through the same steps, with
// the player's health.
#include <cfloat>
#include <cmath>

#include "CreatureManager.h"
#include "GameAI.h"
#include "creature.h"
#include "gameaigroups.h"
#include "hero.h"
#include "game/framework/gamesys.h"
#include "game/framework/support.h"
#include "game/services/EffectsManager.h"
#include "game/world/TargetManager.h"
#include "game/world/combat.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "gameapi/ai/aisys/aiscript.h"
#include "gameapi/ai/aisys/aisys_goal.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/vfx/vfx_sys.h"
#include "zocamera.h"

namespace {

constexpr uint32_t kHit = 1u << 3;
constexpr uint32_t kCountedActive = 1u << 7;
constexpr uint32_t kResurrected = 1u << 10;
constexpr uint32_t kUndead = 1u << 11;
constexpr uint32_t kZidiruveding = 1u << 13;
constexpr uint32_t kHaloMark = 1u << 14;
constexpr uint32_t kScriptOnResurrected = 1u << 19;
constexpr uint32_t kScriptOnDead = 1u << 20;
constexpr uint32_t kScriptOnHit = 1u << 21;
// These are bits of a damage kind, unlike the creature flags above, so they must not be tested
// against rec->flags.
constexpr uint32_t kTeamAi = 1u << 17, kTeamPlayer = 1u << 18;
constexpr uint32_t kElementBits = 0x7f;
constexpr int kDeathSurface = 35;

bool IsPlayerRecord(const Creature *rec) {
    return rec->playerOwner != nullptr;
}

void PlayAt(int sfx, const VuVec &at) {
    if (sfx >= 0)
        Audio_PlaySfx(sfx, &at);
}

// The next sound is allowed 0.25 to 0.5 seconds later, at random, so rapid hits do not repeat it
// in an even rhythm. Zidiruved shares this timer with ordinary hits.
void NextHitSound(Creature *rec) {
    const float now = GameSys.playTime;
    if (now <= rec->nextHitSfxTime)
        return;
    if (rec->def)
        PlayAt(rec->def->HitSfx, rec->terr.centre);
    rec->nextHitSfxTime = now + 0.25f + RandFloat01() * 0.25f;
}

// The player's health lives in TheHero, and the fraction is cut off: 0.5 reads as 0 here.
int HealthOf(const Creature *rec) {
    if (IsPlayerRecord(rec) && TheHero)
        return static_cast<int>(TheHero->HeroHealth());
    return rec->health;
}

void ShowBar(Creature *rec, float before, float after) {
    // The bar takes fractions of the maximum, so a creature with maximum 0 is skipped to avoid a
    // division by zero.
    if (TheTargetManager && rec->maxHealth != 0) {
        const float max = static_cast<float>(rec->maxHealth);
        TheTargetManager->ShowHealthBar(&rec->owner, 0, nullptr, before / max, after / max);
    }
}

// The creature behind a source target, null for anything else.
Creature *SourceCreature(const Target *source) {
    if (!source || !source->owner)
        return nullptr;
    Creature *c = source->creatureLinks[0];
    // The link counts only when it points to the very object that owns the target; otherwise the
    // target belongs to something else.
    return c && reinterpret_cast<const TargetNamed *>(c) == source->owner ? c : nullptr;
}

// The element multipliers of every set kind bit, averaged.
float ElementFactor(const CreatureDef *def, uint32_t kind) {
    // With bits 0 and 2 set and multipliers 2.0 and 0.5, the factor is 1.25. No matching bit, or
    // no definition, gives 1.
    float sum = 0.0f;
    int n = 0;
    for (int i = 0; i < CREATURE_ELEMENTS; i++)
        if (kind & (1u << i)) {
            sum += def ? def->VsElemental[i] : 1.0f;
            n++;
        }
    return n ? sum / static_cast<float>(n) : 1.0f;
}

void LeaveGroup(Creature *rec) {
    AIGroup *g = rec->ai.group;
    if (!g)
        return;
    bool members = false;
    for (int s = 0; s < AIGROUP_MAX_SLOTS; s++)
        if (g->slots[s].slot_members)
            members = true;
    // Once no slot has members, the whole group is cleared instead of taking out this one
    // creature.
    if (!members) {
        AISysGroupClear(g);
        return;
    }
    const int n = g->num_members < AIGROUP_MAX_MEMBERS ? g->num_members : AIGROUP_MAX_MEMBERS;
    for (int i = 0; i < n; i++)
        if (g->members[i] == &rec->aiBody) {
            // The later members move down one place so the list stays without gaps and in order,
            // and the freed last entry is nulled.
            for (int j = i; j + 1 < n; j++)
                g->members[j] = g->members[j + 1];
            g->members[n - 1] = nullptr;
            g->num_members = static_cast<uint8_t>(n - 1);
            return;
        }
}

// 2. Who hit it.
void NoteAttacker(Creature *rec, Target *source, float now) {
    // This runs before any rule can refuse the hit, so a blocked or same-team hit also sets the
    // hit flag, the time and the attacker. A source that is no creature clears the attacker but
    // leaves the old hitDir.
    if (Creature *attacker = SourceCreature(source)) {
        rec->lastAttacker = attacker;
        rec->hitDir = rec->terr.centre - attacker->terr.centre;
    } else {
        rec->lastAttacker = nullptr;
    }
    rec->flags |= kHit;
    rec->lastHitTime = now;
}

// 3. Invulnerability: the damage taken away, or false when the hit stops.
bool PassesInvulnerability(Creature *rec, int *damage) {
    // Bit 4 goes before the others: damage becomes 0, yet the hit continues and can still cause a
    // reaction. Otherwise any set bit flashes the shield unless bit 1 is set, and the hit stops
    // unless bit 2 or 3 is set. Bit 0 alone, as SemInvulnerable sets it, flashes and stops; bit 3,
    // as SemShieldEffect sets it, flashes and lets the full damage through.
    const int inv = rec->invulnFlags;
    if (inv & (1 << 4)) {
        *damage = 0;
    } else if (inv != 0) {
        if (!(inv & (1 << 1)))
            rec->shieldFlash = 1.0f;
        if (!(inv & ((1 << 2) | (1 << 3))))
            return false;
    }
    return true;
}

// 7. The hit: the shield takes it first; health is the health after it.
// True when it kills.
bool TakeHit(Creature *rec, int damage, bool player, bool applying, float now, int *health) {
    if (damage <= 0)
        return false;
    bool killed = false;
    rec->flashUntil = now + 0.25f;
    // A shield of 30 hit for 50 goes to -20, so 20 reaches the health and the shield ends at 0. A
    // harmless hit leaves the shield as it was and passes nothing on.
    if (rec->shield > 0) {
        if (applying)
            rec->shield -= damage;
        damage = 0;
        if (rec->shield < 0) {
            damage = -rec->shield;
            rec->shield = 0;
        }
    }
    rec->glassBlockTime = now + 5.0f;
    if (player) {
        if (TheHero)
            TheHero->HeroMarkHit();
        const int vfx = VFX_FindByName("PLAYER_HIT");
        if (vfx >= 0)
            VFX_Trigger(vfx, &rec->terr.orient);
        // A harmless shot spares the player too.
        if (TheHero && applying) {
            // The call is given the health that should remain, not the loss. The result is read
            // back from the hero, so the kill test below uses the value the hero actually holds.
            TheHero->HeroTakeHealth(static_cast<float>(*health - damage));
            *health = HealthOf(rec);
        }
    } else if (applying) {
        *health -= damage;
    }
    // With this flag, health that would fall to 0 or below is held at 1, which must come before
    // the kill test.
    if ((rec->flags & kUndead) && *health <= 0)
        *health = 1;
    if (*health <= 0) {
        *health = 0;
        killed = true;
    }
    // The player's record is left alone because HealthOf reads the hero instead.
    if (!player)
        rec->health = *health;
    // The handler gets the damage left after the shield, which can be 0, and the record already
    // holds the new health when it runs.
    if (Creatures.onHit && applying)
        Creatures.onHit(rec, damage, *health);
    return killed;
}

// 8. Death: the death animation, and the counts, the locator group and the
// locator let go.
void Die(Creature *rec, const CreatureSubTarget *sub, float now) {
    // The part that was hit chooses the death animation if it has one, then the current animation
    // set; -1 means neither gave one.
    rec->aiBody.dead = 1;
    rec->deathTime = now;
    rec->deathAnim = sub && sub->DeathAnim >= 0 ? sub->DeathAnim
                     : rec->def && rec->animSet >= 0 && rec->animSet < CREATURE_ANIM_SETS
                         ? rec->def->Anims[rec->animSet][CANIM_DEATH]
                         : -1;
    // The live count per definition that Init raised.
    if (rec->def && rec->def->Id >= 0 && rec->def->Id < MAXCREATUREDEFS &&
        Creatures.defCounts[rec->def->Id] > 0)
        Creatures.defCounts[rec->def->Id]--;
    if (rec->flags & kCountedActive)
        CreatureManager::SetCountedActive(TheCreatureManager, rec, 0);
    if (TheGameAI && TheGameAI->locatorGroups)
        LocatorGroupsRelease(TheGameAI->locatorGroups, rec);
    rec->ai.locator = nullptr;
}

// 8. The hit reaction, at most every half second; also a hit the
// invulnerability made harmless reacts.
void ReactToHit(Creature *rec, const CreatureSubTarget *sub, float now) {
    if (!(now > rec->lastHitReactTime + 0.5f))
        return;
    rec->lastHitReactTime = now;
    // Requests take two forms: 1 with an animation named directly, as for a part, or 0 with an
    // animation set and a CANIM_ entry in it.
    if (sub && sub->HitAnim >= 0)
        AnimRequestListAdd(&rec->animRequests, 1, 0, sub->HitAnim, 6, 2, 0.5f);
    else if (rec->def && rec->animSet >= 0 && rec->animSet < CREATURE_ANIM_SETS &&
             rec->def->Anims[rec->animSet][CANIM_HIT] >= 0)
        AnimRequestListAdd(&rec->animRequests, 0, rec->animSet, CANIM_HIT, 6, 2, 0.5f);
}

// 9. Health bars: the creature's own, or for the player its attacker's
// while the attacker is in view.
void ShowHealthBars(Creature *rec, bool player, int before, int health) {
    if (!player) {
        // Both values are passed so the bar can show the change. The attacker's bar further down
        // gets the same value twice, since its health did not change.
        ShowBar(rec, static_cast<float>(before), static_cast<float>(health));
    } else if (Creature *a = rec->lastAttacker; a && a->maxHealth != 0) {
        const ZoVec centre{a->terr.centre.x, a->terr.centre.y, a->terr.centre.z};
        ZoCamera *cam = ZoCameraGetCurrent();
        if (cam && !ZoCameraSphereCulled(&centre, &ZoMtxIdentityConst, a->owner.radius))
            ShowBar(a, static_cast<float>(a->health), static_cast<float>(a->health));
    }
}

// 10. A chance to live on, once; true when it does.
bool Resurrects(Creature *rec, const CreatureSubTarget *sub) {
    // A death through a hit part is final. Otherwise one random draw below ResurrectChance revives
    // the creature, and kResurrected keeps that from happening a second time; a chance of 0 never
    // succeeds.
    if (sub || (rec->flags & kResurrected) || !rec->def ||
        !(RandFloat01() < rec->def->ResurrectChance))
        return false;
    rec->aiBody.dead = 0;
    rec->flags |= kResurrected;
    rec->health = static_cast<int>(rec->def->ResurrectHealth);
    if (rec->flags & kScriptOnResurrected)
        Creature::EnterState(rec, "OnResurrected");
    return true;
}

// 13, 14. The death's handler, effect and sound.
void DeathEffects(Creature *rec) {
    if (Creatures.onDeath)
        Creatures.onDeath(rec);
    if (rec->def && rec->def->DeathVfx >= 0) {
        VFX_Trigger(rec->def->DeathVfx, &rec->terr.orient);
        // With flag bit 0 set, the effect is played a second time at the mirrored matrix.
        if (rec->flags & (1u << 0))
            VFX_Trigger(rec->def->DeathVfx, &rec->mirrorMtx);
    }
    if (rec->def)
        PlayAt(rec->def->DeathSfx, rec->terr.centre);
}

} // namespace

void Creature::EnterState(Creature *rec, const char *state) {
    // The script is stepped at once when the state was accepted, so the new state begins to act
    // within this call and does not wait for the next regular update.
    if (AIScriptSetState(&rec->ai.inst, state))
        AIScriptUpdate(Creatures.level, &rec->ai, &rec->ai.inst, FrameTiming.dt);
}

// Returns 1 only for a kill that stands: a refused hit, a survived one and a resurrection all give
// 0. The order matters, since the team rule and invulnerability come before any health is touched,
// and a harmless hit still notes the attacker and can cause a reaction.
int Creature::ApplyDamage(Creature *rec, int damage, uint32_t kind, Target *source,
                          const CreatureSubTarget *sub, int harmless) {
    const bool applying = harmless == 0;
    const bool player = IsPlayerRecord(rec);
    const float now = GameSys.playTime;
    if (player && TheHero)
        TheHero->HeroResetIdleTimer();
    NoteAttacker(rec, source, now);
    if (!PassesInvulnerability(rec, &damage))
        return 0;
    // 4. Team.
    if ((!player && (kind & kTeamAi)) || (player && (kind & kTeamPlayer)))
        return 0;
    // 5, 6. Elements and the part hit.
    if (kind & kElementBits)
        damage = static_cast<int>(static_cast<float>(damage) * ElementFactor(rec->def, kind));
    // Each multiplication cuts off the fraction: damage 5 with an element factor of 0.5 becomes 2,
    // and a part multiplier of 1.5 then makes it 3.
    if (sub)
        damage = static_cast<int>(static_cast<float>(damage) * sub->DamageMul);
    const int before = HealthOf(rec);
    int health = before;
    bool killed = TakeHit(rec, damage, player, applying, now, &health);
    if (killed)
        Die(rec, sub, now);
    else
        ReactToHit(rec, sub, now);
    ShowHealthBars(rec, player, before, health);
    // Die has already run by now. Clearing killed skips the death script and effects, and the
    // creature goes on as if merely hit, with the hit script and sound.
    if (killed && Resurrects(rec, sub))
        killed = false;
    // 11, 12.
    if (killed && (rec->flags & kScriptOnDead))
        EnterState(rec, "OnDead");
    // The player leaves here, so the death effects, the hit script and the creature hit sound
    // below are for other creatures.
    if (player)
        return killed ? 1 : 0;
    if (killed) {
        DeathEffects(rec);
        return 1;
    }
    if (rec->flags & kScriptOnHit)
        EnterState(rec, "OnHit");
    NextHitSound(rec);
    return 0;
}

void Creature::OnBulletHit(Creature *rec, int damage, uint32_t kind, int aimIndex, Target *source,
                           int harmless) {
    if (!rec)
        return;
    // The player's own bullets do not hurt the player; other creatures have no such exception
    // here.
    if (IsPlayerRecord(rec) && source == &rec->owner)
        return;
    const CreatureSubTarget *sub = nullptr;
    const Target &t = rec->owner;
    // The aim point leads to the part through its subTarget index. Any index out of range leaves
    // sub null, and the hit then counts for the whole body.
    if (aimIndex >= 0 && aimIndex < t.aimCount && aimIndex < 4 && rec->def) {
        const int s = t.aim[aimIndex].subTarget;
        if (s >= 0 && s < rec->def->NumSubTargets && s < MAXSUBTARGETS)
            sub = &rec->def->SubTargets[s];
    }
    ApplyDamage(rec, damage, kind, source, sub, harmless);
    if ((rec->flags & CREATURE_DROPS_ON_DAMAGE) && ThePickupDropper && rec->def) {
        // The count comes from the bullet's raw damage, before multipliers and whether or not it
        // was harmless: 32 gives 5, 3 is raised to 1, and 90 is cut to 10.
        int count = static_cast<int>(static_cast<float>(damage) * (1.0f / 6.0f));
        count = count < 1 ? 1 : count > 10 ? 10 : count;
        PickupDrop drop{};
        drop.source = &rec->terr.orient;
        drop.ringRadius = rec->owner.radius;
        drop.verticalScale = rec->owner.verticalScale;
        drop.hMin = 2.0f;
        drop.hMax = 4.0f;
        drop.vMin = 3.0f;
        drop.vMax = 5.0f;
        drop.lifetime = 8.0f;
        drop.awardMode = rec->def->InstantCollect;
        drop.small = count;
        ThePickupDropper->SpawnDrop(&drop);
    }
}

void Creature::ApplyContactDamage(Creature *touched, Creature *toucher,
                                  const CreatureContactPoi *block) {
    // Contact hurts only the toucher's current opponent, so other creatures it brushes against are
    // unharmed.
    if (!touched || !toucher || !block || toucher->opponent != touched)
        return;
    // Touch stores the partner after this call, so the comparison sees the previous contact. A new
    // partner starts with a fresh count and no waiting time.
    if (toucher->contactPartner != touched) {
        toucher->contactCount = 0;
        toucher->contactNext = 0.0f;
    }
    const float now = GameSys.playTime;
    // With interval 0.5 and mostHits 3, the same partner takes at most three hits, more than half
    // a second apart. A mostHits of 0 sets no limit.
    if (now <= toucher->contactNext ||
        (block->mostHits != 0 && toucher->contactCount >= block->mostHits))
        return;
    toucher->contactCount++;
    toucher->contactNext = now + block->interval;
    // No source is passed, so the victim's lastAttacker is cleared, and a player hurt this way is
    // not shown the toucher's health bar.
    ApplyDamage(touched, block->damage, static_cast<uint32_t>(block->kindMask), nullptr, nullptr,
                0);
    // The shake is only ever raised, so a weak contact does not cut short a stronger one.
    if (IsPlayerRecord(touched) && GameSys.cameraShake < block->cameraShake)
        GameSys.cameraShake = block->cameraShake;
}

void Creature::Touch(Creature *owner, Creature *other) {
    if (!owner || !other)
        return;
    if (owner->contactData)
        ApplyContactDamage(other, owner,
                           static_cast<const CreatureContactPoi *>(owner->contactData));
    if (other->contactData)
        ApplyContactDamage(owner, other,
                           static_cast<const CreatureContactPoi *>(other->contactData));
    // The partners must be stored after both damage calls. Stored earlier, a new contact would
    // look like an old one and keep the previous partner's count and waiting time.
    owner->contactPartner = other;
    other->contactPartner = owner;
}

// Returns 1 in the update that finishes a death, and 0 while the creature lives or its wait still
// runs.
int Creature::UpdateDeath(Creature *rec) {
    if (rec->aiBody.flags & CREATURE_AI_ACTIVE) {
        if (rec->aiBody.dead) {
            rec->deathTimer += FrameTiming.dt;
            if (rec->deathTimer >= rec->dieWait) {
                rec->deathTimer = rec->dieWait;
                SpawnDeathDrops(rec);
                // A creature that was not placed leaves its group here, whereas a placed one just
                // becomes inactive, which keeps this branch from running again and dropping twice.
                if (!(rec->aiBody.flags & CREATURE_AI_SPAWNED_PLACED)) {
                    LeaveGroup(rec);
                    return 1;
                }
                rec->aiBody.flags &= ~CREATURE_AI_ACTIVE;
                return 1;
            }
        } else if (rec->terr.surface == kDeathSurface) {
            // No level sets a kill height: only the death surface kills here.
            rec->flags |= CREATURE_DEATH_REQUESTED;
        }
    }
    // A requested death, including one set by the surface test just above, takes effect in the
    // same call. It skips ApplyDamage and the waiting time, and enters OnDead without asking for
    // kScriptOnDead.
    if (rec->flags & CREATURE_DEATH_REQUESTED) {
        EnterState(rec, "OnDead");
        rec->aiBody.flags &= ~CREATURE_AI_ACTIVE;
        rec->aiBody.dead = 1;
        return 1;
    }
    return 0;
}

void Creature::SpawnDeathDrops(Creature *rec) {
    const CreatureDef *def = rec->def;
    if (!def)
        return;
    // The count from the definition is capped by the array size, so a larger value cannot read
    // past KeloParts.
    const int parts = def->NumKeloParts < MAXKELOPARTS ? def->NumKeloParts : MAXKELOPARTS;
    // Particles and pickups are independent: either one still appears when the other's manager is
    // absent.
    if (theEffectsManager)
        for (int i = 0; i < parts; i++)
            if (def->KeloParts[i].Type >= 0)
                theEffectsManager->StartParticles(def->KeloParts[i].Type, rec->terr.centre);
    if (!ThePickupDropper)
        return;
    PickupDrop drop{};
    drop.source = &rec->terr.orient;
    drop.ringRadius = rec->owner.radius;
    drop.verticalScale = rec->owner.verticalScale;
    drop.hMin = 2.0f;
    drop.hMax = 4.0f;
    drop.vMin = 3.0f;
    drop.vMax = 5.0f;
    drop.lifetime = 8.0f;
    drop.awardMode = def->InstantCollect;
    drop.small = RandIntBetween(def->KeloPickupsMin, def->KeloPickupsMax);
    // A chance of 0 is tested first, so no random number is drawn for it.
    drop.health = def->HealthPickup != 0.0f && RandFloat01() < def->HealthPickup ? 1 : 0;
    // The table holds two rows of three: entries 0 to 2 for an ordinary death, 3 to 5 while
    // kZidiruveding is set.
    const int *spheres = &def->PelzoSpheres[(rec->flags & kZidiruveding) ? 3 : 0];
    for (int i = 0; i < 3; i++)
        drop.pelzo[i] = spheres[i];
    // The kind is offset by 99, so a SpawnMask of 1 asks for kind 100, and 0 leaves the extra drop
    // out.
    if (def->SpawnMask != 0)
        drop.extraKind[0] = def->SpawnMask + 99;
    ThePickupDropper->SpawnDrop(&drop);
}

void Creature::UpdateHealthBar(Creature *rec) {
    if (IsPlayerRecord(rec) || rec->healthBarTime == 0.0f)
        return;
    ShowBar(rec, static_cast<float>(rec->health), static_cast<float>(rec->health));
    rec->healthBarTime -= FrameTiming.dt;
    // The timer is clamped to exactly 0 because the test at the top compares for equality; a
    // negative rest would keep the bar showing.
    if (rec->healthBarTime < 0.0f)
        rec->healthBarTime = 0.0f;
}

// One signed meter serves both abilities: Zidiruved pushes it up and Repair pushes it down, while
// this function lets it drift back towards 0. Passing 1 deals the creature its whole health as
// damage, and passing -1 clears kZidiruveding.
void Creature::UpdateZidiruvedion(Creature *rec) {
    const float dt = FrameTiming.dt;
    if ((rec->owner.flags & (1u << 9)) && rec->def &&
        (rec->def->Flags & CDEF_AUTOZIDIRUVEDOFFPATH) &&
        rec->timeOffPath > rec->def->AutoZidiruvedOffPathTime)
        rec->flags |= kZidiruveding;
    if (rec->zidiruvedion > 0.0f) {
        if (rec->zidiruvedion > 1.0f) {
            rec->zidiruvedion = 0.0f;
            // The damage equals the current health but takes the ordinary path, so
            // invulnerability, the shield and the multipliers still count. Kind 127 sets all of
            // kElementBits and neither team bit.
            ApplyDamage(rec, rec->health, 127, nullptr, nullptr, 0);
        } else {
            // Zidiruved adds 2 per second against this loss of 1, so with both run once a frame
            // the meter gains 1 per second and passes the limit after about a second.
            rec->zidiruvedion -= 1.0f * dt;
        }
    } else if (rec->zidiruvedion < 0.0f) {
        if (rec->zidiruvedion < -1.0f) {
            rec->zidiruvedion = 0.0f;
            rec->flags &= ~kZidiruveding;
        } else {
            // Repair takes off two thirds per second against this third, so a repair from 0 needs
            // about three seconds. When the effort stops, the meter returns towards 0.
            rec->zidiruvedion += (1.0f / 3.0f) * dt;
        }
    }
    // The mark is cleared on every update, so it has to be set again for as long as it should
    // last.
    rec->flags &= ~kHaloMark;
}

// The ability acts while the model animates.
static bool Animating(const Creature *rec) {
    return rec->charInst && rec->charInst->cur.group >= 0;
}

// The flag is set even when the model is not animating; only the meter waits for that.
void Creature::Zidiruved(Creature *rec) {
    rec->flags |= kZidiruveding;
    if (Animating(rec))
        rec->zidiruvedion += 2.0f * 1.0f * FrameTiming.dt;
    NextHitSound(rec);
}

// Repair sets the same flag as Zidiruved, and it stays set until the meter passes -1 in
// UpdateZidiruvedion. The mutter sound has its own timer, apart from the hit sound's.
void Creature::Repair(Creature *rec) {
    rec->flags |= kZidiruveding;
    if (Animating(rec))
        rec->zidiruvedion -= 2.0f * (1.0f / 3.0f) * FrameTiming.dt;
    const float now = GameSys.playTime;
    if (now <= rec->nextMutterTime)
        return;
    if (rec->def)
        PlayAt(rec->def->MutterSfx, rec->terr.centre);
    rec->nextMutterTime = now + 0.25f + RandFloat01() * 0.25f;
}

// Bit 0 makes PassesInvulnerability flash the shield and stop the hit, unless bit 2, 3 or 4 is set
// too. Null values keep the earlier flash limit and joint.
void Creature::SemInvulnerable(Creature *rec, const CreatureShieldSem *values) {
    rec->invulnFlags |= 1 << 0;
    if (values) {
        rec->shieldFlashMax = values->flashMax;
        rec->shieldJoint = values->joint;
    }
}

// Bit 3 gives the flash without the protection: the hit goes on with its full damage, even if
// SemInvulnerable has set bit 0 as well.
void Creature::SemShieldEffect(Creature *rec, const CreatureShieldSem *values) {
    rec->invulnFlags |= 1 << 3;
    if (values) {
        rec->shieldFlashMax = values->flashMax;
        rec->shieldJoint = values->joint;
    }
}
