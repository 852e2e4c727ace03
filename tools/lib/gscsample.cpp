#include "gscsample.h"

#include <cstring>

#include "gscfile.h"

namespace zotools {

std::vector<uint8_t> GscSampleScene() {
    GscWriter w;
    const int32_t door = w.Name("Door_1"), clip = w.Name("clippass_40"), path = w.Name("walk"),
                  bin = w.Name("Settings");
    w.NameTable();
    std::vector<uint8_t> mtl(464, 0);
    const int32_t none = -1;
    const float one = 1.0f;
    std::memcpy(&mtl[420], &none, 4); // no texture
    std::memcpy(&mtl[416], &one, 4);  // opaque
    for (int k = 0; k < 3; k++)
        std::memcpy(&mtl[384 + 4 * k], &one, 4); // white
    w.MaterialSet({mtl});
    std::vector<uint8_t> stream;
    PutTag(&stream, GSC_TAG_NEXT, 0, 16);
    PutTag(&stream, GSC_TAG_RET, 0, 0);
    GscObject cube;
    cube.geoms = {{0, stream}};
    cube.min = {-1, -1, -1};
    cube.max = {1, 1, 1};
    w.ObjectSet({cube});
    GscInstance a, b;
    b.matrix[12] = 4;
    w.InstanceSet({a, b});
    w.SpecialSet({{1, door}, {0, clip}});
    w.SplineSet({{path, {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}}}});
    w.BoundsSet({{0, 0, 0, 1.75f}, {4, 0, 0, 1.75f}},
                {{-1, -1, -1, 0, 1, 1, 1, 0}, {3, -1, -1, 0, 5, 1, 1, 0}});
    w.BinHeader({bin});
    w.Bin({1, 0, 0, 0});
    size_t items;
    SelfRelImage d =
        DisplaySceneImage({{uint32_t(GSC_ITEM_MTL) << 16, 0},
                           {uint32_t(GSC_ITEM_GEOMCALL) << 16 | GSC_TAG_CALL << 28, 0}},
                          &items);
    std::vector<uint8_t> call;
    PutTag(&call, GSC_TAG_RET, 0, 0);
    const size_t geometry = d.Add(call.data(), call.size(), 128);
    d.Pointer(items + 16 + 4, geometry);
    w.DisplayList(d);
    return w.Bytes();
}

} // namespace zotools
