// The jiggy manager: fixed pools of 12 object records and 144 bit records,
// carved once from the permanent pool. When every record is taken, the
// strongest refused request of a frame becomes the next frame's minimum, so
// the strongest disturbances win the records that free up.
#include "JiggyManager.h"

#include <cmath>
#include <cstring>

#include "game/framework/DebugSettings.h"
#include "game/framework/gamesys.h"
#include "game/framework/support.h"
#include "zoerror.h"
#include "zostring.h"

// Jiggle claims an owner record for a disturbed object and strings a bit on its list for each part
// that may move. Update then decides by chance which bits start to wobble, builds their matrices,
// and either writes them to the specials or leaves them for Render to draw. The two meet through
// the frame counter: an owner stamped with the current frame may start wobbles, an older one only
// finishes those running and then returns its bits. The bits point into the object's specials, so
// Release must come before those go away.
JiggyManager *TheJiggyManager;

namespace {
constexpr int AMPLITUDE = 3641; // 20 degrees in angle units

// 65536 units make a turn; the mask wraps negative and larger angles into the table.
float Sin(int angle) {
    return ZoSinTable[(angle >> 1) & 0x7FFF];
}

uint32_t Carve(PoolRecord *poolTop, uint32_t size) {
    // Rounds up to 16 bytes, which JiggyBit's alignment needs: a top of 0x1004 gives 0x1010.
    const uint32_t start = (*poolTop + 15) & ~15u;
    *poolTop = start + size;
    std::memset(reinterpret_cast<void *>(uintptr_t(start)), 0, size);
    return start;
}

float NormaliseRow(float *row) {
    const float l = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
    if (l > 0.0f)
        for (int i = 0; i < 3; i++)
            row[i] /= l;
    return l;
}
} // namespace

JiggyManager::JiggyManager(PoolRecord *poolTop, uint32_t) : SoleThing(this, QF_JIGGYMANAGER) {
    Init(0, poolTop);
}

// A reset keeps the carved arrays and never touches poolTop, so null is fine there. Old owner
// lists may stay behind because Jiggle clears the list when it claims a record.
void JiggyManager::Init(int resetOnly, PoolRecord *poolTop) {
    if (!resetOnly) {
        ownerCount = JIGGY_OWNERS;
        bitCount = JIGGY_BITS;
        owners = reinterpret_cast<JiggyOwner *>(Carve(poolTop, sizeof(JiggyOwner) * JIGGY_OWNERS));
        bits = reinterpret_cast<JiggyBit *>(Carve(poolTop, sizeof(JiggyBit) * JIGGY_BITS));
    }
    if (!bits || !owners)
        return;
    for (int i = 0; i < bitCount; i++)
        bits[i].next = i + 1 < bitCount ? &bits[i + 1] : nullptr;
    freeBits = &bits[0];
    for (int i = 0; i < ownerCount; i++)
        owners[i].key = nullptr;
    frame = JIGGY_FRAME_START;
    minStrength = 0.0f;
    maxRefused = 0.0f;
    freeCount = bitCount;
}

bool JiggyManager::RemoveDependancies(int, void *) {
    ZoDebugMsgProlog("JiggyManager", __LINE__)("JiggyManager::RemoveDependancies");
    return true;
}

void JiggyManager::FreeOwner(JiggyOwner *o) {
    o->key = nullptr;
    JiggyBit *b = o->list;
    while (b) {
        // Read before the bit is pushed on the free list, which overwrites its next.
        JiggyBit *next = b->next;
        b->next = freeBits;
        freeBits = b;
        freeCount++;
        b = next;
    }
    o->list = nullptr;
    o->count = 0;
}

void JiggyManager::Release(const JiggleObject *object) {
    if (!object || !owners)
        return;
    for (int i = 0; i < ownerCount; i++)
        if (owners[i].key == object) {
            FreeOwner(&owners[i]);
            return;
        }
}

void JiggyManager::Jiggle(JiggleObject *object, float strength) {
    if (!owners || !object || strength < minStrength || object->size < 0.1f)
        return;
    const JiggleModel *model = object->model;
    if (!model || !model->parts || !object->specials)
        return;
    object->flags |= uint64_t(1) << JIGGY_ACCEPTED_BIT;
    JiggyOwner *free = nullptr;
    for (int i = 0; i < ownerCount; i++) {
        JiggyOwner &o = owners[i];
        if (o.key == object) {
            // The first request of a frame replaces the old strength and later ones can only raise
            // it: after 0.8 last frame, 0.3 and then 0.5 give 0.5.
            o.strength = o.stamp != frame ? strength : std::fmax(o.strength, strength);
            o.stamp = frame;
            return;
        }
        if (!o.key && !free)
            free = &o;
    }
    // Asks for a bit for every part, even those skipped below, so an object is never taken with
    // only some of its parts.
    if (!free || freeCount < model->partCount) {
        maxRefused = std::fmax(maxRefused, strength);
        return;
    }
    JiggyOwner &o = *free;
    o.list = nullptr;
    o.key = object;
    o.kind = 3;
    o.object = object;
    o.count = 0;
    o.size = object->size;
    o.speed = object->speed;
    o.strength = strength;
    for (int i = 0; i < model->partCount; i++) {
        const ZoHSpecial *h = &object->specials[i];
        if (!ZoSpecialExists(h))
            continue;
        const char *name = ZoSpecialGetName(h);
        if (name && ZoStrNICmp(name, "NoJib", 5) == 0)
            continue;
        JiggyBit *b = freeBits;
        if (!b) {
            ZoErrorProlog("JiggyManager", __LINE__)("Out of jiggy bits");
            return;
        }
        freeBits = b->next;
        freeCount--;
        b->next = o.list;
        o.list = b;
        o.count++;
        b->drawn = (model->parts[i].flags & JIGGY_PART_DRAWN) ? 1 : 0;
        b->special = h;
        b->timer = 0.0f;
        const VuMtx *m = ZoSpecialGetMatrix(h);
        b->rest = m ? *m : ZoMtxIdentityConst;
        // Unit rows let Update read a row's y as a direction between -1 and 1.
        for (int r = 0; r < 3; r++)
            b->scale[r] = NormaliseRow(b->rest.m[r]);
    }
    o.stamp = frame;
}

void JiggyManager::Update(GameControls *, ZoPad **) {
    if (!owners)
        return;
    const int f = frame;
    frame = f + 1;
    // The threshold lasts one frame unless requests are refused for want of records again: after
    // refusals at 0.6 and 0.9, only 0.9 and above pass.
    minStrength = maxRefused;
    maxRefused = 0.0f;
    activeOwners = 0;
    bitsProcessed = 0;
    for (int i = 0; i < ownerCount; i++) {
        JiggyOwner &o = owners[i];
        if (!o.key)
            continue;
        activeOwners++;
        const bool stale = o.stamp < f;
        bool settled = true;
        // Objects with more bits start each one less often: 12 bits at strength 1 give 6536 - 1572
        // = 4964, about 7.6% a frame.
        int chance = int((6536.0f - 131.0f * float(o.count)) * (0.75f * o.strength + 0.25f));
        if (chance < JIGGY_CHANCE_FLOOR)
            chance = JIGGY_CHANCE_FLOOR;
        for (JiggyBit *b = o.list; b; b = b->next) {
            bitsProcessed++;
            if (b->timer > 0.0f) {
                b->timer -= FrameTiming.dt;
            } else if (!stale && GameSys.Random() < chance) {
                b->timer = JIGGY_WOBBLE_SECONDS;
                // Bit 0 is the direction and the rest the axis, so 5 turns about axis 2 in
                // reverse.
                b->axis = int8_t(GameSys.Random() % 6);
            }
            // Every frame starts from the rest placement, so wobbles never add up.
            VuMtx m = b->rest;
            for (int r = 0; r < 3; r++)
                for (int c = 0; c < 3; c++)
                    m.m[r][c] *= b->scale[r];
            if (b->timer > 0.0f) {
                settled = false;
                // p falls from 1 to 0. The swing's phase ends on a whole turn at any speed, so the
                // part finishes at its rest angle.
                const float p = b->timer * 5.0f;
                int a = int(Sin(int(65536.0f * (1.0f - p * o.speed))) * AMPLITUDE);
                if (b->axis & 1)
                    a = -a;
                const int axis = b->axis >> 1;
                // An axis lying along y gets no turn and one square to it the full angle; y = 0.5
                // gives about 0.71 of it.
                const int turn = int(float(a) * Sin(int(16384.0f * (b->rest.m[axis][1] + 1.0f))));
                if (axis == 0)
                    ZoMtxPreRotateX(&m, turn);
                else if (axis == 1)
                    ZoMtxPreRotateY(&m, turn);
                else
                    ZoMtxPreRotateZ(&m, turn);
                // Half a sine wave, so the part rises to 5% of the size midway and comes back
                // down.
                m.m[3][1] += Sin(int(32768.0f * p)) * o.size * 0.05f;
            }
            if (b->drawn) {
                if (const VuVec *anchor = o.object->anchor) {
                    m.m[3][0] += anchor->x;
                    m.m[3][1] += anchor->y;
                    m.m[3][2] += anchor->z;
                }
                b->drawMatrix = m;
            } else {
                // Written at rest too, so the part is back in place before its record is freed.
                ZoSpecialSetMatrix(b->special, &m);
            }
        }
        if (stale && settled)
            FreeOwner(&o);
    }
    if (DebugSettings.debug) {
        freeBitsShown = 0;
        for (JiggyBit *b = freeBits; b; b = b->next)
            freeBitsShown++;
    }
}

void JiggyManager::Render(uint32_t) {
    if (!owners)
        return;
    for (int i = 0; i < ownerCount; i++)
        if (owners[i].key)
            for (JiggyBit *b = owners[i].list; b; b = b->next)
                if (b->drawn)
                    ZoSpecialDrawAt(b->special, &b->drawMatrix);
}
