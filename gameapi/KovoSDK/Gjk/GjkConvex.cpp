#include "gameapi/KovoSDK/Gjk/GjkConvex.h"

#include "gameapi/KovoSDK/Toolkit/KovoVec.h"

GjkConvex::GjkConvex() {
    flags |= GEOM_CONVEX;
}
GjkConvex::~GjkConvex() {}
float GjkConvex::GetMargin() {
    return 0.0f;
}
void GjkConvex::GetSupportFeature(const VuVec &, SupportFeature *) {}

MinkowskiDiff::~MinkowskiDiff() {}

VuVec MinkowskiDiff::GetSupport(const VuVec &d) {
    VuVec a = shapeA->GetSupport(d);
    return a - shapeB->GetSupport(-d);
}
