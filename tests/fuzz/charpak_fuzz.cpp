// Character packs as host files: a character naming the sample's model and
// two animations loads its assets from the pack, then an instance of it is
// updated and drawn (into a renderer that only reads the pose), so every
// entry the loader accepts is used as the game would use it. Whatever the
// pack holds, the assets stay inside their window.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gameapi/charsys/charbase.h"
#include "harness.h"
#include "zofpar.h"
#include "zohgobj.h"
#include "zomem.h"

namespace {

constexpr int kSlots = 16;
constexpr uint32_t kWindow = 512 * 1024;
size_t packSize = 0;

char strings[2048];
int stringsUsed;
char *Copy(const char *s) {
    const int n = int(std::strlen(s)) + 1;
    if (stringsUsed + n > int(sizeof strings))
        return nullptr;
    char *copy = strings + stringsUsed;
    std::memcpy(copy, s, size_t(n));
    stringsUsed += n;
    return copy;
}

CHARDEF *def;
void CmdCharacter(ZoFPar *p) {
    ZoFParGetWord(p);
    def = charbaseReadCharacter(p, p->word, nullptr, 0);
}
const ZoFParCommand kSection[] = {{"CHARACTER", CmdCharacter}, {nullptr, nullptr}};

const char kScript[] = "CHARACTER F\nPATH Chars\nOBJECT SAMPLE.GHG\nDEFINEPOI Hand 1\n"
                       "ANIMGROUP Walk\nANIMENTRY W SAMPLE\nLOOP\nENDANIMENTRY\nENDANIMGROUP\n"
                       "ANIMGROUP Run\nANIMENTRY R TEN\nENDANIMENTRY\nENDANIMGROUP\n"
                       "ENDCHARACTER\n";

uint32_t sum;
int ReadPose(ZoHGobj *obj, const VuMtx *, int n, const int16_t *parts, const VuMtx *joints,
             const void *const *, int) {
    for (int i = 0; i < obj->jointCount; i++)
        sum += uint32_t(joints[i].m[3][0]);
    for (int i = 0; i < n; i++)
        sum += uint32_t(parts[i]);
    return 1;
}

void Run() {
    zofuzz::StartRenderer();
    const zofuzz::TextureSlots textures(kSlots);
    charbaseReset();
    stringsUsed = 0;
    static std::vector<uint8_t> tables(256 * 1024);
    uint32_t cursor = uint32_t(reinterpret_cast<uintptr_t>(tables.data()));
    charbaseInit(&cursor, cursor + uint32_t(tables.size()), CB_STRINGALLOC,
                 uint32_t(reinterpret_cast<uintptr_t>(Copy)), CB_MAXINSTANCES, 2, 0);
    charbaseSetRenderer(ReadPose);
    def = nullptr;
    ZoFPar *p = ZoFParCreateFromMemory("char", kScript, int(sizeof kScript - 1));
    if (!p)
        return;
    ZoFParPushCommands(p, kSection);
    while (ZoFParGetLine(p) > 0)
        if (ZoFParGetWord(p) > 0)
            ZoFParInterpretWord(p);
    ZoFParDestroy(p);
    if (!def)
        return;
    const uint32_t window = kWindow + uint32_t(packSize) * 4;
    uint8_t *pool = static_cast<uint8_t *>(ZO_MALLOC(int(window)));
    uint32_t at = uint32_t(reinterpret_cast<uintptr_t>(pool));
    const uint32_t end = at + window;
    charbaseLoadAssets(def, &at, end);
    if (at > end)
        __builtin_trap();
    if (CHARINST *inst = charbaseCreateInstance(def)) {
        for (int frame = 0; frame < 4; frame++) {
            charbaseSetAnim(inst, frame & 1, 0);
            charbaseUpdate(inst, 0.3f);
            charbaseDraw(inst, nullptr);
        }
        charbaseDestroyInstance(inst);
    }
    if (def->model)
        ZoHGobjDestroy(def->model);
    def->model = nullptr;
    charbaseReset();
    ZO_FREE(pool);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zofuzz::WriteHostFile("CHARS/F_PS2.PAK", data, size);
    packSize = size;
    zofuzz::OnConsole(Run);
    return 0;
}
