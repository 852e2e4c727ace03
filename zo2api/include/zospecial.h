#pragma once
// Specials: named object instances of a scene, behind one 12-byte handle
// over the scene's static special records or its display scene's instances.
#include <cstddef>
#include <cstdint>

#include "zomath.h"

struct ZoGScn;
struct ZoDisplayInstance;

// A scene instance record, in the scene's instance table.
struct ZoSpecialInstRec {
    VuMtx matrix;        // the matrix it is drawn with
    int16_t objectIndex; // into the scene's object table
    int16_t clipPass;
    uint32_t flags;  // bit 0 drawn
    VuMtx *external; // drawn instead of matrix when not null
    uint32_t reserved;
};
static_assert(sizeof(ZoSpecialInstRec) == 80);
static_assert(offsetof(ZoSpecialInstRec, flags) == 68 &&
              offsetof(ZoSpecialInstRec, external) == 72);

constexpr uint32_t ZOSPECIAL_USER_FLAG = 0x200;

// A static special record, 76 bytes apart in the scene file (so its base
// matrix is not 16-byte aligned: copy it out before use as a VuMtx).
struct ZoSpecialRec {
    float base[4][4];
    ZoSpecialInstRec *instance; // may be null
    const char *name;
    uint32_t flags; // ZOSPECIAL_USER_FLAG
};
static_assert(sizeof(ZoSpecialRec) == 76);

struct ZoHSpecial {
    ZoGScn *scene;
    ZoSpecialRec *special;       // a static special, or null
    ZoDisplayInstance *instance; // a display instance, or null
};
static_assert(sizeof(ZoHSpecial) == 12);

// A wildcard match record: the part of the name the '*' stood for.
struct ZoSpecialMatch {
    char text[20];
};
static_assert(sizeof(ZoSpecialMatch) == 20);

extern int ZoSpecialWarnings; // reports names a display scene lacks (0 at start)

// Finding: the display scene's instances when the scene has one, else its
// static specials. Names compare case-insensitively.
int ZoSpecialFind(ZoGScn *scene, ZoHSpecial *h, const char *name, int warn);
int ZoSpecialFindMulti(ZoGScn *scene, ZoHSpecial *h, const char *part, int max, int warn);
// One '*' in the pattern; handles and matches may each be null.
int ZoSpecialFindMultiWild(ZoGScn *scene, ZoHSpecial *h, ZoSpecialMatch *matches,
                           const char *pattern, int max, int warn);
int ZoSpecialGetFirst(ZoGScn *scene, ZoHSpecial *h, int warn);
void ZoSpecialSetVisible(const ZoHSpecial *h, int on); // display: draw bit and user flag
int ZoSpecialGetVisible(const ZoHSpecial *h);

void ZoSpecialClear(ZoHSpecial *h);
int ZoSpecialExists(const ZoHSpecial *h);            // names a static special or a display instance
const void *ZoSpecialGetRecord(const ZoHSpecial *h); // begins with the stored placement
const char *ZoSpecialGetName(const ZoHSpecial *h);   // null when there is none
VuMtx *ZoSpecialGetMatrix(const ZoHSpecial *h);      // the drawn matrix, writable; may be null
uint32_t ZoSpecialGetUserFlag(const ZoHSpecial *h);  // ZOSPECIAL_USER_FLAG or 0
