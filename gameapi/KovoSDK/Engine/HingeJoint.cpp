// Hinge joints. Rows 3 and 4 measure the bodies' relative turning about two
// directions perpendicular to A's axis; they drive the cross product of the
// two axes to zero. Only half their solved forces are kept for the next
// step, which damps the warm start of the stiff angular rows.
#include "gameapi/KovoSDK/Engine/HingeJoint.h"

#include <cfloat>
#include <cmath>

#include "gameapi/KovoSDK/Engine/ContactJoint.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "zoerror.h"

namespace {

constexpr float HINGE_LINEAR_GAIN = 0.3f;
constexpr float HINGE_ANGULAR_GAIN = 0.5f;

} // namespace

int HingeAttach(Joint *j, RigidBody *a, RigidBody *b, const VuVec &anchor, const VuVec &axis,
                const HingeLocals &local, VuVec *u) {
    const float len = std::sqrt(KovoLengthSq(axis));
    // The negated test also catches a NaN length. Returning here, before the first store, leaves
    // the joint's bodies and stored vectors as they were.
    if (!(len > 0) || !std::isfinite(len)) {
        ZO_WARNING("Hinge axis (%g, %g, %g) has no direction", double(axis.x), double(axis.y),
                   double(axis.z));
        return 0;
    }
    *u = axis * (1.0f / len);
    u->w = 1;
    j->bodyA = a;
    j->bodyB = b;
    *local.v[0] = *local.v[1] = *u;
    *local.v[2] = *local.v[3] = KovoVec(anchor.x, anchor.y, anchor.z, 1);
    // A present body's world values are replaced by ones in its own axes, so that the axis and
    // anchor follow the body as it moves.
    if (a) {
        *local.v[0] = JointToBody(a, *u);
        *local.v[2] = JointLocalPoint(a, anchor);
    }
    if (b) {
        *local.v[1] = JointToBody(b, *u);
        *local.v[3] = JointLocalPoint(b, anchor);
    }
    return 1;
}

// Undoes the storage of HingeAttach with the bodies' current transforms. For an absent body the
// stored vectors are already world values and its offset stays zero.
void HingeFrameCompute(HingeFrame *f, const RigidBody *a, const RigidBody *b,
                       const HingeLocals &local) {
    f->aA = *local.v[0];
    f->aB = *local.v[1];
    f->pA = *local.v[2];
    f->pB = *local.v[3];
    f->rA = f->rB = KovoVec(0, 0, 0, 0);
    if (a) {
        f->rA = KovoRowTimes(*local.v[2], a->transform);
        f->aA = KovoRowTimes(*local.v[0], a->transform);
        f->pA = JointCentre(a) + f->rA;
    }
    if (b) {
        f->rB = KovoRowTimes(*local.v[3], b->transform);
        f->aB = KovoRowTimes(*local.v[1], b->transform);
        f->pB = JointCentre(b) + f->rB;
    }
}

void HingeFrameAddRows(const HingeFrame &f, ConstraintRow *rows, float linearGain,
                       float angularGain, const float *forces, RigidMass *massA, RigidMass *massB) {
    // Taken from A to B because a row measures A's velocity minus B's: a positive bias moves A's
    // point towards B's. A gap of 0.1 on x with gain 0.3 gives row 0 a bias of 0.03.
    const VuVec gap = f.pB - f.pA;
    const float gaps[3] = {gap.x, gap.y, gap.z};
    VuVec t[2];
    // The tangents are rebuilt from A's current axis, so rows 3 and 4 constrain turning across the
    // axis and leave turning about it free.
    ContactJoint::Tangents(f.aA, &t[0], &t[1]);
    const VuVec bend = KovoCross(f.aA, f.aB);
    for (int i = 0; i < 5; ++i) {
        ConstraintRow *row = &rows[i];
        if (i < 3) {
            ConstraintRowSetAxis(row, KovoVec(i == 0, i == 1, i == 2, 0), f.rA, f.rB);
            row->bias = linearGain * gaps[i];
        } else {
            const VuVec &n = t[i - 3];
            row->linearA = row->linearB = KovoVec(0, 0, 0, 0);
            row->angularA = KovoVec(n.x, n.y, n.z, 0);
            row->angularB = KovoVec(-n.x, -n.y, -n.z, 0);
            // The minus matches the rows' angular sign, where a point row uses n x rA and not rA x
            // n. With aA = (0, 0, 1) and aB about (0.1, 0, 1), bend is (0, 0.1, 0) and the first
            // tangent (0, -1, 0), so at gain 0.5 row 3 gets a bias of 0.05 and row 4 gets 0.
            row->bias = -angularGain * KovoDot(bend, n);
        }
        // Both limits are open because a hinge must pull as well as push.
        row->LowerLimit() = -FLT_MAX;
        row->UpperLimit() = FLT_MAX;
        row->Friction() = 0;
        row->force = forces[i];
        row->massA = massA;
        row->massB = massB;
        row->normalRow = nullptr;
    }
}

HingeJoint::HingeJoint(RigidBody *a, RigidBody *b, const VuVec &anchor, const VuVec &axis)
    : localAxisA{0, 0, 0, 1}, localAxisB{0, 0, 0, 1}, localAnchorA{0, 0, 0, 1},
      localAnchorB{0, 0, 0, 1}, forces{0, 0, 0, 0, 0}, linearGain(HINGE_LINEAR_GAIN),
      angularGain(HINGE_ANGULAR_GAIN) {
    rowCount = 5;
    Attach(a, b, anchor, axis);
}

void HingeJoint::Attach(RigidBody *a, RigidBody *b, const VuVec &anchor, const VuVec &axis) {
    VuVec u;
    if (!HingeAttach(this, a, b, anchor, axis, Locals(), &u))
        return;
    // Forces solved for the previous bodies or anchor would be a wrong warm start for the new
    // attachment. They are cleared only once HingeAttach has succeeded.
    for (float &f : forces)
        f = 0;
    active = 1;
}

void HingeJoint::AddRows(ConstraintRow *rows) {
    // Both gains are rewritten on each call, so a value stored in these fields from outside does
    // not last into the rows.
    linearGain = HINGE_LINEAR_GAIN;
    angularGain = HINGE_ANGULAR_GAIN;
    HingeFrame f;
    HingeFrameCompute(&f, bodyA, bodyB, Locals());
    HingeFrameAddRows(f, rows, linearGain, angularGain, forces, JointMass(bodyA), JointMass(bodyB));
    rowCount = 5;
}

void HingeJoint::ReadBack(const ConstraintRow *base) {
    // base is the start of a shared row array, and firstRow must still be the offset at which this
    // joint's five rows were written.
    const ConstraintRow *r = base + firstRow;
    for (int i = 0; i < 5; ++i)
        forces[i] = i < 3 ? r[i].force : 0.5f * r[i].force;
}

void HingeJoint::DebugDraw() {}
