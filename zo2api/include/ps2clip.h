#pragma once
// Clip-space triangle clipper: trivial rejection against one plane, then
// Sutherland-Hodgman against near, left, right and the two y planes (the
// far plane is not clipped). Works on two module-wide vertex buffers that
// swap after each plane; one triangle at a time, main thread only.

// 16 floats: 0-11 attributes, 12-15 the clip-space position x, y, z, w.
struct ZoClipVertex {
    float attr[12];
    float x, y, z, w;
};
static_assert(sizeof(ZoClipVertex) == 64);

constexpr int ZOCLIP_MAX_VERTICES = 8; // 3 + one per clipped plane

// Outcode bits of one vertex; the running word keeps earlier vertices 6 bits up.
constexpr int ZOCLIP_XMAX = 1, ZOCLIP_XMIN = 2, ZOCLIP_YMAX = 4, ZOCLIP_YMIN = 8, ZOCLIP_ZMAX = 16,
              ZOCLIP_ZMIN = 32;

// Intersection parameter of the edge from b (previous) to a (current).
typedef float (*ZoClipPlaneFunc)(const ZoClipVertex *a, const ZoClipVertex *b);

// Returns the clipped polygon's vertex count (0 when rejected); the vertices
// stay in ZoClipResult() until the next call; the buffer's own count is
// cleared on return.
int ZoClipTriangle(const ZoClipVertex *a, const ZoClipVertex *b, const ZoClipVertex *c);
const ZoClipVertex *ZoClipResult();
int ZoClipOutcode(int slot); // the running outcode word after adding the slot's bits
void ZoClipInterpolate(int slotA, int slotB, ZoClipPlaneFunc plane);
void ZoClipPlane(int outside, int previousOutside, ZoClipPlaneFunc plane);
