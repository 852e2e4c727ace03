// Joints. Every row follows one convention: along a direction n it
// measures n . (velocity of the point on A - velocity of the point on B),
// with a point's velocity v + r x w, so a positive force pushes A along +n.
#include "gameapi/KovoSDK/Engine/Joint.h"

#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Engine/RigidMass.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"

void ConstraintRowSetAxis(ConstraintRow *row, const VuVec &n, const VuVec &rA, const VuVec &rB) {
    row->linearA = KovoVec(n.x, n.y, n.z, 0);
    row->angularA = KovoCross(n, rA);
    row->linearB = KovoVec(-n.x, -n.y, -n.z, 0);
    row->angularB = KovoCross(rB, n);
    row->angularA.w = row->angularB.w = 0;
}

Joint::Joint() : active(0), bodyA(nullptr), bodyB(nullptr), rowCount(0), firstRow(0) {}

void Joint::DebugDraw() {}

VuVec JointCentre(const RigidBody *b) {
    return b->mass ? b->mass->position : KovoRow(b->transform, 3);
}

VuVec JointToBody(const RigidBody *b, const VuVec &v) {
    VuVec l = KovoTimesColumn(b->transform, v);
    l.w = 1;
    return l;
}

VuVec JointLocalPoint(const RigidBody *b, const VuVec &p) {
    return JointToBody(b, p - JointCentre(b));
}

RigidMass *JointMass(const RigidBody *b) {
    return b ? b->mass : nullptr;
}
