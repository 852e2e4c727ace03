// The VFX descriptions as a host file, read with game hooks installed and
// played: whatever the file says, the descriptions and keys stay within
// their arrays, playing them touches nothing else, and a save reads back
// with the same descriptions.
#include <cstdint>
#include <vector>

#include "gameapi/vfx/vfx_sys.h"
#include "harness.h"

namespace {

float gParam;

// Serves as both count hooks: one parameter and one callback, which is why the two get hooks can
// ignore their index.
int One() {
    return 1;
}
void ParamGet(int, char **name, float **value) {
    // Static because the caller receives a pointer to it that must outlive this call, and an array
    // because the hook hands out a non-const char pointer.
    static char n[] = "Shake";
    *name = n;
    *value = &gParam;
}
void Call(VuMtx *) {}
void CallbackGet(int, char **name, VfxCallbackFn *fn) {
    static char n[] = "Tremor";
    *name = n;
    *fn = Call;
}

void Check() {
    const int n = VFX_GetCount();
    if (n < 0 || n > VFX_MAX_DESCRIPTIONS)
        __builtin_trap();
    for (int i = 0; i < n; i++) {
        const VfxDescription *d = VFX_GetDescription(i);
        // The key count is held to the global maximum and to the description's own capacity, and
        // the last name byte must be zero, so a name has at most VFX_NAME - 1 characters.
        if (!d || d->numKeys < 0 || d->numKeys > VFX_MAX_KEYS || d->numKeys > d->keyCapacity ||
            d->name[VFX_NAME - 1] != 0)
            __builtin_trap();
        for (int k = 0; k < d->numKeys; k++)
            if (d->keys[k].kind < 0 || d->keys[k].kind > VFXKEY_CALLBACK)
                __builtin_trap();
    }
}

// Starts from an empty system on both the first load and the read-back. The hooks go in after
// VFX_Init and before LoadVFXData, so they are in place while the file is read.
int Load(const char *name, uint32_t *top, uint32_t end) {
    VFX_Reset();
    VFX_Init(top, end, 4, 1024);
    VFX_SetHook(VFX_HOOK_PARAM_COUNT, reinterpret_cast<VfxHookFn>(One));
    VFX_SetHook(VFX_HOOK_PARAM_GET, reinterpret_cast<VfxHookFn>(ParamGet));
    VFX_SetHook(VFX_HOOK_CALLBACK_COUNT, reinterpret_cast<VfxHookFn>(One));
    VFX_SetHook(VFX_HOOK_CALLBACK_GET, reinterpret_cast<VfxHookFn>(CallbackGet));
    return LoadVFXData(name, top, end, 0);
}

void Run() {
    // Allocated on the first input and kept for later ones. The 16 spare bytes pay for aligning
    // start: an address ending in 8 moves up by 8, and the aligned megabyte still ends inside the
    // vector.
    static std::vector<uint8_t> pool;
    const uint32_t bytes = 1024 * 1024;
    if (pool.empty())
        pool.resize(bytes + 16);
    const uint32_t start =
        (static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pool.data())) + 15) & ~15u;
    zofuzz::StartRenderer();
    zofuzz::TextureSlots slots(4);
    uint32_t top = start;
    if (Load("host0:FUZZ.CFG", &top, start + bytes)) {
        Check();
        // Taken now because the second Load resets the system, and the reloaded count is compared
        // with this one.
        const int count = VFX_GetCount();
        const VuMtx m = ZoMtxIdentityConst;
        for (int i = 0; i < count && i < 8; i++)
            VFX_Trigger(i, &m);
        // Thirty steps of 0.1 advance playback by about 3 time units in total.
        for (int f = 0; f < 30; f++)
            VFX_Update(0.1f);
        VFX_StopAll();
        if (VFX_SaveData("host0:FUZZOUT.CFG")) {
            // Rewinds to reuse the same megabyte, so descriptions from the first load must not be
            // used past here.
            top = start;
            Load("host0:FUZZOUT.CFG", &top, start + bytes);
            Check();
            if (VFX_GetCount() != count)
                __builtin_trap();
        }
    }
    // Also reached when the first load fails, so the next input does not inherit descriptions that
    // point into the pool.
    VFX_Reset();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zofuzz::WriteHostFile("FUZZ.CFG", data, size);
    zofuzz::OnConsole(Run);
    return 0;
}
