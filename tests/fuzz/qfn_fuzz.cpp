// Font records (".qfn"): checked, their tables made pointers, then every
// map entry looked up and measured; a refused record leaves no font.
#include <vector>

#include "harness.h"
#include "zoqfnt.h"

namespace {

std::vector<uint32_t> record;
int recordSize = 0;

void Run() {
    ZoQFnt *f = ZoQFntRecordOpen(record.data(), recordSize);
    if (!f)
        return;
    uint16_t glyphs[2] = {0, 0};
    for (uint32_t i = 0; i < f->mapCount; i++) {
        glyphs[0] = ZoQFntGetGlyph(f, f->map[i].code);
        ZoQFntStrWidthW(f, glyphs);
    }
    ZoQFntStrWidth(f, "Az 09?");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zofuzz::CopyAligned(data, size, &record);
    recordSize = int(size);
    zofuzz::OnConsole(Run);
    return 0;
}
