#pragma once
// The AI editor: its working record (path networks with their nodes, links
// and routes, and the areas, locators, creature placements and antinodes of
// the level being edited), the shell around its six modes, the path and
// route modes, the drawing and location of edited networks, and the
// compiler that turns edited networks into the run-time path form.
#include <cstdint>

#include "gameapi/ai/aisys/aisys.h"
#include "gameapi/ai/aisys/aisys_goal.h"
#include "zolist.h"
#include "zomath.h"
#include "zospecial.h"

struct ZoPad;
struct ZoMtl;
struct ZoGScn;
struct EduiMenu;
struct EduiItem;

constexpr int AIED_MAX_NETS = 32;
constexpr int AIED_MAX_NODES = 512;
constexpr int AIED_NET_NODES = 254; // bytes index compiled nodes, 255 is none
constexpr int AIED_NODE_LINKS = 8;
constexpr int AIED_ROUTES = 16;
constexpr int AIED_NAME_SIZE = 16;
constexpr int AIED_MAX_AREAS = 64;
constexpr int AIED_MAX_LOCATORS = 96;
constexpr int AIED_MAX_CREATURES = 128;
constexpr int AIED_MAX_ANTINODES = 128;
constexpr int AIED_COMPILE_SIZE = 512 * 1024;
constexpr int AIED_RANGE_SIZE = 0x200000; // the scratch block the game reserves
constexpr uint64_t AIED_ROUTE_EVERYONE = 1ull << 63;
// Route users 0 to 5 are the hero slots, any of which may be empty.
constexpr int AIED_ROUTE_HERO_SLOTS = 6;

// Option flags of the shell.
constexpr uint32_t AIEDOPT_DRAW_ALL_PATHS = 0x2;
constexpr uint32_t AIEDOPT_SHOW_CREATURES = 0x4;
constexpr uint32_t AIEDOPT_SNAP_HEIGHT = 0x8;
constexpr uint32_t AIEDOPT_CAMERA_FOLLOWS = 0x10; // the camera target takes the cursor
constexpr uint32_t AIEDOPT_STOP_PLATFORMS = 0x20;
constexpr uint32_t AIEDOPT_SOLID_PATHS = 0x40;
constexpr uint32_t AIEDOPT_SOLID_ANTINODES = 0x80;
constexpr uint32_t AIEDOPT_DRAW_WALLSPLINES = 0x100;
constexpr uint32_t AIEDOPT_CREATURE_OPTION = 0x200;
constexpr uint32_t AIEDOPT_START = 0x18c;

// Record flags.
constexpr uint64_t AIEDFLAG_ACTIVE = 1ull << 33;
constexpr uint64_t AIEDFLAG_HOLD_CAMERA = 1ull << 34;
constexpr uint64_t AIEDFLAG_SELECTED_UNDER = 1ull << 35;

constexpr uint8_t AIEDNODE_NEVER_ON_PLATFORM = 0x80;
constexpr float AIED_NO_GROUND = 2000000.0f;
constexpr float AIED_ANGLE_PER_RADIAN = 10430.378f;

struct AIEdPathNode;

// One end of a link: the other node and what holds for travel from here.
struct AIEdNodeLink {
    AIEdPathNode *other; // null: a free slot
    uint32_t flags;      // connection types
    uint16_t routes;     // bit r: the link belongs to route r
};

struct AIEdPathNode {
    ZoListNode link;
    char name[AIED_NAME_SIZE];
    ZoVec pos;
    float radius; // at least 0.01
    float lower;  // at most -0.01, below pos
    float upper;  // at least 0.01, above pos
    AIEdNodeLink links[AIED_NODE_LINKS];
    uint16_t index; // list position, renumbered every frame
    uint8_t flags;  // AIEDNODE_...
    uint16_t marks; // bit r: marked in route r
    ZoHSpecial platform;
    ZoVec local; // pos in the platform's frame
};

struct AIEdRoute {
    char name[AIED_NAME_SIZE];
    uint64_t users; // bit n creature kind n, bit 63 everyone
    uint64_t inUse; // bit 0
};

struct AIEdPathNet {
    ZoListNode link;
    char name[AIED_NAME_SIZE];
    ZoList nodes;
    AIEdPathNode *selected;
    AIEdPathNode *under;
    AIEdRoute *route; // the current route, or null
    int32_t levelPath;
    uint16_t count;
    uint8_t compiled; // position in the used list at the last compile
    AIEdRoute routes[AIED_ROUTES];
};

// A point's place on an edited network.
struct AIEdPathPos {
    int32_t found;
    AIEdPathNet *net;
    AIEdPathNode *a, *b;
    float t;    // 0 at a, 1 at b
    float side; // across the link, as a fraction of its half width
    int32_t angle;
};
static_assert(sizeof(AIEdPathPos) == 28, "seven words");

// Where a locator or a placement hangs on a network.
struct AIEdPlace {
    AIEdPathNet *net;
    AIEdPathNode *a, *b;
    float along, side;
    int32_t yawOffset; // its facing relative to a -> b
};

struct AIEdArea {
    ZoListNode link;
    AIArea area;
};

struct AIEdLocator {
    ZoListNode link;
    AILocator locator;
    AIEdPlace place;
};

// placed.formation_bits is the formation slot mask; the run-time pointers of
// placed stay null, the editor's own references below name editor objects.
struct AIEdCreature {
    ZoListNode link;
    AIPlacedCreature placed;
    AIEdPlace place;
    AIEdArea *area, *activationArea;
    AIEdLocator *locator, *respawnLocator;
};

// Floor and ceiling are kept relative to the position (floor_dy, ceil_dy);
// special is the platform it rides, special_offset and yaw_offset its place
// in the platform's frame; flags hold AIEDANTI_... .
constexpr uint8_t AIEDANTI_NEVER_ON_PLATFORM = 0x80;
constexpr uint8_t AIEDANTI_NO_DIRECTION_MEMORY = 0x02;
struct AIEdAntinode {
    ZoListNode link;
    AIAntinode antinode;
};

struct AIEditorRecord {
    EduiMenu *menu;
    ZoGScn *scene; // its specials are the platforms
    void *wallSplines;
    ZoVec target, targetMove;
    ZoVec cursor;
    int32_t angleX, angleY;
    ZoHSpecial platform; // under the cursor; zero when none
    AIEdPathPos cursorPos;
    AILevelData *level;
    int32_t turnSpeed;
    ZoList netFree, netUsed;
    AIEdPathNet *currentNet;
    AIEdPathNet nets[AIED_MAX_NETS];
    ZoList nodeFree;
    AIEdPathNode nodes[AIED_MAX_NODES];
    ZoList areaFree, areaUsed;
    AIEdArea areas[AIED_MAX_AREAS];
    ZoList locatorFree, locatorUsed;
    AIEdLocator locators[AIED_MAX_LOCATORS];
    ZoList creatureFree, creatureUsed;
    AIEdCreature creatures[AIED_MAX_CREATURES];
    ZoList antinodeFree, antinodeUsed;
    AIEdAntinode antinodes[AIED_MAX_ANTINODES];
    AIEdArea *selectedArea;
    AIEdLocator *selectedLocator;
    AIEdCreature *selectedCreature;
    AIEdAntinode *selectedAntinode;
    AIEdArea *underArea; // the objects under the cursor, found every frame
    AIEdLocator *underLocator;
    AIEdCreature *underCreature;
    AIEdAntinode *underAntinode;
    uint64_t flags; // AIEDFLAG_...
    const char *levelDir, *levelName, *folder;
    uint32_t padHeld, padPressed;
    char message[256]; // a warning the editors want shown; empty for none
    alignas(16) uint8_t compile[AIED_COMPILE_SIZE];
};

typedef void (*AIEditorMovePlayerFn)(const ZoVec *position);

// The shell's state: kept across leave and entry, cleared at start-up.
// Node index pairs, one bit each (indices taken modulo 256).
struct AIEdPairSet {
    uint32_t bits[256 * 256 / 32];
};

struct AIEditorState {
    char pathName[AIED_NAME_SIZE];
    char creatureName[AIED_NAME_SIZE];  // the selected placement's at the last leave
    char creatureName2[AIED_NAME_SIZE]; // the script given to new placements
    int16_t yaw;                        // the edited yaw of the object modes
    int32_t creatureType;               // -1 none
    float cursorLift;
    float creatureFloats[4]; // the edited script parameters
    uint32_t creatureWord;   // their marks: bit i + 1 when parameter i was changed
    uint32_t options;        // AIEDOPT_...
    float blink;             // [0, 1)
    ZoMtl *materials[3];
    uint8_t *rangeStart, *rangeEnd;
    int32_t nearClip; // "Near Clip At Cursor"
    int32_t modes[6]; // the indices the six modes were registered at
    AIEditorRecord *record;
    AIEditorMovePlayerFn movePlayer;
    void *font;        // the editor manager's, for every menu
    AIEdPairSet pairs; // the path drawing's and locating's links already visited
};
extern AIEditorState AIEditor;

enum : int {
    AIEDMODE_PATHS,
    AIEDMODE_ROUTES,
    AIEDMODE_AREAS,
    AIEDMODE_LOCATORS,
    AIEDMODE_CREATURES,
    AIEDMODE_ANTINODES
};

// ---- Shell ----

// Once: keeps the record and the scratch range, makes the materials,
// registers the six modes and the engine's three connection types.
void AISysRegisterEditors(AIEditorRecord *record, uint8_t **rangeStart, uint8_t **rangeEnd);
// Entry: the record cleared, every mode's init, "Snap Height" on.
void AISysEditorLevelStart(AILevelData *level, const ZoVec *cameraStart, ZoGScn *scene,
                           void *wallSplines, const char *levelDir, const char *levelName,
                           const char *folder);
// 1 when editing should end (a new press of a button of exitMask, no menu open).
int AISysEditorUpdate(ZoPad *pad, uint32_t exitMask, float dt);
void AISysEditorDraw(float scaleX, float scaleY);
// The edited data replace the level's and its scripts are bound again.
void AISysEditorLeave();
void AISysRebuildLevelData();
// A creature's references into the level AI sub-pool, by what they are
// rather than where: the rebuild reuses the sub-pool, so a pointer kept
// across it would point into the new layout at random.
enum : uint8_t {
    AIREF_NONE,    // null
    AIREF_OUTSIDE, // not in the sub-pool: kept as it is
    AIREF_PATH,
    AIREF_NODE, // a = node index
    AIREF_CNX,  // a, b = its end nodes
    AIREF_AREA,
    AIREF_LOCATOR,
    AIREF_GONE // in the sub-pool but nothing known: null after
};
struct AILevelRef {
    char name[16]; // the path, area or locator
    uint8_t kind;  // AIREF_...
    uint8_t a, b;
    ZoVec at[2];      // where the node or the link's two ends stood: nodes move
                      // in the list as the editor adds them, rarely in space
    const void *kept; // for AIREF_OUTSIDE
};
struct AIPathPosRef {
    AILevelRef path, cnx;
};
struct AICreatureRefs {
    AIPathPosRef pathPos, goalTarget, actionPath;
    AILevelRef goalNode, jumpNode, area, locator, respawn;
};
void AISysLevelRefCapture(const AILevelData *level, const void *p, AILevelRef *ref);
// The thing in the rebuilt layout, null when it is gone; *reversed is set for
// a connection found with its ends the other way round.
void *AISysLevelRefResolve(const AILevelData *level, const AILevelRef *ref, int *reversed);
void AISysPathPosCapture(const AILevelData *level, const AIPathPos *pos, AIPathPosRef *ref);
void AISysPathPosRestore(const AILevelData *level, AIPathPos *pos, const AIPathPosRef *ref);
void AISysCreatureRefsCapture(const AILevelData *level, const AICreature *ai, AICreatureRefs *refs);
// Caches (wander and corner connections, the face target) are dropped when
// they pointed into the sub-pool; indices out of the new ranges become none.
void AISysCreatureRefsRestore(const AILevelData *level, AICreature *ai, const AICreatureRefs *refs);
// Writes levels\<dir>\<folder>\<name>.ai2 (after a ".bak" copy); 0 when it
// cannot be opened, 1 when written or when there is nothing to write.
int AISysWriteLevelData();
// With 0 the AI system edits.
void AIEditSetMode(int mode);
void aieditor_SetScale(float scale);
float aieditor_GetScale();
void aieditor_SetFont(void *font);
void aieditor_SetMovePlayerHook(AIEditorMovePlayerFn fn);
void aieditor_SetMode(int index);
// A mode change forgets every selection.
void aieditor_ClearSelections();
AIEditorRecord *aieditor_Record();

// The shell's menu commands, shared by the modes.
void aieditor_CloseMenu(EduiMenu *menu, EduiMenu *parent);
void aieditor_SelectModeMenu(EduiMenu *menu, EduiItem *item, uint32_t held);
void aieditor_SaveAIData(EduiMenu *menu, EduiItem *item, uint32_t held);
void aieditor_GoToPlayer(EduiMenu *menu, EduiItem *item, uint32_t held);
void aieditor_MovePlayer(EduiMenu *menu, EduiItem *item, uint32_t held);
// Destroys just the menu (its close callback, or a "No" item's command).
void aieditor_DestroyMenuCb(EduiMenu *menu, EduiMenu *parent);
void aieditor_DestroyMenuCommand(EduiMenu *menu, EduiItem *item, uint32_t held);
// The option toggles: the item's id is its bit.
void aieditor_ToggleOption(EduiMenu *menu, EduiItem *item, uint32_t held);
void aieditor_ToggleNearClip(EduiMenu *menu, EduiItem *item, uint32_t held);
// A one-item menu with the text; either answer closes it.
EduiMenu *aieditor_MessageBox(const char *title, const char *text);
// The "Options" menu every mode opens, empty.
EduiMenu *aieditor_OptionsMenu();
EduiItem *aieditor_AddCommand(EduiMenu *menu, const char *label,
                              void (*cb)(EduiMenu *, EduiItem *, uint32_t), intptr_t id = 0,
                              int selected = 0);
EduiItem *aieditor_AddToggle(EduiMenu *menu, const char *label, uint32_t bit);
// A choice whose id is a number; the one on becomes the menu's current item.
EduiItem *aieditor_AddChoice(EduiMenu *menu, intptr_t id, bool on,
                             void (*cb)(EduiMenu *, EduiItem *, uint32_t), const char *label);
// Text at the mode's text origin: row is the y the modes use.
void aieditor_Print(int x, int row, const char *format, ...) __attribute__((format(printf, 3, 4)));
void aieditor_ResetState(); // the module's one reset

// ---- Drawing and ground ----
class Geom;
float aieditor_GetGroundHeight(const ZoVec *point, int skipMask, float passedOn, float h);
void aieditor_SetGroundGeom(Geom *geom);
int aieditor_GroundSurface();
void aieditor_SetDrawDistance(float limit);
float aieditor_GetDrawDistance();
void aieditor_ResetDraw();

// ---- Path and route editor ----
void aieditor_PathInit();
void *aieditor_PathUpdate(void *pad);
void aieditor_PathDraw(int x, int y, float sx, float sy);
void *aieditor_RouteUpdate(void *pad);
void aieditor_RouteDraw(int x, int y, float sx, float sy);
AIEdPathNet *aieditor_FindPathNet(const char *name);
void aieditor_RenumberNodes();
void aieditor_DeleteNode(AIEdPathNode *node, AIEdPathNet *net);
void aieditor_Unlink(AIEdPathNode *a, AIEdPathNode *b);
int aieditor_Link(AIEdPathNode *a, AIEdPathNode *b); // 1 when linked
AIEdNodeLink *aieditor_LinkTo(AIEdPathNode *from, const AIEdPathNode *to);
AIEdPathNode *aieditor_NewNode(AIEdPathNet *net, const ZoVec *at);
AIEdPathNet *aieditor_NewPathNet(const char *name);
// The node under the target (within its radius) and the nearest one.
AIEdPathNode *aieditor_NodeUnder(AIEdPathNet *net, const ZoVec *target);
AIEdPathNode *aieditor_NearestNode(AIEdPathNet *net, const ZoVec *target);

// ---- Path drawing and location ----
void aieditor_DrawPaths();
void aieditor_DrawPathNet(AIEdPathNet *net);
void aieditor_LocateOnPath(const ZoVec *p, AIEdPathPos *out, AIEdPathNet *net, float widening);
void aieditor_PlaceOnLink(const ZoVec *p, const AIEdPathNode *a, const AIEdPathNode *b,
                          float widening, float *t, float *side, int32_t *angle);
void aieditor_PlatformFollow();

// ---- The other modes' objects ----
// After the path mode moved node: the locators and placements on its links
// follow it (they keep their place along and across the link).
void aieditor_FollowNode(const AIEdPathNode *node);
// After node was deleted or unlinked: those on its links are located again
// on the current network; the ones that find no link are deleted.
void aieditor_ReattachObjects(const AIEdPathNode *node);
// Those on net are deleted (net deleted).
void aieditor_DropObjects(const AIEdPathNet *net);
void aieditor_DrawObjects(); // areas, locators, antinodes; placements with "Show Creatures"
void aieditor_AreasInit();
void aieditor_LocatorsInit();
void aieditor_CreaturesInit();
void aieditor_AntinodesInit();
void *aieditor_AreasUpdate(void *pad);
void *aieditor_LocatorsUpdate(void *pad);
void *aieditor_CreaturesUpdate(void *pad);
void *aieditor_AntinodesUpdate(void *pad);
void aieditor_AreasDraw(int x, int y, float sx, float sy);
void aieditor_LocatorsDraw(int x, int y, float sx, float sy);
void aieditor_CreaturesDraw(int x, int y, float sx, float sy);
void aieditor_AntinodesDraw(int x, int y, float sx, float sy);
// Every object of a kind in the look the other modes give it.
void aieditor_DrawAreas();
void aieditor_DrawLocators();
void aieditor_DrawAntinodes();
void aieditor_DrawCreatures(); // nothing without the game's draw hook
// The turn of the edited yaw shared by the object modes: RIGHT or LEFT held
// turns by the shared speed; 1 when it turned.
int aieditor_TurnEditedYaw(uint32_t held, uint32_t pressed);
// The edited yaw onto the nearest quarter turn from angle.
void aieditor_SnapEditedYaw(int32_t angle);
// base, sep and the lowest number from 1 that taken refuses; base is cut to
// 12 characters (fewer when the number needs the room).
typedef bool (*AIEdNameTakenFn)(const char *name);
void aieditor_FreeName(char (&out)[AIED_NAME_SIZE], const char *base, const char *sep,
                       AIEdNameTakenFn taken);

// Areas.
AIEdArea *aieditor_AreaUnder(const ZoVec *cursor, int contain); // 0: the nearest
void aieditor_DeleteArea(AIEdArea *area);                       // placements forget it first
EduiMenu *aieditor_AreaOptions();

// Locators.
AIEdLocator *aieditor_PickLocator(int contain); // 0: the nearest
AIEdLocator *aieditor_NewLocator(const AIEdPathPos *place, const ZoVec *at, int yaw,
                                 const char *base);
void aieditor_DeleteLocator(AIEdLocator *locator); // placements forget it first
EduiMenu *aieditor_LocatorOptions();

// Antinodes.
int aieditor_AntinodeContains(const AIEdAntinode *e, const ZoVec *p);
AIEdAntinode *aieditor_PickAntinode(const ZoVec *p, int contain);
AIEdAntinode *aieditor_NewAntinode(const ZoVec *at); // null when all are in use
void aieditor_BindAntinode(AIEdAntinode *e);         // onto the cursor's platform
void aieditor_AntinodesStep();                       // those on platforms follow them, every frame
EduiMenu *aieditor_AntinodeOptions();

// Creature placements. The game's marker record of a type (the type size
// hook's answer) begins with these.
struct AIEdCreatureMarker {
    float base, height, radius;
};
constexpr int AIED_WIDENING_STEPS = 100; // init gives up locating after this many
AIEdCreature *aieditor_NewCreature(int type, const ZoVec *at, int yaw); // null: type -1 or full
void aieditor_DeleteCreature(AIEdCreature *c);
AIEdCreature *aieditor_PickCreature(int contain);    // 0: the nearest
bool aieditor_CreatureHidden(const AIEdCreature *c); // by "Show Current Set"
// Slot k's offset from the placement before turning (x across, z ahead).
ZoVec aieditor_FormationOffset(const AIEdCreature *c, int k);
void aieditor_FormationMask(AIEdCreature *c);
// The edited script and parameters from a placement, or from a script name
// (the script's defaults, no marks).
void aieditor_TakeScriptFrom(const AIEdCreature *c);
void aieditor_TakeScriptNamed(const char *name);
// The type's vision defaults into the placement (1.0 without a hook).
void aieditor_VisionDefaults(AIEdCreature *c);
void aieditor_SelectCreature(AIEdCreature *c); // and its network, type and script
EduiMenu *aieditor_CreatureOptions();

// The blocks of the level AI file after the path networks, in file order;
// locators and placements name connections of net, compiled for the write.
void aieditor_WriteAreas();
void aieditor_WriteLocators(const AIPathNetwork *net);
void aieditor_WriteCreatures(const AIPathNetwork *net);
void aieditor_WriteAntinodes();
// The reversed byte of a place at relative yaw rel on a connection compiled
// from a to b (forward) or from b to a.
uint8_t aieditor_ReversedByte(int32_t rel, bool forward);
// The areas (and, with a network, the locators and placements on a path)
// and the antinodes into the level's arrays, carved at *cursor.
void aieditor_ApplyObjects(AILevelData *level, uint8_t **cursor, uint8_t *end);
int aieditor_HasObjects(); // any area, locator, placement or antinode

// Shared menus of the modes.
void aieditor_OpenRename(EduiMenu *menu, const char *title, const char *label, const char *current,
                         void (*accepted)(EduiMenu *, EduiItem *, uint32_t));
EduiMenu *aieditor_Question(const char *title, void (*answer)(EduiMenu *, EduiItem *, uint32_t));

// ---- Compiler ----
// The edited networks in the run-time form; null without a network.
AIPathNetwork *aieditor_Compile(uint8_t **persistent, uint8_t *persistentEnd, uint8_t **scratch,
                                uint8_t *scratchEnd);
// The path-network block (count 0 for null).
void aieditor_WritePathBlock(const AIPathNetwork *network);
// node-count rows of node-count floats: shortest lengths under the route mask.
float **aieditor_Distances(const AIPath *path, uint16_t mask, uint8_t **scratch,
                           uint8_t *scratchEnd);
void aieditor_NextHops(const AIPath *path, uint16_t mask, float **distances, uint8_t **rows);
