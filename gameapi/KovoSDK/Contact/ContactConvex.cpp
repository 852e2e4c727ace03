/*
 * Turns a GJK penetration between two convex shapes into a list of contacts. The penetration gives
 * a normal and a pair of witness points; each shape then supplies the vertex, edge or face that
 * faces the other, and the two features are reduced to one point or clipped against each other.
 * The features, planes and clipped corners live in one static record, so a second call must not
 * start before the first has finished.
 */
#include "gameapi/KovoSDK/Contact/Contact.h"
#include "gameapi/KovoSDK/Contact/contact_local.h"
#include "gameapi/KovoSDK/Gjk/GjkPenetration.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "gameapi/support/framework.h"

namespace {

// The module's record: scratch of one call; nothing in it outlives the call.
struct ConvexScratch {
    // The witness points are filled by the penetration query before the rest of each feature, and
    // both support queries depend on them.
    SupportFeature featureA, featureB;
    VuVec sidePlanes[20];
    VuVec clipped[CONTACT_CLIP_VERTICES];
};
ConvexScratch cv;

// GJK reports a depth this little as no contact.
constexpr float CONVEX_SKIN = 0.001f;

} // namespace

ContactResult *ContactConvexConvex(Geom *a, Geom *b) {
    ContactResult *list = nullptr;
    ContactConvex(&list, static_cast<GjkConvex *>(a), static_cast<GjkConvex *>(b));
    return list;
}

void ContactConvex(ContactResult **list, GjkConvex *a, GjkConvex *b) {
    VuVec n;
    // The skin comes off the reported depth: 0.051 becomes 0.05, while 0.0008 turns negative and
    // gives no contact.
    const float depth =
        GjkPenetration(*a, *b, &cv.featureA.witness, &cv.featureB.witness, &n) - CONVEX_SKIN;
    if (!(depth > 0)) // also GJK's "no result"
        return;
    // Each shape is asked along the normal that leads to the other, with w holding the offset of
    // the plane through the other shape's witness.
    VuVec da = n, db = -n;
    da.w = KovoDot(n, cv.featureB.witness);
    db.w = -KovoDot(n, cv.featureA.witness);
    a->GetSupportFeature(da, &cv.featureA);
    b->GetSupportFeature(db, &cv.featureB);
    ContactFromFeatures(list, &cv.featureA, &cv.featureB, &n, depth);
}

void ContactFromFeatures(ContactResult **list, SupportFeature *fa, SupportFeature *fb, VuVec *n,
                         float depth) {
    // Taken before the swap below, so the contact normal still points from the original B towards
    // the original A even when n is turned round.
    VuVec rn = -*n;
    rn.w = 0;
    if (fa->count > fb->count) {
        SupportFeature *t = fa;
        fa = fb;
        fb = t;
        *n = -*n;
    }
    // A vertex, or two crossed edges, gives one point under key 0; clipped corners start at key 1.
    // For an fa of two or more corners, what goes on has an fb of at least three.
    if (fa->count == 1 || (fa->count == 2 && fb->count == 2)) {
        ContactPush(list, fa->witness + *n * fa->margin, rn, depth, 0);
        return;
    }
    const int planes = fb->count < 20 ? fb->count : 20;
    for (int i = 0; i < planes; ++i) {
        const VuVec &v = fb->vertices[i];
        // The side plane holds the edge and the direction n, with its sign set by the winding so
        // that the inside is negative. It is not normalised, as clipping needs only signs and
        // ratios of distances.
        VuVec p = KovoCross(*n, fb->vertices[i + 1 < planes ? i + 1 : 0] - v);
        if (fb->winding == 0)
            p = -p;
        p.w = KovoDot(p, v);
        cv.sidePlanes[i] = p;
    }
    const int m = ClipPolygon(planes, fa->count, fa->vertices, cv.sidePlanes, cv.clipped);
    const float denom = KovoDot(*n, fb->normal);
    if (denom == 0)
        return;
    // Each corner is measured along n, not along fb's normal. With n = (0, 1, 0), fb's normal (0,
    // -1, 0), fb at y = 1, a corner at y = 1.2 and margins of 0.01 each, d = -0.2 / -1 + 0.02 =
    // 0.22.
    const float inv = 1.0f / denom, rounding = fa->margin + fb->margin;
    for (int k = 0; k < m; ++k) {
        const float d = KovoDot(cv.clipped[k] - fb->vertices[0], fb->normal) * inv + rounding;
        if (d > 0)
            ContactPush(list, cv.clipped[k] + *n * fa->margin, rn, d, uint32_t(k + 1));
    }
}

int ClipPolygon(int planeCount, int count, const VuVec *vertices, const VuVec *planes,
                VuVec *output) {
    return ClipAlternating<CONTACT_CLIP_VERTICES>(
        planeCount, count, vertices, output,
        [planes](int i, const VuVec &p) { return KovoDot(p, planes[i]) - planes[i].w; });
}

void ContactConvexReset() {
    FrameworkStateRenew(cv);
}
