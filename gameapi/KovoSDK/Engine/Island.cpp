// Islands. Pushes go to the head of a list; a merge appends the absorbed
// island's lists at the tails of the kept one's, order kept.
#include "gameapi/KovoSDK/Engine/Island.h"

#include "gameapi/KovoSDK/Engine/Agent.h"
#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Engine/RigidBody.h"

namespace {

template <class T> void AppendList(T **head, T *list) {
    if (!list)
        return;
    if (!*head) {
        *head = list;
        return;
    }
    T *tail = *head;
    while (tail->next)
        tail = tail->next;
    tail->next = list;
    list->prev = tail;
}

} // namespace

bool IslandCounts(const RigidBody *b) {
    return b && (b->mass || b->Is(RIGIDBODY_KINEMATIC));
}

Island *Island::Create() {
    return KovoNew<Island>(Island{nullptr, nullptr, 0, nullptr, nullptr, nullptr});
}

void Island::PushBody(RigidBody *b) {
    b->prev = nullptr;
    b->next = bodies;
    if (bodies)
        bodies->prev = b;
    bodies = b;
    b->island = this;
    if (!b->Is(RIGIDBODY_ASLEEP))
        flags |= ISLAND_AWAKE;
}

void Island::UnlinkBody(RigidBody *b) {
    if (b->prev)
        b->prev->next = b->next;
    else if (bodies == b)
        bodies = b->next;
    if (b->next)
        b->next->prev = b->prev;
    b->next = b->prev = nullptr;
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
    AppendList(&keep->bodies, other->bodies);
    AppendList(&keep->agents, other->agents);
    world->UnlinkIsland(other);
    KovoFree(other);
}
