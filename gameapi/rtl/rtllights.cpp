// Light evaluation for one point: the three strongest directional lights,
// the ambient colour and specular direction from the dynamic-light pool and
// a level's light set, and the shadow light smoothed from frame to frame.
#include <cmath>
#include <cstring>

#include "rtl.h"
#include "rtl_local.h"
#include "zocamera.h"
#include "zomath.h"
#include "zoplane.h"
#include "zorndr.h"

namespace {

// Evaluates the lighting at one point into a record: the lists are cleared, the dynamic pool and
// then the level set are scanned, the winners are resolved to colours and directions, and the
// shadow is blended towards its new state. The lighting part is rebuilt on each call, while the
// shadow part survives in the record, so a caller that wants smoothing must keep passing the same
// one. The two setters at the end hand a finished record to the renderer and belong after
// rtlGetPointLights.
void Set3(float *v, float x, float y, float z) {
    v[0] = x, v[1] = y, v[2] = z;
}

// A zero vector is left as it is, which avoids a division by zero.
void Normalise(float *v) {
    const float l2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    if (l2 > 0.0f) {
        const float k = 1.0f / std::sqrt(l2);
        v[0] *= k, v[1] *= k, v[2] *= k;
    }
}

// A light enters a top-three list at the first slot it outweighs.
template <typename L> void Insert(L **lights, float *weights, L *light, float w) {
    int slot = 0;
    // Only a strictly smaller weight gives way, so the earlier light wins a tie: inserting 0.5
    // into 0.9, 0.5, 0.2 lands in the last slot.
    while (slot < 3 && !(weights[slot] < w))
        slot++;
    if (slot == 3)
        return;
    // Shifts from the bottom up so that no entry is overwritten before it is copied; the old third
    // one drops out.
    for (int k = 2; k > slot; k--) {
        lights[k] = lights[k - 1];
        weights[k] = weights[k - 1];
    }
    lights[slot] = light;
    weights[slot] = w;
}

// Directional lights count here because they too fade with the distance from their position.
bool PointLike(uint8_t type) {
    return type == RTL_POINT || type == RTL_POINT_FLICKER || type == RTL_DIRECTIONAL ||
           type == RTL_POINT_BLEND || type == RTL_VYK_FLICKER;
}

// The result points away from the light, opposite to the directions Resolve produces. It is not
// yet unit length; SmoothShadow sees to that. Without a position only a directional light changes
// it.
void ShadowDirection(ZoLightRec *rec, const RtlLight *l, const float *position) {
    if (l->type == RTL_DIRECTIONAL)
        Set3(rec->shadowDir, -l->direction[0], -l->direction[1], -l->direction[2]);
    else if (position)
        Set3(rec->shadowDir, position[0] - l->position[0], position[1] - l->position[1],
             position[2] - l->position[2]);
}

void ScanLight(ZoLightRec *rec, const RtlLight *l, const float *position, int id, bool strict) {
    if (l->prev != -1)
        return; // an alternate setting, not a light
    // Antilights skip these tests because their associations are matched against other lights in
    // AntiWeight. A negative id turns the filtering off.
    if (id >= 0 && l->type != RTL_ANTILIGHT) {
        const uint16_t bit = uint16_t(1u << id);
        if (l->exclude & bit)
            return;
        if (l->type == RTL_CAMDIR && l->associate && !(l->associate & bit))
            return;
        // In strict mode a light without any association is skipped.
        if (strict && !l->associate)
            return;
    }
    if (l->flags & RTL_FLAG_OFF)
        return;
    // Without a position the distance stays 0, so a light with a non-zero falloff counts as
    // inside.
    float d2 = 0.0f;
    if (position) {
        const float dx = position[0] - l->position[0], dy = position[1] - l->position[1],
                    dz = position[2] - l->position[2];
        d2 = dx * dx + dy * dy + dz * dz;
    }
    const bool inside = d2 < l->falloff * l->falloff;
    float w = 0.0f;
    if (inside) {
        // Full strength up to the edge when there is no fading band, which also keeps the division
        // below from meeting zero.
        if (l->falloff <= l->radius) {
            w = 1.0f;
        } else {
            // The weight falls linearly from 1 at the radius to 0 at the falloff: radius 10,
            // falloff 30 and distance 20 give 0.5.
            float t = (std::sqrt(d2) - l->radius) / (l->falloff - l->radius);
            t = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
            w = 1.0f - t;
        }
    }
    switch (l->type) {
    case RTL_AMBIENT:
        if (inside && w != 0.0f && w >= rec->ambientWeights[2])
            Insert(rec->ambientLights, rec->ambientWeights, l, w);
        return;
    case RTL_CAMDIR:
        // Distance weights end at 1, so 2 ranks these lights above the others; Resolve sets it
        // back to 1 before computing the colour.
        Insert(rec->lights, rec->weights, l, 2.0f);
        return;
    case RTL_ANTILIGHT:
        // The first three antilights in scan order are kept, not the strongest three.
        if (position && inside && w != 0.0f && rec->antiCount < 3) {
            rec->antiLights[rec->antiCount] = l;
            rec->antiWeights[rec->antiCount++] = w;
        }
        return;
    default:
        break;
    }
    if (!PointLike(l->type))
        return;
    if (!inside) {
        // The held shadow light stays in place with a tiny weight, so almost any shadow light in
        // range can replace it, yet the weight is not zero and the direction still gets
        // normalised.
        if (l == rec->shadowLight)
            rec->shadowWeight = 1.0e-7f;
        return;
    }
    if (w != 0.0f && w >= rec->weights[2] &&
        (l->colour[0] != 0.0f || l->colour[1] != 0.0f || l->colour[2] != 0.0f))
        Insert(rec->lights, rec->weights, l, w);
    if (!position)
        return;
    if (l->flags & RTL_FLAG_SPECULAR) {
        for (int k = 0; k < 3; k++)
            rec->specularDir[k] += w * l->direction[k];
        rec->specularWeight += w;
        // Above 16 the multiplier's remainder also tilts the specular direction: 20 leaves 4,
        // adding 0.2 times the weight to y and z.
        if (l->multiplier > 16.0f) {
            const float c = w * static_cast<float>(static_cast<int>(l->multiplier) % 16) * 0.05f;
            rec->specularDir[1] += c;
            rec->specularDir[2] += c;
        }
    }
    if (l->flags & RTL_FLAG_SHADOW) {
        // The light already held is refreshed without restarting the blend.
        if (l == rec->shadowLight) {
            rec->shadowWeight = w;
            ShadowDirection(rec, l, position);
        } else if (w != 0.0f && w > rec->shadowWeight) {
            rec->shadowLight = l;
            rec->shadowId = l->uniqueId;
            rec->shadowWeight = w;
            ShadowDirection(rec, l, position);
            rec->transition = 1.0f;
        }
    }
}

template <typename Get>
void ScanList(ZoLightRec *rec, int count, Get get, const float *position, int id) {
    rec->specularWeight = 0.0f;
    bool strict = false;
    // Bit 4 of the id is the strict flag and the low four bits are the id proper: 0x15 means
    // strict with id 5.
    if (id >= 0) {
        strict = (id & 0x10) != 0;
        id &= 0xf;
    }
    for (int i = 0; i < count; i++) {
        const RtlLight *l = get(i);
        if (!l)
            continue; // a free pool slot
        // An invalid light ends the list, whereas a null entry is merely skipped.
        if (l->type == RTL_INVALID)
            break;
        ScanLight(rec, l, position, id, strict);
    }
    if (rec->specularWeight != 0.0f)
        Normalise(rec->specularDir);
}

// The strongest antilight that darkens this light.
float AntiWeight(const ZoLightRec *rec, const RtlLight *l) {
    float a = 0.0f;
    for (int i = 0; i < rec->antiCount; i++) {
        const RtlLight *anti = rec->antiLights[i];
        // An antilight without associations darkens everything; otherwise one shared bit is
        // enough. Taking the largest weight instead of a sum keeps the factor in Resolve from
        // going below 0.
        if ((!anti->associate || (anti->associate & l->associate)) && rec->antiWeights[i] > a)
            a = rec->antiWeights[i];
    }
    return a;
}

// Turns the z axis by pitch, then yaw, then the current camera, so the light follows the view. The
// order of the rotations matters. Without a camera the unturned direction is used.
void CamDirDirection(const RtlLight *l, float *out) {
    VuMtx rx, ry;
    ZoMtxRotationX(&rx, static_cast<ZoAngle>(l->pitch));
    ZoMtxRotationY(&ry, static_cast<ZoAngle>(l->yaw));
    const ZoVec z{0.0f, 0.0f, 1.0f};
    ZoVec a, b, c;
    ZoVecMtxRotate(&a, &z, &rx);
    ZoVecMtxRotate(&b, &a, &ry);
    const ZoCamera *cam = ZoCameraGetCurrent();
    if (cam)
        ZoVecMtxRotate(&c, &b, &cam->mtx);
    else
        c = b;
    Set3(out, c.x, c.y, c.z);
}

void Resolve(ZoLightRec *rec, const float *position, const VuMtx *matrix, float scale) {
    for (int s = 0; s < 3; s++) {
        float *colour = rec->colour[s], *dir = rec->dir[s];
        const RtlLight *cl = rec->lights[s];
        if (!cl) {
            Set3(colour, 0, 0, 0);
            Set3(dir, 0, 1, 0);
            continue;
        }
        auto *l = const_cast<RtlLight *>(cl); // the current colour is the light's run-time word
        bool lit = true;
        switch (l->type) {
        case RTL_POINT:
        case RTL_POINT_FLICKER:
        case RTL_POINT_BLEND:
        case RTL_VYK_FLICKER:
            // Only the plain point light copies its colour here; the flicker and blend types use
            // whatever current already holds.
            if (l->type == RTL_POINT)
                std::memcpy(l->current, l->colour, sizeof l->current);
            if (position) {
                Set3(dir, l->position[0] - position[0], l->position[1] - position[1],
                     l->position[2] - position[2]);
                Normalise(dir);
            } else {
                // Without a position there is no direction to a point light, so its slot goes
                // black.
                lit = false;
            }
            break;
        case RTL_DIRECTIONAL:
            std::memcpy(l->current, l->colour, sizeof l->current);
            Set3(dir, l->direction[0], l->direction[1], l->direction[2]);
            break;
        default:
            std::memcpy(l->current, l->colour, sizeof l->current);
            CamDirDirection(l, dir);
            rec->weights[s] = 1.0f;
            break;
        }
        if (lit) {
            // Weight 0.5, multiplier 2 and an antilight weight of 0.25 give 0.75.
            const float k = rec->weights[s] * l->multiplier * (1.0f - AntiWeight(rec, l));
            for (int c = 0; c < 3; c++)
                colour[c] = l->current[c] * k;
        } else {
            Set3(colour, 0, 0, 0);
        }
        // Only the three light directions are turned by the matrix; the specular and shadow
        // directions are not.
        if (matrix) {
            const ZoVec v{dir[0], dir[1], dir[2]};
            ZoVec r;
            ZoVecMtxRotate(&r, &v, matrix);
            Set3(dir, r.x, r.y, r.z);
        }
    }
    if (scale != 1.0f)
        for (auto &colour : rec->colour)
            for (float &c : colour)
                c *= scale;
    Set3(rec->ambient, 0, 0, 0);
    for (int s = 0; s < 3; s++) {
        const RtlLight *l = rec->ambientLights[s];
        if (!l)
            continue;
        const float k = rec->ambientWeights[s] * l->multiplier * (1.0f - AntiWeight(rec, l));
        for (int c = 0; c < 3; c++) {
            rec->ambient[c] += l->colour[c] * k;
            // Each channel is capped as the lights add up, but the scale comes afterwards, so a
            // scale above 1 can still exceed 1.
            if (rec->ambient[c] > 1.0f)
                rec->ambient[c] = 1.0f;
        }
    }
    if (scale != 1.0f)
        for (float &c : rec->ambient)
            c *= scale;
    Normalise(rec->specularDir);
}

void SmoothShadow(ZoLightRec *rec) {
    const float tf = Rtl.frameTime;
    const RtlLight *l = rec->shadowLight;
    // Flickering lights shake the shadow by up to 0.05 per axis, but not while the frame time is
    // 0.
    if (l && tf != 0.0f && (l->type == RTL_POINT_FLICKER || l->type == RTL_VYK_FLICKER))
        for (float &c : rec->shadowDir)
            c += (ZoRandFloat() - 0.5f) * 0.1f;
    if (rec->shadowWeight != 0.0f)
        Normalise(rec->shadowDir);
    if (rec->transition == 0.0f) {
        std::memcpy(rec->outShadowDir, rec->shadowDir, sizeof rec->outShadowDir);
        rec->outShadowWeight = rec->shadowWeight;
        return;
    }
    // Exactly 1 marks a fresh blend. It starts from the last output, so a change of light in the
    // middle of a blend does not jump, and 0.999 prevents the start being captured again.
    if (rec->transition == 1.0f) {
        std::memcpy(rec->prevShadowDir, rec->outShadowDir, sizeof rec->prevShadowDir);
        rec->prevShadowWeight = rec->outShadowWeight;
        rec->transition = 0.999f;
    }
    const float f = rec->transition;
    for (int k = 0; k < 3; k++)
        rec->outShadowDir[k] = rec->prevShadowDir[k] * f + rec->shadowDir[k] * (1.0f - f);
    Normalise(rec->outShadowDir);
    rec->outShadowWeight = rec->prevShadowWeight * f + rec->shadowWeight * (1.0f - f);
    // The blend lasts about half a unit of frame time: at 0.02 per frame it loses 0.04 a call and
    // ends after 25 calls.
    rec->transition -= 2.0f * tf;
    if (rec->transition < 0.0f)
        rec->transition = 0.0f;
}

// Leaves the shadow fields alone, since they must carry over to the next call.
void ClearLighting(ZoLightRec *rec) {
    for (int i = 0; i < 3; i++) {
        rec->lights[i] = rec->ambientLights[i] = rec->antiLights[i] = nullptr;
        rec->weights[i] = rec->ambientWeights[i] = rec->antiWeights[i] = 0.0f;
        Set3(rec->colour[i], 0, 0, 0);
        Set3(rec->dir[i], 1, 0, 0);
    }
    rec->antiCount = 0;
    Set3(rec->ambient, 0, 0, 0);
    Set3(rec->specularDir, 1, 0, 0);
    rec->specularWeight = 0.0f;
    rec->scale = 1.0f;
}

void ClearShadow(ZoLightRec *rec) {
    rec->shadowLight = nullptr;
    rec->shadowId = 0;
    rec->shadowWeight = 0.0f;
    rec->transition = 0.0f;
    rec->outShadowWeight = 0.0f;
}

} // namespace

// With all at 0 the shadow state survives, so its smoothing continues.
void rtlClearLights(ZoLightRec *rec, int all) {
    if (!rec)
        return;
    ClearLighting(rec);
    if (all)
        ClearShadow(rec);
}

void rtlGetPointLights(const RtlLightSet *set, ZoLightRec *rec, const float *position,
                       const VuMtx *matrix, int id, float scale) {
    if (!rec) {
        // The scratch record is shared between calls without a record, so the shadow light and
        // weight of the previous point must be dropped and each such call overwrites the last
        // result.
        rec = &Rtl.scratch;
        ClearShadow(rec);
    } else if (rec->shadowLight && rec->shadowLight->uniqueId != rec->shadowId) {
        rec->shadowLight = nullptr;
        rec->shadowWeight = 0.0f;
        rec->shadowId = 0;
    }
    ClearLighting(rec);
    // The pool first, so that on equal weights a pool light keeps the higher slot.
    if (Rtl.pool)
        ScanList(rec, Rtl.capacity, rtlGetDynamicLight, position, id);
    if (set)
        ScanList(
            rec, RTL_LIGHTS, [set](int i) { return &set->lights[i]; }, position, id);
    Resolve(rec, position, matrix, scale);
    SmoothShadow(rec);
}

void rtlSetRendererLights(const ZoLightRec *rec) {
    ZoRndrSetDirLights(rec->dir[0], rec->colour[0], rec->dir[1], rec->colour[1], rec->dir[2],
                       rec->colour[2]);
    ZoRndrSetAmbient(rec->ambient);
}

void rtlSetSpecular(const ZoLightRec *rec) {
    // With no specular weight the renderer keeps its previous specular setting.
    if (rec->specularWeight > 0.0f) {
        const ZoVec d{rec->specularDir[0], rec->specularDir[1], rec->specularDir[2]};
        ZoRndrSetSpecular(&d, nullptr);
    }
}
