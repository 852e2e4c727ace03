// Mesh bodies. The mesh arrays come from the scene's physics block, so the
// record is checked before the shape keeps pointers into it: a triangle
// index past the vertex array would send every later cast outside it.
#include "gameapi/KovoSDK/Engine/MeshBodyLink.h"

#include "gameapi/KovoSDK/Engine/RigidBody.h"
#include "gameapi/KovoSDK/Engine/RigidMass.h"
#include "gameapi/KovoSDK/Geoms/MeshGeom.h"
#include "zoerror.h"
#include "zospecial.h"

namespace {

// 1 when the arrays are present and every index names a vertex.
int MeshRecordValid(const MeshLinkRecord &r) {
    if (!r.vertices || !r.indices || r.vertexCount == 0 || r.triangleCount == 0) {
        ZO_WARNING("Mesh link %d: no mesh (%d vertices, %d triangles)", int(r.specialIndex),
                   int(r.vertexCount), int(r.triangleCount));
        return 0;
    }
    for (int i = 0; i < 3 * int(r.triangleCount); ++i)
        if (r.indices[i] >= r.vertexCount) {
            ZO_WARNING("Mesh link %d: index %d of triangle %d past its %d vertices",
                       int(r.specialIndex), int(r.indices[i]), i / 3, int(r.vertexCount));
            return 0;
        }
    return 1;
}

} // namespace

MeshBodyLink::MeshBodyLink(const MeshLinkRecord &record, ZoGScn *scene, bool withMass)
    : MeshBodyLink() {
    ZoHSpecial special;
    ZoSpecialGetByIndex(&special, scene, record.specialIndex);
    if (!MeshRecordValid(record))
        return;
    MeshGeom *geom =
        new MeshGeom(record.vertexCount, record.vertices, record.triangleCount, record.indices);
    RigidMass *mass = withMass ? new RigidMass() : nullptr;
    body = new RigidBody(mass, geom);
    body->AttachSpecial(special, 0); // a missing special leaves the identity
}
