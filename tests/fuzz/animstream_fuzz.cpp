// The old format's stream, read from a memory file: whatever its counts say,
// the reader takes no more than the stream holds; a record it returns is
// evaluated, written back and destroyed.
#include <cstdint>
#include <vector>

#include "harness.h"
#include "zoanim.h"
#include "zomem.h"
#include "zomemfile.h"

namespace {

std::vector<uint32_t> words;
size_t inputSize;

void Run() {
    if (!inputSize)
        return;
    const ZoFileHandle f = ZoMemFileOpen(words.data(), int(inputSize), 0);
    ZoAnimData *a = ZoAnimDataRead(f);
    ZoMemFileClose(f);
    if (!a)
        return;
    for (float time : {0.0f, 5.5f, 33.0f, 1e9f}) {
        ZoAnimTime t;
        ZoAnimDataCalcTime(a, &t, time);
        const ZoAnimBlock *b = a->blocks[t.block];
        for (int n = 0; n < b->nodeCount; n++)
            if (const ZoAnimNode *node = b->nodes[n])
                for (int c = 0; c < node->channels; c++)
                    ZoAnimChannel(node, c, &t);
    }
    std::vector<uint8_t> back(inputSize + 64);
    const ZoFileHandle out = ZoMemFileOpen(back.data(), int(back.size()), 1);
    ZoAnimDataWrite(out, a);
    ZoMemFileClose(out);
    ZoAnimDataDestroy(a);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zofuzz::CopyAligned(data, size, &words);
    inputSize = size;
    zofuzz::OnConsole(Run);
    return 0;
}
