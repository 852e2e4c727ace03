// Checkpoints: areas that hold the player, in name order, and their restart
// frames and character choices.
#include <cstdio>
#include <cstring>

#include "game/framework/DebugSettings.h"
#include "game/player/FPSPlayer.h"
#include "LevelManager.h"
#include "game/creatures/gameaihooks.h"
#include "gameapi/ai/aisys/aisys.h"
#include "gameapi/gui/guimaker/guimaker.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/framework/levcontrol.h"
#include "levelmgr_local.h"
#include "game/framework/spline.h"
#include "zoerror.h"
#include "zospecial.h"
#include "zostring.h"

namespace {
// Builds one record per checkpoint spline and follows the player through them. The records are
// sorted by name, so a higher index means a later checkpoint, and the update only ever raises
// currentCheckpoint; ResetCheckpoints sets it back. Its index then selects the start frame handed
// out by the getters and the constructions that are reset. checkpointHere is separate: it tells
// which area holds the player now, even an earlier one.
constexpr int CHECKPOINT_PREFIX_LEN = 10; // "Checkpoint"
constexpr int GF_RENDER_CHECKPOINTS = 25;

// The last choice for a start frame: the middle of the area's bounding box, with no rotation.
void BoxCentreFrame(const RuntimeSpline *s, VuMtx *out) {
    *out = ZoMtxIdentityConst;
    out->m[3][0] = (s->bbMin.x + s->bbMax.x) * 0.5f;
    out->m[3][1] = (s->bbMin.y + s->bbMax.y) * 0.5f;
    out->m[3][2] = (s->bbMin.z + s->bbMax.z) * 0.5f;
    out->m[3][3] = 1.0f;
}

// The slot whose checkpoint name is the spline's; slot 0 when none is.
int StartSlot(const LevelRecord *level, const char *name) {
    // -1 for a missing level differs from the fallback slot 0: the caller then leaves the
    // character fields alone.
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
    // Rounds up to a multiple of 16: 0x1009 becomes 0x1010, and 0x1010 stays.
    uint32_t top = (*poolTop + 15) & ~15u;
    if (top + n * sizeof(CheckpointRecord) > poolEnd) {
        ZO_ERROR("SetupCheckpoints : out of level memory");
        return;
    }
    checkpoints = reinterpret_cast<CheckpointRecord *>(uintptr_t(top));
    std::memset(static_cast<void *>(checkpoints), 0, n * sizeof(CheckpointRecord));
    auto *cursor = reinterpret_cast<uint8_t *>(uintptr_t(top + n * sizeof(CheckpointRecord)));
    checkpointCount = n;
    // Has to come before the records are filled, because the update compares indices as progress
    // through the level.
    SplineRefSortByName(refs, n);
    for (int i = 0; i < n; i++) {
        CheckpointRecord &c = checkpoints[i];
        // Stays -1 when no start slot applies; the allowed characters then stay at the cleared 0.
        c.startCharacter = -1;
        c.area = SplineBuild(&refs[i], 0, 0, 0, &cursor, 2.0f);
        // A failed build keeps its record with a null area, so the indices of later checkpoints do
        // not shift.
        if (!c.area)
            continue;
        const char *name = SplineRefGetSpline(&refs[i]);
        // "Checkpoint03" gives "03" and so looks for "StartPos03". A special of that name wins
        // over a spline, and the area's centre is used when neither exists.
        const char *suffix =
            name && std::strlen(name) >= CHECKPOINT_PREFIX_LEN ? name + CHECKPOINT_PREFIX_LEN : "";
        char startName[96];
        std::snprintf(startName, sizeof startName, "StartPos%s", suffix);
        ZoHSpecial h{};
        SplineRef start{};
        if (ZoSpecialFind(scene, &h, startName, 0) && ZoSpecialGetRecord(&h))
            std::memcpy(&c.startFrame, ZoSpecialGetRecord(&h), sizeof(VuMtx));
        else if (SplineFind(scene, startName, &start)) {
            VuVec up = {0, 1, 0, 0};
            SplineRefGetStartFrame(&start, &up, &c.startFrame);
        } else
            BoxCentreFrame(c.area, &c.startFrame);
        // A start position named in GameSys replaces the level's start matrix with the matching
        // checkpoint's frame.
        if (GameSys.startPosName && name && ZoStrICmp(GameSys.startPosName, name) == 0)
            level->startMatrix = c.startFrame;
        int slot = StartSlot(level, name);
        // Slot 0 comes back even when the level has no start slots, so the upper test is needed as
        // well.
        if (slot >= 0 && slot < level->startCount) {
            c.startCharacter = level->startFirstHero[slot];
            c.allowedCharacters = level->startHeroMask[slot];
        }
    }
    *poolTop = uint32_t(uintptr_t(cursor));
}

// -1 stands for "none reached", so the first area entered, even index 0, counts as progress.
void LevelManager::ResetCheckpoints() {
    currentCheckpoint = -1;
    checkpointArea = -1;
    checkpointHere = nullptr;
    checkpointCursor = 0;
}

void LevelManager::UpdateCheckpoints() {
    // Without a player no area holds it; none does while the player respawns.
    const FPSPlayer *p = thePlayer;
    // Only the pointer is cleared; LevelRoundRobin is told through it that no area holds the
    // player at the next update.
    if (!p || checkpointCount <= 0 || p->respawnTimer != 0) {
        checkpointHere = nullptr;
        return;
    }
    auto areaAt = [this](int i) { return checkpoints[i].area; };
    const int entered = LevelRoundRobin(checkpointHere != nullptr, &checkpointArea,
                                        &checkpointCursor, checkpointCount, areaAt, p->Position());
    // Entering checkpoint 2 after 3 changes nothing; entering 5 after 3 jumps straight to 5, and
    // the window is triggered once for it.
    if (entered >= 0 && currentCheckpoint < entered) {
        currentCheckpoint = entered;
        if (GuiMaker.maker)
            GuiMaker.maker->SetWindowState("CheckPoint", 1);
    }
    checkpointHere = checkpointArea >= 0 ? &checkpoints[checkpointArea] : nullptr;
}

namespace {
// The name of a checkpoint's spline; null for none or a failed build.
const char *CheckpointName(const LevelManager *m, int index) {
    if (index < 0 || index >= m->checkpointCount || !m->checkpoints[index].area)
        return nullptr;
    return m->checkpoints[index].area->name;
}
} // namespace

// The message is the spline's full name with the value 1. An index out of range or an unbuilt area
// sends nothing.
void LevelManager::SendCheckpointMessage(int index) {
    const char *name = CheckpointName(this, index);
    AIMessageBoard *board = GameAIMessageBoard();
    if (name && board)
        AISysSetMessage(board, name, nullptr, 1.0f);
}

// -1 means the current checkpoint. For "Checkpoint03", constructions tagged 03 or 04 are reset and
// those tagged 02 keep their state. If no name can be found, as before the first checkpoint, all
// tagged constructions are reset.
void LevelManager::ResetObjectsForCheckpoint(int index) {
    if (index == -1)
        index = currentCheckpoint;
    const char *name = CheckpointName(this, index);
    for (Puzzle *c = LevelWorld ? LevelWorld->controlLists.puzzles : nullptr; c; c = c->next) {
        // A construction without a tag is left untouched by any checkpoint.
        if (!c->resetToCheckpoint)
            continue;
        // Tagged with this checkpoint or one that sorts after it.
        if (!name || ZoStrICmp(name, c->resetToCheckpoint) <= 0)
            ResetConstruction(c);
    }
}

void LevelManager::DrawCheckpointDebug() {
    if (!GenFlags[GF_RENDER_CHECKPOINTS])
        return;
    for (int i = 0; i < checkpointCount; i++) {
        if (checkpoints[i].area)
            SplineDebugDraw(checkpoints[i].area, 0xff00ff, 0xff00ff, 1, 2, 0.2f);
        DebugDrawMarker(&checkpoints[i].startFrame, 0xffff00, 1, 2, 0.4f, 2500.0f);
    }
}

// Falls back to the level's start matrix, so the result is null only without a level. The cast
// relies on startFrame being the first member of CheckpointRecord.
CheckpointRecord *LevelManager::GetCheckpoint(int index) {
    if (index >= 0 && index < checkpointCount)
        return &checkpoints[index];
    if (index == -1 && currentCheckpoint >= 0)
        return &checkpoints[currentCheckpoint];
    // Only the start frame, at the head of the record, may be read.
    return LevelWorld ? reinterpret_cast<CheckpointRecord *>(&LevelWorld->startMatrix) : nullptr;
}

// Gives a real record or null, without the fallback of GetCheckpoint, so the character fields of
// its result may be read too.
const CheckpointRecord *LevelManager::FindCheckpoint(int index) const {
    if (index == -1)
        index = currentCheckpoint;
    return index >= 0 && index < checkpointCount ? &checkpoints[index] : nullptr;
}
