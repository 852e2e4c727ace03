#pragma once
// Time-based rendering: distant characters drawn as impostors from slots of
// a shared render target, ranked into bands of decreasing slot size by
// their distance. Nothing happens until tbrInit has run.
#include <cstdint>

#include "gameapi/charsys/charbase.h"

struct ZoCamera;

enum TbrToken : uint32_t {
    CSTBR_END = 0,
    CSTBR_TARGET = 1,   // width, height, texture type
    CSTBR_BAND = 2,     // slot count of the next band
    CSTBR_OBJECTS = 3,  // no longer accepted
    CSTBR_DISTANCE = 4, // factor, as the bits of a float
    CSTBR_DRAWFLAG = 5,
};
constexpr int TBR_MAX_BANDS = 3;
constexpr float TBR_BAND_DISTANCE[TBR_MAX_BANDS] = {8.0f, 16.0f, 32.0f};
constexpr int TBR_SLOT_SIZE[TBR_MAX_BANDS] = {64, 32, 16};

// Instance flags.
constexpr int32_t TBR_IMPOSTOR = 1, TBR_NEVER = 2, TBR_FRESH = 4, TBR_BECAME = 8;

// The time-based fields of an instance, from centre to tbrRank.
struct CharTbrRecord {
    ZoVec centre;
    ZoVec tbrScale; // quad scale x, quad scale y, size
    int32_t flat;
    int32_t tbr; // object index plus one, 0 none
    int32_t tbrFlags;
    int32_t tbrVisible;
    ZoVec boundsMin, boundsMax;
    ZoVec tbrViewPos;
    int16_t tbrStamp, tbrRank;
};
static_assert(sizeof(CharTbrRecord) ==
              __builtin_offsetof(CHARINST, poiData) - __builtin_offsetof(CHARINST, centre));
inline CharTbrRecord *CharTbr(CHARINST *inst) {
    return reinterpret_cast<CharTbrRecord *>(&inst->centre);
}

// Bands, slots and objects from the cursor (advanced); token/value pairs end with 0.
void tbrInit(uint32_t *cursor, uint32_t ignored, ...);
// 2 when the instance should be an impostor this frame, else 0.
int tbrUpdateObject(const VuMtx *matrix, CharTbrRecord *record);
// The slot camera becomes a copy of camera, made current; the global scale
// follows its field of view (1.0 at the default 0.75).
void tbrSetCamera(const ZoCamera *camera);
// 1 when the instance is an impostor with a slot: the slot is scissored,
// cleared and made the drawing centre; the object takes the camera's
// matrix (scaled for the slot) and the instance's centre.
int tbrBeginSlotRender(CharTbrRecord *record, const VuMtx *cameraMatrix, CHARINST *inst);
// The matrix that draws the instance into its slot: centred on the slot
// camera's view axis at the band's distance, facing it as it faces the view.
void tbrSlotMatrix(VuMtx *out, CHARINST *inst, CharTbrRecord *record);
void tbrEndSlotRender(CharTbrRecord *record); // clears the object's rendered flag
// The instance drawn into its slot (nothing when it has none to draw into).
void charbaseDrawTimeBased(CHARINST *inst);
// Ranks the objects in use and gives them slots by band.
void ManageSlots();
struct TbrObject;
struct TbrSlot;
// The victim's old slot for object, from the sorted objects; null when none.
TbrSlot *tbrStealSlot(TbrObject *object, TbrObject **sorted, int count);
void tbrMigrate(TbrObject *object, TbrSlot *target, TbrSlot *source);
void tbrSetQuad(TbrObject *object);
// Frees an object (its index plus one; 0 is none) and its slot.
void tbrReleaseObject(int object);
// Forgets every band and object.
void tbrShutdown();
void tbrReset();
