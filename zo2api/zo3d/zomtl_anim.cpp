// Material UV animation: each frame the listed materials get their U and V
// offsets as parameter words and as VIF row words that the geometry's unpack
// adds to its texture coordinates, so no packet is rebuilt.
#include <cmath>
#include <cstring>

#include "zomtl.h"
#include "zomtl_local.h"
#include "zotrig.h"

namespace {

ZoMtlState &st = ZoMtlData;

float TableSin(int angle) {
    return ZoSinTable[(angle >> 1) & (ZOSIN_TABLE_SIZE - 1)];
}

// The axis's value by its kind; false when the kind writes nothing.
bool AxisValue(int kind, float &offset, float speed, float dt, float t, float &value) {
    switch (kind) {
    case 1:
        value = offset;
        return true;
    case 2:
        offset += speed * dt;
        offset -= std::floor(offset);
        value = offset;
        return true;
    case 3:
    case 4: {
        const int angle = int(t * speed * 65536.0f);
        value = TableSin(kind == 3 ? angle : angle + 16384) * offset;
        return true;
    }
    default:
        return false;
    }
}

} // namespace

void ZoMtlSetAnimPlaneMask(uint32_t mask) {
    st.animPlaneMask = mask;
}

void ZoMtlSetAnimTimeScale(float scale) {
    st.animTimeScale = scale;
}

void ZoMtlAnimate(float frameTime) {
    ZoMtlAnimStep(st.animPlaneMask, frameTime * st.animTimeScale);
}

int ZoMtlAnimStep(uint32_t mask, float dt) {
    float t = 0.0f;
    for (int p = 0; p < ZOMTL_PLANES; p++)
        if (mask & (1u << p)) {
            st.planeTime[p] += dt;
            t = st.planeTime[p];
        }
    for (int k = 0; k < st.animCount; k++) {
        ZoMtl *m = st.animList[k];
        if (m->flags & ZOMTL_F_NOT_ANIMATED)
            continue;
        float value[2];
        const bool has[2] = {AxisValue(m->uvAnim & 15, m->uOffset, m->uSpeed, dt, t, value[0]),
                             AxisValue(m->uvAnim >> 4, m->vOffset, m->vSpeed, dt, t, value[1])};
        if (!m->paramBlock)
            continue;
        for (int a = 0; a < 2; a++) {
            if (!has[a])
                continue;
            std::memcpy(&m->paramBlock[a], &value[a], 4);
            // Parameter words 0-7, the STROW code, then the four row words.
            m->paramBlock[9 + a] = uint32_t(int32_t(value[a] * 4096.0f)) & 0xFFFu;
        }
    }
    return 1;
}

void ZoMtlAnimRebuild(uint32_t mask) {
    for (int k = 0; k < st.animCount; k++)
        st.animList[k]->animated = 0;
    st.animCount = 0;
    for (int p = 0; p < ZOMTL_PLANES; p++) {
        if (!(mask & (1u << p)))
            continue;
        for (ZoMtl *m = st.heads[p]; m && st.animCount < ZOMTL_ANIM_MAX; m = m->next)
            if (ZoMtlIsAnimated(m) && !m->animated) {
                st.animList[st.animCount++] = m;
                m->animated = 1;
            }
    }
}
