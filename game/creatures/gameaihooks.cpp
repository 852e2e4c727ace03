// The game's AI hooks. Each answer follows the game's own records: the hero
// table (three groups of two members and four further definitions), the
// creature definitions and the current level's creature types. None of
// these exists yet, so every search among them finds nothing and the hooks
// answer their "none" values; the names and indices that need no record
// ("Everyone", 255, the move modes, the message board) are answered in full.
#include "gameaihooks.h"

#include "creaturedata.h"

#include "zomemfile.h"
#include "zostring.h"

namespace {

AIMessageBoard *board;

float DefinitionValue(int type, float CreatureDef::*field) {
    const CreatureDef *def = CreatureDefs.Get(type);
    return def ? def->*field : 0.0f; // 0.0 without a definition
}

int NoHook(AIBody *) {
    return 0;
}

int NoHiddenObject(AILevelData *, ZoHSpecial *, void *) {
    return 0;
}

AIBody *NoBody(AILevelData *, const char *, int) {
    return nullptr;
}

void NoLevelData(void *, AILevelData *, int32_t, int32_t, int32_t) {}

} // namespace

int GameAITraverseConnection(AICreature *, AIBody *, int) {
    return 0; // without a connection there are no type bits: the engine steers
}

int GameAIUpdateJumpNode(AILevelData *, AICreature *, AIBody *) {
    return 0; // no creature holds a jump node
}

void GameAIDrawAIType(const ZoVec *, uint16_t, int, int, void *) {} // no definition to draw

uint8_t GameAIRouteUserFromName(const char *name) {
    if (name && ZoStrICmp(name, "Everyone") == 0)
        return GAMEAI_ROUTE_EVERYONE;
    return GAMEAI_ROUTE_UNKNOWN; // no hero, definition or level creature type matches
}

const char *GameAIRouteUserName(uint8_t index) {
    if (index == GAMEAI_ROUTE_UNKNOWN)
        return nullptr;
    return GameAITypeName(GameAIRouteUserAIType(index));
}

uint8_t GameAIRouteUserAIType(uint8_t) {
    return GAMEAI_ROUTE_UNKNOWN; // empty hero slots and no level creature types
}

int GameAITypeFromName(const char *name) {
    return name ? CreatureDefs.FindIdByName(name) : -1;
}

const char *GameAITypeName(int type) {
    const CreatureDef *def = CreatureDefs.Get(type);
    return def ? def->Name : nullptr;
}

void *GameAITypeSize(int) {
    return nullptr;
}

float GameAIMoveDistance(AIBody *) {
    return 0.0f; // no body carries its creature's record yet
}

float GameAITypeViewDistance(int type) {
    return DefinitionValue(type, &CreatureDef::ViewRange);
}
float GameAITypeHearDistance(int type) {
    return DefinitionValue(type, &CreatureDef::HearDistance);
}
float GameAITypeMaxViewHeight(int type) {
    return DefinitionValue(type, &CreatureDef::MaxViewHeight);
}
float GameAITypeMinViewHeight(int type) {
    return DefinitionValue(type, &CreatureDef::MinViewHeight);
}

int GameAIMoveModeFromName(const char *word, uint8_t *speedMode, int) {
    static const char *const kModes[] = {"RUN", "WALK", "CHARGE"};
    for (int mode = 0; mode < 3; mode++)
        if (word && ZoStrICmp(word, kModes[mode]) == 0) {
            if (speedMode)
                *speedMode = static_cast<uint8_t>(mode);
            return 1;
        }
    return 0;
}

int GameAIScriptVariable(AICreature *, AIScriptInst *, const char *name, float *out) {
    bool found = false;
    for (AIMessage *m = AISysNextMessage(board, nullptr); m && name;
         m = AISysNextMessage(board, m)) {
        char stored[AIMESSAGE_NAME_SIZE + 1];
        AISysMessageName(m, stored);
        if (ZoStrNICmp(stored, name, AIMESSAGE_NAME_SIZE) == 0) {
            if (out)
                *out = m->value;
            found = true;
        }
    }
    return found ? 1 : 0; // no creature yet answers named values of its own
}

void GameAIWriteLevelData(ZoFileHandle out) {
    ZoFileWriteInt(out, 5);
    ZoFileWrite(out, "KELO", 5);
    ZoFileWriteInt(out, 1);
}

void GameAISetMessageBoard(AIMessageBoard *messages) {
    board = messages;
}

AIMessageBoard *GameAIMessageBoard() {
    return board;
}

void GameAIInstallHooks(bool noPak, bool forcePak, bool scriptPrint) {
    AISysSetRouteUserFromNameHook(GameAIRouteUserFromName);
    AISysSetRouteUserNameHook(GameAIRouteUserName);
    AISysSetRouteUserAITypeHook(GameAIRouteUserAIType);
    AISysSetAITypeFromNameHook(GameAITypeFromName);
    AISysSetAITypeNameHook(GameAITypeName);
    AISysSetDrawAITypeHook(GameAIDrawAIType);
    AISysSetAITypeSizeHook(GameAITypeSize);
    AISysSetMoveDistanceHook(GameAIMoveDistance);
    AISysSetAITypeViewDistanceHook(GameAITypeViewDistance);
    AISysSetAITypeHearDistanceHook(GameAITypeHearDistance);
    AISysSetAITypeMaxViewHeightHook(GameAITypeMaxViewHeight);
    AISysSetAITypeMinViewHeightHook(GameAITypeMinViewHeight);
    AISysSetReadGameLevelDataHook(NoLevelData);
    AISysSetConnectionTraverseHook(GameAITraverseConnection);
    AISysSetJumpNodeHook(GameAIUpdateJumpNode);
    AISysSetMoveModeFromNameHook(GameAIMoveModeFromName);
    AISysSetCreatureUpdateHook(NoHook);
    AISysSetHiddenObjectHook(NoHiddenObject);
    AISysSetIAmHook(NoBody);
    AISysSetScriptVariableHook(GameAIScriptVariable);
    AISysSetWriteGameLevelDataHook(GameAIWriteLevelData);
    AISysSetNodeHeight(1.0f);
    AISysSetNodeHeight(5.0f);
    AISysSetNodeRadius(1.0f);
    AISysSetPathDrawHeight(1.0f);
    AISysSetLocatorSize(1.0f);
    AISysSetLookAhead(2.0f);
    const uint8_t flags[4] = {1, 0, 0, 0};
    AISysSetPlacedDefaults(flags, 0.0f, 0.0f);
    AISysSetUsePakFiles(noPak ? 0 : 1);
    AISysSetReportMissingFiles(forcePak ? 1 : 0);
    AISysSetScriptPrint(scriptPrint ? 1 : 0);
}
