/*
 * Turns members of registered objects into rows of an editor menu and writes the user's changes
 * back to them. AddMenuItem ties a control to a member reference and an object and adds the row;
 * while the menu is drawn, DrawControl asks the control's Format for the text. Choosing a row
 * opens a sub-menu whose callbacks call SetValue, finding the control through the item's id or,
 * where the id carries the choice itself, through the shared Ctl state. Vector, matrix, special
 * and object-name controls can also be set from the cursor in Update, so they must be bound before
 * Update has an effect.
 */
#include "gameapi/edlevel/edcontrol.h"

#include <cfloat>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "gameapi/edlevel/eddraw.h"
#include "gameapi/edlevel/edlevel.h"
#include "gameapi/edlevel/edobject.h"
#include "gameapi/edlevel/edregistary.h"
#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edpick.h"
#include "gameapi/edtools/edui.h"
#include "zoerror.h"
#include "zopadbuttons.h"

namespace {
constexpr EduiColourSet kColours = {0x80000000, 0x80ff0000, 0x80808080, 0x80404040};
// Size of the text buffers here, terminator included. It is also the largest string member that
// EdStringControl reads or writes.
constexpr int kText = 128;

// The control whose sub-menu was opened last, one per family.
struct EdControlState {
    // Needed because the sub-menu items use their id for the bit number, which leaves no room for
    // the control.
    EdBitToggleControl *bits;
    EdEnumControl *enumeration;
    EdSpecialObjectControl *special;
    EdSpecialObjectNameControl *specialName;
    EdObjectNameControl *objectName;
};
// Each pointer is set only once its sub-menu exists, so a failed open leaves the earlier control
// in place. The controls are not owned here.
EdControlState Ctl;

// Valid only for items made by EdControl::AddItem, which stores the control as an EdControl
// pointer. Callers cast down from that base to the concrete class, so the id must not be cast
// straight to a derived type.
EdControl *ControlOf(EduiItem *item) {
    return static_cast<EdControl *>(item->id);
}

int DrawControl(EduiMenu *menu, EduiItem *item, int x, int y, int w, int) {
    char text[kText];
    // A control whose Format returns 0 has left the buffer unwritten, so the item's own label is
    // shown, or an empty text when it has none.
    if (!ControlOf(item)->Format(text, kText))
        snprintf(text, sizeof text, "%s", item->label ? item->label : "");
    return EdDrawItemText(menu, item, x, y, w, text);
}

void Fit(EduiMenu *m) {
    eduiMenuFitWidth(m, 5);
}

// The label, or the label followed by a suffix that makes it a format.
void Label(char *out, const EdRef *ref, const char *suffix) {
    snprintf(out, kText, "%s%s", ref->name ? ref->name : "", suffix);
}

// Gives an empty string for a special that doesn't exist or has no name, so the result can go
// straight to a %s or into a string member.
const char *SpecialName(const ZoHSpecial &h) {
    const char *n = ZoSpecialExists(&h) ? ZoSpecialGetName(&h) : nullptr;
    return n ? n : "";
}

// Picks the special at the cursor (SELECT: the nearest wherever the cursor
// is); returns it written, or null when none is picked.
const ZoHSpecial *PickSpecial(EdInput *input, ZoHSpecial *highlighted) {
    // Without a scene the count is 0, nothing is found, and the highlight is cleared like on a
    // miss.
    ZoGScn *scene = TheEdLevel.scene;
    const int n = scene ? ZoSpecialGetCount(scene) : 0;
    float best = FLT_MAX;
    int found = -1;
    for (int i = 0; i < n; i++) {
        ZoHSpecial h;
        ZoSpecialGetByIndex(&h, scene, i);
        const float *p = ZoSpecialGetPos(&h);
        const float dx = p[0] - input->cursor.x, dy = p[1] - input->cursor.y,
                    dz = p[2] - input->cursor.z;
        // Distances stay squared to spare the root; the radius is squared below to match. On a tie
        // the lower index wins, as only a smaller distance replaces the best.
        const float d = dx * dx + dy * dy + dz * dz;
        if (d < best) {
            best = d;
            found = i;
        }
    }
    const int select = (input->pressed & ZOPAD_SELECT) != 0;
    // The nearest special counts only if the cursor lies within its radius: with radius 2 and a
    // squared distance of 9, 4 < 9 drops it, while a squared distance of 3 keeps it. SELECT skips
    // this test, which is how it reaches a far special.
    if (found >= 0 && !select) {
        ZoHSpecial h;
        ZoSpecialGetByIndex(&h, scene, found);
        float centre[3], radius;
        ZoSpecialGetBoundingSphere(&h, centre, &radius);
        if (radius * radius < best)
            found = -1;
    }
    const ZoHSpecial *picked = nullptr;
    if (found < 0) {
        *highlighted = ZoHSpecial{};
    } else {
        // Written to the caller's handle and not a local one, because the returned pointer refers
        // to it and Draw uses it later.
        ZoSpecialGetByIndex(highlighted, scene, found);
        if (input->pressed & (ZOPAD_CROSS | ZOPAD_SELECT)) {
            input->Consume(ZOPAD_CROSS);
            picked = highlighted;
            const float *p = ZoSpecialGetPos(highlighted);
            // The cursor and camera both go to the picked special, so the next search starts from
            // its position.
            TheEdLevel.cursor = VuVec{p[0], p[1], p[2], 1.0f};
            edcamSetPosition(p);
        }
        char line[kText];
        snprintf(line, sizeof line, "special : %s", SpecialName(*highlighted));
        EdLevelAddInfo(&TheEdLevel, line);
        EdLevelAddHelp(&TheEdLevel, 2, ZOPAD_CROSS, "Select cursor special");
        // Consumed only after the tests of pressed above, which still need to see SELECT. When no
        // special is found it is left for others.
        input->Consume(ZOPAD_SELECT);
    }
    EdLevelAddHelp(&TheEdLevel, 2, ZOPAD_SELECT, "Select nearest special");
    return picked;
}

// The sphere is read again at each draw, so it uses the special's bounds as they are then, not as
// they were when it was highlighted.
void DrawHighlight(const ZoHSpecial &h) {
    if (!ZoSpecialExists(&h))
        return;
    float centre[3], radius;
    ZoSpecialGetBoundingSphere(&h, centre, &radius);
    EdDrawSphere(ZoVec{centre[0], centre[1], centre[2]}, 0x80808080, radius, 1.0f);
}

// Cross held on the object under the cursor moves the member there.
int FollowCursor(EdInput *input) {
    // Tests held and not pressed, so the result is 1 on each update while cross stays down and the
    // member keeps following the cursor.
    if (!input->objectUnderCursor)
        return 0;
    EdLevelAddHelp(&TheEdLevel, 2, ZOPAD_CROSS, "Move current object");
    if (!(input->held & ZOPAD_CROSS))
        return 0;
    input->Consume(ZOPAD_CROSS);
    return 1;
}

void BitChosen(EduiMenu *, EduiItem *item, uint32_t) {
    EdBitToggleControl *c = Ctl.bits;
    if (!c)
        return;
    // The member is read afresh and one bit is flipped, so several choices in the open menu add
    // up. With value 5 and bit 1, 5 ^ 2 gives 7 and the item is marked; choosing it again gives 5
    // and clears the mark.
    const int v = c->GetValue() ^ (1 << int(intptr_t(item->id)));
    edpickMark(item, v >> int(intptr_t(item->id)) & 1);
    c->SetValue(v);
}

void OpenBits(EduiMenu *menu, EduiItem *item, uint32_t) {
    auto *c = static_cast<EdBitToggleControl *>(ControlOf(item));
    EduiMenu *sub = EdControlOpenSubMenu(menu, "Bit Control");
    if (!sub)
        return;
    Ctl.bits = c;
    const int v = c->GetValue();
    // The id carries the bit number, which BitChosen shifts by. A null table gives an empty
    // sub-menu.
    for (const EdBitEntry *e = c->table; e && e->bit != -1; e++)
        eduiMenuAddItem(sub,
                        eduiItemCreateChoice(reinterpret_cast<void *>(intptr_t(e->bit)), &kColours,
                                             v >> e->bit & 1, 0, BitChosen, e->label));
    Fit(sub);
}

// The number item's id is the control itself, so this works without Ctl, as FloatChanged does.
void IntChanged(EduiMenu *, EduiItem *item, uint32_t) {
    static_cast<EdIntControl *>(item->id)->SetValue(
        int(static_cast<EduiNumberItem *>(item)->value));
}

void OpenInt(EduiMenu *menu, EduiItem *item, uint32_t) {
    auto *c = static_cast<EdIntControl *>(ControlOf(item));
    EduiMenu *sub = EdControlOpenSubMenu(menu, "Integer Control");
    if (!sub)
        return;
    // The item takes the lower bound and the width of the range, not the upper bound: a control
    // made with -10 and 10 passes -10 and 20.
    eduiMenuAddItem(sub, eduiItemCreateInt(c, &kColours, 0, IntChanged, c->lower, c->span,
                                           c->GetValue(), item->label));
    Fit(sub);
}

void FloatChanged(EduiMenu *, EduiItem *item, uint32_t) {
    static_cast<EdFloatControl *>(item->id)->SetValue(static_cast<EduiNumberItem *>(item)->value);
}

void OpenFloat(EduiMenu *menu, EduiItem *item, uint32_t) {
    auto *c = static_cast<EdFloatControl *>(ControlOf(item));
    EduiMenu *sub = EdControlOpenSubMenu(menu, "Float Control");
    if (!sub)
        return;
    EduiItem *f = eduiItemCreateFloat(c, &kColours, 0, FloatChanged, item->label, c->lower, c->span,
                                      c->GetValue());
    // Finer than the two decimals Format shows, so going from 1.000 to 1.001 changes the member
    // while the row still reads 1.00.
    eduiItemSetStep(f, 0.001f);
    eduiMenuAddItem(sub, f);
    Fit(sub);
}

void EnumChosen(EduiMenu *menu, EduiItem *item, uint32_t) {
    EdEnumControl *c = Ctl.enumeration;
    if (!c)
        return;
    const auto *e = static_cast<const EdEnumEntry *>(item->id);
    // Both the member and current must change: Format takes its text from current and would
    // otherwise go on showing the old label.
    c->SetValue(e->value);
    c->current = e;
    EdLevelMenuDone(menu);
}

void OpenEnum(EduiMenu *menu, EduiItem *item, uint32_t) {
    auto *c = static_cast<EdEnumControl *>(ControlOf(item));
    EduiMenu *sub = EdControlOpenSubMenu(menu, "Enumeration Control");
    if (!sub)
        return;
    Ctl.enumeration = c;
    // Each id points at a table entry, so the table must outlive the menu. The cast only drops
    // const to fit the id; EnumChosen puts it back.
    for (const EdEnumEntry *e = c->table; e && e->label; e++)
        eduiMenuAddItem(sub, eduiItemCreateCommand(const_cast<EdEnumEntry *>(e), &kColours, 0, 0,
                                                   EnumChosen, e->label));
    Fit(sub);
}

void StringAccepted(EduiMenu *, EduiItem *item, uint32_t) {
    static_cast<EdStringControl *>(item->id)->SetValue(static_cast<EduiTextItem *>(item)->text);
}

void SpecialChosen(EduiMenu *, EduiItem *item, uint32_t) {
    EdSpecialObjectControl *c = Ctl.special;
    if (!c || !TheEdLevel.scene)
        return;
    // The id is an index into the scene and the handle is fetched when chosen, so the index must
    // still mean the same special as when the list was built.
    ZoHSpecial h;
    ZoSpecialGetByIndex(&h, TheEdLevel.scene, int(intptr_t(item->id)));
    c->SetValue(h);
}

void OpenSpecials(EduiMenu *menu, EduiItem *item, uint32_t) {
    auto *c = static_cast<EdSpecialObjectControl *>(ControlOf(item));
    EduiMenu *sub = EdControlOpenSubMenu(menu, "Editor List");
    if (!sub)
        return;
    Ctl.special = c;
    const ZoHSpecial present = c->GetValue();
    ZoGScn *scene = TheEdLevel.scene;
    const int n = scene ? ZoSpecialGetCount(scene) : 0;
    for (int i = 0; i < n; i++) {
        ZoHSpecial h;
        ZoSpecialGetByIndex(&h, scene, i);
        EduiItem *s = eduiMenuAddItem(
            sub, eduiItemCreateCommand(reinterpret_cast<void *>(intptr_t(i)), &kColours, 0, 0,
                                       SpecialChosen, SpecialName(h)));
        // A handle matches only when all three fields agree; that item then becomes the sub-menu's
        // current one. If the member names no special in this scene, the menu's own default stays.
        if (h.special == present.special && h.instance == present.instance &&
            h.scene == present.scene)
            sub->current = s;
    }
    Fit(sub);
}

void WriteName(const char *name) {
    EdSpecialObjectNameControl *c = Ctl.specialName;
    // Nothing is written unless a name list was opened and its control is bound to a string
    // member.
    if (c && c->ref && c->ref->typeId == EDTYPE_STRING)
        c->SetValue(name);
}

void SceneNameChosen(EduiMenu *, EduiItem *item, uint32_t) {
    const int i = int(intptr_t(item->id));
    // A negative index is the "None" item and stores an empty name. A scene that has gone since
    // the menu was built has the same result.
    if (i < 0 || !TheEdLevel.scene)
        return WriteName("");
    ZoHSpecial h;
    ZoSpecialGetByIndex(&h, TheEdLevel.scene, i);
    WriteName(SpecialName(h));
}

void InstanceNameChosen(EduiMenu *, EduiItem *item, uint32_t) {
    const auto *s = static_cast<SpecialInstance *>(item->id);
    WriteName(s ? s->name : "");
}

void OpenSceneNames(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *sub = EdControlOpenSubMenu(menu, "Scene Object List");
    if (!sub)
        return;
    // "None" uses -1 because 0 is the index of the first special.
    eduiMenuAddItem(sub, eduiItemCreateCommand(reinterpret_cast<void *>(intptr_t(-1)), &kColours, 0,
                                               0, SceneNameChosen, "None"));
    ZoGScn *scene = TheEdLevel.scene;
    const int n = scene ? ZoSpecialGetCount(scene) : 0;
    for (int i = 0; i < n; i++) {
        ZoHSpecial h;
        ZoSpecialGetByIndex(&h, scene, i);
        eduiMenuAddItem(sub, eduiItemCreateCommand(reinterpret_cast<void *>(intptr_t(i)), &kColours,
                                                   0, 0, SceneNameChosen, SpecialName(h)));
    }
    Fit(sub);
}

void OpenInstanceNames(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *sub = EdControlOpenSubMenu(menu, "Editor Object List");
    if (!sub)
        return;
    eduiMenuAddItem(sub,
                    eduiItemCreateCommand(nullptr, &kColours, 0, 0, InstanceNameChosen, "None"));
    // The items hold the instances themselves and InstanceNameChosen reads the name on choosing,
    // so an instance must not be freed while this menu is open.
    for (SpecialInstance *s = TheSpecialObjectManager.instances.head; s; s = s->next)
        eduiMenuAddItem(sub,
                        eduiItemCreateCommand(s, &kColours, 0, 0, InstanceNameChosen, s->name));
    Fit(sub);
}

void OpenNameLists(EduiMenu *menu, EduiItem *item, uint32_t) {
    EduiMenu *sub = EdControlOpenSubMenu(menu, "Editor List");
    if (!sub)
        return;
    // Recorded here because the two items below carry a null id; the lists they open, one level
    // further down, reach the control only through Ctl.
    Ctl.specialName = static_cast<EdSpecialObjectNameControl *>(ControlOf(item));
    eduiMenuAddItem(
        sub, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenSceneNames, "Scene Objects"));
    eduiMenuAddItem(sub, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenInstanceNames,
                                               "Editor Placed Objects"));
    Fit(sub);
}
void WriteObjectName(const char *name) {
    EdObjectNameControl *c = Ctl.objectName;
    if (c && c->ref && c->ref->typeId == EDTYPE_STRING)
        c->SetValue(name);
}

// Scene objects share one re-pointed object, so the label carries the choice.
void ObjectNameChosen(EduiMenu *, EduiItem *item, uint32_t) {
    // A null id marks "None" and clears the name, even though that item has a label of its own.
    WriteObjectName(item->id && item->label ? item->label : "");
}

void OpenTypeObjects(EduiMenu *menu, EduiItem *item, uint32_t) {
    const auto *type = static_cast<const EdObjectType *>(item->id);
    // "None" in the type list clears the name at once and opens no further menu.
    if (!type) {
        WriteObjectName("");
        return;
    }
    EduiMenu *sub = EdControlOpenSubMenu(menu, type->name);
    if (!sub)
        return;
    eduiMenuAddItem(sub, eduiItemCreateCommand(nullptr, &kColours, 0, 0, ObjectNameChosen, "None"));
    // GetNextObject(null) starts the walk and a null result ends it. A type without an interface
    // still gets a menu, holding only "None".
    if (EdClassInterface *c = type->iface)
        for (void *o = c->GetNextObject(nullptr); o; o = c->GetNextObject(o)) {
            const char *n = static_cast<EditorObject *>(o)->GetName();
            eduiMenuAddItem(
                sub, eduiItemCreateCommand(o, &kColours, 0, 0, ObjectNameChosen, n ? n : ""));
        }
    Fit(sub);
}

void OpenObjectTypes(EduiMenu *menu, EduiItem *item, uint32_t) {
    EduiMenu *sub = EdControlOpenSubMenu(menu, "Object Type List");
    if (!sub)
        return;
    Ctl.objectName = static_cast<EdObjectNameControl *>(ControlOf(item));
    eduiMenuAddItem(sub, eduiItemCreateCommand(nullptr, &kColours, 0, 0, OpenTypeObjects, "None"));
    // The ids point into the global type table, so its entries must stay in place while the menu
    // is open.
    for (int i = 0; i < TheEdObjectTypes.count; i++)
        eduiMenuAddItem(sub,
                        eduiItemCreateCommand(&TheEdObjectTypes.entries[i], &kColours, 0, 0,
                                              OpenTypeObjects, TheEdObjectTypes.entries[i].name));
    Fit(sub);
}
} // namespace

// Call this when controls or their menus go away. The callbacks that go through Ctl test for null
// and then do nothing until a sub-menu is opened again.
void EdControlReset() {
    Ctl = EdControlState{};
}

int EdDrawItemText(EduiMenu *menu, EduiItem *item, int x, int y, int width, const char *text) {
    // Drawn as a command item showing the text in place of its label.
    char *label = item->label;
    item->label = const_cast<char *>(text);
    const int rows = eduiDrawCommand(menu, item, x, y, width, 0);
    // The label must be put back before returning: text is often a caller's stack buffer, as in
    // DrawControl, and the item would be left pointing at it.
    item->label = label;
    return rows;
}

// Placed 10 right of and below the parent, with the parent's font. Callers must test for null
// before they record a control or add items.
EduiMenu *EdControlOpenSubMenu(EduiMenu *parent, const char *title) {
    EduiMenu *m = eduiMenuCreate(parent->x + 10, parent->y + 10, 180, 250, parent->font,
                                 EdLevelMenuClose, title);
    if (!m)
        return nullptr;
    m->flags |= EDUI_MENU_FIXED;
    eduiMenuOpen(parent, m);
    return m;
}

// ---- Base ----

int EdControl::CheckType(EdRef *r, int type) {
    if (r->typeId == type)
        return 1;
    ZO_ERROR("Control Type Mismatch");
    return 0;
}

// The item keeps this as its id and draws through DrawControl, so the control has to live as long
// as the menu. Returns null, with nothing added, when the item can't be created.
EduiItem *EdControl::AddItem(EduiMenu *menu, const char *label,
                             void (*choose)(EduiMenu *, EduiItem *, uint32_t)) {
    EduiItem *item = eduiItemCreateCommand(this, &kColours, 0, 0, choose, label);
    if (!item)
        return nullptr;
    eduiMenuAddItem(menu, item);
    // Clears the eight alignment bits and leaves the other flags alone.
    item->flags &= ~(0xffu << EDUI_ALIGN_SHIFT);
    item->draw = DrawControl;
    return item;
}

// The base version takes a member of any type and has no choose callback, so the row just shows
// the member's name.
void EdControl::AddMenuItem(EduiMenu *menu, EdRef *r, void *o) {
    ref = r;
    object = o;
    AddItem(menu, r->name, nullptr);
}

int EdControl::Format(char *, int) {
    return 0;
}

// The type is tested before anything is assigned. Callers return on 0 without adding an item, so a
// member of the wrong type gets no row.
int EdControl::Bind(EdRef *r, void *o, int type) {
    if (!CheckType(r, type))
        return 0;
    ref = r;
    object = o;
    return 1;
}

// Needs ref to be set, so Bind comes first. The label keeps the suffix unformatted, as in "pos
// (%.2f,%.2f,%.2f)"; the values appear only when Format builds the drawn text.
EduiItem *EdControl::AddLabelled(EduiMenu *menu, const char *suffix,
                                 void (*choose)(EduiMenu *, EduiItem *, uint32_t)) {
    char label[kText];
    Label(label, ref, suffix);
    return AddItem(menu, label, choose);
}

// Joins name and suffix into one format and then fills it: a member "pos" at 1, 2, 3 gives "pos
// (1.00,2.00,3.00)". The arguments must match the suffix in number and type.
int EdControl::FormatLabelled(char *buffer, int size, const char *suffix, ...) {
    char label[kText];
    Label(label, ref, suffix);
    va_list ap;
    va_start(ap, suffix);
    vsnprintf(buffer, size_t(size), label, ap);
    va_end(ap);
    return 1;
}

// When unbound it returns 0 and leaves the buffer untouched, so callers clear the buffer first and
// get zeros or an empty string.
int EdControl::Get(int type, void *buffer, int size) {
    return ref && object ? ref->GetMember(object, type, buffer, size) : 0;
}

void EdControl::Set(int type, const void *buffer, int size) {
    if (ref && object)
        ref->SetMember(object, type, buffer, size);
}

// ---- Bits, integers, floats ----

void EdBitToggleControl::AddMenuItem(EduiMenu *menu, EdRef *r, void *o) {
    ref = r;
    object = o;
    AddItem(menu, r->name, OpenBits);
}
int EdBitToggleControl::Format(char *b, int n) {
    // The comma drops snprintf's length and returns 1, which tells DrawControl to use the text.
    // The integer and float versions do the same.
    return snprintf(b, size_t(n), "%s Bits:", ref->name), 1;
}
int EdBitToggleControl::GetValue() {
    return Value<int32_t>(EDTYPE_INT);
}
void EdBitToggleControl::SetValue(int v) {
    Store<int32_t>(EDTYPE_INT, v);
}

void EdIntControl::AddMenuItem(EduiMenu *menu, EdRef *r, void *o) {
    if (!Bind(r, o, EDTYPE_INT))
        return;
    AddItem(menu, r->name, OpenInt);
}
int EdIntControl::Format(char *b, int n) {
    // The member is read at each draw, so a change made elsewhere shows up without rebuilding the
    // menu.
    return snprintf(b, size_t(n), "%s %d", ref->name, GetValue()), 1;
}
int EdIntControl::GetValue() {
    return Value<int32_t>(EDTYPE_INT);
}
void EdIntControl::SetValue(int v) {
    Store<int32_t>(EDTYPE_INT, v);
}

void EdFloatControl::AddMenuItem(EduiMenu *menu, EdRef *r, void *o) {
    if (!Bind(r, o, EDTYPE_FLOAT))
        return;
    AddItem(menu, r->name, OpenFloat);
}
int EdFloatControl::Format(char *b, int n) {
    return snprintf(b, size_t(n), "%s %.2f", ref->name, double(GetValue())), 1;
}
float EdFloatControl::GetValue() {
    return Value<float>(EDTYPE_FLOAT);
}
void EdFloatControl::SetValue(float v) {
    Store(EDTYPE_FLOAT, v);
}

// ---- Vectors and matrices ----

void EdVectorControl::AddMenuItem(EduiMenu *menu, EdRef *r, void *o) {
    if (!Bind(r, o, EDTYPE_VUVEC))
        return;
    // There is no choose callback: a vector has no sub-menu and is changed by moving the cursor in
    // Update.
    AddLabelled(menu, " (%.2f,%.2f,%.2f)", nullptr);
}
void EdVectorControl::Update(EdInput *input) {
    if (FollowCursor(input))
        SetValue(TheEdLevel.cursor);
}
int EdVectorControl::Format(char *b, int n) {
    const VuVec v = GetValue();
    return FormatLabelled(b, n, " (%.2f,%.2f,%.2f)", double(v.x), double(v.y), double(v.z));
}
VuVec EdVectorControl::GetValue() {
    return Value<VuVec>(EDTYPE_VUVEC);
}
void EdVectorControl::SetValue(const VuVec &v) {
    Store(EDTYPE_VUVEC, v);
}

void EdMatrixControl::AddMenuItem(EduiMenu *menu, EdRef *r, void *o) {
    if (!Bind(r, o, EDTYPE_VUMTX))
        return;
    AddLabelled(menu, " (%.2f,%.2f,%.2f)", nullptr);
}
void EdMatrixControl::Update(EdInput *input) {
    if (!FollowCursor(input))
        return;
    // The whole matrix is read, only row 3, the translation, is replaced, and all of it is written
    // back. Starting from an empty matrix would lose the rotation and scale in the other rows.
    VuMtx m = GetValue();
    const VuVec &c = TheEdLevel.cursor;
    m.m[3][0] = c.x;
    m.m[3][1] = c.y;
    m.m[3][2] = c.z;
    m.m[3][3] = 1.0f;
    SetValue(m);
}
int EdMatrixControl::Format(char *b, int n) {
    const VuMtx m = GetValue();
    return FormatLabelled(b, n, " (%.2f,%.2f,%.2f)", double(m.m[3][0]), double(m.m[3][1]),
                          double(m.m[3][2]));
}
VuMtx EdMatrixControl::GetValue() {
    return Value<VuMtx>(EDTYPE_VUMTX);
}
void EdMatrixControl::SetValue(const VuMtx &m) {
    Store(EDTYPE_VUMTX, m);
}

// ---- Enumerations ----

void EdEnumControl::AddMenuItem(EduiMenu *menu, EdRef *r, void *o) {
    if (!Bind(r, o, EDTYPE_ENUM))
        return;
    const int v = GetValue();
    // Finds the entry for the present value, stopping at a match or at the null label that ends
    // the table. With entries 0, 1 and 2 and a value of 7, current rests on the end entry and
    // Format shows "(7)".
    current = table;
    while (current && current->label && current->value != v)
        current++;
    AddItem(menu, r->name, OpenEnum);
}
int EdEnumControl::Format(char *b, int n) {
    // Past the table's end the value is shown as a number.
    if (current && current->label)
        snprintf(b, size_t(n), "%s %s", ref->name, current->label);
    else
        snprintf(b, size_t(n), "%s (%d)", ref->name, GetValue());
    return 1;
}
int EdEnumControl::GetValue() {
    return Value<int32_t>(EDTYPE_ENUM);
}
// Leaves current alone, so a caller that wants the row's text to follow must set it too, as
// EnumChosen does.
void EdEnumControl::SetValue(int v) {
    Store<int32_t>(EDTYPE_ENUM, v);
}

// ---- Strings ----

void EdStringControl::AddMenuItem(EduiMenu *menu, EdRef *r, void *o) {
    if (!Bind(r, o, EDTYPE_STRING))
        return;
    // Made as a text item and not through AddItem, so it is edited in its own row and keeps the
    // toolkit's drawing. Its id is the EdStringControl itself, which StringAccepted casts back to.
    auto *t =
        static_cast<EduiTextItem *>(eduiItemCreateText(this, &kColours, StringAccepted, r->name));
    if (!t)
        return;
    GetValue(t->text, kText);
    // One byte is kept for the terminator and the result is held to 0..127: a size of 16 allows 15
    // characters, 200 gives 127, and 0 gives 0.
    int max = r->size - 1;
    if (max > kText - 1)
        max = kText - 1;
    t->maxLength = int16_t(max < 0 ? 0 : max);
    // Cuts the text already loaded to the same limit, so it starts out no longer than what may be
    // typed.
    t->text[t->maxLength] = 0;
    eduiMenuAddItem(menu, t);
    t->flags &= ~(0xffu << EDUI_ALIGN_SHIFT);
}
void EdStringControl::GetValue(char *buffer, int size) {
    char text[kText] = {};
    // A member with a size outside 1..128 isn't read; the cleared buffer then yields an empty
    // string, as it does when the control is unbound.
    if (ref && ref->size > 0 && ref->size <= kText)
        Get(EDTYPE_STRING, text, kText);
    // Ends the text even if the member filled the buffer without a terminator, since the copy
    // below relies on one.
    text[kText - 1] = 0;
    snprintf(buffer, size_t(size), "%s", text);
}
void EdStringControl::SetValue(const char *s) {
    // Uses the same size limits as GetValue, so a member that can't be read isn't written either.
    // The string passed in must not be null; callers give an empty one instead.
    if (!ref || ref->typeId != EDTYPE_STRING || ref->size <= 0 || ref->size > kText)
        return;
    char text[kText] = {};
    // The limit is the member's size, so longer text is cut: a size of 8 stores "abcdefg" from
    // "abcdefghij". The buffer starts cleared, so the bytes after the text are zero.
    snprintf(text, size_t(ref->size), "%s", s);
    Set(EDTYPE_STRING, text, kText);
}

// ---- Specials ----

void EdSpecialObjectControl::AddMenuItem(EduiMenu *menu, EdRef *r, void *o) {
    if (!Bind(r, o, EDTYPE_SPECIAL))
        return;
    AddLabelled(menu, " \"%s\"", OpenSpecials);
}
void EdSpecialObjectControl::Update(EdInput *input) {
    // PickSpecial refreshes highlighted on every update, picked or not, and Draw relies on that;
    // the member is written only on a pick.
    if (const ZoHSpecial *h = PickSpecial(input, &highlighted))
        SetValue(*h);
}
void EdSpecialObjectControl::Draw() {
    DrawHighlight(highlighted);
}
int EdSpecialObjectControl::Format(char *b, int n) {
    return FormatLabelled(b, n, " \"%s\"", SpecialName(GetValue()));
}
ZoHSpecial EdSpecialObjectControl::GetValue() {
    return Value<ZoHSpecial>(EDTYPE_SPECIAL);
}
void EdSpecialObjectControl::SetValue(const ZoHSpecial &h) {
    Store(EDTYPE_SPECIAL, h);
}

void EdSpecialObjectNameControl::AddMenuItem(EduiMenu *menu, EdRef *r, void *o) {
    if (!Bind(r, o, EDTYPE_STRING))
        return;
    AddLabelled(menu, " \"%s\"", OpenNameLists);
}
void EdSpecialObjectNameControl::Update(EdInput *input) {
    if (const ZoHSpecial *h = PickSpecial(input, &highlighted))
        SetValue(SpecialName(*h));
}
void EdSpecialObjectNameControl::Draw() {
    DrawHighlight(highlighted);
}
int EdSpecialObjectNameControl::Format(char *b, int n) {
    char text[kText];
    GetValue(text, kText);
    return FormatLabelled(b, n, " \"%s\"", text);
}

// ---- Object names ----

void EdObjectNameControl::AddMenuItem(EduiMenu *menu, EdRef *r, void *o) {
    if (!Bind(r, o, EDTYPE_STRING))
        return;
    AddLabelled(menu, " \"%s\"", OpenObjectTypes);
}

void EdObjectNameControl::Update(EdInput *input) {
    EditorObject *found = nullptr;
    VuVec at{};
    float best = FLT_MAX, radius = 0;
    char name[kText] = {};
    // Searches the objects of all registered types for the one nearest the cursor. Objects without
    // a position are skipped.
    for (int t = 0; t < TheEdObjectTypes.count; t++) {
        EdClassInterface *c = TheEdObjectTypes.entries[t].iface;
        for (void *o = c ? c->GetNextObject(nullptr) : nullptr; o; o = c->GetNextObject(o)) {
            EditorObject *e = static_cast<EditorObject *>(o);
            const VuVec *p = e->GetPosition();
            if (!p)
                continue;
            const float dx = p->x - input->cursor.x, dy = p->y - input->cursor.y,
                        dz = p->z - input->cursor.z, d = dx * dx + dy * dy + dz * dz;
            if (d < best) {
                best = d;
                found = e;
                // Position, radius and name are copied while the walk stands on this object. One
                // object may be re-pointed to serve for several, so reading them from found after
                // the loop could give those of another.
                at = *p;
                radius = e->GetRadius();
                const char *n = e->GetName();
                snprintf(name, sizeof name, "%s", n ? n : "");
            }
        }
    }
    // The same rule as in PickSpecial: out of radius means no hit, unless SELECT was pressed.
    if (found && !(input->pressed & ZOPAD_SELECT) && radius * radius < best)
        found = nullptr;
    // Assigned on a miss too, so that the old sphere isn't drawn any longer.
    highlight = found;
    if (found) {
        highlightPos = at;
        highlightRadius = radius;
        if (input->pressed & (ZOPAD_CROSS | ZOPAD_SELECT)) {
            input->Consume(ZOPAD_CROSS);
            SetValue(name);
            TheEdLevel.cursor = VuVec{at.x, at.y, at.z, 1.0f};
            // Passes the address of x as a float array, which relies on x, y and z lying next to
            // each other in VuVec.
            edcamSetPosition(&TheEdLevel.cursor.x);
        }
        // The 16 extra bytes make room for the prefix: 8 characters, up to 127 of name and the
        // terminator come to 136 of 144.
        char line[kText + 16];
        snprintf(line, sizeof line, "rigid : %s", name);
        EdLevelAddInfo(&TheEdLevel, line);
        EdLevelAddHelp(&TheEdLevel, 2, ZOPAD_CROSS, "Select cursor special");
        input->Consume(ZOPAD_SELECT);
    }
    EdLevelAddHelp(&TheEdLevel, 2, ZOPAD_SELECT, "Select nearest special");
}

void EdObjectNameControl::Draw() {
    // The pointer serves only as a flag here; position and radius come from the copies made in
    // Update, because the object may since have been re-pointed.
    if (highlight)
        EdDrawSphere(ZoVec{highlightPos.x, highlightPos.y, highlightPos.z}, 0x80808080,
                     highlightRadius, 1.0f);
}

int EdObjectNameControl::Format(char *b, int n) {
    char text[kText];
    GetValue(text, kText);
    return FormatLabelled(b, n, " \"%s\"", text);
}
