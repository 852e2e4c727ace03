// The antinode mode: zones the creatures keep out of, a circle, an ellipse
// or a rectangle on the ground with a height band, optionally riding a
// platform. Picking takes the nearest antinode whose band (widened to at
// least 0.2 either way) holds the cursor; with the containment test the
// cursor must also lie inside the shape.
#include <cmath>

#include "gameapi/ai/aisys/aieditor_draw.h"
#include "gameapi/ai/aisys/aieditor_local.h"
#include "gameapi/ai/aisys/aisys_goal.h"
#include "zodebugdraw.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zoqfnt.h"

using namespace aiedobj;

namespace {

// Loads the level's antinodes into an editable pool, lets the pad create, move, size, turn and
// delete them, and draws them with their key hints. The pad handler acts on the antinode picked by
// its previous call and picks again at its end, so selectedAntinode and underAntinode together
// decide what a button does. Heights are kept relative to pos.y, so moving an antinode carries its
// band along. While one rides a platform, aieditor_AntinodesStep recomputes its position and yaw
// from stored offsets, so an edit to either must be followed by aieditor_BindAntinode or the next
// step undoes it.
constexpr float kMinSize = 0.05f;
// Least reach of the picking band above and below the centre, so a very thin antinode can still be
// picked with the cursor slightly off its height.
constexpr float kBandWindow = 0.2f;

// A stored handle may name a platform that no longer exists, so both tests come before its matrix
// is asked for.
bool OnPlatform(const AIAntinode &a) {
    return a.special.scene && ZoSpecialExists(&a.special);
}

// The platform's yaw: its matrix's forward axis in the XZ plane.
int PlatformYaw(const VuMtx *m) {
    const ZoVec ahead = {0.0f, 0.0f, 1.0f};
    ZoVec f;
    ZoVecMtxRotate(&f, &ahead, m);
    // With x passed first, a platform whose forward axis is still (0, 0, 1) gives angle 0, the
    // same convention as the z row that Frame builds.
    return ZoAtan2Angle(f.x, f.z);
}

// Menu callback: the item's id is the shape value. The selection is looked up again because it is
// not passed in, and nothing happens without one.
void ShapeChosen(EduiMenu *menu, EduiItem *item, uint32_t) {
    AIEditorRecord *r = R();
    AIEdAntinode *e = r ? r->selectedAntinode : nullptr;
    if (!e)
        return;
    AIAntinode &a = e->antinode;
    const uint8_t shape = uint8_t(IdOf(item));
    // Size is carried across before the old shape is overwritten. A circle of radius 2 becomes
    // halves of 2 by 2, and halves of 3 by 1 become a circle of radius 3. Between ellipse and
    // rectangle the halves stay as they are.
    if (a.shape == AIANTINODE_CIRCLE && shape != AIANTINODE_CIRCLE)
        a.half_x = a.half_z = a.radius;
    else if (a.shape != AIANTINODE_CIRCLE && shape == AIANTINODE_CIRCLE)
        a.radius = a.half_x > a.half_z ? a.half_x : a.half_z;
    a.shape = shape;
    // The choices act as radio buttons: the chosen item gets the mark and the others in the menu
    // lose it.
    for (EduiItem *i = menu ? menu->first : nullptr; i; i = i->next)
        i->flags = i == item ? (i->flags | EDUI_ITEM_SELECTED) : (i->flags & ~EDUI_ITEM_SELECTED);
}

void SelectShape(EduiMenu *menu, EduiItem *, uint32_t) {
    AIEditorRecord *r = R();
    AIEdAntinode *e = r ? r->selectedAntinode : nullptr;
    if (!e)
        return;
    EduiMenu *m =
        eduiMenuCreate(220, 70, 240, 250, AIEditor.font, aieditor_DestroyMenuCb, "Select AI Type");
    if (!m)
        return;
    const char *labels[3] = {"Circle", "Ellipse", "Rectangle"};
    // The loop index becomes the item id that ShapeChosen stores as the shape, so the labels must
    // stay in the order of the shape values.
    for (int i = 0; i < 3; i++)
        aieditor_AddChoice(m, i, e->antinode.shape == i, ShapeChosen, labels[i]);
    eduiMenuOpenOrFree(menu, m);
}

// The item's id is the flag bit itself. Flag and menu mark are both toggled, so they agree only if
// the item was created showing the current flag.
void FlipFlag(EduiMenu *, EduiItem *item, uint32_t) {
    AIEditorRecord *r = R();
    AIEdAntinode *e = r ? r->selectedAntinode : nullptr;
    if (!e)
        return;
    const uint8_t bit = uint8_t(IdOf(item));
    e->antinode.flags ^= bit;
    item->flags ^= EDUI_ITEM_SELECTED;
    // Forbidding platforms releases the current one at once, leaving the antinode where it stands.
    // Clearing the flag does not attach it again; that waits for the next bind.
    if (bit == AIEDANTI_NEVER_ON_PLATFORM && (e->antinode.flags & bit))
        e->antinode.special = ZoHSpecial{};
}

void DeleteAnswer(EduiMenu *, EduiItem *item, uint32_t) {
    AIEditorRecord *r = R();
    AIEdAntinode *e = r ? r->selectedAntinode : nullptr;
    // Id 1 is the confirming answer. The antinode must still be both selected and under the
    // cursor, and both pointers are cleared because its slot has gone back to the free list.
    if (e && IdOf(item) == 1 && e == r->underAntinode) {
        edpoolGive(&r->antinodeFree, &r->antinodeUsed, e);
        r->selectedAntinode = r->underAntinode = nullptr;
    }
    aieditor_CloseMenu(nullptr, nullptr);
}

// The antinode's own yaw is loaded into the shared editor yaw first, so turning starts from its
// present direction and not from the last object edited. The speed builds up by kTurnStep a call
// and is held at kTurnMax.
void Turn(AIEdAntinode *e, bool right, uint32_t pressed) {
    AIEditorRecord *r = R();
    AIEditor.yaw = int16_t(e->antinode.yaw);
    if (pressed & (right ? ZOPAD_LEFT : ZOPAD_RIGHT))
        r->turnSpeed = kTurnStep;
    else
        r->turnSpeed = r->turnSpeed + kTurnStep > kTurnMax ? kTurnMax : r->turnSpeed + kTurnStep;
    const int yaw =
        right ? ZoAngleAdd(AIEditor.yaw, r->turnSpeed) : ZoAngleSub(AIEditor.yaw, r->turnSpeed);
    AIEditor.yaw = int16_t(yaw);
    e->antinode.yaw = yaw;
    // Renews the yaw offset; without it a riding antinode would swing back on the next step.
    aieditor_BindAntinode(e);
}

// Turned about the vertical by yaw and moved to pos.
VuMtx Frame(const ZoVec &pos, int yaw) {
    // Vectors are rows here: the translation sits in row 3, and local z maps to (sin, 0, cos), so
    // a yaw of 0 leaves the axes unturned.
    const float s = Sin(yaw), c = Cos(yaw);
    VuMtx m = {};
    m.m[0][0] = c;
    m.m[0][2] = -s;
    m.m[1][1] = 1.0f;
    m.m[2][0] = s;
    m.m[2][2] = c;
    m.m[3][0] = pos.x;
    m.m[3][1] = pos.y;
    m.m[3][2] = pos.z;
    m.m[3][3] = 1.0f;
    return m;
}

// Without the solid option the shape is flattened to an outline at the height of pos, so the band
// is not visible.
void DrawAntinode(const AIAntinode &a, uint32_t colour, int segments) {
    const bool solid = AIEditor.options & AIEDOPT_SOLID_ANTINODES;
    const float y = a.pos.y;
    switch (a.shape) {
    case AIANTINODE_CIRCLE:
        if (solid)
            AISysDrawCylinder(&a.pos, colour, 0, segments, a.radius, y + a.floor_dy, y + a.ceil_dy);
        else
            AISysDrawCircle(&a.pos, colour, 0, segments, a.radius);
        break;
    case AIANTINODE_ELLIPSE:
        // The cylinder calls take world heights, hence y plus the offsets. Equal top and bottom
        // give the flat ellipse.
        AISysDrawRotatedCylinder(&a.pos, a.yaw, colour, 0, segments, a.half_x, a.half_z,
                                 solid ? y + a.floor_dy : y, solid ? y + a.ceil_dy : y);
        break;
    // Any value other than circle or ellipse is treated as a rectangle, as in
    // aieditor_AntinodeContains. The box corners stay local, without y added, because the matrix
    // already moves them to pos.
    default: {
        const VuMtx m = Frame(a.pos, a.yaw);
        const ZoVec lo = {-a.half_x, solid ? a.floor_dy : 0.0f, -a.half_z};
        const ZoVec hi = {a.half_x, solid ? a.ceil_dy : 0.0f, a.half_z};
        ZoDebugDrawBox(&lo, &hi, &m, colour);
        break;
    }
    }
}

} // namespace

void aieditor_AntinodesInit() {
    LoadFromLevel(&AIEditorRecord::antinodeFree, &AIEditorRecord::antinodeUsed,
                  &AIEditorRecord::antinodes, &AILevelData::antinodes, &AILevelData::num_antinodes,
                  [](AIEditorRecord *, AIEdAntinode &e, const AIAntinode &in) {
                      AIAntinode &a = e.antinode;
                      a = in;
                      // The level stores floor and ceiling as world heights and the editor as
                      // offsets. With pos.y 10, a floor of 9 and a ceiling of 12 become -1 and 2.
                      a.floor_dy = in.floor_y - in.pos.y;
                      a.ceil_dy = in.ceil_y - in.pos.y;
                      a.ignore_bits = 0;
                      // Without has_special the copied handle is not to be used, so it is emptied
                      // and OnPlatform answers false.
                      if (!in.has_special)
                          a.special = ZoHSpecial{};
                  });
}

// Tests the XZ plane only; the height band is checked by aieditor_PickAntinode. For circles and
// ellipses a point exactly on the rim counts as outside.
int aieditor_AntinodeContains(const AIEdAntinode *e, const ZoVec *p) {
    if (!e || !p)
        return 0;
    const AIAntinode &a = e->antinode;
    const float dx = p->x - a.pos.x, dz = p->z - a.pos.z;
    const float d = dx * dx + dz * dz;
    const ZoVec off = {dx, 0.0f, dz};
    ZoVec t;
    switch (a.shape) {
    case AIANTINODE_CIRCLE:
        return d < a.radius * a.radius;
    case AIANTINODE_ELLIPSE: {
        const float ha = a.half_x, hb = a.half_z;
        const float m = ha > hb ? ha : hb;
        // Cheap rejection against the circle round the longer half, which holds at any yaw. The
        // test on ha also guards the division below.
        if (std::fabs(dx) > m || std::fabs(dz) > m || d >= m * m || ha <= 0.0f)
            return 0;
        // The offset is turned into the ellipse's own axes, then the rim point in the same
        // direction is found and the squared distances compared. With halves 2 and 1 and no yaw,
        // offset (1, 0) meets the rim at 2, and 1 < 4 is inside; offset (0, 1.5) meets it at 1,
        // and 2.25 < 1 fails.
        ZoVecRotateY(&t, &off, -a.yaw);
        const int ang = ZoAtan2Angle(t.x * hb / ha, t.z);
        const float bx = ha * Sin(ang), bz = hb * Cos(ang);
        return d < bx * bx + bz * bz;
    }
    default: {
        // Half the diagonal bounds the rectangle at any yaw: halves of 3 and 4 reach 5. Only
        // points within that go on to the exact test.
        const float reach = std::sqrt(a.half_x * a.half_x + a.half_z * a.half_z);
        if (std::fabs(dx) > reach || std::fabs(dz) > reach)
            return 0;
        return InFootprint(a.pos, a.yaw, a.half_x, a.half_z, *p);
    }
    }
}

AIEdAntinode *aieditor_PickAntinode(const ZoVec *p, int contain) {
    AIEditorRecord *r = R();
    if (!r || !p)
        return nullptr;
    // The callback reports the squared ground distance through d and returns whether the antinode
    // is a candidate. The band applies even when contain is 0, so one at another height is not
    // found.
    return edpoolNearest<AIEdAntinode>(&r->antinodeUsed, [&](const AIEdAntinode &e, float &d) {
        const AIAntinode &a = e.antinode;
        d = XZDistSq(*p, a.pos);
        const float h = p->y - a.pos.y;
        // Offsets of -0.05 and 0.1 are searched as -0.2 to 0.2, while -1 and 2 are used unchanged.
        const float lo = a.floor_dy < -kBandWindow ? a.floor_dy : -kBandWindow;
        const float hi = a.ceil_dy > kBandWindow ? a.ceil_dy : kBandWindow;
        return d < kBig && h >= lo && h <= hi && (!contain || aieditor_AntinodeContains(&e, p));
    });
}

// Returns null when the pool is empty. The caller has to select the new antinode and bind it to a
// platform.
AIEdAntinode *aieditor_NewAntinode(const ZoVec *at) {
    AIEditorRecord *r = R();
    if (!r || !at)
        return nullptr;
    AIEdAntinode *e = edpoolTake<AIEdAntinode>(&r->antinodeFree, &r->antinodeUsed);
    if (!e)
        return nullptr;
    AIAntinode &a = e->antinode;
    // Shape and size repeat those of the selection, so a run of similar antinodes can be laid
    // down. Yaw, flags and platform are not copied.
    if (const AIEdAntinode *s = r->selectedAntinode) {
        a.shape = s->antinode.shape;
        a.radius = s->antinode.radius;
        a.floor_dy = s->antinode.floor_dy;
        a.ceil_dy = s->antinode.ceil_dy;
        a.half_x = s->antinode.half_x;
        a.half_z = s->antinode.half_z;
    } else {
        a.shape = AIANTINODE_CIRCLE;
        a.radius = 0.25f;
        a.ceil_dy = AISysNodeHeight;
        a.floor_dy = -AISysNodeHeight;
    }
    a.pos = *at;
    return e;
}

// Attaches the antinode to the record's current platform, or detaches it if there is none, it is
// gone, or the flag forbids it. Detaching leaves pos and yaw alone.
void aieditor_BindAntinode(AIEdAntinode *e) {
    AIEditorRecord *r = R();
    if (!r || !e)
        return;
    AIAntinode &a = e->antinode;
    const VuMtx *m = nullptr;
    if (!(a.flags & AIEDANTI_NEVER_ON_PLATFORM) && r->platform.scene &&
        ZoSpecialExists(&r->platform))
        m = ZoSpecialGetMatrix(&r->platform);
    if (!m) {
        a.special = ZoHSpecial{};
        return;
    }
    a.special = r->platform;
    // The position is stored in the platform's space and the yaw as a difference. With the
    // platform at 4096 and the antinode at 6096 the offset is 2000; once the platform turns to
    // 5096, the step gives 7096.
    ZoVecMtxInvTransform(&a.special_offset, &a.pos, m);
    a.yaw_offset = ZoAngleSub(a.yaw, PlatformYaw(m));
}

// Moves riding antinodes to where their platforms now are. Those without a live platform are
// skipped and keep their last place.
void aieditor_AntinodesStep() {
    AIEditorRecord *r = R();
    if (!r)
        return;
    for (AIEdAntinode *e = First<AIEdAntinode>(&r->antinodeUsed); e;
         e = Next(&r->antinodeUsed, e)) {
        AIAntinode &a = e->antinode;
        const VuMtx *m = OnPlatform(a) ? ZoSpecialGetMatrix(&a.special) : nullptr;
        if (!m)
            continue;
        ZoVecMtxTransform(&a.pos, &a.special_offset, m);
        a.yaw = ZoAngleAdd(PlatformYaw(m), a.yaw_offset);
    }
}

// The returned menu may be null. Without a selection it holds only the entries that need no
// antinode.
EduiMenu *aieditor_AntinodeOptions() {
    AIEditorRecord *r = R();
    EduiMenu *m = aieditor_OptionsMenu();
    if (!m || !r)
        return m;
    AddShellCommands(m);
    AIEdAntinode *e = r->selectedAntinode;
    if (e)
        aieditor_AddCommand(m, "Select Antinode Type", SelectShape);
    aieditor_AddToggle(m, "Solid Antinode Display", AIEDOPT_SOLID_ANTINODES);
    AddPlacementToggles(m);
    if (!e)
        return m;
    const struct {
        const char *label;
        uint8_t bit;
    } flags[2] = {{"Never On A Platform", AIEDANTI_NEVER_ON_PLATFORM},
                  {"Disbale direction memory", AIEDANTI_NO_DIRECTION_MEMORY}};
    for (const auto &f : flags)
        if (EduiItem *item =
                eduiItemCreateToggle(reinterpret_cast<void *>(intptr_t(f.bit)), &kColours,
                                     (e->antinode.flags & f.bit) ? 1 : 0, 0, FlipFlag, f.label))
            eduiMenuAddItem(m, item);
    return m;
}

namespace {

// Returns a menu to open, or null. The value of under dates from the end of the last call, so a
// dragged antinode is still held when the cursor has moved on since.
void *AntinodesPad(AIEditorRecord *r, uint32_t held, uint32_t pressed) {
    AIEdAntinode *under = r->underAntinode, *sel = r->selectedAntinode;
    const bool inReach = sel && sel == under;
    AIAntinode *a = sel ? &sel->antinode : nullptr;
    const bool circle = a && a->shape == AIANTINODE_CIRCLE;
    const bool solid = AIEditor.options & AIEDOPT_SOLID_ANTINODES;
    if (held & ZOPAD_CROSS) {
        // The press selects, and later calls with CROSS still down take the next branch and drag.
        if (under && (pressed & ZOPAD_CROSS)) {
            r->selectedAntinode = under;
            CameraAt(under->antinode.pos);
        } else if (under && inReach) {
            a->pos = r->cursor;
            aieditor_BindAntinode(sel);
            // Circles are left out because LEFT and RIGHT size them without CROSS, whereas for
            // other shapes those buttons alone turn. Each call changes a half by one percent, and
            // shrinking stops at kMinSize.
            if (!circle) {
                if (held & ZOPAD_LEFT)
                    a->half_x = a->half_x * 0.99f < kMinSize ? kMinSize : a->half_x * 0.99f;
                else if (held & ZOPAD_RIGHT)
                    a->half_x *= 1.01f;
                else if (held & ZOPAD_UP)
                    a->half_z *= 1.01f;
                else if (held & ZOPAD_DOWN)
                    a->half_z = a->half_z * 0.99f < kMinSize ? kMinSize : a->half_z * 0.99f;
            }
        } else if (!under && (pressed & ZOPAD_CROSS)) {
            // With every slot in use nothing is made and the selection stays.
            if (AIEdAntinode *e = aieditor_NewAntinode(&r->cursor)) {
                r->selectedAntinode = e;
                aieditor_BindAntinode(e);
            }
        }
    } else if (pressed & ZOPAD_TRIANGLE) {
        // Returning here skips the new pick below, so underAntinode still names the antinode asked
        // about when DeleteAnswer compares it.
        if (inReach)
            return aieditor_Question("Delete Antinode??", DeleteAnswer);
    } else if (pressed & ZOPAD_SELECT) {
        // Containment is off, so the nearest antinode at this height is taken however far away it
        // lies.
        if (AIEdAntinode *n = aieditor_PickAntinode(&r->cursor, 0)) {
            r->selectedAntinode = n;
            CameraAt(n->antinode.pos);
        }
    } else if ((held & ZOPAD_LEFT) && inReach) {
        if (circle)
            a->radius = a->radius * 0.99f < kMinSize ? kMinSize : a->radius * 0.99f;
        else
            Turn(sel, false, pressed);
    } else if ((held & ZOPAD_RIGHT) && inReach) {
        if (circle)
            a->radius *= 1.01f;
        else
            Turn(sel, true, pressed);
    } else if ((held & (ZOPAD_UP | ZOPAD_DOWN)) && solid && inReach) {
        r->flags |= AIEDFLAG_HOLD_CAMERA;
        // A twentieth of the band's height per call: a band 2 high moves by 0.1. UP edits the
        // ceiling and DOWN the floor, with L1 raising and L2 lowering.
        const float step = (a->ceil_dy - a->floor_dy) * 0.05f;
        if (held & ZOPAD_UP) {
            if (held & ZOPAD_L1)
                a->ceil_dy += step;
            else if (held & ZOPAD_L2)
                a->ceil_dy -= step;
            // The ceiling stays at least 0.01 above the floor. Besides keeping the band upright,
            // this keeps the step above zero, so a band shrunk to its least can grow again.
            if (a->ceil_dy < a->floor_dy + 0.01f)
                a->ceil_dy = a->floor_dy + 0.01f;
        } else {
            if (held & ZOPAD_L1)
                a->floor_dy += step;
            else if (held & ZOPAD_L2)
                a->floor_dy -= step;
            if (a->floor_dy > a->ceil_dy - 0.01f)
                a->floor_dy = a->ceil_dy - 0.01f;
        }
    }
    // Picked after the edits, so the next call and the drawing see the result of this one.
    r->underAntinode = aieditor_PickAntinode(&r->cursor, 1);
    return nullptr;
}

} // namespace

void *aieditor_AntinodesUpdate(void *padWord) {
    return ModeUpdate(padWord, aieditor_AntinodeOptions, AntinodesPad);
}

void aieditor_DrawAntinodes() {
    DrawUsed<AIEdAntinode>(&AIEditorRecord::antinodeUsed, AIEDMODE_ANTINODES,
                           [](AIEditorRecord *r, AIEdAntinode *e, bool mode) {
                               // Other modes draw the antinodes too, as plain background in one
                               // colour.
                               if (!mode) {
                                   DrawAntinode(e->antinode, 0x50505050u, 8);
                                   return;
                               }
                               const bool sel = e == r->selectedAntinode,
                                          under = e == r->underAntinode;
                               const bool ride = OnPlatform(e->antinode);
                               uint32_t colour = 0x80640000u;
                               // Riding a platform changes the colour only of a selected antinode.
                               // The one selected or under the cursor is also drawn with more
                               // segments.
                               if (sel && under)
                                   colour = ride ? 0xffff0064u : 0xffff0000u;
                               else if (sel)
                                   colour = ride ? 0x80800064u : 0x80800000u;
                               else if (under)
                                   colour = 0xffffffffu;
                               DrawAntinode(e->antinode, colour, sel || under ? 32 : 8);
                           });
}

// The hints follow the branches of AntinodesPad and must be changed along with it. Without a
// record nothing is drawn.
void aieditor_AntinodesDraw(int x, int y, float, float) {
    AIEditorRecord *r = PanelTitle(x, y, "Antinode Editor");
    if (!r)
        return;
    int row = y + 15;
    auto line = [&](const char *text) {
        aieditor_Print(x, row, "%s", text);
        row += 15;
    };
    auto number = [&](const char *label, float value) {
        aieditor_Print(x, row, "%s, %.2f", label, double(value));
        row += 15;
    };
    line("SQR - Options");
    const AIEdAntinode *under = r->underAntinode, *sel = r->selectedAntinode;
    const bool solid = AIEditor.options & AIEDOPT_SOLID_ANTINODES;
    const uint32_t held = r->padHeld;
    if (!under) {
        line("X - Create antinode");
        line("SELECT - Select nearest");
    } else if (under != sel) {
        line("X - Select antinode");
        line("SELECT - Select nearest");
    } else {
        // Here under equals sel and is not null, so sel can be used without a test.
        const AIAntinode &a = sel->antinode;
        line("X - Move selected/Adjust size");
        line("TRI - Delete selected");
        if (a.shape == AIANTINODE_CIRCLE) {
            number("LRIGHT - Increase radius", a.radius);
            line("LLEFT - Decrease radius");
        } else if (held & ZOPAD_CROSS) {
            number("LRIGHT - Increase X", a.half_x);
            line("LLEFT - Decrease X");
            number("LUP - Increase Z", a.half_z);
            line("LDOWN - Decrease Z");
        } else if (solid && (held & ZOPAD_UP)) {
            line("L1 - Increase upper height");
        } else if (solid && (held & ZOPAD_DOWN)) {
            line("L1 - Increase lower height");
        } else {
            line("LLEFT - Rotate left");
            line("LRIGHT - Rotate right");
            if (solid) {
                line("LUP - Adjust upper height");
                line("LDOWN - Adjust lower height");
            }
        }
    }
    aieditor_DrawAntinodes();
    aieditor_DrawAreas();
    aieditor_DrawPaths();
    if (AIEditor.options & AIEDOPT_SHOW_CREATURES)
        aieditor_DrawCreatures();
    aieditor_DrawLocators();
}
