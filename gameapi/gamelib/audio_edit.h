#pragma once
// The Sound Editor: walks the live sound-effect table while the game runs,
// auditions entries, edits every parameter in menus, builds groups, picks
// sample files, reorders and adds entries, reverts and saves the table.
#include <cstdint>

struct EditorDescriptor;
struct EduiMenu;
struct ZoPad;

EditorDescriptor *SfxEd_Descriptor();        // "Sound Editor", id "SFXE"
void SfxEd_Create();                         // the materials and menus, once
int SfxEd_Update(ZoPad *pad, float seconds); // 1: leave (START alone pressed)
void SfxEd_Draw(int a, int b);
void SfxEd_Enter(); // locks the request table
void SfxEd_Leave(); // the global set back into the live table, unlocked
void SfxEd_Reset(); // the editor's menus freed, its state back to the start

// For the tests and the panel: the selected entry, whether the menu tree is
// open, and the editor's menus by title ("Edit sound", "SFX", "Edit SFX",
// "Set pitch...", ...).
int SfxEd_Selected();
int SfxEd_MenuOpen();
EduiMenu *SfxEd_Menu(const char *title);
