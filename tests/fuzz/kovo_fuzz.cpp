// Physics blocks ("KOVO" images): relocated in place where a scene file's
// chunk contents lie (8 past a 16-byte boundary), then loaded into a fresh
// world over a lent pool: the block check must refuse whatever would take
// the loader or the shapes it builds outside the image, and the bodies made
// are then asked a ray and an ellipsoid query.
#include <cstdint>
#include <cstring>
#include <vector>

#include "gameapi/KovoSDK/Engine/KovoScene.h"
#include "gameapi/KovoSDK/Engine/LevelPhysics.h"
#include "gameapi/KovoSDK/Engine/Memory.h"
#include "gameapi/KovoSDK/Toolkit/KovoVec.h"
#include "harness.h"
#include "zodll.h"
#include "zogscn.h"

namespace {

constexpr uint32_t kPoolBytes = 8 << 20;
std::vector<VuVec> store;
std::vector<VuVec> pool;
int imageSize = 0;

void Run() {
    uint8_t *image = reinterpret_cast<uint8_t *>(store.data()) + 8;
    auto *block = static_cast<KovoPhysicsBlock *>(ZoRelocateImage(image, imageSize));
    if (!block)
        return;
    uint32_t top = uint32_t(uintptr_t(pool.data()));
    KovoMemInit(&top, top + kPoolBytes);
    KovoScene *world = new KovoScene(KOVOSCENE_MAXBODIES, KOVOSCENE_MAXPAIRS);
    ZoGScn scene{};
    scene.physics = block;
    KovoScene::LoadLevelPhysics(world, &scene);
    KovoRay ray{};
    ray.start = KovoVec(0.5f, 50, 0.5f);
    ray.direction = KovoVec(0, -1, 0, 0);
    ray.maxDistance = ray.maxAccept = 100;
    KovoHit hit{};
    world->RayCast(ray, hit, KOVORAY_POINT, 0xFFFF);
    ray.radius = 0.5f;
    ray.heightScale = 1.5f;
    world->EllipseCastEx(ray, hit, KOVORAY_TRACK_NEAREST, 0xFFFF);
    KovoMemInit(nullptr, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > (1u << 20))
        return 0;
    store.assign(size / 16 + 2, VuVec{});
    std::memcpy(reinterpret_cast<uint8_t *>(store.data()) + 8, data, size);
    if (pool.empty())
        pool.resize(kPoolBytes / 16);
    imageSize = int(size);
    zofuzz::OnConsole(Run);
    return 0;
}
