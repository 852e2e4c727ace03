#pragma once
// One scalar constraint of the island solver. A row measures
// n . (velocity of the anchor on A - velocity of the anchor on B); rows lie
// back to back in the free pool memory, ten quadwords each, so that the
// vector unit reads them straight.
#include <cstddef>

#include "zomath.h"

class RigidMass;

struct ConstraintRow {
    VuVec linearA;  // w: lowerLimit
    VuVec angularA; // w: upperLimit
    VuVec linearB;  // w: invEffectiveMass, 1 / (J M^-1 J^T), 1 when that is 0
    VuVec angularB; // w: friction of a friction row
    VuVec massLinearA;
    VuVec massAngularA;
    VuVec massLinearB;
    VuVec massAngularB;
    float rhs;        // acceleration the row asks for
    float bias;       // position target: J v after the step is driven to bias / timeStep
    float force;      // warm-start force in, solved force out
    RigidMass *massA; // null: immovable in this row
    RigidMass *massB;
    ConstraintRow *normalRow; // a friction row's contact row, which bounds its force

    float &LowerLimit() { return linearA.w; }
    float &UpperLimit() { return angularA.w; }
    float &InvEffectiveMass() { return linearB.w; }
    float &Friction() { return angularB.w; }
};
static_assert(sizeof(ConstraintRow) == 160);
static_assert(offsetof(ConstraintRow, rhs) == 128 && offsetof(ConstraintRow, normalRow) == 148);

// Writes the Jacobian of a row along n between anchors with offsets rA and
// rB from the two centres of mass: linearA n, angularA n x rA, linearB -n,
// angularB rB x n. The fourth lanes become 0; limits and scalar words are
// the caller's.
void ConstraintRowSetAxis(ConstraintRow *row, const VuVec &n, const VuVec &rA, const VuVec &rB);
