/*
 * Builds a menu of properties for the selected object from its class's registered members, and
 * lets the cursor pick, create, copy, delete and deselect objects. The selection is shared through
 * TheClassEditor: the cursor tool writes its hover and current references, and the menu code
 * compares current with the object it last showed to decide when to close and rebuild. An open
 * sub-menu switches the camera off, which in turn suspends picking. Menu and shown object have to
 * change together, or a menu would go on editing an object that is no longer selected.
 */
#include "gameapi/edlevel/edtool.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

#include "gameapi/edlevel/edcontrol.h"
#include "gameapi/edlevel/edlevel.h"
#include "gameapi/edlevel/edregistary.h"
#include "gameapi/edtools/edcam.h"
#include "zopad.h"
#include "zopadbuttons.h"

namespace {
constexpr EduiColourSet kColours = {0x80000000, 0x80ff0000, 0x80808080, 0x80404040};

// Recurses into members that are classes themselves, using the inner object's address as the new
// base, so nested properties end up flat in the same menu. A class that isn't registered or a null
// inner address drops that branch; a plain member without a control gets no item.
void AddMembers(EduiMenu *menu, const EdClass *c, void *object) {
    for (EdRef *m = c->members.head; m; m = m->next) {
        if (m->flags & EDATTR_CLASS) {
            const EdClass *sub = GetClass(&TheEdRegistry, m->typeId);
            void *inner = m->GetMemberAddress(object);
            if (sub && inner)
                AddMembers(menu, sub, inner);
        } else if (m->control) {
            m->control->AddMenuItem(menu, m, object);
        }
    }
}

// Applies f to every item of the menu and of its open sub-menus.
template <class F> void EachItem(EduiMenu *menu, F f) {
    for (EduiMenu *m = menu; m; m = m->child)
        for (EduiItem *i = m->first; i; i = i->next)
            f(i);
}

// Every item of the property menu is a control's.
EdControl *ControlOf(EduiItem *item) {
    // The cast is unchecked, so an item whose id isn't an EdControl must not be added to this
    // menu. Null covers a menu with no current item.
    return item ? static_cast<EdControl *>(item->id) : nullptr;
}

} // namespace

void EdToolsReset() {
    for (PropertyTool *t : {&ThePropertyTool, static_cast<PropertyTool *>(&TheCursorTool),
                            static_cast<PropertyTool *>(&TheSplineTool)}) {
        if (t->menu)
            eduiMenuDestroy(t->menu);
        t->menu = nullptr;
        t->shown = {};
        t->next = t->prev = nullptr;
    }
}

void PropertyTool::Close() {
    if (menu) {
        // Sub-menus go deepest first, so no parent is destroyed while a child still hangs from it.
        while (menu->child) {
            EduiMenu *d = eduiMenuDeepest(menu);
            eduiMenuClose(d);
            eduiMenuDestroy(d);
        }
        eduiMenuDestroy(menu);
    }
    menu = nullptr;
    shown = {};
}

void PropertyTool::BuildMenu(const EdObjectRef &r) {
    // Set before the menu is created: if creation fails, shown already equals the selection and
    // UpdateMenu doesn't try again every frame.
    shown = r;
    menu = eduiMenuCreate(20, 5, 100, 400, nullptr, nullptr, r.cls->name);
    if (!menu)
        return;
    AddMembers(menu, r.cls, r.object);
    menu->current = menu->first;
    menu->flags |= EDUI_MENU_FIXED;
    eduiMenuFitWidth(menu, 5);
}

void PropertyTool::UpdateControl(EdInput *input) {
    if (!menu)
        return;
    input->objectUnderCursor = shown == TheClassEditor.hover ? 1 : 0;
    if (EdControl *c = ControlOf(menu->current))
        c->Update(input);
}

void PropertyTool::UpdateMenu(EdInput *input) {
    const EdObjectRef &cur = TheClassEditor.current;
    // A change from object A to B closes and rebuilds in one call: Close empties shown, so the
    // next test sees no menu and a different object.
    if (menu && (!cur.object || cur != shown))
        Close();
    if (cur.object && !menu && shown != cur)
        BuildMenu(cur);
    if (!menu)
        return;
    ZoPad pad{};
    ZoPad *use = input->pad;
    if (menu->child) {
        TheEdLevel.cameraEnabled = 0;
        TheEdLevel.menuEnabled = 0;
    } else {
        TheEdLevel.cameraEnabled = 1;
        TheEdLevel.menuEnabled = 1;
        if (input->pad)
            pad = *input->pad;
        // The top menu gets a masked copy of the pad, so Select and Triangle, which the cursor
        // tool handles, don't reach it. An open sub-menu gets the full pad.
        constexpr uint32_t keep = ZOPAD_UP | ZOPAD_DOWN | ZOPAD_CROSS;
        pad.buttons &= keep;
        pad.pressed &= keep;
        pad.released &= keep;
        use = &pad;
        EdLevelAddHelp(&TheEdLevel, 1, ZOPAD_UP, "Prev Property");
        EdLevelAddHelp(&TheEdLevel, 1, ZOPAD_DOWN, "Next Property");
    }
    if (!TheEdLevel.rootMenu && use)
        eduiMenuUpdate(menu, use, input->frameTime);
    // The update can run item callbacks, and one that ends in Close leaves no menu to work on.
    if (!menu)
        return;
    EachItem(menu, [&](EduiItem *i) { i->colours = colours; });
    EdObjectRef under;
    // Items are enabled only while some object is found at the cursor; it isn't compared with the
    // one shown.
    const int inside = TheClassEditor.FindObject(input->cursor, &under, 1);
    EachItem(menu, [&](EduiItem *i) {
        if (inside)
            i->flags &= ~EDUI_ITEM_DISABLED;
        else
            i->flags |= EDUI_ITEM_DISABLED;
    });
}

void PropertyTool::Update(EdInput *input) {
    UpdateMenu(input);
    UpdateControl(input);
}

void PropertyTool::Draw() {
    if (!menu)
        return;
    eduiMenuDraw(menu);
    if (EdControl *c = ControlOf(menu->current))
        c->Draw();
}

void CursorTool::Update(EdInput *input) {
    // The control works on the menu and hover left by the previous update. UpdateMenu comes last,
    // so an object selected below gets its menu in the same call.
    UpdateControl(input);
    ClassEditor &ed = TheClassEditor;
    if (TheEdLevel.cameraEnabled) {
        const int select = (input->pressed & ZOPAD_SELECT) != 0;
        EdObjectRef found;
        if (ed.FindObject(input->cursor, &found, !select)) {
            ed.hover = found;
            EdLevelAddHelp(&TheEdLevel, 1, ZOPAD_CROSS, "Select cursor object");
            if (input->pressed & (ZOPAD_CROSS | ZOPAD_SELECT)) {
                // When CycleObjects gives no other object, the one found at the cursor is
                // selected.
                EdObjectRef next;
                if (ed.CycleObjects(input->cursor, &next, ed.current))
                    found = next;
                ed.current = found;
                VuVec p;
                // Cursor and camera jump to the object together; one without a position leaves
                // both where they were.
                if (EdGetObjectAttribute(found, EDATTR_POSITION, EDTYPE_VUVEC, &p, sizeof p)) {
                    TheEdLevel.cursor = p;
                    edcamSetPosition(&p.x);
                }
            }
            char name[128] = {}, line[160];
            EdGetObjectAttribute(found, EDATTR_NAME, EDTYPE_STRING, name, sizeof name);
            name[127] = 0;
            snprintf(line, sizeof line, "object : %s", name[0] ? name : "no name");
            EdLevelAddInfo(&TheEdLevel, line);
        } else {
            ed.hover = {};
            if (input->pressed & ZOPAD_CROSS) {
                if (ed.current.object)
                    ed.CloneObject(ed.current);
                else
                    ed.NewObject();
            }
            EdLevelAddHelp(&TheEdLevel, 1, ZOPAD_CROSS, "New object");
        }
        if (!(menu && menu->child)) {
            // Triangle deletes only when the object at the cursor is the selected one; over
            // another object or empty space it just deselects.
            if (found.object && found == ed.current) {
                EdLevelAddHelp(&TheEdLevel, 1, ZOPAD_TRIANGLE, "Delete current object");
                if (input->pressed & ZOPAD_TRIANGLE)
                    ed.ConfirmDestroy(ed.current);
            } else {
                EdLevelAddHelp(&TheEdLevel, 1, ZOPAD_TRIANGLE, "Deselect current object");
                if (input->pressed & ZOPAD_TRIANGLE)
                    ed.current = {};
            }
        }
    }
    EdLevelAddHelp(&TheEdLevel, 1, ZOPAD_SELECT, "Select nearest object");
    UpdateMenu(input);
}

void EditorSettings::AddMenuItems(EduiMenu *menu) {
    EduiItem *r = eduiItemCreateFloat(&cursorRadius, &kColours, 0, EdLevelItemSetFloat,
                                      "Cursor Radius", 1.0f, 50.0f, cursorRadius);
    if (r) {
        eduiItemSetStep(r, 0.001f);
        eduiMenuAddItem(menu, r);
    }
    // The item holds the setting's address, so these settings must outlive the menu. Only the
    // lowest bit decides the tick.
    if (EduiItem *t = eduiItemCreateChoice(&snapTerrain, &kColours, snapTerrain & 1, 0,
                                           EdLevelItemToggle, "Snap Terrain"))
        eduiMenuAddItem(menu, t);
}

// The order of these calls is the stored layout, for reading and writing alike.
void EditorSettings::Serialise(EdStream *s) {
    s->Serialise(&cursorRadius, 4, 1);
    s->Serialise(&snapTerrain, 4, 1);
}
