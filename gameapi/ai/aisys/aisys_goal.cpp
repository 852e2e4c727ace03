// Movement goals and the current path, the lookups of named level records, the
// formation walk over a group's slots, the wire shapes the AI editors draw
// with, and the AI editor module table.
#include "gameapi/ai/aisys/aisys_goal.h"

#include "gameapi/ai/aisys/aieditor_draw.h"
#include "gameapi/ai/aisys/aieditor.h"

#include <cstdio>

#include "zoerror.h"
#include "zofile.h"
#include "zofilepak.h"
#include "zostring.h"

namespace {
// The module's record: the editor modules and the path debug flags.
struct GoalState {
    // Keeping both in one record lets a single assignment reset them together.
    AIEditorModuleTable modules;
    AISysPathDebugFlags pathDebug;
};
GoalState goal;
} // namespace

// These references are bound to members of goal. The reset assigns into goal without replacing it,
// so they stay valid afterwards.
AIEditorModuleTable &AIEditorModules = goal.modules;
AISysPathDebugFlags &AISysPathDebug = goal.pathDebug;

// Empties the module table as well as the debug flags, so editor modules have to be registered
// again after it.
void AISysResetGoal() {
    goal = GoalState{};
    aieditor_ResetCnxTypes();
    aieditor_ResetState();
}

namespace {

// A name field of 16 characters, which keeps no terminator when full,
// against a terminated name (case-insensitive).
bool FieldIs(const char (&field)[16], const char *name) {
    for (int i = 0; i < 16; i++) {
        const int a = ZoToUpper(static_cast<uint8_t>(field[i]));
        const int b = ZoToUpper(static_cast<uint8_t>(name[i]));
        if (a != b)
            return false;
        if (!a)
            return true;
    }
    // All 16 characters matched without a terminator, so the names are equal only if name ends
    // here too. A 17-character name with the same first 16 is refused.
    return name[16] == 0;
}

bool InFormation(const AIGroup *g) {
    return g && (g->flags & AIGROUP_FORMATION);
}

} // namespace

// Sets a creature's goal directly, or through its group's formation when it approaches or wanders
// in one. In the formation case position, pathPos and the ranges passed in are not stored.
void AISysSetMoveGoal(AICreature *ai, const ZoVec *position, const AIPathPos *pathPos, int mode,
                      float rangeA, float rangeB) {
    if (!ai)
        return;
    AIGroup *g = ai->group;
    if (InFormation(g) && (mode == AIMODE_APPROACH || mode == AIMODE_WANDER)) {
        // Only the leader's call walks the slots, and it does so before taking its own goal. The
        // other members just take their goal from the formation. The test for a body keeps a
        // creature without one from matching a null leader.
        if (ai->body && ai->body == g->leader)
            AISysGroupApply(g,
                            mode == AIMODE_WANDER ? AISysGroupWanderSlot : AISysGroupApproachSlot);
        AISysFormationGoal(ai);
        return;
    }
    // A null position or pathPos leaves the earlier target standing, whereas the two ranges are
    // overwritten on each call that gets this far.
    if (position)
        ai->goal_target_pos = *position;
    if (pathPos)
        ai->goal_target = *pathPos;
    ai->goal_range_a = rangeA;
    ai->goal_range_b = rangeB;
    // In a formation, idle is stored as approach, but with the target and ranges given here.
    if (InFormation(g) && mode == AIMODE_IDLE)
        mode = AIMODE_APPROACH;
    // Only the mode bits are replaced; the other movement flags survive.
    ai->move_flags = (ai->move_flags & ~AIMOVE_MODE_MASK) | (uint64_t(mode) & AIMOVE_MODE_MASK);
}

// Returns 1 only if the current path really changed. A null name picks the first path; an unknown
// name, or the path already current, returns 0 and changes nothing.
int AISysSetCurrentPath(AILevelData *level, const char *name) {
    if (!level || !level->network || !level->network->paths || level->network->num_paths < 1)
        return 0;
    AIPath *path = name ? AISysFindPath(level, name) : level->network->paths[0];
    if (!path || path == level->network->current_path)
        return 0;
    level->network->current_path = path;
    return 1;
}

AIPath *AISysFindPath(AILevelData *level, const char *name) {
    if (!level || !name || !level->network || !level->network->paths)
        return nullptr;
    for (int i = 0; i < level->network->num_paths; i++) {
        AIPath *p = level->network->paths[i];
        if (p && FieldIs(p->name, name))
            return p;
    }
    return nullptr;
}

// A null path means the level's current one. Node names are pointers and may be null, so they are
// compared as ordinary strings and not with FieldIs.
AIPathNode *AISysFindPathNode(AILevelData *level, AIPath *path, const char *name) {
    if (!path && level && level->network)
        path = level->network->current_path;
    if (!path || !name || !path->nodes)
        return nullptr;
    for (int i = 0; i < path->num_nodes; i++) {
        AIPathNode *n = &path->nodes[i];
        if (n->name && ZoStrICmp(n->name, name) == 0)
            return n;
    }
    return nullptr;
}

namespace {
// The first of count records whose name field is name.
template <class T> T *FindNamed(T *records, int count, const char *name) {
    if (!records || !name)
        return nullptr;
    for (int i = 0; i < count; i++)
        if (FieldIs(records[i].name, name))
            return &records[i];
    return nullptr;
}
} // namespace

AILocator *AISysFindLocator(AILevelData *level, const char *name) {
    return level ? FindNamed(level->locators, level->num_locators, name) : nullptr;
}

AIArea *AISysFindArea(AILevelData *level, const char *name) {
    return level ? FindNamed(level->areas, level->num_areas, name) : nullptr;
}

// Loads the level's pack file, if used and if it fits, at the top of the pool, then reads the
// level data into the space beneath it. Without a pack the reader gets a null pak and the whole
// pool.
AILevelData *AISysLoadLevel(uint8_t **pool, uint8_t *poolEnd, uint32_t subPoolSize, ZoGScn *scene,
                            const char *dir, const char *subLevel, const char *baseName) {
    ZoFilePak *pak = nullptr;
    uint8_t *end = poolEnd;
    if (AISysUsePakFiles && pool && *pool && poolEnd) {
        char name[256];
        std::snprintf(name, sizeof name, "levels\\%s\\%s\\ai.pak", dir ? dir : "",
                      subLevel ? subLevel : "");
        const int size = ZoFileSize(name);
        // The size is rounded up to a multiple of 16, plus 16 spare bytes: 1000 becomes 1008, then
        // 1024. The comparison with room is strict, so some space is always left below the pack.
        const uintptr_t room = static_cast<uintptr_t>(poolEnd - *pool);
        const uintptr_t need =
            size > 0 ? ((static_cast<uintptr_t>(size) + 15) & ~uintptr_t(15)) + 16 : 0;
        if (size > 0 && need < room) {
            // at is a local cursor, so loading the pack doesn't advance *pool, which still marks
            // where the level data begins.
            uint8_t *at = poolEnd - need;
            pak = ZoFilePakLoad(name, &at, poolEnd, 16);
            if (pak)
                end = reinterpret_cast<uint8_t *>(pak); // the level data stays below the pack
        }
    }
    return AISysReadLevelData(pak, pool, end, subPoolSize, scene, dir, baseName, subLevel);
}

// Calls fn for each occupied slot in walking order and stops early when it returns non-zero.
// Groups not in formation are left untouched.
void AISysGroupApply(AIGroup *group, AIGroupSlotFn fn) {
    if (!InFormation(group) || !fn)
        return;
    const int n = group->num_slots < AIGROUP_MAX_SLOTS ? group->num_slots : AIGROUP_MAX_SLOTS;
    const bool reversed = group->flags & AIGROUP_REVERSED;
    AIGroupSlot *before = nullptr;
    bool turning = false;
    for (int k = 0; k < n; k++) {
        // A reversed group is walked from the back: with four slots the order is 3, 2, 1, 0.
        AIGroupSlot *slot = &group->slots[reversed ? n - 1 - k : k];
        if (!slot->slot_members)
            continue;
        if (fn(group, slot, before, group->leader))
            break;
        // Read after fn, so a change fn makes to the slot's flags counts. The group's turning flag
        // is set or cleared anew from the slots visited in this walk.
        turning = turning || (slot->slot_flags & 2);
        // Empty slots are skipped above, so before is the last occupied slot, and null for the
        // first one.
        before = slot;
    }
    if (turning)
        group->flags |= AIGROUP_TURNING;
    else
        group->flags &= ~AIGROUP_TURNING;
}

namespace {

// The point of angle a on the ellipse of semi-axes (sx, sz) turned by yaw
// about position, at height y.
ZoVec EllipsePoint(const ZoVec *position, ZoAngle yaw, int a, float sx, float sz, float y) {
    ZoVec unit, local, out;
    const ZoVec ahead = {0.0f, 0.0f, 1.0f};
    ZoVecRotateY(&unit, &ahead, a); // (sin a, 0, cos a)
    // Scaling comes before the turn by yaw, so the semi-axes belong to the shape's own frame. A
    // quarter turn, 16384, gives (sx, 0, 0), which yaw then swings round.
    local = {sx * unit.x, 0.0f, sz * unit.z};
    ZoVecRotateY(&out, &local, yaw);
    return {position->x + out.x, y, position->z + out.z};
}

void Prism(const ZoVec *position, ZoAngle yaw, uint32_t colour, int n, float sx, float sz,
           float bottom, float top, bool walls) {
    if (n < 1)
        return;
    for (int i = 1; i <= n; i++) {
        // A full turn is 65536. With n = 8 the first side spans 0 to 8192 and the last ends at
        // 65536, closing the ring. Multiplying before dividing makes each side start where the
        // previous one ended, even when n doesn't divide evenly.
        const int a0 = (i - 1) * 65536 / n, a1 = i * 65536 / n;
        const ZoVec p0 = EllipsePoint(position, yaw, a0, sx, sz, bottom);
        const ZoVec p1 = EllipsePoint(position, yaw, a1, sx, sz, bottom);
        aieditor_DrawLineClipped(colour, p0.x, p0.y, p0.z, p1.x, p1.y, p1.z);
        if (!walls)
            continue;
        aieditor_DrawLineClipped(colour, p0.x, top, p0.z, p1.x, top, p1.z);
        // One upright per side, at its end corner, is enough: the ring closes, so each corner is
        // the end of exactly one side.
        aieditor_DrawLineClipped(colour, p1.x, bottom, p1.z, p1.x, top, p1.z);
    }
}

} // namespace

void AISysDrawCylinder(const ZoVec *centre, uint32_t colour, int, int segments, float radius,
                       float bottom, float top) {
    if (centre)
        Prism(centre, 0, colour, segments, radius, radius, bottom, top, true);
}

void AISysDrawCircle(const ZoVec *centre, uint32_t colour, int, int segments, float radius) {
    if (centre)
        Prism(centre, 0, colour, segments, radius, radius, centre->y, centre->y, false);
}

void AISysDrawRotatedCylinder(const ZoVec *position, ZoAngle yaw, uint32_t colour, int,
                              int segments, float semiX, float semiZ, float bottom, float top) {
    if (position)
        Prism(position, yaw, colour, segments, semiX, semiZ, bottom, top, true);
}

// Adds a module and returns its index in the table, or -1 with an error when the table is full.
int aieditor_Register(const char *name, AIEditorStartFn start, AIEditorUpdateFn update,
                      AIEditorDrawFn draw, AIEditorLeaveFn leave) {
    AIEditorModuleTable &t = AIEditorModules;
    if (t.num_modules >= MAXAIEDITORMODULES) {
        ZO_ERROR("aieditor_Register:Too many modules registered. Increase MAXAIEDITORMODULES.");
        return -1;
    }
    AIEditorModule &m = t.modules[t.num_modules];
    // The entry is cleared first because the name loop copies no terminator; a shorter name relies
    // on the zeros left behind it. Longer names are cut, and a null name stays empty.
    m = AIEditorModule{};
    for (int i = 0; name && i < AIEDITOR_MODULE_NAME_SIZE && name[i]; i++)
        m.name[i] = name[i];
    m.start = start;
    m.update = update;
    m.draw = draw;
    m.leave = leave;
    return t.num_modules++;
}

void AISysEditorSelectModule(int index) {
    // Compared before the new index is stored. Selecting the current module again keeps the
    // selections; only a real change clears them.
    const bool changed = AIEditorModules.current_module != index;
    AIEditorModules.current_module = static_cast<int16_t>(index);
    if (changed)
        aieditor_ClearSelections();
}
