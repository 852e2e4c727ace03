#pragma once
// The particle positioner: the in-game editor that places particle
// emitters in the running level and manages the particle lists' files.
#include <cstdint>

struct EditorDescriptor;
struct EduiMenu;
struct EduiItem;

constexpr int PTLEDIT_ROTATE_EMIT = 0, PTLEDIT_ROTATE_GRAVITY = 1, PTLEDIT_OFFSET = 2,
              PTLEDIT_REFLECT = 3;
constexpr const char *PTLEDIT_CARD_DIR = "VASTEK-00001Editor";

// "Particle Positioner" (id "ptlp"), drawing its info box with the font.
EditorDescriptor *ptleditDescriptor(void *font);
void ptleditReset(); // menus destroyed, settings as at start

// The info box's title as the next draw shows it, and its colour.
const char *ptleditTitle(uint32_t *colour);
// Memory card: the editor directory made ready; the name of a file in it.
void ptleditPrepareCard();
void ptleditCardName(char *out, int size, const char *file);

// The type menus' rules, also for tests.
struct DebrisType;
int ptleditRateLimit(int superScale); // 1200 x super scale, at most 32767
// A new generator kind: halves or doubles the third components between the
// two radial kinds, keeps them between radial and star radial, else clears
// the start vectors, the ghosts and the ramp time.
void ptleditChangeGenSort(DebrisType *type, int sort);
// Rotation keys from a grey gradient between two angles in degrees (the
// upper taken 0.1 above the lower when they are equal).
void ptleditStoreRotation(DebrisType *type, EduiItem *gradient, float minDeg, float maxDeg);
// The open "Particle Size" menu's gradients and sizes into the selected type.
void ptleditStoreSizes();
