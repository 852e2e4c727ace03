// The game's AI script conditions: facts about the creature behind the
// record, its opponent, the player, cut-scenes, creature sets and areas.
// Each answers a float; a missing record, creature or object gives the
// condition's neutral answer, never an error.
#include <cmath>
#include <cstdlib>

#include "CreatureManager.h"
#include "GameAI.h"
#include "creature.h"
#include "gameaiscript_local.h"
#include "game/cutscene/CutSceneManager.h"
#include "game/framework/debugdraw.h"
#include "game/framework/gamesys.h"
#include "game/world/levelworld.h"
#include "gameapi/ai/aisys/aisys_goal.h"
#include "gcutscn.h"
#include "hero.h"
#include "zoerror.h"
#include "zotrig.h"

namespace {

// Raw health points, not a percentage: the test is strictly below, so 25 counts as nearly dead and
// 26 does not, whatever the creature's maximum.
constexpr int NEARLY_DEAD_HEALTH = 26;
// Answer for an attack slot without a limit, large enough that a script asking for "fewer than a
// few shots left" gets no for an answer.
constexpr float NO_SHOT_LIMIT = 1000.0f;
// 360 / 65536: angles are held as a 16-bit turn, so 16384 units come out as 90 degrees.
constexpr float ANGLE_TO_DEGREES = 0.005493164f;

float Truth(bool b) {
    return b ? 1.0f : 0.0f;
}

// Packs a pointer into the 32-bit parsed word a condition is handed later. It keeps the low 32
// bits, so what it points at must live at an address that fits them; FromWord is the way back.
uint32_t Word(const void *p) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

// A zero word comes back as a null pointer, which is how a failed parse reaches the condition. T
// must be the type the matching parse function stored, since nothing in the word records it.
template <typename T> T *FromWord(uint32_t word) {
    return reinterpret_cast<T *>(static_cast<uintptr_t>(word));
}

Creature *PlayerRecord() {
    return TheHero ? TheHero->HeroRecord() : nullptr;
}

// 1 when the player's target of that kind is the creature's own.
float PlayerTargets(AICreature *ai, const Target *(*pick)(const HeroInterface *)) {
    Creature *c = GameAICreatureOf(ai);
    // Targets are compared by address with the owner inside the creature's record, so having no
    // target at all never matches.
    return Truth(c && TheHero && pick(TheHero) == &c->owner);
}

const Target *AutoTarget(const HeroInterface *h) {
    return h->HeroAutoTarget();
}

const Target *LockTarget(const HeroInterface *h) {
    return h->HeroLockTarget();
}

// The set named by the text (a variable may stand there), null outside 1 to 32.
const CreatureSet *SetNamed(AICreature *ai, AIScriptInst *inst, const char *arg) {
    // A non-null result therefore also proves that the creature manager exists, which
    // GameAICondCanSetRespawn relies on.
    if (!TheCreatureManager || !arg)
        return nullptr;
    // The text is evaluated again at each call, so a script variable can name a different set from
    // one evaluation to the next. That is why the set conditions leave their parsed word unused.
    const int n = GameAITruncate(GameAINumber(ai, inst, arg));
    if (n < 1 || n >= CREATURESET_COUNT)
        return nullptr;
    // Sets are numbered from 1 and index the array directly; entry 0 is never handed out.
    return &TheCreatureManager->sets[n];
}

// The squared distance between the creature's and its opponent's centres
// below the square of the definition's range.
float WithinRange(AICreature *ai, float CreatureDef::*range) {
    // All three of creature, opponent and definition are needed; without any one of them the
    // answer is "not within range".
    Creature *c = GameAICreatureOf(ai);
    if (!c || !c->opponent || !c->def)
        return 0.0f;
    const VuVec &a = c->terr.centre, &b = c->opponent->terr.centre;
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const float r = c->def->*range;
    // Comparing squares spares a square root. The test is strict: with a range of 10, an offset of
    // 6, 8, 0 gives 100 < 100 and counts as outside.
    return Truth(dx * dx + dy * dy + dz * dz < r * r);
}

} // namespace

// Resolves the name once, at parse time, against the game's own message board rather than the
// level passed in. The condition then reads the message through the stored pointer without another
// search.
uint32_t GameAIParseMessage(AILevelData *, const char *arg) {
    if (!TheGameAI || !TheGameAI->levelData || !TheGameAI->messageBoard || !arg)
        return 0;
    return Word(AISysFindMessage(TheGameAI->messageBoard, arg, nullptr));
}

// A negative number survives the trip as two's complement: "-1" is stored as 0xFFFFFFFF, and
// GameAICondNumShotsRemaining casts it back to -1 before its range check.
uint32_t GameAIParseInteger(AILevelData *, const char *arg) {
    return static_cast<uint32_t>(GameAITextInteger(arg));
}

// The two cut-scene conditions read a zero word differently: the finished test reports the missing
// name, the playing test quietly answers 0.
uint32_t GameAIParseCutScene(AILevelData *, const char *arg) {
    return TheCutSceneManager ? Word(TheCutSceneManager->GetCutSceneInstance(arg)) : 0;
}

uint32_t GameAIParseContextMove(AILevelData *, const char *arg) {
    return TheLevelWorld && arg ? Word(TheLevelWorld->FindContextMoveRecord(arg)) : 0;
}

// Zero can serve as "no set" because set numbers start at 1.
uint32_t GameAIParseSetNumber(AILevelData *, const char *arg) {
    const int n = GameAITextInteger(arg);
    return n >= 1 && n <= CREATURESET_COUNT ? static_cast<uint32_t>(n) : 0;
}

// A zero word is not a dead end here: GameAICondNumInArea takes it as a request for the creature's
// own area.
uint32_t GameAIParseArea(AILevelData *level, const char *arg) {
    return Word(AISysFindArea(level, arg));
}

float GameAICondMessage(AILevelData *, AIScriptInst *, AICreature *, const char *,
                        uint32_t parsed) {
    // The value is fetched at each evaluation, so a message changed after the script was parsed is
    // seen at once.
    const AIMessage *m = FromWord<AIMessage>(parsed);
    return m ? m->value : 0.0f;
}

float GameAICondBeenHit(AILevelData *, AIScriptInst *, AICreature *ai, const char *, uint32_t) {
    Creature *c = GameAICreatureOf(ai);
    // Reads a remembered attacker, not an event: the answer stays 1 for as long as lastAttacker is
    // set, and asking does not clear it.
    return Truth(c && c->lastAttacker);
}

float GameAICondNumShotsRemaining(AILevelData *, AIScriptInst *, AICreature *ai, const char *,
                                  uint32_t parsed) {
    Creature *c = GameAICreatureOf(ai);
    const int slot = static_cast<int32_t>(parsed);
    // A slot number past the definition's eight has no shots.
    if (!c || !c->def || slot < 0 || slot >= MAXATTACKSLOTS)
        return 0.0f;
    // A limit below 1 means unlimited. With a limit of 6 and 4 shots used the answer is 2; with 7
    // used the difference is -1 and the answer is held at 0.
    const int limit = c->def->AttackSlots[slot].NumShots;
    if (limit < 1)
        return NO_SHOT_LIMIT;
    const int left = limit - c->attackState[slot].shots;
    return left > 0 ? static_cast<float>(left) : 0.0f;
}

float GameAICondNumShotsFired(AILevelData *, AIScriptInst *, AICreature *ai, const char *,
                              uint32_t) {
    Creature *c = GameAICreatureOf(ai);
    // One counter for the whole creature, unlike the per-slot counts behind
    // GameAICondNumShotsRemaining.
    return c ? static_cast<float>(c->shotsFired) : 0.0f;
}

float GameAICondAutoTargetedByPlayer(AILevelData *, AIScriptInst *, AICreature *ai, const char *,
                                     uint32_t) {
    return PlayerTargets(ai, AutoTarget);
}

float GameAICondTargetedByPlayer(AILevelData *, AIScriptInst *, AICreature *ai, const char *,
                                 uint32_t) {
    return PlayerTargets(ai, LockTarget);
}

float GameAICondShotAtByPlayer(AILevelData *, AIScriptInst *, AICreature *ai, const char *,
                               uint32_t) {
    // The left side is above zero only when TheHero exists, so the order of the two tests is what
    // allows the bare dereference on the right. It follows the automatic target, not the locked
    // one.
    return Truth(PlayerTargets(ai, AutoTarget) > 0.0f && TheHero->HeroFireRequest());
}

float GameAICondGotHiddenNode(AILevelData *, AIScriptInst *, AICreature *ai, const char *,
                              uint32_t) {
    Creature *c = GameAICreatureOf(ai);
    return Truth(c && c->targetNode);
}

float GameAICondNearlyDead(AILevelData *, AIScriptInst *, AICreature *ai, const char *, uint32_t) {
    Creature *c = GameAICreatureOf(ai);
    // Zero and negative health also pass, so this does not tell a dying creature from a dead one.
    return Truth(c && c->health < NEARLY_DEAD_HEALTH);
}

float GameAICondSeekingVengeance(AILevelData *, AIScriptInst *, AICreature *ai, const char *,
                                 uint32_t) {
    Creature *c = GameAICreatureOf(ai);
    return Truth(c && (c->flags & (1u << 4)));
}

float GameAICondNumAttackers(AILevelData *, AIScriptInst *, AICreature *ai, const char *,
                             uint32_t) {
    Creature *c = GameAICreatureOf(ai);
    if (!c || !TheCreatureManager)
        return 0.0f;
    return static_cast<float>(CreatureManager::GetActiveCount(TheCreatureManager, c));
}

float GameAICondPercentageHealth(AILevelData *, AIScriptInst *, AICreature *ai, const char *,
                                 uint32_t) {
    Creature *c = GameAICreatureOf(ai);
    // The zero test guards the division below.
    if (!c || c->maxHealth == 0)
        return 0.0f;
    // The conversion to float comes before the division, so 1 of 3 gives about 33.3 rather than 0.
    // Nothing clamps the result: health above the maximum answers more than 100.
    return static_cast<float>(c->health) * 100.0f / static_cast<float>(c->maxHealth);
}

float GameAICondAmShielded(AILevelData *, AIScriptInst *, AICreature *ai, const char *, uint32_t) {
    Creature *c = GameAICreatureOf(ai);
    return Truth(c && c->shield > 0);
}

float GameAICondIsCutsceneFinished(AILevelData *, AIScriptInst *, AICreature *, const char *arg,
                                   uint32_t parsed) {
    // Without a manager no cut-scene can be running, so the answer is "finished" and a script
    // waiting for the end moves on.
    if (!TheCutSceneManager)
        return 1.0f;
    const ZoGCutSceneInst *inst = FromWord<ZoGCutSceneInst>(parsed);
    // An unknown cut-scene answers "not finished", the opposite of the case above, and prints its
    // message at each evaluation.
    if (!inst) {
        ZO_DEBUGMSG("Can not find cutscene %s", arg ? arg : "");
        return 0.0f;
    }
    return Truth(instZoGCutSceneIsFinished(inst) != 0);
}

float GameAICondIsCutScenePlaying(AILevelData *, AIScriptInst *, AICreature *, const char *,
                                  uint32_t parsed) {
    const ZoGCutSceneInst *inst = FromWord<ZoGCutSceneInst>(parsed);
    // Not the exact opposite of the finished test: for a name that was not found both conditions
    // answer 0.
    return Truth(inst && (inst->flags & ZOGCUTF_PLAYING));
}

float GameAICondInContextMove(AILevelData *, AIScriptInst *, AICreature *, const char *,
                              uint32_t parsed) {
    const void *record = FromWord<const void>(parsed);
    // The level world is tested again here because the word was made at parse time and says
    // nothing about whether the world still exists.
    return Truth(record && TheLevelWorld && TheLevelWorld->IsCurrentContextMove(record));
}

float GameAICondPlayerIsOpponent(AILevelData *, AIScriptInst *, AICreature *ai, const char *,
                                 uint32_t) {
    Creature *c = GameAICreatureOf(ai);
    if (!c)
        return 0.0f;
    return Truth(c->opponent == PlayerRecord());
}

float GameAICondMovingBeyondOpponent(AILevelData *, AIScriptInst *, AICreature *ai, const char *,
                                     uint32_t) {
    Creature *c = GameAICreatureOf(ai);
    if (!c || !c->opponent)
        return 0.0f;
    const VuMtx &m = c->terr.orient;
    const ZoVec &a = c->aiBody.position, &b = c->opponent->aiBody.position;
    // Forward is the negated third row of the orientation, so this is the opponent's offset
    // measured along the creature's facing. With a third row of 0, 0, 1 and an opponent 5 further
    // along z, the dot is -5: the opponent is behind and the answer is 1. Exactly abeam gives 0
    // and so "no". Facing decides this; velocity plays no part.
    const float dot = -m.m[2][0] * (b.x - a.x) - m.m[2][1] * (b.y - a.y) - m.m[2][2] * (b.z - a.z);
    return Truth(dot < 0.0f);
}

float GameAICondDidContactDamage(AILevelData *, AIScriptInst *, AICreature *ai, const char *,
                                 uint32_t) {
    Creature *c = GameAICreatureOf(ai);
    // Stays true until play time reaches contactNext plus 1: with contactNext at 10 it holds at
    // 10.9 and has ended at 11.
    return Truth(c && GameSys.playTime < c->contactNext + 1.0f);
}

float GameAICondYawToOpponent(AILevelData *, AIScriptInst *, AICreature *ai, const char *,
                              uint32_t) {
    // The neutral answer is a half turn, the same value an opponent directly behind gives, so a
    // test for a small yaw fails without an opponent.
    if (!GameAICreatureOf(ai) || !ai->opponent)
        return -180.0f;
    const ZoVec &a = ai->body->position, &b = ai->opponent->position;
    // The yaw that faces the opponent less the body's own, as a signed turn.
    const int facing = ZoAtan2Angle(-(b.x - a.x), -(b.z - a.z));
    // The narrowing to 16 bits wraps the difference to the shorter way round. Facing 1000 with a
    // body yaw of 65000 differ by -64000, which wraps to 1536, about 8.4 degrees. Answers run from
    // -180 to just under 180.
    const int16_t turn = static_cast<int16_t>(facing - ai->body->yaw);
    return static_cast<float>(turn) * ANGLE_TO_DEGREES;
}

float GameAICondCanReachPlayer(AILevelData *level, AIScriptInst *, AICreature *ai, const char *,
                               uint32_t) {
    if (!ai || !ai->body || !level || !level->player_body || !level->player_body->ai)
        return 0.0f;
    const AIPathPos &player = level->player_body->ai->path_pos;
    AIPath *path = player.path;
    if (!level->network || path != level->network->current_path)
        ZO_ERROR("player no on level path");
    if (!path || !player.cnx)
        return 0.0f;
    // A copy, so locating the creature below leaves the path position its own movement uses
    // untouched.
    AIPathPos own = ai->path_pos;
    // A position on another path has node numbers that mean nothing in this one, so the creature
    // is located afresh on the player's path. If the lookup leaves flag bit 0 clear, it counts as
    // unable to reach the player.
    if (!own.path || own.path != path) {
        own = AIPathPos{};
        own.path = path;
        AISysLocateOnPath(level, &ai->body->position, &own, path, 256);
        if (!(own.flags & 1))
            return 0.0f;
    }
    if (!own.cnx)
        return 0.0f;
    // Each position is reduced to the first node of its connection; the route question is then
    // asked between those two nodes.
    const int a = own.cnx->node_a, b = player.cnx->node_a;
    // Settled before the table is looked at, so two positions sharing a node connect even on a
    // path without a next-hop table.
    if (a == b)
        return 1.0f;
    // The table is indexed from the creature's node to the player's, and 255 marks a pair with no
    // route. The bounds tests must stay ahead of the lookup.
    return Truth(path->next_hop && a < path->num_nodes && b < path->num_nodes &&
                 path->next_hop[a][b] != 255);
}

float GameAICondIsSetAlive(AILevelData *, AIScriptInst *inst, AICreature *ai, const char *arg,
                           uint32_t) {
    const CreatureSet *s = SetNamed(ai, inst, arg);
    // Asks for the set's state, not its head count; GameAICondIsSetEmpty and
    // GameAICondNumInSetAlive are the ones that read Alive.
    return Truth(s && CreatureSetState(s) == CREATURESET_ACTIVE);
}

float GameAICondIsSetEmpty(AILevelData *, AIScriptInst *inst, AICreature *ai, const char *arg,
                           uint32_t) {
    const CreatureSet *s = SetNamed(ai, inst, arg);
    // An unknown set answers 0 here, so "not empty" does not prove that the set exists.
    return Truth(s && s->Alive == 0);
}

float GameAICondIsSetFull(AILevelData *, AIScriptInst *inst, AICreature *ai, const char *arg,
                          uint32_t) {
    const CreatureSet *s = SetNamed(ai, inst, arg);
    // A set with no placements and nobody alive is both full and empty.
    return Truth(s && s->Alive == s->Placements);
}

float GameAICondNumInSetAlive(AILevelData *, AIScriptInst *inst, AICreature *ai, const char *arg,
                              uint32_t) {
    const CreatureSet *s = SetNamed(ai, inst, arg);
    return s ? static_cast<float>(s->Alive) : 0.0f;
}

float GameAICondNumInSetActive(AILevelData *, AIScriptInst *inst, AICreature *ai, const char *arg,
                               uint32_t) {
    const CreatureSet *s = SetNamed(ai, inst, arg);
    // Reads the Listed count, which is kept apart from Alive; the two need not agree.
    return s ? static_cast<float>(s->Listed) : 0.0f;
}

float GameAICondNumInSetRespawned(AILevelData *, AIScriptInst *inst, AICreature *ai,
                                  const char *arg, uint32_t) {
    const CreatureSet *s = SetNamed(ai, inst, arg);
    return s ? static_cast<float>(s->Respawned) : 0.0f;
}

float GameAICondCanSetRespawn(AILevelData *, AIScriptInst *inst, AICreature *ai, const char *arg,
                              uint32_t) {
    const CreatureSet *s = SetNamed(ai, inst, arg);
    // SetNamed points into the manager's array, so subtracting its start gives back the set number
    // that CreatureSetMaySpawn wants.
    return Truth(s && CreatureSetMaySpawn(TheCreatureManager,
                                          static_cast<int>(s - TheCreatureManager->sets)));
}

float GameAICondOpponentRangeXZ(AILevelData *, AIScriptInst *, AICreature *ai, const char *,
                                uint32_t) {
    // Answers far rather than 0, since 0 would read as an opponent standing on the same spot.
    if (!GameAICreatureOf(ai) || !ai->opponent)
        return GAMEAI_FAR;
    const ZoVec &a = ai->body->position, &b = ai->opponent->position;
    const float dx = b.x - a.x, dz = b.z - a.z;
    // Height is left out: an offset of 3 in x and 4 in z answers 5, however far above or below the
    // opponent is.
    return std::sqrt(dx * dx + dz * dz);
}

float GameAICondOpponentRangeY(AILevelData *, AIScriptInst *, AICreature *ai, const char *,
                               uint32_t) {
    if (!GameAICreatureOf(ai) || !ai->opponent)
        return GAMEAI_FAR;
    // Signed, positive when the creature is the higher one: at heights 5 and 2 it answers 3, and
    // with the places swapped -3. GameAICondPlayerRangeY drops the sign.
    return ai->body->position.y - ai->opponent->position.y;
}

float GameAICondMinRange(AILevelData *, AIScriptInst *, AICreature *ai, const char *, uint32_t) {
    // The same "nearer than" test as the other three ranges: 1 means the opponent is inside the
    // minimum distance, not beyond it.
    return WithinRange(ai, &CreatureDef::MinRange);
}

float GameAICondMaxRange(AILevelData *, AIScriptInst *, AICreature *ai, const char *, uint32_t) {
    return WithinRange(ai, &CreatureDef::MaxRange);
}

float GameAICondShortRange(AILevelData *, AIScriptInst *, AICreature *ai, const char *, uint32_t) {
    return WithinRange(ai, &CreatureDef::ShortRange);
}

float GameAICondLongRange(AILevelData *, AIScriptInst *, AICreature *ai, const char *, uint32_t) {
    return WithinRange(ai, &CreatureDef::LongRange);
}

float GameAICondGotLocator(AILevelData *, AIScriptInst *, AICreature *ai, const char *, uint32_t) {
    // Tests the AI record alone, so it also works for a record with no creature behind it.
    return Truth(ai && ai->locator);
}

float GameAICondPlayerRangeY(AILevelData *level, AIScriptInst *, AICreature *ai, const char *,
                             uint32_t) {
    if (!level || !level->player_body || !ai || !ai->body)
        return GAMEAI_FAR;
    // Measures to the player's body whoever the opponent is, and needs no creature behind the
    // record.
    const float dy = level->player_body->position.y - ai->body->position.y;
    return dy < 0.0f ? -dy : dy;
}

float GameAICondCanSeeOpponent(AILevelData *, AIScriptInst *, AICreature *ai, const char *,
                               uint32_t) {
    Creature *c = GameAICreatureOf(ai);
    if (!c || !c->opponent || !TheCreatureManager)
        return 0.0f;
    // Sight is looked up by creature id, the seer first and the seen second; swapping them would
    // ask whether the opponent sees this creature. The bounds test below keeps an id such as -1
    // out of the lookup.
    const int row = c->id, column = c->opponent->id;
    if (row < 0 || row >= CREATURE_POOL_BLOCKS || column < 0 || column >= CREATURE_POOL_BLOCKS)
        return 0.0f;
    return Truth(TheCreatureManager->Sees(row, column));
}

float GameAICondOpponentIsZidiruveded(AILevelData *, AIScriptInst *, AICreature *ai, const char *,
                                      uint32_t) {
    Creature *c = GameAICreatureOf(ai);
    return Truth(c && c->opponent && (c->opponent->flags & (1u << 13)));
}

float GameAICondGotSpline(AILevelData *, AIScriptInst *, AICreature *ai, const char *, uint32_t) {
    Creature *c = GameAICreatureOf(ai);
    return Truth(c && c->currentSpline);
}

// The named locator's record lives for the run; the word keeps it.
uint32_t GameAIParseCSLocator(AILevelData *, const char *arg) {
    return TheCutSceneManager ? Word(TheCutSceneManager->LookupLocator(arg)) : 0;
}

float GameAICondCSLocatorDist(AILevelData *, AIScriptInst *, AICreature *ai, const char *,
                              uint32_t parsed) {
    const CutSceneNamedLocator *l = FromWord<CutSceneNamedLocator>(parsed);
    // A negative set counts as a locator without a usable position. The answer is then the largest
    // finite float, so a "closer than" test fails.
    if (!l || l->set < 0 || !ai || !ai->body)
        return 3.4028235e38f;
    const ZoVec &at = ai->body->position;
    const VuVec lp{l->position.x, l->position.y, l->position.z, 1.0f};
    const VuVec cp{at.x, at.y, at.z, 1.0f};
    // Each evaluation that gets this far marks both ends of the measurement with a debug cross,
    // the locator first and then the creature.
    DebugDrawCross(&lp, 0xff80, 0, DEBUGDRAW_3D, 1.0f, 2500.0f);
    DebugDrawCross(&cp, 0x80ff, 0, DEBUGDRAW_3D, 1.0f, 2500.0f);
    const float dx = l->position.x - at.x, dy = l->position.y - at.y, dz = l->position.z - at.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float GameAICondNumInArea(AILevelData *level, AIScriptInst *, AICreature *ai, const char *,
                          uint32_t parsed) {
    const AIArea *area = FromWord<AIArea>(parsed);
    // With no area named in the script, the area the creature is in now is counted instead.
    if (!area && ai)
        area = ai->area;
    if (!area || !level || !level->player_body)
        return 0.0f;
    // Occupants are a 64-bit mask with one bit each, so the set bits are the head count: binary
    // 1011 answers 3.
    return static_cast<float>(__builtin_popcountll(area->occupants));
}

float GameAICondPlayerCanGoGold(AILevelData *, AIScriptInst *, AICreature *, const char *,
                                uint32_t) {
    return Truth(TheHero && TheHero->HeroCanGoGold());
}

float GameAICondPlayerIsGold(AILevelData *, AIScriptInst *, AICreature *, const char *, uint32_t) {
    return Truth(TheHero && TheHero->HeroIsGold());
}
