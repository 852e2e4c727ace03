#pragma once
// A massless triangle-mesh body tied to a special of the level scene: the
// world switches it in and out by the special's flag and moves it with the
// special every frame (KovoScene::UpdateMeshLinks). The mesh arrays stay
// in the scene's physics block.
#include <cstddef>
#include <cstdint>

#include "gameapi/KovoSDK/Engine/Memory.h"
#include "zomath.h"

class RigidBody;
struct ZoGScn;

// One mesh-link record of the scene's physics block, pointers resolved.
struct MeshLinkRecord {
    const VuVec *vertices;
    const uint16_t *indices; // three per triangle
    uint16_t vertexCount;
    uint16_t triangleCount;
    int16_t specialIndex; // negative: no link is made
    uint16_t unused;
};
static_assert(sizeof(MeshLinkRecord) == 16 && offsetof(MeshLinkRecord, vertexCount) == 8 &&
              offsetof(MeshLinkRecord, specialIndex) == 12);

struct MeshBodyLink {
    MeshBodyLink() : next(nullptr), prev(nullptr), word(0), body(nullptr) {}
    // Builds the body over the record's mesh and places it at its special; a
    // special that does not exist leaves it at the identity without a
    // controller. A record without arrays or triangles, or with an index
    // past its vertices, is refused with a warning and leaves body null.
    MeshBodyLink(const MeshLinkRecord &record, ZoGScn *scene, bool withMass);

    MeshBodyLink *next; // the world's list
    MeshBodyLink *prev;
    uint32_t word; // its creator's
    RigidBody *body;
};
static_assert(sizeof(MeshBodyLink) == 16);
