// The game's AI hooks. Each answer follows the game's own records: the hero
// table (three groups of two members and four further definitions), the
// creature definitions and the current level's creature types. A search
// among records that do not exist yet finds nothing and its hook answers
// its "none" value.
#include "gameaihooks.h"

#include <cmath>

#include "GameAI.h"
#include "creaturedata.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "gameapi/ai/aisys/aieditor.h"
#include "gameapi/ai/aisys/aieditor_draw.h"
#include "zocamera.h"
#include "zorndr2d.h"
#include "zotrig.h"

#include "zomemfile.h"
#include "zostring.h"

namespace {

// Null until GameAISetMessageBoard is called. Only the pointer is kept, so the board's owner has
// to keep it alive or pass null before freeing it.
AIMessageBoard *board;

// The member pointer names the float to read, so the four view and hearing hooks share a single
// lookup and a single null check.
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

uint8_t GameAIRouteUserFromName(const char *name) {
    // The compare ignores case, and a null name skips it and gets the unknown answer.
    if (name && ZoStrICmp(name, "Everyone") == 0)
        return GAMEAI_ROUTE_EVERYONE;
    return GAMEAI_ROUTE_UNKNOWN; // no hero, definition or level creature type matches
}

// Works in two steps: the index becomes a creature type, then the type becomes a name. The unknown
// index is turned away first, so it never reaches the hero table or the level's list.
const char *GameAIRouteUserName(uint8_t index) {
    if (index == GAMEAI_ROUTE_UNKNOWN)
        return nullptr;
    return GameAITypeName(GameAIRouteUserAIType(index));
}

uint8_t GameAIRouteUserAIType(uint8_t index) {
    if (index == GAMEAI_ROUTE_UNKNOWN)
        return GAMEAI_ROUTE_UNKNOWN;
    const CreatureDef *def = nullptr;
    if (index < GAMEAI_ROUTE_HEROES) {
        // Slots 0 to 5 unpack as group and member: index 5 is group 2, member 1.
        def = GameSys.remapDefs[index / 2][index % 2];
    } else if (const LevelRecord *level = LevelWorld) {
        // Level creatures start after the hero slots, so index 6 is the level's creature 0. An
        // index past creatureCount leaves def null and ends as unknown.
        const int k = index - GAMEAI_ROUTE_HEROES;
        if (k < level->creatureCount)
            def = level->creatures[k];
    }
    // The id has to fit a byte and must not read as the unknown value, so only 0 to 254 pass.
    // Without the range test an id of 300 would be cut to 44 and name another creature.
    return def && def->Id >= 0 && def->Id < GAMEAI_ROUTE_UNKNOWN ? uint8_t(def->Id)
                                                                 : GAMEAI_ROUTE_UNKNOWN;
}

int GameAITypeFromName(const char *name) {
    return name ? CreatureDefs.FindIdByName(name) : -1;
}

// The result points at the definition's own name, not at a copy made for the caller, so it must
// not be freed.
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
    // A word's place in this array is the number stored for it ("WALK" gives 1), so reordering the
    // entries changes the speed modes that scripts select.
    static const char *const kModes[] = {"RUN", "WALK", "CHARGE"};
    for (int mode = 0; mode < 3; mode++)
        if (word && ZoStrICmp(word, kModes[mode]) == 0) {
            // With a null speedMode the call only tests whether the word is a mode word.
            if (speedMode)
                *speedMode = static_cast<uint8_t>(mode);
            return 1;
        }
    return 0;
}

int GameAIScriptVariable(AICreature *, AIScriptInst *, const char *name, float *out) {
    bool found = false;
    // The walk does not stop at the first match, so when several messages share the name, the last
    // one visited supplies the value.
    for (AIMessage *m = AISysNextMessage(board, nullptr); m && name;
         m = AISysNextMessage(board, m)) {
        // One byte longer than a message name, which leaves room for the terminator when the name
        // fills its field.
        char stored[AIMESSAGE_NAME_SIZE + 1];
        AISysMessageName(m, stored);
        // At most AIMESSAGE_NAME_SIZE characters are compared, so a longer requested name matches
        // a message on its leading part alone.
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
    // Five bytes go out: the four letters and the literal's terminating null, the same length as
    // the 5 written just before.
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
    // The sense flips here: without the NOPAK word the setting is 1.
    AISysSetUsePakFiles(noPak ? 0 : 1);
    AISysSetReportMissingFiles(forcePak ? 1 : 0);
    AISysSetScriptPrint(scriptPrint ? 1 : 0);
}

namespace {

constexpr float kDefaultRadius = 0.4f;
// Anything other than exactly 1 sends Ellipsoid to its banded branch, so the default shape is
// drawn as rings and not as a circle turned to the camera.
constexpr float kDefaultRatio = 0.99f;
constexpr int kArcLines = 32;
constexpr float kArcTime = 3.0f;

// Angles use 65536 units to a turn and the table holds 32768 entries, hence the halving. The
// unsigned shift and mask wrap any angle: -16384 lands on entry 24576, three quarters of a turn.
// Callers add 16384 to get a cosine.
float SinUnits(int a) {
    return ZoSinTable[(uint32_t(a) >> 1) & 0x7fff];
}

void Line(const ZoVec &a, const ZoVec &b, uint32_t colour) {
    ZoRndrDebugLineAdd(colour, a.x, a.y, a.z, b.x, b.y, b.z);
}

// An ellipsoid outline: a circle facing the camera for a sphere, else
// eight latitude bands of rings with the lines joining them.
void Ellipsoid(const ZoVec &c, float radius, float ratio, uint32_t colour) {
    if (ratio == 1.0f) {
        const ZoCamera *cam = ZoCameraGetCurrent();
        // Without a camera the circle lies in the world's XY plane and, with distance 0, gets the
        // full 32 segments.
        ZoVec right = {1, 0, 0}, up = {0, 1, 0};
        float distance = 0.0f;
        if (cam) {
            right = {cam->mtx.m[0][0], cam->mtx.m[0][1], cam->mtx.m[0][2]};
            up = {cam->mtx.m[1][0], cam->mtx.m[1][1], cam->mtx.m[1][2]};
            const float dx = cam->mtx.m[3][0] - c.x, dy = cam->mtx.m[3][1] - c.y,
                        dz = cam->mtx.m[3][2] - c.z;
            distance = std::sqrt(dx * dx + dy * dy + dz * dz);
        }
        // Detail falls by one segment for each radius of distance: radius 0.5 seen from 5 units
        // away gives 32 - 10 = 22. The next line holds the count at 5 or more. A zero radius skips
        // the division.
        int n = 32 - (radius > 0.0f ? int(distance / radius) : 0);
        n = n < 5 ? 5 : n;
        ZoVec prev = {};
        // The loop includes n, because its last point (angle 65536, wrapped to 0) closes the
        // circle. Step 0 only records a starting point.
        for (int i = 0; i <= n; i++) {
            const int a = i * 65536 / n;
            const float s = SinUnits(a) * radius, k = SinUnits(a + 16384) * radius;
            const ZoVec p = {c.x + right.x * k + up.x * s, c.y + right.y * k + up.y * s,
                             c.z + right.z * k + up.z * s};
            if (i)
                Line(prev, p, colour);
            prev = p;
        }
        return;
    }
    constexpr int kSegments = 16;
    // Eight bands need nine rings, the two poles included.
    ZoVec rings[9][kSegments];
    for (int band = 0; band <= 8; band++) {
        // Latitude runs from the lower pole at -16384 to the upper at 16384. Band 4 is the
        // equator, with the full radius and height 0. The ratio scales only the height.
        const int lat = -16384 + band * 4096;
        const float r = SinUnits(lat + 16384) * radius, h = SinUnits(lat) * radius * ratio;
        for (int i = 0; i < kSegments; i++) {
            const int a = i * 4096;
            rings[band][i] = {c.x + SinUnits(a) * r, c.y + h, c.z + SinUnits(a + 16384) * r};
        }
    }
    for (int band = 0; band <= 8; band++)
        for (int i = 0; i < kSegments; i++) {
            // The modulo joins a ring's last point to its first. The top ring has no ring above
            // it, so the joining lines stop at band 7.
            Line(rings[band][i], rings[band][(i + 1) % kSegments], colour);
            if (band < 8)
                Line(rings[band][i], rings[band + 1][i], colour);
        }
}

// The launch arc of a launching placement towards its first locator.
void LaunchArc(const ZoVec &from, const AIEdCreature *placement) {
    if (!placement || !placement->locator)
        return;
    const char *script = placement->placed.script;
    if (ZoStrICmp(script, "SkarelLaunch") != 0 && ZoStrICmp(script, "ThrenixLaunch") != 0)
        return;
    const AILocator *target = &placement->locator->locator;
    // Doubling the offset gives a speed that covers the horizontal gap in half a second. The arc
    // is still drawn for the full three seconds, in 32 pieces of 0.09375 s.
    const ZoVec v = {(target->pos.x - from.x) * 2.0f, (target->pos.y - from.y) * 2.0f,
                     (target->pos.z - from.z) * 2.0f};
    auto at = [&](float t) {
        return ZoVec{from.x + v.x * t, from.y + v.y * t - 9.8f * t * t, from.z + v.z * t};
    };
    const float step = kArcTime / kArcLines;
    for (int i = 0; i < kArcLines; i++) {
        const ZoVec a = at(step * float(i)), b = at(step * float(i + 1));
        aieditor_DrawLineClipped(0xffffffffu, a.x, a.y, a.z, b.x, b.y, b.z);
    }
}

} // namespace

void GameAIDrawAIType(const ZoVec *position, uint16_t, int type, int, void *editorRecord) {
    if (!position)
        return;
    if (TheGameAI)
        type = GameAIHeroDefinitionId(TheGameAI, type);
    // No definition carries a character model to draw yet: every type draws
    // as the default ellipsoid.
    (void)GameAITypeSize(type);
    Ellipsoid(*position, kDefaultRadius, kDefaultRatio, 0xffffffffu);
    // The record is cast unchecked, so a caller must pass an AIEdCreature or null. LaunchArc draws
    // nothing for null.
    LaunchArc(*position, static_cast<const AIEdCreature *>(editorRecord));
}
