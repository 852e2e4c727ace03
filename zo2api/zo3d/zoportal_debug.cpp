// Portal debug drawing: the culling camera's frustum, the portals passed and
// the screen rectangles they were clipped to. Rays and corners come from the
// culling camera current when called; 3D lines are queued for the frame's
// debug-line flush, rectangles go to the 2D stream at once. Nothing is drawn
// while ZoPortalDebugDraw is 0.
#include <cfloat>
#include <cstring>

#include "zocamera.h"
#include "zoplane.h"
#include "zoportal.h"
#include "zorndr2d.h"

namespace {

constexpr uint32_t kPortalColour = 0xFFFF00FF, kClipColour = 0xFF0000FF;
constexpr uint32_t kCameraRayColour = 0xFFFFFFFF, kCameraEdgeColour = 0xFFFF0000;
constexpr uint32_t kRectColour = 0x00FF00;

void Line(uint32_t colour, const ZoVec &a, const ZoVec &b) {
    ZoRndrDebugLineAdd(colour, a.x, a.y, a.z, b.x, b.y, b.z);
}

ZoVec CameraPosition() {
    const VuMtx &m = ZoCameraGetCurrent()->mtx;
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

// Where the ray from p along dir first leaves the room ahead of p; false
// when no boundary plane lies ahead.
bool RoomExit(const ZoPortalRoom *room, const ZoVec &p, const ZoVec &dir, ZoVec *out) {
    float best = FLT_MAX;
    for (int i = 0; i < room->planeCount; i++) {
        ZoPlane plane;
        std::memcpy(&plane, room->planes + 4 * i, sizeof plane);
        ZoVec d = dir, hit;
        const float t = ZoPlaneRayIntersect(&plane, &p, &d, &hit);
        if (t > 0.0f && t < best) {
            best = t;
            *out = hit;
        }
    }
    return best < FLT_MAX;
}

void LineToExit(uint32_t colour, const ZoPortalRoom *room, const ZoVec &p, const ZoVec &dir) {
    ZoVec exit;
    if (RoomExit(room, p, dir, &exit))
        Line(colour, p, exit);
}

// The culling camera's rays through the screen corners (-1 .. 1), in the
// order (min, min), (max, min), (max, max), (min, max).
void CornerRays(const float *min, const float *max, ZoVec *rays) {
    ZoCameraScreenRay(&rays[0], min[0], min[1]);
    ZoCameraScreenRay(&rays[1], max[0], min[1]);
    ZoCameraScreenRay(&rays[2], max[0], max[1]);
    ZoCameraScreenRay(&rays[3], min[0], max[1]);
}

} // namespace

void ZoPortalDrawPortal(const ZoPortal *portal, const ZoPortalRoom *room) {
    if (!ZoPortalDebugDraw)
        return;
    const ZoVec eye = CameraPosition();
    ZoCameraUseLive();
    const int n = portal->vertexCount;
    for (int i = 0; i < n; i++)
        Line(kPortalColour, portal->vertices[i], portal->vertices[(i + 1) % n]);
    for (int i = 0; i < n; i++) {
        ZoVec dir;
        ZoVecSub(&dir, &portal->vertices[i], &eye);
        LineToExit(kPortalColour, room, portal->vertices[i], dir);
    }
    ZoCameraUseFrozen();
}

void ZoPortalDrawCamera() {
    if (!ZoPortalDebugDraw)
        return;
    const ZoVec eye = CameraPosition();
    const float lo[2] = {-1.0f, -1.0f}, hi[2] = {1.0f, 1.0f};
    ZoVec corner[4];
    CornerRays(lo, hi, corner);
    ZoCameraUseLive();
    for (ZoVec &c : corner)
        ZoVecAddScaled(&c, &eye, &c, 0.2f);
    for (const ZoVec &c : corner)
        Line(kCameraRayColour, eye, c);
    for (int i = 0; i < 4; i++)
        Line(kCameraEdgeColour, corner[i], corner[(i + 1) % 4]);
    ZoCameraUseFrozen();
}

void ZoPortalDrawRect(const float *min, const float *max, uint32_t colour) {
    if (!ZoPortalDebugDraw)
        return;
    ZoCameraUseLive();
    // Screen fractions, y downwards.
    const float x0 = 0.5f * min[0] + 0.5f, x1 = 0.5f * max[0] + 0.5f;
    const float y0 = 0.5f - 0.5f * min[1], y1 = 0.5f - 0.5f * max[1];
    const float cx[4] = {x0, x1, x1, x0}, cy[4] = {y0, y0, y1, y1};
    ZoScreenVtx v[8] = {};
    for (int i = 0; i < 4; i++)
        for (int e = 0; e < 2; e++) {
            ZoScreenVtx &p = v[2 * i + e];
            const int k = (i + e) % 4;
            p.x = cx[k];
            p.y = cy[k];
            p.z = 1.0f;
            std::memcpy(p.colour, &colour, 4);
        }
    ZoRndrScreenLineList(v, nullptr, 8);
    ZoCameraUseFrozen();
}

void ZoPortalDrawClip(const float *plane, const ZoPortalRoom *room, const float *min,
                      const float *max) {
    if (!ZoPortalDebugDraw)
        return;
    const ZoVec eye = CameraPosition();
    ZoVec rays[4], cut[4];
    CornerRays(min, max, rays);
    ZoPlane p;
    std::memcpy(&p, plane, sizeof p);
    for (int i = 0; i < 4; i++)
        ZoPlaneRayIntersect(&p, &eye, &rays[i], &cut[i]);
    ZoPortalDrawRect(min, max, kRectColour);
    ZoCameraUseLive();
    for (int i = 0; i < 4; i++)
        Line(kClipColour, cut[i], cut[(i + 1) % 4]);
    for (int i = 0; i < 4; i++)
        LineToExit(kClipColour, room, cut[i], rays[i]);
    ZoCameraUseFrozen();
}
