#pragma once
// The editor manager: the door from the running game into its in-game
// editors. Editors describe themselves by static descriptors that the game
// registers; while editing is on, the manager shows "Editor Options", runs
// the editor picked there and hands it the pad and frame time. It also
// keeps "Editor Config", the view target the editor camera writes into, a
// shared reference point and the reader of the editor data file ("ZO20"
// with one block per editor id).
#include <cstdint>

#include "zofile.h"

struct ZoCamera;
struct ZoPad;
struct ZoVec;
struct VuMtx;
struct EduiMenu;

struct EditorDescriptor {
    EditorDescriptor *next; // towards the editors registered earlier
    EditorDescriptor *prev; // towards those registered later
    const char *name;
    void (*init)();  // every registered editor, when editing opens
    void (*exit)();  // every registered editor, when editing closes
    void (*enter)(); // picked in the menu
    void (*leave)(); // its update ended it
    void (*spare[2])();
    void (*readBlock)(ZoFileHandle file);     // its block of the data file, at the first data byte
    char id[4];                               // the block id, in file order
    int (*update)(ZoPad *pad, float seconds); // 0 stay, 1 back to the menu, 2 and end editing
    void (*draw)(int a, int b);
    uint32_t flags; // bit 0: cannot be entered
};
constexpr uint32_t EDMAN_NOT_ENTERABLE = 1;

struct EdmanViewState {
    ZoCamera *defaultCamera; // made when the editor manager opens; null before
    ZoCamera *viewTarget;    // null: the view matrix goes nowhere
};
extern EdmanViewState EdmanView;
void edmanViewReset();

void edmanSetViewMatrix(const VuMtx *matrix); // into the target, then ZoCameraSet
ZoCamera *edmanGetViewMatrixPtr();
void edmanSetViewMatrixPtr(ZoCamera *camera); // null: the default camera

void edmanReset(); // closed, nothing registered, the settings' start values
int edmanRegister(EditorDescriptor *descriptor); // closes editing first when open; 1
int edmanOpen(void *font, const char *dataFile); // 1
int edmanOpenEx(void *font, const char *dataFile, uint32_t c0, uint32_t c1, uint32_t c2,
                uint32_t c3, int x, int y, int w, int h);
void edmanClose();
int edmanUpdate(ZoPad *pad, float seconds); // 1 when editing is to end
void edmanDraw(int a, int b);
void edmanSetRefPoint(ZoVec *point);
ZoVec *edmanGetRefPoint();
void *edmanGetFont(); // the font editing was opened with: the context word of top menus
float edmanSetTextScale(float scale); // the previous scale
// Reads an editor data file: each block to the first descriptor of its id.
void edmanReadDataFile(const char *name);

int edmanIsOpen();
EditorDescriptor *edmanGetHead();
EditorDescriptor *edmanGetCurrent();
int edmanIsActive();
EduiMenu *edmanGetOptionsMenu();
EduiMenu *edmanGetConfigMenu();
