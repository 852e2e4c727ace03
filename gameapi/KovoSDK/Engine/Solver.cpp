// The island solver: projected Gauss-Seidel over the step's rows. The
// masses' force and torque words hold the constraint accelerations, so each
// row touches only itself and its two masses.
#include <algorithm>
#include <cmath>

#include "gameapi/KovoSDK/Engine/ConstraintRow.h"
#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Engine/RigidMass.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"

namespace {

// Sets up one side of a row: its velocity term, its mass-scaled Jacobian,
// its share of the effective mass and its warm start.
void SetUpSide(RigidMass *&m, const VuVec &lin, const VuVec &ang, VuVec *mLin, VuVec *mAng,
               float force, float *jv, float *d) {
    if (!m)
        return;
    *jv += KovoDot(lin, m->velocity) + KovoDot(ang, m->angularVelocity);
    if (!m->worldInverseInertia) {
        m = nullptr; // immovable in this row
        return;
    }
    *mLin = lin * m->inverseMass;
    *mAng = KovoTimesColumn(*m->worldInverseInertia, ang);
    mAng->w = 1;
    *d += KovoDot(lin, *mLin) + KovoDot(ang, *mAng);
    m->force = m->force + *mLin * force;
    m->torque = m->torque + *mAng * force;
}

float Applied(const RigidMass *m, const VuVec &lin, const VuVec &ang) {
    return m ? KovoDot(lin, m->force) + KovoDot(ang, m->torque) : 0.0f;
}

void Push(RigidMass *m, const VuVec &mLin, const VuVec &mAng, float delta) {
    if (!m)
        return;
    m->force = m->force + mLin * delta;
    m->torque = m->torque + mAng * delta;
}

} // namespace

void KovoScene::SolveRows() {
    const float inv = invTimeStep;
    for (int i = 0; i < rowCount; ++i) {
        ConstraintRow &r = rows[i];
        float d = 0, jv = 0;
        SetUpSide(r.massA, r.linearA, r.angularA, &r.massLinearA, &r.massAngularA, r.force, &jv,
                  &d);
        SetUpSide(r.massB, r.linearB, r.angularB, &r.massLinearB, &r.massAngularB, r.force, &jv,
                  &d);
        r.InvEffectiveMass() = d == 0 ? 1.0f : 1.0f / d;
        r.rhs = (r.bias * inv - jv) * inv;
    }
    for (int it = 0; it < iterations; ++it)
        for (int i = 0; i < rowCount; ++i) {
            ConstraintRow &r = rows[i];
            float ja =
                Applied(r.massA, r.linearA, r.angularA) + Applied(r.massB, r.linearB, r.angularB);
            float delta = (r.rhs - ja) * r.InvEffectiveMass();
            if (r.normalRow) {
                r.UpperLimit() = std::fabs(r.Friction() * r.normalRow->force);
                r.LowerLimit() = -r.UpperLimit();
            }
            // Crossed limits settle on the lower one.
            float next = std::max(r.LowerLimit(), std::min(r.UpperLimit(), r.force + delta));
            delta = next - r.force;
            r.force = next;
            Push(r.massA, r.massLinearA, r.massAngularA, delta);
            Push(r.massB, r.massLinearB, r.massAngularB, delta);
        }
}
