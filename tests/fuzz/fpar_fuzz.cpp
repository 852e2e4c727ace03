// The text parser over a memory file: every line split into words, numbers
// and expressions read, keywords dispatched through a table whose handlers
// read on, positions marked and returned to, and raw reads at the end.
#include <vector>

#include "harness.h"
#include "zofpar.h"

namespace {

std::vector<uint8_t> text;

void ReadNumbers(ZoFPar *p) {
    ZoFParGetInt(p);
    ZoFParGetFloat(p);
    float f = 0;
    ZoFParGetFloatOrUnget(p, &f);
}

void ReadExpressions(ZoFPar *p) {
    ZoFParEvalInt(p);
    ZoFParEvalFloat(p);
}

void ReadOn(ZoFPar *p) {
    ZoFParGetWord(p);
    ZoFParUngetWord(p);
    ZoFParGetWord(p);
}

const ZoFParCommand kCommands[] = {
    {"INT", ReadNumbers}, {"EVAL", ReadExpressions}, {"WORD", ReadOn}, {nullptr, nullptr}};

void Run() {
    if (text.empty())
        return;
    ZoFParInit();
    ZoFPar *p = ZoFParCreateFromMemory("fuzz", text.data(), int(text.size()));
    if (!p)
        return;
    p->tokens = text[0] & 1 ? "=,{}" : nullptr;
    p->separators = text[0] & 2 ? ";" : nullptr;
    ZoFParPushCommands(p, kCommands);
    ZoFParState mark{};
    bool marked = false;
    for (int line = 0; line < 100000 && ZoFParGetLine(p) > 0; line++) {
        if (!marked && line == 2) {
            ZoFParGetPos(p, &mark);
            marked = true;
        }
        for (int words = 0; words < 1024 && ZoFParGetWord(p) > 0; words++)
            ZoFParInterpretWord(p);
    }
    if (marked) {
        ZoFParSetPos(p, &mark);
        ZoFParGetLine(p);
        ReadExpressions(p);
    }
    for (int k = 0; k < 64 && ZoFParGetChar(p); k++)
        ZoFParGetWChar(p);
    ZoFParPopCommands(p);
    ZoFParDestroy(p);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    text.assign(data, data + size);
    zofuzz::OnConsole(Run);
    return 0;
}
