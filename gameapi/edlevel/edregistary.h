#pragma once
// The class registry: the types and classes the level editor knows, each
// class's members described by member references, and the saving and
// loading of every object of every class through a block stream. A file
// carries its own type and class lists, so objects saved with an older
// layout are read member by member into the current one.
#include <cstddef>
#include <cstdint>

#include "gameapi/edlevel/edlist.h"
#include "gameapi/edlevel/edstream.h"

class EdControl;
class EdRef;

// Objects carved by their owner from a memory pool.
struct MemBufferAllocator {
    static void *operator new(size_t, void *at) { return at; }
    static void operator delete(void *, void *) {}
    static void operator delete(void *) {}
};
// n zeroed bytes at *top rounded up to 16, advancing it; "buffer full" when it
// would reach *end (null then).
void *EdCarve(uintptr_t *top, uintptr_t *end, size_t n);

// The per-class provider of its objects.
class EdClassInterface {
  public:
    virtual ~EdClassInterface() = default;
    virtual int GetNumObjects() = 0;
    virtual void *GetNextObject(void *object) = 0; // the first for null; null after the last
    virtual void *CreateObject() = 0;              // null when none can be made
    virtual void DeleteObject(void *object) = 0;
    virtual void CopyObject(void *, void *) {}
    virtual void UpdateObject(void *) {}
    virtual void DrawObject(void *, int) {}
    virtual void RefreshObjects() {}
    virtual void Spare() {}
};

constexpr uint32_t EDATTR_POSITION = 0x1;
constexpr uint32_t EDATTR_RADIUS = 0x2;
constexpr uint32_t EDATTR_NAME = 0x4;
constexpr uint32_t EDATTR_YSCALE = 0x10;
constexpr uint32_t EDATTR_NOTSTORED = 0x10000000; // a member flag, not a VIF code
constexpr uint32_t EDATTR_POINTER = 0x40000000;
constexpr uint32_t EDATTR_CLASS = 0x80000000;

typedef int (*EdSerialiseFn)(EdStream *stream, void *data, int size);

struct EdType {
    const char *name;
    int32_t size; // -1: variable
    EdSerialiseFn serialise;
};

struct EdClass {
    const char *name;
    uint32_t flags;
    CSListHeader<EdRef> members;
    EdClassInterface *iface;
};

struct EdMapping {
    const char *oldName;
    const char *newName;
};

struct EdRegistry {
    int32_t initialised;
    EdType *types;
    EdClass *classes;
    EdMapping *mappings;
    int32_t maxTypes, typeCount;
    int32_t maxClasses, classCount;
    int32_t maxMappings, mappingCount;
};

// The live registry and the base types' indices (0 to 8 once registered).
extern EdRegistry &TheEdRegistry; // EdLevelModule.registry
enum EdBaseType {
    EDTYPE_CHAR,
    EDTYPE_SHORT,
    EDTYPE_INT,
    EDTYPE_FLOAT,
    EDTYPE_VUVEC,
    EDTYPE_VUMTX,
    EDTYPE_ENUM,
    EDTYPE_STRING,
    EDTYPE_SPECIAL
};
void EdRegistryReset(); // the live registry empty and uninitialised

void EdRegistryInit(EdRegistry *r, uintptr_t *top, uintptr_t *end, int maxClasses, int maxTypes,
                    int maxMappings);
void RegisterBaseTypes(EdRegistry *r);
int AddType(EdRegistry *r, const char *name, int size, EdSerialiseFn fn);
EdClass *AddClass(EdRegistry *r, const char *name, EdClassInterface *iface, uint32_t flags);
int AddMapping(EdRegistry *r, const char *oldName, const char *newName);
void AddMember(EdClass *c, EdRef *ref);
const char *MapClassName(const EdRegistry *r, const char *name);
int FindTypeIndex(const EdRegistry *r, const char *name);
int FindClassIndex(const EdRegistry *r, const char *name);
EdType *FindType(const EdRegistry *r, const char *name);
EdClass *FindClass(const EdRegistry *r, const char *name);
EdType *GetType(const EdRegistry *r, int index);
EdClass *GetClass(const EdRegistry *r, int index);
EdRef *FindMember(const EdClass *c, const char *name, int recursive);
EdRef *FindMemberByFlags(const EdClass *c, uint32_t mask, int recursive);
struct EdMemberObject {
    void *object;
    EdRef *member;
};
int FindMemberObject(const EdClass *c, EdMemberObject *result, void *object, uint32_t mask,
                     int recursive);
void CopyMembers(const EdClass *c, void *dst, void *src);
void UpdateClassObject(EdRegistry *r, int classIndex, void *object);
void UpdateClassObject(EdClass *c, void *object);
void DrawClassObject(EdRegistry *r, int classIndex, void *object, int flag);
void DrawClassObject(EdClass *c, void *object, int flag);

// A member of a registered class, looked up in the live registry.
class EdRef : public CSListLink<EdRef>, public MemBufferAllocator {
  public:
    EdRef() = default; // a file's description, filled by the reader
    EdRef(const char *typeName, const char *memberName, int offset, int size, uint32_t flags,
          EdControl *control);
    virtual void *GetMemberAddress(void *object);
    virtual int GetMember(void *object, int type, void *buffer, int bufferSize);
    virtual int SetMember(void *object, int type, const void *buffer, int bufferSize);

    int CheckType(int type) const; // 0 after the fatal report
    int GetDataSize(int type, int bufferSize) const;
    int GetAttribute(void *object, uint32_t mask, int type, void *buffer, int bufferSize);
    int SetAttribute(void *object, uint32_t mask, int type, const void *buffer, int bufferSize);

    int32_t typeId = 0;
    const char *name = nullptr;
    int32_t offset = 0;
    int32_t size = 0;
    uint32_t flags = 0;
    EdControl *control = nullptr;

  protected:
    ~EdRef() = default;
};

void SerialiseTypesAndClasses(EdRegistry *r, EdStream *stream);
void SerialiseObjects(EdRegistry *live, EdStream *stream, EdRegistry *file);
