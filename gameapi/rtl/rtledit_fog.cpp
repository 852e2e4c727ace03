// The realtime light editor's fog mode: spherical fog zones of the light
// set, picked by the cursor or the camera, with their settings menu.
#include <cmath>
#include <cstring>

#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edui.h"
#include "rtl.h"
#include "rtl_local.h"
#include "rtledit_local.h"
#include "zocamera.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zorndr2d.h"

namespace rtled {

// Lets the user place, size and edit the spherical fog zones of RtlEd.set, all through the shared
// RtlEd state. Outside a menu or an adjustment, FogUpdate moves the camera, picks the zone round
// the cursor afresh into fogSelected and then acts on the buttons; the menu callbacks work on that
// zone through SelectedZone. A zone counts as used while its type is nonzero, and fogLast
// remembers where stepping goes on from. BuildFogMenus must run before the settings can open, and
// FogUpdate and FogDraw need a set to be present.
constexpr const char *kFogTypeNames[3] = {"INVALID", "SPHERICAL", "ALSO INVALID"};

// Null without a light set. FogPick, FogFirstFree and FogDraw index the result directly, so they
// may run only while a set is there; ZoneUsed does its own check.
RtlFogZone *Zones() {
    return RtlEd.set ? RtlEd.set->fog : nullptr;
}

// Takes any index, -1 included, so callers can pass fogSelected or a step result unchecked.
// StepUsed also gets it as its test.
bool ZoneUsed(int i) {
    return RtlEd.set && i >= 0 && i < RTL_FOG_ZONES && RtlEd.set->fog[i].type != 0;
}

// Null when nothing is selected, the slot is unused or there is no set; the menu callbacks rely on
// that one test.
RtlFogZone *SelectedZone() {
    return ZoneUsed(RtlEd.fogSelected) ? &Zones()[RtlEd.fogSelected] : nullptr;
}

// The used zone holding the point whose centre is nearest; remembered as
// the last one stepped to.
int FogPick(const float *p) {
    int best = -1;
    float bd = 0;
    for (int i = 0; i < RTL_FOG_ZONES; i++) {
        const RtlFogZone &z = Zones()[i];
        const float d = Dist2(p, z.centre);
        // Squared distances save a root: a zone of radius 5 holds a point 3 away, as 9 < 25. The
        // bound is strict, so a zone of radius 0 holds nothing, and the negated form also drops a
        // distance that is not a number.
        if (!z.type || !(d < z.radius * z.radius))
            continue;
        // Strictly nearer wins, so of two zones at equal distance the lower index is kept.
        if (best < 0 || d < bd) {
            best = i;
            bd = d;
        }
    }
    // A miss leaves fogLast alone, so stepping goes on from the last zone met even when the cursor
    // is in open space.
    if (best >= 0)
        RtlEd.fogLast = best;
    return best;
}

// Lowest unused slot, or -1 when all RTL_FOG_ZONES are taken.
int FogFirstFree() {
    for (int i = 0; i < RTL_FOG_ZONES; i++)
        if (!Zones()[i].type)
            return i;
    return -1;
}

// Cursor and camera are set together, because the cursor is later read back from the camera. An
// unused index, such as -1, changes nothing.
void FogCameraTo(int i) {
    if (!ZoneUsed(i))
        return;
    std::memcpy(RtlEd.cursor, Zones()[i].centre, sizeof RtlEd.cursor);
    edcamSetPosition(RtlEd.cursor);
}

// The next or previous used zone after the last one stepped to, or -1.
int FogStep(int dir) {
    return StepUsed(RtlEd.fogLast, dir, RTL_FOG_ZONES, ZoneUsed);
}

// Fills the first free slot with a sphere of radius 1 at the cursor and selects it; with every
// slot taken nothing happens.
void AddZone() {
    const int r = FogFirstFree();
    if (r < 0)
        return;
    RtlFogZone &z = Zones()[r];
    // Clears what an earlier zone may have left in the slot, so density, haze and blur start at 0
    // and only the fields below need values.
    std::memset(static_cast<void *>(&z), 0, sizeof z);
    z.type = 1;
    z.radius = 1.0f;
    z.start = 10.0f;
    z.end = 100.0f;
    z.colour = 0x80808080;
    std::memcpy(z.centre, RtlEd.cursor, sizeof z.centre);
    RtlEd.fogSelected = r;
}

// Closes the hole by moving the following zones down one slot. With slots 0, 1 and 2 used,
// deleting 0 moves 1 to 0 and 2 to 1, then clears slot 2. The shift stops at the first unused
// slot, so zones beyond a gap keep their index.
void DeleteZone(int d) {
    if (!ZoneUsed(d))
        return;
    int i = d;
    for (; i + 1 < RTL_FOG_ZONES && Zones()[i + 1].type; i++)
        Zones()[i] = Zones()[i + 1];
    // Here i is the last slot of the run, whose content now also stands one lower, or d itself
    // when nothing followed it.
    std::memset(static_cast<void *>(&Zones()[i]), 0, sizeof(RtlFogZone));
    // Indices may now name other zones, so the selection and a running adjustment are dropped;
    // FogUpdate picks again from the cursor.
    RtlEd.fogSelected = -1;
    RtlEd.fogAdjusting = 0;
}

// Acts only for the top fog menu. waitRelease keeps the button that closed it from also working as
// an editing command.
void FogOptionsClosed(EduiMenu *menu, EduiMenu *) {
    if (menu == RtlEd.menus[M_FOG_OPTIONS]) {
        RtlEd.optionsOpen = 0;
        RtlEd.waitRelease = 1;
        RtlEd.fogAdjusting = 0;
    }
}

// Copies the whole record; with no zone selected the clipboard keeps its content.
void FogCopy(EduiMenu *, EduiItem *, uint32_t) {
    if (RtlFogZone *z = SelectedZone())
        RtlEd.fogClip = *z;
}

// Pasting into a zone replaces everything but its centre. Pasting new, or pasting into with no
// zone selected, takes the first free slot, puts the copy at the cursor and selects it.
void FogPaste(bool into) {
    // Type 0 in the clipboard means no zone has been copied yet.
    if (!RtlEd.fogClip.type)
        return;
    if (RtlFogZone *z = into ? SelectedZone() : nullptr) {
        float centre[3];
        std::memcpy(centre, z->centre, sizeof centre);
        *z = RtlEd.fogClip;
        std::memcpy(z->centre, centre, sizeof centre);
        return;
    }
    const int r = FogFirstFree();
    if (r < 0)
        return;
    Zones()[r] = RtlEd.fogClip;
    std::memcpy(Zones()[r].centre, RtlEd.cursor, sizeof RtlEd.cursor);
    RtlEd.fogSelected = r;
}

void FogPasteNew(EduiMenu *, EduiItem *, uint32_t) {
    FogPaste(false);
}
void FogPasteInto(EduiMenu *, EduiItem *, uint32_t) {
    FogPaste(true);
}

// Tolerates null, since an item is null when it or its menu could not be created.
void SetNumber(EduiItem *item, float v) {
    if (item)
        eduiItemSetFloatEx(item, v, 0, 0);
}

// Replaces one byte of a packed word, counting from the lowest, with v rounded and held to 0..255.
// WithByte(0x80808080, 3, 64) gives 0x40808080; a v that is not a number ends up as 0.
uint32_t WithByte(uint32_t word, int byte, float v) {
    const int b = int(std::lround(std::fmin(std::fmax(v, 0.0f), 255.0f)));
    return (word & ~(0xFFu << (8 * byte))) | uint32_t(b) << (8 * byte);
}

// Settings items carry a field id; the values go to the selected zone.
enum FogField { F_ALPHA, F_DENSITY, F_START, F_END, F_HAZE, F_BLUR };

void FogFieldChanged(EduiMenu *, EduiItem *item, uint32_t) {
    RtlFogZone *z = SelectedZone();
    if (!z)
        return;
    const float v = static_cast<EduiNumberItem *>(item)->value;
    // The id is the FogField given to FogNumber, so that each number item can share this callback.
    switch (int(reinterpret_cast<intptr_t>(item->id))) {
    case F_ALPHA:
        // The alpha byte holds this density, so only byte 3 changes and the colour picked for the
        // zone stays.
        z->colour = WithByte(z->colour, 3, v);
        break;
    case F_DENSITY:
        z->density = v;
        break;
    case F_START:
        z->start = v;
        break;
    case F_END:
        z->end = v;
        break;
    case F_HAZE:
        z->haze = WithByte(z->haze, 3, v);
        break;
    case F_BLUR:
        // Blur is kept as a whole number of 128ths: 0.5 on the slider is stored as 64, and
        // FogSettingsOpen divides by 128 to show it again.
        z->blur = int32_t(std::lround(v * 128.0f));
        break;
    default:
        break;
    }
}

// Sets the span of the start and end sliders. Their shown values are lowered to the new span where
// they exceed it: a start of 300 shows as 200 once the range is 200.
void FogRangeChanged(EduiMenu *, EduiItem *item, uint32_t) {
    RtlEd.fogRange = static_cast<EduiNumberItem *>(item)->value;
    for (EduiItem *i : {RtlEd.fogStartItem, RtlEd.fogEndItem})
        if (i) {
            auto *n = static_cast<EduiNumberItem *>(i);
            n->range = RtlEd.fogRange;
            eduiItemSetFloatEx(i, std::fmin(n->value, RtlEd.fogRange), 0, 0);
        }
}

// The far clip stays above twice the near clip and at least near + 1; the
// near clip stays at most the far clip.
void FogClipChanged(EduiMenu *, EduiItem *item, uint32_t) {
    const float v = static_cast<EduiNumberItem *>(item)->value;
    if (item == RtlEd.fogNearItem) {
        RtlEd.nearClip = v;
        if (auto *far = static_cast<EduiNumberItem *>(RtlEd.fogFarItem)) {
            const float low = 2.0f * RtlEd.nearClip;
            // An item's upper end is min + range, so the range shrinks by as much as min rises.
            // With an upper end of 5000 and near set to 10, min becomes 20 and range 4980, which
            // still ends at 5000.
            far->range = far->min + far->range - low;
            far->min = low;
            RtlEd.farClip = std::fmax(RtlEd.farClip, std::fmax(low, RtlEd.nearClip + 1.0f));
            SetNumber(RtlEd.fogFarItem, RtlEd.farClip);
        }
    } else {
        RtlEd.farClip = std::fmax(v, RtlEd.nearClip + 1.0f);
        if (RtlEd.nearClip > RtlEd.farClip) {
            RtlEd.nearClip = RtlEd.farClip;
            SetNumber(RtlEd.fogNearItem, RtlEd.nearClip);
        }
    }
}

// Serves two commands: id 0 edits the fog colour, any other id the haze. Both are packed words,
// hence the null channel pointers.
void FogPickColour(EduiMenu *menu, EduiItem *item, uint32_t) {
    if (RtlFogZone *z = SelectedZone())
        rtlPickColour(menu, item, nullptr, nullptr, nullptr,
                      reinterpret_cast<intptr_t>(item->id) ? &z->haze : &z->colour);
}

// Loads the selected zone's values into the sliders before opening, as the items hold only what
// was last set in them. A menu that has a parent already is left alone.
void FogSettingsOpen(EduiMenu *, EduiItem *, uint32_t) {
    RtlFogZone *z = SelectedZone();
    if (!z || !RtlEd.menus[M_FOG_SETTINGS] || RtlEd.menus[M_FOG_SETTINGS]->parent)
        return;
    for (EduiItem *i = RtlEd.menus[M_FOG_SETTINGS]->first; i; i = i->next) {
        // The range and clip sliders carry a null id, which reads as F_ALPHA; without the callback
        // test they would be given the zone's alpha.
        if (i->type != EDUI_NUMBER || !static_cast<EduiNumberItem *>(i)->callback ||
            static_cast<EduiNumberItem *>(i)->callback != FogFieldChanged)
            continue;
        float v = 0;
        switch (int(reinterpret_cast<intptr_t>(i->id))) {
        case F_ALPHA:
            v = float(z->colour >> 24);
            break;
        case F_DENSITY:
            v = z->density;
            break;
        case F_START:
            v = z->start;
            break;
        case F_END:
            v = z->end;
            break;
        case F_HAZE:
            v = float(z->haze >> 24);
            break;
        case F_BLUR:
            v = float(z->blur) / 128.0f;
            break;
        default:
            break;
        }
        SetNumber(i, v);
    }
    // The clip distances belong to the editor, not the zone, and light mode's menu can change them
    // too, so they are fetched anew here.
    SetNumber(RtlEd.fogNearItem, RtlEd.nearClip);
    SetNumber(RtlEd.fogFarItem, RtlEd.farClip);
    eduiMenuOpen(RtlEd.menus[M_FOG_OPTIONS], RtlEd.menus[M_FOG_SETTINGS]);
}

// The slider runs from min to min + range and starts at min; the zone's own value comes in
// FogSettingsOpen. The field id travels in the item's pointer-sized id.
EduiItem *FogNumber(const char *label, FogField f, float min, float range) {
    return Add(M_FOG_SETTINGS, eduiItemCreateFloat(reinterpret_cast<void *>(intptr_t(f)), &kColours,
                                                   0, FogFieldChanged, label, min, range, min));
}

// Each menu is made before its items, since Add puts nothing into a menu that does not exist. The
// start and end sliders take their span from fogRange as it is now; later changes go through
// FogRangeChanged.
void BuildFogMenus() {
    MakeMenu(M_FOG_OPTIONS, "Fog Editor Options", 200, 40, 250, 300, FogOptionsClosed);
    Command(M_FOG_OPTIONS, "Fog Settings...", FogSettingsOpen);
    ClipboardCommands(M_FOG_OPTIONS, FogCopy, FogPasteNew, FogPasteInto);
    FileAndSchemeCommands(M_FOG_OPTIONS);

    MakeMenu(M_FOG_SETTINGS, "Fog Settings", 220, 60, 250, 300);
    Command(M_FOG_SETTINGS, "Fog Colour...", FogPickColour, 0);
    FogNumber("Fog Density (alpha)", F_ALPHA, 0, 128);
    FogNumber("Fog Density (new)", F_DENSITY, 0, 4);
    RtlEd.fogStartItem = FogNumber("Fog Start", F_START, 0, RtlEd.fogRange);
    RtlEd.fogEndItem = FogNumber("Fog End", F_END, 0, RtlEd.fogRange);
    Command(M_FOG_SETTINGS, "Haze Colour...", FogPickColour, 1);
    FogNumber("Haze Density", F_HAZE, 0, 128);
    FogNumber("Blur Density", F_BLUR, 0, 1);
    Add(M_FOG_SETTINGS, eduiItemCreateFloat(nullptr, &kColours, 0, FogRangeChanged,
                                            "Fog Distance Range", 0, 2000, RtlEd.fogRange));
    RtlEd.fogNearItem =
        Add(M_FOG_SETTINGS,
            eduiItemCreateFloat(nullptr, &kColours, 0, FogClipChanged, "Near Clip (editor only)",
                                0.001f, 2000 - 0.001f, 0.1f));
    RtlEd.fogFarItem = Add(
        M_FOG_SETTINGS, eduiItemCreateFloat(nullptr, &kColours, 0, FogClipChanged,
                                            "Far Clip (editor only)", 0.001f, 5000 - 0.001f, 1000));
}

// One frame of fog mode. Gives 1 only when START is pressed while no menu, box or held select
// button has the pad, otherwise 0.
int FogUpdate(ZoPad *pad, float dt) {
    // The message box comes first because one can stand over an open options menu; while it has
    // the pad, the menu is not run.
    if (MessageHoldsPad(pad, dt) ||
        MenuHoldsPad(pad, dt, RtlEd.optionsOpen, RtlEd.menus[M_FOG_OPTIONS]))
        return 0;
    if (Pressed(pad, R_MENU) && RtlEd.menus[M_FOG_OPTIONS]) {
        RtlEd.optionsOpen = 1;
        RtlEd.menus[M_FOG_OPTIONS]->current = nullptr;
        return 0;
    }
    if (Held(pad, R_SELECT)) {
        // Holding select keeps the camera on the selected zone, and returning early skips the
        // stick movement that would pull it away.
        FogCameraTo(RtlEd.fogSelected);
        if (Pressed(pad, R_NEXT) || Pressed(pad, R_PREV)) {
            // Stepping starts at fogLast rather than fogSelected, so it works with no zone
            // selected. A result of -1 must not reach fogLast, or the place would be lost.
            RtlEd.fogSelected = FogStep(Pressed(pad, R_NEXT) ? 1 : -1);
            if (RtlEd.fogSelected >= 0)
                RtlEd.fogLast = RtlEd.fogSelected;
            FogCameraTo(RtlEd.fogSelected);
        }
        return 0;
    }
    if (pad->pressed & ZOPAD_START)
        return 1;
    float before[3];
    // The cursor moves with the camera, and before keeps its old place, so the difference is this
    // frame's movement.
    const float s = CameraStep(pad, dt, before);

    // fogAdjusted was fixed when the adjustment began, and the pick below is not reached
    // meanwhile, so moving through another zone cannot switch the target.
    if (RtlEd.fogAdjusting && Held(pad, R_ADJUST) && ZoneUsed(RtlEd.fogAdjusted)) {
        RtlFogZone &z = Zones()[RtlEd.fogAdjusted];
        for (int k = 0; k < 3; k++)
            z.centre[k] += RtlEd.cursor[k] - before[k];
        // The D-pad's pressure sets the speed: at 255 with s = 1 the radius grows by 25.5 units a
        // second. The radius is held to at least 1, so the zone can still be picked.
        const float dr = float(pad->raw[kPressRight] - pad->raw[kPressLeft]) * 0.1f * s * dt;
        z.radius = std::fmax(z.radius + dr, 1.0f);
        return 0;
    }
    RtlEd.fogAdjusting = 0;
    RtlEd.fogSelected = FogPick(RtlEd.cursor);
    // One command a frame: add wins over delete, delete over adjust. Delete and adjust need the
    // zone just picked.
    if (Pressed(pad, R_ADD)) {
        AddZone();
    } else if (Pressed(pad, R_DELETE) && ZoneUsed(RtlEd.fogSelected)) {
        DeleteZone(RtlEd.fogSelected);
    } else if (Pressed(pad, R_ADJUST) && ZoneUsed(RtlEd.fogSelected)) {
        RtlEd.fogAdjusting = 1;
        RtlEd.fogAdjusted = RtlEd.fogSelected;
    } else if (pad->pressed & ZOPAD_DOWN) {
        RtlEd.mode = 2;
        // The new mode must not see the D-pad press that led to it.
        RtlEd.waitRelease = 1;
    } else if (pad->pressed & ZOPAD_UP) {
        RtlEd.fogCameraMode = !RtlEd.fogCameraMode;
    }
    return 0;
}

void FogDraw() {
    for (int i = 0; i < RTL_FOG_ZONES; i++) {
        const RtlFogZone &z = Zones()[i];
        if (!z.type)
            continue;
        // Halves the alpha byte for the outline and keeps the rest: 0x80 becomes 0x40.
        const uint32_t c = (z.colour & 0x00FFFFFFu) | ((z.colour >> 25) << 24);
        CircleN(z.centre, z.radius, c, 16);
        if (i == RtlEd.fogSelected) {
            // Square in the camera's plane: along its right and up axes.
            const ZoCamera *cam = ZoCameraGetCurrent();
            // The first two matrix rows serve as right and up; without a camera the world's x and
            // y axes stand in.
            const float *r = cam ? cam->mtx.m[0] : nullptr, *u = cam ? cam->mtx.m[1] : nullptr;
            const float x[3] = {r ? r[0] : 1, r ? r[1] : 0, r ? r[2] : 0};
            const float y[3] = {u ? u[0] : 0, u ? u[1] : 1, u ? u[2] : 0};
            const float h = 0.5f;
            float p[4][3];
            for (int k = 0; k < 4; k++) {
                // Corners run round the square, (-,-), (+,-), (+,+), (-,+), so joining each to the
                // next, with the last wrapping to the first, draws the four sides and no diagonal.
                const float sx = (k == 1 || k == 2) ? h : -h, sy = k >= 2 ? h : -h;
                for (int a = 0; a < 3; a++)
                    p[k][a] = z.centre[a] + sx * x[a] + sy * y[a];
            }
            for (int k = 0; k < 4; k++) {
                const float *a = p[k], *b = p[(k + 1) % 4];
                ZoRndrDebugLineAdd(0x80ffffff, a[0], a[1], a[2], b[0], b[1], b[2]);
            }
        }
    }
    Cursor();
    Lines out;
    out.Add("Fog Editor");
    out.Add("%s", RtlEd.fogCameraMode ? "FOGMODE: CAMERA POS" : "FOGMODE: SELECTION");
    if (const RtlFogZone *z = SelectedZone()) {
        out.Add("POS: %.03f %.03f %.03f", double(z->centre[0]), double(z->centre[1]),
                double(z->centre[2]));
        // Type 1 reads as SPHERICAL, and 2 or more share the last name, which keeps the index
        // inside the table.
        out.Add("TYPE: %s", kFogTypeNames[z->type < 2 ? z->type : 2]);
        out.Add("RADIUS: %.03f", double(z->radius));
    }
    Panel(out);
}

} // namespace rtled
