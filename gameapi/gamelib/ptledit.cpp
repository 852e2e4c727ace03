// The particle positioner: the pad flies the editor camera and places,
// picks, moves and deletes emitters at its position; the Options menu
// manages the particle lists, their files on the host and the memory card,
// and the selected emitter's settings.
#include "gameapi/gamelib/ptledit.h"

#include <cstdio>
#include <cstring>

#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edfile.h"
#include "gameapi/edtools/edmarker.h"
#include "gameapi/edtools/edman.h"
#include "gameapi/edtools/edpick.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/edbits.h"
#include "gameapi/gamelib/ptlfile.h"
#include "ps2mc.h"
#include "zocamera.h"
#include "zofile.h"
#include "zomtl.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zoqfnt.h"
#include "zorndr.h"
#include "zorndr2d.h"
#include "zotrig.h"
#include "gameapi/gamelib/ptledit_local.h"

using namespace ptledit;

namespace {} // namespace

namespace ptledit {

// Null unless the selected emitter has a started key, so callers may use its key without testing
// it again.
PtlEmitter *Selected() {
    PtlEmitter *e = PtlGetEmitter(PtlSelectedEmitter());
    return e && e->key >= 0 && e->key != PTL_KEY_UNSTARTED ? e : nullptr;
}

EduiItem *Add(EduiMenu *m, EduiItem *item, bool enabled) {
    return eduiMenuAddEnabled(m, item, enabled);
}

// A disabled command is also given no callback, so it has nothing to run even if it is chosen.
EduiItem *AddCommand(EduiMenu *m, EduiCallback cb, const char *label, bool enabled) {
    return Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, enabled ? cb : nullptr, label),
               enabled);
}

// Menus close from inside their own update, so a closed menu is only noted here and destroyed
// later by Flush.
void Bury(EduiMenu *menu) {
    if (!menu)
        return;
    if (Ptledit.deadCount < int(sizeof Ptledit.dead / sizeof Ptledit.dead[0]))
        Ptledit.dead[Ptledit.deadCount++] = menu;
    else
        eduiMenuDestroy(menu);
}

} // namespace ptledit

namespace {

// Update calls this before it runs the menus, when no callback of a buried menu is still at work.
void Flush() {
    for (int i = 0; i < Ptledit.deadCount; i++)
        eduiMenuDestroy(Ptledit.dead[i]);
    Ptledit.deadCount = 0;
}

} // namespace

namespace ptledit {

// The close callback of every menu made by Sub. Closing the Options menu only clears the active
// menu, which gives the pad back to the camera controls; other menus are buried.
void Closed(EduiMenu *menu, EduiMenu *) {
    if (menu == Ptledit.options) {
        Ptledit.active = nullptr; // kept from init to exit
        return;
    }
    Bury(menu);
}

// A choice that closes its menu: unlinked, then its close callback.
void Finish(EduiMenu *menu) {
    // The parent is read before the close, because unlinking may clear it and the callback still
    // needs it.
    EduiMenu *parent = menu ? menu->parent : nullptr;
    if (!eduiMenuClose(menu))
        return;
    if (menu->onClose)
        menu->onClose(menu, parent);
}

// A toggle flips only inside a group of its own: one per item.
int OwnGroup(const EduiMenu *m) {
    // The number is 1000 plus the items already in the menu, so it must be asked for before the
    // item is added: with three items present the next one gets 1003.
    int group = 1000;
    for (const EduiItem *i = m ? m->first : nullptr; i; i = i->next)
        group++;
    return group;
}

// Opens 10 right of and 40 below its parent, which must not be null, and closes through Closed.
EduiMenu *Sub(EduiMenu *parent, const char *title, int w, int h) {
    return eduiMenuCreate(parent->x + 10, parent->y + 40, w, h, Ptledit.font, Closed, title);
}

void Open(EduiMenu *parent, EduiMenu *m) {
    if (m)
        eduiMenuOpen(parent, m);
}

// Shows a one-line result.
void Message(EduiMenu *menu, const char *text, bool ok) {
    eduiMessageBox(menu, text, ok ? 1 : 0);
}

// Deepest first, each through its own close callback, so that no open
// sub-menu is left behind undestroyed.
void CloseTree() {
    // Only the menus below the root are closed; the Options menu itself stays allocated. The flag
    // is set while the callbacks run, so they can tell this from a choice by the user.
    EduiMenu *root = Ptledit.options;
    Ptledit.closingTree = 1;
    while (root && root->child) {
        EduiMenu *m = eduiMenuDeepest(root), *parent = m->parent;
        eduiMenuClose(m);
        if (m->onClose)
            m->onClose(m, parent);
        else
            Bury(m);
    }
    Ptledit.closingTree = 0;
    Ptledit.active = nullptr;
}

} // namespace ptledit

namespace {

// Exit's end of the menus built at init.
void DestroyMenus() {
    // Closing the tree buries the sub-menus, Flush destroys them, and only then do the two root
    // menus go. The cleared pointers make the next Init build them again.
    CloseTree();
    Flush();
    eduiMenuDestroy(Ptledit.options);
    eduiMenuDestroy(Ptledit.genCode);
    Ptledit.options = Ptledit.genCode = nullptr;
}

// ---- Descriptor ----

void Init() {
    edmarkerMaterials(Ptledit.materials, 2, EDMARKER_NO_ALPHA);
    // Makes the next Enter place the camera; later ones leave it where the user flew it.
    Ptledit.cameraReset = 1;
    PtlSetCurrentList(PTL_LIST_GENERAL);
    PtlSetCurrentType(-1);
    Ptledit.angles.emitRotZ = Ptledit.angles.emitRotY = Ptledit.angles.emitRotX = 0;
    if (!Ptledit.options)
        BuildOptions();
    if (!Ptledit.genCode)
        BuildGenCode();
}

void Exit() {
    DestroyMenus();
}

void Enter() {
    // The reference point wins over the current camera's position. With neither, the last stored
    // location stays.
    if (const ZoVec *ref = edmanGetRefPoint()) {
        Ptledit.gameLocation[0] = ref->x, Ptledit.gameLocation[1] = ref->y,
        Ptledit.gameLocation[2] = ref->z;
    } else if (const ZoCamera *c = ZoCameraGetCurrent()) {
        for (int k = 0; k < 3; k++)
            Ptledit.gameLocation[k] = c->mtx.m[3][k];
    }
    if (Ptledit.cameraReset) {
        const ZoVec *ref = edmanGetRefPoint();
        const float at[3] = {ref ? ref->x : 0.0f, ref ? ref->y : 0.0f, ref ? ref->z : 0.0f};
        edcamSet(at, 0, 0);
        Ptledit.cameraReset = 0;
    }
    PtlSelectNearest(0.0f); // nothing lies nearer than 0: no selection
    PtlSetCurrentType(-1);
}

int Update(ZoPad *pad, float seconds) {
    // Flush has to run before the menu update, never within it. While a menu is open it takes the
    // pad alone, so Start cannot return 1 then.
    Flush();
    if (Ptledit.active) {
        eduiMenuUpdate(Ptledit.active, pad, seconds);
        return 0;
    }
    if (!pad)
        return 0;
    PadControls(pad);
    // The pad controls may just have opened a menu; selection and the Start test then wait until
    // it is closed.
    if (Ptledit.active)
        return 0;
    PtlSelectNearest(1.0f);
    if (const PtlEmitter *e = Selected()) {
        // The highlight call takes a pointer, so it gets a copy and cannot change the emitter's
        // own key.
        int key = e->key;
        DebrisKeyHighlight(&key);
    }
    return (pad->pressed & ZOPAD_START) ? 1 : 0;
}

// The camera is applied first because the gizmo and markers are drawn through it; the open menu
// comes last to lie on top.
void Draw(int, int) {
    edcamApply();
    DrawGizmo();
    DrawInfo();
    DrawMarkers();
    DrawSelectedShapes();
    if (Ptledit.active)
        eduiMenuDraw(Ptledit.active);
}

void Nothing() {}

// Builds both the program-start state and the one ptleditReset returns to, so the descriptor is
// filled in again each time.
PtleditState Fresh() {
    PtleditState s{};
    s.descriptor = edpickRow("Particle Positioner", "ptlp",
                             {Init, Exit, Enter, nullptr, Update, Draw, Nothing});
    return s;
}

} // namespace

PtleditState Ptledit = Fresh();

// The font must be set before menus are built, as Sub passes it on to them. A reset replaces the
// whole state, so the descriptor has to be asked for again with a font.
EditorDescriptor *ptleditDescriptor(void *font) {
    Ptledit.font = font;
    return &Ptledit.descriptor;
}

// The menus go first: the assignment overwrites the only pointers to them.
void ptleditReset() {
    DestroyMenus();
    Ptledit = Fresh();
}

// The title is rebuilt on every call, and its colour is valid only after that. The colour pointer
// may be null.
const char *ptleditTitle(uint32_t *colour) {
    MakeTitle();
    if (colour)
        *colour = Ptledit.titleColour;
    return Ptledit.title;
}

void ptleditPrepareCard() {
    if (!ZoMcIsFormatted(0, 0))
        ZoMcFormat(0, 0);
    char dir[64];
    std::snprintf(dir, sizeof dir, "/%s", PTLEDIT_CARD_DIR);
    // Opening the directory serves as the test for its existence: a failure creates it, a success
    // only has its handle closed again.
    const int h = ZoMcOpenDir(0, 0, dir);
    if (h < 0)
        ZoMcMkdir(0, 0, dir);
    else
        ZoMcCloseDir(h);
}

void ptleditCardName(char *out, int size, const char *file) {
    std::snprintf(out, size_t(size), "%s/%s", PTLEDIT_CARD_DIR, file);
}

int ptleditRateLimit(int superScale) {
    // A scale below 1 counts as 1. Scale 27 gives 32400, while 28 would give 33600 and is held at
    // 32767, the top of a signed 16-bit value.
    const int top = 1200 * (superScale < 1 ? 1 : superScale);
    return top > 32767 ? 32767 : top;
}

void ptleditChangeGenSort(DebrisType *t, int sort) {
    if (!t || t->genSort == sort)
        return;
    const int from = t->genSort;
    float *vectors[3] = {t->randEmit, t->randStart, t->startVel};
    // Going from 6 to 11 turns a third component of 8 into 4, and going back restores 8. Between 6
    // and 12 nothing is scaled or cleared.
    if ((from == 6 && sort == 11) || (from == 11 && sort == 6)) {
        for (float *v : vectors)
            v[2] = from == 6 ? v[2] * 0.5f : v[2] * 2.0f;
    } else if (!((from == 6 && sort == 12) || (from == 12 && sort == 6))) {
        for (float *v : vectors)
            v[0] = v[1] = v[2] = 0.0f;
        t->numGhosts = 0;
        t->rampTime = 0.0f;
    }
    t->genSort = uint8_t(sort);
}

void ptleditStoreRotation(DebrisType *t, EduiItem *gradient, float minDeg, float maxDeg) {
    if (!t)
        return;
    // Keeps the stored range from being empty: 90 and 90 become 90 and 90.1.
    if (maxDeg == minDeg)
        maxDeg = minDeg + 0.1f;
    uint32_t keys[8][9];
    // Without a gradient, or with fewer than two keys, the old envelope keys stay, but the new
    // limits are still stored and baked.
    const int n = gradient ? eduiGradientGetKeys(gradient, keys, 8) : 0;
    if (n >= 2 && n <= 8)
        for (int k = 0; k < n; k++) {
            // The key words hold float bits, hence the copies: word 0 is the position, word 3 the
            // grey value. With limits 0 and 180, a value of 0.5 means 90 degrees, converted to
            // angle units and cut to a whole number.
            float pos, value;
            std::memcpy(&pos, &keys[k][0], sizeof pos);
            std::memcpy(&value, &keys[k][3], sizeof value);
            t->rotationEnvelope[k] = {pos,
                                      float(int((minDeg + value * (maxDeg - minDeg)) * kToAngle))};
        }
    t->minRotation = minDeg;
    t->maxRotation = maxDeg;
    // Baked last, so that the table is made from the new keys and limits.
    DebrisTypeBakeEnvelopes(t);
}

void ptleditStoreSizes() {
    StoreSizes();
}
