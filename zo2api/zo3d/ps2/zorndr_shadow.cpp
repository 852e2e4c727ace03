// Joint shadows: the stencil splines that shape the light falling through an
// opening. The list holds pointers into loaded scenes and is emptied by the
// effect reset whenever those scenes are freed.
#include "zorndr.h"
#include "zorndr_local.h"
#include "zospline.h"

using namespace zorndr;

namespace {
constexpr int kStencilMax = ShadowState::kStencilMax;
ZoSplineRec *(&stencils)[kStencilMax] = rndr.shadow.stencils;
int &stencilCount = rndr.shadow.stencilCount;
} // namespace

void ZoRndrStencilSplinesAdd(const ZoGScn *scene) {
    stencilCount +=
        ZoSplineFindMulti(scene, "stencil", stencils + stencilCount, kStencilMax - stencilCount);
}

int ZoRndrStencilSplineCount() {
    return stencilCount;
}

ZoGScnSpline *ZoRndrStencilSpline(int i) {
    return i >= 0 && i < stencilCount ? stencils[i] : nullptr;
}

// The stencil list points into scenes: emptied whenever a scene is freed.
void ZoRndrEffectReset() {
    stencilCount = 0;
    for (ZoRndrGroundQuad &g : rndr.spare.ground)
        g.life = 0;
}
