// The AI editor's shell: the frame around its six modes. It moves the
// editor camera and the cursor, runs the current mode and its menus, draws
// the panel, and offers the menus every mode shares (mode choice, save,
// the player commands and the option toggles). Menus that a command ends
// are destroyed only after the toolkit has finished with the pad, since the
// command runs inside the menu's own update.
#include "gameapi/ai/aisys/aieditor.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "gameapi/ai/aisys/aieditor_draw.h"
#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edman.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/gamelib/NewTerrain.h"
#include "zocamera.h"
#include "zomtl.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zoqfnt.h"
#include "zorndr2d.h"
#include "zostring.h"

// AISysRegisterEditors supplies the record, AISysEditorLevelStart clears and fills it for a level,
// and after that the update and draw both work on it. An open menu takes the whole update, so
// camera, cursor and mode stand still beneath it. Otherwise the camera gives the target, the
// target gives the cursor, and the current mode works from that cursor and may return a menu to
// open. AIEditor keeps its options from one level to the next, while sh holds the close requests
// that commands leave during a menu's update.
AIEditorState AIEditor;

namespace {

constexpr EduiColourSet kColours = {0x80000000, 0x80ff0000, 0x80808080, 0x80404040};
constexpr float kNearClip = 0.15f;

// Kept apart from AIEditorState, so the clearing of AIEditor at registration leaves the scale
// alone.
struct ShellLocal {
    float scale;        // the game's scale value
    int inMenu;         // inside the open menu's update
    int closeAll;       // a command asked to close the editor's menu
    EduiMenu *closeOne; // a command asked to close just this menu
};
ShellLocal sh;

AIEditorRecord *R() {
    return AIEditor.record;
}

// Works from the deepest submenu up, so no menu outlives its parent: with A open over B over C, C
// goes first, then B, then A. The caller must drop its own pointer to root.
void DestroyChain(EduiMenu *root) {
    if (!root)
        return;
    EduiMenu *deepest = eduiMenuDeepest(root);
    while (deepest && deepest != root) {
        // Read before the destroy, since the menu's fields are gone afterwards.
        EduiMenu *up = deepest->parent;
        eduiMenuClose(deepest);
        eduiMenuDestroy(deepest);
        deepest = up;
    }
    eduiMenuDestroy(root);
}

void CloseOne(EduiMenu *menu) {
    if (!menu)
        return;
    // The menu may be the one whose update is running, so it is only noted here and
    // FinishMenuCommands destroys it later.
    if (sh.inMenu) {
        sh.closeOne = menu;
        return;
    }
    eduiMenuClose(menu);
    eduiMenuDestroy(menu);
}

// What the commands asked for, once the menu's update is over.
void FinishMenuCommands() {
    if (sh.closeOne) {
        EduiMenu *m = sh.closeOne;
        sh.closeOne = nullptr;
        AIEditorRecord *r = R();
        // When the whole chain is about to go, a submenu in it must be left to DestroyChain, or it
        // would be destroyed twice. The record's own menu is passed over too, because r->menu
        // would still point at it.
        const bool inChain = m->parent && sh.closeAll;
        if (!inChain && !(r && m == r->menu)) {
            eduiMenuClose(m);
            eduiMenuDestroy(m);
        }
    }
    if (sh.closeAll) {
        // sh.inMenu is already 0 here, so this call destroys the chain instead of noting the
        // request again.
        sh.closeAll = 0;
        aieditor_CloseMenu(nullptr, nullptr);
    }
}

void MakeMaterials() {
    // Material 0 draws the crosses and material 2 the panel. A failed creation leaves a null slot
    // and the others are still made.
    for (int i = 0; i < 3; i++) {
        ZoMtl *m = ZoMtlCreate(1);
        AIEditor.materials[i] = m;
        if (!m)
            continue;
        m->colour[0] = m->colour[1] = m->colour[2] = 0.5f;
        m->alpha = 1.0f;
        m->attr = ZoMtlSet(m->attr, ZOMTL_A_KEPT, 2);
        m->attr = ZoMtlSet(m->attr, ZOMTL_A_DEPTH, i == 2 ? 3 : 0);
        m->attr = ZoMtlSet(m->attr, ZOMTL_A_ALPHA, i == 1 ? 2 : 0);
        ZoMtlUpdate(m);
    }
}

void Cross(uint32_t colour, const ZoVec &p, float size) {
    edDrawCross(colour, AIEditor.materials[0], p.x, p.y, p.z, size);
}

void SetNearClip(float distance) {
    if (ZoCamera *c = edmanGetViewMatrixPtr())
        c->nearclip = distance;
}

// The cursor: the camera target, dropped to the nearest ground with
// "Snap Height", then lifted a little.
void PlaceCursor(AIEditorRecord *r) {
    // With snapping off, the function returns with the cursor exactly on the target, without the
    // lift.
    r->cursor = r->target;
    const float ground = aieditor_GetGroundHeight(&r->target, -1, 0.0f, 5.0f);
    // The platform under the cursor comes from the terrain's surface table,
    // which the terrain no longer keeps (NewTerrainData.platformTable): the
    // handle stays clear.
    r->platform = ZoHSpecial{};
    if (!(AIEditor.options & AIEDOPT_SNAP_HEIGHT))
        return;
    const float candidates[3] = {ground, NewTerrainProbeResult.surfaceHeight,
                                 NewTerrainProbeResult.ceilingHeight};
    bool found = false;
    float best = r->target.y;
    for (const float h : candidates) {
        if (h == AIED_NO_GROUND)
            continue;
        // The candidate nearest in height wins, above or below; on a tie the earlier one stays.
        // For a target at 10 with heights 7 and 12, 7 is taken first (3 away), then 12 replaces it
        // (2 away). The found test is needed because best starts at the target's own height, a
        // distance of 0 that nothing could beat.
        if (!found || std::fabs(h - r->target.y) < std::fabs(best - r->target.y)) {
            best = h;
            found = true;
        }
    }
    if (found)
        r->cursor.y = best;
    // Editing a node, a cursor dropped to the ground keeps the node's radius
    // clear of the walls on the way down.
    const AIEdPathNet *net = r->currentNet;
    const AIEdPathNode *node = net ? net->selected : nullptr;
    // The exact comparison works because best is an unchanged copy of ground. It limits the cast
    // to a drop onto that height.
    if (AISysEditorDisabled == 0 && node && r->cursor.y < r->target.y && r->cursor.y == ground) {
        ZoVec move = {r->cursor.x - r->target.x, r->cursor.y - r->target.y,
                      r->cursor.z - r->target.z};
        // The move starts purely vertical, since the cursor's x and z were copied from the target.
        // It goes in by pointer, and the cursor is rebuilt from what it holds after the cast.
        if (!(NewTerrainCast(&r->target, &move, 0, -1, node->radius, 1.0e-17f) & 0x10))
            r->cursor = {r->target.x + move.x, r->target.y + move.y, r->target.z + move.z};
    }
    // Added last: an earlier lift would break the comparison with ground above.
    r->cursor.y += AIEditor.cursorLift;
    if (AIEditor.options & AIEDOPT_CAMERA_FOLLOWS)
        r->target = r->cursor;
}

} // namespace

void aieditor_ResetState() {
    // This drops the record, font and hook as well, so level start, update and draw do nothing
    // until AISysRegisterEditors runs again.
    AIEditor = AIEditorState{};
    sh = ShellLocal{};
    aieditor_ResetDraw();
}

AIEditorRecord *aieditor_Record() {
    return AIEditor.record;
}

void aieditor_SetScale(float scale) {
    sh.scale = scale;
}
float aieditor_GetScale() {
    return sh.scale;
}
void aieditor_SetFont(void *font) {
    AIEditor.font = font;
}
void aieditor_SetMovePlayerHook(AIEditorMovePlayerFn fn) {
    AIEditor.movePlayer = fn;
}

void AIEditSetMode(int mode) {
    AISysEditorDisabled = static_cast<int16_t>(mode);
}

void AISysRegisterEditors(AIEditorRecord *record, uint8_t **rangeStart, uint8_t **rangeEnd) {
    // The font and the hook survive the clearing, so they may be set before registration.
    void *font = AIEditor.font;
    AIEditorMovePlayerFn hook = AIEditor.movePlayer;
    AIEditor = AIEditorState{};
    AIEditor.font = font;
    AIEditor.movePlayer = hook;
    AIEditor.record = record;
    MakeMaterials();
    AIEditor.options = AIEDOPT_START;
    AIEditor.creatureType = -1;
    AIEditor.cursorLift = 0.01f;
    AIEditorModules.num_modules = 0;
    AIEditorModules.current_module = 0;
    // The slots follow the order of the AIEDMODE_ values.
    int *m = AIEditor.modes;
    m[0] = aieditor_Register("AIEDITOR_PATHS", aieditor_PathInit, aieditor_PathUpdate,
                             aieditor_PathDraw, nullptr);
    m[1] = aieditor_Register("AIEDITOR_ROUTES", nullptr, aieditor_RouteUpdate, aieditor_RouteDraw,
                             nullptr);
    m[2] = aieditor_Register("AIEDITOR_AREAS", aieditor_AreasInit, aieditor_AreasUpdate,
                             aieditor_AreasDraw, nullptr);
    m[3] = aieditor_Register("AIEDITOR_LOCATORS", aieditor_LocatorsInit, aieditor_LocatorsUpdate,
                             aieditor_LocatorsDraw, nullptr);
    m[4] = aieditor_Register("AIEDITOR_CREATURES", aieditor_CreaturesInit, aieditor_CreaturesUpdate,
                             aieditor_CreaturesDraw, nullptr);
    m[5] = aieditor_Register("AIEDITOR_ANTINODES", aieditor_AntinodesInit, aieditor_AntinodesUpdate,
                             aieditor_AntinodesDraw, nullptr);
    aieditor_RegisterPathCnxType("Permanent Block", AICNX_PERMANENT_BLOCK, nullptr, 0);
    aieditor_RegisterPathCnxType("Temporary Block", AICNX_TEMPORARY_BLOCK, nullptr, 0);
    aieditor_RegisterPathCnxType("Link Obstacle", AICNX_LINK_OBSTACLE, nullptr, 1);
    // The pointers are read once, here; a later change to the caller's variables is not seen.
    AIEditor.rangeStart = rangeStart ? *rangeStart : nullptr;
    AIEditor.rangeEnd = rangeEnd ? *rangeEnd : nullptr;
}

void AISysEditorLevelStart(AILevelData *level, const ZoVec *cameraStart, ZoGScn *scene,
                           void *wallSplines, const char *levelDir, const char *levelName,
                           const char *folder) {
    AIEditorRecord *r = R();
    if (!r)
        return;
    // Must come before the memset, which would lose the pointer to the menu. The record therefore
    // has to be zeroed before its very first entry.
    if (r->menu)
        DestroyChain(r->menu);
    std::memset(static_cast<void *>(r), 0, sizeof *r);
    r->flags |= AIEDFLAG_ACTIVE;
    r->level = level;
    r->scene = scene;
    r->wallSplines = wallSplines;
    // Only the pointers are kept, so the three strings must stay alive while the level is edited.
    r->levelDir = levelDir;
    r->levelName = levelName;
    r->folder = folder;
    if (cameraStart) {
        const float p[3] = {cameraStart->x, cameraStart->y, cameraStart->z};
        edcamSetPosition(p);
    }
    // Read back from the camera, so target and angles agree with it even when no start position
    // was given.
    edcamGet(&r->target.x, &r->angleX, &r->angleY);
    r->cursor = r->target;
    // The start hooks run once the level, scene, target and cursor are in place.
    for (int i = 0; i < AIEditorModules.num_modules; i++)
        if (AIEditorModules.modules[i].start)
            AIEditorModules.modules[i].start();
    // Snapping comes back on at each entry; the other options stay as they were last set.
    AIEditor.options |= AIEDOPT_SNAP_HEIGHT;
}

int AISysEditorUpdate(ZoPad *pad, uint32_t exitMask, float dt) {
    AIEditorRecord *r = R();
    if (!r || !pad)
        return 0;
    // Copied before the menu branch, so commands run by a menu also find this frame's buttons in
    // the record.
    r->padHeld = pad->buttons;
    r->padPressed = pad->pressed;
    if (r->menu) {
        sh.inMenu = 1;
        eduiMenuUpdate(r->menu, pad, dt);
        sh.inMenu = 0;
        FinishMenuCommands();
        // Returns even if the menu has just closed, so the press that closed it does not also
        // reach the mode or the exit test.
        return 0;
    }
    if (r->message[0]) {
        r->menu = aieditor_MessageBox("Warning", r->message);
        r->message[0] = 0;
        // If the box could not be made, the warning is dropped and the frame goes on.
        if (r->menu)
            return 0;
    }
    // Keeps only the fraction: 0.95 plus a step of 0.1 gives 0.05.
    AIEditor.blink = std::fmod(AIEditor.blink + dt, 1.0f);
    if (!(r->padHeld & ZOPAD_SELECT) && !(r->flags & AIEDFLAG_HOLD_CAMERA))
        edcamUpdateDt(pad, dt);
    const ZoVec before = r->target;
    edcamGet(&r->target.x, &r->angleX, &r->angleY);
    r->targetMove = {r->target.x - before.x, r->target.y - before.y, r->target.z - before.z};
    // The hold lasts one frame. A mode runs later in this update, so its request acts on the next
    // one and must be repeated to keep the camera still.
    r->flags &= ~AIEDFLAG_HOLD_CAMERA;
    PlaceCursor(r);
    // The modes place objects at the cursor's place of this frame.
    aieditor_LocateOnPath(&r->cursor, &r->cursorPos, r->currentNet, 0.0f);
    const int mode = AIEditorModules.current_module;
    // The returned menu becomes the record's root menu, which the shell updates, draws and
    // destroys from then on.
    if (mode >= 0 && mode < AIEditorModules.num_modules && AIEditorModules.modules[mode].update)
        r->menu = static_cast<EduiMenu *>(AIEditorModules.modules[mode].update(pad));
    if (r->menu)
        return 0;
    return (r->padPressed & exitMask) ? 1 : 0;
}

void AISysEditorDraw(float scaleX, float scaleY) {
    AIEditorRecord *r = R();
    if (!r)
        return;
    // With the option on, the near plane sits 5 units short of the camera distance: a distance of
    // 40, of either sign, gives 35.
    SetNearClip(AIEditor.nearClip ? std::fabs(edcamGetDistance()) - 5.0f : kNearClip);
    edcamApply();
    // Snapping can part the cursor from the target, so both are shown: white for the target, a
    // smaller green one for the cursor.
    if (AIEditor.options & AIEDOPT_SNAP_HEIGHT) {
        Cross(0xffffffffu, r->target, 0.5f);
        Cross(0xff00ff00u, r->cursor, 0.25f);
    } else {
        Cross(0xffffffffu, r->cursor, 0.5f);
    }
    ZoMtl *panel = AIEditor.materials[2];
    // The body spans 5760 to 10240 across and 2480 to 3640 down. The title strip ends where it
    // begins (2288 + 192 = 2480), and the border lines lie 16 units outside the sides and 8 below.
    ZoRndr2DRect(5760, 2480, 4480, 1160, 0x80808080u, panel);
    ZoRndr2DRect(5744, 2288, 4512, 192, 0x80000000u, panel);
    ZoRndr2DLine(5744, 2480, 5744, 3648, 0x80000000u, panel);
    ZoRndr2DLine(10256, 2480, 10256, 3648, 0x80000000u, panel);
    ZoRndr2DLine(5744, 3648, 10256, 3648, 0x80000000u, panel);
    ZoQFnt *font = ZoQFntDefault;
    // Both pushes are undone in reverse order at the end, so no return may be added in between.
    ZoQFntPushMode(2);
    ZoQFntPushCoordMode(1);
    if (font) {
        ZoQFntSetColour(font, 0x80808080u);
        ZoQFntSetScale(font, scaleX, scaleY);
    }
    const int mode = AIEditorModules.current_module;
    if (mode >= 0 && mode < AIEditorModules.num_modules && AIEditorModules.modules[mode].draw)
        AIEditorModules.modules[mode].draw(360, 310, scaleX, scaleY);
    if (font) {
        // Set again because the mode's draw may have left another colour.
        ZoQFntSetColour(font, 0x80000000u);
        ZoQFntPrintf(font, 5920, 3560, 0, "%5.2f", double(r->cursor.x));
        ZoQFntPrintf(font, 7040, 3560, 0, "%5.2f", double(r->cursor.y));
        ZoQFntPrintf(font, 8160, 3560, 0, "%5.2f", double(r->cursor.z));
    }
    if (r->menu)
        eduiMenuDraw(r->menu);
    ZoQFntPopCoordMode();
    ZoQFntPopMode();
}

void AISysEditorLeave() {
    AIEditorRecord *r = R();
    // Done before the record test, so the near plane is restored even without a record.
    SetNearClip(kNearClip);
    for (int i = 0; i < AIEditorModules.num_modules; i++)
        if (AIEditorModules.modules[i].leave)
            AIEditorModules.modules[i].leave();
    if (!r)
        return;
    if (r->menu)
        DestroyChain(r->menu);
    r->menu = nullptr;
    // The names go into AIEditor because the next entry clears the record. With nothing selected,
    // the earlier name stays.
    if (r->selectedCreature)
        ZoStrNCpy(AIEditor.creatureName, r->selectedCreature->placed.name, AIED_NAME_SIZE);
    if (r->currentNet)
        ZoStrNCpy(AIEditor.pathName, r->currentNet->name, AIED_NAME_SIZE);
    // Forces an end on names that fill all 16 bytes, leaving 15 characters.
    AIEditor.creatureName[AIED_NAME_SIZE - 1] = AIEditor.pathName[AIED_NAME_SIZE - 1] = 0;
    AISysRebuildLevelData();
    // Must follow the rebuild, so the scripts are bound to the new level data.
    if (r->level)
        AIScriptBindLevel(r->level);
    r->flags &= ~AIEDFLAG_ACTIVE;
}

void aieditor_DestroyMenuCb(EduiMenu *menu, EduiMenu *) {
    CloseOne(menu);
}

void aieditor_DestroyMenuCommand(EduiMenu *menu, EduiItem *, uint32_t) {
    CloseOne(menu);
}

void aieditor_ClearSelections() {
    AIEditorRecord *r = R();
    if (!r)
        return;
    // Only the current network's selected node is forgotten; the network itself stays current.
    if (r->currentNet)
        r->currentNet->selected = nullptr;
    r->selectedArea = nullptr;
    r->selectedLocator = nullptr;
    r->selectedCreature = nullptr;
    r->selectedAntinode = nullptr;
}

void aieditor_SetMode(int index) {
    AISysEditorSelectModule(index);
}

// ---- Menus ----

void aieditor_CloseMenu(EduiMenu *, EduiMenu *) {
    AIEditorRecord *r = R();
    if (!r || !r->menu)
        return;
    if (sh.inMenu) {
        sh.closeAll = 1;
        return;
    }
    EduiMenu *m = r->menu;
    // Cleared before the chain goes, so a call that comes back here during the closing finds no
    // menu and returns.
    r->menu = nullptr;
    DestroyChain(m);
}

EduiItem *aieditor_AddCommand(EduiMenu *menu, const char *label,
                              void (*cb)(EduiMenu *, EduiItem *, uint32_t), intptr_t id,
                              int selected) {
    // The number travels in the item's pointer-sized id, and the callback casts it back. Without a
    // menu the item is returned unattached.
    EduiItem *item =
        eduiItemCreateCommand(reinterpret_cast<void *>(id), &kColours, selected, 0, cb, label);
    return item && menu ? eduiMenuAddItem(menu, item) : item;
}

EduiItem *aieditor_AddToggle(EduiMenu *menu, const char *label, uint32_t bit) {
    // The item starts in the option's present state, which aieditor_ToggleOption relies on when it
    // flips the two together.
    EduiItem *item =
        eduiItemCreateToggle(reinterpret_cast<void *>(intptr_t(bit)), &kColours,
                             (AIEditor.options & bit) ? 1 : 0, 0, aieditor_ToggleOption, label);
    return item && menu ? eduiMenuAddItem(menu, item) : item;
}

EduiItem *aieditor_AddChoice(EduiMenu *menu, intptr_t id, bool on,
                             void (*cb)(EduiMenu *, EduiItem *, uint32_t), const char *label) {
    EduiItem *item =
        eduiItemCreateChoice(reinterpret_cast<void *>(id), &kColours, on ? 1 : 0, 0, cb, label);
    if (item && menu) {
        eduiMenuAddItem(menu, item);
        if (on)
            menu->current = item;
    }
    return item;
}

namespace {
void CloseAllCommand(EduiMenu *, EduiItem *, uint32_t);
} // namespace

EduiMenu *aieditor_MessageBox(const char *title, const char *text) {
    EduiMenu *m = eduiMenuCreate(120, 90, 440, 250, AIEditor.font, aieditor_CloseMenu, title);
    if (m)
        aieditor_AddCommand(m, text, CloseAllCommand);
    return m;
}

EduiMenu *aieditor_OptionsMenu() {
    return eduiMenuCreate(200, 70, 240, 270, AIEditor.font, aieditor_CloseMenu, "Options");
}

namespace {

void PickMode(EduiMenu *, EduiItem *item, uint32_t) {
    // The id is the module index that aieditor_SelectModeMenu gave the item.
    const int id = int(reinterpret_cast<intptr_t>(item->id));
    if (id < AIEditorModules.num_modules) {
        aieditor_SetMode(id);
        aieditor_CloseMenu(nullptr, nullptr);
    }
}

void CloseAllCommand(EduiMenu *, EduiItem *, uint32_t) {
    aieditor_CloseMenu(nullptr, nullptr);
}

} // namespace

void aieditor_SelectModeMenu(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = eduiMenuCreate(220, 70, 240, 250, AIEditor.font, aieditor_DestroyMenuCb,
                                 "Select Editor Mode");
    if (!m)
        return;
    for (int i = 0; i < AIEditorModules.num_modules; i++) {
        // One byte longer than the module's name and zeroed, so a name that fills its field still
        // ends.
        char name[AIEDITOR_MODULE_NAME_SIZE + 1] = {};
        __builtin_memcpy(name, AIEditorModules.modules[i].name, AIEDITOR_MODULE_NAME_SIZE);
        aieditor_AddChoice(m, i, i == AIEditorModules.current_module, PickMode, name);
    }
    eduiMenuOpenOrFree(menu, m);
}

void aieditor_SaveAIData(EduiMenu *menu, EduiItem *, uint32_t) {
    AIEditorRecord *r = R();
    if (!r)
        return;
    if (AISysWriteLevelData()) {
        aieditor_CloseMenu(nullptr, nullptr);
        return;
    }
    // On failure the menus below stay open and this box goes on top; its one item closes them all.
    EduiMenu *m =
        eduiMenuCreate(120, 90, 440, 250, AIEditor.font, aieditor_DestroyMenuCb, "AI Save FAILED");
    if (!m)
        return;
    char text[128];
    std::snprintf(text, sizeof text,
                  "Make sure there is a folder called \"%s\" in your level directory",
                  r->folder ? r->folder : "");
    aieditor_AddCommand(m, text, CloseAllCommand);
    // A box that was not opened belongs to no chain, so it is destroyed here.
    if (!menu || !eduiMenuOpen(menu, m))
        eduiMenuDestroy(m);
}

void aieditor_GoToPlayer(EduiMenu *, EduiItem *, uint32_t) {
    AIEditorRecord *r = R();
    if (r && r->level && r->level->player_body) {
        const ZoVec &p = r->level->player_body->position;
        const float at[3] = {p.x, p.y, p.z};
        edcamSetPosition(at);
    }
    aieditor_CloseMenu(nullptr, nullptr);
}

void aieditor_MovePlayer(EduiMenu *, EduiItem *, uint32_t) {
    AIEditorRecord *r = R();
    if (r && AIEditor.movePlayer)
        AIEditor.movePlayer(&r->cursor);
    aieditor_CloseMenu(nullptr, nullptr);
}

void aieditor_ToggleOption(EduiMenu *, EduiItem *item, uint32_t) {
    // The item is flipped first and the option then copies it. Turning off bit 0x8 in 0x18c leaves
    // 0x184.
    item->flags ^= EDUI_ITEM_SELECTED;
    const uint32_t bit = uint32_t(reinterpret_cast<intptr_t>(item->id));
    if (item->flags & EDUI_ITEM_SELECTED)
        AIEditor.options |= bit;
    else
        AIEditor.options &= ~bit;
}

void aieditor_ToggleNearClip(EduiMenu *, EduiItem *item, uint32_t) {
    item->flags ^= EDUI_ITEM_SELECTED;
    AIEditor.nearClip = (item->flags & EDUI_ITEM_SELECTED) ? 1 : 0;
}

void aieditor_Print(int x, int row, const char *format, ...) {
    ZoQFnt *font = ZoQFntDefault;
    if (!font)
        return;
    // Longer text is cut to 159 characters.
    char text[160];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Passing the finished text through "%s" keeps percent signs in it from being read as formats.
    // The modes' origin of 360, 310 lands at 5920, 2480, the top of the panel's body.
    ZoQFntPrintf(font, (x + 10) * 16, row * 8, 0, "%s", text);
}
