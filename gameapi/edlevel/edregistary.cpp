/*
 * Keeps tables of types and classes whose members are described by name, offset, size and
 * attribute flags, and uses those descriptions to read, write, copy and store objects without
 * knowing their C++ type. Types go in first, then classes, then members, because an EdRef resolves
 * its type name when it is built. A save holds the tables ahead of the objects. Loading puts the
 * stored tables in a second registry, walks the stream by it and matches classes and members by
 * name to the live one, so layouts may differ between the two.
 */
#include "gameapi/edlevel/edregistary.h"

#include <cstring>
#include <new>

#include "gameapi/gamelib/edbits.h"
#include "zoerror.h"
#include "zospecial.h"
#include "zostring.h"

namespace {

// Stack space a member's value passes through on its way. GetDataSize refuses a larger member, and
// ReadObject passes over it.
constexpr int kBuffer = 256;

int SizeCheck(int size, int want) {
    if (size != want) {
        ZO_ERROR("Data size mishmatch!");
        return 0;
    }
    return 1;
}
int SerialiseChar(EdStream *s, void *d, int size) {
    return SizeCheck(size, 1) ? s->Serialise(d, 1, 1) : 0;
}
int SerialiseShort(EdStream *s, void *d, int size) {
    return SizeCheck(size, 2) ? s->Serialise(d, 2, 1) : 0;
}
int SerialiseInt(EdStream *s, void *d, int size) {
    return SizeCheck(size, 4) ? s->Serialise(d, 4, 1) : 0;
}
int SerialiseVuVec(EdStream *s, void *d, int size) {
    return SizeCheck(size, 16) ? s->Serialise(d, 12, 1) : 0; // w stays as it was
}
int SerialiseVuMtx(EdStream *s, void *d, int size) {
    return SizeCheck(size, 64) ? s->Serialise(d, 64, 1) : 0;
}
int SerialiseStringType(EdStream *s, void *d, int size) {
    return s->SerialiseString(static_cast<char *>(d), size);
}
// A handle is stored as the special's name and looked up again in the level scene on reading, so
// the scene must be there first for the name to resolve.
int SerialiseSpecial(EdStream *s, void *d, int) {
    ZoHSpecial *h = static_cast<ZoHSpecial *>(d);
    char name[128];
    if (!s->IsInput()) {
        ZoStrNCpy(name, ZoSpecialExists(h) ? ZoSpecialGetName(h) : "", sizeof name);
        return s->SerialiseString(name, sizeof name);
    }
    int n = s->SerialiseString(name, sizeof name);
    ZoSpecialClear(h);
    if (name[0] && edGetLevelScene())
        ZoSpecialFind(edGetLevelScene(), h, name, 0);
    return n;
}

void *MemberAt(void *object, int offset) {
    return static_cast<uint8_t *>(object) + offset;
}

} // namespace

void EdRegistryReset() {
    // Drops the pointers and counts only; the tables' memory belongs to the buffer it was carved
    // from.
    TheEdRegistry = EdRegistry{};
}

void *EdCarve(uintptr_t *top, uintptr_t *end, size_t n) {
    // Rounds up to a multiple of 16: with top at 0x1004 and n at 20, the block is at 0x1010 and
    // top moves to 0x1024.
    uintptr_t at = (*top + 15) & ~uintptr_t(15);
    // The first test keeps the subtraction from wrapping, and comparing n with the space left
    // avoids overflow in at + n. A request that would fill the buffer exactly is refused; on
    // failure top does not move.
    if (at >= *end || n >= *end - at) {
        ZO_ERROR("buffer full");
        return nullptr;
    }
    *top = at + n;
    memset(reinterpret_cast<void *>(at), 0, n);
    return reinterpret_cast<void *>(at);
}

void EdRegistryInit(EdRegistry *r, uintptr_t *top, uintptr_t *end, int maxClasses, int maxTypes,
                    int maxMappings) {
    *r = EdRegistry{};
    r->types = static_cast<EdType *>(EdCarve(top, end, sizeof(EdType) * size_t(maxTypes)));
    r->classes = static_cast<EdClass *>(EdCarve(top, end, sizeof(EdClass) * size_t(maxClasses)));
    r->mappings =
        static_cast<EdMapping *>(EdCarve(top, end, sizeof(EdMapping) * size_t(maxMappings)));
    // A table that could not be carved gets a limit of 0, so the Add functions report it full
    // instead of writing through null.
    r->maxTypes = r->types ? maxTypes : 0;
    r->maxClasses = r->classes ? maxClasses : 0;
    r->maxMappings = r->mappings ? maxMappings : 0;
    r->initialised = 1;
}

// The order matters: an id is a table index, and MatrixPosition compares ids with the EDTYPE
// constants, so these must go into an empty registry in this order, Char at 0 through VuMtx at 5
// and on.
void RegisterBaseTypes(EdRegistry *r) {
    AddType(r, "Char", 1, SerialiseChar);
    AddType(r, "Short", 2, SerialiseShort);
    AddType(r, "Int", 4, SerialiseInt);
    AddType(r, "Float", 4, SerialiseInt);
    AddType(r, "VuVec", 16, SerialiseVuVec);
    AddType(r, "VuMtx", 64, SerialiseVuMtx);
    AddType(r, "Enum", 4, SerialiseInt);
    AddType(r, "String", -1, SerialiseStringType);
    AddType(r, "ZoHSpecial", 12, SerialiseSpecial);
}

int AddType(EdRegistry *r, const char *name, int size, EdSerialiseFn fn) {
    if (r->typeCount >= r->maxTypes) {
        ZO_ERROR("Max Types Reached");
        return -1;
    }
    // Keeps the name pointer, not a copy, so the text must outlive the registry's use of it.
    r->types[r->typeCount] = {name, size, fn};
    return r->typeCount++;
}

EdClass *AddClass(EdRegistry *r, const char *name, EdClassInterface *iface, uint32_t flags) {
    if (r->classCount >= r->maxClasses) {
        ZO_ERROR("Max Classes Reached");
        return nullptr;
    }
    EdClass *c = &r->classes[r->classCount++];
    *c = EdClass{name, flags, {}, iface};
    return c;
}

int AddMapping(EdRegistry *r, const char *oldName, const char *newName) {
    if (r->mappingCount >= r->maxMappings) {
        ZO_ERROR("Max Mappings Reached");
        return 0;
    }
    r->mappings[r->mappingCount++] = {oldName, newName};
    return 1;
}

void AddMember(EdClass *c, EdRef *ref) {
    c->members.AddTail(ref);
    // The class gathers its members' attribute bits, all but the top three, and an EdRef of that
    // class takes them over when built. A class therefore needs its members before another class
    // uses it as a member type.
    c->flags |= ref->flags & 0x1FFFFFFF;
}

const char *MapClassName(const EdRegistry *r, const char *name) {
    for (int i = 0; i < r->mappingCount; i++)
        if (ZoStrICmp(r->mappings[i].oldName, name) == 0)
            return r->mappings[i].newName;
    return name;
}

int FindTypeIndex(const EdRegistry *r, const char *name) {
    for (int i = 0; i < r->typeCount; i++)
        if (ZoStrICmp(r->types[i].name, name) == 0)
            return i;
    return -1;
}
int FindClassIndex(const EdRegistry *r, const char *name) {
    for (int i = 0; i < r->classCount; i++)
        if (ZoStrICmp(r->classes[i].name, name) == 0)
            return i;
    return -1;
}
EdType *FindType(const EdRegistry *r, const char *name) {
    return GetType(r, FindTypeIndex(r, name));
}
EdClass *FindClass(const EdRegistry *r, const char *name) {
    return GetClass(r, FindClassIndex(r, name));
}
EdType *GetType(const EdRegistry *r, int index) {
    return index >= 0 && index < r->typeCount ? &r->types[index] : nullptr;
}
EdClass *GetClass(const EdRegistry *r, int index) {
    return index >= 0 && index < r->classCount ? &r->classes[index] : nullptr;
}

// Depth first in list order. Nested classes are looked up in the live registry, so recursion suits
// live classes only, not those read from a file. A nested result's offset counts from the inner
// object.
EdRef *FindMember(const EdClass *c, const char *name, int recursive) {
    for (EdRef *m = c->members.head; m; m = m->next) {
        if (ZoStrICmp(m->name, name) == 0)
            return m;
        if (recursive && (m->flags & EDATTR_CLASS))
            if (const EdClass *sub = GetClass(&TheEdRegistry, m->typeId))
                if (EdRef *found = FindMember(sub, name, 1))
                    return found;
    }
    return nullptr;
}

EdRef *FindMemberByFlags(const EdClass *c, uint32_t mask, int recursive) {
    for (EdRef *m = c->members.head; m; m = m->next) {
        // A member of class type never matches itself, though it carries its class's gathered
        // flags; only a plain member inside it can.
        if (m->flags & EDATTR_CLASS) {
            if (recursive)
                if (const EdClass *sub = GetClass(&TheEdRegistry, m->typeId))
                    if (EdRef *found = FindMemberByFlags(sub, mask, 1))
                        return found;
        } else if (m->flags & mask) {
            return m;
        }
    }
    return nullptr;
}

// Gives the object that directly holds the member, so the pair can be used with GetMember at once.
// With a nested object at offset 32 and the member at 8 within it, result holds the address at 32
// and a reference whose offset is 8. A null nested pointer is passed over.
int FindMemberObject(const EdClass *c, EdMemberObject *result, void *object, uint32_t mask,
                     int recursive) {
    for (EdRef *m = c->members.head; m; m = m->next) {
        if (m->flags & EDATTR_CLASS) {
            const EdClass *sub = GetClass(&TheEdRegistry, m->typeId);
            void *inner = m->GetMemberAddress(object);
            if (recursive && sub && inner && FindMemberObject(sub, result, inner, mask, 1))
                return 1;
        } else if (m->flags & mask) {
            *result = {object, m};
            return 1;
        }
    }
    return 0;
}

void CopyMembers(const EdClass *c, void *dst, void *src) {
    alignas(16) uint8_t buffer[kBuffer];
    for (EdRef *m = c->members.head; m; m = m->next) {
        if (m->flags & EDATTR_CLASS) {
            const EdClass *sub = GetClass(&TheEdRegistry, m->typeId);
            // A pointer member is copied by content into the object dst already points to; the
            // pointer itself stays, and a null on either side skips it.
            void *d = m->GetMemberAddress(dst), *s = m->GetMemberAddress(src);
            if (sub && d && s)
                CopyMembers(sub, d, s);
            continue;
        }
        if (m->GetMember(src, m->typeId, buffer, kBuffer))
            m->SetMember(dst, m->typeId, buffer, kBuffer);
    }
}

void UpdateClassObject(EdClass *c, void *object) {
    if (c && c->iface)
        c->iface->UpdateObject(object);
}
void UpdateClassObject(EdRegistry *r, int classIndex, void *object) {
    UpdateClassObject(GetClass(r, classIndex), object);
}
void DrawClassObject(EdClass *c, void *object, int flag) {
    if (c && c->iface)
        c->iface->DrawObject(object, flag);
}
void DrawClassObject(EdRegistry *r, int classIndex, void *object, int flag) {
    DrawClassObject(GetClass(r, classIndex), object, flag);
}

// --- Member references -------------------------------------------------------------

EdRef::EdRef(const char *typeName, const char *memberName, int off, int sz, uint32_t f,
             EdControl *ctl) {
    char type[64];
    ZoStrNCpy(type, typeName, sizeof type);
    int len = ZoStrLen(type);
    // One trailing star makes a pointer member: VuVec* is looked up as VuVec, with the pointer
    // flag set. The cut is made in the local copy.
    if (len && type[len - 1] == '*') {
        type[len - 1] = 0;
        flags |= EDATTR_POINTER;
    }
    // Types are searched ahead of classes, so a type hides a class of the same name. typeId
    // indexes one table or the other, and EDATTR_CLASS alone tells which.
    int t = FindTypeIndex(&TheEdRegistry, type);
    if (t >= 0) {
        if (TheEdRegistry.types[t].size < 0 && sz <= 0)
            ZO_ERROR("Type %s is variable size, you must set reference SIZE>0", type);
        typeId = t;
    } else {
        int c = FindClassIndex(&TheEdRegistry, type);
        if (c < 0) {
            ZO_ERROR("Invalid Type or Class Name");
        } else {
            typeId = c;
            flags |= EDATTR_CLASS | TheEdRegistry.classes[c].flags;
        }
    }
    name = memberName;
    offset = off;
    size = sz;
    control = ctl;
    flags |= f;
}

// For a pointer member the field holds the value's address, so the result may be null. The object
// itself must not be null.
void *EdRef::GetMemberAddress(void *object) {
    void *at = MemberAt(object, offset);
    if (flags & EDATTR_POINTER)
        return *static_cast<void **>(at);
    return at;
}

int EdRef::CheckType(int type) const {
    if (type == typeId)
        return 1;
    const EdType *want = GetType(&TheEdRegistry, type);
    const EdType *have = GetType(&TheEdRegistry, typeId);
    ZO_ERROR("EdRef::GetMember - Requested Type (%s) doesn not match %s", want ? want->name : "?",
             have ? have->name : "?");
    return 0;
}

int EdRef::GetDataSize(int type, int bufferSize) const {
    if (!CheckType(type))
        return 0;
    // The member's own size comes before the type's: a String member with 32 gives 32, a VuMtx
    // member with 0 gives 64, and a 16-byte buffer for that one is refused. A bufferSize of 0 or
    // less skips the room test; a result of 0 means failure.
    int n = size;
    if (n <= 0 && !(flags & EDATTR_CLASS))
        if (const EdType *t = GetType(&TheEdRegistry, typeId))
            n = t->size;
    if (bufferSize > 0 && bufferSize < n) {
        const EdType *t = GetType(&TheEdRegistry, typeId);
        ZO_ERROR("EdRef::GetMember - DataSize too small for type (%s) of size %d",
                 t ? t->name : "?", n);
        return 0;
    }
    return n > 0 ? n : 0;
}

int EdRef::GetMember(void *object, int type, void *buffer, int bufferSize) {
    int n = GetDataSize(type, bufferSize);
    void *at = n ? GetMemberAddress(object) : nullptr;
    if (!at) { // a null pointer member holds nothing
        // A wrong type or short buffer has n at 0 and leaves the buffer untouched; only a null
        // pointer member zeroes it.
        if (n && bufferSize > 0)
            memset(buffer, 0, size_t(n));
        return 0;
    }
    memcpy(buffer, at, size_t(n));
    return n;
}

int EdRef::SetMember(void *object, int type, const void *buffer, int bufferSize) {
    int n = GetDataSize(type, bufferSize);
    void *at = n ? GetMemberAddress(object) : nullptr;
    if (!at)
        return 0; // dropped: nowhere to put it
    memcpy(at, buffer, size_t(n));
    return n;
}

namespace {

enum class Position { kNo, kFailed, kRead };

// A position attribute of a matrix member (not a class's own) is the
// matrix's translation row: the matrix is read into m for it. A request of
// any type but a vector is reported, and fails like an unreadable member.
Position MatrixPosition(EdRef *r, void *object, uint32_t mask, int type, VuMtx *m) {
    // The class flag matters because a class's typeId can be the same number as a type's.
    if (!(mask & EDATTR_POSITION) || r->typeId != EDTYPE_VUMTX || (r->flags & EDATTR_CLASS))
        return Position::kNo;
    if (type != EDTYPE_VUVEC) {
        ZO_ERROR("DataSize mismatch in GetAttribute for EDATTR_POSITION");
        return Position::kFailed;
    }
    return r->GetMember(object, EDTYPE_VUMTX, m, sizeof *m) ? Position::kRead : Position::kFailed;
}

// An attribute the member does not carry fails; else as MatrixPosition.
Position AttributeAt(EdRef *r, void *object, uint32_t mask, int type, VuMtx *m) {
    return (r->flags & mask) ? MatrixPosition(r, object, mask, type, m) : Position::kFailed;
}

} // namespace

int EdRef::GetAttribute(void *object, uint32_t mask, int type, void *buffer, int bufferSize) {
    VuMtx m;
    const Position at = AttributeAt(this, object, mask, type, &m);
    if (at == Position::kRead)
        memcpy(buffer, m.m[3], sizeof(VuVec));
    else if (at == Position::kNo)
        GetMember(object, type, buffer, bufferSize);
    return at != Position::kFailed;
}

int EdRef::SetAttribute(void *object, uint32_t mask, int type, const void *buffer, int bufferSize) {
    VuMtx m;
    const Position at = AttributeAt(this, object, mask, type, &m);
    if (at == Position::kRead) {
        // The matrix was read whole first, so only the translation row changes when it is written
        // back. w goes in with the rest, so the caller must fill it.
        memcpy(m.m[3], buffer, sizeof(VuVec));
        SetMember(object, EDTYPE_VUMTX, &m, sizeof m);
    } else if (at == Position::kNo) {
        SetMember(object, type, buffer, bufferSize);
    }
    return at != Position::kFailed;
}

// --- Saving and loading ----------------------------------------------------------

namespace {

void WriteTypes(EdRegistry *r, EdStream *s) {
    s->BeginBlock("TypeList");
    s->SerialiseInt(&r->typeCount);
    for (int i = 0; i < r->typeCount; i++) {
        s->BeginBlock("Type");
        s->SerialiseString(const_cast<char *>(r->types[i].name), 0);
        s->SerialiseInt(&r->types[i].size);
        s->EndBlock();
    }
    s->EndBlock();
}

void WriteClasses(EdRegistry *r, EdStream *s) {
    s->BeginBlock("ClassList");
    s->SerialiseInt(&r->classCount);
    for (int i = 0; i < r->classCount; i++) {
        EdClass &c = r->classes[i];
        s->BeginBlock("Class");
        s->SerialiseString(const_cast<char *>(c.name), 0);
        s->SerialiseInt(&c.members.count);
        for (EdRef *m = c.members.head; m; m = m->next) {
            // This order is the file format: ReadMembers must read the same fields in the same
            // order.
            s->SerialiseInt(&m->typeId);
            s->SerialiseString(const_cast<char *>(m->name), 0);
            s->SerialiseInt(&m->offset);
            s->SerialiseInt(&m->size);
            s->Serialise(&m->flags, 4, 1);
        }
        s->EndBlock();
    }
    s->EndBlock();
}

// Reads a stored list: each entry opened under its block and named, then
// read, for as long as the registry has room for one more.
void ReadList(EdRegistry *r, EdInputStream *s, const char *list, const char *entry,
              bool (*room)(const EdRegistry *r),
              void (*read)(EdRegistry *r, EdInputStream *s, const char *name)) {
    if (!s->BeginBlock(list))
        return;
    int32_t count = 0;
    s->SerialiseInt(&count);
    for (int i = 0; i < count && room(r); i++) {
        if (!s->BeginBlock(entry))
            break;
        char *name = nullptr;
        s->SerialiseAlloc(&name);
        read(r, s, name ? name : "");
        s->EndBlock();
    }
    s->EndBlock();
}

bool TypeRoom(const EdRegistry *r) {
    return r->typeCount < r->maxTypes;
}

void ReadType(EdRegistry *r, EdInputStream *s, const char *name) {
    int32_t size = 0;
    s->SerialiseInt(&size);
    // No serialise function: stored types serve for names and sizes, while values go through the
    // live type's function.
    AddType(r, name, size, nullptr);
}

// One member list of a stored class; false once the block holds no more.
bool ReadMembers(EdClass *c, EdInputStream *s) {
    int32_t count = 0;
    if (s->SerialiseInt(&count) != 4)
        return false;
    // A name takes at least 5 bytes, a 4-byte count and one more. With typeId, offset and flags at
    // 4 each that makes 17, and 21 with the size that version 0 does not store.
    const int record = s->version == 0 ? 17 : 21; // the smallest stored member
    for (int i = 0; i < count; i++) {
        if (s->Remaining() < record)
            return false;
        void *at = EdMemPoolAlloc(s->filePool, sizeof(EdRef));
        if (!at)
            return false;
        EdRef *m = new (at) EdRef();
        char *name = nullptr;
        // Fields are filled straight from the stream rather than by the constructor's name lookup,
        // so typeId indexes the file's tables and must be resolved with the file registry.
        s->SerialiseInt(&m->typeId);
        s->SerialiseAlloc(&name);
        m->name = name ? name : "";
        s->SerialiseInt(&m->offset);
        if (s->version != 0)
            s->SerialiseInt(&m->size);
        s->Serialise(&m->flags, 4, 1);
        c->members.AddTail(m);
    }
    return true;
}

bool ClassRoom(const EdRegistry *r) {
    return r->classCount < r->maxClasses;
}

void ReadClass(EdRegistry *r, EdInputStream *s, const char *name) {
    EdClass *c = AddClass(r, name, nullptr, 0);
    if (s->version == 0) {
        int32_t dropped;
        s->SerialiseInt(&dropped);
    }
    // Versions 1 and 2 store two member lists for a class; both end up in the one list, in stream
    // order.
    int lists = s->version == 1 || s->version == 2 ? 2 : 1;
    for (int k = 0; k < lists && ReadMembers(c, s); k++) {
    }
}

void WriteObject(EdStream *s, const EdClass *c, void *object) {
    s->BeginBlock("Object");
    alignas(16) uint8_t buffer[kBuffer];
    // A null object still writes its block, empty, so a reader finds one block where the class has
    // a nested member.
    for (EdRef *m = c->members.head; m && object; m = m->next) {
        if (m->flags & EDATTR_NOTSTORED)
            continue;
        if (m->flags & EDATTR_CLASS) {
            if (const EdClass *sub = GetClass(&TheEdRegistry, m->typeId))
                WriteObject(s, sub, m->GetMemberAddress(object));
            continue;
        }
        const EdType *t = GetType(&TheEdRegistry, m->typeId);
        int size = m->size > 0 ? m->size : (t ? t->size : 0);
        if (size <= 0 || !t) {
            ZO_ERROR("Type has zero size");
            continue;
        }
        // A null pointer member comes back as zeros, so its place in the stream is still filled
        // and later members keep their position.
        m->GetMember(object, m->typeId, buffer, kBuffer);
        t->serialise(s, buffer, size);
    }
    s->EndBlock();
}

// Passes over one stored member; false when its stored form is unknown.
bool SkipMember(EdInputStream *s, const EdRegistry *file, const EdRef *fm) {
    if (fm->flags & EDATTR_CLASS) {
        if (s->BeginBlock("Object"))
            s->EndBlock();
        return true;
    }
    const EdType *t = GetType(file, fm->typeId);
    if (!t)
        return false;
    // Both are stored as a 4-byte count and that many bytes, whatever the member's size says.
    if (!ZoStrICmp(t->name, "String") || !ZoStrICmp(t->name, "ZoHSpecial")) {
        int32_t n = 0;
        if (s->SerialiseInt(&n) != 4 || n < 0)
            return false;
        return s->Skip(n, 1) == n;
    }
    // Takes 12 bytes, not the type's 16, because SerialiseVuVec does not store w.
    if (!ZoStrICmp(t->name, "VuVec"))
        return s->Skip(12, 1) == 12;
    int size = fm->size > 0 ? fm->size : t->size;
    return size > 0 && s->Skip(size, 1) == size;
}

// False when no "Object" block opens.
bool ReadObject(EdInputStream *s, const EdRegistry *file, const EdClass *live, void *object,
                const EdClass *fileClass) {
    if (!s->BeginBlock("Object"))
        return false;
    alignas(16) uint8_t buffer[kBuffer];
    // Stored members are taken in file order, the order of the bytes, while the live one is found
    // by name. Live members may thus be moved, added or removed. A null object has each member
    // skipped.
    for (EdRef *fm = fileClass->members.head; fm; fm = fm->next) {
        if (fm->flags & EDATTR_NOTSTORED)
            continue; // never written
        EdRef *lm = object ? FindMember(live, fm->name, 0) : nullptr;
        if (!lm) {
            if (!SkipMember(s, file, fm))
                break;
            continue;
        }
        if ((fm->flags | lm->flags) & EDATTR_CLASS) {
            const EdClass *fsub = fm->flags & EDATTR_CLASS ? GetClass(file, fm->typeId) : nullptr;
            const EdClass *lsub =
                lm->flags & EDATTR_CLASS ? GetClass(&TheEdRegistry, lm->typeId) : nullptr;
            if (!fsub || !lsub || ZoStrICmp(fsub->name, lsub->name) != 0) {
                ZO_ERROR("Object class mismatch!");
                break;
            }
            ReadObject(s, file, lsub, lm->GetMemberAddress(object), fsub);
            continue;
        }
        const EdType *ft = GetType(file, fm->typeId);
        const EdType *lt = GetType(&TheEdRegistry, lm->typeId);
        if (!ft || !lt || ZoStrICmp(ft->name, lt->name) != 0) {
            ZO_ERROR("Object type name mismatch!");
            break;
        }
        // Stopping here leaves the remaining members at the values the object already had; closing
        // the block lines the stream up for the next object.
        if (ft->size != lt->size) {
            ZO_ERROR("Object type size mismatch!");
            break;
        }
        if (lm->flags & EDATTR_NOTSTORED) { // stored before, not kept now
            if (!SkipMember(s, file, fm))
                break;
            continue;
        }
        int size = lm->size > 0 ? lm->size : lt->size;
        if (size <= 0 || size > kBuffer) {
            if (!SkipMember(s, file, fm))
                break;
            continue;
        }
        lm->GetMember(object, lm->typeId, buffer, kBuffer); // keeps what the file lacks
        lt->serialise(s, buffer, size);
        lm->SetMember(object, lm->typeId, buffer, kBuffer);
    }
    s->EndBlock();
    return true;
}

} // namespace

// For input r must be an empty registry, since stored ids count from 0: with nine base types
// already in it, the file's first type would land at 9 and stored id 0 would miss it.
void SerialiseTypesAndClasses(EdRegistry *r, EdStream *stream) {
    if (stream->IsInput()) {
        EdInputStream *in = static_cast<EdInputStream *>(stream);
        ReadList(r, in, "TypeList", "Type", TypeRoom, ReadType);
        ReadList(r, in, "ClassList", "Class", ClassRoom, ReadClass);
        return;
    }
    WriteTypes(r, stream);
    WriteClasses(r, stream);
}

// The file registry is used only for input and must already hold the tables that
// SerialiseTypesAndClasses read from the same stream.
void SerialiseObjects(EdRegistry *live, EdStream *stream, EdRegistry *file) {
    if (!stream->IsInput()) {
        for (int i = 0; i < live->classCount; i++) {
            EdClass &c = live->classes[i];
            stream->BeginBlock("ObjectList");
            // A class without an interface still writes a list with count 0, because the reader
            // pairs lists with classes by position.
            int32_t count = c.iface ? c.iface->GetNumObjects() : 0;
            stream->SerialiseInt(&count);
            void *object = nullptr;
            for (int k = 0; k < count; k++) {
                object = c.iface->GetNextObject(object);
                WriteObject(stream, &c, object);
            }
            stream->EndBlock();
        }
        return;
    }
    EdInputStream *in = static_cast<EdInputStream *>(stream);
    for (int i = 0; i < file->classCount; i++) {
        if (!in->BeginBlock("ObjectList"))
            break;
        const EdClass *fc = &file->classes[i];
        // A renamed class is found through the mappings. When none is live, nothing is created and
        // closing the block passes over its objects.
        const EdClass *lc = FindClass(live, MapClassName(live, fc->name));
        if (lc && lc->iface) {
            int32_t count = 0;
            in->SerialiseInt(&count);
            for (int k = 0; k < count && in->Remaining() > 0; k++) {
                void *object = lc->iface->CreateObject();
                if (!object)
                    break; // no room: the rest of the list is passed over
                if (!ReadObject(in, file, lc, object, fc)) {
                    lc->iface->DeleteObject(object); // nothing was read into it
                    break;
                }
            }
        }
        in->EndBlock();
    }
}
