// The player's head-up display: when the HUD windows show, the cut-scene
// letterbox, the bar window and the mask icons sliding along the hero bar.
// The interface code draws the windows; every window operation is skipped
// when the interface or the window does not exist.
#include <cstdio>

#include "FPSPlayer.h"
#include "gameapi/gui/guimaker/guimaker.h"
#include "game/framework/gamesys.h"
#include "player_local.h"
#include "game/framework/support.h"
#include "zoqfnt.h"

namespace {

// Opens a closed window with animation and steps it once.
void OpenAndStep(GUIWindow *w) {
    // A window that is already open is left alone, so showing the HUD again does not restart its
    // animation.
    if (!w || w->m_state != 0)
        return;
    w->SetState(1);
}

} // namespace

void FPSPlayer::ShowHud(int show) {
    GUIMaker *gui = PlayerGui();
    if (!gui)
        return;
    const uint8_t *flags = GameSys.genFlags;
    if (show) {
        if (flags[GF_Border] && heroWindow)
            heroWindow->SetState(heroWindow->m_state == 0);
        OpenAndStep(gui->FindWindow("hex_char", 1));
        if (!flags[GF_NoRadar] && !PlayerLevelForbidsRadar())
            OpenAndStep(gui->FindWindow("Radar", 1));
        if (scopeActive)
            gui->SetWindowState("Scope", 1);
    } else {
        if (heroWindow)
            heroWindow->SetState(0);
        if (barWindow)
            barWindow->SetState(0);
        gui->SetWindowState("Scope", 0);
        gui->SetWindowState("hex_char", 0);
        gui->SetWindowState("radar", 0);
    }
}

void FPSPlayer::ShowLetterbox(int show) {
    GUIMaker *gui = PlayerGui();
    if (!gui || !letterboxWindow)
        return;
    letterboxWindow->SetState(show ? 1 : 0);
    if (show) {
        // Taking the letterbox away does not bring the HUD back here; that needs its own ShowHud
        // call.
        ShowHud(0);
        gui->DeactivateAllExcept(letterboxWindow);
    }
}

void FPSPlayer::ShowBarWindow() {
    if (GameSys.hudOff || !barWindow || PlayerCutScenePlays())
        return;
    barWindow->SetState(1);
}

// Icon positions are whole steps along the bar, and maskScroll seeks the front mask's icon. The
// first visible icon gives the base, the held masks are laid out from it in order, and the fades
// advance last.
void FPSPlayer::UpdateMaskIcons() {
    PlayerHudState &hud = PlayerHud;
    const float dt = FrameTiming.dt;
    int count = 0;
    for (int slot : maskOrder)
        if (slot != -1)
            count++;
    const int dir = hud.direction;

    float base = 0;
    for (int p = 0; p < PLAYER_SLOTS; p++) {
        const int slot = maskOrder[p];
        if (slot < 0 || maskIcons[slot].state == 0)
            continue;
        MaskIcon &icon = maskIcons[slot];
        // After a gain the front icon goes one step before the next mask's, and the scroll moves
        // back with it: a next icon at 3 puts it at 2. After a loss the bar starts again from 0.
        if (dir == 1) {
            const int next = p + 1 < PLAYER_SLOTS ? maskOrder[p + 1] : -1;
            const float nextPos = next >= 0 ? maskIcons[next].position : 0;
            icon.position = static_cast<float>(static_cast<int>(nextPos)) - 1.0f;
            maskScroll -= 1.0f;
        } else if (dir == -1) {
            icon.position = 0;
            maskScroll = 0;
        }
        base = static_cast<float>(static_cast<int>(icon.position));
        break;
    }

    // Settled icons are cleared here and the held ones are set again below, so masks no longer in
    // the order disappear. Fading icons keep their state until the fade is done.
    for (MaskIcon &icon : maskIcons)
        if (icon.state != 2 && (icon.state != -1 || icon.fade >= 1.0f))
            icon.state = 0;

    const bool grew = count > hud.previousCount;
    // A front mask that was last before means a step backwards. From {2, 0, 1} at 0, 1, 2 to {1,
    // 2, 0}, the base is 2, and less 3 the icons lie at -1, 0, 1: only the new front one moves.
    // With two masks, forwards and backwards give the same order, hence the minimum of 3.
    const bool wrapped =
        count >= 3 && maskOrder[0] >= 0 && hud.previousOrder[count - 1] == maskOrder[0];
    for (int p = 0; p < PLAYER_SLOTS; p++) {
        const int slot = maskOrder[p];
        if (slot < 0)
            continue;
        MaskIcon &icon = maskIcons[slot];
        if (icon.state != -1 && icon.state != 2) {
            icon.state = 1;
            if (!grew)
                icon.position = wrapped ? base - static_cast<float>(count) : base;
        }
        // Fading icons take up a step too, so the ones after them keep their places.
        base += 1.0f;
    }

    if (maskOrder[0] >= 0)
        SeekFloat(&maskScroll, maskIcons[maskOrder[0]].position, FrameTiming.seek[SEEK_0_1]);

    // Stored only after the comparison above, which needs the last frame's order.
    for (int p = 0; p < PLAYER_SLOTS; p++)
        hud.previousOrder[p] = maskOrder[p];
    for (MaskIcon &icon : maskIcons) {
        if (icon.state == -1) {
            icon.fade = icon.fade + dt < 1.0f ? icon.fade + dt : 1.0f;
        } else if (icon.state == 2) {
            icon.fade += dt;
            if (icon.fade >= 1.0f) {
                icon.fade = 0;
                icon.state = 1;
            }
        }
    }
    hud.previousCount = count;
    // Used up here, or the icons would shift again on each frame after a single rotation.
    hud.direction = 0;
}

namespace {

void DebugLine(float x, float y, float scale, const char *text) {
    ZoQFntSetColour(nullptr, 0x40808080); // grey, alpha 0x40
    ZoQFntSetScale(nullptr, scale, scale);
    ZoQFntSetPos(nullptr, x, y, 0.0f);
    ZoQFntPrint(nullptr, text);
    // The scale stays with the font, so it is put back to 1 for whatever prints next.
    ZoQFntSetScale(nullptr, 1.0f, 1.0f);
}

} // namespace

void FPSPlayer::DebugDisplay() {
    const uint8_t *flags = GameSys.genFlags;
    if (flags[GF_MaskInfo]) {
        static const char *const kNames[PLAYER_SLOTS] = {"Red",   "Blue",  "Green", "White",
                                                         "Brown", "Black", "NONE"};
        for (int i = 0; i < PLAYER_SLOTS; i++) {
            const int slot = maskOrder[i];
            // Each row lies 0.08 below the last, from 0.8 for the front mask to 0.32 for the
            // seventh place; empty places print NULL.
            DebugLine(-0.8f, 0.8f - 0.08f * static_cast<float>(i), 1.0f,
                      slot >= 0 && slot < PLAYER_SLOTS ? kNames[slot] : "NULL");
        }
    }
    if (flags[GF_Coords]) {
        char text[64];
        std::snprintf(text, sizeof text, "[%1.1f] [%1.1f]", static_cast<double>(Position().x),
                      static_cast<double>(Position().z));
        DebugLine(-1.0f, 0.0f, 2.0f, text);
    }
}
