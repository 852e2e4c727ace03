#pragma once
// Scene module state shared by the gamma tables and the scene reader: one
// load at a time, in the buffer its caller lends.
#include <cstdint>

#include "zofile.h"
#include "zogscn.h"

struct ZoGScnLoad; // the parse under way, on its caller's stack
struct ZoDisplayScene;
struct ZoMtl;

// The staggered load under way (remaining 0: none) and the image it fills.
struct ZoGScnStaggered {
    int32_t remaining;
    ZoFileHandle file;
    int32_t slice;
    uint8_t *cursor;
    uint8_t *image;
    int32_t size;
    const char *name;
};

struct ZoGScnState {
    int brightness = 0;           // ZoGScnBrightness
    uint8_t gammaTable[256] = {}; // the last table set
    // The scene buffer: the caller's top word, its end and the limit
    // temporary allocations take from.
    uint32_t *bufTop = nullptr;
    uint32_t bufEnd = 0, bufLimit = 0;
    uint8_t *imageStart = nullptr; // the image being parsed
    ZoGScn *current = nullptr;     // the scene being parsed
    ZoGScnLoad *parse = nullptr;
    ZoGScnStaggered staggered = {};
    int splineDisplay = 0;    // ZoGScnSetSplineDisplay
    uint32_t splineFrame = 0; // advances the display's colour cycle
};
extern ZoGScnState ZoGScnData;
// The start state, as before start-up: no buffer, no load, brightness 0.
void ZoGScnModuleReset();

// A display-scene image that lies in [image, image + size) outside a scene
// file, fixed up and registered as a scene's display list is: its material
// indexes name materials[0 .. count); no bounds, no owning scene; temporary
// tables from [*top, end), which is left as it was. A refusal is reported
// with the name, leaves nothing registered and gives false.
bool ZoGScnDisplayFixUp(ZoDisplayScene *d, uint8_t *image, uint32_t size, ZoMtl **materials,
                        int32_t count, uint32_t *top, uint32_t end, const char *name);
// Unregisters a fixed-up display scene and releases its slot materials; null is ignored.
void ZoGScnDisplayRelease(ZoDisplayScene *d);
