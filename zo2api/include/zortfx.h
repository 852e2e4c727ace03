#pragma once
// The render-target screen effects' start-up, the coloured point-light
// requests the passes draw, and the strip materials of the beam queues.
#include <cstdint>

#include "zocamera.h"
#include "zomath.h"

struct ZoMtl;

// Resets the effects' shared state.
void ZoRtFxResetState();
// Makes the effects' material set once.
void ZoRtFxInit();
int ZoRtFxMade();

constexpr int ZORTFX_LIGHT_REQUESTS = 16;
constexpr uint32_t ZORTFX_NEUTRAL_TINT = 0x80808080u;
constexpr int16_t ZORTFX_FULL_LEVEL = 0x4000;

// One coloured point-light request: a sphere of light the light pass draws
// into the finished scene. The requester's position pointer is its key.
struct ZoRtFxLightReq {
    ZoVec position;
    float radius;
    uint32_t colour; // RGBA, red in the low byte; alpha is the strength
    uint32_t value;  // the blending of the disc
    float scale;
    int16_t level; // 0x4000 full
    int16_t step;  // taken off the level by each ageing
    int16_t savedLevel;
    uint16_t savedInUse;
    uint8_t fade;
    uint8_t spare;
    uint8_t inUse;
    uint8_t refreshed;
    const ZoVec *key;
};
static_assert(sizeof(ZoRtFxLightReq) == 44);

// Raises a request, or renews the key's one when both steps are non-zero;
// a zero step gives the defaults (a new record living one frame). Dropped
// when all 16 are in use.
void ZoRtFxAddLight(const ZoVec *key, uint32_t colour, uint32_t value, int16_t levelStep,
                    int16_t decay, float radius);
void ZoRtFxSetTint(uint32_t tint);
const ZoRtFxLightReq *ZoRtFxGetLightRequests(); // the 16 records

// Borrowed light objects: the owner fills its colour and matrix (the light
// shines along -Z) and hands it to the vertex lighting through the cache.
struct ZoRtFxLightObj {
    uint8_t owner0[20];
    ZoVec colour;
    uint8_t owner1[32];
    VuMtx matrix;
    uint8_t owner2[8];
    int32_t index; // 0 to 7
    int32_t inUse;
};
static_assert(sizeof(ZoRtFxLightObj) == 144);
constexpr int ZORTFX_LIGHT_OBJECTS = 8, ZORTFX_CACHE_SLOTS = 3;

ZoRtFxLightObj *ZoRtFxLightObjAlloc(); // the first free one; null when all are taken
void ZoRtFxLightObjFree(ZoRtFxLightObj *light);
ZoRtFxLightObj *ZoRtFxLightObjGet(int index); // 0 to 7, unchecked
// Puts the object's light in its cache slot (else the oldest one) and hands
// the three slots to the renderer's directional lights.
void ZoRtFxSetObjectLight(ZoRtFxLightObj *light);
struct ZoRtFxCacheSlot {
    ZoVec direction;
    ZoVec colour;
    const ZoRtFxLightObj *owner;
    int32_t stamp;
};
const ZoRtFxCacheSlot *ZoRtFxGetObjectLightCache(); // the three slots

// Ages every request one frame: a record not renewed this frame loses its
// step, and ends at a level of 0 or below. Copies of the level and in-use
// flag from before the step are kept for paused redraws.
void ZoRtFxAgeLightRequests();
// What the light pass does around its drawing, once a frame until it draws:
// clears the renewal mark of the live requests, ages them, tint back to neutral.
void ZoRtFxEndLightFrame();

// The fog the fog passes read, written by the game every view.
struct ZoRtFxFogValues {
    float fogStart, fogEnd;
    uint32_t fogColour; // red in the low byte; the top byte the density, 0x80 full
    uint32_t blur;      // the blur density in the top byte
    uint32_t haze;      // haze colour, its density in the top byte
    int32_t fogMode;    // 0: depth fog
};
// start, end, colour, blur density (0 to 128), haze colour with its density.
void ZoRtFxSetFog(float start, float end, uint32_t colour, uint32_t blurDensity, uint32_t haze);
void ZoRtFxResetFog(); // start, end, colour and blur back to 0
const ZoRtFxFogValues *ZoRtFxGetFog();

constexpr int ZORTFX_STRIP_TEXTURES = 4;
struct ZoRtFxStripTexture {
    ZoMtl *material;      // null: unset
    float uA, vA, uB, vB; // the rectangle every piece uses
};
// Sets one of the 4 strip texture slots; other slot numbers are ignored.
void ZoRtFxSetStripTexture(int slot, ZoMtl *material, float uA, float vA, float uB, float vB);
const ZoRtFxStripTexture *ZoRtFxGetStripTexture(int slot); // null outside 0..3

constexpr int ZORTFX_ARCS = 16;
// One curved strip between two points, bowed out along the bulge direction.
struct ZoRtFxArc {
    ZoVec start, end;
    ZoVec bulgeDir; // only its direction counts
    float width;    // half-width in world units
    float pieceLength;
    float jitter;
    float bulge; // how far the middle bows out
    uint8_t kind;
    uint32_t colour; // RGBA, red in the low byte
    int32_t group;   // strip texture slot
    uint32_t seed;   // 16 bits of jitter seed
};
struct ZoRtFxArcQueue {
    ZoRtFxArc arcs[ZORTFX_ARCS];
    int32_t count;
    int32_t savedCount;    // drawn by the last pass
    uint32_t frameCounter; // unpaused arc passes
};
// Queues an arc for this view's arc pass; dropped when 16 are queued.
void ZoRtFxArcAdd(uint8_t kind, const ZoVec *start, const ZoVec *end, const ZoVec *bulgeDir,
                  float width, float pieceLength, float jitter, float bulge, uint32_t colour,
                  int32_t group);
const ZoRtFxArcQueue *ZoRtFxGetArcs();
// The same in group 0.
void ZoRtFxArcAddDefault(uint8_t kind, const ZoVec *start, const ZoVec *end, const ZoVec *bulgeDir,
                         float width, float pieceLength, float jitter, float bulge,
                         uint32_t colour);
void ZoRtFxSetStripTexture0(ZoMtl *material, float uA, float vA, float uB, float vB);

constexpr int ZORTFX_BEAMS = 64;
// A straight strip that can taper towards its end and fade along its length.
struct ZoRtFxBeam {
    ZoVec start, end;
    float width; // half-width at the start
    float pieceLength;
    float jitter;
    float widthRatio; // end width / start width
    float taperLength;
    uint8_t kind;
    uint8_t fading;
    uint32_t colour;
    uint32_t seed;
};
struct ZoRtFxBeamQueue {
    ZoRtFxBeam beams[ZORTFX_BEAMS];
    int32_t count;
    int32_t savedCount;
};
// Queues a beam from start to start + offset in strip slot 0; dropped when 64 are queued.
void ZoRtFxBeamAdd(uint8_t kind, const ZoVec *start, const ZoVec *offset, uint32_t colour,
                   float startWidth, float pieceLength, float jitter, float endWidth,
                   float taperLength);
void ZoRtFxBeamAddFading(uint8_t kind, const ZoVec *start, const ZoVec *offset, uint32_t colour,
                         float startWidth, float pieceLength, float jitter, float endWidth,
                         float taperLength);
const ZoRtFxBeamQueue *ZoRtFxGetBeams();

// ---- The effect set: materials, packets and the per-view layout ----------

struct ZoRndrStream;

// The 72 effect materials, made once at start-up and kept for the run.
struct ZoRtFxMtls {
    ZoMtl *mtl01, *mtl02, *mtl03, *mtl04, *mtl05, *mtl06, *mtl07, *mtl08;
    ZoMtl *mtl09, *mtl10, *mtl11, *mtl12, *mtl13, *mtl14, *mtl15, *mtl16;
    ZoMtl *mtl17, *mtl18, *mtl19, *mtl20, *mtl21, *mtl22, *mtl23, *mtl24;
    ZoMtl *mtl25, *mtl26, *mtl27, *mtl28, *mtl29, *mtl30, *mtl31, *mtl32;
    ZoMtl *mtl33, *mtl34, *mtl35, *mtl36, *mtl37, *mtl38, *mtl39, *mtl40;
    ZoMtl *mtl41, *mtl42, *mtl43, *mtl44, *mtl45, *mtl46, *mtl47, *mtl48;
    ZoMtl *mtl49, *mtl50, *mtl51, *mtl52, *mtl53, *mtl54, *mtl55, *mtl56;
    ZoMtl *mtl57, *mtl58, *mtl59, *mtl60, *mtl61, *mtl62, *mtl63, *mtl64;
    ZoMtl *mtl65, *mtl66, *mtl67, *mtl68, *mtl69, *mtl70, *mtl71, *mtl72;
};
static_assert(sizeof(ZoRtFxMtls) == 72 * sizeof(void *));
const ZoRtFxMtls *ZoRtFxGetMtls();
// The i-th material (1 to 72), null outside the set or before it is made.
ZoMtl *ZoRtFxMtlAt(int i);

// The replayed sprite packets, in the buffer's order.
enum : int {
    ZORTFX_DEPTH_SQUEEZE = 0,
    ZORTFX_DEPTH_SQUEEZE_272 = 1,
    ZORTFX_FAR_STRIPS = 2,
    ZORTFX_CLEAR_STRIPS = 3,
};
const void *ZoRtFxPacket(int which);
// Places the screen-sized targets for this view and copies the depth buffer
// into area A (272: the 272-line variants).
void ZoRtFxLayoutPass(int targetHeight);
// Whether the last layout pass placed areas A and B for this view.
int ZoRtFxAreasPlaced();
void ZoRtFxForgetAreas(); // the view's passes are done with them
void ZoRtFxSetWorkVram(uint32_t block);

// ---- Packet routines -------------------------------------------------------

// Writes a GIF tag of nreg register numbers (the variadic ints) at dest,
// leaves it open for its loop count and returns dest + 16.
void *ZoRtFxGifTag(void *dest, int nloop, int eop, int pre, int prim, int flg, int nreg, ...);
// One textured sprite packet in the current stream; coordinates relative to
// the target's top-left, in sixteenths.
void ZoRtFxDrawSprite(int x, int y, int w, int h, uint32_t colour, uint32_t z, float s0, float t0,
                      float s1, float t1);
void ZoRtFxDrawRect(int x, int y, int w, int h, uint32_t z); // inside the caller's DIRECT
void ZoRtFxSetSpriteColour(uint32_t colour);                 // inside the caller's DIRECT
// Sprite and quad lists in the unit's own packet buffer (relative to the display).
void *ZoRtFxBeginSpriteList(int count);
void *ZoRtFxBeginQuadList(int count);
void ZoRtFxPutSprite(int x, int y, int w, int h, uint32_t colour, uint32_t z, float s0, float t0,
                     float s1, float t1);
void ZoRtFxPutQuad(int x, int y, int w, int h, uint32_t colour, uint32_t z, float s0, float t0,
                   float s1, float t1);
void ZoRtFxEndList();
uint32_t ZoRtFxColourLerp(uint32_t c0, uint32_t c1, float t);
uint16_t ZoRtFxRandomStep();

// ---- Shared drawing routines ---------------------------------------------

// ZBUF_1 at the texture's memory (when it has any) and FRAME_1 of the current
// target with the given write mask.
void ZoRtFxSetDepthMaskStream(ZoRndrStream *stream, int texture, int depthFormat,
                              uint32_t frameMask, uint32_t depthMask);
void ZoRtFxSetDepthMask(int texture, int depthFormat, uint32_t frameMask, uint32_t depthMask);
struct ZoRtFxDomeVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t word; // 0x80800000 + azimuth
    uint32_t zero[2];
};
static_assert(sizeof(ZoRtFxDomeVertex) == 36);
constexpr int ZORTFX_DOME_STRIPS = 32, ZORTFX_DOME_STRIP = 16;
void ZoRtFxBuildDome();
const ZoRtFxDomeVertex *ZoRtFxGetDome(); // 32 strips of 16
void ZoRtFxDrawDome();
void ZoRtFxDebugDrawDome();
uint32_t ZoRtFxDomeColour(const ZoVec *point);
void ZoRtFxWobbleScreen(uint32_t depth, int paused);
void ZoRtFxWobblePoints(int paused);
constexpr int ZORTFX_WOBBLE_POINTS = 32;
void ZoRtFxAddWobblePoint(const ZoVec *position, float size, float height);
void ZoRtFxSetWobbleTexture(ZoMtl *material, const float u[2], const float v[2]);
int ZoRtFxWobblePointCount();

// ---- Fog passes and controls ----------------------------------------------

// The depth value of a view distance under the current camera (larger nearer).
float ZoRtFxDepthOf(float distance);
void ZoRtFxDepthFog(int paused, int colourTarget, int targetHeight);
void ZoRtFxDepthFogClamped(int paused, int colourTarget, int targetHeight);
void ZoRtFxVolumeFog(int paused, int colourTarget, int targetHeight);
// Runs the volume, else the clamped, else the depth fog pass.
void ZoRtFxFogPass(int paused, int colourTarget, int targetHeight);
void ZoRtFxSetFogClamped(float start, float end, uint32_t colour, uint32_t blurDensity,
                         uint32_t haze);
void ZoRtFxSetVolumeFog(ZoMtl *material, float density, const ZoVec *direction);
void ZoRtFxSetVolumeParams(float start, float end, uint32_t colour, float density);
void ZoRtFxSetColourRamp(const uint32_t *ramp); // 256 RGBA words or null, for the next pass
void ZoRtFxSetViewMatrix(const VuMtx *matrix);
void ZoRtFxSetShapeFrame(const ZoVec *vectors, uint32_t mode, const float *value,
                         const VuMtx *matrix);
void ZoRtFxSetSpeedBlurZoom(float x, float y);
void ZoRtFxSetSpeedBlurCentre(float x, float y);
// The fog passes' palette window, for tests and the editor's read-outs.
struct ZoRtFxFogWindow {
    int32_t startZ, endZ, base, k, zLimit;
};
// The clamped pass's window for two depth values (after the jitter).
ZoRtFxFogWindow ZoRtFxClampedWindow(int32_t startZ, int32_t endZ);
// The depth fog palette for depth values startZ > endZ (ramp: a colour ramp, or null).
void ZoRtFxBuildFogPalette(uint32_t *palette, int32_t startZ, int32_t endZ, uint32_t colour,
                           const uint32_t *ramp, int grey);
struct ZoRtFxVolumeState {
    ZoMtl *material;
    float density;
    ZoVec direction;
    float start, end;
    uint32_t colour;
    float scrollU, scrollV;
};
const ZoRtFxVolumeState *ZoRtFxGetVolume();
const VuMtx *ZoRtFxGetViewMatrix();

// ---- The frame's effect steps ----------------------------------------------

constexpr int ZORTFX_SPRITES = 64;
// A timed camera-facing sprite turned by its angle, showing one frame of the
// strip texture of slot 0 and fading in over its life.
struct ZoRtFxSprite {
    ZoVec position;
    float halfWidth, halfHeight;
    uint32_t baseColour;
    uint32_t colour; // the base colour with the current alpha
    int16_t life;    // frames left; 0: free
    int16_t total;
    int16_t angle;     // 65536 a turn
    int16_t frameWord; // frame x 16 + 128
};
static_assert(sizeof(ZoRtFxSprite) == 36);
// Takes the first free slot; dropped when all 64 are live.
void ZoRtFxSpriteAdd(const ZoVec *position, int16_t angle, uint32_t colour, int16_t life,
                     int32_t frame, float width, float height);
const ZoRtFxSprite *ZoRtFxGetSprites(); // the 64 slots

constexpr int ZORTFX_STREAKS = 16;
// A point (or, with a depth word above 0x7FFFFFF, the far plane) whose
// visible part streams out in eight growing, fading copies.
struct ZoRtFxStreakSource {
    ZoVec position;
    float startHalfWidth, endHalfWidth;
    float startHalfHeight, endHalfHeight;
    uint32_t colour;      // its alpha the strength of the first copy
    uint32_t flareColour; // 0: no flare
    int32_t depth;        // -1: the projected depth; up to 0x7FFFFFF that depth; above: far
};
struct ZoRtFxStreakQueue {
    ZoRtFxStreakSource sources[ZORTFX_STREAKS];
    int32_t count, savedCount;
};
void ZoRtFxStreakAdd(const ZoVec *position, float startSize, float endSize, uint32_t colour,
                     uint32_t flareColour, int32_t depth);
void ZoRtFxStreakAddAuto(const ZoVec *position, float startSize, float endSize, uint32_t colour,
                         uint32_t flareColour);
void ZoRtFxStreakAddRect(const ZoVec *position, uint32_t colour, uint32_t flareColour,
                         float startHalfWidth, float startHalfHeight, float endHalfWidth,
                         float endHalfHeight);
void ZoRtFxFarStreakPass(int paused);
const ZoRtFxStreakQueue *ZoRtFxGetStreaks();
// What the last streak passes drew, for the read-outs: flares, masks, and
// per copy of the last near source its half sizes and alpha.
struct ZoRtFxStreakTrace {
    int32_t flares, masks, farSources;
    float copyWidth[8], copyHeight[8];
    uint32_t copyAlpha[8];
    uint32_t lastDepth;
};
const ZoRtFxStreakTrace *ZoRtFxGetStreakTrace();

// The render targets and materials the renderer's joint shadows and
// underwater view draw with (all on render plane 23).
struct ZoRtFxTargetSet {
    int shadowDepth;  // 24-bit depth, the screen's size (half height above 256 lines)
    int shadowBuffer; // 32-bit colour of the same size
    int copyTarget;   // 32-bit colour of the same size
    ZoMtl *shadowDepthMtl;
    ZoMtl *shadowMtl;     // the shadow buffer, subtracted by its alpha
    ZoMtl *clearMtl;      // untextured, opaque, no depth test or write
    ZoMtl *maskMtl;       // untextured, added by alpha, depth tested, not written
    ZoMtl *shapeMtl;      // as the mask material
    ZoMtl *lightMtl;      // the shadow buffer's alpha through a ramp, added
    ZoMtl *copyMtl;       // the screen as texture, opaque, no depth test or write
    ZoMtl *copyTargetMtl; // the copy target, opaque
    ZoMtl *blendMtl;      // the copy target blended by its alpha
    ZoMtl *trailMtl;      // the frame trail's 320 x 224 copy of the previous frame
};
void ZoRtFxTargetsInit(); // once, with the effect set
const ZoRtFxTargetSet *ZoRtFxGetTargets();

// The motion blur passes. The speed blur's state persists between calls.
struct ZoRtFxSpeedBlurState {
    float ground; // last terrain height under the camera
    float turn;
    int32_t centreX = 320, centreY = 160;
    int32_t strength; // 0 to 40
    ZoCamera previous;
};
void ZoRtFxSpeedBlur(int paused, float amount);
void ZoRtFxSpeedBlurUpdate(float amount); // the unpaused update of the centre and strength
void ZoRtFxFrameTrail(int paused, float amount);
// The ground probe of the speed blur (the game's terrain); none keeps the height.
void ZoRtFxSetTerrainProbe(float (*probe)(float x, float y, float z));
const ZoRtFxSpeedBlurState *ZoRtFxGetSpeedBlur();

// Whether any streak, beam, sprite or arc is queued for this view.
int ZoRtFxAnyQueued();
void ZoRtFxStreakPass(int paused, const ZoVec *cameraPosition);
void ZoRtFxOverlayPass(int paused);
void ZoRtFxSpritePass(int paused);
void ZoRtFxArcPass(int paused);
void ZoRtFxLightPass(int paused);
// The light pass's depth window for a sphere's back and front depth values:
// its shift (the palette steps by 2^shift) and its base.
int ZoRtFxLightWindow(int32_t back, int32_t front, int32_t *base);
// The palette of one request: entry k for the depth base + (255 - k) 2^shift,
// whose view depth is -B / (A - depth); cz and radius the sphere's.
void ZoRtFxLightPalette(uint32_t *palette, const ZoRtFxLightReq &request, float cz, float radius,
                        uint32_t alpha, int32_t base, int shift, float A, float B);

// ---- Burnout glow ------------------------------------------------------------

// The view's glow: inside a scene the caller begins on the view's colour
// target with the field offset on, and ends right after.
void ZoRtFxBurnoutPass(int paused, float threshold, float intensity, float flare);
// The single-level glow through the effect set's burnout materials, the only
// glow that uses the threshold; the burnout pass runs it when the multi-level
// glow is off.
void ZoRtFxBurnoutSingle(int paused, float threshold, float intensity, float flare);
// The composite's FIX for a glow strength: trunc(intensity x 128) held to 0..255.
uint32_t ZoRtFxGlowFix(float intensity);

// The blur unit: its own stream, a pool of filter materials and a chain of
// render-target passes (capture, resample, downsample, composite).
void ZoRtBlurInit(); // the unit's materials, once
void ZoRtBlurRun(int paused, float threshold, float intensity, float flare);
void ZoRtBlurChainHalf(float threshold, float intensity);
void ZoRtBlurChainFull(float threshold, float intensity);
int ZoRtBlurCaptureHalf(int noOffset);
int ZoRtBlurCaptureFull(int noOffset);
int ZoRtBlurResample(int source, int alternate);
int ZoRtBlurResampleFull(int source, int alternate);
int ZoRtBlurDownsample(int source);
void ZoRtBlurComposite(int source, int noOffset, float intensity128, float threshold128);
void *ZoRtBlurGifTag(void *dest, int nloop, int eop, int pre, int prim, int flg, int nreg, ...);
void ZoRtBlurBegin();
void ZoRtBlurSetTarget(int texture);
void ZoRtBlurDrawStrips(int noOffset, int sourceWidth, int sourceHeight);
void ZoRtBlurRelease(int texture);
void ZoRtBlurEnd();
// What the last chain did: its pool materials used, the targets it drew
// into (sizes in order) and the offsets of its resamples.
struct ZoRtBlurTrace {
    int passIndex;
    int targets;
    const int16_t (*targetSize)[2];
    int resamples;
    const float *resampleOffset;
    uint64_t compositeAlpha;
    float compositeV[2];
};
ZoRtBlurTrace ZoRtBlurGetTrace();
