// The screen copy: a 24-bit render-target texture of the screen's size and
// the material that draws it, made once at start-up and kept for the run.
#include "ps2txtr.h"
#include "ps2video.h"
#include "zomtl.h"
#include "zorndr_local.h"
#include "zotex.h"
#include "zotrig.h"

namespace {
constexpr uint32_t kScreenCopyType = 15;
int &copyTexture = zorndr::rndr.screenCopy.copyTexture;
ZoMtl *&copyMaterial = zorndr::rndr.screenCopy.copyMaterial;
int &made = zorndr::rndr.screenCopy.made;
float &sScale = zorndr::rndr.screenCopy.sScale, &tScale = zorndr::rndr.screenCopy.tScale;
} // namespace

int ZoRndrScreenCopyInit() {
    if (made)
        return copyTexture;
    made = 1;
    ZoTexDesc desc{};
    desc.type = kScreenCopyType;
    desc.width = ZoVideo.width;
    desc.height = ZoVideo.height;
    copyTexture = ZoTexCreateEmpty(&desc);
    sScale = float(ZoVideo.width - 1) / float(ZoRoundUpPow2(ZoVideo.width));
    tScale = float(ZoVideo.height - 1) / float(ZoRoundUpPow2(ZoVideo.height));
    copyMaterial = ZoMtlCreate(1);
    if (copyMaterial) {
        copyMaterial->texture = copyTexture;
        copyMaterial->colour[0] = copyMaterial->colour[1] = copyMaterial->colour[2] = 1.0f;
        copyMaterial->alpha = 0.999f;
        ZoMtlUpdate(copyMaterial);
    }
    return copyTexture;
}

int ZoRndrScreenCopyGetTexture() {
    return copyTexture;
}

ZoMtl *ZoRndrScreenCopyMaterial() {
    return copyMaterial;
}

// The copy's place in video memory is taken for one pass over the planes and
// given back at its end, so the next pass copies again.
int ZoRndrScreenCopyUpdate(ZoRndrStream *) {
    zorndr::ScreenCopyState &sc = zorndr::rndr.screenCopy;
    if (sc.done || !made || copyTexture <= 0)
        return 1;
    const uint32_t block = ZoTexReserve(
        uint32_t(ZoTexImageBytes(kScreenCopyType, ZoVideo.width, ZoVideo.height)), &sc.reservation);
    if (block) {
        sc.reserved = 1;
        ZoTexSetVramAddress(copyTexture, block);
    }
    sc.done = 1;
    return 1;
}

void ZoRndrReleaseScreenCopyVram() {
    zorndr::ScreenCopyState &sc = zorndr::rndr.screenCopy;
    if (sc.reserved)
        ZoTexUnReserve(nullptr);
    sc.reserved = 0;
    sc.done = 0;
}

void ZoRndrReleaseScreenCopy() {
    if (copyMaterial)
        ZoMtlRelease(copyMaterial);
    if (copyTexture > 0)
        ZoTexRelease(copyTexture);
    copyMaterial = nullptr;
    copyTexture = -1;
    zorndr::rndr.screenCopy.done = 0;
}
