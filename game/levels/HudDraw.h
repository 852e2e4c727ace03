#pragma once
// The head-up display's drawing actions: each is called while its window is
// drawn and draws in that window's frame through the interface maker.
#include <cstdint>

struct GUIWindow;
class GUIAction;

// State kept for the whole run; the game's reset puts it back.
struct HudDrawState {
    float heartPrevious[6] = {100, 100, 100, 100, 100, 100};
    float heartPulse[6] = {};
    float maskPhase = 0;
    int32_t maskCount = 0;
    int32_t lastHero = 0;
    float barWidth = 0;
    float tint[3] = {};
    float flameTimer = 0;
    float sway[2] = {};            // left, right
    float laser[2] = {1.0f, 1.0f}; // left, right
    float pauseText = 1.0f;        // StashPauseTextLength
    float segmentBright[8] = {};
    float segmentPop[8] = {1.0f};
    float stripTimer = 0;
    int32_t stripFrame = 0;
};
extern HudDrawState HudDraw;
void HudDrawReset();

// Colours: red byte lowest, 0x80 full.
constexpr uint32_t HUD_WHITE = 0x80808080u;

void DrawHealthIcon(GUIWindow *w, intptr_t heart, GUIAction *);
void DrawMaskIcons(GUIWindow *w, intptr_t, GUIAction *);
void DrawMaskBar(GUIWindow *w, intptr_t, GUIAction *);
void TintDeathDraw(GUIWindow *w, intptr_t, GUIAction *);
void PulseFlameHands(GUIWindow *w, intptr_t, GUIAction *);
void LaserMenu(GUIWindow *w, intptr_t, GUIAction *);
void DrawGoldModeBar(GUIWindow *w, intptr_t half, GUIAction *);
void DrawHealthBar(GUIWindow *w, intptr_t, GUIAction *);
void DrawRadar(GUIWindow *w, intptr_t, GUIAction *);
void DrawPelzoSphere(GUIWindow *w, intptr_t segment, GUIAction *);
void DrawJumpReticle(GUIWindow *w, intptr_t, GUIAction *);
void DrawHitZone(GUIWindow *w, intptr_t, GUIAction *);
void DrawTempIcon(GUIWindow *w, intptr_t, GUIAction *);
void DrawTempNeedle(GUIWindow *w, intptr_t, GUIAction *);
void DrawCharacterSelect(GUIWindow *w, intptr_t which, GUIAction *);
void DrawCurSelImage(GUIWindow *w, intptr_t, GUIAction *);
void GetTextureNow(GUIWindow *w, intptr_t, GUIAction *);
void GetTextureNow1(GUIWindow *w, intptr_t, GUIAction *);
void DrawVorticesCount(GUIWindow *w, intptr_t, GUIAction *);
void CycleElect(GUIWindow *w, intptr_t, GUIAction *);

// From the player code.
void HudSetHealthBarPulse(int heart, float value);
void HudPopGoldSegment();

// The pieces the actions compute, for their callers and tests.
int HudHeartStep(int heart, float health, float *fill); // the heart's pulse trigger applied
int HudNeedleAngle(float heat);                         // ZoAngle units, capped
// A blob's place on the radar: offset pulled onto the 25-unit rim and its fade.
void HudRadarBlobPlace(float dx, float dz, float *outX, float *outZ, float *fade);
