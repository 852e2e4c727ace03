// The scene at run time: instance animations and the colour mix, once per
// frame for the level scene. The mix is spread over frames by a budget of
// colours; a change of its amount or mode starts a full pass over the
// objects, which then ends where it began.
#include <cmath>
#include <cstring>

#include "zoanim.h"
#include "zoanimv3.h"
#include "zodlist.h"
#include "zogobj.h"
#include "zogscn.h"

namespace {

constexpr uint32_t kPlaying = 1, kBackwards = 2, kWaiting = 4, kLooping = 8;

// The time to evaluate a record at, advancing its clock by dt; negative
// while it still waits (the last evaluated time is then kept).
float Advance(ZoGScnInstAnim *r, float length, float dt) {
    float t;
    if (!(r->flags & kPlaying)) {
        t = r->time;
    } else {
        r->time += dt * r->speed;
        if (r->flags & kWaiting) {
            if (r->startTime > r->time)
                return -1.0f;
            r->flags &= ~kWaiting;
            r->time -= r->startTime - 1.0f;
        }
        const float end = length + r->hold;
        if (end <= r->time) {
            if ((r->flags & kLooping) && end > 1.0f) {
                r->time -= std::floor((r->time - 1.0f) / (end - 1.0f)) * (end - 1.0f);
                t = r->time;
            } else {
                r->time = length;
                r->flags &= ~kPlaying;
                t = length;
            }
        } else if (length < r->time) {
            t = length;
        } else if (r->time < 1.0f) {
            r->time = 1.0f;
            r->flags &= ~kPlaying;
            t = 1.0f;
        } else {
            t = r->time;
        }
    }
    if (r->flags & kBackwards)
        t = length + 1.0f - t;
    return t;
}

uint32_t CountAt(const void *cursor) {
    uint32_t n;
    std::memcpy(&n, static_cast<const uint8_t *>(cursor) + 4, 4);
    return n;
}

} // namespace

void ZoGScnUpdateInstances(ZoGScn *scene, float dt) {
    if (scene->anims && scene->instAnimCount > 0 && scene->instAnimMatrices) {
        ZoDisplayScene *d = scene->displayScene;
        for (int32_t k = 0; k < scene->instAnimCount; k++) {
            ZoGScnInstAnim *r = &scene->instAnims[k];
            VuMtx *m = &scene->instAnimMatrices[k];
            const float *offset;
            if (d) {
                if (!d->instances || r->instance >= d->instanceCount)
                    continue;
                const ZoDisplayInstance &inst = d->instances[r->instance];
                if (!(inst.flags & 2))
                    continue;
                offset = inst.drawn[3];
            } else {
                if (!scene->instances || r->instance >= scene->instanceCount)
                    continue;
                const ZoGScnInstance &inst = scene->instances[r->instance];
                if (r->lastTime > 0.0f &&
                    (!(inst.flags & ZOGSCN_INST_SHOWN) || !(inst.flags & (4 | 8))))
                    continue;
                offset = inst.matrix.m[3];
            }
            const void *a = r->anim < scene->animCount ? scene->anims[r->anim] : nullptr;
            if (!a)
                continue;
            const float t = Advance(r, ZoAnimDataEndTime(a), dt);
            if (t >= 0.0f && t != r->lastTime) {
                ZoAnimNodeMatrix(a, 0, m, t);
                r->lastTime = t;
            }
            r->matrix = *m;
            for (int c = 0; c < 3; c++)
                r->matrix.m[3][c] += offset[c];
        }
    }
    ZoGScnColourMixUpdate(scene);
}

void ZoGScnSetColourMix(ZoGScn *scene, int16_t amount, int16_t budget) {
    if (amount != scene->mixAmount) {
        scene->mixActive = 1;
        scene->mixStop = scene->mixObject;
    }
    scene->mixAmount = amount;
    scene->mixBudget = budget;
}

void ZoGScnSetColourMixMode(ZoGScn *scene, int32_t mode, int32_t parameter, int32_t darkening) {
    if (mode && (parameter != scene->mixParam || darkening != scene->mixDarken)) {
        scene->mixActive = 1;
        scene->mixStop = scene->mixObject;
    }
    scene->mixMode = mode;
    scene->mixParam = parameter;
    scene->mixDarken = darkening;
}

void ZoGScnColourMixUpdate(ZoGScn *scene) {
    if (!scene->objects || scene->objectCount <= 0 || !scene->objects[0])
        return;
    if (!scene->objects[0]->colourMix && !scene->objects[0]->colourMixAux)
        return;
    if (!scene->mixActive || scene->mixBudget <= 0)
        return;
    const int32_t n = scene->objectCount;
    if (scene->mixObject < 0 || scene->mixObject >= n)
        scene->mixObject = 0;
    int32_t remaining = scene->mixBudget;
    // Objects passed over without a colour mixed: a lap of them ends the
    // frame, so that a scene whose lists are all empty cannot hold it.
    int32_t idle = 0;
    while (remaining > 0 && idle <= n) {
        ZoGobj *g = scene->objects[scene->mixObject];
        const int32_t before = remaining;
        if (g)
            remaining = ZoGobjColourMix(g, scene->mixAmount, remaining, &scene->mixCursor,
                                        scene->mixMode, scene->mixParam, scene->mixDarken);
        idle = remaining == before ? idle + 1 : 0;
        if (!g || !g->colourMix || !scene->mixCursor || CountAt(scene->mixCursor) == 0) {
            scene->mixCursor = nullptr;
            scene->mixObject = scene->mixObject + 1 < n ? scene->mixObject + 1 : 0;
            if (scene->mixObject == scene->mixStop)
                scene->mixActive = 0;
        }
    }
}
