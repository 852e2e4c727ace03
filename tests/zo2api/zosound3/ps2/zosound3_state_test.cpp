// Both modules of the sound library are put away from their start state, and
// one library reset brings them back.
#include "zo2api/zosound3/ps2/zosound3_state.h"

#include <gtest/gtest.h>

#include "sound_fixture.h"
#include "zosound.h"
#include "zostream.h"

namespace {

class SoundStateReset : public soundtest::Sound {};

TEST_F(SoundStateReset, TheVoicesTheChannelAndItsTablesAreBack) {
    ZoSoundReserveStream(ZOSOUND_MONO);
    SOUND_StartCommand(5);
    SOUND_AddData(1);
    SOUND_EndCommand();
    SOUND_SPUChannelState[3] = 3;
    SOUND_FileReply[0] = 9;
    ASSERT_EQ(ZoSoundVoiceCount(), 1);
    ASSERT_GT(SOUND_GetCommandCount(), 0);
    ASSERT_GT(SOUND_WriteIndex, 0);
    ASSERT_NE(SOUND_GetStatusSequence(), 0x1234u); // the server's answers were taken

    ZoSound3StateReset();
    EXPECT_EQ(ZoSoundVoiceCount(), 0);
    EXPECT_EQ(ZoSoundMaxSamples(), 64);
    EXPECT_EQ(SOUND_GetCommandCount(), 0);
    EXPECT_EQ(SOUND_WriteIndex, 0);
    EXPECT_EQ(SOUND_SPUChannelState[3], 0);
    EXPECT_EQ(SOUND_FileReply[0], 0u);
    EXPECT_EQ(SOUND_GetStatusSequence(), 0x1234u);
    EXPECT_EQ(SOUND_IsRPCBusy(), 0);

    ASSERT_EQ(SOUND_InitIOP(), 0); // bound again for the fixture's tear-down
}

} // namespace
