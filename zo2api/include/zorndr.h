#pragma once
// The renderer: frame packet memory, render streams, the shared state packets
// the VU1 programs read, clipped triangle packets and the ordering table.
#include <cstdint>

#include "ps2dma.h" // the render stream record

struct VuMtx;
struct ZoVec;
struct ZoMtl;

struct ZoRndrStream;
struct ZoGScn;
struct ZoGScnSpline;

// The renderer's frame end.
typedef void (*ZoRndrCallback)();

// The frame end: gives the background thread its slice, waits for render
// DMA, runs the callback, swaps (shown unless target is -3), starts this
// frame's chain on VU1 and moves packet writing to the other half. Returns
// the swap's result.
int ZoRndrFrameEnd(int target, ZoRndrCallback callback);
int ZoRndrFrameEndNoCallback(int target);
// Gives the background thread the frame's remaining scanlines (at least 20)
// as a slice; returns that budget (0: no slice at this frame rate).
int ZoRndrBackgroundSlice();
int ZoRndrWantsExtraSlice(int lines); // 0: never an extra slice
int ZoRndrFrameFlip();                // the bare flip: swap, kick, other half
void ZoRndrFrameGovernor();           // the swap mode 5 pacing alone
uint32_t ZoRndrFrameCounter();        // +1 at every frame end

// Stencil splines: every "stencil" spline of the loaded scenes, at most 32 in
// all, appended as each scene is loaded; the effect reset empties the list
// (the entries point into the scenes).
void ZoRndrStencilSplinesAdd(const ZoGScn *scene);
int ZoRndrStencilSplineCount();
ZoGScnSpline *ZoRndrStencilSpline(int i); // null past the count
void ZoRndrEffectReset();

// Start-up: the packet buffer of two halves of halfSize bytes from the pool
// top (aligned to 256), the standard streams and the renderer's own packets
// and effect targets. ZoRndrInitFixed takes two 1 MB halves.
void ZoRndrInit(int halfSize, uint32_t *poolTop, uint32_t poolEnd);
void ZoRndrInitFixed(uint32_t *poolTop, uint32_t poolEnd);
// Forgets the packet buffer: frame ends only swap again (a caller's pool goes away).
void ZoRndrShutdown();
void ZoRndrDefaultBlendPacket();
const void *ZoRndrGetDefaultBlendPacket(); // RET-ended: VU 99 gets a blend count of 0
void ZoRndrEffectTargetsInit();
ZoMtl *ZoRndrEffectTarget(int which); // 0 screen A, 1 small, 2-17 large, 18 screen B
// The auxiliary material: a 512 x 512 24-bit depth target, drawn unblended,
// point sampled and clamped; the speed blur reads a 272-line depth buffer
// through it. Null before start-up.
ZoMtl *ZoRndrGetAuxMtl();
// The start-up tables from random bytes: from index 20 on, 84 bytes for every
// wobble row the screen height uses (at most 33 rows).
void ZoRndrInitTables(const uint8_t *bytes);
struct ZoRndrWobble {
    uint16_t phaseX, phaseY, speedX, speedY;
};
constexpr int ZORNDR_WOBBLE_COLUMNS = 21, ZORNDR_WOBBLE_ROWS = 33;
// Table 0 the underwater wobble, 1 the screen effect's; entry row * 21 + column.
ZoRndrWobble *ZoRndrWobbleGrid(int table);
int ZoRndrWobbleRows(); // rows the screen height uses

// The screen copy: its texture (made once; -1 before) and material.
int ZoRndrScreenCopyInit();
int ZoRndrScreenCopyGetTexture();
ZoMtl *ZoRndrScreenCopyMaterial();
// Copies the screen into the copy texture once per pass over the planes;
// non-zero.
int ZoRndrScreenCopyUpdate(ZoRndrStream *stream);
void ZoRndrReleaseScreenCopyVram(); // the pass's reservation, when held
// Gives every material of the special's geometry (its LOD chain and parts,
// with their pass materials) that has no remap slot yet a copy at
// table[*count], up to the table's size and 255 entries (a warning then).
struct ZoHSpecial;
struct ZoGobj;
void ZoRndrMakeMaterialRemap(const ZoHSpecial *special, ZoMtl **table, int *count, int size);
void ZoRndrMakeObjectRemap(ZoGobj *object, ZoMtl **table, int *count, int size);
void ZoRndrReleaseScreenCopy(); // the copy's material and texture

// Whole-frame buffer mode (off unless started with a render-targets token).
void ZoRndrFrameBufferInit(int mode);
void ZoRndrFrameBufferSelect(int n);
// The whole-frame buffer mode's colour buffer at the current index; -1 none.
int ZoRndrGetTargetTexture();
// A frame's 3D scene in the current buffer; its end (with copy, the buffer
// drawn onto the display) leaves a scene open on the display.
void ZoRndrFrameBufferBegin();
void ZoRndrFrameBufferEnd(int copy);
void ZoRndrFrameBufferEndCopy(); // the end with the copy
ZoMtl *ZoRndrFrameBufferDepthMtl();
int ZoRndrFrameBufferIndex();
int ZoRndrFrameBufferSwitch();

// Scenes. Colour targets: > 0 a render-target texture, -1 the draw buffer,
// -2 and -4 its depth buffer as colour, -3 the display buffer. Depth
// targets: > 0 a texture, -2 the draw buffer's depth buffer, -3 a depth
// buffer over the display buffer, others over the draw buffer.
int ZoRndrBeginScene(int colour, int depth, int field); // "Nested BeginScene" is fatal
int ZoRndrBeginSceneTarget(int colour);                 // (colour, -2, colour == -1)
void ZoRndrSetColourTarget(ZoRndrStream *stream, int id);
void ZoRndrSetDepthTarget(ZoRndrStream *stream, int id);
void ZoRndrEndScene();
// Bits 0-22 the planes to draw, bit 24 the ordering table.
void ZoRndrEndScenePlanes(uint32_t mask);
void ZoRndrRenderPlanes(uint32_t mask);
// Clear flags: 0x100 colour, 0x200 depth, 0x400 no planes first, 0x800 or
// 0x1000 also the alpha channel. Colour 0xAABBGGRR, depth 1.0 the far plane.
void ZoRndrClear(int flags, uint32_t colour, float depth);
// The clear's packets written into a material's own stream (null: the 2D
// default's) without drawing the planes first; date and datm become TEST's
// destination-alpha bits and frameMask the mask during the clear.
void ZoRndrClearInStream(int flags, uint32_t colour, uint32_t z, ZoMtl *mtl, int date, int datm,
                         uint32_t frameMask);
void ZoRndrClearInStreamDepth(int flags, uint32_t colour, float depth, ZoMtl *mtl, int date,
                              int datm, uint32_t frameMask);
void ZoRndrDitherSetup(int flag);
void ZoRndrSetDither(ZoRndrStream *stream, int flag);
void ZoRndrEmitDrawOffset(ZoRndrStream *stream, int field);
int ZoRndrInScene();
// Whether a scene is open for the specials' draws; outside one, the fatal
// "ZoSpecialDrawAt Called outside begin end scene" and 0.
int ZoRndrSpecialSceneOpen();
int ZoRndrGetColourTarget();
int ZoRndrGetDepthTarget();
void ZoRndrTargetSize(int *width, int *height); // pixels
void ZoRndrTargetSizeLog2(int *width, int *height);
void ZoRndrSetFieldStep(int step); // sixteenths of a pixel (8 at start)
int ZoRndrFieldOffset();           // of the scene begun last
void ZoRndrSceneReset();           // no scene open, targets and sizes forgotten
extern int &ZoRndrClearRequest;    // debug: clear video memory to magenta at the next frame end
extern uint32_t &ZoRndrSwayClock;
extern int &ZoRndrSwayPause;

// Stream attribute bits.
constexpr uint32_t ZORNDRSTREAM_ATTR_RT_LIGHTS = 0x001;
constexpr uint32_t ZORNDRSTREAM_ATTR_SPEC_LIGHTS = 0x002;
constexpr uint32_t ZORNDRSTREAM_ATTR_VIEW = 0x004;
constexpr uint32_t ZORNDRSTREAM_ATTR_MATRIX = 0x008;
constexpr uint32_t ZORNDRSTREAM_ATTR_MATERIAL = 0x010;
constexpr uint32_t ZORNDRSTREAM_ATTR_3D = 0x020;
constexpr uint32_t ZORNDRSTREAM_ATTR_FX_MTX = 0x040;
constexpr uint32_t ZORNDRSTREAM_ATTR_TRACK_MTX = 0x080;
constexpr uint32_t ZORNDRSTREAM_ATTR_TRACK_SHORT = 0x100;

constexpr int ZORNDR_MAX_STREAMS = 32;

// The nine standard streams (made by ZoRndrStreamInit).
extern ZoRndrStream *&ZoRndrSetupStream;
extern ZoRndrStream *&ZoRndrPlanesStream;
extern ZoRndrStream *&ZoRndrPlanes2Stream;
extern ZoRndrStream *&ZoRndrEffectsStream;
extern ZoRndrStream *&ZoRndrEarlyStream;
extern ZoRndrStream *&ZoRndr2DStream; // the overlay
extern ZoRndrStream *&ZoRndrBatchStream;
extern ZoRndrStream *&ZoRndrMainStream;
extern ZoRndrStream *&ZoRndrSortedStream;
// The stream drawing code is filling; null while none.
extern ZoRndrStream *&ZoRndrCurrentStream;

// The frame chain: render chain and image-transfer chain (null at frame start).
struct ZoRndrFrameChainRec {
    uint32_t *head, *last;
    uint32_t *xferHead, *xferLast;
};
extern ZoRndrFrameChainRec &ZoRndrFrameChain;
// The VU1 program block the chain so far leaves resident.
extern const uint32_t *&ZoRndrLoadedProgram;
// The shared packet cursor: next free byte of the current half, 16-aligned.
extern uint8_t *&ZoRndrPacketCursor;
extern int &ZoRndrDmaCheckEnabled; // chain checker before every kick (0 at start)
extern int &ZoRndrDmaCheck32MB;    // the checker also refuses addresses above 32 MB
extern int &ZoRndrDrawEnabled;     // the kick starts DMA (1 at start)
extern int &ZoRndrStreamSorting;   // new streams are sorted by key (1 at start)

// Start-up: a block of size bytes from the pool top (advanced) or, with null,
// a tracked allocation; makes the nine standard streams.
void ZoRndrStreamInit(int size, uint8_t **poolTop);
// Null when all 32 records are in use.
ZoRndrStream *ZoRndrStreamCreate(uint32_t key, const uint32_t *program, uint32_t attributes);
void ZoRndrStreamReset();
// Appends the PRMODECONT = 0 register packet (primitive attributes from
// PRMODE), closing the stream with an open NEXT tag.
void ZoRndrStreamSetPrmodeCont(ZoRndrStream *stream);
void ZoRndrStreamFlush();
void ZoRndrStreamsClear(int full);
void ZoRndrStreamStateInit(ZoRndrStream *stream, int full);
const uint32_t *ZoRndrStreamLinkProgram(ZoRndrStream *stream, const uint32_t *previous);
void ZoRndrStreamSwap();
// The block the stream halves are cut from; setting another (or part of it)
// cuts the halves afresh there, the first current.
void ZoRndrGetStreamBuffer(uint8_t **start, int *size);
void ZoRndrSetStreamBuffer(uint8_t *start, int size);
void ZoRndrVU1Draw();
void ZoRndrVU1DrawQueued();
// Bump allocation from the current half; running past the half is fatal
// ("Stream buffer overflow - crash soon") before anything is written (null).
void *ZoRndrPacketAlloc(int quadwords);
void *ZoRndrPacketAllocWords(int words);
// Every writer asks before writing: 1 when bytes fit in the current half from
// at on; else the fatal overflow report and 0 (the writer then writes nothing).
int ZoRndrPacketRoom(const void *at, int bytes);
void ZoRndrPacketBufferSet(void *start, int size);
void ZoRndrPacketBufferGet(void **start, int *size);
void *ZoRndrPacketBufferHalf(int half);
int ZoRndrPacketBufferHalfSize();
void *ZoRndrFrameStart();
void ZoRndrPacketBufferCheckClear();
void ZoRndrDmaCheck(const void *chain);
// Write protocol: link the packet cursor onto the stream, and close it with an
// open NEXT tag, moving the cursor past it.
void ZoPacketChainLink(ZoRndrStream *stream);
void ZoRndrStreamClose(ZoRndrStream *stream);
// GIF tags: regs holds the register descriptors, register i in bits 4i..4i+3.
void *ZoGifTagOpen(void *p, int nloop, int eop, int pre, int prim, int flg, int nreg,
                   uint64_t regs);
void ZoGifTagClose(void *end);
extern uint64_t *&ZoRndrOpenGifTag; // the GIF tag ZoGifTagClose patches
extern uint32_t *&ZoRndrOpenDirect; // the DIRECT code whose immediate is still to be patched

const uint32_t *ZoRndrMicrocodeBlock(int kind); // the program kind's block (zorndr_vu1.h)

// Shared state packets.
void ZoRndrBuildStatePackets();
void ZoRndrStateForgetCopies();
void ZoRndrStreamUpdateAttributes(ZoRndrStream *stream);
int ZoRndrSetModelMatrix(const VuMtx *matrix, int mode);
int ZoRndrSetModelMatrixOffset(const VuMtx *matrix, int mode, float distance);
int ZoRndrStreamLinkMatrix(ZoRndrStream *stream, int start);
int ZoRndrStreamLinkMatrixOnly(ZoRndrStream *stream);
// The camera's hand-over: world-to-screen, clip and guard clip matrices (any
// alignment) and the heading (65536 per turn).
int ZoRndrSetViewMatrices(const VuMtx *worldScreen, const VuMtx *clip, const VuMtx *guard);
const VuMtx *ZoRndrGetViewMatrix(int which); // 0 world-screen, 1 clip, 2 guard clip
int ZoRndrSetDepthOffset(int offset);
void ZoRndrSetViewHeading(int heading);
int ZoRndrGetViewHeading();
int ZoRndrStreamLinkView(ZoRndrStream *stream);
int ZoRndrStreamLinkView2(ZoRndrStream *stream);
int ZoRndrSetDirLights(const float *dir0, const float *col0, const float *dir1, const float *col1,
                       const float *dir2, const float *col2);
int ZoRndrSetAmbient(const float *colour);
int ZoRndrSetAmbientRGBA(const float *colour);
int ZoRndrSetFxMatrix(const VuMtx *matrix);
// Specular state for the current camera; null keeps the stored direction or colour.
int ZoRndrSetSpecular(const ZoVec *direction, const float *colour);
void ZoRndrLightsToCamera();
void ZoRndrSetScissorOffset(uint32_t x, uint32_t y);
void ZoRndrSetScissor(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1);
const uint64_t *ZoRndrGetScissorReg();
const uint64_t *ZoRndrGetOffsetReg();
void ZoRndrSetFrameReg(uint64_t frame); // the current FRAME value; new frame id
uint64_t ZoRndrGetFrameReg();
// FBMSK of the current FRAME value (the frame id stays); override 1 lets each
// material's own frame mask apply.
void ZoRndrSetFrameMask(uint32_t mask, int override);
int ZoRndrGetFrameMaskOverride();
void ZoRndrSetDepthPacket(uint32_t base, uint32_t format, uint32_t mask);
void ZoRndrDepthPacketOff();
void *ZoRndrEmitZbufRegs(void *at, int depthWrite);
void *ZoRndrEmitZbufRegsGif(void *at, int depthWrite);
// Makes the material current in the stream: texture upload and selection,
// the material's packet and its depth registers, each only on change.
// 0 when the material is not valid.
int ZoRndrStreamSetMaterial(ZoRndrStream *stream, ZoMtl *material);
// Uploads the texture for the stream and selects it in the given GS context.
void ZoRndrStreamSetTexture(ZoRndrStream *stream, int texture, int context);
void ZoRndrStreamSetMicrocode(int kind, ZoRndrStream *stream);
void ZoRndrSetMicrocode(int kind);
void ZoRndrSpecStateCopy(void *buffer, int size);
void ZoRndrLightStateCopy(void *buffer, int size);
void ZoRndrFxStateCopy(void *buffer, int size);
void ZoRndrLightStatePacket(uint32_t **cursor);
void ZoRndrSpecStatePacket(uint32_t **cursor);
void ZoRndrFxStatePacket(uint32_t **cursor);

// The 3D primitive vertex of lines and clipped triangles.
struct ZoPrimVtx {
    float x, y, z, w;
    float p, q;
    uint32_t colour; // RGBA, red in the lowest byte
    float u, v;
};
static_assert(sizeof(ZoPrimVtx) == 36, "primitive vertex layout");

// Clipped triangle packets (vertices sent in batches of at most 42).
int ZoRndrClipTriStrip3D(const ZoPrimVtx *vertices, int count, const VuMtx *matrix,
                         ZoRndrStream *stream);
int ZoRndrClipTriList3D(const ZoPrimVtx *vertices, int count, const VuMtx *matrix,
                        ZoRndrStream *stream);
const void *ZoRndrShapePacket1();
const void *ZoRndrShapePacket2();

// Ordering table for depth-sorted triangle blocks. A slot record heads its
// list in next; items are taken from the top of the item array down.
struct ZoRndrOtItem {
    uint32_t *packet; // the block's VU1 packet (RET-terminated)
    VuMtx *matrix;    // copy in the frame packet memory
    ZoMtl *mtl;
    ZoRndrOtItem *next;
    float depth; // nearest depth key of the block
    int32_t clip;
};
static_assert(sizeof(void *) != 4 || sizeof(ZoRndrOtItem) == 24, "ordering-table record layout");
void ZoRndrOtInit(int slots, int items);
void ZoRndrOtFree();
void ZoRndrOtAdd(const VuMtx *matrix, int clip, ZoMtl *material, const void *triangles, int count);
void ZoRndrOtBucketsClear();
int ZoRndrOtBucketInsert(const void *data, float key); // 0: node pool exhausted
// Into slot trunc(depth * 2), clamped to the slots, at the head of its list.
void ZoRndrOtInsertItem(ZoRndrOtItem *item);
void ZoRndrOtFlush();

// Data batches: a caller's block (its 48-byte header copied per call, its
// chain from byte 48 called in place, the program start at 0x870) with the
// caller's data chain, on the batch stream; types above 7 get no set-up.
void ZoRndrDataBatch(const void *chain, void *block, ZoMtl *material, const VuMtx *matrix, int type,
                     float a, float b, float c, float d, float e);
// A RET-ended upload of the word n and n words (filled at byte 24) to VU 99;
// null without packet space.
void *ZoRndrAllocVU1Unpack(int n);
// Loose clipped primitives into a stream the caller has linked (the quads
// are zorndr_util.h's): groups of group vertices (3: triangles) in two
// packings; a remainder smaller than a group is not drawn. Both return 1.
int ZoRndrClipPrims(const ZoPrimVtx *vertices, int count, int group, ZoRndrStream *stream);
int ZoRndrClipPrimsB(const ZoPrimVtx *vertices, int count, int group, ZoRndrStream *stream);
// The same built at packet (a RET-opened packet ended with FLUSHA); its bytes
// through size. With a table, each batch appends {vertex count, 0, 0, address
// of its 16-bit texture block} and counts it.
void *ZoRndrClipPrimsPacket(const ZoPrimVtx *vertices, int count, int group, void *packet,
                            uint32_t *size, uint32_t *table, int32_t *tableCount);
// Screen-effect packets, drawn on the main stream at drawing offset 0. p:
// 0x300, 0x302 (a sprite) and 0x304 (that sprite in eight strips across x)
// four floats x0, y0, x1, y1 and a word; 0x306 (sprites), 0x308 and 0x30A
// (four-vertex strips) a count word, then that many items of four floats and
// an RGBA word, at most what one upload holds (the rest dropped). Other
// entries, a null p, a count below 1 or no packet space draw nothing.
constexpr int ZORNDR_EFFECT_UPLOAD_MAX = 255; // quadwords of one effect upload
void ZoRndrEffectPacket(int entry, const float *p, const void *extra, ZoMtl *material);
void *ZoRndrEffectPacketSprite(int entry, const float *p);

// Geometry objects and static specials. Every draw returns its clip result
// (0 outside, 1 inside, 2 crossing the guard band) and writes, per geometry
// element and material pass, a CALL of the element's prebuilt packet into the
// material's stream; the draws must run between begin and end scene.
struct ZoGobj;
struct ZoHSpecial;
// Set by the scene draw around an instance: 0 or 3 test the box, any other
// value h gives the clip result h - 1 untested.
extern uint8_t &ZoRndrSceneClipHint;
extern int &ZoRndrVertexStateCheck; // state bytes past the group count must be 0 (0 at start)
extern int &ZoRndrRowSet;           // the part draws load each material's row (0 at start)
int ZoRndrSpecialObj(ZoGobj *gobj, const VuMtx *matrix);
int ZoRndrGobjClipped(ZoGobj *gobj, const VuMtx *matrix, int clip); // no vertex states
int ZoRndrGobjToStream(ZoGobj *gobj, const VuMtx *matrix, ZoRndrStream *stream);
int ZoRndrGobjParts(ZoGobj *gobj, const VuMtx *matrix); // a part chain at its offsets
int ZoRndrGobjPartsToStream(ZoGobj *gobj, const VuMtx *matrix, ZoRndrStream *stream);
// The fade byte (fade * 127, at most 255) goes into byte 44 of the matrix.
int ZoRndrSpecialDrawAt(const ZoHSpecial *h, VuMtx *matrix, float fade);
int ZoRndrInstanceDrawFaded(const ZoHSpecial *h, VuMtx *matrix, float fade);
int ZoRndrSpecialUseFadeProgram(const ZoHSpecial *h); // materials given the fade program
void ZoRndrFadeCallback(ZoRndrStream *stream, const VuMtx *matrix, int clip);

// Hierarchical objects: rigid objects at their joints and skinned geometry
// moved by the skin matrices (inverse bind x joint, made per draw in the frame
// packet memory); parts is n int16 part indexes, null for part 0 alone; blends
// one blend packet per list entry, or null. Shadow casters of an object in
// range are queued for the frame's shadow pass (also off screen when
// offscreen is set). Results as the object draws: 0 when nothing was drawn.
struct ZoHGobj;
int ZoRndrHGobj(ZoHGobj *obj, const VuMtx *matrix, int n, const int16_t *parts, const VuMtx *joints,
                const void *const *blends, int offscreen);
int ZoRndrHGobjNoBlend(ZoHGobj *obj, const VuMtx *matrix, int n, const int16_t *parts,
                       const VuMtx *joints);
// Draws that pose the object themselves, into the renderer's joint buffer
// (room for any joint count). The rest pose, with no blend packets and no
// off-screen shadows:
constexpr int ZORNDR_HGOBJ_JOINTS = 256;
int ZoRndrHGobjRest(ZoHGobj *obj, const VuMtx *matrix, int n, const int16_t *parts);
// One part posed by an old-format animation at time (the rest pose when
// null), with the blend-shape weights of node 0 of an old-format weight
// animation at blendTime (none when null); no shadows.
struct ZoAnimData;
int ZoRndrHGobjAnimated(ZoHGobj *obj, const VuMtx *matrix, int part, const ZoAnimData *anim,
                        const ZoAnimData *blendAnim, float time, float blendTime);
// One part posed by two old-format animations blended by weight; no shadows.
int ZoRndrHGobjAnimBlend(ZoHGobj *obj, const VuMtx *matrix, int part, const ZoAnimData *animA,
                         const ZoAnimData *animB, float timeA, float timeB, float weight);
// The joint buffer those draws pose into.
const VuMtx *ZoRndrHGobjJoints();
// Skinned geometry with the current skin matrices; the clip result (0 for r 0).
int ZoRndrGobjSkinned(ZoGobj *gobj, const VuMtx *matrix, int jointCount, const VuMtx *joints,
                      const void *blend, int clip, const ZoVec *reference);
const VuMtx *ZoRndrSkinMatrices();        // of the object drawn last; null before
void ZoRndrSetElementSelect(int element); // -1 (the default): every element
// A queued joint shadow, read by the frame's shadow pass.
struct ZoRndrShadowRecord {
    float world[4][4]; // joint x object matrix
    void *shapesA, *shapesB;
    void **entries; // null without a mesh
    float direction[3];
    uint32_t strength; // the stored colour's top byte: bit 7 class, bits 0-6 strength
    float dist1, dist2;
    uint8_t countA, countB, entryCount;
    uint8_t object; // low byte of the object serial number
};
static_assert(sizeof(void *) != 4 || sizeof(ZoRndrShadowRecord) == 104, "shadow record layout");
constexpr int ZORNDR_SHADOW_MAX = 384;
const ZoRndrShadowRecord *ZoRndrShadowTable(int *count);
void ZoRndrSetShadowParams(const float *direction, uint32_t colour, float dist1, float dist2);
void ZoRndrSetShadowsEnabled(int on);
// After each view's scene: the queued overlay effects (in a scene of their
// own when any is queued), the shadow set-up, the effects' layout, the
// shadow pass (under the switch), the light and fog passes and the
// underwater view, on the target and height the view's scene left.
void ZoRndrFrameEffects(int paused, const ZoVec *viewPosition);
void ZoRndrShadowSetup(int paused, const ZoVec *viewPosition);
void ZoRndrShadowPass(int paused, int colourTarget, int targetHeight);
void ZoRndrUnderwaterPass(int paused);
// The water line's level and the tint of the view below it (no water below -10000).
void ZoRndrSetWaterLevel(float level, uint32_t tint);
int ZoRndrUnderwaterScenes(); // scenes the last underwater pass began
int ZoRndrUnderwaterMask();   // strips of its water-line mask: 0 none, 1 hard, 2 with a soft band
// Queues a shadow record with the current parameters; dropped past 384.
void ZoRndrShadowRecordAdd(const float matrix[16], void *projected, int projectedCount, void *fixed,
                           int fixedCount, void **meshPair, int meshFlag);
void ZoRndrSetShadowAlphaTest(int on);
// A joint's shadow shape, in both shape lists (64 bytes a shape). Projected
// shapes are spheres (centre, radius); fixed shapes are outlines from one of
// the two pre-built shape packets (flag 0 bit 0: 0 the rounded, 1 the
// square one) laid over the centre, axis A and axis B, rounded by the radius.
struct ZoRndrShadowShape {
    uint32_t flags0; // bit 0: which pre-built shape packet
    uint32_t flags1; // bit 1: skipped
    float radius;    // word 2
    float centre[3]; // words 3-5, joint space
    float axisA[3];  // words 6-8
    uint32_t spare9; // not sent
    float axisB[3];  // words 10-12
    uint32_t spare[3];
};
static_assert(sizeof(ZoRndrShadowShape) == 64, "shadow shape layout");
// A mesh pair is {triangles, address of their count}; a triangle is three
// corners of four floats (joint space, w unread).
struct ZoRndrShadowTriangle {
    float corner[3][4];
};
static_assert(sizeof(ZoRndrShadowTriangle) == 48, "shadow triangle layout");
// The shape packets of one record into the current stream (the shadow
// objects' packet): fixed shapes by CALL of their pre-built packet, projected
// ones by CALL of the object's projection packet, meshes in batches of up
// to 15 triangles.
void ZoRndrShadowFixedShapes(const ZoRndrShadowRecord *record, const void *shapes, int count,
                             const float scaledDirection[3], float heightMax, float heightMin);
void ZoRndrShadowProjectedShapes(const ZoRndrShadowRecord *record, const void *shapes, int count,
                                 const float scaledDirection[3], float heightMax, float heightMin);
void ZoRndrShadowMeshes(const ZoRndrShadowRecord *record, const void *triangles, int count,
                        const float scaledDirection[3], float heightMax, float heightMin);
// The object whose projection packet projected shapes CALL (set by the
// shadow objects for each object they draw).
void ZoRndrShadowSetProjection(const void *packet);
// One sprite into a packed sprite batch (ZoRndr2DBatchOpen) of the stream:
// x, w in sixteenths of the 640-wide 2D space, y, h of the 224-high one,
// scaled to the current target; colour RGBA, Q 1.0.
void ZoRndrPackedSprite(ZoRndrStream *stream, int x, int y, int w, int h, uint32_t colour, int z,
                        float s0, float t0, float s1, float t1);
// The strength (bits 0-6 of the word) of an object at distance, fading to 0 from d1 to d2.
int ZoRndrShadowStrength(uint32_t strengthWord, float distance, float d1, float d2);
void ZoRndrShadowObjects(uint32_t classMask, uint32_t classValue);
int ZoRndrShadowObjectsDrawn(); // objects the last class pass took
int ZoRndrShadowClassesDrawn(); // bit per class the last shadow pass drew
const float *ZoRndrShadowBox(); // min x, min y, max x, max y
int ZoRndrShadowsEnabled();
// An object's projection packet at packet (RET-ended; returns its end): the
// fan and strip templates of the shadow programs, the word 54 and a ring of
// eight unit points about the direction, which is first raised to 45 degrees
// below the horizon at least (its length kept) and written back.
constexpr int ZORNDR_SHADOW_PROJECTION_QW = 10; // the packet's size
void *ZoRndrShadowProjection(float direction[3], void *packet);
// The same for the shadow parameters' direction, read as it stands ((0, -1,
// 0) for the vertical flag); the parameters are left alone.
void *ZoRndrShadowProjectionFromParams(void *packet);
const float (*ZoRndrShadowRing())[3]; // of the last projection packet
// Blobs: world points with a radius, a strength (low byte: the corners' alpha)
// and turns (65536 a turn); null when off screen or the queue is full.
struct ZoRndrBlob {
    float centre[3];
    float radius;
    int16_t strength, ax, ay, az;
};
static_assert(sizeof(ZoRndrBlob) == 24, "blob record layout");
constexpr int ZORNDR_BLOB_MAX = 128;
ZoRndrBlob *ZoRndrBlobAdd(const ZoVec *centre, int strength, int ax, int ay, int az, float radius);
const ZoRndrBlob *ZoRndrBlobQueue(int *count);

// Spare world-space effect drawers: each queues records during the frame and
// draws them as camera-facing or given quads in one call on the main stream
// (a material's when one is named), through the clipped-quad packet.
struct ZoRndrFadeSprite {
    float position[3];
    float startSize, endSize, size;
    uint32_t colour, faded; // RGBA; faded: the alpha byte times the life's factor
    int16_t life, total;    // frames; free when life is 0
    int16_t value;          // the queued value times four
    int16_t unused;
};
static_assert(sizeof(ZoRndrFadeSprite) == 40, "fade sprite record layout");
struct ZoRndrQuad {
    float corners[4][3];
    uint32_t a, b;
};
static_assert(sizeof(ZoRndrQuad) == 56, "quad record layout");
struct ZoRndrGroundQuad {
    float corners[4][3];
    int16_t value;
    uint8_t life;  // 16 when written, 15 once eight newer records followed
    uint8_t byteB; // the given value times four
    uint32_t colour;
};
static_assert(sizeof(ZoRndrGroundQuad) == 56, "ground quad record layout");
constexpr int ZORNDR_FADE_SPRITES = 32, ZORNDR_QUADS = 32, ZORNDR_GROUND_QUADS = 64;

void ZoRndrBlobDraw(ZoMtl *material); // every queued blob, then the queue emptied
// Takes the first free record (nothing when all 32 are in use); the caller's
// position is lifted by 0.01 in y first.
void ZoRndrFadeSpriteAdd(float position[3], int16_t life, uint32_t colour, int value,
                         float startSize, float endSize);
void ZoRndrFadeSpriteUpdate(int frames);
void ZoRndrFadeSpriteDraw(int a, int b, int c);
const ZoRndrFadeSprite *ZoRndrFadeSprites(); // the 32 records
void ZoRndrQuadAdd(const float corners[4][3], uint32_t a, uint32_t b);
void ZoRndrQuadDraw(int repeat); // repeat: the quads drawn last time again
int ZoRndrQuadCount();           // queued
void ZoRndrGroundQuadAdd(const float matrix[16], int16_t value, int b, uint32_t c, float halfX,
                         float halfZ);
void ZoRndrGroundQuadDraw();
const ZoRndrGroundQuad *ZoRndrGroundQuads(); // the ring of 64
// A clipped primitive drawn twice through the material (the main stream's for
// null), each pass after a register packet of its own.
void ZoRndrMaskedPrimDraw(const ZoPrimVtx *v, int count, int group, ZoMtl *material);

// Burst batches: one object at many matrices, each element's stream linked
// once per material pass. One burst is open at a time; every flush closes it
// and draws the instances from the last added to the first.
typedef void (*ZoRndrBurstFn)(ZoRndrStream *stream, const VuMtx *matrix, int clip);
constexpr int ZORNDR_BURST_MAX = 128;                          // instances of the default buffers
int ZoRndrBurstObjBegin(ZoGobj *gobj, ZoRndrBurstFn callback); // 1
// Caller buffers; pointers added with ZoRndrBurstObjAddPtr share the matrix buffer.
int ZoRndrBurstObjBeginBuffers(ZoGobj *gobj, ZoRndrBurstFn callback, VuMtx *matrices,
                               int32_t *clips);
int ZoRndrBurstObjDrawOnce(ZoGobj *gobj, const VuMtx *matrix, ZoRndrBurstFn callback);
// Tests the box; 0 adds nothing. A full default buffer flushes and reopens.
int ZoRndrBurstObjAdd(const VuMtx *matrix);
void ZoRndrBurstObjAddVisible(const VuMtx *matrix); // clip result 1, no test
int ZoRndrBurstObjAddUnculled(const VuMtx *matrix); // for FlushMatrices; 0 when closed
void ZoRndrBurstObjAddMatrix(const VuMtx *matrix);  // never flushes at the capacity
void ZoRndrBurstObjAddPtr(const VuMtx *matrix);     // kept by address; never flushes
void ZoRndrBurstObjFlush();
void ZoRndrBurstObjFlushSubst(); // with the specials' override material and remap table
void ZoRndrBurstObjFlushPtrs();
void ZoRndrBurstObjFlushMatrices();
// Angles in 65536 units per turn; 64 vectors to VU 0x188, then a call of packet.
void ZoRndrBurstObjFlushWobble(const void *packet, const ZoVec *v, int angle, int step,
                               float amplitude);
void ZoRndrBurstObjFlushCount(int n);
void ZoRndrBurstObjFlushMatricesCount(int n);
int ZoRndrBurstObjCount();    // instances added since the burst opened
ZoGobj *ZoRndrBurstObjOpen(); // the object of the open burst, or null

// The 3D library's services: its start-up stages, its part of every frame,
// its state reset and what it lends the platform layer.
struct ZoServices;
extern const ZoServices Zo3dServices;
