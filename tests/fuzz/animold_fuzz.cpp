// Old-format buffer images (format word 1) loaded by name: the relocation
// moves only fields inside the image, and an accepted record is evaluated
// onto a small jointed object and as scene nodes.
#include <cstdint>
#include <cstring>

#include "harness.h"
#include "zoanim.h"
#include "zoanimv3.h"
#include "zohgobj.h"
#include "zohgobjeval.h"
#include "zomem.h"
#include "zotrig.h"

namespace {

const uint8_t *input;
size_t inputSize;
bool started;

constexpr int kPool = 256 * 1024;

void Run() {
    if (!started)
        ZoTrigInit(), started = true;
    zofuzz::WriteHostFile("o.an3", input, inputSize);
    uint8_t *pool = static_cast<uint8_t *>(ZO_MALLOC(kPool));
    uint32_t top = uint32_t(reinterpret_cast<uintptr_t>(pool));
    ZoAnimData *a = ZoAnimDataLoadBuff("host0:o.an3", &top, top + kPool);
    if (a) {
        ZoHGobj obj{};
        ZoHGobjJoint joints[3]{};
        VuMtx rest[3] = {ZoMtxIdentityConst, ZoMtxIdentityConst, ZoMtxIdentityConst};
        uint8_t map[3] = {0, 1, 2};
        obj.joints = joints, obj.restLocal = rest, obj.jointMap = map;
        obj.jointCount = 3, obj.jointMapCount = 3;
        joints[0].parent = 255, joints[1].parent = 0, joints[2].parent = 1;
        joints[2].flags = ZOHGOBJ_JOINT_PIVOT;
        ZoJointMod mod{};
        mod.flags = 0x3F;
        VuMtx out[3];
        for (float time : {0.0f, 16.0f, 40.0f, 1e6f}) {
            ZoHGobjBlendAnimOld(&obj, a, a, 1, &mod, out, time, time + 1, 0.3f);
            for (int n = 0; n < 4; n++)
                ZoAnimNodeMatrix(a, n, out, time);
            ZoAnimTime t;
            ZoAnimDataCalcTime(a, &t, time);
            const ZoAnimBlock *b = a->blocks[t.block];
            for (int n = 0; n < b->nodeCount && n < 3; n++)
                if (b->nodes[n]) {
                    ZoVec s, p = {2, 0, 2};
                    ZoAnimJointEvalRot(b->nodes[n], &t, &joints[n], &s, &p, out, &mod);
                    ZoAnimJointEval(b->nodes[n], &t, &joints[n], &s, &p, out, &mod);
                }
        }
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
