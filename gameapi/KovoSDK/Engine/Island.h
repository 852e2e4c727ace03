#pragma once
// A group of bodies connected by agents or joints, stepped and put to sleep
// as a whole. Bodies that have no mass and are not kinematic are the fixed
// world and join no island.
#include <cstdint>

#include "gameapi/KovoSDK/Engine/Memory.h"

class RigidBody;
class KovoScene;
class Joint;
struct Agent;

constexpr uint32_t ISLAND_AWAKE = 0x1;
constexpr uint32_t ISLAND_SPLIT = 0x2; // regroup before the next step
constexpr uint32_t ISLAND_FAST = 0x4;  // an agent holds a fast geom

struct Island {
    Island *next; // the world's island list
    Island *prev;
    uint32_t flags;
    RigidBody *bodies; // linked through the bodies' next and prev
    Joint *joints;
    Agent *agents;

    static Island *Create(); // pool block, lists empty, flags 0
    static void Merge(Island *keep, Island *other, KovoScene *world);
    // One step of the island's bodies: contacts, gravity and forces, the
    // rows of its joints and contacts solved together, integration, rest.
    void Step(KovoScene *world);
    // Continuous collision before the contacts: each swept pair of convex
    // geoms with a fast one is taken back over the last step's motion and
    // moved forward again only to just past its first time of impact.
    void SweepFast(KovoScene *world);
    void PushBody(RigidBody *b); // at the head; awake unless the body sleeps
    void UnlinkBody(RigidBody *b);
    // The box round its bodies' boxes: white while awake, blue asleep.
    void DebugDraw();
    bool Empty() const { return !bodies && !joints && !agents; }
};
static_assert(sizeof(Island) == 24);

// Whether a body takes part in islands (a mass or the kinematic flag).
bool IslandCounts(const RigidBody *b);

// World inverse inertia tensors an island step holds at most.
constexpr int ISLAND_MAX_MASSES = 200;
// Pairs the fast pre-pass sweeps in one island (further ones are not swept),
// the relative move of a step above which a pair is swept, and how far
// past the time of impact a swept geom is placed.
constexpr int ISLAND_SWEPT_PAIRS = 50;
constexpr float ISLAND_FAST_MOVE = 20.0f;
constexpr float ISLAND_PAST_IMPACT = 0.05f;
