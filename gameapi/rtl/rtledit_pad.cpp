// The light mode's pad handling and drawing: adding, selecting, locking and
// adjusting lights, their markers and the information panel.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edui.h"
#include "rtl.h"
#include "rtl_local.h"
#include "rtledit_local.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zoqfnt.h"
#include "zorndr2d.h"

namespace rtled {

// Turns one frame of pad input into changes to the shared RtlEd state and the light table, then
// draws that state as debug lines and text. LightUpdate is the frame's entry: an open message or
// menu takes the pad first, then the held select button, and after those the camera moves and a
// light is adjusted or a button acts. CameraStep keeps the cursor from before the move, so that an
// adjusted light can follow the difference. Markers and Display read the selected, locked and
// alternate indices left behind, and a negative alternate means the normal view.
float CameraStep(ZoPad *pad, float dt, float before[3]) {
    edcamUpdateDt(pad, dt);
    std::memcpy(before, RtlEd.cursor, 3 * sizeof *before);
    edcamGet(RtlEd.cursor, &RtlEd.angleX, &RtlEd.angleY);
    // The adjusting speed grows with the camera distance but never drops below 1: a distance of 50
    // gives 5, a distance of 3 gives 1.
    return std::fmax(0.1f * std::fabs(edcamGetDistance()), 1.0f);
}

// Walks the slots as a ring and tests the starting slot last, so a lone used slot finds itself
// again. With no used slot, or a count of 0, the result is -1.
int StepUsed(int from, int dir, int count, bool (*used)(int)) {
    // A negative start means no selection: going forward the first slot tested is then 0, going
    // backward it is count - 1.
    if (from < 0)
        from = dir > 0 ? -1 : 0;
    for (int k = 1; k <= count; k++) {
        // The second modulo is needed because % keeps the sign: from 0, dir -1, count 4 gives -1,
        // then 3.
        const int i = ((from + dir * k) % count + count) % count;
        if (used(i))
            return i;
    }
    return -1;
}

// An open message blocks the pad even when it has no box to update.
bool MessageHoldsPad(ZoPad *pad, float dt) {
    if (!RtlEd.messageOpen)
        return false;
    if (RtlEd.openBox)
        eduiMenuUpdate(RtlEd.openBox, pad, dt);
    return true;
}

bool MenuHoldsPad(ZoPad *pad, float dt, bool open, EduiMenu *menu) {
    if (open) {
        eduiMenuUpdate(menu, pad, dt);
        return true;
    }
    // After a menu closes or the mode changes, the pad stays blocked until a frame with no button
    // down, so the press that caused the change cannot also trigger an action.
    if (!RtlEd.waitRelease)
        return false;
    if (pad->buttons)
        return true;
    RtlEd.waitRelease = 0;
    return false;
}

// Returns 1 only when start is pressed outside the menus and the select hold, otherwise 0.
int LightUpdate(ZoPad *pad, float dt) {
    RtlEd.help = 0;
    // The message is asked first, and the short circuit keeps the options menu from updating
    // beneath it.
    if (MessageHoldsPad(pad, dt) ||
        MenuHoldsPad(pad, dt, RtlEd.optionsOpen, RtlEd.menus[M_OPTIONS]))
        return 0;
    if (Pressed(pad, R_MENU) && RtlEd.menus[M_OPTIONS]) {
        RefreshMenus();
        RtlEd.optionsOpen = 1;
        RtlEd.menus[M_OPTIONS]->current = nullptr;
        return 0;
    }
    if (Held(pad, R_SELECT)) {
        RtlEd.help = 5;
        if (Used(RtlEd.selected)) {
            // The camera goes to the selection before the step, so a newly chosen light is reached
            // on the next frame that select is still held.
            CameraTo(RtlEd.selected);
            if (Pressed(pad, R_NEXT))
                RtlEd.selected = Step(RtlEd.selected, 1);
            else if (Pressed(pad, R_PREV))
                RtlEd.selected = Step(RtlEd.selected, -1);
        } else {
            RtlEd.selected = NearestAnyDistance();
        }
        // An active lock moves along with the selection; otherwise the next normal frame would
        // jump back to the old locked light.
        if (RtlEd.locked >= 0)
            RtlEd.locked = RtlEd.selected;
        return 0;
    }
    if (pad->pressed & ZOPAD_START)
        return 1;
    // The angles must be read before CameraStep moves the camera, since the adjust branch needs
    // this frame's turn as a difference.
    int angleX = 0, angleY = 0;
    edcamGet(nullptr, &angleX, &angleY);
    float before[3];
    const float s = CameraStep(pad, dt, before);

    // The slot is tested again each frame because the light may have gone since adjusting began.
    if (RtlEd.adjusting && Held(pad, R_ADJUST) && Used(RtlEd.adjusted)) {
        RtlEd.help = 2;
        RtlLight &l = Lights()[RtlEd.adjusted];
        const int dX = RtlEd.angleX - angleX, dY = RtlEd.angleY - angleY;
        const float moved[3] = {RtlEd.cursor[0] - before[0], RtlEd.cursor[1] - before[1],
                                RtlEd.cursor[2] - before[2]};
        // Opposite buttons cancel out. A pressure difference of 100 with s = 1 and dt = 0.02
        // changes the radius by 0.2.
        const float dr = float(pad->raw[kPressRight] - pad->raw[kPressLeft]) * 0.1f * s * dt;
        const float df = float(pad->raw[kPressUp] - pad->raw[kPressDown]) * 0.1f * s * dt;
        // The undo state is saved before the first real change of a hold and only once, so a whole
        // drag is undone in one step and a press without movement saves nothing.
        if ((dX || dY || moved[0] || moved[1] || moved[2] || dr || df) && RtlEd.undoPending) {
            PushUndo();
            RtlEd.undoPending = 0;
        }
        // Adding the cursor's movement, not its position, keeps the light's offset from the
        // cursor.
        for (int k = 0; k < 3; k++)
            l.position[k] += moved[k];
        if (dX || dY) {
            l.pitch = int16_t(l.pitch + dX);
            l.yaw = int16_t(l.yaw + dY);
            // The turn has gone into the light, so the camera gets its old angles back; without
            // this the view would rotate as well.
            edcamSetAngles(angleX, angleY);
            RtlEd.angleX = angleX;
            RtlEd.angleY = angleY;
            DirectionFromAngles(l);
        }
        // The radius is clamped first because the falloff is held against the new value: with both
        // at 5, growing the radius by 1 takes both to 6.
        l.radius = std::fmax(l.radius + dr, 1.0f);
        l.falloff = std::fmax(l.falloff + df, l.radius);
        return 0;
    }
    RtlEd.adjusting = 0;
    RtlEd.selected = Used(RtlEd.locked) ? RtlEd.locked : UnderCursor();

    // Left both leaves and enters the alternate view. Leaving is tested first in the chain, so one
    // press cannot do both.
    if ((pad->pressed & ZOPAD_LEFT) && RtlEd.alternate >= 0) {
        const int light = RtlEd.alternate;
        RtlEd.alternate = -1;
        CameraTo(light);
    } else if (Pressed(pad, R_ADD)) {
        AddLight();
    } else if (Pressed(pad, R_DELETE) && Used(RtlEd.selected)) {
        ShowBox(M_DELETE);
    } else if (Pressed(pad, R_ADJUST) && Used(RtlEd.selected)) {
        // Adjusting takes effect from the next frame, if the button is still held; undoPending
        // arms the single undo save for this hold.
        RtlEd.adjusting = 1;
        RtlEd.undoPending = 1;
        RtlEd.adjusted = RtlEd.selected;
    } else if (Pressed(pad, R_LOCK)) {
        RtlEd.locked = RtlEd.locked >= 0 ? -1 : RtlEd.selected;
    } else if ((pad->pressed & ZOPAD_LEFT) && IsLight(RtlEd.selected)) {
        RtlEd.alternate = RtlEd.selected;
    } else if (pad->pressed & ZOPAD_DOWN) {
        RtlEd.mode = 1;
        // Makes MenuHoldsPad swallow the pad until the down button and all others are released.
        RtlEd.waitRelease = 1;
        return 0;
    }
    // Evaluated after the button actions so that the help fits the new selection: 1 for none, 4
    // for an alternate setting, 3 for a light of its own.
    RtlEd.help = !Used(RtlEd.selected) ? 1 : Lights()[RtlEd.selected].prev >= 0 ? 4 : 3;
    return 0;
}

// ---- Draw ----

void Circle(const float *c, float r, uint32_t colour) {
    for (int i = 0; i < 16; i++) {
        const float a0 = float(i) * (2.0f * kPi / 16), a1 = float(i + 1) * (2.0f * kPi / 16);
        ZoRndrDebugLineAdd(colour, c[0] + r * std::cos(a0), c[1], c[2] + r * std::sin(a0),
                           c[0] + r * std::cos(a1), c[1], c[2] + r * std::sin(a1));
    }
}

// Clamps each channel to 0..127 and puts the first one in the low byte, so {1, 0.5, 0} becomes
// 0x40003f7f.
uint32_t HalfAlpha(const float *rgb) {
    auto b = [](float f) { return uint32_t(f <= 0 ? 0 : f >= 1 ? 127 : int(f * 127)); };
    return b(rgb[0]) | b(rgb[1]) << 8 | b(rgb[2]) << 16 | 0x40u << 24;
}

void Markers() {
    for (int i = 0; i < RTL_LIGHTS; i++) {
        const RtlLight &l = Lights()[i];
        // In the alternate view only linked settings are drawn, without their parent; otherwise
        // lights that are not hidden.
        const bool shown = RtlEd.alternate >= 0
                               ? Used(i) && l.prev >= 0 && l.array && i != RtlEd.alternate
                               : IsLight(i) && !Hidden(i);
        if (!shown)
            continue;
        const uint32_t c = HalfAlpha(l.colour);
        Circle(l.position, l.radius, c);
        Circle(l.position, l.falloff, c);
        if (l.type == RTL_DIRECTIONAL || l.type == RTL_CAMDIR)
            ZoRndrDebugLineAdd(c, l.position[0], l.position[1], l.position[2],
                               l.position[0] + l.direction[0], l.position[1] + l.direction[1],
                               l.position[2] + l.direction[2]);
        if (i == RtlEd.selected) {
            const float h = 0.5f;
            const float *p = l.position;
            ZoRndrDebugLineAdd(0x80ffffff, p[0] - h, p[1] - h, p[2], p[0] + h, p[1] - h, p[2]);
            ZoRndrDebugLineAdd(0x80ffffff, p[0] + h, p[1] - h, p[2], p[0] + h, p[1] + h, p[2]);
            ZoRndrDebugLineAdd(0x80ffffff, p[0] + h, p[1] + h, p[2], p[0] - h, p[1] + h, p[2]);
            ZoRndrDebugLineAdd(0x80ffffff, p[0] - h, p[1] + h, p[2], p[0] - h, p[1] - h, p[2]);
        }
    }
    const float *c = RtlEd.cursor;
    ZoRndrDebugLineAdd(0x80ffffff, c[0] - 1, c[1], c[2], c[0] + 1, c[1], c[2]);
    ZoRndrDebugLineAdd(0x80ffffff, c[0], c[1] - 1, c[2], c[0], c[1] + 1, c[2]);
    ZoRndrDebugLineAdd(0x80ffffff, c[0], c[1], c[2] - 1, c[0], c[1], c[2] + 1);
}

// Lines past the fortieth are dropped, and vsnprintf cuts long text to the row size and still
// terminates it.
void Lines::Add(const char *fmt, ...) {
    if (n >= 40)
        return;
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text[n++], sizeof text[0], fmt, ap);
    va_end(ap);
}

// Counts the settings linked behind a light, not the light itself. For a chain 3, 7, 9 the count
// from 3 is 2, and 9 has position 2. The position is written only when found, so callers must
// preset it.
int AlternateCount(int light, int *position, int at) {
    int count = 0;
    // The bound g ends the walk even if the links form a loop.
    for (int i = Lights()[light].next, g = 0; ValidLink(i) && g < RTL_LIGHTS;
         i = Lights()[i].next, g++) {
        count++;
        if (i == at && position)
            *position = count;
    }
    return count;
}

void Display() {
    Lines out;
    out.Add("ix - ty - nx : pr");
    for (int i = 0; i < 10; i++) {
        const RtlLight &l = Lights()[i];
        out.Add("%02d - %02d - %02d : %02d", i, l.type, l.next, l.prev);
    }
    if (RtlEd.alternate >= 0)
        for (int m = 0; m < RTL_MODIFIERS; m++)
            out.Add("%s = %.2f", Rtl.modifierNames[m], double(Rtl.modifierWeights[m]));
    // Marks where the panel starts; the table and modifier lines before it get no backing
    // rectangle.
    const int panelFrom = out.n;
    if (const RtlLight *l = SelectedLight()) {
        if (RtlEd.alternate >= 0)
            out.Add("RTL Editor %d/%d (Parent %d)", RtlEd.selected, RTL_LIGHTS, RtlEd.alternate);
        else
            out.Add("RTL Editor %d/%d", RtlEd.selected, RTL_LIGHTS);
        out.Add("%s",
                RtlEd.alternate >= 0 ? "MODE: Alternate Set (DPAD Left to exit)" : "MODE: Normal");
        out.Add("POS: %.03f %.03f %.03f", double(l->position[0]), double(l->position[1]),
                double(l->position[2]));
        // The type indexes a name table, so an out-of-range value must be caught here.
        out.Add("TYPE: %s", l->type < kTypes ? kTypeNames[l->type] : "ALSO INVALID");
        out.Add("RADIUS: %.03f", double(l->radius));
        out.Add("FALL OFF: %.03f", double(l->falloff));
        out.Add("MULTIPLIER: %.0f", double(l->multiplier));
        out.Add("CAST SHADOW: %s", (l->flags & RTL_FLAG_SHADOW) ? "YES" : "NO");
        out.Add("SPECULAR: %s", (l->flags & RTL_FLAG_SPECULAR) ? "YES" : "NO");
        const int id = l->userId & 15;
        out.Add("USER ID: (%d)%s", id, rtlGetUserIdName(id));
        if (l->prev >= 0) {
            const int m = l->modifier;
            out.Add("MODIFIER: %s", m >= 0 && m < RTL_MODIFIERS ? Rtl.modifierNames[m] : "?");
        }
        if (l->associate)
            out.Add("[HAS ASSOCS]");
        if (l->exclude)
            out.Add("[HAS EXCLUSIONS]");
        if (l->group)
            out.Add("GROUP ID: (%d)", l->group);
        if (l->prev < 0 && ValidLink(l->next))
            out.Add("[HAS %d ALTERNATE SETTINGS]", AlternateCount(RtlEd.selected, nullptr, -1));
        else if (l->prev >= 0 && RtlEd.alternate >= 0) {
            int pos = 0;
            const int n = AlternateCount(RtlEd.alternate, &pos, RtlEd.selected);
            out.Add("[ALTERNATE SETTING %d/%d]", pos, n);
        }
        // The text shows for one half of the blink period and vanishes for the other.
        if (RtlEd.locked >= 0 && RtlEd.blink < kBlinkPeriod / 2)
            out.Add("**LOCKED**");
    } else {
        out.Add("RTL Editor");
        out.Add("%s",
                RtlEd.alternate >= 0 ? "MODE: Alternate Set (DPAD Left to exit)" : "MODE: Normal");
    }
    out.Add("UNDO %d/%d/%d", RtlEd.undo.depth, RtlEd.undo.limit, RtlEd.undo.n);
    out.Add("%s", kHelp[RtlEd.scheme][RtlEd.help]);

    ZoQFntPushCoordMode(1);
    ZoQFntPushMode(ZOQFNT_MODE_2D);
    ZoQFntSetRenderState(nullptr); // no menu may have drawn this frame
    const int fh = int(ZoQFntGetHeight(nullptr));
    const int x = 320, y0 = 640;
    // The extra 64 in height, with the top raised by 32, leaves a 32 unit margin above and below
    // the panel's lines.
    ZoRndr2DRect(x - 64, y0 + panelFrom * fh - 32, 6400, (out.n - panelFrom) * fh + 64, 0x40000000,
                 RtlEd.materials[2]);
    ZoQFntSetColour(nullptr, 0x80ffffff);
    // Text goes through "%s" so that a percent sign in a name is not taken as a format.
    for (int i = 0; i < out.n; i++)
        ZoQFntPrintf(nullptr, x, y0 + i * fh, 0, "%s", out.text[i]);
    ZoQFntPopMode();
    ZoQFntPopCoordMode();
}

// ---- Shared by the fog and burnout displays ----

void CircleN(const float *c, float r, uint32_t colour, int segments) {
    const float step = 2.0f * kPi / float(segments);
    for (int i = 0; i < segments; i++) {
        const float a0 = float(i) * step, a1 = float(i + 1) * step;
        ZoRndrDebugLineAdd(colour, c[0] + r * std::cos(a0), c[1], c[2] + r * std::sin(a0),
                           c[0] + r * std::cos(a1), c[1], c[2] + r * std::sin(a1));
    }
}

void Cursor() {
    const float *c = RtlEd.cursor;
    ZoRndrDebugLineAdd(0x80ffffff, c[0] - 1, c[1], c[2], c[0] + 1, c[1], c[2]);
    ZoRndrDebugLineAdd(0x80ffffff, c[0], c[1] - 1, c[2], c[0], c[1] + 1, c[2]);
    ZoRndrDebugLineAdd(0x80ffffff, c[0], c[1], c[2] - 1, c[0], c[1], c[2] + 1);
}

// Here the backing covers the whole list, unlike Display, which leaves its leading table bare. The
// pops must mirror the pushes in reverse order.
void Panel(const Lines &out) {
    ZoQFntPushCoordMode(1);
    ZoQFntPushMode(ZOQFNT_MODE_2D);
    ZoQFntSetRenderState(nullptr); // no menu may have drawn this frame
    const int fh = int(ZoQFntGetHeight(nullptr));
    const int x = 320, y0 = 640;
    ZoRndr2DRect(x - 64, y0 - 32, 6400, out.n * fh + 64, 0x40000000, RtlEd.materials[2]);
    ZoQFntSetColour(nullptr, 0x80ffffff);
    for (int i = 0; i < out.n; i++)
        ZoQFntPrintf(nullptr, x, y0 + i * fh, 0, "%s", out.text[i]);
    ZoQFntPopMode();
    ZoQFntPopCoordMode();
}

} // namespace rtled
