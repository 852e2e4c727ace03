// The object file: version 13 written, every version up to 13 read. The
// reader is bounded by the file's size: a record the file ends inside is
// dropped and reading stops; counts beyond the tables are cut and their
// surplus entries skipped.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "gameapi/edtools/edattach.h"
#include "gameapi/edtools/edfile.h"
#include "gameapi/gamelib/edbits.h"
#include "gameapi/gamelib/edobjt.h"
#include "gameapi/gamelib/edobjt_local.h"
#include "gameapi/edtools/edfile_bounded.h"
#include "zoerror.h"
#include "zofile.h"
#include "zogscn.h"
#include "zospecial.h"
#include "zostring.h"

namespace {

using Reader = EdfileBounded;

// Works together with Surplus: for a table of 8, a count of 11 reads 8 entries and skips 3, while
// a count of -2 reads none and skips none.
int Cut(int32_t count, int max) {
    return count < 0 ? 0 : count > max ? max : count;
}

int64_t Surplus(int32_t count, int max) {
    return count > max ? int64_t(count) - max : 0;
}

// A float from the file as an integer handle; -1 when it is no integer the
// handle can hold.
int32_t Handle(float f) {
    // 2147483520 is the largest float below the top of the int32 range, so the cast cannot
    // overflow. NaN fails both comparisons and gives -1 as well.
    return f > -2147483520.0f && f < 2147483520.0f ? int32_t(f) : -1;
}

// Gives an empty string rather than null, since edobjtWriteFile measures and copies the result
// directly.
const char *SpecialName(int special) {
    ZoGScn *s = edobjtGetScene();
    if (!s || !s->specials || special < 0 || special >= s->specialCount)
        return "";
    const char *n = s->specials[special].name;
    return n ? n : "";
}

// One record into r; false when the file ended inside it.
bool ReadRecord(Reader &in, int version, ObjtRecord &r) {
    // Version 1 names the special by its index in the scene; later versions store its name, which
    // still finds it after the scene's order has changed.
    if (version == 1) {
        const int32_t index = in.Int();
        ZoGScn *s = edobjtGetScene();
        r.special = s && index >= 0 && index < s->specialCount ? index : -1;
    } else {
        // One byte longer than the field and zeroed, so a name that fills the whole field is still
        // terminated.
        char name[OBJT_FILE_SPECIAL_NAME + 1] = {};
        in.Bytes(name, OBJT_FILE_SPECIAL_NAME);
        r.special = edobjtFindSpecial(name);
    }
    r.animSpeed = in.Float();
    r.oscillate = in.Int();
    r.loop = version >= 6 ? in.Int() : 1;
    r.endPause = in.Float();
    // The three counts stand together well ahead of their lists, so they are held here until each
    // list is reached.
    const int32_t w = in.Int();
    const int32_t p = version >= 9 ? in.Int() : 0;
    const int32_t s = version >= 10 ? in.Int() : 0;
    // Set before the version tests, so an older file leaves the object with no switch.
    r.switchType = OBJT_SWITCH_NONE, r.switchId = -1, r.switchVar = 0.0f, r.switchDelay = 0.0f;
    if (version >= 6) {
        r.switchType = in.Int();
        r.switchId = in.Int();
        r.switchVar = in.Float();
    }
    if (version >= 8)
        r.switchDelay = in.Float();
    if (r.switchId < -1 || r.switchId >= OBJT_SWITCH_COUNT)
        r.switchId = -1; // no switch of the table
    r.particleCount = 0;
    if (version >= 9) {
        // Bytes per emitter: a name of OBJT_NAME_SIZE, two ints and a vector make 36, and version
        // 13 adds two 2-byte angles. This must match what the loop reads, or skipping the surplus
        // would land in the wrong place.
        const int entry = version >= 13 ? 40 : 36;
        const int n = Cut(p, OBJT_MAX_PARTICLES);
        for (int j = 0; j < n; j++) {
            in.Bytes(r.particleName[j], OBJT_NAME_SIZE);
            r.particleName[j][OBJT_NAME_SIZE - 1] = 0;
            r.particleRate[j] = in.Int();
            r.particleOnlyMoving[j] = in.Int();
            r.particleOffset[j] = in.Vec();
            r.particleAngleX[j] = version >= 13 ? in.Short() : int16_t(0);
            r.particleAngleY[j] = version >= 13 ? in.Short() : int16_t(0);
        }
        r.particleCount = n;
        if (!in.Skip(Surplus(p, OBJT_MAX_PARTICLES), entry))
            return false;
    } else if (version >= 7) {
        // Versions 7 and 8 have room for exactly one emitter and no count; an empty name means
        // there is none.
        in.Bytes(r.particleName[0], OBJT_NAME_SIZE);
        r.particleName[0][OBJT_NAME_SIZE - 1] = 0;
        r.particleRate[0] = in.Int();
        r.particleOnlyMoving[0] = in.Int();
        r.particleOffset[0] = {0.0f, 0.0f, 0.0f};
        r.particleAngleX[0] = r.particleAngleY[0] = 0;
        r.particleCount = r.particleName[0][0] ? 1 : 0;
    }
    r.startOffset = version >= 5 ? in.Int() : 0;
    const int n = Cut(w, OBJT_MAX_WAYPOINTS);
    for (int i = 0; i < n; i++) {
        r.waypointPos[i] = in.Vec();
        r.waypointSpeed[i] = in.Float();
        r.waypointRot[i] = version >= 3 ? in.Vec() : ZoVec{0.0f, 0.0f, 0.0f};
        // Before version 4 no times were stored. Each waypoint but the last then gets 2, so three
        // waypoints have 2, 2 and 0, a total of 4.
        r.waypointTime[i] = version >= 4 ? in.Int() : i < n - 1 ? 2 : 0;
    }
    r.waypointCount = n;
    // Position and speed take 16 bytes, the rotation 12 more and the time 4 more, so an entry is
    // 32 bytes from version 4 on.
    const int waypointEntry = 16 + (version >= 3 ? 12 : 0) + (version >= 4 ? 4 : 0);
    if (!in.Skip(Surplus(w, OBJT_MAX_WAYPOINTS), waypointEntry))
        return false;
    const int ns = Cut(s, OBJT_MAX_SOUNDS);
    for (int j = 0; j < ns; j++) {
        // Version 10 stores a sound as a number in a float, with no name or repeat flag. Later
        // versions store a name, and the handle starts at -1.
        if (version == 10) {
            r.soundName[j][0] = 0;
            r.soundHandle[j] = Handle(in.Float());
            r.soundRepeating[j] = 1;
        } else {
            in.Bytes(r.soundName[j], OBJT_NAME_SIZE);
            r.soundName[j][OBJT_NAME_SIZE - 1] = 0;
            r.soundHandle[j] = -1;
            r.soundRepeating[j] = in.Int();
        }
        r.soundTime[j] = in.Float();
        r.soundOffset[j] = in.Vec();
    }
    r.soundCount = ns;
    // A number, a time and a vector take 20 bytes in version 10; the name and the repeat flag make
    // it 36 afterwards.
    if (!in.Skip(Surplus(s, OBJT_MAX_SOUNDS), version == 10 ? 20 : 36))
        return false;
    r.playerGravity = r.tension = r.damping = 0.0f;
    if (version >= 12) {
        r.playerGravity = in.Float();
        r.tension = in.Float();
        r.damping = in.Float();
    }
    // The reader remembers running out of data, so this one test covers the reads above.
    return !in.truncated;
}

} // namespace

int edobjtWriteFile(const char *name) {
    int count = 0;
    // The count goes ahead of the objects in the file, so the slots in use are counted first, with
    // the same test the writing loop applies.
    for (int i = 0; i < OBJT_MAX_OBJECTS; i++)
        count += edobjtInUse(i);
    edfileSetDevice(EDFILE_DEVICE_FILE);
    if (!name || !edfileOpen(name, 1))
        return 0;
    edfileWriteInt(OBJT_FILE_VERSION);
    edfileWriteInt(count);
    for (int i = 0; i < OBJT_MAX_OBJECTS; i++) {
        if (!edobjtInUse(i))
            continue;
        // The order and sizes of the writes below must stay in step with ReadRecord. A change to
        // either needs a new version number and a branch there for the older files.
        const ObjtRecord &r = objt.records[i];
        char special[OBJT_FILE_SPECIAL_NAME] = {};
        const char *sn = SpecialName(r.special);
        // A longer name is cut to the field and a shorter one padded with zeros. A name that fills
        // the field has no terminator, which ReadRecord allows for.
        std::memcpy(special, sn, std::min<size_t>(std::strlen(sn), OBJT_FILE_SPECIAL_NAME));
        edfileWrite(special, OBJT_FILE_SPECIAL_NAME);
        edfileWriteFloat(r.animSpeed);
        edfileWriteInt(r.oscillate);
        edfileWriteInt(r.loop);
        edfileWriteFloat(r.endPause);
        edfileWriteInt(r.waypointCount);
        edfileWriteInt(r.particleCount);
        edfileWriteInt(r.soundCount);
        edattachWriteSwitch(r.switchType, r.switchId, r.switchVar, r.switchDelay);
        for (int j = 0; j < r.particleCount; j++)
            edattachWriteParticle(r.particleName[j], OBJT_NAME_SIZE, r.particleRate[j],
                                  r.particleOnlyMoving[j], &r.particleOffset[j].x,
                                  r.particleAngleX[j], r.particleAngleY[j]);
        edfileWriteInt(r.startOffset);
        for (int k = 0; k < r.waypointCount; k++) {
            edfileWriteVector(&r.waypointPos[k].x);
            edfileWriteFloat(r.waypointSpeed[k]);
            edfileWriteVector(&r.waypointRot[k].x);
            edfileWriteInt(r.waypointTime[k]);
        }
        for (int j = 0; j < r.soundCount; j++)
            edattachWriteSound(r.soundName[j], OBJT_NAME_SIZE, r.soundRepeating[j], r.soundTime[j],
                               &r.soundOffset[j].x);
        edattachWriteBounce(r.playerGravity, r.tension, r.damping);
    }
    return edfileClose();
}

namespace {

// Whether the open file holds every object its count says (up to the
// table's size), read through once without keeping anything; the file is
// back at its start after.
bool WholeFile() {
    Reader in{edfileRemaining(), false};
    const int32_t version = in.Int();
    const int32_t count = std::min<int32_t>(in.Int(), OBJT_MAX_OBJECTS);
    bool whole = !in.truncated;
    // A version that cannot be read is not parsed and passes as whole, so that edobjtReadFile
    // reports the version rather than damage.
    if (whole && version >= 1 && version <= OBJT_FILE_VERSION) {
        ObjtRecord scratch{};
        for (int k = 0; k < count && whole; k++)
            whole = ReadRecord(in, version, scratch);
    }
    return whole && edfileRewind();
}

} // namespace

int edobjtReadFile(const char *name) {
    if (!name)
        return 0;
    // WholeFile counts down a reader of its own and rewinds the file, so this one still has the
    // full size left for the real pass.
    Reader in{ZoFileSize(name), false};
    edfileSetDevice(EDFILE_DEVICE_FILE);
    if (in.left <= 0 || !edfileOpen(name, 0))
        return 0;
    // A file cut short is refused whole rather than loaded in part.
    if (!WholeFile()) {
        edfileClose();
        ZoDebugMsgProlog(__FILE__, __LINE__)("%s is damaged", name);
        return 0;
    }
    const int32_t version = in.Int();
    if (version > OBJT_FILE_VERSION || version < 1 || in.truncated) {
        ZoDebugMsgProlog(__FILE__, __LINE__)("Object file %s: version %d not readable", name,
                                             version);
        edfileClose();
        return 0;
    }
    int32_t count = in.Int();
    if (count < 0)
        count = 0;
    if (count > OBJT_MAX_OBJECTS) {
        ZoDebugMsgProlog(__FILE__, __LINE__)("Object file %s: %d objects, only %d read", name,
                                             count, OBJT_MAX_OBJECTS);
        count = OBJT_MAX_OBJECTS;
    }
    int read = 0;
    for (int k = 0; k < count; k++) {
        // Objects are packed into the slots from 0 up, whatever slots they were saved from, and
        // overwrite what is there. edobjtLoadCommand clears the table beforehand.
        ObjtRecord &r = objt.records[k];
        const bool whole = ReadRecord(in, version, r);
        read = k + 1;
        ObjtInstance &inst = objt.instances[k];
        // An object without a waypoint has no position, so it is dropped like one that is cut
        // short.
        if (!whole || r.waypointCount < 1) {
            if (!whole)
                ZoDebugMsgProlog(__FILE__, __LINE__)("Object file %s ends inside object %d", name,
                                                     k);
            r.special = -1; // dropped
        }
        inst.objectIndex = int16_t(r.special >= 0 ? edobjtSpecialObjectIndex(r.special) : -1);
        if (r.special < 0)
            inst.objectIndex = -1;
        r.platform = -1;
        // The file holds emitter names, not types, so the types start as unknown. Sound handles
        // are treated alike, except in version 10, where ReadRecord has just taken them from the
        // file.
        for (int j = 0; j < OBJT_MAX_PARTICLES; j++)
            r.particleType[j] = -1;
        if (version != 10)
            for (int j = 0; j < OBJT_MAX_SOUNDS; j++)
                r.soundHandle[j] = -1;
        // The times come from the file and may be huge, so they are summed in 64 bits and clamped
        // to what totalTime can hold.
        int64_t total = 0;
        for (int i = 0; i < r.waypointCount; i++)
            total += r.waypointTime[i];
        r.totalTime = int32_t(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
        r.previousTime = 0.99f;
        if (!whole)
            break;
    }
    edfileClose();
    for (int k = 0; k < read; k++)
        edobjtBuildPath(k);
    edobjtResetAnims();
    objt.nextFree = count;
    ObjtEditorState &e = objt.editor;
    // The old indexes refer to the objects that were replaced, so selection, highlights and modes
    // are dropped before the object near the cursor is picked.
    e.current = -1;
    e.highlightWaypoint = e.highlightParticle = e.highlightSound = -1;
    e.waypointMode = e.duplicateMode = e.particleMode = e.soundMode = 0;
    e.current = edobjtNearest(&e.cursor, 1.0f);
    return 1;
}

// Kind 1 takes the path as a folder, so "levels" becomes "levels\Objects.dat"; kinds 2 and 3 take
// it as a base name, giving "levels.obj". Any other kind returns 0 and leaves out unwritten, so
// callers must test the result before using the buffer.
int edobjtFileName(char *out, int size) {
    int kind = 0;
    const char *path = edGetObjectFile(&kind);
    if (!path)
        path = "";
    if (kind == 1)
        std::snprintf(out, size_t(size), "%s\\Objects.dat", path);
    else if (kind == 2 || kind == 3)
        std::snprintf(out, size_t(size), "%s.obj", path);
    else
        return 0;
    return 1;
}
