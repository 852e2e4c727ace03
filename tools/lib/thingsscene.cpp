/*
 * Writes a scene that holds one instance and one special record for each name given. Names are
 * matched to looks by LookOf, whose result indexes the object list that WriteSpecialsScene builds,
 * so the look table, LookOf and that list must keep the same order. The shapes are crossed upright
 * planes with shading baked into their vertex colours, each stream closed by a single return tag.
 */
#include "thingsscene.h"

#include <cstring>

#include "gscfile.h"
#include "gscsample.h"

namespace zotools {

namespace {

// The pickups' look: a small diamond crossed with itself, lit from above
// by its colours, one object per colour; object 0 is empty.
struct Look {
    const char *name;
    uint32_t r, g, b;
};
// A look's place here fixes its object number, one higher than its index. The names are prefixes,
// so "KeloAmmo_" serves every kind and level.
const Look kLooks[] = {
    {"KeloAmmo_", 0x80, 0x68, 0x10},     {"Canister_Chrome", 0x70, 0x70, 0x78},
    {"Canister_Blue", 0x18, 0x30, 0x80}, {"Tarnevox_HealthHeart", 0x80, 0x10, 0x18},
    {"Pelzo_Silver", 0x78, 0x78, 0x78},  {"Pelzo_Gold", 0x80, 0x70, 0x00},
    {"Pelzo_Black", 0x18, 0x18, 0x20},
};
constexpr int kLookCount = int(sizeof(kLooks) / sizeof(kLooks[0]));
constexpr float kHalf = 0.2f;

// The light shaft's beam stands on its own object, after the looks'.
constexpr int kShaftObject = kLookCount + 1;

// The first matching prefix wins, so a longer name that begins with an earlier entry would need to
// stand before it. Names without a look, such as "Halo1", get the empty object 0.
int LookOf(const std::string &name) {
    for (int i = 0; i < kLookCount; i++)
        if (!name.compare(0, std::strlen(kLooks[i].name), kLooks[i].name))
            return i + 1;
    if (name == "LightShaft")
        return kShaftObject;
    return 0;
}

std::vector<uint8_t> DiamondStream(const Look &c) {
    std::vector<uint8_t> out;
    for (int plane = 0; plane < 2; plane++) {
        std::vector<GscStripVertex> strip;
        // The corners run top, side, side, bottom, so a four-vertex strip covers the diamond with
        // two triangles sharing the middle edge.
        const float side[4][2] = {{0, kHalf}, {-kHalf, 0}, {kHalf, 0}, {0, -kHalf}};
        for (int k = 0; k < 4; k++) {
            const float shade = k == 0 ? 1.0f : k == 3 ? 0.45f : 0.75f;
            GscStripVertex v{};
            // The first pass lies in the x-y plane and the second in the z-y plane, so the shape
            // shows from the front and from the side.
            v.x = plane ? 0 : side[k][0];
            v.z = plane ? side[k][0] : 0;
            v.y = side[k][1];
            // The product is truncated: 0x80 gives 128 at the top, 96 at the sides and 57 at the
            // bottom.
            v.r = uint32_t(float(c.r) * shade);
            v.g = uint32_t(float(c.g) * shade);
            v.b = uint32_t(float(c.b) * shade);
            strip.push_back(v);
        }
        GscStripBatch(&out, strip, false);
    }
    PutTag(&out, GSC_TAG_RET, 0, 0);
    return out;
}

} // namespace

// Uses the same two crossed planes as the diamonds, but with a foot pair of vertices at y = 0 and
// then a top pair, so the instance's position is the foot of the beam and not its middle.
std::vector<uint8_t> LightShaftStream() {
    std::vector<uint8_t> out;
    for (int plane = 0; plane < 2; plane++) {
        std::vector<GscStripVertex> strip;
        for (float y : {0.0f, kShaftHeight})
            for (float across : {-kShaftHalfWidth, kShaftHalfWidth}) {
                // Bright at its foot, dimmer where it rises out of sight.
                const float shade = y == 0.0f ? 1.0f : 0.75f;
                GscStripVertex v{};
                v.x = plane ? 0 : across;
                v.z = plane ? across : 0;
                v.y = y;
                v.r = uint32_t(0xFF * shade);
                v.g = uint32_t(0xF0 * shade);
                v.b = uint32_t(0xA0 * shade);
                strip.push_back(v);
            }
        GscStripBatch(&out, strip, false);
    }
    PutTag(&out, GSC_TAG_RET, 0, 0);
    return out;
}

// Gives 29 names: 18 for ammo, A to F within each level, and 11 others. Their order sets the
// instance numbers and positions in the scene.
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

std::vector<uint8_t> WriteSpecialsScene(const std::vector<std::string> &specials, bool shaped) {
    GscWriter w;
    std::vector<int32_t> names;
    // What Name returns is kept in step with `specials`, so that index i means the same special in
    // the names, instances and records below.
    for (const std::string &s : specials)
        names.push_back(w.Name(s));
    w.NameTable();
    const std::vector<uint8_t> mtl = GscPlainMaterial(false, true);
    const std::vector<uint8_t> unlit =
        GscPlainMaterial(true, true); // the shapes carry their colours
    // The shaft takes a material of its own: its faded draw sets the
    // material's program, which the diamonds must not share.
    w.MaterialSet({mtl, unlit, unlit});
    // The empty object still has a unit-sized box as its bounds. With `shaped` false it is the
    // only object, which is why the instances then all use 0.
    std::vector<GscObject> objects = {GscEmptyObject({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f})};
    if (shaped) {
        for (const Look &c : kLooks) {
            GscObject d;
            // The first value picks from the material set above: 1 for the diamonds, 2 for the
            // shaft.
            d.geoms = {{1, DiamondStream(c)}};
            d.min = {-kHalf, -kHalf, -kHalf};
            d.max = {kHalf, kHalf, kHalf};
            objects.push_back(d);
        }
        GscObject shaft;
        shaft.geoms = {{2, LightShaftStream()}};
        shaft.min = {-kShaftHalfWidth, 0, -kShaftHalfWidth};
        shaft.max = {kShaftHalfWidth, kShaftHeight, kShaftHalfWidth};
        objects.push_back(shaft);
    }
    w.ObjectSet(objects);
    std::vector<GscInstance> instances;
    std::vector<GscSpecial> records;
    for (size_t i = 0; i < specials.size(); i++) {
        GscInstance in;
        // Element 12 is the x translation, so the specials stand in a row 10 units apart; the
        // third is at x = 20.
        in.matrix[12] = 10.0f * float(i);
        in.object = int16_t(shaped ? LookOf(specials[i]) : 0);
        in.flags = 1;
        instances.push_back(in);
        records.push_back({int32_t(i), names[i]});
    }
    w.InstanceSet(instances);
    w.SpecialSet(records);
    return w.Bytes();
}

std::vector<uint8_t> WriteThingsScene() {
    return WriteSpecialsScene(ThingsSceneSpecials(), true);
}

} // namespace zotools
