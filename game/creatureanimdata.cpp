// Creature data carried by character animations: the handlers the
// character system calls for the marks of a character script, the blocks
// their parse functions keep in the configuration pool, and the binding of
// a definition's names to ids once the level's assets are in.
#include <cstdlib>

#include "WeaponManager.h"
#include "creature.h"
#include "creaturedata.h"
#include "lev.h"
#include "support.h"
#include "gameapi/charsys/charfx.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/vfx/vfx_sys.h"
#include "readcfg.h"
#include "zoerror.h"
#include "zofpar.h"

namespace {

// Parse one slot number; -1 (reported) outside the attack slots.
int ParseSlot(ZoFPar *parser) {
    const int slot = ZoFParGetInt(parser);
    if (slot < 0 || slot >= MAXATTACKSLOTS) {
        ZO_ERROR("Invalid slot id!");
        return -1;
    }
    return slot;
}

// Takes one float from the configuration pool. ParseAttack builds its list of times from repeated
// calls and keeps just the first address, so the floats have to come out next to each other:
// nothing else may take from the pool while a list is being read.
float *TakeFloat() {
    float *f = static_cast<float *>(CfgPoolAlloc(sizeof(float), 4));
    if (!f)
        ZO_ERROR("Buffer Full!");
    return f;
}

// "ATTACK", "ATTACKMIDPT", "ATTACKLINE", "ATTACKSRC": the slot, then the
// times to the end of the line, ended by -1.0.
void ParseAttack(ZoFPar *parser, ACTIVEPOI *poi) {
    // Cleared first, so each early return below leaves a mark without data. FireAttackSrc checks
    // for that null.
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
    // Reads to the end of the line. If the pool runs out part way, the function returns before the
    // block is attached, so a list without its end mark is not reachable from the mark.
    while (ZoFParGetWord(parser)) {
        float *f = TakeFloat();
        if (!f)
            return;
        *f = std::strtof(parser->word, nullptr);
        // The first float taken becomes the start of the list. A slot of 2 followed by 0.1 and 0.4
        // gives slot 2 and times 0.1, 0.4, -1.0.
        if (!block->times)
            block->times = f;
    }
    float *end = TakeFloat();
    if (!end)
        return;
    *end = -1.0f;
    // With no times on the line, the list starts at its own end mark, so a reader finds an empty
    // list and not a null pointer.
    if (!block->times)
        block->times = end;
    // Attached last, when the slot and the closed list are both in place.
    poi->data = block;
}

// "FIREPOS": the slot rides in the upper half of the datum's own word.
void ParseFirePos(ZoFPar *parser, ACTIVEPOI *poi) {
    const int slot = ParseSlot(parser);
    // Unlike the other parse functions, this one does not clear the datum: its low 16 bits are
    // kept and the rest is replaced. A low half of 0x0012 with slot 3 becomes 0x00030012. An
    // invalid slot is reported and stored as slot 0.
    const uintptr_t word = reinterpret_cast<uintptr_t>(poi->data) & 0xffffu;
    poi->data =
        reinterpret_cast<void *>(word | (static_cast<uintptr_t>(slot < 0 ? 0 : slot) << 16));
}

// The character system hands back an untyped pointer, which the handlers here take to be the
// creature that owns the animation. Null passes through, and each handler then does nothing.
Creature *Owner(void *userData) {
    return static_cast<Creature *>(userData);
}

// Takes pool space for one block of the given type, or reports and returns null. No constructor
// runs, so the caller has to fill in the fields itself.
template <typename T> T *TakeBlock() {
    auto *block = static_cast<T *>(CfgPoolAlloc(sizeof(T), 4));
    if (!block)
        ZO_ERROR("Buffer Full!");
    return block;
}

// The name word of a mark, copied into the configuration's data pool.
const char *TakeName(ZoFPar *parser) {
    return DataPoolStrDup(ZoFParGetWord(parser) > 0 ? parser->word : "");
}

// The reads follow the order of the values in the script, so they must not be rearranged. The
// values 10 3 1 0.5 0.2 give damage 10, kind mask 3, most hits 1, interval 0.5 and camera shake
// 0.2.
void ParseContact(ZoFPar *parser, ACTIVEPOI *poi) {
    poi->data = nullptr;
    auto *b = TakeBlock<CreatureContactPoi>();
    if (!b)
        return;
    b->damage = ZoFParGetInt(parser);
    b->kindMask = ZoFParGetInt(parser);
    b->mostHits = ZoFParGetInt(parser);
    b->interval = ZoFParGetFloat(parser);
    b->cameraShake = ZoFParGetFloat(parser);
    poi->data = b;
}

// The mark gets its data after the name is stored. If the pool is full the data stays null, and
// FireTarget passes that null on to the creature.
void ParseTarget(ZoFPar *parser, ACTIVEPOI *poi) {
    poi->data = nullptr;
    if (auto *b = TakeBlock<CreatureTargetPoi>()) {
        b->name = TakeName(parser);
        poi->data = b;
    }
}

// The name comes first, then the start and end values, in script order. This mark has no event
// handler, so the block just stays on the mark for the drawing side to read.
void ParseObject(ZoFPar *parser, ACTIVEPOI *poi) {
    poi->data = nullptr;
    if (auto *b = TakeBlock<CreatureObjectPoi>()) {
        b->name = TakeName(parser);
        b->start = ZoFParGetFloat(parser);
        b->end = ZoFParGetFloat(parser);
        poi->data = b;
    }
}

void ParseMessage(ZoFPar *parser, ACTIVEPOI *poi) {
    poi->data = nullptr;
    if (auto *b = TakeBlock<CreatureMessagePoi>()) {
        b->name = TakeName(parser);
        b->amount = ZoFParGetFloat(parser);
        poi->data = b;
    }
}

// The first value is the parser's current word already.
void ParseShield(ZoFPar *parser, ACTIVESEM *sem) {
    // Zero stands for no block: ShieldValues turns it into a null pointer.
    sem->data = 0;
    if (auto *b = TakeBlock<CreatureShieldSem>()) {
        // Converts the word already held; fetching another here would take the joint number as the
        // flash. A held word of 0.5 followed by 3 gives flash 0.5 and joint 3.
        b->flash = std::strtof(parser->word, nullptr);
        b->joint = ZoFParGetInt(parser);
        sem->data = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(b));
    }
}

const CreatureShieldSem *ShieldValues(const ACTIVESEM *sem) {
    return reinterpret_cast<const CreatureShieldSem *>(static_cast<uintptr_t>(sem->data));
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

// Shares its block layout with FireShieldEffect, because both names are registered with
// ParseShield. A change to that block affects both.
void FireInvulnerable(CHARINST *, ACTIVESEM *sem, void *userData) {
    if (Creature *c = Owner(userData))
        Creature::SemInvulnerable(c, ShieldValues(sem));
}

void FireShieldEffect(CHARINST *, ACTIVESEM *sem, void *userData) {
    if (Creature *c = Owner(userData))
        Creature::SemShieldEffect(c, ShieldValues(sem));
}

void FireFirePos(CHARINST *, const VuMtx *m, void *userData, ACTIVEPOI *poi) {
    Creature *c = Owner(userData);
    // Undoes the packing of ParseFirePos: 0x00030012 gives slot 3. The mask keeps the result from
    // being negative, so the upper bound is the one range check needed.
    const int slot = static_cast<int>((reinterpret_cast<uintptr_t>(poi->data) >> 16) & 0xffff);
    if (!c || slot >= MAXATTACKSLOTS)
        return;
    c->attackState[slot].firePos = Creature::ModelToWorld(c, m);
    // A new fire position starts the slot's shot count again from zero.
    c->attackState[slot].shotIndex = 0;
}

void FireAttackSrc(CHARINST *, const VuMtx *m, void *userData, ACTIVEPOI *poi) {
    Creature *c = Owner(userData);
    const auto *block = static_cast<const CreatureAttackPoi *>(poi->data);
    // The data is null when ParseAttack gave up, and the slot indexes attackState, so both are
    // checked before the write.
    if (c && block && block->slot >= 0 && block->slot < MAXATTACKSLOTS)
        c->attackState[block->slot].sourcePos = Creature::ModelToWorld(c, m);
}

void FireHalo(CHARINST *, const VuMtx *m, void *userData, ACTIVEPOI *) {
    if (Creature *c = Owner(userData)) {
        c->flags |= 1u << 14;
        // Row 3 of the matrix holds its translation. The point is stored as the matrix gives it,
        // without the ModelToWorld step used for fire and source positions.
        c->haloPoint = ZoVec{m->m[3][0], m->m[3][1], m->m[3][2]};
    }
}

void FireGlass(CHARINST *, ACTIVESEM *, void *userData) {
    Creature *c = Owner(userData);
    // Bit 9 is the glass request that DrawModel clears when it draws the glass. Definitions
    // without a positive fade time ignore the mark.
    if (c && c->def && c->def->GlassFadeTime > 0.0f)
        c->flags |= 1u << 9;
}

// Looks up the name and tries the fallback when the name is null or not found. Without a fallback
// the negative id is returned, so callers can store a value below zero.
int SoundOr(const char *name, const char *fallback) {
    const int id = name ? Audio_FindSfx(name) : -1;
    return id >= 0 || !fallback ? id : Audio_FindSfx(fallback);
}

} // namespace

// Ties each script name to its parse function and its event handler. A null parse function means
// the mark carries no values; a null handler means its data is kept but nothing here runs at the
// event.
void CreatureAnimDataRegister(CreatureDataList *list) {
    list->jumpFlag = charbaseAddAnimFlag("JUMP");
    list->dontDrawGunFlag = charbaseAddAnimFlag("DONTDRAWGUN");
    charbaseAddPOIDataHandler("FIREPOS", ParseFirePos, FireFirePos);
    // These three names and ATTACKSRC share one block layout. ATTACKSRC alone also has an event
    // handler, which records the source position.
    charbaseAddPOIDataHandler("ATTACK", ParseAttack, nullptr);
    charbaseAddPOIDataHandler("ATTACKMIDPT", ParseAttack, nullptr);
    charbaseAddPOIDataHandler("ATTACKLINE", ParseAttack, nullptr);
    charbaseAddPOIDataHandler("ATTACKSRC", ParseAttack, FireAttackSrc);
    charbaseAddPOIDataHandler("CONTACTDAMAGE", ParseContact, FireContact);
    charbaseAddPOIDataHandler("TARGET", ParseTarget, FireTarget);
    // The object is drawn with the creature's model, not at the mark's event.
    charbaseAddPOIDataHandler("OBJECT", ParseObject, nullptr);
    charbaseAddPOIDataHandler("ABILITYHALO", nullptr, FireHalo);
    charbaseAddPOIDataHandler("CAMERASHAKE", nullptr, FireCameraShake);
    charbaseAddPOIDataHandler("FOOTSTEP", nullptr, FireFootstep);
    charbaseAddPOIDataHandler("INCMESSAGE", ParseMessage, FireMessage);
    charbaseAddSEMHandler("GLASS", nullptr, FireGlass);
    charbaseAddSEMHandler("INVULNERABLE", ParseShield, FireInvulnerable);
    charbaseAddSEMHandler("SHIELDEFFECT", ParseShield, FireShieldEffect);
}

// Turns the names of one definition into ids. The death effect and death sound fall back to common
// ones when they are unnamed or not found.
void CreatureDataList::ResolveAssets(CreatureDef *def) {
    if (!def)
        return;
    for (CreatureAttackDef &slot : def->AttackSlots)
        slot.Bullet = WeaponManager::FindBulletDef(slot.BulletName);
    int vfx = def->DeathVfxName ? VFX_FindByName(def->DeathVfxName) : -1;
    def->DeathVfx = vfx >= 0 ? vfx : VFX_FindByName("BLOWUP_ENEMY");
    def->DeathSfx = SoundOr(def->DeathSfxName, "en_dest_med");
    // The hit, mutter and bounce sounds are optional. Without a name the field keeps its earlier
    // value; with a name that is not found it receives a negative id.
    if (def->HitSfxName)
        def->HitSfx = SoundOr(def->HitSfxName, nullptr);
    if (def->MutterSfxName)
        def->MutterSfx = SoundOr(def->MutterSfxName, nullptr);
    if (def->BounceSfxName)
        def->BounceSfx = SoundOr(def->BounceSfxName, nullptr);
}

void CreatureDataList::ResolveAll() {
    const LevelRecord &level = Level.record;
    // The count is cut to the size of the record's array, so a larger number cannot read past its
    // end.
    const int n = level.creatureCount < LEVEL_CREATURES ? level.creatureCount : LEVEL_CREATURES;
    for (int i = 0; i < n; i++)
        ResolveAssets(level.creatures[i]);
    charsfxSetValue(-1);
    charsfxResolveNames();
    charptlResolveNames();
}

// Deletes the shared character of definitions that are still in use and sit in no model slot
// (ModelSlot is -1). The manager's destructor calls it after removing its creatures.
void CreatureDataList::ReleaseModels() {
    for (int i = 0; i < count && i < MAXCREATUREDEFS; i++) {
        CreatureDef *d = defs[i];
        if (d && d->CharDef && d->CharDef->useCount > 0 && d->ModelSlot == -1)
            DeleteCharacterInstance(d->CharDef);
    }
}
