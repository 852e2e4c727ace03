/*
 * Turns one stored contact into three solver rows, the normal row first and two friction rows that
 * point back to it. Set must supply a unit normal before AddRows runs, since the constructor
 * leaves it zero and Tangents divides by its length in a plane. The forces array seeds the rows.
 */
#include "gameapi/KovoSDK/Engine/ContactJoint.h"

#include <cfloat>
#include <cmath>

#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Engine/RigidMass.h"
#include "gameapi/KovoSDK/Toolkit/DebugDraw.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "zoerror.h"

ContactJoint::ContactJoint(RigidBody *a, RigidBody *b, uint32_t k, float f)
    : next(nullptr), prev(nullptr), massA(a ? a->mass : nullptr),
      massB(b ? b->mass : nullptr), point{0, 0, 0}, depth(0), normal{0, 0, 0},
      friction(f), forces{0, 0, 0}, key(k) {}

void ContactJoint::Set(const VuVec &p, const VuVec &n, float d) {
    if (d < 0) {
        ZO_ERROR("Negative Depth");
        return;
    }
    point[0] = p.x;
    point[1] = p.y;
    point[2] = p.z;
    normal[0] = n.x;
    normal[1] = n.y;
    normal[2] = n.z;
    depth = d;
}

void ContactJoint::Tangents(const VuVec &n, VuVec *t1, VuVec *t2) {
    // Choosing the plane by n.z keeps the squared length under the root at about 0.5 or more for a
    // unit normal. For n = (0, 0, 1), t1 is (0, -1, 0).
    if (std::fabs(n.z) > 0.70710677f) {
        float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        *t1 = KovoVec(0, -n.z * k, n.y * k, 0);
    } else {
        float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
        *t1 = KovoVec(-n.y * k, n.x * k, 0, 0);
    }
    *t2 = KovoCross(n, *t1);
}

void ContactJoint::AddRows(ConstraintRow *rows) const {
    const VuVec p = KovoVec(point[0], point[1], point[2]);
    const VuVec n = KovoVec(normal[0], normal[1], normal[2], 0);
    VuVec rA = KovoVec(0, 0, 0, 0), rB = KovoVec(0, 0, 0, 0);
    if (massA)
        rA = p - massA->position;
    // The stored point is on A; B's surface lies depth further along the normal.
    if (massB)
        rB = (p + n * depth) - massB->position;
    VuVec t[2];
    Tangents(n, &t[0], &t[1]);
    const VuVec axes[3] = {n, t[0], t[1]};
    for (int i = 0; i < 3; ++i) {
        ConstraintRow *row = &rows[i];
        ConstraintRowSetAxis(row, axes[i], rA, rB);
        // The normal row can only push. Friction rows are left open here and bounded through
        // normalRow.
        row->LowerLimit() = i == 0 ? 0.0f : -FLT_MAX;
        row->UpperLimit() = FLT_MAX;
        row->Friction() = friction;
        // A depth of 0.05 gives 0.5 * (0.05 - 0.02) = 0.015; at 0.02 or less the bias is 0.
        row->bias = i == 0 ? CONTACT_GAIN * std::fmax(depth - CONTACT_SLOP, 0.0f) : 0.0f;
        row->force = forces[i];
        row->massA = massA;
        row->massB = massB;
        row->normalRow = i == 0 ? nullptr : &rows[0];
    }
}

void ContactJoint::DebugDraw() const {
    DebugDrawCube(KovoVec(point[0], point[1], point[2]), 0x0fffffff, 0.1f);
}
