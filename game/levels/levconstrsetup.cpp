// Construction set-up: the gold template and every stage's cut-scene
// instance, the placing of the template constructions, and the links of
// stages to sounds, shootables and areas. Everything comes from the level
// pool; running out of it stops the game naming what did not fit.
#include <cstring>
#include <initializer_list>

#include "LevelManager.h"
#include "game/cutscene/CutSceneManager.h"
#include "game/framework/lev.h"
#include "game/framework/spline.h"
#include "gameapi/gamelib/audio.h"
#include "gcutscn.h"
#include "levconstruct.h"
#include "levelmgr_local.h"
#include "levshootable.h"
#include "zoerror.h"
#include "zostring.h"

namespace {
const char *const kGoldTemplate = "GOLDTEMP1";
// Same order as the SOUND_ constants, which index the table filled from these names.
const char *const kConstructionSounds[4] = {"constr_start", "constr_loop", "constr_interrupt",
                                            "constr_destr_end"};

Puzzle *Constructions() {
    return LevelWorld ? LevelWorld->controlLists.puzzles : nullptr;
}

// size bytes from the pool, zeroed; null after a fatal report naming what.
void *Take(PoolRecord *poolTop, uint32_t poolEnd, uint32_t size, const char *what,
           const char *owner) {
    if (!poolTop) {
        ZO_ERROR("constructions : no level pool for %s of %s", what, owner ? owner : "");
        return nullptr;
    }
    // Rounds up to the next multiple of 16: 4097 becomes 4112.
    const uint32_t top = (*poolTop + 15) & ~15u;
    // The first and last tests catch 32-bit wrap-around, in the rounding and in the sum; the
    // middle one is the end of the pool. On failure the pool's top is left where it was.
    if (top < *poolTop || top + size > poolEnd || top + size < top) {
        ZO_ERROR("constructions : no room in the level pool for %s of %s", what,
                 owner ? owner : "");
        return nullptr;
    }
    *poolTop = top + size;
    // The pool's positions are addresses kept in 32 bits.
    void *p = reinterpret_cast<void *>(uintptr_t(top));
    // Callers rely on the zeroes: they fill only some fields and leave the rest as null pointers
    // and clear flags.
    std::memset(p, 0, size);
    return p;
}

const char *CopyName(const char *name, PoolRecord *poolTop, uint32_t poolEnd, const char *owner) {
    // Counts the terminating zero, which is copied along.
    const size_t n = std::strlen(name) + 1;
    auto *s = static_cast<char *>(Take(poolTop, poolEnd, uint32_t(n), "a name copy", owner));
    if (s)
        std::memcpy(s, name, n);
    return s;
}

// Changes the cut-scene data itself, so every instance that shares the data is affected. Null data
// is ignored.
void SetRigidFlags(ZoGCutSceneData *data) {
    ZoGCutRigidSys *r = data ? data->rigids : nullptr;
    for (int i = 0; r && r->records && i < r->count; i++)
        r->records[i].flags |= ZOGCUTRIGID_DRAWN | ZOGCUTRIGID_FIXED;
}

// A cut-scene instance of data carved from the pool. The size of one is
// known only once it is made, so the first is measured after the fact and
// the later ones are refused before they would run past the end.
ZoGCutSceneInst *CreatePooled(ZoGCutSceneData *data, PoolRecord *poolTop, uint32_t poolEnd,
                              uint32_t *measured, const char *owner) {
    const uint32_t top = (*poolTop + 15) & ~15u;
    // A measured size of 0 means none has been made from this data yet, so there is nothing to
    // test against.
    if (*measured && (top + *measured > poolEnd || top + *measured < top)) {
        ZO_ERROR("constructions : no room in the level pool for a pooled cut-scene of %s", owner);
        return nullptr;
    }
    auto *cursor = reinterpret_cast<uint8_t *>(uintptr_t(top));
    // The instance is built at cursor, and the call moves cursor past what it used; that distance
    // is the size measured.
    ZoGCutSceneInst *inst = instZoGCutSceneCreate(data, LevelScene(), nullptr, nullptr, &cursor, 0);
    const uint32_t used = uint32_t(uintptr_t(cursor)) - top;
    if (uintptr_t(cursor) > poolEnd) {
        ZO_ERROR("constructions : no room in the level pool for a pooled cut-scene of %s", owner);
        return nullptr;
    }
    *measured = used;
    *poolTop = uint32_t(uintptr_t(cursor));
    return inst;
}

// Midway between the first and last points of the spline of that name.
bool SplineMidpoint(const char *name, VuVec *out) {
    SplineRef ref{};
    // On failure out is left untouched, so callers must test the result before using it.
    if (!name || !SplineFind(LevelScene(), name, &ref) || !ref.record)
        return false;
    const int n = SplineRefGetCount(&ref, 0);
    if (n < 1)
        return false;
    // Only the two end points count, whatever lies between them: (0, 0, 0) and (10, 4, 2) give (5,
    // 2, 1). A spline of one point gives that point.
    VuVec a, b;
    SplineRefGetPoint(&ref, 0, 0, &a);
    SplineRefGetPoint(&ref, 0, n - 1, &b);
    *out = {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f, 1.0f};
    return true;
}

// Takes the letter at index 6 of a template construction's name. Any other letter gives -1, on
// which the caller leaves the stage's colour alone.
int TemplateColour(char c) {
    switch (c) {
    case 'A':
        return 6;
    case 'B':
        return 1;
    case 'E':
    case 'W':
        return 2;
    case 'G':
        return 7;
    case 'P':
        return 4;
    case 'X':
        return 5;
    default:
        return -1;
    }
}

// Replaces the 8-bit colour field and leaves the other flags as they are. The cast to 8 bits keeps
// a negative colour from spreading its sign bits over the flags above. Serves both construction
// and stage flags.
uint64_t WithColour(uint64_t flags, int colour) {
    return (flags & ~(0xFFull << STAGE_COLOUR_SHIFT)) |
           (uint64_t(uint8_t(colour)) << STAGE_COLOUR_SHIFT);
}
} // namespace

// UpdateConstructions ends its walk at this entry; null means there is no such end.
Puzzle *FirstTemplateConstruction() {
    return LevelWorld ? static_cast<Puzzle *>(LevelWorld->controlLists.runtime) : nullptr;
}

// The copy takes over the source's run state, including the pointer to its pool, so all copies of
// a stage draw on one pool. What must differ is then set: parent, links, places and target. Null
// when the pool is full.
PuzzleStage *CopyConstructionStage(const PuzzleStage *source, Puzzle *parent, const VuVec &offset,
                                   PoolRecord *poolTop, uint32_t poolEnd) {
    auto *s = static_cast<PuzzleStage *>(
        Take(poolTop, poolEnd, sizeof(PuzzleStage), "a stage copy", parent ? parent->name : ""));
    if (!s)
        return nullptr;
    *s = *source;
    s->puzzle = parent;
    s->next = s->prev = nullptr;
    StageRun &run = StageRunOf(s);
    // Only the translation rows move; the copy keeps the source's orientation.
    for (VuMtx *m : {&run.hotspot, &run.playerLock}) {
        m->m[3][0] += offset.x;
        m->m[3][1] += offset.y;
        m->m[3][2] += offset.z;
    }
    for (VuVec *v : {&run.halo, &run.critter}) {
        v->x += offset.x;
        v->y += offset.y;
        v->z += offset.z;
    }
    // The copied target still points at the source's hotspot and stage, and would be aimed at
    // there without these two lines.
    run.target.matrix = &run.hotspot;
    run.target.owner = reinterpret_cast<const TargetNamed *>(s);
    // A copy holds no pool slot until its build starts.
    run.slot = -1;
    return s;
}

// Must run before SetupTemplateConstructions, which copies the gold stage and the pool made here.
// When the pool runs out it returns at once, leaving later stages without set-up.
void LevelManager::SetupConstructionCutScenes(PoolRecord *poolTop, uint32_t poolEnd) {
    CutSceneManager *cs = TheCutSceneManager;
    if (Constructions() && cs) {
        if (ZoGCutSceneData *data = cs->FindCutSceneData(kGoldTemplate)) {
            auto *gold = static_cast<Puzzle *>(
                Take(poolTop, poolEnd, sizeof(Puzzle), "the gold template", kGoldTemplate));
            auto *stage =
                gold ? static_cast<PuzzleStage *>(Take(poolTop, poolEnd, sizeof(PuzzleStage),
                                                       "the gold stage", kGoldTemplate))
                     : nullptr;
            // Each step depends on the one before, so a failure anywhere ends in a null block and
            // the single test below covers them all.
            const char *name =
                stage ? CopyName(kGoldTemplate, poolTop, poolEnd, kGoldTemplate) : nullptr;
            const char *stageName =
                name ? CopyName(kGoldTemplate, poolTop, poolEnd, kGoldTemplate) : nullptr;
            // One pointer per placed template construction. SetupTemplateConstructions writes by
            // index without a check, so TEMPLATE_CONSTRUCTIONS_MAX must not exceed 32.
            void *block = stageName ? Take(poolTop, poolEnd, 32 * sizeof(void *),
                                           "the template block", kGoldTemplate)
                                    : nullptr;
            if (!block)
                return;
            gold->name = name;
            gold->flags = WithColour(PUZZLE_REFONLY, COLOUR_GOLD);
            gold->refOnlyBlock = block;
            gold->firstStage = stage;
            gold->stageCount = 1;
            gold->minStage = 255;
            // Lets the loop below make the first instance itself when the manager has none of that
            // name.
            ConstructionRunOf(gold).data = data;
            stage->flags = WithColour(0, COLOUR_GOLD);
            stage->name = stageName;
            stage->rate = 10.0f;
            // Put at the head of the list, so that the loop below sets up the gold template along
            // with the others.
            gold->next = LevelWorld->controlLists.puzzles;
            if (gold->next)
                gold->next->prev = gold;
            LevelWorld->controlLists.puzzles = gold;
        }
    }
    for (Puzzle *k = Constructions(); k; k = k->next) {
        const bool refOnly = (k->flags & PUZZLE_REFONLY) != 0;
        for (PuzzleStage *s = k->firstStage; s; s = s->next) {
            StageRun &run = StageRunOf(s);
            // Below zero means no locator; UpdateBuildingStage tests for that before it uses
            // either.
            run.hotspotLocator = run.lockLocator = -1;
            run.slot = -1;
            run.debrisKey = -1;
            // 0 stands for a stage that is built once, 1 for a rebuildable one not yet built.
            // FinishConstructionStage counts up from there.
            run.buildCounter = (s->flags & STAGE_REBUILDS) ? 1 : 0;
            // The target refers to the hotspot by pointer, so it follows whenever a locator moves
            // the hotspot.
            run.target.matrix = &run.hotspot;
            run.target.owner = reinterpret_cast<const TargetNamed *>(s);
            ZoMtxIdentity(&run.hotspot);
            ZoMtxIdentity(&run.playerLock);
            ZoGCutSceneInst *inst = cs ? cs->GetCutSceneInstance(s->name) : nullptr;
            if (refOnly) {
                auto *pool = static_cast<ConstructionPool *>(
                    Take(poolTop, poolEnd, sizeof(ConstructionPool), "a pool record", k->name));
                if (!pool)
                    return;
                ZoGCutSceneData *own = ConstructionRunOf(k).data;
                uint32_t measured = 0;
                if (!inst && own) {
                    inst = CreatePooled(own, poolTop, poolEnd, &measured, k->name);
                    if (inst)
                        inst->rate = 30.0f;
                }
                // Instance 0 is the one that waiting copies show.
                pool->instances[0] = inst;
                run.pool = pool;
            }
            run.instance = inst;
            // A stage without a cut-scene needs nothing more and is finished as soon as it is
            // started.
            if (!inst)
                continue;
            instZoGCutSceneReset(inst);
            // Overrides the rate of 30 given to a new instance above: the gold stage's own 10
            // wins.
            if (s->rate != 0.0f)
                inst->rate = s->rate;
            if (refOnly) {
                ZoGCutSceneData *data = cs ? cs->FindCutSceneData(s->name) : nullptr;
                ConstructionRunOf(k).data = data;
                // Without a RATE of their own the extra instances take the first's.
                const float rate = s->rate != 0.0f ? s->rate : inst->rate;
                uint32_t measured = 0;
                // Instance 0 is already in place. The first extra is measured, and the others are
                // tested against that size before they are made.
                for (int i = 1; data && i < CONSTR_POOL_INSTANCES; i++) {
                    ZoGCutSceneInst *extra =
                        CreatePooled(data, poolTop, poolEnd, &measured, k->name);
                    if (!extra)
                        return;
                    extra->rate = rate;
                    run.pool->instances[i] = extra;
                    SetRigidFlags(data);
                }
                // Wound to its end, since FinishConstructionStage hands this instance to a copy
                // that is complete.
                if (run.pool->instances[1])
                    instZoGCutSceneSkipToEnd(run.pool->instances[1]);
            }
            ApplyStageTriggers(s);
            // The first stage's pile jiggles while the player looks at it.
            if (!refOnly && StageJiggles(s)) {
                auto *jg = static_cast<StageJiggle *>(
                    Take(poolTop, poolEnd, sizeof(StageJiggle), "a pile record", k->name));
                if (!jg)
                    return;
                // With no parts found the stage keeps no record, and JiggleStage passes it over.
                run.jiggle = StageJiggleFill(jg, inst) ? jg : nullptr;
            }
        }
    }
}

// Turns the level's template constructions into copies of the gold stage, each standing at the
// middle of the spline that bears its name. One without a spline is left as it is, and without a
// gold template nothing is placed.
void LevelManager::SetupTemplateConstructions(PoolRecord *poolTop, uint32_t poolEnd) {
    Puzzle *found[TEMPLATE_CONSTRUCTIONS_MAX];
    int n = 0;
    for (Puzzle *c = Constructions(); c; c = c->next) {
        if (!c->name || ZoStrNCmp(c->name, "TConst", 5) != 0)
            continue;
        // Further ones are reported and skipped, as found has no room for them.
        if (n == TEMPLATE_CONSTRUCTIONS_MAX) {
            ZO_DEBUGMSG("template construction %s refused: %d are placed already", c->name,
                        TEMPLATE_CONSTRUCTIONS_MAX);
            continue;
        }
        found[n++] = c;
    }
    for (int i = 0; i < n; i++) {
        Puzzle *t = found[i];
        VuVec p;
        if (!SplineMidpoint(t->name, &p)) {
            ZO_DEBUGMSG("template construction %s has no spline of its name", t->name);
            continue;
        }
        Puzzle *gold = FindRefOnlyConstruction(kGoldTemplate);
        if (!gold || !gold->firstStage)
            return;
        // The index is the order of finding, so a construction without a spline leaves its entry
        // null.
        if (gold->refOnlyBlock)
            static_cast<Puzzle **>(gold->refOnlyBlock)[i] = t;
        // The midpoint is added to the template's own coordinates.
        PuzzleStage *s = CopyConstructionStage(gold->firstStage, t, p, poolTop, poolEnd);
        if (!s)
            return;
        t->firstStage = s;
        t->stageCount = 1;
        // From here on the run-time code treats it as a copy: it takes slots from the pool and is
        // moved to its offset.
        t->flags = (t->flags & ~PUZZLE_REFONLY) | PUZZLE_INSTANCED | PUZZLE_RADAR;
        // The message belongs to the construction, but SendStageMessage reads the stage, so it is
        // handed down.
        s->message = t->message;
        s->messageValue = t->messageValue;
        s->messageMode = t->messageMode;
        StageRun &run = StageRunOf(s);
        run.instance = run.pool ? run.pool->instances[0] : nullptr;
        run.target.maxAimRange = 15.0f;
        // The button starts the build only when the player is nearer than this.
        s->radius = 10.0f;
        s->flags |= STAGE_NO_HOLD;
        // The length test guards the read of index 6. A known letter replaces the gold colour that
        // came with the copied stage.
        const int colour = std::strlen(t->name) > 6 ? TemplateColour(t->name[6]) : -1;
        if (colour >= 0)
            s->flags = WithColour(s->flags, colour);
    }
}

void LevelManager::SetupConstructions(PoolRecord *poolTop, uint32_t poolEnd) {
    for (Puzzle *k = Constructions(); k; k = k->next) {
        ConstructionRunOf(k).hiddenBy = k->hidden ? FindConstruction(k->hidden) : nullptr;
        const int colour = ConstructionColour(k);
        for (PuzzleStage *s = k->firstStage; s; s = s->next) {
            StageRun &run = StageRunOf(s);
            const int sfx = s->sfx ? Audio_FindSfx(s->sfx) : -1;
            // One is added so that 0 can mean no sound: index 0 is stored as 1.
            run.soundEntry = sfx >= 0 ? sfx + 1 : 0;
            run.hiddenBy = s->hidden ? FindShootableInstance(s->hidden) : nullptr;
            // The stage's own colour comes first, then the construction's, and brown when neither
            // has one.
            if (StageColour(s) == -1) {
                if (colour != -1) {
                    s->flags = WithColour(s->flags, colour);
                    if (colour == COLOUR_GOLD) {
                        // Same value as NO_DELAY at run time: together with the flag it holds the
                        // reward back until the first build is finished.
                        s->delayPickup = 100.0f;
                        s->flags |= STAGE_DELAY_PICKUP;
                        run.flags &= ~STAGERUN_REWARD;
                    }
                } else {
                    s->flags = WithColour(s->flags, COLOUR_BROWN);
                }
            }
            run.area = nullptr;
            SplineRef ref{};
            if (s->area && SplineFind(LevelScene(), s->area, &ref) && ref.record) {
                // Room for the copy: its header and, per point, the point,
                // its segment, normal and two lengths.
                const uint32_t need = uint32_t(sizeof(RuntimeSpline)) + 64u +
                                      uint32_t(SplineRefGetCount(&ref, 0)) * (16u * 3u + 8u + 16u);
                // Without a pool top stays 0, and the first test below refuses before it is used.
                // The size is tested before building because SplineBuild is given only a cursor
                // and no end.
                const uint32_t top = poolTop ? (*poolTop + 15) & ~15u : 0;
                if (!poolTop || top + need > poolEnd || top + need < top) {
                    ZO_ERROR("constructions : no room in the level pool for the area %s of %s",
                             s->area, k->name ? k->name : "");
                    return;
                }
                uint8_t *cursor = LevelCursor(poolTop);
                run.area = SplineBuild(&ref, 0, 1, 0, &cursor, 0.0f);
                LevelCommit(poolTop, poolEnd, cursor, "constructions");
            }
        }
        // The low 16 bits are the construction's progress value. Only a non-zero one makes an
        // objective, which FinishConstructionStage later advances.
        const int16_t progress = int16_t(k->flags & 0xFFFF);
        if (progress != 0)
            AddObjective(k, OBJECTIVE_CONSTRUCTION, progress);
    }
    for (int i = 0; i < 4; i++)
        constructionSounds[i] = Audio_FindSfx(kConstructionSounds[i]);
}
