// The download manager's creatures: the level's common creatures, loaded
// once at level load; two fixed slots per creature family, chosen by the
// difficulty; and the per-level creature area, into which the creatures of
// the area the player is in stream one at a time at the lowest priority.
#include "DownloadManager.h"
#include "game/framework/GlobalAllocator.h"
#include "game/creatures/creature.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"

namespace {
constexpr int PRIORITY_AREA = 0, PRIORITY_SLOT = 2;
constexpr int DIFFICULTY_ROWS = 32, FAMILY_DEFS = 6;

// The hook gets the cursor by address and moves it past what it loaded. With no hook or no CHARDEF
// the cursor stays, and the callers record an empty range.
void LoadAssets(CHARDEF *def, uint32_t *cursor, uint32_t end) {
    if (def && DownloadHooks.loadAssets)
        DownloadHooks.loadAssets(def, cursor, end);
}
void Resolve(CreatureDef *def) {
    if (DownloadHooks.resolveCreature)
        DownloadHooks.resolveCreature(def);
}

// The unlock state keeps no saved difficulty yet: the first row.
int SavedDifficulty() {
    return 0;
}

// The level's area bounds, clamped to its creature list.
int AreaFirst(const LevelRecord *l, int area) {
    // An area ends where the next begins, so callers also pass area + 1 and the table needs an
    // entry after the last area. With 10 creatures, an entry of -3 reads as 0 and one of 12 as 10.
    const int count = l->creatureCount < LEVEL_CREATURES ? l->creatureCount : LEVEL_CREATURES;
    const int i = l->areaFirst[area];
    return i < 0 ? 0 : i < count ? i : count;
}
} // namespace

void DownloadCreatures::Init(PoolRecord *poolTop, uint32_t) {
    for (int s = 0; s < DOWNLOAD_SLOTS; s++) {
        CreatureSlot &slot = slots[s];
        slot = {};
        // Both slots of a family get the same size: slots 0 and 1 use entry 0, slots 2 and 3 entry
        // 1. A negative size counts as 0.
        const int32_t size = GameSys.permCharacterMem[s / 2];
        slot.start = DownloadCarve(poolTop, uint32_t(size > 0 ? size : 0), &slot.end);
        slot.cursor = slot.start;
    }
    debugShown = -1;
    currentArea = wantedArea = -1;
    areaOverride = -1;
}

void DownloadCreatures::Load(LevelRecord *level, PoolRecord *poolTop) {
    currentArea = wantedArea = -1;
    refresh = 1;
    const int32_t size = level ? level->charMemBytes : 0;
    areaStart = DownloadCarve(poolTop, uint32_t(size > 0 ? size : 0), &areaEnd);
    areaEnd = (areaEnd + 15) & ~15u;
    areaCursor = areaStart;
    AssignSlots();
    if (!level)
        return;
    // Area 0 holds the common creatures. If area 1 starts at 4 in a list of 10, creatures 0 to 3
    // load now and 4 to 9 are left for Update; a level with at most one area loads its whole list
    // here.
    const int n = level->areaCount > 1 ? AreaFirst(level, 1) : level->creatureCount;
    for (int i = 0; i < level->creatureCount && i < LEVEL_CREATURES; i++) {
        CreatureDef *def = level->creatures[i];
        if (!def)
            continue;
        if (i >= n) {
            def->LoadState = CREATURE_LOAD_NONE;
            continue;
        }
        PoolRecord *top = GlobalAllocator.top;
        def->ModelMemStart = top ? *top : 0;
        // A creature with a remap family gets its assets through a family slot, so its range here
        // stays empty. It is still marked fixed, which keeps Update from queueing or releasing it.
        if (def->remapFamily == -1 && top)
            LoadAssets(def->CharDef, top, GlobalAllocator.end);
        def->ModelMemEnd = top ? *top : 0;
        def->LoadState = CREATURE_LOAD_FIXED;
    }
}

// Keeps what is already loaded in place and loads only the difference. With A and B loaded and B
// and C picked, B stays in its slot and C replaces A.
void DownloadCreatures::AssignSlots() {
    int row = GameSys.difficultyLevel != 0 ? GameSys.difficultyLevel : SavedDifficulty();
    if (row < 0 || row >= DIFFICULTY_ROWS)
        row = 0;
    for (int g = 0; g < DOWNLOAD_FAMILIES; g++) {
        CreatureSlot *fam = &slots[g * 2];
        CreatureDef *cand[2];
        bool found[2] = {false, false};
        for (int j = 0; j < 2; j++) {
            const int pick = GameSys.remapLevels[row][g][j];
            cand[j] = pick >= 0 && pick < FAMILY_DEFS ? GameSys.remapDefs[g][pick] : nullptr;
        }
        fam[0].wanted = fam[1].wanted = nullptr;
        // Loaded matches must claim their slots before the second pass hands out free ones, or a
        // new pick could take the slot of a creature that is staying.
        for (int j = 0; j < 2; j++)
            for (int i = 0; i < 2; i++)
                if (cand[j] && fam[i].loaded == cand[j]) {
                    fam[i].wanted = cand[j];
                    found[j] = true;
                }
        for (int j = 0; j < 2; j++) {
            if (!cand[j] || found[j])
                continue;
            for (int i = 0; i < 2; i++)
                if (!fam[i].wanted) {
                    fam[i].wanted = cand[j];
                    break;
                }
        }
    }
    for (CreatureSlot &s : slots) {
        // A non-zero result means the character could not be released. The slot then keeps it and
        // gets no job in this call, so its memory is not overwritten while in use.
        if (s.loaded && s.loaded != s.wanted && DownloadReleaseCharacter(s.loaded->CharDef) == 0)
            s.loaded = nullptr;
        if (s.wanted && !s.loaded)
            owner->QueueJob(PRIORITY_SLOT, DLJOB_SLOT_CREATURE, uintptr_t(&s), 0);
    }
}

// The job carries the slot's address as an integer, so it is checked against the array before use.
// The creature is read from wanted now, not when the job was queued, so a later AssignSlots
// decides what loads.
int DownloadCreatures::LoadSlot(CreatureSlot *slot) {
    const int s = int(slot - slots);
    if (s < 0 || s >= DOWNLOAD_SLOTS || &slots[s] != slot || !slot->wanted)
        return 0;
    slot->busy = 1;
    // Rewinding replaces the former contents; used is then just this creature's size, and peak the
    // largest so far.
    slot->cursor = slot->start;
    LoadAssets(slot->wanted->CharDef, &slot->cursor, slot->end);
    slot->loaded = slot->wanted;
    slot->used = int32_t(slot->cursor - slot->start);
    if (slot->used > slot->peak)
        slot->peak = slot->used;
    Resolve(slot->loaded);
    slot->loaded->LoadState = CREATURE_LOAD_FIXED;
    slot->busy = 0;
    return 1;
}

// Area creatures are packed one after another from areaCursor. None gives its space back alone:
// Update rewinds the cursor when the whole area is released.
int DownloadCreatures::LoadAreaCreature(CreatureDef *def) {
    if (!def)
        return 0;
    def->ModelMemStart = areaCursor;
    LoadAssets(def->CharDef, &areaCursor, areaEnd);
    def->ModelMemEnd = areaCursor;
    Resolve(def);
    def->LoadState = CREATURE_LOAD_AREA;
    return 1;
}

void DownloadCreatures::Update() {
    const LevelRecord *level = LevelWorld;
    if (areaOverride != -1)
        wantedArea = areaOverride;
    // An area outside the level's list is no area.
    if (wantedArea != -1 && (!level || wantedArea < 0 || wantedArea >= level->areaCount))
        wantedArea = -1;
    // Changing area takes two steps, release then marking, which can both happen in one call.
    // Until the release succeeds currentArea keeps the old value, so each later call tries again.
    if (currentArea != wantedArea) {
        // Nothing is released while the owner is busy, since a running job may still be loading
        // into the area.
        if (currentArea != -1 && !owner->IsBusy()) {
            refresh = 1;
            bool inUse = false;
            for (int di = 0; di < CreatureDefs.count; di++)
                if (CreatureDef *d = CreatureDefs.defs[di]) {
                    if (d->LoadState == CREATURE_LOAD_AREA) {
                        if (DownloadReleaseCharacter(d->CharDef) == 0)
                            d->LoadState = CREATURE_LOAD_NONE;
                        else
                            inUse = true;
                    } else if (d->LoadState == CREATURE_LOAD_WANTED) {
                        d->LoadState = CREATURE_LOAD_NONE;
                    }
                }
            // One creature still in use blocks the rewind, because new loads would start at
            // areaStart and could overwrite it.
            if (!inUse) {
                currentArea = -1;
                areaCursor = areaStart;
            }
        }
        if (currentArea == -1 && wantedArea != -1) {
            const int last = AreaFirst(level, wantedArea + 1);
            for (int i = AreaFirst(level, wantedArea); i < last; i++) {
                CreatureDef *d = level->creatures[i];
                // The state test passes over creatures already loaded as fixed or area ones, so a
                // shared definition is not loaded twice. With bounds 4 and 7, entries 4 to 6 are
                // considered.
                if (d && d->CharDef && d->LoadState == CREATURE_LOAD_NONE)
                    d->LoadState = CREATURE_LOAD_WANTED;
            }
            searchDone = 0;
            currentArea = wantedArea;
        }
    }
    // Queues one creature per idle call. searchDone is cleared again after a find, so the next
    // idle call looks for another; when none is wanted it stays set until the area changes.
    if (!searchDone && !owner->IsBusy()) {
        searchDone = 1;
        for (int di = 0; di < CreatureDefs.count; di++)
            if (CreatureDef *d = CreatureDefs.defs[di])
                if (d->LoadState == CREATURE_LOAD_WANTED) {
                    owner->QueueJob(PRIORITY_AREA, DLJOB_AREA_CREATURE, uintptr_t(d), 0);
                    searchDone = 0;
                    break;
                }
    }
}
