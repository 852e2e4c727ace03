// Drawing an instance: the queued overrides, the layers its entries switch
// on, the pose (blended while a blend runs) into the one shared joint
// buffer, the channel weights, the render, and then everything that hangs
// on joints. The joint buffer, the layer list, the last matrix and the last
// weights are shared by every draw, so one draw ends (channels included)
// before the next begins.
#include <initializer_list>

#include "gameapi/charsys/charbase_local.h"
#include "zoanim.h"
#include "zohgobj.h"
#include "zohgobjeval.h"
#include "zorndr.h"

namespace {

struct StateDraw {
    const void *anim, *anim2;
    float time;
};

// Adapts the evaluator's hook to the instance's callback; data must be the CHARINST that
// charbaseDraw passes as hookData.
void RootHook(VuMtx *local, void *data, const float *, const float *, const float *, float) {
    CHARINST *inst = static_cast<CHARINST *>(data);
    if (inst->rootCb)
        inst->rootCb(inst, local, inst->rootCbData);
}

bool Open(const ACTIVELAYER &l, float phase) {
    return l.start <= phase && phase <= l.end;
}

// The records [first, first + count) of a table of total records.
template <class F> void EachLayer(const CHARDEF *def, int first, int count, F f) {
    for (int i = 0; i < count; i++) {
        const int k = first + i;
        if (k >= 0 && k < def->layerCount)
            f(def->layers[k]);
    }
}

void ApplyMasks(const CHARDEF *def, const CHARANIMENTRY &e, float phase, uint16_t *mask,
                uint16_t *on, uint16_t *off) {
    // All set masks of a list are applied before its clear masks, so a clear wins whatever the
    // record order: set 0x6 and clear 0x2 leave 0x4. These two words stay in the instance between
    // draws, while mask starts from 0 on each one.
    for (uint16_t *bits : {on, off}) {
        const int first = bits == on ? e.firstLayerOn : e.firstLayerOff;
        const int count = bits == on ? e.layerOnCount : e.layerOffCount;
        EachLayer(def, first, count, [&](const ACTIVELAYER &l) {
            if (Open(l, phase))
                *bits |= l.setMask;
        });
        EachLayer(def, first, count, [&](const ACTIVELAYER &l) {
            if (Open(l, phase))
                *bits &= uint16_t(~l.clearMask);
        });
    }
    EachLayer(def, e.firstLayer, e.layerCount, [&](const ACTIVELAYER &l) {
        if (Open(l, phase))
            *mask |= l.setMask;
    });
}

StateDraw Gather(CHARINST *inst, const CHARANIMSTATE &s, uint16_t *mask) {
    const CHARDEF *def = inst->def;
    const CHARANIMENTRY &e = *s.entry;
    StateDraw d{CharEntryAnim(def, e.animFile),
                e.animFile2 != -1 ? CharEntryAnim(def, e.animFile2) : nullptr, s.shownTime};
    ApplyMasks(def, e, s.phase, mask, &inst->layersOn, &inst->layersOff);
    // Only the sampling time is mirrored: end 40 and shown 10 sample at 30. The phase still runs
    // forward, so layer and event windows are not reversed.
    if (e.flags & CHARANIM_BACKWARDS)
        d.time = d.anim ? ZoAnimDataEndTime(d.anim) - s.shownTime : -s.shownTime;
    return d;
}

} // namespace

int charbaseDraw(CHARINST *inst, const VuMtx *matrix) {
    if (!inst || !inst->def)
        return 0;
    CHARDEF *def = inst->def;
    CharBaseState &s = CharBase;
    if (def->useCount == 0 || !def->model) {
        // Queued overrides are dropped even when nothing is drawn, so they do not carry over into
        // a later draw.
        CharBaseFreeOverrides(inst);
        return 0;
    }
    ZoHGobj *model = def->model;
    s.layerList[0] = 0;
    s.layerCount = 1;

    VuMtx overrides[CHAR_MAX_OVERRIDES];
    int16_t ids[CHAR_MAX_OVERRIDES];
    // Collected into local arrays first, because the queue is freed before the pose is evaluated.
    const int overrideCount = charbaseCollectJointOverrides(inst, overrides, ids);
    CharBaseFreeOverrides(inst);

    uint16_t mask = 0;
    StateDraw cur{}, next{};
    if (inst->cur.group != -1 && inst->cur.entry)
        cur = Gather(inst, inst->cur, &mask);
    if (inst->next.group != -1 && inst->next.entry)
        next = Gather(inst, inst->next, &mask);

    const bool track = inst->cur.entry && (inst->cur.entry->flags & CHARANIM_TRACKROOT);
    ZoHGobjEvalHook hook = track ? RootHook : nullptr;
    void *hookData = track ? inst : nullptr;
    // Blending needs animation data on both sides. If cur has none, the rest pose is used even
    // when next has data.
    if (cur.anim && next.anim)
        ZoHGobjBlendAnimJoints(model, overrides, ids, overrideCount, cur.anim, next.anim, s.joints,
                               hook, hookData, cur.time, next.time, inst->blend);
    else if (cur.anim)
        ZoHGobjEvalAnimJoints(model, overrides, ids, overrideCount, cur.anim, s.joints, hook,
                              hookData, cur.time);
    else
        ZoHGobjEvalRest(model, overrides, ids, overrideCount, s.joints, hook, hookData);

    s.lastMatrix = matrix ? *matrix : inst->matrix;

    // The off mask wins over both sources: on 0x3, mask 0x4 and off 0x1 give 0x6, so layers 1 and
    // 2 are drawn. A result of 0 leaves the default list with layer 0 alone.
    const uint16_t layers = uint16_t((inst->layersOn | mask) & ~inst->layersOff);
    if (layers) {
        s.layerCount = 0;
        for (int b = 0; b < CHAR_MAX_LAYERS; b++)
            if (layers & (1u << b))
                s.layerList[s.layerCount++] = int16_t(b);
    }

    // Cleared on each draw so that the renderer does not receive the weights of an earlier one. A
    // second animation on next counts only once the blend weight is above 0.
    s.lastWeights = nullptr;
    if (cur.anim2 || (next.anim2 && inst->blend > 0.0f))
        s.lastWeights = ZoAnimBlendChannelWeights(s.layerCount, s.layerList, cur.anim2, next.anim2,
                                                  cur.time, next.time, inst->blend);

    CharRenderFn render = s.render ? s.render : ZoRndrHGobj;
    const int result =
        render(model, &s.lastMatrix, s.layerCount, s.layerList, s.joints, s.lastWeights, 0);

    if (inst->postDraw)
        inst->postDraw(inst, s.joints);

    // The smaller count bounds the walk, so a global count larger than the table cannot read past
    // it.
    const int globals =
        def->globalPoiCount < def->activePoiCount ? def->globalPoiCount : def->activePoiCount;
    for (int i = 0; i < globals; i++) {
        ACTIVEPOI *p = &def->activePois[i];
        if (p->handler < 0 || p->handler >= s.poiHandlerCount || !s.poiHandlers[p->handler].fire)
            continue;
        VuMtx m;
        if (CharPoiJointMatrix(inst, p->poi, s.joints, &m))
            s.poiHandlers[p->handler].fire(inst, &m, inst->poiData, p);
    }

    // Everything from here on uses the joints just posed, so it must finish before another draw
    // refills the shared buffer. The animation flags are updated last, so the POI and SEM handlers
    // above still see the flags from before this update.
    CharBaseRunJointCallbacks(inst, s.joints);
    charbaseFirePOIs(inst, s.joints);
    charbaseFireSEMs(inst);
    charbaseUpdateAnimFlags(inst);
    return result;
}
