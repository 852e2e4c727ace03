// The editor manager. Descriptors are linked in place, last registered
// first; closing editing calls every exit and unlinks every descriptor, so
// a later open without new registrations has no editors. The view target
// is the manager's default camera or one an editor set.
#include "gameapi/edtools/edman.h"

#include <cstring>

#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edui.h"
#include "zocamera.h"
#include "zoerror.h"
#include "zomemfile.h"
#include "zopad.h"
#include "zoqfnt.h"
#include "zoscoped.h"
#include "zostring.h"

// Runs the registered editors frame by frame out of one static record, st. edmanOpen calls their
// inits, makes the default camera and builds both menus; edmanUpdate then hands pad and time
// either to the active editor or to the options menu. Menu callbacks have no way to return a value
// to edmanUpdate, so they leave their outcome in st, as a picked editor or as st.result. edmanDraw
// follows the same split. edmanClose takes down what open made but keeps colours, position and
// scale for the next open.
EdmanViewState EdmanView;

namespace {

constexpr int kOptionsGroup = 1;

// The initialisers are the start values that edmanReset brings back by assigning a fresh record.
struct EdmanState {
    int open = 0;
    EditorDescriptor *head = nullptr;
    EditorDescriptor *current = nullptr;
    // 1 while the current editor owns the frame; 0 while the options menu does. A current editor
    // alone does not mean it runs.
    int active = 0;
    EduiMenu *options = nullptr;
    EduiMenu *config = nullptr;
    ZoVec *refPoint = nullptr;
    float textScale = 1.0f;
    void *font = nullptr;
    EduiColourSet colours = {0x80000000, 0x80ff0000, 0x80808080, 0x80404040};
    int x = 220, y = 50, w = 180, h = 320;
    float cameraSpeed = 1.0f;
    int proportional = 1;
    // What edmanUpdate returns: zeroed at the start of each call, set to 1 by a callback or by an
    // editor's update returning 2.
    int result = 0;
    char dataFile[256] = {};
};
EdmanState st;

void CameraSpeedChanged(EduiMenu *, EduiItem *item, uint32_t) {
    // The first three speeds are a fifth of the fourth: an item value of 10 gives 0.0039 and
    // 0.0195.
    const float v = static_cast<EduiNumberItem *>(item)->value;
    edcamSetSpeeds(0.2f * v / 512.0f, 0.2f * v / 512.0f, 0.2f * v / 512.0f, v / 512.0f);
}

void ProportionalChanged(EduiMenu *, EduiItem *item, uint32_t) {
    // The callback flips the tick itself and then derives the setting from it, so the two agree.
    // Switched off, all four factors are zero.
    item->flags ^= EDUI_ITEM_SELECTED;
    st.proportional = (item->flags & EDUI_ITEM_SELECTED) ? 1 : 0;
    if (st.proportional)
        edcamSetProportional(0.15f, 0.2f, 0.01f, 0.1f);
    else
        edcamSetProportional(0, 0, 0, 0);
}

void ConfigClosed(EduiMenu *menu, EduiMenu *) {
    // Closed but not destroyed, because OpenConfig opens the same menu again; edmanClose destroys
    // it.
    eduiMenuClose(menu);
}

void OptionsClosed(EduiMenu *, EduiMenu *) {
    // Closing the options menu counts as "Return To App". Nothing is torn down here, as the menu
    // update is still running; the caller learns of it from edmanUpdate's result.
    st.result = 1;
}

void PickEditor(EduiMenu *, EduiItem *item, uint32_t) {
    auto *d = static_cast<EditorDescriptor *>(item->id);
    st.current = d;
    // An editor with any flag set becomes current but is not entered, so the menu stays up.
    if (d->flags == 0) {
        st.active = 1;
        if (d->enter)
            d->enter();
    }
}

void OpenConfig(EduiMenu *menu, EduiItem *, uint32_t) {
    if (!st.config)
        return;
    // Placed afresh at each opening, so the position given at creation never shows.
    st.config->x = menu->x + 10;
    st.config->y = menu->y + 10;
    eduiMenuOpen(menu, st.config);
}

void ReturnToApp(EduiMenu *, EduiItem *, uint32_t) {
    st.result = 1;
}

void BuildMenus() {
    st.config = eduiMenuCreate(220, 50, 180, 320, st.font, ConfigClosed, "Editor Config");
    if (st.config) {
        EduiItem *speed = eduiItemCreateFloat(nullptr, &st.colours, 0, CameraSpeedChanged,
                                              "Camera Speed", 1.0f, 20.0f, st.cameraSpeed);
        if (speed)
            eduiMenuAddItem(st.config, speed);
        EduiItem *prop = eduiItemCreateToggle(nullptr, &st.colours, st.proportional, 0,
                                              ProportionalChanged, "Proportional Cursor Speed");
        if (prop)
            eduiMenuAddItem(st.config, prop);
        eduiMenuFitWidth(st.config, 8);
    }
    st.options = eduiMenuCreate(st.x, st.y, st.w, st.h, st.font, OptionsClosed, "Editor Options");
    if (!st.options)
        return;
    // Editor items go in first and in list order, because edmanUpdate walks the items and the
    // descriptors side by side. Items put before them would shift that pairing.
    for (EditorDescriptor *d = st.head; d; d = d->next) {
        EduiItem *item = eduiItemCreateCommand(d, &st.colours, d == st.current, kOptionsGroup,
                                               PickEditor, d->name);
        if (item)
            eduiMenuAddItem(st.options, item);
    }
    if (EduiItem *item =
            eduiItemCreateCommand(st.config, &st.colours, 0, 0, OpenConfig, "Editor Config"))
        eduiMenuAddItem(st.options, item);
    if (EduiItem *item =
            eduiItemCreateCommand(nullptr, &st.colours, 0, 0, ReturnToApp, "Return To App"))
        eduiMenuAddItem(st.options, item);
    eduiMenuFitWidth(st.options, 8);
}

int IdWord(const char *id) {
    int w;
    // Copies exactly four characters, so the id needs neither a terminator nor int alignment.
    std::memcpy(&w, id, 4);
    return w;
}

} // namespace

void edmanViewReset() {
    EdmanView = EdmanViewState{};
}

void edmanSetViewMatrix(const VuMtx *matrix) {
    ZoCamera *target = EdmanView.viewTarget;
    if (!target)
        return;
    target->mtx = *matrix;
    ZoCameraSet(target);
}

ZoCamera *edmanGetViewMatrixPtr() {
    return EdmanView.viewTarget;
}

void edmanSetViewMatrixPtr(ZoCamera *camera) {
    // While the manager is closed the default is null too, so a null camera then leaves no target
    // and edmanSetViewMatrix does nothing.
    EdmanView.viewTarget = camera ? camera : EdmanView.defaultCamera;
}

void edmanReset() {
    // Only overwrites the record: no exit is called and no menu or camera destroyed, which is
    // edmanClose's work.
    st = EdmanState{};
    edmanViewReset();
}

int edmanRegister(EditorDescriptor *descriptor) {
    // Closing unlinks the earlier editors as well. With A and B registered and editing open,
    // registering C leaves a list of C alone.
    if (st.open)
        edmanClose();
    descriptor->prev = nullptr;
    descriptor->next = st.head;
    if (st.head)
        st.head->prev = descriptor;
    st.head = descriptor;
    return 1;
}

int edmanOpen(void *font, const char *dataFile) {
    if (st.open)
        edmanClose();
    st.font = font;
    st.active = 0;
    // The inits run before the camera and menus are made and while st.open is still 0.
    for (EditorDescriptor *d = st.head; d; d = d->next)
        if (d->init)
            d->init();
    EdmanView.defaultCamera = ZoCameraCreate();
    EdmanView.viewTarget = EdmanView.defaultCamera;
    eduiSetManagerColours(&st.colours);
    eduiInit();
    BuildMenus();
    ZoStrNCpy(st.dataFile, dataFile ? dataFile : "", sizeof st.dataFile);
    // Read after the inits, so that readBlock fills editors that are already set up. A null name
    // was stored as an empty string and reads nothing.
    if (st.dataFile[0])
        edmanReadDataFile(st.dataFile);
    st.open = 1;
    return 1;
}

int edmanOpenEx(void *font, const char *dataFile, uint32_t c0, uint32_t c1, uint32_t c2,
                uint32_t c3, int x, int y, int w, int h) {
    // These settings outlast edmanClose, so a later plain edmanOpen uses them again.
    st.colours = EduiColourSet{c0, c1, c2, c3};
    st.x = x;
    st.y = y;
    st.w = w;
    st.h = h;
    return edmanOpen(font, dataFile);
}

void edmanClose() {
    if (!st.open)
        return;
    // A target that was the default camera would point at freed memory.
    if (EdmanView.viewTarget == EdmanView.defaultCamera)
        EdmanView.viewTarget = nullptr;
    ZoCameraDestroy(EdmanView.defaultCamera);
    // Nulled before the exits run: an exit that calls edmanSetViewMatrixPtr(nullptr) then ends
    // with no target instead of the destroyed camera.
    EdmanView.defaultCamera = nullptr;
    while (EditorDescriptor *d = st.head) {
        if (d->exit)
            d->exit();
        // The link is read after exit has returned, so an exit has to leave its descriptor's links
        // alone; a cleared next would end the walk before the remaining editors.
        st.head = d->next;
        if (st.head)
            st.head->prev = nullptr;
        d->next = d->prev = nullptr;
    }
    if (st.options) {
        eduiMenuClose(st.options);
        eduiMenuDestroy(st.options);
    }
    if (st.config) {
        eduiMenuClose(st.config);
        eduiMenuDestroy(st.config);
    }
    st.options = st.config = nullptr;
    st.head = st.current = nullptr;
    st.active = 0;
    st.open = 0;
}

int edmanUpdate(ZoPad *pad, float seconds) {
    st.result = 0;
    if (st.active && st.current) {
        EditorDescriptor *d = st.current;
        // An editor without an update goes straight back to the menu, and its leave is not called.
        if (!d->update) {
            st.active = 0;
            return st.result;
        }
        const int r = d->update(pad, seconds);
        if (r != 0) {
            // leave runs while st.active is still 1 and also before editing ends on a 2.
            if (d->leave)
                d->leave();
            st.active = 0;
            if (r == 2)
                st.result = 1;
        }
        return st.result;
    }
    // With nothing picked, the last registered editor counts as current; st.active stays 0, so it
    // is not run.
    if (!st.current)
        st.current = st.head;
    if (st.options) {
        EduiItem *item = st.options->first;
        // The disabled bit is worked out again each frame, so an editor may change its flag while
        // the menu shows. The walk ends with the descriptors and leaves the config and return
        // items alone.
        for (EditorDescriptor *d = st.head; d && item; d = d->next, item = item->next)
            item->flags = (item->flags & ~EDUI_ITEM_DISABLED) |
                          ((d->flags & EDMAN_NOT_ENTERABLE) ? EDUI_ITEM_DISABLED : 0);
        eduiMenuUpdate(st.options, pad, seconds);
    }
    return st.result;
}

void edmanDraw(int a, int b) {
    if (st.active && st.current) {
        // An active editor without a draw leaves the screen empty; the menu is not drawn in its
        // place.
        if (st.current->draw)
            st.current->draw(a, b);
        return;
    }
    if (!st.options)
        return;
    ZoQFntPushMode(ZOQFNT_MODE_2D);
    ZoQFntPushCoordMode(1);
    eduiMenuDraw(st.options);
    // Popped in the reverse order of the pushes.
    ZoQFntPopCoordMode();
    ZoQFntPopMode();
}

void edmanSetRefPoint(ZoVec *point) {
    // Only the pointer is kept, so the point must live as long as anyone may ask for it.
    st.refPoint = point;
}

ZoVec *edmanGetRefPoint() {
    return st.refPoint;
}

float edmanSetTextScale(float scale) {
    const float old = st.textScale;
    st.textScale = scale;
    // The open menu is fitted again after the change; with no menu the scale is just stored.
    if (st.options)
        eduiMenuFitWidth(st.options, 8);
    return old;
}

void edmanReadDataFile(const char *name) {
    const ZoFileHandle file = ZoFileOpen(name, ZOFILE_MODE_READ);
    if (file <= 0)
        return;
    {
        // The inner braces end outer's lifetime before ZoFileClose, so its destructor still has an
        // open file.
        ZoScopedBlockRead outer(file, 0);
        if (outer.id() != IdWord("ZO20")) {
            ZO_DEBUGMSG("edman : %s is no editor data file", name);
        } else {
            for (;;) {
                ZoScopedBlockRead block(file, 0);
                if (block.id() == 0)
                    break;
                // The list runs from the last registered, so of two editors sharing an id the
                // later one gets the block. A block nobody claims is passed over and the loop goes
                // on.
                for (EditorDescriptor *d = st.head; d; d = d->next) {
                    if (IdWord(d->id) != block.id())
                        continue;
                    if (d->readBlock)
                        d->readBlock(file);
                    break;
                }
            }
        }
    }
    ZoFileClose(file);
}

void *edmanGetFont() {
    return st.font;
}

int edmanIsOpen() {
    return st.open;
}
EditorDescriptor *edmanGetHead() {
    return st.head;
}
EditorDescriptor *edmanGetCurrent() {
    return st.current;
}
int edmanIsActive() {
    return st.active;
}
EduiMenu *edmanGetOptionsMenu() {
    return st.options;
}
EduiMenu *edmanGetConfigMenu() {
    return st.config;
}
