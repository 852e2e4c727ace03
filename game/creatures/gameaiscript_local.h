#pragma once
// Shared by the game's script handlers: word matching, the creature behind
// a record, the action scratch and the handlers' declarations.
#include <cstdint>

#include "creature.h"
#include "gameapi/ai/aisys/aisys.h"
#include "zotrig.h"

struct RuntimeSpline;

// ---- Words ----

// The keyword occurs in the word / is the whole word (any case).
bool GameAIWordHas(const char *word, const char *key);
bool GameAIWordIs(const char *word, const char *key);
// The text after the keyword and skip more characters (never past the end);
// null when the word lacks the keyword.
const char *GameAIWordAfter(const char *word, const char *key, int skip);
// The number of text through the script number reader.
float GameAINumber(AICreature *ai, AIScriptInst *inst, const char *text);
// A number truncated toward zero, held inside the integers (NaN gives 0).
int GameAITruncate(float v);
int GameAIInteger(AICreature *ai, AIScriptInst *inst, const char *text);

// The sine table's values of an angle.
inline float GameAISin(int angle) {
    return ZoSinTable[(static_cast<uint32_t>(angle) >> 1) & (ZOSIN_TABLE_SIZE - 1)];
}
inline float GameAICos(int angle) {
    return GameAISin(static_cast<int>(static_cast<uint32_t>(angle) + 16384u));
}

// A random index below n (n > 0) from the engine's global generator.
int GameAIRandomIndex(int n);

// ---- Records ----

// The owner creature of the record's body; null when any link is missing.
Creature *GameAICreatureOf(AICreature *ai);
// The opponent's creature: the opponent body's owner while that body has an
// AI record; else null.
Creature *GameAIOpponentOf(AICreature *ai);
// The ground point under the collision centre.
ZoVec GameAIPosition(const Creature *c);
// A debug cross at the point while "CreatureDebug1" is set.
void GameAIDebugCross(const ZoVec &at);
void GameAIFireSlot(Creature *c, int slot);

// The action's state, kept in the scratch words and the scratch path
// position, which lie together and are cleared when an action starts.
template <class T> inline T *GameAIScratch(AIScriptInst *inst) {
    static_assert(sizeof(T) <= sizeof inst->actionScratch + sizeof inst->actionPath);
    static_assert(alignof(T) <= 4);
    return reinterpret_cast<T *>(inst->actionScratch);
}

// ---- Searches ----

// A point on the network beside the creature at that distance, left first.
int GameAIFindDodgePoint(AILevelData *level, AIPath *path, Creature *creature, VuVec *out,
                         float distance);
int GameAIFindViewNode(const ZoVec *centre, const ZoVec *facing, AIPathPos *pathPos, float minRange,
                       float maxRange, int fov);
int GameAIFindViewPoint(AILevelData *level, const ZoVec *centre, const ZoVec *facing, int fov,
                        ZoVec *outPoint, AIPathPos *outPathPos, float minRange, float maxRange);

// ---- Combat, spawning and movement handlers ----

#define GAMEAI_COMBAT_SPAWN_MOVE_ACTIONS(X)                                                        \
    X(EngageOpponent)                                                                              \
    X(ChargeAttack)                                                                                \
    X(JumpAttack)                                                                                  \
    X(ThrenixAttackShort)                                                                          \
    X(ThrenixAttackLong)                                                                           \
    X(SkarelLaunch)                                                                                \
    X(ThrenixLaunch)                                                                               \
    X(SkarelStaticAttack)                                                                          \
    X(StaticSniperAttack)                                                                          \
    X(SkarelFlyingAttack)                                                                          \
    X(Defend)                                                                                      \
    X(SulvaneFlyingAttack)                                                                         \
    X(SulvaneGroundedState)                                                                        \
    X(CreateCreatures)                                                                             \
    X(CreateSplineCreatures)                                                                       \
    X(CreatureSet)                                                                                 \
    X(ThrenixSpawnRandomNormal)                                                                    \
    X(ThrenixSpawnPlayerNormal)                                                                    \
    X(JumpToGoalPos)                                                                               \
    X(SetVelocity)                                                                                 \
    X(HideFromPlayer)                                                                              \
    X(GetLocatorFromGroup)                                                                         \
    X(SetLocator)                                                                                  \
    X(MoveToLocator)                                                                               \
    X(FollowSpline)                                                                                \
    X(FollowSpline3d)                                                                              \
    X(YastrelMove)                                                                                 \
    X(MoveToRandomNode)                                                                            \
    X(SpinAround)                                                                                  \
    X(FaceDirection)

#define GAMEAI_DECLARE_ACTION(name)                                                                \
    int GameAIAct##name(AILevelData *level, AIScriptInst *inst, AICreature *ai, char **params,     \
                        int count, int first, float frameTime);
GAMEAI_COMBAT_SPAWN_MOVE_ACTIONS(GAMEAI_DECLARE_ACTION)
#undef GAMEAI_DECLARE_ACTION
