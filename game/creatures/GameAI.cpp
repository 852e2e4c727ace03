// The game AI thing. Everything it takes comes from the game pool and is
// never freed: the global scripts and the message board at construction,
// the level AI data, the controller pool and the spline list at each Load
// and PostLoad; only the locator groups come from the buffer Load is handed.
// Level scripts run against bodiless AI records of their own.
#include "GameAI.h"

#include <cstdio>
#include <cstring>

#include "CreatureManager.h"
#include "hero.h"
#include "game/framework/GlobalAllocator.h"
#include "creature.h"
#include "gameaihooks.h"
#include "gameaiscript.h"
#include "gameaiscript_local.h"
#include "gameapi/ai/aisys/aisys_goal.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/framework/spline.h"
#include "zoqfnt.h"
#include "zostring.h"

// Ties the engine AI to the game's level cycle. Load builds the level data and path controllers,
// PostLoad adds the splines and the player's body, and Reset starts the level scripts and clears
// the areas. Update then refreshes area occupancy, runs the scripts and steps the controllers.
// Pool memory is taken through a short-lived cursor whose end is written back to the pool, so
// other pool allocations must not happen while one is open. The spline and placement queries at
// the end read what loading left behind.
GameAI *TheGameAI;

namespace {

constexpr int kFlagAIMessage = 67;

// The game pool as the engine AI takes it: a byte cursor and an end.
struct GamePoolCursor {
    uint8_t *cursor;
    uint8_t *end;
    // Copies the pool's current top. Two cursors open together would hand out the same bytes, and
    // the one destroyed last would decide the final top.
    GamePoolCursor()
        : cursor(GlobalAllocator.top
                     ? reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(*GlobalAllocator.top))
                     : nullptr),
          end(reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(GlobalAllocator.end))) {}
    // Publishes the advanced cursor as the new pool top; a null cursor leaves the pool as it was.
    ~GamePoolCursor() {
        if (GlobalAllocator.top && cursor)
            *GlobalAllocator.top = static_cast<PoolRecord>(reinterpret_cast<uintptr_t>(cursor));
    }
};

AIBody *PlayerBody() {
    return TheHero ? &TheHero->HeroRecord()->aiBody : nullptr;
}

void SetOccupant(AIArea *area, const AIBody *body, uint8_t bit) {
    // The mask has one bit per body index, so index 5 sets 0x20. An index of 64 or more would
    // shift too far and is left out, though the area's kind bit is still set.
    if (body->index < 64)
        area->occupants |= 1ull << body->index;
    area->occupancy |= bit;
}

} // namespace

void GameAIInit() {
    AISysSetNodeHeight(1.0f);
    AIScriptSetGameActions(GameAIActions);
    AIScriptSetGameConditions(GameAIConditions);
    GameAIInstallHooks(GameSys.noPak != 0, GameSys.forcePak != 0, GameSys.scriptPrint != 0);
    GameAIInstallCutSceneLinks();
}

GameAI::GameAI()
    : SoleThing(this, QF_GAMEAI), levelData(nullptr), locatorGroups(nullptr),
      numLevelScripts(0), levelScriptInst{}, levelScriptAI{}, cnxControllers(nullptr),
      messageBoard(nullptr), splines(nullptr), numSplines(0) {
    GameAIInit();
    if (GameSys.noPak)
        AISysSetUsePakFiles(0);
    if (GameSys.forcePak)
        AISysSetReportMissingFiles(1);
    {
        GamePoolCursor pool;
        // Without a pool there are no global scripts and the message board stays null, which
        // DebugDisplay tests for.
        if (pool.cursor) {
            AIScriptLoadAll("Scripts", &pool.cursor, pool.end, nullptr);
            messageBoard = AISysCreateMessageBoard(&pool.cursor, pool.end, GAMEAI_MESSAGES);
        }
    }
    GameAISetMessageBoard(messageBoard);
}

const char *GameAILevelDirectory(const char *path) {
    if (!path)
        return "";
    const char *at = ZoStrIStr(path, "levels");
    if (!at)
        return path;
    // Steps over the six letters of "levels" and then one separator: "levels/cave/a" gives
    // "cave/a", while a path ending in "levels" gives an empty string.
    at += 6;
    return *at ? at + 1 : at;
}

int GameAISplineClosed(const char *name, bool aiPath) {
    const char *tail = name ? std::strrchr(name, '_') : nullptr;
    // The two kinds have opposite defaults. "spath_a" is closed and "spath_open" is open, while
    // "aipath_a" is open and "aipath_close" is closed. Only the last part counts: "spath_open_2"
    // is judged by "_2" and so is closed.
    if (!aiPath)
        return tail && (ZoStrIStr(tail, "noclose") || ZoStrIStr(tail, "open")) ? 0 : 1;
    return tail && ZoStrIStr(tail, "close") ? 1 : 0;
}

void GameAI::Load(LevelRecord *level, PoolRecord *poolTop, uint32_t *poolEnd) {
    // Without a level the last one's data (in the pool it was freed from)
    // must not be walked by the reset that follows.
    levelData = nullptr;
    if (!level)
        return;
    // The level record keeps no sub-level of its own: the level's name is
    // the folder beside its directory.
    const char *subLevel = level->name ? level->name : "";
    {
        GamePoolCursor pool;
        levelData = AISysLoadLevel(&pool.cursor, pool.end, GAMEAI_LEVEL_SUBPOOL, level->scene,
                                   GameAILevelDirectory(level->path), subLevel, "ai");
    }
    // Creature spawning reads the level through this pointer, so it has to change together with
    // levelData.
    Creatures.level = levelData;
    locatorGroups = nullptr;
    if (poolTop && poolEnd) {
        uint8_t *top = reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(*poolTop));
        uint8_t *end = reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(*poolEnd));
        // Only the space is taken here; Reset fills the groups in from the level data.
        locatorGroups = static_cast<LocatorGroupSet *>(
            AISysBufferAlloc(&top, end, static_cast<int>(sizeof(LocatorGroupSet))));
        *poolTop = static_cast<PoolRecord>(reinterpret_cast<uintptr_t>(top));
    }
    // Opened after the level's cursor has closed, so it starts where the level data ended.
    GamePoolCursor pool;
    cnxControllers =
        pool.cursor ? PathCnxControllerPoolCreate(&pool.cursor, pool.end, 64) : nullptr;
    // The cut-scene manager keeps no named references to resolve yet.
}

void GameAI::PostLoad(LevelRecord *level, PoolRecord *, uint32_t *) {
    splines = nullptr;
    numSplines = 0;
    ZoGScn *scene = level ? level->scene : nullptr;
    SplineRef spath[GAMEAI_SPLINES_PER_KIND], aipath[GAMEAI_SPLINES_PER_KIND];
    const int ns = scene ? SplineFindAll(scene, "spath", spath, GAMEAI_SPLINES_PER_KIND) : 0;
    const int na = scene ? SplineFindAll(scene, "aipath", aipath, GAMEAI_SPLINES_PER_KIND) : 0;
    if (ns + na > 0) {
        // The list is taken before the cursor below opens; otherwise the cursor's write-back would
        // undo this allocation. It has room for every spline found of both kinds.
        splines = static_cast<RuntimeSpline **>(
            AllocMem16(static_cast<uint32_t>((ns + na) * sizeof(RuntimeSpline *))));
        GamePoolCursor pool;
        auto build = [&](const SplineRef *refs, int n, bool aiPath) {
            for (int i = 0; i < n && splines && pool.cursor; i++) {
                const char *name = SplineRefGetSpline(&refs[i]);
                RuntimeSpline *s = SplineBuild(&refs[i], 0, GameAISplineClosed(name, aiPath), 0,
                                               &pool.cursor, 0.0f);
                // A spline that fails to build leaves no gap, so numSplines may be lower than the
                // number found.
                if (s)
                    splines[numSplines++] = s;
            }
        };
        build(spath, ns, false);
        build(aipath, na, true);
    }
    // Area occupancy finds the player through this pointer; while it is null the player is not
    // counted in any area.
    if (levelData && TheHero)
        levelData->player_body = PlayerBody();
}

void GameAI::Unload(LevelRecord *, int) {
    if (levelData)
        levelData->player_body = nullptr;
    Creatures.level = nullptr;
}

bool GameAIInsideArea(const AIArea *area, const ZoVec *p) {
    const ZoVec d{p->x - area->pos.x, p->y - area->pos.y, p->z - area->pos.z};
    ZoVec local;
    // Turning the offset back by the area's yaw lets the limits below be compared along the area's
    // own axes.
    ZoVecRotateY(&local, &d, -static_cast<ZoAngle>(area->yaw));
    const float x = local.x, dy = local.y, z = local.z;
    return x >= -area->half_x && x <= area->half_x && dy >= -0.1f && dy <= area->height &&
           z >= -area->half_z && z <= area->half_z;
}

void GameAIAreaOccupancy(GameAI *ai, AIArea *area, bool playerOnly) {
    if (!area)
        return;
    area->occupants = 0;
    // Clears the low three bits, which include the player and creature bits, and keeps the upper
    // five.
    area->occupancy &= static_cast<uint8_t>(~7u);
    const AIBody *player = ai && ai->levelData ? ai->levelData->player_body : nullptr;
    if (player && !player->dead && GameAIInsideArea(area, &player->position))
        SetOccupant(area, player, GAMEAI_AREA_PLAYER);
    // With playerOnly set, the creature bits have already been cleared above and stay clear until
    // a full pass.
    if (playerOnly || !TheCreatureManager)
        return;
    for (Creature *c = TheCreatureManager->creatures.head; c; c = c->link.next)
        if (!c->aiBody.dead && GameAIInsideArea(area, &c->aiBody.position))
            SetOccupant(area, &c->aiBody, GAMEAI_AREA_CREATURE);
}

void GameAI::Update(GameControls *, ZoPad **) {
    // The interface system keeps no hold flag yet: the level step always runs.
    if (levelData) {
        // Until play time passes 1.0 the areas are not tested and keep the occupancy they already
        // had.
        if (GameSys.playTime > 1.0f)
            for (int i = 0; i < levelData->num_areas; i++)
                GameAIAreaOccupancy(this, &levelData->areas[i], false);
        // Runs after the areas, so the scripts see this frame's occupancy.
        for (int k = 0; k < numLevelScripts; k++)
            AIScriptUpdate(levelData, &levelScriptAI[k], &levelScriptInst[k], FrameTiming.dt);
    }
    PathCnxControllerUpdate(cnxControllers);
}

void GameAI::Reset() {
    if (!levelData)
        return;
    AISysSetCurrentPath(levelData, nullptr);
    numLevelScripts = 0;
    static const char *const kNames[GAMEAI_LEVEL_SCRIPTS] = {
        "Level", "Level1", "Level2", "Level3", "Level4", "Level5", "Level6", "Level7"};
    for (const char *name : kNames) {
        // Absent names are skipped without leaving a hole: if only "Level" and "Level2" exist,
        // they take records 0 and 1 and numLevelScripts becomes 2.
        if (!AIScriptFind(levelData, name, 0, 1, 0))
            continue;
        AIScriptInst &inst = levelScriptInst[numLevelScripts++];
        std::memset(static_cast<void *>(&inst), 0, sizeof inst);
        AIScriptInstInit(levelData, &inst, nullptr, name, nullptr, 0, nullptr, nullptr);
    }
    // All eight records are cleared, not just those in use, so no AI state from the previous run
    // carries over.
    for (AICreature &a : levelScriptAI)
        std::memset(static_cast<void *>(&a), 0, sizeof a);
    PathCnxControllerPoolReset(cnxControllers);
    if (locatorGroups)
        LocatorGroupsBuild(locatorGroups, levelData);
    for (int i = 0; i < levelData->num_areas; i++) {
        levelData->areas[i].occupancy = 0;
        levelData->areas[i].occupants = 0;
    }
    AISysResetMessageBoard(messageBoard);
    AIScriptBindLevel(levelData);
}

void GameAI::DebugDisplay() {
    if (!GenFlags[kFlagAIMessage] || !messageBoard)
        return;
    ZoQFntSetScale(nullptr, 0.8f, 0.8f);
    ZoQFntSetColour(nullptr, 0x80808080u);
    float y = 50.0f;
    // A null message asks for the first one; each later call continues from the message just
    // printed.
    for (AIMessage *m = AISysNextMessage(messageBoard, nullptr); m;
         m = AISysNextMessage(messageBoard, m)) {
        char name[AIMESSAGE_NAME_SIZE + 1], line[160];
        AISysMessageName(m, name);
        std::snprintf(line, sizeof line, "Message '%s' = %3.3f", name,
                      static_cast<double>(m->value));
        ZoQFntSetPos(nullptr, 400.0f, y, 0.0f);
        ZoQFntPrint(nullptr, line);
        y += ZoQFntGetHeight(nullptr);
    }
    ZoQFntSetScale(nullptr, 1.0f, 1.0f);
}

int GameAIFindSplines(GameAI *ai, const char *prefix, RuntimeSpline **out, int max) {
    if (!ai || !prefix || !out || max < 1)
        return 0;
    const int n = ZoStrLen(prefix);
    int found = 0;
    // The search stops when out is full, so a result equal to max may mean that more splines
    // match.
    for (int i = 0; i < ai->numSplines && found < max; i++) {
        RuntimeSpline *s = ai->splines[i];
        if (s && s->name && ZoStrNICmp(s->name, prefix, n) == 0)
            out[found++] = s;
    }
    return found;
}

bool GameAIPickNearestSpline(GameAI *ai, Creature *creature, const char *filter, float range) {
    if (!ai || !creature)
        return false;
    RuntimeSpline *best = nullptr;
    // Distances are compared squared, which saves a root: a range of 10 starts the best at 100. A
    // spline at exactly that distance fails the strict test below.
    float bestD = range * range;
    const ZoVec &p = creature->ai.position;
    for (int i = 0; i < ai->numSplines; i++) {
        RuntimeSpline *s = ai->splines[i];
        // The count test protects the read of the first point, the only one that is measured.
        if (!s || s == creature->currentSpline || s->count < 1)
            continue;
        if (filter && !(s->name && ZoStrIStr(s->name, filter)))
            continue;
        const VuVec &q = s->points[0];
        const float dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
        const float d = dx * dx + dy * dy + dz * dz;
        if (d < bestD) {
            bestD = d;
            best = s;
        }
    }
    // Stored even when nothing was found. A failed pick therefore clears the current spline, and
    // the next call may choose it again.
    creature->currentSpline = best;
    return best != nullptr;
}

CreatureDef *GameAIDefinitionOfPlacedCreature(GameAI *ai, const char *name) {
    AILevelData *level = ai ? ai->levelData : nullptr;
    if (!level || !name)
        return nullptr;
    for (int i = 0; i < level->num_creatures; i++) {
        const AIPlacedCreature &p = level->creatures[i];
        // Placements whose type stands for no creature are passed over, so a later one of the same
        // name can still match.
        if (!GameAINoCreatureType(p.type_id) && ZoStrICmp(p.name, name) == 0)
            return CreatureDefs.Get(p.type_id); // null for an id outside the list
    }
    return nullptr;
}

int GameAIHeroDefinitionId(GameAI *, int definitionId) {
    // The game state keeps no hero line-up table and the definitions no hero
    // member: no definition stands for a hero slot yet.
    return definitionId;
}
