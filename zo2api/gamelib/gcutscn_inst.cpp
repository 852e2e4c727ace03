// Cut-scene instances: the two lists, the per-frame update and drawing, the
// play operations, placement, queries, hook setters, and chunk streaming.
#include <cfloat>
#include <cstring>

#include "gcutscn.h"
#include "ps2packet.h"
#include "zoanimv3.h"
#include "zocamera.h"
#include "zoerror.h"
#include "zostring.h"
#include "zothread.h"

namespace {

// State shared by every instance: both lists, the hooks, the single streaming slot and the frame
// stamp. The functions below change it directly.
ZoGCutSceneState &S = ZoGCutScene;

// The flag bits are tested only from version 2 on, so an older image never counts as streamed. A
// null image gives false as well.
bool Streamed(const ZoGCutSceneData *h) {
    return h && h->version >= 2 && (h->flags & ZOGCUT_STREAMED);
}
bool Preloadable(const ZoGCutSceneData *h) {
    return h && h->version >= 2 && (h->flags & ZOGCUT_PRELOAD);
}
// Length of the current image only. For a streamed instance that is the chunk now playing, not the
// whole cut-scene.
float Frames(const ZoGCutSceneInst *inst) {
    return inst->image ? inst->image->frames : 0.0f;
}
// The time the systems see.
float SystemTime(const ZoGCutSceneInst *inst, float t) {
    // The instance clock runs the same way for a reversed instance and only the time handed to the
    // systems is mirrored: with 100 frames, clock 1 gives 99 and clock 99 gives 1.
    return (inst->flags & ZOGCUTF_REVERSED) ? Frames(inst) - t : t;
}

void ReleaseCamera(ZoGCutSceneInst *inst) {
    // The live flag is shared, so an instance whose camera has no current entry must leave it
    // alone when it stops.
    if (inst->camera && inst->camera->current >= 0)
        S.camera.live = 0;
}

// Rewinds to frame 1, the first playable time, and starts each system present in both the instance
// and the image. STARTED is cleared, so the next update shows frame 1 without advancing; Restart
// sets it again when play must run on without that pause.
void StartSystems(ZoGCutSceneInst *inst) {
    ZoGCutSceneData *h = inst->image;
    inst->options &= ~(1u | ZOGCUTO_CUT);
    inst->flags = (inst->flags | ZOGCUTF_PLAYING) & ~(ZOGCUTF_STARTED | ZOGCUTF_FINISHED);
    inst->time = inst->evaluated = 1.0f;
    // Ping-pong or backward play can leave the rate negative, and a start always runs forward.
    if (inst->rate < 0)
        inst->rate = -inst->rate;
    if (inst->camera && h->cameras)
        instZoGCutCamSysStart(inst->camera, h->cameras);
    if (inst->rigid && h->rigids)
        instZoGCutRigidSysStart(inst->rigid, h->rigids);
    if (inst->locators && h->locators)
        instZoGCutLocatorSysStart(inst->locators, h->locators);
    instZoGCutTriggerSysStart(inst);
    // Chunk 0 only, so that moving to a later chunk does not warm up again. The counter starts at
    // 10 and each warm-up update takes one off.
    if (inst->warmup && inst->chunk == 0) {
        inst->options = (inst->options & ~ZOGCUTO_WARMUP) | 10;
        inst->flags |= ZOGCUTF_WARMUP;
    }
}

// Visible unless culled (step 8 of the update); false when culled.
bool Cull(ZoGCutSceneInst *inst) {
    inst->flags |= ZOGCUTF_VISIBLE;
    const ZoGCutSceneData *h = inst->image;
    // Without bounds there is nothing to test, so the instance always stays visible.
    if (!h->bounds)
        return true;
    if (inst->flags & ZOGCUTF_DISTANCE) {
        // The limit is squared, so the value from ZoCameraDistanceTo is treated as a squared
        // distance: a cullDistance of 50 is compared as 2500. This test takes precedence over the
        // frustum test, and with no current camera nothing is culled.
        if (ZoCameraGetCurrent() &&
            ZoCameraDistanceTo(&inst->centre) > inst->cullDistance * inst->cullDistance)
            inst->flags &= ~ZOGCUTF_VISIBLE;
    } else if ((inst->flags & ZOGCUTF_FRUSTUM) && ZoCameraGetCurrent()) {
        const VuMtx *m = (inst->flags & ZOGCUTF_PLACED) ? &inst->placement : &ZoMtxIdentityConst;
        if (ZoCameraClipTestBox(h->bounds, h->bounds + 3, m, 0) == 0)
            inst->flags &= ~ZOGCUTF_VISIBLE;
    }
    return (inst->flags & ZOGCUTF_VISIBLE) != 0;
}

// Keeps playback smooth across a loop or chunk boundary by carrying over the time that ran past
// the end. With 100 frames the end is 99, so a clock of 99.5 restarts at 1.5.
void Restart(ZoGCutSceneInst *inst, float overshoot) {
    StartSystems(inst);
    inst->time += overshoot;
    inst->flags |= ZOGCUTF_STARTED;
}

// The chained instance takes over; true when it did.
bool ChainOver(ZoGCutSceneInst *inst, bool atStart, float overshoot, int hold, int allowSkip,
               float step) {
    ZoGCutSceneInst *next = inst->chained;
    if (!next)
        return false;
    if (atStart)
        instZoGCutSceneStopAtStart(inst);
    else
        instZoGCutSceneStop(inst);
    instZoGCutSceneStart(next);
    next->time += overshoot;
    Cull(next);
    // Updating the successor at once avoids a frame in which neither instance is evaluated. The
    // frame stamp written there keeps ZoGCutSceneUpdateAll from updating it again if the walk
    // reaches it later.
    instZoGCutSceneUpdate(next, hold, allowSkip, step);
    inst->chained = nullptr;
    return true;
}

// Pushes at the head and overwrites both links without unlinking from an old list, so a caller
// moving an instance must save its next pointer first.
void Link(ZoGCutSceneInst **head, ZoGCutSceneInst *inst) {
    inst->prev = nullptr;
    inst->next = *head;
    if (*head)
        (*head)->prev = inst;
    *head = inst;
}

// Must follow a successful buffer swap, because ZOGCUTF_BUFFERB then names the buffer holding the
// new chunk. In stream modes 0 and 1 the resident image stays and takes over the chunk's
// animations; in higher modes the chunk itself becomes the image.
void Adopt(ZoGCutSceneInst *inst) {
    if (S.streamMode <= 1)
        ZoGCutSceneCopyChunkAnims(
            inst->image, reinterpret_cast<ZoGCutSceneData *>(
                             (inst->flags & ZOGCUTF_BUFFERB) ? inst->bufferB : inst->bufferA));
    else
        instZoGCutSceneAdoptChunk(inst);
}

// The end of a chunk of a streamed image; false when the update goes on.
bool ChunkEnd(ZoGCutSceneInst *inst, float f1) {
    if (inst->chunk >= inst->first->lastChunk) {
        // Holding leaves PLAYING set, so the last frame is still evaluated and drawn while the
        // instance already reports itself finished.
        if (inst->options & ZOGCUTO_HOLDEND) {
            inst->flags |= ZOGCUTF_FINISHED;
            inst->time = f1;
            return false;
        }
        instZoGCutSceneStop(inst);
        inst->chunkStart = 0;
        return true;
    }
    // The next chunk has not arrived. The clock is pinned to the last frame and the update goes
    // on, so the test is repeated every frame until the load completes.
    if (!(inst->flags & ZOGCUTF_CHUNKLOADED)) {
        inst->time = f1;
        ZO_DEBUGMSG("Streaming cutscene %s could not load in time, use bigger chunks.",
                    inst->first->fileName ? inst->first->fileName : inst->name);
        return false;
    }
    // Still the length of the chunk that just ended, since the new one is adopted further down. An
    // overshoot longer than that is dropped.
    const float f = Frames(inst);
    float overshoot = inst->time - f1;
    if (overshoot > f)
        overshoot = 0;
    // Kept so that a refused swap can put the position back; otherwise the next try would skip a
    // chunk.
    const uint8_t chunk = inst->chunk;
    const float start = inst->chunkStart;
    inst->chunk++;
    inst->chunkStart += f;
    if (!instZoGCutSceneSwapBuffers(inst, 0)) {
        inst->time = f1;
        ZO_DEBUGMSG("Streaming cutscene %s could not load in time, use bigger chunks.",
                    inst->first->fileName ? inst->first->fileName : inst->name);
        inst->chunk = chunk;
        inst->chunkStart = start;
        return false;
    }
    // Adoption comes before the restart because StartSystems starts the systems from inst->image.
    // The chunk number is already raised, which also keeps the warm-up from running again.
    Adopt(inst);
    inst->flags &= ~ZOGCUTF_CHUNKLOADED;
    Restart(inst, overshoot);
    return false;
}

} // namespace

// ---- Lists ----

void ZoGCutSceneInit(const ZoGCutLocatorType *types) {
    // Both lists are simply emptied; instances still linked in them are not visited or stopped.
    S.pending = S.active = nullptr;
    S.hooks.types = types;
}

// The instance and the parts of its systems are taken from the caller's cursor, so the memory
// belongs to the caller and instZoGCutSceneRemove only unlinks. Returns null when the image or the
// cursor is missing. A nonzero pending puts the instance on the list that is not updated or drawn
// until ZoGCutSceneActivatePending runs.
ZoGCutSceneInst *instZoGCutSceneCreate(ZoGCutSceneData *image, ZoGScn *scene,
                                       TriggerInstance *triggers, const char *name,
                                       uint8_t **cursor, int pending) {
    if (!image || !cursor || !*cursor)
        return nullptr;
    ZoGCutSceneInst *inst = ZoCarve<ZoGCutSceneInst>(cursor, 1, 16);
    std::memset(static_cast<void *>(inst), 0, sizeof *inst);
    inst->scene = scene;
    inst->triggerInstance = triggers;
    inst->drawScale = 1.0f;
    ZoMtxIdentity(&inst->placement);
    if (image->version >= 2 && (image->flags & ZOGCUT_STREAMED)) {
        inst->bufferA = image->bufferA;
        inst->bufferB = image->bufferB;
        // ZOGCUTF_BUFFERB starts clear, which marks buffer A as current, so the first load has to
        // go to B.
        inst->nextLoad = inst->bufferB;
    }
    // Preloadable images get the flag too, so that the instance can claim the streaming slot once
    // its preload is done.
    if (image->version >= 2 && (image->flags & (ZOGCUT_STREAMED | ZOGCUT_PRELOAD)))
        inst->flags |= ZOGCUTF_STREAMED;
    inst->image = inst->first = image;
    if (name)
        ZoStrNCpy(inst->name, name, sizeof inst->name);
    // Guarantees a terminator when the given name fills the array. With no name the earlier memset
    // leaves an empty string.
    inst->name[sizeof inst->name - 1] = 0;
    if (image->cameras)
        inst->camera = instZoGCutCamSysCreate(image->cameras, cursor);
    if (image->rigids)
        inst->rigid = instZoCGutRigidSysCreate(image, scene, cursor);
    if (image->chars)
        inst->chars = instZoGCutCharSysCreate(image, cursor);
    if (image->locators)
        inst->locators = instZoGCutLocatorSysCreate(image->locators, cursor, inst);
    if (image->triggers && triggers)
        inst->triggers = instZoGCutTriggerSysCreate(image, triggers, cursor);
    instZoGCutSceneCalcCentre(inst, nullptr);
    inst->rate = 1.0f;
    // Only the link sits between the lock hooks: the instance is fully built before a list can
    // lead to it.
    ZoLockHook();
    Link(pending ? &S.pending : &S.active, inst);
    ZoUnlockHook();
    return inst;
}

// Pushing one by one reverses the pending order, which was itself newest first. Instances created
// as 1, 2, 3 wait as 3, 2, 1 and end up as 1, 2, 3 ahead of those already active.
void ZoGCutSceneActivatePending() {
    ZoGCutSceneInst *p = S.pending;
    while (p) {
        ZoGCutSceneInst *next = p->next;
        Link(&S.active, p);
        p = next;
    }
    S.pending = nullptr;
}

// Searches the active list only, so a pending instance is not found. Among equal names the one
// nearest the head wins.
ZoGCutSceneInst *instZoGCutSceneFind(const char *name) {
    for (ZoGCutSceneInst *p = S.active; p; p = p->next)
        if (!ZoStrICmp(p->name, name))
            return p;
    ZO_DEBUGMSG("instZoGCutSceneFind: Failed to find <%s>", name);
    return nullptr;
}

void instZoGCutSceneRemove(ZoGCutSceneInst *inst) {
    if (!inst)
        return;
    for (ZoGCutSceneInst *p = S.pending; p; p = p->next)
        if (p == inst) {
            // The unlinking below repairs only the active head, so the whole pending list is
            // activated first, not just this instance.
            ZoGCutSceneActivatePending();
            break;
        }
    // A streamed instance may be playing a chunk; stopping and character removal are to work on
    // the first image.
    inst->image = inst->first;
    if (inst->flags & ZOGCUTF_PLAYING)
        instZoGCutSceneStop(inst);
    instZoGCutCharSysRemove(inst);
    // An instance without a predecessor is either the head or in no list; checking the head keeps
    // the second case from emptying the active list.
    if (inst->prev)
        inst->prev->next = inst->next;
    else if (S.active == inst)
        S.active = inst->next;
    if (inst->next)
        inst->next->prev = inst->prev;
    inst->next = inst->prev = nullptr;
}

// ---- Per frame ----

void ZoGCutSceneUpdateAll(int hold, int allowSkip, float step) {
    if (hold)
        allowSkip = 0;
    // The stamp runs from 1 to 255 and wraps to 1, never 0. A new instance has stamp 0 and so is
    // never mistaken for one already updated this frame.
    S.frame = S.frame >= 255 ? 1 : uint8_t(S.frame + 1);
    S.camera.cut = 0;
    for (ZoGCutSceneInst *p = S.active; p;) {
        // Read before the update, because a hook or end callback run from there may remove the
        // instance, which clears its next pointer.
        ZoGCutSceneInst *next = p->next;
        if (uint8_t((p->flags & ZOGCUTF_STAMP) >> ZOGCUTF_STAMP_SHIFT) != S.frame)
            instZoGCutSceneUpdate(p, hold, allowSkip, step);
        p = next;
    }
}

void ZoGCutSceneRenderAll(int hold) {
    for (ZoGCutSceneInst *p = S.active; p; p = p->next)
        instZoGCutSceneRender(p, hold);
}

// Settles the clock first, including every kind of ending, and only then evaluates camera,
// triggers and rigids at that time. Characters and locators wait for the render pass, which reads
// the time stored in evaluated.
void instZoGCutSceneUpdate(ZoGCutSceneInst *inst, int hold, int allowSkip, float step) {
    inst->flags = (inst->flags & ~ZOGCUTF_STAMP) | (uint32_t(S.frame) << ZOGCUTF_STAMP_SHIFT);
    // Bit 0 is also the warm-up counter's lowest bit: only the cut is cleared.
    inst->options &= ~ZOGCUTO_CUT;
    // A preloadable image is left alone until ZoGCutSceneStreamService has loaded its first chunk
    // and cleared the preload flag.
    if ((inst->flags & ZOGCUTF_SUSPENDED) || Preloadable(inst->image) || !inst->image)
        return;
    inst->frameStep = step;
    if (S.hooks.insideBox && (inst->image->flags & ZOGCUT_INSIDEBOX) &&
        (inst->options & ZOGCUTO_INSIDEBOX)) {
        if (const ZoCamera *cam = ZoCameraGetCurrent()) {
            const ZoVec &p = *reinterpret_cast<const ZoVec *>(&cam->mtx.m[3][0]);
            // The comparisons are strict, so a camera exactly on a face of the box counts as
            // outside. The hook runs on every update while the camera is inside, not just on
            // entry.
            if (p.x > inst->boxMin.x && p.x < inst->boxMax.x && p.y > inst->boxMin.y &&
                p.y < inst->boxMax.y && p.z > inst->boxMin.z && p.z < inst->boxMax.z)
                S.hooks.insideBox(inst);
        }
    }
    inst->flags &= ~ZOGCUTF_WARMUP;
    // The counter lies in the low bits of options, so the decrement applies to the whole word;
    // testing for nonzero first prevents a borrow from the other option bits. Holding keeps the
    // clock at frame 1 meanwhile.
    if (inst->warmup && !(inst->flags & ZOGCUTF_STARTED) && (inst->options & ZOGCUTO_WARMUP)) {
        inst->options--;
        inst->flags |= ZOGCUTF_WARMUP;
        hold = 1;
    }
    if (!(inst->flags & ZOGCUTF_PLAYING)) {
        // Only an autostart instance that has not yet started begins by itself. Stop leaves
        // STARTED as it was, so a finished one does not start over, while Reset clears it and arms
        // the autostart again.
        if ((inst->flags & (ZOGCUTF_STARTED | ZOGCUTF_AUTOSTART)) != ZOGCUTF_AUTOSTART)
            return;
        StartSystems(inst);
    }
    if (inst->flags & ZOGCUTF_STREAMED) {
        // There is one streaming slot for all instances. It is claimed only when free, when no
        // loaded chunk is waiting and when chunks remain; an instance on its last chunk passes a
        // free slot to its nextOwner instead.
        if (!S.streamOwner && !(inst->flags & ZOGCUTF_CHUNKLOADED) &&
            inst->chunk < inst->first->lastChunk)
            S.streamOwner = inst;
        else if (inst->chunk >= inst->first->lastChunk && inst->nextOwner) {
            if (!S.streamOwner)
                S.streamOwner = inst->nextOwner;
            inst->nextOwner = nullptr;
        }
    }
    // A culled instance stops here, before its clock moves, so it carries on from the same frame
    // when it becomes visible again.
    if (!Cull(inst))
        return;
    if (inst->flags & ZOGCUTF_PAUSED)
        hold = 1;
    // Playable times run from 1 to f1, so an image of 100 frames ends at 99.
    const float f = Frames(inst), f1 = f - 1.0f;
    if (inst->options & ZOGCUTO_SKIP) {
        if (Streamed(inst->image)) {
            if (allowSkip)
                inst->options |= ZOGCUTO_STREAMSKIP;
        } else if (allowSkip) {
            // Placed one step short, so that the advance below lands on f1 and the normal end
            // handling runs. With f1 = 99, rate 1 and step 0.5 the clock is set to 98.5.
            inst->time = f1 - inst->rate * step;
        }
    }
    bool advance = true;
    // The first update that is not held shows the start frame and only marks the instance started;
    // the clock moves from the next one on.
    if (!(inst->flags & ZOGCUTF_STARTED)) {
        if (!hold)
            inst->flags |= ZOGCUTF_STARTED;
        advance = false;
    } else if (hold) {
        advance = false;
    }
    if (advance) {
        inst->time += inst->rate * step;
        if (inst->options & ZOGCUTO_STREAMSKIP)
            instZoGCutSceneSkipStreamed(inst, step);
        if (inst->time < 1.0f) {
            if (inst->flags & ZOGCUTF_PINGPONG) {
                if (inst->flags & ZOGCUTF_LOOP) {
                    if (inst->rate < 0)
                        inst->rate = -inst->rate;
                    // Reflects the undershoot about frame 1: a clock of 0.75 becomes 1.25, now
                    // running forward.
                    inst->time = 2.0f - inst->time;
                } else if (inst->flags & ZOGCUTF_REPEAT) {
                    const float over = 1.0f - inst->time;
                    // Takes one from the repeat count inside the flag word. The test above proved
                    // the field nonzero, so nothing is borrowed from the higher bits.
                    inst->flags -= 1u << ZOGCUTF_REPEAT_SHIFT;
                    Restart(inst, over);
                } else if (ChainOver(inst, true, 1.0f - inst->time, hold, allowSkip, step)) {
                    return;
                } else {
                    instZoGCutSceneStopAtStart(inst);
                    return;
                }
            } else if (inst->flags & ZOGCUTF_HOLDSTART) {
                inst->time = 1.0f;
            } else {
                instZoGCutSceneStopAtStart(inst);
            }
        } else if (inst->time >= f1) {
            // Every end of a streamed image goes through ChunkEnd; the ping-pong, repeat, chain
            // and loop cases below are for images that are not streamed.
            if (Streamed(inst->image)) {
                if (ChunkEnd(inst, f1))
                    return;
            } else if (inst->flags & ZOGCUTF_PINGPONG) {
                // Reflects the overshoot about the last frame: with f1 = 99 a clock of 99.5
                // becomes 98.5, and the rate turns negative for the way back.
                inst->time = f1 - (inst->time - f1);
                if (inst->rate > 0)
                    inst->rate = -inst->rate;
            } else if (inst->options & ZOGCUTO_HOLDEND) {
                inst->flags |= ZOGCUTF_FINISHED;
                inst->time = f1;
            } else {
                void (*fn)(ZoGCutSceneInst *) = inst->endCallback;
                // Cleared before the call, so the callback fires once and may install a new one.
                // It runs before the tests below, so a repeat, chain or loop it sets up takes
                // effect at this very end.
                inst->endCallback = nullptr;
                if (fn)
                    fn(inst);
                float over = inst->time - f1;
                if (over > f)
                    over = 0;
                // The order sets the priority: repeats are used up first, then a chained instance
                // takes over, and looping comes last, so a chain ends a loop.
                if (inst->flags & ZOGCUTF_REPEAT) {
                    inst->flags -= 1u << ZOGCUTF_REPEAT_SHIFT;
                    Restart(inst, over);
                } else if (ChainOver(inst, false, over, hold, allowSkip, step)) {
                    return;
                } else if (inst->flags & ZOGCUTF_LOOP) {
                    Restart(inst, over);
                } else {
                    instZoGCutSceneStop(inst);
                }
            }
        }
    }
    // An ending above may have stopped the instance. The stop has already evaluated the final
    // pose, which must not be evaluated again here.
    if (!(inst->flags & ZOGCUTF_PLAYING))
        return;
    inst->evaluated = inst->time;
    const float t = SystemTime(inst, inst->time);
    if (S.evalCamera && inst->camera)
        instZoGCutCamSysUpdate(inst, t);
    instZoGCutTriggerSysUpdate(inst, t);
    if (S.evalRigid)
        instZoGCutRigidSysUpdate(inst, hold, t);
}

void instZoGCutSceneRender(ZoGCutSceneInst *inst, int hold) {
    const uint32_t need = ZOGCUTF_PLAYING | ZOGCUTF_VISIBLE;
    if ((inst->flags & ZOGCUTF_SUSPENDED) || (inst->flags & need) != need || !inst->image)
        return;
    // Uses the time of the last evaluation rather than the clock, so that what is drawn matches
    // what the update computed.
    const float t = SystemTime(inst, inst->evaluated);
    if (S.evalRigid)
        instZoGCutRigidSysDraw(inst, hold, t);
    if (S.evalChars)
        instZoGCutCharSysDraw(inst, hold, t);
    // The exact comparison works because the update pins a held clock to this same expression.
    // Locators are left out while the last frame is held and during warm-up.
    const bool held = (inst->options & ZOGCUTO_HOLDEND) && inst->time == Frames(inst) - 1.0f;
    if (!held && !(inst->flags & ZOGCUTF_WARMUP) && S.evalLocators)
        instZoGCutLocatorSysUpdate(inst, hold, t);
}

// ---- Playing ----

void instZoGCutScenePlay(ZoGCutSceneInst *inst, int forward) {
    if (inst->flags & ZOGCUTF_PLAYING) {
        // Flips the rate only when its sign disagrees with the request: forward with rate -1 gives
        // 1, and forward with rate 1 stays as it is.
        if ((forward != 0) == (inst->rate < 0))
            inst->rate = -inst->rate;
    } else if (inst->flags & ZOGCUTF_FINISHED) {
        // A finished instance can only be played backward, from its last frame; a forward request
        // is ignored until a reset or an explicit start.
        if (!forward) {
            inst->flags = (inst->flags | ZOGCUTF_PLAYING) & ~(ZOGCUTF_STARTED | ZOGCUTF_FINISHED);
            inst->time = Frames(inst) - 1.0f;
            if (inst->rate > 0)
                inst->rate = -inst->rate;
        }
    } else if (forward) {
        StartSystems(inst);
    }
}

void instZoGCutSceneStart(ZoGCutSceneInst *inst) {
    StartSystems(inst);
}

// Returns to the first image and frame 1, dropping the chain, the end callback and the hold. Loop,
// repeat and autostart flags survive, so an autostart instance plays again at its next update.
void instZoGCutSceneReset(ZoGCutSceneInst *inst) {
    inst->flags &= ~(ZOGCUTF_STARTED | ZOGCUTF_PLAYING | ZOGCUTF_PAUSED | ZOGCUTF_FINISHED);
    inst->options &= ~(1u | ZOGCUTO_HOLDEND | ZOGCUTO_CUT);
    inst->time = inst->evaluated = 1.0f;
    inst->chained = nullptr;
    inst->endCallback = nullptr;
    if (inst->rate < 0)
        inst->rate = -inst->rate;
    // Must come before the system resets below, which read from inst->image.
    inst->image = inst->first;
    if (inst->rigid && inst->image->rigids)
        instZoGCutRigidSysReset(inst->rigid, inst->image->rigids);
    if (inst->locators)
        instZoGCutLocatorSysReset(inst);
    instZoGCutTriggerSysReset(inst);
    if (inst->chars && S.hooks.charReset)
        S.hooks.charReset(inst);
    ReleaseCamera(inst);
}

// Ends play in the final pose: rigids and characters are evaluated once more at the full length,
// one frame past the last playable time. A reversed instance gets 0 there.
void instZoGCutSceneStop(ZoGCutSceneInst *inst) {
    inst->flags = (inst->flags & ~ZOGCUTF_PLAYING) | ZOGCUTF_FINISHED;
    inst->options &= ~ZOGCUTO_HOLDEND;
    inst->time = inst->evaluated = Frames(inst);
    ReleaseCamera(inst);
    // A global flag, raised only around the end evaluation and lowered afterwards, so that other
    // instances' animations do not run with it set.
    ZoAnimEndJumpFlag = 1;
    const float t = SystemTime(inst, inst->time);
    instZoGCutRigidSysEvaluate(inst, t);
    instZoGCutCharSysStop(inst, t);
    if (inst->locators && inst->image->locators)
        instZoGCutLocatorSysStop(inst->locators, inst->image->locators);
    ZoAnimEndJumpFlag = 0;
    ReleaseCamera(inst);
}

// Leaves the instance in its opening pose and neither started nor finished, so a forward play
// works at once, whereas after Stop it would be ignored.
void instZoGCutSceneStopAtStart(ZoGCutSceneInst *inst) {
    inst->flags &= ~(ZOGCUTF_PLAYING | ZOGCUTF_STARTED | ZOGCUTF_FINISHED);
    inst->options &= ~ZOGCUTO_HOLDEND;
    inst->time = inst->evaluated = 1.0f;
    instZoGCutRigidSysEvaluate(inst, SystemTime(inst, 1.0f));
    instZoGCutCharSysStop(inst, SystemTime(inst, inst->time));
    if (inst->locators && inst->image->locators)
        instZoGCutLocatorSysStop(inst->locators, inst->image->locators);
    ReleaseCamera(inst);
}

// Resembles Stop, but also marks the instance started, so an autostart does not follow. The
// evaluated time and the characters are not touched.
void instZoGCutSceneSkipToEnd(ZoGCutSceneInst *inst) {
    inst->flags = (inst->flags | ZOGCUTF_STARTED | ZOGCUTF_FINISHED) & ~ZOGCUTF_PLAYING;
    inst->options &= ~ZOGCUTO_HOLDEND;
    inst->time = Frames(inst);
    ZoAnimEndJumpFlag = 1;
    instZoGCutRigidSysEvaluate(inst, SystemTime(inst, inst->time));
    if (inst->locators && inst->image->locators)
        instZoGCutLocatorSysStop(inst->locators, inst->image->locators);
    ZoAnimEndJumpFlag = 0;
    ReleaseCamera(inst);
}

// Stops without moving the clock or marking the instance finished. A later forward play begins
// again at frame 1.
void instZoGCutSceneHalt(ZoGCutSceneInst *inst) {
    inst->flags &= ~(ZOGCUTF_PLAYING | ZOGCUTF_PAUSED | ZOGCUTF_STARTED | ZOGCUTF_FINISHED);
    instZoGCutCharSysHalt(inst, SystemTime(inst, inst->evaluated));
    ReleaseCamera(inst);
}

void instZoGCutScenePause(ZoGCutSceneInst *inst, int on) {
    // Only bit 0 of the argument counts, so 2 switches the pause off. A paused instance is still
    // evaluated and drawn; a suspended one is neither.
    inst->flags = (inst->flags & ~ZOGCUTF_PAUSED) | ((on & 1) ? ZOGCUTF_PAUSED : 0);
}
void instZoGCutSceneSuspend(ZoGCutSceneInst *inst) {
    inst->flags |= ZOGCUTF_SUSPENDED;
}
void instZoGCutSceneResume(ZoGCutSceneInst *inst) {
    inst->flags &= ~ZOGCUTF_SUSPENDED;
}
void instZoGCutSceneSetHoldAtEnd(ZoGCutSceneInst *inst, int on) {
    inst->options = (inst->options & ~ZOGCUTO_HOLDEND) | ((on & 1) ? ZOGCUTO_HOLDEND : 0);
}

// The option bit the effect keys clear: hold-at-end.
void instZoGCutSceneSetOption(ZoGCutSceneInst *inst, int on) {
    // Any nonzero value sets the hold here, whereas instZoGCutSceneSetHoldAtEnd looks at bit 0
    // alone: a value of 2 sets it here and clears it there.
    inst->options = (inst->options & ~ZOGCUTO_HOLDEND) | (on ? ZOGCUTO_HOLDEND : 0);
}

// The count is the number of extra plays, held in five bits: 2 gives three runs in all. Anything
// from 32 up is stored as 31.
void instZoGCutSceneSetRepeat(ZoGCutSceneInst *inst, int count) {
    if (count >= 32) {
        ZO_DEBUGMSG("instZoGCutSceneSetRepeat: <%d> exceeds max num of repeats <32>", count);
        count = 31;
    }
    inst->flags = (inst->flags & ~ZOGCUTF_REPEAT) | (uint32_t(count & 31) << ZOGCUTF_REPEAT_SHIFT);
}

void instZoGCutSceneChain(ZoGCutSceneInst *inst, ZoGCutSceneInst *next) {
    if (!inst->image)
        ZO_ERROR("Streaming cutscene chain error.");
    // Used once: the pointer is cleared when the successor takes over. Passing null removes the
    // chain.
    inst->chained = next;
}

void instZoGCutSceneSetEndCallback(ZoGCutSceneInst *inst, void (*fn)(ZoGCutSceneInst *)) {
    inst->endCallback = fn;
}

// ---- Placement ----

void instZoGCutSceneSetPosition(ZoGCutSceneInst *inst, const ZoVec *position) {
    // PLACED makes culling use the placement instead of the identity. The whole matrix is
    // replaced, so an earlier rotation is lost.
    inst->flags |= ZOGCUTF_PLACED;
    ZoMtxTranslation(&inst->placement, position);
    instZoGCutSceneCalcCentre(inst, &inst->placement);
}

void instZoGCutSceneSetMatrix(ZoGCutSceneInst *inst, const void *matrix) {
    inst->flags |= ZOGCUTF_PLACED;
    std::memcpy(&inst->placement, matrix, sizeof inst->placement);
    instZoGCutSceneCalcCentre(inst, &inst->placement);
}

void instZoGCutSceneMove(ZoGCutSceneInst *inst, const ZoVec *v) {
    if (!(inst->flags & ZOGCUTF_PLACED)) {
        inst->flags |= ZOGCUTF_PLACED;
        ZoMtxIdentity(&inst->placement);
    }
    // Row 3 holds the translation, so moving adds to it and keeps any rotation.
    inst->placement.m[3][0] += v->x;
    inst->placement.m[3][1] += v->y;
    inst->placement.m[3][2] += v->z;
    instZoGCutSceneCalcCentre(inst, &inst->placement);
}

void instZoGCutSceneRotateY(ZoGCutSceneInst *inst, ZoAngle angle) {
    inst->flags |= ZOGCUTF_PLACED;
    ZoMtxRotateY(&inst->placement, angle);
    instZoGCutSceneCalcCentre(inst, &inst->placement);
}

// Distance culling reads this stored centre, so every change of placement has to call here. It is
// the midpoint of the box: bounds from -2 to 4 on an axis give 1. Without bounds the origin is
// used.
void instZoGCutSceneCalcCentre(ZoGCutSceneInst *inst, const VuMtx *matrix) {
    ZoVec c{0, 0, 0};
    if (const float *b = inst->image ? inst->image->bounds : nullptr)
        c = ZoVec{(b[0] + b[3]) / 2, (b[1] + b[4]) / 2, (b[2] + b[5]) / 2};
    if (matrix)
        ZoVecMtxTransform(&inst->centre, &c, matrix);
    else
        inst->centre = c;
}

// ---- Queries ----

int instZoGCutSceneIsFinished(const ZoGCutSceneInst *inst) {
    // Finished is reported as -1, so callers should test against zero rather than compare with 1.
    return (inst->flags & ZOGCUTF_FINISHED) ? -1 : 0;
}

float instZoGCutSceneGetLength(const ZoGCutSceneInst *inst) {
    if (!inst || !inst->image || !inst->first || inst->image->version < 10 || inst->rate == 0)
        return 0;
    // Dividing by the rate turns frames into update steps: 300 frames at rate 2 take 150. Images
    // below version 10 and a zero rate have returned 0 above.
    return float(inst->first->frameCount) / inst->rate;
}

float instZoGCutSceneGetTimeLeft(const ZoGCutSceneInst *inst) {
    if (!inst || !inst->image)
        return 0;
    const ZoGCutSceneData *h = inst->image;
    float left;
    if (h->version >= 10) {
        left = float(h->frameCount) - inst->time;
    } else {
        // Images older than version 10 give only the length of the current chunk, so for a
        // multi-chunk stream the time left is unknown and reported as FLT_MAX.
        if (Streamed(h) && h->lastChunk)
            return FLT_MAX;
        left = h->frames - 1.0f - inst->time;
    }
    // Tested before the rate, so an instance already at its end reports 0 even when its rate is 0;
    // otherwise a zero rate means it never gets there.
    if (left <= 0)
        return 0;
    if (inst->rate == 0)
        return FLT_MAX;
    return left / inst->rate;
}

float instZoGCutSceneGetTimePlayed(const ZoGCutSceneInst *inst) {
    if (!inst || !inst->image || inst->rate == 0)
        return 0;
    // chunkStart adds the frames of earlier chunks, and 1 is taken off because the clock starts at
    // 1. Clock 21 with chunkStart 100 at rate 2 gives 60.
    return (inst->time + inst->chunkStart - 1.0f) / inst->rate;
}

void instZoGCutSceneRigidCentre(ZoGCutSceneInst *inst, const VuMtx *matrix, ZoVec *out) {
    ZoVec sum{0, 0, 0};
    int n = 0;
    const ZoGCutRigidSys *r = inst->image ? inst->image->rigids : nullptr;
    for (int i = 0; r && inst->rigid && i < r->count; ++i)
        if (ZoSpecialExists(&inst->rigid[i].handle)) {
            const float *p = ZoSpecialGetPos(&inst->rigid[i].handle);
            sum.x += p[0];
            sum.y += p[1];
            sum.z += p[2];
            ++n;
        }
    // When no rigid exists the sum stays at the origin, which is then transformed like any other
    // centre; the test also avoids dividing by zero.
    if (n)
        sum = ZoVec{sum.x / float(n), sum.y / float(n), sum.z / float(n)};
    if (matrix)
        ZoVecMtxTransform(out, &sum, matrix);
    else
        *out = sum;
}

// Returns 1 on the first matching name. On failure it returns 0 and leaves the output untouched.
int instZoGCutSceneGetCharRestMatrix(ZoGCutSceneInst *inst, const char *name, VuMtx *out) {
    const ZoGCutCharSys *c = inst->image ? inst->image->chars : nullptr;
    for (int i = 0; c && i < c->count; ++i)
        if (c->records[i].name && !ZoStrICmp(c->records[i].name, name)) {
            std::memcpy(out->m, c->records[i].rest.m, sizeof out->m);
            return 1;
        }
    return 0;
}

// Codes 0 and 1 give up and 2 gives down, with no rotation, so the matrix matters only for codes 3
// to 8. Code 3 picks entry 0, the negative X axis, and code 7 picks entry 4, positive Z. Any other
// code leaves the output unchanged.
void ZoGCutAxisVector(int code, const VuMtx *matrix, ZoVec *out) {
    static const ZoVec kAxes[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0},
                                   {0, 1, 0},  {0, 0, 1}, {0, 0, -1}};
    if (code == 0 || code == 1)
        *out = ZoVec{0, 1, 0};
    else if (code == 2)
        *out = ZoVec{0, -1, 0};
    else if (code >= 3 && code <= 8)
        ZoVecMtxRotate(out, &kAxes[code - 3], matrix);
}

// ---- Hooks ----

void ZoGCutSetCharDrawFn(ZoGCutCharDrawFn fn) {
    // Like the other setters, this replaces one pointer shared by all instances, so the latest
    // call wins.
    S.hooks.charDraw = fn;
}
void ZoGCutSetCharUpdateFn(ZoGCutCharUpdateFn fn) {
    S.hooks.charUpdate = fn;
}
void ZoGCutSetCharFixUpFn(ZoGCutImageFn fn) {
    S.hooks.charFixUp = fn;
}
void ZoGCutSetCharResetFn(ZoGCutInstFn fn) {
    // Called from instZoGCutSceneReset for instances that have characters; null switches it off.
    S.hooks.charReset = fn;
}
void ZoGCutSetCharCreateFn(ZoGCutCharCreateFn fn) {
    S.hooks.charCreate = fn;
}
void ZoGCutSetLocatorLookupFn(ZoGCutLocatorLookupFn fn) {
    S.hooks.locatorLookup = fn;
}
void ZoGCutSetLocatorUpdateFn(ZoGCutLocatorHookFn fn) {
    S.hooks.locatorUpdate = fn;
}
void ZoGCutSetLookAtBindFn(ZoGCutLookAtBindFn fn) {
    S.hooks.lookAtBind = fn;
}
void ZoGCutSetCharReleaseFn(ZoGCutCharReleaseFn fn) {
    S.hooks.charRelease = fn;
}
void ZoGCutSetCharDataReleaseFn(ZoGCutImageFn fn) {
    S.hooks.charDataRelease = fn;
}
void ZoGCutSetCharRemoveFn(ZoGCutCharRemoveFn fn) {
    S.hooks.charRemove = fn;
}
void ZoGCutSetRigidDrawFn(ZoGCutRigidDrawFn fn) {
    S.hooks.rigidDraw = fn;
}
void ZoGCutSetRigidPartDrawFn(ZoGCutRigidPartDrawFn fn) {
    S.hooks.rigidPartDraw = fn;
}
void ZoGCutSetInsideBoxFn(ZoGCutInstFn fn) {
    S.hooks.insideBox = fn;
}

// ---- Streaming ----

void ZoGCutSceneStreamService() {
    // Each call performs at most one load, for the instance holding the slot, and normally frees
    // the slot afterwards.
    ZoGCutSceneInst *owner = S.streamOwner;
    if (!owner || !owner->image)
        return;
    char name[128];
    if (!ZoGCutSceneChunkName(name, sizeof name, owner->first->fileName, owner->chunk + 1)) {
        ZO_WARNING("Streaming cutscene %s cannot name chunk %d",
                   owner->first->fileName ? owner->first->fileName : owner->name, owner->chunk + 1);
        S.streamOwner = nullptr;
        return;
    }
    uint8_t *buffer = owner->nextLoad;
    // Null marks the spare buffer as taken; SwapBuffers refuses to swap until this has happened
    // and sets the pointer again afterwards. If it is already null the owner keeps the slot and
    // the next call tries again.
    owner->nextLoad = nullptr;
    if (!buffer) {
        ZO_DEBUGMSGTTY(S.streamLevel, "Load buffer locked streaming cutscene %s", name);
        return;
    }
    // Blocks an unforced buffer swap until the chunk is completely loaded.
    owner->options |= ZOGCUTO_LOADING;
    ZO_DEBUGMSG("Loading streaming cutscene %s to %x", name, ZoAddr(buffer));
    ZO_DEBUGMSGTTY(S.streamLevel, "Loading streaming cutscene %s", name);
    // The end lies 1024 bytes beyond the chunk size, so both buffers must have that much room.
    uint8_t *cursor = buffer, *end = buffer + owner->first->chunkSize + 1024;
    ZoGCutSceneLoad(name, &cursor, &end, 1);
    ZO_DEBUGMSGTTY(S.streamLevel, "Load complete streaming cutscene %s", name);
    owner->flags |= ZOGCUTF_CHUNKLOADED;
    if (owner->chunk == 0 && Preloadable(owner->image)) {
        // Forced because the loading option is still set at this point.
        instZoGCutSceneSwapBuffers(owner, 1);
        if (S.streamMode <= 1) {
            ZoGCutSceneCopyChunkAnims(owner->image,
                                      reinterpret_cast<ZoGCutSceneData *>(
                                          owner->image->bufferB ? owner->image->bufferB : buffer));
        } else {
            owner->flags |= ZOGCUTF_BUFFERB;
            instZoGCutSceneAdoptChunk(owner);
        }
        // From here on the update no longer ignores the instance. Chunk 1 is in place, so the next
        // load asks for chunk 2.
        owner->image->flags &= ~ZOGCUT_PRELOAD;
        owner->flags &= ~ZOGCUTF_CHUNKLOADED;
        owner->chunk = 1;
    }
    owner->options &= ~ZOGCUTO_LOADING;
    S.streamOwner = nullptr;
}

int instZoGCutScenePreload(ZoGCutSceneInst *inst) {
    if (!Preloadable(inst->image))
        ZO_ERROR("Trying to pre-load a non-preloadable cutscene.");
    // Nothing is loaded here; the call only claims the slot for the next service call. A result of
    // 0 means the slot is busy and the caller has to ask again.
    if (S.streamOwner)
        return 0;
    S.streamOwner = inst;
    return 1;
}

// Switches the current buffer and offers the one just left for the next load. The image is not
// touched, so adoption must follow. Returns 0 with nothing changed while a load is running, unless
// forced, or while the spare buffer has not been taken for a load, even when forced.
int instZoGCutSceneSwapBuffers(ZoGCutSceneInst *inst, int force) {
    const char *name = inst->first->fileName ? inst->first->fileName : inst->name;
    if ((inst->options & ZOGCUTO_LOADING) && !force) {
        ZO_DEBUGMSGTTY(S.streamLevel,
                       "Trying to swap buffers before loaded in streaming cutscene %s", name);
        return 0;
    }
    if (inst->nextLoad) {
        ZO_DEBUGMSGTTY(S.streamLevel,
                       "Trying to swap buffers before buffer locked in streaming cutscene %s",
                       name);
        return 0;
    }
    if (inst->flags & ZOGCUTF_BUFFERB) {
        inst->flags &= ~ZOGCUTF_BUFFERB;
        inst->nextLoad = inst->bufferB;
    } else {
        inst->flags |= ZOGCUTF_BUFFERB;
        inst->nextLoad = inst->bufferA;
    }
    ZO_DEBUGMSGTTY(S.streamLevel, "Swapped buffers for streaming cutscene %s", name);
    return 1;
}

// The resident image keeps its structure and takes pointers into the chunk, whose buffer must
// therefore stay intact while it plays. A null animation leaves the resident one in place, but
// visibility, enable tracks and cuts are copied even when null. Loops stop at the smaller count.
void ZoGCutSceneCopyChunkAnims(ZoGCutSceneData *resident, ZoGCutSceneData *chunk) {
    if (!resident || !chunk)
        return;
    if (ZoGCutCamSys *c = chunk->cameras; c && resident->cameras) {
        if ((resident->version & 0xFF) >= 5) {
            resident->cameras->valueAnim = c->valueAnim;
            resident->cameras->targets = c->targets;
        }
        if (c->anim)
            resident->cameras->anim = c->anim;
        resident->cameras->cuts = c->cuts;
    }
    if (ZoGCutLocatorSys *l = chunk->locators; l && resident->locators)
        for (int i = 0; i < l->count && i < resident->locators->count; ++i)
            if (l->locators[i].anim)
                resident->locators->locators[i].anim = l->locators[i].anim;
    if (ZoGCutRigidSys *r = chunk->rigids; r && resident->rigids)
        for (int i = 0; i < r->count && i < resident->rigids->count; ++i) {
            if (r->records[i].anim)
                resident->rigids->records[i].anim = r->records[i].anim;
            resident->rigids->records[i].visibility = r->records[i].visibility;
        }
    if (ZoGCutCharSys *c = chunk->chars; c && resident->chars)
        for (int i = 0; i < c->count && i < resident->chars->count; ++i)
            for (int a = 0; a < 3; ++a)
                if (c->records[i].anim[a])
                    resident->chars->records[i].anim[a] = c->records[i].anim[a];
    if (ZoGCutTriggerSys *t = chunk->triggers; t && resident->triggers)
        for (int i = 0; i < t->count && i < resident->triggers->count; ++i)
            resident->triggers->records[i].enable = t->records[i].enable;
    // The end test in the update depends on this, as chunks may differ in length.
    resident->frames = chunk->frames;
}

// Makes the chunk the current image by copying the first image's records over the chunk's and
// keeping only the chunk's own tracks. The image pointer is switched last, so on a mismatch the
// instance stays with its previous image.
void instZoGCutSceneAdoptChunk(ZoGCutSceneInst *inst) {
    ZoGCutSceneData *first = inst->first;
    ZoGCutSceneData *c = reinterpret_cast<ZoGCutSceneData *>(
        (inst->flags & ZOGCUTF_BUFFERB) ? inst->bufferB : inst->bufferA);
    if (!c)
        return;
    c->fileName = first->fileName;
    c->bufferA = first->bufferA;
    c->bufferB = first->bufferB;
    c->flags = (c->flags & ~ZOGCUT_CARRIED) | (first->flags & ZOGCUT_CARRIED);
    ZoGCutLocatorSys *fl = first->locators, *cl = c->locators;
    // The first test catches a system present on one side only, the second a differing count; the
    // index-by-index copy below relies on both.
    if (!fl != !cl || (fl && fl->count != cl->count)) {
        ZO_ERROR("Streaming CutScene locator mismatch");
        return;
    }
    if (cl) {
        for (int i = 0; i < cl->count; ++i) {
            void *anim = cl->locators[i].anim;
            cl->locators[i] = fl->locators[i];
            cl->locators[i].anim = anim;
        }
        cl->kinds = fl->kinds;
    }
    ZoGCutRigidSys *fr = first->rigids, *cr = c->rigids;
    if (!fr != !cr || (fr && fr->count != cr->count)) {
        ZO_ERROR("Streaming CutScene rigid mismatch");
        return;
    }
    for (int i = 0; cr && i < cr->count; ++i) {
        ZoGCutRigid &g = cr->records[i];
        void *anim = g.anim;
        ZoGCutStateTrack *vis = g.visibility;
        g = fr->records[i];
        g.anim = anim;
        g.visibility = vis;
        // The copied record still refers to the first image's locators, so the address is set
        // again to the chunk's own. An index of 255 means no locator.
        if (g.firstLocator != 255 && cl && g.firstLocator < cl->count)
            g.locator = ZoAddr(&cl->locators[g.firstLocator]);
    }
    ZoGCutCharSys *fc = first->chars, *cc = c->chars;
    if (!fc != !cc || (fc && fc->count != cc->count)) {
        ZO_ERROR("Streaming CutScene char mismatch");
        return;
    }
    for (int i = 0; cc && i < cc->count; ++i) {
        ZoGCutChar &k = cc->records[i];
        void *anims[3] = {k.anim[0], k.anim[1], k.anim[2]};
        k = fc->records[i];
        std::memcpy(k.anim, anims, sizeof anims);
        k.locator = k.locatorIndex != 255 && cl && k.locatorIndex < cl->count
                        ? &cl->locators[k.locatorIndex]
                        : nullptr;
    }
    if (ZoGCutTriggerSys *ct = c->triggers) {
        // Checked only when the chunk has triggers; a chunk without them is accepted.
        ZoGCutTriggerSys *ft = first->triggers;
        if (!ft || ft->count != ct->count) {
            ZO_ERROR("Streaming CutScene Trigger mismatch");
            return;
        }
        for (int i = 0; i < ct->count; ++i) {
            ZoGCutStateTrack *enable = ct->records[i].enable;
            ct->records[i] = ft->records[i];
            ct->records[i].enable = enable;
        }
    }
    inst->image = c;
}

void instZoGCutSceneSkipStreamed(ZoGCutSceneInst *inst, float step) {
    const uint8_t last = inst->first->lastChunk;
    if (inst->chunk >= last)
        inst->time = Frames(inst) - 1.0f;
    // Takes back the advance the update has just made, so the clock stands still while the last
    // chunk is on its way. On the last chunk it leaves the clock one step before the end, which
    // the next update then reaches.
    inst->time -= inst->rate * step;
    if (S.streamOwner)
        return;
    if (inst->chunk + 1 == last) {
        // Only once the last chunk has arrived.
        if (!(inst->flags & ZOGCUTF_CHUNKLOADED) || !instZoGCutSceneSwapBuffers(inst, 0))
            return;
        Adopt(inst);
        inst->flags &= ~ZOGCUTF_CHUNKLOADED;
        // Sets the clock to 1, so the jump to the last frame has to come after it.
        StartSystems(inst);
        inst->chunk = last;
        inst->time = Frames(inst) - 1.0f;
        inst->options &= ~ZOGCUTO_STREAMSKIP;
    } else if (inst->chunk < last) {
        // A chunk already loaded is dropped: only the last one may be swapped in.
        inst->flags &= ~ZOGCUTF_CHUNKLOADED;
        // The service loads the chunk after the current one, so standing at last - 1 makes it
        // fetch the last: with last = 5 and chunk 1, the number becomes 4 and chunk 5 is loaded.
        inst->chunk = uint8_t(last - 1);
        // The load must go to the buffer that is not playing, whatever state an earlier load left
        // the pointer in.
        inst->nextLoad = (inst->flags & ZOGCUTF_BUFFERB) ? inst->bufferA : inst->bufferB;
        S.streamOwner = inst;
    } else {
        inst->options &= ~ZOGCUTO_STREAMSKIP;
    }
}
