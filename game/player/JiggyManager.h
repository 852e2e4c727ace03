#pragma once
// The jiggy manager: a permanent thing, made unless the flag NoJiggy is set.
// It makes the parts of disturbed level objects wobble: each part of a
// jiggled object takes a bit record and, while the disturbance lasts, starts
// short damped rotations about one axis with a small upward bob. A part is
// moved in place (its special's matrix is rewritten) or drawn by the manager.
#include <cstdint>

#include "game/framework/things.h"
#include "zomath.h"
#include "zospecial.h"

constexpr int JIGGY_OWNERS = 12;
constexpr int JIGGY_BITS = 144;
constexpr uint8_t JIGGY_PART_DRAWN = 2; // the part's flags: the manager draws it
constexpr int JIGGY_ACCEPTED_BIT = 57;  // set in the object's flag word on a request
constexpr int JIGGY_FRAME_START = 100;
constexpr int JIGGY_CHANCE_FLOOR = 654; // in 65536, per bit and frame
constexpr float JIGGY_WOBBLE_SECONDS = 0.2f;

// What the manager needs of a jiggled object; the level manager owns it.
struct JigglePart {
    uint8_t flags; // JIGGY_PART_DRAWN
};
struct JiggleModel {
    int16_t partCount;
    const JigglePart *parts;
};
struct JiggleObject {
    const JiggleModel *model;
    const ZoHSpecial *specials; // one per part
    float size, speed;
    uint64_t flags;
    const VuVec *anchor; // added to the position of drawn parts
};

struct alignas(16) JiggyBit {
    VuMtx rest;       // the part's matrix when taken, rows 0 to 2 normalised
    VuMtx drawMatrix; // where the manager draws the part
    const ZoHSpecial *special;
    float timer;     // seconds left of the wobble; 0 at rest
    int8_t axis : 7; // 0 to 5
    uint8_t drawn : 1;
    JiggyBit *next;
    float scale[3]; // the lengths of the rest rows, put back every frame
};
static_assert(__builtin_offsetof(JiggyBit, drawMatrix) % 16 == 0 && sizeof(JiggyBit) % 16 == 0);

struct JiggyOwner {
    const JiggleObject *key; // null: free
    float size, speed;
    float strength; // strongest request of the current frame
    int32_t stamp;  // frame of the last request
    int32_t count;  // bits taken
    JiggyBit *list;
    int32_t kind; // 3
    const JiggleObject *object;
};
static_assert(sizeof(JiggyOwner) == 36);

class JiggyManager;
extern JiggyManager *TheJiggyManager; // null while none exists

class JiggyManager : public SoleThing<JiggyManager, TheJiggyManager> {
  public:
    JiggyManager(PoolRecord *poolTop, uint32_t poolEnd);
    void Init(int resetOnly, PoolRecord *poolTop);
    void Jiggle(JiggleObject *object, float strength);
    void Release(const JiggleObject *object);

    void Unload(LevelRecord *, int) override { Reset(); }
    bool RemoveDependancies(int kind, void *object) override;
    void Update(GameControls *controls, ZoPad **pads) override;
    void Render(uint32_t viewFlags) override;
    void Reset() override { Init(1, nullptr); }

    JiggyBit *bits;
    JiggyBit *freeBits;
    JiggyOwner *owners;
    int32_t ownerCount, bitCount;
    int32_t activeOwners, bitsProcessed, freeBitsShown;
    int32_t frame;
    float minStrength, maxRefused;
    int32_t freeCount;

  private:
    void FreeOwner(JiggyOwner *o);
};
