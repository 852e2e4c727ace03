// Creatures on screen: the lights (or the white hit flash), the model plain
// or through the glass material, the shield bubble, the mirrored copy in
// the level's reflection box, the one-frame marks the animation left, the
// attack slots' edges and the debug shapes.
#include <algorithm>

#include "game/services/EffectsManager.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "game/world/levelworld.h"
#include "creature.h"
#include "game/framework/debugdraw.h"
#include "game/framework/gamesys.h"
#include "zomath.h"
#include "zorndr.h"
#include "zospecial.h"

namespace {

constexpr uint32_t kInReflectionBox = 1u << 0;
// Skips the drawing in one Render call, which clears the bit at its end.
constexpr uint32_t kHiddenThisFrame = 1u << 26;
constexpr uint32_t kGlassRequest = 1u << 9;
// The invulnerability bits that hold the shield bubble up: 1 + 4 + 8 = 13. Render drops bits 0 and
// 3 each frame, while bit 2 stays until the flags are cleared.
constexpr int32_t kShieldPulse = (1 << 0) | (1 << 2) | (1 << 3);
constexpr float kDebugCull = 2500.0f;

ZoMtl *FlashMaterial() {
    return theEffectsManager ? theEffectsManager->palette[EFFECTS_PALETTE_WHITE] : nullptr;
}

// The look joint turns about its vertical axis; both angles add up.
void TurnLookJoint(CHARINST *, VuMtx *matrix, void *userData) {
    // userData is one creature's pair of angles for this joint, as Render registered it.
    const int16_t *a = static_cast<const int16_t *>(userData);
    VuMtx turn, out;
    ZoMtxRotationY(&turn, static_cast<ZoAngle>(a[0] + a[1]));
    ZoMtxMulRot(&out, &turn, matrix);
    // Just the 3 by 3 turn is copied back, so the joint keeps its position.
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++)
            matrix->m[r][c] = out.m[r][c];
}

// Runs while the model is drawn, since the joint's matrix is known then, and leaves the result in
// the creature for Render to use afterwards.
void BuildShieldMtx(CHARINST *, const VuMtx *joint, void *userData, uint32_t) {
    Creature::ShieldMatrix(static_cast<Creature *>(userData), joint);
}

// A dirSign of -1 turns the three light directions upside down for the mirrored copy; 1 leaves
// them as they are.
void SetModelLighting(const ZoLightRec &l, float dirSign) {
    float dirs[3][3];
    for (int i = 0; i < 3; i++) {
        dirs[i][0] = l.dir[i][0];
        dirs[i][1] = l.dir[i][1] * dirSign;
        dirs[i][2] = l.dir[i][2];
    }
    const VuVec specular{l.specularDir[0], l.specularDir[1], l.specularDir[2], 0.0f};
    LevelWorldInterface::SetupModelLighting(l.colour[0], dirs[0], l.colour[1], dirs[1], l.colour[2],
                                            dirs[2], l.ambient, &specular, l.specularWeight);
}

// Draws the model one of three ways. A glassFade of 0.4 draws it plain and then again in glass on
// top; 1 or more draws it in glass alone; 0, no glass material or a hit flash draws it once as it
// is. The flash must skip the glass, which would replace the white material Render has set.
void DrawModel(Creature *rec, bool flash) {
    CHARINST *inst = rec->charInst;
    if (rec->glassMtl && rec->glassFade > 0.0f && !flash) {
        rec->flags &= ~kGlassRequest;
        if (rec->glassFade < 1.0f) {
            charbaseDraw(inst, &rec->drawMtx);
            ZoSpecialSetOverrideMtl(rec->glassMtl);
            charbaseRedrawLast(inst);
        } else {
            ZoSpecialSetOverrideMtl(rec->glassMtl);
            charbaseDraw(inst, &rec->drawMtx);
        }
        // Without this the glass would stay on whatever is drawn next.
        ZoSpecialSetOverrideMtl(nullptr);
        return;
    }
    charbaseDraw(inst, &rec->drawMtx);
}

// Needs mirrorMtx from UpdateMirror. It changes the model lighting and perhaps the shadow
// parameters, so it comes after the creature's own drawing.
void DrawMirror(Creature *rec) {
    if (TheLevelWorld)
        SetModelLighting(rec->lights, -1.0f);
    if (!GenFlags[GF_PlayerShadow]) {
        const float zero[3] = {0.0f, 0.0f, 0.0f};
        ZoRndrSetShadowParams(zero, 0, 0.0f, 0.0f);
    }
    charbaseDraw(rec->charInst, &rec->mirrorMtx);
    // Puts the level's shadow settings back after the zeroed ones above.
    if (TheLevelWorld)
        TheLevelWorld->ApplyShadowSettings();
}

VuVec Point(const ZoVec &v) {
    return VuVec{v.x, v.y, v.z, 1.0f};
}

void DebugShapes(const Creature *rec) {
    if (GenFlags[GF_CreatureGeom] && rec->terr.body)
        rec->terr.body->DebugDraw();
    if (GenFlags[GF_CreatureSphere])
        TerrCharDebugDraw(&rec->terr);
    if (GenFlags[GF_CreatureFacing]) {
        const VuVec &c = rec->terr.centre, &z = rec->terr.orientRows[2];
        // A creature faces along its negative z row, hence the minus: with z row (0, 0, 1) the
        // line runs two units towards -z.
        const VuVec tip{c.x - 2.0f * z.x, c.y - 2.0f * z.y, c.z - 2.0f * z.z, 1.0f};
        DebugDrawLine(&c, &tip, 0x80808080, 0, 0, kDebugCull);
    }
    // Gives each creature its own steady colour. The shift binds before the or, so the top byte
    // stays 0xff and the id fills the other three: id 1 gives 0xff9e3779.
    const uint32_t colour = 0xff000000u | static_cast<uint32_t>(rec->id * 0x9e3779b1u) >> 8;
    if (GenFlags[GF_CreatureMoveP]) {
        const VuVec p = Point(rec->ai.step_point);
        DebugDrawCross(&p, colour, 0, 0, 0.5f, kDebugCull);
    }
    if (GenFlags[GF_CreatureGoalP]) {
        const VuVec p = Point(rec->ai.goal_point);
        DebugDrawCross(&p, colour, 0, 0, 0.5f, kDebugCull);
    }
    // Shows the locator the AI has been given, or the creature's own when there is none.
    if (GenFlags[GF_CreatureLocator]) {
        const VuVec p = Point(rec->ai.locator ? rec->ai.locator->pos : rec->ownLocator.pos);
        DebugDrawCross(&p, colour, 0, 0, 0.5f, kDebugCull);
    }
}

} // namespace

// Takes the joint's position but not its rotation, so the bubble stays upright. The extents are
// half sizes: (1, 2, 1) scales the bubble to 2 by 4 by 2.
void Creature::ShieldMatrix(Creature *rec, const VuMtx *joint) {
    const VuVec &e = rec->terr.extents;
    VuMtx &m = rec->shieldMtx;
    m = ZoMtxIdentityConst;
    m.m[0][0] = 2.0f * e.x;
    m.m[1][1] = 2.0f * e.y;
    m.m[2][2] = 2.0f * e.z;
    const ZoVec &p = rec->aiBody.position;
    m.m[3][0] = joint->m[3][0] + p.x;
    m.m[3][1] = joint->m[3][1] + p.y;
    m.m[3][2] = joint->m[3][2] + p.z;
}

// Without directional or specular light and with ambient at 2, no side of the model is shaded,
// which keeps the flash flat.
void Creature::SetFlashLighting(ZoLightRec *lights) {
    rtlClearLights(lights, 0);
    for (int i = 0; i < 3; i++)
        for (int c = 0; c < 3; c++)
            lights->colour[i][c] = lights->dir[i][c] = 0.0f;
    lights->ambient[0] = lights->ambient[1] = lights->ambient[2] = 2.0f;
    lights->specularWeight = 0.0f;
}

// drawMtx must be up to date. When the level finds no mirror image, neither the flag nor the
// matrix is touched.
void Creature::UpdateMirror(Creature *rec) {
    if (TheLevelWorld &&
        TheLevelWorld->MirrorInReflectionBox(rec->terr.centre, rec->drawMtx, &rec->mirrorMtx))
        rec->flags |= kInReflectionBox;
}

void Creature::UpdateAttackEdges(Creature *rec) {
    for (CreatureAttackState &s : rec->attackState) {
        // Keeps the low 16 bits that are set now and were clear at the last call: 0 then 1 gives
        // an edge of 1, 1 then 1 gives 0.
        s.fireEdge = ((s.flags ^ s.prevFlags) & s.flags) & 0xffffu;
        s.prevFlags = s.flags;
        // Bit 0 follows the fire timer. It changes after the edge was taken, so a newly started
        // timer shows up as an edge on the next call.
        s.flags = GameSys.playTime < s.fireUntil ? s.flags | 1u : s.flags & ~1u;
    }
}

void Creature::PoiDrawObject(Creature *rec, const VuMtx *mark, const ACTIVEPOI *poi) {
    const auto *o = static_cast<const CreatureObjectPoi *>(poi->data);
    if (!o || !ZoSpecialExists(&o->object))
        return;
    // The current layer is asked before the next one, which matters while two animations blend.
    // With t left at 0 the object shows just for a mark whose range includes 0.
    float t = 0.0f; // neither layer plays the mark's animation
    if (const CHARINST *inst = rec->charInst; inst && poi->group >= 0) {
        if (inst->cur.group == poi->group)
            t = inst->cur.time;
        else if (inst->next.group == poi->group)
            t = inst->next.time;
    }
    if (t < o->start || t > o->end)
        return;
    VuMtx world;
    // The mark is in model space; the creature's draw matrix takes it to the world.
    ZoMtxMulAffine(&world, mark, &rec->drawMtx);
    // A copy, since ZoMtxAlignZ is handed the matrix this axis comes from. A zero axis has no
    // direction to align to.
    const ZoVec z{world.m[2][0], world.m[2][1], world.m[2][2]};
    if (z.x != 0.0f || z.y != 0.0f || z.z != 0.0f)
        ZoMtxAlignZ(&world, &z);
    ZoSpecialDrawAt(&o->object, &world);
}

// Clears last frame's marks, registers the joint hooks, sets the lights, draws, and then steps the
// shield. The hooks must be in place before DrawModel, and the shield and mirror come after it.
void Creature::Render(Creature *rec) {
    // Marks act for one frame.
    rec->owner.aimCount = 0;
    rec->invulnFlags &= ~((1 << 0) | (1 << 3));
    // An invulnUntil of 0 means no timer is running. When a timer ends, all the flags go, not just
    // the two one-frame bits.
    if (rec->invulnUntil != 0.0f && GameSys.playTime >= rec->invulnUntil) {
        rec->invulnUntil = 0.0f;
        rec->invulnFlags = 0;
    }
    if (rec->rotWhenAnimLocked == 1)
        rec->rotWhenAnimLocked = 0;
    // PoiContactDamage has to set this again in every frame the mark acts.
    rec->contactData = nullptr;
    if (CHARINST *inst = rec->charInst; inst && !(rec->flags & kHiddenThisFrame)) {
        const CreatureDef *def = rec->def;
        // Without a definition the count is 0, so the loop below does not touch def.
        const int looks = def ? std::min<int>(def->NumLookJoints, MAXLOOKJOINTS) : 0;
        for (int i = 0; i < looks; i++)
            if (def->LookJoints[i].Joint >= 0)
                charbaseAddJointOverride(inst, def->LookJoints[i].Joint, TurnLookJoint,
                                         rec->lookJointAngles[i]);
        // Tests the same value as the bubble's drawing below, so shieldMtx has a callback to fill
        // it whenever it is used.
        if (rec->shieldFlash > 0.0f)
            charbaseAddJointCallback(inst, rec->shieldJoint, BuildShieldMtx, rec, 0);
        const bool flash = GameSys.playTime < rec->flashUntil;
        if (TheLevelWorld) {
            if (flash) {
                SetFlashLighting(&rec->lights);
                ZoSpecialSetOverrideMtl(FlashMaterial());
            } else {
                rtlGetPointLights(TheLevelWorld->GetLightSet(), &rec->lights, &rec->terr.centre.x,
                                  nullptr, -1, 1.0f);
            }
            SetModelLighting(rec->lights, 1.0f);
        }
        DrawModel(rec, flash);
        // Drawn at the size reached last frame and stepped afterwards. Held, it gains 0.1 a frame
        // up to shieldFlashMax; released at 0.5, it goes to 0.3, 0.1 and 0.
        if (rec->shieldFlash > 0.0f && theEffectsManager)
            ZoRndrSpecialDrawAt(&theEffectsManager->enemyShield, &rec->shieldMtx, rec->shieldFlash);
        // The bubble grows while a mark or the scripted shield holds it.
        rec->shieldFlash = (rec->invulnFlags & kShieldPulse)
                               ? std::min(rec->shieldFlash + 0.1f, rec->shieldFlashMax)
                               : std::max(rec->shieldFlash - 0.2f, 0.0f);
        if (rec->flags & kInReflectionBox)
            DrawMirror(rec);
        // Ends the white flash material, which had to last through the mirrored copy too.
        ZoSpecialSetOverrideMtl(nullptr);
    }
    // Outside the block above, so a frame that skipped the drawing also uses up the bit.
    rec->flags &= ~kHiddenThisFrame;
    UpdateAttackEdges(rec);
    DebugShapes(rec);
}
