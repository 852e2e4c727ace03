// What a level brings from its files besides the scene reader's own checks:
// the texture-animation list (the input's first byte even: the rest is the
// list file, read into a pool of a size the byte picks) and the scene's
// splines (odd: the rest is a scene file, whose every spline is found by
// name, built as a runtime spline and as an edge, and queried). A spline of
// too few points is refused, and no query reads past a spline's points.
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/gameloop.h"
#include "harness.h"
#include "ps2video.h"
#include "game/framework/spline.h"
#include "zoapi.h"
#include "zogscn.h"
#include "zomem.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zotex.h"

namespace {

std::vector<uint8_t> input;
std::vector<uint32_t> words;
constexpr int kPool = 256 * 1024, kSlots = 8;

void TexAnimList() {
    zofuzz::WriteHostFile("ats.cfg", input.data() + 1, input.size() - 1);
    const uint32_t bytes = 64u + 64u * (input[0] >> 1);
    uint8_t *pool = static_cast<uint8_t *>(ZO_MALLOC(int(bytes)));
    uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(pool));
    const uint32_t end = top + bytes;
    LoadTexAnimConfig("host0:ats.cfg", &top, end);
    if (top > end)
        __builtin_trap();
    ZO_FREE(pool);
}

void Splines(ZoGScn *s) {
    alignas(16) static uint8_t built[64 * 1024];
    for (int32_t i = 0; i < s->splineCount; i++) {
        const ZoGScnSpline &rec = s->splines[i];
        SplineRef ref{};
        if (!rec.name || !SplineFind(s, rec.name, &ref))
            continue;
        const int n = SplineRefGetCount(&ref, 0);
        // Each build takes at most this much of the cursor.
        if (n > 1000)
            continue;
        uint8_t *cursor = built;
        VuMtx m;
        SplineRefGetStartFrame(&ref, nullptr, &m);
        RuntimeSpline *r = SplineBuild(&ref, 0, i & 1, 0, &cursor, float(i & 3));
        if ((r != nullptr) != (n >= 2))
            __builtin_trap();
        if (r) {
            VuVec pos = {1, 2, 3, 1}, out;
            SplineGetPosAtParam(r, &out, 0, 0.5f);
            SplineGetParam(r, &pos);
            SplineGetParamXZ(r, &pos);
            SplineTrackSegment(r, &pos, i);
            SplineAdvanceParam(r, 0.25f, float(i) - 3.0f);
            SplinePointInside(r, &pos);
            SplineGetFrameNearest(r, &pos, &m, 0);
        }
        EdgeSpline *e = SplineBuildPair(&ref, &ref, &cursor);
        if ((e != nullptr) != (n >= 2))
            __builtin_trap();
        if (cursor > built + sizeof built)
            __builtin_trap();
    }
}

void SceneSplines() {
    const uint32_t imageSize = uint32_t(input.size() - 1);
    zofuzz::CopyAligned(input.data() + 1, imageSize, &words);
    const zofuzz::TextureSlots textures(kSlots);
    uint8_t *pool = static_cast<uint8_t *>(ZO_MALLOC(kPool));
    uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(pool));
    ZoGScn *s = ZoGScnReadFromMem(&top, top + kPool, words.data(), int32_t(imageSize));
    if (s) {
        Splines(s);
        ZoRndrEffectReset();
    }
    ZO_FREE(pool);
}

void Run() {
    zofuzz::StartRenderer();
    if (input[0] & 1)
        SceneSplines();
    else
        TexAnimList();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1 || size > 65536)
        return 0;
    input.assign(data, data + size);
    zofuzz::OnConsole(Run);
    return 0;
}
