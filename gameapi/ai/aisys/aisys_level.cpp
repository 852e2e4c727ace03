// The level AI data reader: one ".ai2" file into one AILevelData record,
// every record carved from the level's AI sub-pool. The file has no magic;
// it begins with its version, and older versions lack whole blocks or fields.
// Count and index bytes are unsigned (the editor writes networks of up to
// 254 nodes). A file that breaks the format (a count beyond the table it
// counts, an index beyond what was read, a truncated block) is refused with a
// warning and the record stays as far as it was read.
#include <cstdio>

#include "gameapi/ai/aisys/aiscript_local.h"
#include "gameapi/ai/aisys/aisys.h"

#include "zoerror.h"
#include "zofilepak.h"
#include "zomemfile.h"
#include "zostring.h"

namespace {

constexpr int kMaxPlaced = 255;
constexpr int kMaxNameLength = 1024; // an int-counted node name

// The state shared by all the read functions. Once bad is set, reads yield zeros and carving
// yields null, so a caller may read a run of fields unchecked; loops test bad to stop early. The
// calls must follow the file's layout exactly, as nothing in it marks where a field begins.
struct Reader {
    ZoFileHandle file;
    int version;
    uint8_t **top; // the sub-pool's cursor
    uint8_t *end;
    ZoGScn *scene;
    bool bad;

    // A truncated read refuses the rest of the file once.
    void Refuse(const char *what) {
        // Only the first fault is reported; those that follow from it stay silent.
        if (!bad)
            ZO_WARNING("AISysReadLevelData: %s; the rest of the file is ignored", what);
        bad = true;
    }
    // A read that fails or comes up short clears the whole destination, so no caller sees half a
    // value or uninitialised bytes.
    void Raw(void *dst, int n) {
        auto *d = static_cast<uint8_t *>(dst);
        if (bad || n <= 0 || ZoFileRead(file, d, n) != n) {
            for (int i = 0; i < n; i++)
                d[i] = 0;
            if (n > 0)
                Refuse("the file ends early");
        }
    }
    uint8_t Byte() {
        uint8_t v;
        Raw(&v, 1);
        return v;
    }
    // A count or length byte, unsigned.
    uint8_t Count() { return Byte(); }
    uint16_t Short() {
        uint8_t b[2];
        Raw(b, 2);
        // The low byte comes first: 0x34 0x12 gives 0x1234, whatever the byte order of the
        // machine.
        return static_cast<uint16_t>(b[0] | b[1] << 8);
    }
    uint32_t Int() {
        uint8_t b[4];
        Raw(b, 4);
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    float Float() {
        const uint32_t w = Int();
        float f;
        // The bits are copied, not converted, so the file's four bytes are taken as the float
        // itself.
        __builtin_memcpy(&f, &w, 4);
        return f;
    }
    void Vec(ZoVec *v) {
        v->x = Float();
        v->y = Float();
        v->z = Float();
    }
    void Skip(int n) {
        for (int i = 0; i < n; i++)
            Byte();
    }
    // A fixed name field, terminated whatever the file holds.
    void Name(char *out, int size) {
        Raw(out, size);
        out[size - 1] = 0;
    }
    // count records of size bytes from the pool; null for none or after the
    // allocator's report.
    void *Carve(uint32_t count, uint32_t size) {
        if (bad || count == 0)
            return nullptr;
        // The size is computed in 64 bits, as a large count would wrap in 32: 0x20000000 records
        // of 16 bytes would come out as 0. The comparison with the room left also comes before the
        // cast to int below.
        const uint64_t bytes = uint64_t(count) * size;
        if (bytes > uint64_t(end - *top)) {
            Refuse("a count larger than the AI pool");
            return nullptr;
        }
        void *p = AIBufferCarve(top, end, int(bytes), "AISysBufferAlloc: No buffer!!!!!",
                                "AISysBufferAlloc: Level buffer not big enough!!!!!!!!!!!!");
        if (!p)
            bad = true;
        return p;
    }
    // No constructor runs on the carved records, so T must be a type that can be used as plain
    // memory.
    template <class T> T *Array(uint32_t count) {
        return static_cast<T *>(Carve(count, sizeof(T)));
    }
    // A counted name (length byte or int, including the terminator): the
    // carved text, or null for none.
    char *Counted(uint32_t length) {
        if (length == 0 || bad)
            return nullptr;
        // One byte more than the file's length is carved, so the text is terminated even when the
        // file leaves the terminator out.
        auto *s = static_cast<char *>(Carve(length + 1, 1));
        if (!s)
            return nullptr;
        Raw(s, int(length));
        s[length] = 0;
        return s;
    }
    // A counted name into a fixed buffer of 256 bytes.
    void CountedTo(char out[256]) {
        // A length byte is at most 255, so the terminator still falls inside the 256 bytes.
        const uint8_t n = Count();
        Raw(out, n);
        out[n] = 0;
    }
};

// Formatting a null pointer with %s is undefined, so a missing name becomes an empty one.
const char *Text(const char *s) {
    return s ? s : "";
}

int32_t SignExtend16(uint16_t v) {
    // The upper half of the range turns negative: 0xC000 becomes -16384.
    return static_cast<int16_t>(v);
}

void FindNodeSpecial(Reader &in, ZoHSpecial *special, uint8_t *has, ZoVec *offset,
                     int32_t *yawOffset) {
    char name[256];
    in.CountedTo(name);
    // An empty name ends the entry: no offset and no yaw follow it in the file.
    if (!name[0])
        return;
    // Read before the scene is looked at, because these bytes are in the file whether or not the
    // special can be found.
    in.Vec(offset);
    if (yawOffset)
        *yawOffset = static_cast<int32_t>(in.Int());
    if (in.scene && ZoSpecialFind(in.scene, special, name, 1))
        *has = 1;
}

void ReadNode(Reader &in, AIPath *path, AIPathNode *node) {
    const uint32_t nameLength = in.Int();
    // The length is checked before any memory is taken for it. After this refusal the node is left
    // incomplete, and ReadPath drops the path's counts.
    if (nameLength > uint32_t(kMaxNameLength)) {
        in.Refuse("a node name longer than 1024 bytes");
        return;
    }
    node->name = in.Counted(nameLength);
    in.Vec(&node->pos);
    node->radius = in.Float();
    // Kept squared so that distance tests, like the dead end check in MoveSlot, need no square
    // root.
    node->radius_sq = node->radius * node->radius;
    if (in.version >= 8) {
        node->floor_y = in.Float();
        node->ceil_y = in.Float();
    } else {
        // Files before version 8 hold no heights, so the node gets the same fixed reach above and
        // below its position.
        node->floor_y = node->pos.y - AISysNodeHeight;
        node->ceil_y = node->pos.y + AISysNodeHeight;
    }
    // The same limits relative to the node: a position at 10 with a floor of 8 and a ceiling of 13
    // gives -2 and 3.
    node->floor_dy = node->floor_y - node->pos.y;
    node->ceil_dy = node->ceil_y - node->pos.y;
    node->num_cnx = in.Count();
    node->node_flags = in.Byte();
    in.Skip(1);
    node->state_flags = in.Byte();
    node->node_value = static_cast<int16_t>(in.Short());
    in.Skip(1);
    FindNodeSpecial(in, &node->special, &node->has_special, &node->special_offset, nullptr);
    // The index list is in the file only when the path has connections, so a path without them
    // must not read it.
    if (path->num_cnx) {
        node->cnx_list = in.Array<AIPathCnx *>(node->num_cnx);
        for (int i = 0; i < node->num_cnx; i++) {
            const uint16_t c = in.Short();
            // A bad index costs only its own entry: it is reported, nothing is stored for it, and
            // reading goes on with the next.
            if (c >= path->num_cnx) {
                if (!in.bad)
                    ZO_WARNING("AISysReadLevelData: path %.16s node connection %d out of range",
                               path->name, c);
            } else if (node->cnx_list) {
                node->cnx_list[i] = &path->cnx[c];
            }
        }
        // An odd number of 2-byte indices is padded to a multiple of four: three take 6 bytes and
        // 2 are skipped.
        if (node->num_cnx & 1)
            in.Skip(2);
    }
    // Without a list the count must be 0 too, or a loop over num_cnx would read through null.
    if (!node->cnx_list)
        node->num_cnx = 0;
    if (in.version >= 5) {
        node->route_bits = in.Short();
        node->exit_bits = in.Short();
    }
    node->cache_node[0] = node->cache_node[1] = AIPATH_NO_NODE;
}

// n rows of n bytes.
uint8_t **ReadTable(Reader &in, int n) {
    // Null when n is 0. Each row is carved just before it is read; after a failure the remaining
    // rows get no memory, and bad tells the caller.
    auto **rows = in.Array<uint8_t *>(uint32_t(n));
    for (int i = 0; rows && i < n; i++) {
        rows[i] = in.Array<uint8_t>(uint32_t(n));
        if (rows[i])
            in.Raw(rows[i], n);
    }
    return rows;
}

// A null list passes. The result matters less than the refusal, since the callers here go on and
// ReadPath acts on bad.
bool NodeIndicesValid(Reader &in, const uint8_t *nodes, int count, int numNodes) {
    for (int i = 0; nodes && i < count; i++)
        if (nodes[i] >= numNodes) {
            in.Refuse("a route node out of range");
            return false;
        }
    return true;
}

void ReadRoute(Reader &in, AIPath *path, AIRoute *route) {
    const uint8_t nameLength = in.Count();
    // A route without a name has no body in the file, but its list of users below is still there.
    if (nameLength) {
        route->name = in.Counted(nameLength);
        route->num_nodes = in.Count();
        route->num_exits = in.Count();
        in.Skip(2);
        // A route's nodes are drawn from the path's, so larger counts mean a broken file; they are
        // rejected before any table is sized by them.
        if (route->num_nodes > path->num_nodes || route->num_exits > path->num_nodes) {
            in.Refuse("a route count beyond the path's nodes");
            route->num_nodes = route->num_exits = 0;
            return;
        }
        if (route->num_nodes && path->num_nodes) {
            // Two views of the same route: node_member has one byte for every node of the path,
            // nodes lists only those on the route, and the next-hop table is sized by the latter.
            route->node_member = in.Array<uint8_t>(path->num_nodes);
            if (route->node_member)
                in.Raw(route->node_member, path->num_nodes);
            route->nodes = in.Array<uint8_t>(route->num_nodes);
            if (route->nodes)
                in.Raw(route->nodes, route->num_nodes);
            route->next_hop = ReadTable(in, route->num_nodes);
            if (route->num_exits) {
                route->exits = in.Array<uint8_t>(route->num_exits);
                if (route->exits)
                    in.Raw(route->exits, route->num_exits);
            }
            NodeIndicesValid(in, route->nodes, route->num_nodes, path->num_nodes);
            NodeIndicesValid(in, route->exits, route->num_exits, path->num_nodes);
        }
        // A route lacking any of its three tables is given no nodes, so nobody who goes by the
        // counts reaches a null table.
        if (!route->next_hop || !route->node_member || !route->nodes) {
            route->num_nodes = 0;
            route->num_exits = 0;
        }
        if (!route->exits)
            route->num_exits = 0;
    }
    const uint8_t users = in.Count();
    for (int u = 0; u < users && !in.bad; u++) {
        char name[256];
        // The name is read even when there is no hook to look it up, to keep the position in the
        // file right.
        in.CountedTo(name);
        if (!AISysHooks.RouteUserFromNameHook || in.bad)
            continue;
        // The result is taken as a signed byte, so a 255 from the hook counts as -1, which is no
        // type, and is passed over.
        const int t = static_cast<int8_t>(AISysHooks.RouteUserFromNameHook(name));
        if (t < 0)
            continue;
        // Types 0 to 63 have their own bit. A higher one has none, so type 70 opens the route to
        // every user and is noted as bit 63 in user_list.
        if (t < 64) {
            route->user_mask |= 1ull << t;
            route->user_list |= 1ull << t;
        } else {
            route->user_mask = ~0ull;
            route->user_list |= 1ull << 63;
        }
    }
}

AIPath *ReadPath(Reader &in) {
    auto *path = in.Array<AIPath>(1);
    if (!path)
        return nullptr;
    in.Name(path->name, 16);
    path->num_nodes = in.Count();
    path->path_flags = in.Byte();
    // Version 1 counts connections in one byte, later versions in two.
    path->num_cnx = in.version == 1 ? in.Count() : in.Short();
    path->stamp = 1;
    path->cnx = in.Array<AIPathCnx>(path->num_cnx);
    for (int i = 0; i < path->num_cnx && !in.bad; i++) {
        AIPathCnx *c = &path->cnx[i];
        c->node_a = in.Byte();
        // Both ends are checked against the node count before anything can index the nodes with
        // them; a bad one refuses the file.
        c->node_b = in.Byte();
        if (c->node_a >= path->num_nodes || c->node_b >= path->num_nodes)
            in.Refuse("a connection's node out of range");
        // The two flag words grew with the format: one byte each before version 9, two bytes
        // before version 12, four from then on.
        if (in.version < 9) {
            c->flags_ab = in.Byte();
            c->flags_ba = in.Byte();
        } else if (in.version < 12) {
            c->flags_ab = in.Short();
            c->flags_ba = in.Short();
        } else {
            c->flags_ab = in.Int();
            c->flags_ba = in.Int();
        }
        // A second copy keeps the flags as the file gave them, apart from the pair that is tested
        // when a connection is entered.
        c->saved_flags_ab = c->flags_ab;
        c->saved_flags_ba = c->flags_ba;
        c->yaw = static_cast<int16_t>(in.Short());
        c->route_bits = in.Short();
        c->length3d = in.Float();
        c->length = in.Float();
    }
    if (!path->cnx)
        path->num_cnx = 0;
    if (in.version == 1)
        in.Skip(1);
    // The nodes come after the connections because ReadNode turns connection numbers into
    // addresses within path->cnx.
    path->nodes = in.Array<AIPathNode>(path->num_nodes);
    for (int i = 0; i < path->num_nodes && !in.bad; i++)
        ReadNode(in, path, &path->nodes[i]);
    // A row for each node being left and a column for each destination; ApproachChoice shows how
    // an entry is used.
    path->next_hop = ReadTable(in, path->num_nodes);
    if (in.version >= 5) {
        path->num_routes = in.Count();
        path->routes = in.Array<AIRoute>(path->num_routes);
        for (int r = 0; r < path->num_routes && !in.bad; r++)
            ReadRoute(in, path, &path->routes[r]);
        if (!path->routes)
            path->num_routes = 0;
    }
    if (in.bad || !path->nodes || !path->next_hop) {
        // Nothing half read is searched: the path keeps its name only.
        path->num_nodes = 0;
        path->num_cnx = 0;
        path->num_routes = 0;
        path->next_hop = nullptr;
    }
    // A refused path is still returned, with its counts at 0; null means only that the record
    // itself could not be carved.
    return path;
}

AIPathNetwork *ReadNetwork(Reader &in) {
    // Only the low byte of the int is used, which fits the byte-sized path count and the byte
    // indices that name paths.
    const uint8_t count = static_cast<uint8_t>(in.Int());
    if (count == 0 || in.bad)
        return nullptr;
    auto *net = in.Array<AIPathNetwork>(1);
    if (!net)
        return nullptr;
    net->paths = in.Array<AIPath *>(count);
    if (!net->paths)
        return nullptr;
    for (int i = 0; i < count && !in.bad; i++) {
        net->paths[i] = ReadPath(in);
        if (!net->paths[i])
            return nullptr;
        // Raised after each path is stored, so the count never covers an empty entry. A path that
        // was refused is counted as well, but has nothing in it.
        net->num_paths = static_cast<uint8_t>(i + 1);
    }
    return net;
}

// An int count of records of size bytes; a negative count is none.
uint32_t BlockCount(Reader &in) {
    const int32_t n = static_cast<int32_t>(in.Int());
    if (n < 0) {
        // Taken as unsigned, a negative count would look like a huge one, so it is refused here.
        in.Refuse("a negative count");
        return 0;
    }
    return in.bad ? 0 : uint32_t(n);
}

// A counted block of records, each read by readOne; the count kept is of those begun.
template <class T, class ReadOne>
void ReadBlock(Reader &in, T *&items, int32_t &count, ReadOne readOne) {
    const uint32_t n = BlockCount(in);
    items = in.Array<T>(n);
    // If a file announces ten records and ends inside the fourth, the count kept is 4 and the
    // fields missing from the fourth are zeros.
    for (uint32_t i = 0; items && i < n && !in.bad; i++) {
        readOne(&items[i], i);
        count = int32_t(i + 1);
    }
}

void ReadAreas(Reader &in, AILevelData *level) {
    ReadBlock(in, level->areas, level->num_areas, [&](AIArea *a, uint32_t) {
        in.Name(a->name, 16);
        in.Vec(&a->pos);
        a->half_x = in.Float();
        a->height = in.Float();
        a->half_z = in.Float();
        a->yaw = static_cast<int16_t>(in.Short());
        in.Skip(2);
    });
}

// A path index byte and a connection index short, range-checked against
// what was read.
void ReadPathPlace(Reader &in, AILevelData *level, AIPathPos *pos, const char *owner) {
    // All four bytes are read before any check, so a wrong index leaves the file position right.
    // It only brings a warning, and the owner goes without a path or connection. The level must
    // have a network; ReadBody sees to that.
    const uint8_t p = in.Byte();
    pos->reverse = in.Byte();
    const uint16_t c = in.Short();
    if (in.bad)
        return;
    AIPathNetwork *net = level->network;
    if (p >= net->num_paths) {
        ZO_WARNING("AISysReadLevelData: %.16s names path %d of %d", owner, p, net->num_paths);
        return;
    }
    // The path is kept even when the connection number turns out to be wrong.
    pos->path = net->paths[p];
    if (c >= pos->path->num_cnx) {
        ZO_WARNING("AISysReadLevelData: %.16s names connection %d of %d", owner, c,
                   pos->path->num_cnx);
        return;
    }
    pos->cnx = &pos->path->cnx[c];
}

void ReadLocators(Reader &in, AILevelData *level) {
    ReadBlock(in, level->locators, level->num_locators, [&](AILocator *l, uint32_t) {
        in.Name(l->name, 16);
        in.Vec(&l->pos);
        l->yaw = SignExtend16(in.Short());
        ReadPathPlace(in, level, &l->path_pos, l->name);
        l->path_pos.along = in.Float();
        l->path_pos.side = in.Float();
        // Before version 15 the field is not in the file, and reading it would shift all that
        // follows.
        if (in.version >= 15)
            l->yaw_offset = static_cast<int32_t>(in.Int());
    });
}

// A linear search without regard to case. Of several items with the same name the first is found;
// with a count of 0 the result is null and items is not touched.
template <class T> T *FindNamed(T *items, int32_t count, const char *name) {
    for (int i = 0; i < count; i++)
        if (ZoStrICmp(items[i].name, name) == 0)
            return &items[i];
    return nullptr;
}

AIArea *FindArea(AILevelData *level, const char *name) {
    return FindNamed(level->areas, level->num_areas, name);
}

AILocator *FindLocator(AILevelData *level, const char *name) {
    return FindNamed(level->locators, level->num_locators, name);
}

// An int flag and, when it is set, a name of 16 bytes.
bool FlaggedName(Reader &in, char name[16]) {
    // A zero flag means that no name bytes follow. A name cut off by the end of the file also
    // gives false, so it is not looked up.
    if (!in.Int())
        return false;
    in.Name(name, 16);
    return !in.bad;
}

// A nonzero value from the file wins, then the hook's value for the type. With neither, a file
// that has the field keeps its 0, and an older one gets 1.
float Sense(AITypeDistanceFn hook, int type, float fromFile, bool fileHasIt) {
    if (fileHasIt && fromFile != 0.0f)
        return fromFile;
    if (hook)
        return hook(type);
    return fileHasIt ? fromFile : 1.0f;
}

// Reads one creature in file order. The areas and locators it names must already be in the level,
// and the type must be known before the senses are filled in at the end.
void ReadPlaced(Reader &in, AILevelData *level, AIPlacedCreature *c) {
    in.Name(c->name, 16);
    in.Name(c->script, 16);
    if (!c->script[0])
        ZoStrCpy(c->script, "default");
    char typeName[32];
    // The field is 16 bytes before version 14 and 32 after; the buffer fits both, terminator
    // included.
    in.Name(typeName, in.version >= 14 ? 32 : 16);
    if (AISysHooks.AITypeFromNameHook && !in.bad)
        c->type_id = static_cast<int16_t>(AISysHooks.AITypeFromNameHook(typeName));
    in.Vec(&c->pos);
    c->yaw = SignExtend16(in.Short());
    if (in.version >= 16)
        c->creature_set = in.Byte();
    c->group_size = in.Byte();
    c->formation_width = in.Byte();
    c->formation_bits = static_cast<int32_t>(in.Int());
    c->spacing_x = in.Float();
    c->spacing_z = in.Float();
    c->option_bits = static_cast<int32_t>(in.Int());
    ReadPathPlace(in, level, &c->path_pos, c->name);
    if (in.version >= 3)
        for (float &p : c->params)
            p = in.Float();
    char name[16];
    // Names are resolved to pointers at once. One that matches nothing gives null and no warning,
    // and the buffer is reused for the next name.
    if (in.version >= 4 && FlaggedName(in, name))
        c->area = FindArea(level, name);
    if (in.version >= 6 && FlaggedName(in, name))
        c->locator = FindLocator(level, name);
    if (in.version >= 17 && FlaggedName(in, name))
        c->respawn_locator = FindLocator(level, name);
    if (in.version >= 8) {
        c->activation_difficulty = in.Byte();
        c->min_respawns = static_cast<int8_t>(in.Byte());
        c->max_respawns = static_cast<int8_t>(in.Byte());
        c->activation = in.Byte();
        c->min_respawn_time = in.Float();
        c->max_respawn_time = in.Float();
    } else {
        // Older files carry no activation data, so the level-wide defaults fill in. Activation
        // must be set to 0 here, because the value 1 below would read a name that is not in the
        // file.
        c->activation_difficulty = AISysPlacedFlags[0];
        c->min_respawns = static_cast<int8_t>(AISysPlacedFlags[1]);
        c->max_respawns = static_cast<int8_t>(AISysPlacedFlags[2]);
        c->activation = 0;
    }
    if (in.version >= 10)
        c->stagger_time = in.Float();
    // The area name is in the file only for this kind of activation.
    if (c->activation == 1) {
        in.Name(name, 16);
        c->activation_area = FindArea(level, name);
    }
    const bool senses = in.version >= 11;
    float v[4] = {};
    if (senses) {
        for (float &f : v)
            f = in.Float();
        in.Skip(4);
    }
    const AISysHookTable &h = AISysHooks;
    // Called for every version, as this is also where files without sense values get theirs. The
    // order of v is the order in the file.
    c->view_distance = Sense(h.AITypeViewDistanceHook, c->type_id, v[0], senses);
    c->hear_distance = Sense(h.AITypeHearDistanceHook, c->type_id, v[1], senses);
    c->max_view_height = Sense(h.AITypeMaxViewHeightHook, c->type_id, v[2], senses);
    c->min_view_height = Sense(h.AITypeMinViewHeightHook, c->type_id, v[3], senses);
}

void ReadCreatures(Reader &in, AILevelData *level) {
    const uint32_t n = BlockCount(in);
    if (n > uint32_t(kMaxPlaced))
        ZO_WARNING("AISysReadLevelData: %u placed creatures, only the first %d are kept", n,
                   kMaxPlaced);
    const uint32_t kept = n > uint32_t(kMaxPlaced) ? uint32_t(kMaxPlaced) : n;
    level->creatures = in.Array<AIPlacedCreature>(kept);
    // All n creatures are read, not just those kept, because the antinodes follow them. Of 300,
    // the first 255 are stored and the other 45 go into a spare record that is thrown away.
    for (uint32_t i = 0; i < n && !in.bad; i++) {
        AIPlacedCreature spare{};
        const bool keep = i < kept && level->creatures;
        ReadPlaced(in, level, keep ? &level->creatures[i] : &spare);
        // Counted only when stored, so num_creatures stays within the array.
        if (keep)
            level->num_creatures = int32_t(i + 1);
    }
}

void ReadAntinodes(Reader &in, AILevelData *level) {
    ReadBlock(in, level->antinodes, level->num_antinodes, [&](AIAntinode *a, uint32_t i) {
        in.Vec(&a->pos);
        a->radius = in.Float();
        // A circle has equal half sizes; from version 15 on the file's own values replace them.
        a->half_x = a->half_z = a->radius;
        a->floor_y = in.Float();
        a->ceil_y = in.Float();
        a->floor_dy = a->floor_y - a->pos.y;
        a->ceil_dy = a->ceil_y - a->pos.y;
        if (in.version >= 15) {
            a->yaw = static_cast<int32_t>(in.Int());
            a->half_x = in.Float();
            a->half_z = in.Float();
            a->shape = in.Byte();
            // The shape byte and these two make up the same three bytes that older files skip as a
            // whole.
            in.Skip(2);
        } else {
            in.Skip(3);
        }
        // An unknown shape would otherwise reach code that tells shapes apart, so it becomes a
        // circle, which needs only the radius.
        if (a->shape > AIANTINODE_RECTANGLE) {
            if (!in.bad)
                ZO_WARNING("AISysReadLevelData: antinode %u has shape %d, read as a circle", i,
                           a->shape);
            a->shape = AIANTINODE_CIRCLE;
        }
        a->flags = in.Byte();
        // The yaw offset is asked for only where the file has one; a null pointer stops
        // FindNodeSpecial from reading four bytes too many.
        FindNodeSpecial(in, &a->special, &a->has_special, &a->special_offset,
                        in.version >= 15 ? &a->yaw_offset : nullptr);
        a->active = 1;
    });
}

void ReadBody(ZoFileHandle file, AILevelData *level, uint8_t **levelTop, uint8_t *levelEnd) {
    const int32_t fileVersion = static_cast<int32_t>([&] {
        uint8_t b[4] = {};
        // A file shorter than four bytes gives all ones, which is -1 as a signed number and so
        // stands for no version.
        if (ZoFileRead(file, b, 4) != 4)
            return 0xffffffffu;
        return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }());
    if (fileVersion == -1) {
        ZO_WARNING("AISysReadLevelData: the file holds no version");
        return;
    }
    // A local cursor over the sub-pool: the records go in there, and the caller's own cursor is
    // not moved by them.
    uint8_t *poolTop = level->pool_start;
    // Version 0 is read with the rules of version 2.
    Reader in{file, fileVersion == 0 ? 2 : fileVersion, &poolTop, level->pool_end, level->scene,
              false};
    // The order is fixed by the file and by the links: locators and creatures refer to paths, and
    // creatures also name areas and locators.
    level->network = ReadNetwork(in);
    if (in.version >= 4)
        ReadAreas(in, level);
    // Without a network only the areas are kept. Going on would take ReadPathPlace through a null
    // network.
    if (!level->network)
        return;
    if (in.version >= 6)
        ReadLocators(in, level);
    ReadCreatures(in, level);
    if (in.version >= 13)
        ReadAntinodes(in, level);
    // The hook comes last, when the file stands just behind the blocks read above, and it is left
    // out when the file was refused, as the position would mean nothing.
    if (in.version >= 7 && !in.bad && AISysHooks.ReadGameLevelDataHook)
        AISysHooks.ReadGameLevelDataHook(
            &file, level, in.version,
            static_cast<int32_t>(reinterpret_cast<intptr_t>(level->scene)),
            static_cast<int32_t>(reinterpret_cast<intptr_t>(levelTop)));
    (void)levelEnd;
}

// Carves the record first and its sub-pool right after, from the same buffer. If only the sub-pool
// fails, the record is still returned with a null pool_start, which callers must test before
// reading into it.
AILevelData *CarveRecord(uint8_t **top, uint8_t *end, uint32_t poolSize, ZoGScn *scene) {
    auto *level = static_cast<AILevelData *>(AISysBufferAlloc(top, end, sizeof(AILevelData)));
    if (!level)
        return nullptr;
    level->pool_size = poolSize;
    level->scene = scene;
    level->pool_start = static_cast<uint8_t *>(AISysBufferAlloc(top, end, int(poolSize)));
    level->pool_end = level->pool_start ? level->pool_start + poolSize : nullptr;
    return level;
}

// Does nothing when no path was read, so a level without a network has no current path set here.
void MakeFirstPathCurrent(AILevelData *level) {
    AIPathNetwork *net = level->network;
    if (net && net->num_paths && net->paths[0] && net->current_path != net->paths[0])
        net->current_path = net->paths[0];
}

ZoFileHandle OpenInPak(ZoFilePak *pak, const char *name) {
    void *data = nullptr;
    int size = 0;
    // Entry 0 means that the name is not in the pack.
    const int entry = ZoFilePakFind(pak, name);
    if (entry && ZoFilePakGetEntry(pak, entry, &data, &size))
        if (ZoFileHandle h = ZoMemFileOpen(data, size, 0))
            return h;
    if (AISysReportMissingFiles)
        ZO_ERROR("File %s not found in packfile", name);
    return 0;
}

} // namespace

// Reads from a handle the caller opened and still has to close. Without a file or a sub-pool the
// result is an empty record, not null.
AILevelData *AISysReadLevelDataFile(ZoFileHandle file, uint8_t **top, uint8_t *end,
                                    uint32_t poolSize, ZoGScn *scene) {
    AILevelData *level = CarveRecord(top, end, poolSize, scene);
    if (level && level->pool_start && file) {
        ReadBody(file, level, top, end);
        MakeFirstPathCurrent(level);
    }
    return level;
}

AILevelData *AISysReadLevelData(ZoFilePak *pak, uint8_t **top, uint8_t *end, uint32_t poolSize,
                                ZoGScn *scene, const char *levelDir, const char *fileName,
                                const char *subDir) {
    char path[256];
    std::snprintf(path, sizeof path, "levels\\%s\\%s\\%s.ai2", Text(levelDir), Text(subDir),
                  Text(fileName));
    // The record is made before any file is opened, so a level without an .ai2 file still gets one
    // and its scripts are loaded into it.
    AILevelData *level = CarveRecord(top, end, poolSize, scene);
    if (!level)
        return nullptr;
    ZoFileHandle file = 0;
    bool inPak = false;
    if (pak) {
        char name[256];
        std::snprintf(name, sizeof name, "%s.ai2", Text(fileName));
        file = OpenInPak(pak, name);
        inPak = file != 0;
        // With no .ai2 in the pack the pack is dropped altogether, so the scripts further down are
        // looked for outside it as well.
        if (!file)
            pak = nullptr;
    }
    if (!file)
        file = ZoFileOpen(path, ZOFILE_MODE_READ);
    if (file && level->pool_start) {
        // The handle must be closed by the kind that opened it, which inPak remembers.
        ReadBody(file, level, top, end);
        if (inPak)
            ZoMemFileClose(file);
        else
            ZoFileClose(file);
    } else if (file) {
        // The file opened but there is no sub-pool to read into; the handle still has to be given
        // back.
        inPak ? ZoMemFileClose(file) : ZoFileClose(file);
    }
    char dir[256];
    std::snprintf(dir, sizeof dir, "levels\\%s\\%s", Text(levelDir), Text(subDir));
    // The scripts take their memory from the caller's cursor, behind the record and its sub-pool.
    AIScriptLoadList(pak, dir, top, end, level);
    MakeFirstPathCurrent(level);
    return level;
}

// Reads a network on its own. The version must have been read already, with the file standing just
// behind it, and the records are carved straight from the caller's buffer, moving *top.
AIPathNetwork *AISysReadPathNetwork(ZoFileHandle file, int version, ZoGScn *scene, uint8_t **top,
                                    uint8_t *end) {
    Reader in{file, version == 0 ? 2 : version, top, end, scene, false};
    return ReadNetwork(in);
}
