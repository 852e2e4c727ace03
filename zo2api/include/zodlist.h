#pragma once
// Display lists: every registered scene's geometry as prebuilt DMA items that
// the frame only switches on and off, with short per-frame chains hooked into
// fixed places. The manager keeps the table of registered scenes and the
// global sort order of their material slots; the back end (ZoDListPS2*) turns
// the used blocks into packets for the render streams.
#include <cstddef>
#include <cstdint>

#include "ps2dma.h"

struct ZoMtl;
struct ZoGScn;
struct VuMtx;
struct ZoDisplayScene;
struct ZoDisplayBlock;

// Item codes (byte 2 of an item's tag).
enum : uint8_t {
    ZODL_MTL = 128,
    ZODL_TXTRLOAD = 129,
    ZODL_GEOMCALL = 130,
    ZODL_MTXLOAD = 131,
    ZODL_TERMINATE = 132,
    ZODL_MTL_CLIP = 133,
    ZODL_CLUT = 134,
    ZODL_DUMMY = 135,
    ZODL_DLIST = 136,
    ZODL_MTL_MICROCODE = 137,
    ZODL_LIGHT_STATE = 138,
    ZODL_DYNAMIC_GEOMETRY = 139,
    ZODL_TRANSFORM_REF = 140,
    ZODL_NEXT = 141,
    ZODL_END_ITEM = 142,
    ZODL_FACEON = 143,           // a face-on geometry call
    ZODL_FACEON_TRANSFORM = 144, // the matrix load of a face-on pair
    ZODL_LIGHTS = 148,
    ZODL_SKIN_END = 152,  // what follows a skinned geometry chain's RET
    ZODL_SKIN_COPY = 153, // the per-draw copy of a skinned geometry chain
    ZODL_CAMERA = 154,
};
// Tag bytes (byte 3).
enum : uint8_t {
    ZODL_TAG_CNT = ZoDmaIdByte(ZODMA_CNT),
    ZODL_TAG_NEXT = ZoDmaIdByte(ZODMA_NEXT),
    ZODL_TAG_CALL = ZoDmaIdByte(ZODMA_CALL),
    ZODL_TAG_RET = ZoDmaIdByte(ZODMA_RET)
};

// Writes an item: no data, the given code, tag byte and address, no VIF codes.
inline void ZoDlistItem(ZoDmaTag *item, uint8_t code, uint8_t id, uint32_t address) {
    item->qwc = 0;
    item->mark = code;
    item->id = id;
    item->addr = address;
    item->vif[0] = item->vif[1] = 0;
}

// Display-scene flag bits.
constexpr uint32_t ZODS_DRAWN = 0x02, ZODS_CLIPPED = 0x04, ZODS_BUILT = 0x08, ZODS_INSTANCED = 0x10,
                   ZODS_COPY = 0x2000, ZODS_CENTRE_EXTENT = 0x4000, ZODS_BUFFER = 0x8000,
                   ZODS_BAKED = 0x10000;
constexpr int ZODS_EXCLUDE_SHIFT = 5; // 8-bit exclusion mask

constexpr int ZODLIST_MAX_SCENES = 256;
constexpr int ZODLIST_KEY_PLANE_SHIFT = 17;

// Tracking state: what a block (or a walk over material packets) has loaded.
struct ZoRndrStatState {
    int32_t reserved0[2];
    ZoMtl *frameMaskMtl;
    const uint32_t *program;
    int32_t texture;
    int32_t reserved1;
    int16_t reserved2;
    int16_t fadeVersion;
    int32_t serial;
    int16_t lightVersion, lightMode, specVersion, fxVersion, cameraVersion;
    int16_t reserved3;
    int32_t reserved4[2];
};
static_assert(sizeof(void *) != 4 || sizeof(ZoRndrStatState) == 52);
void ZoRndrStatResetState(ZoRndrStatState *state);

// A render-state record: a display scene's snapshot of the current state.
struct ZoRndrStatRecord {
    ZoRndrStatState state;
    const void *lightPacket, *specPacket, *fxPacket; // null = none
    uint32_t fade;
    float fadeValue;
    const void *fadeInstance;
    const void *cameraPacket, *fadePacket;
};
// The light state a material wants: 0 none, 1 lights, 2 specular, 3 effect matrix.
int ZoRndrStatWantedLight(const ZoMtl *mtl);
// A record's packet for light state w (1 lights, 2 specular, 3 effect
// matrix), of a record read or written.
template <typename Record> auto &ZoRndrStatPacketOf(Record *r, int w) {
    return w == 1 ? r->lightPacket : w == 2 ? r->specPacket : r->fxPacket;
}
extern uint32_t &ZoRndrStatPendingUploads; // areas written since the last inserted FLUSHA
// Switches the items of a block's eight-item material packet between CALL and
// CNT by what the walk has loaded: uploads (1, 2), program (4), light state (5).
void ZoRndrStatPatchMtlPacket(ZoRndrStatState *walk, ZoMtl *mtl, ZoDmaTag *packet,
                              const ZoRndrStatRecord *scene, ZoDisplayBlock *block);

// The current record: what the renderer has set this frame. Every state
// packet is written at the display-list cursor (16-aligned, RET-terminated)
// and lives until the frame's half of the packet buffer is reused.
ZoRndrStatRecord *ZoRndrStatCurrent();
void ZoRndrStatFrameReset();                     // by the flip: nothing loaded
void ZoRndrStatSnapshot(ZoRndrStatRecord *dst);  // by a display scene's render
void ZoRndrStatSceneDone(ZoRndrStatRecord *rec); // by the fix-up, per display scene
void ZoRndrStatNoSceneHook(ZoRndrStatState *walk, uint32_t sceneWord);
const void *ZoRndrStatNewLightPacket();
const void *ZoRndrStatNewSpecPacket();
const void *ZoRndrStatNewFxPacket();
// Renderer notifications: a new packet (or none) and the version moved on.
void ZoRndrStatLightsChanged();
void ZoRndrStatSpecChanged(int withPacket);
void ZoRndrStatFxChanged();
int ZoRndrStatCameraChanged(); // after the view matrices are set; returns 1
// The second clip matrix in camera packets while on; the new camera packet.
const void *ZoRndrStatClipM2On();
const void *ZoRndrStatClipM2Off();
const void *ZoRndrStatCameraPacket(ZoRndrStatRecord *rec);
// The per-draw state of instance draws (flag 0 while unfaded: no change).
void ZoRndrStatSetFade(uint32_t flag, uint32_t unused0, uint32_t unused1, const void *instance,
                       float value);
const void *ZoRndrStatFadePacket(ZoRndrStatRecord *rec);
const void *ZoRndrStatFrameMaskPacket(ZoRndrStatRecord *rec);
void ZoRndrWriteFrameMask(uint8_t **cursor, uint32_t mask);
// Appends the state items (effect, frame mask, lights, camera, fade, program)
// that a block still needs against a record; null record: nothing.
void ZoRndrStatSyncBlock(ZoDisplayBlock *block, ZoRndrStatRecord *rec);
void ZoRndrStatSyncBlockCurrent(ZoDisplayBlock *block);
void ZoRndrStatSyncLights(ZoDisplayBlock *block, ZoRndrStatRecord *rec);
void ZoRndrStatFxMtlPacket(ZoDisplayBlock *block, ZoMtl *mtl);

struct ZoDisplayClipGroup {
    int32_t blockCount;
    int32_t *blocks;
    int32_t *items; // static item indices the group switches
};
static_assert(sizeof(void *) != 4 ||
              (sizeof(ZoDisplayClipGroup) == 12 && offsetof(ZoDisplayClipGroup, items) == 8));

struct ZoDisplaySlot {
    int32_t key;     // sort priority + render plane << 17
    ZoDmaTag *first; // first item of the slot's chain
    ZoDisplaySlot *next;
    uint32_t spare0;
    ZoDisplaySlot *self;
    uint32_t flags; // bit 1: listed this frame by the dump
    ZoMtl *sortMtl;
    ZoDisplayScene *scene; // null for a stand-alone slot
    uint16_t blockCount, firstBlock;
};
static_assert(sizeof(void *) != 4 ||
              (sizeof(ZoDisplaySlot) == 36 && offsetof(ZoDisplaySlot, first) == 4 &&
               offsetof(ZoDisplaySlot, self) == 16 && offsetof(ZoDisplaySlot, sortMtl) == 24 &&
               offsetof(ZoDisplaySlot, scene) == 28));

struct ZoDisplayBlock {
    ZoDisplayScene *scene;
    int32_t index;
    ZoRndrStatState *tracker;
    ZoDmaTag *entry;   // MTL_CLIP item: CNT shown, NEXT skipped
    ZoDmaTag *start;   // own NEXT item: the first per-frame region
    ZoDmaTag *current; // last jump of this frame's regions
    ZoDmaTag *link;    // DYNAMIC GEOMETRY item in the static list
    ZoDmaTag *packet;  // the eight-item material packet
    int32_t uploadMask;
    ZoDmaTag *regionPos;
    ZoDmaTag *stream[2];
    ZoDmaTag *writePos;
    int32_t buffer;
    int32_t streamSize;
    uint32_t spare[2];
};
static_assert(sizeof(void *) != 4 ||
              (sizeof(ZoDisplayBlock) == 68 && offsetof(ZoDisplayBlock, tracker) == 8 &&
               offsetof(ZoDisplayBlock, entry) == 12 && offsetof(ZoDisplayBlock, start) == 16 &&
               offsetof(ZoDisplayBlock, link) == 24 && offsetof(ZoDisplayBlock, packet) == 28 &&
               offsetof(ZoDisplayBlock, stream) == 40 && offsetof(ZoDisplayBlock, writePos) == 48));

struct ZoDisplayExtra {
    ZoDisplayScene *scene;
    int32_t count;
    int32_t *blocks;
    ZoDisplayExtra *next;
};

struct ZoDisplayLod {
    int32_t count;
    int32_t *blocks; // block index per geometry
    int32_t *items;  // static item index per geometry
};

struct ZoDisplayInstance {
    float base[4][4];
    float drawn[4][4];
    float boxMin[4], boxMax[4];
    float centre[3], radius;
    ZoDisplayLod *lods;
    const char *name;
    uint32_t flags;            // bit 1 drawn, 0x100 skinned, 0x200 user flag
    const float *lodDistances; // squared, descending, ended by 0
    int32_t object;
    uint32_t external; // matrix address; 0 or 0xFFFFFFFF: none
    int16_t swayRate, swayAmplitude;
    uint32_t spare;
};
static_assert(sizeof(void *) != 4 || sizeof(ZoDisplayInstance) == 208);
static_assert(sizeof(void *) != 4 || offsetof(ZoDisplayInstance, lods) == 176);
static_assert(sizeof(void *) != 4 || offsetof(ZoDisplayInstance, external) == 196);
static_assert(sizeof(void *) != 4 || (offsetof(ZoDisplayInstance, name) == 180 &&
                                      offsetof(ZoDisplayInstance, lodDistances) == 188));

struct ZoDisplayScene {
    const char *name;
    int32_t itemCount;
    ZoDmaTag *items;
    uint32_t spare3;
    int32_t groupCount;
    ZoDisplayClipGroup *groups;
    uint16_t *groupItemCounts;
    const uint8_t *alwaysVisible; // one bit per instance (portal walk); relocated by the loader
    uint32_t spare8[2];
    float *groupDistances;
    float *groupFar;
    uint8_t *clipStates[2];
    int32_t boundsCount; // entries of objectBounds
    uint32_t spare15[2];
    float *objectBounds;
    uint8_t *objectFlags;
    int32_t blockCount;
    ZoMtl **materials;
    ZoDisplayBlock **blocks;
    uint8_t *blockBits[2];
    int32_t slotCount;
    ZoDisplaySlot *slots;
    uint32_t spare26;
    int32_t instanceCount;
    ZoDisplayInstance *instances;
    uint32_t flags;
    ZoGScn *owner;
    void *backEnd; // 24-byte back-end record
    void *savedState;
    uint32_t spare33[2];
    ZoDisplayExtra *extra;
};
static_assert(sizeof(void *) != 4 || sizeof(ZoDisplayScene) == 144);
static_assert(sizeof(void *) != 4 || offsetof(ZoDisplayScene, flags) == 29 * 4);
// The words the scene file's image holds where the loader relocates them.
static_assert(
    sizeof(void *) != 4 ||
    (offsetof(ZoDisplayScene, items) == 8 && offsetof(ZoDisplayScene, groupCount) == 16 &&
     offsetof(ZoDisplayScene, groupItemCounts) == 24 && offsetof(ZoDisplayScene, spare8) == 32 &&
     offsetof(ZoDisplayScene, groupDistances) == 40 && offsetof(ZoDisplayScene, clipStates) == 48 &&
     offsetof(ZoDisplayScene, boundsCount) == 56 && offsetof(ZoDisplayScene, objectFlags) == 72 &&
     offsetof(ZoDisplayScene, blockCount) == 76 && offsetof(ZoDisplayScene, blocks) == 84 &&
     offsetof(ZoDisplayScene, blockBits) == 88 && offsetof(ZoDisplayScene, slotCount) == 96 &&
     offsetof(ZoDisplayScene, instanceCount) == 108 && offsetof(ZoDisplayScene, owner) == 120 &&
     offsetof(ZoDisplayScene, backEnd) == 124 && offsetof(ZoDisplayScene, savedState) == 128 &&
     offsetof(ZoDisplayScene, spare33) == 132));

// The manager: one record. The dynamic-material scene's buffers, its
// queues and packet buffers and the stand-alone sort slots are carved from
// the start-up pool (ZoDListPS2Init).
constexpr int ZODLIST_DYN_BLOCKS = 32, ZODLIST_DYN_ITEMS = 256, ZODLIST_DYN_SLOTS = 64,
              ZODLIST_DYN_QUEUE = 32, ZODLIST_DYN_BUFFER = 768, ZODLIST_SORT_SLOTS = 64,
              ZODLIST_FRAME_LISTS = 8;
struct ZoDisplayListManager {
    int32_t sceneCount;
    ZoDisplayScene *scenes[ZODLIST_MAX_SCENES]; // contiguous, in registration order
    // The dynamic-material scene.
    ZoDisplayScene dynamic;
    int32_t insertCount;
    ZoMtl **inserts; // ZODLIST_DYN_QUEUE each
    int32_t deleteCount;
    ZoMtl **deletes;
    uint8_t *refs; // reference count per dynamic block
    ZoMtl *defaultMtl;
    uint8_t *buffers;    // ZODLIST_DYN_BLOCKS packet buffers of ZODLIST_DYN_BUFFER bytes
    uint8_t *bufferUsed; // one byte per buffer
    int32_t packetItems, packetLink, packetClose; // 8, 6, 7
    // The manager's per-frame block and the head its chain is published at.
    ZoDisplayBlock frameBlock;
    ZoDmaTag frameStart;
    ZoDmaTag frameHead;
    // The global sort order, ascending by key.
    int32_t slotCount;
    ZoDisplaySlot *head;
    // Per-frame slot lists of the dump: each a count, then the slots.
    int32_t frameListCount;
    ZoDisplaySlot **frameLists[ZODLIST_FRAME_LISTS];
    int32_t frameListSizes[ZODLIST_FRAME_LISTS];
    // Stand-alone sort slots.
    int32_t sortSlotCount;
    uint8_t *sortUsed;
    ZoDisplaySlot *sortSlots;
    ZoDmaTag *sortItems;       // two per slot: a placeholder and TERMINATE
    ZoDisplayExtra *extraHead; // the copies' extra records, newest first
    int32_t dumpRequest = 0, dumpLevel = 2, dumpActive = 0;
    // Where the last carves began (a reset carves there again).
    uint8_t *listsPool, *sortPool;
};
extern ZoDisplayListManager &ZoDisplayListsManager;
// An upper bound of what ZoDisplayListsInit and ZoDisplaySortSlotsInit carve.
constexpr int ZODLIST_POOL_BYTES = 48 * 1024;

int ZoDisplayListsSceneCount();
ZoDisplayScene *ZoDisplayListsScene(int i); // null past the count
ZoDisplaySlot *ZoDisplayListsFirstSlot();   // head of the global sort order
int ZoDisplayListsSlotCount();
// Empties the table, the sort order and the queues and carves the
// dynamic-material scene at *cursor (advanced). Without a cursor: again over
// the memory of the last carves, the stand-alone slots too.
void ZoDisplayListsInit(uint8_t **cursor);
void ZoDisplayListsInit();
void ZoDisplaySortSlotsInit(uint8_t **cursor, int count);
// Carves items, blocks (with trackers and start tags), block-use bits and
// slots for a scene built at run time; with makeMaterials one fresh material
// per block. The blocks' scene and index words are the caller's.
void ZoDisplaySceneInitBuffers(ZoDisplayScene *scene, uint8_t **cursor, int items, int blocks,
                               int slots, int makeMaterials);
// An independent copy of a registered scene in the caller's buffer,
// registered like a loaded scene (it counts against the 256); instances,
// object bounds and flags stay shared. Null after the overflow report.
ZoDisplayScene *ZoDisplaySceneCopy(ZoDisplayScene *scene, uint8_t **cursor);
// Appends the material's state items (and its texture's uploads when the
// block's tracker has another texture) as a region of the block.
void ZoDisplayBlockAddMaterial(ZoDisplayBlock *block, ZoMtl *mtl);
// Scrolls the U and V offsets (kind 2) of the materials the extra records list.
void ZoDisplayListsAnimateMaterials(float step);
// Closes the manager's per-frame block: a TERMINATE ends its regions and
// its start tag is published as the head.
void ZoDisplayListsCloseDynamic();
void ZoDisplaySceneRegister(ZoDisplayScene *scene);
void ZoDisplaySceneDestroy(ZoDisplayScene *scene);
void ZoDisplaySceneResetFrame(ZoDisplayScene *scene, int full);
void ZoDisplayListsFlipBuffers();
void ZoDisplayListsFixUp();
void ZoDisplayListsStateWalk(); // by the fix-up, before the slots are linked
void ZoDisplayListsBuildPackets();
void ZoDisplayListsLock();
void ZoDisplayListsUnlock();
void ZoDisplayListsTouch();
void ZoDisplayBlockReset(ZoDisplayBlock *block);
void ZoDisplaySceneApplyClip(ZoDisplayScene *scene);
void ZoDisplaySceneApplyBlockBits(ZoDisplayScene *scene);
void ZoDisplayListsLinkSlots();

// Walks a chain on the main processor: CALL items go to handlers[code - 128]
// with the address word. Returns 0, or -1 when the walk ran past limit items
// or met a tag byte outside CNT/NEXT/CALL/RET (a bad chain never loops).
typedef void (*ZoDlistHandler)(uint32_t address);
int ZoDlistWalk(const ZoDmaTag *first, const ZoDlistHandler *handlers, int limit);

// Drawing. The level of detail for squared distance d: the number of leading
// entries greater than d (0 when the first entry is 0).
int ZoDlistLodLevel(const float *distances, float d);
void ZoDisplaySceneRender(ZoDisplayScene *scene);
void ZoDisplaySceneClipPass(ZoDisplayScene *scene, const struct ZoVisContext *context);
// Appends the instance's geometry calls to its blocks' streams; returns the clip result.
int ZoDisplaySceneDrawInstance(ZoDisplayScene *scene, ZoDisplayInstance *inst, const VuMtx *matrix);
struct ZoHSpecial;
// The special's display instance at n consecutive matrices, level 0; with
// clipTest only the matrices in view (at most 256 are tested).
void ZoDlistInstanceDrawMany(const ZoHSpecial *h, int n, const VuMtx *matrices, int clipTest);
// The special's display instance at a matrix under the specials' draw state
// (forced clip result, override and replacement materials, render
// parameter); the instance's sway applies. Returns the clip result; a
// skinned draw draws nothing yet (0).
int ZoDlistInstanceDrawAt(const ZoHSpecial *h, const VuMtx *matrix, int skinned, const void *joints,
                          const void *skin);
// A baked instance's object bounds moved to the special's drawn matrix:
// from the box centre and its rotated half extents, or from its 8 corners.
void ZoDisplayInstanceUpdateBounds(const ZoHSpecial *h);
void ZoDisplayInstanceUpdateBoundsExact(const ZoHSpecial *h);

// Dynamic materials (queued; applied by the fix-up) and stand-alone sort slots.
ZoDisplayScene *ZoDynMtlScene();
int ZoDynMtlInsert(ZoMtl *mtl); // the queue length
void ZoDynMtlDelete(ZoMtl *mtl);
void ZoDynMtlProcessQueues();
int ZoDynMtlBlockRefs(const ZoMtl *mtl); // 0 when not in the dynamic scene
ZoDmaTag *ZoDynMtlBuildPacket(ZoDmaTag *packet, ZoMtl *mtl, uint8_t *end);
int ZoDisplaySortSlotAlloc(int priority, int plane); // 1-based id; 0 when none is free
void ZoDisplaySortSlotFree(int id);
// The global sort order.
void ZoDisplayListsInsertSlot(ZoDisplaySlot *slot);
void ZoDisplayListsUnlinkSlot(ZoDisplaySlot *slot);
void ZoDisplayListsRelinkSlot(ZoDisplaySlot *from, ZoDisplaySlot *to); // a slot record moved

// Dump. A request n opens "dlist.htm" at the next frame dump, with level n - 1
// (the manager's dump switches).
extern int32_t &ZoDlistDumpRequest, &ZoDlistDumpLevel, &ZoDlistDumpActive;
void ZoDisplayListsDumpFrame();
void ZoDlistDumpOpen();
void ZoDlistDumpClose();
int ZoDisplayListsSnapshot();  // the new per-frame list's index, or -1
void ZoDlistFrameListsReset(); // by the flip
void ZoDlistDumpFrameList(int list);
void ZoDisplaySlotDump(const ZoDisplaySlot *slot);
void ZoDlistDumpChain(const ZoDmaTag *first, int file);
void ZoDisplaySceneDumpItems(const ZoDisplayScene *scene, int mode, int filterCount,
                             const int *filter);
void ZoDlistDumpItem(const ZoDmaTag *item, int index, int filterCount, const int *filter, int file);

// Back end.
// Hardware start-up, after the material pool: the manager's default material
// is carved at *poolTop (advanced; overrunning poolEnd is fatal).
void ZoDListPS2Init(uint8_t **poolTop, uint8_t *poolEnd);
ZoMtl *ZoDListPS2DefaultMtl();
extern uint8_t **&ZoDListPS2Cursor; // the display-list packet cursor
// The cursor aligned to 16 with room for bytes; null before the cursor is set
// up or after the overflow report.
uint8_t *ZoDListPS2Room(int bytes);
void ZoDListPS2DummyTag(ZoDmaTag *item);
// The end of the buffer the cursor points into while material packets are
// built there (null: the frame packet buffer's own room check).
extern uint8_t *&ZoDListPS2CursorEnd;
// Upload items: a CALL (CLUT, TXTRLOAD) to a chain built at the cursor, or
// DUMMY without texture, palette or levels, or without room.
void ZoDListPS2ClutUploadTag(ZoDmaTag *item, int texture);
void ZoDListPS2TxtrLoadTag(ZoDmaTag *item, int texture);
// The chains at at, returning their end: the palette below top (the window's
// top plus its size in blocks), the levels downward from top.
struct ZoTexGs;
uint8_t *ZoDListPS2ClutChain(uint8_t *at, ZoTexGs *gs, uint32_t top);
uint8_t *ZoDListPS2TextureChain(uint8_t *at, ZoTexGs *gs, uint32_t top);
void ZoDListPS2MtlTag(ZoDmaTag *item, ZoMtl *mtl);
// Rebuilds the material block's chains in place (where they still fit) and
// marks its uploads rebuilt.
void ZoDListPS2RefreshUploads(ZoMtl *mtl);
void *ZoDListPS2PassThrough(const void *anything, void *value); // the value
void ZoDListPS2MicrocodeTag(ZoDmaTag *item, ZoMtl *mtl);
void ZoDListPS2LightStateTag(ZoDmaTag *item, ZoMtl *mtl);
uint8_t **ZoDListPS2OpenBlock(ZoDisplayBlock *block, int n);
ZoDmaTag *ZoDListPS2AddCallTag(ZoDisplayBlock *block, int code, const void *address);
uint8_t **ZoDListPS2AppendCall(ZoDisplayBlock *block, int code, const void *address);
void *ZoDListPS2AddMatrix(uint8_t **cursor, const VuMtx *matrix, const ZoMtl *mtl);
void *ZoDListPS2AddMatrix2(uint8_t **cursor, const VuMtx *matrix, const ZoMtl *mtl); // face-on
void *ZoDListPS2AddMatrix3(uint8_t **cursor, const VuMtx *matrix, const ZoMtl *mtl);
int ZoDListPS2LightingMode(const ZoMtl *mtl);
void ZoDListPS2RenderBlocks(ZoDisplayScene *scene);
ZoDmaTag *ZoDListPS2BuildFrameList(ZoDisplaySlot *slot, uint8_t **cursor);
int ZoDListPS2ItemName(const ZoDmaTag *item, char *text);
// Copies the source scene's 24-byte back-end record to *cursor (4-aligned,
// advanced) for the destination; a null record stays null.
void ZoDListPS2CopyExtra(const ZoDisplayScene *from, ZoDisplayScene *to, uint8_t **cursor);
// Copies a geometry chain up to its RET at *cursor: the prebuilt packet (as
// a CNT) or a zero blend count first, CNT tags with their data, REF tags
// moved by base, CALL tags left out. *sourceEnd gets the position behind the
// source's RET. Null when the chain does not end within its step limit or
// the packet memory is full.
ZoDmaTag *ZoDListPS2CopyGeomChain(uint8_t **cursor, uint32_t base, const ZoDmaTag *prebuilt,
                                  ZoDmaTag *source, ZoDmaTag **sourceEnd);
void ZoDListPS2WaitDma();
