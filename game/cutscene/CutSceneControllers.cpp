// The cut-scene manager's eight controllers. A controller armed with a
// delay waits for its trigger (a watched cut-scene finishing, else its
// creature set becoming complete), counts the delay down and then sets its
// message and plays its cut-scene. Triggers are rising edges, so a
// controller fires again only after its watch has gone false and true again.
#include <cstring>

#include "CutSceneManager.h"
#include "gameapi/gamelib/gcutscn.h"
#include "zostring.h"

CutSceneControllerLinks CutSceneControllerHooks;

void CutSceneControllerHooksReset() {
    CutSceneControllerHooks = CutSceneControllerLinks{};
}

namespace {

constexpr uint32_t SET_WAS_COMPLETE = 1u << 0, CUTSCENE_WAS_FINISHED = 1u << 1;

// A rising edge of the watch; the state bit keeps the last test.
bool Rising(CutSceneController *c, uint32_t bit, bool now) {
    const bool was = (c->state & bit) != 0;
    c->state = now ? c->state | bit : c->state & ~bit;
    return now && !was;
}

bool Triggered(CutSceneController *c) {
    if (c->waitFinish)
        return Rising(c, CUTSCENE_WAS_FINISHED, instZoGCutSceneIsFinished(c->waitFinish) != 0);
    if (c->creatureSet) {
        const bool complete = CutSceneControllerHooks.setComplete &&
                              CutSceneControllerHooks.setComplete(c->creatureSet);
        return Rising(c, SET_WAS_COMPLETE, complete);
    }
    return false;
}

} // namespace

void CutSceneController::Clear() {
    *this = CutSceneController{};
    for (int16_t &i : lockIndex)
        i = -1;
    queryIndex = -1;
}

void CutSceneController::SetCutScene(const char *name, float seconds) {
    delay = seconds;
    cutScene = TheCutSceneManager ? TheCutSceneManager->GetCutSceneInstance(name) : nullptr;
    for (int16_t &i : lockIndex)
        i = -1;
    queryIndex = -1;
    const ZoGCutLocatorSys *sys = cutScene && cutScene->image ? cutScene->image->locators : nullptr;
    if (!sys || !sys->locators || !sys->kinds)
        return;
    for (int n = 0; n < sys->count; n++) {
        const ZoGCutLocator &l = sys->locators[n];
        const char *kind = l.kind < sys->kindCount ? sys->kinds[l.kind].name : nullptr;
        if (!kind)
            continue;
        if (ZoStrIStr(kind, "aiLock")) {
            for (int k = 0; k < CUTSCENE_LOCK_SLOTS; k++)
                if (lockIndex[k] < 0) {
                    std::memcpy(lockMtx[k], l.rest.m, sizeof lockMtx[k]);
                    lockIndex[k] = static_cast<int16_t>(n);
                    break;
                }
        } else if (ZoStrIStr(kind, "aiQuery")) {
            std::memcpy(queryMtx, l.rest.m, sizeof queryMtx);
            queryIndex = static_cast<int16_t>(n);
        }
    }
}

void CutSceneController::SetWaitFinish(const char *name) {
    waitFinish = TheCutSceneManager ? TheCutSceneManager->GetCutSceneInstance(name) : nullptr;
}

void CutSceneController::SetCreatureSet(int number) {
    creatureSet = number >= 1 && number <= 32 && CutSceneControllerHooks.creatureSet
                      ? CutSceneControllerHooks.creatureSet(number)
                      : nullptr;
}

void CutSceneController::SetMessage(const char *name, float value) {
    ZoStrNCpy(messageName, name, CUTSCENE_NAME_SIZE);
    messageValue = value;
}

CutSceneController *CutSceneManager::FreeController() {
    for (CutSceneController &c : controllers)
        if (!c.InUse())
            return &c;
    return nullptr;
}

CutSceneController *CutSceneManager::FindController(const char *name) {
    if (!name)
        return nullptr;
    for (CutSceneController &c : controllers)
        if (c.InUse() && ZoStrICmp(c.uniqueName, name) == 0)
            return &c;
    return nullptr;
}

void CutSceneManager::StepControllers(float frameTime) {
    for (CutSceneController &c : controllers) {
        if (c.delay != 0.0f && c.countdown == 0.0f && Triggered(&c))
            c.countdown = c.delay;
        if (c.countdown == 0.0f)
            continue;
        c.countdown -= frameTime;
        if (c.countdown > 0.0f)
            continue;
        c.countdown = 0.0f;
        if (c.messageName[0] && CutSceneControllerHooks.setMessage)
            CutSceneControllerHooks.setMessage(c.messageName, c.messageValue);
        if (c.cutScene) {
            instZoGCutSceneReset(c.cutScene);
            instZoGCutSceneSetHoldAtEnd(c.cutScene, 0);
            instZoGCutScenePlay(c.cutScene, 1);
            SetCurrent(c.cutScene);
        }
    }
}

void CutSceneManager::ClearControllers() {
    for (CutSceneController &c : controllers)
        c.Clear();
}
