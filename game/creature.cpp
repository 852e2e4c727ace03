// The creature system's start-up entry points. No creature data exists yet:
// the once-only set-up has nothing to lay out and the application records
// stay switched off.
#include "creature.h"

#include "zofpar.h"
#include "zostring.h"

void CreatureOnceInit(PoolRecord *, uint32_t) {}

void CreatureSoundSetupA(PoolRecord *, uint32_t, int, int) {}

void CreatureSoundSetupB(PoolRecord *, uint32_t) {}

void *CreatureAppDataCreate() {
    return nullptr;
}

void CreatureAppDataParse(ZoFPar *parser, void *) {
    while (ZoFParGetLine(parser)) {
        ZoFParGetWord(parser);
        if (ZoStrICmp(parser->word, "ENDAPPDATA") == 0)
            return;
    }
}
