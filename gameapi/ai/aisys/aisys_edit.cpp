// The AI system's side of editing: the level AI file written from the
// editor's record, and the level's AI data rebuilt from it when editing
// ends, so that play goes on over the edited layout.
#include <cstdio>
#include <cstring>

#include "gameapi/ai/aisys/aieditor.h"
#include "gameapi/edtools/edfile.h"
#include "zomemfile.h"
#include "zostring.h"

namespace {

constexpr int kVersion = 17;
constexpr int kGameBlockSize = 1024;

// A null string becomes an empty one, because the path below is formatted with %s, which must not
// be given a null pointer.
const char *Text(const char *s) {
    return s ? s : "";
}

// The game writes its block to a file handle: it goes through a memory
// file into the editor file.
void WriteGameBlock() {
    // Without a hook, or if the memory file can't be opened, no bytes are added to the editor
    // file, not even an empty block.
    if (!AISysHooks.WriteGameLevelDataHook)
        return;
    uint8_t block[kGameBlockSize];
    const ZoFileHandle h = ZoMemFileOpen(block, sizeof block, 1);
    if (!h)
        return;
    AISysHooks.WriteGameLevelDataHook(h);
    // The position after the hook has run is the number of bytes it wrote, so it must be read
    // before the handle is closed.
    const int n = ZoMemFilePos(h);
    ZoMemFileClose(h);
    if (n > 0)
        edfileWrite(block, n);
}

} // namespace

// Compiles the editor's record and writes the blocks in a fixed order after the version number.
// Returns 1 when there is no record or nothing to write, 0 when the file can't be opened, and
// otherwise the result of closing it.
int AISysWriteLevelData() {
    AIEditorRecord *r = aieditor_Record();
    if (!r)
        return 1;
    std::memset(r->compile, 0, sizeof r->compile);
    // aieditor_Compile gets two separate regions, one for its output and one for scratch. With a
    // reserved range as scratch, the output may use the whole compile buffer.
    uint8_t *top = r->compile, *end = r->compile + sizeof r->compile;
    uint8_t *scratch = AIEditor.rangeStart, *scratchEnd = AIEditor.rangeEnd;
    if (!scratch) {
        // No range reserved: the compile buffer's upper half serves.
        end = r->compile + sizeof r->compile / 2;
        // Scratch starts exactly where the output region now ends, so the two halves can't
        // overlap.
        scratch = end;
        scratchEnd = r->compile + sizeof r->compile;
    }
    AIPathNetwork *net = aieditor_Compile(&top, end, &scratch, scratchEnd);
    // Without a network the other blocks still carry what was edited.
    if (!net && !aieditor_HasObjects())
        return 1;
    char path[256];
    std::snprintf(path, sizeof path, "levels\\%s\\%s\\%s.ai2", Text(r->levelDir), Text(r->folder),
                  Text(r->levelName));
    char backup[272];
    std::snprintf(backup, sizeof backup, "%s.bak", path);
    edfileSetDevice(EDFILE_DEVICE_FILE);
    // The copy has to come before the open for writing, so that the backup holds the file as it
    // was before this save.
    edfileCopy(path, backup);
    edfileSetDevice(EDFILE_DEVICE_FILE);
    if (!edfileOpen(path, 1))
        return 0;
    edfileWriteInt(kVersion);
    aieditor_WritePathBlock(net);
    aieditor_WriteAreas();
    aieditor_WriteLocators(net);
    aieditor_WriteCreatures(net);
    aieditor_WriteAntinodes();
    WriteGameBlock();
    return edfileClose();
}

// Rebuilds the level in place: the pool is zeroed and filled again from its start. Pointers into
// it from before no longer name the same records, so references must be captured before this call
// and restored after it.
void AISysRebuildLevelData() {
    AIEditorRecord *r = aieditor_Record();
    AILevelData *level = r ? r->level : nullptr;
    if (!level || !level->pool_start)
        return;
    std::memset(level->pool_start, 0, level->pool_size);
    uint8_t *cursor = level->pool_start;
    uint8_t *scratch = AIEditor.rangeStart, *scratchEnd = AIEditor.rangeEnd;
    if (!scratch) {
        // Here the output goes to the level's pool, so the whole compile buffer is free to serve
        // as scratch.
        scratch = r->compile;
        scratchEnd = r->compile + sizeof r->compile;
    }
    level->network = aieditor_Compile(&cursor, level->pool_end, &scratch, scratchEnd);
    for (AIGroup &g : level->groups)
        g = AIGroup{};
    // The counts and arrays still describe the zeroed pool. They are emptied before
    // aieditor_ApplyObjects, which continues at the cursor where the network ended.
    level->num_areas = level->num_locators = level->num_creatures = level->num_antinodes = 0;
    level->areas = nullptr;
    level->locators = nullptr;
    level->creatures = nullptr;
    level->antinodes = nullptr;
    aieditor_ApplyObjects(level, &cursor, level->pool_end);
    AIPathNetwork *net = level->network;
    // Play resumes on the first path, whichever path was current before the rebuild.
    if (net && net->num_paths && net->paths[0] && net->current_path != net->paths[0])
        net->current_path = net->paths[0];
}

namespace {

// Tests the address only, over a half-open range, so it also works for a stale pointer whose
// record has been overwritten.
bool InPool(const AILevelData *level, const void *p) {
    const auto *b = static_cast<const uint8_t *>(p);
    return level && level->pool_start && b >= level->pool_start && b < level->pool_end;
}

// The element of base[0..count) that p points into, or -1.
template <class T> int IndexIn(const T *base, int count, const void *p) {
    if (!base || count <= 0)
        return -1;
    const auto *b = reinterpret_cast<const uint8_t *>(base);
    const auto *q = static_cast<const uint8_t *>(p);
    // The range is checked before the division. A pointer inside an element counts as that
    // element: with 24-byte elements, offset 50 gives index 2.
    if (q < b || q >= b + sizeof(T) * uint32_t(count))
        return -1;
    return int(uint32_t(q - b) / sizeof(T));
}

void SetName(AILevelRef *ref, const char *name) {
    std::memset(ref->name, 0, sizeof ref->name);
    ZoStrNCpy(ref->name, name, sizeof ref->name);
}

// Finds the path a reference names, in the network as it is now. Names are compared with case,
// over at most the size of the reference's name field.
AIPath *FindPath(const AILevelData *level, const AILevelRef *ref) {
    const AIPathNetwork *net = level ? level->network : nullptr;
    if (!net || !net->paths)
        return nullptr;
    // The remembered index is tried first, which tells paths of the same name apart. Only
    // AIREF_PATH keeps a path index in a; for nodes and connections a is a node index, so they go
    // straight to the search by name.
    if (ref->kind == AIREF_PATH && ref->a < net->num_paths && net->paths[ref->a] &&
        !std::strncmp(net->paths[ref->a]->name, ref->name, sizeof ref->name))
        return net->paths[ref->a];
    for (int i = 0; i < net->num_paths; i++)
        if (net->paths[i] && !std::strncmp(net->paths[i]->name, ref->name, sizeof ref->name))
            return net->paths[i];
    return nullptr;
}

// The node standing where one stood, else the one of the same index.
int FindNode(const AIPath *path, const ZoVec &at, int index) {
    for (int i = 0; i < path->num_nodes; i++) {
        const ZoVec &p = path->nodes[i].pos;
        if (p.x == at.x && p.y == at.y && p.z == at.z)
            return i;
    }
    return index < path->num_nodes ? index : -1;
}

} // namespace

// Turns a pointer into a description that outlives the pool's contents: a kind, a name, and for
// nodes and connections also indices and positions. It reads the records themselves, so it must
// run while they are still intact.
void AISysLevelRefCapture(const AILevelData *level, const void *p, AILevelRef *ref) {
    *ref = AILevelRef{};
    if (!p)
        return;
    if (!InPool(level, p)) {
        ref->kind = AIREF_OUTSIDE;
        // Memory outside the pool is not touched by the rebuild, so the pointer itself is kept and
        // handed back unchanged.
        ref->kept = p;
        return;
    }
    // This stands unless a record is found below. A pool pointer that matches no known record then
    // resolves to null instead of to a stale address.
    ref->kind = AIREF_GONE;
    if (const AIPathNetwork *net = level->network) {
        for (int i = 0; net->paths && i < net->num_paths; i++) {
            const AIPath *path = net->paths[i];
            if (!path)
                continue;
            int k;
            if (p == path) {
                ref->kind = AIREF_PATH;
                ref->a = uint8_t(i);
            } else if ((k = IndexIn(path->nodes, path->num_nodes, p)) >= 0) {
                ref->kind = AIREF_NODE;
                ref->a = uint8_t(k);
                ref->at[0] = path->nodes[k].pos;
            } else if ((k = IndexIn(path->cnx, path->num_cnx, p)) >= 0) {
                ref->kind = AIREF_CNX;
                // A connection is remembered by its two end nodes and not by its own index, so it
                // is found again even if the connections were reordered.
                ref->a = path->cnx[k].node_a;
                ref->b = path->cnx[k].node_b;
                if (ref->a < path->num_nodes)
                    ref->at[0] = path->nodes[ref->a].pos;
                if (ref->b < path->num_nodes)
                    ref->at[1] = path->nodes[ref->b].pos;
            } else {
                continue;
            }
            SetName(ref, path->name);
            return;
        }
    }
    int k;
    if ((k = IndexIn(level->areas, level->num_areas, p)) >= 0) {
        ref->kind = AIREF_AREA;
        SetName(ref, level->areas[k].name);
    } else if ((k = IndexIn(level->locators, level->num_locators, p)) >= 0) {
        ref->kind = AIREF_LOCATOR;
        SetName(ref, level->locators[k].name);
    }
}

// Looks the description up in the level as it is now, and returns null when nothing matches. The
// result is untyped; the caller casts it to the type of the pointer that was captured.
void *AISysLevelRefResolve(const AILevelData *level, const AILevelRef *ref, int *reversed) {
    if (reversed)
        *reversed = 0;
    switch (ref->kind) {
    case AIREF_OUTSIDE:
        return const_cast<void *>(ref->kept);
    case AIREF_PATH:
        return FindPath(level, ref);
    case AIREF_NODE: {
        AIPath *path = FindPath(level, ref);
        const int n = path ? FindNode(path, ref->at[0], ref->a) : -1;
        return n >= 0 ? &path->nodes[n] : nullptr;
    }
    case AIREF_CNX: {
        AIPath *path = FindPath(level, ref);
        const int a = path ? FindNode(path, ref->at[0], ref->a) : -1;
        const int b = path ? FindNode(path, ref->at[1], ref->b) : -1;
        // Without a path both a and b are -1, so the loop condition also keeps path from being
        // dereferenced when it is null.
        for (int i = 0; a >= 0 && b >= 0 && i < path->num_cnx; i++) {
            AIPathCnx *c = &path->cnx[i];
            if (c->node_a == a && c->node_b == b)
                return c;
            // The same two nodes joined in the opposite order still count as the connection, but
            // the caller must then mirror whatever it measures along it.
            if (c->node_a == b && c->node_b == a) {
                if (reversed)
                    *reversed = 1;
                return c;
            }
        }
        return nullptr;
    }
    case AIREF_AREA:
        for (int i = 0; level && i < level->num_areas; i++)
            if (!ZoStrICmp(level->areas[i].name, ref->name))
                return &level->areas[i];
        return nullptr;
    case AIREF_LOCATOR:
        for (int i = 0; level && i < level->num_locators; i++)
            if (!ZoStrICmp(level->locators[i].name, ref->name))
                return &level->locators[i];
        return nullptr;
    default:
        return nullptr;
    }
}

// Only the two pointers are captured. The other fields stay in the position itself, so the restore
// must be given the same position, with those values still in it.
void AISysPathPosCapture(const AILevelData *level, const AIPathPos *pos, AIPathPosRef *ref) {
    AISysLevelRefCapture(level, pos->path, &ref->path);
    AISysLevelRefCapture(level, pos->cnx, &ref->cnx);
}

void AISysPathPosRestore(const AILevelData *level, AIPathPos *pos, const AIPathPosRef *ref) {
    // The path is resolved first because the connection is only meaningful on it. Losing the path
    // clears the whole position; losing just the connection keeps the path and drops the flags
    // that depended on a connection.
    pos->path = static_cast<AIPath *>(AISysLevelRefResolve(level, &ref->path, nullptr));
    int reversed = 0;
    pos->cnx = pos->path
                   ? static_cast<AIPathCnx *>(AISysLevelRefResolve(level, &ref->cnx, &reversed))
                   : nullptr;
    // A connection that now belongs to another path is no position on this one.
    if (pos->cnx && ref->cnx.kind == AIREF_CNX &&
        IndexIn(pos->path->cnx, pos->path->num_cnx, pos->cnx) < 0)
        pos->cnx = nullptr;
    pos->scan_index = 0;
    if (!pos->path) {
        *pos = AIPathPos{};
        return;
    }
    if (!pos->cnx) {
        pos->reverse = 0;
        pos->flags &= static_cast<uint16_t>(~(AIPATHPOS_LOCATED | AIPATHPOS_ROUTE_SETTLED));
        return;
    }
    if (reversed) {
        // The ends have swapped, so the place is measured from the other one: along 0.25 becomes
        // 0.75, side 2 becomes -2, and the direction bit flips. The creature stays at the same
        // spot.
        pos->along = 1.0f - pos->along;
        pos->side = -pos->side;
        pos->reverse ^= 1;
    }
}

void AISysCreatureRefsCapture(const AILevelData *level, const AICreature *ai,
                              AICreatureRefs *refs) {
    AISysPathPosCapture(level, &ai->path_pos, &refs->pathPos);
    AISysPathPosCapture(level, &ai->goal_target, &refs->goalTarget);
    AISysPathPosCapture(level, &ai->inst.actionPath, &refs->actionPath);
    AISysLevelRefCapture(level, ai->goal_node, &refs->goalNode);
    AISysLevelRefCapture(level, ai->jump_node, &refs->jumpNode);
    AISysLevelRefCapture(level, ai->area, &refs->area);
    AISysLevelRefCapture(level, ai->locator, &refs->locator);
    AISysLevelRefCapture(level, ai->respawn_locator, &refs->respawn);
}

void AISysCreatureRefsRestore(const AILevelData *level, AICreature *ai,
                              const AICreatureRefs *refs) {
    // path_pos has to be restored before the index checks further down, which test node_index and
    // route against its path.
    AISysPathPosRestore(level, &ai->path_pos, &refs->pathPos);
    AISysPathPosRestore(level, &ai->goal_target, &refs->goalTarget);
    AISysPathPosRestore(level, &ai->inst.actionPath, &refs->actionPath);
    ai->goal_node =
        static_cast<AIPathNode *>(AISysLevelRefResolve(level, &refs->goalNode, nullptr));
    ai->jump_node =
        static_cast<AIPathNode *>(AISysLevelRefResolve(level, &refs->jumpNode, nullptr));
    ai->area = static_cast<AIArea *>(AISysLevelRefResolve(level, &refs->area, nullptr));
    ai->locator = static_cast<AILocator *>(AISysLevelRefResolve(level, &refs->locator, nullptr));
    ai->respawn_locator =
        static_cast<AILocator *>(AISysLevelRefResolve(level, &refs->respawn, nullptr));
    // These pointers have no captured reference. Those into the pool are dropped, while a
    // face_target outside it stays valid and is kept.
    if (InPool(level, ai->wander_cnx))
        ai->wander_cnx = nullptr;
    for (AIPathCnx *&c : ai->corner_cnx)
        if (InPool(level, c))
            c = nullptr;
    if (InPool(level, ai->face_target))
        ai->face_target = nullptr;
    const AIPath *path = ai->path_pos.path;
    if (!path || ai->node_index >= path->num_nodes)
        ai->node_index = -1;
    // Indices are kept if they still fit the new path. Route 2 on a path that now has two routes
    // becomes 255, and its cursor goes back to 0.
    if (!path || ai->route >= path->num_routes) {
        ai->route = 255;
        ai->route_cursor = 0;
    } else if (ai->route_cursor >= path->routes[ai->route].num_nodes) {
        ai->route_cursor = 0;
    }
    // num_creatures is the count after the rebuild, so an index past the edited list is replaced
    // by 255.
    if (!level || ai->placed_index >= level->num_creatures)
        ai->placed_index = 255;
}
