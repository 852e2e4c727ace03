// The configuration reader's data pool: a static area handed out from its
// bottom, never freed piece by piece. The character system takes its
// definition storage and strings from it.
#include "readcfg.h"

#include <cstring>

#include "zoerror.h"

namespace {

alignas(16) uint8_t dataPool[DATAPOOL_SIZE];
int used;
int mark = -1;

} // namespace

void *DataPoolAlloc(int size, int align) {
    if (align < 1 || (align & (align - 1)) || size < 0) {
        ZO_ERROR("DataPool overflow");
        return nullptr;
    }
    int gap = (align - (used & (align - 1))) & (align - 1);
    if (static_cast<int64_t>(used) + gap + size >= DATAPOOL_SIZE) {
        ZO_ERROR("DataPool overflow");
        return nullptr;
    }
    used += gap + size;
    return dataPool + used - size;
}

char *DataPoolStrDup(const char *string) {
    if (!string)
        string = "";
    int64_t length = static_cast<int64_t>(std::strlen(string));
    if (used + length + 1 > DATAPOOL_SIZE - 1) {
        ZO_ERROR("DataPool overflow");
        return nullptr;
    }
    char *copy = reinterpret_cast<char *>(dataPool + used);
    std::memcpy(copy, string, static_cast<size_t>(length) + 1);
    used += static_cast<int>(length) + 1;
    return copy;
}

int DataPoolGetUsed() {
    return used;
}

void DataPoolMark() {
    if (mark < 0)
        mark = used;
    else
        used = mark;
}

void DataPoolReset() {
    used = 0;
    mark = -1;
}
