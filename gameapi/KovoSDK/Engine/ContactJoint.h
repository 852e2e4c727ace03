#pragma once
// The three rows of one contact point (normal and two friction rows), kept
// by its agent under the contact's key from step to step so that the solved
// forces warm-start the next step. A plain pool record.
#include <cstdint>

#include "gameapi/KovoSDK/Engine/ConstraintRow.h"
#include "gameapi/KovoSDK/Engine/Memory.h"

class RigidBody;

// Penetration left uncorrected; beyond it half the excess goes per step.
constexpr float CONTACT_SLOP = 0.02f;
constexpr float CONTACT_GAIN = 0.5f;

class ContactJoint : public KovoMem<ContactJoint> {
  public:
    ContactJoint(RigidBody *a, RigidBody *b, uint32_t key, float friction);
    void Set(const VuVec &point, const VuVec &normal, float depth); // fatal "Negative Depth"
    void AddRows(ConstraintRow *rows) const;
    void DebugDraw() const; // the point as a small cube
    // The two tangents of the friction rows about a unit normal.
    static void Tangents(const VuVec &normal, VuVec *t1, VuVec *t2);

    ContactJoint *next; // the agent's list
    ContactJoint *prev;
    RigidMass *massA; // null: no mass or no body
    RigidMass *massB;
    float point[3]; // on A, world space
    float depth;
    float normal[3]; // unit, from B towards A
    float friction;
    float forces[3]; // normal, first and second friction row
    uint32_t key;
};
static_assert(sizeof(ContactJoint) == 64);
