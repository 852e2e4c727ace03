// Temporary samples: single sample files the module keeps under ids of their
// own, outside the game's sample list.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "ps2video.h"
#include "zodat.h"
#include "zoerror.h"
#include "zofile.h"
#include "zosound.h"
#include "zosound_local.h"
#include "zostream.h"
#include "zostring.h"

namespace {

ZoSoundState &S = zoSound;

constexpr uint32_t kHeader = 48; // the sample file's header, which the module skips

void Upper(char *s) {
    for (; *s; s++)
        *s = char(std::toupper(uint8_t(*s)));
}

// The archive's names have no device part.
const char *WithoutDevice(const char *path) {
    // The device part keeps the case it came in, since the loader uppercases only from the colon
    // on, so the match must ignore case.
    if (ZoStrNICmp(path, "host0:", 6) == 0)
        return path + 6;
    if (ZoStrNICmp(path, "cdrom0:", 7) == 0)
        return path + 7;
    return path;
}

} // namespace

// Takes the lowest clear bit of tempSlots and returns its id, or 0 when all slots are taken. A
// file missing from the archive still yields an id, and its slot stays taken until
// ZoSoundFreeTempSample.
int ZoSoundLoadTempSample(const char *prefix, const char *name) {
    int slot = 0;
    while (slot < ZOSOUND_TEMP_SLOTS && (S.tempSlots >> slot & 1))
        slot++;
    if (slot == ZOSOUND_TEMP_SLOTS)
        return 0;
    char path[512] = "";
    ZoFileGetCurrentDir(path);
    if (char *colon = std::strchr(path, ':'))
        Upper(colon);
    // Prefix and name go straight after the current directory with no separator added; text beyond
    // the 512 bytes is cut off.
    const size_t dir = std::strlen(path);
    std::snprintf(path + dir, sizeof path - dir, "%s%s", prefix ? prefix : "", name ? name : "");
    Upper(path + dir);
    S.tempSlots |= 1u << slot;
    const int id = ZOSOUND_TEMP_FIRST_ID + slot;
    if (S.archive) {
        const char *inside = WithoutDevice(path);
        int location = 0, size = 0;
        if (ZoDatGetFileLocation(S.archive, inside, &location, &size) < 0) {
            ZO_DEBUGMSG("Error missing sfx %s\n", inside);
        } else if (uint32_t(size) <= kHeader) {
            // A file no longer than its header holds no sample.
            ZO_DEBUGMSG("Error zero lengeth sfx %s\n", inside);
        } else {
            ZoVBlankLock();
            SOUND_DefineFileByName(uint32_t(id), S.archive->path ? S.archive->path : "",
                                   uint32_t(location) + kHeader);
            // The header comes off both ends of the sum: location 2048 and size 1048 give a start
            // of 2096 and a length of 1000.
            SOUND_Command41(uint32_t(id), uint32_t(location) + kHeader, uint32_t(size) - kHeader);
            ZoVBlankUnlock();
        }
    } else {
        ZoVBlankLock();
        SOUND_DefineFileByName(uint32_t(id), path, kHeader);
        ZoVBlankUnlock();
    }
    return id;
}

int ZoSoundLoadTemp(const char *name) {
    return ZoSoundLoadTempSample(nullptr, name);
}

void ZoSoundFreeTempSample(int id) {
    // 0 is what a load returns when no slot is free, so it can be passed here unchecked.
    if (id == 0)
        return;
    // The remainder gives back the loader's slot only while ZOSOUND_TEMP_FIRST_ID is a multiple of
    // ZOSOUND_TEMP_SLOTS.
    S.tempSlots &= ~(1u << (uint32_t(id) % ZOSOUND_TEMP_SLOTS));
    ZoVBlankLock();
    SOUND_CloseFile(uint32_t(id));
    ZoVBlankUnlock();
}
