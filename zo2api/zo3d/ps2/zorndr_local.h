#pragma once
// Shared by the renderer's source files.
#include <cstdint>
#include <cstring>

#include "ps2packet.h"
#include "zoapi.h"
#include "zodlist.h"
#include "zomath.h"
#include "zorndr.h"
#include "zorndr2d.h"
#include "zorndr_vu1.h"
#include "zospline.h"
#include "zotrig.h"

namespace zorndr {

// The table sine of an angle in 65536 units per turn.
inline float Sin(int angle) {
    return ZoSinTable[(uint32_t(angle) & 0xFFFF) >> 1];
}
// The VU1 program block that reads the fade quadword at VU 0x13.
constexpr int kFadeProgram = 16;

// The end of the current half: writes past it are an overflow.
uint8_t *PacketLimit();
// Loaded program after every flush and frame start: block 10.
const uint32_t *DefaultProgram();
// Scanlines from stamp to now on the 16-bit timer 1.
int LinesSince(uint32_t now, uint32_t stamp);
// The background slice for lines since the swap at the engine's frame rate:
// the frame's budget less lines, at least 20; 0 for a rate without a budget.
int SliceBudget(int lines);
// Frame start for the state packets: forgets the copies, resets the post-view matrix.
void StateFrameStart();

// ---- The renderer's state: one record, a part for each source file --------
// The public ZoRndr... globals and each file's own names are references to
// these fields.

// Frame start, swap timing, the effect targets and the wobble.
struct FrameState {
    int clearRequest = 0; // debug: clear video memory to magenta at the next frame end
    uint32_t swayClock = 0;
    int swayPause = 0;
    ZoTime swapStamp = {};
    uint32_t swapLines = 0;
    uint32_t frameCounter = 0;
    int started = 0; // the packet buffer exists: before that a frame end only swaps
    alignas(16) uint32_t blendPacket[8] = {};
    ZoMtl *effectTargets[19] = {};
    ZoMtl *auxMtl = nullptr; // the 24-bit depth target's material
    ZoRndrWobble wobble[2][ZORNDR_WOBBLE_ROWS * ZORNDR_WOBBLE_COLUMNS] = {};
    int wobbleRows = 0;
    struct FrameBufferMode {
        int mode; // the start-up argument; 0 while off
        int on;
        int index, second;
        int colour[2], depth[2]; // texture ids by buffer index, 0 none
        int width[2], height[2];
        // The copy, the depth copy (both dither off), then one over each buffer.
        ZoMtl *mtl[6];
        int lastIndex; // the buffer the copy materials show; -1 none yet
        float field;   // 0.0: the full frame's field offset 16
    } frameBuffer = {};
};

// The packet buffer and the streams.
struct StreamState {
    struct PacketBuffer {
        uint8_t *block;   // as given at start-up
        int blockSize;    // bytes
        uint8_t *half[2]; // 128-aligned first half, second half H bytes on
        int halfSize;     // H, a multiple of 128
        int current;      // half being written
        uint8_t *frameStart;
    };
    ZoRndrStream *setupStream = nullptr, *planesStream = nullptr, *planes2Stream = nullptr,
                 *effectsStream = nullptr, *earlyStream = nullptr, *overlayStream = nullptr,
                 *batchStream = nullptr, *mainStream = nullptr, *sortedStream = nullptr;
    ZoRndrStream *currentStream = nullptr;
    ZoRndrFrameChainRec frameChain = {};
    const uint32_t *loadedProgram = nullptr;
    uint8_t *packetCursor = nullptr;
    int dmaCheckEnabled = 0;
    int dmaCheck32MB = 0;
    int drawEnabled = 1;
    int streamSorting = 1;
    PacketBuffer buf = {};
    ZoRndrStream records[ZORNDR_MAX_STREAMS] = {};
    ZoRndrStream *sorted[ZORNDR_MAX_STREAMS] = {};
    int streamCount = 0;
};

// The render-state packets and what they last loaded.
struct RenderStateState {
    typedef uint32_t Qw[4];
    // Copies in the frame packet memory since the last flush.
    enum Copy { kLight, kSpec, kFx, kTrack, kTrackShort, kCopies };
    struct alignas(16) Packets {
        Qw scissor[6], frame[4], flush[1];
        Qw light[13], lightRef[1];
        Qw spec[6], specRef[1];
        Qw fx[5], fxRef[1];
        Qw track[8], trackRef[1];
        Qw trackShort[3], trackShortRef[1];
        Qw mtxload[7];
        Qw view1[10], view2[10], heading[2];
        Qw depth[4];
    };
    Packets pk = {};
    const uint32_t *copies[kCopies] = {};
    // Model matrix.
    int mtxBuilt = 0, mtxId = -1, mtxCounter = 0;
    // View.
    int viewBuilt = 0, viewId = -1, viewCounter = 0;
    VuMtx viewMatrices[3] = {}; // world-screen (the view source), clip, guard clip
    VuMtx postView = ZoMtxIdentityConst;
    float depthOffset = 0;
    int viewHeading = 0;
    // Registers.
    uint64_t frameReg = 0;
    int16_t frameId = -1;
    int maskOverride = 0; // 1: each material's own frame mask applies
    uint64_t scissorReg = 0, offsetReg = 0;
    int16_t scissorId = -1;
    int depthActive = 0;
    // Specular source.
    ZoVec specDir = {0, 0, 1};
    float specColour[4] = {1, 1, 1, 0};
    VuMtx specUnscaled = ZoMtxIdentityConst;
    float specScale = 1.0f;
    // Lights to camera.
    float savedDirs[3][3] = {};
    int dirsSaved = 0;
};

// The scene being drawn.
struct SceneState {
    int inScene;
    int colourTarget, depthTarget;
    int width, height; // pixels
    int widthLog2, heightLog2;
    int fieldStep = 8; // sixteenths of a pixel
    int fieldOffset;   // sixteenths added to the vertical offset on the screen
};

// The screen copy's texture and material, made once.
struct ScreenCopyState {
    int copyTexture = -1;
    ZoMtl *copyMaterial = nullptr;
    int made = 0;
    int done = 0;        // copied in this pass over the planes
    int reserved = 0;    // the copy's video-memory reservation is held
    int reservation = 0; // its number
    float sScale = 0, tScale = 0;
};

// The joint shadows' stencil splines.
struct ShadowState {
    static constexpr int kStencilMax = 32;
    ZoSplineRec *stencils[kStencilMax] = {}; // into loaded scenes
    int stencilCount = 0;
    float ring[8][3] = {};            // of the last projection packet, for the mesh shapes
    const void *projection = nullptr; // the object's packet the projected shapes CALL
};

// The shadow set-up's flicker and screen box, the composition's switch and
// the underwater view's water line (zorndr_effects.cpp).
struct EffectsState {
    int32_t flickerPhase = 0, flickerAngle = 0;
    float box[4] = {}; // min x, min y, max x, max y, sixteenths from the target's corner
    int alphaTest = 1;
    int classesDrawn = 0; // bit per class the last shadow pass drew
    int objectsDrawn = 0; // objects the last class pass sent
    int lastStrength = 0; // the strength the last object drawn was sent with
    float waterLevel = -10000.0f, savedLevel = -10000.0f;
    uint32_t waterTint = 0;
    int waterScenes = 0;       // scenes the last underwater pass began
    int waterMask = 0;         // strips of its mask (0 none, 1 no soft band, 2)
    float shadowView[16] = {}; // world to the shadow view's screen (row-vector)
};

// The spare effect drawers' queues (zorndr_spare.cpp).
struct SpareState {
    ZoRndrFadeSprite sprites[ZORNDR_FADE_SPRITES] = {}; // free when life is 0
    ZoRndrQuad quads[ZORNDR_QUADS] = {};
    int quadCount = 0, quadsDrawn = 0;
    ZoRndrGroundQuad ground[ZORNDR_GROUND_QUADS] = {};
    int groundNext = 0;
};

// The current state record.
struct StatState {
    uint32_t pendingUploads = 0; // areas written since the last inserted FLUSHA
    ZoRndrStatRecord current = {};
    uint32_t clipM2 = 0;
};

// The ordering table.
struct OtState {
    static constexpr int kBuckets = 4096;
    static constexpr int kNodes = 2048;
    static constexpr int kMaxTris = 2048;
    struct Node {
        Node *next;
        const void *data;
    };
    int initialised = 0;
    int slotCount = 0, itemCount = 0, freeItems = 0;
    ZoRndrOtItem *slots = nullptr, *items = nullptr;
    int firstAdd = 1;
    uint32_t *header = nullptr; // REF tag and the GIF tag it sends to VU 0x56
    Node *buckets[kBuckets] = {};
    Node nodes[kNodes] = {};
    int nodesFree = kNodes;
    int highest = 0;
    float depths[kMaxTris] = {};
};

// The open burst and its default buffers, which its cursors point into.
struct BurstState {
    struct Burst {
        ZoGobj *gobj; // not null while open
        ZoRndrBurstFn callback;
        int count;
        VuMtx *matrices, *matrixCursor;
        int32_t *clips, *clipCursor;
        const VuMtx **pointers, **pointerCursor; // over the matrix buffer
    };
    alignas(16) VuMtx defaultMatrices[ZORNDR_BURST_MAX] = {};
    int32_t defaultClips[ZORNDR_BURST_MAX] = {};
    Burst burst = {nullptr,
                   nullptr,
                   0,
                   defaultMatrices,
                   defaultMatrices,
                   defaultClips,
                   defaultClips,
                   reinterpret_cast<const VuMtx **>(defaultMatrices),
                   reinterpret_cast<const VuMtx **>(defaultMatrices)};
    BurstState() = default;
    BurstState(const BurstState &) = delete; // the cursors point into this record
    BurstState &operator=(const BurstState &) = delete;
};

// The clipped shapes' packets, built once each.
struct ClipState {
    struct alignas(16) Shape {
        uint32_t w[4 * 15];
        int built;
    };
    Shape shapes[2] = {};
};

// The draw flags of scene objects.
struct GobjState {
    uint8_t sceneClipHint = 0;
    int vertexStateCheck = 0; // state bytes past the group count must be 0
    int rowSet = 0;           // the part draws load each material's row
};

// 2D drawing and debug lines.
struct Draw2DState {
    uint32_t *openDirect = nullptr; // the DIRECT code whose immediate is still to be patched
    ZoRndrDebugLine debugLines[ZORNDR_DEBUG_LINES] = {};
    ZoRndrDebugLine2D debugLines2D[ZORNDR_DEBUG_LINES_2D] = {};
    int debugCount = 0, debugCount2D = 0;
};

// Hierarchical objects: the frame's shadow table and blob queue, the shadow
// parameters and the skin matrices of the object being drawn.
struct HGobjState {
    ZoRndrShadowRecord shadows[ZORNDR_SHADOW_MAX] = {};
    int shadowCount = 0;
    uint32_t serial = 0;
    float shadowDir[3] = {0.0f, -0.75f, -0.75f};
    uint32_t shadowColour = 0x20404040; // stored form of 0x10808080
    float shadowDist1 = 4.0f, shadowDist2 = 6.0f;
    int shadowsEnabled = 1;
    ZoRndrBlob blobs[ZORNDR_BLOB_MAX] = {};
    int blobCount = 0;
    const VuMtx *skinMatrices = nullptr;                // in the frame packet memory
    int skinCount = 0;                                  // matrices there
    int elementSelect = -1;                             // -1: every element of a skinned object
    alignas(16) VuMtx joints[ZORNDR_HGOBJ_JOINTS] = {}; // the draws that evaluate their own joints
};

// The uploaded program blocks.
struct Vu1State {
    uint32_t *blocks[ZORNDR_PROGRAM_BLOCKS] = {};
    uint32_t *fpatchImage = nullptr; // the patch program's image (zofpatch_vu1.cpp)
    uint32_t *sphereImage = nullptr; // the patch sphere's
};

struct RndrState {
    FrameState frame;
    StreamState stream;
    RenderStateState state;
    SceneState scene;
    ScreenCopyState screenCopy;
    ShadowState shadow;
    EffectsState effects;
    SpareState spare;
    StatState stat;
    OtState ot;
    BurstState burst;
    ClipState clip;
    GobjState gobj;
    Draw2DState draw2d;
    HGobjState hgobj;
    Vu1State vu1;
    // Back to the start state, built in place: the record is large and its
    // burst points into itself.
    void Reset();
};
extern RndrState rndr;

} // namespace zorndr
