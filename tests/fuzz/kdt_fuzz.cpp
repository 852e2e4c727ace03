// Terrain images ("NKDT"): relocated and checked in place; a block that is
// accepted is then walked by every query of the shape, which must stay
// inside the image and inside its stack, and by a terrain mover sliding
// across it.
#include <cstdint>
#include <vector>

#include "gameapi/KovoSDK/Engine/TerrainMover.h"
#include "gameapi/KovoSDK/Geoms/KdTerrain.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "harness.h"

namespace {

std::vector<uint32_t> words;
int imageSize = 0;

void Run() {
    KdTerrainData *data = KdTerrainRelocate(words.data(), imageSize);
    if (!data)
        return;
    KdTerrain terrain(data);
    VuVec lo, hi;
    terrain.GetAABB(&lo, &hi);
    int32_t faces[64];
    TerrainTriangle tris[64];
    terrain.CollectFaces(lo, hi, 64, faces);
    terrain.CollectTriangles(lo, hi, 64, tris);
    const VuVec centre = (lo + hi) * 0.5f;
    terrain.CollectColumnTriangles(centre, tris, 64);
    terrain.CollectColumnTriangles(lo, tris, 64);
    VuVec q;
    terrain.FindClosestPoint(centre, &q, 1.0f);
    TerrainMover mover;
    mover.position = KovoVec(centre.x, hi.y, centre.z);
    mover.move = (lo - hi) * 0.5f;
    TerrainContact contacts[4];
    int count = 0;
    mover.Move(terrain, contacts, &count, 4);
    mover.move = (hi - lo) * 0.25f;
    mover.MoveAndDrop(terrain, lo.y - hi.y);
    terrain.SetSkipMask(1);
    terrain.CollectTriangles(KovoVec(-1e30f, -1e30f, -1e30f), KovoVec(1e30f, 1e30f, 1e30f), 64,
                             tris);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zofuzz::CopyAligned(data, size, &words);
    imageSize = int(size);
    zofuzz::OnConsole(Run);
    return 0;
}
