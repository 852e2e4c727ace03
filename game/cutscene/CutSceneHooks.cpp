// The cut-scene manager's hooks into the runtime: characters drawn as
// models or as the live characters the creatures bind, sound locators and
// the game's locator events.
#include <cstring>

#include "CutSceneManager.h"
#include "game/framework/support.h"
#include "game/world/SceneMgr.h"
#include "gameapi/ai/aisys/aisys.h"
#include "gameapi/gamelib/audio.h"
#include "gcutscn.h"
#include "zoerror.h"
#include "zohgobj.h"
#include "zohgobjeval.h"
#include "zorndr.h"

namespace {

// Connects the cut-scene runtime's callbacks to the game's characters, sounds and scene effects.
// Fix-up classes each character record in spare95 as a model or a live binding and stores its
// object; creation copies that pointer into the instance's entry, and reset, draw and update go by
// the class. The locator callbacks do nothing outside an emission; inside one they work out a
// world position and shake the camera, add a shockwave or play a sound there. Poses are built in
// one shared joint buffer, one model at a time.
constexpr int kMaxJoints = 64;
constexpr int kArcJoints = 10; // the arc's joints follow its segments up to this count
VuMtx jointBuffer[kMaxJoints];

void DrawModel(ZoHGobj *object, const void *anim, const VuMtx &matrix, float t, const VuMtx *arc,
               int arcCount) {
    // A model of more than 64 joints is not drawn, since its pose would run past jointBuffer.
    if (!object || object->jointCount > kMaxJoints)
        return;
    // The arc's matrix i goes to joint i. arcCount must not exceed kArcJoints, the size of this
    // array.
    int16_t ids[kArcJoints];
    for (int i = 0; i < arcCount; ++i)
        ids[i] = int16_t(i);
    // Without an animation, 3 arc matrices on a model of 5 joints set joints 0 to 2, and joints 3
    // and 4 get the identity.
    if (anim)
        ZoHGobjEvalAnimJoints(object, arc, arc ? ids : nullptr, arc ? arcCount : 0, anim,
                              jointBuffer, nullptr, nullptr, t);
    else
        for (int j = 0; j < object->jointCount; ++j)
            jointBuffer[j] = j < arcCount && arc ? arc[j] : ZoMtxIdentityConst;
    const int16_t part = 0;
    ZoRndrHGobj(object, &matrix, 1, &part, jointBuffer, nullptr, 0);
}

// The character's matrix at the time, placed with its instance.
bool Evaluate(const ZoGCutSceneInst *inst, const ZoGCutChar *record, float t, VuMtx *m) {
    *m = ZoMtxIdentityConst;
    // Starts hidden, so a character counts as visible only if the evaluation says so.
    int visible = 0;
    ZoGCutCharEvaluate(record, m, &visible, nullptr, nullptr, nullptr, nullptr, nullptr, t);
    if (inst->flags & ZOGCUTF_PLACED) {
        VuMtx placed;
        ZoMtxMulAffine(&placed, m, &inst->placement);
        *m = placed;
    }
    return visible != 0;
}

// A locator's matrix at the time with its offset and parent.
VuVec LocatorPosition(const ZoGCutLocator *locator, const VuMtx *parent, float t, bool offset) {
    // The order matters: the offset is applied in the locator's own space, then the parent carries
    // the result along.
    VuMtx m;
    ZoGCutLocatorMatrix(locator, &m, nullptr, t);
    if (offset && (locator->flags & ZOGCUTLOC_LOCAL))
        ZoMtxPreTranslate(&m, &locator->offset);
    if (parent) {
        VuMtx p;
        ZoMtxMulAffine(&p, &m, parent);
        m = p;
    }
    // Row 3 of the matrix holds the translation; a w of 1 makes it a point.
    return {m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
}

void Shake(ZoGCutSceneInst *, ZoGCutLocatorSys *, uint32_t *, ZoGCutLocator *locator,
           const VuMtx *parent, float t, float strength, float range) {
    if (!TheSceneManager || !ZoGCutLocatorEmission(locator, nullptr, nullptr, t))
        return;
    TheSceneManager->ShakeCameraNear(LocatorPosition(locator, parent, t, false), strength, range);
}

void ShakeBig(ZoGCutSceneInst *inst, ZoGCutLocatorSys *table, uint32_t *entry,
              ZoGCutLocator *locator, const VuMtx *parent, int, float t) {
    Shake(inst, table, entry, locator, parent, t, 1.0f, 30.0f);
}

void ShakeSmall(ZoGCutSceneInst *inst, ZoGCutLocatorSys *table, uint32_t *entry,
                ZoGCutLocator *locator, const VuMtx *parent, int, float t) {
    Shake(inst, table, entry, locator, parent, t, 0.5f, 20.0f);
}

void DeathShockwave(ZoGCutSceneInst *, ZoGCutLocatorSys *, uint32_t *, ZoGCutLocator *locator,
                    const VuMtx *parent, int, float t) {
    if (!TheSceneManager || !ZoGCutLocatorEmission(locator, nullptr, nullptr, t))
        return;
    // The message is optional: without a board the shockwave is still added.
    if (CutSceneGame.messageBoard)
        AISysSetMessage(CutSceneGame.messageBoard(), "deathshockwave", nullptr, 1.0f);
    TheSceneManager->AddShockWaveByName("KillAllAI", LocatorPosition(locator, parent, t, false),
                                        nullptr);
}

CutSceneManager *Manager() {
    return TheCutSceneManager;
}

} // namespace

// The table is handed over without a count, so the row with the null name must stay last and new
// kinds go before it.
const ZoGCutLocatorType CutSceneLocatorTypes[] = {
    {"puzzleTrigger", 0, nullptr, 0, nullptr}, {"playerLock", 0, nullptr, 0, nullptr},
    {"shakeBig", 0, nullptr, 0, ShakeBig},     {"shakeSmall", 0, nullptr, 0, ShakeSmall},
    {"halo", 0, nullptr, 0, nullptr},          {"deathshockwave", 0, nullptr, 0, DeathShockwave},
    {nullptr, 0, nullptr, 0, nullptr}};

void CutSceneCharFixUp(ZoGCutSceneData *image) {
    CutSceneManager *m = Manager();
    if (!m || !image || !image->chars)
        return;
    for (int i = 0; i < image->chars->count; ++i) {
        ZoGCutChar &c = image->chars->records[i];
        // The flag lets FindObject fall back to the game's character definitions when the current
        // set has no such object.
        if (void *object = m->FindObject(c.name, c.flags & ZOGCUTCHAR_GAME)) {
            c.spare95 = CUTSCENE_CHAR_MODEL;
            c.object = object;
        } else {
            c.spare95 = CUTSCENE_CHAR_LIVE;
            // A binding is shared by name, so one BindCreature call serves all records that use
            // it. When the binding table is full the object stays null, and draw and update then
            // skip the character.
            CutSceneBinding *b = m->FindBinding(c.name);
            c.object = b ? b : m->AddBinding(c.name);
        }
    }
}

void *CutSceneCharCreate(ZoGCutChar *record, ZoGCutCharEntry *entry, uint8_t **) {
    if (record->spare95 == CUTSCENE_CHAR_MODEL || record->spare95 == CUTSCENE_CHAR_LIVE)
        entry->object = record->object;
    return entry->object;
}

void CutSceneCharReset(ZoGCutSceneInst *inst) {
    const ZoGCutCharSys *chars = inst->image ? inst->image->chars : nullptr;
    // The instance's entries run parallel to the image's records, so the same index names the same
    // character in both.
    for (int i = 0; chars && inst->chars && i < chars->count; ++i) {
        ZoGCutCharEntry &e = inst->chars[i];
        e.game1 = 0;
        e.game[0] = 0;
        e.game[1] = 0xFF;
        if (chars->records[i].spare95 == CUTSCENE_CHAR_LIVE)
            e.time = 1.0f;
    }
}

void CutSceneCharDraw(ZoGCutSceneInst *inst, ZoGCutSceneData *, ZoGCutCharEntry *entry,
                      ZoGCutChar *record, int, float t) {
    if (!entry->object)
        return;
    // A character an electric arc plays takes the arc's segments as joints.
    VuMtx *arc = nullptr;
    int arcCount = 0;
    // The owner is numbered from 1 so that 0 can mean no arc, hence the owner - 1 below.
    if (CutSceneGame.findArcOfInstance && CutSceneGame.getArcJoints)
        if (const int owner = CutSceneGame.findArcOfInstance(inst)) {
            ZoHGobj *o = record->spare95 == CUTSCENE_CHAR_MODEL
                             ? static_cast<ZoHGobj *>(entry->object)
                             : static_cast<CutSceneBinding *>(entry->object)->model;
            const int n = o ? o->jointCount : 0;
            // A model of 10 joints asks for the arc's matrices; one of 11 does not and keeps its
            // animation alone.
            if (n <= kArcJoints)
                arcCount = CutSceneGame.getArcJoints(owner - 1, n, &arc);
            if (!arcCount)
                arc = nullptr;
        }
    VuMtx m;
    // A hidden character stops here, before its entry's time or its creature's pose is touched.
    if (!Evaluate(inst, record, t, &m))
        return;
    if (record->spare95 == CUTSCENE_CHAR_MODEL) {
        entry->time = t;
        DrawModel(static_cast<ZoHGobj *>(entry->object), record->anim[1], m, t, arc, arcCount);
    } else if (record->spare95 == CUTSCENE_CHAR_LIVE) {
        CutSceneBinding *b = static_cast<CutSceneBinding *>(entry->object);
        if (b->creature) {
            if (CutSceneGame.poseCreature)
                CutSceneGame.poseCreature(b->creature, &m, 1);
            if (CutSceneGame.creatureModel)
                DrawModel(CutSceneGame.creatureModel(b->creature), record->anim[1], m, t, arc,
                          arcCount);
        } else {
            // Until a creature is bound, the binding's own model stands in, and the flag records
            // that this happened. DrawModel ignores a null model.
            b->flags |= CUTSCENE_BINDING_UNBOUND_DRAWN;
            DrawModel(b->model, record->anim[1], m, t, arc, arcCount);
        }
    }
}

void CutSceneCharUpdate(ZoGCutSceneInst *inst, ZoGCutSceneData *, ZoGCutCharEntry *entry,
                        ZoGCutChar *record, float t) {
    if (!entry->object || (record->flags & ZOGCUTCHAR_GAME))
        return;
    VuMtx m;
    // The visibility result is left unused on purpose of position: a hidden character's creature
    // is still moved.
    Evaluate(inst, record, t, &m);
    if (record->spare95 != CUTSCENE_CHAR_LIVE)
        return;
    CutSceneBinding *b = static_cast<CutSceneBinding *>(entry->object);
    if (!b->creature || !CutSceneGame.poseCreature)
        return;
    // Left at the last pose, a little above it so that it lands.
    m.m[3][1] += 1.0f;
    CutSceneGame.poseCreature(b->creature, &m, 0);
}

// A missing sound becomes ZOGCUT_NONE16, which CutSceneSoundUpdate tests before playing. The
// sample is requested here, ahead of the first play.
uint16_t CutSceneSoundLookup(const char *name) {
    const int index = Audio_FindSfx(name);
    if (index < 0) {
        ZO_DEBUGMSG("CUTSCENE SOUND ERROR!------>No sound named: %s\n", name ? name : "");
        return ZOGCUT_NONE16;
    }
    if (CutSceneGame.requestSample)
        CutSceneGame.requestSample(index);
    return uint16_t(index);
}

void CutSceneSoundUpdate(ZoGCutLocatorSys *table, ZoGCutLocatorEntry *entry, ZoGCutLocator *locator,
                         const VuMtx *parent, int hold, float t) {
    const uint16_t index = table->kinds[locator->kind].index;
    if (index == ZOGCUT_NONE16)
        return;
    if (!ZoGCutLocatorEmission(locator, nullptr, nullptr, t)) {
        // Bit 0 means already played in this emission; clearing it between emissions lets the next
        // one sound.
        entry->word1 &= ~1u;
        return;
    }
    // A looped sound is played again on every update of the emission, at the locator's present
    // position. Any other plays once per emission, and not while holding.
    if (Audio_IsSfxLooped(index) || (!(entry->word1 & 1u) && !hold)) {
        const VuVec at = LocatorPosition(locator, parent, t, true);
        Audio_PlaySfx(index, &at);
        entry->word1 |= 1u;
    }
}
