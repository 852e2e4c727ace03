// Prelighting. The prelight set comes from the scene file, so every index it
// holds (object starts, surfaces, colour-block vertices) is checked before
// use: a vertex range outside the vertex table is cut to it, a surface index
// outside the surface table lights as a black surface, and a colour record
// naming no vertex is left as it is. Main thread only.
#include "zoprelit.h"

#include <cmath>
#include <cstring>

#include "zo3d_state.h"
#include "zoerror.h"
#include "zogobj.h"
#include "zogscn.h"
#include "zomem.h"
#include "zomemfile.h"
#include "zonoise.h"
#include "zoprelit_local.h"

// Lights a scene's prelight vertices with one of its light sets and packs the results into the
// drawing data. ZoPrelitBegin sets the gamma table, allocates the context's two arrays of three
// floats per vertex and fills the result array, which ZoPrelitStore later turns into packed words.
// To edit a light, a caller selects it, which takes its share out of the result, changes it
// through the returned pointer, previews it with ZoPrelitRelightEntry and merges it with
// ZoPrelitApplyOffsets. ZoPrelitEnd frees the arrays. The lights gathered for an instance pass
// through the shared ZoPrelitData.
constinit ZoPrelitState ZoPrelitData{};

void ZoPrelitModuleReset() {
    Zo3dStateRenew(ZoPrelitData);
}

namespace {

// A tenth of one 8-bit colour step: 0.1 / 255 = 1 / 2550. ZoPrelitLightRanges solves for the
// distance at which a light has faded to this.
constexpr float kThreshold = 1.0f / 2550.0f;
// Distance from an instance's bounding sphere, not from its centre, at which Relight drops a point
// light.
constexpr float kReach = 1000.0f;
const ZoPrelitSurface kBlack{};

// A set index outside the scene gives null here and 0 from LightCount, so a loop over such a set
// runs no times.
ZoPrelitLight *Lights(const ZoGScn *s, int32_t set) {
    return set >= 0 && set < s->lightSetCount ? static_cast<ZoPrelitLight *>(s->lights[set])
                                              : nullptr;
}
int32_t LightCount(const ZoGScn *s, int32_t set) {
    return set >= 0 && set < s->lightSetCount ? s->lightCounts[set] : 0;
}

const ZoPrelitVertex *Vertices(const ZoGScn *s) {
    return static_cast<const ZoPrelitVertex *>(s->prelightVertices);
}

const ZoPrelitSurface *Surface(const ZoGScn *s, int idx) {
    // Callers use the result without a null test. The vertex colour overlay still applies to a
    // black surface and can lift it above black.
    if (idx < 0 || idx >= s->surfaceCount || !s->surfaces)
        return &kBlack;
    return static_cast<const ZoPrelitSurface *>(s->surfaces) + idx;
}

// The prelight vertices of object o: [*first, *end) inside the vertex table.
bool VertexRange(const ZoGScn *s, int o, int32_t *first, int32_t *end) {
    if (!s->vertexStarts || o < 0 || o >= s->vertexStartCount)
        return false;
    const int32_t n = s->prelightVertexCount;
    int32_t a = s->vertexStarts[o];
    // An object's range ends where the next one starts, the last object's at the table's end. With
    // starts {0, 10} and 25 vertices, object 0 gets [0, 10) and object 1 gets [10, 25).
    int32_t b = o + 1 < s->vertexStartCount ? s->vertexStarts[o + 1] : n;
    a = a < 0 ? 0 : a > n ? n : a;
    // Keeping b at or above a turns starts that run backwards into an empty range: starts {10, 4}
    // give object 0 [10, 10).
    b = b < a ? a : b > n ? n : b;
    *first = a;
    *end = b;
    return true;
}

ZoGobj *Object(const ZoGScn *s, const ZoGScnInstance &inst) {
    const int o = inst.objectIndex;
    return s->objects && o >= 0 && o < s->objectCount ? s->objects[o] : nullptr;
}

float Dot(const float *a, const float *b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Octaves beyond these add nothing a float can hold (the file's counts are
// cut to them).
constexpr int kMaxOctaves = 24;

// Octave sum of gradient noise at q, normalised by the octaves' weights.
float NoiseSum(const float q[3], int octaves, float amplitude) {
    if (octaves > kMaxOctaves)
        octaves = kMaxOctaves;
    float sum = 0.0f, weight = 0.0f, f = 1.0f, w = 1.0f;
    // Each octave doubles the frequency and halves the weight. Three octaves weigh 1 + 0.5 + 0.25
    // = 1.75, and the sum is divided by that.
    for (int o = 0; o < octaves; o++, f *= 2.0f, w *= 0.5f) {
        const float p[3] = {q[0] * f, q[1] * f, q[2] * f};
        sum += w * ZoNoiseGradient(p);
        weight += w;
    }
    return weight > 0.0f ? sum / weight * amplitude : 0.0f;
}

void SurfaceColour(float out[3], const ZoPrelitSurface *s, const float p[3]) {
    for (int k = 0; k < 3; k++)
        out[k] = s->base[k];
    if (!(s->flags & ZOPRELIT_NOISE))
        return;
    const float S = s->colourNoiseScale;
    const float q[3] = {(p[0] + 117.0f) * S, (p[1] + 117.0f) * S, (117.0f - p[2]) * S};
    const float n = NoiseSum(q, s->colourOctaves, s->colourNoise);
    const float a = std::fabs(n);
    // The sign picks the colour and the size is the blend weight: n = -0.25 gives 75 % base and 25
    // % negativeColour.
    const float *toward = n < 0.0f ? s->negativeColour : s->positiveColour;
    for (int k = 0; k < 3; k++)
        out[k] = s->base[k] * (1.0f - a) + toward[k] * a;
}

// NaN fails both tests and passes through; Clamp255 turns it into 0 when the colour is packed.
float Clamp01(float v) {
    return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v;
}

int Clamp255(float v) {
    return !(v > 0.0f) ? 0 : v >= 255.0f ? 255 : int(v); // NaN gives 0
}

// The artist's colour laid over the light: below half it darkens, above
// half it lightens toward white.
void Overlay(float colour[3], uint32_t vertexColour) {
    for (int k = 0; k < 3; k++) {
        const float c = float((vertexColour >> (8 * k)) & 0xFF) / 255.0f;
        const float out = Clamp01(colour[k]);
        // For a light value of 0.8, c = 0.25 gives 0.8 * 0.5 = 0.4 and c = 0.75 gives 0.5 + 0.8 *
        // 0.5 = 0.9. The branches meet at c = 0.5, where the light is unchanged.
        if (c < 0.5f) {
            colour[k] = out * 2.0f * c;
        } else {
            const float c2 = 2.0f * (c - 0.5f);
            colour[k] = c2 + out * (1.0f - c2);
        }
    }
}

// skip: a light of the list left out (-1 none).
void Relight(ZoGScn *s, int32_t count, ZoPrelitLight *lights, int32_t capacity, float *out,
             int32_t skip = -1) {
    // Writes three floats per vertex at out + 3 * v. Vertices that no instance reaches are not
    // written, so the array has to be cleared beforehand; an object used by several instances
    // keeps the colours of the last one.
    ZoPrelitState &st = ZoPrelitData;
    for (int32_t i = 0; i < s->objectCount; i++)
        if (s->objects[i])
            s->objects[i]->flags &= ~1u;
    const ZoPrelitVertex *verts = Vertices(s);
    // st.lights has room for ZOPRELIT_MAX_LIGHTS pointers; the rest of a longer set is ignored.
    if (count > ZOPRELIT_MAX_LIGHTS)
        count = ZOPRELIT_MAX_LIGHTS;
    for (int32_t i = 0; i < s->instanceCount; i++) {
        const ZoGScnInstance &inst = s->instances[i];
        ZoGobj *g = Object(s, inst);
        int32_t first, end;
        if (!g || !g->prelightBlocks || !verts || !VertexRange(s, inst.objectIndex, &first, &end))
            continue;
        const float *sphere = s->spheres && i < s->boundsCount ? s->spheres + 4 * i : nullptr;
        int32_t n = 0;
        for (int32_t k = 0; k < count; k++) {
            ZoPrelitLight *L = &lights[k];
            if (k == skip)
                continue;
            if (L->type == ZOPRELIT_POINT && sphere) {
                const float d[3] = {L->position[0] - sphere[0], L->position[1] - sphere[1],
                                    L->position[2] - sphere[2]};
                // A light 1200 from the centre is kept for a radius of 250 (950 left) and dropped
                // for a radius of 150 (1050 left).
                if (std::sqrt(Dot(d, d)) - sphere[3] >= kReach)
                    continue;
            }
            st.lights[n++] = L;
        }
        for (int32_t v = first; v < end; v++) {
            // capacity counts vertices, not floats. Reaching it ends the whole relight and leaves
            // the remaining vertices as they were.
            if (v >= capacity) {
                ZO_ERROR("Prelight overflow.");
                return;
            }
            float colour[3];
            ZoPrelitLightPoint(n, st.lights, &verts[v], &inst.matrix, Surface(s, verts[v].surface),
                               colour);
            for (int k = 0; k < 3; k++)
                out[3 * v + k] = colour[k];
        }
    }
}

} // namespace

// Gives one light's share for one vertex, not yet clamped. Ambient lights ignore the normal, and a
// type not handled here gives black.
float *ZoPrelitLightVertex(float out[3], const ZoPrelitLight *L, const float position[3],
                           const float normal[3], const VuMtx *M, const ZoPrelitSurface *surface) {
    const ZoVec pos = {position[0], position[1], position[2]};
    ZoVec p;
    ZoVecMtxTransform(&p, &pos, M);
    const float pw[3] = {p.x, p.y, p.z};
    if (L->type == ZOPRELIT_AMBIENT) {
        for (int k = 0; k < 3; k++)
            out[k] = surface->ambient[k] * L->colour[k] * L->intensity;
        return out;
    }
    if (L->type != ZOPRELIT_DIRECTIONAL && L->type != ZOPRELIT_POINT) {
        out[0] = out[1] = out[2] = 0.0f;
        return out;
    }
    const ZoVec nv = {normal[0], normal[1], normal[2]};
    ZoVec nr;
    ZoVecMtxRotate(&nr, &nv, M);
    float N[3] = {nr.x, nr.y, nr.z};
    // The matrix may scale, so the rotated normal is brought back to length 1. A zero normal is
    // left alone to avoid dividing by 0.
    const float len = std::sqrt(Dot(N, N));
    if (len > 0.0f)
        for (float &c : N)
            c /= len;
    float d, att = 1.0f;
    if (L->type == ZOPRELIT_DIRECTIONAL) {
        // direction is used as it stands: a normal pointing along it is lit most, so it points
        // toward the light and has to be of unit length for d to be a cosine.
        d = Dot(N, L->direction);
    } else {
        const float v[3] = {L->position[0] - pw[0], L->position[1] - pw[1], L->position[2] - pw[2]};
        const float dist = std::sqrt(Dot(v, v));
        // Distances under 1 count as 1, so the falloff never brightens a light. At distance 4 the
        // three falloffs give 1/4, 1/16 and 1/64.
        const float D = dist > 1.0f ? dist : 1.0f;
        att = L->falloff == 1   ? 1.0f / D
              : L->falloff == 2 ? 1.0f / (D * D)
              : L->falloff == 3 ? 1.0f / (D * D * D)
                                : 1.0f;
        d = dist > 0.0f ? Dot(N, v) / dist : 0.0f;
    }
    // Faces turned away get no diffuse light; the negated test also turns NaN into 0.
    if (!(d > 0.0f))
        d = 0.0f;
    float base[3];
    SurfaceColour(base, surface, pw);
    for (int k = 0; k < 3; k++) {
        const float c = L->colour[k] * L->intensity * att;
        out[k] = base[k] * surface->diffuse * c * d;
        // The highlight uses the same cosine as the diffuse term and no view direction, so the
        // stored colour does not depend on the camera. With d = 0.9 and shininess 1 the factor is
        // 0.9^10, about 0.35.
        if (surface->flags & ZOPRELIT_SPECULAR)
            out[k] += surface->specular[k] * c *
                      float(std::pow(double(d), double(surface->shininess) * 10.0));
    }
    return out;
}

void ZoPrelitLightPoint(int32_t count, ZoPrelitLight *const *lights, const ZoPrelitVertex *v,
                        const VuMtx *M, const ZoPrelitSurface *surface, float out[3]) {
    float colour[3] = {0, 0, 0};
    for (int32_t k = 0; k < count; k++) {
        float c[3];
        ZoPrelitLightVertex(c, lights[k], v->position, v->normal, M, surface);
        for (int j = 0; j < 3; j++)
            colour[j] += c[j];
    }
    for (int j = 0; j < 3; j++)
        colour[j] += surface->emissive[j];
    if (surface->flags & ZOPRELIT_NOISE) {
        const ZoVec pos = {v->position[0], v->position[1], v->position[2]};
        ZoVec p;
        ZoVecMtxTransform(&p, &pos, M);
        const float S = surface->brightnessNoiseScale;
        const float q[3] = {(p.x + 17.0f) * S, (p.y + 13.0f) * S, (717.0f - p.z) * S};
        const float n = NoiseSum(q, surface->brightnessOctaves, surface->brightnessNoise);
        for (float &c : colour)
            c *= 1.0f + n;
    }
    Overlay(colour, v->colour);
    for (int j = 0; j < 3; j++)
        out[j] = colour[j] * 255.0f;
}

uint32_t ZoPrelitPackColour(const float colour[3], uint32_t alpha, int shift) {
    uint8_t px[4];
    // The shift comes before gamma correction, so a halved 255 enters it as 127.
    for (int k = 0; k < 3; k++)
        px[k] = uint8_t(Clamp255(colour[k]) >> shift);
    px[3] = uint8_t(alpha);
    ZoGScnGammaCorrectRGB(px);
    uint32_t w;
    std::memcpy(&w, px, 4);
    return w;
}

void ZoPrelitLightRanges(float *out, const ZoPrelitLight *lights, int32_t count) {
    for (int32_t i = 0; i < count; i++) {
        const ZoPrelitLight &L = lights[i];
        // Solves brightest channel * intensity / D^falloff = kThreshold for D. A white light of
        // intensity 1 has m = 2550, hence reaches of 2550, about 50.5 and about 13.7 for falloffs
        // 1, 2 and 3.
        const float m =
            std::fmax(L.colour[0], std::fmax(L.colour[1], L.colour[2])) * L.intensity / kThreshold;
        if (L.type != ZOPRELIT_POINT || L.falloff < 1 || L.falloff > 3)
            out[i] = INFINITY;
        else
            out[i] = L.falloff == 1 ? m : L.falloff == 2 ? std::sqrt(m) : std::cbrt(m);
    }
}

void ZoPrelitRelight(ZoGScn *scene, int32_t count, ZoPrelitLight *lights, int32_t capacity,
                     float *out, int32_t, int32_t) {
    ZoPrelitState &st = ZoPrelitData;
    // The reaches are made once, from the first lights passed in, and stay until
    // ZoPrelitModuleReset.
    if (!st.reachesMade) {
        ZoPrelitLightRanges(st.reaches, lights,
                            count < ZOPRELIT_MAX_LIGHTS ? count : ZOPRELIT_MAX_LIGHTS);
        st.reachesMade = true;
    }
    Relight(scene, count, lights, capacity, out);
}

// Comes before the other calls on a context, which owns the arrays made here until ZoPrelitEnd.
// The scene is only borrowed and has to outlive the context.
void ZoPrelitBegin(ZoPrelitContext *c, ZoGScn *scene, int32_t stride, int32_t lightSet) {
    c->scene = scene;
    c->stride = stride;
    c->selected = -1;
    c->lightSet = lightSet;
    c->exponent = scene->gamma[0];
    c->scale = scene->gamma[1];
    c->brightness = scene->gamma[2];
    // The file's gamma: an exponent the table cannot take is read as 1.
    if (!(c->exponent > 1e-3f && c->exponent < 1e3f) || !(std::fabs(c->scale) < 1e6f) ||
        !(std::fabs(c->brightness) < 1e6f)) {
        // The tests above are negated so that NaN fails them too.
        ZO_WARNING("Prelight gamma %g %g %g out of range - using 1 1 0", double(c->exponent),
                   double(c->scale), double(c->brightness));
        c->exponent = c->scale = 1.0f;
        c->brightness = 0.0f;
    }
    ZoGScnGammaSet(1.0f / c->exponent, c->scale);
    const int32_t n = scene->prelightVertexCount > 0 ? scene->prelightVertexCount : 0;
    // Three 4-byte floats per vertex; the extra 16 bytes keep the request above zero for a scene
    // without vertices.
    c->result = static_cast<float *>(ZO_MALLOC(12 * n + 16));
    c->offset = static_cast<float *>(ZO_MALLOC(12 * n + 16));
    std::memset(c->result, 0, size_t(12 * n));
    std::memset(c->offset, 0, size_t(12 * n));
    FNoiseInit(1, 17);
    ZoPrelitRelight(scene, LightCount(scene, lightSet), Lights(scene, lightSet), n, c->result,
                    stride, lightSet);
}

void ZoPrelitEnd(ZoPrelitContext *c) {
    ZO_FREE(c->result);
    ZO_FREE(c->offset);
    c->result = c->offset = nullptr;
}

namespace {
// The selected light's share into the offset array: the lighting with it
// less the lighting without it, so that the emissive term, the noise and the
// overlay stay in the rest and result + offset is the full lighting exactly.
void Contribution(ZoPrelitContext *c) {
    const int32_t n = c->scene->prelightVertexCount > 0 ? c->scene->prelightVertexCount : 0;
    ZoPrelitLight *lights = Lights(c->scene, c->lightSet);
    const int32_t count = LightCount(c->scene, c->lightSet);
    // The light's share needs two full relights because Overlay clamps, so single lights do not
    // add up to the whole. A channel at 120 with the light and 90 without it gets an offset of 30.
    float *without = static_cast<float *>(ZO_MALLOC(12 * n + 16));
    std::memset(c->offset, 0, size_t(12 * n));
    std::memset(without, 0, size_t(12 * n));
    Relight(c->scene, count, lights, n, c->offset);
    Relight(c->scene, count, lights, n, without, c->selected);
    for (int32_t i = 0; i < 3 * n; i++)
        c->offset[i] -= without[i];
    ZO_FREE(without);
}
void AddOffsets(ZoPrelitContext *c, float sign) {
    const int32_t n = c->scene->prelightVertexCount;
    for (int32_t i = 0; i < 3 * n; i++)
        c->result[i] += sign * c->offset[i];
}
} // namespace

// Leaves the result without this light and returns the scene's own record for editing. Close a
// selection with ZoPrelitApplyOffsets before making the next one, since the offsets are
// overwritten here. A bad index changes nothing.
ZoPrelitLight *ZoPrelitSelectLight(ZoPrelitContext *c, int32_t index) {
    if (index < 0 || index >= LightCount(c->scene, c->lightSet))
        return nullptr;
    c->selected = index;
    Contribution(c);
    AddOffsets(c, -1.0f);
    return Lights(c->scene, c->lightSet) + index;
}

int32_t ZoPrelitApplyOffsets(ZoPrelitContext *c) {
    if (c->selected < 0)
        return -1;
    // The light may have been edited since it was selected, so its share is worked out anew before
    // it is added.
    Contribution(c);
    AddOffsets(c, 1.0f);
    c->selected = -1;
    return 0;
}

void ZoPrelitRelightEntry(ZoPrelitContext *c) {
    if (c->selected < 0)
        return;
    // The share is stored on top of the result but not merged into it, so this can be repeated
    // after each edit.
    Contribution(c);
    ZoPrelitStore(c, 1);
}

// While a light is selected the result lacks its share, and so do the colours written here.
void ZoPrelitWriteBack(ZoPrelitContext *c) {
    ZoPrelitStore(c, 0);
}

void ZoPrelitStore(ZoPrelitContext *c, int withOffsets) {
    ZoGScn *s = c->scene;
    for (int32_t i = 0; i < s->objectCount; i++)
        if (s->objects[i])
            s->objects[i]->flags &= ~1u;
    const ZoPrelitVertex *verts = Vertices(s);
    const int32_t stride = c->stride > 0 ? c->stride : 1;
    for (int32_t i = 0; i < s->instanceCount; i++) {
        ZoGobj *g = Object(s, s->instances[i]);
        if (!g || !g->prelightBlocks || !verts)
            continue;
        // A block is a destination address, a count and that many records of stride words; a count
        // of zero or less ends the chain. With stride 3 and 10 records it takes 8 + 10 * 3 * 4 =
        // 128 bytes.
        for (uint8_t *b = static_cast<uint8_t *>(g->prelightBlocks);;) {
            uint32_t dst;
            int32_t n;
            std::memcpy(&dst, b, 4);
            std::memcpy(&n, b + 4, 4);
            if (n <= 0)
                break;
            uint32_t *out = reinterpret_cast<uint32_t *>(uintptr_t(dst));
            const uint8_t *rec = b + 8;
            for (int32_t k = 0; k < n; k++, rec += 4 * stride, out++) {
                uint32_t v;
                // The vertex number is the record's last word. It is read as unsigned, so -1 fails
                // the range test as well, and the destination still moves on by one word.
                std::memcpy(&v, rec + 4 * (stride - 1), 4);
                if (v >= uint32_t(s->prelightVertexCount))
                    continue;
                float col[3];
                for (int j = 0; j < 3; j++)
                    col[j] = c->result[3 * v + j] + (withOffsets ? c->offset[3 * v + j] : 0.0f);
                // The vertex's alpha goes out halved on every surface, 255 as 127; the colour is
                // halved only where the surface asks for it.
                const int shift = Surface(s, verts[v].surface)->flags & ZOPRELIT_HALVED ? 1 : 0;
                *out = ZoPrelitPackColour(col, (verts[v].colour >> 24) >> 1, shift);
            }
            b += 8 + size_t(n) * size_t(stride) * 4;
        }
    }
}

int32_t ZoPrelitLightCount(const ZoPrelitContext *c, int32_t set) {
    return LightCount(c->scene, set);
}

ZoPrelitLight *ZoPrelitGetLight(const ZoPrelitContext *c, int32_t index, int32_t set) {
    ZoPrelitLight *l = Lights(c->scene, set);
    return l && index >= 0 && index < LightCount(c->scene, set) ? l + index : nullptr;
}

void ZoPrelitSetGamma(ZoPrelitContext *c, float exponent, float scale, float brightness) {
    // The table is rebuilt only when its inputs change. Colours packed earlier keep the old gamma
    // until they are stored again.
    if (exponent != c->exponent || scale != c->scale) {
        ZoGScnGammaSet(1.0f / exponent, scale);
        c->exponent = exponent;
        c->scale = scale;
    }
    c->brightness = brightness;
    ZoGScnBrightness = int(brightness * 255.0f);
}

void ZoPrelitGetGamma(const ZoPrelitContext *c, float *exponent, float *scale, float *brightness) {
    *exponent = c->exponent;
    *scale = c->scale;
    *brightness = c->brightness;
}

void ZoPrelitSave(const ZoPrelitContext *c, ZoFileHandle file) {
    const ZoGScn *s = c->scene;
    ZoFileBeginBlkWrite(file, 'L' | 'I' << 8 | 'F' << 16 | 'E' << 24, 0);
    // A 16-byte head, then for each set 16 bytes and 48 per light, then the three gamma floats.
    // Sets of 3 and 1 lights take 16 + 160 + 64 + 12 = 252 bytes.
    const int32_t head[4] = {s->lightSetCount, 0, 0, 0};
    ZoFileWrite(file, head, sizeof head);
    for (int32_t i = 0; i < s->lightSetCount; i++) {
        const int32_t set[4] = {s->lightCounts[i], 0, 0, 0};
        ZoFileWrite(file, set, sizeof set);
        // Written from the scene's table, so edits to a selected light are saved whether or not
        // they have been applied.
        ZoFileWrite(file, s->lights[i], 48 * s->lightCounts[i]);
    }
    const float gamma[3] = {c->exponent, c->scale, c->brightness};
    ZoFileWrite(file, gamma, sizeof gamma);
    ZoFileEndBlkWrite(file);
}
