// Creature data carried by character animations: the handlers the
// character system calls for the marks of a character script, the blocks
// their parse functions keep in the configuration pool, and the binding of
// a definition's names to ids once the level's assets are in.
#include <cstdlib>

#include "game/services/EffectsManager.h"
#include "creature.h"
#include "game/framework/bulletdef.h"
#include "creaturedata.h"
#include "game/framework/lev.h"
#include "game/framework/support.h"
#include "gameapi/charsys/charfx.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/vfx/vfx_sys.h"
#include "game/framework/readcfg.h"
#include "zoerror.h"
#include "zofpar.h"

namespace {

// Parse one slot number; -1 (reported) outside the attack slots.
int ParseSlot(ZoFPar *parser) {
    // Callers treat -1 differently: ParseAttack drops the whole mark, while ParseFirePos falls
    // back to slot 0.
    const int slot = ZoFParGetInt(parser);
    if (slot < 0 || slot >= MAXATTACKSLOTS) {
        ZO_ERROR("Invalid slot id!");
        return -1;
    }
    return slot;
}

// One float from the configuration pool, null once the pool is full. ParseAttack builds its array
// of times from successive calls, so each float must directly follow the one before; no other pool
// allocation may come between them.
float *TakeFloat() {
    float *f = static_cast<float *>(CfgPoolAlloc(sizeof(float), 4));
    if (!f)
        ZO_ERROR("Buffer Full!");
    return f;
}

// "ATTACK", "ATTACKMIDPT", "ATTACKLINE", "ATTACKSRC": the slot, then the
// times to the end of the line, ended by -1.0.
void ParseAttack(ZoFPar *parser, ACTIVEPOI *poi) {
    // Null stands for "no attack" until the block is complete. Every early return below leaves it
    // so, and the attack handlers then skip the mark.
    poi->data = nullptr;
    const int slot = ParseSlot(parser);
    if (slot < 0)
        return;
    auto *block = static_cast<CreatureAttackPoi *>(CfgPoolAlloc(sizeof(CreatureAttackPoi), 4));
    if (!block) {
        ZO_ERROR("Buffer Full!");
        return;
    }
    block->slot = slot;
    block->times = nullptr;
    // One float is taken per word, since the number of times is not known beforehand. A slot of 2
    // followed by 0.1 and 0.4 gives slot 2 and times 0.1, 0.4, -1.0. A word that is not a number
    // reads as 0.0.
    while (ZoFParGetWord(parser)) {
        float *f = TakeFloat();
        if (!f)
            return;
        *f = std::strtof(parser->word, nullptr);
        // Only the first float's address is kept; the later ones are reached by stepping on from
        // it until the -1.0.
        if (!block->times)
            block->times = f;
    }
    float *end = TakeFloat();
    if (!end)
        return;
    *end = -1.0f;
    // With no times given, the array is just the terminator, so times is never null in a block
    // that a handler sees.
    if (!block->times)
        block->times = end;
    poi->data = block;
}

// "FIREPOS": the slot rides in the upper half of the datum's own word.
void ParseFirePos(ZoFPar *parser, ACTIVEPOI *poi) {
    const int slot = ParseSlot(parser);
    // The low 16 bits that were already in the datum are kept. Slot 3 on a word of 5 gives
    // 0x00030005, and FireFirePos shifts the 3 back out. The datum is therefore a packed number
    // and not an address, so it must never be dereferenced.
    const uintptr_t word = reinterpret_cast<uintptr_t>(poi->data) & 0xffffu;
    poi->data =
        reinterpret_cast<void *>(word | (static_cast<uintptr_t>(slot < 0 ? 0 : slot) << 16));
}

// The user data is cast without a check of its type, so a character instance using these marks
// must carry a Creature or null there. The handlers do nothing on null.
Creature *Owner(void *userData) {
    return static_cast<Creature *>(userData);
}

void FireFirePos(CHARINST *, const VuMtx *m, void *userData, ACTIVEPOI *poi) {
    if (Creature *c = Owner(userData))
        Creature::PoiFirePos(
            c, m, static_cast<int>((reinterpret_cast<uintptr_t>(poi->data) >> 16) & 0xffff));
}

const CreatureAttackPoi *AttackBlock(const ACTIVEPOI *poi) {
    return static_cast<const CreatureAttackPoi *>(poi->data);
}

void FireAttack(CHARINST *, const VuMtx *m, void *userData, ACTIVEPOI *poi) {
    if (Creature *c = Owner(userData); c && poi->data)
        Creature::PoiAttack(c, m, AttackBlock(poi), poi->group);
}

void FireAttackMidPoint(CHARINST *, const VuMtx *m, void *userData, ACTIVEPOI *poi) {
    if (Creature *c = Owner(userData); c && poi->data)
        Creature::PoiAttackMidPoint(c, m, AttackBlock(poi), poi->group);
}

void FireAttackLine(CHARINST *, const VuMtx *m, void *userData, ACTIVEPOI *poi) {
    if (Creature *c = Owner(userData); c && poi->data)
        Creature::PoiAttackLine(c, m, AttackBlock(poi), poi->group);
}

void FireAttackSrc(CHARINST *, const VuMtx *m, void *userData, ACTIVEPOI *poi) {
    Creature *c = Owner(userData);
    // Only the slot is passed on; the times ParseAttack stored for this mark are not used here.
    if (const CreatureAttackPoi *block = AttackBlock(poi); c && block)
        Creature::PoiAttackSource(c, m, block->slot);
}

void FireHalo(CHARINST *, const VuMtx *m, void *userData, ACTIVEPOI *) {
    if (Creature *c = Owner(userData)) {
        c->flags |= 1u << 14;
        // Row 3 of the matrix is its translation, so the halo point is the mark's position in
        // model space, not in the world.
        c->haloPoint = ZoVec{m->m[3][0], m->m[3][1], m->m[3][2]};
    }
}

void FireGlass(CHARINST *, ACTIVESEM *, void *userData) {
    Creature *c = Owner(userData);
    // The flag is raised only for definitions with a positive fade time; for the others the marker
    // has no effect.
    if (c && c->def && c->def->GlassFadeTime > 0.0f)
        c->flags |= 1u << 9;
}

// "OBJECT": the scene object's name and the two times; bound later.
void ParseObject(ZoFPar *parser, ACTIVEPOI *poi) {
    poi->data = nullptr;
    auto *block = static_cast<CreatureObjectPoi *>(CfgPoolAlloc(sizeof(CreatureObjectPoi), 4));
    if (!block) {
        ZO_ERROR("Buffer Full!");
        return;
    }
    *block = CreatureObjectPoi{};
    const char *name = CfgNextWord(parser);
    block->name = name ? CfgPoolStrDup(name) : nullptr;
    block->start = ZoFParGetFloat(parser);
    block->end = ZoFParGetFloat(parser);
    // The block joins the list only after its fields are filled. The list is what later tells
    // ResolveAssets that a datum belongs to an "OBJECT" mark.
    block->next = CreatureDefs.objectPois;
    CreatureDefs.objectPois = block;
    poi->data = block;
}

void FireObject(CHARINST *, const VuMtx *m, void *userData, ACTIVEPOI *poi) {
    if (Creature *c = Owner(userData))
        Creature::PoiDrawObject(c, m, poi);
}

// Compares addresses only and never reads through data, because other marks keep packed numbers or
// other block types in the same field. Null matches nothing.
bool IsObjectPoi(const void *data) {
    for (const CreatureObjectPoi *o = CreatureDefs.objectPois; o; o = o->next)
        if (o == data)
            return true;
    return false;
}

// First in the effects manager's scene, else in the level's.
void BindObject(CreatureObjectPoi *o) {
    // Clearing the handle first keeps a renewed binding from holding on to an object found by an
    // earlier one.
    o->object = ZoHSpecial{};
    if (!o->name)
        return;
    ZoGScn *things = theEffectsManager ? theEffectsManager->thingsScene : nullptr;
    if (things && ZoSpecialFind(things, &o->object, o->name, 0))
        return;
    if (ZoGScn *level = LevelWorld ? LevelWorld->scene : nullptr)
        ZoSpecialFind(level, &o->object, o->name, 0);
}

// "INVULNERABLE" and "SHIELDEFFECT": the shield flash strength, then the
// shield joint; kept in the configuration pool, its address in the datum.
void ParseShield(ZoFPar *parser, ACTIVESEM *sem) {
    sem->data = 0;
    auto *block = static_cast<CreatureShieldSem *>(CfgPoolAlloc(sizeof(CreatureShieldSem), 4));
    if (!block) {
        ZO_ERROR("Buffer Full!");
        return;
    }
    // The strength is already the current word when a marker's values are read.
    ZoFParUngetWord(parser);
    block->flashMax = ZoFParGetFloat(parser);
    block->joint = ZoFParGetInt(parser);
    sem->data = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block));
}

const CreatureShieldSem *ShieldBlock(const ACTIVESEM *sem) {
    return reinterpret_cast<const CreatureShieldSem *>(uintptr_t(sem->data));
}

void FireInvulnerable(CHARINST *, ACTIVESEM *sem, void *userData) {
    if (Creature *c = Owner(userData))
        Creature::SemInvulnerable(c, ShieldBlock(sem));
}

void FireShieldEffect(CHARINST *, ACTIVESEM *sem, void *userData) {
    if (Creature *c = Owner(userData))
        Creature::SemShieldEffect(c, ShieldBlock(sem));
}

int SoundOr(const char *name, const char *fallback) {
    const int id = name ? Audio_FindSfx(name) : -1;
    // A found name wins. Without a fallback the failed result, such as the -1 for a null name, is
    // returned as it is; otherwise the fallback's id is returned.
    return id >= 0 || !fallback ? id : Audio_FindSfx(fallback);
}

} // namespace

void CreatureAnimDataRegister(CreatureDataList *list) {
    list->jumpFlag = charbaseAddAnimFlag("JUMP");
    list->dontDrawGunFlag = charbaseAddAnimFlag("DONTDRAWGUN");
    CreatureMarksRegister(); // contact damage, aim targets, camera, footsteps, messages
    charbaseAddPOIDataHandler("FIREPOS", ParseFirePos, FireFirePos);
    charbaseAddPOIDataHandler("ATTACK", ParseAttack, FireAttack);
    // The four attack marks share one parser and so one block layout; they differ only in the
    // handler that fires them.
    charbaseAddPOIDataHandler("ATTACKMIDPT", ParseAttack, FireAttackMidPoint);
    charbaseAddPOIDataHandler("ATTACKLINE", ParseAttack, FireAttackLine);
    charbaseAddPOIDataHandler("ATTACKSRC", ParseAttack, FireAttackSrc);
    charbaseAddPOIDataHandler("OBJECT", ParseObject, FireObject);
    charbaseAddPOIDataHandler("ABILITYHALO", nullptr, FireHalo);
    charbaseAddSEMHandler("GLASS", nullptr, FireGlass);
    charbaseAddSEMHandler("INVULNERABLE", ParseShield, FireInvulnerable);
    charbaseAddSEMHandler("SHIELDEFFECT", ParseShield, FireShieldEffect);
}

// Turns the definition's names into ids. The death effect and death sound have defaults; the hit,
// mutter and bounce sounds do not, and keep their present value when no name is given.
void CreatureDataList::ResolveAssets(CreatureDef *def) {
    if (!def)
        return;
    for (CreatureAttackDef &slot : def->AttackSlots)
        slot.Bullet = BulletDefsFind(slot.BulletName);
    int vfx = def->DeathVfxName ? VFX_FindByName(def->DeathVfxName) : -1;
    def->DeathVfx = vfx >= 0 ? vfx : VFX_FindByName("BLOWUP_ENEMY");
    def->DeathSfx = SoundOr(def->DeathSfxName, "en_dest_med");
    if (def->HitSfxName)
        def->HitSfx = SoundOr(def->HitSfxName, nullptr);
    if (def->MutterSfxName)
        def->MutterSfx = SoundOr(def->MutterSfxName, nullptr);
    if (def->BounceSfxName)
        def->BounceSfx = SoundOr(def->BounceSfxName, nullptr);
    // A datum may be cast to an object block only after IsObjectPoi has recognised it.
    if (const CHARDEF *cd = def->CharDef)
        for (int i = 0; i < cd->activePoiCount; i++)
            if (cd->activePois && IsObjectPoi(cd->activePois[i].data))
                BindObject(static_cast<CreatureObjectPoi *>(cd->activePois[i].data));
}

void CreatureDataList::ResolveAll() {
    const LevelRecord &level = Level.record;
    // The count is clamped to the size of the record's array; null entries are passed over by
    // ResolveAssets.
    const int n = level.creatureCount < LEVEL_CREATURES ? level.creatureCount : LEVEL_CREATURES;
    for (int i = 0; i < n; i++)
        ResolveAssets(level.creatures[i]);
    charsfxSetValue(-1);
    charsfxResolveNames();
    charptlResolveNames();
}

void CreatureDataList::ReleaseModels() {
    for (int i = 0; i < count && i < MAXCREATUREDEFS; i++) {
        CreatureDef *d = defs[i];
        // Gives up one instance per definition, and only where the model is in use and ModelSlot
        // is -1; models with a slot are left alone.
        if (d && d->CharDef && d->CharDef->useCount > 0 && d->ModelSlot == -1)
            DeleteCharacterInstance(d->CharDef);
    }
}
