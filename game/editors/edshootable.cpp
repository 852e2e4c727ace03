/*
 * Makes the level editor's shootable objects and turns them into the records that the game uses.
 * Registration walks a member table and builds one typed reference and one control per row, all
 * carved from the game's big buffer. The objects live in one list on the helper, in blocks and
 * text buffers from the Kovo pool, and a level load or a reset empties that list. A choice menu
 * runs from OpenChoices through the control's Fill to EntryChosen, with the control in between
 * kept in shared state by kind. EdShootableToRecord reads an object's fields back out by list
 * index.
 */
#include "edshootable.h"

#include "game/framework/levcontrol.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>

#include "game/creatures/gameaihooks.h"
#include "game/framework/gamesys.h"
#include "game/framework/readcfg_global.h"
#include "game/framework/startup.h"
#include "gameapi/KovoSDK/Engine/Memory.h"
#include "gameapi/ai/aisys/aisys.h"
#include "gameapi/edlevel/eddraw.h"
#include "gameapi/edlevel/edlevel.h"
#include "gameapi/edlevel/edrigid.h"
#include "gameapi/edtools/edui.h"
#include "gameapi/effects/objects/part.h"
#include "gameapi/vfx/vfx_sys.h"
#include "zoerror.h"
#include "zospecial.h"
#include "zostring.h"

EdShootableHelper TheEdShootableHelper;

namespace {
constexpr EduiColourSet kColours = {0x80000000, 0x80ff0000, 0x80808080, 0x80404040};
constexpr uint32_t kClassSpheres = 8; // the class editor draws every object's shape
constexpr int kText = 128;
constexpr int kMaxEffects = 128;

constexpr int kKinds = EDGAMECTL_KINDS;

// The control whose choice menu was opened last, one per control class; the
// subsystem that forgets the objects when a new level's pool is set up.
struct ShootableState {
    // Indexed by Kind(). A menu entry's callback receives no control, so EntryChosen finds it
    // here; OpenChoices must have stored it first.
    EdGameControl *current[kKinds];
};
ShootableState St;

// Hooks level loading without touching the helper's own interface. It has to be in the subsystem
// list, which RegisterShootableClass sees to.
class ShootableLevelLoad final : public EdSubSystem {
  public:
    void LevelLoad(uintptr_t *, uintptr_t *, int) override { TheEdShootableHelper.Forget(); }
};
ShootableLevelLoad TheShootableLevelLoad;

EdShootable *Of(void *o) {
    return static_cast<EdShootable *>(o);
}

// Either flag is enough. A missing flag array or an id at or past genFlagCount reads as off, so
// this can be asked before the flags exist.
bool EditorsOn() {
    const uint8_t *f = GameSys.genFlags;
    auto on = [f](int id) { return f && id < GameSys.genFlagCount && f[id]; };
    return on(GF_Editors) || on(GF_LevEdit);
}

// Text members: a value that arrives for an object without its buffer gets one.
class EdRefShootableText final : public EdRef {
  public:
    using EdRef::EdRef;
    int SetMember(void *object, int type, const void *buffer, int bufferSize) override {
        char **slot = reinterpret_cast<char **>(static_cast<uint8_t *>(object) + offset);
        // The type is checked before allocating, so a value of the wrong type costs no pool
        // memory. The buffer must be in the slot before the base call handles the value.
        if (!*slot && CheckType(type))
            *slot = EdShootableText();
        return EdRef::SetMember(object, type, buffer, bufferSize);
    }
};

// One copy is made per control kind, so the kind is fixed in the function itself. An item without
// a label sets an empty text, and the menu is finished even when no control is stored.
template <int K> void EntryChosen(EduiMenu *menu, EduiItem *item, uint32_t) {
    if (EdGameControl *c = St.current[K])
        c->SetValue(item->label ? item->label : "");
    EdLevelMenuDone(menu);
}
// Entry i must be EntryChosen<i>: Entry picks by Kind(), and OpenChoices stores the control under
// that same number. A new kind needs another row here, or its slot is a null pointer.
constexpr void (*kChosen[kKinds])(EduiMenu *, EduiItem *, uint32_t) = {
    EntryChosen<0>, EntryChosen<1>, EntryChosen<2>, EntryChosen<3>, EntryChosen<4>};

void Entry(EduiMenu *menu, void *id, EdGameControl *c, const char *label) {
    eduiMenuAddItem(menu, eduiItemCreateCommand(id, &kColours, 0, 0, kChosen[c->Kind()], label));
}

void OpenChoices(EduiMenu *menu, EduiItem *item, uint32_t) {
    // The untyped id is read as an EdControl first and then cast down, so the compiler can adjust
    // the address if the base does not sit at the start.
    auto *c = static_cast<EdGameControl *>(static_cast<EdControl *>(item->id));
    St.current[c->Kind()] = c;
    EduiMenu *sub = EdControlOpenSubMenu(menu, c->Title());
    if (!sub)
        return;
    // The width is fitted after Fill, when the entries it has to hold are there.
    c->Fill(sub);
    eduiMenuFitWidth(sub, 5);
}

// Carves n bytes, 16-aligned, from the game's pool.
void *Carve(size_t n) {
    // EdCarve moves pointer-sized copies, while BigBufferTop holds 32 bits. The moved top must be
    // written back, or the next carve would start from the old position; the copy of the end is
    // dropped.
    uintptr_t top = BigBufferTop, end = BigBufferEnd;
    void *at = EdCarve(&top, &end, n);
    BigBufferTop = uint32_t(top);
    return at;
}

// Returns null when the carve fails, so callers must test the result before using it. The object
// is built in place in the big buffer and must not be passed to delete.
template <class T, class... A> T *Make(A... args) {
    void *at = Carve(sizeof(T));
    return at ? new (at) T(args...) : nullptr;
}

// The numbers are bit positions, not masks: 9 stands for 1 << 9, or 512, in shootAttribs. The row
// with -1 ends the list.
const EdBitEntry kShootBits[] = {{8, "InitialActive"}, {9, "Targetable"}, {10, "NotLockable"},
                                 {11, "Vortex"},       {12, "SmartBomb"}, {13, "UseCollRadiusVec"},
                                 {14, "Grow"},         {-1, nullptr}};
const EdBitEntry kVulnerableBits[] = {{0, "Red Vulnerable"},
                                      {1, "Blue Vulnerable"},
                                      {2, "green Vulnerable"},
                                      {3, "White Vulnerable"},
                                      {4, "Brown Vulnerable"},
                                      {5, "Black Vulnerable"},
                                      {6, "Generic"},
                                      {7, "Splash"},
                                      {8, "NotAi"},
                                      {9, "NotPlayer"},
                                      {10, "NotShootable"},
                                      {11, "Kelo"},
                                      {-1, nullptr}};

// The order matters: the value indexes kTypes in RegisterShootableClass, so a kind added or moved
// here needs the same change there.
enum MemberKind { kVec, kString, kFloat, kInt };
struct Member {
    const char *name;
    MemberKind kind;
    int offset;
    uint32_t flags;
    EdControl *(*control)();
};

// The offset is later added to the object's own address, so EdShootableFields must begin exactly
// where the EdShootable does.
#define FIELD(f) int(offsetof(EdShootableFields, f))
// The limits are template arguments so that each range becomes a function without parameters,
// which fits the table's plain control pointer.
template <int Lo, int Hi> EdControl *Floats() {
    return Make<EdFloatControl>(Lo, Hi);
}
template <int Lo, int Hi> EdControl *Ints() {
    return Make<EdIntControl>(Lo, Hi);
}
template <class T> EdControl *Plain() {
    return Make<T>();
}
EdControl *ShootBits() {
    return Make<EdBitToggleControl>(kShootBits);
}
EdControl *VulnerableBits() {
    return Make<EdBitToggleControl>(kVulnerableBits);
}
struct LabelControl : EdControl {};

// Rows are registered in this order. The spare text of a special object has no row, though
// EdShootableToRecord passes it on.
const Member kMembers[] = {
    {"Pos", kVec, FIELD(pos), EDATTR_POSITION, Plain<EdVectorControl>},
    {"Name", kString, FIELD(name), EDATTR_NAME, Plain<EdStringControl>},
    {"Detonate", kString, FIELD(detonate), 0, Plain<EdPartControl>},
    {"Action", kString, FIELD(action), 0, Plain<LabelControl>},
    {"Effect", kString, FIELD(effect), 0, Plain<EdEffectControl>},
    {"Cutscene", kString, FIELD(cutscene), 0, Plain<EdCutSceneControl>},
    {"Message", kString, FIELD(message), 0, Plain<EdMessageControl>},
    {"Message Val", kFloat, FIELD(messageVal), 0, Floats<0, 100>},
    {"InvMessage", kString, FIELD(invMessage), 0, Plain<EdMessageControl>},
    {"Inv Message Val", kFloat, FIELD(invMessageVal), 0, Floats<0, 100>},
    {"Max Target Range", kFloat, FIELD(maxTargetRange), 0, Floats<0, 300>},
    {"ForceField", kString, FIELD(forceField), 0, Plain<LabelControl>},
    {"MinPickups", kInt, FIELD(minPickups), 0, Ints<0, 100>},
    {"MaxPickups", kInt, FIELD(maxPickups), 0, Ints<0, 100>},
    {"NotVulnerable", kInt, FIELD(notVulnerable), 0, Ints<0, 1>},
    {"InitialHits", kInt, FIELD(initialHits), 0, Ints<0, 1000>},
    {"HealthPickupChance", kFloat, FIELD(healthPickupChance), 0, Floats<0, 1000>},
    {"SpecialObject0", kString, FIELD(special[0].name), 0, Plain<EdObjectNameControl>},
    {"SpecialObject1", kString, FIELD(special[1].name), 0, Plain<EdSpecialObjectNameControl>},
    {"SpecialObject2", kString, FIELD(special[2].name), 0, Plain<EdSpecialObjectNameControl>},
    {"SpecialObject3", kString, FIELD(special[3].name), 0, Plain<EdSpecialObjectNameControl>},
    {"SpecialObject4", kString, FIELD(special[4].name), 0, Plain<EdSpecialObjectNameControl>},
    {"SpecialObject5", kString, FIELD(special[5].name), 0, Plain<EdSpecialObjectNameControl>},
    {"SpecialObject6", kString, FIELD(special[6].name), 0, Plain<EdSpecialObjectNameControl>},
    {"SpecialObject7", kString, FIELD(special[7].name), 0, Plain<EdSpecialObjectNameControl>},
    {"BlastDamage", kInt, FIELD(blastDamage), 0, Ints<0, 1000>},
    {"BlastRadius", kFloat, FIELD(blastRadius), 0, Floats<0, 1000>},
    {"Wobble Scale", kFloat, FIELD(wobbleScale), 0, Floats<0, 1000>},
    {"Collision Radius", kFloat, FIELD(collisionRadius), EDATTR_RADIUS, Floats<0, 50>},
    {"ColRadius Y Scale", kFloat, FIELD(collisionYScale), EDATTR_YSCALE, Floats<0, 50>},
    {"Colision Vec X", kFloat, FIELD(collisionVec[0]), 0, Floats<0, 50>},
    {"Colision Vec Y", kFloat, FIELD(collisionVec[1]), 0, Floats<0, 50>},
    {"Colision Vec Z", kFloat, FIELD(collisionVec[2]), 0, Floats<0, 50>},
    {"ShootAttribs", kInt, FIELD(shootAttribs), 0, ShootBits},
    {"Vulnerability", kInt, FIELD(vulnerability), 0, VulnerableBits},
};
#undef FIELD
} // namespace

char *EdShootableText() {
    // Returns null when the pool is not set up or has 32 bytes or fewer left. The end is compared
    // with the top before subtracting, because an unsigned difference would wrap to a huge number
    // if the top had passed it.
    if (!KovoPool.top || KovoPool.end <= *KovoPool.top || KovoPool.end - *KovoPool.top <= 32)
        return nullptr;
    void *b = KovoMemAlloc(EDSHOOT_TEXT);
    if (b)
        memset(b, 0, EDSHOOT_TEXT);
    return static_cast<char *>(b);
}

void *EdShootableHelper::GetNextObject(void *object) {
    // Null starts the walk at the head, and the last object's next ends it, so a caller can loop
    // by passing back each result.
    return object ? Of(object)->next : objects.head;
}

void *EdShootableHelper::CreateObject() {
    if (!KovoPool.top) {
        ZO_ERROR("Uninitialised Memory Pool");
        return nullptr;
    }
    // The size is rounded up to the whole class in steps of 16: class 9 means 160 bytes.
    // DeleteObject derives the class from the same sizeof, so a freed block returns to the list it
    // can be reused from.
    const int k = KovoMemSizeClass(sizeof(EdShootable));
    const uint32_t size = uint32_t(k + 1) * 16;
    void *block = nullptr;
    // A freed block is preferred to fresh memory. Fresh memory needs more than size + 15 bytes
    // left, so a 160-byte block needs at least 176.
    if (KovoPool.heads[k])
        block = AllocFromPool(k);
    else if (KovoPool.end > *KovoPool.top && KovoPool.end - *KovoPool.top > size + 15)
        block = KovoMemAlloc(size);
    if (!block)
        return nullptr;
    // A reused block still holds old contents, so all of it is cleared, rounding included, before
    // construction.
    memset(block, 0, size);
    EdShootable *s = new (block) EdShootable();
    // Text buffers are made up front just for editing; otherwise EdRefShootableText supplies one
    // when a value arrives. Any of them can be null if the pool runs short, so readers must test.
    if (EditorsOn()) {
        s->name = EdShootableText();
        for (auto &p : s->special) {
            p.name = EdShootableText();
            p.spare = EdShootableText();
        }
        for (char **t : {&s->action, &s->detonate, &s->effect, &s->cutscene, &s->message,
                         &s->invMessage, &s->forceField})
            *t = EdShootableText();
        s->collisionRadius = s->collisionYScale = 1.0f;
    }
    objects.AddTail(s);
    return s;
}

void EdShootableHelper::DeleteObject(void *object) {
    if (!object)
        return;
    EdShootable *s = Of(object);
    // The object has to leave the list while its links are still intact, before the destructor and
    // the return to the pool.
    objects.Remove(s);
    s->~EdShootable();
    FreeToPool(s, KovoMemSizeClass(sizeof(EdShootable)));
}

void EdShootableHelper::CopyObject(void *copy, void *source) {
    EdShootable *c = Of(copy), *src = Of(source);
    const VuVec &cur = TheEdLevel.cursor;
    c->pos = VuVec{cur.x, cur.y, cur.z, 1.0f};
    // The special objects move by the same offset as the shootable, which keeps their layout. With
    // the source at (10, 0, 5) and the cursor at (12, 0, 9), each copied instance shifts by (2, 0,
    // 4).
    const ZoVec offset{c->pos.x - src->pos.x, c->pos.y - src->pos.y, c->pos.z - src->pos.z};
    SpecialObjectManager &m = TheSpecialObjectManager;
    // The names are read from the copy, so they must already be filled in when this runs. A null
    // name, or one that matches no instance when case is ignored, is passed over.
    for (auto &p : c->special) {
        if (!p.name)
            continue;
        SpecialInstance *found = m.instances.head;
        while (found && ZoStrICmp(found->name, p.name) != 0)
            found = found->next;
        if (!found)
            continue;
        auto *made = static_cast<SpecialInstance *>(static_cast<EditorObject *>(m.CreateObject()));
        // Stopping here leaves the remaining names as they were, still naming the source's
        // instances.
        if (!made)
            return;
        made->special = found->special;
        snprintf(made->name, sizeof made->name, "SpecialObject%d", int(m.instances.count));
        // The copy's text is changed to the new instance's name, so that it no longer refers to
        // the source's instance.
        ZoStrNCpy(p.name, made->name, EDSHOOT_TEXT);
        made->matrix = found->matrix;
        ZoMtxTranslate(&made->matrix, &offset);
        made->visible = found->visible;
    }
}

void EdShootableHelper::UpdateObject(void *object) {
    EdShootable *s = Of(object);
    for (int k = 0; k < EDSHOOT_SPECIALS; k++) {
        if (!s->special[k].name)
            continue;
        // Cleared before the lookup, so an emptied name or a missing scene does not leave the
        // previous special in place. A null name skips the slot untouched.
        ZoSpecialClear(&s->parts[k].special);
        if (TheEdLevel.scene && s->special[k].name[0])
            ZoSpecialFind(TheEdLevel.scene, &s->parts[k].special, s->special[k].name, 0);
    }
}

void EdShootableHelper::DrawObject(void *object, int) {
    EdShootable *s = Of(object);
    VuMtx m = ZoMtxIdentityConst;
    // Row 3 of the matrix is the translation. The parts are drawn at the object's position without
    // rotation, and the cross marks that spot even if no part exists.
    m.m[3][0] = s->pos.x;
    m.m[3][1] = s->pos.y;
    m.m[3][2] = s->pos.z;
    for (SpecialInstance &p : s->parts)
        if (ZoSpecialExists(&p.special))
            ZoSpecialDrawAt(&p.special, &m);
    EdDrawAxisCross(ZoVec{s->pos.x, s->pos.y, s->pos.z}, 0xFF0000FF, 2.0f);
}

namespace {
// The editor's ShootAttribs bits and the record flags they stand for.
constexpr struct {
    int bit;
    uint64_t flag;
} kAttribFlags[] = {{8, SHOOT_DEFAULT}, {9, SHOOT_TARGETABLE}, {10, SHOOT_NOT_LOCKABLE},
                    {11, SHOOT_VORTEX}, {12, SHOOT_BOMB},      {13, SHOOT_COLLRADIUSVEC}};
// The editor's Vulnerability bits as damage kinds: the colours and Generic
// as they stand, Kelo its own kind, NotAi and NotPlayer leave a team out.
uint32_t Kinds(int32_t bits) {
    uint32_t k = uint32_t(bits) & KIND_COLOURS;
    if (bits & (1 << 11))
        k |= KIND_KELO;
    // Bits 8 and 9 work in reverse: set means the team is left out. Thus bits of 0 still give
    // KIND_AI | KIND_PLAYER.
    if (!(bits & (1 << 8)))
        k |= KIND_AI;
    if (!(bits & (1 << 9)))
        k |= KIND_PLAYER;
    return k;
}
// Folds null and empty text into null, so the record has one way to say that nothing is set.
const char *Text(const char *t) {
    return t && t[0] ? t : nullptr;
}
} // namespace

int EdShootableCount() {
    return TheEdShootableHelper.objects.count;
}

void EdShootableToRecord(int index, Shootable *out) {
    // The list is walked from the head for each call. An index past the end leaves a default
    // record in out.
    EdShootable *e = TheEdShootableHelper.objects.head;
    for (int i = 0; e && i < index; i++)
        e = e->next;
    *out = Shootable{};
    if (!e)
        return;
    Shootable &r = *out;
    // The record takes pointers into the object's text buffers, not copies, so it must not outlive
    // the object or its pool.
    r.name = Text(e->name) ? e->name : "";
    // Unnamed slots are closed up: names in slots 0 and 3 become objects 0 and 1. Names beyond
    // SHOOT_OBJS are dropped.
    for (const auto &p : e->special)
        if (Text(p.name) && r.objectCount < SHOOT_OBJS) {
            r.objects[r.objectCount][0] = p.name;
            r.objects[r.objectCount][1] = Text(p.spare);
            r.objectCount++;
        }
    r.keloPickupsMin = e->minPickups;
    r.keloPickupsMax = e->maxPickups;
    r.detonatePart = Text(e->detonate);
    r.effect = Text(e->effect);
    r.cutScene = Text(e->cutscene);
    r.invUntil = Text(e->invMessage);
    r.invUntilValue = e->invMessageVal;
    r.forceField = Text(e->forceField);
    r.maxTargetRange = e->maxTargetRange;
    r.message = Text(e->message);
    r.messageValue = e->messageVal;
    r.messageMode = r.message ? 1 : 0;
    r.blastRadius = e->blastRadius;
    r.blastDamage = e->blastDamage;
    r.hits = e->initialHits;
    r.vulnerable = Kinds(e->vulnerability);
    // Kinds adds both teams unless bits 8 and 9 are set, so the team kinds are masked off again
    // and just the damage kinds remain.
    r.notVulnerable = e->notVulnerable ? Kinds(e->notVulnerable) & ~(KIND_AI | KIND_PLAYER) : 0;
    r.wobbleScale = e->wobbleScale;
    r.healthPickup = e->healthPickupChance;
    r.collRadius = e->collisionRadius;
    r.collRadiusScale = e->collisionYScale;
    r.collRadiusVec = {e->collisionVec[0], e->collisionVec[1], e->collisionVec[2], 0};
    // No row in kMembers sets this, so an object found by index gets 100.
    r.keloTarget = 100;
    for (const auto &b : kAttribFlags)
        if (e->shootAttribs & (1 << b.bit))
            r.flags |= b.flag;
}

void EdShootableHelper::Forget() {
    // The list is dropped as a whole instead of through DeleteObject, since the pool behind the
    // blocks is being set up anew.
    objects.Clear();
}

void RegisterShootableClass() {
    uintptr_t top = BigBufferTop;
    RegisterRigidClass(&top);
    // Must be stored before the first Carve below, which reads BigBufferTop; otherwise the members
    // would overlap what the rigid class took.
    BigBufferTop = uint32_t(top);
    EdClass *c = AddClass(&TheEdRegistry, "Shootable", &TheEdShootableHelper, kClassSpheres);
    if (!c)
        return;
    for (const Member &m : kMembers) {
        static const char *const kTypes[] = {"VuVec", "String*", "Float", "Int"};
        // The size chosen here must match the class constructed below for the same kind.
        void *at = Carve(m.kind == kString ? sizeof(EdRefShootableText) : sizeof(EdRef));
        EdControl *control = m.control();
        // Running out of memory ends the registration at this row; the rows before it stay
        // registered.
        if (!at || !control)
            return;
        // Texts pass their buffer's capacity; the other kinds pass 0.
        const int size = m.kind == kString ? EDSHOOT_TEXT : 0;
        EdRef *ref = m.kind == kString
                         ? static_cast<EdRef *>(new (at) EdRefShootableText(
                               kTypes[m.kind], m.name, m.offset, size, m.flags, control))
                         : new (at) EdRef(kTypes[m.kind], m.name, m.offset, size, m.flags, control);
        AddMember(c, ref);
    }
    EdSubSystemAdd(&TheEdSubSystems, &TheShootableLevelLoad);
}

void EdShootableReset() {
    TheEdShootableHelper.objects.Clear();
    St = ShootableState{};
    // The links are cleared so that the object, which is static and outlives a reset, can be added
    // to a list afresh.
    TheShootableLevelLoad.next = TheShootableLevelLoad.prev = nullptr;
}

// ---- Game controls ----

void EdGameControl::AddMenuItem(EduiMenu *menu, EdRef *r, void *o) {
    // A member that is not a string gets no menu item, and the control keeps its earlier ref and
    // object.
    if (!CheckType(r, EDTYPE_STRING))
        return;
    ref = r;
    object = o;
    AddItem(menu, r->name, OpenChoices);
}

int EdGameControl::Format(char *b, int n) {
    char text[kText];
    GetValue(text, kText);
    // A ref named "Message" with the value "Open" gives "Message Open". Output longer than n is
    // cut, and a missing name becomes empty text.
    snprintf(b, size_t(n), "%s %s", ref && ref->name ? ref->name : "", text);
    return 1;
}

void EdMessageControl::Fill(EduiMenu *menu) {
    AIMessageBoard *board = GameAIMessageBoard();
    // Without a message board the loop does not start and the menu stays empty.
    for (AIMessage *m = board ? AISysNextMessage(board, nullptr) : nullptr; m;
         m = AISysNextMessage(board, m)) {
        char name[AIMESSAGE_NAME_SIZE + 1];
        AISysMessageName(m, name);
        Entry(menu, m, this, name);
    }
}

void EdActionControl::Fill(EduiMenu *menu) {
    // The chain ends at null or at the first explosion without a name.
    for (RigidExplosion *e = GlobalConfig.explosions; e && e->name; e = e->next)
        Entry(menu, e, this, e->name);
}

void EdPartControl::Fill(EduiMenu *menu) {
    for (int i = 0; i < PartGetNumTypes(); i++) {
        const PartType *t = PartGetType(i);
        if (!t || !t->name[0])
            break;
        // The extra zeroed byte ends the text even when the type's name fills all PART_NAME
        // characters.
        char name[PART_NAME + 1] = {};
        memcpy(name, t->name, PART_NAME);
        Entry(menu, reinterpret_cast<void *>(intptr_t(i)), this, name);
    }
}

void EdEffectControl::Fill(EduiMenu *menu) {
    const int n = VFX_GetNumDescriptions();
    // Stops after kMaxEffects entries or at the first unnamed description, so later ones are not
    // offered. Ids count from 1, which keeps the first entry's id from being null.
    for (int i = 0; i < n && i < kMaxEffects; i++) {
        const char *name = VFX_GetDescriptionName(i);
        if (!name || !name[0])
            break;
        Entry(menu, reinterpret_cast<void *>(intptr_t(i + 1)), this, name);
    }
}
