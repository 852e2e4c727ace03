// Islands. Pushes go to the head of a list; a merge appends the absorbed
// island's lists at the tails of the kept one's, order kept.
#include "gameapi/KovoSDK/Engine/Island.h"

#include "gameapi/KovoSDK/Engine/Agent.h"
#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Toolkit/KovoList.h"

bool IslandCounts(const RigidBody *b) {
    return b && (b->mass || b->Is(RIGIDBODY_KINEMATIC));
}

Island *Island::Create() {
    return KovoNew<Island>(Island{nullptr, nullptr, 0, nullptr, nullptr, nullptr});
}

void Island::PushBody(RigidBody *b) {
    KovoListPush(&bodies, b);
    b->island = this;
    if (!b->Is(RIGIDBODY_ASLEEP))
        flags |= ISLAND_AWAKE;
}

void Island::UnlinkBody(RigidBody *b) {
    KovoListUnlink(&bodies, b);
}

void Island::Merge(Island *keep, Island *other, KovoScene *world) {
    keep->flags |= other->flags & ISLAND_FAST;
    for (RigidBody *b = other->bodies; b; b = b->next) {
        b->island = keep;
        if (!b->Is(RIGIDBODY_ASLEEP))
            keep->flags |= ISLAND_AWAKE;
    }
    for (Agent *a = other->agents; a; a = a->next)
        a->island = keep;
    KovoListAppend(&keep->bodies, other->bodies);
    KovoListAppend(&keep->agents, other->agents);
    world->UnlinkIsland(other);
    KovoFree(other);
}
