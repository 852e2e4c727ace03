// Editor data files as host files: the manager's reader hands each block to
// the editor of its id, whose reader takes a few bytes of it.
#include <cstring>

#include "gameapi/edtools/edman.h"
#include "harness.h"
#include "zofile.h"

namespace {

void ReadSome(ZoFileHandle f) {
    char bytes[24];
    ZoFileRead(f, bytes, sizeof bytes);
}

EditorDescriptor Editor(const char *id) {
    EditorDescriptor d{};
    d.name = id;
    std::memcpy(d.id, id, 4);
    d.readBlock = ReadSome;
    return d;
}

void Run() {
    static EditorDescriptor editors[3] = {Editor("LEV1"), Editor("gras"), Editor("ptlp")};
    edmanReset();
    for (EditorDescriptor &d : editors)
        edmanRegister(&d);
    edmanReadDataFile("fuzz.dat");
    edmanReset();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zofuzz::WriteHostFile("FUZZ.DAT", data, size);
    zofuzz::OnConsole(Run);
    return 0;
}
