#pragma once
// Time-based rendering's one state record: bands of slots, the objects that
// own them, and the sort array ManageSlots ranks them in.
#include <cstdint>

#include "gameapi/charsys/cstbr.h"
#include "zomath.h"

struct TbrObject;
struct ZoCamera;
struct ZoMtl;

struct TbrSlot {
    int16_t x, y, w, h; // the slot's square on the render target
    TbrObject *owner;   // null when free
    uint32_t link;      // cleared when the slot is freed
    int32_t band;
    int16_t flat;        // the flat flag the corners were built for, -1 none yet
    float corners[4][2]; // the quad's corner positions
    float scaleX, scaleY;
};

struct TbrBand {
    TbrSlot *slots;
    int count;
    int index;
    int firstRank; // the object total when the band was added
};

constexpr uint32_t TBR_WANTED = 1u << 16, TBR_LOST = 1u << 17, TBR_STOLE = 1u << 18,
                   TBR_BANDCHANGE = 1u << 19, TBR_OUTSIDE = 1u << 20;

struct TbrObject {
    VuMtx matrix; // renders the character into its slot
    int32_t inUse;
    int32_t band; // -1 none
    int32_t wantedBand;
    int16_t flat;
    int16_t rendered;
    TbrSlot *slot; // null none
    int32_t index;
    float depthRatio; // view depth over size
    uint32_t rank;    // low 16 bits the rank of the last sort, TBR_* above
    CharTbrRecord *record;
    float scaleX, scaleY;
    VuMtx scaling;
};

struct TbrState {
    TbrBand bands[TBR_MAX_BANDS];
    int bandCount;
    TbrObject *objects;
    TbrObject **sorted;
    int objectCount;
    int searchFrom; // where the next round-robin search starts
    float distance; // CSTBR_DISTANCE
    int drawFlag;
    int targetW, targetH, targetType;
    float globalScale;
    int target;      // the render target's texture id, 0 none
    int reservation; // its video memory
    int reserved;
    ZoMtl *drawMaterial, *copyMaterial;
    ZoCamera *camera; // the slot-rendering camera
};
extern TbrState Tbr;

// The render target, its video memory and the two materials (fatal on failure).
void TbrCreateTarget();
void TbrReleaseTarget();
