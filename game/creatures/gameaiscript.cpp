// The game's AI script tables, searched before the engine's so that a game
// row shadows an engine row of the same name, and the helpers every handler
// shares. The handlers live beside this file by kind: conditions, small
// actions, controllers and events, combat, spawning and movement.
#include "gameaiscript.h"

#include <cstdint>
#include <cstdlib>

#include "creature.h"
#include "gameaiscript_local.h"
#include "zostring.h"

// Goes from the AI to its body and on to the body's owner, so a handler can work on the creature
// its script drives. The cast is unchecked: the owner has to be a Creature, or the pointer
// returned is of the wrong type. A null owner stays null through the cast, so callers test the
// result.
Creature *GameAICreatureOf(AICreature *ai) {
    if (!ai || !ai->body)
        return nullptr;
    return static_cast<Creature *>(ai->body->owner);
}

// Takes one step fewer than GameAICreatureOf, as the opponent pointer already leads to an object
// with an owner. The result is null when there is no opponent.
Creature *GameAIOpponentOf(AICreature *ai) {
    // An opponent with no AI of its own also counts as none. This keeps the unchecked cast below
    // from being applied to the owner of an object that carries no AI.
    if (!ai || !ai->opponent || !ai->opponent->ai)
        return nullptr;
    return static_cast<Creature *>(ai->opponent->owner);
}

// Finds a keyword inside a script word and returns the text behind it, stepping over skip more
// characters, such as a separator. With "Range=12", "Range" and a skip of 1 the result is "12";
// with a skip of 0 it is "=12". Null means the keyword was not found or an argument was null. The
// result points into existing text and is not a copy, so it must not outlive that text.
const char *GameAIWordAfter(const char *word, const char *keyword, int skip) {
    const char *at = word && keyword ? ZoStrIStr(word, keyword) : nullptr;
    if (!at)
        return nullptr;
    at += ZoStrLen(keyword);
    // The test for the terminator stops a large skip from running past the end of the text. For
    // "Range" with a skip of 1 the result is an empty string, not null, so a found keyword with
    // nothing behind it can be told from a missing one. A skip of zero or less moves nothing.
    for (; skip > 0 && *at; --skip)
        ++at;
    return at;
}

// Matches the whole word, where GameAIWordAfter also accepts a keyword with more text behind it. A
// null on either side is no match, even when both are null.
bool GameAIWordIs(const char *word, const char *keyword) {
    return word && keyword && ZoStrICmp(word, keyword) == 0;
}

// Drops the fraction toward zero, so 2.9 gives 2 and -2.9 gives -2. Converting a float that does
// not fit an int is undefined in C++, so the ends are clamped before the cast.
int GameAITruncate(float v) {
    // Only NaN differs from itself. It needs its own test because it fails both range comparisons
    // below and would otherwise reach the cast.
    if (!(v == v))
        return 0;
    // This is the largest float below 2 to the power 31, where neighbouring floats lie 128 apart.
    // INT32_MAX has no exact float and would round up to 2147483648. The limit itself also returns
    // INT32_MAX, as does positive infinity.
    if (v >= 2147483520.0f)
        return INT32_MAX;
    // The lower limit is an exact float equal to INT32_MIN, so including it in the clamp changes
    // no result.
    if (v <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int>(v);
}

// Reads a plain decimal number, skipping leading white space and stopping at the first character
// that does not fit: "12abc" gives 12. Null, empty or non-numeric text gives 0, which a caller
// cannot tell from a written zero.
int GameAITextInteger(const char *text) {
    if (!text)
        return 0;
    // Base 10 is fixed, so "010" is ten and "0x10" is zero. The wider type keeps values beyond int
    // visible to the clamp, and strtoll itself saturates on still longer numbers.
    const long long v = std::strtoll(text, nullptr, 10);
    // "3000000000" becomes 2147483647 here instead of wrapping to a negative number.
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int>(v));
}

// Hands the text to the engine's parameter evaluator along with the AI and script instance, unlike
// GameAITextInteger, which reads digits alone. Null text yields 0 without calling the evaluator.
float GameAINumber(AICreature *ai, AIScriptInst *inst, const char *text) {
    return text ? AIScriptParamFloat(ai, inst, text) : 0.0f;
}

// Each row pairs a script name with its test handler and an optional parse handler, null where the
// condition has none. Rows may share handlers: CanReachPlayer and CanGetToPlayer are two names for
// one test, and the set conditions share one parser. The all-null row marks the end, so new rows
// go above it.
const AIConditionRow GameAIConditions[] = {
    {"Message", GameAICondMessage, GameAIParseMessage},
    {"BeenHit", GameAICondBeenHit, nullptr},
    {"NumShotsRemaining", GameAICondNumShotsRemaining, GameAIParseInteger},
    {"NumShotsFired", GameAICondNumShotsFired, nullptr},
    {"AutoTargetedByPlayer", GameAICondAutoTargetedByPlayer, nullptr},
    {"TargetedByPlayer", GameAICondTargetedByPlayer, nullptr},
    {"ShotAtByPlayer", GameAICondShotAtByPlayer, nullptr},
    {"GotHiddenNode", GameAICondGotHiddenNode, nullptr},
    {"NearlyDead", GameAICondNearlyDead, nullptr},
    {"SeekingVengeance", GameAICondSeekingVengeance, nullptr},
    {"NumAttackers", GameAICondNumAttackers, nullptr},
    {"PercentageHealth", GameAICondPercentageHealth, nullptr},
    {"AmShielded", GameAICondAmShielded, nullptr},
    {"IsCutsceneFinished", GameAICondIsCutsceneFinished, GameAIParseCutScene},
    {"IsCutScenePlaying", GameAICondIsCutScenePlaying, GameAIParseCutScene},
    {"InContextMove", GameAICondInContextMove, GameAIParseContextMove},
    {"PlayerIsOpponent", GameAICondPlayerIsOpponent, nullptr},
    {"MovingBeyondOpponent", GameAICondMovingBeyondOpponent, nullptr},
    {"DidContactDamage", GameAICondDidContactDamage, nullptr},
    {"YawToOpponent", GameAICondYawToOpponent, nullptr},
    {"CanReachPlayer", GameAICondCanReachPlayer, nullptr},
    {"CanGetToPlayer", GameAICondCanReachPlayer, nullptr},
    {"IsSetAlive", GameAICondIsSetAlive, GameAIParseSetNumber},
    {"IsSetEmpty", GameAICondIsSetEmpty, GameAIParseSetNumber},
    {"IsSetFull", GameAICondIsSetFull, GameAIParseSetNumber},
    {"NumInSetAlive", GameAICondNumInSetAlive, GameAIParseSetNumber},
    {"NumInSetActive", GameAICondNumInSetActive, GameAIParseSetNumber},
    {"NumInSetRespawned", GameAICondNumInSetRespawned, GameAIParseSetNumber},
    {"CanSetRespawn", GameAICondCanSetRespawn, GameAIParseSetNumber},
    {"OpponentRangeXZ", GameAICondOpponentRangeXZ, nullptr},
    {"OpponentRangeY", GameAICondOpponentRangeY, nullptr},
    {"MinRange", GameAICondMinRange, nullptr},
    {"MaxRange", GameAICondMaxRange, nullptr},
    {"ShortRange", GameAICondShortRange, nullptr},
    {"LongRange", GameAICondLongRange, nullptr},
    {"GotLocator", GameAICondGotLocator, nullptr},
    {"PlayerRangeY", GameAICondPlayerRangeY, nullptr},
    {"CanSeeOpponent", GameAICondCanSeeOpponent, nullptr},
    {"OpponentIsZidiruveded", GameAICondOpponentIsZidiruveded, nullptr},
    {"GotSpline", GameAICondGotSpline, nullptr},
    {"CSLocatorDist", GameAICondCSLocatorDist, GameAIParseCSLocator},
    {"NumInArea", GameAICondNumInArea, GameAIParseArea},
    {"PlayerCanGoGold", GameAICondPlayerCanGoGold, nullptr},
    {"PlayerIsGold", GameAICondPlayerIsGold, nullptr},
    {nullptr, nullptr, nullptr},
};

// The rows stand in their numbered order: a row is known by its index too.
const AIActionRow GameAIActions[] = {
    {"SetMessage", GameAISetMessage},
    {"EngageOpponent", GameAIActEngageOpponent},
    {"ChargeAttack", GameAIActChargeAttack},
    {"JumpAttack", GameAIActJumpAttack},
    {"JumpToGoalPos", GameAIActJumpToGoalPos},
    {"CreateCreatures", GameAIActCreateCreatures},
    {"PlayCutscene", GameAIPlayCutscene},
    {"TriggerDebris", GameAITriggerDebris},
    {"CameraShake", GameAICameraShake},
    {"ClearLastHitBy", GameAIClearLastHitBy},
    {"ClearShotsFired", GameAIClearShotsFired},
    {"ThrenixAttackShort", GameAIActThrenixAttackShort},
    {"ThrenixAttackLong", GameAIActThrenixAttackLong},
    {"ThrenixWebGlide", GameAIThrenixWebGlide},
    {"SkarelLaunch", GameAIActSkarelLaunch},
    {"ThrenixLaunch", GameAIActThrenixLaunch},
    {"SkarelStaticAttack", GameAIActSkarelStaticAttack},
    {"StaticSniperAttack", GameAIActStaticSniperAttack},
    {"RequestAnim", GameAIRequestAnim},
    {"SetGravity", GameAISetGravity},
    {"SetVelocity", GameAIActSetVelocity},
    {"CapFallSpeed", GameAICapFallSpeed},
    {"RequiresHeight", GameAIRequiresHeight},
    {"CanWalkOnWalls", GameAICanWalkOnWalls},
    {"RequiresHiddenNode", GameAIRequiresHiddenNode},
    {"HideFromPlayer", GameAIActHideFromPlayer},
    {"SetCruiseHeight", GameAISetCruiseHeight},
    {"SetMovementMode", GameAISetMovementMode},
    {"SetAttackStatus", GameAISetAttackStatus},
    {"SkarelFlyingAttack", GameAIActSkarelFlyingAttack},
    {"SetInvulnerable", GameAISetInvulnerable},
    {"SetTargetable", GameAISetTargetable},
    {"SetLockable", GameAISetLockable},
    {"SetPushable", GameAISetPushable},
    {"SetUndead", GameAISetUndead},
    {"AddLocatorGroup", GameAIAddLocatorGroup},
    {"ReleaseLocator", GameAIReleaseLocator},
    {"GetLocatorFromGroup", GameAIActGetLocatorFromGroup},
    {"SetLocator", GameAIActSetLocator},
    {"MoveToLocator", GameAIActMoveToLocator},
    {"GetSpline", GameAIGetSpline},
    {"ClearSpline", GameAIClearSpline},
    {"CanUseSpline", GameAICanUseSpline},
    {"FollowSpline", GameAIActFollowSpline},
    {"GoToLevelPath", GameAIGoToLevelPath},
    {"SetPath", GameAISetPath},
    {"SulvaneFlyingAttack", GameAIActSulvaneFlyingAttack},
    {"SetShield", GameAISetShield},
    {"SulvaneGroundedState", GameAIActSulvaneGroundedState},
    {"ThrenixSpawnRandomNormal", GameAIActThrenixSpawnRandomNormal},
    {"ThrenixSpawnPlayerNormal", GameAIActThrenixSpawnPlayerNormal},
    {"ThrenixWallMove", GameAIThrenixWallMove},
    {"CreateSplineCreatures", GameAIActCreateSplineCreatures},
    {"FollowSpline3d", GameAIActFollowSpline3d},
    {"YastrelMove", GameAIActYastrelMove},
    {"YastrelEngageOpponent", GameAIYastrelEngageOpponent},
    {"KothmarHide", GameAIKothmarHide},
    {"Defend", GameAIActDefend},
    {"Dodge", GameAIDodge},
    {"DestroySelf", GameAIDestroySelf},
    {"DamageSelf", GameAIDamageSelf},
    {"Print", GameAIPrint},
    {"AllowRotWhenAnimLocked", GameAIAllowRotWhenAnimLocked},
    {"ClampTurnSpeed", GameAIClampTurnSpeed},
    {"MoveToRandomNode", GameAIActMoveToRandomNode},
    {"SpinAround", GameAIActSpinAround},
    {"CnxController", GameAICnxController},
    {"CutsceneController", GameAICutsceneController},
    {"Wait", GameAIWait},
    {"AnimSet", GameAIAnimSet},
    {"CreatureSet", GameAIActCreatureSet},
    {"MsgController", GameAIMsgController},
    {"PlayDead", GameAIPlayDead},
    {"FaceDirection", GameAIActFaceDirection},
    {"FixCritter", GameAIFixCritter},
    {"SetHealth", GameAISetHealth},
    {"SetMinHealth", GameAISetMinHealth},
    {"SetEvent", GameAISetEvent},
    {"OverrideRunSpeed", GameAIOverrideRunSpeed},
    {"SetVulnerability", GameAISetVulnerability},
    {"SetGlass", GameAISetGlass},
    {"GetBoomerangTarget", GameAIGetBoomerangTarget},
    {"SetCreatureState", GameAISetCreatureState},
    {"ResetPuzzle", GameAIResetPuzzle},
    {nullptr, nullptr},
};
