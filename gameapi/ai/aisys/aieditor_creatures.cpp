// The creature placement mode: where each of the level's creatures starts,
// on a link of a path network like a locator, with its type, script and
// formation. The mode knows the creature types only through the AI system's
// hooks the game installs; without the marker hook nothing can be picked,
// without the draw hook nothing is drawn. The menus are in
// aieditor_creature_menus.cpp.
#include <cmath>
#include <cstdio>

#include "gameapi/ai/aisys/aieditor_draw.h"
#include "gameapi/ai/aisys/aieditor_local.h"
#include "zoerror.h"
#include "zopad.h"
#include "zopadbuttons.h"
#include "zoqfnt.h"

using namespace aiedobj;

namespace {

// What new placements start with.
constexpr uint8_t kGroupSize = 1, kFormationWidth = 2;
constexpr float kSpacing = 0.4f, kStagger = 0.0f;
constexpr float kMarkerHeight = 0.4f, kMarkerRadius = 0.4f, kBandWindow = 0.1f;

bool CreatureNameTaken(const char *name) {
    return NameTaken(&AIEditorRecord::creatureUsed, &AIEdCreature::placed, name);
}

// The edited object in the record's used list that carries the level object's name.
template <class E, class T> E *EditedNamed(ZoList AIEditorRecord::*used, T E::*object, const T *o) {
    AIEditorRecord *r = R();
    // A level object without a name matches nothing; otherwise it could be taken for the first
    // edited object whose name is empty too.
    if (!o || !o->name[0])
        return nullptr;
    for (E *e = First<E>(&(r->*used)); e; e = Next(&(r->*used), e))
        if (ZoStrNICmp((e->*object).name, o->name, AIED_NAME_SIZE) == 0)
            return e;
    return nullptr;
}

// The level's references are turned into pointers to edited objects by name, so the area and
// locator lists must be filled before aieditor_CreaturesInit runs, or each reference comes out
// null.
AIEdArea *AreaNamed(const AIArea *a) {
    return EditedNamed(&AIEditorRecord::areaUsed, &AIEdArea::area, a);
}

AIEdLocator *LocatorNamed(const AILocator *l) {
    return EditedNamed(&AIEditorRecord::locatorUsed, &AIEdLocator::locator, l);
}

// World position of formation slot k. Slot 0 is the placement itself; the others are offset in the
// placement's own frame and then turned by its yaw, so the formation swings round slot 0.
ZoVec SlotPoint(const AIEdCreature *c, int k) {
    if (k == 0)
        return c->placed.pos;
    const ZoVec off = aieditor_FormationOffset(c, k);
    ZoVec t;
    ZoVecRotateY(&t, &off, c->placed.yaw);
    return {c->placed.pos.x + t.x, c->placed.pos.y + t.y, c->placed.pos.z + t.z};
}

void DeleteAnswer(EduiMenu *, EduiItem *item, uint32_t) {
    AIEditorRecord *r = R();
    if (r && IdOf(item) == 1 && r->selectedCreature && r->selectedCreature == r->underCreature)
        aieditor_DeleteCreature(r->selectedCreature);
    aieditor_CloseMenu(nullptr, nullptr);
}

// The placement's locator (or respawn locator) set to l, or cleared when it
// is l already; only locators of its own network are taken.
void ToggleLocator(AIEdCreature *c, AIEdLocator **ref, AIEdLocator *l) {
    if (*ref == l)
        *ref = nullptr;
    else if (l->place.net == c->place.net)
        *ref = l;
}

// Draws the formation's slots and the lines to the locators. Slot 0 is drawn whatever the bits
// say, and a group size of 0 counts as 1; other slots need their bit in formation_bits, which
// aieditor_FormationMask sets when the slot lies on a path.
void DrawOne(AIEdCreature *c, uint32_t colour, uint32_t locatorColour, uint32_t respawnColour,
             bool slotsInColour) {
    const int n = c->placed.group_size ? c->placed.group_size : 1;
    for (int k = 0; k < n && k < 32; k++) {
        if (k && !((uint32_t(c->placed.formation_bits) >> k) & 1))
            continue;
        const ZoVec p = SlotPoint(c, k);
        // With slotsInColour, only slot 0 takes the colour and the other slots get 0; the lines
        // then follow the slot's colour, and the two line colours passed in are ignored.
        const uint32_t slot = k == 0 || !slotsInColour ? colour : 0u;
        AISysHooks.DrawAITypeHook(&p, uint16_t(c->placed.yaw), c->placed.type_id, int(slot), c);
        const uint32_t lc = slotsInColour ? slot : locatorColour;
        const uint32_t rc = slotsInColour ? slot + 0x8000u : respawnColour;
        const ZoVec &at = c->placed.pos;
        if (c->locator) {
            const ZoVec &l = c->locator->locator.pos;
            aieditor_DrawLineClipped(lc, at.x, at.y, at.z, l.x, l.y, l.z);
        }
        if (c->respawnLocator) {
            const ZoVec &l = c->respawnLocator->locator.pos;
            // Raised by 0.1 at both ends so that it does not coincide with the line above when
            // both references name the same locator.
            aieditor_DrawLineClipped(rc, at.x, at.y + 0.1f, at.z, l.x, l.y + 0.1f, l.z);
        }
    }
}

} // namespace

// Hides the other sets' placements while the option is on. With nothing selected nothing is
// hidden, and the selected placement itself never is, as its set equals its own. Picking uses this
// test too, so a hidden placement cannot be picked.
bool aieditor_CreatureHidden(const AIEdCreature *c) {
    AIEditorRecord *r = R();
    const AIEdCreature *s = r ? r->selectedCreature : nullptr;
    return (AIEditor.options & AIEDOPT_CREATURE_OPTION) && s &&
           s->placed.creature_set != c->placed.creature_set;
}

// Reads type_id, so the type has to be stored first. Type 255 leaves the values as they are; a
// missing hook gives 1.0.
void aieditor_VisionDefaults(AIEdCreature *c) {
    const int type = c->placed.type_id;
    if (type == 255)
        return;
    const AISysHookTable &h = AISysHooks;
    c->placed.view_distance = h.AITypeViewDistanceHook ? h.AITypeViewDistanceHook(type) : 1.0f;
    c->placed.hear_distance = h.AITypeHearDistanceHook ? h.AITypeHearDistanceHook(type) : 1.0f;
    c->placed.max_view_height = h.AITypeMaxViewHeightHook ? h.AITypeMaxViewHeightHook(type) : 1.0f;
    c->placed.min_view_height = h.AITypeMinViewHeightHook ? h.AITypeMinViewHeightHook(type) : 1.0f;
}

// Takes a placement from the free pool and fills in type, formation, vision and respawn defaults.
// Returns null with no record, for type -1, or when the pool has none to give. Name, script, path
// place and formation bits are left to the caller, and so are pos and yaw when no position is
// passed.
AIEdCreature *aieditor_NewCreature(int type, const ZoVec *at, int yaw) {
    AIEditorRecord *r = R();
    if (!r || type == -1)
        return nullptr;
    AIEdCreature *c = edpoolTake<AIEdCreature>(&r->creatureFree, &r->creatureUsed);
    if (!c)
        return nullptr;
    AIPlacedCreature &p = c->placed;
    p.type_id = int16_t(type);
    p.group_size = kGroupSize;
    p.formation_width = kFormationWidth;
    p.spacing_x = p.spacing_z = kSpacing;
    p.stagger_time = kStagger;
    aieditor_VisionDefaults(c);
    p.activation_difficulty = AISysPlacedFlags[0];
    p.min_respawns = int8_t(AISysPlacedFlags[1]);
    p.max_respawns = int8_t(AISysPlacedFlags[2]);
    p.min_respawn_time = AISysPlacedFloats[0];
    p.max_respawn_time = AISysPlacedFloats[1];
    if (at) {
        p.pos = *at;
        p.yaw = yaw;
    }
    return c;
}

void aieditor_DeleteCreature(AIEdCreature *c) {
    AIEditorRecord *r = R();
    if (!r || !c)
        return;
    // Both record pointers are cleared before the entry goes back to the pool, or they would refer
    // to an entry that a later placement may reuse.
    if (r->selectedCreature == c)
        r->selectedCreature = nullptr;
    if (r->underCreature == c)
        r->underCreature = nullptr;
    edpoolGive(&r->creatureFree, &r->creatureUsed, c);
}

AIEdCreature *aieditor_PickCreature(int contain) {
    AIEditorRecord *r = R();
    if (!r || !AISysHooks.AITypeSizeHook)
        return nullptr;
    return edpoolNearest<AIEdCreature>(&r->creatureUsed, [&](const AIEdCreature &c, float &d) {
        if (aieditor_CreatureHidden(&c))
            return false;
        const ZoVec &p = c.placed.pos;
        d = XZDistSq(r->cursor, p);
        if (!contain)
            return true;
        const auto *m =
            static_cast<const AIEdCreatureMarker *>(AISysHooks.AITypeSizeHook(c.placed.type_id));
        float b = m ? m->base : 0.0f, h = m ? m->height : kMarkerHeight;
        const float rad = m ? m->radius : kMarkerRadius;
        float bottom = p.y + b;
        // A marker whose base is above the position is stretched down to it: base 0.5 and height 1
        // give a band from 0 to 1.5 above the position. A base of -0.2 stays, giving -0.2 to 0.8.
        // The window then adds 0.1 at each end.
        if (b > 0.0f) {
            bottom = p.y;
            h += b;
        }
        return !(d >= rad * rad || r->cursor.y < bottom - kBandWindow ||
                 r->cursor.y > bottom + h + kBandWindow);
    });
}

ZoVec aieditor_FormationOffset(const AIEdCreature *c, int k) {
    // A width of 0 can come only from old run-time data; it counts as 1.
    const int w = c->placed.formation_width ? c->placed.formation_width : 1;
    // Columns fan out from the middle: 0, 1, 2, 3 lie at 0, -1, +1, -2 spacings in x, and each row
    // lies one spacing further along negative z. With width 2 and spacing 0.4, slot 3 is column 1
    // of row 1: x = -0.4, z = -0.4.
    const int col = k % w;
    float x = c->placed.spacing_x * float((col + 1) / 2);
    if (col & 1)
        x = -x;
    return {x, 0.0f, -(c->placed.spacing_z * float(k / w))};
}

void aieditor_FormationMask(AIEdCreature *c) {
    // Bit k says that slot k was found on the placement's network. Bit 0 is always set, and slots
    // from 32 on have no bit. Position, yaw, spacing and place.net must be up to date before the
    // call.
    uint32_t mask = 1;
    for (int k = 1; k < c->placed.group_size && k < 32; k++) {
        const ZoVec p = SlotPoint(c, k);
        AIEdPathPos at = {};
        aieditor_LocateOnPath(&p, &at, c->place.net, 0.0f);
        if (at.found)
            mask |= 1u << k;
    }
    c->placed.formation_bits = int32_t(mask);
}

void aieditor_TakeScriptFrom(const AIEdCreature *c) {
    CopyName(AIEditor.creatureName2, c->placed.script);
    for (int i = 0; i < 4; i++)
        AIEditor.creatureFloats[i] = c->placed.params[i];
    AIEditor.creatureWord = uint32_t(c->placed.option_bits) & 0x1eu;
}

void aieditor_TakeScriptNamed(const char *name) {
    AIEditorRecord *r = R();
    CopyName(AIEditor.creatureName2, name);
    const AIScript *s = AIScriptFind(r ? r->level : nullptr, AIEditor.creatureName2, 1, 1, 1);
    for (int i = 0; i < 4; i++)
        AIEditor.creatureFloats[i] = s ? s->params[i].value : 0.0f;
    AIEditor.creatureWord = 0;
}

void aieditor_SelectCreature(AIEdCreature *c) {
    AIEditorRecord *r = R();
    if (!r)
        return;
    // Null only deselects and leaves the camera, type and script alone. A real placement also
    // becomes the template: its type and script are what the next new placement gets.
    r->selectedCreature = c;
    if (!c)
        return;
    if (c->place.net)
        r->currentNet = c->place.net;
    CameraAt(c->placed.pos);
    AIEditor.creatureType = c->placed.type_id;
    aieditor_TakeScriptFrom(c);
}

void aieditor_CreaturesInit() {
    AIEditorRecord *r = R();
    if (!r)
        return;
    edpoolInit(&r->creatureFree, &r->creatureUsed, r->creatures);
    const AILevelData *l = r->level;
    for (int i = 0; l && l->creatures && i < l->num_creatures; i++) {
        const AIPlacedCreature &in = l->creatures[i];
        AIEdCreature *c = aieditor_NewCreature(in.type_id, &in.pos, in.yaw);
        if (!c)
            continue;
        AIEdPathPos at = {};
        if (!PlaceOnPath(in.path_pos, in.pos, &at)) {
            ZO_DEBUGMSG("aieditor: placement %.16s is on no path link, dropped", in.name);
            aieditor_DeleteCreature(c);
            continue;
        }
        SetPlace(&c->place, at, c->placed.yaw);
        AIPlacedCreature &p = c->placed;
        CopyName(p.name, in.name);
        CopyName(p.script, in.script);
        p.creature_set = in.creature_set;
        p.group_size = in.group_size;
        p.formation_width = in.formation_width ? in.formation_width : 1;
        p.formation_bits = in.formation_bits;
        p.spacing_x = in.spacing_x;
        p.spacing_z = in.spacing_z;
        p.option_bits = in.option_bits;
        const AIScript *s = AIScriptFind(r->level, p.script, 1, 1, 1);
        // A parameter without its override bit takes the script's present default, not the number
        // saved with the placement. With option_bits 0x4, parameter 1 keeps its saved value while
        // 0, 2 and 3 follow the script. If the script is not found, all saved values are kept.
        for (int k = 0; k < 4; k++)
            p.params[k] =
                s && !((p.option_bits >> (k + 1)) & 1) ? s->params[k].value : in.params[k];
        c->area = AreaNamed(in.area);
        c->locator = LocatorNamed(in.locator);
        c->respawnLocator = LocatorNamed(in.respawn_locator);
        p.activation = in.activation;
        if (p.activation == 1) {
            c->activationArea = AreaNamed(in.activation_area);
            // Activation 1 needs an area; when the name finds none it falls back to 0, so no
            // loaded placement has 1 with a null area.
            if (!c->activationArea)
                p.activation = 0;
        }
        p.activation_difficulty = in.activation_difficulty;
        p.min_respawns = in.min_respawns;
        p.max_respawns = in.max_respawns;
        p.min_respawn_time = in.min_respawn_time;
        p.max_respawn_time = in.max_respawn_time;
        p.stagger_time = in.stagger_time;
        p.view_distance = in.view_distance;
        p.hear_distance = in.hear_distance;
        p.max_view_height = in.max_view_height;
        p.min_view_height = in.min_view_height;
    }
    if (AIEditor.creatureType == -1 && AISysHooks.RouteUserAITypeHook)
        AIEditor.creatureType = AISysHooks.RouteUserAITypeHook(0);
    // The remembered name picks the selection again. The field is set directly instead of through
    // aieditor_SelectCreature, which would also move the camera and change the current network.
    if (AIEditor.creatureName[0])
        for (AIEdCreature *c = First<AIEdCreature>(&r->creatureUsed); c;
             c = Next(&r->creatureUsed, c))
            if (SameName(c->placed.name, AIEditor.creatureName)) {
                r->selectedCreature = c;
                aieditor_TakeScriptFrom(c);
                break;
            }
}

namespace {

// While cross is held it goes before every other button, and of the others only the first match in
// the chain acts. The result is the delete question's menu, or null when no menu is to open.
void *CreaturesPad(AIEditorRecord *r, uint32_t held, uint32_t pressed) {
    const AIEdPathPos &cp = r->cursorPos;
    AIEdCreature *under = r->underCreature, *sel = r->selectedCreature;
    if (held & ZOPAD_CROSS) {
        if (!under) {
            // A new placement needs the press itself, not just the held button, so that holding
            // cross does not create one per call; the cursor must also be on a path.
            if ((pressed & ZOPAD_CROSS) && cp.found) {
                char base[AIED_NAME_SIZE] = {};
                int set = 0;
                if (sel) {
                    CopyName(base, sel->placed.name);
                    // A selected placement lends its set and its name up to the last underscore:
                    // "Guard_3" gives the base "Guard". The cut to 12 characters below leaves room
                    // in the name buffer for the new suffix.
                    if (char *u = std::strrchr(base, '_'))
                        *u = 0;
                    set = sel->placed.creature_set;
                } else {
                    const char *type = TypeName(AIEditor.creatureType);
                    CopyName(base, type ? type : "Creature");
                }
                base[12] = 0;
                AIEdCreature *c =
                    aieditor_NewCreature(AIEditor.creatureType, &r->cursor, AIEditor.yaw);
                r->selectedCreature = c;
                if (c) {
                    aieditor_FreeName(c->placed.name, base, "_", CreatureNameTaken);
                    if (AIEditor.creatureName2[0])
                        CopyName(c->placed.script, AIEditor.creatureName2);
                    for (int i = 0; i < 4; i++)
                        c->placed.params[i] = AIEditor.creatureFloats[i];
                    c->placed.option_bits =
                        (c->placed.option_bits & ~0x1e) | int32_t(AIEditor.creatureWord & 0x1eu);
                    // Has to come before aieditor_FormationMask, which tests the slots against
                    // place.net.
                    SetPlace(&c->place, cp, c->placed.yaw);
                    c->placed.creature_set = uint8_t(set);
                    aieditor_FormationMask(c);
                }
            }
        } else if (pressed & ZOPAD_CROSS) {
            aieditor_SelectCreature(under);
        } else if (sel) {
            // Still held after the press, cross drags the selected placement along with the
            // cursor; its path place and formation bits are redone at each step.
            if (cp.found) {
                sel->placed.pos = r->cursor;
                SetPlace(&sel->place, cp, sel->placed.yaw);
                aieditor_FormationMask(sel);
            } else {
                CameraAt(sel->placed.pos); // a placement cannot leave the paths
            }
        }
    } else if (pressed & ZOPAD_TRIANGLE) {
        // The order matters: over the selected placement triangle asks to delete it, over a
        // locator it toggles the respawn locator, and otherwise it deselects. The early return
        // skips the pick at the end.
        if (sel && sel == under)
            return aieditor_Question("Delete creature??", DeleteAnswer);
        if (sel && r->underLocator)
            ToggleLocator(sel, &sel->respawnLocator, r->underLocator);
        else if (sel)
            r->selectedCreature = nullptr;
    } else if (pressed & ZOPAD_CIRCLE) {
        if (sel && r->underLocator)
            ToggleLocator(sel, &sel->locator, r->underLocator);
    } else if (pressed & ZOPAD_UP) {
        // Stepping past the last placement gives null, which deselects; the next press starts
        // again at the first.
        aieditor_SelectCreature(sel ? Next(&r->creatureUsed, sel)
                                    : First<AIEdCreature>(&r->creatureUsed));
    } else if (pressed & ZOPAD_SELECT) {
        aieditor_SelectCreature(aieditor_PickCreature(0));
    } else {
        const bool inReach = sel && sel == under;
        const bool turned =
            TurnOnPath(held, pressed, inReach, inReach ? sel->placed.yaw : 0, cp.angle);
        if (turned && inReach) {
            // The placement takes the editor's yaw and also stores it relative to the path's
            // angle. The slots swing with the yaw, so their bits are recomputed.
            sel->placed.yaw = AIEditor.yaw;
            sel->place.yawOffset = Relative(sel->placed.yaw, cp.angle);
            aieditor_FormationMask(sel);
        }
    }
    PickUnderCursor(r);
    return nullptr;
}

} // namespace

void *aieditor_CreaturesUpdate(void *padWord) {
    return ModeUpdate(padWord, aieditor_CreatureOptions, CreaturesPad);
}

void aieditor_DrawCreatures() {
    if (!AISysHooks.DrawAITypeHook)
        return;
    EachUsed<AIEdCreature>(&AIEditorRecord::creatureUsed, [](AIEditorRecord *, AIEdCreature *c) {
        if (!aieditor_CreatureHidden(c))
            DrawOne(c, 0u, 0xffffffffu, 0x00008000u, false);
    });
}

void aieditor_CreaturesDraw(int x, int y, float, float) {
    AIEditorRecord *r = R();
    if (!r || !AISysHooks.DrawAITypeHook)
        return;
    int placed = 0;
    for (AIEdCreature *c = First<AIEdCreature>(&r->creatureUsed); c; c = Next(&r->creatureUsed, c))
        placed++;
    aieditor_Print(x, y - 5, "Creature Editor  (%d placed)", placed);
    if (ZoQFntDefault)
        ZoQFntSetColour(ZoQFntDefault, 0x80000000u);
    AIEdCreature *under = r->underCreature, *sel = r->selectedCreature;
    if (const AIEdCreature *info = sel ? sel : under) {
        ZoVec to;
        aieditor_Print(x, y + 15, "\"%.16s\", xzrng=%.2f", info->placed.name,
                       double(ZoVecDistXZ(&info->placed.pos, &r->cursor, &to)));
        char set[16];
        if (info->placed.creature_set)
            std::snprintf(set, sizeof set, "Set=%d", info->placed.creature_set);
        else
            std::snprintf(set, sizeof set, "Set=NONE");
        if (info->placed.script[0])
            aieditor_Print(x, y + 30, "Script = \"%.16s\", %s", info->placed.script, set);
        else
            aieditor_Print(x, y + 30, "Script = NONE, %s", set);
        if (info->area)
            aieditor_Print(x, y + 45, "Area = \"%s\"", info->area->area.name);
        if (info->locator)
            aieditor_Print(x, y + 60, "Locator = \"%s\"", info->locator->locator.name);
    }
    aieditor_Print(x, y + 75, "SQR - Options");
    // The button hints follow the branches of CreaturesPad; a change to the buttons there needs
    // one here.
    if (under && under == sel) {
        aieditor_Print(x, y + 90, "X - Move selected");
        aieditor_Print(x, y + 105, "TRI - Delete selected");
        aieditor_Print(x, y + 120, "LLEFT/LRight - Rotate");
    } else if (under) {
        aieditor_Print(x, y + 90, "X - Select creature");
    } else {
        aieditor_Print(x, y + 90, "X - Create creature");
        if (sel)
            aieditor_Print(x, y + 105, "TRI - Deselect selected");
        aieditor_Print(x, y + 120, "LLEFT/LRight - Rotate");
    }
    if (sel && r->underLocator)
        aieditor_Print(x, y + 135, "O - Set locator.");
    for (AIEdCreature *c = First<AIEdCreature>(&r->creatureUsed); c; c = Next(&r->creatureUsed, c))
        if (!aieditor_CreatureHidden(c))
            DrawOne(c, PickColour(c == sel, c == under), 0u, 0u, true);
    // Preview of the next placement: drawn only on a path with nothing under the cursor, where
    // cross would create one, and only during part of the blink cycle.
    if (!under && r->cursorPos.found && AIEditor.blink < 0.5f && AIEditor.creatureType >= 0)
        AISysHooks.DrawAITypeHook(&r->cursor, uint16_t(AIEditor.yaw), AIEditor.creatureType, 0,
                                  nullptr);
    aieditor_DrawPaths();
    aieditor_DrawAreas();
    aieditor_DrawLocators();
    aieditor_DrawAntinodes();
}
