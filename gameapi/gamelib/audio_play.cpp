// Sound-effect playback: one entry of the table becomes one engine call.
#include "audio_local.h"
#include "zocamera.h"
#include "zoplane.h"

namespace {
// Turns a sound table entry into one call on the engine table in AudioS, working out pitch,
// volume, pan and distance limits on the way. The short play functions all end in Audio_PlaySfxEx,
// the by-name ones through Audio_FindSfx first. An entry with a group is swapped for a member that
// Audio_GroupPick chooses. The group cursors and the random seed live in AudioS, so a play can
// change what later plays sound like.
constexpr float kHzToPitch = 0.085328795f;
}

// Returns a table index, or -1 for an empty group. The sequential cursor is stored already
// advanced: with 3 members and cursor 2 it picks member 2 and stores 0.
int Audio_GroupPick(int group, bool sequential) {
    int count = GroupBuffer_GetNumInGroup(group);
    if (count <= 0)
        return -1;
    AudioGroup &g = AudioS.groups[group];
    int k;
    if (sequential) {
        // A cursor left beyond the current count starts again at 0 instead of indexing past the
        // group.
        k = g.cursor < count ? g.cursor : 0;
        g.cursor = static_cast<int16_t>(k + 1 >= count ? 0 : k + 1);
    } else {
        k = ((static_cast<uint32_t>(ZoRandIntSeed(&AudioS.seed)) >> 16) & 0xFFFF) % count;
    }
    return GroupBuffer_GetMember(group, k);
}

void Audio_PlaySfxEx(int entry, const VuVec *position, float volumeScale, float pitchScale) {
    if (entry < 0 || entry >= AudioS.numSfx || AudioS.soundOff)
        return;
    const AudioSample *e = &AudioS.sfx[entry];
    if (e->flags & (AUDIO_DISABLE | AUDIO_COMMENT))
        return;
    // Priority is read before e moves to the group member, so it comes from the requested entry,
    // while pitch, volume, pan and the loop flag come from the member.
    int pri = e->pri;
    if (e->group >= 0) {
        int m = Audio_GroupPick(e->group, (e->flags & AUDIO_SEQ) != 0);
        if (m < 0 || m >= AudioS.numSfx)
            return;
        e = &AudioS.sfx[m];
    }
    const AudioEngine *eng = AudioS.engine;
    int pitch = static_cast<int>(static_cast<float>(e->pitch) * kHzToPitch);
    // The engine's distances are shared by its sounds, so an entry's own near and far are put in
    // for this one call. Factors of near 2 and far 15 leave the engine values practically as they
    // were.
    bool override = (e->near != 0 || e->far != 0) && eng && eng->nearDistance && eng->farDistance;
    float savedNear = 0, savedFar = 0;
    if (override) {
        savedNear = *eng->nearDistance;
        savedFar = *eng->farDistance;
        *eng->nearDistance = e->near * savedNear * 0.5f;
        *eng->farDistance = e->far * savedFar * 0.06666667f;
    }
    // Each way out after the override has to run this, or the changed distances stay in force for
    // later sounds.
    auto restore = [&] {
        if (override) {
            *eng->nearDistance = savedNear;
            *eng->farDistance = savedFar;
        }
    };
    const ZoCamera *cam = ZoCameraGetCurrent();
    if (position && cam && eng && eng->farDistance) {
        float dx = position->x - cam->mtx.m[3][0], dy = position->y - cam->mtx.m[3][1],
              dz = position->z - cam->mtx.m[3][2];
        // Read after the override, so the entry's own range decides the cut-off. Comparing squares
        // avoids a square root.
        float far = *eng->farDistance;
        if (dx * dx + dy * dy + dz * dz > far * far) {
            restore();
            return;
        }
    }
    // Starts again from the table pitch, so the truncation of the first conversion is not scaled
    // up.
    if (pitchScale != 1.0f)
        pitch = static_cast<int>(static_cast<float>(e->pitch) * pitchScale * kHzToPitch);
    int volume = e->volume;
    // A scale above 1 has no effect: volume 100 stays 100 at 1.5 and becomes 50 at 0.5.
    if (volumeScale != 1.0f)
        volume = static_cast<int>(volume * (volumeScale < 1.0f ? volumeScale : 1.0f));
    volume = static_cast<int>(volume * AudioS.masterVolume);
    if (e->pitchRnd != 0) {
        float r = ZoRandFloatSeed(&AudioS.seed) * e->pitchRnd;
        // Upward swings are twice the downward ones: r = 0.2 gives a factor of 1.2 or 0.9.
        float factor = (ZoRandIntSeed(&AudioS.seed) & 1) ? 1 + r : 1 - r / 2;
        pitch = static_cast<int>(pitch * factor);
    }
    // The sign of the pitch carries the loop flag to the engine.
    bool looped = (e->flags & AUDIO_LOOP) != 0;
    if (looped)
        pitch = -pitch;
    if (e->volumeRnd != 0)
        volume = static_cast<int>(volume * (ZoRandFloatSeed(&AudioS.seed) * e->volumeRnd + 1));
    int sample = static_cast<int>(e->flags & AUDIO_SAMPLE_MASK);
    if (sample < AUDIO_MAX_SFX && eng) {
        int rs = e->rumbleStr;
        float bt = e->buzzTime, su = e->rumbleSustain, re = e->rumbleRelease;
        if (position) {
            if (looped) {
                if (eng->play3DLooped)
                    eng->play3DLooped(position, sample, volume, volume, pitch, rs, bt, su, re);
            } else if (pri != 0) {
                if (eng->play3DPri)
                    eng->play3DPri(position, sample, volume, volume, pitch, rs, pri, bt, su, re);
            } else if (eng->play3D) {
                eng->play3D(position, sample, volume, volume, pitch, rs, bt, su, re);
            }
        } else {
            int left = volume, right = volume;
            // Pan lowers the opposite side only: at volume 100, pan 0.25 gives left 75 and right
            // 100.
            if (e->pan >= 0)
                left = static_cast<int>((1 - e->pan) * volume);
            if (e->pan <= 0)
                right = static_cast<int>((1 + e->pan) * volume);
            if (looped) {
                // A loop without a position goes through the 3D call, placed one row-2 vector away
                // from the camera.
                VuVec front{};
                if (cam)
                    front = VuVec{cam->mtx.m[3][0] + cam->mtx.m[2][0],
                                  cam->mtx.m[3][1] + cam->mtx.m[2][1],
                                  cam->mtx.m[3][2] + cam->mtx.m[2][2], 1};
                if (eng->play3DLooped)
                    eng->play3DLooped(&front, sample, left, right, pitch, rs, bt, su, re);
            } else if (pri != 0) {
                if (eng->play2DPri)
                    eng->play2DPri(sample, left, right, pitch, rs, pri, bt, su, re);
            } else if (eng->play2D) {
                eng->play2D(sample, left, right, pitch, rs, bt, su, re);
            }
        }
    }
    restore();
}

void Audio_PlaySfx(int entry, const VuVec *position) {
    Audio_PlaySfxEx(entry, position, 1.0f, 1.0f);
}
void Audio_PlaySfxVol(int entry, const VuVec *position, float volumeScale) {
    Audio_PlaySfxEx(entry, position, volumeScale, 1.0f);
}
void Audio_PlaySfxPitch(int entry, const VuVec *position, float pitchScale) {
    Audio_PlaySfxEx(entry, position, 1.0f, pitchScale);
}
void Audio_PlaySfxVolPitch(int entry, const VuVec *position, float volumeScale, float pitchScale) {
    Audio_PlaySfxEx(entry, position, volumeScale, pitchScale);
}
void Audio_PlaySfxByName(const char *name, const VuVec *position) {
    Audio_PlaySfxByNameEx(name, position, 1.0f, 1.0f);
}
void Audio_PlaySfxByNameVol(const char *name, const VuVec *position, float volumeScale) {
    Audio_PlaySfxByNameEx(name, position, volumeScale, 1.0f);
}
void Audio_PlaySfxByNamePitch(const char *name, const VuVec *position, float pitchScale) {
    Audio_PlaySfxByNameEx(name, position, 1.0f, pitchScale);
}
void Audio_PlaySfxByNameEx(const char *name, const VuVec *position, float volumeScale,
                           float pitchScale) {
    int entry = Audio_FindSfx(name);
    if (entry >= 0)
        Audio_PlaySfxEx(entry, position, volumeScale, pitchScale);
}

void Audio_StopAllSfx() {
    const AudioEngine *eng = AudioS.engine;
    if (AudioS.soundOff || !eng)
        return;
    if (eng->stop3D)
        eng->stop3D();
    if (eng->stopSfx)
        eng->stopSfx();
}

// Tests the entry's own flag and does not look into its group. An unknown entry gives 0, while -1
// is handed back as -1.
int Audio_IsSfxLooped(int entry) {
    if (entry == -1)
        return -1;
    const AudioSample *e = Audio_GetSfx(entry);
    return e && (e->flags & AUDIO_LOOP) ? 1 : 0;
}
