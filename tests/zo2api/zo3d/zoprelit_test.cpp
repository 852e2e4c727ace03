// Prelighting: the lighting model, the overlay with the artist's colour,
// the store through the gamma table, the editing cycle of one light, the
// "LIFE" block, and the noise and spline it uses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "fatal_trap.h"
#include "prelitfile.h"
#include "zofile.h"
#include "zogobj.h"
#include "zogscn.h"
#include "zomem.h"
#include "zomemfile.h"
#include "zonoise.h"
#include "zoprelit.h"
#include "zospline.h"

namespace {

// Builds a white light of full intensity, so a vertex facing it takes only the distance
// attenuation. falloff is the power of the distance it is divided by; every field not set here is
// zero.
ZoPrelitLight Point(float x, float y, float z, uint8_t falloff) {
    ZoPrelitLight l{};
    l.type = ZOPRELIT_POINT;
    l.position[0] = x, l.position[1] = y, l.position[2] = z;
    l.colour[0] = l.colour[1] = l.colour[2] = 1.0f;
    l.intensity = 1.0f;
    l.falloff = falloff;
    return l;
}

// Diffuse and base are 1, so the result equals the light that arrives. The ambient factors stay
// zero, and a test with an ambient light has to set them itself.
ZoPrelitSurface White() {
    ZoPrelitSurface s{};
    s.diffuse = 1.0f;
    s.base[0] = s.base[1] = s.base[2] = 1.0f;
    return s;
}

TEST(PrelitLight, APointLightNearerThanOneIsAttenuatedAsAtOne) {
    const ZoPrelitSurface s = White();
    // The lights stand straight above a vertex whose normal points up, so the angle takes nothing
    // away and only distance counts.
    const float pos[3] = {0, 0, 0}, up[3] = {0, 1, 0};
    for (uint8_t falloff : {1, 2, 3}) {
        float near[3], one[3], two[3];
        ZoPrelitLight a = Point(0, 0.5f, 0, falloff), b = Point(0, 1, 0, falloff),
                      c = Point(0, 2, 0, falloff);
        ZoPrelitLightVertex(near, &a, pos, up, &ZoMtxIdentityConst, &s);
        ZoPrelitLightVertex(one, &b, pos, up, &ZoMtxIdentityConst, &s);
        ZoPrelitLightVertex(two, &c, pos, up, &ZoMtxIdentityConst, &s);
        // Without the limit at distance 1, a light at 0.5 would give 2, 4 and 8 for falloffs 1, 2
        // and 3.
        EXPECT_FLOAT_EQ(near[0], 1.0f) << int(falloff);
        EXPECT_FLOAT_EQ(one[0], 1.0f) << int(falloff);
        // Distance 2 gives 0.5, 0.25 and 0.125 for the three falloffs.
        EXPECT_FLOAT_EQ(two[0], std::pow(0.5f, float(falloff))) << int(falloff);
    }
}

TEST(PrelitLight, DirectionalAmbientAndOtherTypes) {
    ZoPrelitSurface s = White();
    s.ambient[0] = 0.5f;
    const float pos[3] = {0, 0, 0}, up[3] = {0, 1, 0};
    ZoPrelitLight d{};
    d.type = ZOPRELIT_DIRECTIONAL;
    d.direction[1] = -1.0f; // opposite the normal
    d.colour[0] = 1.0f;
    d.intensity = 1.0f;
    float out[3];
    ZoPrelitLightVertex(out, &d, pos, up, &ZoMtxIdentityConst, &s);
    EXPECT_EQ(out[0], 0.0f);
    // Full light comes when the direction agrees with the normal, so the vector points towards the
    // light, not along its rays.
    d.direction[1] = 1.0f;
    ZoPrelitLightVertex(out, &d, pos, up, &ZoMtxIdentityConst, &s);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    d.type = ZOPRELIT_AMBIENT;
    d.intensity = 0.5f;
    ZoPrelitLightVertex(out, &d, pos, up, &ZoMtxIdentityConst, &s);
    // Intensity 0.5 times the surface's ambient 0.5. The diffuse factor of 1 would have given 0.5
    // instead.
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    // out still holds 0.25 from the call before, so the zero below shows that an unhandled type
    // writes black rather than leaving the output alone.
    d.type = 2;
    ZoPrelitLightVertex(out, &d, pos, up, &ZoMtxIdentityConst, &s);
    EXPECT_EQ(out[0], 0.0f);
}

TEST(PrelitLight, TheVertexColourOverlaysTheLight) {
    const ZoPrelitSurface s = White();
    ZoPrelitLight ambient{};
    ambient.type = ZOPRELIT_AMBIENT;
    ambient.intensity = 1.0f;
    ambient.colour[0] = ambient.colour[1] = ambient.colour[2] = 1.0f;
    ZoPrelitSurface half = s;
    half.ambient[0] = half.ambient[1] = half.ambient[2] = 0.4f;
    ZoPrelitLight *list[1] = {&ambient};
    ZoPrelitVertex v{};
    v.colour = 0x0080FF00; // red 0, green 255, blue 128
    float out[3];
    ZoPrelitLightPoint(1, list, &v, &ZoMtxIdentityConst, &half, out);
    EXPECT_EQ(out[0], 0.0f);                  // black
    EXPECT_FLOAT_EQ(out[1], 255.0f);          // white
    // 128 / 255 is about 0.502, slightly over the half that would leave the light as it is, hence
    // the tolerance of 1 around 102.
    EXPECT_NEAR(out[2], 0.4f * 255.0f, 1.0f); // nearly unchanged
}

// FNoiseInit returns 1 when it builds the tables and 0 when that seed's tables are already in
// place. The first line therefore needs type 0 not to be on seed 17 already when the test starts.
TEST(PrelitNoise, TablesAreBuiltOncePerSeedExceptSeedZero) {
    EXPECT_EQ(FNoiseInit(0, 17), 1);
    EXPECT_EQ(FNoiseInit(0, 17), 0);
    EXPECT_EQ(FNoiseInit(0, 0), 1);
    EXPECT_EQ(FNoiseInit(0, 0), 1);
    EXPECT_EQ(FNoiseInit(1, 17), 1);
    EXPECT_EQ(FNoiseInit(1, 17), 0);
    const float p[3] = {1.25f, 2.5f, -0.75f};
    const float a = FNoise(1, p);
    EXPECT_EQ(FNoise(1, p), a);
    EXPECT_LE(std::fabs(a), 1.5f);
    const float lattice[3] = {3, 4, 5};
    EXPECT_EQ(FNoise(1, lattice), 0.0f); // gradient noise vanishes at lattice points
}

TEST(PrelitNoise, AnInvalidTypeIsFatal) {
    // The trap counts the fatal error and lets the call return, so the test can go on. Its count
    // adds up over the test: 1, then 2.
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    const float p[3] = {0, 0, 0};
    FNoise(2, p);
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(out.text().find("FNoise : Invalid noise type 2"), std::string::npos);
    FNoiseInit(7, 1);
    EXPECT_EQ(trap.count(), 2);
    EXPECT_NE(out.text().find("FNoiseInit : Invalid noise type 7"), std::string::npos);
}

TEST(PrelitSpline, CatmullRomEndsAndTooFewKnots) {
    const float k[5] = {0, 1, 4, 9, 16};
    // The first and last knots only shape the curve. The parameter from 0 to 1 runs over the
    // interior knots, here from 1 to 9, and a value past 1 stays at the end.
    EXPECT_FLOAT_EQ(ZoSplineCatmullRom(5, k, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(ZoSplineCatmullRom(5, k, 1.0f), 9.0f); // the last interior knot
    EXPECT_FLOAT_EQ(ZoSplineCatmullRom(5, k, 2.0f), 9.0f);
    zotest::FatalTrap trap;
    // One span needs four knots, so three are refused.
    ZoSplineCatmullRom(3, k, 0.5f);
    EXPECT_EQ(trap.count(), 1);
}

// A scene record of one object with colour blocks, one instance and four
// prelight vertices, lit by one ambient light.
TEST(PrelitRelight, AVertexBeyondTheCapacityIsFatal) {
    ZoPrelitVertex verts[4] = {};
    int32_t starts[1] = {0};
    ZoPrelitSurface surface = White();
    surface.ambient[0] = 1.0f;
    ZoPrelitLight light{};
    light.type = ZOPRELIT_AMBIENT;
    light.intensity = 1.0f;
    light.colour[0] = 1.0f;
    uint32_t blocks[2] = {0, 0};
    ZoGobj object{};
    object.prelightBlocks = blocks;
    ZoGobj *objects[1] = {&object};
    ZoGScnInstance inst{};
    inst.matrix = ZoMtxIdentityConst;
    ZoGScn s{};
    s.objects = objects;
    s.objectCount = 1;
    s.instances = &inst;
    s.instanceCount = 1;
    s.prelightVertices = verts;
    s.prelightVertexCount = 4;
    s.vertexStarts = starts;
    s.vertexStartCount = 1;
    s.surfaces = &surface;
    s.surfaceCount = 1;
    zotest::FatalTrap trap;
    zotest::ConsoleCapture out;
    // Room for all four vertices at three floats each, more than the call is told it may fill. A
    // write past the limit thus lands inside the array and shows as a change from -1, a value that
    // lighting does not give.
    std::vector<float> colours(12, -1.0f);
    ZoPrelitRelight(&s, 1, &light, 2, colours.data(), 2, 0);
    // Vertices 2 and 3 both lie beyond the limit, yet the error is raised once.
    EXPECT_EQ(trap.count(), 1);
    EXPECT_NE(out.text().find("Prelight overflow."), std::string::npos);
    EXPECT_NE(colours[3], -1.0f); // vertex 1 lit
    EXPECT_EQ(colours[6], -1.0f); // nothing for vertex 2
}

} // namespace
