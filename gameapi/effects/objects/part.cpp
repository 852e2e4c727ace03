// PART tables, emitter slots, the set-up and end of instances, pages and
// lookups.
#include "gameapi/effects/objects/part.h"

#include <cstring>

#include "gameapi/effects/objects/part_local.h"
#include "gameapi/effects/objects/parted.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/edbits.h"
#include "gameapi/rtl/rtl.h"
#include "ps2video.h"
#include "zoerror.h"
#include "zoplane.h"
#include "zostring.h"

// The state shared by the particle code. A type is in use while its name is not empty, an emitter
// while its type is not -1, and an instance while PARTI_ALIVE is set. InitParts must supply the
// instance memory before PartSpawnInstance can return anything.
PartState part;

namespace {

bool Named(const char *name) {
    return name && name[0];
}

} // namespace

void PartResetTables() {
    part.cursor = 0;
    for (PartType &t : part.types)
        PartBlankType(&t);
    part.typeCount = 0;
    // Type -1 is what PartCountEmitters takes as free, so it is set in the same pass that puts
    // emitsUsed back to 0.
    for (PartEmitter &e : part.emitters) {
        e = PartEmitter{};
        e.type = -1;
        e.editorKey = -1;
    }
    part.emitsUsed = 0;
    for (int p = 0; p < PART_PAGES; p++)
        part.pageLoaded[p] = part.pageRunning[p] = 0;
}

float PartRand() {
    return ZoRandFloatSeed(&part.seed);
}
// With draws from 0 to 1 this covers -s to s: a draw of 0.25 and an s of 4 give -2.
float PartSpread(float s) {
    return (2.0f * PartRand() - 1.0f) * s;
}
uint32_t PartRandRaw() {
    return uint32_t(ZoRandIntSeed(&part.seed));
}

void PartBlankType(PartType *t) {
    std::memset(t, 0, sizeof *t);
    for (int i = 0; i < PART_SLOTS; i++) {
        t->instance[i] = -1;
        t->instanceScene[i] = -1;
    }
}

// For the debris fields -1 stands for no effect, as PartSpawnInstance takes other numbers, 0
// included, as real ones. The caller must still fill in a matrix or a position, both null here, or
// the spawn fails.
PartSpawnRequest PartRequestTemplate() {
    PartSpawnRequest r{};
    r.radius = 0.1f;
    r.gravity = -5.0f;
    r.bounce = 0.75f;
    r.specialIndex = -1;
    r.emitterDebris = -1;
    r.trail1Debris = r.trail2Debris = -1;
    r.trail1Rate = r.trail2Rate = 60.0f;
    r.impactDebris = r.impactPart = r.dieDebris = -1;
    r.lightParam = -1;
    r.killHeight = PART_NO_KILL_HEIGHT;
    r.scaleTime = 1.0f / 60.0f;
    r.tint[0] = r.tint[1] = r.tint[2] = 1.0f;
    r.drawScale = 1.0f;
    return r;
}

void PartReset() {
    PartEdReset();
    // Drops the instance memory without freeing it, so InitParts has to run again before the next
    // spawn. The tables are reset afterwards, because this assignment would overwrite their free
    // marks.
    part = PartState{};
    PartResetTables();
}

void InitParts(int count, uint32_t *poolTop, uint32_t poolEnd) {
    if (count < 0)
        count = 0;
    // Rounds the start up to a multiple of 16: 4097 becomes 4112. The pool belongs to the caller,
    // whose top moves past the array on success and stays put if the pool is too small.
    const uint32_t start = (*poolTop + 15) & ~15u;
    const uint32_t end = start + uint32_t(count) * uint32_t(sizeof(PartInstance));
    if (poolEnd < end) {
        ZO_ERROR("InitParts - buffer is too small by %d bytes", int(end - poolEnd));
        return;
    }
    part.count = count;
    part.instances = reinterpret_cast<PartInstance *>(uintptr_t(start));
    std::memset(part.instances, 0, size_t(end - start));
    *poolTop = end;
    PartResetTables();
}

void PartClearInstances() {
    // Wipes the slots without ending them: no callbacks run, and no debris or lights are released.
    // PartKillAllInstances does that.
    if (part.instances)
        std::memset(part.instances, 0, sizeof(PartInstance) * size_t(part.count));
    part.cursor = 0;
}

int PartMaxTypes() {
    return PART_MAX_TYPES;
}

// Gives the table size, as PartMaxTypes does, so a loop over it can meet unused entries, for which
// PartGetType returns null. PartTypeCount has the number in use.
int PartGetNumTypes() {
    return PART_MAX_TYPES;
}

PartType *PartGetType(int index) {
    if (index < 0 || index >= PART_MAX_TYPES || !part.types[index].name[0])
        return nullptr;
    return &part.types[index];
}

const char *PartTypeName(int index) {
    const PartType *t = PartGetType(index);
    return t ? t->name : nullptr;
}

int PartFindType(const char *name) {
    if (!Named(name))
        return -1;
    // Ignores case and page, so of two types with the same name on different pages the lower index
    // wins.
    for (int i = 0; i < PART_MAX_TYPES; i++)
        if (part.types[i].name[0] && ZoStrNICmp(part.types[i].name, name, PART_NAME) == 0)
            return i;
    return -1;
}

int PartFindTypeInList(const char *name, int page) {
    if (!Named(name))
        return -1;
    // A page from 1 up is searched first, ignoring case; page 0 is the fallback and must match in
    // case. With Smoke on page 0 only, asking for "smoke" on page 2 finds nothing, while "Smoke"
    // finds it.
    if (page >= 1 && page < PART_PAGES)
        for (int i = 0; i < PART_MAX_TYPES; i++)
            if (part.types[i].name[0] && part.types[i].page == page &&
                ZoStrNICmp(part.types[i].name, name, PART_NAME) == 0)
                return i;
    for (int i = 0; i < PART_MAX_TYPES; i++)
        if (part.types[i].name[0] && part.types[i].page == 0 &&
            std::strncmp(part.types[i].name, name, PART_NAME) == 0)
            return i;
    return -1;
}

int PartPageLoaded(int page) {
    return page >= 0 && page < PART_PAGES ? part.pageLoaded[page] : 0;
}
int PartPageRunning(int page) {
    return page >= 0 && page < PART_PAGES ? part.pageRunning[page] : 0;
}
ZoGScn *PartPageScene(int page) {
    return page >= 0 && page < PART_PAGES ? part.pageScene[page] : nullptr;
}

void PartStartPage(int page) {
    if (page < 0 || page >= PART_PAGES)
        return;
    part.pageRunning[page] = 1;
    for (PartEmitter &e : part.emitters)
        if (e.type != -1 && e.page == page)
            e.refDistance = 9999.9f;
}

void PartStopPage(int page) {
    if (page >= 0 && page < PART_PAGES)
        part.pageRunning[page] = 0;
}

int PartTypeCount() {
    return part.typeCount;
}
int PartInstanceCount() {
    return part.count;
}
PartInstance *PartGetInstance(int i) {
    return part.instances && i >= 0 && i < part.count ? &part.instances[i] : nullptr;
}

void PartUnloadPage(int page) {
    if (page < 0 || page >= PART_PAGES)
        return;
    // The lock covers the table changes, so no path may leave before the unlock. Emptying the name
    // is what retires a type, and emitters go through PartFreeEmitter to keep emitsUsed right.
    // Live instances are not ended here.
    ZoVBlankLock();
    PartCheckEmitterCount();
    part.pageRunning[page] = 0;
    for (PartType &t : part.types)
        if (t.page == page && t.name[0]) {
            t.name[0] = 0;
            t.instance[0] = -1;
            part.typeCount--;
        }
    for (int i = 0; i < PART_MAX_EMITTERS; i++)
        if (part.emitters[i].type != -1 && part.emitters[i].page == page)
            PartFreeEmitter(i);
    PartCheckEmitterCount();
    ZoVBlankUnlock();
    part.pageLoaded[page] = 0;
}

// ---- Emitter slots ----

void PartCheckEmitterCount() {
    // Only reports a difference and corrects nothing. PartAllocEmitter depends on the two
    // agreeing.
    if (PartCountEmitters() != part.emitsUsed)
        ZO_ERROR("part_emits_used does not match the part_emits table - let Tamsk know");
}

int PartCountEmitters() {
    int n = 0;
    for (const PartEmitter &e : part.emitters)
        n += e.type != -1;
    return n;
}

int PartEmittersUsed() {
    return part.emitsUsed;
}

PartEmitter *PartGetEmitter(int emitter) {
    return emitter >= 0 && emitter < PART_MAX_EMITTERS ? &part.emitters[emitter] : nullptr;
}

int PartAllocEmitter(int type, const ZoVec *position) {
    PartCheckEmitterCount();
    const PartType *t = PartGetType(type);
    if (!t || part.emitsUsed >= PART_MAX_EMITTERS)
        return -1;
    int slot = 0;
    // This loop has no bound of its own: the emitsUsed check above promises a free slot as long as
    // the count is right.
    while (part.emitters[slot].type != -1)
        slot++;
    PartEmitter &e = part.emitters[slot];
    e = PartEmitter{};
    if (position)
        e.position = *position;
    e.type = type;
    e.editorKey = -1;
    std::memcpy(e.name, t->name, PART_NAME);
    e.page = int8_t(part.levelPage);
    e.state = 1;
    e.refDistance = 9999.9f;
    PartEmitterResetTiming(slot, 0.0f);
    part.emitsUsed++;
    const int p = part.levelPage;
    part.pageLoaded[p] = part.pageRunning[p] = 1;
    if (!part.pageScene[p])
        part.pageScene[p] = edGetLevelScene();
    return slot;
}

void PartFreeEmitter(int emitter) {
    if (emitter < 0 || emitter >= PART_MAX_EMITTERS)
        return;
    PartCheckEmitterCount();
    // Freeing a slot twice must not lower the count twice.
    if (part.emitters[emitter].type != -1) {
        part.emitters[emitter].type = -1;
        part.emitsUsed--;
    }
    PartCheckEmitterCount();
}

void PartSetEmitterPosition(int emitter, float x, float y, float z) {
    PartEmitter *e = PartGetEmitter(emitter);
    if (e && e->type != -1)
        e->position = {x, y, z};
}

void PartSetEmitterRotation(int emitter, int16_t z, int16_t y, int16_t x) {
    PartEmitter *e = PartGetEmitter(emitter);
    if (e && e->type != -1) {
        e->emitRotZ = z;
        e->emitRotY = y;
        e->emitRotX = x;
    }
}

// ---- Instances ----

void PartRandomiseSpin(PartInstance *inst) {
    if (!inst)
        return;
    // The remainder is 0 to 65534, so dividing by 21845 gives 0, 1 or 2 and the axis is 1 to 3.
    // The second axis is drawn again until it differs from the first.
    inst->spinAxis[0] = uint8_t(1 + (PartRandRaw() % 65535u) / 21845u);
    inst->spinRate[0] = int((2.0f * PartRand() - 1.0f) * 65536.0f);
    do
        inst->spinAxis[1] = uint8_t(1 + (PartRandRaw() % 65535u) / 21845u);
    while (inst->spinAxis[1] == inst->spinAxis[0]);
    inst->spinRate[1] = int((2.0f * PartRand() - 1.0f) * 65536.0f);
}

void PartRandomiseTumble(PartInstance *inst) {
    if (!inst)
        return;
    // Each rate is the base plus or minus up to the variation: base 100, variation 40 and a draw
    // of 0.75 give 100 + 40 * 0.5 = 120.
    for (int a = 0; a < 3; a++)
        inst->tumbleRate[a] = inst->baseRotation[a] +
                              int(float(inst->rotationVariation[a]) * (2.0f * PartRand() - 1.0f));
}

PartInstance *PartSpawnInstance(const PartSpawnRequest *r) {
    if (!r || !part.instances || part.count <= 0)
        return nullptr;
    if (r->special) {
        if (!ZoSpecialExists(r->special))
            return nullptr;
    } else if (!r->object && r->specialIndex != -1 && r->specialIndex != PART_NULL_INSTANCE) {
        return nullptr;
    }
    PartInstance *inst = nullptr;
    // Looks at each slot at most once, from the cursor on, passing over live ones marked
    // PARTF_NO_STEAL. If all are protected the spawn fails. The first other slot is taken, so a
    // live instance can be replaced while a later slot is free.
    for (int n = 0; n < part.count; n++) {
        PartInstance *c = &part.instances[part.cursor];
        if (!((c->flags & PARTI_ALIVE) && (c->typeFlags & PARTF_NO_STEAL))) {
            inst = c;
            break;
        }
        part.cursor = (part.cursor + 1) % part.count;
    }
    if (!inst)
        return nullptr;
    // The stolen callback comes first, then the kill releases debris and light and calls end, all
    // while the slot still holds the old data.
    if (inst->flags & PARTI_ALIVE) {
        if (inst->cb.stolen)
            inst->cb.stolen(inst);
        PartKillInstance(inst, 0);
    }
    if (r->matrix) {
        inst->matrix = *r->matrix;
    } else if (r->position) {
        ZoMtxIdentity(&inst->matrix);
        inst->matrix.m[3][0] = r->position->x;
        inst->matrix.m[3][1] = r->position->y;
        inst->matrix.m[3][2] = r->position->z;
    } else {
        return nullptr;
    }
    inst->owner = r->owner;
    inst->kind = -1;
    inst->velocity = r->velocity ? *r->velocity : ZoVec{0.0f, 0.0f, 0.0f};
    inst->life = r->life;
    inst->radius = r->radius;
    inst->gravity = r->gravity;
    inst->bounce = r->bounce;
    inst->killHeight = r->killHeight;
    inst->drawScale = r->drawScale;
    // These two flags are worked out from the debris fields, whatever the request says, because
    // PartKillInstance relies on the emitter one.
    inst->typeFlags = r->flags & ~(PARTF_HAS_EMITTER_DEBRIS | PARTF_HAS_TRAILS);
    if (r->trail1Debris != -1 || r->trail2Debris != -1)
        inst->typeFlags |= PARTF_HAS_TRAILS;
    if (r->emitterDebris != -1)
        inst->typeFlags |= PARTF_HAS_EMITTER_DEBRIS;
    inst->cb = r->cb;
    for (int a = 0; a < 3; a++) {
        inst->baseRotation[a] = r->baseRotation[a];
        inst->rotationVariation[a] = r->rotationVariation[a];
    }
    inst->trail1Debris = r->trail1Debris;
    inst->trail2Debris = r->trail2Debris;
    inst->trail1Rate = r->trail1Rate;
    inst->trail2Rate = r->trail2Rate;
    inst->impactDebris = r->impactDebris;
    inst->impactPart = r->impactPart;
    inst->dieDebris = r->dieDebris;
    if (r->special) {
        // The special is copied and specialRef points at the copy inside this slot, so an instance
        // must not be moved or copied by plain assignment.
        inst->special = *r->special;
        inst->specialRef = &inst->special;
    } else {
        ZoSpecialClear(&inst->special);
        inst->specialRef = nullptr;
    }
    inst->object = r->object;
    inst->scaleTime = r->scaleTime;
    inst->flags = PARTI_ALIVE | PARTI_APPEARING;
    // A radius of 0.1 with a scaleTime of 1/60 gives 0.1 / 60 / 0.5, about 0.0033.
    inst->drawRadius = inst->radius * inst->scaleTime / 0.5f;
    // Lights in the request win over a tint, and a tint of all ones adds nothing.
    if (r->lights) {
        inst->lights = *r->lights;
        inst->flags |= PARTI_OWN_LIGHTS;
    } else if (r->tint[0] != 1.0f || r->tint[1] != 1.0f || r->tint[2] != 1.0f) {
        std::memset(&inst->lights, 0, sizeof inst->lights);
        for (int c = 0; c < 3; c++)
            inst->lights.ambient[c] = r->tint[c];
        inst->lights.ambient[3] = 1.0f;
        inst->flags |= PARTI_TINTED;
    }
    const ZoVec pos = {inst->matrix.m[3][0], inst->matrix.m[3][1], inst->matrix.m[3][2]};
    inst->boxMin = {pos.x - inst->radius, pos.y - inst->radius, pos.z - inst->radius};
    inst->boxMax = {pos.x + inst->radius, pos.y + inst->radius, pos.z + inst->radius};
    inst->impactTime = 0.0f;
    inst->spinRate[0] = inst->spinRate[1] = 0;
    inst->tumbleRate[0] = inst->tumbleRate[1] = inst->tumbleRate[2] = 0;
    if (inst->typeFlags & PARTF_ROTATE_RANDOMLY)
        PartRandomiseSpin(inst);
    if (inst->typeFlags & PARTF_ORDERED_ROTATE)
        PartRandomiseTumble(inst);
    inst->lightRef = nullptr;
    // The instance's own key is killed with it. A caller's key is only referred to:
    // PARTF_HAS_EMITTER_DEBRIS is not set then, so PartKillInstance leaves it alone.
    if (r->emitterDebris != -1) {
        inst->emitterKey = -1;
        inst->emitterKeyRef = &inst->emitterKey;
        DebrisKeyInit(&inst->emitterKey, r->emitterDebris, pos.x, pos.y, pos.z);
        DebrisKeyPrewarm(inst->emitterKey, 0.0f);
    } else {
        inst->emitterKey = -1;
        inst->emitterKeyRef = r->emitterKey;
    }
    if ((inst->typeFlags & PARTF_REAL_TIME_LIGHT) && r->light && part.lightSet) {
        // The light's number is kept in the caller's variable, which must hold -1 now and stay
        // valid until the instance ends, when PartKillInstance sets it back to -1.
        if (*r->light != -1) {
            ZO_ERROR("*(ap->light) == -1");
        } else {
            inst->lightRef = r->light;
            *r->light = rtlSpawnDynamicLight(part.lightSet, r->lightParam);
        }
    }
    // Moves on, so the next spawn tries the following slot and slots are reused in rotation.
    part.cursor = (part.cursor + 1) % part.count;
    return inst;
}

void PartKillInstance(PartInstance *inst, int reason) {
    if (!inst || !(inst->flags & PARTI_ALIVE))
        return;
    // Cleared first, so that a callback that kills the same instance again returns at once.
    inst->flags &= ~PARTI_ALIVE;
    if ((inst->typeFlags & PARTF_HAS_EMITTER_DEBRIS) && inst->emitterKeyRef)
        DebrisKeyKill(inst->emitterKeyRef);
    if (inst->lightRef) {
        if (*inst->lightRef >= 0)
            rtlFreeDynamicLight(*inst->lightRef);
        *inst->lightRef = -1;
    }
    if (inst->dieDebris != -1) {
        int h = -1;
        const ZoVec pos = {inst->matrix.m[3][0], inst->matrix.m[3][1], inst->matrix.m[3][2]};
        DebrisKeyStart(&h, inst->dieDebris, &pos, 1);
    }
    if (inst->cb.end)
        inst->cb.end(inst, reason);
}

void PartKillAllInstances() {
    for (int i = 0; i < part.count && part.instances; i++)
        PartKillInstance(&part.instances[i], 0);
}

PartInstance *PartFindNearestInstance(const ZoVec *position, int kind, int owner) {
    PartInstance *best = nullptr;
    // Compared with squared distances, so with a position only instances nearer than 1000 units
    // are found.
    float bestD = 1000000.0f;
    for (int i = 0; i < part.count && part.instances; i++) {
        PartInstance *p = &part.instances[i];
        // A kind of -1 and an owner of 0 match anything. Spawned instances start with kind -1, so
        // a search by kind finds only those given one later.
        if (!(p->flags & PARTI_ALIVE) || (kind != -1 && p->kind != kind) ||
            (owner != 0 && p->owner != owner))
            continue;
        if (!position)
            return p;
        const float dx = p->matrix.m[3][0] - position->x, dy = p->matrix.m[3][1] - position->y,
                    dz = p->matrix.m[3][2] - position->z;
        const float d = dx * dx + dy * dy + dz * dz;
        if (d < bestD) {
            bestD = d;
            best = p;
        }
    }
    return best;
}

PartInstance *PartFindInstanceTouching(int owner, const ZoVec *points, int count,
                                       const ZoVec *boxMin, const ZoVec *boxMax, uint32_t flagMask,
                                       float extraRadius) {
    for (int i = 0; i < part.count && part.instances; i++) {
        PartInstance *p = &part.instances[i];
        // Instances of the given owner are skipped, and a zero flagMask matches nothing.
        if (!(p->flags & PARTI_ALIVE) || p->owner == owner || !(p->typeFlags & flagMask))
            continue;
        // Without both corners the box test is left out and the points alone decide. The result is
        // the first instance in table order with a point inside its enlarged sphere, not the
        // nearest one.
        if (boxMin && boxMax &&
            (p->boxMax.x < boxMin->x || p->boxMin.x > boxMax->x || p->boxMax.y < boxMin->y ||
             p->boxMin.y > boxMax->y || p->boxMax.z < boxMin->z || p->boxMin.z > boxMax->z))
            continue;
        const float r = p->radius + extraRadius;
        for (int k = count - 1; k >= 0 && points; k--) {
            const float dx = points[k].x - p->matrix.m[3][0], dy = points[k].y - p->matrix.m[3][1],
                        dz = points[k].z - p->matrix.m[3][2];
            if (dx * dx + dy * dy + dz * dz <= r * r)
                return p;
        }
    }
    return nullptr;
}

void PartSetRandomSeed(uint32_t seed) {
    // PartRand and PartRandRaw draw from this seed, so setting it again repeats the same sequence.
    part.seed = seed;
}
uint32_t PartGetRandomSeed() {
    return part.seed;
}
void PartResetClock() {
    part.clock = 0.0f;
}
float PartClock() {
    return part.clock;
}
void PartSetLightSet(const RtlLightSet *set) {
    // The pointer is kept, not a copy, so the set must outlive its use here. With null, new
    // instances get no dynamic light.
    part.lightSet = set;
}
