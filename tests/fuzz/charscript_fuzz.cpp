// Character scripts read from a memory file: the first byte chooses small
// or roomy tables, whether each definition moves into a block of its own,
// and whether a "default" handler catches unknown names. Whatever the text
// says, every shared pool stays within its capacity, every index a record
// holds lies inside its definition's arrays, and every name offset inside
// its string block.
#include <cstdint>
#include <cstring>
#include <vector>

#include "gameapi/charsys/charbase.h"
#include "gameapi/charsys/charbase_local.h"
#include "harness.h"
#include "zoanim.h"
#include "zofpar.h"

namespace {

std::vector<uint8_t> text;
// Bit 0 picks table capacities of 2 instead of 32, bit 1 passes the block cursor, bit 2 adds the
// "default" handlers, bit 3 shrinks the block to 64 bytes, and the high four bits set the
// animation length. 0x2B thus gives small tables, a 64-byte block, no default handlers and 3
// frames.
uint8_t mode;

constexpr int kStrings = 4096;
char strings[kStrings];
int stringsUsed;

// Packs names end to end, terminators included. A name that doesn't fit returns null and leaves
// stringsUsed alone, so a shorter one may still fit later.
char *Copy(const char *s) {
    const int n = int(std::strlen(s)) + 1;
    if (stringsUsed + n > kStrings)
        return nullptr;
    char *copy = strings + stringsUsed;
    std::memcpy(copy, s, size_t(n));
    stringsUsed += n;
    return copy;
}

// One block serves every definition of an input, the cursor carrying on from one to the next. It
// must not be resized while definitions may point into it.
std::vector<uint8_t> block;
uint32_t blockCursor, blockEnd;

void CmdCharacter(ZoFPar *p) {
    ZoFParGetWord(p);
    const bool move = mode & 2;
    charbaseReadCharacter(p, p->word, move ? &blockCursor : nullptr, move ? blockEnd : 0);
}
const ZoFParCommand kSection[] = {{"CHARACTER", CmdCharacter}, {nullptr, nullptr}};

// Takes up to four words and stops early once the parser has none left.
void ParsePoi(ZoFPar *p, ACTIVEPOI *) {
    for (int i = 0; i < 4 && ZoFParGetWord(p) > 0; i++) {
    }
}
void ParseSem(ZoFPar *p, ACTIVESEM *sem) {
    sem->data = uint32_t(p->word[0]);
}

void Trap(bool bad) {
    if (bad)
        __builtin_trap();
}

// With stringBytes at zero there is no upper bound to test, so just a negative offset traps.
void CheckString(const CHARDEF *d, int offset) {
    Trap(offset < 0 || (d->stringBytes > 0 && offset > d->stringBytes));
}

void CheckDef(const CHARDEF *d) {
    for (int g = 0; g < d->groupCount; g++) {
        const CHARANIMGROUP &G = d->groups[g];
        CheckString(d, G.name);
        // Comparing the sum lets an empty range sit at the very end: with 5 entries, first 3 and
        // count 2 passes, while first 3 and count 3 traps.
        Trap(G.firstEntry < 0 || G.entryCount < 0 || G.firstEntry + G.entryCount > d->entryCount);
    }
    for (int i = 0; i < d->entryCount; i++) {
        const CHARANIMENTRY &e = d->entries[i];
        CheckString(d, e.name);
        Trap(e.animFile >= d->animFileCount || e.animFile2 >= d->animFileCount);
        Trap(e.firstNext + e.nextCount > d->nextAnimCount);
        Trap(e.firstPoi + e.poiCount > d->activePoiCount);
        Trap(e.firstSem + e.semCount > d->activeSemCount);
        Trap(e.firstAnimFlag + e.animFlagCount > d->animFlagSetCount);
        Trap(e.firstSfx + e.sfxCount > d->sfxCount);
        // All three layer ranges are held against the same layerCount.
        Trap(e.firstLayer + e.layerCount > d->layerCount);
        Trap(e.firstLayerOn + e.layerOnCount > d->layerCount);
        Trap(e.firstLayerOff + e.layerOffCount > d->layerCount);
    }
    for (int i = 0; i < d->nextAnimCount; i++) {
        const CHARANIMNEXT &r = d->nextAnims[i];
        CheckString(d, r.target);
        // These are single indices, so a value equal to the count is already outside, unlike the
        // range sums above.
        Trap(r.targetGroup >= d->groupCount || r.group >= d->groupCount ||
             r.entry >= d->entryCount);
    }
    for (int i = 0; i < d->activePoiCount; i++)
        Trap(d->activePois[i].poi < 0 || d->activePois[i].poi >= d->poiDefCount);
}

void Run() {
    // CharBase outlives a run, so it is cleared before the string pool is rewound and the tables
    // are laid out again.
    charbaseReset();
    stringsUsed = 0;
    static std::vector<uint8_t> buffer(1 << 20);
    uint32_t cursor = uint32_t(reinterpret_cast<uintptr_t>(buffer.data()));
    const uint32_t end = cursor + uint32_t(buffer.size());
    const uint32_t n = mode & 1 ? 2 : 32;
    // Keys and values alternate, and the final 0 ends the list.
    charbaseInit(&cursor, end, CB_STRINGALLOC, uint32_t(reinterpret_cast<uintptr_t>(Copy)),
                 CB_MAXCHARS, 4, MAXCHARANIMS, n, CB_MAXANIMNEXTS, n, CB_MAXACTIVESEMS, n,
                 CB_MAXANIMENTRIES, n, CB_MAXANIMGROUPS, n, CB_MAXPOIDEFS, n, CB_MAXACTIVEPOIS, n,
                 CB_MAXJOINTDEFS, n, CB_MAXACTIVELAYERS, n, CB_CHARMAXANIMFLAGS, n,
                 CB_POIDATAHANDLERS, 4, CB_SEMHANDLERS, 4, CB_MAXINSTANCES, 2, 0);
    charbaseAddPOIDataHandler("PTL", ParsePoi, nullptr);
    charbaseAddSEMHandler("HIT", ParseSem, nullptr);
    if (mode & 4) {
        charbaseAddPOIDataHandler("default", nullptr, nullptr);
        charbaseAddSEMHandler("default", nullptr, nullptr);
    }
    charbaseAddAnimFlag("JUMP");
    charbaseAddAnimAttr("ATTACK", 0);
    // Refilled with zeros on each run, so no bytes carry over from the last input; the address is
    // taken afterwards because assign may reallocate.
    block.assign(mode & 8 ? 64 : 8192, 0);
    blockCursor = uint32_t(reinterpret_cast<uintptr_t>(block.data()));
    blockEnd = blockCursor + uint32_t(block.size());

    ZoFParInit();
    ZoFPar *p = ZoFParCreateFromMemory("fuzz", text.data(), int(text.size()));
    if (!p)
        return;
    ZoFParPushCommands(p, kSection);
    for (int line = 0; line < 100000 && ZoFParGetLine(p) > 0; line++)
        if (ZoFParGetWord(p) > 0)
            ZoFParInterpretWord(p);
    ZoFParDestroy(p);

    const CharBaseState &s = CharBase;
    Trap(s.groups.count > s.groups.capacity || s.entries.count > s.entries.capacity ||
         s.animFiles.count > s.animFiles.capacity || s.nexts.count > s.nexts.capacity ||
         s.poiDefs.count > s.poiDefs.capacity || s.jointDefs.count > s.jointDefs.capacity ||
         s.pois.count > s.pois.capacity || s.sems.count > s.sems.capacity ||
         s.animFlags.count > s.animFlags.capacity || s.layers.count > s.layers.capacity ||
         s.sfxs.count > s.sfxs.capacity);
    Trap(blockCursor > blockEnd);
    // One stack record stands in for every animation file, with 1 to 16 frames; a mode of 0x30
    // gives 4.
    ZoAnimData2 anim{};
    anim.frames = float(mode >> 4) + 1.0f;
    for (CHARDEF *d = s.usedDefs; d; d = d->next) {
        if (s.def == d)
            continue; // still open: its closing step never came
        CheckDef(d);
        for (int i = 0; i < d->animFileCount; i++)
            d->animFiles[i].data = reinterpret_cast<ZoAnimData *>(&anim);
        // The second call runs on entries already resolved, so resolving has to bear repetition.
        charbaseResolveEntryTimes(d);
        charbaseResolveEntryTimes(d);
        // The record is local to this function, so no definition may keep its address.
        for (int i = 0; i < d->animFileCount; i++)
            d->animFiles[i].data = nullptr;
    }
    charbaseReset();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    mode = data[0];
    // A one-byte input leaves the text empty and still runs.
    text.assign(data + 1, data + size);
    zofuzz::OnConsole(Run);
    return 0;
}
