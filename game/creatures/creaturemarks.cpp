// Creatures: what the marks of their animations do for contact damage, aim
// targets, the camera, footsteps and AI messages. The character system calls
// the handlers registered here as an animation passes a mark, with the
// creature the instance belongs to; their data lives in the configuration
// pool.
#include <cstdlib>
#include <cstring>

#include "hero.h"
#include "creature.h"
#include "gameaihooks.h"
#include "gameapi/gamelib/audio.h"
#include "game/framework/gamesys.h"
#include "game/framework/readcfg.h"
#include "zoerror.h"
#include "zofpar.h"

namespace {

// A lower limit for the shake, not an amount added.
constexpr float kMarkShake = 0.1f;
constexpr float kDemoFootstepVolume = 0.2f;
// Must not exceed the size of the target's aim array, which PoiTarget indexes up to this count.
constexpr int kAimTargets = 4;

// The footstep entry of a surface; -1 none.
int FootstepEntry(const Creature *c) {
    // The listed surfaces are their own entry, even off the ground. Any other surface uses entry 5
    // while the creature is on the ground and has no step in the air.
    switch (c->terr.surface) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 6:
        return c->terr.surface;
    default:
        return c->terr.onGround ? 5 : -1;
    }
}

Creature *Owner(void *userData) {
    return static_cast<Creature *>(userData);
}

// No constructor runs on the block, so T has to be a plain record whose fields the caller fills
// in. A full pool is reported and gives null.
template <typename T> T *TakeBlock() {
    auto *block = static_cast<T *>(CfgPoolAlloc(sizeof(T), 4));
    if (!block)
        ZO_ERROR("Buffer Full!");
    return block;
}

// The name word of a mark, copied into the configuration's data pool.
const char *TakeName(ZoFPar *parser) {
    // The copy is needed because the parser reuses its word buffer. A missing word gives an empty
    // name.
    return DataPoolStrDup(ZoFParGetWord(parser) > 0 ? parser->word : "");
}

void ParseContact(ZoFPar *parser, ACTIVEPOI *poi) {
    // Cleared first, so a full pool leaves null for the handlers to meet, not an old pointer.
    poi->data = nullptr;
    auto *b = TakeBlock<CreatureContactPoi>();
    if (!b)
        return;
    // The reads follow the order of the values in the text; changing their order changes what each
    // field gets.
    b->damage = ZoFParGetInt(parser);
    b->kindMask = ZoFParGetInt(parser);
    b->mostHits = ZoFParGetInt(parser);
    b->interval = ZoFParGetFloat(parser);
    b->cameraShake = ZoFParGetFloat(parser);
    poi->data = b;
}

void ParseTarget(ZoFPar *parser, ACTIVEPOI *poi) {
    poi->data = nullptr;
    if (auto *b = TakeBlock<CreatureTargetPoi>()) {
        b->name = TakeName(parser);
        poi->data = b;
    }
}

void ParseMessage(ZoFPar *parser, ACTIVEPOI *poi) {
    poi->data = nullptr;
    if (auto *b = TakeBlock<CreatureMessagePoi>()) {
        // The name is copied before the amount is read, while the parser still holds it.
        b->name = TakeName(parser);
        b->amount = ZoFParGetFloat(parser);
        poi->data = b;
    }
}

void FireContact(CHARINST *, const VuMtx *, void *userData, ACTIVEPOI *poi) {
    if (Creature *c = Owner(userData))
        Creature::PoiContactDamage(c, static_cast<const CreatureContactPoi *>(poi->data));
}

void FireTarget(CHARINST *, const VuMtx *m, void *userData, ACTIVEPOI *poi) {
    if (Creature *c = Owner(userData))
        Creature::PoiTarget(c, m, static_cast<const CreatureTargetPoi *>(poi->data));
}

void FireCameraShake(CHARINST *, const VuMtx *, void *userData, ACTIVEPOI *) {
    if (Creature *c = Owner(userData))
        Creature::PoiCameraShake(c);
}

void FireFootstep(CHARINST *, const VuMtx *m, void *userData, ACTIVEPOI *) {
    if (Creature *c = Owner(userData))
        Creature::PoiFootstep(c, m);
}

void FireMessage(CHARINST *, const VuMtx *, void *userData, ACTIVEPOI *poi) {
    if (Creature *c = Owner(userData))
        Creature::PoiIncMessage(c, static_cast<const CreatureMessagePoi *>(poi->data));
}

} // namespace

// The names are the keywords in the animation text. CAMERASHAKE and FOOTSTEP take no values, so
// they have no parser and their handlers ignore the data.
void CreatureMarksRegister() {
    charbaseAddPOIDataHandler("CONTACTDAMAGE", ParseContact, FireContact);
    charbaseAddPOIDataHandler("TARGET", ParseTarget, FireTarget);
    charbaseAddPOIDataHandler("CAMERASHAKE", nullptr, FireCameraShake);
    charbaseAddPOIDataHandler("FOOTSTEP", nullptr, FireFootstep);
    charbaseAddPOIDataHandler("INCMESSAGE", ParseMessage, FireMessage);
}

// Uses the position row of m alone; the mark's rotation plays no part. With an unrotated draw
// matrix at (10, 0, 5), a mark at (1, 0, 0) comes out at (11, 0, 5).
VuVec Creature::ModelToWorld(const Creature *rec, const VuMtx *m) {
    const float x = m->m[3][0], y = m->m[3][1], z = m->m[3][2];
    const VuMtx &d = rec->drawMtx;
    return VuVec{x * d.m[0][0] + y * d.m[1][0] + z * d.m[2][0] + d.m[3][0],
                 x * d.m[0][1] + y * d.m[1][1] + z * d.m[2][1] + d.m[3][1],
                 x * d.m[0][2] + y * d.m[1][2] + z * d.m[2][2] + d.m[3][2], 1.0f};
}

void Creature::PoiFootstep(Creature *rec, const VuMtx *mark) {
    // The sound table is in the definition, so a creature without one makes no step.
    const int entry = rec->def ? FootstepEntry(rec) : -1;
    if (entry < 0 || entry >= CREATURE_SURFACES)
        return;
    const int sfx = rec->def->FootstepSfx[entry];
    // A negative entry means the surface has no sound for this creature.
    if (sfx < 0)
        return;
    const VuVec at = ModelToWorld(rec, mark);
    // The water splash needs the water level under the creature, which the
    // terrain record does not keep yet.
    if (GenFlags[GF_Demo])
        Audio_PlaySfxVol(sfx, &at, kDemoFootstepVolume);
    else
        Audio_PlaySfx(sfx, &at);
}

void Creature::PoiCameraShake(Creature *) {
    // Raises the shake to 0.1 and leaves a stronger one alone, so several marks in one frame do
    // not add up.
    if (GameSys.cameraShake < kMarkShake)
        GameSys.cameraShake = kMarkShake;
}

void Creature::PoiIncMessage(Creature *, const CreatureMessagePoi *data) {
    if (!data || !data->name)
        return;
    // A message the board does not have is skipped. Each pass of the mark adds the amount again.
    if (AIMessage *m = AISysFindMessage(GameAIMessageBoard(), data->name, nullptr))
        m->value += data->amount;
}

void Creature::PoiTarget(Creature *rec, const VuMtx *mark, const CreatureTargetPoi *data) {
    Target &t = rec->owner;
    // Render sets the count back to 0 every frame, so the marks fill the list anew. A negative
    // count is treated as empty, and marks beyond the fourth are dropped.
    if (t.aimCount < 0)
        t.aimCount = 0;
    if (t.aimCount >= kAimTargets)
        return;
    // The sub-target of that name in this creature's own definition.
    int sub = -1;
    float radius = 0.0f;
    // The first sub-target of that name wins. Without a match the aim target is still added, with
    // sub-target -1 and radius 0.
    if (data && data->name && rec->def)
        for (int i = 0; i < rec->def->NumSubTargets && i < MAXSUBTARGETS; i++) {
            const CreatureSubTarget &s = rec->def->SubTargets[i];
            if (s.Name && std::strcmp(s.Name, data->name) == 0) {
                sub = i;
                radius = s.Radius;
                break;
            }
        }
    auto &aim = t.aim[t.aimCount++];
    aim.position = ModelToWorld(rec, mark);
    aim.radius = radius;
    aim.subTarget = sub;
}

void Creature::PoiContactDamage(Creature *rec, const CreatureContactPoi *data) {
    // Keeps the pointer, not a copy; the block is in the configuration pool and Render drops the
    // pointer each frame. The cast is there because the field is not const.
    rec->contactData = const_cast<CreatureContactPoi *>(data);
}
