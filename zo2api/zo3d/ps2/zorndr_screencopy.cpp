// The screen copy: a 24-bit render-target texture of the screen's size and
// the material that draws it, made once at start-up and kept for the run.
#include "ps2txtr.h"
#include "ps2video.h"
#include "zorndr2d.h"
#include "zomtl.h"
#include "zorndr_local.h"
#include "zotex.h"
#include "zotrig.h"
#include "zoerror.h"
#include "zogobj.h"
#include "zospecial.h"

namespace {
constexpr uint32_t kScreenCopyType = 15;
constexpr int kStrips = 16;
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
        // It draws the screen into the copy: opaque, depth tested, not written.
        copyMaterial->texture = -1;
        copyMaterial->attr = ZoMtlSet(copyMaterial->attr, ZOMTL_A_DEPTH, 1);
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
// given back at its end, so the next pass copies again. A place that cannot
// be had copies nothing: drawing into an unplaced target would hit the frame.
int ZoRndrScreenCopyUpdate(ZoRndrStream *stream) {
    zorndr::ScreenCopyState &sc = zorndr::rndr.screenCopy;
    if (sc.done || !made || copyTexture <= 0)
        return 1;
    sc.done = 1;
    const uint32_t block = ZoTexReserve(
        uint32_t(ZoTexImageBytes(kScreenCopyType, ZoVideo.width, ZoVideo.height)), &sc.reservation);
    if (!block)
        return 1;
    sc.reserved = 1;
    ZoTexSetVramAddress(copyTexture, block);
    if (!stream || !stream->tail || !copyMaterial)
        return 1; // no stream to copy in
    const int target = ZoRndrGetColourTarget();
    ZoRndrSetColourTarget(stream, copyTexture);
    ZoRndrEmitDrawOffset(stream, 0);
    ZoRndrStreamUpdateAttributes(stream);
    ZoRndrStreamSetMaterial(stream, copyMaterial);
    constexpr int kWidth = 640 * 16 / kStrips;
    const float step = sScale / float(kStrips);
    for (int k = 0; k < kStrips; k++)
        ZoRndr2DSpriteToStream(stream, k * kWidth, 0, kWidth, 224 * 16, 0x80808080u,
                               int(ZoVideo.maxDepth), float(k) * step, 0, float(k + 1) * step,
                               tScale);
    ZoRndrSetColourTarget(stream, target);
    ZoRndrEmitDrawOffset(stream, ZoRndrFieldOffset() != 0);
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

namespace {

// One material's copy; false when the table is full.
bool Remap(ZoMtl *m, ZoMtl **table, int *count, int size) {
    if (!m || m->remapSlot != 255)
        return true;
    // The slot byte holds 0 to 254; 255 means none.
    const int limit = size < 255 ? size : 255;
    if (*count >= limit) {
        ZO_WARNING("Material remap table full (%d entries)", limit);
        return false;
    }
    ZoMtl *copy = ZoMtlCreate(1);
    if (!copy)
        return false;
    for (int i = 0; i < 3; i++)
        copy->colour[i] = m->colour[i];
    copy->alpha = m->alpha;
    copy->texture = m->texture;
    copy->sortLevel = m->sortLevel;
    copy->context = m->context;
    copy->uvAnim = m->uvAnim;
    copy->uOffset = m->uOffset, copy->vOffset = m->vOffset;
    copy->uSpeed = m->uSpeed, copy->vSpeed = m->vSpeed;
    copy->attr = (copy->attr & 0xFFFFFFFFull) | (m->attr & ~0xFFFFFFFFull);
    copy->attr2 = m->attr2;
    copy->effectType = m->effectType;
    copy->drawKind = m->drawKind;
    for (int i = 0; i < 5; i++)
        copy->p[i] = m->p[i];
    ZoMtlUpdate(copy);
    table[*count] = copy;
    m->remapSlot = uint8_t(*count);
    ++*count;
    return true;
}

bool RemapChain(ZoMtl *m, ZoMtl **table, int *count, int size) {
    for (int guard = 0; m && guard < 16; m = ZoMtlLinked(m), guard++)
        if (!Remap(m, table, count, size))
            return false;
    return true;
}

} // namespace

void ZoRndrMakeObjectRemap(ZoGobj *object, ZoMtl **table, int *count, int size) {
    if (!table || !count)
        return;
    for (ZoGobj *g = object; g; g = g->nextObject) {
        for (ZoGeom *e = g->type == ZOGOBJ_TYPE_GEOM ? g->geom : nullptr; e; e = e->next)
            if (!RemapChain(e->mtl, table, count, size))
                return;
        for (ZoFaceOnGeom *e = g->type != ZOGOBJ_TYPE_GEOM ? g->faceOn : nullptr; e; e = e->next)
            if (!RemapChain(e->mtl, table, count, size))
                return;
    }
}

void ZoRndrMakeMaterialRemap(const ZoHSpecial *special, ZoMtl **table, int *count, int size) {
    if (special)
        ZoRndrMakeObjectRemap(ZoSpecialGetObject(special), table, count, size);
}
