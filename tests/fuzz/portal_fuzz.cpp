// Rooms-and-portals images: read into a set, then walked from a camera on
// the z axis (the first byte picks its depth and whether the scene marks a
// bit array or its instances' flags), then released.
#include <vector>

#include "harness.h"
#include "zogscn.h"
#include "zoportal.h"

namespace {

constexpr int kObjects = 16;

std::vector<uint32_t> image;
uint32_t imageSize = 0;
int choice = 0;

void Run() {
    ZoPortalSet set{};
    if (!ZoPortalSetFromChunk(&set, image.data(), imageSize))
        return;
    float spheres[kObjects * 4], boxes[kObjects * 8];
    ZoGScnInstance instances[kObjects] = {};
    for (int i = 0; i < kObjects; i++) {
        const float z = float(i) * 2.0f;
        const float s[4] = {0, 0, z, 0.5f},
                    b[8] = {-0.5f, -0.5f, z - 0.5f, 0, 0.5f, 0.5f, z + 0.5f, 0};
        for (int k = 0; k < 4; k++)
            spheres[i * 4 + k] = s[k];
        for (int k = 0; k < 8; k++)
            boxes[i * 8 + k] = b[k];
    }
    ZoDisplayScene display{};
    ZoGScn scene{};
    scene.vis.portals = &set;
    scene.instanceCount = scene.boundsCount = kObjects;
    scene.spheres = spheres;
    scene.boxes = boxes;
    scene.instances = instances;
    scene.displayScene = (choice & 1) ? &display : nullptr;
    ZoPortalEnable = 1;
    ZoPortalFrameReset();
    zofuzz::LookFrom(0, 0, float(choice >> 1) * 5.0f);
    ZoPortalVisibility(&scene);
    ZoPortalFrameReset();
    ZoPortalSetRelease(&set);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (!size)
        return 0;
    choice = data[0] & 15;
    data++, size--;
    zofuzz::CopyAligned(data, size, &image);
    imageSize = uint32_t(size);
    zofuzz::OnConsole(Run);
    return 0;
}
