// The level world's pointer, the model lighting and the checkpoint queries.
#include "levelworld.h"

#include "game/framework/lev.h"
#include "zorndr.h"

LevelWorldInterface *TheLevelWorld;

LevelWorldInterface::LevelWorldInterface() {
    TheLevelWorld = this;
}

// The check matters when worlds overlap: destroying an older one after a newer was made must not
// clear the newer one's pointer.
LevelWorldInterface::~LevelWorldInterface() {
    if (TheLevelWorld == this)
        TheLevelWorld = nullptr;
}

// The renderer takes each direction before its colour, the reverse of the order here. The specular
// arguments are ignored; highlights follow the first light's direction.
void LevelWorldInterface::SetupModelLighting(const float *colour1, const float *dir1,
                                             const float *colour2, const float *dir2,
                                             const float *colour3, const float *dir3,
                                             const float *ambient, const VuVec *, float) {
    ZoRndrSetDirLights(dir1, colour1, dir2, colour2, dir3, colour3);
    ZoRndrSetAmbient(ambient);
    ZoRndrSetSpecular(reinterpret_cast<const ZoVec *>(dir1), nullptr);
}

namespace {
// Null covers both a missing level world and an index without a record, so the callers below need
// one test.
const CheckpointRecord *Resolved(int index) {
    return TheLevelWorld ? TheLevelWorld->FindCheckpoint(index) : nullptr;
}
} // namespace

int GetCheckpointStartCharacter(int index) {
    if (const CheckpointRecord *c = Resolved(index))
        return c->startCharacter;
    // With no level record or no starts in it, the answer is -1.
    return LevelWorld && LevelWorld->startCount > 0 ? LevelWorld->startFirstHero[0] : -1;
}

uint32_t GetCheckpointCharacterMask(int index) {
    if (const CheckpointRecord *c = Resolved(index))
        return c->allowedCharacters;
    // Without any start to ask, all bits are set and no character is excluded.
    return LevelWorld && LevelWorld->startCount > 0 ? LevelWorld->startHeroMask[0] : ~0u;
}
