// Lookups by name in a character definition: points of interest and joint
// definitions (the animation groups are found with the instances), compared without regard to case.
#include "charbase.h"
#include "charbase_local.h"
#include "zostring.h"

namespace {

template <class T>
int FindNamed(const CHARDEF *def, const T *records, int count, const char *name) {
    if (!def || !records || !name)
        return -1;
    for (int i = 0; i < count; i++)
        if (ZoStrICmp(CharString(def, records[i].name), name) == 0)
            return i;
    return -1;
}

} // namespace

int charbaseFindPoiDef(const CHARDEF *def, const char *name) {
    return def ? FindNamed(def, def->poiDefs, def->poiDefCount, name) : -1;
}

int charbaseFindJointDef(const CHARDEF *def, const char *name) {
    return def ? FindNamed(def, def->jointDefs, def->jointDefCount, name) : -1;
}

const char *charbaseDefName(const CHARDEF *def) {
    return def && def->strings ? CharString(def, def->name) : "";
}
