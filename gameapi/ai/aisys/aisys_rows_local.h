#pragma once
// Shared by the engine's script conditions and actions: word reading and the
// small geometric measures they all take.
#include <cstdint>
#include <cstring>

#include "gameapi/ai/aisys/aisys.h"

constexpr float AI_FAR = 3.4028235e38f; // a distance whose object is missing

// The value text of a name=value word: the character after the name and one
// separator; null when the word does not contain the name (case-insensitive)
// or ends right after it.
const char *AIWordValue(const char *word, const char *name);
// 1 when the word is the keyword, whole and case-insensitive.
int AIWordIs(const char *word, const char *keyword);
// 1 when the word contains the keyword (case-insensitive).
int AIWordHas(const char *word, const char *keyword);
// The value of a name=value word through AIScriptParamFloat; 1 when found.
int AIWordFloat(AICreature *ai, AIScriptInst *inst, const char *word, const char *name,
                float *value);
// A mintime or maxtime word into its bound; 1 when the word was one.
int AITimeRangeWord(AICreature *ai, AIScriptInst *inst, const char *word, float *minTime,
                    float *maxTime);

// Modifiers of a locator name built from a base name.
struct AILocatorName {
    int indexed;
    int personal;
    int random; // n; 0 none
};
// The level's locator named from base by the modifiers and the body (may be
// null); null when there is none.
AILocator *AIFindNamedLocator(AILevelData *level, const char *base, const AILocatorName *mods,
                              const AIBody *body);

// A point kept in the action scratch words 0-2.
inline void AIScratchSetPoint(AIScriptInst *inst, const ZoVec *p) {
    std::memcpy(inst->actionScratch, p, sizeof(ZoVec));
}
inline ZoVec *AIScratchPoint(AIScriptInst *inst) {
    return reinterpret_cast<ZoVec *>(inst->actionScratch);
}
// A pointer kept in scratch word 3 (the chosen locator or node).
template <class T> inline T *AIScratchObject(const AIScriptInst *inst) {
    return reinterpret_cast<T *>(static_cast<uintptr_t>(inst->actionScratch[3]));
}
inline void AIScratchSetObject(AIScriptInst *inst, const void *p) {
    inst->actionScratch[3] = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p));
}

// The engine's actions, one function a row, in table order.
#define AI_ENGINE_ACTIONS(X)                                                                       \
    X(Idle)                                                                                        \
    X(SetState)                                                                                    \
    X(ResetTimer)                                                                                  \
    X(RetreatFromNearestOpponent)                                                                  \
    X(RetreatFromOpponent)                                                                         \
    X(MoveAwayFromPlayer)                                                                          \
    X(MoveAwayFromPlayer2)                                                                         \
    X(SetCircleDirection)                                                                          \
    X(Circle)                                                                                      \
    X(CircleOpponent)                                                                              \
    X(CirclePlayer)                                                                                \
    X(FollowPlayer)                                                                                \
    X(MoveAwayFromOpponent)                                                                        \
    X(FollowOpponent)                                                                              \
    X(FacePlayer)                                                                                  \
    X(FaceOpponent)                                                                                \
    X(IgnoreWallSplines)                                                                           \
    X(CheckWallSplines)                                                                            \
    X(NoTerrain)                                                                                   \
    X(FlatTerrain)                                                                                 \
    X(ShadowTerrain)                                                                               \
    X(DontUseShadowTerrain)                                                                        \
    X(DontPush)                                                                                    \
    X(CanSeeBehind)                                                                                \
    X(RequiresLOS)                                                                                 \
    X(SetFullPathSearch)                                                                           \
    X(SetViewDistance)                                                                             \
    X(SetMaxViewHeight)                                                                            \
    X(SetMinViewHeight)                                                                            \
    X(SetHearDistance)                                                                             \
    X(SetMoveRadius)                                                                               \
    X(GoToNode)                                                                                    \
    X(GoToNodeRandom)                                                                              \
    X(GoToOrigin)                                                                                  \
    X(GoToLocator)                                                                                 \
    X(SetLocator)                                                                                  \
    X(SetRespawnLocator)                                                                           \
    X(FollowPath)                                                                                  \
    X(MoveAwayFromNode)                                                                            \
    X(OverrideAnimation)                                                                           \
    X(BlockPath)                                                                                   \
    X(PathConnectionObstacle)                                                                      \
    X(PathConnectionMaxLength)                                                                     \
    X(NoLosCheck)                                                                                  \
    X(ResetToOrigin)                                                                               \
    X(SetInterrupt)                                                                                \
    X(ClearInterrupt)                                                                              \
    X(SetIgnoreAntinodes)                                                                          \
    X(NoShadows)                                                                                   \
    X(SetParam)

#define AI_DECLARE_ACTION(name)                                                                    \
    int AIAct##name(AILevelData *level, AIScriptInst *inst, AICreature *ai, char **params,         \
                    int count, int first, float frameTime);
AI_ENGINE_ACTIONS(AI_DECLARE_ACTION)
#undef AI_DECLARE_ACTION

// Shared by the actions: a speed-mode word offered to the game (1 when used
// up), a random time in [min, max) when min < max, the placed creature of a
// record (null when none or its index is past the count).
int AISpeedWord(AICreature *ai, const char *word);
float AIRandomTime(float minTime, float maxTime, float fallback);
const AIPlacedCreature *AIPlacedOf(const AILevelData *level, const AICreature *ai);
