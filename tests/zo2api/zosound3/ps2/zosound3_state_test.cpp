// Both modules of the sound library are put away from their start state, and
// one library reset brings them back.
#include "zo2api/zosound3/ps2/zosound3_state.h"

#include <gtest/gtest.h>

#include "platform/api.h"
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

// A flush that does not wait leaves the module's answer on its way; the
// reset lets it arrive first, so no answer of the run before is taken into
// the state the next run starts from (here: a stream the module reported
// playing on the first data voice, which holds the load countdown).
TEST_F(SoundStateReset, AnAnswerOnItsWayIsTakenBeforeTheReset) {
    soundtest::StatusBlock playing(1);
    playing.Record(0, 4, 30);
    next = playing;
    SOUND_RequestStatus(-1, 0);
    ASSERT_GE(SOUND_Flush(1), 0);
    ASSERT_EQ(SOUND_IsRPCBusy(), 1); // the answer is still on its way

    ZoSound3StateReset();
    for (int i = 0; i < 100; i++)
        hw::kernel::Spend(hw::kBusClockHz / 1000);
    EXPECT_EQ(SOUND_GetStatusSequence(), 0x1234u); // nothing taken since the reset
    EXPECT_EQ(SOUND_GetStreamState(4), 0);
    EXPECT_EQ(SOUND_IsRPCBusy(), 0);

    ASSERT_EQ(SOUND_InitIOP(), 0); // bound again for the fixture's tear-down
}

} // namespace
