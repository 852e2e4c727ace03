#pragma once
// The particle positioner's one state record and the helpers its source
// files share: the menus' building blocks (ptledit.cpp), the Options menu
// (ptledit_menu.cpp), the type menus (ptledit_type.cpp), the pad and the
// drawing (ptledit_pad.cpp).
#include <cstdint>

#include "gameapi/edtools/edman.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/gamelib/ptledit.h"
#include "gameapi/gamelib/ptlfile.h"
#include "zomath.h"
#include "zopad.h"
#include "zopadbuttons.h"

struct DebrisType;
struct ZoMtl;
struct ZoPad;

// The open "Particle Size" menu's items, null while it is closed.
struct PtleditSizeMenu {
    EduiItem *width, *height, *min, *max;
};
// The open "Particle Rotation" menu's items, null while it is closed.
struct PtleditRotationMenu {
    EduiItem *gradient, *min, *max;
};

struct PtleditState {
    EduiMenu *active;  // receives the pad while not null
    EduiMenu *options; // the open Options menu
    int dpadMode, infoStyle, snap;
    int cameraReset = 1;
    float gameLocation[3];
    int superScale = 1;
    float scaleFactor = 1.0f;
    int xzLock = 1;
    int soundEntry;          // the entry the open "Sound %d Menu" edits
    int closingTree;         // the whole tree goes: no menu may stay open
    EduiMenu *textureSelect; // built once while the Texture menu is open
    EduiMenu *genCode;       // built with the editor, opened by nothing
    EduiItem *repeatBox[3];  // the open Repeat Box's extents
    int multipleCopy;
    int enclosed; // started emitters inside the copy box when last drawn
    float boxHalf = PTL_GROUP_BOX;
    int16_t groupRotation;
    float offset;
    PtlAngles angles;
    ZoVec cursor;
    ZoMtl *materials[2];
    void *font;
    char title[64];
    uint32_t titleColour;
    // Menus closed from inside their own item callbacks go at the next
    // update, after the toolkit has finished with them.
    EduiMenu *dead[16];
    int deadCount;
    PtleditSizeMenu size;
    PtleditRotationMenu rotation;
    EditorDescriptor descriptor; // "Particle Positioner"; unlinked by the reset
};
extern PtleditState Ptledit;

namespace ptledit {

constexpr int kPressRight = ZOPAD_RAW_PRESSURE + 0, kPressLeft = ZOPAD_RAW_PRESSURE + 1,
              kPressUp = ZOPAD_RAW_PRESSURE + 2, kPressDown = ZOPAD_RAW_PRESSURE + 3;
constexpr int kSwitchIds = 128;                                   // entries of the switch table
constexpr float kToDegrees = 0.005493164f, kToAngle = 182.04445f; // of the 16-bit angles

inline constexpr EduiColourSet kColours = {0x80000000, 0x80ff0000, 0x80808080, 0x80404040};
inline constexpr EduiColourSet kDisabled = EDUI_DISABLED_COLOURS;

constexpr auto Id = eduiId;
constexpr auto IdOf = eduiIdOf;

// ---- Menu building blocks ----
PtlEmitter *Selected();
EduiItem *Add(EduiMenu *m, EduiItem *item, bool enabled = true);
// A command item; a disabled one is greyed and runs nothing.
EduiItem *AddCommand(EduiMenu *m, EduiCallback cb, const char *label, bool enabled = true);
void Bury(EduiMenu *menu);
void Closed(EduiMenu *menu, EduiMenu *);
void Finish(EduiMenu *menu);
int OwnGroup(const EduiMenu *m);
EduiMenu *Sub(EduiMenu *parent, const char *title, int w, int h);
void Open(EduiMenu *parent, EduiMenu *m);
void Message(EduiMenu *menu, const char *text, bool ok);
void CloseTree();

// ---- The Options menu ----
void BuildGenCode();
void BuildOptions();

// ---- The type menus ----
DebrisType *SelectedType();
void OpenGenSort(EduiMenu *menu, EduiItem *, uint32_t);
void OpenTexture(EduiMenu *menu, EduiItem *, uint32_t);
void StoreSizes();
void OpenSize(EduiMenu *menu, EduiItem *, uint32_t);
void OpenEmitterSettings(EduiMenu *menu, EduiItem *, uint32_t);
void OpenRotation(EduiMenu *menu, EduiItem *, uint32_t);
void OpenJibber(EduiMenu *menu, EduiItem *, uint32_t);
void OpenBounce(EduiMenu *menu, EduiItem *, uint32_t);
void OpenDamage(EduiMenu *menu, EduiItem *, uint32_t);
void OpenColour(EduiMenu *menu, EduiItem *, uint32_t);
void OpenSounds(EduiMenu *menu, EduiItem *, uint32_t);

// ---- Pad and drawing ----
void CopyFrom(const PtlEmitter &e);
void PadControls(ZoPad *pad);
void MakeTitle();
void DrawGizmo();
void DrawSelectedShapes();
void DrawMarkers();
void DrawInfo();

} // namespace ptledit
