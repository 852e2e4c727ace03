#pragma once
// The editor's wire markers as coloured lines on the end-of-frame debug-line
// queue, and the ground below a point. Nothing is kept but the ground geom.
#include <cstdint>

#include "zomath.h"

class Geom;

constexpr float ED_NO_GROUND = 2000000.0f;

void EdDrawLine(const ZoVec &a, const ZoVec &b, uint32_t colour);
void EdDrawAxisCross(const ZoVec &p, uint32_t colour, float halfSize);
void EdDrawCircle(const ZoVec &c, uint32_t colour, float radius);
void EdDrawSphere(const ZoVec &c, uint32_t colour, float radius, float verticalScale);
void EdDrawMarkerBox(const VuMtx &m, uint32_t colour, float halfSize);
void EdDrawArrow(const VuMtx &m, uint32_t colour, float size);
// The ground's height below p (a ray from h above it), or ED_NO_GROUND.
float EdGetGroundHeight(const ZoVec &p, int skipMask, float passedOn, float h);
void EdSetGroundGeom(Geom *geom);
Geom *EdGetGroundGeom();
void EdDrawReset(); // no ground geom
