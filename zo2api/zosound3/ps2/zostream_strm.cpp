// Stream channels: buffers, plays and stops, chains, parent and child
// streams, the headers of interleaved files, and the table of what every
// channel does, filled from the stream records of each status block. A
// record's stream is entered into the SPU-to-stream map under the SPU
// channel the record itself reports, so a stop by SPU channel always finds
// the stream that plays there now.
#include "zostream_local.h"

namespace {

SoundLib &L = soundLib;

// Bit 15 of a priority is a local mark and not part of its value. It makes SoundDecodeStreams keep
// the priority through the next record for that stream. kStartPriority is the mark plus 0x80.
constexpr uint16_t kPriorityJustSet = 0x8000;
constexpr uint16_t kStartPriority = 0x8080;
// Added to an SPU channel number to tell it from a stream number in SOUND_StopStream, so 69 means
// SPU channel 5.
constexpr int kStopBySpu = 64;

// The limit is a count, so the highest channel accepted is streamLimit - 1. Functions that test
// against SOUND_STREAM_CHANNELS instead also accept channels above the limit.
bool InRange(int stream) {
    return stream >= 0 && stream < L.streamLimit;
}

// A stopping channel counts as free, so a new stream can be started on it without waiting for the
// stop to show up in a status block.
bool Free(const SoundStreamChannel &s) {
    return s.state == SOUND_STREAM_FREE || s.state == SOUND_STREAM_STOPPING;
}

// The second argument is used as a format string and must contain exactly one %d, for the stream
// number.
void RangeLines(const char *who, const char *what, int stream) {
    SoundLine("%s", who);
    SoundLine(what, stream);
    SoundLine("Call SOUND_SetMaxStreamLimit to allow more");
}

// The three-line refusal the stream commands share.
bool Refuse(const char *who, int stream) {
    if (InRange(stream))
        return false;
    RangeLines(who, "Stream Channel (%d) out of range", stream);
    return true;
}

void ParentLines(const char *who, int stream) {
    SoundLine("%s", who);
    SoundLine("StrmChan (%d) out of range (0-%d)", stream, L.streamLimit - 1);
    SoundLine("use SOUND_SetMaxStreamLimit to allow more streams");
}

// Reduces the internal states to the three values callers see: 0 for free or stopping, 6 for
// started but not yet reported, 1 for everything else.
uint8_t PlayState(int8_t state) {
    if (state == SOUND_STREAM_FREE || state == SOUND_STREAM_STOPPING)
        return 0;
    if (state == SOUND_STREAM_STARTING || state == SOUND_STREAM_WAITING)
        return 6;
    return 1;
}

// Finds a free channel whose buffer was set up with the given kind. It is silent on failure, since
// SOUND_PlayStream prints its own lines.
int FindKind(int kind) {
    for (int i = 0; i < L.streamLimit; i++)
        if (Free(L.stream[i]) && L.stream[i].kind == kind)
            return i;
    return -1;
}

void NoSpare() {
    SoundLine("SOUND_FindFreeStream");
    SoundLine("No Spare streams free");
}

// Records two IOP sizes. iopSize stays as the ceiling for later resizes, while currentIopSize
// follows them. The kind is reduced to a flag that is set for kind 1 alone.
void Buffer(int stream, uint32_t iopSize, uint32_t kind, uint32_t spuSize) {
    SoundStreamChannel &s = L.stream[stream];
    s.iopSize = s.currentIopSize = iopSize;
    s.spuSize = spuSize;
    s.kind = kind == 1;
}

// Tests against the whole table and not the current limit, so buffers can be set up for channels
// the limit does not admit yet.
bool StreamRefused(const char *who, int stream) {
    if (stream >= 0 && stream < SOUND_STREAM_CHANNELS)
        return false;
    SoundLine("%s", who);
    SoundLine("Stream out of range. (%d)", stream);
    SoundLine("Stream must range from 0-47");
    return true;
}

} // namespace

// Resets what the channels are doing but leaves their buffer sizes and kinds alone. One loop
// clears both tables, which needs the stream and SPU channel counts to be equal.
void SoundClearStreams() {
    for (int i = 0; i < SOUND_STREAM_CHANNELS; i++) {
        SoundStreamChannel &s = L.stream[i];
        s.state = 0;
        s.top = 0;
        s.word3Low = 0;
        L.spuToStream[i] = -1;
    }
}

// Works in three passes: age the states, apply the n records, then settle the stops. A stream that
// has dropped out of the block is noticed because the first pass frees it and no record brings it
// back.
void SoundDecodeStreams(const uint32_t *w, int n) {
    for (SoundStreamChannel &s : L.stream) {
        if (s.state == SOUND_STREAM_WAITING && --s.wait == 0)
            s.state = SOUND_STREAM_FREE;
        // Each playing channel is freed provisionally here, and its record below sets it to
        // playing again. Without this step a finished stream would stay marked as playing.
        if (s.state == SOUND_STREAM_PLAYING) {
            s.wait = 3;
            s.state = SOUND_STREAM_FREE;
        }
        // Tested after the countdown above, so a channel that was only just started does not lose
        // a count in the same block.
        if (s.state == SOUND_STREAM_STARTING)
            s.state = SOUND_STREAM_WAITING;
    }
    // The map is rebuilt from nothing for every block, so an SPU channel that no longer carries a
    // stream cannot keep an old entry.
    for (int8_t &m : L.spuToStream)
        m = -1;
    for (int r = 0; r < n; r++) {
        // Word 0 of the block is not part of a record, and each record takes nine words. Record 2
        // starts at w[19].
        const uint32_t *rec = w + 1 + 9 * r;
        // The field is six bits wide and can hold 0-63, more than the table has entries, hence the
        // check that follows. The SPU channel field below is the same width and is checked before
        // it is used as an index.
        const int channel = int((rec[0] >> 4) & 0x3F);
        if (channel >= SOUND_STREAM_CHANNELS)
            continue; // no such channel: the record is dropped
        SoundStreamChannel &s = L.stream[channel];
        // A stopping channel that is still reported gets a temporary state, so the last pass can
        // tell it from one that has vanished. Any other reported channel is playing, whatever the
        // first pass made of it.
        s.state = s.state == SOUND_STREAM_STOPPING ? SOUND_STREAM_STOPPING_REPORTED
                                                   : SOUND_STREAM_PLAYING;
        // Only a nonzero code is stored, so the last error stays readable after blocks that report
        // none.
        if (rec[0] & 3) {
            L.lastError = uint8_t(rec[0] & 3);
            L.lastErrorChannel = uint8_t(channel);
        }
        s.bits2_3 = uint8_t((rec[0] >> 2) & 3);
        s.spuChannel = uint8_t((rec[0] >> 10) & 0x3F);
        s.word0High = uint16_t(rec[0] >> 16);
        s.position = rec[1] & 0xFFFFFF;
        s.fileId = rec[2];
        s.word3Low = uint8_t(rec[3]);
        s.top = uint8_t(rec[3] >> 31);
        // Only a record whose low byte of word 3 is zero claims its SPU channel in the map.
        if (s.word3Low == 0 && s.spuChannel < SOUND_SPU_CHANNELS)
            L.spuToStream[s.spuChannel] = int8_t(channel);
        s.word4 = rec[4];
        s.word5 = rec[5];
        s.word6 = s.state == SOUND_STREAM_PLAYING ? rec[6] : 0;
        s.playValue = int16_t(rec[7]);
        // The first record after a priority was set locally only clears the mark, which keeps an
        // older reported value from replacing the new one. From the next record on, the reported
        // value is taken.
        if (s.priority & kPriorityJustSet)
            s.priority &= ~kPriorityJustSet;
        else
            s.priority = uint16_t(rec[7] >> 16);
        s.playTime = rec[8];
    }
    for (SoundStreamChannel &s : L.stream) {
        // A stop that was not reported in this block is complete and the channel becomes free. One
        // still reported goes back to stopping and is looked at again in the next block.
        if (s.state == SOUND_STREAM_STOPPING)
            s.state = SOUND_STREAM_FREE;
        else if (s.state == SOUND_STREAM_STOPPING_REPORTED)
            s.state = SOUND_STREAM_STOPPING;
    }
}

int SOUND_SetMaxStreamLimit(uint32_t limit) {
    if (limit >= uint32_t(SOUND_STREAM_CHANNELS)) {
        SoundLine("ERROR: SOUND_SetMaxStreamLimit");
        SoundLine("Limit (0x%x) out of range (must be 0-47)", limit);
        return -1;
    }
    L.streamLimit = int(limit);
    return SoundSend(16, {limit});
}

// One size serves for both the IOP and the SPU buffer. SOUND_SetStreamBuffer takes them
// separately, together with an IOP address.
int SOUND_AllocateStreamBuffer(int stream, uint32_t kind, uint32_t size) {
    if (StreamRefused(">>>>>ERROR: SOUND_AllocateStreamBuffer", stream))
        return -1;
    Buffer(stream, size, kind, size);
    SOUND_StartCommand(13);
    SOUND_AddData(stream);
    // Kind 1 is sent as 0 and lives on only as the local flag that FindKind searches by. Any other
    // value is sent as it is.
    SOUND_AddLongData(kind == 1 ? 0 : kind);
    SOUND_AddLongData(size);
    return SOUND_EndCommand();
}

int SOUND_SetStreamBuffer(int stream, uint32_t iopAddress, uint32_t iopSize, uint32_t kind,
                          uint32_t spuSize) {
    if (StreamRefused(">>>>>ERROR: SOUND_SetStreamBuffer", stream))
        return -1;
    Buffer(stream, iopSize, kind, spuSize);
    SOUND_StartCommand(115);
    SOUND_AddData(stream);
    SOUND_AddLongData(iopAddress);
    SOUND_AddLongData(iopSize);
    SOUND_AddLongData(kind == 1 ? 0 : kind);
    SOUND_AddLongData(spuSize);
    return SOUND_EndCommand();
}

int SOUND_ResizeStreamBuffer(int stream, uint32_t size) {
    if (!InRange(stream)) {
        SoundLine(">>>>>ERROR: SOUND_ResizeStreamBuffer");
        SoundLine("Stream (%d) out of range", stream);
        SoundLine("Call SOUND_SetMaxStreamLimit to allow more");
        return -1;
    }
    SoundStreamChannel &s = L.stream[stream];
    // Compared with the size first allocated and not the current one, so a buffer can grow back
    // after shrinking. Allocated at 0x8000 and cut to 0x4000, it may return to 0x8000 but not go
    // beyond.
    if (size > s.iopSize) {
        SoundLine(">>>>>ERROR: SOUND_ResizeStreamBuffer");
        SoundLine("Size (0x%x) is larger than original stream IOP buffer size (0x%x)", size,
                  s.iopSize);
        return -1;
    }
    s.currentIopSize = size;
    // The SPU size may not exceed the IOP size, so it is pulled down with it. Growing the IOP
    // buffer again does not restore it.
    if (s.spuSize > size)
        s.spuSize = size;
    SOUND_StartCommand(71);
    SOUND_AddData(stream);
    SOUND_AddLongData(size);
    return SOUND_EndCommand();
}

int SOUND_ResizeSPUBuffer(int stream, uint32_t size) {
    // A size of 0 gets past this check; only 1-0x3FF is too small.
    if (size >= 1 && size < 0x400) {
        SoundLine(">>>>>Error: SOUND_ResizeSPUBuffer");
        SoundLine("size 0x%x is too small", size);
        SoundLine("Size must be at least 0x400 (1024)");
        return -2;
    }
    // Channels beyond the table have no buffer.
    if (stream < 0 || stream >= SOUND_STREAM_CHANNELS || L.stream[stream].iopSize == 0) {
        SoundLine(">>>>>Error: SOUND_ResizeSPUBuffer");
        SoundLine("SOUND_AllocateStreamBuffer has not been called for stream 0x%x", stream);
        return -1;
    }
    SoundStreamChannel &s = L.stream[stream];
    // Rounds up to a multiple of 64, so 0x401 becomes 0x440. The comparison with the IOP buffer
    // uses the rounded size, and a request just under the limit can therefore be refused.
    const uint32_t rounded = (size + 63) & ~63u;
    if (rounded != size) {
        SoundLine(">>>>>WARNING: SOUND_ResizeSPUBuffer");
        SoundLine("Size (0x%x) is not a multiple of 64", size);
        SoundLine("Setting size as 0x%x", rounded);
    }
    if (rounded > s.currentIopSize) {
        SoundLine(">>>>>Error: SOUND_ResizeSPUBuffer");
        SoundLine("SPU buffer size (0x%x) would be larger than current IOP buffer size (0x%x)",
                  rounded, s.currentIopSize);
        return -1;
    }
    s.spuSize = rounded;
    SOUND_StartCommand(82);
    SOUND_AddData(stream);
    SOUND_AddLongData(rounded);
    return SOUND_EndCommand();
}

int SOUND_CloseStreamBuffer(uint32_t stream) {
    if (stream >= uint32_t(SOUND_STREAM_CHANNELS)) {
        SoundLine("ERROR: SOUND_CloseStreamBuffer");
        SoundLine("Stream channel %d out of range", int(stream));
        SoundLine("Must range from 0-47");
        return -1;
    }
    // With a size of 0 recorded, SOUND_ResizeSPUBuffer and SOUND_SetMIBBufferSizes refuse the
    // channel until a buffer is set up again.
    Buffer(int(stream), 0, 0, 0);
    return SoundSend(15, {stream});
}

int SOUND_SetMIBBufferSizes(int stream, uint32_t spuSize, uint32_t blocks) {
    if (!InRange(stream)) {
        SoundLine("ERROR: SOUND_SetMIBBufferSizes");
        SoundLine("Stream (%d) out of range", stream);
        SoundLine(stream >= 0 && stream < SOUND_STREAM_CHANNELS
                      ? "Call SOUND_SetMaxStreamLimit to allow more"
                      : "Must range from 0-47");
        return -1;
    }
    const uint32_t iop = L.stream[stream].iopSize;
    if (iop == 0) {
        SoundLine("ERROR: SOUND_SetMIBBufferSizes");
        SoundLine("Stream 0x%x not allocated", stream);
        return -1;
    }
    // Room for two sets of blocks: an SPU size of 0x1000 with 4 blocks needs 0x8000 bytes.
    // SOUND_GetMIBBufferSize gives the same figure ahead of the allocation.
    const uint32_t need = spuSize * blocks * 2;
    if (need > iop) {
        SoundLine("ERROR: SOUND_SetMIBBufferSizes");
        SoundLine("Stream will require IOP buffer size of 0x%x", need);
        SoundLine("SOUND_AllocateStreamBuffer was called with size 0x%x", iop);
        return -1;
    }
    // The IOP buffer is resized first because SOUND_ResizeSPUBuffer checks its size against the
    // current IOP size, which an earlier call may have left smaller.
    if (need < iop)
        SOUND_ResizeStreamBuffer(stream, need);
    SOUND_ResizeSPUBuffer(stream, spuSize);
    return 0;
}

// Returns the stream channel used, which a caller passing one of the SOUND_ANY_STREAM values needs
// for later commands. Those values are resolved to a real channel first, so the checks after them
// cover both ways of calling.
int SOUND_PlayStream(uint32_t fileId, int stream, uint32_t spuChannel, int volumeLeft,
                     int volumeRight, int value, int mode, int byteA, int byteB) {
    int channel = stream;
    if (stream == SOUND_ANY_STREAM)
        channel = SOUND_FindFreeStream();
    else if (stream == SOUND_ANY_STREAM_KIND1)
        channel = FindKind(1);
    else if (stream == SOUND_ANY_STREAM_KIND0)
        channel = FindKind(0);
    if (channel < 0) {
        SoundLine("SOUND_PlayStream");
        SoundLine("No free stream channels");
        return -1;
    }
    if (channel >= L.streamLimit) {
        RangeLines(">>>>>ERROR: SOUND_PlayStream", "Stream (%d) out of range", channel);
        return -1;
    }
    SoundStreamChannel &s = L.stream[channel];
    s.state = SOUND_STREAM_STARTING;
    s.priority = kStartPriority;
    s.top = 0;
    const uint32_t spu = spuChannel & 0xFFFF;
    if (spu >= uint32_t(SOUND_SPU_CHANNELS))
        return -1;
    int left = volumeLeft, right = volumeRight;
    // Only these two modes claim the SPU channel and scale by its group. In the other modes the
    // volumes are sent exactly as given and the channel's record is left alone.
    if (mode == STREAM_LOOPING || mode == STREAM_ONCE_OFF) {
        SOUND_SPUChannelState[spu] = 3;
        SoundClaimAndScale(spuChannel, volumeLeft, volumeRight);
        left = soundLib.scaledLeft;
        right = soundLib.scaledRight;
    }
    // Entered at once so that a stop by SPU channel works before the next status block, which then
    // rebuilds the map from its records.
    L.spuToStream[spu] = int8_t(channel);
    if (mode == SOUND_LOAD_EE)
        s.word6 = 0;
    SOUND_StartCommand(1);
    SOUND_AddLongData(fileId);
    // The low half holds the stream channel in its upper byte and the SPU channel in its lower:
    // stream 5 on SPU channel 12 gives 0x050C. Any group bits stay above that.
    SOUND_AddData(int(spuChannel + uint32_t(channel) * 256));
    SOUND_AddData(left);
    SOUND_AddData(right);
    SOUND_AddData(value);
    SOUND_AddData(mode);
    SOUND_AddData(byteA + byteB * 256);
    SOUND_EndCommand();
    return channel;
}

int SOUND_PlayStreamFromSFX(uint32_t fileId, int stream, uint32_t spuChannel, int loopFlag) {
    if (loopFlag != STREAM_LOOPING && loopFlag != STREAM_ONCE_OFF) {
        SoundLine("SOUND_PlayStreamFromSFX");
        SoundLine("flag type is neither STREAM_LOOPING or STREAM_ONCE_OFF");
        SoundLine("aborting..");
        return -1;
    }
    // Starts silent: the recorded pair is 0 as well, so a new group master leaves it silent until
    // a volume is set. The 128 goes into the upper byte of the last data word, making it 0x8000.
    return SOUND_PlayStream(fileId, stream, spuChannel, 0, 0, 0, loopFlag, 0, 128);
}

// Takes a stream channel directly, or an SPU channel plus 64, which is looked up in the map. The
// command always carries the stream number. An SPU channel that is out of range or has no stream
// gives -1.
int SOUND_StopStream(int channel) {
    if (channel < 0)
        return -1;
    int stream = channel;
    if (channel >= kStopBySpu) {
        stream = SOUND_FindStreamOnChannel(uint32_t(channel - kStopBySpu));
        if (stream < 0)
            return -1;
        // Clearing the entry makes a second stop on the same SPU channel fail instead of stopping
        // the stream twice.
        L.spuToStream[channel - kStopBySpu] = -1;
    } else if (stream >= SOUND_STREAM_CHANNELS) {
        return -1; // 48-63 name no channel
    }
    // Stopping lasts until a status block comes without a record for this stream;
    // SoundDecodeStreams then frees the channel.
    L.stream[stream].state = SOUND_STREAM_STOPPING;
    SoundSend(5, {uint32_t(stream)});
    return 0;
}

// The caller must supply count entries, from 1 to 8. Every check is done before the command is
// started, so a refusal leaves no partly built command.
int SOUND_ChainStreams(int stream, int count, const SoundChainEntry *entries) {
    if (Refuse(">>>>> Error: SOUND_ChainStreams", stream))
        return -1;
    if (count < 1 || count > 8) {
        SoundLine(">>>>> Error: SOUND_ChainStreams");
        SoundLine("Count value (%d) out of range", count);
        SoundLine("Must range from 1-8");
        return -2;
    }
    SOUND_StartCommand(27);
    SOUND_AddData(stream);
    SOUND_AddData(count);
    for (int i = 0; i < count; i++) {
        SOUND_AddLongData(entries[i].a);
        // The order sent is a, c, b, which is not the alphabetical order of the fields.
        SOUND_AddLongData(entries[i].c);
        SOUND_AddLongData(entries[i].b);
    }
    SOUND_EndCommand();
    return 0;
}

int SOUND_SetStreamParent_Int(int stream, int value, uint32_t value32) {
    if (!InRange(stream)) {
        ParentLines(">>>>>ERROR: SOUND_SetStreamParent_Int", stream);
        return -1;
    }
    SOUND_StartCommand(43);
    SOUND_AddData(stream);
    SOUND_AddData(value);
    SOUND_AddLongData(value32);
    return SOUND_EndCommand();
}

// The child must be within the current limit, while the parent may be any channel in the table.
// All three numbers are checked before any state changes.
int SOUND_SetStreamChild_Int(int stream, uint32_t parent, uint32_t spuChannel, int value,
                             int volumeLeft, int volumeRight, uint32_t value32) {
    const char *who = ">>>>>ERROR: SOUND_SetStreamChild_Int";
    if (!InRange(stream)) {
        ParentLines(who, stream);
        return -1;
    }
    if (parent >= uint32_t(SOUND_STREAM_CHANNELS)) {
        SoundLine("%s", who);
        SoundLine("Parent (%d) out of range (0-47)", int(parent));
        return -1;
    }
    const uint32_t spu = spuChannel & 0xFFFF;
    if (spu >= uint32_t(SOUND_SPU_CHANNELS)) {
        SoundLine("%s", who);
        SoundLine("SPUChan (%d) out of range (0-47)", int(spu));
        return -1;
    }
    L.stream[stream].state = SOUND_STREAM_STARTING;
    SOUND_SPUChannelState[spu] = 3;
    // Fills the scaled pair sent below and must stay ahead of it. The group comes from the upper
    // half of spuChannel, and the command gets just the channel number.
    SoundClaimAndScale(spuChannel, volumeLeft, volumeRight);
    SOUND_StartCommand(44);
    // The child is in the upper byte and the parent in the lower: child 3 of parent 2 gives
    // 0x0302.
    SOUND_AddData(int(uint32_t(stream) * 256 | parent));
    SOUND_AddData(int(spu));
    SOUND_AddData(value);
    SOUND_AddData(L.scaledLeft);
    SOUND_AddData(L.scaledRight);
    SOUND_AddLongData(value32);
    return SOUND_EndCommand();
}

int SOUND_SetStreamPriority(int stream, uint32_t priority) {
    if (Refuse(">>>>> Error: SOUND_SetStreamPriority", stream))
        return -1;
    if (priority > 0x100) {
        SoundLine(">>>>> Error: SOUND_SetStreamPriority");
        SoundLine("Priority %d out of range. Must be from 0-0x100", int(priority));
        SoundLine("0x100 will force stream to use default priority setting");
        return -1;
    }
    // The mark is added to the local copy alone, so 0x40 is kept as 0x8040 and sent as 0x40.
    L.stream[stream].priority = uint16_t(priority | kPriorityJustSet);
    SoundSend(100, {uint32_t(stream), priority});
    return 0;
}

int SOUND_SetStreamStartPosition(int stream, uint32_t position) {
    if (Refuse(">>>>> Error: SOUND_SetStreamStartPosition", stream))
        return -1;
    SOUND_StartCommand(74);
    SOUND_AddData(stream);
    SOUND_AddLongData(position);
    return SOUND_EndCommand();
}

int SOUND_StreamIgnoreVAGPitch(int stream) {
    if (Refuse(">>>>> Error: SOUND_StreamIgnoreVAGPitch", stream))
        return -1;
    return SoundSend(78, {uint32_t(stream)});
}

int SOUND_SetMIBEndOffset(int stream, uint32_t offset) {
    if (!InRange(stream)) {
        SoundLine(">>>>>ERROR: SOUND_SetMIBEndOffset");
        SoundLine("Stream Channel (%d) out of range (0-%d)", stream, L.streamLimit - 1);
        SoundLine("use SOUND_SetMaxStreamLimit to allow more streams");
        return -1;
    }
    // Zero is taken to mean that the header carried no end offset, so nothing is sent and the
    // caller gets -1.
    if (offset == 0) {
        SoundLine(">>>>>WARNING: SOUND_SetMIBEndOffset");
        SoundLine("Offset = 0. Are you using a valid MIH file?");
        SoundLine("Maybe using an old version of the stream packer?");
        SoundLine("Not storing offset");
        return -1;
    }
    SOUND_StartCommand(99);
    SOUND_AddData(stream);
    SOUND_AddLongData(offset);
    SOUND_EndCommand();
    return 0;
}

int SOUND_PairStreams(uint32_t first, uint32_t second, int value) {
    if (first >= uint32_t(SOUND_STREAM_CHANNELS))
        return -1;
    if (second >= uint32_t(SOUND_STREAM_CHANNELS))
        return -2;
    SoundSend(17, {first, second, uint32_t(value)});
    return 0;
}

namespace {

// Common path for commands that begin with a stream number. The words follow in the order given,
// and a channel outside the limit sends nothing.
int StreamCommand(int id, int stream, std::initializer_list<uint32_t> words) {
    if (!InRange(stream))
        return -1;
    SOUND_StartCommand(id);
    SOUND_AddData(stream);
    for (uint32_t w : words)
        SOUND_AddData(int(w));
    SOUND_EndCommand();
    return 0;
}

} // namespace

int SOUND_Command46(int stream) {
    return StreamCommand(46, stream, {});
}
int SOUND_Command47(int stream) {
    return StreamCommand(47, stream, {});
}
int SOUND_Command48(int stream, int value) {
    return StreamCommand(48, stream, {uint32_t(value)});
}

int SOUND_Command63(uint32_t n) {
    if (n >= uint32_t(SOUND_STREAM_CHANNELS))
        return -1;
    SoundSend(63, {n});
    return 0;
}

// Records the volumes and the group for the SPU channel and sends the scaled pair. Unlike a play,
// it does not mark the channel as claimed.
int SOUND_Command64(int stream, uint32_t spuChannel, int volumeLeft, int volumeRight) {
    if (!SoundChannelOk(spuChannel))
        return -1;
    if (!InRange(stream))
        return -2;
    SoundClaimAndScale(spuChannel, volumeLeft, volumeRight);
    SoundSend(64, {uint32_t(stream), spuChannel, uint32_t(L.scaledLeft), uint32_t(L.scaledRight)});
    return 0;
}

int SOUND_Command66(int stream, uint32_t value) {
    return StreamCommand(66, stream, {value >> 16, value});
}

int SOUND_Command67(int stream, uint32_t value, uint32_t flag) {
    // StreamCommand repeats this test. It is made here first so that a bad stream gives -1 even
    // when the flag is bad too.
    if (!InRange(stream))
        return -1;
    if (flag > 1)
        return -2;
    return StreamCommand(67, stream, {value >> 16, value, flag});
}

int SOUND_Command68(int stream, uint32_t flag) {
    if (!InRange(stream))
        return -1;
    if (flag > 1)
        return -2;
    return StreamCommand(68, stream, {flag});
}

int SOUND_Command53() {
    return SoundSend(53, {});
}
int SOUND_Command54() {
    return SoundSend(54, {});
}
int SOUND_Command55() {
    return SoundSend(55, {});
}
int SOUND_Command56() {
    return SoundSend(56, {});
}

// Does not reserve what it finds. Two calls in a row return the same channel unless a stream was
// started on it in between.
int SOUND_FindFreeStream() {
    for (int i = 0; i < L.streamLimit; i++)
        if (Free(L.stream[i]))
            return i;
    NoSpare();
    return -1;
}

int SOUND_FindFreeStreamRange(int first, int last) {
    if (last >= L.streamLimit) {
        SoundLine("SOUND_FindFreeStreamRange(): Error, maximum exceeds available streams.");
        return -1;
    }
    // A negative first is treated as 0. If last is below first the loop does not run and the
    // result is -1, as when every channel is busy.
    for (int i = first < 0 ? 0 : first; i <= last; i++)
        if (Free(L.stream[i]))
            return i;
    NoSpare();
    return -1;
}

// Gives the stream number, -1 when no stream is mapped to the SPU channel, or -2 when the channel
// is out of range. Callers testing for below zero cover both.
int SOUND_FindStreamOnChannel(uint32_t spuChannel) {
    if (spuChannel >= uint32_t(SOUND_SPU_CHANNELS))
        return -2;
    return L.spuToStream[spuChannel];
}

// Returns the internal state, not the reduced one that SOUND_GetStreamInfo reports. An out of
// range channel gives 0.
int SOUND_GetStreamState(uint32_t stream) {
    return stream < uint32_t(SOUND_STREAM_CHANNELS) ? L.stream[stream].state : 0;
}

int SOUND_GetStreamInfo(int stream, SoundStreamInfo *info) {
    // The library-wide fields are filled before the stream is checked, so they are valid even when
    // the call returns -1. The stream fields are then left unset.
    info->streamWide0 = L.streamWide0;
    info->discError = L.discError;
    info->discInvalid = L.discInvalid;
    info->dataLoading = L.discLoading;
    info->lastError = L.lastError;
    info->loadStatus = L.loadStatus;
    info->lastErrorChan = L.lastErrorChannel;
    info->streamWide61 = L.streamWide61;
    info->streamWide62 = L.streamWide62;
    info->streamWide69 = L.streamWide69;
    if (!InRange(stream)) {
        SoundLine(">>>>>ERROR: SOUND_GetStreamInfo");
        SoundLine("Stream (%d) out of range", stream);
        SoundLine("Call SOUND_SetMaxStreamLimit to allow more");
        SoundLine("Only NON-STREAM related info is valid");
        SoundLine("(such as CD status etc..)");
        return -1;
    }
    const SoundStreamChannel &s = L.stream[stream];
    info->word4 = s.word4;
    info->word3Low = s.word3Low;
    info->playState = PlayState(s.state);
    info->top = s.top;
    info->spuChannel = s.spuChannel;
    info->bits2_3 = s.bits2_3;
    info->word0High = s.word0High;
    info->fileId = s.fileId;
    info->position = s.position;
    info->position2 = s.position;
    info->word6 = s.word6;
    info->word5 = s.word5;
    info->listValue = s.listValue;
    // Hides the local mark in bit 15, so a priority that was just set reads back as its plain
    // value.
    info->priority = s.priority & 0x7FFF;
    const bool playing = info->playState == 1;
    info->playValue = playing ? s.playValue : 0;
    // playTime is split as a count of sixtieths of a second. 220000 gives 1 hour, 1 minute, 6
    // seconds and 40 frames. A channel that is not playing reports zero instead of its last time.
    const uint32_t t = playing ? s.playTime : 0;
    info->frames = uint8_t(t % 60);
    info->seconds = uint8_t(t / 60 % 60);
    info->minutes = uint8_t(t / 3600 % 60);
    info->hours = t / 216000 & 0xFF;
    return 0;
}

// Returns the first channel in the range that is playing the file. A stream started since the last
// status block does not match yet, because it is not in the playing state.
int SOUND_SetFindStreamFile_ID(int first, int last, uint32_t fileId) {
    if (last < first)
        return -4;
    if (first < 0)
        return -2;
    if (last < 0)
        return -3;
    for (int i = first; i <= last; i++) {
        SoundStreamInfo info;
        // The limit is met only when the loop reaches it, so a match on a lower channel is still
        // returned even if last lies beyond the limit.
        if (SOUND_GetStreamInfo(i, &info) < 0) {
            SoundLine(">>>>> Error: SOUND_SetFindStreamFile_ID");
            SoundLine("Stream Channel (%d) out of range", last);
            SoundLine("Call SOUND_SetMaxStreamLimit to allow more");
            return -3;
        }
        if (info.playState == 1 && info.fileId == fileId)
            return i;
    }
    return -1;
}

namespace {

void FileCountLines(const char *who, uint32_t files, uint32_t index) {
    SoundLine("%s", who);
    SoundLine("Header file contains %d files", int(files));
    SoundLine("You requested ID info for file %d", int(index));
}

// Entries past the header's 2048 bytes are not read, whatever its count says.
constexpr uint32_t kMshEntries = (SOUND_HEADER_WORDS - 3) / 4;

void PacketLines(const char *who, uint32_t count) {
    SoundLine("%s", who);
    SoundLine("Header file contains %d sample data packets", int(count));
}

} // namespace

// The header is six fixed words followed by one ID for each file. Word 1 holds two values, one in
// its low byte and the end offset in the 24 bits above. All fields except info[3] are filled
// before the index is checked.
int SOUND_GetMIHInfo(const uint32_t *header, uint32_t info[8], uint32_t index) {
    const uint32_t files = header[2];
    const uint32_t track = header[4];
    info[0] = header[0];
    info[1] = header[1] & 0xFF;
    info[2] = files;
    info[4] = track;
    info[5] = header[5];
    info[6] = header[3];
    info[7] = header[1] >> 8;
    if (index >= files || index >= SOUND_HEADER_WORDS - 6) {
        FileCountLines(">>>> Error: SOUND_GetMIHInfo", files, index);
        return -1;
    }
    info[3] = header[6 + index];
    // An end offset below half the track size is raised to that half, in info only: track 0x8000
    // with end 0x3000 gives 0x4000. The header itself is not changed.
    if (info[7] < track / 2) {
        const char *rule = "---------------------------------------------------------------------";
        SoundLine("%s", rule);
        SoundLine(">>>> WARNING: SOUND_GetMIHInfo");
        SoundLine("End offset (0x%x)is not >= to half the track size (0x%x)!!", info[7], track / 2);
        SoundLine("(TrackSize = 0x%x)", track);
        SoundLine("Forcing end offset to be 0x%x", track / 2);
        SoundLine("You may want to recreate data with the stream packer..");
        SoundLine("%s", rule);
        info[7] = track / 2;
    }
    return 0;
}

int SOUND_GetMIHFileID(uint32_t index, const uint32_t *header) {
    // The second test bounds the read by the size of the header, so a count larger than the header
    // can hold does not lead past its end.
    if (index >= header[2] || index >= SOUND_HEADER_WORDS - 6) {
        FileCountLines(">>>> Error: SOUND_GetMIHFileID", header[2], index);
        return -1;
    }
    return int(header[6 + index]);
}

uint32_t SOUND_GetHeaderCount(const uint32_t *header) {
    return header[2];
}

int SOUND_GetMSHInfo(const uint32_t *header, uint32_t info[7], uint32_t index) {
    info[0] = header[0];
    info[1] = header[1];
    info[2] = header[2];
    // A 2048-byte header has 512 words, which leaves room for 127 entries of four words after the
    // first three. The last, index 126, ends at word 510. The three words copied above are filled
    // in even when the index is refused.
    if (index >= header[2] || index >= kMshEntries) {
        PacketLines(">>>> Error: SOUND_GetMSHInfo", header[2]);
        return -1;
    }
    const uint32_t *e = header + 3 + 4 * index;
    // The first two words of the entry change places on the way into info.
    info[3] = e[1];
    info[4] = e[0];
    info[5] = e[2];
    info[6] = e[3];
    return 0;
}

int SOUND_PatchMSH(uint32_t index, uint32_t tag, const uint32_t *header, uint32_t spuBase) {
    if (index >= header[2] || index >= kMshEntries) {
        PacketLines(">>>> Error: SOUND_PatchMSH", header[2]);
        return -1;
    }
    const uint32_t *e = header + 3 + 4 * index;
    // An entry whose first word is zero is skipped and still counts as success. The header is only
    // read; the result goes to SOUND_MarkSPUBlock as the base plus the entry's offset.
    if (e[0] != 0)
        SOUND_MarkSPUBlock(tag, spuBase + e[2]);
    return 0;
}

uint32_t SOUND_GetMIBBufferSize(uint32_t blocks, uint32_t size) {
    return blocks * size * 2;
}

// Meant to be called repeatedly, as it compares each call with the one before. Returns -1 during a
// disc error, -2 while data is loading, and otherwise cdValue.
int SOUND_CheckCDError() {
    if (L.discError == 1) {
        // The message is printed once per error, while the commands below are sent on every call
        // for as long as the error lasts. The flag is cleared when the error ends, so the next
        // error is announced again.
        if (!L.cdErrorReported) {
            SoundLine("%s", "");
            SoundLine("Sound stream CD Error detected. All audio streams are now paused");
        }
        L.cdErrorReported = 1;
        SOUND_Command55();
        // Blocks until the flush stops returning -1, so command 55 has been dealt with before
        // command 53 can be queued.
        while (SOUND_FlushIOPCommand(0) == -1) {
        }
        if (L.discInvalid == 0) {
            SoundLine("CD is valid. IOP will now request last stream again..");
            SOUND_Command53();
            SOUND_FlushIOPCommand(0);
        }
    } else {
        L.cdErrorReported = 0;
    }
    // Detects the end of loading: the previous call saw 1 and this one sees 0. cdLoadingSeen must
    // be updated after this test, or the change would never be seen.
    if (L.cdLoadingSeen == 1 && L.discLoading == 0) {
        SoundLine("Data requested during CD error is loaded");
        SoundLine("Sound streaming fully functional again");
    }
    L.cdLoadingSeen = L.discLoading;
    if (L.discError == 1)
        return -1;
    if (L.discLoading == 1)
        return -2;
    return int(L.cdValue);
}
