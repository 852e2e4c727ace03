// The data archive. The directory is read whole into one block with the
// record and parsed in place: node name offsets become addresses, entry
// offsets absolute. A directory is untrusted until every count, index and
// name offset in it has been checked; a name lookup then walks at most one
// step per node, so even a tree with loops ends.
#include "zodat.h"

#include <cstring>

#include "zodat_local.h"
#include "zoerror.h"
#include "zostring.h"

namespace {

ZoDat *currentArchive = nullptr;

constexpr int kNameMax = 255;

int32_t Word(const uint8_t *p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

bool Refuse(const char *what, int value) {
    ZO_WARNING("ZoDat - bad archive directory: %s (%d) - refused", what, value);
    return false;
}

// Every field of the directory checked before any of it is changed.
bool DirectorySound(const uint8_t *d, int64_t size, int64_t base) {
    if (size < 8)
        return Refuse("directory too small", int(size));
    const int64_t n = Word(d + 4);
    if (n < 0 || 8 + 16 * n + 4 > size)
        return Refuse("entry count", int(n));
    const uint8_t *entries = d + 8;
    const int64_t m = Word(d + 8 + 16 * n);
    if (m < 2 || m > 32767 || 12 + 16 * n + 8 * m + 4 > size)
        return Refuse("node count", int(m));
    const uint8_t *nodes = d + 12 + 16 * n;
    const int64_t nameSize = Word(nodes + 8 * m);
    if (nameSize < 1 || 16 + 16 * n + 8 * m + nameSize > size)
        return Refuse("name area size", int(nameSize));
    const uint8_t *names = nodes + 8 * m + 4;
    if (names[nameSize - 1] != 0)
        return Refuse("name area not terminated", int(nameSize));
    for (int64_t k = 0; k < n; k++) {
        const uint8_t *e = entries + 16 * k;
        const int64_t offset = Word(e), stored = Word(e + 4), loaded = Word(e + 8);
        if (offset < 0 || stored < 0 || loaded < 0 || offset + base + stored > INT32_MAX)
            return Refuse("entry", int(k));
        if ((Word(e + 12) & ZODAT_ENTRY_PACKED) && stored > 0 && stored < 18)
            return Refuse("packed entry shorter than its header", int(k));
    }
    for (int64_t k = 0; k < m; k++) {
        int16_t child, sibling;
        std::memcpy(&child, nodes + 8 * k, 2);
        std::memcpy(&sibling, nodes + 8 * k + 2, 2);
        const int64_t name = Word(nodes + 8 * k + 4);
        if (child > 0 ? child >= m : -int64_t(child) >= n)
            return Refuse("node child", int(k));
        if (sibling < 0 || sibling >= m)
            return Refuse("node sibling", int(k));
        if (k > 0 && (name < 0 || name >= nameSize))
            return Refuse("node name", int(k));
    }
    int16_t rootChild;
    std::memcpy(&rootChild, nodes, 2);
    if (rootChild <= 0)
        return Refuse("root is not a folder", rootChild);
    return true;
}

} // namespace

int ZoDatParseDirectory(ZoDat *dat, void *directory, int size, int base) {
    auto *d = static_cast<uint8_t *>(directory);
    if (!DirectorySound(d, size, base))
        return 0;
    dat->firstWord = Word(d);
    dat->entryCount = Word(d + 4);
    dat->entries = reinterpret_cast<ZoDatEntry *>(d + 8);
    dat->nodeCount = Word(d + 8 + 16 * dat->entryCount);
    dat->nodes = reinterpret_cast<ZoDatNode *>(d + 12 + 16 * dat->entryCount);
    dat->nameSize = Word(d + 12 + 16 * dat->entryCount + 8 * dat->nodeCount);
    dat->names = reinterpret_cast<char *>(d + 16 + 16 * dat->entryCount + 8 * dat->nodeCount);
    dat->nodes[0].name = nullptr;
    for (int k = 1; k < dat->nodeCount; k++)
        dat->nodes[k].name = dat->names + dat->nodes[k].nameOffset;
    if (base)
        for (int k = 0; k < dat->entryCount; k++)
            dat->entries[k].offset += base;
    dat->openEntry = 0;
    dat->sharedPosition = 0;
    return 1;
}

ZoDat *ZoDatSetCurrent(ZoDat *archive) {
    ZoDat *previous = currentArchive;
    currentArchive = archive;
    return previous;
}

ZoDat *ZoDatGetCurrent() {
    return currentArchive;
}

int ZoDatFindFile(const ZoDat *dat, const char *name) {
    // '@' and the three characters after it name a prefix, never more than
    // the name itself.
    if (name[0] == '@') {
        int skip = 0;
        while (skip < 4 && name[skip])
            skip++;
        name += skip;
    }
    // Keep case is off until the device settings exist: upper case, '\' between folders.
    char path[kNameMax + 1];
    int length = 0;
    for (; name[length] && length < kNameMax; length++) {
        char c = name[length];
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
        else if (c == '/')
            c = '\\';
        path[length] = c == '\\' ? 0 : c;
    }
    path[length] = 0;
    const char *component = path;
    const char *end = path + length;
    int node = dat->nodes[0].child;
    for (int steps = 0; steps < dat->nodeCount && node > 0; steps++) {
        const ZoDatNode &n = dat->nodes[node];
        if (ZoStrICmp(n.name, component) != 0) {
            node = n.sibling;
            continue;
        }
        const char *next = component + ZoStrLen(component) + 1;
        if (next > end) // no component left
            return n.child <= 0 ? -n.child : -1;
        if (n.child <= 0)
            return -1;
        component = next;
        node = n.child;
    }
    return -1;
}
