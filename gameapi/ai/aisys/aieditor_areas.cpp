// The area mode: upright boxes turned about the vertical, which scripts and
// placements name. CROSS makes, picks, drags and sizes; the d-pad turns and
// raises. Picking looks at the XZ footprint only, so an area is found from
// above or below. The yaw being edited and the turn speed are shared with
// the other object modes.
#include <cmath>
#include <cstdio>

#include "gameapi/ai/aisys/aieditor_draw.h"
#include "gameapi/ai/aisys/aieditor_local.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zoqfnt.h"

using namespace aiedobj;

namespace {

// Edits the level's areas: loads them into a pool, lets the pad make, move, size, turn and delete
// them, and draws them with their key hints. AreasPad first picks the area under the cursor, then
// acts on it or on the selection. Names must be unique, so both renaming and creation check
// against the areas in use. Creatures hold direct pointers to areas, which is why deletion goes
// through aieditor_DeleteArea. The helpers for yaw and names work on shared editor state or a
// passed test, not on an area.
bool AreaNameTaken(const char *name) {
    return NameTaken(&AIEditorRecord::areaUsed, &AIEdArea::area, name);
}

// Runs when the rename is confirmed, so the selection is tested again. AcceptName gets the name
// buffer together with the test for names in use.
void RenameAccepted(EduiMenu *, EduiItem *item, uint32_t) {
    AIEditorRecord *r = R();
    if (r && r->selectedArea)
        AcceptName(r->selectedArea->area.name, item, AreaNameTaken);
}

void Rename(EduiMenu *menu, EduiItem *, uint32_t) {
    AIEditorRecord *r = R();
    if (r && r->selectedArea)
        aieditor_OpenRename(menu, "Rename Area", "Area Name", r->selectedArea->area.name,
                            RenameAccepted);
}

void DeleteAnswer(EduiMenu *, EduiItem *item, uint32_t) {
    AIEditorRecord *r = R();
    // Deletes only on answer 1 and only if the selection is still under the cursor. The menu
    // closes on either answer.
    if (r && IdOf(item) == 1 && r->selectedArea && r->selectedArea == r->underArea) {
        aieditor_DeleteArea(r->selectedArea);
        r->selectedArea = nullptr;
    }
    aieditor_CloseMenu(nullptr, nullptr);
}

void DrawArea(const AIArea &a, uint32_t colour) {
    const float s = Sin(a.yaw), c = Cos(a.yaw);
    // The corners run round the rectangle, so each joins the next and the mask takes 3 back to 0.
    const float cx[4] = {-a.half_x, -a.half_x, a.half_x, a.half_x};
    const float cz[4] = {-a.half_z, a.half_z, a.half_z, -a.half_z};
    ZoVec p[4];
    for (int i = 0; i < 4; i++)
        p[i] = {a.pos.x + cx[i] * c + cz[i] * s, a.pos.y, a.pos.z + cz[i] * c - cx[i] * s};
    const float h = a.height;
    // Each pass draws a base edge, the top edge above it and one upright, twelve lines in all. The
    // box stands on pos.y and rises by height.
    for (int i = 0; i < 4; i++) {
        const ZoVec &u = p[i], &v = p[(i + 1) & 3];
        aieditor_DrawLineClipped(colour, u.x, u.y, u.z, v.x, v.y, v.z);
        aieditor_DrawLineClipped(colour, u.x, u.y + h, u.z, v.x, v.y + h, v.z);
        aieditor_DrawLineClipped(colour, u.x, u.y, u.z, u.x, u.y + h, u.z);
    }
}

} // namespace

void aieditor_AreasInit() {
    LoadFromLevel(&AIEditorRecord::areaFree, &AIEditorRecord::areaUsed, &AIEditorRecord::areas,
                  &AILevelData::areas, &AILevelData::num_areas,
                  [](AIEditorRecord *, AIEdArea &a, const AIArea &in) {
                      a.area = in;
                      // Ends the name even if the level's copy fills the array, since it is later
                      // used as a C string.
                      a.area.name[AIED_NAME_SIZE - 1] = 0;
                      a.area.occupancy = 0;
                      a.area.occupants = 0;
                  });
}

// With contain 0 the nearest centre wins at any distance. Where areas overlap, the nearest centre
// also decides, not the smaller area.
AIEdArea *aieditor_AreaUnder(const ZoVec *cursor, int contain) {
    AIEditorRecord *r = R();
    if (!r || !cursor)
        return nullptr;
    return edpoolNearest<AIEdArea>(&r->areaUsed, [&](const AIEdArea &a, float &d) {
        d = XZDistSq(a.area.pos, *cursor);
        return !contain ||
               InFootprint(a.area.pos, a.area.yaw, a.area.half_x, a.area.half_z, *cursor);
    });
}

// References are cleared before the slot is given back; otherwise a creature would point at
// whatever area next takes that slot.
void aieditor_DeleteArea(AIEdArea *area) {
    AIEditorRecord *r = R();
    if (!r || !area)
        return;
    for (AIEdCreature *c = First<AIEdCreature>(&r->creatureUsed); c;
         c = Next(&r->creatureUsed, c)) {
        if (c->area == area)
            c->area = nullptr;
        // Tested apart from the line above because a creature may use the same area for both
        // purposes.
        if (c->activationArea == area) {
            c->activationArea = nullptr;
            // An AREA condition with no area would have no name in the file.
            if (c->placed.activation == 1)
                c->placed.activation = 0;
        }
    }
    if (r->underArea == area)
        r->underArea = nullptr;
    if (r->selectedArea == area)
        r->selectedArea = nullptr;
    edpoolGive(&r->areaFree, &r->areaUsed, area);
}

// Changes only the shared yaw; the caller copies it to and from its object. Returns 1 if it
// turned, 0 if neither button is held or there is no record. RIGHT wins when both are held.
int aieditor_TurnEditedYaw(uint32_t held, uint32_t pressed) {
    AIEditorRecord *r = R();
    if (!r)
        return 0;
    const bool right = held & ZOPAD_RIGHT;
    if (!right && !(held & ZOPAD_LEFT))
        return 0;
    const uint32_t opposite = right ? ZOPAD_LEFT : ZOPAD_RIGHT;
    if (pressed & opposite)
        r->turnSpeed = kTurnStep;
    else
        r->turnSpeed = r->turnSpeed + kTurnStep > kTurnMax ? kTurnMax : r->turnSpeed + kTurnStep;
    AIEditor.yaw = int16_t(right ? ZoAngleAdd(AIEditor.yaw, r->turnSpeed)
                                 : ZoAngleSub(AIEditor.yaw, r->turnSpeed));
    return 1;
}

// Rounds the yaw to the nearest quarter turn (16384) counted from angle. With angle 1000 and yaw
// 20000, rel is 19000, q is 1 and m is 2616, giving 17384.
void aieditor_SnapEditedYaw(int32_t angle) {
    const int32_t rel = AIEditor.yaw - angle;
    int32_t q = rel / 16384;
    const int32_t m = rel - 16384 * q;
    // Past half a quarter turn it goes on to the next: 10000 becomes 16384 and -10000 becomes
    // -16384. Exactly 8192 stays at the lower multiple.
    if (m >= 8193)
        q++;
    else if (m <= -8193)
        q--;
    AIEditor.yaw = int16_t(q * 16384 + angle);
}

// Tries numbers from 1 upwards until taken refuses none: with base Area and an empty separator,
// Area1, then Area2. The loop has no other end, so taken must answer false for some number.
void aieditor_FreeName(char (&out)[AIED_NAME_SIZE], const char *base, const char *sep,
                       AIEdNameTakenFn taken) {
    // The base is cut to 12 characters, and further when the number would
    // not fit, so every candidate is a different name of at most 15.
    for (int n = 1;; n++) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "%s%d", sep ? sep : "", n);
        // Characters left for the base beside the suffix and terminator. With 16 bytes, suffix 1
        // leaves 14 and the limit of 12 applies; a five-character suffix leaves 10, so the base is
        // cut to 10.
        const int room = AIED_NAME_SIZE - 1 - int(std::strlen(suffix));
        char name[AIED_NAME_SIZE] = {};
        ZoStrNCpy(name, base ? base : "", room < 12 ? room + 1 : 13);
        name[room < 12 ? room : 12] = 0;
        ZoStrCat(name, suffix);
        if (!taken(name)) {
            CopyName(out, name);
            return;
        }
    }
}

EduiMenu *aieditor_AreaOptions() {
    AIEditorRecord *r = R();
    return NamedObjectOptions(r && r->selectedArea, "Rename Area", Rename);
}

namespace {

// Returns a menu to open, or null. The pick comes first, so the tests below use the present
// cursor.
void *AreasPad(AIEditorRecord *r, uint32_t held, uint32_t pressed) {
    AIEdArea *under = r->underArea = aieditor_AreaUnder(&r->cursor, 1);
    if (held & ZOPAD_CROSS) {
        if (under) {
            if (pressed & ZOPAD_CROSS) {
                r->selectedArea = under;
                // The shared yaw takes on the picked area's direction, which a newly made area
                // then inherits.
                AIEditor.yaw = under->area.yaw;
                CameraAt(under->area.pos);
            } else if (r->selectedArea) {
                r->selectedArea->area.pos = r->cursor;
            }
            if (AIEdArea *s = r->selectedArea) {
                if (held & ZOPAD_RIGHT)
                    s->area.half_x *= 1.01f;
                else if (held & ZOPAD_LEFT)
                    s->area.half_x *= 0.99f;
                if (held & ZOPAD_UP)
                    s->area.half_z *= 1.01f;
                else if (held & ZOPAD_DOWN)
                    s->area.half_z *= 0.99f;
            }
        } else if (pressed & ZOPAD_CROSS) {
            // Remembered before the selection is replaced, because the new area copies its size.
            // With no earlier selection each dimension starts at 1.
            AIEdArea *before = r->selectedArea;
            AIEdArea *a = r->selectedArea = edpoolTake<AIEdArea>(&r->areaFree, &r->areaUsed);
            if (a) {
                a->area.pos = r->cursor;
                a->area.yaw = AIEditor.yaw;
                a->area.half_x = before ? before->area.half_x : 1.0f;
                a->area.height = before ? before->area.height : 1.0f;
                a->area.half_z = before ? before->area.half_z : 1.0f;
                aieditor_FreeName(a->area.name, "Area", "", AreaNameTaken);
            }
        }
        return nullptr;
    }
    const bool inReach = r->selectedArea && r->selectedArea == under;
    if (pressed & ZOPAD_TRIANGLE) {
        return inReach ? aieditor_Question("Delete area??", DeleteAnswer) : nullptr;
    }
    if (pressed & ZOPAD_SELECT) {
        if (AIEdArea *n = aieditor_AreaUnder(&r->cursor, 0)) {
            r->selectedArea = n;
            CameraAt(n->area.pos);
        }
        return nullptr;
    }
    if (held & (ZOPAD_RIGHT | ZOPAD_LEFT)) {
        // Loading the area's own yaw first keeps a direction left by another object from being
        // forced on it. Out of reach, the shared yaw still turns and serves the next new area.
        if (inReach)
            AIEditor.yaw = r->selectedArea->area.yaw;
        aieditor_TurnEditedYaw(held, pressed);
        if (inReach)
            r->selectedArea->area.yaw = AIEditor.yaw;
        return nullptr;
    }
    if (held & ZOPAD_DOWN) {
        if (inReach)
            r->selectedArea->area.height *= 0.99f;
        return nullptr;
    }
    if ((held & ZOPAD_UP) && inReach)
        r->selectedArea->area.height *= 1.01f;
    return nullptr;
}

} // namespace

void *aieditor_AreasUpdate(void *padWord) {
    return ModeUpdate(padWord, aieditor_AreaOptions, AreasPad);
}

void aieditor_DrawAreas() {
    DrawUsed<AIEdArea>(
        &AIEditorRecord::areaUsed, AIEDMODE_AREAS,
        [](AIEditorRecord *r, AIEdArea *a, bool areaMode) {
            // The selection and cursor colours apply only in area mode; other modes pass 0.
            DrawArea(a->area, areaMode ? PickColour(a == r->selectedArea, a == r->underArea) : 0u);
        });
}

void aieditor_AreasDraw(int x, int y, float, float) {
    AIEditorRecord *r = PanelTitle(x, y, "Area Editor");
    if (!r)
        return;
    // The title line prefers the selection, so its distance from the cursor can be read even when
    // it is far off.
    const AIEdArea *info = r->selectedArea ? r->selectedArea : r->underArea;
    if (info)
        aieditor_Print(x, y + 15, "\"%s\", xzrng=%.2f", info->area.name,
                       double(std::sqrt(XZDistSq(info->area.pos, r->cursor))));
    aieditor_Print(x, y + 30, "SQR - Options");
    // Holding CROSS changes what the d-pad does in AreasPad, so the hints switch with it.
    const bool cross = r->padHeld & ZOPAD_CROSS;
    if (!r->underArea) {
        aieditor_Print(x, y + 45, "X - Create area");
        aieditor_Print(x, y + 60, "SELECT - Select nearest");
    } else if (r->underArea != r->selectedArea) {
        aieditor_Print(x, y + 45, "X - Select area");
        aieditor_Print(x, y + 60, "SELECT - Select nearest");
    } else {
        aieditor_Print(x, y + 45, "X - Move selected/Adjust size");
        if (cross) {
            aieditor_Print(x, y + 75, "LRIGHT/LLEFT - Adjust X size");
            aieditor_Print(x, y + 90, "LUP/LDOWN - Adjust Z size");
        } else {
            aieditor_Print(x, y + 60, "TRI - Delete selected");
            aieditor_Print(x, y + 75, "LLEFT/LRIGHT - Rotate");
            aieditor_Print(x, y + 90, "LUP - Increase height");
            aieditor_Print(x, y + 105, "LDOWN - Decrease height");
        }
    }
    aieditor_DrawAreas();
    aieditor_DrawPaths();
    if (AIEditor.options & AIEDOPT_SHOW_CREATURES)
        aieditor_DrawCreatures();
    aieditor_DrawAntinodes();
    aieditor_DrawLocators();
}
