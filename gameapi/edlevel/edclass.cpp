/*
 * Lets the level editor pick, create, clone and destroy objects of the classes held in
 * TheEdRegistry, and saves and loads them. Objects are handled as class and object pairs whose
 * names, positions and radii are read through member attributes, so no class needs special code
 * here. Init must fill the registry and tool list first; after that Update runs the current tool
 * and the selected object, and Draw marks hover and current. Menu callbacks pass their choice
 * along through pending, and an open confirmation menu holds back the rest of Update until it is
 * answered.
 */
#include "gameapi/edlevel/edclass.h"

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <new>

#include "gameapi/edlevel/eddraw.h"
#include "gameapi/edlevel/edlevel.h"
#include "gameapi/edlevel/edtool.h"
#include "gameapi/edtools/edcam.h"
#include "gameapi/edtools/edui.h"
#include "zoerror.h"
#include "zopadbuttons.h"

namespace {
constexpr EduiColourSet kColours = {0x80000000, 0x80ff0000, 0x80808080, 0x80404040};
// Class flags, not a VIF code.
constexpr uint32_t kClassPicked = 1, kClassRadius = 2, kClassSpheres = 8,
                   kClassDrawHook = 0x08000000, kClassHidden = 0x20000000;
constexpr int kMaxCycle = 5;

VuVec Position(const EdObjectRef &r, int *ok) {
    VuVec p{};
    *ok = EdGetObjectAttribute(r, EDATTR_POSITION, EDTYPE_VUVEC, &p, sizeof p);
    return p;
}

float Radius(const EdObjectRef &r) {
    float v = 1.0f;
    // The default is set again here because a failed read may have written to v.
    if (!(r.cls->flags & kClassRadius) ||
        !EdGetObjectAttribute(r, EDATTR_RADIUS, EDTYPE_FLOAT, &v, sizeof v))
        v = 1.0f;
    return v;
}

float Distance2(const VuVec &a, const VuVec &b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// out must hold 128 bytes. An object without a readable name gives an empty string, which
// ConfirmDestroy relies on to show its own wording.
void Name(const EdObjectRef &r, char *out) {
    char name[128] = {};
    if (EdGetObjectAttribute(r, EDATTR_NAME, EDTYPE_STRING, name, sizeof name)) {
        name[127] = 0;
        snprintf(out, 128, "%s", name);
    } else {
        out[0] = 0;
    }
}

void DrawSphere(const EdObjectRef &r, uint32_t colour) {
    int ok;
    const VuVec p = Position(r, &ok);
    if (!ok)
        return;
    float scale = 1.0f;
    if (!EdGetObjectAttribute(r, EDATTR_YSCALE, EDTYPE_FLOAT, &scale, sizeof scale))
        scale = 1.0f;
    EdDrawSphere(ZoVec{p.x, p.y, p.z}, colour, Radius(r), scale);
}

// Every object of every class, in class order, then object order.
template <class F> void EachObject(F f) {
    for (int c = 0; c < TheEdRegistry.classCount; c++) {
        EdClass *cls = &TheEdRegistry.classes[c];
        if (!cls->iface)
            continue;
        // The next object is looked up from the one just visited, so f must not delete the object
        // it is given.
        for (void *o = cls->iface->GetNextObject(nullptr); o; o = cls->iface->GetNextObject(o))
            f(EdObjectRef{cls, o});
    }
}

void DropRootMenu() {
    if (EduiMenu *root = TheEdLevel.rootMenu) {
        // The global is cleared before the close, so anything the close calls no longer finds this
        // menu as the root.
        TheEdLevel.rootMenu = nullptr;
        eduiMenuClose(root);
        eduiMenuDestroy(root);
    }
}

void DoneCb(EduiMenu *menu, EduiItem *, uint32_t) {
    EdLevelMenuDone(menu);
}

void ToolChosen(EduiMenu *menu, EduiItem *item, uint32_t) {
    TheClassEditor.currentTool = static_cast<EdTool *>(item->id);
    EdLevelMenuDone(menu);
}

void ToolsCb(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m =
        EdLevelNamedMenu(menu, "Tool List", TheClassEditor.toolList.head, &kColours, ToolChosen);
    if (!m)
        return;
    if (!m->first)
        eduiMenuAddItem(
            m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, DoneCb, "No Registered Tools"));
    eduiMenuFitWidth(m, 5);
}

void NewCb(EduiMenu *menu, EduiItem *, uint32_t) {
    // The class was left in pending by ClassChosen. On success AddObject has already made the new
    // object current, so the whole menu tree can go.
    if (TheClassEditor.AddObject(TheClassEditor.pending.cls)) {
        DropRootMenu();
        return;
    }
    EduiMenu *m = EdLevelSubMenu(menu, "New Object");
    if (!m)
        return;
    eduiMenuAddItem(
        m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, DoneCb, "Failed to create new object"));
    eduiMenuFitWidth(m, 5);
}

void ObjectChosen(EduiMenu *, EduiItem *item, uint32_t) {
    // The item's id holds only the object; its class comes from pending. An object without a
    // position still becomes current, but cursor and camera stay where they are.
    const EdObjectRef r{TheClassEditor.pending.cls, item->id};
    TheClassEditor.current = r;
    int ok;
    const VuVec p = Position(r, &ok);
    if (ok) {
        TheEdLevel.cursor = p;
        edcamSetPosition(&p.x);
    }
    DropRootMenu();
}

void ClassChosen(EduiMenu *menu, EduiItem *item, uint32_t) {
    auto *cls = static_cast<EdClass *>(item->id);
    // Only the class is known yet; the null object is filled in by neither NewCb nor ObjectChosen,
    // which read just the class.
    TheClassEditor.pending = {cls, nullptr};
    EduiMenu *m = EdLevelSubMenu(menu, cls->name);
    if (!m)
        return;
    eduiMenuAddItem(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, NewCb, "New"));
    // Existing objects are listed only for a class with a name member, since the name is all that
    // tells the items apart. Other classes offer just New.
    if (FindMemberByFlags(cls, EDATTR_NAME, 1) && cls->iface) {
        for (void *o = cls->iface->GetNextObject(nullptr); o; o = cls->iface->GetNextObject(o)) {
            char name[128];
            Name({cls, o}, name);
            eduiMenuAddItem(m, eduiItemCreateCommand(o, &kColours, 0, 0, ObjectChosen, name));
        }
    }
    eduiMenuFitWidth(m, 5);
}

void ClassesCb(EduiMenu *menu, EduiItem *, uint32_t) {
    EduiMenu *m = EdLevelSubMenu(menu, "Class List");
    if (!m)
        return;
    for (int c = 0; c < TheEdRegistry.classCount; c++) {
        EdClass *cls = &TheEdRegistry.classes[c];
        if (!(cls->flags & kClassHidden))
            eduiMenuAddItem(m, eduiItemCreateCommand(cls, &kColours, 0, 0, ClassChosen, cls->name));
    }
    if (!TheEdRegistry.classCount)
        eduiMenuAddItem(
            m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, DoneCb, "No Registered Classes"));
    eduiMenuFitWidth(m, 5);
}

void ConfirmClosed(EduiMenu *menu, EduiMenu *) {
    // The pointer is compared first so that closing an older menu cannot drop a newer question.
    if (TheClassEditor.confirmMenu == menu)
        TheClassEditor.confirmMenu = nullptr;
    eduiMenuDestroy(menu);
}

void AnswerCb(EduiMenu *menu, EduiItem *item, uint32_t) {
    if (item->id) {
        EdObjectRef r = TheClassEditor.pending;
        // Forget runs before the delete so that hover and current never refer to a destroyed
        // object. The No item has a null id and skips all of this.
        TheClassEditor.Forget(r);
        if (r.cls && r.cls->iface && r.object)
            r.cls->iface->DeleteObject(r.object);
        TheClassEditor.pending = {};
    }
    if (TheClassEditor.confirmMenu == menu)
        TheClassEditor.confirmMenu = nullptr;
    eduiMenuClose(menu);
    eduiMenuDestroy(menu);
}
} // namespace

int EdGetObjectAttribute(const EdObjectRef &r, uint32_t mask, int type, void *buffer, int size) {
    // The lookup yields both the member and the object to read it from, so the call below uses
    // m.object, not r.object. A missing class, object or member returns 0, and callers then use
    // their own default.
    EdMemberObject m{};
    if (!r.cls || !r.object || !FindMemberObject(r.cls, &m, r.object, mask, 1) || !m.member)
        return 0;
    return m.member->GetAttribute(m.object, mask, type, buffer, size);
}

int EdSetObjectAttribute(const EdObjectRef &r, uint32_t mask, int type, const void *buffer,
                         int size) {
    EdMemberObject m{};
    if (!r.cls || !r.object || !FindMemberObject(r.cls, &m, r.object, mask, 1) || !m.member)
        return 0;
    return m.member->SetAttribute(m.object, mask, type, buffer, size);
}

void EdClassEditorReset() {
    // The editor is destroyed and rebuilt in place, so its address stays valid while its fields
    // return to their initial values. Init has to run again before the tools are listed.
    TheClassEditor.~ClassEditor();
    new (&TheClassEditor) ClassEditor();
    EdToolsReset();
}

void ClassEditor::Init(uintptr_t *top, uintptr_t *end, int) {
    EdRegistryInit(&TheEdRegistry, top, end, 32, 32, 10);
    RegisterBaseTypes(&TheEdRegistry);
    toolList.AddTail(&TheCursorTool);
    toolList.AddTail(&TheSplineTool);
    currentTool = &TheCursorTool;
}

void ClassEditor::Serialise(EdStream *s) {
    if (!s->IsInput()) {
        // Types and classes go before the objects, and reading below keeps the same order.
        SerialiseTypesAndClasses(&TheEdRegistry, s);
        SerialiseObjects(&TheEdRegistry, s, nullptr);
        return;
    }
    if (!s->filePool || !s->filePool->top) {
        ZO_ERROR("Uninitialised Memory Pool");
        return;
    }
    // The file's own type and class lists, in a registry of their own.
    constexpr size_t kNeed =
        sizeof(EdType) * 50 + sizeof(EdClass) * 50 + sizeof(EdMapping) * 10 + 3 * 16;
    auto *file = static_cast<EdRegistry *>(EdMemPoolAlloc(s->filePool, sizeof(EdRegistry)));
    // The difference is unsigned and would wrap to a huge value if top had passed end, so that
    // case has its own test beside the size check.
    const uintptr_t room = file ? s->filePool->end - *s->filePool->top : 0;
    if (!file || *s->filePool->top > s->filePool->end || room <= kNeed) {
        ZoDebugMsgProlog(__FILE__, __LINE__)("Class Editor: no room to read the classes");
        return;
    }
    // EdRegistryInit advances the local top past the file's lists. It is written back before
    // anything is read, so later allocations from the pool start beyond them.
    uintptr_t top = *s->filePool->top, end = s->filePool->end;
    EdRegistryInit(file, &top, &end, 50, 50, 10);
    *s->filePool->top = top;
    SerialiseTypesAndClasses(file, s);
    // The objects go into the live registry, while the file's own lists are passed along because
    // its types and classes may differ from those registered now.
    SerialiseObjects(&TheEdRegistry, s, file);
}

void ClassEditor::Refresh() {
    for (int c = 0; c < TheEdRegistry.classCount; c++)
        if (EdClassInterface *i = TheEdRegistry.classes[c].iface)
            i->RefreshObjects();
}

void ClassEditor::Update(EdInput *input) {
    if (confirmMenu) {
        TheEdLevel.cameraEnabled = 0;
        TheEdLevel.menuEnabled = 0;
        eduiMenuUpdate(confirmMenu, input->pad, input->frameTime);
        // The menu has seen these buttons already; taking them away keeps the press that answers
        // the question from also reaching the current tool.
        input->Consume(ZOPAD_UP | ZOPAD_DOWN | ZOPAD_CROSS | ZOPAD_TRIANGLE);
        // An answer given during the menu update clears confirmMenu, and the frame then carries on
        // with normal updating.
        if (confirmMenu)
            return;
    }
    TheEdLevel.cameraEnabled = 1;
    TheEdLevel.menuEnabled = 1;
    if (currentTool)
        currentTool->Update(input);
    // Tested after the tool has run, because the tool may have changed or removed the current
    // object.
    if (current.object)
        UpdateClassObject(current.cls, current.object);
}

void ClassEditor::Draw() {
    if (currentTool)
        currentTool->Draw();
    if (hover.object)
        DrawSphere(hover, 0x80808080);
    if (current.object) {
        DrawSphere(current, 0x80800000);
        DrawClassObject(current.cls, current.object, 1);
    }
    // The current object was drawn above with 1 as the last argument, whether or not its class has
    // the flag, so it is left out here.
    EachObject([&](const EdObjectRef &r) {
        if ((r.cls->flags & kClassDrawHook) && r != current)
            DrawClassObject(r.cls, r.object, 0);
    });
    EachObject([&](const EdObjectRef &r) {
        if ((r.cls->flags & kClassSpheres) && r != current && r != hover)
            DrawSphere(r, 0x80000080);
    });
    if (confirmMenu)
        eduiMenuDraw(confirmMenu);
}

void ClassEditor::AddMenuItems(EduiMenu *menu) {
    eduiMenuAddItem(menu, eduiItemCreateCommand(nullptr, &kColours, 0, 0, ToolsCb, "Tools..."));
    eduiMenuAddItem(menu, eduiItemCreateCommand(nullptr, &kColours, 0, 0, ClassesCb, "Objects..."));
}

int ClassEditor::FindObject(const VuVec &cursor, EdObjectRef *out, int requireInside) {
    float best = FLT_MAX;
    EdObjectRef found{};
    EachObject([&](const EdObjectRef &r) {
        if (!(r.cls->flags & kClassPicked))
            return;
        int ok;
        const VuVec p = Position(r, &ok);
        if (!ok)
            return;
        const float d = Distance2(p, cursor);
        // The strict comparison keeps the first of several equally near objects, in class order.
        // Distances stay squared throughout, which spares a square root.
        if (d < best) {
            best = d;
            found = r;
        }
    });
    if (found.object && requireInside) {
        // Only the nearest object is tested against its radius. With radius 2 and distance 3, 4 is
        // less than 9 and nothing is found; a cursor exactly on the radius still counts as inside.
        const float radius = Radius(found);
        if (radius * radius < best)
            found = {};
    }
    *out = found;
    return found.object != nullptr;
}

int ClassEditor::CycleObjects(const VuVec &cursor, EdObjectRef *out, const EdObjectRef &cur) {
    EdObjectRef list[kMaxCycle];
    int n = 0;
    EachObject([&](const EdObjectRef &r) {
        // Objects past the first five that enclose the cursor are ignored, which keeps the list
        // within its array.
        if (n >= kMaxCycle || !(r.cls->flags & kClassPicked))
            return;
        int ok;
        const VuVec p = Position(r, &ok);
        const float radius = Radius(r);
        if (ok && Distance2(p, cursor) < radius * radius)
            list[n++] = r;
    });
    // With no candidate out is left untouched, whereas FindObject writes an empty reference.
    if (!n)
        return 0;
    // If cur is not in the list the first entry is taken; otherwise the one after it, wrapping at
    // the end: with three entries and cur at index 2, (2 + 1) % 3 gives 0.
    int next = 0;
    for (int i = 0; i < n; i++)
        if (list[i] == cur)
            next = (i + 1) % n;
    *out = list[next];
    return 1;
}

void ClassEditor::ConfirmDestroy(const EdObjectRef &r) {
    // Only one question can be open, because pending holds a single object for AnswerCb to delete.
    if (!r.object || confirmMenu)
        return;
    pending = r;
    char name[128], title[160];
    Name(r, name);
    // The longest result fits: 17 characters of text, 127 of name and the terminator make 145 of
    // the 160 bytes.
    snprintf(title, sizeof title, "Destroy Object : %s", name[0] ? name : "no name");
    EduiMenu *m = eduiMenuCreate(160, 50, 300, 50, nullptr, ConfirmClosed, title);
    if (!m)
        return;
    eduiMenuAddItem(
        m, eduiItemCreateCommand(reinterpret_cast<void *>(1), &kColours, 0, 0, AnswerCb, "Yes"));
    eduiMenuAddItem(m, eduiItemCreateCommand(nullptr, &kColours, 0, 0, AnswerCb, "No"));
    eduiMenuFitWidth(m, 5);
    confirmMenu = m;
}

void ClassEditor::NameAndPlace(const EdObjectRef &r) {
    if (FindMemberByFlags(r.cls, EDATTR_NAME, 1)) {
        char name[128] = {};
        // The number is the class's object count as it stands after creation: a class called Rock
        // reporting 4 objects gives Rock4.
        snprintf(name, sizeof name, "%s%d", r.cls->name,
                 r.cls->iface ? r.cls->iface->GetNumObjects() : 0);
        // The name member takes what fits of it.
        EdMemberObject m{};
        if (FindMemberObject(r.cls, &m, r.object, EDATTR_NAME, 1) && m.member &&
            m.member->size > 0 && m.member->size <= int(sizeof name)) {
            // Cuts the text to the member's own size: a 16-byte member keeps at most 15 characters
            // and the terminator.
            name[m.member->size - 1] = 0;
            m.member->SetAttribute(m.object, EDATTR_NAME, EDTYPE_STRING, name, sizeof name);
        }
    }
    // The result is ignored, so a class without a position member is still accepted.
    EdSetObjectAttribute(r, EDATTR_POSITION, EDTYPE_VUVEC, &TheEdLevel.cursor, sizeof(VuVec));
}

void ClassEditor::Forget(const EdObjectRef &r) {
    if (hover == r)
        hover = {};
    if (current == r)
        current = {};
}

int ClassEditor::CloneObject(const EdObjectRef &source) {
    if (!source.cls || !source.cls->iface || !source.object)
        return 0;
    void *o = source.cls->iface->CreateObject();
    if (!o)
        return 0;
    const EdObjectRef copy{source.cls, o};
    if (copy.cls != source.cls) {
        ZO_ERROR("Can not cop object of different class");
        return 0;
    }
    // The order matters: members are copied first, then the class's own CopyObject runs, and
    // NameAndPlace comes last so the copied name and position give way to new ones.
    CopyMembers(source.cls, o, source.object);
    source.cls->iface->CopyObject(o, source.object);
    NameAndPlace(copy);
    current = copy;
    return 1;
}

int ClassEditor::AddObject(EdClass *c) {
    if (!c || !c->iface)
        return 0;
    void *o = c->iface->CreateObject();
    if (!o)
        return 0;
    // The object is named and placed before it becomes current. A null class, a class without an
    // interface or a failed creation returns 0 and leaves the selection alone.
    NameAndPlace({c, o});
    current = {c, o};
    return 1;
}

int ClassEditor::AddObjectOfClass(int classIndex) {
    // A null class from the lookup needs no check here, as AddObject refuses it.
    return AddObject(GetClass(&TheEdRegistry, classIndex));
}

void ClassEditor::RemoveObject(EdObjectRef *r) {
    if (!r->object)
        return;
    Forget(*r);
    if (r->cls && r->cls->iface)
        r->cls->iface->DeleteObject(r->object);
    *r = {};
}
