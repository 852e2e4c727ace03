// Marker materials, made once by each editor's init.
#include "gameapi/edtools/edmarker.h"

#include "zomtl.h"

void edmarkerMaterials(ZoMtl **out, int count, bool noAlpha) {
    for (int i = 0; i < count; i++) {
        ZoMtl *m = ZoMtlCreate(1);
        out[i] = m;
        if (!m)
            continue;
        m->colour[0] = m->colour[1] = m->colour[2] = 0.5f;
        m->alpha = 1.0f;
        if (noAlpha)
            m->attr = ZoMtlSet(m->attr, ZOMTL_A_ALPHA, 0);
        m->attr = ZoMtlSet(m->attr, ZOMTL_A_KEPT, 2);
        m->attr = ZoMtlSet(m->attr, ZOMTL_A_DEPTH, i == count - 1 ? 3 : 0);
        ZoMtlUpdate(m);
    }
}
