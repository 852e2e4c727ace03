#pragma once
// The game allocator over the big buffer, and the view list the frame draws:
// a default view first, then up to 8 views that game code adds every frame
// and that expire when they are not renewed for a second.
#include <cstdint>

#include "VPAllocator.h"

class Thing;

struct GlobalAllocatorState {
    PoolRecord *top; // the pool-top variable; null until GlobalAllocatorInit
    uint32_t start;  // the pool as it was at initialisation
    uint32_t end;
    uint32_t size;
};
extern GlobalAllocatorState GlobalAllocator;

void GlobalAllocatorInit(PoolRecord *poolTop, uint32_t poolEnd);
// A 16-byte-aligned block from the pool; fatal when it does not fit.
void *AllocMem16(uint32_t size);

// View flags.
constexpr uint32_t VIEW_3D = 1;           // effects, debug, editor and debris drawing
constexpr uint32_t VIEW_PLAYER_EXTRA = 2; // not tested by the frame
constexpr uint32_t VIEW_WORLD = 4;        // level scene, wind, swaying objects, RenderFx
constexpr uint32_t VIEW_DEFAULT_MARK = 8; // not tested by the frame
constexpr uint32_t VIEW_SECOND_PASS = 16; // listener update, camera applied twice
constexpr uint32_t VIEW_CLEAR = 32;       // clear before drawing
constexpr uint32_t VIEW_DEFAULT_FLAGS = 61;
constexpr int VIEW_MAX = 8;

struct ViewRecord {
    float timeStamp; // the list clock when last added
    int32_t inUse;
    uint32_t key; // the owner; 0 asks for a fresh record
    uint32_t params[5];
    Thing *camera; // whose ApplyView sets the view up; may be null
    uint32_t flags;
    Thing *singleThing; // when set, Render, RenderOverlay and RenderLate go only to it
};
static_assert(sizeof(ViewRecord) == 44);
static_assert(__builtin_offsetof(ViewRecord, key) == 8);
static_assert(__builtin_offsetof(ViewRecord, camera) == 32);

// What ViewAdd copies: the record from its key on.
struct ViewRequest {
    uint32_t key;
    uint32_t params[5];
    Thing *camera;
    uint32_t flags;
    Thing *singleThing;
};

struct ViewList {
    ViewRecord defaultView;
    ViewRecord views[VIEW_MAX];
    int index; // -1: before the default view
    Thing *defaultCamera;
    float clock; // seconds
};
extern ViewList Views;

int ViewAdd(const ViewRequest *request); // 1, or 0 when no record is free
ViewRecord *ViewFind(uint32_t key);      // key 0: a free record, cleared; null when none
// The walk of the frame's views; the default view's camera is the one the
// program picks for the frame (the game camera, or the debug or cut-scene
// camera that takes the view over).
void ViewListBegin(Thing *defaultCamera);
ViewRecord *ViewListNext(); // the default view first; null after the last
void ViewListAge();         // once per frame
void ViewListReset();       // back to the state at start
