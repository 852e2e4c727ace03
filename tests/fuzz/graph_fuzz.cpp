// Graph files of either version: read into a graph, sampled, its curve and
// table built, written back and read again; and loaded in memory with and
// without the saved table.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "harness.h"
#include "zograph.h"

namespace {

std::vector<uint32_t> file;
int fileSize = 0;

void Run() {
    ZoGraph g{};
    if (zographReadImage(&g, file.data(), fileSize)) {
        zographGetYatX(&g, 0, 0.5f);
        zographGetScaledYatX(&g, 2, 0.25f);
        float table[8];
        zographGenerateLookupTable(&g, table, 8);
        zographCalcCurve(&g, ZOGRAPH_CURVE_POINTS);
        zographFreeCurve();
        zographAddPoint(&g, 0.5f, 0.5f);
        zographRemovePoint(&g, 1);
        uint8_t out[ZOGRAPH_TABLE_FILE_SIZE];
        const int n = zographWriteImage(&g, out, sizeof out);
        ZoGraph back{};
        if (n <= 0 || !zographReadImage(&back, out, n))
            std::abort();
        zographWriteTableImage(&g, out, sizeof out);
    }
    std::vector<uint32_t> copy(file);
    void *cursor = copy.data();
    zographLoadMemImage(&cursor, fileSize);
    std::vector<uint32_t> copy2(file);
    cursor = copy2.data();
    zographLoadTableMemImage(&cursor, fileSize);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zofuzz::CopyAligned(data, size, &file);
    fileSize = int(size);
    zofuzz::OnConsole(Run);
    return 0;
}
