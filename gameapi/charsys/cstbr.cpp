// Time-based rendering's objects and slots. Nothing is set up until tbrInit
// has run; until then no instance holds an object and a release finds none.
#include "gameapi/charsys/cstbr.h"

#include "gameapi/charsys/cstbr_local.h"

TbrState Tbr;

void tbrReset() {
    Tbr = TbrState{};
}

void tbrReleaseObject(int object) {
    if (object <= 0 || object > Tbr.objectCount || !Tbr.objects)
        return;
    TbrObject &o = Tbr.objects[object - 1];
    o.inUse = 0;
    o.record = nullptr;
    if (o.slot) {
        o.slot->owner = nullptr;
        o.slot->link = 0;
        o.slot = nullptr;
    }
}
