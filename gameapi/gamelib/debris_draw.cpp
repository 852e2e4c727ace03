// Debris drawing: the category lists walked in priority order, the view
// tests, the envelope tables baked per type (64 rows of quad corners and
// colour) and handed with each group's chunk chain to the particle program,
// and the glass pass over a copy of the frame.
#include <cstring>

#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/debris_local.h"
#include "zorain.h"
#include "ps2video.h"
#include "zocamera.h"
#include "zomtl.h"
#include "zoportal.h"
#include "zorndr.h"
#include "zorndr2d.h"
#include "zortfxrain.h"
#include "zotex.h"
#include "zotimebar.h"

using namespace debris;

namespace {

// Angles have 65536 units to a turn and the table 32768 entries, hence the shift. The mask wraps
// any angle, negative ones too: -2 becomes entry 32767.
float SinA(float angle) {
    return ZoSinTable[(int(angle) >> 1) & 0x7fff];
}
float CosA(float angle) {
    return ZoSinTable[((int(angle) + 16384) >> 1) & 0x7fff];
}

// Copied bytewise, as the table is raw memory that holds floats and integers side by side.
void PutWord(uint8_t *table, int offset, uint32_t w) {
    std::memcpy(table + offset, &w, 4);
}
void PutF(uint8_t *table, int offset, float f) {
    std::memcpy(table + offset, &f, 4);
}

// The negated test sends NaN to 0 as well. Fractions are cut off, so 254.9 gives 254.
uint8_t Clamp255(float v) {
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255 : uint8_t(int(v));
}

// The colour envelope at t, channel by channel.
void ColourAt(const DebrisColourKey *e, float t, float out[3]) {
    out[0] = out[1] = out[2] = 0.0f;
    for (int k = 0; k < 7; k++) {
        // The first span of the eight keys that holds t wins, so positions must rise from key to
        // key. A t outside all spans leaves black.
        if (!(e[k].pos <= t && t <= e[k + 1].pos))
            continue;
        const uint8_t *a = &e[k].r, *b = &e[k + 1].r;
        // The equality test avoids 0 / 0 when two keys share a position. Between 200 at 0.25 and
        // 100 at 0.75, a t of 0.5 gives f = 0.5 and the value 150.
        const float f = t == e[k].pos ? 0.0f : (t - e[k].pos) / (e[k + 1].pos - e[k].pos);
        for (int c = 0; c < 3; c++)
            out[c] = float(a[c]) + (float(b[c]) - float(a[c])) * f;
        return;
    }
}

void SetLowByte(uint8_t *row, int word, uint8_t value) {
    row[4 * word] = value; // little-endian: the lowest byte comes first
}

// The test against -1 keeps an empty slot from matching a key whose selfIndex is -1.
bool IsBurstKey(const DebrisType *t, const DebrisKey *k) {
    for (int16_t s : t->burstKeys)
        if (s != -1 && s == k->selfIndex)
            return true;
    return false;
}

// Draws one group of particles. A record with a key takes its place, rotation and visibility from
// the key; one without a key carries its own position and matrix and gets only the distance test.
void DrawRecord(DebrisDrawRecord *d, int category) {
    DebrisType *t = d->type;
    if (!d->chunk || !t)
        return;
    if (Deb.cutSceneMode && t->noCutScenes)
        return;
    // Baked on first use. When no envelope table is free the group is skipped, and the bake is
    // tried again at the next draw.
    if (!t->envelopeTable) {
        DebrisTypeBakeEnvelopes(t);
        if (!t->envelopeTable)
            return;
    }
    VuMtx m;
    if (DebrisKey *k = d->key) {
        bool visible = k->visible != 0;
        const bool burst = IsBurstKey(t, k);
        // Burst keys are left out because they stand at the origin, so their refDist says nothing
        // about where the particles are.
        if (!burst && t->drawCutOffRad > 0.0f && !t->repeat && k->refDist > t->drawCutOffRad)
            visible = false;
        if (!visible && category != DEBRIS_DRAW_PANEL)
            return;
        if (!visible)
            return; // a hidden key is not drawn in any category
        // The box is derived from the start box and velocities of the normal shape, around the
        // key's position. It would not fit a radial shape, nor a burst key, whose particles lie
        // anywhere in the world.
        if (t->genSort == 0 && !t->repeat && !burst) {
            // A radius of 0 marks bounds not yet worked out. This must come before both tests
            // below, since it also fills in viewMtx.
            if (k->boundsRadius == 0.0f)
                DebrisKeyCalcBounds(t, k);
            if (!Deb.portalSwitch && k->portalScene && k->portalRoom != 65535 &&
                !ZoPortalSphereVisible(k->portalScene, &k->pos, k->portalRoom, k->boundsRadius))
                return;
            if (ZoCameraClipTestBox(&k->boundsMin.x, &k->boundsMax.x, &k->viewMtx, 0) == 0)
                return;
        }
        m = k->drawRotation;
        m.m[3][0] = k->pos.x;
        m.m[3][1] = k->pos.y;
        m.m[3][2] = k->pos.z;
        m.m[3][3] = 1.0f;
    } else {
        const ZoVec at{d->pos[0], d->pos[1], d->pos[2]};
        if (t->drawCutOffRad > 0.0f && !t->repeat && DebrisDistToRefPoint(&at) > t->drawCutOffRad)
            return;
        m = d->mtx;
        m.m[3][0] = at.x;
        m.m[3][1] = at.y;
        m.m[3][2] = at.z;
        m.m[3][3] = 1.0f;
    }
    float drawTime;
    // Panel groups are held in camera space, so the camera's matrix is applied to bring them into
    // the world. They run on the second clock, the same choice as KeyClock makes when they are
    // emitted.
    if (category == DEBRIS_DRAW_PANEL) {
        VuMtx camera;
        ZoMtxMul4x4(&camera, &m, &ZoCameraGetCurrent()->mtx);
        m = camera;
        t->lastUsed = Deb.clock[1];
        drawTime = Deb.drawClock[1];
    } else {
        t->lastUsed = Deb.clock[0];
        drawTime = Deb.drawClock[0];
    }
    int batch = 0;
    // Glass is tested first, so a glass type with repeat set gets batch 4 and no repeat box.
    if (t->renderKind == DEBRIS_KIND_GLASS) {
        batch = 4;
    } else if (t->repeat) {
        ZoRepeatBoxSetup(t->repeatBox);
        batch = 6;
    }
    ZoRndrDataBatch(d->chunk, t->envelopeTable, Deb.mtls[t->renderKind & 7], &m, batch, drawTime,
                    t->distortion[0], t->distortion[1], t->cutOffRad, t->cameraCutOffRad);
}

} // namespace

int DebrisEnvelopeTablesInUse() {
    return Deb.envInUse;
}

// Makes one size envelope equal to the other and returns the one written. Both must have the same
// size, as the length is taken from widthEnvelope. A table already baked keeps the old sizes until
// DebrisTypeBakeEnvelopes runs again.
DebrisEnvKey *DebrisTypeCopySizeEnvelope(DebrisType *t, bool widthToHeight) {
    DebrisEnvKey *from = widthToHeight ? t->widthEnvelope : t->heightEnvelope;
    DebrisEnvKey *to = widthToHeight ? t->heightEnvelope : t->widthEnvelope;
    std::memcpy(to, from, sizeof t->widthEnvelope);
    return to;
}

// Turns the type's envelopes into the table that the particle program reads. The first bake takes
// a table from the stack and later ones rewrite it in place, so call it again after changing the
// type. If no table is free, envelopeTable stays null and callers must test for that.
void DebrisTypeBakeEnvelopes(DebrisType *t) {
    if (!t)
        return;
    if (!t->envelopeTable) {
        if (Deb.envInUse >= DEBRIS_ENVELOPE_TABLES || !Deb.envStack)
            return;
        t->envelopeTable = Deb.envStack[Deb.envInUse++];
    }
    uint8_t *table = static_cast<uint8_t *>(t->envelopeTable);
    PutF(table, 20, t->gravity);
    // Texture coordinates in sixteenths of a texel: 10.5 becomes 168. The step through int
    // matters, since converting a negative float straight to unsigned is undefined.
    const uint32_t u0 = uint32_t(int(t->textureRect[0] * 16)),
                   v0 = uint32_t(int(t->textureRect[1] * 16)),
                   u1 = uint32_t(int(t->textureRect[2] * 16)),
                   v1 = uint32_t(int(t->textureRect[3] * 16));
    // Four corners of two words each, from byte 64: (u0, v0), (u1, v0), (u0, v1), (u1, v1).
    PutWord(table, 64, u0);
    PutWord(table, 80, u0);
    PutWord(table, 68, v0);
    PutWord(table, 76, v0);
    PutWord(table, 72, u1);
    PutWord(table, 88, u1);
    PutWord(table, 84, v1);
    PutWord(table, 92, v1);
    // One row for each 64th of the life. A particle's rate is 64 / life, so age times rate gives
    // the row: with a life of 2, age 1 falls on row 32. The last row is sampled at 63/64, not at
    // 1.
    for (int i = 0; i < 64; i++) {
        const float u = float(i) / 64.0f;
        const float a = DebrisEnvelopeAt(t->widthEnvelope, u);
        const float b = DebrisEnvelopeAt(t->heightEnvelope, u);
        const float c = DebrisEnvelopeAt(t->rotationEnvelope, u);
        const float s = SinA(c), k = CosA(c);
        // jibber[0] is the number of full waves over the life and jibber[1] their height; the
        // second pair does the same for y.
        const float jx = t->jibber[1] * SinA(t->jibber[0] * u * 65536.0f);
        const float jy = t->jibber[3] * SinA(t->jibber[2] * u * 65536.0f);
        float f[6];
        // f[0], f[1] is one corner, f[2], f[3] the side that runs up from it, and f[4], f[5] the
        // corner opposite. The other two corners follow from adding or subtracting the side. With
        // a = 4, b = 2, no rotation and no jibber the row is -5, -1, 0, 2, 5, 1, x being stretched
        // by 2.5.
        f[0] = (-(a / 2) * k - b * (s / 2) + jx) * 2.5f;
        f[1] = a * (s / 2) - b * (k / 2) + jy;
        f[2] = b * s * 2.5f;
        f[3] = b * k;
        f[4] = (a * (k / 2) - b * (s / 2) + jx) * 2.5f + f[2];
        f[5] = -(a / 2) * s - b * (k / 2) + jy + f[3];
        // Rows of 32 bytes start after a header of 112, so the table needs at least 2160 bytes.
        uint8_t *row = table + 112 + 32 * i;
        std::memcpy(row, f, sizeof f);
        float rgb[3];
        ColourAt(t->colourKeys, u, rgb);
        // Colour and alpha replace the lowest mantissa byte of the first four floats, which shifts
        // those by no more than about one part in 32000. This has to follow the memcpy, which
        // would wipe them.
        SetLowByte(row, 0, Clamp255(rgb[0]));
        SetLowByte(row, 1, Clamp255(rgb[1]));
        SetLowByte(row, 2, Clamp255(rgb[2]));
        SetLowByte(row, 3, Clamp255(DebrisEnvelopeAt(t->alphaKeys, u)));
    }
    // Glass is drawn as a hexagon: six points of radius 0.5 replace the texture corners. They fill
    // bytes 64 to 111, right up to the first row, and must be written after the corners. The two
    // screen factors are fixed at bake time; a width of 640 gives 1.0 and a height of 448 gives
    // 2.0.
    if (t->renderKind == DEBRIS_KIND_GLASS) {
        PutF(table, 24, float(ZoScreenWidth()) * 0.0015625f);
        PutF(table, 44, float(ZoScreenHeight()) * 0.004464286f);
        for (int q = 0; q < 6; q++) {
            const float angle = float(q) * 65536.0f / 6.0f;
            PutF(table, 64 + 8 * q, 0.5f * CosA(angle));
            PutF(table, 68 + 8 * q, 0.5f * SinA(angle));
        }
    }
}

void DebrisKeyCalcBounds(const DebrisType *t, DebrisKey *k) {
    if (!t || !k)
        return;
    // The longest on phase. Each half extent adds the sweep of the start point over that time, the
    // random velocity over a life, and the start scatter. With startVel 1, m 3, randEmit 0.5, life
    // 2 and randStart 0.25, x is 3 + 1 + 0.25 = 4.25.
    const float m = t->onTime + t->randomOnTime, L = t->life;
    auto abs = [](float v) { return v < 0 ? -v : v; };
    const ZoVec e{abs(t->startVel[0]) * m + t->randEmit[0] * L + t->randStart[0],
                  abs(t->startVel[1]) * m + (abs(t->emitterVel) + t->randEmit[1]) * L +
                      t->randStart[1],
                  abs(t->startVel[2]) * m + t->randEmit[2] * L + t->randStart[2]};
    ZoVec r;
    ZoVecMtxRotate(&r, &e, &k->sprayRotation);
    const float pad = t->maxSize * 0.0001f + 0.2f;
    k->boundsMax = ZoVec{abs(r.x) + pad, abs(r.y) + pad, abs(r.z) + pad};
    k->boundsMin = ZoVec{-k->boundsMax.x, -k->boundsMax.y, -k->boundsMax.z};
    // Particles move by gravity * age * age, so only the side that gravity pulls towards grows.
    // Gravity -1 and a life of 3 lower the floor of the box by 9.
    if (t->gravity > 0.0f)
        k->boundsMax.y += t->gravity * L * L;
    else if (t->gravity < 0.0f)
        k->boundsMin.y += t->gravity * L * L;
    // The radius is the largest extent along one axis. x and z are symmetric, so only y needs both
    // sides looked at.
    float radius = -k->boundsMin.y;
    if (k->boundsMax.y > radius)
        radius = k->boundsMax.y;
    if (k->boundsMax.x > radius)
        radius = k->boundsMax.x;
    if (k->boundsMax.z > radius)
        radius = k->boundsMax.z;
    k->boundsRadius = radius;
    k->viewMtx = k->drawRotation;
    k->viewMtx.m[3][0] = k->pos.x;
    k->viewMtx.m[3][1] = k->pos.y;
    k->viewMtx.m[3][2] = k->pos.z;
    k->viewMtx.m[3][3] = 1.0f;
}

void DebrisDrawList(int, int category) {
    if (!Deb.enabled || category < 0 || category >= DEBRIS_CATEGORIES)
        return;
    ZoTimeBarSlotStart(0, 12, "deb");
    // Set at each draw, because the copy texture can be created after the glass material.
    if (Deb.mtls[DEBRIS_KIND_GLASS] && Deb.copyTexture > 0)
        Deb.mtls[DEBRIS_KIND_GLASS]->texture = Deb.copyTexture;
    for (DebrisDrawRecord *d = Deb.categories[category]; d; d = d->next)
        DrawRecord(d, category);
    ZoTimeBarSlotStop(0, 12);
}

void DebrisDrawLate() {
    DebrisDrawGlass(0);
}

namespace {

// The rain's target: video memory for its texture while the rain draws.
void DrawRainTarget(int mode) {
    const ZoRtFxRainMtls *rain = ZoRtFxGetRainMtls();
    if (ZoRainKey() == -1 || !(ZoRainGetLevel() > 0.0f) || !rain->target ||
        rain->target->texture <= 0)
        return;
    int reservation = 0;
    const uint32_t block =
        ZoTexReserve(uint32_t(ZoTexGetReqSize(rain->target->texture, 0)), &reservation);
    if (!block)
        return;
    // Only mode 0 opens a scene here, yet the scene is ended in every mode.
    if (mode == 0)
        ZoRndrBeginScene(-1, -2, 1);
    ZoRainDraw(int(block));
    ZoRndrEndScenePlanes(0);
    ZoTexUnReserve(&reservation);
}

} // namespace

void DebrisDrawGlass(int mode) {
    if (!Deb.enabled)
        return;
    // Without the set-up there is no copy of the frame to bend, so only the rain is drawn.
    if (!Deb.distortionReady) {
        DrawRainTarget(mode);
        return;
    }
    int reservation = 0;
    const uint32_t block =
        ZoTexReserve(uint32_t(ZoTexGetReqSize(Deb.copyTexture, 0)), &reservation);
    const bool glass = DebrisSmallChunksInUse() != 0;
    // The frame is copied before any glass is drawn, since the glass particles take their picture
    // from this texture. With no small chunks in use the copy is skipped.
    if (glass && block) {
        ZoTexSetVramAddress(Deb.copyTexture, block);
        if (ZoRndrBeginSceneTarget(Deb.copyTexture)) {
            ZoRndr2DSprite(0, 0, 10240, 3584, 0x80808080u, Deb.copyMtl, 0.0f, 0.0f, Deb.uMax,
                           Deb.vMax);
            ZoRndrEndScenePlanes(0);
        }
    }
    if (glass) {
        if (mode == 0)
            ZoRndrBeginScene(-1, -2, 1);
        DebrisDrawList(0, 2);
        ZoRndrEndScenePlanes(0);
    }
    // Given back before the rain pass, which reserves a block of its own.
    if (block)
        ZoTexUnReserve(&reservation);
    DrawRainTarget(mode);
}

void DebrisDistortionSetup() {
    if (Deb.distortionReady)
        return;
    const int w = ZoScreenWidth(), h = ZoScreenHeight();
    if (Deb.copyTexture <= 0) {
        ZoTexDesc desc{};
        desc.type = 15;
        desc.width = w;
        desc.height = h;
        Deb.copyTexture = ZoTexCreateEmpty(&desc);
    }
    // The image fills only part of a texture whose sides are powers of two, so the coordinates end
    // at its last texel. A width of 640 gives 639 / 1024 = 0.624.
    Deb.uMax = float(w - 1) / float(ZoRoundUpPow2(w));
    Deb.vMax = float(h - 1) / float(ZoRoundUpPow2(h));
    if (!Deb.copyMtl) {
        ZoMtl *m = ZoMtlCreate(1);
        m->colour[0] = m->colour[1] = m->colour[2] = 1.0f;
        m->alpha = 0.999f;
        m->texture = 0;
        m->attr = ZoMtlSet(m->attr, ZOMTL_A_ALPHA, 0);
        m->attr = ZoMtlSet(m->attr, {40, 4}, 5);
        m->attr = ZoMtlSet(m->attr, ZOMTL_A_KEPT, 2);
        m->attr = ZoMtlSet(m->attr, ZOMTL_A_DEPTH, 3);
        m->attr = ZoMtlSet(m->attr, ZOMTL_A_LIGHTING, 2);
        m->attr = ZoMtlSet(m->attr, ZOMTL_A_VARIANT, 1);
        ZoMtlUpdate(m);
        Deb.copyMtl = m;
    }
    Deb.distortionReady = true;
}

// The handles and the flag are cleared, so a second call releases nothing and a later set-up makes
// both again.
void DebrisDistortionRelease() {
    if (Deb.copyMtl)
        ZoMtlRelease(Deb.copyMtl);
    if (Deb.copyTexture > 0)
        ZoTexRelease(Deb.copyTexture);
    Deb.copyMtl = nullptr;
    Deb.copyTexture = 0;
    Deb.distortionReady = false;
}
