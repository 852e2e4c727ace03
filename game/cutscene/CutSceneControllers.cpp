// The cut-scene manager's eight controllers. A controller armed with a
// delay waits for its trigger (a watched cut-scene finishing, else its
// creature set becoming complete), counts the delay down and then sets its
// message and plays its cut-scene. Triggers are rising edges, so a
// controller fires again only after its watch has gone false and true again.
#include <cstdio>
#include <cstring>

#include "CutSceneManager.h"
#include "gcutscn.h"
#include "zostring.h"

// Each controller holds a delay, a countdown, one watch and the results to deliver. Update is the
// per-frame path: while the countdown is zero it tests the watch, an edge starts the countdown,
// and its end sends the message and starts the cut-scene. SetCutScene also records which locators
// drive the creature locks and the query matrix, and FollowLocators reads those indices while the
// cut-scene plays. The hooks are tested before they are called, so an unset one drops only its own
// effect.
CutSceneControllerLinks CutSceneControllerHooks;

void CutSceneControllerHooksReset() {
    CutSceneControllerHooks = CutSceneControllerLinks{};
}

namespace {

// One bit for each kind of watch, so that the last result of one is not taken for the other's.
constexpr uint32_t SET_WAS_COMPLETE = 1u << 0, CUTSCENE_WAS_FINISHED = 1u << 1;

// A rising edge of the watch; the state bit keeps the last test.
bool Rising(CutSceneController *c, uint32_t bit, bool now) {
    // The old bit must be read before it is overwritten. Tests of false, true, true, false return
    // false, true, false, false.
    const bool was = (c->state & bit) != 0;
    c->state = now ? c->state | bit : c->state & ~bit;
    return now && !was;
}

// A watched cut-scene takes precedence: with waitFinish set the creature set is not tested at all.
// Testing stores the result, so a second call straight after an edge returns false.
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
    // Index 0 is a real locator, so an unused slot is marked by -1.
    for (int16_t &i : lockIndex)
        i = -1;
    queryIndex = -1;
}

// An unknown name, or no manager, leaves a null cut-scene; the controller then still counts down
// and sends its message. A delay of zero keeps it from arming.
void CutSceneController::SetCutScene(const char *name, float seconds) {
    delay = seconds;
    cutScene = TheCutSceneManager ? TheCutSceneManager->GetCutSceneInstance(name) : nullptr;
    // The old indices are dropped before the early return below, as they belong to the previous
    // cut-scene's table.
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
            // Locks take slots in table order; once the slots are full, further aiLock locators
            // are ignored.
            for (int k = 0; k < CUTSCENE_LOCK_SLOTS; k++)
                if (lockIndex[k] < 0) {
                    // The rest matrix stays in use for a locator without animation, because
                    // FollowLocators leaves that one alone.
                    std::memcpy(lockMtx[k], l.rest.m, sizeof lockMtx[k]);
                    lockIndex[k] = static_cast<int16_t>(n);
                    break;
                }
        } else if (ZoStrIStr(kind, "aiQuery")) {
            // There is one query matrix, so the last aiQuery locator in the table wins.
            std::memcpy(queryMtx, l.rest.m, sizeof queryMtx);
            queryIndex = static_cast<int16_t>(n);
        }
    }
}

void CutSceneController::SetWaitFinish(const char *name) {
    waitFinish = TheCutSceneManager ? TheCutSceneManager->GetCutSceneInstance(name) : nullptr;
}

// Numbers 1 to 32 are accepted; 0 or 33 gives null, which Triggered treats as nothing to watch.
void CutSceneController::SetCreatureSet(int number) {
    creatureSet = number >= 1 && number <= 32 && CutSceneControllerHooks.creatureSet
                      ? CutSceneControllerHooks.creatureSet(number)
                      : nullptr;
}

void CutSceneController::SetMessage(const char *name, float value) {
    ZoStrNCpy(messageName, name, CUTSCENE_NAME_SIZE);
    messageValue = value;
}

// Nothing is reserved here: until the caller puts the controller in use, a second call returns the
// same one.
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

void CutSceneController::SetName(const char *name) {
    ZoStrNCpy(uniqueName, name, CUTSCENE_NAME_SIZE);
}

void CutSceneController::Update(float frameTime) {
    if (delay != 0.0f && countdown == 0.0f && Triggered(this))
        countdown = delay;
    // The frame that triggers already counts. A delay of 0.5 with frames of 0.2 goes to 0.3, 0.1
    // and -0.1, so it fires on the third update.
    if (countdown != 0.0f) {
        countdown -= frameTime;
        if (countdown <= 0.0f) {
            // Exactly zero means idle. A negative remainder would count as still running and fire
            // again on the next update.
            countdown = 0.0f;
            // The creatures are looked up by name again for this play.
            for (void *&c : lockCreature)
                c = nullptr;
            if (messageName[0] && CutSceneControllerHooks.setMessage)
                CutSceneControllerHooks.setMessage(messageName, messageValue);
            if (cutScene) {
                instZoGCutSceneReset(cutScene);
                instZoGCutSceneSetHoldAtEnd(cutScene, 0);
                instZoGCutScenePlay(cutScene, 1);
                if (TheCutSceneManager)
                    TheCutSceneManager->SetCurrent(cutScene);
            }
        }
    }
    // Kept outside the countdown, since the cut-scene plays on after it and may also have been
    // started elsewhere.
    if (cutScene && (cutScene->flags & ZOGCUTF_PLAYING))
        FollowLocators();
}

// The lock and query matrices follow their animated locators while the
// cut-scene plays, and the locked creatures are put on them every update.
void CutSceneController::FollowLocators() {
    const ZoGCutLocatorSys *sys = cutScene->image ? cutScene->image->locators : nullptr;
    if (!sys || !sys->locators)
        return;
    const auto follow = [&](int16_t index, float(*m)[4]) {
        if (index < 0 || index >= sys->count || !sys->locators[index].anim)
            return;
        VuMtx at;
        ZoGCutLocatorMatrix(&sys->locators[index], &at, nullptr, cutScene->evaluated);
        std::memcpy(m, at.m, sizeof(float) * 16);
    };
    for (int k = 0; k < CUTSCENE_LOCK_SLOTS; k++) {
        if (lockIndex[k] < 0)
            continue;
        follow(lockIndex[k], lockMtx[k]);
        // A creature that is not found leaves the slot null, so the look-up is repeated on the
        // next update.
        if (!lockCreature[k] && CutSceneControllerHooks.findCreature) {
            char name[16];
            std::snprintf(name, sizeof name, "aiLock_%x", k + 1);
            lockCreature[k] = CutSceneControllerHooks.findCreature(name);
        }
        if (lockCreature[k] && CutSceneControllerHooks.placeCreature) {
            VuMtx m;
            std::memcpy(m.m, lockMtx[k], sizeof m.m);
            CutSceneControllerHooks.placeCreature(lockCreature[k], &m);
        }
    }
    follow(queryIndex, queryMtx);
}

// Null is refused first, as a controller without a cut-scene would match it.
CutSceneController *CutSceneManager::FindCueByInstance(const ZoGCutSceneInst *inst) {
    if (!inst)
        return nullptr;
    for (CutSceneController &c : controllers)
        if (c.InUse() && c.cutScene == inst)
            return &c;
    return nullptr;
}

// An empty or null name skips the search and takes a free controller; the result is null when none
// is free.
CutSceneController *CutSceneManager::FindOrAddCue(const char *name) {
    if (name && name[0])
        if (CutSceneController *c = FindController(name))
            return c;
    CutSceneController *c = FreeController();
    if (c)
        c->SetName(name ? name : "");
    return c;
}

CutSceneController *CutSceneManager::GetCue(int n) {
    return n >= 0 && n < CUTSCENE_DELAYED_PLAYS ? &controllers[n] : nullptr;
}

// Controllers run in array order, so if two start cinematics with cameras in one frame, the later
// one halts the earlier.
void CutSceneManager::StepControllers(float frameTime) {
    for (CutSceneController &c : controllers)
        c.Update(frameTime);
}

void CutSceneManager::ClearControllers() {
    for (CutSceneController &c : controllers)
        c.Clear();
}
