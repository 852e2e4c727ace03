#pragma once
// What the game's script handlers share: the creature behind a record, its
// opponent, the word readers and the handlers the tables name. A handler's
// state lives in the instance's per-action scratch, which the run time
// clears when the action starts.
#include <cstdint>

#include "creature.h"
#include "gameaiscript.h"
#include "gameapi/ai/aisys/aisys.h"
#include "zotrig.h"

struct RuntimeSpline;

// The handler shapes of the two tables, so a handler is declared by name.
using GameAIActionFn = int(AILevelData *level, AIScriptInst *inst, AICreature *ai, char **params,
                           int count, int first, float frameTime);
using GameAIConditionFn = float(AILevelData *level, AIScriptInst *inst, AICreature *ai,
                                const char *arg, uint32_t parsed);
using GameAIParseFn = uint32_t(AILevelData *level, const char *arg);

// A creature definition id that names none: the placed creatures' 255 and
// the name lookup's -1 alike.
constexpr bool GameAINoCreatureType(int id) {
    return id < 0 || id == 255;
}

constexpr float GAMEAI_FAR = 3.4028235e38f; // a distance that lacks its object

// The handlers' own module state.
struct GameAIScriptState {
    float musicWait; // seconds; shared by every PlayCutscene, cleared by each first call
};
extern GameAIScriptState GameAIScript;
void GameAIScriptReset();
// CnxController's "on_frames" text (its first 63 characters): "a to b"
// marks frames a to b, "lastframe" and "lastframe-1" standing for the last two.
struct PathCnxController;
void GameAIMarkFrames(AICreature *ai, AIScriptInst *inst, PathCnxController *c, const char *text);
// The links the cut-scene controllers ask for, installed by GameAIInit.
void GameAIInstallCutSceneLinks();

// The owner creature of the record's AI body; null without record, body or owner.
Creature *GameAICreatureOf(AICreature *ai);
// The owner of the record's opponent body when that body has its AI record; else null.
Creature *GameAIOpponentOf(AICreature *ai);
// Case-insensitive: the text right after keyword in word plus skip more
// characters (never past the word's end); null when word lacks keyword.
const char *GameAIWordAfter(const char *word, const char *keyword, int skip = 0);
// Case-insensitive: the whole word is keyword.
bool GameAIWordIs(const char *word, const char *keyword);
// A number through the script number reader (a variable or an expression may stand there).
float GameAINumber(AICreature *ai, AIScriptInst *inst, const char *text);
// A number truncated toward zero; a script's NaN gives 0 and numbers past
// the integer range stop at its ends.
int GameAITruncate(float v);
// The leading integer of a text (0 without one), limited likewise.
int GameAITextInteger(const char *text);
// The action's state, kept in the scratch words and the scratch path
// position, which lie together and are cleared when an action starts.
template <class T> inline T *GameAIScratch(AIScriptInst *inst) {
    static_assert(sizeof(T) <= sizeof inst->actionScratch + sizeof inst->actionPath);
    static_assert(alignof(T) <= 4);
    return reinterpret_cast<T *>(inst->actionScratch);
}

// The keyword occurs in the word (any case).
bool GameAIWordHas(const char *word, const char *key);
// A number through the script number reader, truncated as GameAITruncate does.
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
// The ground point under the collision centre.
ZoVec GameAIPosition(const Creature *c);
// A debug cross at the point while "CreatureDebug1" is set.
void GameAIDebugCross(const ZoVec &at);
void GameAIFireSlot(Creature *c, int slot);

// ---- conditions ----
GameAIConditionFn GameAICondMessage, GameAICondBeenHit, GameAICondNumShotsRemaining,
    GameAICondNumShotsFired, GameAICondAutoTargetedByPlayer, GameAICondTargetedByPlayer,
    GameAICondShotAtByPlayer, GameAICondGotHiddenNode, GameAICondNearlyDead,
    GameAICondSeekingVengeance, GameAICondNumAttackers, GameAICondPercentageHealth,
    GameAICondAmShielded, GameAICondIsCutsceneFinished, GameAICondIsCutScenePlaying,
    GameAICondInContextMove, GameAICondPlayerIsOpponent, GameAICondMovingBeyondOpponent,
    GameAICondDidContactDamage, GameAICondYawToOpponent, GameAICondCanReachPlayer,
    GameAICondIsSetAlive, GameAICondIsSetEmpty, GameAICondIsSetFull, GameAICondNumInSetAlive,
    GameAICondNumInSetActive, GameAICondNumInSetRespawned, GameAICondCanSetRespawn,
    GameAICondOpponentRangeXZ, GameAICondOpponentRangeY, GameAICondMinRange, GameAICondMaxRange,
    GameAICondShortRange, GameAICondLongRange, GameAICondGotLocator, GameAICondPlayerRangeY,
    GameAICondCanSeeOpponent, GameAICondOpponentIsZidiruveded, GameAICondGotSpline,
    GameAICondCSLocatorDist, GameAICondNumInArea, GameAICondPlayerCanGoGold, GameAICondPlayerIsGold;
GameAIParseFn GameAIParseMessage, GameAIParseInteger, GameAIParseCutScene, GameAIParseContextMove,
    GameAIParseSetNumber, GameAIParseCSLocator, GameAIParseArea;

// ---- actions: small ones, controllers, cut-scenes and events ----
GameAIActionFn GameAITriggerDebris, GameAICameraShake, GameAIClearLastHitBy, GameAIClearShotsFired,
    GameAIThrenixWebGlide, GameAISetGravity, GameAICapFallSpeed, GameAIRequiresHeight,
    GameAICanWalkOnWalls, GameAIRequiresHiddenNode, GameAISetCruiseHeight, GameAISetMovementMode,
    GameAISetAttackStatus, GameAISetInvulnerable, GameAISetTargetable, GameAISetLockable,
    GameAISetPushable, GameAISetUndead, GameAIAddLocatorGroup, GameAIReleaseLocator,
    GameAIGetSpline, GameAIClearSpline, GameAICanUseSpline, GameAIGoToLevelPath, GameAISetPath,
    GameAISetShield, GameAIThrenixWallMove, GameAIYastrelEngageOpponent, GameAIKothmarHide,
    GameAIDodge, GameAIDestroySelf, GameAIDamageSelf, GameAIPrint, GameAIAllowRotWhenAnimLocked,
    GameAIClampTurnSpeed, GameAIAnimSet, GameAIPlayDead, GameAIFixCritter, GameAISetMinHealth,
    GameAIOverrideRunSpeed, GameAISetVulnerability, GameAIGetBoomerangTarget,
    GameAISetCreatureState, GameAIResetPuzzle;
GameAIActionFn GameAISetMessage, GameAIPlayCutscene, GameAIRequestAnim, GameAICnxController,
    GameAICutsceneController, GameAIWait, GameAIMsgController, GameAISetHealth, GameAISetEvent,
    GameAISetGlass;

// ---- combat, spawning and movement actions ----
// The dodge position search Dodge uses: 1 when a point at distance beside
// the creature lies on the path and was written to out, else 0.
int GameAIFindDodgePoint(AILevelData *level, AIPath *path, Creature *creature, VuVec *out,
                         float distance);
// The view searches of the movement actions.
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

// ---- Word tables ----

// What an action's word table fills: the script context its numbers are read
// in, and a stop a word can raise to end the reading (and the action).
struct GameAIWords {
    AICreature *ai;
    AIScriptInst *inst;
    bool stop = false;
    float Number(const char *text) const { return GameAINumber(ai, inst, text); }
    int Integer(const char *text) const { return GameAIInteger(ai, inst, text); }
};

// How a row's keyword matches a word: the word holds it and the value is the
// text after it and skip more characters; the whole word is it; or the word
// holds it and the value is the whole word.
enum GameAIMatch : uint8_t { GAMEAI_AFTER, GAMEAI_IS, GAMEAI_HAS };

// One keyword of an action's words; rows are tried in order and the first
// that matches takes the word. A null take knows the word and does nothing.
template <class Words> struct GameAIWordRow {
    const char *keyword;
    GameAIMatch match;
    int skip;
    void (*take)(Words &w, const char *value);
};

// The word through the first row that matches it; false when none does.
template <class Words, size_t N>
bool GameAITakeWord(const GameAIWordRow<Words> (&rows)[N], Words &w, const char *word) {
    for (const GameAIWordRow<Words> &r : rows) {
        const char *value = nullptr;
        if (r.match == GAMEAI_AFTER)
            value = GameAIWordAfter(word, r.keyword, r.skip);
        else if (r.match == GAMEAI_IS ? GameAIWordIs(word, r.keyword)
                                      : GameAIWordHas(word, r.keyword))
            value = word;
        if (value) {
            if (r.take)
                r.take(w, value);
            return true;
        }
    }
    return false;
}

// Every word through the table, up to one that stops the reading.
template <class Words, size_t N>
void GameAIReadWords(const GameAIWordRow<Words> (&rows)[N], Words &w, char **params, int count) {
    for (int i = 0; i < count && !w.stop; i++)
        GameAITakeWord(rows, w, params[i]);
}
