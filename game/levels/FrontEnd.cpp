// The front end's thing: its rooms, the map room's level-set models, the
// unlock room's galleries and the bonus texts of "Unlock/Unlock.cfg".
#include "FrontEnd.h"

#include <cstdio>
#include <cstring>

#include "LevelManager.h"
#include "game/framework/debugdraw.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/framework/readcfg.h"
#include "game/framework/spline.h"
#include "game/framework/support.h"
#include "game/player/DownloadManager.h"
#include "game/player/FPSPlayer.h"
#include "gameapi/gui/guimaker/guimaker.h"
#include "gameapi/gui/guimaker/guinamed.h"
#include "gameapi/gui/guimaker/guiwindow.h"
#include "levelmgr_local.h"
#include "zogscn.h"
#include "zostring.h"

// Runs a walkable menu level of three rooms. FrontEnd::Update compares the player's position with
// each room's area and calls the room's enter or leave function, then updates all three rooms,
// which act on input while their context move is current. Scenes are read by queued download jobs
// into arena 0, which the rooms share, so each job rewinds it before use. The unlock room's state
// and zoom level decide what its two galleries draw, which buttons they take and whether they
// override the camera.
FrontEnd *TheFrontEnd;

// The values are zero-based map slots, not level set numbers. Interest index 3 gives slot 4, which
// is level set 6 once FIRST_SET is added.
const int32_t FrontEndInterestSet[FRONTEND_INTEREST_SETS] = {-1, 0, 3, 4, 1, 5, 2};

namespace {
constexpr int FIRST_SET = 2; // the map room shows level sets 2 to 7
constexpr int DOWNLOAD_PRIORITY = 1;
constexpr int PLAYER_HELD = 2, PLAYER_NORMAL = 1; // the player's context-move control modes
constexpr int CHARACTER_ANGLE = 0x4000;
constexpr float TARGET_RANGE = 160.0f;
// Half the box a gallery cell offers as a target.
constexpr ZoVec TARGET_HALF_SIZE = {0.5f, 0.5f, 0.5f};
constexpr const char *DEMO_LEVEL = "Water3";

GUIMaker *Gui() {
    return GuiMaker.maker;
}

LevelContextMove *FindMove(const char *name) {
    return TheLevelManager ? TheLevelManager->FindContextMove(name) : nullptr;
}

bool IsCurrent(const LevelContextMove *move) {
    return move && TheLevelManager && TheLevelManager->currentContextMove == move;
}

void SetWindow(GUIWindow *w, int on) {
    // SetState is called only on a change between off and on, so the rooms can call this every
    // frame. Both sides are reduced to true or false first, because a state may be any nonzero
    // value.
    if (w && (w->m_state != 0) != (on != 0))
        w->SetState(on);
}

uint32_t Align(uint32_t v, uint32_t a) {
    // The alignment must be a power of two for the mask to work: Align(100, 64) is 163 with the
    // low six bits cleared, 128.
    return (v + a - 1) & ~(a - 1);
}

void QueueJob(DownloadJobFn fn, FrontEnd *owner) {
    // The owner travels as the job's first argument. The jobs compare it with TheFrontEnd before
    // using it, so one that runs after the front end is gone does nothing to it.
    DownloadJob job{fn, DLJOB_OTHER, uintptr_t(owner), 0};
    DownloadManager::QueueRequestGlobal(DOWNLOAD_PRIORITY, job);
}

ZoGScn *ReadArenaScene(SceneArena *arena, const char *sceneName) {
    if (!arena || !LevelWorld)
        return nullptr;
    char name[128];
    const int n = std::snprintf(name, sizeof name, "%s\\%s.gsc",
                                LevelWorld->path ? LevelWorld->path : ".", sceneName);
    // A name that would not fit in the buffer is refused rather than read in shortened form.
    if (n <= 0 || n >= int(sizeof name))
        return nullptr;
    // The cursor goes in by address, so a second scene can be read behind the first in the same
    // arena.
    return ZoGScnRead(&arena->cursor, arena->limit, name);
}

int EnterMap(FrontEnd *f) {
    return f->mapRoom.Enter();
}
int LeaveMap(FrontEnd *f) {
    return f->mapRoom.Leave();
}
int EnterUnlock(FrontEnd *f) {
    return f->unlockRoom.Enter();
}
int LeaveUnlock(FrontEnd *f) {
    return f->unlockRoom.Leave();
}
int EnterBoss(FrontEnd *f) {
    return f->bossRoom.Enter();
}
int LeaveBoss(FrontEnd *f) {
    return f->bossRoom.Leave();
}

// FrontEnd::Init copies this table and builds the areas in its copy, which is why they are null
// here. Its loop stops at the null name, so that row must stay last and FRONTEND_ROOMS must match
// the rows before it.
const FrontEndRoom RoomTable[FRONTEND_ROOMS + 1] = {
    {"BossRoom", nullptr, EnterBoss, LeaveBoss, 0},
    {"MapRoom", nullptr, EnterMap, LeaveMap, 0},
    {"UnlockRoom", nullptr, EnterUnlock, LeaveUnlock, 0},
    {nullptr, nullptr, nullptr, nullptr, 0},
};

// Wraps a stepped index into 0 .. count - 1.
int Wrap(int index, int count) {
    if (index >= count)
        return 0;
    if (index < 0)
        return count - 1;
    return index;
}
} // namespace

int FrontEndRoomInterest(LevelContextMove *move, int first, const GameControls *input) {
    if (!move)
        return 0;
    if (!IsCurrent(move) || !move->interest) {
        move->exitRequest = 0;
        // The -1 makes the next visit start again at the room's first index instead of where the
        // player left off.
        move->interestIndex = -1;
        return 0;
    }
    if (thePlayer)
        thePlayer->HeroResetIdleTimer();
    if (move->interestIndex == -1)
        move->interestIndex = first;
    const uint32_t b = input ? input->buttons : 0;
    const int count = move->interest->count;
    // Stepping wraps at both ends: with 7 points, LEFT from 0 gives 6 and RIGHT from 6 gives 0.
    if (b & CONTROL_LEFT)
        move->interestIndex = Wrap(move->interestIndex - 1, count);
    if (b & CONTROL_RIGHT)
        move->interestIndex = Wrap(move->interestIndex + 1, count);
    return 1;
}

void FrontEndRoomLeave(LevelContextMove *move) {
    // The first successful call sets the player's mode back to normal, so further calls do nothing
    // until a move holds the player again.
    if (!move || !thePlayer || thePlayer->contextMode != PLAYER_HELD)
        return;
    move->exitRequest = 1;
    thePlayer->contextMode = PLAYER_NORMAL;
    thePlayer->contextResult = 0;
}

// The map room.

int FrontEndMapRoom::Enter() {
    if (move)
        move->ownTargetsOff = 0;
    // The scene is not there yet when this returns. LoadScene fills in the scene and the materials
    // when the queued job runs.
    QueueJob(LoadScene, owner);
    return 1;
}

int FrontEndMapRoom::Leave() {
    ReleaseSceneHandle(&scene);
    return 1;
}

int FrontEndMapRoom::LoadScene(DownloadJob *job) {
    FrontEnd *f = job ? reinterpret_cast<FrontEnd *>(job->arg0) : nullptr;
    if (!f || f != TheFrontEnd || !f->arenas)
        return 0;
    FrontEndMapRoom &m = f->mapRoom;
    SceneArena *arena = &f->arenas[0];
    // Rewinding gives up whatever the arena held before, including a scene of another room. The
    // old map scene is released before the new one is read over the same memory.
    arena->cursor = Align(arena->start, 64);
    ReleaseSceneHandle(&m.scene);
    m.scene = ReadArenaScene(arena, "MapRoom");
    // The old pointers belonged to the replaced scene. Clearing them first means a set or look
    // that is not found has no override material.
    std::memset(m.materials, 0, sizeof m.materials);
    const LevelList *list = GameSys.levelList;
    if (!m.scene || !list)
        return 1;
    for (int s = 0; s < FRONTEND_SETS; s++) {
        const int set = FIRST_SET + s;
        if (set >= list->setCount || !list->sets[set].name)
            continue;
        // Looks are numbered from 1 in the scene and from 0 in the table: the set's name followed
        // by 3 fills entry 2.
        for (int k = 1; k <= FRONTEND_LOOKS; k++) {
            char name[64];
            const int n = std::snprintf(name, sizeof name, "%s%d", list->sets[set].name, k);
            ZoHSpecial h{};
            if (n > 0 && n < int(sizeof name) && ZoSpecialFind(m.scene, &h, name, 0))
                m.materials[s][k - 1] = ZoSpecialGetGeomMtl(&h, 0);
        }
    }
    return 1;
}

void FrontEndMapRoom::Update(GameControls *input) {
    // The map starts at interest index 3. When the move is not current, all six windows are
    // switched off.
    if (!FrontEndRoomInterest(move, 3, input)) {
        selectedSet = 0;
        for (GUIWindow *w : windows)
            SetWindow(w, 0);
        return;
    }
    const int index = move->interestIndex;
    // An index outside the table is treated like the exit and gives -1, which matches no window,
    // so the loop below switches them all off.
    selectedSet = index >= 0 && index < FRONTEND_INTEREST_SETS ? FrontEndInterestSet[index] : -1;
    for (int s = 0; s < FRONTEND_SETS; s++)
        SetWindow(windows[s], s == selectedSet);
    const uint32_t b = input ? input->buttons : 0;
    // Triangle leaves from any point, while Cross leaves only where no set is selected.
    if ((b & CONTROL_TRIANGLE) || ((b & CONTROL_CROSS) && selectedSet < 0))
        FrontEndRoomLeave(move);
    GUIMaker *gui = Gui();
    if (!gui)
        return;
    int open = -1, count = 0;
    for (int s = 0; s < FRONTEND_SETS; s++)
        if (windows[s] && windows[s]->m_state != 0) {
            open = s;
            count++;
        }
    // The list index belongs to whichever window has the focus, so it is stored only when exactly
    // one set window is on and focused. This keeps one set's row from being written as another's
    // look. An index of -1 keeps the previous look.
    if (count == 1 && gui->IsInFocus(windows[open])) {
        const int item = gui->GetListItemIndex();
        if (item != -1)
            looks[open] = item;
    }
}

// The boss room.

int FrontEndBossRoom::Enter() {
    if (move)
        move->ownTargetsOff = 0;
    QueueJob(ClearArena, owner);
    return 1;
}

int FrontEndBossRoom::Leave() {
    return 1;
}

int FrontEndBossRoom::ClearArena(DownloadJob *job) {
    FrontEnd *f = job ? reinterpret_cast<FrontEnd *>(job->arg0) : nullptr;
    // The boss room reads no scene of its own here; it just makes arena 0 empty again.
    if (f && f == TheFrontEnd && f->arenas)
        f->arenas[0].cursor = f->arenas[0].start;
    return 1;
}

void FrontEndBossRoom::Update(GameControls *input) {
    if (!FrontEndRoomInterest(move, 0, input))
        return;
    const uint32_t b = input ? input->buttons : 0;
    // Index 1 is the point where Cross leaves this room, unlike the other two, where the exit is
    // index 0.
    if ((b & CONTROL_TRIANGLE) || ((b & CONTROL_CROSS) && move->interestIndex == 1))
        FrontEndRoomLeave(move);
}

// The unlock room.

int FrontEndUnlockRoom::Enter() {
    // Unlike the other rooms, this one queues nothing on entry. Its Update sees state 1 and queues
    // the gallery load.
    state = 1;
    if (move)
        move->ownTargetsOff = 0;
    for (UnlockGrid *g : {&characters, &masks})
        for (int i = 0; g->cellScales && i < g->columns * g->rows; i++)
            g->cellScales[i] = 1.0f;
    mode = 0;
    return 1;
}

int FrontEndUnlockRoom::Leave() {
    state = 0;
    characters.ReleaseScene();
    masks.ReleaseScene();
    return 1;
}

int FrontEndUnlockRoom::LoadGalleries(DownloadJob *job) {
    FrontEnd *f = job ? reinterpret_cast<FrontEnd *>(job->arg0) : nullptr;
    if (!f || f != TheFrontEnd || !f->arenas)
        return 0;
    FrontEndUnlockRoom &r = f->unlockRoom;
    // Render draws the galleries only in state 3, so state 2 keeps them hidden while their cells
    // are being filled.
    r.state = 2;
    SceneArena *arena = &f->arenas[0];
    // The arena is rewound once for both galleries. Load only moves the cursor up to the next
    // boundary, so the masks land behind the characters; a rewind inside Load would overwrite the
    // first scene.
    arena->cursor = arena->start;
    r.characters.Load(arena, "Ai0", "UnlockAi");
    r.masks.Load(arena, "Mask", "UnlockMask");
    r.state = 3;
    return 1;
}

void FrontEndUnlockRoom::Update(GameControls *input) {
    if (state == 1)
        QueueJob(LoadGalleries, owner);
    if (state == 0)
        return;
    if (!move)
        return;
    if (!IsCurrent(move)) {
        move->exitRequest = 0;
        move->interestIndex = -1;
        return;
    }
    if (thePlayer)
        thePlayer->HeroResetIdleTimer();
    // Covers both choosing a gallery and the -1 set on leaving, which becomes 0 on the next frame
    // that gets here. The choice starts at index 2, the characters.
    if (zoomLevel <= 0) {
        move->ownTargetsOff = 0;
        zoomLevel = 0;
        FrontEndRoomInterest(move, 2, input);
        const uint32_t b = input ? input->buttons : 0;
        const bool held = thePlayer && thePlayer->contextMode == PLAYER_HELD;
        if (held && ((b & CONTROL_TRIANGLE) || ((b & CONTROL_CROSS) && move->interestIndex == 0))) {
            FrontEndRoomLeave(move);
            zoomLevel = -1;
        } else if (b & CONTROL_CROSS) {
            zoomLevel = 1;
        }
        // The galleries read the same input further down. Without this, the press that opens a
        // gallery would also count there and could go straight from zoom 1 to zoom 2.
        if (input)
            input->buttons &= ~CONTROL_CROSS;
    }
    mode = move->interestIndex;
    // Cleared on each pass and set again by the active gallery, so the camera is given back as
    // soon as the zoom returns to 0.
    if (owner)
        owner->cameraOverride = 0;
    // The mode can match only one gallery, so at most one is active. Both are still updated,
    // because an inactive one must go on shrinking its enlarged cell and refreshing its light and
    // texts.
    const int charactersActive = mode == 2 && zoomLevel > 0;
    characters.Update(charactersActive, input, &zoomLevel, move);
    const int masksActive = mode == 1 && zoomLevel >= 1;
    masks.Update(masksActive, input, &zoomLevel, move);
    // The galleries share the info window: it is on while either asks for it.
    const UnlockGrid *both[2] = {&characters, &masks};
    const int active[2] = {charactersActive, masksActive};
    for (const UnlockGrid *g : both)
        for (GUIWindow *w : {g->detail, g->info}) {
            // Each window is tested against both galleries, so the shared one gets the same answer
            // on both visits. With masks at zoom 1 the info window is on and both detail windows
            // are off. Testing a gallery against itself alone would let the idle one switch the
            // window off.
            int on = 0;
            for (int k = 0; k < 2; k++)
                on |= active[k] && ((w && w == both[k]->detail && zoomLevel == 2) ||
                                    (w && w == both[k]->info && zoomLevel == 1));
            SetWindow(w, on);
        }
    if (owner && owner->cameraOverride)
        DebugDrawMarker(&owner->cameraMatrix, 0xffffff, 0, 0, 1.0f, 100.0f);
}

const char *FrontEndUnlockRoom::GetBonusLine(int line) const {
    const UnlockGrid *g = mode == 1 ? &masks : mode == 2 ? &characters : nullptr;
    if (!g || line < 0 || line > 1)
        return nullptr;
    return line == 0 ? g->line1 : g->line2;
}

UnlockBonusRecord *FrontEndUnlockRoom::GetCurrentBonus() const {
    // Cells are numbered row by row: row 2, column 3 of a six-column gallery is bonus 15.
    return Unlock.Bonus(characters.row * characters.columns + characters.column);
}

// The galleries.

void UnlockGrid::Init(const char *detailWindow, const char *infoWindow, int columnCount,
                      int rowCount, int gridKind, const char *centreName, int angle,
                      float cameraDistance, LevelContextMove *move, PoolRecord *poolTop,
                      uint32_t poolEnd) {
    columns = columnCount;
    rows = rowCount;
    kind = gridKind;
    distance = cameraDistance;
    column = row = 0;
    ZoStrNCpy(line1, "Line 1", sizeof line1);
    ZoStrNCpy(line2, "Line 2", sizeof line2);
    detail = Gui() ? Gui()->FindWindow(detailWindow, true) : nullptr;
    info = Gui() ? Gui()->FindWindow(infoWindow, true) : nullptr;
    const int cellCount = columns * rows;
    // The arrays stay null without a pool or when LevelTake gives none, so code that uses them
    // tests them first. A 6 by 6 gallery takes 36 * 4 = 144 bytes of scales.
    cellScales =
        poolTop ? static_cast<float *>(LevelTake(poolTop, poolEnd, cellCount * 4, 4)) : nullptr;
    cells = poolTop ? static_cast<ZoHSpecial *>(
                          LevelTake(poolTop, poolEnd, cellCount * sizeof(ZoHSpecial), 4))
                    : nullptr;
    for (int i = 0; cellScales && i < cellCount; i++)
        cellScales[i] = 1.0f;
    if (cells)
        std::memset(static_cast<void *>(cells), 0, cellCount * sizeof(ZoHSpecial));
    ZoSpecialClear(&locked);
    scene = nullptr;
    ZoHSpecial centre{};
    const bool haveCentre = centreName && ZoSpecialFind(LevelScene(), &centre, centreName, 0);
    // The kind is also the gallery's interest index, 1 for masks and 2 for characters, so the move
    // needs more than that many points.
    const bool haveMove = move && move->interest && move->interest->count > kind;
    ZoMtxIdentity(&matrix);
    // The centre special takes precedence, and the interest point is moved onto it with its w
    // kept. Without the special, the gallery stands at the interest point, turned by the given
    // angle. With neither, it stays at the origin.
    if (haveCentre) {
        matrix = LevelSpecialMatrix(&centre);
        if (haveMove) {
            VuVec &p = move->interest->points[kind];
            p = VuVec{matrix.m[3][0], matrix.m[3][1], matrix.m[3][2], p.w};
        }
    } else if (haveMove) {
        ZoMtxRotationY(&matrix, ZoAngle(angle));
        const VuVec &p = move->interest->points[kind];
        matrix.m[3][0] = p.x;
        matrix.m[3][1] = p.y;
        matrix.m[3][2] = p.z;
        matrix.m[3][3] = 1.0f;
    }
    target = Target{};
    target.radius = 1.0f;
    target.verticalScale = 1.0f;
    target.extraAimWidth = 1.0f;
    target.maxAimRange = TARGET_RANGE;
    target.flags = TARGET_SELECTABLE | TARGET_AIMABLE;
    const VuVec c{matrix.m[3][0], matrix.m[3][1], matrix.m[3][2], 1};
    boxMin = {c.x - TARGET_HALF_SIZE.x, c.y - TARGET_HALF_SIZE.y, c.z - TARGET_HALF_SIZE.z};
    boxMax = {c.x + TARGET_HALF_SIZE.x, c.y + TARGET_HALF_SIZE.y, c.z + TARGET_HALF_SIZE.z};
    // The target holds pointers to this grid's own box and matrix. The grid must therefore stay
    // where it is in memory, and changing these fields in Update moves the target.
    target.boundsMin = &boxMin;
    target.boundsMax = &boxMax;
    targetMatrix = matrix;
    target.matrix = &targetMatrix;
    cellPosition = c;
}

void UnlockGrid::ReleaseScene() {
    ReleaseSceneHandle(&scene);
    // The cells and the locked model are handles into the scene, so they are cleared along with
    // it. The array itself belongs to the level pool and is kept for the next Load.
    if (cells)
        std::memset(static_cast<void *>(cells), 0, columns * rows * sizeof(ZoHSpecial));
    ZoSpecialClear(&locked);
}

void UnlockGrid::Load(SceneArena *arena, const char *prefix, const char *sceneName) {
    if (!arena)
        return;
    arena->cursor = Align(arena->cursor, 64);
    ReleaseSceneHandle(&scene);
    scene = ReadArenaScene(arena, sceneName);
    const int cellCount = columns * rows;
    if (cells)
        std::memset(static_cast<void *>(cells), 0, cellCount * sizeof(ZoHSpecial));
    ZoSpecialClear(&locked);
    for (int i = 0; cellScales && i < cellCount; i++)
        cellScales[i] = 1.0f;
    // With no scene the cells stay cleared, and Render passes over them.
    if (!scene)
        return;
    char name[64];
    for (int n = 0; cells && n < cellCount; n++) {
        // The number follows the prefix directly, so with "Ai0" cell 12 is "Ai012" and the locked
        // model is "Ai0Locked".
        std::snprintf(name, sizeof name, "%s%d", prefix, n);
        ZoSpecialFind(scene, &cells[n], name, 0);
    }
    std::snprintf(name, sizeof name, "%sLocked", prefix);
    ZoSpecialFind(scene, &locked, name, 0);
}

LockRecord *UnlockGrid::Record() const {
    return Unlock.GetRecord(kind - 1, row, column);
}

void UnlockGrid::UpdateTexts() {
    const LockRecord *r = Record();
    const int cell = row * columns + column;
    // A cell without a lock record is shown as unlocked.
    if (r && r->locked) {
        // Progress is shown only for items of several parts: two of five set reads "Locked 2/5",
        // while a single part reads just "Locked".
        if (r->partCount < 2)
            ZoStrNCpy(line1, "Locked", sizeof line1);
        else
            std::snprintf(line1, sizeof line1, "Locked %d/%d", UnlockState::CountPartsSet(r),
                          r->partCount);
    } else {
        // Only characters have a name table. An unlocked mask, or a character without a name,
        // reads "Unlocked".
        const char *name =
            kind == UNLOCKGRID_KIND_CHARACTERS ? NameTableGetName(UnlockBonusNames, cell) : nullptr;
        ZoStrNCpy(line1, name ? name : "Unlocked", sizeof line1);
    }
    ZoStrNCpy(line2, " ", sizeof line2);
    const LevelList *list = GameSys.levelList;
    if (kind != UNLOCKGRID_KIND_CHARACTERS || !list)
        return;
    // The second line names the first level whose bonus is this cell. It stays a single space for
    // masks and for cells that no level unlocks.
    for (int i = 0; i < LEVELLIST_MAX && i < list->count; i++)
        if (list->unlockBonus[i] == cell) {
            if (list->names[i])
                ZoStrNCpy(line2, list->names[i], sizeof line2);
            break;
        }
}

void UnlockGrid::Update(int active, GameControls *input, int32_t *zoom, LevelContextMove *move) {
    const VuVec centre{matrix.m[3][0], matrix.m[3][1], matrix.m[3][2], 1};
    const RtlLightSet *lights = TheLevelManager ? TheLevelManager->GetLightSet() : nullptr;
    // Done for an inactive gallery too, because Render draws both galleries with the light
    // gathered here.
    rtlGetPointLights(lights, &light, &centre.x, nullptr, -1, 1.0f);
    const uint32_t b = input ? input->buttons : 0;
    if (active) {
        // The cursor moves only while browsing. At zoom 2 the selected cell is fixed and Triangle
        // is the one button still read.
        if (*zoom == 1) {
            if (b & CONTROL_LEFT)
                column = Wrap(column - 1, columns);
            if (b & CONTROL_RIGHT)
                column = Wrap(column + 1, columns);
            if (b & CONTROL_UP)
                row = Wrap(row - 1, rows);
            if (b & CONTROL_DOWN)
                row = Wrap(row + 1, rows);
            if (b & CONTROL_CIRCLE_SQUARE)
                if (const LockRecord *r = Record())
                    Unlock.SetAllPartsAt(kind - 1, row, column, r->locked ? 0 : 1);
            const LockRecord *r = Record();
            // A cell opens only if it has a record, is unlocked and there is a detail window to
            // show it in.
            if (detail && (b & CONTROL_CROSS) && r && !r->locked)
                ++*zoom;
        }
        if (b & CONTROL_TRIANGLE)
            --*zoom;
        // Offsets are measured from the middle of the grid, and row 0 is at the top. With 6 rows,
        // row 0 lies 1.25 * 2.5 = 3.125 up and row 5 the same distance down. Columns run from
        // negative to positive along the X axis in the same way.
        const float up = UNLOCKGRID_SPACING * ((rows - 1) * 0.5f - row);
        const float across = UNLOCKGRID_SPACING * (column - (columns - 1) * 0.5f);
        for (int i = 0; i < 3; i++)
            (&cellPosition.x)[i] = matrix.m[3][i] + matrix.m[1][i] * up + matrix.m[0][i] * across;
        cellPosition.w = 1;
        boxMin = {cellPosition.x - TARGET_HALF_SIZE.x, cellPosition.y - TARGET_HALF_SIZE.y,
                  cellPosition.z - TARGET_HALF_SIZE.z};
        boxMax = {cellPosition.x + TARGET_HALF_SIZE.x, cellPosition.y + TARGET_HALF_SIZE.y,
                  cellPosition.z + TARGET_HALF_SIZE.z};
        targetMatrix = matrix;
        targetMatrix.m[3][0] = cellPosition.x;
        targetMatrix.m[3][1] = cellPosition.y;
        targetMatrix.m[3][2] = cellPosition.z;
        if (TheTargetManager)
            TheTargetManager->AddTarget(&target);
        // The cursor cell stands in for the move's own targets while browsing.
        // FrontEndUnlockRoom::Update turns them on again at zoom 0.
        if (move)
            move->ownTargetsOff = 1;
        DebugDrawMarker(&matrix, 0xff00, 0, 0, 1.0f, 100.0f);
    }
    // All cells ease back to scale 1 before the selected one is set to 1.5 below. That order holds
    // the selected cell at full size and lets the one just left shrink gradually.
    const float rate = FrameTiming.seek[SEEK_0_1];
    for (int i = 0; cellScales && i < columns * rows; i++)
        SeekFloat(&cellScales[i], 1.0f, rate);
    // The zoom is tested again because Triangle may have brought it to 0 in this same call.
    if (active && *zoom > 0) {
        if (cellScales)
            cellScales[row * columns + column] = UNLOCKGRID_SELECTED_SCALE;
        if (FrontEnd *f = TheFrontEnd) {
            f->cameraOverride = 1;
            f->cameraMatrix = matrix;
            // The distance is -18, so the camera sits 18 units from the gallery's centre against
            // its Z axis. It is placed from the centre and not from the cursor cell.
            for (int i = 0; i < 3; i++)
                f->cameraMatrix.m[3][i] += matrix.m[2][i] * distance;
        }
    }
    UpdateTexts();
}

void UnlockGrid::Render() {
    rtlSetRendererLights(&light);
    const int grid = kind - 1;
    for (int n = 0; cells && n < columns * rows; n++) {
        if (!ZoSpecialExists(&cells[n]))
            continue;
        VuMtx m = LevelSpecialMatrix(&cells[n]);
        const float s = cellScales ? cellScales[n] : 1.0f;
        // Scales the three axes of a local copy and leaves the position row alone, so the cell
        // grows in place.
        for (int r = 0; r < 3; r++)
            for (int c = 0; c < 3; c++)
                m.m[r][c] *= s;
        // Reverses the cell numbering: with 6 columns, cell 15 is row 2, column 3.
        const LockRecord *record = Unlock.GetRecord(grid, n / columns, n % columns);
        // A locked cell uses the shared locked model at its own place, or its own model if the
        // scene has no locked one.
        const ZoHSpecial *draw =
            record && record->locked && ZoSpecialExists(&locked) ? &locked : &cells[n];
        ZoSpecialDrawAt(draw, &m);
    }
}

// The front end.

FrontEnd::FrontEnd(LevelRecord *, int, PoolRecord *poolTop, uint32_t poolEnd)
    : SoleThing(this, QF_FRONTEND) {
    // The owners must be set before a room is entered, since the queued jobs carry them.
    mapRoom.owner = this;
    unlockRoom.owner = this;
    bossRoom.owner = this;
    mapRoom.selectedSet = -1;
    Init(0, poolTop, poolEnd);
}

FrontEnd::~FrontEnd() {
    ReleaseSceneHandle(&mapRoom.scene);
    unlockRoom.characters.ReleaseScene();
    unlockRoom.masks.ReleaseScene();
    unlockRoom.state = 0;
}

void FrontEnd::AllocArenas(PoolRecord *poolTop, uint32_t poolEnd) {
    arenas = nullptr;
    arenaCount = 0;
    if (!poolTop)
        return;
    arenas = static_cast<SceneArena *>(
        LevelTake(poolTop, poolEnd, FRONTEND_ARENAS * sizeof(SceneArena), 16));
    if (!arenas)
        return;
    for (int i = 0; i < FRONTEND_ARENAS; i++) {
        auto *space =
            static_cast<uint8_t *>(LevelTake(poolTop, poolEnd, FRONTEND_ARENA_KB[i] * 1024, 16));
        // Allocation stops at the first arena that does not fit, and arenaCount covers just those
        // that were set up.
        if (!space)
            return;
        const uint32_t start = uint32_t(uintptr_t(space));
        arenas[i].start = start;
        // The cursor starts at the end, so an arena has no room until a job rewinds it to start.
        arenas[i].cursor = start + FRONTEND_ARENA_KB[i] * 1024;
        arenas[i].limit = Align(arenas[i].cursor, 16);
        arenaCount = i + 1;
    }
}

void FrontEnd::Init(int reset, PoolRecord *poolTop, uint32_t poolEnd) {
    // The part under this test takes pool memory and runs at construction only. A reset passes no
    // pool and looks up the map and boss rooms' moves, windows and models again.
    if (!reset) {
        pendingApplied = 0;
        ZoSpecialFind(LevelScene(), &aiCentre, "AiCenter", 0);
        ZoSpecialFind(LevelScene(), &masksCentre, "MasksCenter", 0);
        std::memcpy(static_cast<void *>(rooms), RoomTable, sizeof rooms);
        roomCount = 0;
        // One cursor runs through all the area builds and is committed once after the loop.
        // Nothing else may take from the pool in between, which is why the arenas come afterwards.
        uint8_t *cursor = poolTop ? LevelCursor(poolTop) : nullptr;
        for (int i = 0; rooms[i].name; i++) {
            rooms[i].inside = 0;
            // A room whose area is null is not entered, because Update needs the area for its
            // test.
            rooms[i].area = cursor ? LevelBuildNamedArea(rooms[i].name, &cursor) : nullptr;
            roomCount++;
        }
        if (poolTop)
            LevelCommit(poolTop, poolEnd, cursor, "FrontEnd");
        AllocArenas(poolTop, poolEnd);
    }
    GameSys.levelWon = 1;
    if (!reset && poolTop)
        ReadConfig(poolTop, poolEnd, "Unlock/Unlock.cfg");
    mapRoom.move = FindMove("MapRoom");
    const LevelList *list = GameSys.levelList;
    for (int s = 0; s < FRONTEND_SETS; s++) {
        const int set = FIRST_SET + s;
        const char *name = list && set < list->setCount ? list->sets[set].name : nullptr;
        mapRoom.windows[s] = nullptr;
        ZoSpecialClear(&mapRoom.models[s]);
        if (!name)
            continue;
        char window[64];
        std::snprintf(window, sizeof window, "%sLvlSel", name);
        mapRoom.windows[s] = Gui() ? Gui()->FindWindow(window, true) : nullptr;
        // The model is hidden in the level because Render draws it itself, with the material of
        // the chosen look.
        if (ZoSpecialFind(LevelScene(), &mapRoom.models[s], name, 0))
            ZoSpecialSetVisible(&mapRoom.models[s], 0);
    }
    bossRoom.move = FindMove("BossRoom");
    // The galleries keep their cursors, arrays and scenes across a reset. Running their Init again
    // would need pool memory.
    if (reset)
        return;
    unlockRoom.move = FindMove("UnlockRoom");
    // The angle matters only when the scene has no "AiCenter" special to give the orientation.
    unlockRoom.characters.Init("UnlockBonusChar", "UnlockedBonusInfo", 6, 6,
                               UNLOCKGRID_KIND_CHARACTERS, "AiCenter", CHARACTER_ANGLE,
                               UNLOCKGRID_CAMERA_DISTANCE, unlockRoom.move, poolTop, poolEnd);
    unlockRoom.masks.Init("UnlockBonusMask", "UnlockedBonusInfo", 10, 10, UNLOCKGRID_KIND_MASKS,
                          "MasksCenter", 0, UNLOCKGRID_CAMERA_DISTANCE, unlockRoom.move, poolTop,
                          poolEnd);
}

void FrontEnd::PostLoad(LevelRecord *, PoolRecord *, uint32_t *) {
    // Only the demo chooses its next level here and opens the main menu window; otherwise nothing
    // changes.
    if (!GenFlags[GF_Demo])
        return;
    GameSys.startLevelName = DEMO_LEVEL;
    GameSys.targetLevel = LevelListFind(DEMO_LEVEL);
    if (Gui())
        Gui()->SetWindowState("MainMenu", 1);
}

void FrontEnd::Reset() {
    Init(1, nullptr, 0);
}

void FrontEnd::Update(GameControls *controls, ZoPad **) {
    // Runs on the first update after construction; a reset does not repeat it.
    if (!pendingApplied) {
        Unlock.ApplyPending();
        pendingApplied = 1;
    }
    for (int i = 0; i < roomCount; i++) {
        FrontEndRoom &r = rooms[i];
        const bool in = thePlayer && r.area && SplinePointInside(r.area, &thePlayer->Position());
        // The enter function's result becomes the inside flag, so an entry that answers 0 is tried
        // again next frame. In the same way, a leave that answers 0 keeps the room marked as
        // inside and is repeated.
        if (in && !r.inside)
            r.inside = r.enter ? r.enter(this) : 1;
        else if (!in && r.inside)
            r.inside = r.leave ? (r.leave(this) ? 0 : 1) : 0;
    }
    // The rooms follow the area tests, so an entry is seen in the same frame. They are updated
    // even when the player is elsewhere, because that is when they reset their moves and hide
    // windows.
    bossRoom.Update(controls);
    mapRoom.Update(controls);
    unlockRoom.Update(controls);
}

void FrontEnd::Render(uint32_t) {
    for (int s = 0; s < FRONTEND_SETS; s++) {
        const ZoHSpecial &h = mapRoom.models[s];
        if (!ZoSpecialExists(&h))
            continue;
        const int look = mapRoom.looks[s];
        // A look outside 0 to 3, or one whose material was not found, draws the model with its own
        // materials.
        ZoMtl *mtl = look >= 0 && look < FRONTEND_LOOKS ? mapRoom.materials[s][look] : nullptr;
        ZoSpecialSetOverrideMtl(mtl);
        const VuMtx m = LevelSpecialMatrix(&h);
        ZoSpecialDrawAt(&h, &m);
        // Cleared after each model, so the override does not carry over to the galleries drawn
        // below.
        ZoSpecialSetOverrideMtl(nullptr);
    }
    if (unlockRoom.state == 3) {
        unlockRoom.characters.Render();
        unlockRoom.masks.Render();
    }
}

int32_t FrontEnd::GetCurSelTexture() {
    const GUIImage *image = Gui() ? Gui()->FindImage("heart_gold") : nullptr;
    return image ? image->m_texture : 0;
}
