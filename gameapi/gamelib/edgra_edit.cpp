// The grass editor: the editor camera is the cursor; clumps are added,
// dragged, deleted and tuned in the running level, and every change
// rebuilds all grass so the level shows it at once.
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edfile.h"
#include "gameapi/edtools/edmarker.h"
#include "gameapi/edtools/edmenus.h"
#include "gameapi/edtools/edman.h"
#include "gameapi/edtools/edpick.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/gamelib/edbits.h"
#include "gameapi/gamelib/edgra_local.h"
#include "zofile.h"
#include "zogscn.h"
#include "zomtl.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zoqfnt.h"
#include "zorndr.h"
#include "zorndr2d.h"
#include "zospecial.h"
#include "zotrig.h"

namespace {

// Indexes into the pad's raw bytes, where each direction has a pressure of 0 to 255.
constexpr int kPressRight = ZOPAD_RAW_PRESSURE + 0, kPressLeft = ZOPAD_RAW_PRESSURE + 1,
              kPressUp = ZOPAD_RAW_PRESSURE + 2, kPressDown = ZOPAD_RAW_PRESSURE + 3;

const EduiColourSet kColours = {0x80000000, 0x80ff0000, 0x80808080, 0x80404040};

// Null when no clump is current, which the menus and the pad code test before they touch a clump.
// The count is not looked at here.
GrassClump *CurrentClump() {
    return edgraGetClump(Edgra.current);
}

bool Individual(const GrassClump *c) {
    return c && c->mode == GRASS_MODE_INDIVIDUAL;
}

void SetCamera(const float *at) {
    edcamSetPosition(at);
}

// ---- Menus ----

EduiItem *Add(EduiMenu *m, EduiItem *item, bool enabled = true) {
    return eduiMenuAddEnabled(m, item, enabled);
}

constexpr auto Id = eduiId;
constexpr auto IdOf = eduiIdOf;

// Update and Draw use the options pointer each frame, so it is cleared before the menu it points
// to is destroyed.
void OptionsClosed(EduiMenu *menu, EduiMenu *) {
    if (menu == EdgraEditor.options)
        EdgraEditor.options = nullptr;
    eduiMenuDestroy(menu);
}

// The fade items belong to the menu that goes away, so FadeChanged must not find them afterwards.
// Closing any submenu clears both.
void SubClosed(EduiMenu *menu, EduiMenu *) {
    EdgraEditor.fadeStart = EdgraEditor.fadeEnd = nullptr;
    eduiMenuDestroy(menu);
}

// Places the submenu 10 right of and 40 below its parent. The callers stop when the result is
// null.
EduiMenu *Sub(EduiMenu *parent, const char *title, int w, int h) {
    EduiMenu *m =
        eduiMenuCreate(parent->x + 10, parent->y + 40, w, h, EdgraEditor.font, SubClosed, title);
    return m;
}

void Open(EduiMenu *parent, EduiMenu *m) {
    if (m)
        eduiMenuOpen(parent, m);
}

void CloseOptions() {
    if (EdgraEditor.options) {
        EduiMenu *m = EdgraEditor.options;
        EdgraEditor.options = nullptr;
        eduiMenuDestroy(m);
    }
}

void FileName(char *out, int size) {
    edBuildDataFileName(out, size, 1, "grass", "gra");
}

// Copies the present file to a ".bak" name before writing, so the previous grass is still on disk
// if the write fails. The message box shows the result of the write, not of the copy.
void SaveGrass(EduiMenu *menu, EduiItem *, uint32_t) {
    char name[ED_PATH_SIZE * 3 + 8];
    FileName(name, sizeof name);
    // The four extra bytes are for ".bak"; the closing zero is already counted in the size of the
    // name.
    char backup[sizeof name + 4];
    std::snprintf(backup, sizeof backup, "%s.bak", name);
    edfileCopy(name, backup);
    const int ok = edgraWriteFile(name);
    eduiMessageBox(menu, ok ? "Saved OK" : "File Save Error", ok);
}

void LoadGrass(EduiMenu *menu, EduiItem *, uint32_t) {
    char name[ED_PATH_SIZE * 3 + 8];
    FileName(name, sizeof name);
    // The present grass goes before the file is tried, so a failed load leaves the level without
    // grass. The rebuild below runs either way.
    edgraClearAll();
    int ok = 0;
    // Without the edit mode the reader would want a pool: the editor's
    // buffers are the only place it may use here.
    if (edGetEditMode() && Edgra.editorMatrices && ZoFileSize(name) >= 1)
        ok = edgraReadFile(name, edGetLevelScene(), static_cast<KdTerrain *>(edGetTerrain()),
                           nullptr, nullptr) >= 0;
    edgraRebuildAll();
    eduiMessageBox(menu, ok ? "Loaded OK" : "File Load Error", ok);
}

void CopyClump(EduiMenu *, EduiItem *, uint32_t) {
    // Keeps the index, not a copy of the fields. edgraAddClump reads the clump when a new one is
    // added, so changes made to it in between are taken over, and a slot that is free by then
    // counts as no template.
    Edgra.edit.copyTemplate = Edgra.current;
    CloseOptions();
}

void DiscardCopy(EduiMenu *, EduiItem *, uint32_t) {
    Edgra.edit.copyTemplate = -1;
    CloseOptions();
}

// Gives 0 without a scene or without specials, so loops and range checks built on it never reach
// the array.
int StaticSpecials(ZoGScn *scene) {
    return scene && scene->specials ? scene->specialCount : 0;
}

// The index has to be below StaticSpecials. A special without a name gives an empty text, since
// the callers print the result.
const char *StaticName(ZoGScn *scene, int i) {
    const char *n = scene->specials[i].name;
    return n ? n : "";
}

// The "None" entry carries -1, and with that the cross button adds no clump.
void BaseChosen(EduiMenu *, EduiItem *item, uint32_t) {
    Edgra.edit.baseInstance = IdOf(item);
}

void ChangeChosen(EduiMenu *, EduiItem *item, uint32_t) {
    if (GrassClump *c = CurrentClump()) {
        c->model = IdOf(item);
        edgraRebuildAll();
    }
}

// Each item's id is the index of its special, which the callbacks read back with IdOf. BaseChosen
// stores it for new clumps, ChangeChosen puts it into the current clump.
void SpecialMenu(EduiMenu *parent, const char *title, bool withNone, EduiCallback cb, int chosen) {
    EduiMenu *m = Sub(parent, title, 180, 250);
    if (!m)
        return;
    ZoGScn *scene = edGetLevelScene();
    if (withNone)
        Add(m, eduiItemCreateChoice(Id(-1), &kColours, chosen == -1, 1, cb, "None"));
    for (int i = 0; i < StaticSpecials(scene); i++)
        Add(m, eduiItemCreateChoice(Id(i), &kColours, chosen == i, 1, cb, StaticName(scene, i)));
    Open(parent, m);
}

void OpenBase(EduiMenu *menu, EduiItem *, uint32_t) {
    SpecialMenu(menu, "Base Instance Select", true, BaseChosen, Edgra.edit.baseInstance);
}

void OpenChange(EduiMenu *menu, EduiItem *, uint32_t) {
    if (GrassClump *c = CurrentClump())
        SpecialMenu(menu, "Change Instance", false, ChangeChosen, c->model);
}

// The mode becomes the setting for new clumps and is also written to the current clump, if there
// is one.
void ModeChosen(EduiMenu *, EduiItem *item, uint32_t) {
    Edgra.edit.mode = IdOf(item);
    if (GrassClump *c = CurrentClump()) {
        c->mode = uint8_t(Edgra.edit.mode);
        edgraRebuildAll();
    }
}

void OpenMode(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = Sub(menu, "Clump Mode", 200, 250);
    if (!m)
        return;
    const GrassClump *c = CurrentClump();
    const char *labels[3] = {"Wind Mode", "Faded Static Mode", "Individual FS Mode"};
    for (int k = 1; k <= 3; k++) {
        // An individual clump owns a placement table, which only edgraAddClump hands out, so the
        // menu does not let a clump cross that border. An individual clump offers only entry 3,
        // another clump 1 and 2, and without a clump all three are open.
        const bool enabled = !c || (Individual(c) ? k == 3 : k != 3);
        Add(m,
            eduiItemCreateChoice(Id(k), &kColours, Edgra.edit.mode == k, 1,
                                 enabled ? ModeChosen : nullptr, labels[k - 1]),
            enabled);
    }
    Open(menu, m);
}

void DpadChosen(EduiMenu *, EduiItem *item, uint32_t) {
    EdgraEditor.padMode = IdOf(item);
}

void OpenDpad(EduiMenu *menu, EduiItem *, uint32_t) {
    const char *labels[2] = {"Clump Size", "Clump Tilt"};
    // The choices count from 0, so "Clump Tilt" sets pad mode 1, the value PadHandling tests for.
    edmenusOpenChoices(menu, Sub(menu, "Dpad Mode", 180, 250), &kColours, labels, 2, nullptr, 0,
                       EdgraEditor.padMode, DpadChosen);
}

// Number items carry the offset of the float field of the current clump.
void FloatField(EduiMenu *, EduiItem *item, uint32_t) {
    GrassClump *c = CurrentClump();
    // Offset 0 is the clump's model, an integer, so an item without an id is turned away before
    // anything is written as a float.
    if (!c || !item->id)
        return;
    float *f = reinterpret_cast<float *>(reinterpret_cast<uint8_t *>(c) + IdOf(item));
    *f = static_cast<EduiNumberItem *>(item)->value;
    edgraRebuildAll();
}

// Needs a current clump, which the menu functions check first, and a field that really is a float,
// because the offset is all that FloatField gets. The item takes a start and a span: -1 to 1 is
// passed as -1 and 2.
EduiItem *FloatItem(EduiMenu *m, const char *label, size_t field, float min, float max,
                    EduiCallback cb = FloatField) {
    const GrassClump *c = CurrentClump();
    float v = 0.0f;
    std::memcpy(&v, reinterpret_cast<const uint8_t *>(c) + field, sizeof v);
    return Add(
        m, eduiItemCreateFloat(Id(intptr_t(field)), &kColours, 0, cb, label, min, max - min, v));
}

void OpenSizes(EduiMenu *menu, EduiItem *, uint32_t) {
    const GrassClump *c = CurrentClump();
    EduiMenu *m = c ? Sub(menu, "Clump Sizes", 250, 250) : nullptr;
    if (!m)
        return;
    FloatItem(m, "Min Model Size", offsetof(GrassClump, minSize), 0.0f, 5.0f);
    FloatItem(m, "Max Model Size", offsetof(GrassClump, maxSize), 0.0f, 5.0f);
    // The bend height is offered for wind clumps only; in the other modes it keeps its value
    // unseen.
    if (c->mode == GRASS_MODE_WIND)
        FloatItem(m, "Bend Height", offsetof(GrassClump, bendHeight), 0.1f, 10.0f);
    Open(menu, m);
}

void AreaChosen(EduiMenu *, EduiItem *item, uint32_t) {
    if (GrassClump *c = CurrentClump()) {
        c->areaType = uint8_t(IdOf(item));
        edgraRebuildAll();
    }
}

void DistChosen(EduiMenu *, EduiItem *item, uint32_t) {
    if (GrassClump *c = CurrentClump()) {
        c->distribution = uint8_t(IdOf(item));
        edgraRebuildAll();
    }
}

// The callback decides which labels are shown. The ids count from 1 to match the GRASS_AREA and
// GRASS_DIST constants, so "Square" stores 3 as the area and "Linear" stores 3 as the
// distribution.
void ChoiceMenu(EduiMenu *menu, const char *title, int chosen, EduiCallback cb) {
    const char *area[4] = {"Legacy", "Circle", "Square", "Grid"};
    const char *dist[4] = {"Legacy", "Random", "Linear", "Bell Curve"};
    edmenusOpenChoices(menu, Sub(menu, title, 180, 250), &kColours, cb == AreaChosen ? area : dist,
                       4, nullptr, 1, chosen, cb);
}

void OpenArea(EduiMenu *menu, EduiItem *, uint32_t) {
    if (const GrassClump *c = CurrentClump())
        ChoiceMenu(menu, "Clump Area Type", c->areaType, AreaChosen);
}

void OpenDist(EduiMenu *menu, EduiItem *, uint32_t) {
    if (const GrassClump *c = CurrentClump())
        ChoiceMenu(menu, "Clump Distribution", c->distribution, DistChosen);
}

// The fade start never passes the end: moving one past the other takes it along.
void FadeChanged(EduiMenu *, EduiItem *item, uint32_t) {
    GrassClump *c = CurrentClump();
    if (!c)
        return;
    const float v = static_cast<EduiNumberItem *>(item)->value;
    // The item's address tells which end was moved. With a fade from 15 to 25, moving the start to
    // 30 makes both 30, and the other item is set as well so that the menu shows what the clump
    // holds.
    if (item == EdgraEditor.fadeStart) {
        c->fadeStart = v;
        if (c->fadeEnd < v) {
            c->fadeEnd = v;
            if (EdgraEditor.fadeEnd)
                eduiItemSetFloatEx(EdgraEditor.fadeEnd, v, 0, 0);
        }
    } else {
        c->fadeEnd = v;
        if (c->fadeStart > v) {
            c->fadeStart = v;
            if (EdgraEditor.fadeStart)
                eduiItemSetFloatEx(EdgraEditor.fadeStart, v, 0, 0);
        }
    }
    edgraRebuildAll();
}

void OpenFading(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = CurrentClump() ? Sub(menu, "Clump Fading", 180, 250) : nullptr;
    if (!m)
        return;
    // Both items are remembered so that FadeChanged can tell them apart and update the other one.
    // SubClosed forgets them again.
    EdgraEditor.fadeStart =
        FloatItem(m, "Start of Fade", offsetof(GrassClump, fadeStart), 0.0f, 100.0f, FadeChanged);
    EdgraEditor.fadeEnd =
        FloatItem(m, "End of Fade", offsetof(GrassClump, fadeEnd), 0.0f, 100.0f, FadeChanged);
    for (EduiItem *i : {EdgraEditor.fadeStart, EdgraEditor.fadeEnd})
        if (i) {
            eduiItemSetFormat(i, "(%1.01f)");
            eduiItemSetStep(i, 0.1f);
        }
    Open(menu, m);
}

// Serves toggles of two menus: ids 0 and 1 come from the terraining menu, 2 is the collision
// toggle of the properties menu.
void ToggleField(EduiMenu *, EduiItem *item, uint32_t) {
    GrassClump *c = CurrentClump();
    if (!c)
        return;
    const int on = (item->flags & EDUI_ITEM_SELECTED) ? 1 : 0;
    switch (IdOf(item)) {
    case 0:
        c->terraining = uint8_t(on);
        break;
    case 1:
        c->tilting = uint8_t(on);
        break;
    default:
        c->collide = on; // no rebuild: the services read it at the next build
        return;
    }
    edgraRebuildAll();
}

void OpenTerraining(EduiMenu *menu, EduiItem *, uint32_t) {
    const GrassClump *c = CurrentClump();
    EduiMenu *m = c ? Sub(menu, "Clump Terraining", 250, 250) : nullptr;
    if (!m)
        return;
    Add(m,
        eduiItemCreateToggle(Id(0), &kColours, c->terraining, 0, ToggleField, "Clump Terraining"));
    // Tilting is left out for wind clumps, and the clump's flag stays as it was.
    if (c->mode != GRASS_MODE_WIND)
        Add(m, eduiItemCreateToggle(Id(1), &kColours, c->tilting, 0, ToggleField, "Clump Tilting"));
    FloatItem(m, "Terraining Offset", offsetof(GrassClump, terrainOffset), -1.0f, 1.0f);
    Open(menu, m);
}

void OpenProperties(EduiMenu *menu, EduiItem *, uint32_t) {
    const GrassClump *c = CurrentClump();
    EduiMenu *m = c ? Sub(menu, "Clump Properties", 220, 250) : nullptr;
    if (!m)
        return;
    // An individual clump takes its instances from its table, so the area type and the
    // distribution are greyed out and get no callback.
    const bool ind = Individual(c);
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenSizes, "Clump Sizes..."));
    Add(m,
        eduiItemCreateCommand(nullptr, &kColours, 0, 0, ind ? nullptr : OpenArea,
                              "Clump Area Type..."),
        !ind);
    Add(m,
        eduiItemCreateCommand(nullptr, &kColours, 0, 0, ind ? nullptr : OpenDist,
                              "Clump Distribution..."),
        !ind);
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenFading, "Clump Fading..."));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenTerraining, "Clump Terraining..."));
    if (c->mode == GRASS_MODE_WIND)
        FloatItem(m, "Wind", offsetof(GrassClump, wind), 0.01f, 2.0f);
    Add(m, eduiItemCreateToggle(Id(2), &kColours, c->collide != 0, 0, ToggleField,
                                "Collide with Player"));
    Open(menu, m);
}

// While the options pointer is set, Update sends the pad to the menu and not to the level. Entries
// that need a current clump or a copied one are disabled and get no callback, judged once at the
// moment of opening.
void OpenOptions() {
    EdgraEditor.options =
        eduiMenuCreate(70, 70, 220, 300, EdgraEditor.font, OptionsClosed, "Options");
    EduiMenu *m = EdgraEditor.options;
    if (!m)
        return;
    const bool cur = CurrentClump() != nullptr;
    const bool tpl = Edgra.edit.copyTemplate >= 0;
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenBase, "Base Instance Select..."));
    Add(m,
        eduiItemCreateCommand(nullptr, &kColours, 0, 0, cur ? OpenChange : nullptr,
                              "Change Instance..."),
        cur);
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenMode, "Clump Mode..."));
    Add(m,
        eduiItemCreateCommand(nullptr, &kColours, 0, 0, cur ? OpenProperties : nullptr,
                              "Clump Properties..."),
        cur);
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenDpad, "Dpad Mode..."));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, cur ? CopyClump : nullptr, "Copy Clump"),
        cur);
    Add(m,
        eduiItemCreateCommand(nullptr, &kColours, 0, 0, tpl ? DiscardCopy : nullptr,
                              "Discard Copy"),
        tpl);
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, SaveGrass, "Save Grass"));
    Add(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, LoadGrass, "Load Grass"));
}

// ---- Pad ----

int NextInUse(int from, int step) {
    const int n = Edgra.clumpCount;
    for (int k = 1; k <= n; k++) {
        const int i = ((from + step * k) % n + n) % n;
        if (Edgra.clumps[i].count > 0)
            return i;
    }
    return from;
}

// Runs while Select is held: the buttons then step through clumps or placements and the camera
// jumps to the choice, instead of flying freely.
void SelectHeld(const ZoPad *pad) {
    GrassEditSettings &e = Edgra.edit;
    const uint32_t pressed = pad->pressed;
    if (pressed & ZOPAD_CIRCLE)
        if (GrassClump *c = CurrentClump())
            edgraReseedClump(int(c - Edgra.clumps));
    // Cross switches the placement mode. Leaving works in any clump mode, entering only when the
    // mode setting is individual.
    if ((pressed & ZOPAD_CROSS) && CurrentClump()) {
        if (EdgraEditor.placementMode)
            EdgraEditor.placementMode = 0;
        else if (e.mode == GRASS_MODE_INDIVIDUAL)
            EdgraEditor.placementMode = 1;
    }
    if (EdgraEditor.placementMode) {
        GrassClump *c = CurrentClump();
        if (Edgra.currentPlacement < 0) {
            edgraSelectNearestPlacement(-1.0f);
        } else if (c && c->count > 0) {
            if (pressed & ZOPAD_R1)
                Edgra.currentPlacement = (Edgra.currentPlacement + 1) % c->count;
            // Adding the count less one steps back without going negative: with 5 placements,
            // index 0 goes to 4.
            if (pressed & ZOPAD_R2)
                Edgra.currentPlacement = (Edgra.currentPlacement + c->count - 1) % c->count;
        }
        const GrassPlacement *p = c ? edgraGetPlacements(c->table) : nullptr;
        if (p && Edgra.currentPlacement >= 0) {
            const GrassPlacement &q = p[Edgra.currentPlacement];
            const float at[3] = {c->centre[0] + q.offset[0], c->centre[1] + q.offset[1],
                                 c->centre[2] + q.offset[2]};
            // The cursor is read from the camera after this, so it lands on the placement. The
            // tilt settings take over its turn, so that dragging it later with edgraPlacePlacement
            // writes the same turn back.
            SetCamera(at);
            e.tiltZ = q.turnZ, e.tiltY = q.turnY;
        }
        // In placement mode R1 and R2 step through placements only, so the clump selection below
        // is skipped.
        return;
    }
    if (Edgra.current < 0) {
        edgraSelectNearestClump(-1.0f);
    } else {
        int next = Edgra.current;
        if (pressed & ZOPAD_R1)
            next = NextInUse(next, 1);
        if (pressed & ZOPAD_R2)
            next = NextInUse(next, -1);
        if (next != Edgra.current) {
            Edgra.current = next;
            // Opens the new clump at once, because dragging may change its count and that needs
            // its samples at the end of the storage.
            edgraOpenClump(next);
        }
    }
    // The settings follow the selected clump. edgraPlaceClump writes them back when the clump is
    // dragged, so without this a drag would give it the size and tilt of the one before.
    if (GrassClump *c = CurrentClump()) {
        SetCamera(c->centre);
        e.mode = c->mode;
        e.baseInstance = c->model;
        if (!Individual(c)) {
            e.baseSize = c->radius;
            e.clumpSize = c->count;
            e.tiltZ = c->tiltZ, e.tiltY = c->tiltY;
        }
    }
}

float Clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

void PadHandling(ZoPad *pad) {
    GrassEditSettings &e = Edgra.edit;
    const bool select = (pad->buttons & ZOPAD_SELECT) != 0;
    // The camera moves first and the cursor is read from it afterwards, so the buttons below act
    // at the position of this frame, even after a jump in SelectHeld.
    if (!select)
        edcamUpdate(pad);
    else
        SelectHeld(pad);
    float at[3];
    edcamGet(at, nullptr, nullptr);
    Edgra.cursor = {at[0], at[1], at[2]};
    if (!select) {
        if (pad->pressed & ZOPAD_SQUARE) {
            OpenOptions();
            // Leaves at once, so no other button pressed in the same frame changes the grass under
            // the new menu.
            return;
        }
        if (pad->pressed & ZOPAD_CROSS) {
            if (EdgraEditor.placementMode) {
                const GrassClump *c = CurrentClump();
                if (c && c->count < Edgra.perTable)
                    edgraAddPlacement(&Edgra.cursor);
            } else if (e.baseInstance >= 0) {
                edgraAddClump(&Edgra.cursor);
            }
        }
        // Tests the held buttons, not the newly pressed ones: the clump or placement follows the
        // cursor for as long as circle is down, with a rebuild on each update.
        if (pad->buttons & ZOPAD_CIRCLE) {
            if (EdgraEditor.placementMode)
                edgraPlacePlacement(Edgra.currentPlacement, &Edgra.cursor);
            else if (Edgra.current >= 0)
                edgraPlaceClump(Edgra.current, &Edgra.cursor);
        }
        if (pad->pressed & ZOPAD_TRIANGLE) {
            if (EdgraEditor.placementMode) {
                edgraDeletePlacement(Edgra.currentPlacement);
                // The index now names another placement or none, so it is dropped; the search at
                // the end of Update picks a new one.
                Edgra.currentPlacement = -1;
            } else if (Edgra.current >= 0) {
                edgraDeleteClump(Edgra.current);
                Edgra.current = -1;
            }
        }
    }
    const int right = pad->raw[kPressRight], left = pad->raw[kPressLeft];
    const int up = pad->raw[kPressUp], down = pad->raw[kPressDown];
    if (EdgraEditor.padMode == 1) {
        // The turn about Y wraps through the 16-bit cast, so 32767 plus 10 goes on at -32759. The
        // Z tilt below stops at both ends of the range instead of flipping over.
        e.tiltY = int16_t(e.tiltY + right - left);
        int z = e.tiltZ + up;
        z = z > 32767 ? 32767 : z;
        z -= down;
        e.tiltZ = int16_t(z < -32768 ? -32768 : z);
    } else if (e.mode != GRASS_MODE_INDIVIDUAL) {
        // Full pressure adds 255 * 0.0002, about 0.05, on each update; a lighter press changes the
        // size more slowly.
        e.baseSize = Clamp(e.baseSize + float(up) * 0.0002f - float(down) * 0.0002f, 0.1f, 10.0f);
        // A press changes the count by one. Holding goes on counting only at the full pressure of
        // 255, so a light press gives single steps.
        if (left == 255 || (pad->pressed & ZOPAD_LEFT))
            e.clumpSize--;
        if (right == 255 || (pad->pressed & ZOPAD_RIGHT))
            e.clumpSize++;
        // The upper end equals EDGRA_CLUMP_LIMIT, the number of samples edgraOpenClump can set
        // aside while it moves a clump.
        e.clumpSize = e.clumpSize < 4 ? 4 : (e.clumpSize > 256 ? 256 : e.clumpSize);
    } else if (GrassClump *c = CurrentClump()) {
        GrassPlacement *p = edgraGetPlacements(c->table);
        if (p && Edgra.currentPlacement >= 0 && Edgra.currentPlacement < Edgra.perTable) {
            float &s = p[Edgra.currentPlacement].size;
            s = Clamp(s + float(up) * 0.0002f - float(down) * 0.0002f, 0.1f, 1.0f);
            // Rebuilds only while up or down is pressed, so an idle pad does not rebuild all the
            // grass on every update.
            if (up || down)
                edgraRebuildAll();
        }
    }
}

// ---- Descriptor ----

void Init() {
    edgraClearAll();
    edmarkerMaterials(EdgraEditor.materials, 2, EDMARKER_NO_ALPHA);
    edgraEditorBuffers();
    Edgra.edit.baseInstance = -1;
    // edgraEditorBuffers sets the top only when it makes the buffers, so a later start has to
    // empty the storage here.
    Edgra.storageTop = Edgra.editorSamples;
}

void Exit() {
    CloseOptions();
}

void Enter() {
    Edgra.current = -1;
    Edgra.edit.baseSize = 0.5f;
    Edgra.edit.clumpSize = 64;
}

// Returns 1 when Start is pressed, otherwise 0. With the menu open the pad goes to it alone and no
// new clump is selected, so the submenus keep working on the clump they were opened for.
int Update(ZoPad *pad, float seconds) {
    if (EdgraEditor.options) {
        eduiMenuUpdate(EdgraEditor.options, pad, seconds);
        return 0;
    }
    if (!pad)
        return 0;
    PadHandling(pad);
    if (EdgraEditor.options)
        return 0;
    // The search comes last, after the cursor has moved and clumps were added or deleted, so the
    // selection fits what Draw shows next. Nothing within 1 unit leaves nothing selected.
    if (EdgraEditor.placementMode)
        edgraSelectNearestPlacement(1.0f);
    else
        edgraSelectNearestClump(1.0f);
    return (pad->pressed & ZOPAD_START) ? 1 : 0;
}

void Line(const ZoVec &a, const ZoVec &b, uint32_t colour, ZoMtl *mtl) {
    ZoPrimVtx v[2] = {};
    v[0].x = a.x, v[0].y = a.y, v[0].z = a.z, v[0].colour = colour;
    v[1].x = b.x, v[1].y = b.y, v[1].z = b.z, v[1].colour = colour;
    // The passed material is used only when the editor's first one is missing.
    ZoRndrLine3D(v, EdgraEditor.materials[0] ? EdgraEditor.materials[0] : mtl, nullptr);
}

void DrawArea(const float *centre, int areaType, int tiltZ, int tiltY, float size,
              uint32_t colour) {
    const ZoVec at{centre[0], centre[1], centre[2]};
    // Square and grid areas are drawn as a flat box; the circle and the legacy type both as a
    // circle.
    if (areaType == GRASS_AREA_SQUARE || areaType == GRASS_AREA_GRID)
        edDrawBox(tiltZ, tiltY, 0, 0, 0, colour, EdgraEditor.materials[0], at.x, at.y, at.z, size,
                  0.0f, size);
    else
        edDrawTiltedCircle(&at, colour, EdgraEditor.materials[0], tiltZ, tiltY, size);
}

void DrawInfo() {
    const GrassEditSettings &e = Edgra.edit;
    edmarkerInfoBox(5920, 2480, 3520, 1040, EdgraEditor.materials[1]);
    ZoQFnt *font = static_cast<ZoQFnt *>(EdgraEditor.font);
    if (!font)
        return;
    edmarkerInfoTitle(font, 5920, 2480);
    ZoGScn *scene = edGetLevelScene();
    // A copied clump comes before the base instance, as it does in edgraAddClump. The base
    // instance is checked against the scene's count before its name is read.
    if (e.copyTemplate >= 0) {
        ZoQFntPrintf(font, 6080, 2640, 0, "Copy Clump Mode");
    } else if (e.baseInstance >= 0 && e.baseInstance < StaticSpecials(scene)) {
        ZoQFntPrintf(font, 6080, 2640, 0, "Curr Inst: %s", StaticName(scene, e.baseInstance));
    } else {
        ZoQFntPrintf(font, 6080, 2640, 0, "Curr Inst: <none>");
    }
    const GrassClump *c = CurrentClump();
    if (e.mode != GRASS_MODE_INDIVIDUAL) {
        ZoQFntPrintf(font, 6080, 2800, 0, "Base Size: %0.2f", double(e.baseSize));
        ZoQFntPrintf(font, 6080, 2960, 0, "Clump Size: %d", e.clumpSize);
    } else if (c) {
        // Shows the placements in use against the room in one table, since an individual clump
        // does not grow by the clump size setting.
        ZoQFntPrintf(font, 6080, 2960, 0, "Clump Size: %d/%d", c->count, Edgra.perTable);
    } else {
        ZoQFntPrintf(font, 6080, 2960, 0, "Clump Size: -");
    }
    // The first pair is instances registered out of 4096, the second is clumps in use out of the
    // slots carved.
    ZoQFntPrintf(font, 6080, 3120, 0, "Used: %d/%d,%d/%d", Edgra.registered, EDGRA_MAX_INSTANCES,
                 Edgra.clumpsInUse, Edgra.clumpCount);
    ZoQFntPrintf(font, 6080, 3280, 0, EdgraEditor.padMode ? "Dpad Mode: Tilt" : "Dpad Mode: Size");
    ZoQFntPrintf(font, 6080, 3440, 0, "%5.2f", double(Edgra.cursor.x));
    ZoQFntPrintf(font, 7200, 3440, 0, "%5.2f", double(Edgra.cursor.y));
    ZoQFntPrintf(font, 8320, 3440, 0, "%5.2f", double(Edgra.cursor.z));
}

void Draw(int, int) {
    const GrassEditSettings &e = Edgra.edit;
    edcamApply();
    const ZoVec &k = Edgra.cursor;
    edDrawCross(0xFFFFFFFF, EdgraEditor.materials[0], k.x, k.y, k.z, 0.5f);
    ZoVec up{0.0f, 0.5f, 0.0f}, t, d;
    // The Z tilt has to come first: a turn about Y leaves an upright vector as it is, so in the
    // other order the Y turn would not show in the line.
    ZoVecRotateZ(&t, &up, e.tiltZ);
    ZoVecRotateY(&d, &t, e.tiltY);
    Line(k, {k.x + d.x, k.y + d.y, k.z + d.z}, 0xFF0000FF, EdgraEditor.materials[0]);
    const GrassClump *c = CurrentClump();
    const float at[3] = {k.x, k.y, k.z};
    if (Individual(c))
        DrawArea(at, GRASS_AREA_CIRCLE, e.tiltZ, e.tiltY, 0.5f, 0xFF0000FF);
    else
        DrawArea(at, c ? c->areaType : GRASS_AREA_CIRCLE, e.tiltZ, e.tiltY, e.baseSize, 0xFF0000FF);
    DrawInfo();
    if (c) {
        if (!Individual(c)) {
            edDrawStar(0xFF80FFFF, EdgraEditor.materials[1], c->centre[0], c->centre[1],
                       c->centre[2], 0.125f);
            DrawArea(c->centre, c->areaType, c->tiltZ, c->tiltY, c->radius, 0xFF80FFFF);
        } else {
            edDrawStar(EdgraEditor.placementMode ? 0xFFFF0000 : 0xFF80FFFF,
                       EdgraEditor.materials[1], c->centre[0], c->centre[1], c->centre[2], 0.125f);
            const GrassPlacement *p = edgraGetPlacements(c->table);
            // The placement is marked only in placement mode, where the star at the centre also
            // changes colour.
            if (EdgraEditor.placementMode && p && Edgra.currentPlacement >= 0) {
                const GrassPlacement &q = p[Edgra.currentPlacement];
                edDrawCross(0xFF80FFFF, EdgraEditor.materials[0], c->centre[0] + q.offset[0],
                            c->centre[1] + q.offset[1], c->centre[2] + q.offset[2], 0.125f);
            }
        }
    }
    if (EdgraEditor.options)
        eduiMenuDraw(EdgraEditor.options);
}

EdgraEditorState Fresh() {
    EdgraEditorState s{};
    s.descriptor = edpickRow("Grass Editor", "gras", {Init, Exit, Enter, nullptr, Update, Draw});
    return s;
}

} // namespace

EdgraEditorState EdgraEditor = Fresh();

EditorDescriptor *edgraEditorDescriptor(void *font) {
    EdgraEditor.font = font;
    return &EdgraEditor.descriptor;
}

// The menu has to be closed first, because the fresh state overwrites the only pointer to it. The
// font is replaced too, so edgraEditorDescriptor has to hand it over again.
void edgraEditorReset() {
    CloseOptions();
    EdgraEditor = Fresh();
}

int edgraEditorPadMode() {
    return EdgraEditor.padMode;
}
int edgraEditorPlacementMode() {
    return EdgraEditor.placementMode;
}
EduiMenu *edgraEditorOptions() {
    return EdgraEditor.options;
}
