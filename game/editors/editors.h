#pragma once
// The game's in-game editors: their start-up in the once-only set-up, and
// the game's own editors "Timings", "Game Changes", "Debug Menu" and
// "Debug On/Off".
struct EditorDescriptor;
struct EduiMenu;
struct ZoQFnt;

extern ZoQFnt *GameDebugFont; // the engine's default font, set by the entry routine

void GameEditorsInit(); // registrations under the game flags, then the manager opened
void GameEditorsReset();

extern EditorDescriptor TimingsEditor, GameChangesEditor, DebugMenuEditor, DebugToggleEditor;
extern int DebugBackFaceCulling; // the "Debug Menu" toggle's value, 0 or 1

// The menu "Game Changes" shows now (the top of its stack), or null.
EduiMenu *GameChangesCurrentMenu();
EduiMenu *TimingsMenu();
EduiMenu *DebugMenuMenu();
