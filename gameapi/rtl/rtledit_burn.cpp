// The realtime light editor's burnout mode: the burnset's zones, their
// settings and the burnout file.
#include <cstring>

#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/gamelib/edbits.h"
#include "rtl.h"
#include "rtl_local.h"
#include "rtledit_local.h"
#include "zopad.h"
#include "zopadbuttons.h"

namespace rtled {

// Lets the user place, move, delete and tune burnout zones directly in the live burnset.
// BurnUpdate is the centre: it gives the pad to an open menu first, then carries out at most one
// zone action a frame, and when there is none selects the zone nearest the cursor. The menus lead
// through BurnSubOpen to number items that hold the address of the float they change, so an edit
// shows at the next glow update. Zones are known by slot index, and b->selected is -1 when none is
// chosen. Nothing here goes through the undo ring.
bool BurnUsed(int i) {
    return RtlEd.burnset && i >= 0 && i < RTL_BURN_ZONES && RtlEd.burnset->zones[i].used;
}

BurnZone *SelectedBurn() {
    return RtlEd.burnset && BurnUsed(RtlEd.burnset->selected)
               ? &RtlEd.burnset->zones[RtlEd.burnset->selected]
               : nullptr;
}

int BurnStep(int dir) {
    return StepUsed(RtlEd.burnset->selected, dir, RTL_BURN_ZONES, BurnUsed);
}

// Returns -1 when no zone is used, which as a selection makes SelectedBurn null.
int BurnNearest() {
    int best = -1;
    float bd = 0;
    for (int i = 0; i < RTL_BURN_ZONES; i++) {
        if (!BurnUsed(i))
            continue;
        const float d = Dist2(RtlEd.cursor, RtlEd.burnset->zones[i].position);
        if (best < 0 || d < bd) {
            best = i;
            bd = d;
        }
    }
    return best;
}

// The burnset being edited: the level's, or one made with the defaults.
void EnterBurnouts() {
    // Runs when RtlEd.burnset is null, as Enter leaves it, so each visit to the editor picks up
    // the set that is current then.
    RtlEd.burnset = rtlGetBurnset();
    if (!RtlEd.burnset)
        RtlEd.burnset = RtlMakeBurnset();
}

void BurnFileName(char *out, int size) {
    edBuildDataFileName(out, size, 1, "burnout", "bur");
}

void BurnClosed(EduiMenu *menu, EduiMenu *) {
    if (menu == RtlEd.menus[M_BURN]) {
        RtlEd.burnOpen = 0;
        RtlEd.waitRelease = 1;
    }
}

void BurnSubClosed(EduiMenu *menu, EduiMenu *) {
    // The pointer is cleared before the menu is destroyed; BurnSubOpen refuses to open another
    // submenu while it is set.
    if (menu == RtlEd.burnSub)
        RtlEd.burnSub = nullptr;
    eduiMenuDestroy(menu);
}

// Number items carry the address of the float they edit.
void BurnFloat(EduiMenu *, EduiItem *item, uint32_t) {
    if (auto *v = static_cast<float *>(item->id))
        *v = static_cast<EduiNumberItem *>(item)->value;
}

void BurnItem(EduiMenu *m, const char *label, float *field, float min, float max) {
    // The item takes a start and a width rather than two ends: a range of 0.2 to 19.8 is passed as
    // 0.2 and 19.6. A failed creation simply leaves the item out.
    if (EduiItem *i =
            eduiItemCreateFloat(field, &kColours, 0, BurnFloat, label, min, max - min, *field))
        eduiMenuAddItem(m, i);
}

// The items of a burnout's light, for the level defaults and a zone alike.
void LightItems(EduiMenu *m, float *threshold, float *intensity, float *flare) {
    BurnItem(m, "Threshold", threshold, 0, 2);
    BurnItem(m, "Intensity", intensity, 0, 2);
    BurnItem(m, "Flare", flare, 0, 2);
}

// The items of a burnout's reach, for the radius defaults and a zone alike.
void ReachItems(EduiMenu *m, float *radius, float *falloff) {
    BurnItem(m, "Radius", radius, 0.2f, 19.8f);
    BurnItem(m, "Falloff", falloff, 0, 10);
}

void BurnSubOpen(EduiMenu *, EduiItem *item, uint32_t) {
    Burnset *b = RtlEd.burnset;
    if (!b || RtlEd.burnSub || !RtlEd.menus[M_BURN])
        return;
    // Here the id is a plain number from 0 to 3, not an address. It picks both the title and the
    // case below, and only 2 needs a selected zone.
    const int which = int(reinterpret_cast<intptr_t>(item->id));
    BurnZone *z = SelectedBurn();
    if (which == 2 && !z)
        return;
    static constexpr const char *kTitles[4] = {"Level Defaults", "Radius Defaults",
                                               "Burnset Properties", "Transitions"};
    EduiMenu *m = eduiMenuCreate(220, 60, 250, 200, nullptr, BurnSubClosed, kTitles[which]);
    if (!m)
        return;
    switch (which) {
    case 0:
        LightItems(m, &b->defaults[0], &b->defaults[1], &b->defaults[2]);
        break;
    case 1:
        ReachItems(m, &b->defaultRadius, &b->defaultFalloff);
        break;
    case 2:
        LightItems(m, &z->threshold, &z->intensity, &z->flare);
        ReachItems(m, &z->radius, &z->falloff);
        break;
    default:
        BurnItem(m, "Normal Rate", &b->normalRate, 0.01f, 4.99f);
        BurnItem(m, "Overshoot Rate", &b->overshootRate, 0.01f, 4.99f);
        BurnItem(m, "Overshoot Cutin", &b->overshootCutin, 0, 2);
        BurnItem(m, "Overshoot Amount", &b->overshootAmount, 0, 2);
        BurnItem(m, "edrtl_edit_burnset->Overbright Cap", &b->overbrightCap, 0, 2);
        BurnItem(m, "edrtl_edit_burnset->Overdark Cap", &b->overdarkCap, 0, 2);
        break;
    }
    eduiMenuFitWidth(m, 8);
    RtlEd.burnSub = m;
    eduiMenuOpen(RtlEd.menus[M_BURN], m);
}

void SaveBurnouts(EduiMenu *menu, EduiItem *, uint32_t) {
    char name[600];
    BurnFileName(name, sizeof name);
    // A null burnset also makes the write return 0, so it ends in the error message.
    const int ok = rtlWriteBurnset(name, RtlEd.burnset);
    eduiMessageBox(menu, ok ? "Saved OK" : "File Save Error", ok);
}

// Read into a copy, so that a missing or bad file keeps the zones.
void LoadBurnouts(EduiMenu *menu, EduiItem *, uint32_t) {
    if (!RtlEd.burnset)
        return;
    char name[600];
    BurnFileName(name, sizeof name);
    Burnset read = *RtlEd.burnset;
    // rtlReadBurnset fills only free slots, so without this clear the file's zones would be added
    // to the old ones. The rest of the copy is kept, such as the glow values now showing.
    std::memset(static_cast<void *>(read.zones), 0, sizeof read.zones);
    read.zonesUsed = 0;
    read.selected = -1;
    // The result is copied into the existing burnset, not swapped for it, so Rtl.current still
    // points at the set being edited.
    if (rtlReadBurnset(name, &read)) {
        *RtlEd.burnset = read;
        eduiMessageBox(menu, "Loaded OK", 1);
    } else {
        eduiMessageBox(menu, "File Load Error", 0);
    }
}

void BuildBurnMenu() {
    MakeMenu(M_BURN, "Burnout Menu", 200, 40, 250, 200, BurnClosed);
    // The numbers are the cases of BurnSubOpen, and BurnPropertiesItem looks for the 2; change
    // them together.
    Command(M_BURN, "Level Defaults...", BurnSubOpen, 0);
    Command(M_BURN, "Radius Defaults...", BurnSubOpen, 1);
    Command(M_BURN, "Burnset Properties...", BurnSubOpen, 2);
    Command(M_BURN, "Transitions...", BurnSubOpen, 3);
    Command(M_BURN, "Save Burnouts", SaveBurnouts);
    Command(M_BURN, "Load Burnouts", LoadBurnouts);
}

// Null when the menu was never built, which Enable accepts.
EduiItem *BurnPropertiesItem() {
    for (EduiItem *i = RtlEd.menus[M_BURN] ? RtlEd.menus[M_BURN]->first : nullptr; i; i = i->next)
        if (reinterpret_cast<intptr_t>(i->id) == 2)
            return i;
    return nullptr;
}

int BurnUpdate(ZoPad *pad, float dt) {
    // Comes before any button is read, so a press meant for the menu does not also act on a zone.
    if (MenuHoldsPad(pad, dt, RtlEd.burnOpen, RtlEd.menus[M_BURN]))
        return 0;
    Burnset *b = RtlEd.burnset;
    if (!b)
        return (pad->pressed & ZOPAD_START) ? 1 : 0;
    if (!(pad->buttons & ZOPAD_SELECT)) {
        edcamUpdateDt(pad, dt);
        // The cursor is overwritten from the camera in each frame without Select, so moving the
        // cursor alone would not last.
        edcamGet(RtlEd.cursor, &RtlEd.angleX, &RtlEd.angleY);
        if ((pad->pressed & ZOPAD_SQUARE) && RtlEd.menus[M_BURN]) {
            // The properties entry is set each time the menu opens, as it needs a zone to work on.
            Enable(BurnPropertiesItem(), SelectedBurn() != nullptr);
            RtlEd.burnOpen = 1;
            RtlEd.menus[M_BURN]->current = nullptr;
            return 0;
        }
    } else {
        if (pad->pressed & (ZOPAD_R1 | ZOPAD_R2)) {
            b->selected = BurnStep((pad->pressed & ZOPAD_R1) ? 1 : -1);
            // The camera goes to the chosen zone's centre as well. Otherwise BurnNearest could
            // choose a different zone as soon as Select is released.
            if (BurnZone *z = SelectedBurn()) {
                std::memcpy(RtlEd.cursor, z->position, sizeof RtlEd.cursor);
                edcamSetPosition(RtlEd.cursor);
            }
        }
        return 0;
    }
    if (pad->pressed & ZOPAD_DOWN) {
        // Mode 0 is the light mode. RtlEd.burnset stays set, so coming back continues with the
        // same one.
        RtlEd.mode = 0;
        RtlEd.waitRelease = 1;
        return 0;
    }
    if (pad->pressed & ZOPAD_CROSS) {
        // The zone is added to Rtl.current, which is the set EnterBurnouts took or made. When it
        // is full the slot is -1 and the selection stays.
        const int slot = rtlAddBurnZone(RtlEd.cursor);
        if (slot >= 0)
            b->selected = slot;
        return 0;
    }
    // Tests the held buttons, so the zone follows the cursor for as long as Circle is down.
    // Returning before BurnNearest keeps the same zone selected even when it is dragged past
    // another.
    if ((pad->buttons & ZOPAD_CIRCLE) && SelectedBurn()) {
        std::memcpy(SelectedBurn()->position, RtlEd.cursor, sizeof RtlEd.cursor);
        return 0;
    }
    if ((pad->pressed & ZOPAD_TRIANGLE) && SelectedBurn()) {
        // Clearing the record frees its slot, and other zones keep their indices because nothing
        // is moved. zonesUsed has to be lowered by hand, as rtlReadBurnset works out the free room
        // from it.
        std::memset(static_cast<void *>(SelectedBurn()), 0, sizeof(BurnZone));
        b->zonesUsed--;
        b->selected = -1;
        return 0;
    }
    // Reached only when no action was taken, so the selection follows the cursor as it moves.
    b->selected = BurnNearest();
    return (pad->pressed & ZOPAD_START) ? 1 : 0;
}

void BurnDraw() {
    const Burnset *b = RtlEd.burnset;
    if (!b)
        return;
    for (int i = 0; i < RTL_BURN_ZONES; i++) {
        const BurnZone &z = b->zones[i];
        if (!z.used)
            continue;
        const bool sel = i == b->selected;
        const uint32_t c = sel ? 0x80C0C0C0 : 0x80404040;
        // The inner circle bounds the zone's full values; the outer one, at radius plus falloff,
        // marks where the blend is back to the defaults.
        CircleN(z.position, z.radius, c, sel ? 48 : 16);
        if (z.falloff > 0)
            CircleN(z.position, z.radius + z.falloff, c, sel ? 48 : 16);
    }
    Cursor();
    Lines out;
    out.Add("Burnout Editor");
    out.Add("Used: %d / %d", b->zonesUsed, RTL_BURN_ZONES);
    out.Add("Default Radius: %0.2f", double(b->defaultRadius));
    out.Add("Default Falloff: %0.2f", double(b->defaultFalloff));
    // This is the moving intensity that rtlBurnoutUpdate keeps in the set, not the target, so a
    // running overshoot can be seen here.
    out.Add("Current Intensity: %0.2f", double(b->current[1]));
    Panel(out);
}

} // namespace rtled
