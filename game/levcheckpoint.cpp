// Checkpoints: areas that hold the player, in name order, and their restart
// frames and character choices.
#include <cstdio>
#include <cstring>

#include "FPSPlayer.h"
#include "LevelManager.h"
#include "gamesys.h"
#include "lev.h"
#include "spline.h"
#include "zoerror.h"
#include "zospecial.h"
#include "zostring.h"

namespace {
// Builds one record per "Checkpoint" spline out of level memory, then answers queries about those
// records. SetupCheckpoints has to run first. It sets the count and the array that the update and
// the lookups index, and each record gets an area, a restart frame and the character choice of a
// matching start slot. The lookups share one convention: index -1 means the current checkpoint,
// and an index that resolves to no record falls back to the level's own start data.
constexpr int CHECKPOINT_PREFIX_LEN = 10; // "Checkpoint"

void BoxCentreFrame(const RuntimeSpline *s, VuMtx *out) {
    *out = ZoMtxIdentityConst;
    out->m[3][0] = (s->bbMin.x + s->bbMax.x) * 0.5f;
    out->m[3][1] = (s->bbMin.y + s->bbMax.y) * 0.5f;
    out->m[3][2] = (s->bbMin.z + s->bbMax.z) * 0.5f;
    out->m[3][3] = 1.0f;
}

// The slot whose checkpoint name is the spline's; slot 0 when none is.
int StartSlot(const LevelRecord *level, const char *name) {
    // The result -1 means there is no level. Slot 0 is the default, so the search starts at 1 and
    // a name that matches nothing gives 0.
    if (!level)
        return -1;
    int count = level->startCount;
    if (count > LEVEL_STARTS)
        count = LEVEL_STARTS;
    for (int s = 1; s < count; s++)
        if (level->startCheckpoint[s] && ZoStrICmp(level->startCheckpoint[s], name) == 0)
            return s;
    return 0;
}
} // namespace

void LevelManager::SetupCheckpoints(PoolRecord *poolTop, uint32_t poolEnd) {
    checkpointCount = 0;
    checkpoints = nullptr;
    LevelRecord *level = LevelWorld;
    ZoGScn *scene = level ? level->scene : nullptr;
    static SplineRef refs[LEVELMGR_SPLINES_MAX];
    int n = SplineFindAll(scene, "Checkpoint", refs, LEVELMGR_SPLINES_MAX);
    if (n <= 0 || !poolTop)
        return;
    // Rounds the pool top up to a multiple of 16, so 0x1004 becomes 0x1010. The records start
    // there and the spline data follows them.
    uint32_t top = (*poolTop + 15) & ~15u;
    if (top + n * sizeof(CheckpointRecord) > poolEnd) {
        ZO_ERROR("SetupCheckpoints : out of level memory");
        return;
    }
    checkpoints = reinterpret_cast<CheckpointRecord *>(uintptr_t(top));
    std::memset(static_cast<void *>(checkpoints), 0, n * sizeof(CheckpointRecord));
    auto *cursor = reinterpret_cast<uint8_t *>(uintptr_t(top + n * sizeof(CheckpointRecord)));
    checkpointCount = n;
    // Sorting comes before the records are filled, so a checkpoint's index follows its name and
    // not its place in the scene.
    SplineRefSortByName(refs, n);
    for (int i = 0; i < n; i++) {
        CheckpointRecord &c = checkpoints[i];
        c.startCharacter = -1;
        c.area = SplineBuild(&refs[i], 0, 0, 0, &cursor, 2.0f);
        // A spline that fails to build still keeps its index and is counted. Its area is null and
        // its start character stays -1.
        if (!c.area)
            continue;
        const char *name = SplineRefGetSpline(&refs[i]);
        // The text after the ten-letter prefix links a checkpoint to its start: "CheckpointA2"
        // looks for "StartPosA2". A shorter name looks for plain "StartPos".
        const char *suffix = name && std::strlen(name) >= CHECKPOINT_PREFIX_LEN
                                 ? name + CHECKPOINT_PREFIX_LEN
                                 : "";
        char startName[96];
        std::snprintf(startName, sizeof startName, "StartPos%s", suffix);
        ZoHSpecial h{};
        SplineRef start{};
        // The restart frame comes from a special of that name, else from a spline of that name,
        // else from the centre of the area's box with no rotation.
        if (ZoSpecialFind(scene, &h, startName, 0) && ZoSpecialGetRecord(&h))
            std::memcpy(&c.startFrame, ZoSpecialGetRecord(&h), sizeof(VuMtx));
        else if (SplineFind(scene, startName, &start)) {
            VuVec up = {0, 1, 0, 0};
            SplineRefGetStartFrame(&start, &up, &c.startFrame);
        } else
            BoxCentreFrame(c.area, &c.startFrame);
        // When the game asks to start at this checkpoint, its frame replaces the level's start
        // matrix.
        if (GameSys.startPosName && name && ZoStrICmp(GameSys.startPosName, name) == 0)
            level->startMatrix = c.startFrame;
        int slot = StartSlot(level, name);
        // With no start slots even slot 0 fails this test, which leaves character -1 and an empty
        // mask.
        if (slot >= 0 && slot < level->startCount) {
            c.startCharacter = level->startFirstHero[slot];
            c.allowedCharacters = level->startHeroMask[slot];
        }
    }
    *poolTop = uint32_t(uintptr_t(cursor));
}

void LevelManager::ResetCheckpoints() {
    currentCheckpoint = -1;
    checkpointArea = -1;
    checkpointHere = nullptr;
    checkpointCursor = 0;
}

void LevelManager::UpdateCheckpoints() {
    // The player's position and blocking words decide; without a player no
    // area can hold it.
    if (!thePlayer || checkpointCount <= 0) {
        checkpointHere = nullptr;
        return;
    }
    checkpointHere = checkpointArea >= 0 ? &checkpoints[checkpointArea] : nullptr;
}

// An index outside the array, or -1 with no current checkpoint, falls through to the level's start
// matrix. The result is null when there is no level either.
CheckpointRecord *LevelManager::GetCheckpoint(int index) {
    if (index >= 0 && index < checkpointCount)
        return &checkpoints[index];
    if (index == -1 && currentCheckpoint >= 0)
        return &checkpoints[currentCheckpoint];
    // Only the start frame, at the head of the record, may be read.
    return LevelWorld ? reinterpret_cast<CheckpointRecord *>(&LevelWorld->startMatrix) : nullptr;
}

namespace {
// The record of that index (-1 the current one), or null for none.
const CheckpointRecord *ResolvedCheckpoint(int index) {
    LevelManager *m = TheLevelManager;
    if (m && index == -1)
        index = m->currentCheckpoint;
    return m && index >= 0 && index < m->checkpointCount ? &m->checkpoints[index] : nullptr;
}
} // namespace

int GetCheckpointStartCharacter(int index) {
    if (const CheckpointRecord *c = ResolvedCheckpoint(index))
        return c->startCharacter;
    return LevelWorld && LevelWorld->startCount > 0 ? LevelWorld->startFirstHero[0] : -1;
}

uint32_t GetCheckpointCharacterMask(int index) {
    if (const CheckpointRecord *c = ResolvedCheckpoint(index))
        return c->allowedCharacters;
    // With no record and no start slots the mask has all bits set, so it excludes no character.
    return LevelWorld && LevelWorld->startCount > 0 ? LevelWorld->startHeroMask[0] : ~0u;
}
