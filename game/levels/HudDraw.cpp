// The head-up display's drawing actions: hearts, masks, gold, radar, gauges.
#include "HudDraw.h"

#include <cmath>
#include <cstdlib>

#include "LevelManager.h"
#include "RadarManager.h"
#include "game/framework/gamesys.h"
#include "game/framework/support.h"
#include "game/player/FPSPlayer.h"
#include "game/player/GenWeapon.h"
#include "game/world/TargetManager.h"
#include "gameapi/gui/guimaker/guimaker.h"
#include "gameapi/gui/guimaker/guiwindow.h"
#include "zomtl.h"
#include "zorndr2d.h"
#include "zotrig.h"

// Draws the head-up display as callbacks of GUI windows, each given its window and a number chosen
// by the layout. Most check Ready, read the player, ease values held in HudDraw towards what they
// read, and draw through g_guiMaker. HudDraw carries state between frames and between callbacks:
// DrawMaskIcons counts the masks whose number sets the width in DrawMaskBar, and PulseFlameHands
// sets the sway LaserMenu draws with. HudSetHealthBarPulse and HudPopGoldSegment start pulses from
// outside, which the drawing code then lets die away.
HudDrawState HudDraw;

namespace {

constexpr float kPi = 3.14159265f;
// Distance from the player, in world units, at which radar blobs are held at the edge.
constexpr float RIM = 25.0f;

float SinDeg(float d) {
    return std::sin(d * kPi / 180.0f);
}
// Takes 65536 units to the turn, with two units to a table entry. The mask wraps negative and
// large angles, which needs a table size that is a power of two.
float SinA(int a) {
    return ZoSinTable[(uint32_t(a) >> 1) & (ZOSIN_TABLE_SIZE - 1)];
}
float CosA(int a) {
    return SinA(a + 16384);
}
// The rate is an index such as SEEK_0_1, not the factor itself.
float Seek(int rate) {
    return FrameTiming.seek[rate];
}
// Red sits in the lowest byte and alpha in the highest, so Rgba(0x80, 0, 0, 0x80) is 0x80000080.
uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    return (r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16 | (a & 0xFF) << 24;
}
// Full opacity is 128 here, so callers pass a 0 to 1 opacity times 128. Values outside 0 to 255
// are clamped before they reach the top byte.
uint32_t WithAlpha(uint32_t colour, float alpha128) {
    const int a = alpha128 < 0 ? 0 : alpha128 > 255 ? 255 : int(alpha128);
    return (colour & 0xFFFFFFu) | uint32_t(a) << 24;
}
ZoMtl *IconMtl(const GUIIcon *icon) {
    return icon && icon->m_image ? icon->m_image->m_material : nullptr;
}
GUIIcon *Icon(const char *name) {
    return g_guiMaker ? g_guiMaker->FindIcon(name) : nullptr;
}
// The window, the maker and the player all present.
bool Ready(const GUIWindow *w) {
    return g_guiMaker && w && thePlayer;
}
float Clamp01(float v) {
    return v < 0 ? 0 : v > 1 ? 1 : v;
}
float Frac(const FPSPlayer *p) {
    return p->GetHealthFraction();
}
// Gold flash: the gold kind of the player's screen flash, its timer the phase.
bool GoldFlash(const FPSPlayer *p) {
    return p->flashKind == 1;
}
float GoldMeter(const FPSPlayer *p) {
    return p->keloCount;
}
// An icon's coordinates are left, top, width and height, while DrawSprite wants two corners, hence
// the sums. The icon must not be null.
void Sprite(uint32_t colour, ZoMtl *mtl, float x, float y, float w, float h, const GUIIcon *icon,
            float angle = 0, float px = 0, float py = 0) {
    const float *c = icon->m_coords;
    g_guiMaker->DrawSprite(colour, mtl, x, y, w, h, c[0], c[1], c[0] + c[2], c[1] + c[3], angle, px,
                           py);
}
// Interface space to screen sixteenths through the drawn window's transform.
struct ScreenMap {
    float ox, oy, sx, sy;
    explicit ScreenMap(const GUIMaker *m) {
        // The last entry on the stack is the display in force; an empty stack gives no offset.
        const GUIDisplay t = m->m_displayStack.count
                                 ? m->m_displayStack.entries[m->m_displayStack.count - 1]
                                 : GUIDisplay{};
        ox = m->m_screenDisplay.x + t.x;
        oy = m->m_screenDisplay.y + t.y;
        sx = m->m_scaleX;
        sy = m->m_scaleY;
    }
    int X(float x) const { return int((ox + x) * sx * 16.0f); }
    int Y(float y) const { return int((oy + y) * sy * 16.0f); }
};
// A quad of corners in the order (0,0), (w,0), (0,h), (w,h), drawn as a strip.
void Polygon(const float (*pts)[2], const GUIIcon *icon, uint32_t colour, ZoMtl *mtl) {
    const ScreenMap map(g_guiMaker);
    const float *c = icon->m_coords;
    const float uv[8] = {c[0], c[1],        c[0] + c[2], c[1],
                         c[0], c[1] + c[3], c[0] + c[2], c[1] + c[3]};
    // Reorders the corners to run around the outline of the quad. The texture corners go through
    // the same table, so each stays with its point.
    const int order[4] = {0, 1, 3, 2};
    int p[8];
    float u[8];
    for (int i = 0; i < 4; i++) {
        p[2 * i] = map.X(pts[order[i]][0]);
        p[2 * i + 1] = map.Y(pts[order[i]][1]);
        u[2 * i] = uv[2 * order[i]];
        u[2 * i + 1] = uv[2 * order[i] + 1];
    }
    GUIDrawing().polygon(p, u, 4, colour, mtl);
}
// A slot out of range or without a weapon counts as cold and not overheated.
float WeaponHeat(const FPSPlayer *p, int *overheated) {
    const int s = p->currentSlot;
    const GenWeapon *w = s >= 0 && s < PLAYER_SLOTS ? p->weapons[s] : nullptr;
    *overheated = w ? w->Overheated : 0;
    return w ? w->Heat : 0;
}
float HudValue(int i) {
    return TheLevelManager ? TheLevelManager->hudValues[i] : 0;
}

} // namespace

void HudDrawReset() {
    HudDraw = HudDrawState{};
}

// Heart n stands for the health between 20(n-1) and 20n. For heart 3, a is 60: it is full above
// 50, half above 40 and empty at 40 or less. The return value tells whether a threshold was
// crossed since the last call.
int HudHeartStep(int n, float H, float *fill) {
    const float a = 20.0f * float(n);
    const int i = n - 1;
    const float p = HudDraw.heartPrevious[i];
    float pulse = -1;
    // Compares the last health with the new one, and the first crossing found decides. For heart
    // 3, a fall from 55 to 45 crosses 50 and gives 0.5, while a rise from 45 to 52 gives 1.
    if (p > a && H <= a)
        pulse = 1.0f;
    else if (p >= a - 10 && H < a - 10)
        pulse = 0.5f;
    else if (p < a - 10 && H >= a - 10)
        pulse = 1.0f;
    else if (p < a - 20 && H >= a - 20)
        pulse = 0.5f;
    // Written only on a crossing, so a pulse already running is not cut short by a quiet frame.
    if (pulse >= 0)
        HudDraw.heartPulse[i] = pulse;
    HudDraw.heartPrevious[i] = H;
    *fill = H > a - 10 ? 1.0f : H > a - 20 ? 0.5f : 0.0f;
    return pulse >= 0;
}

void DrawHealthIcon(GUIWindow *w, intptr_t heart, GUIAction *) {
    // The heart number counts from 1, and this range also guards the array indexes made from it.
    if (!Ready(w) || heart < 1 || heart > 6 || !w->m_icon)
        return;
    const int i = int(heart) - 1;
    float f = 0;
    // 100 x health first: a health of 60 of 100 is exactly 60.
    const int max = thePlayer->character.maxHealth;
    HudHeartStep(int(heart), max > 0 ? 100.0f * thePlayer->health / float(max) : 0.0f, &f);
    const GUIIcon *icon = w->m_icon;
    ZoMtl *mtl = IconMtl(icon);
    // Only the material changes; the texture coordinates and colour still come from the window's
    // own icon.
    if (thePlayer->goldModeActive)
        if (GUIIcon *gold = Icon("heart_gold"))
            mtl = IconMtl(gold);
    if (mtl) {
        // Half a sine wave: a pulse of 1 starts at normal size, doubles it at 0.5 and shrinks back
        // by 0. A pulse set to 0.5 therefore starts at its largest.
        const float s = SinDeg(HudDraw.heartPulse[i] * 180.0f);
        const float ww = w->m_size[0], hh = w->m_size[1];
        const float *c = icon->m_coords;
        // The fill trims width and texture alike, so a half heart shows its left half unsqueezed.
        // The negative offsets make it grow about its centre.
        g_guiMaker->DrawSprite(icon->m_colour, mtl, -ww * f * s / 2, -hh * s / 2, ww * f * (1 + s),
                               hh * (1 + s), c[0], c[1], c[0] + c[2] * f, c[1] + c[3], 0, 0, 0);
    }
    float &pulse = HudDraw.heartPulse[i];
    pulse = pulse > 0 ? pulse - 2 * FrameTiming.dt : 0;
}

void DrawMaskIcons(GUIWindow *w, intptr_t, GUIAction *) {
    if (!Ready(w))
        return;
    static const char *const kMasks[6] = {"red_mask",   "blue_mask",  "green_mask",
                                          "white_mask", "brown_mask", "black_mask"};
    HudDraw.maskPhase += 1.5f * FrameTiming.dt;
    if (HudDraw.maskPhase > 1)
        HudDraw.maskPhase = std::fmod(HudDraw.maskPhase, 1.0f);
    int count = 0;
    for (MaskIcon &m : thePlayer->maskIcons) {
        // Sizes ease back to 1 here, before the current mask gets its own size below, so a mask
        // that was just deselected shrinks smoothly.
        count += m.state != 0;
        SeekFloat(&m.draw, 1.0f, Seek(SEEK_0_1));
    }
    HudDraw.maskCount = count;
    const float S = 35, N = float(count);
    for (int k = 0; k < 6; k++) {
        MaskIcon &m = thePlayer->maskIcons[k];
        GUIIcon *icon = Icon(kMasks[k]);
        if (m.state == 0 || !icon || !IconMtl(icon))
            continue;
        // Place of the mask relative to the scroll; the row holds places 0 to N-1 and wraps
        // around.
        const float d = m.position - thePlayer->maskScroll;
        // A scales both size and opacity, and drops to 0 where a mask jumps between the ends of
        // the row. Later tests override earlier ones, so their order counts. With N of 3, d of
        // 2.75 gives 0.5, the same as its wrapped place -0.25.
        float A;
        if (d > N - 0.5f || d <= -0.5f)
            A = 2 * (d - (N - 0.5f));
        else if (d > N - 0.95f)
            A = 1 - 2 * (d - (N - 1));
        else
            A = 1;
        if (d >= -1 && d < -0.5f)
            A = -2 * d - 1;
        else if (d >= -0.5f && d < 0)
            A = 2 * d + 1;
        if (d > N || d < -1)
            A = 1;
        if (m.fade == 1.0f)
            A = 0;
        // Shifting by the whole row length wraps a mask to the other end: with N of 3, d of 2.75
        // is drawn where -0.25 would be.
        float base = S / 4;
        if (d > N - 0.5f)
            base += N * S;
        else if (d <= -0.5f)
            base -= N * S;
        // The current mask swings between 1.25 and 1.75 times its size. The phase restarts when
        // the current mask changes, so the swing begins at 1.5, and a mask wrapping at the low end
        // is held at 1.
        if (k == thePlayer->currentSlot) {
            if (HudDraw.lastHero != k)
                HudDraw.maskPhase = 0;
            m.draw = 1.5f + 0.25f * SinDeg(HudDraw.maskPhase * 360.0f);
            HudDraw.lastHero = k;
            if (d <= -0.5f) {
                m.draw = 1.0f;
                HudDraw.maskPhase = 0;
            }
        }
        float z = m.draw * 32 * A;
        if (m.state == -1)
            z *= 1 - m.fade;
        else if (m.state == 2)
            z *= m.fade;
        // Place 0 lies at the right end, as x falls with d. The (32 - z) / 2 terms keep a resized
        // mask centred in its 32-unit cell.
        g_guiMaker->DrawSprite(WithAlpha(HUD_WHITE, A * 128), IconMtl(icon),
                               base + S * (N - 1 - d) + (32 - z) / 2, (32 - z) / 2, z, z, 0, 0, 1,
                               1, 0, 0, 0);
    }
}

void DrawMaskBar(GUIWindow *w, intptr_t, GUIAction *) {
    if (!Ready(w))
        return;
    // Eases towards the count left by DrawMaskIcons. The factor of 35 below must match the mask
    // spacing S there, or the bar and the masks drift apart.
    SeekFloat(&HudDraw.barWidth, float(HudDraw.maskCount), Seek(SEEK_0_2));
    w->m_size[0] = HudDraw.barWidth * 35;
    GUIIcon *end = Icon("frame_end"), *mid = Icon("frame_middle");
    const float ww = w->m_size[0], h = w->m_size[1];
    if (end && IconMtl(end))
        Sprite(end->m_colour, IconMtl(end), 0, 0, 17.5f, h, end);
    if (mid && IconMtl(mid))
        Sprite(mid->m_colour, IconMtl(mid), 17.5f, 0, ww - 17.5f, h, mid);
    // The right end is the left end's icon turned by 180 degrees about its middle, 8.75 being half
    // of 17.5.
    if (end && IconMtl(end))
        Sprite(end->m_colour, IconMtl(end), ww - 3, 0, 17.5f, h, end, 180, 8.75f, h / 2);
}

void TintDeathDraw(GUIWindow *w, intptr_t, GUIAction *) {
    if (!Ready(w))
        return;
    static const char *const kTints[6] = {"TINTRED1",   "TINTBLUE1",  "TINTGREEN1",
                                          "TINTWHITE1", "TINTBROWN1", "TINTBLACK1"};
    const int hero = thePlayer->currentSlot;
    // Slot 0 and slots outside 1 to 5 use the red tint.
    GUIStyle *style = g_guiMaker->FindStyle(kTints[hero >= 1 && hero <= 5 ? hero : 0]);
    if (!style)
        return;
    const uint32_t c = style->m_backgroundColour;
    // Each colour byte is eased on its own, so a change of mask blends the tint. Byte i matches
    // the channel order of Rgba.
    for (int i = 0; i < 3; i++)
        SeekFloat(&HudDraw.tint[i], float((c >> (8 * i)) & 0xFF), Seek(SEEK_0_3));
    const uint32_t colour =
        Rgba(uint32_t(HudDraw.tint[0]), uint32_t(HudDraw.tint[1]), uint32_t(HudDraw.tint[2]), 0);
    g_guiMaker->DrawRect(WithAlpha(colour, w->m_alpha * 128), g_guiMaker->m_rectMaterial, 0, 0,
                         w->m_size[0], w->m_size[1], 0, 0, 0);
}

void PulseFlameHands(GUIWindow *w, intptr_t, GUIAction *) {
    if (!Ready(w) || !w->m_icon || !IconMtl(w->m_icon))
        return;
    int side;
    // The window's angle tells the two hands apart. Only the hand below 180 degrees advances the
    // timer; the other mirrors it, so the pair stays in step.
    if (w->m_angle < 180) {
        side = 0;
        // Counts down from 3, and 3 times 120 degrees is one whole sway, so the restart shows no
        // jump.
        HudDraw.flameTimer = HudDraw.flameTimer > 0 ? HudDraw.flameTimer - FrameTiming.dt : 3.0f;
        HudDraw.sway[0] = 4 * SinDeg(HudDraw.flameTimer * 120);
    } else {
        side = 1;
        HudDraw.sway[1] = -4 * SinDeg(HudDraw.flameTimer * 120);
    }
    Sprite(w->m_icon->m_colour, IconMtl(w->m_icon), HudDraw.sway[side], 0, w->m_size[0],
           w->m_size[1], w->m_icon);
}

void LaserMenu(GUIWindow *w, intptr_t, GUIAction *) {
    if (!Ready(w) || !w->m_icon || !IconMtl(w->m_icon))
        return;
    const float W = w->m_size[0], P = HudDraw.pauseText;
    // The mask keeps the value in 0 to 32767, so r stays below 1 even where rand returns larger
    // numbers.
    const float r = float(std::rand() & 0x7FFF) / 32768.0f;
    const int side = W >= 0 ? 0 : 1;
    // The beam stops short of the pause text by half its width. With W of 200 and P of 60 it seeks
    // 170; a beam running left, W of -200, seeks -170.
    SeekFloat(&HudDraw.laser[side], side == 0 ? W - P / 2 : W + P / 2, Seek(SEEK_0_05));
    // Cuts up to a tenth off the stored length, which the next seek partly restores, so the beam
    // flickers.
    HudDraw.laser[side] *= 1 - 0.1f * r;
    Sprite(w->m_icon->m_colour, IconMtl(w->m_icon), HudDraw.sway[side], 0, HudDraw.laser[side],
           w->m_size[1], w->m_icon);
}

void DrawGoldModeBar(GUIWindow *w, intptr_t half, GUIAction *) {
    if (!Ready(w) || !w->m_icon || !IconMtl(w->m_icon))
        return;
    const float g =
        GoldFlash(thePlayer) ? 0.5f * (1 + SinDeg((1 - 2 * thePlayer->flashTimer) * 360)) : 1.0f;
    const float F = Clamp01(GoldMeter(thePlayer) / (GenFlags[GF_Demo] ? 600.0f : 900.0f));
    // Each window draws half of the meter. At F of 0.75 the first half is full and the second is
    // at 0.5.
    float x;
    if (half == 0)
        x = F > 0.5f ? 1.0f : 2 * F;
    else
        x = F < 0.5f ? 0.0f : 2 * (F - 0.5f);
    const float *c = w->m_icon->m_coords;
    // Width and texture are cut by the same x, so the bar is uncovered and not squeezed.
    g_guiMaker->DrawSprite(WithAlpha(HUD_WHITE, g * 128), IconMtl(w->m_icon), 0, 0,
                           x * w->m_size[0], w->m_size[1], c[0], c[1], c[0] + c[2] * x, c[1] + c[3],
                           0, 0, 0);
}

void DrawHealthBar(GUIWindow *w, intptr_t, GUIAction *) {
    if (!Ready(w) || !TheTargetManager)
        return;
    GUIIcon *green = Icon("EnemyHealthBar_green"), *red = Icon("EnemyHealthBar_red"),
            *sur = Icon("EnemyHealthSur");
    if (!green || !red || !sur)
        return;
    // A bar belongs to the slot whose window is the one being drawn; without a slot, target or
    // matrix nothing is shown.
    const HealthBarSlot *slot = nullptr;
    for (const HealthBarSlot &b : TheTargetManager->bars)
        if (b.window == w)
            slot = &b;
    if (!slot || !slot->target || !slot->target->matrix)
        return;
    const float v = Clamp01(slot->value);
    const VuVec &p = thePlayer->Position();
    const float *t = slot->target->matrix->m[3];
    const float D = std::sqrt((t[0] - p.x) * (t[0] - p.x) + (t[1] - p.y) * (t[1] - p.y) +
                              (t[2] - p.z) * (t[2] - p.z));
    // Full size up to a distance of 10, shrinking evenly after that but never below 0.3. A
    // distance of 30 gives 0.5, and 45 gives 0.125, which is raised to 0.3.
    float s = D < 10 ? 1.0f : D <= 50 ? (50 - D) / 40 : 0.0f;
    s = s < 0.3f ? 0.3f : s > 1 ? 1 : s;
    const float ww = w->m_size[0] * s, hh = w->m_size[1] * s;
    // The surround is drawn first so the bars lie on top of it, and it reaches 3 scaled units past
    // them on each side.
    if (IconMtl(sur))
        Sprite(HUD_WHITE, IconMtl(sur), -3 * s - ww / 2, -3 * s, ww + 6 * s, hh + 6 * s, sur);
    if (IconMtl(green))
        Sprite(HUD_WHITE, IconMtl(green), -ww / 2, 0, ww * v, hh, green);
    if (IconMtl(red)) {
        const float *c = red->m_coords;
        // Red takes over where green ends, so the two together fill the width at any value.
        g_guiMaker->DrawSprite(HUD_WHITE, IconMtl(red), -ww / 2 + ww * v, 0, ww - ww * v, hh,
                               c[0] + (v <= 0.1f ? 0.1f : 0), c[1], c[0] + c[2], c[1] + c[3], 0, 0,
                               0);
    }
}

// Leaves blobs within 25 units where they are and pulls farther ones back to the rim along the
// same line. Their fade drops with the real distance: at 62.5 it is 1 - 37.5 / 75, or 0.5.
void HudRadarBlobPlace(float dx, float dz, float *outX, float *outZ, float *fade) {
    const float d = std::sqrt(dx * dx + dz * dz);
    *fade = 1;
    if (d > RIM) {
        dx *= RIM / d;
        dz *= RIM / d;
        *fade = 1 - (d - RIM) / 75.0f;
    }
    *outX = dx;
    *outZ = dz;
}

void DrawRadar(GUIWindow *w, intptr_t, GUIAction *) {
    RadarManager *radar = TheRadarManager;
    if (!Ready(w) || !radar)
        return;
    const float ww = w->m_size[0], hh = w->m_size[1];
    {
        const ScreenMap map(g_guiMaker);
        const GUIWindow *parent = w->m_parent;
        const float px = parent ? parent->m_pos[0] : 0, py = parent ? parent->m_pos[1] : 0;
        // The map's radius, taken to the same screen sixteenths that map.X and map.Y return for
        // its centre.
        const float r = ww / 2 * map.sx * 16.0f;
        WorldMapDraw(&radar->map, nullptr, r, float(map.X(px)) - r, float(map.Y(py)) - r,
                     map.sy / map.sx, 1.3f);
    }
    const float q = 2 * (TheLevelManager ? TheLevelManager->sin1 : 0);
    const VuVec &dir = thePlayer->Forward();
    const int A = ZoAtan2Angle(dir.x, dir.z);
    // A blob on the rim lands at 0.7 of the window's half size, which leaves a margin for the icon
    // itself.
    const float hx = ww / 2, hy = hh / 2, kx = 0.7f * hx / RIM, ky = 0.7f * hy / RIM;
    static const uint8_t kHero[8][3] = {{0x80, 0, 0},       {0, 0, 0x80},       {0, 0x80, 0},
                                        {0x80, 0x80, 0x80}, {0x80, 0x64, 0x28}, {0, 0, 0},
                                        {0x80, 0x76, 0},    {0x80, 0x76, 0}};
    auto heroColour = [&](int h) {
        // The mask keeps the index within the eight rows for any parameter.
        const uint8_t *c = kHero[h & 7];
        return Rgba(c[0], c[1], c[2], 0x80);
    };
    // Numbers outside the six slots count as not blocked.
    auto blocked = [&](int h) { return h >= 0 && h < 6 && thePlayer->slotUnavailable[h] != 0; };
    const int required = radar->requiredHero;
    for (const RadarBlob *b = radar->blobs.head; b; b = b->next) {
        float dx, dz, fade;
        HudRadarBlobPlace(b->offset.x, b->offset.z, &dx, &dz, &fade);
        float size = 4;
        // Set before the switch, so a kind can still override the size; pickups do so, and the
        // required hero's element ray does too.
        if (b->objective) {
            size = 6 + q;
            fade = 1;
        }
        const char *name = nullptr;
        uint32_t colour = 0;
        switch (b->kind) {
        case RADARBLOB_PICKUP:
            name = "radar_blob_mask";
            colour = heroColour(b->param);
            size = b->param == required ? 6 + q : 6;
            break;
        case RADARBLOB_SHOOTABLE:
            colour = Rgba(0x80, 0x80, 0, uint32_t(fade * 128));
            name = b->objective ? "radar_blob_arrow" : "radar_blob_filled";
            break;
        case RADARBLOB_CONSTRUCTION:
            colour = Rgba(0x80, 0x64, 0x28, uint32_t(fade * 128));
            // Slot 4 decides for this kind: hollow means that slot is unavailable to the player.
            name = thePlayer->slotUnavailable[4] == 0 ? "radar_blob_filled" : "radar_blob_hollow";
            if (required == 4)
                size = 6;
            break;
        case RADARBLOB_ELEMENTRAY:
            colour = heroColour(b->param);
            name = blocked(b->param) ? "radar_blob_hollow"
                   : b->objective    ? "radar_blob_arrow"
                                     : "radar_blob_filled";
            if (b->param == required)
                size = 4;
            break;
        case RADARBLOB_CREATURE:
            colour = Rgba(0x80, 0, 0, uint32_t(fade * 128));
            name = b->objective ? "radar_blob_arrow" : "radar_blob_enemy";
            break;
        default:
            continue;
        }
        GUIIcon *icon = Icon(name);
        if (!icon || !IconMtl(icon))
            continue;
        float angle = 0;
        // "radar_blob_" is 11 characters long, so index 11 is the first letter of the variant. Of
        // the names above only "arrow" starts with 'a'; another that did would be turned as well.
        if (name[11] == 'a') // an arrow points at its thing
            angle = float(ZoAtan2Angle(b->offset.x, b->offset.z) - A) * (360.0f / 65536.0f);
        // Turns the offset by the player's heading so that ahead is up: a blob straight in front
        // gets x of 0. The y part is subtracted because screen y grows downwards.
        const float ca = CosA(A), sa = SinA(A);
        Sprite(colour, IconMtl(icon), hx + kx * (ca * dx - sa * dz) - size,
               hy - ky * (sa * dx + ca * dz) - size, 2 * size, 2 * size, icon, angle, size, size);
    }
    // Drawn last, so the player's own mark lies over the blobs at the centre.
    if (GUIIcon *me = Icon("radar_blob_enemy"))
        if (IconMtl(me))
            Sprite(HUD_WHITE, IconMtl(me), hx - 4, hy - 4, 8, 8, me);
}

void DrawPelzoSphere(GUIWindow *w, intptr_t segment, GUIAction *) {
    if (!Ready(w) || segment < 0 || segment > 7)
        return;
    GUIIcon *icon = Icon("pelzo_sphere_gold");
    if (!icon || !IconMtl(icon))
        return;
    const int k = int(segment);
    // Middle of this segment on the 0 to 1 scale; segment 2 has 0.3125.
    const float c = 0.125f * float(k) + 0.0625f;
    float F = GoldMeter(thePlayer) / (GenFlags[GF_OldKeloMode] ? 300.0f : 900.0f);
    // In gold mode the sphere empties from what the player had at its start, so it begins full
    // whatever that count was.
    if (thePlayer->goldModeActive && thePlayer->goldModeStartCount > 0)
        F = GoldMeter(thePlayer) / float(thePlayer->goldModeStartCount);
    float target;
    if (GoldFlash(thePlayer)) {
        // A bright band sweeps over the segments. It is brightest where the segment's middle meets
        // the sine and dark at a third of the scale away, as e is then 1.
        const float e = 3 * (c - (1 + SinDeg(HudValue(2))) / 2);
        target = 1 - e * e;
        target = target < 0 ? 0 : target;
    } else {
        // Each segment shows its own eighth of the meter. At F of 0.3, segments 0 and 1 are full
        // and segment 2 is at 0.05 times 8, or 0.4.
        target = F > 0.125f * float(k + 1) ? 1.0f
                 : F > 0.125f * float(k)   ? (F - 0.125f * float(k)) * 8
                                           : 0.0f;
    }
    SeekFloat(&HudDraw.segmentBright[k], target, Seek(SEEK_0_1));
    // Brings the size back to normal after HudPopGoldSegment has enlarged it.
    SeekFloat(&HudDraw.segmentPop[k], 1.0f, Seek(SEEK_0_1));
    const float pop = HudDraw.segmentPop[k], ww = w->m_size[0], hh = w->m_size[1];
    Sprite(WithAlpha(icon->m_colour, HudDraw.segmentBright[k] * 128), IconMtl(icon), -ww * pop / 2,
           -hh * pop / 2, ww * pop, hh * pop, icon);
}

void DrawJumpReticle(GUIWindow *w, intptr_t, GUIAction *) {
    if (!Ready(w) || !w->m_icon || !IconMtl(w->m_icon))
        return;
    // Swings between 0 and 1 and blends the window's first two animation keys. Place and angle are
    // drawn as differences from the first key, while the size is the blended value itself.
    const float b = (1 + SinDeg(2 * HudValue(2))) / 2;
    Sprite(w->m_icon->m_colour, IconMtl(w->m_icon),
           b * (w->m_xKeys[1] - w->m_xKeys[0]) - w->m_pivot[0],
           b * (w->m_yKeys[1] - w->m_yKeys[0]) - w->m_pivot[1],
           w->m_wKeys[0] + b * (w->m_wKeys[1] - w->m_wKeys[0]),
           w->m_hKeys[0] + b * (w->m_hKeys[1] - w->m_hKeys[0]), w->m_icon,
           b * (w->m_angleKeys[1] - w->m_angleKeys[0]), w->m_pivot[0], w->m_pivot[1]);
}

void DrawHitZone(GUIWindow *w, intptr_t, GUIAction *) {
    if (!Ready(w) || !w->m_icon || !IconMtl(w->m_icon))
        return;
    GUIStyle *style = g_guiMaker->FindStyle("HITRED");
    if (!style)
        return;
    const float ww = w->m_size[0], hh = w->m_size[1];
    const float corners[4][2] = {{0, 0}, {ww, 0}, {0, hh}, {ww, hh}};
    const float s = SinDeg(w->m_angleKeys[0]), c = std::cos(w->m_angleKeys[0] * kPi / 180.0f);
    float pts[4][2];
    for (int i = 0; i < 4; i++) {
        const float dx = corners[i][0] - w->m_pivot[0];
        // The key's shift is applied before the rotation, so it moves the mark outwards along its
        // own direction and not down the screen.
        const float dy = corners[i][1] - w->m_pivot[1] - w->m_yKeys[0];
        // 320 and 240 place the centre of rotation in the middle of a 640 by 480 interface.
        pts[i][0] = 320 + dx * c - dy * s;
        pts[i][1] = 240 + dx * s + dy * c;
    }
    Polygon(pts, w->m_icon, WithAlpha(style->m_backgroundColour, w->m_alpha * 128),
            IconMtl(w->m_icon));
}

void DrawTempIcon(GUIWindow *w, intptr_t, GUIAction *) {
    if (!Ready(w) || !w->m_icon || !IconMtl(w->m_icon))
        return;
    int over = 0;
    const float t = WeaponHeat(thePlayer, &over);
    // Runs from 0 at a heat of 0.7 to 1 at a heat of 1, so 0.85 gives 0.5. It drives both the
    // shaking and the reddening.
    const float k = Clamp01((t - 0.7f) * 10.0f / 3.0f);
    if (k > 0) {
        w->m_pos[0] += float(std::rand() & 0x7FFF) / 32768.0f * 4 * k;
        w->m_pos[1] += float(std::rand() & 0x7FFF) / 32768.0f * 4 * k;
    }
    const float ox = w->m_pos[0] + (w->m_parent ? w->m_parent->m_pos[0] : 0);
    const float oy = w->m_pos[1] + (w->m_parent ? w->m_parent->m_pos[1] : 0);
    const float ww = w->m_size[0], hh = w->m_size[1];
    const float pts[4][2] = {{ox, oy}, {ox + ww, oy}, {ox, oy + hh}, {ox + ww, oy + hh}};
    uint32_t colour = HUD_WHITE;
    // An overheated weapon stays fully red until its heat is down to 0.2, then whitens: at 0.1
    // green and blue are 64, at 0 they are 128. Otherwise the icon reddens as k grows.
    if (over) {
        const float gb = t <= 0.2f ? (1 - 5 * t) * 128 : 0;
        colour = t <= 0.2f ? Rgba(0x80, uint32_t(gb), uint32_t(gb), 0x80) : 0x80000080u;
    } else if (t > 0.7f) {
        const uint32_t gb = uint32_t((1 - k) * 128);
        colour = Rgba(0x80, gb, gb, 0x80);
    }
    Polygon(pts, w->m_icon, colour, IconMtl(w->m_icon));
}

// A heat of 1 is a quarter turn. The cap of 18204 units is about 100 degrees, reached at a heat of
// roughly 1.11.
int HudNeedleAngle(float heat) {
    const int a = int(heat * 16384.0f);
    return a > 18204 ? 18204 : a;
}

void DrawTempNeedle(GUIWindow *w, intptr_t, GUIAction *) {
    if (!Ready(w) || !w->m_icon || !IconMtl(w->m_icon))
        return;
    int over = 0;
    const int a = HudNeedleAngle(WeaponHeat(thePlayer, &over));
    const float s = SinA(a), c = CosA(a);
    const GUIWindow *parent = w->m_parent;
    const GUIWindow *grand = parent ? parent->m_parent : nullptr;
    const float ww = w->m_size[0], hh = w->m_size[1];
    // Polygon adds only the current display's offset, so the positions of up to two enclosing
    // windows are summed here.
    const float bx =
        (grand ? grand->m_pos[0] : 0) + (parent ? parent->m_pos[0] : 0) + w->m_pos[0] + ww / 2;
    const float by = (grand ? grand->m_pos[1] : 0) + (parent ? parent->m_pos[1] : 0) + w->m_pos[1];
    const float corners[4][2] = {{0, 0}, {ww, 0}, {0, hh}, {ww, hh}};
    float pts[4][2];
    for (int i = 0; i < 4; i++) {
        // Measured from the middle of the top edge, moved by the pivot, so the needle swings about
        // that point.
        const float dx = corners[i][0] - ww / 2 + w->m_pivot[0];
        const float dy = corners[i][1] + w->m_pivot[1];
        pts[i][0] = bx + dx * c - dy * s;
        pts[i][1] = by + dx * s + dy * c;
    }
    Polygon(pts, w->m_icon, HUD_WHITE, IconMtl(w->m_icon));
}

void DrawCharacterSelect(GUIWindow *w, intptr_t which, GUIAction *) {
    if (!Ready(w) || which < 1)
        return;
    static const char *const kIcons[6] = {"CharIconRed",   "CharIconBlue",  "CharIconGreen",
                                          "CharIconWhite", "CharIconBrown", "CharIconBlack"};
    // Counts heroes from 1 while slots count from 0, so window 1 shows the current hero and the
    // next ones follow. Slot 4 with window 3 gives 7, which wraps to 1.
    int h = int(which) + thePlayer->currentSlot;
    if (h >= 7)
        h -= 6;
    if (h < 1 || h > 6)
        return;
    GUIIcon *icon = Icon(kIcons[h - 1]);
    if (!icon || !IconMtl(icon))
        return;
    uint32_t colour = thePlayer->slotUnavailable[h - 1] > 0 ? 0x80404040u : 0xFFFFFFFFu;
    // 0x60 is already on the 128 scale, so heroes other than the current one appear at three
    // quarters of full opacity.
    if (which >= 2)
        colour = WithAlpha(colour, 0x60);
    g_guiMaker->DrawRect(colour, IconMtl(icon), 0, 0, w->m_size[0], w->m_size[1], 0, 0, 0);
}

void DrawCurSelImage(GUIWindow *w, intptr_t, GUIAction *) {
    // Does not use Ready, as nothing here reads the player.
    if (!g_guiMaker || !w)
        return;
    GUIImage *image = g_guiMaker->FindImage("heart_gold");
    if (!image || !image->m_material)
        return;
    g_guiMaker->DrawRect(WithAlpha(0x808080u, w->m_alphaKeys[0] * 128), image->m_material,
                         w->m_pos[0], w->m_pos[1], w->m_size[0], w->m_size[1], 0, 0, 0);
}

namespace {
void DrawPicture(GUIWindow *w, int slot) {
    // Works without a player, so it can draw when Ready would fail. A slot without a picture draws
    // nothing.
    if (!g_guiMaker || !w || !GameSys.splashMtl[slot])
        return;
    g_guiMaker->DrawRect(WithAlpha(0x808080u, w->m_alphaKeys[0] * 128), GameSys.splashMtl[slot], 0,
                         0, w->m_size[0], w->m_size[1], 0, 0, 0);
}
} // namespace

void GetTextureNow(GUIWindow *w, intptr_t, GUIAction *) {
    DrawPicture(w, 0);
}
void GetTextureNow1(GUIWindow *w, intptr_t, GUIAction *) {
    DrawPicture(w, 1);
}

void DrawVorticesCount(GUIWindow *w, intptr_t, GUIAction *) {
    if (!Ready(w) || !w->m_icon || !IconMtl(w->m_icon))
        return;
    // Fills from the bottom up: at 0.25 the sprite starts three quarters of the way down, and its
    // texture starts at the same share.
    const float f = Clamp01(Frac(thePlayer));
    const float *c = w->m_icon->m_coords;
    const float ww = w->m_size[0], hh = w->m_size[1];
    // No colour is given for the gauge: the icon's own.
    g_guiMaker->DrawSprite(w->m_icon->m_colour, IconMtl(w->m_icon), 0, hh * (1 - f), ww, hh * f,
                           c[0], c[1] + c[3] * (1 - f), c[0] + c[2], c[1] + c[3], 0, 0, 0);
}

void CycleElect(GUIWindow *w, intptr_t, GUIAction *) {
    if (!w || !w->m_icon)
        return;
    // The icon's texture holds four frames stacked in a column, each a quarter high. This callback
    // draws nothing; it moves the icon's window onto the next frame, which affects whatever else
    // uses that icon.
    w->m_icon->m_coords[3] = 0.25f;
    if (HudDraw.stripTimer >= 0.05f) {
        HudDraw.stripTimer = 0;
        // The mask wraps frame 3 back to 0.
        HudDraw.stripFrame = (HudDraw.stripFrame + 1) & 3;
    } else {
        HudDraw.stripTimer += FrameTiming.dt;
    }
    w->m_icon->m_coords[1] = float(HudDraw.stripFrame) * 0.25f;
}

void HudSetHealthBarPulse(int heart, float value) {
    // Counts hearts from 0, unlike the number DrawHealthIcon receives, which starts at 1.
    if (heart < 0 || heart >= 6)
        return;
    HudDraw.heartPulse[heart] = value;
}

void HudPopGoldSegment() {
    if (!thePlayer)
        return;
    const float g = GoldMeter(thePlayer);
    // Finds the segment holding the current gold, at 900 / 8 = 112.5 each. Gold of 300 lies
    // between 225 and 337.5, so k is 3 and index 2 pops.
    for (int k = 1; k <= 7; k++)
        if (float(k - 1) * 112.5f < g && g <= float(k) * 112.5f) {
            // Three times the normal size at full brightness; DrawPelzoSphere eases both back from
            // here.
            HudDraw.segmentPop[k - 1] = 3.0f;
            HudDraw.segmentBright[k - 1] = 1.0f;
        }
}
