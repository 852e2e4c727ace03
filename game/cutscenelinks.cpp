// What the cut-scene manager asks of the folders above it: the player's
// letterbox and head-up display, the AI messages, the level music and the
// cut-scene samples, the effects manager's particle list and arcs, and the
// creatures that live characters stand for.
#include "cutscenelinks.h"

#include "game/creatures/GameAI.h"
#include "game/creatures/creature.h"
#include "game/creatures/creaturedata.h"
#include "game/creatures/gameaihooks.h"
#include "game/cutscene/CutSceneManager.h"
#include "game/player/FPSPlayer.h"
#include "game/services/EffectsManager.h"
#include "game/services/SoundManager.h"
#include "gameapi/charsys/charbase.h"

namespace {

// Answers the cut-scene manager's requests with small functions held in one constant table, which
// CutSceneLinksInstall copies into CutSceneGame. The entries that need the player, the sound
// manager or the effects manager look the global up at call time, so those objects may come and go
// after the table is installed. When one is absent the entry does nothing or returns 0 or null.
ZoHGobj *ModelOf(const CreatureDef *def) {
    return def && def->CharDef ? def->CharDef->model : nullptr;
}

const CutSceneLinks kLinks = {
    .hasPlayer = [] { return thePlayer ? 1 : 0; },
    .showLetterbox =
        [](int show) {
            if (thePlayer)
                thePlayer->ShowLetterbox(show);
        },
    .showHud =
        [](int show) {
            if (thePlayer)
                thePlayer->ShowHud(show);
        },
    .hudTimer = [] { return thePlayer ? thePlayer->hudShowTimer : 0.0f; },
    .messageBoard = [] { return GameAIMessageBoard(); },
    .levelComplete =
        [] {
            const AIMessage *m = AISysFindMessage(GameAIMessageBoard(), "LevelComplete", nullptr);
            return m ? m->value : 0.0f;
        },
    .playLevelMusic = [] { SoundManagerPlayLevelMusic(); },
    .requestSample =
        [](int index) {
            if (TheSoundManager)
                TheSoundManager->RequestSample(index);
        },
    .particleList =
        [] {
            // A negative list number is turned into 0, the same answer as with no effects manager.
            return theEffectsManager && theEffectsManager->particleList >= 0
                       ? int(theEffectsManager->particleList)
                       : 0;
        },
    .findArcOfInstance =
        [](ZoGCutSceneInst *inst) {
            return theEffectsManager ? theEffectsManager->arcs.FindArcOfInstance(inst) : 0;
        },
    .getArcJoints =
        [](int slot, int count, VuMtx **out) {
            // Starts null so that without an effects manager the caller gets a null matrix pointer
            // together with a count of 0.
            const VuMtx *m = nullptr;
            const int n =
                theEffectsManager ? theEffectsManager->arcs.GetArcJoints(slot, count, &m) : 0;
            *out = const_cast<VuMtx *>(m);
            return n;
        },
    .aiCreatureModel =
        [](const char *name) {
            return TheGameAI ? ModelOf(GameAIDefinitionOfPlacedCreature(TheGameAI, name)) : nullptr;
        },
    .creatureModel = [](void *c) { return ModelOf(static_cast<Creature *>(c)->def); },
    .poseCreature =
        [](void *c, const VuMtx *m, int) {
            auto *rec = static_cast<Creature *>(c);
            rec->drawMtx = *m;
            // Row 3 of the matrix is its translation, so a row of 5, 0, 2 puts the body at (5, 0,
            // 2). Drawing matrix and body position are set together to keep the creature's two
            // places in step.
            rec->aiBody.position = ZoVec{m->m[3][0], m->m[3][1], m->m[3][2]};
            rec->flags |= CUTSCENE_POSED_CREATURE;
        },
};

} // namespace

void CutSceneLinksInstall() {
    CutSceneGame = kLinks;
}
