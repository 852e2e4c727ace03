#include "thingsscene.h"

#include <cstring>

#include "gscfile.h"

namespace zotools {

std::vector<std::string> ThingsSceneSpecials() {
    std::vector<std::string> names;
    for (int level = 1; level <= 3; ++level)
        for (char kind = 'A'; kind <= 'F'; ++kind)
            names.push_back(std::string("KeloAmmo_") + kind + "_Lvl" + char('0' + level));
    for (const char *n :
         {"Canister_Chrome", "Canister_Blue", "Tarnevox_HealthHeart", "Pelzo_Silver", "Pelzo_Gold",
          "Pelzo_Black", "ENEMY_SHIELD", "green_laser", "Halo1", "Halo2", "LightShaft"})
        names.push_back(n);
    return names;
}

std::vector<uint8_t> WriteSpecialsScene(const std::vector<std::string> &specials) {
    GscWriter w;
    std::vector<int32_t> names;
    for (const std::string &s : specials)
        names.push_back(w.Name(s));
    w.NameTable();
    std::vector<uint8_t> mtl(464, 0);
    const int32_t none = -1;
    const float one = 1.0f;
    std::memcpy(&mtl[420], &none, 4); // no texture
    std::memcpy(&mtl[416], &one, 4);  // opaque
    for (int k = 0; k < 3; k++)
        std::memcpy(&mtl[384 + 4 * k], &one, 4);
    w.MaterialSet({mtl});
    std::vector<uint8_t> stream;
    PutTag(&stream, GSC_TAG_NEXT, 0, 16);
    PutTag(&stream, GSC_TAG_RET, 0, 0);
    GscObject o;
    o.geoms = {{0, stream}};
    o.min = {-0.5f, -0.5f, -0.5f};
    o.max = {0.5f, 0.5f, 0.5f};
    w.ObjectSet({o});
    std::vector<GscInstance> instances;
    std::vector<GscSpecial> records;
    for (size_t i = 0; i < specials.size(); i++) {
        GscInstance in;
        in.matrix[12] = 10.0f * float(i);
        in.flags = 1;
        instances.push_back(in);
        records.push_back({int32_t(i), names[i]});
    }
    w.InstanceSet(instances);
    w.SpecialSet(records);
    return w.Bytes();
}

std::vector<uint8_t> WriteThingsScene() {
    return WriteSpecialsScene(ThingsSceneSpecials());
}

} // namespace zotools
