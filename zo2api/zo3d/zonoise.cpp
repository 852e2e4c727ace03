// Noise for procedural colour: lattice values and gradients indexed through
// a fixed permutation, so that the same seed gives the same surface on every
// run.
#include "zonoise.h"

#include <cmath>

#include "zo3d_state.h"
#include "zoerror.h"
#include "zonoise_local.h"
#include "zospline.h"

// Makes two 256-entry tables from a seed and evaluates smooth noise from them at a point in space.
// FNoiseInit and FNoise pick value or gradient noise by type. Each kind has its own table and
// remembered seed, so both can be ready together, but the table must be made before its noise is
// asked for: until then it holds zeros. Evaluation only reads the tables, while both init
// functions share the one pair generator and reseed it first.
constinit ZoNoiseState ZoNoiseData{};

void ZoNoiseModuleReset() {
    Zo3dStateRenew(ZoNoiseData);
}

namespace {

constexpr uint8_t kPerm[256] = {
    225, 155, 210, 108, 175, 199, 221, 144, 203, 116, 70,  213, 69,  158, 33,  252, 5,   82,  173,
    133, 222, 139, 174, 27,  9,   71,  90,  246, 75,  130, 91,  191, 169, 138, 2,   151, 194, 235,
    81,  7,   25,  113, 228, 159, 205, 253, 134, 142, 248, 65,  224, 217, 22,  121, 229, 63,  89,
    103, 96,  104, 156, 17,  201, 129, 36,  8,   165, 110, 237, 117, 231, 56,  132, 211, 152, 20,
    181, 111, 239, 218, 170, 163, 51,  172, 157, 47,  80,  212, 176, 250, 87,  49,  99,  242, 136,
    189, 162, 115, 44,  43,  124, 94,  150, 16,  141, 247, 32,  10,  198, 223, 255, 72,  53,  131,
    84,  57,  220, 197, 58,  50,  208, 11,  241, 28,  3,   192, 62,  202, 18,  215, 153, 24,  76,
    41,  15,  179, 39,  46,  55,  6,   128, 167, 23,  188, 106, 34,  187, 140, 164, 73,  112, 182,
    244, 195, 227, 13,  35,  77,  196, 185, 26,  200, 226, 119, 31,  123, 168, 125, 249, 68,  183,
    230, 177, 135, 160, 180, 12,  1,   243, 148, 102, 166, 38,  238, 251, 37,  240, 126, 64,  74,
    161, 40,  184, 149, 171, 178, 101, 66,  29,  59,  146, 61,  254, 107, 42,  86,  154, 4,   236,
    232, 120, 21,  233, 209, 45,  98,  193, 114, 78,  19,  206, 14,  118, 127, 48,  79,  147, 85,
    30,  207, 219, 54,  88,  234, 190, 122, 95,  67,  143, 109, 137, 214, 145, 93,  92,  100, 245,
    0,   216, 186, 60,  83,  105, 97,  204, 52};

ZoNoiseState &st = ZoNoiseData;

// The upper half starts a and the lower half b. A seed of 0 makes every draw 0, which gives values
// of 1 throughout and gradients that all point along z.
void Seed(uint32_t s) {
    st.a = uint16_t(s >> 16);
    st.b = uint16_t(s);
}

// Adds the pair into each other with 16-bit wrap-around. From a = 1 and b = 2 the draws are 3, 8,
// 21.
uint16_t Draw() {
    st.a = uint16_t(st.a + st.b);
    st.b = uint16_t(st.b + st.a);
    return st.a;
}

// The lattice coordinate of a floor value, modulo the table (the lattice
// repeats every 256): safe for values beyond the integers and for NaN.
int Cell(float floored) {
    if (!std::isfinite(floored))
        return 0;
    // The remainder keeps its sign, so 300 gives 44 and -3 gives -3; the cast to eight bits in
    // Lattice turns the latter into 253.
    return int(std::fmod(double(floored), 256.0));
}

// Hashes z, then y, then x, wrapping each sum to eight bits, so the result always fits a 256-entry
// table, even for the neighbours at -1 and +2.
uint8_t Lattice(int x, int y, int z) {
    return kPerm[uint8_t(x + kPerm[uint8_t(y + kPerm[uint8_t(z)])])];
}

} // namespace

int ZoNoiseValueInit(uint32_t seed) {
    // Returns 0 when the table already matches the seed and 1 when it was remade. Seed 0 never
    // counts as a match.
    if (st.valueMade && seed && seed == st.valueSeed)
        return 0;
    Seed(seed);
    // Maps a draw of 0 to 1 and one of 65535 to -1.
    for (float &v : st.value)
        v = 1.0f - 2.0f * (float(Draw()) / 65535.0f);
    st.valueSeed = seed;
    st.valueMade = true;
    return 1;
}

int ZoNoiseGradientInit(uint32_t seed) {
    if (st.gradientMade && seed && seed == st.gradientSeed)
        return 0;
    Seed(seed);
    for (auto &g : st.gradient) {
        // A uniform height and a uniform angle spread the directions evenly over the sphere, each
        // of unit length. The factor below maps 65535 to a full turn.
        const float z = 1.0f - 2.0f * (float(Draw()) / 65535.0f);
        const float theta = float(Draw()) * 9.5875264e-5f;
        const float r = std::sqrt(1.0f - z * z);
        g[0] = float(r * std::cos(double(theta)));
        g[1] = float(r * std::sin(double(theta)));
        g[2] = z;
    }
    st.gradientSeed = seed;
    st.gradientMade = true;
    return 1;
}

// Blends the 4 x 4 x 4 lattice values around the point: sixteen splines along x, four along y and
// one along z. Each cubic needs one neighbour before the cell and one after it, hence -1 to 2. The
// curve can overshoot its control values, so the result may leave the range -1 to 1.
float ZoNoiseValue(const float p[3]) {
    const float fx = std::floor(p[0]), fy = std::floor(p[1]), fz = std::floor(p[2]);
    const int ix = Cell(fx), iy = Cell(fy), iz = Cell(fz);
    float zs[4];
    for (int k = -1; k <= 2; k++) {
        float ys[4];
        for (int j = -1; j <= 2; j++) {
            float xs[4];
            for (int i = -1; i <= 2; i++)
                xs[i + 1] = st.value[Lattice(ix + i, iy + j, iz + k)];
            ys[j + 1] = ZoSplineCatmullRom(4, xs, p[0] - fx);
        }
        zs[k + 1] = ZoSplineCatmullRom(4, ys, p[1] - fy);
    }
    return ZoSplineCatmullRom(4, zs, p[2] - fz);
}

float ZoNoiseGradient(const float p[3]) {
    const float flx = std::floor(p[0]), fly = std::floor(p[1]), flz = std::floor(p[2]);
    const int ix = Cell(flx), iy = Cell(fly), iz = Cell(flz);
    const float f[3] = {p[0] - flx, p[1] - fly, p[2] - flz};
    float corner[2][2][2];
    for (int c = 0; c < 2; c++)
        for (int b = 0; b < 2; b++)
            for (int a = 0; a < 2; a++) {
                const float *g = st.gradient[Lattice(ix + a, iy + b, iz + c)];
                // The gradient's dot product with the offset from its corner. That offset is zero
                // at the corner itself, so the noise is 0 at every lattice point.
                corner[c][b][a] = g[0] * (f[0] - a) + g[1] * (f[1] - b) + g[2] * (f[2] - c);
            }
    // Flat at 0 and 1, so neighbouring cells join without a crease; 0.25 gives 0.15625.
    auto s = [](float t) { return t * t * (3.0f - 2.0f * t); };
    const float sx = s(f[0]), sy = s(f[1]), sz = s(f[2]);
    auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
    float y[2];
    for (int c = 0; c < 2; c++)
        y[c] = lerp(lerp(corner[c][0][0], corner[c][0][1], sx),
                    lerp(corner[c][1][0], corner[c][1][1], sx), sy);
    return lerp(y[0], y[1], sz);
}

int FNoiseInit(int type, uint32_t seed) {
    switch (type) {
    case 0:
        return ZoNoiseValueInit(seed);
    case 1:
        return ZoNoiseGradientInit(seed);
    default:
        // An unknown type is reported and returns 0, the same as a table that was kept.
        ZO_ERROR("FNoiseInit : Invalid noise type %d", type);
        return 0;
    }
}

float FNoise(int type, const float point[3]) {
    switch (type) {
    case 0:
        return ZoNoiseValue(point);
    case 1:
        return ZoNoiseGradient(point);
    default:
        ZO_ERROR("FNoise : Invalid noise type %d", type);
        return 0.0f;
    }
}
