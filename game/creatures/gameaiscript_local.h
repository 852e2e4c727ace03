#pragma once
// What the game's script handlers share: the creature behind a record, its
// opponent, the word readers and the handlers the tables name. A handler's
// state lives in the instance's per-action scratch, which the run time
// clears when the action starts.
#include <cstdint>

#include "gameaiscript.h"
#include "gameapi/ai/aisys/aisys.h"

struct Creature;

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
// The per-action scratch as a record of the handler's own (at most 24 bytes).
template <typename T> T *GameAIScratch(AIScriptInst *inst) {
    static_assert(sizeof(T) <= sizeof(inst->actionScratch), "scratch holds 24 bytes");
    return reinterpret_cast<T *>(inst->actionScratch);
}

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
// (the other helper adds the handlers of the combat, spawning and movement
// rows here)
