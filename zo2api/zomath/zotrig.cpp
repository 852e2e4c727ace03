// Trigonometry: the sine table (filled once at start-up), the constant
// arctangent table, angle arithmetic and the table-driven powers. The two
// power tables are built on first use from the tracked heap and kept for the
// life of the program; a failed allocation is retried on the next call. All
// arithmetic is single precision except where a table entry or the memoised
// power is formed in double and rounded once to float.
#include "zotrig.h"
#include "zotrig_local.h"

#include <cmath>
#include <memory>

#include "zomath_local.h"
#include "zomem.h"

using zomath::MAX_FLOAT;

// Converts coordinates and ratios into angles of 65536 units to the turn, and computes
// table-driven logarithms and powers along with small float and bit helpers. The mutable state
// sits in this one record, and two references expose fields of it. ZoTrigInit has to run before
// the sine table is read, and again after ZoTrigStateReset. The plain and the interpolated
// arctangent share one quadrant fold and differ in the first-quadrant routine handed to it.
// ZoPowFast chains the table logarithm into the table exponential, while ZoPowCached uses the
// library functions and remembers recent results.
ZoTrigState zotrig;
float (&ZoSinTable)[ZOSIN_TABLE_SIZE] = zotrig.sinTable;
float &ZoEpsilon = zotrig.epsilon;

void ZoTrigStateReset() {
    // Rebuilt in place: the record is too big for a temporary on a console
    // thread's stack.
    std::destroy_at(&zotrig);
    // The new object has the same type and address, so ZoSinTable and ZoEpsilon stay bound to its
    // fields.
    std::construct_at(&zotrig);
}

// Entry i is the arctangent of i / 512, so the last one, entry 512, is 8192, an eighth of a turn.
// Ratios above 1 have no entry; the readers swap x and y for those.
const uint16_t ZoAtanTable[ZOATAN_TABLE_SIZE] = {
    0,    20,   41,   61,   81,   102,  122,  143,  163,  183,  204,  224,  244,  265,  285,  305,
    326,  346,  367,  387,  407,  428,  448,  468,  489,  509,  529,  550,  570,  590,  610,  631,
    651,  671,  692,  712,  732,  752,  773,  793,  813,  833,  854,  874,  894,  914,  935,  955,
    975,  995,  1015, 1036, 1056, 1076, 1096, 1116, 1136, 1156, 1177, 1197, 1217, 1237, 1257, 1277,
    1297, 1317, 1337, 1357, 1377, 1397, 1417, 1437, 1457, 1477, 1497, 1517, 1537, 1557, 1577, 1597,
    1617, 1637, 1656, 1676, 1696, 1716, 1736, 1756, 1775, 1795, 1815, 1835, 1854, 1874, 1894, 1914,
    1933, 1953, 1973, 1992, 2012, 2031, 2051, 2071, 2090, 2110, 2129, 2149, 2168, 2188, 2207, 2227,
    2246, 2266, 2285, 2305, 2324, 2343, 2363, 2382, 2401, 2421, 2440, 2459, 2478, 2498, 2517, 2536,
    2555, 2574, 2594, 2613, 2632, 2651, 2670, 2689, 2708, 2727, 2746, 2765, 2784, 2803, 2822, 2841,
    2860, 2879, 2897, 2916, 2935, 2954, 2973, 2991, 3010, 3029, 3047, 3066, 3085, 3103, 3122, 3141,
    3159, 3178, 3196, 3215, 3233, 3252, 3270, 3289, 3307, 3325, 3344, 3362, 3380, 3399, 3417, 3435,
    3453, 3472, 3490, 3508, 3526, 3544, 3562, 3580, 3599, 3617, 3635, 3653, 3670, 3688, 3706, 3724,
    3742, 3760, 3778, 3796, 3813, 3831, 3849, 3867, 3884, 3902, 3920, 3937, 3955, 3972, 3990, 4007,
    4025, 4042, 4060, 4077, 4095, 4112, 4129, 4147, 4164, 4181, 4199, 4216, 4233, 4250, 4267, 4284,
    4302, 4319, 4336, 4353, 4370, 4387, 4404, 4421, 4438, 4454, 4471, 4488, 4505, 4522, 4539, 4555,
    4572, 4589, 4605, 4622, 4639, 4655, 4672, 4688, 4705, 4721, 4738, 4754, 4771, 4787, 4803, 4820,
    4836, 4852, 4869, 4885, 4901, 4917, 4933, 4949, 4966, 4982, 4998, 5014, 5030, 5046, 5062, 5078,
    5094, 5109, 5125, 5141, 5157, 5173, 5188, 5204, 5220, 5235, 5251, 5267, 5282, 5298, 5313, 5329,
    5344, 5360, 5375, 5391, 5406, 5421, 5437, 5452, 5467, 5483, 5498, 5513, 5528, 5543, 5559, 5574,
    5589, 5604, 5619, 5634, 5649, 5664, 5679, 5694, 5708, 5723, 5738, 5753, 5768, 5782, 5797, 5812,
    5826, 5841, 5856, 5870, 5885, 5899, 5914, 5928, 5943, 5957, 5972, 5986, 6000, 6015, 6029, 6043,
    6058, 6072, 6086, 6100, 6114, 6128, 6142, 6157, 6171, 6185, 6199, 6213, 6227, 6240, 6254, 6268,
    6282, 6296, 6310, 6323, 6337, 6351, 6365, 6378, 6392, 6406, 6419, 6433, 6446, 6460, 6473, 6487,
    6500, 6514, 6527, 6540, 6554, 6567, 6580, 6594, 6607, 6620, 6633, 6646, 6660, 6673, 6686, 6699,
    6712, 6725, 6738, 6751, 6764, 6777, 6790, 6803, 6815, 6828, 6841, 6854, 6867, 6879, 6892, 6905,
    6917, 6930, 6943, 6955, 6968, 6980, 6993, 7005, 7018, 7030, 7043, 7055, 7068, 7080, 7092, 7105,
    7117, 7129, 7141, 7154, 7166, 7178, 7190, 7202, 7214, 7226, 7238, 7250, 7262, 7274, 7286, 7298,
    7310, 7322, 7334, 7346, 7358, 7369, 7381, 7393, 7405, 7416, 7428, 7440, 7451, 7463, 7475, 7486,
    7498, 7509, 7521, 7532, 7544, 7555, 7566, 7578, 7589, 7601, 7612, 7623, 7635, 7646, 7657, 7668,
    7679, 7691, 7702, 7713, 7724, 7735, 7746, 7757, 7768, 7779, 7790, 7801, 7812, 7823, 7834, 7845,
    7856, 7866, 7877, 7888, 7899, 7910, 7920, 7931, 7942, 7952, 7963, 7974, 7984, 7995, 8005, 8016,
    8026, 8037, 8047, 8058, 8068, 8079, 8089, 8100, 8110, 8120, 8131, 8141, 8151, 8161, 8172, 8182,
    8192,
};

namespace {

constexpr int POW_CACHE_SLOTS = ZoTrigState::kPowCacheSlots;
using PowSlot = ZoTrigState::PowSlot;

constexpr int LOG_TABLE_SIZE = 9000;
constexpr int EXP_TABLE_SIZE = 10000;

bool BuildLogTable() {
    float *t = static_cast<float *>(
        ZoMemAllocFileLine(static_cast<int>(LOG_TABLE_SIZE * sizeof(float)), __FILE__, __LINE__));
    if (!t)
        return false;
    // Entry i holds log10(1 + i / 1000), so the table spans arguments from 1.000 to 9.999.
    for (int i = 0; i < LOG_TABLE_SIZE; i++) {
        float arg = static_cast<float>(1000 + i) * 0.001f;
        t[i] = static_cast<float>(std::log10(static_cast<double>(arg)));
    }
    // The pointer doubles as the built mark, so it is set after the last entry is written.
    zotrig.logTable = t;
    return true;
}

bool BuildExpTable() {
    float *t = static_cast<float *>(
        ZoMemAllocFileLine(static_cast<int>(EXP_TABLE_SIZE * sizeof(float)), __FILE__, __LINE__));
    if (!t)
        return false;
    // Entry i holds 10 to the power i / 10000, from 1 to just under 10.
    for (int i = 0; i < EXP_TABLE_SIZE; i++) {
        float e = static_cast<float>(i) * 0.0001f;
        t[i] = static_cast<float>(std::pow(10.0, static_cast<double>(e)));
    }
    zotrig.expTable = t;
    return true;
}

// Table index of the ratio of two positive values p <= q.
inline int AtanIndex(float p, float q) {
    return static_cast<int>(512.0f * p / q);
}

// First-quadrant angle of (x, y), both positive.
int AtanQ1(float y, float x) {
    // Above 45 degrees the ratio is turned over and the angle taken back from a quarter turn,
    // which keeps the index within 0 to 512. For y = 2, x = 1 the index is 256, the entry 4836 and
    // the angle 16384 - 4836 = 11548.
    if (x < y)
        return 16384 - ZoAtanTable[AtanIndex(x, y)];
    return ZoAtanTable[AtanIndex(y, x)];
}

// The angle of (x, y) in every quadrant from a first-quadrant arctangent;
// the axes are exact.
int Atan2Folded(float y, float x, int (*q1)(float y, float x)) {
    if (y == 0.0f)
        return x < 0.0f ? 32768 : 0;
    if (x == 0.0f)
        return y < 0.0f ? 49152 : 16384;
    if (y > 0.0f)
        return x > 0.0f ? q1(y, x) : 32768 - q1(y, -x);
    // The result is not reduced to one range: the fourth quadrant comes out negative, while
    // straight down gives 49152, the same direction as -16384.
    return x < 0.0f ? 32768 + q1(-y, -x) : -q1(-y, x);
}

// The table read at a fractional index (0 or more) between its entries; past
// the last entry, the last entry.
float Interpolate(const float *table, int size, float at) {
    const int i = static_cast<int>(at);
    const float fr = at - static_cast<float>(i);
    // The last entry has no successor to blend with. Below it, position 2.25 gives 0.75 of entry 2
    // plus 0.25 of entry 3.
    if (i >= size - 1)
        return table[size - 1];
    return table[i] * (1.0f - fr) + table[i + 1] * fr;
}

} // namespace

void ZoTrigInit() {
    const float step = 1.917476e-4f; // nearest float to 2 pi / 32768
    for (int i = 0; i < ZOSIN_TABLE_SIZE; i++) {
        // One step equals two units of the 16-bit angles. The angle is rounded to float before the
        // sine is taken, and that rounding is part of the table's values.
        float a = static_cast<float>(i) * step;
        ZoSinTable[i] = static_cast<float>(std::sin(static_cast<double>(a)));
    }
}

int ZoAtan2Angle(float y, float x) {
    return Atan2Folded(y, x, AtanQ1);
}

float ZoAtan2(float y, float x) {
    // The factor is 2 pi / 65536. Angles past half a turn are not folded back: y = -1, x = -1
    // gives 40960, about 3.927 radians.
    return static_cast<float>(ZoAtan2Angle(y, x)) * 9.58738e-5f;
}

int ZoAtanAngleQ1Interp(float y, float x) {
    float r;
    float a, b;
    if (x < y) {
        r = 512.0f * x / y;
        int i = static_cast<int>(r);
        r -= static_cast<float>(i);
        a = static_cast<float>(16384 - ZoAtanTable[i]);
        b = static_cast<float>(16384 - ZoAtanTable[i + 1]);
    } else if (x == y) {
        // Equal values would make i 512, and the blend would then read entry 513, past the end.
        return ZoAtanTable[512];
    } else {
        // For y = 1, x = 1024 this is 0.5, so the angle lies halfway between entries 0 and 20, at
        // 10.
        r = 512.0f * y / x;
        int i = static_cast<int>(r);
        r -= static_cast<float>(i);
        a = static_cast<float>(ZoAtanTable[i]);
        b = static_cast<float>(ZoAtanTable[i + 1]);
    }
    return static_cast<int>(a * (1.0f - r) + b * r) & 0xFFFF;
}

int ZoAtan2AngleInterp(float y, float x) {
    return Atan2Folded(y, x, ZoAtanAngleQ1Interp);
}

int ZoAngleAdd(int a, int b) {
    // The unsigned sum wraps without overflow and the cast brings it into -32768 to 32767: 16384 +
    // 16384 gives -32768.
    return static_cast<int16_t>(
        static_cast<uint16_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)));
}

int ZoAngleSub(int a, int b) {
    return static_cast<int16_t>(
        static_cast<uint16_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)));
}

int16_t ZoAsinAngle(float x) {
    if (x >= 1.0f)
        return 16384;
    if (x <= -1.0f)
        return -16384;
    // The polynomial times sqrt(1 - u) approximates the arccosine of |x|; pi / 2 minus that is the
    // arcsine, and the sign is put back last. For x = 0.5 the angle is about 0.5236 radians, which
    // scales to 5461.
    float u = std::fabs(x);
    float poly = 1.5707288f - 0.2121144f * u + 0.074261f * u * u - 0.0187293f * u * u * u;
    float angle = 1.5707964f - std::sqrt(1.0f - u) * poly;
    int16_t a = static_cast<int16_t>(static_cast<int>(angle * 10430.378f));
    return x < 0.0f ? static_cast<int16_t>(-a) : a;
}

int16_t ZoAcosAngle(float x) {
    // At x = -1 the difference is 32768, which wraps to -32768, the same half turn.
    return static_cast<int16_t>(16384 - ZoAsinAngle(x));
}

float ZoPowCached(float x, float y) {
    if (x == 0.0f)
        return 0.0f;
    for (const PowSlot &s : zotrig.powCache)
        if (s.x == x && s.y == y)
            return s.result;
    float r =
        static_cast<float>(std::exp(static_cast<double>(y) * std::log(static_cast<double>(x))));
    // Slots are overwritten in turn, so the oldest result goes first however often it was used.
    zotrig.powCache[zotrig.powCacheNext] = {x, y, r};
    zotrig.powCacheNext = (zotrig.powCacheNext + 1) % POW_CACHE_SLOTS;
    return r;
}

float ZoLog10Fast(float x) {
    if (!zotrig.logTable && !BuildLogTable())
        return 0.0f;
    // ZoPow10Fast recognises this value and passes it through.
    if (x <= 0.0f)
        return MAX_FLOAT;
    // x is scaled into 1000 to 10000 while e follows the decimal exponent. 50 becomes 5000 with e
    // = 1, and entry 4000, log10 of 5, makes the result about 1.699.
    int e = 3;
    if (x > 10000.0f) {
        while (x > 10000.0f) {
            x *= 0.1f;
            e++;
        }
    } else if (x < 1000.0f) {
        while (x < 1000.0f) {
            x *= 10.0f;
            e--;
        }
    }
    return static_cast<float>(e) + Interpolate(zotrig.logTable, LOG_TABLE_SIZE, x - 1000.0f);
}

float ZoPow10Fast(float x) {
    if (!zotrig.expTable && !BuildExpTable())
        return 0.0f;
    // Tested before the conversion to int, which could not hold it.
    if (x == MAX_FLOAT)
        return MAX_FLOAT;
    // The fraction must end up in 0 to 1 to index the table. -1.25 splits into -1 and -0.25, is
    // moved to -2 and 0.75, and gives 5.623 x 0.1 x 0.1, about 0.0562.
    int n = static_cast<int>(x);
    float f = x - static_cast<float>(n);
    if (f < 0.0f) {
        n--;
        f += 1.0f;
    }
    float v = Interpolate(zotrig.expTable, EXP_TABLE_SIZE, f * 10000.0f);
    for (; n > 0; n--)
        v *= 10.0f;
    for (; n < 0; n++)
        v *= 0.1f;
    return v;
}

float ZoPowFast(float x, float y) {
    if (x == 0.0f)
        return 0.0f;
    // For x = 100, y = 1.5 the logarithm is 2, the product 3 and the result 1000.
    return ZoPow10Fast(y * ZoLog10Fast(x));
}

int ZoFloatNearlyEqual(float a, float b) {
    // The comparison is strict, so with a tolerance of 0 even equal values do not match.
    return std::fabs(a - b) < ZoEpsilon;
}

void ZoSetEpsilon(float e) {
    ZoEpsilon = e;
}

float ZoFloor(float x) {
    // The cast truncates towards zero, so negative fractions need the step down: -1.5 gives -1,
    // then -2. x must fit an int.
    float t = static_cast<float>(static_cast<int>(x));
    return x < t ? t - 1.0f : t;
}

float ZoFmod(float x, float y) {
    // The quotient is truncated, so the result takes the sign of x: -7 and 3 give -1. The quotient
    // must fit an int.
    return x - static_cast<float>(static_cast<int>(x / y)) * y;
}

float ZoFloatSign(float x) {
    return (zomath::FloatBits(x) & 0x80000000u) ? -1.0f : 1.0f;
}

int ZoRoundUpPow2(int n) {
    // Starting at 128 saves steps for larger n and changes no result: 200 gives 256, 100 gives
    // 128, and 1 or less gives 1. n may be at most 2 to the 30th.
    int p = n >= 128 ? 128 : 1;
    while (p < n)
        p <<= 1;
    return p;
}

int ZoNextPow2(int n) {
    int p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

int ZoLog2Floor(int n) {
    int k = 0;
    while (n >= 2) {
        n >>= 1;
        k++;
    }
    return k;
}

int ZoLog2Ceil(int n) {
    int k = 0;
    // Rounds up where ZoLog2Floor rounds down: 9 gives 4 here and 3 there. 1 or less gives 0.
    while ((1 << k) < n)
        k++;
    return k;
}
