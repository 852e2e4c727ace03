#pragma once
// The level's AI layout: the path network with its precomputed next-hop
// tables and routes, areas, locators, antinodes, creature groups, and the
// body record through which the AI sees a creature or the player. Every
// record lives in the level's AI sub-pool and is never freed singly.
#include <cstdint>

#include "gameapi/ai/aisys/aiscript.h"
#include "zomath.h"
#include "zofile.h"
#include "zospecial.h"

struct AICreature;

constexpr uint8_t AIPATH_NO_NODE = 255;
constexpr float AIPATH_UNREACHABLE = 3.4028235e38f;

// Connection flag bits.
constexpr uint32_t AICNX_LINK_OBSTACLE = 1u << 29;
constexpr uint32_t AICNX_PERMANENT_BLOCK = 1u << 30;
constexpr uint32_t AICNX_TEMPORARY_BLOCK = 1u << 31;
constexpr uint32_t AICNX_TOO_LONG = 1u << 27;    // longer than its length limit
constexpr uint32_t AICNX_NODE_HIDDEN = 1u << 28; // an end node's object is hidden
constexpr uint32_t AICNX_ALLOWED = 0x67ffffffu;  // bits a creature's types may open
constexpr uint32_t AICNX_PASSABLE = 0x27ffffffu; // bits that do not stop the movement

// AIPathPos flags (the high half of the word at 12).
constexpr uint16_t AIPATHPOS_LOCATED = 1u << 0;
constexpr uint16_t AIPATHPOS_WAS_LOCATED = 1u << 1;
constexpr uint16_t AIPATHPOS_ROUTE_SETTLED = 1u << 2;
constexpr uint16_t AIPATHPOS_NARROW = 1u << 3;

// Node state_flags.
constexpr uint8_t AINODE_MOVED = 1u << 1;
constexpr uint8_t AINODE_HIDDEN = 1u << 2;

struct AIPathCnx {
    uint32_t flags_ab; // entered at node_a
    uint32_t flags_ba; // entered at node_b
    uint32_t saved_flags_ab, saved_flags_ba;
    uint8_t node_a, node_b;
    int16_t yaw; // ZoAngle from node_a to node_b
    uint16_t route_bits;
    uint8_t open; // "Link Obstacle": 1 while open
    uint8_t stamp;
    float length3d;
    float length;       // horizontal
    float length_limit; // 0: none
};

struct AIPathNode {
    char *name; // may be null
    ZoVec pos;
    float radius;
    float radius_sq;
    float floor_y, floor_dy;
    float ceil_y, ceil_dy;
    uint8_t num_cnx;
    uint8_t node_flags;
    uint8_t has_special;
    uint8_t state_flags; // AINODE_...
    int16_t node_value;
    uint8_t cache_node[2]; // 255 empty
    AIPathCnx **cnx_list;  // num_cnx
    float cache_dist[2];
    ZoHSpecial special;
    ZoVec special_offset;
    uint16_t route_bits;
    uint16_t exit_bits;
};

struct AIRoute {
    char *name;
    uint8_t *node_member; // a byte per path node; >= num_nodes: not on the route
    uint8_t *nodes;       // path node of each route node
    uint8_t *exits;       // path nodes
    uint8_t num_nodes;
    uint8_t num_exits;
    uint8_t **next_hop; // num_nodes rows of num_nodes, indices into the path node's cnx_list
    uint64_t user_mask;
    uint64_t user_list; // bit 63: "Everyone"
};

struct AIPath {
    char name[16];
    uint8_t num_nodes;
    uint8_t path_flags;
    uint16_t num_cnx;
    uint8_t num_routes;
    uint32_t refreshed[8]; // a bit per node
    uint32_t occupied[8];
    uint8_t stamp; // 1 to 255
    uint8_t scan_node;
    AIPathNode *nodes;
    AIPathCnx *cnx;
    uint8_t **next_hop; // [from][to]: index into from's cnx_list; 255 unreachable
    AIRoute *routes;
};

struct AIPathNetwork {
    uint8_t num_paths;
    AIPath **paths;
    AIPath *current_path;
};

struct AIArea {
    char name[16];
    ZoVec pos; // centre of the floor
    float half_x;
    float height;
    float half_z;
    int16_t yaw;
    uint8_t occupancy;
    uint64_t occupants; // a bit per body index
};

struct AILocator {
    char name[16];
    ZoVec pos;
    int32_t yaw;
    AIPathPos path_pos;
    int32_t yaw_offset;
};

enum : uint8_t { AIANTINODE_CIRCLE, AIANTINODE_ELLIPSE, AIANTINODE_RECTANGLE };
constexpr uint8_t AIANTINODE_DYNAMIC = 1u << 0;
constexpr uint8_t AIANTINODE_NO_SIDE_MEMORY = 1u << 1;
constexpr uint8_t AIANTINODE_ONE_FRAME = 1u << 2;
constexpr int AINUM_DYNAMIC_ANTINODES = 16;
constexpr int AIMAX_ACTIVE_ANTINODES = 144;

struct AIAntinode {
    ZoVec pos;
    float radius; // of a circle; the bounding radius otherwise
    float floor_y, floor_dy;
    float ceil_y, ceil_dy;
    ZoHSpecial special;
    ZoVec special_offset;
    int32_t yaw;
    int32_t yaw_offset;
    float half_x, half_z;
    uint8_t active;
    uint8_t flags; // AIANTINODE_DYNAMIC ...
    uint8_t shape; // AIANTINODE_CIRCLE ...
    uint8_t has_special;
    uint64_t ignore_bits; // a bit per body index
};

struct AIBody {
    int32_t type; // creature definition id
    const char *name;
    void *owner;
    AICreature *ai;
    float radius;
    ZoVec position;
    ZoVec extent_low, extent_high;
    ZoHSpecial special; // cleared by every AI update
    float stuck_time;
    uint64_t flags; // AIBODY_...
    float speed;
    float view_distance, hear_distance;
    float max_view_height, min_view_height;
    uint16_t yaw;
    int16_t attach; // -1 not attached
    int8_t name_index;
    uint8_t on_ground;
    uint8_t dead;
    uint8_t index;
    uint16_t uid;
    uint16_t pushed_by;
    AIBody *attached_to;
};

constexpr uint64_t AIBODY_HAS_HOME = 1ull << 10;
constexpr uint64_t AIBODY_KEEP_CNX = 1ull << 34;
constexpr uint64_t AIBODY_IMMOVABLE = 1ull << 39;
constexpr uint64_t AIBODY_THINKS = 1ull << 40;
constexpr uint64_t AIBODY_IGNORE_ANTINODES = 1ull << 49;
constexpr uint64_t AIBODY_AVOIDED = 1ull << 50;
constexpr uint64_t AIBODY_NO_SCAN = 1ull << 51;

// Bits of AICreature::move_flags.
constexpr uint64_t AIMOVE_MODE_MASK = 7;
enum : uint8_t {
    AIMODE_NONE,
    AIMODE_APPROACH,
    AIMODE_RETREAT,
    AIMODE_CIRCLE,
    AIMODE_WANDER,
    AIMODE_IDLE,
    AIMODE_APPROACH_KEEP,
    AIMODE_DIRECT
};
constexpr uint64_t AIMOVE_FORMATION_SLOT = 1ull << 3;
constexpr uint64_t AIMOVE_CORNER_A = 1ull << 5;
constexpr uint64_t AIMOVE_CORNER_B = 1ull << 6;
constexpr uint64_t AIMOVE_CLOCKWISE = 1ull << 9;
constexpr uint64_t AIMOVE_CIRCLING = 1ull << 10;
constexpr uint64_t AIMOVE_PUSH_SIDE = 1ull << 14;
constexpr uint64_t AIMOVE_AVOID_SIDE = 1ull << 15;
constexpr uint64_t AIMOVE_INITIALISED = 1ull << 16;
constexpr uint64_t AIMOVE_HEADING = 1ull << 19;
constexpr uint64_t AIMOVE_ROUTE_PLAN = 1ull << 20;
constexpr uint64_t AIMOVE_TYPE_REFUSED = 1ull << 21;
constexpr uint64_t AIMOVE_BLOCKED = 1ull << 22;
constexpr uint64_t AIMOVE_TRAVERSE_11 = 1ull << 23;
constexpr uint64_t AIMOVE_SKIP_SEARCH = 1ull << 25;
constexpr int AIMOVE_HOME_SHIFT = 26; // two bits: 1 placed position, 2 locator
constexpr uint64_t AIMOVE_RETURNING = 1ull << 28;
constexpr uint64_t AIMOVE_OFF_GOAL_CNX = 1ull << 29;
constexpr uint64_t AIMOVE_GAME_STEERS = 1ull << 30;
constexpr uint64_t AIMOVE_JUMP_HELD = 1ull << 31;
constexpr uint64_t AIMOVE_TYPE_AHEAD = 1ull << 32;

// ---- Groups ----

constexpr int AINUM_GROUPS = 16;
constexpr int AIGROUP_MAX_SLOTS = 4;
constexpr int AIGROUP_MAX_MEMBERS = 16;
constexpr uint32_t AIGROUP_IN_USE = 1u << 0;
constexpr uint32_t AIGROUP_EMPTY = 1u << 1;
constexpr uint32_t AIGROUP_REVERSED = 1u << 2;
constexpr uint32_t AIGROUP_FORMATION = 1u << 3;
constexpr uint32_t AIGROUP_TURNING = 1u << 4;

struct AIGroupSlot {
    AIPathPos path_pos;
    ZoVec pos;
    int32_t yaw;
    AIPathCnx *next_cnx;
    uint8_t next_reverse;
    uint8_t slot_members; // a bit per member on this slot
    uint32_t slot_flags;  // bit 0 the turn goes to the negative side; bit 1 turning
};

struct AIGroup {
    AIBody *leader;
    int16_t turn_rate; // ZoAngle per frame
    uint8_t num_slots;
    uint8_t num_members;
    uint8_t per_slot;
    AIBody *members[AIGROUP_MAX_MEMBERS];
    uint32_t member_bits;
    uint32_t flags; // AIGROUP_...
    AIGroupSlot slots[AIGROUP_MAX_SLOTS];
    float half_width;
    float spacing;
    float row_spacing;
    float speed;
};

// ---- Entry points ----

struct AILevelData;
struct ZoFilePak;
struct ZoGScn;

// Reads "levels\<levelDir>\<subDir>\<fileName>.ai2" (or "<fileName>.ai2" in
// pak) into a new record carved from the level buffer (*top up to end), with
// a sub-pool of poolSize bytes; then loads the level's scripts. Null only when
// the record itself could not be carved; a missing file gives an empty record.
AILevelData *AISysReadLevelData(ZoFilePak *pak, uint8_t **top, uint8_t *end, uint32_t poolSize,
                                ZoGScn *scene, const char *levelDir, const char *fileName,
                                const char *subDir);
// The same from a file already open (the file's first int is its version);
// the scripts are not loaded.
AILevelData *AISysReadLevelDataFile(ZoFileHandle file, uint8_t **top, uint8_t *end,
                                    uint32_t poolSize, ZoGScn *scene);

// ---- Path network ----

AIPathCnx *AISysFindPathConnection(AILevelData *level, AIPath *path, const char *nameA,
                                   const char *nameB, int *end);
int AISysTestConnection(AILevelData *level, const ZoVec *point, AIPath *path, AIPathCnx *cnx,
                        int ignored, AIPathCnx *previous, uint8_t route, int ignored2,
                        AIPathPos *out, int stamp, float margin);
void AISysLocateOnPath(AILevelData *level, const ZoVec *point, AIPathPos *pos, AIPath *path,
                       int nodeBudget);
void AISysPathSearch(AILevelData *level, AIBody *body, AICreature *ai, int nodeBudget,
                     int keepGoing);
int AISysTryConnection(AILevelData *level, AIBody *body, AICreature *ai, AIPathCnx *cnx, int end,
                       float *best);
float AIPathNodeDistanceToPathNode(AIPath *path, int from, int to, uint8_t route, uint32_t avoid);
AIPathCnx *AISysNextConnection(AICreature *ai, int *end);
void AISysSetConnection(AICreature *ai, const ZoVec *position, AIPathCnx *cnx, int end);
void AISysRefreshNode(AILevelData *level, AIPath *path, AIPathNode *node);
// The only way a creature's path changes: resets its route and connection.
void AISysSetPath(AICreature *ai, AIPath *path);

// ---- Movement ----

void AISysCreatureUpdate(AILevelData *level, AIBody *body, AICreature *ai, int keepGoing, int use3d,
                         int locate, float dt);
void AISysMoveStep(AILevelData *level, AICreature *ai, AIBody *body, int keepGoing);
void AISysApproach(AILevelData *level, AICreature *ai, AIBody *body, int keepGoing);
void AISysRetreat(AILevelData *level, AICreature *ai, AIBody *body, int keepGoing);
void AISysWander(AILevelData *level, AICreature *ai, AIBody *body, int keepGoing);
int AISysCornerTest(AILevelData *level, AICreature *ai, AIBody *body, AIPathCnx *k, AIPathCnx *n);
int AISysCornerPoint(AIBody *body, AIPathCnx *c1, AIPathCnx *c2, int yaw1, int yaw2,
                     AIPathNode *far1, AIPathNode *shared, AIPathNode *far2, ZoVec *out);

// ---- Areas, locators and antinodes ----

// The pool of run-time antinodes shared by all levels.
extern AIAntinode (&AISysDynamicAntinodes)[AINUM_DYNAMIC_ANTINODES];
void AISysResetDynamicAntinodes();

void AISysLevelUpdate(AILevelData *level, AIBody *player, AIBody *second);
void AISysCreatureAntinodeInteraction(AILevelData *level, int count, AIBody **bodies,
                                      uint32_t *pushFlags);
void AISysAvoidCircle(AIBody *body, AIAntinode *a, const ZoVec *offset, float reach);
void AISysAvoidEllipse(AIBody *body, AIAntinode *a, const ZoVec *offset, float reach);
void AISysAvoidRectangle(AIBody *body, AIAntinode *a, const ZoVec *offset, float reach);
AIPathNetwork *AISysReadPathNetwork(ZoFileHandle file, int version, ZoGScn *scene, uint8_t **top,
                                    uint8_t *end);
