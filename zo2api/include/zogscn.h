#pragma once
// Scene services used by the picture read-back: the gamma table.
#include <cstdint>

extern int &ZoGScnBrightness; // added to every mapped non-black channel (0 at start)

// min(255, scale x 255 / 255^gamma x i^gamma) for i = 0..255 (0^gamma = 0).
const uint8_t *ZoGScnGammaSet(float gamma, float scale);
// From a curve: y = b + c x within [x^4, x^(1/4)], entry = min(255, 255 y^a).
const uint8_t *ZoGScnGammaSetCurve(float a, float b, float c);
// Maps the red, green and blue bytes of a pixel in place.
void ZoGScnGammaCorrectRGB(uint8_t *pixel);

#include "zodlist.h"
#include "zofile.h"
#include "zomath.h"
#include "zoportal.h"
#include "zovis.h"

struct ZoMtl;
struct ZoGobj;
struct ZoSpecialRec;

// Instance flags: bit 0 visible, bit 1 drawn last draw, bits 2 and 3 draw
// marks (the loader sets bit 2), bit 5 always visible.
constexpr uint32_t ZOGSCN_INST_SHOWN = 1, ZOGSCN_INST_DRAWN = 2, ZOGSCN_INST_VISIBLE = 4,
                   ZOGSCN_INST_ALWAYS_VISIBLE = 0x20;

// One placed object, used in place in the file image.
struct ZoGScnInstance {
    VuMtx matrix;        // translation in the fourth row
    int16_t objectIndex; // into the scene's object table
    int16_t clipPass;    // 0 none, else the far clip distance x 16
    uint32_t flags;      // ZOGSCN_INST_...
    VuMtx *external;     // drawn instead of matrix when not null
    int16_t sway1;       // 0: no sway
    int16_t sway2;
};
static_assert(sizeof(ZoGScnInstance) == 80);
static_assert(__builtin_offsetof(ZoGScnInstance, objectIndex) == 64 &&
              __builtin_offsetof(ZoGScnInstance, flags) == 68 &&
              __builtin_offsetof(ZoGScnInstance, external) == 72 &&
              __builtin_offsetof(ZoGScnInstance, sway1) == 76);

// One animated instance, stored in the file image.
struct ZoGScnInstAnim {
    VuMtx matrix; // the drawn matrix
    float speed, startTime, hold, time;
    uint32_t flags; // bit 0 playing, 1 backwards, 2 waiting, 3 looping
    uint32_t unused;
    float lastTime;
    uint16_t anim;     // into the scene's animation table
    uint16_t instance; // a scene or display-scene instance
};
static_assert(sizeof(ZoGScnInstAnim) == 96);

struct ZoGScnSpline {
    int16_t count;
    int16_t stride; // bytes from one point to the next: 12
    const char *name;
    float *points; // x, y, z at the start of each stride
};
static_assert(sizeof(ZoGScnSpline) == 12);

constexpr int ZOGSCN_LIGHT_SETS = 4;

// A loaded scene, taken from the scene buffer and zeroed before the parse;
// a field no chunk filled stays 0.
struct ZoGScn {
    int32_t *textureIds; // "TST0"/"TST2"
    int32_t textureCount;
    ZoMtl **materials; // "MS00"/"MS02"
    int32_t materialCount;
    int32_t objectCount; // "OBJ0"
    ZoGobj **objects;
    int32_t instanceCount; // "INST"
    ZoGScnInstance *instances;
    int32_t specialCount; // "SPEC"
    ZoSpecialRec *specials;
    int32_t splineCount; // "SST0"
    ZoGScnSpline *splines;
    const char *names;     // "NTBL"
    int32_t namesSize;     // bytes of the name table
    int16_t instAnimCount; // "IABL"
    int16_t animCount;     // "ALA3"/"ALIB"
    ZoGScnInstAnim *instAnims;
    VuMtx *instAnimMatrices;
    void **anims;
    int32_t instIdCount; // "INID"
    void *instIds;
    // Colour mix (set by the colour-mix calls only).
    int16_t mixAmount, mixBudget;
    int32_t mixObject, mixStop;
    void *mixCursor;
    int32_t mixActive, mixMode, mixParam, mixDarken;
    int32_t texAnimCount;  // "TAS0"/"TAS2"
    void *texAnims;        // the first holder
    ZoPortalSet portalSet; // "PORT"
    // Prelighting ("PLGT").
    int32_t vertexStartCount, prelightVertexCount;
    int32_t *vertexStarts;
    void *prelightVertices;
    int32_t lightCounts[ZOGSCN_LIGHT_SETS];
    void *lights[ZOGSCN_LIGHT_SETS];
    int32_t surfaceCount;
    void *surfaces;
    int32_t lightSetCount;
    float gamma[3]; // exponent, scale, brightness
    // Bounds ("BNDS"): copied into the display scene.
    int32_t boundsCount;
    int32_t boundsCount2;
    const float *spheres; // centre and radius per instance
    const float *boxes;   // min (4 floats), max (4 floats) per instance
    void *sotd, *absp, *terrain, *physics, *physics2;
    ZoDisplayScene *displayScene; // "DISP"; null for a static scene
    int32_t binCount;             // "BINH"/"BIN0"
    int32_t binCapacity;
    const char **binNames;
    void **bins;
    uint8_t *visBits; // the shared portal bit array while a pass runs
    ZoVisContext vis; // "OCLU" grid, "ITRE" tree and the portal set from the reader
};

// Scene buffer: bump allocation below the limit; an allocation reaching it
// is the fatal overrun (0).
uint32_t ZoGScnBufferAllocAligned(int32_t size, int32_t align);
// Temporary memory from the top end: lowers the limit (fatal underrun: 0).
uint32_t ZoGScnTempAlloc(int32_t size, int32_t align);

// Loads a ".gsc" into the pool [*top, end), moving *top behind the last byte
// used. Null for a missing or empty file and for a file refused as bad
// (reported; *top then stays at the rounded start).
ZoGScn *ZoGScnRead(uint32_t *top, uint32_t end, const char *name);
ZoGScn *ZoGScnReadFromMem(uint32_t *top, uint32_t end, const void *image, int32_t size);
// The image is fixed up where it lies and must outlive the scene.
ZoGScn *ZoGScnReadDirect(uint32_t *top, uint32_t end, void *image, int32_t size);
// Reads the file in slices rounded up to 64 KB, one per call; the bytes
// still to read (0: done, or a failure reported).
int32_t ZoGScnStaggeredRead(uint32_t *top, uint32_t end, const char *name, int32_t slice);
ZoGScn *ZoGScnStaggeredParse(); // the image the staggered read completed
// Parses an image after a read entry point's buffer set-up: the chunks, then
// the stencil splines go to the renderer. Null for size 0 or a refused file.
ZoGScn *ZoGScnParse(uint8_t *image, int32_t size, bool inBuffer, const char *name);
// Releases what the scene registered with other modules; its memory is the caller's.
void ZoGScnDestroy(ZoGScn *scene);
void *ZoGScnFindBin(const ZoGScn *scene, const char *name); // ignoring case; 0 when none
int32_t ZoGScnSplineStride(const char *name);               // 12
void ZoGScnTranslate(ZoGScn *scene, const float v[3]);
// Drawing, per view between begin and end scene. A scene with a display
// scene draws through it; the sky draws every instance.
void ZoGScnDraw(ZoGScn *scene);
// The level scene through its sort table, smallest clip value first.
void ZoGScnDrawSorted(ZoGScn *scene, const int16_t *table, int32_t count);
// The listed instances, last first, through ZoRndrSpecialObj; the clip-far
// override follows their clip values (*defaultClip for 0) without the camera
// being made current again.
void ZoGScnDrawList(ZoGScn *scene, int32_t count, const int32_t *indexes, const float *defaultClip,
                    int32_t *lastClip);
// table[i] = i, sorted by clip value, largest first, stably; the instance count.
int32_t ZoGScnBuildSortTable(const ZoGScn *scene, int16_t *table);
// Once per frame for the level scene (dt in seconds): the instance
// animations, then the colour mix.
void ZoGScnUpdateInstances(ZoGScn *scene, float dt);
// A new amount starts a full pass; the budget is in colours per frame.
void ZoGScnSetColourMix(ZoGScn *scene, int16_t amount, int16_t budget);
void ZoGScnSetColourMixMode(ZoGScn *scene, int32_t mode, int32_t parameter, int32_t darkening);
void ZoGScnColourMixUpdate(ZoGScn *scene);
// The debug display of a scene's splines (0 off, the start; 2 and up cycle
// the colours); the previous value.
int ZoGScnSetSplineDisplay(int mode);
void ZoGScnDrawWithSky(ZoGScn *scene, ZoGScn *sky, const uint16_t *skySortTable);
// One 16-bit material index per scene material, by decreasing sort level; the count.
int32_t ZoGScnBuildMtlSortTable(const ZoGScn *scene, uint16_t *table);
void ZoGScnClipPassFixUp(ZoGScn *scene);

// Attached blocks ("IABL") and instance ids ("INID"), read from a memory
// file over the chunk's contents; the blocks and the ids stay in place. An
// "IABL" block starts with a copy of its instance's matrix and ends with the
// instance's number. Null when read, else what the chunk got wrong (the
// scene reader refuses the file with it).
const char *ZoGScnReadIabl(ZoFileHandle file, ZoGScn *scene);        // the scene's own instances
const char *ZoGScnReadIablDisplay(ZoFileHandle file, ZoGScn *scene); // the display instances
const char *ZoGScnReadInid(ZoFileHandle file, ZoGScn *scene);
