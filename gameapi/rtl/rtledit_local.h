#pragma once
// The realtime light editor's state record and the internals its source
// files share: light mode's records, menus and pad, fog mode and burnout
// mode each in a file of their own.
#include <cstdint>

#include "gameapi/edtools/edman.h"
#include "gameapi/edtools/edui.h"
#include "rtl.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zoqfnt.h"

struct ZoCamera;
struct ZoMtl;

namespace rtled {

constexpr EduiColourSet kColours = {0x80C0C0C0, 0x80FF0000, 0x80808080, 0x80404040};
constexpr int kTypes = 9;
constexpr const char *kTypeNames[kTypes] = {"INVALID",       "AMBIENT",     "POINT",
                                            "POINT FLICKER", "DIRECTIONAL", "CAMDIR",
                                            "POINT BLEND",   "ANTILIGHT",   "VYK FLICKER"};
constexpr float kBlinkPeriod = 0.7f;
constexpr float kPi = 3.14159265358979f;

enum Role { R_ADD, R_DELETE, R_ADJUST, R_LOCK, R_MENU, R_SELECT, R_PREV, R_NEXT, R_COUNT };
constexpr uint32_t kRoles[2][R_COUNT] = {
    // "Urvel Controls"
    {ZOPAD_SQUARE, ZOPAD_TRIANGLE, ZOPAD_CROSS, ZOPAD_UP, ZOPAD_SELECT, ZOPAD_CIRCLE, ZOPAD_LEFT,
     ZOPAD_RIGHT},
    // "Tamsk Controls"
    {ZOPAD_CROSS, ZOPAD_TRIANGLE, ZOPAD_CIRCLE, ZOPAD_UP, ZOPAD_SQUARE, ZOPAD_SELECT, ZOPAD_L1,
     ZOPAD_R1}};

constexpr const char *kHelp[2][6] = {
    {"", "SQR=ADD, O=SELECT",
     "L-UP/DOWN=ADJ FALLOFF, L-LEFT/RIGHT=ADJ INNER RADIUS\nL-STICK=MOVE, R-STICK=ADJ DIR",
     "SQR=ADD, TRI=DEL, L-UP=LOCK, X=ADJUST, O=SELECT\n",
     "X=ADD, TRI=DEL,L-UP=LOCK,O=ADJUST, SELECT=SELECT\nL-LEFT=EDIT ALTERNATES",
     "L-LEFT=PREV, L-RIGHT=NEXT"},
    {"", "X=ADD, SELECT=SELECT",
     "L-UP/DOWN=ADJ FALLOFF, L-LEFT/RIGHT=ADJ INNER RADIUS\nL-STICK=MOVE, R-STICK=ADJ DIR",
     "X=ADD, TRI=DEL,L-UP=LOCK,O=ADJUST, SELECT=SELECT\nL-DOWN=FOG EDITOR L-LEFT=EDIT / ADD "
     "ALTERNATE SETTINGS",
     "X=ADD, TRI=DEL,L-UP=LOCK,O=ADJUST, SELECT=SELECT\nL-DOWN=FOG EDITOR L-LEFT=EXIT ALTERNATE "
     "SETTINGS MODE",
     "L1-PREV, R1-NEXT"}};

// The pad's pressure bytes of the D-pad.
constexpr int kPressRight = ZOPAD_RAW_PRESSURE + 0, kPressLeft = ZOPAD_RAW_PRESSURE + 1,
              kPressUp = ZOPAD_RAW_PRESSURE + 2, kPressDown = ZOPAD_RAW_PRESSURE + 3;

struct UndoRing {
    RtlLight *lights; // n copies of the 128 records
    int32_t *selected, *locked, *alternate;
    float (*camera)[3];
    int n;
    int current, depth, limit;
};

enum Menu {
    M_OPTIONS,
    M_PROPERTIES,
    M_TYPE,
    M_FLICKER,
    M_VYK,
    M_ASSOC,
    M_EXCLUDE,
    M_USERID,
    M_MODIFIERS,
    M_ADJUST_MODIFIERS,
    M_HIDE,
    M_GLOBAL,
    M_DELETE,
    M_LOAD,
    M_APPLIED,
    M_FOG_OPTIONS,
    M_FOG_SETTINGS,
    M_BURN,
    M_COUNT
};

EditorDescriptor PickerRow(); // "Realtime Light Editor", id "rtl.", unlinked

struct EditState {
    EditorDescriptor descriptor = PickerRow(); // the editor's row in the editor picker
    int active;
    int mode; // 0 lights
    RtlLightSet *set;
    float cursor[3];
    int angleX, angleY;
    int selected, locked, adjusted, alternate; // record indices, -1 none
    int adjusting, undoPending;
    RtlLight clipboard;
    int hidden[kTypes];
    int scheme;
    int optionsOpen, messageOpen;
    int waitRelease;
    int help;
    float blink;
    float nearClip, farClip;
    int noZBuffer;
    float scaleAmount;
    RtlLight propertiesCopy;
    int propertiesLight;
    UndoRing undo;
    ZoCamera *camera;
    ZoMtl *materials[3];
    EduiMenu *menus[M_COUNT];
    EduiItem *undoItem, *redoItem, *nearItem, *farItem, *colourItem, *flickerItem;
    EduiItem *multiplierItem, *groupItem;
    int created;
    int materialsCommitted; // at the first drawing, when the renderer is up
    // Fog mode.
    int fogSelected, fogLast, fogAdjusting, fogAdjusted;
    int fogCameraMode; // 0 "FOGMODE: SELECTION", 1 "FOGMODE: CAMERA POS"
    RtlFogZone fogClip;
    float fogRange;
    EduiItem *fogStartItem, *fogEndItem, *fogNearItem, *fogFarItem;
    // Burnout mode.
    Burnset *burnset;
    int burnOpen;
    EduiMenu *burnSub;   // the open entry's menu, made on opening
    EduiMenu *openBox;   // the open message box, or null
    EduiMenu *loadAsker; // the menu "Load Lights/Fog" was chosen in, for the result
    // The level's, as the game hands them over.
    RtlLightSet *(*levelLightSet)();
    const char *(*levelLightFile)();
};
extern EditState RtlEd;

struct Lines {
    char text[40][96];
    int n = 0;
    void Add(const char *fmt, ...) ZO_PRINTF(2, 3);
};

// rtledit.cpp: records, undo ring, selection and the pad roles.
RtlLight *Lights();
bool Used(int i);
bool ValidLink(int i);
bool IsLight(int i);
bool Hidden(int i);
float Dist2(const float *a, const float *b);
bool Pressed(const ZoPad *pad, Role r);
// The camera moved by the pad, the cursor (kept in before) and angles read
// back from it; the step scale of its distance.
float CameraStep(ZoPad *pad, float dt, float before[3]);
// The next (dir 1) or previous (dir -1) of count zones after from (-1: none
// yet) for which used holds, wrapping round; -1 when none does.
int StepUsed(int from, int dir, int count, bool (*used)(int));
// An open message box takes the pad; true while one does.
bool MessageHoldsPad(ZoPad *pad, float dt);
// An open menu takes the pad, and after a menu closes the pad waits until
// every button is let go; true while either holds it.
bool MenuHoldsPad(ZoPad *pad, float dt, bool open, EduiMenu *menu);
bool Held(const ZoPad *pad, Role r);
void Enable(EduiItem *item, bool on);
void PushUndo();
void Undo(EduiMenu *, EduiItem *, uint32_t);
void Redo(EduiMenu *, EduiItem *, uint32_t);
void ClearUndo();
int FirstEmpty();
void LinkAlternate(int p, int r);
void DeleteRecord(int d);
void CameraTo(int i);
int Step(int from, int dir);
int NearestAnyDistance();
int UnderCursor();
void AddLight();
void DirectionFromAngles(RtlLight &l);

// rtledit_menus.cpp: the light mode's menus.
EduiItem *Add(Menu m, EduiItem *item);
EduiItem *Command(Menu m, const char *label, EduiCallback cb, intptr_t id = 0);
// The commands the light and fog option menus end with: save, load, and the
// two control schemes.
void FileAndSchemeCommands(Menu m);
// The clipboard commands of an options menu: copy, paste as new, paste into.
void ClipboardCommands(Menu m, EduiCallback copy, EduiCallback pasteNew, EduiCallback pasteInto);
RtlLight *SelectedLight();
void ShowBox(Menu m);
void Paste(bool into);
void SaveLights(EduiMenu *menu, EduiItem *, uint32_t);
void LoadLights(EduiMenu *, EduiItem *, uint32_t);
void Scheme(EduiMenu *, EduiItem *item, uint32_t);
EduiMenu *MakeMenu(Menu m, const char *title, int x, int y, int w, int h,
                   EduiCloseFn onClose = nullptr);
void BuildMenus();
void RefreshMenus();

// rtledit_pad.cpp: the light mode's pad, markers and panel.
int LightUpdate(ZoPad *pad, float dt);
void Markers();
void Display();
void CircleN(const float *c, float r, uint32_t colour, int segments);
void Cursor();
void Panel(const Lines &out);

// rtledit_fog.cpp: fog mode.
RtlFogZone *SelectedZone();
int FogPick(const float *p); // the zone around p, or -1
void BuildFogMenus();
int FogUpdate(ZoPad *pad, float dt);
void FogDraw();

// rtledit_burn.cpp: burnout mode.
void EnterBurnouts();
void BuildBurnMenu();
int BurnUpdate(ZoPad *pad, float dt);
void BurnDraw();

} // namespace rtled
