/*
 * Checks the two directions of the link to the sound module: building and flushing the command
 * buffer, and decoding the status block that comes back. Commands are opened, filled and closed
 * into one shared buffer, and a flush sends it whole behind a two-word header, the magic number
 * and the command count. Where there is room, a flush also appends command 9, the request for
 * status. The later tests answer with hand-made blocks and check which tables they reach. Much of
 * the rest concerns the edges: a full buffer, a busy channel, and a thread stopped halfway through
 * a flush.
 */
#include "zostream.h"

#include <gtest/gtest.h>

#include "sound_fixture.h"
#include "zothread.h"

namespace {

using soundtest::Sound;
using soundtest::StatusBlock;
using soundtest::Words;

// Fills the buffer with no-data commands (two words each) up to index.
void FillTo(int index) {
    // The index counts command words without the header and grows by two here, so an even target
    // such as 2044 is reached exactly.
    while (SOUND_WriteIndex < index) {
        SOUND_StartCommand(10);
        SOUND_EndCommand();
    }
}

TEST_F(Sound, OneCommandGoesWithTheHeaderAndTheStatusRequest) {
    SOUND_StartCommand(0x77);
    SOUND_AddLongData(0x12345678);
    SOUND_EndCommand();
    // The result leaves out the header: four words for command 0x77 and four for the status
    // request.
    EXPECT_EQ(SOUND_Flush(0), 4 + 4);
    const Words expect = {0x34A, 2, 0x77, 2, 0x1234, 0x5678, 9, 2, 0xFFFF, 0};
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(Words(calls[0].begin(), calls[0].begin() + 10), expect);
    EXPECT_EQ(calls[0].size(), size_t(SOUND_BUFFER_WORDS)); // the whole buffer goes
}

TEST_F(Sound, StringsTakeTheirTerminatorInHalfWords) {
    struct Case {
        const char *text;
        // Two characters share a half-word, the first in the low byte. "abc" has its terminator in
        // the spare high byte of the second word, while "ab" fills its word and needs another one
        // for the zero.
        Words words;
    } cases[] = {{"", {0}}, {"abc", {'a' | 'b' << 8, 'c'}}, {"ab", {'a' | 'b' << 8, 0}}};
    for (const Case &c : cases) {
        SOUND_StartCommand(34);
        EXPECT_EQ(SOUND_AddString(c.text), int(c.words.size())) << c.text;
        SOUND_EndCommand();
        Words expect = {34, uint16_t(c.words.size())};
        expect.insert(expect.end(), c.words.begin(), c.words.end());
        EXPECT_EQ(FlushSent(), expect) << c.text;
    }
}

TEST_F(Sound, NoDataCommandStillFitsAtIndex2044AndTheFlushNeverWaitsOnItself) {
    FillTo(2044);
    Capture();
    SOUND_StartCommand(11);
    SOUND_EndCommand();
    EXPECT_EQ(SOUND_WriteIndex, 2046);
    // No room for the status request: the buffer goes as it is, at once,
    // and the request follows with the next flush.
    SOUND_InitFlushSemaphore(hw::kernel::GetThreadId());
    // 2046 command words and the two header words make 2048, which leaves no space for the four
    // words of the request. The calling thread is also the one registered with the semaphore, and
    // the flush must still return without printing anything.
    EXPECT_EQ(SOUND_Flush(0), 2046);
    EXPECT_EQ(Release(), "");
    const Words all = Commands();
    EXPECT_EQ(Words(all.end() - 2, all.end()), (Words{11, 0}));
    SOUND_Flush(0);
    EXPECT_EQ(Commands(), (Words{9, 2, 0xFFFF, 0}));
}

TEST_F(Sound, ACommandThatDoesNotFitFlushesTheBufferFirst) {
    FillTo(2044);
    Capture();
    SOUND_StartCommand(12);
    SOUND_AddData(5); // 2044 + 1 + 3 reaches 2048
    EXPECT_EQ(SOUND_EndCommand(), 0);
    EXPECT_EQ(Release(), "*** Function:SOUND_EndCommand - IOP Buffer full ***\n"
                         "SOUND_FlushIOPCommand called. Buffer now empty\n");
    EXPECT_EQ(Commands().size(), 2044u); // without a status request
    // The command that didn't fit was not part of the flushed buffer; it is carried over whole to
    // the start of the empty one.
    EXPECT_EQ(FlushSent(), (Words{12, 1, 5}));
}

// The lock depth of the command builder, watched through the hooks.
int depth;
void CountLock() {
    depth++;
}
void CountUnlock() {
    depth--;
}

TEST_F(Sound, RefusedFullFlushKeepsTheCommandOpenAndTheLockBalanced) {
    // The hooks are global, so the old ones are kept here and put back at the end.
    ZoLockFn lock = ZoLockHook, unlock = ZoUnlockHook;
    ZoLockHook = CountLock;
    ZoUnlockHook = CountUnlock;
    depth = 0;
    FillTo(2044);
    // A raw call leaves the channel busy without the pending flag.
    uint16_t raw[SOUND_BUFFER_WORDS] = {SOUND_BUFFER_MAGIC, 0};
    SOUND_CallIOP(1, raw, 1);
    Capture();
    SOUND_StartCommand(12);
    SOUND_AddData(5);
    // The flush this needs is refused while the raw call is out, so the command stays open. The
    // lock must be released all the same, or a caller that gives up here would hold it for good.
    EXPECT_EQ(SOUND_EndCommand(), -1);
    EXPECT_EQ(depth, 0);
    SOUND_AddData(6); // refused while the buffer is full
    std::string said = Release();
    EXPECT_NE(said.find("SOUND_FlushIOPCommand busy. Could not flush\n"), std::string::npos);
    EXPECT_NE(said.find("Error: SOUND_AddData\nRPC buffer full. Call SOUND_FlushIOPCommand\n"),
              std::string::npos);
    // Once the raw call is answered the same command closes, releasing
    // nothing more.
    const uint64_t until = hw::kernel::SystemTime() + 2 * hw::Iop::kRpcReplyCycles;
    // Polling lets the simulated time run on until the reply has arrived.
    while (hw::kernel::SystemTime() < until)
        hw::kernel::Poll();
    Capture();
    EXPECT_EQ(SOUND_EndCommand(), 0);
    Release();
    EXPECT_EQ(depth, 0);
    // The refused 6 left no trace in the command.
    EXPECT_EQ(FlushSent(), (Words{12, 1, 5}));
    ZoLockHook = lock;
    ZoUnlockHook = unlock;
}

TEST_F(Sound, MisplacedStartAndEndPrintAndChangeNothing) {
    Capture();
    EXPECT_EQ(SOUND_EndCommand(), -1);
    SOUND_StartCommand(20);
    SOUND_StartCommand(21);
    SOUND_AddData(1);
    SOUND_EndCommand();
    EXPECT_EQ(Release(), ">>>>> ERROR: SOUND_EndCommand\n"
                         "This function is called before a SOUND_StartCommand has\n"
                         "been called. Exiting\n"
                         ">>>>> ERROR: SOUND_StartCommand\n"
                         "Previous command (20) not completed\n"
                         "To complete a command, it must end with SOUND_EndCommand\n");
    // The second start was refused, so the data that followed still belongs to command 20.
    EXPECT_EQ(FlushSent(), (Words{20, 1, 1}));
}

TEST_F(Sound, EveryFlushAsksForStatusAndABusyNoWaitFlushIsRefused) {
    SOUND_Flush(0);
    SOUND_Flush(0);
    ASSERT_EQ(calls.size(), 2u);
    for (const auto &c : calls)
        EXPECT_EQ(Words(c.begin(), c.begin() + 6), (Words{0x34A, 1, 9, 2, 0xFFFF, 0}));
    SOUND_Flush(1);
    EXPECT_EQ(SOUND_IsRPCBusy(), 1);
    // The argument 1 means don't wait: the first such flush leaves its call unanswered, and the
    // next is turned away instead of being queued, so the call count stays at 3.
    EXPECT_EQ(SOUND_Flush(1), -1);
    EXPECT_EQ(calls.size(), 3u);
    while (SOUND_IsRPCBusy())
        hw::kernel::Poll();
}

TEST_F(Sound, RepeatedSequenceChangesNothing) {
    SOUND_SetMaxStreamLimit(4);
    StatusBlock b(1);
    b.Record(0, 2, 7)[2] = 0xABC;
    b.SpuState(7, 1);
    // Makes Answer leave the sequence number alone, so that both blocks can carry 0x5151.
    keepSequence = true;
    b.At(1) = 0x5151;
    Answer(b);
    ASSERT_EQ(SOUND_GetStreamState(2), SOUND_STREAM_PLAYING);
    StatusBlock again = b;
    again.w[0] = 0; // no records now, but the same sequence
    again.Shape(0, 0, 0);
    again.At(1) = 0x5151;
    // Taken as new, a block without records would free stream 2 at once, since it was playing.
    // That it still plays shows the block was skipped as a whole.
    Answer(again);
    EXPECT_EQ(SOUND_GetStreamState(2), SOUND_STREAM_PLAYING);
    EXPECT_EQ(SOUND_SPUChannelState[7], 1);
    EXPECT_EQ(SOUND_GetStatusSequence(), 0x5151u);
}

TEST_F(Sound, BlockFieldsLandInTheirTables) {
    SOUND_SetMaxStreamLimit(4);
    // One record, three list values and two packets. These counts shift what comes after them: a
    // record takes nine words, and fields behind the list move up by three, hence the + 3 in the
    // offsets below.
    StatusBlock b(1, 3, 2);
    b.Record(0, 1, 5);
    b.At(50) = 0x50;
    b.At(51) = 0x123400 | 0x77;
    b.At(52) = 4096;
    b.At(53) = 0x999;
    b.At(56) = 0x300000;
    b.At(58) = 2;
    b.At(68 + 1) = 0xC1; // channel 1's list value
    b.At(69 + 3) = 0x69;
    b.At(70 + 3 + 5) = 0x7000; // SPU address of channel 5
    b.w[9 + 131 + 3] = 7;      // packet {7, 0x1000, 0x2222}
    b.w[9 + 132 + 3] = 0x1000;
    b.w[9 + 133 + 3] = 0x2222;
    b.Q(1) = 0x42;
    b.Q(2) = 0xF4;
    b.Q(3) = 0xF5;
    Answer(b);
    uint32_t reply[6];
    // Word 51 is split up: 0x77 is its low byte, 0x1234 the rest, and the returned 0x34 is the low
    // byte of that rest.
    EXPECT_EQ(SOUND_GetFileReply(reply), 0x34);
    EXPECT_EQ(Words(reply, reply + 6), (Words{0x999, 4096, 0x77, 0x1234, 0xF4, 0xF5}));
    EXPECT_EQ(SOUND_GetEELoadAddress(), 0x300000u);
    EXPECT_EQ(SOUND_GetChannelSPUAddress(5), 0x7000u);
    EXPECT_EQ(SOUND_GetPacketCount(), 2);
    EXPECT_EQ(SOUND_GetPacketValue(7), 0x2222u);
    EXPECT_EQ(SOUND_CheckCDError(), -2); // data still loading
    SoundStreamInfo info;
    ASSERT_EQ(SOUND_GetStreamInfo(1, &info), 0);
    EXPECT_EQ(info.streamWide0, 0x50u);
    EXPECT_EQ(info.listValue, 0xC1u);
    EXPECT_EQ(info.streamWide69, 0x69u);
    EXPECT_EQ(info.spuChannel, 5);
}

// Counts that would take the decoder outside the 2048 bytes.
TEST_F(Sound, BlockCountsBeyondTheBlockAreRefusedBeforeAnyRecord) {
    SOUND_SetMaxStreamLimit(4);
    SOUND_PlayStream(1, 0, 3, 0, 0, 0, 0, 0, 0);
    // The block holds 512 words. Fifty records take 450 of them and leave too few for the fixed
    // part; 400 list values need 9 + 131 + 400 = 540; and 122 packets of three words reach 509
    // before anything that follows them.
    const uint32_t tooMany[][3] = {{50, 0, 0}, {1, 400, 0}, {1, 3, 122}};
    for (const auto &c : tooMany) {
        StatusBlock b;
        b.w[0] = c[0];
        b.w[1] = 0; // a record for stream 0, if it were read
        if (c[0] < 50) {
            b.Shape(int(c[0]), 0, 0);
            b.At(67) = c[1];
            // The packet count sits behind the list, so its place depends on the list count. With
            // 400 values it would lie outside the block's own array, and it is left unwritten.
            if (c[1] < 300)
                b.At(130 + int(c[1])) = c[2];
        }
        Capture();
        Answer(b);
        EXPECT_EQ(Release(), ">>>>> ERROR: SOUND_ProcessStatus\n"
                             "Status block counts do not fit in 2048 bytes - block ignored\n");
        // Even a block without records would have moved the stream on to waiting, so nothing of
        // this one was used. The channel must still be released, or no later flush could go out.
        EXPECT_EQ(SOUND_GetStreamState(0), SOUND_STREAM_STARTING);
        EXPECT_EQ(SOUND_IsRPCBusy(), 0) << c[0] << " " << c[1] << " " << c[2];
    }
}

// A console thread that flushes: the background thread of the emergency.
void FlushOnThread(void *done) {
    SOUND_Flush(0);
    *static_cast<volatile int *>(done) = 1;
}

// Runs as an alarm handler, in interrupt context, hence the Intr form of the signal. The semaphore
// id travels in the pointer argument itself.
void SignalSema(int, void *sema) {
    hw::kernel::SignalSemaIntr(int(reinterpret_cast<intptr_t>(sema)));
}

TEST_F(Sound, FlushResumesTheBackgroundThreadSuspendedInsideAFlush) {
    constexpr uint32_t kStack = 0x10000;
    void *stack = hw::Current()->sysheap.AllocAligned(kStack, 16);
    volatile int done = 0;
    const int thread = hw::kernel::CreateThread(FlushOnThread, stack, kStack,
                                                hw::kMainThreadPriority + 1, (void *)&done);
    ASSERT_GT(thread, 0);
    SOUND_InitFlushSemaphore(thread);
    // An unanswered call keeps the thread's flush spinning inside.
    SOUND_Flush(1);
    const int wake = hw::kernel::CreateSema(1, 0);
    hw::kernel::StartThread(thread);
    hw::kernel::SetAlarm(200, SignalSema, reinterpret_cast<void *>(intptr_t(wake)));
    // The new thread has a lower priority than this one and gets to run only while this one
    // sleeps. The alarm then wakes the main thread, which suspends the other in the middle of its
    // flush.
    hw::kernel::WaitSema(wake);
    hw::kernel::SuspendThread(thread);
    ASSERT_EQ(done, 0);
    Capture();
    // This flush finds the suspended thread inside its own and has to get it out of there first;
    // otherwise it would wait for a thread that can't run.
    EXPECT_GE(SOUND_Flush(0), 0);
    EXPECT_EQ(Release(), "InFlush!\n"
                         "Initiating emergency flush\r\n"
                         "Recovered from emergency flush\r\n");
    // Below the thread, the main thread lets it finish its flush and end.
    hw::kernel::ResumeThread(thread);
    hw::kernel::ChangeThreadPriority(hw::kThreadSelf, hw::kPriorityLowest);
    EXPECT_EQ(done, 1);
    hw::kernel::ChangeThreadPriority(hw::kThreadSelf, hw::kMainThreadPriority);
    // The thread has ended by now, which must come before deleting it, and its stack can be freed
    // only after that.
    EXPECT_EQ(hw::kernel::DeleteThread(thread), thread);
    hw::Current()->sysheap.Free(stack);
    hw::kernel::DeleteSema(wake);
    // The call that was left unanswered, the thread's flush and the main thread's flush.
    EXPECT_EQ(calls.size(), 3u);
}

} // namespace
