#pragma once
// The VFX editor: builds and tunes the VFX descriptions in the running game.
// Its menus pick, create and save descriptions and edit keys; while a VFX is
// open the pad scrubs its time line, picks keys and moves, turns and scales
// the selected one, and a panel shows the keys under the frozen view.
#include <cstdint>

#include "gameapi/vfx/vfx_sys.h"

struct EditorDescriptor;
struct EduiMenu;
struct EduiItem;
struct ZoPad;
struct ZoGCutSceneInst;

EditorDescriptor *VFXEd_Descriptor(); // "VFX Editor", id "VFX0"
void VFXEd_Reset();                   // menus freed, every field at its start value

// The descriptor's operations.
void VFXEd_Enter();
void VFXEd_Leave();
int VFXEd_Update(ZoPad *pad, float seconds); // 1 when the editor is finished
void VFXEd_Draw(int a, int b);

void VFXEd_BuildMainMenu();
void VFXEd_OpenKeyMenu();

// While a VFX is open.
void VFXEd_PlacePreview();
void VFXEd_PadControls(ZoPad *pad);
void VFXEd_DrawHelp();
void VFXEd_DrawPanel();
void VFXEd_CheckCutscene(ZoGCutSceneInst *inst);

// Menu builders, each given the menu under which it opens, and the menus'
// close handlers.
void VFXEd_OpenSaveMenu(EduiMenu *under);
void VFXEd_OpenSelectMenu(EduiMenu *under);
void VFXEd_OpenKeyTypeMenu(EduiMenu *under);
void VFXEd_OpenDeleteMenu(EduiMenu *under);
void VFXEd_OpenPicker(EduiMenu *under, int kind);
void VFXEd_OpenScaleMenu(EduiMenu *under);
void VFXEd_OpenPreviewMenu(EduiMenu *under);
void VFXEd_OpenFlagsMenu(EduiMenu *under);
void VFXEd_MainMenuClose(EduiMenu *menu, EduiMenu *parent);
void VFXEd_CloseAndDestroy(EduiMenu *menu, EduiMenu *parent);
void VFXEd_KeyMenuClose(EduiMenu *menu, EduiMenu *parent);

// The key operations.
int VFXEd_CreateKey(int kind); // 1 when a key was made
int VFXEd_PasteKey();
int VFXEd_CopyKey();
int VFXEd_DeleteKey();
// Renames the open VFX; 0 for an empty name or one another VFX has.
int VFXEd_Rename(const char *name);
