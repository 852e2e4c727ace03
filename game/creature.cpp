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

CreatureDataList CreatureDefs;

void CreatureDataList::Add(CreatureDef *def) {
    def->next = nullptr;
    def->remapFamily = -1;
    def->remapDifficulty = 0;
    if (tail)
        tail->next = def;
    else
        head = def;
    tail = def;
}

CreatureDef *CreatureDataList::FindDef(const char *name) const {
    if (!name)
        return nullptr;
    for (CreatureDef *d = head; d; d = d->next)
        if (d->name && ZoStrICmp(d->name, name) == 0)
            return d;
    return nullptr;
}
