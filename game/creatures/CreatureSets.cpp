// Creature sets and placed-creature spawning. Every frame the step counts
// each set's creatures and placements, moves the sets through their states,
// removes creatures that are done, far and unseen (suspended, keeping their
// health) or whose set ended, and spawns the placements that are due. Set
// numbers and placement indices from the level file are checked against the
// tables before use.
#include "CreatureSets.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "CreatureManager.h"
#include "hero.h"
#include "gameaihooks.h"
#include "gameapi/ai/aisys/aisys.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/framework/support.h"
#include "zocamera.h"
#include "zoportal.h"

namespace {

// Set 0 stands for no set, so it gives null just as a number past 32 or a null manager does;
// callers need only the one null test.
CreatureSet *SetOf(CreatureManager *mgr, int set) {
    return mgr && set >= 1 && set < CREATURESET_COUNT ? &mgr->sets[set] : nullptr;
}

// Replaces just the two state bits; the respawn, emptied, offscreen and portal bits in the same
// word survive a state change.
void SetState(CreatureSet *s, uint32_t state) {
    s->Flags = (s->Flags & ~CREATURESET_STATE_MASK) | (state << CREATURESET_STATE_SHIFT);
}

bool RoomVisible(int room) {
    // An unknown room (-1) and a missing visibility table both count as not visible, so callers
    // that treat -1 differently must test for it first.
    return room >= 0 && room < GameSys.roomCount && GameSys.roomVis && GameSys.roomVis[room];
}

float DistSqXYZ(const ZoVec &a, const ZoVec &b) {
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return dx * dx + dy * dy + dz * dz;
}

bool PlayerPosition(ZoVec *out) {
    if (!TheHero)
        return false;
    // Without a hero the function has already returned and *out is untouched, so the result must
    // be tested before the position is used.
    const VuVec &p = TheHero->HeroRecord()->terr.centre;
    *out = ZoVec{p.x, p.y, p.z};
    return true;
}

// The placement's definition, or null for an id outside the list.
CreatureDef *PlacementDef(const AIPlacedCreature &p) {
    return p.type_id >= 0 && p.type_id != 255 ? CreatureDefs.Get(p.type_id) : nullptr;
}

int PlacementCount(const AILevelData *level) {
    if (!level || !level->creatures || level->num_creatures <= 0)
        return 0;
    // The cap keeps each index below the result valid for placements[]; a null level gives 0, so
    // loops bounded by it never touch the level.
    return level->num_creatures < CREATURE_PLACEMENTS ? level->num_creatures : CREATURE_PLACEMENTS;
}

// The death handling's answer for the state that exists: a requested death
// finishes at once, a dead creature once its die wait has run.
bool PlayerInArea(const AIArea *area) {
    return area && (area->occupants >> PLAYERID) & 1;
}

} // namespace

// Clearing the state bits puts the set in CREATURESET_WAITING, which is 0. The negative Range
// makes SpawnPlacement fall back to the definition's resume distance.
void CreatureSetInit(CreatureSet *s) {
    s->MaxAlive = s->MaxRespawn = s->Alive = s->Respawned = 0;
    s->Flags &= ~(CREATURESET_STATE_MASK | CREATURESET_EMPTIED | CREATURESET_RESPAWN_WHEN_EMPTIED |
                  CREATURESET_OFFSCREEN);
    s->Flags |= CREATURESET_RESPAWN;
    s->OffscreenRangeXZ = 3.0f;
    s->Range = -1.0f;
}

uint32_t CreatureSetState(const CreatureSet *s) {
    return (s->Flags & CREATURESET_STATE_MASK) >> CREATURESET_STATE_SHIFT;
}

// The first source present decides, in the order area, message, object, set number. A condition
// with no source holds exactly when Value is nonzero, so an empty one with Value 0 never holds.
bool CreatureSetConditionHolds(CreatureManager *mgr, const CreatureSetCondition *c) {
    const bool want = c->Value != 0;
    if (c->Area)
        return PlayerInArea(c->Area) == want;
    // The message value is cut to a whole number before the compare: 1.7 matches a Value of 1.
    if (c->Message)
        return static_cast<int>(c->Message->value) == c->Value;
    // No level-manager object, special object or item is kept yet.
    if (c->LevelObject || c->SpecialObject || c->LevelItem)
        return !want;
    // Value is compared with the state number here, so 1 holds while the other set is active and 2
    // once it is done.
    if (const CreatureSet *s = SetOf(mgr, c->SetNumber))
        return static_cast<int>(CreatureSetState(s)) == c->Value;
    return want;
}

// The text is not always in out: an area returns its own name and no source returns a literal, so
// use the returned pointer and not the buffer.
const char *CreatureSetConditionText(const CreatureSetCondition *c, char out[40]) {
    if (c->Message) {
        AISysMessageName(c->Message, out);
        return out;
    }
    if (c->Area)
        return c->Area->name;
    if (c->SetNumber >= 1 && c->SetNumber < CREATURESET_COUNT) {
        std::snprintf(out, 40, "%d", c->SetNumber);
        return out;
    }
    return "none";
}

int CreatureSetAlive(CreatureManager *mgr, int set) {
    const CreatureSet *s = SetOf(mgr, set);
    return s ? s->Alive : 0;
}

int CreatureSetListed(CreatureManager *mgr, int set) {
    const CreatureSet *s = SetOf(mgr, set);
    return s ? s->Listed : 0;
}

int CreatureSetRespawned(CreatureManager *mgr, int set) {
    const CreatureSet *s = SetOf(mgr, set);
    return s ? s->Respawned : 0;
}

// Adds to the living the waiting placements that the respawn limit still lets in. With Alive 1,
// Waiting 5, MaxRespawn 4 and Respawned 2, two are left and the total is 3; with Respawned 4 it is
// 1. UpdateSets ends a set when this reaches 0.
int CreatureSetTotalAlive(CreatureManager *mgr, int set) {
    const CreatureSet *s = SetOf(mgr, set);
    if (!s)
        return 0;
    int waiting = s->Waiting;
    if (s->MaxRespawn) {
        const int left = s->MaxRespawn - s->Respawned;
        waiting = waiting < left ? waiting : (left > 0 ? left : 0);
    }
    return s->Alive + waiting;
}

// Gates respawns only; SpawnPlacement lets first spawns and resumed creatures past with the
// MaxAlive test alone.
int CreatureSetMaySpawn(CreatureManager *mgr, int set) {
    const CreatureSet *s = SetOf(mgr, set);
    if (!s || !(s->Flags & CREATURESET_RESPAWN))
        return 0;
    if (s->MaxAlive && s->Alive >= s->MaxAlive)
        return 0;
    return !(s->MaxRespawn && s->Respawned >= s->MaxRespawn);
}

float CreatureSetRange(CreatureManager *mgr, int set) {
    const CreatureSet *s = SetOf(mgr, set);
    return s ? s->Range : 0.0f;
}

int CreatureSetPortalCheck(CreatureManager *mgr, int set) {
    const CreatureSet *s = SetOf(mgr, set);
    return s && (s->Flags & CREATURESET_PORTAL_CHECK) ? 1 : 0;
}

// Blends linearly from the minimum at difficulty 0 to the maximum at 9 and drops the fraction: 2
// to 5 at difficulty 4 is 3.33, so 3. The -1 for no limit must leave before the blend, which would
// turn it into an ordinary number.
int CreaturePlacementRespawns(int minRespawns, int maxRespawns, int difficulty) {
    if (maxRespawns == -1)
        return -1;
    const float d = static_cast<float>(difficulty) / 9.0f;
    return static_cast<int>(static_cast<float>(maxRespawns) * d +
                            static_cast<float>(minRespawns) * (1.0f - d));
}

void CreatureManager::ResetPlacements(AILevelData *level) {
    ZoGScn *scene = Level.record.scene;
    const int n = PlacementCount(level);
    // Runs over the whole table and not just the level's count, so no state from a longer
    // placement list stays behind. Creature pointers are only dropped here, not removed from the
    // list.
    for (int i = 0; i < CREATURE_PLACEMENTS; i++) {
        CreaturePlacementState &p = placements[i];
        p.Flags &= ~7u;
        p.Room = -1;
        if (i < n && scene)
            p.Room = static_cast<int8_t>(ZoPortalFindRoom(scene, &level->creatures[i].pos));
        p.SpawnCount = p.SavedHealth = p.SavedShield = 0;
        p.NextTime = 0.0f;
        p.Creature = nullptr;
    }
}

// The order matters: states are judged on fresh counts, removals on the new states, and spawning
// comes last so that a set activated this frame can spawn at once.
void CreatureManager::UpdateSets(AILevelData *level) {
    const int n = PlacementCount(level);
    const float now = GameSys.playTime;
    // 1. Counting.
    for (CreatureSet &s : sets)
        s.Alive = s.Listed = s.Waiting = s.Placements = 0;
    for (Creature *c = creatures.head; c; c = c->link.next)
        if (CreatureSet *s = SetOf(this, c->setIndex))
            s->Alive++, s->Listed++;
    for (int i = 0; i < n; i++) {
        const AIPlacedCreature &pc = level->creatures[i];
        CreatureSet *s = SetOf(this, pc.creature_set);
        if (!s || !PlacementDef(pc))
            continue;
        s->Placements++;
        const CreaturePlacementState &p = placements[i];
        // A placement with a live creature was already counted through the list above, and a
        // finished one will not return.
        if ((p.Flags & PLACEMENT_FINISHED) || p.Creature)
            continue;
        // A placement whose creature died waits for a respawn. One not spawned yet, or suspended,
        // counts as alive, so a set does not look empty just because the player is far off. With
        // three placements, one live, one suspended and one killed, and no MaxAlive: Alive 2,
        // Listed 1, Waiting 1. With MaxAlive set, all without a creature wait.
        if ((p.SpawnCount > 0 && !(p.Flags & PLACEMENT_SUSPENDED)) || s->MaxAlive)
            s->Waiting++;
        else
            s->Alive++;
    }
    // 2. Set states.
    for (int k = 1; k < CREATURESET_COUNT; k++) {
        CreatureSet &s = sets[k];
        const uint32_t state = CreatureSetState(&s);
        // A set makes at most one state change per frame; one that becomes active here has its
        // Deactivate condition tested on the next.
        if (state == CREATURESET_WAITING) {
            if (CreatureSetConditionHolds(this, &s.Activate))
                SetState(&s, CREATURESET_ACTIVE);
        } else if (state == CREATURESET_ACTIVE) {
            // A set also ends when nobody is alive and nobody may still come, unless it refills on
            // being emptied. Nothing in this step takes a set out of the done state.
            if (CreatureSetConditionHolds(this, &s.Deactivate) ||
                (CreatureSetTotalAlive(this, k) == 0 &&
                 !(s.Flags & CREATURESET_RESPAWN_WHEN_EMPTIED))) {
                SetState(&s, CREATURESET_DONE);
                continue;
            }
            // The bit latches: with four placements it is set at Alive 0, stays through 1, 2 and
            // 3, and clears at 4. That lets a set that respawns when emptied refill completely
            // instead of stopping after its first creature.
            if (s.Alive == 0 && s.Alive != s.Placements)
                s.Flags |= CREATURESET_EMPTIED;
            else if (s.Alive == s.Placements)
                s.Flags &= ~CREATURESET_EMPTIED;
            bool respawn = CreatureSetConditionHolds(this, &s.Respawn);
            if ((s.Flags & CREATURESET_RESPAWN_WHEN_EMPTIED) && !(s.Flags & CREATURESET_EMPTIED))
                respawn = false;
            s.Flags = respawn ? s.Flags | CREATURESET_RESPAWN : s.Flags & ~CREATURESET_RESPAWN;
        } else {
            s.Flags &= ~CREATURESET_RESPAWN;
        }
    }
    // 3. The message triggers.
    UpdateMsgTriggers();
    // 4. Suspension, death and respawn bookkeeping.
    ZoVec player{};
    const bool hasPlayer = PlayerPosition(&player);
    keptCount = keptActiveCount = 0;
    for (Creature *c = creatures.head, *next; c; c = next) {
        // Read before the body may remove c from the list.
        next = c->link.next;
        const int index = c->ai.placed_index;
        // An index at or past the count means no placement; pc and ps are then null, and such a
        // creature is removed without anything being saved.
        const bool placed = index < n;
        const AIPlacedCreature *pc = placed ? &level->creatures[index] : nullptr;
        CreaturePlacementState *ps = placed ? &placements[index] : nullptr;
        bool suspend = false;
        // Placements with a nonzero activation are exempt from suspension by distance.
        if (hasPlayer && c->def && !(pc && pc->activation != 0)) {
            // The nearer of the creature and its placement counts, in squared units: 30 away from
            // the creature but 10 from its placement gives 100, not 900. A creature that wandered
            // off is thus not suspended while the player stands by its placement.
            float d2 = DistSqXYZ(player, c->aiBody.position);
            if (pc) {
                const float d = DistSqXYZ(player, pc->pos);
                d2 = d < d2 ? d : d2;
            }
            // A creature in an unknown room never counts as unseen, so only the second,
            // unconditional distance can suspend it. An unknown placement room does not stand in
            // the way.
            const bool unseen = c->room != -1 && !RoomVisible(c->room) &&
                                (!ps || ps->Room == -1 || !RoomVisible(ps->Room));
            suspend = (d2 > c->def->SuspendDistSq && unseen) || d2 > c->def->SuspendDist2Sq;
        }
        const CreatureSet *s = SetOf(this, c->setIndex);
        // Any state but active ends the creature, the waiting state included.
        const bool setEnded = s && CreatureSetState(s) != CREATURESET_ACTIVE;
        // Called for each creature, including those about to be suspended, because its answer
        // decides which branch below records the removal.
        const bool finished = Creature::UpdateDeath(c) != 0;
        if (!finished && !suspend && !setEnded) {
            keptCount++;
            if (c->flags & CREATURE_COUNTED_ACTIVE)
                keptActiveCount++;
            continue;
        }
        if (ps) {
            // Only a living creature keeps its health. The delay of 0.5 to 1.0 also stops the
            // spawn loop below from bringing it back in this same call.
            if (suspend && !c->aiBody.dead && !finished) {
                ps->Flags = (ps->Flags | PLACEMENT_SUSPENDED) & ~PLACEMENT_FINISHED;
                ps->SavedHealth = static_cast<int16_t>(c->health);
                ps->SavedShield = static_cast<int16_t>(c->shield);
                ps->NextTime = now + 0.5f + 0.5f * RandFloatRange(0.0f, 1.0f);
            } else {
                // Reached by the dead, the finished and creatures whose set ended, even if alive;
                // they come back, if at all, as new spawns without the saved health.
                const int d = GameSys.difficultyLevel;
                const int granted =
                    CreaturePlacementRespawns(pc->min_respawns, pc->max_respawns, d);
                if (granted == -1 || c->ai.spawn_count < granted) {
                    // Higher difficulty shortens the wait: at level 4, e is 1/3, so times of 30
                    // and 12 give 24.
                    const float e = static_cast<float>(d - 1) / 9.0f;
                    ps->Flags &= ~PLACEMENT_FINISHED;
                    ps->NextTime =
                        now + pc->max_respawn_time * (1.0f - e) + pc->min_respawn_time * e;
                } else {
                    ps->NextTime = 0.0f;
                    ps->Flags |= PLACEMENT_FINISHED;
                }
                ps->Flags &= ~PLACEMENT_SUSPENDED;
            }
            // Carried over to the next creature, so the respawn limit holds for the placement and
            // not per creature.
            ps->SpawnCount = static_cast<int16_t>(c->ai.spawn_count);
            ps->Creature = nullptr;
        }
        // Comes last, since the lines above still read c. This loop does not lower the set's
        // Alive, which is counted anew next frame.
        RemoveCreature(this, c);
    }
    // 5. Spawning.
    for (int i = 0; i < n; i++)
        SpawnPlacement(level, i, hasPlayer ? &player : nullptr, now);
}

// Passes three gates in turn: the placement is free and its time has come, it is due, and it is
// not in view if its set asks for that. A null player means no hero, and then only an activation
// area can make it due.
void CreatureManager::SpawnPlacement(AILevelData *level, int i, const ZoVec *player, float now) {
    AIPlacedCreature &pc = level->creatures[i];
    CreaturePlacementState &ps = placements[i];
    const CreatureDef *def = PlacementDef(pc);
    if (!def || (ps.Flags & PLACEMENT_FINISHED) || ps.Creature || ps.NextTime > now)
        return;
    CreatureSet *s = SetOf(this, pc.creature_set);
    bool due = false;
    if (pc.activation == 0) {
        due = true;
        // A placement with an unknown room is not held back by the portal check.
        if (s && (s->Flags & CREATURESET_PORTAL_CHECK) && ps.Room >= 0 && !RoomVisible(ps.Room))
            due = false;
        if (due && player) {
            const float d2 = DistSqXYZ(*player, pc.pos);
            if (s && s->Range > 0.0f)
                due = d2 < s->Range * s->Range;
            else
                due = d2 < def->ResumeDist2Sq;
        } else if (!player) {
            due = false;
        }
        // A placement that spawned before and was not suspended needs the set's respawn
        // permission; a first spawn or a resumed creature needs only room under MaxAlive.
        if (due && s) {
            if (CreatureSetState(s) != CREATURESET_ACTIVE)
                due = false;
            else if (ps.SpawnCount > 0 && !(ps.Flags & PLACEMENT_SUSPENDED))
                due = CreatureSetMaySpawn(this, pc.creature_set) != 0;
            else
                due = !s->MaxAlive || s->Alive < s->MaxAlive;
        }
    }
    // Overrides distance, portal, set state and set limits alike; the finished flag and NextTime,
    // tested at the top, still apply.
    if (pc.activation_area && PlayerInArea(pc.activation_area))
        due = true;
    if (!due)
        return;
    if (s && (s->Flags & CREATURESET_OFFSCREEN)) {
        bool refused = false;
        // Height is ignored: with the default 3.0, a player straight above the spot refuses the
        // spawn at any height.
        if (player && std::abs(player->x - pc.pos.x) < s->OffscreenRangeXZ &&
            std::abs(player->z - pc.pos.z) < s->OffscreenRangeXZ)
            refused = true;
        const float r = def->Radius;
        const ZoVec lo{pc.pos.x - r, pc.pos.y - r, pc.pos.z - r};
        const ZoVec hi{pc.pos.x + r, pc.pos.y + r, pc.pos.z + r};
        if (!refused && ZoCameraClipBox(&lo, &hi, &ZoMtxIdentityConst, 0, nullptr, 0.0f) != 0)
            refused = true;
        if (refused) {
            // Puts off the next try by 0.5 to 1.0 so the box is not tested every frame.
            ps.NextTime = now + 0.5f + 0.5f * RandFloatRange(0.0f, 1.0f);
            return;
        }
    }
    Creature *c = NewCreature(this, pc.type_id);
    // The placement is still unchanged here, so a failed creation is tried again next frame.
    if (!c)
        return;
    ps.Creature = c;
    // The way back from creature to placement; the removal loop in UpdateSets finds the state to
    // update through this index.
    c->ai.placed_index = static_cast<uint8_t>(i);
    c->aiBody.flags = (c->aiBody.flags & ~CREATURE_AI_ACTIVE) | AIBODY_HAS_HOME;
    c->ai.area = pc.area;
    c->ai.locator = pc.locator;
    c->ai.respawn_locator = pc.respawn_locator;
    c->ai.spawn_count = ps.SpawnCount;
    Creature::RespawnAtPlacement(c, level);
    // Follows RespawnAtPlacement so that the saved values are the ones that stand. The flag stays
    // set while the creature lives; its removal sets or clears it afresh.
    if (ps.Flags & PLACEMENT_SUSPENDED) {
        c->health = ps.SavedHealth;
        c->shield = ps.SavedShield;
    }
    if (s) {
        // With MaxAlive set, first spawns use up MaxRespawn too.
        if (ps.SpawnCount > 0 || s->MaxAlive)
            s->Respawned++;
        // Raised at once so later placements in the same loop see it: with MaxAlive 2 and Alive 1,
        // only the first of three due placements spawns.
        s->Alive++;
    }
    // The cut-scene manager keeps no spawn watchers yet.
}

bool CreatureMsgTriggerStep(CreatureMsgTrigger *t, bool inA, bool inB) {
    // Taken before the flags change, so type 2 needs A from an earlier step: entering both areas
    // for the first time together does not fire, but still being in B on the next step does.
    const bool wasA = (t->Flags & CREATUREMSG_BEEN_A) != 0;
    const bool wasB = (t->Flags & CREATUREMSG_BEEN_B) != 0;
    bool fires = false;
    if (t->Type == 1)
        fires = inA || inB;
    else if (t->Type == 2)
        fires = wasA && inB;
    else if (t->Type == 0)
        fires = (inA || wasA) && (inB || wasB);
    // The presence bits are rebuilt each step while the been bits only gather, so a type 0 trigger
    // goes on firing once both areas have been visited.
    t->Flags &= ~(CREATUREMSG_IN_A | CREATUREMSG_IN_B);
    t->Flags |= (inA ? CREATUREMSG_IN_A | CREATUREMSG_BEEN_A : 0u) |
                (inB ? CREATUREMSG_IN_B | CREATUREMSG_BEEN_B : 0u);
    return fires;
}

void CreatureManager::UpdateMsgTriggers() {
    for (CreatureMsgTrigger &t : msgTriggers) {
        if (!t.AreaA && !t.AreaB)
            continue;
        if (!CreatureMsgTriggerStep(&t, PlayerInArea(t.AreaA), PlayerInArea(t.AreaB)))
            continue;
        // The name may fill all 16 characters.
        char name[sizeof t.Message + 1];
        std::memcpy(name, t.Message, sizeof t.Message);
        name[sizeof t.Message] = 0;
        AISysSetMessage(GameAIMessageBoard(), name, nullptr, 1.0f);
    }
}

// Live creatures are added before placements, so they take the slots first when max is small.
int CreatureManager::NearbyCharacters(AILevelData *level, const ZoVec &player, CHARDEF **out,
                                      int max) {
    int n = 0;
    auto add = [&](const CreatureDef *def, const ZoVec &at) {
        if (!def || !def->CharDef || n >= max)
            return;
        // Each axis is tested alone: an offset of 70 on all three is inside, though about 121
        // away.
        if (std::fabs(at.x - player.x) > CREATUREMGR_SOUND_BOX ||
            std::fabs(at.y - player.y) > CREATUREMGR_SOUND_BOX ||
            std::fabs(at.z - player.z) > CREATUREMGR_SOUND_BOX)
            return;
        for (int i = 0; i < n; i++)
            if (out[i] == def->CharDef)
                return;
        out[n++] = def->CharDef;
    };
    for (Creature *c = creatures.head; c; c = c->link.next)
        add(c->def, c->aiBody.position);
    const int count = PlacementCount(level);
    for (int i = 0; i < count; i++) {
        const CreaturePlacementState &p = placements[i];
        // A placement with a live creature was already judged by where that creature is now, and a
        // finished one will not spawn.
        if (!p.Creature && !(p.Flags & PLACEMENT_FINISHED))
            add(PlacementDef(level->creatures[i]), level->creatures[i].pos);
    }
    return n;
}
