// The level load and the level change. The loader runs on the background
// thread; level changes are asked for on the main thread during frames.
#include <cstdio>
#include <cstring>

#include "gamesys.h"
#include "lev.h"
#include "readcfg.h"
#include "spline.h"
#include "zoerror.h"
#include "zofpar.h"
#include "zogscn.h"
#include "zospecial.h"
#include "zostring.h"

namespace {

// Turns slots of the level list into loaded level records and vets requests to move to another
// slot. A request is checked against the list and handed to the game system. The load reads the
// slot's configuration into the shared level record, then places the scene, the sort table and the
// sky scene one after another in the caller's pool by raising its top. The target slot's fallback
// and its movie list are separate steps that work from the same list and the game system's target
// level.
constexpr int kFileName = 256;
constexpr int kSkyName = kFileName + 32;

constexpr NameTableRow kMovieKinds[] = {
    {0, "INTRO"}, {1, "OUTRO"}, {2, "OUTRO_WON"}, {3, "OUTRO_LOST"}, {-1, nullptr}};

const char *Name(const char *s) {
    return s ? s : "";
}

// Rounds v up to a multiple of a, which must be a power of two for the mask to work: 0x1001 with
// 16 gives 0x1010, and 0x1010 stays.
uint32_t Align(uint32_t v, uint32_t a) {
    return (v + a - 1) & ~(a - 1);
}

void FmvLine(ZoFPar *p) {
    MovieSlot *slot = nullptr;
    // An empty name marks a free slot, so the names must be cleared before a configuration is
    // read. With no slot left the line is dropped.
    for (MovieSlot &m : GameSys.movies)
        if (!m.name[0]) {
            slot = &m;
            break;
        }
    if (!slot)
        return;
    ZoFParGetWord(p);
    const int kind = NameTableGetId(kMovieKinds, p->word);
    // A kind that is not in the table counts as 0, an intro.
    slot->kind = kind < 0 ? 0 : kind;
    ZoFParGetWord(p);
    // A name longer than the slot is cut to fit.
    const size_t n = strnlen(p->word, sizeof slot->name - 1);
    std::memcpy(slot->name, p->word, n);
    slot->name[n] = 0;
    ZoFParGetWord(p);
    // A movie can be skipped unless the third word is NOSKIP.
    slot->skippable = ZoStrICmp(p->word, "NOSKIP") == 0 ? 0 : 1;
}

const ZoFParCommand kMovieTable[] = {{"FMV", FmvLine}, {nullptr, nullptr}};

ZoGScn *ReadScene(PoolRecord *poolTop, uint32_t poolEnd, const char *file) {
    ZoGScn *scene = ZoGScnRead(poolTop, poolEnd, file);
    if (!scene)
        ZO_ERROR("Unable to load %s", file);
    return scene;
}

// The start matrix: the special of the start position's name, else the
// spline of that name, else the level's start position.
void StartMatrix(LevelRecord *level) {
    const char *name = GameSys.startPosName;
    ZoHSpecial h{};
    SplineRef ref{};
    if (name && level->scene && ZoSpecialFind(level->scene, &h, name, 0)) {
        // The special's record begins with its matrix, so the copy takes the matrix from the
        // front.
        std::memcpy(&level->startMatrix, ZoSpecialGetRecord(&h), sizeof(VuMtx));
    } else if (name && SplineFindAll(level->scene, name, &ref, 1) > 0) {
        SplineRefGetStartFrame(&ref, nullptr, &level->startMatrix);
    } else {
        // The level's own start gives a position without a turn: row 3 of the matrix holds the
        // translation.
        level->startMatrix = ZoMtxIdentityConst;
        level->startMatrix.m[3][0] = level->startPos.x;
        level->startMatrix.m[3][1] = level->startPos.y;
        level->startMatrix.m[3][2] = level->startPos.z;
    }
}

} // namespace

int RequestLevelChange(int index) {
    GameSystem &g = GameSys;
    LevelList *list = g.levelList;
    // A countdown above zero means a change is already under way; a second request must not
    // replace its target.
    if (index == -1 || g.levelChangeCountdown > 0 || g.quit)
        return 0;
    if (!list || index < 0 || index >= list->count || !list->names[index])
        return 0;
    const int current = list->current;
    // The current slot may be unset or out of range, so it is checked before its name is used in
    // the message.
    const char *from = current >= 0 && current < list->count ? list->names[current] : nullptr;
    ZO_DEBUGMSG("Level Change %s --> %s", Name(from), list->names[index]);
    g.RequestLevelChange(index);
    return 1;
}

LevelQuitState LevelQuit = {-1};

void QuitLevel() {
    // Stored before the request is made, so the level being left is still the current one. Without
    // a list it is -1.
    LevelQuit.returnLevel = GameSys.levelList ? GameSys.levelList->current : -1;
    RequestLevelChangeByName("FrontEnd_Hub");
}

int RequestLevelChangeByName(const char *name) {
    return RequestLevelChange(LevelListFind(name));
}

LevelRecord *LoadLevelWorld(int index, PoolRecord *poolTop, uint32_t poolEnd) {
    LevelList *list = GameSys.levelList;
    if (!list || index < 0 || index >= list->count) {
        ZO_DEBUGMSG("Level slot out of range %d", index);
        return nullptr;
    }
    // A level whose configuration cannot be read has no record to load.
    if (!list->cfgPath[index] || !ReadLevelConfig(poolTop, poolEnd, list->cfgPath[index])) {
        ZO_ERROR("Unable to load %s", Name(list->cfgPath[index]));
        return nullptr;
    }
    // Set once the configuration has been read, so a failure up to here leaves the current level
    // as it was.
    list->current = index;
    LevelRecord *level = &Level.record;
    // The record is shared by successive loads; clearing both pointers keeps a failed load from
    // leaving the previous level's scenes in it.
    level->scene = level->skyScene = nullptr;
    char file[kSkyName];
    // The limits of 200 and 50 characters bound the result: with the separator, the extension and
    // the closing zero it takes at most 256 bytes.
    std::snprintf(file, sizeof file, "%.200s\\%.50s.gsc", Name(level->path),
                  Name(level->sceneName));
    level->scene = ReadScene(poolTop, poolEnd, file);
    if (!level->scene)
        return nullptr;
    *poolTop = Align(*poolTop, 2);
    uint16_t *table = reinterpret_cast<uint16_t *>(static_cast<uintptr_t>(*poolTop));
    // The table is built directly at the pool top, and its size is known only afterwards. With the
    // top at 0x1002, 5 entries of 2 bytes end at 0x100C, and the top moves on to 0x1010.
    const int32_t count = ZoGScnBuildMtlSortTable(level->scene, table);
    *poolTop = Align(*poolTop + 2u * static_cast<uint32_t>(count), 16);
    level->mtlSortTable = table;
    level->mtlSortCount = count;
    // Needs the scene in place, since the start name is looked up in it.
    StartMatrix(level);
    if (level->skyDome >= 0) {
        char dir[kFileName];
        std::snprintf(dir, sizeof dir, "%s", Name(level->path));
        // The sky domes lie beside the level's folder, so the last part of the path is cut off:
        // "lev\hub\a" with sky 3 gives "lev\hub\skydomes\Sky3.gsc". A path without a separator has
        // no such parent, and the load fails.
        char *cut = std::strrchr(dir, '/');
        if (!cut)
            cut = std::strrchr(dir, '\\');
        if (cut)
            *cut = 0;
        char sky[kSkyName];
        const int n = std::snprintf(sky, sizeof sky, "%s\\skydomes\\Sky%d.gsc", dir,
                                    static_cast<int>(level->skyDome));
        if (cut && n > 0 && n < static_cast<int>(sizeof sky))
            level->skyScene = ZoGScnRead(poolTop, poolEnd, sky);
        if (!level->skyScene) {
            ZO_ERROR("Unable to load %s", sky);
            return nullptr;
        }
    }
    level->lightSetCount = LEVEL_LIGHTSETS;
    *poolTop = Align(*poolTop, 16);
    return level;
}

void KeepTargetLevelOnTheList() {
    LevelList *list = GameSys.levelList;
    const int target = GameSys.targetLevel;
    // A usable target is left alone. Otherwise the current level takes its place, provided that
    // its own slot has a name.
    if (!list || (target >= 0 && target < list->count && list->names[target]))
        return;
    const int back = list->current;
    if (back < 0 || back >= list->count || !list->names[back])
        return;
    ZO_WARNING("No level in slot %d of the level list: %s is played again", target,
               list->names[back]);
    GameSys.targetLevel = back;
}

void PrepareLevelMovies() {
    // Cleared even when movies are switched off, so nothing carries over from the previous level
    // and the slots are free for the FMV lines.
    for (MovieSlot &m : GameSys.movies) {
        m.name[0] = 0;
        m.kind = 0;
        m.skippable = 1;
    }
    LevelList *list = GameSys.levelList;
    if (!GameSys.genFlags[GF_FMV] || !list)
        return;
    const int index = GameSys.targetLevel;
    // A pass over the level's configuration with a table that holds just the FMV row; it leaves
    // the level's pool settings untouched.
    if (index >= 0 && index < list->count && list->cfgPath[index])
        ReadConfigFile(list->cfgPath[index], kMovieTable);
    else
        ZO_DEBUGMSG("Level slot out of range %d", index);
}
