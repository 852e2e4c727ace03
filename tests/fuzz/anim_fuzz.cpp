// Animation images loaded by name (format 2, "ANI3", "ANI4", "ANI5"): an
// image the loader accepts is then evaluated at times across and beyond its
// frames, posed onto a small jointed object, one animation and two blended,
// directly and through the animation buffer; nothing may read outside it.
#include <cstdint>
#include <cstring>
#include <vector>

#include "harness.h"
#include "zoanim.h"
#include "zoanimbuf.h"
#include "zoanimv3.h"
#include "zohgobj.h"
#include "zohgobjeval.h"
#include "zomem.h"
#include "zotrig.h"

namespace {

const uint8_t *input;
size_t inputSize;
uint8_t *start;

constexpr int kPool = 512 * 1024;

struct Object {
    ZoHGobj obj{};
    ZoHGobjJoint joints[4]{};
    VuMtx rest[4]{};
    uint8_t map[4] = {0, 1, 2, 3};
    Object() {
        obj.joints = joints, obj.restLocal = rest, obj.jointMap = map;
        obj.jointCount = 4, obj.jointMapCount = 4;
        const uint8_t parents[4] = {255, 0, 1, 0};
        for (int i = 0; i < 4; i++) {
            joints[i].matrix = rest[i] = ZoMtxIdentityConst;
            joints[i].parent = parents[i];
            joints[i].flags = i == 1 ? ZOHGOBJ_JOINT_PIVOT : 0;
        }
    }
};

void Run() {
    if (!start) {
        ZoTrigInit();
        start = static_cast<uint8_t *>(ZO_MALLOC(16384));
        uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(start));
        ZoAnimInit(128, &top, top + 16384);
    }
    zofuzz::WriteHostFile("f.an3", input, inputSize);
    uint8_t *pool = static_cast<uint8_t *>(ZO_MALLOC(kPool));
    uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(pool));
    void *image = nullptr;
    const void *a = ZoAnimDataLoadNamedEx("host0:f.an3", &top, top + kPool, &image);
    if (a) {
        Object o;
        VuMtx out[4];
        ZoJointMod mods[2] = {};
        mods[0].flags = 0x3F, mods[0].rotMax[0] = 100, mods[0].rotMin[0] = -100;
        mods[1].jointId = 2, mods[1].flags = 0x07;
        for (float time : {-3.0f, 1.0f, 7.5f, 32.5f, 33.0f, 1000.0f}) {
            ZoHGobjEvalAnimJoints(&o.obj, nullptr, nullptr, 0, a, out, nullptr, nullptr, time);
            ZoHGobjBlendAnimMods(&o.obj, a, a, 2, mods, out, nullptr, nullptr, time, time + 3,
                                 0.5f);
            ZoHGobjEvalAnimBuffered(&o.obj, a, 2, mods, out, nullptr, nullptr, time);
            if (ZoAnimIsV3(a)) {
                const ZoAnimV3 *v = static_cast<const ZoAnimV3 *>(a);
                const int8_t list[] = {0, 4, 8, -1};
                for (int n = 0; n < v->nodeCount && n < 8; n++) {
                    ZoAnimV3EvalNode(v, n, n & 1 ? list : nullptr, time);
                    ZoAnimNodeMatrix(v, n, out, time);
                }
                ZoAnimEndJumpFlag = 1;
                ZoAnimV3EvalNode(v, 0, nullptr, time);
                ZoAnimEndJumpFlag = 0;
            } else {
                const ZoAnimData2 *r = static_cast<const ZoAnimData2 *>(a);
                ZoAnimTime t;
                ZoAnimData2CalcTime(r, &t, time);
                for (int i = 0, n = r->nodeCount * r->channels; i < n && i < 4096; i++)
                    if (r->keyTypes[i])
                        ZoAnimCurve2CalcVal(r->channelTable + i, &t, r->keyTypes[i]);
                for (int n = 0; r->channels >= 9 && n < r->nodeCount && n < 8; n++)
                    ZoAnimNode2Eval(r->channelTable + n * r->channels,
                                    r->keyTypes + n * r->channels, uint8_t(r->nodeFlags[n]), &t,
                                    out);
                ZoAnimBufferMix2(nullptr, r, 0, 1, &o.obj, time, 0.5f);
            }
        }
        // Moved once within the pool, when there is room for a copy.
        const uint32_t used = top - uint32_t(reinterpret_cast<uintptr_t>(pool));
        uint32_t moved = top + 64;
        if (image && 2 * used + 128 < uint32_t(kPool))
            ZoAnimDataRelocate(&image, &moved);
    }
    ZO_FREE(pool);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    input = data;
    inputSize = size;
    zofuzz::OnConsole(Run);
    return 0;
}
