// Creatures on screen: the model (plain or through the glass material), the
// one-frame marks the animation left, the shield pulse and the debug shapes.
#include <algorithm>

#include "creature.h"
#include "debugdraw.h"
#include "gamesys.h"
#include "zospecial.h"

namespace {

// Render tests this bit and then clears it, so a creature that is to stay hidden needs it set
// again before each Render.
constexpr uint32_t kHiddenThisFrame = 1u << 26;
constexpr uint32_t kGlassRequest = 1u << 9;
constexpr float kDebugCull = 2500.0f;

void DrawModel(Creature *rec) {
    CHARINST *inst = rec->charInst;
    // While the flash lasts the glass is passed over and the plain model is drawn.
    const bool flash = GameSys.playTime < rec->flashUntil;
    if (rec->glassMtl && rec->glassFade > 0.0f && !flash) {
        rec->flags &= ~kGlassRequest;
        // Part way through the fade the plain model goes down first and the glass is drawn over
        // it. At 1.0 the glass is drawn alone.
        if (rec->glassFade < 1.0f)
            charbaseDraw(inst, &rec->drawMtx);
        ZoSpecialSetOverrideMtl(rec->glassMtl);
        charbaseDraw(inst, &rec->drawMtx);
        // The override is global to the drawing library; left set, it would also apply to models
        // drawn later.
        ZoSpecialSetOverrideMtl(nullptr);
        return;
    }
    charbaseDraw(inst, &rec->drawMtx);
}

VuVec Point(const ZoVec &v) {
    return VuVec{v.x, v.y, v.z, 1.0f};
}

void DebugShapes(const Creature *rec) {
    if (GenFlags[GF_CreatureSphere])
        TerrCharDebugDraw(&rec->terr);
    if (GenFlags[GF_CreatureFacing]) {
        const VuVec &c = rec->terr.centre, &z = rec->terr.orientRows[2];
        // The front of the model is its negative z axis. A centre of (10, 0, 5) with z (0, 0, 1)
        // puts the tip at (10, 0, 3).
        const VuVec tip{c.x - 2.0f * z.x, c.y - 2.0f * z.y, c.z - 2.0f * z.z, 1.0f};
        DebugDrawLine(&c, &tip, 0x80808080, 0, 0, kDebugCull);
    }
    // Gives each id its own fixed colour with a full top byte: id 1 becomes 0xff9e3779.
    const uint32_t colour = 0xff000000u | static_cast<uint32_t>(rec->id * 0x9e3779b1u) >> 8;
    if (GenFlags[GF_CreatureMoveP]) {
        const VuVec p = Point(rec->ai.step_point);
        DebugDrawCross(&p, colour, 0, 0, 0.5f, kDebugCull);
    }
    if (GenFlags[GF_CreatureGoalP]) {
        const VuVec p = Point(rec->ai.goal_point);
        DebugDrawCross(&p, colour, 0, 0, 0.5f, kDebugCull);
    }
    if (GenFlags[GF_CreatureLocator]) {
        const VuVec p = Point(rec->ai.locator ? rec->ai.locator->pos : rec->ownLocator.pos);
        DebugDrawCross(&p, colour, 0, 0, 0.5f, kDebugCull);
    }
}

} // namespace

void Creature::Render(Creature *rec) {
    // Marks act for one frame.
    rec->owner.aimCount = 0;
    rec->invulnFlags &= ~((1 << 0) | (1 << 3));
    // Zero means no timed protection is running. When the time is up, all the flags go, not just
    // the two cleared above.
    if (rec->invulnUntil != 0.0f && GameSys.playTime >= rec->invulnUntil) {
        rec->invulnUntil = 0.0f;
        rec->invulnFlags = 0;
    }
    if (rec->rotWhenAnimLocked == 1)
        rec->rotWhenAnimLocked = 0;
    rec->contactData = nullptr;
    if (rec->charInst && !(rec->flags & kHiddenThisFrame)) {
        DrawModel(rec);
        if (rec->shieldFlash > 0.0f) {
            const bool pulse = (rec->invulnFlags & ((1 << 0) | (1 << 2) | (1 << 3))) != 0;
            // Climbs by 0.1 a drawn frame up to its maximum and falls by 0.2 down to zero: 0.5
            // fades through 0.3 and 0.1 to 0. At zero this block no longer runs, so the pulse has
            // to be started elsewhere.
            rec->shieldFlash = pulse ? std::min(rec->shieldFlash + 0.1f, rec->shieldFlashMax)
                                     : std::max(rec->shieldFlash - 0.2f, 0.0f);
        }
    }
    rec->flags &= ~kHiddenThisFrame;
    DebugShapes(rec);
}
