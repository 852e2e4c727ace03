// Level-editor block streams: the registry's type and class lists and the
// object lists read into the live classes, then every block walked.
#include <cstring>
#include <vector>

#include "gameapi/KovoSDK/Engine/Memory.h"
#include "gameapi/edlevel/edlevel_state.h"
#include "gameapi/edlevel/edobject.h"
#include "gameapi/edlevel/edregistary.h"
#include "gameapi/edlevel/edrigid.h"
#include "gameapi/edlevel/edstream.h"
#include "harness.h"
#include "zomemfile.h"

namespace {

constexpr uint32_t kBytes = 1 << 20;
// Run casts the address of physics to uint32_t, so that array has to lie in the low 4 GiB or the
// pool would start at a cut-off address.
alignas(16) uint8_t physics[kBytes], editor[kBytes], file[kBytes];

// Every block and string of the stream, as a reader of any layout walks it.
void Walk(EdFileInputStream *in, int depth) {
    while (in->BeginBlock(nullptr)) {
        char text[16];
        int32_t v;
        in->Serialise(&v, 4, 1);
        in->SerialiseString(text, sizeof text);
        // Depth starts at 0 and the last call made has depth 10, so at most eleven calls nest
        // however deeply the file's blocks do.
        if (depth < 10)
            Walk(in, depth + 1);
        in->EndBlock();
    }
}

void Run(std::vector<uint8_t> &bytes) {
    EdLevelStateReset();
    uint32_t physTop = uint32_t(uintptr_t(physics));
    KovoMemInit(&physTop, physTop + kBytes);
    uintptr_t top = uintptr_t(editor), end = top + kBytes, fileTop = uintptr_t(file);
    EdMemPool pool = {&fileTop, fileTop + kBytes, 0, int32_t(kBytes)};
    // The registries, the rigid class and the subsystems all take the same top cursor into editor,
    // so it is set once, before both passes.
    EdRegistryInit(&TheEdRegistry, &top, &end, 32, 32, 10);
    RegisterBaseTypes(&TheEdRegistry);
    RegisterRigidClass(&top);
    EdSubSystemInitAll(&TheEdSubSystems, &top, &end, 1);
    // Each pass opens the bytes afresh, so the walk starts at the first block wherever the object
    // reader stopped.
    for (int pass = 0; pass < 2; pass++) {
        ZoFileHandle h = ZoMemFileOpen(bytes.data(), int(bytes.size()), 0);
        EdFileInputStream in(&pool, &pool);
        in.Open(h, 3);
        if (pass == 0) {
            EdRegistry fileRegistry;
            EdRegistryInit(&fileRegistry, &top, &end, 50, 50, 10);
            // Fills fileRegistry from the stream first, because SerialiseObjects takes it
            // alongside the live registry.
            SerialiseTypesAndClasses(&fileRegistry, &in);
            SerialiseObjects(&TheEdRegistry, &in, &fileRegistry);
        } else {
            Walk(&in, 0);
        }
        ZoMemFileClose(h);
    }
    EdLevelStateReset();
    KovoMemInit(nullptr, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    // An empty vector's data() may be null, so empty input becomes one zero byte.
    if (bytes.empty())
        bytes.push_back(0);
    zofuzz::OnConsole([&] { Run(bytes); });
    return 0;
}
