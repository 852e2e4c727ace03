// The sound library's table. Its stages of the hardware start-up set the
// buffer sizes as the tokens are read, hand over the sound archive and start
// the sound system; the background thread's id goes to the command channel,
// whose emergency flush resumes it.
#include "ps2packet.h"
#include "ps2api.h"
#include "zoapi.h"
#include "zoerror.h"
#include "zosound.h"
#include "zosound3_state.h"
#include "zostream.h"

namespace {

void StartSound(const ZoHwSettings &s, uint32_t *poolTop, uint32_t poolEnd) {
    for (int i = s.reservedCount - 1; i >= 0; i--) {
        if (!s.reserved[i].out) {
            ZO_ERROR("You must provide a *int to receive the stream ID");
            continue;
        }
        *ZoPtr<int>(s.reserved[i].out) = ZoSoundReserveStream(s.reserved[i].kind);
    }
    ZoSoundInitV(poolTop, poolEnd, s.soundStreams, 1, s.sound[0], 2, s.sound[1], 3, s.sound[2], 4,
                 s.sound[3], 5, s.sound[4], 0);
    if (s.sound[0] && s.requestTable && s.requestLength)
        ZoSoundSetRequestTable(ZoPtr<const uint16_t>(s.requestTable),
                               static_cast<int>(s.requestLength));
    ZoSoundUpdate();
}

void HwStart(int stage, ZoHwStart *hw) {
    switch (stage) {
    case ZOHW_STAGE_STEREO_BUFFER:
        ZoSoundSetStereoBufferSize(hw->value);
        break;
    case ZOHW_STAGE_MONO_BUFFER:
        ZoSoundSetMonoBufferSize(hw->value);
        break;
    case ZOHW_STAGE_DATA_BUFFER:
        ZoSoundSetDataBufferSize(hw->value);
        break;
    case ZOHW_STAGE_SOUND_ARCHIVE:
        ZoSoundSetArchive(hw->soundArchive);
        break;
    case ZOHW_STAGE_SOUND:
        StartSound(*hw->settings, hw->poolTop, *hw->poolEnd);
        break;
    default:
        break;
    }
}

} // namespace

const ZoServices ZoSound3Services = {.library = ZOLIB_SOUND3,
                                     .reset = ZoSound3StateReset,
                                     .hwStart = HwStart,
                                     .bgThreadStarted = SOUND_InitFlushSemaphore};
