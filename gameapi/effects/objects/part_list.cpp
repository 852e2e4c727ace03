// PART list files (".par"): the types of one list and, for a Level list,
// its placed emitters. Read in versions 1 to 15 through the editor file
// layer, each field only from the version that carries it; every count and
// index is checked, and a file that ends early stops where it ends.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gameapi/edtools/edfile.h"
#include "gameapi/effects/objects/part.h"
#include "gameapi/effects/objects/part_local.h"
#include "gameapi/effects/objects/parted.h"
#include "gameapi/gamelib/audio.h"
#include "gameapi/gamelib/debris.h"
#include "gameapi/gamelib/edbits.h"
#include "zoerror.h"
#include "zofile.h"
#include "zogscn.h"
#include "zostring.h"

namespace {

constexpr char kNullInstance[] = "NULL instance";
constexpr int kSwitches = 128;

// A 16-byte name field, held with its terminator.
void Name(char *out) {
    std::memset(out, 0, PART_NAME + 1);
    if (part.reader.Take(PART_NAME))
        edfileRead(out, PART_NAME);
}
int Debris(const char *name) {
    if (!name[0])
        return -1;
    const int i = DebrisFindType(name);
    return i > 0 ? i : -1;
}

int16_t Special(const char *name, int sceneByte, ZoGScn *pageScene) {
    if (!name[0])
        return -1;
    if (std::strncmp(name, kNullInstance, PART_NAME) == 0)
        return PART_NULL_INSTANCE;
    ZoGScn *scene = sceneByte == 0 ? pageScene : sceneByte == 1 ? edGetThingsScene() : nullptr;
    if (!scene || !scene->specials)
        return -1;
    for (int i = 0; i < scene->specialCount && i < PART_NULL_INSTANCE; i++) {
        const char *n = scene->specials[i].name;
        if (n && std::strncmp(n, name, PART_NAME) == 0)
            return int16_t(i);
    }
    return -1;
}

void WriteName(const char *name) {
    char b[PART_NAME] = {};
    if (name)
        for (int i = 0; i < PART_NAME && name[i]; i++)
            b[i] = name[i];
    edfileWrite(b, PART_NAME);
}

const char *SpecialName(const PartType &t, int slot) {
    const int16_t idx = t.instance[slot];
    if (idx == -1)
        return nullptr;
    if (idx == PART_NULL_INSTANCE)
        return kNullInstance;
    const int sb = t.instanceScene[slot];
    ZoGScn *scene = sb == 0 ? PartPageScene(t.page) : sb == 1 ? edGetThingsScene() : nullptr;
    if (!scene || !scene->specials || idx < 0 || idx >= scene->specialCount)
        return nullptr;
    return scene->specials[idx].name;
}

const char *DebrisName(int index) {
    const DebrisType *d = index > 0 ? DebrisGetType(index) : nullptr;
    return d ? d->name : nullptr;
}

void WriteType(const PartType &t) {
    WriteName(t.name);
    for (int s = 0; s < PART_SLOTS; s++)
        edfileWriteByte(t.instanceScene[s]);
    for (int s = 0; s < PART_SLOTS; s++)
        WriteName(SpecialName(t, s));
    edfileWriteByte(t.distribution);
    const float f1[6] = {t.baseMaxLife, t.randomMaxLife,  t.emitterVel,
                         t.gravity,     t.emitsPerSecond, t.bounce};
    for (float v : f1)
        edfileWriteFloat(v);
    edfileWriteVector(&t.randStart.x);
    edfileWriteVector(&t.randEmit.x);
    edfileWriteFloat(t.onTime);
    edfileWriteFloat(t.randomOnTime);
    edfileWriteFloat(t.offTime);
    edfileWriteFloat(t.randomOffTime);
    for (int v : t.baseRotation)
        edfileWriteInt(v);
    for (int v : t.rotationVariation)
        edfileWriteInt(v);
    edfileWriteUInt(t.flags);
    WriteName(DebrisName(t.trail1Debris));
    WriteName(DebrisName(t.trail2Debris));
    WriteName(DebrisName(t.emitterDebris));
    edfileWriteFloat(t.trail1Rate);
    edfileWriteFloat(t.trail2Rate);
    WriteName(DebrisName(t.dieDebris));
    WriteName(DebrisName(t.impactDebris));
    // An impact type not loaded yet keeps the name it was read with.
    const char *impact = PartTypeName(t.impactPart);
    WriteName(impact ? impact : t.impactPartName);
    for (int s = 0; s < PART_SOUNDS; s++)
        WriteName(t.sound[s] >= 0 ? Audio_GetSfxName(t.sound[s]) : nullptr);
    for (int s = 0; s < PART_SOUNDS; s++)
        edfileWriteByte(t.soundControl[s]);
    edfileWriteFloat(t.cutOffRadius);
    for (float v : t.tint)
        edfileWriteFloat(v);
}

int FindFreeType(int from) {
    for (int i = from; i < PART_MAX_TYPES; i++)
        if (!part.types[i].name[0])
            return i;
    return -1;
}

void Message(const char **out, const char *text) {
    *out = text;
}

bool ListFile(char *out, int size, int level, bool backup) {
    char base[3 * ED_PATH_SIZE + 8];
    edBuildDataFileName(base, sizeof base, level, "part", "par");
    std::snprintf(out, size_t(size), backup ? "%s.bak" : "%s", base);
    return true;
}

// 1 when backed up (or no backup wanted).
int Backup(int level) {
    if (part.noBackup)
        return 1;
    char name[3 * ED_PATH_SIZE + 8], bak[3 * ED_PATH_SIZE + 16];
    ListFile(name, sizeof name, level, false);
    ListFile(bak, sizeof bak, level, true);
    edfileSetDevice(EDFILE_DEVICE_FILE);
    return edfileCopy(name, bak);
}

int SaveOne(int level) {
    char name[3 * ED_PATH_SIZE + 8];
    ListFile(name, sizeof name, level, false);
    return PartSaveList(name, level ? PART_LIST_LEVEL : PART_LIST_GENERAL);
}

} // namespace

void PartReadType(PartType *t, int version, ZoGScn *scene) {
    PartBlankType(t);
    char name[PART_NAME + 1];
    Name(t->name);
    char slotNames[PART_SLOTS][PART_NAME + 1] = {};
    if (version >= 6) {
        for (int s = 0; s < PART_SLOTS; s++)
            t->instanceScene[s] = int8_t(part.reader.Byte());
        for (int s = 0; s < PART_SLOTS; s++)
            Name(slotNames[s]);
    } else if (version >= 2) {
        t->instanceScene[0] = int8_t(part.reader.Byte());
        Name(slotNames[0]);
    } else {
        t->instanceScene[0] = 0;
        Name(slotNames[0]);
    }
    t->distribution = version >= 6 ? int8_t(part.reader.Byte()) : 0;
    t->baseMaxLife = part.reader.Float();
    t->randomMaxLife = version >= 14 ? part.reader.Float() : 0.0f;
    t->emitterVel = part.reader.Float();
    t->gravity = part.reader.Float();
    t->emitsPerSecond = part.reader.Float();
    t->bounce = version >= 8 ? part.reader.Float() : 0.75f;
    t->randStart = part.reader.Vec();
    t->randEmit = part.reader.Vec();
    t->onTime = part.reader.Float();
    t->randomOnTime = part.reader.Float();
    t->offTime = part.reader.Float();
    t->randomOffTime = part.reader.Float();
    for (int32_t &v : t->baseRotation)
        v = version >= 13 ? part.reader.Int() : int16_t(part.reader.Short());
    for (int32_t &v : t->rotationVariation)
        v = version >= 13 ? part.reader.Int() : int16_t(part.reader.Short());
    t->flags = uint32_t(part.reader.Int());
    t->trail1Debris = t->trail2Debris = t->emitterDebris = -1;
    t->trail1Rate = t->trail2Rate = 60.0f;
    if (version >= 9) {
        Name(name);
        t->trail1Debris = Debris(name);
        Name(name);
        t->trail2Debris = Debris(name);
        Name(name);
        t->emitterDebris = Debris(name);
        t->trail1Rate = part.reader.Float();
        t->trail2Rate = part.reader.Float();
    } else if (version >= 5) {
        Name(name);
        t->trail1Debris = Debris(name);
        Name(name);
        t->emitterDebris = Debris(name);
        t->trail1Rate = part.reader.Float();
    } else if (version >= 3) {
        const int selector = part.reader.Byte();
        Name(name);
        if (selector == 0)
            t->trail1Debris = Debris(name);
        else if (selector == 1)
            t->emitterDebris = Debris(name);
        t->trail1Rate = part.reader.Float();
    }
    t->dieDebris = t->impactDebris = -1;
    if (version >= 4) {
        Name(name);
        t->dieDebris = Debris(name);
        Name(name);
        t->impactDebris = Debris(name);
    }
    t->impactPart = -1;
    if (version >= 12) {
        Name(t->impactPartName);
        t->impactPart = t->impactPartName[0] ? PartFindType(t->impactPartName) : -1;
    }
    for (int s = 0; s < PART_SOUNDS; s++) {
        t->sound[s] = -1;
        t->soundControl[s] = 0;
    }
    if (version >= 7) {
        for (int s = 0; s < PART_SOUNDS; s++) {
            Name(name);
            t->sound[s] = name[0] ? Audio_FindSfxLinear(name, PART_NAME) : -1;
        }
        for (int s = 0; s < PART_SOUNDS; s++) {
            const int c = part.reader.Byte();
            t->soundControl[s] = int8_t(c >= 0 && c <= 4 ? c : 0);
        }
    }
    t->cutOffRadius = version >= 10 ? part.reader.Float() : 25.0f;
    if (version >= 15)
        for (float &v : t->tint)
            v = part.reader.Float();
    else
        t->tint[0] = t->tint[1] = t->tint[2] = 1.0f;
    t->numInstances = 0;
    for (int s = 0; s < PART_SLOTS; s++) {
        t->instance[s] = Special(slotNames[s], t->instanceScene[s], scene);
        if (t->instance[s] != -1 && t->instance[s] != PART_NULL_INSTANCE)
            t->numInstances++;
    }
    if (t->instance[0] == PART_NULL_INSTANCE)
        t->flags |= PARTF_KEEP_OFFSCREEN;
    if (t->distribution != 0 && t->distribution != 1)
        t->distribution = 0;
}

namespace {

// Whether the open list (after its version) holds every type and emitter its
// counts say, read through once into a scratch record; the reader and the
// file are back where they were after.
bool WholeList(int version, ZoGScn *scene) {
    const EdfileBounded start = part.reader;
    PartType scratch;
    const int count = part.reader.Int();
    for (int i = 0; i < count && !part.reader.truncated; i++)
        PartReadType(&scratch, version, scene);
    // Older General lists end after their types, without an emitter count.
    const int emitters = part.reader.truncated || part.reader.left == 0
                             ? 0
                             : std::min(part.reader.Int(), PART_MAX_EMITTERS);
    if (emitters > 0)
        part.reader.Skip(emitters, 12 + PART_NAME + 6 + (version >= 11 ? 4 : 0));
    const bool whole = !part.reader.truncated;
    part.reader = start;
    if (!edfileRewind())
        return false;
    edfileReadInt(); // past the version again
    return whole;
}

} // namespace

int PartLoadList(const char *name, int list, ZoGScn *scene) {
    if (!name)
        return -1;
    int page = -1;
    if (list == PART_LIST_GENERAL)
        page = 0;
    else
        for (int p = 1; p < PART_PAGES && page < 0; p++)
            if (!part.pageLoaded[p])
                page = p;
    if (page < 0)
        return -1;
    // The archive knows a file's size by its backslashed name.
    char sized[3 * ED_PATH_SIZE + 8];
    std::snprintf(sized, sizeof sized, "%s", name);
    for (char *c = sized; *c; c++)
        if (*c == '/')
            *c = '\\';
    part.reader.left = ZoFileSize(sized);
    part.reader.truncated = false;
    if (part.reader.left < 0) {
        ZO_WARNING("PartLoadList - %s has no size", name);
        return -1;
    }
    edfileSetDevice(EDFILE_DEVICE_FILE);
    if (!edfileOpen(name, 0))
        return -1;
    const int version = part.reader.Int();
    if (version < 1 || version > PART_FILE_VERSION) {
        edfileClose();
        return -1;
    }
    // A list cut short is refused whole rather than loaded in part.
    if (!WholeList(version, scene)) {
        edfileClose();
        ZO_WARNING("%s is damaged", name);
        return -1;
    }
    // The page scene holds while the types resolve their specials.
    part.pageScene[page] = scene;
    int count = part.reader.Int();
    if (count < 0)
        count = 0;
    PartType scratch;
    int slot = 0;
    for (int i = 0; i < count && !part.reader.truncated; i++) {
        const int free = part.typeCount < PART_MAX_TYPES ? FindFreeType(slot) : -1;
        PartType *t = free >= 0 ? &part.types[free] : &scratch;
        PartReadType(t, version, scene);
        if (part.reader.truncated) {
            PartBlankType(t);
            break;
        }
        if (t == &scratch)
            continue;
        slot = free + 1;
        if (t->name[0]) {
            t->page = int8_t(page);
            t->list = int8_t(list == PART_LIST_GENERAL ? 0 : 1);
            part.typeCount++;
        }
    }
    if (part.reader.truncated)
        ZO_WARNING("PartLoadList - %s ends inside its types", name);
    int emitters = part.reader.truncated ? 0 : part.reader.Int();
    if (emitters < 0)
        emitters = 0;
    if (part.emitsUsed + emitters > PART_MAX_EMITTERS)
        emitters = PART_MAX_EMITTERS - part.emitsUsed;
    PartCheckEmitterCount();
    for (int i = 0; i < emitters && !part.reader.truncated; i++) {
        PartEmitter e{};
        e.editorKey = -1;
        e.position = part.reader.Vec();
        Name(e.name);
        e.emitRotX = int16_t(part.reader.Short());
        e.emitRotY = int16_t(part.reader.Short());
        e.emitRotZ = int16_t(part.reader.Short());
        if (version >= 11) {
            e.switchType = int16_t(part.reader.Short());
            e.switchId = int16_t(part.reader.Short());
        }
        if (part.reader.truncated) {
            ZO_WARNING("PartLoadList - %s ends inside its emitters", name);
            break;
        }
        if (e.switchType != 0 && e.switchType != 1)
            e.switchType = 0;
        if (e.switchId < -1 || e.switchId >= kSwitches)
            e.switchId = -1;
        e.page = int8_t(page);
        e.type = PartFindTypeInList(e.name, page);
        if (e.type == -1)
            continue;
        int s = 0;
        while (s < PART_MAX_EMITTERS && part.emitters[s].type != -1)
            s++;
        if (s == PART_MAX_EMITTERS)
            break;
        const PartType &t = part.types[e.type];
        for (int k = 0; k < PART_SOUNDS; k++)
            if (t.sound[k] != -1 && t.soundControl[k] != 0)
                e.hasSounds = 1;
        e.refDistance = 9999.9f;
        part.emitters[s] = e;
        part.emitsUsed++;
        PartEmitterResetTiming(s, 0.0f);
        part.emitters[s].state = 1;
    }
    PartCheckEmitterCount();
    edfileClose();
    part.pageLoaded[page] = 1;
    if (page == 0)
        part.pageRunning[0] = 1;
    if (list == PART_LIST_GENERAL)
        part.generalPage = page;
    else
        part.levelPage = page;
    PartEditorSelectNearest(1.0f);
    return page;
}

int PartSaveList(const char *name, int list) {
    if (!name)
        return 0;
    const int kind = list == PART_LIST_GENERAL ? 0 : 1;
    int count = 0;
    for (const PartType &t : part.types)
        count += t.name[0] && t.list == kind;
    edfileSetDevice(EDFILE_DEVICE_FILE);
    if (!edfileOpen(name, 1))
        return 0;
    edfileWriteInt(PART_FILE_VERSION);
    edfileWriteInt(count);
    for (const PartType &t : part.types)
        if (t.name[0] && t.list == kind)
            WriteType(t);
    if (kind == 1) {
        int placed = 0;
        for (const PartEmitter &e : part.emitters)
            placed += e.type != -1 && e.cycles == 0;
        edfileWriteInt(placed);
        for (const PartEmitter &e : part.emitters) {
            if (e.type == -1 || e.cycles != 0)
                continue;
            edfileWriteVector(&e.position.x);
            WriteName(e.name);
            edfileWriteShort(e.emitRotX);
            edfileWriteShort(e.emitRotY);
            edfileWriteShort(e.emitRotZ);
            edfileWriteShort(e.switchType);
            edfileWriteShort(e.switchId);
        }
    } else {
        edfileWriteInt(0);
    }
    return edfileClose(); // 0 when the save fell short: the old list stays
}

void PartSetNoBackup(int on) {
    part.noBackup = on;
}

const char *PartSaveGeneral() {
    const int backed = Backup(0);
    if (!SaveOne(0))
        return "Save Failed";
    return backed ? "Saved OK" : "Saved OK - Backup Failed";
}

const char *PartSaveLevel() {
    const int backed = Backup(1);
    if (!SaveOne(1))
        return "Save Failed";
    return backed ? "Saved OK" : "Saved OK - Backup Failed";
}

const char *PartSaveAll() {
    const int gb = Backup(0);
    const int gs = SaveOne(0);
    const int lb = Backup(1);
    const int ls = SaveOne(1);
    const char *m = nullptr;
    if (!gs && !ls)
        Message(&m, "Both Saves Failed");
    else if (!gs)
        Message(&m, "General Save Failed");
    else if (!ls)
        Message(&m, "Level Save Failed");
    else if (gb && lb)
        Message(&m, "Saved OK");
    else if (gb)
        Message(&m, "Saved OK - Level Backup Failed");
    else if (lb)
        Message(&m, "Saved OK - General Backup Failed");
    else
        Message(&m, "Saved OK - Both Backups Failed");
    return m;
}

const char *PartLoadAll() {
    PartClearInstances();
    PartResetTables();
    char name[3 * ED_PATH_SIZE + 8];
    ListFile(name, sizeof name, 0, false);
    if (ZoFileExists(name))
        PartLoadList(name, PART_LIST_GENERAL, edGetThingsScene());
    ListFile(name, sizeof name, 1, false);
    if (ZoFileExists(name)) {
        const int page = PartLoadList(name, PART_LIST_LEVEL, edGetLevelScene());
        PartStartPage(page);
    }
    return "Loaded OK";
}
