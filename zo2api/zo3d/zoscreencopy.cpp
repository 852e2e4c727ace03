// Screen-copy materials show what is already on the screen: the first of them
// drawn in a pass over the planes has the renderer copy the frame buffer, in
// phase 1, before its texture is linked; later ones reuse that copy.
#include "zoscreencopy.h"

#include "zo3d_state.h"
#include "zorndr.h"
#include "zoscreencopy_local.h"

constinit ZoScreenCopyState ZoScreenCopyData{};

namespace {
ZoScreenCopyState &st = ZoScreenCopyData;
} // namespace

void ZoScreenCopyModuleReset() {
    Zo3dStateRenew(st);
}

void ZoScreenCopyInit() {
    if (st.created)
        return;
    st.texture = ZoRndrScreenCopyInit();
    st.created = 1;
}

void ZoScreenCopyRelease() {
    if (!st.created)
        return;
    ZoRndrReleaseScreenCopy();
    st.created = 0;
}

int ZoScreenCopyTexture() {
    return st.texture;
}

void ZoScreenCopyMtlDraw(ZoMtl *, ZoRndrStream *stream, int) {
    ZoRndrScreenCopyUpdate(stream);
}
