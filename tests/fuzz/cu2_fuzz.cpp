// Cut-scene images loaded by name, as a main file and as a chunk: an image
// the loader accepts is fixed up, played by an instance through its frames
// (camera, locators, rigid objects, characters and, with a trigger instance
// of our own, triggers), stopped, reset, and moved once; nothing may read or
// write outside the image and the pool.
#include <cstdint>
#include <cstring>

#include "gcutscn.h"
#include "harness.h"
#include "zoanim.h"
#include "zoanimbuf.h"
#include "zomem.h"
#include "zotrig.h"

namespace {

const uint8_t *input;
size_t inputSize;
uint8_t *animPool;

constexpr int kPool = 512 * 1024;

const ZoGCutLocatorType kTypes[] = {
    {"shakeBig", 0, [](ZoGCutSceneInst *, ZoGCutLocatorSys *, uint32_t *, ZoGCutLocator *) {}, 0,
     [](ZoGCutSceneInst *, ZoGCutLocatorSys *, uint32_t *, ZoGCutLocator *, const VuMtx *, int,
        float) {}},
    {}};

void Play(ZoGCutSceneData *h, uint8_t **cursor) {
    TriggerRec records[4] = {};
    TriggerFile file{1, 0, 4, records};
    TriggerState states[4] = {};
    TriggerInstance triggers{};
    triggers.file = &file;
    triggers.states = states;
    ZoGCutSceneFixUp(h, nullptr, nullptr, 0);
    ZoGCutSceneInst *a = instZoGCutSceneCreate(h, nullptr, &triggers, "f", cursor, 0);
    if (!a)
        return;
    static const ZoVec target{1, 2, 3};
    instZoGCutCamSysAllocEvents(a, 2, cursor);
    instZoGCutCamSysAddEvent(a, &target, 0, 2.0f, 3.0f);
    instZoGCutCamSysAddEvent(a, &target, 1, 4.0f, -2.0f);
    instZoGCutSceneStart(a);
    for (int i = 0; i < 40; ++i) {
        ZoGCutSceneUpdateAll(0, 0, 1.5f);
        ZoGCutSceneRenderAll(i & 1);
        ZoGCutSceneStreamService();
        if (i == 20)
            instZoGCutScenePlay(a, 0);
    }
    if (const ZoGCutCharSys *c = h->chars)
        for (int i = 0; i < c->count && i < 8; ++i) {
            VuMtx m;
            int visible, index, eight, eleven;
            float nine, ten;
            ZoGCutCharEvaluate(&c->records[i], &m, &visible, &index, &nine, &eight, &ten, &eleven,
                               3.5f);
        }
    instZoGCutSceneStop(a);
    instZoGCutSceneReset(a);
    instZoGCutSceneRemove(a);
}

void Run() {
    if (!animPool) {
        ZoTrigInit();
        animPool = static_cast<uint8_t *>(ZO_MALLOC(16384));
        uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(animPool));
        ZoAnimInit(128, &top, top + 16384);
    }
    ZoGCutSceneStateReset();
    ZoGCutSceneInit(kTypes);
    zofuzz::WriteHostFile("f.cu2", input, inputSize);
    zofuzz::WriteHostFile("f1.cu2", input, inputSize);
    for (int noBuffers : {0, 1}) {
        uint8_t *pool = static_cast<uint8_t *>(ZO_MALLOC(kPool));
        uint8_t *cursor = pool, *end = pool + kPool;
        if (ZoGCutSceneData *h = ZoGCutSceneLoad("host0:f.cu2", &cursor, &end, noBuffers)) {
            Play(h, &cursor);
            uint8_t *to = cursor + 64;
            if (uint32_t(end - to) > 2 * h->size + 64) {
                ZoGCutSceneData *m = ZoGCutSceneRelocate(h, &to);
                Play(m, &to);
            }
        }
        ZoGCutSceneStateReset();
        ZO_FREE(pool);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    input = data;
    inputSize = size;
    zofuzz::OnConsole(Run);
    return 0;
}
