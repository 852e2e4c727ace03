// SPU channels, groups and effects. Every volume sent for a channel is
// scaled by its group's master volume; the channel keeps the unscaled pair
// so that a new master can be applied again. Channel states come from the
// status block; the EE claims a channel (3) when it plays on it, and a claim
// the module never confirms lapses after two blocks.
#include "zostream_local.h"

namespace {

// The state here is shared by the whole library. The scaling functions return nothing and leave
// their result in L.scaledLeft and L.scaledRight, so that pair must be read before the next
// scaling call overwrites it.
SoundLib &L = soundLib;

// Indexed by effect type 0-9, so callers check type > 9 first. The largest entry, 0x18040, is
// below 0x20000, so an effect fits inside one 128 KB unit.
constexpr uint32_t kEffectSize[10] = {0x80,   0x26C0, 0x1F40,  0x4840,  0x6FE0,
                                      0xADE0, 0xF6C0, 0x18040, 0x18040, 0x3C00};
constexpr uint32_t kDefaultEffectEnd[2] = {0x1FFFFF, 0x1DFFFF};
constexpr uint32_t kUnitMask = 0x1FFFF; // low bits of a 128 KB unit's last byte
constexpr uint32_t kUsableAll = 0xFFFFFF;
constexpr uint16_t kCoreParamTarget2 = 20;

// A channel argument carries its group in the upper 16 bits, so 0x0003000C is SPU channel 12 in
// group 3. The shift is unsigned, so the result cannot be negative.
int Group(uint32_t groupValue) {
    return int(groupValue >> 16);
}

// Groups count from 1 and 0 means no group, so the volume tables are indexed with Group() - 1.
bool GroupOk(uint32_t groupValue) {
    return Group(groupValue) >= 1 && Group(groupValue) <= SOUND_GROUPS;
}

// Each mask word covers 24 channels, one bit per channel. Channel 30 is bit 6 of usableMask[1].
// The channel must already be range checked.
bool Usable(int channel) {
    return (L.usableMask[channel / 24] >> (channel % 24)) & 1;
}

int Scaled(uint32_t master, int volume) {
    return SOUND_ScaleVolume(int(master), volume);
}

void SendVolume(int id, uint32_t channel) {
    SoundSend(id, {channel, uint32_t(L.scaledLeft), uint32_t(L.scaledRight)});
}

// Shared by commands 0 and 57, which differ in the trailing extra word. Callers check the channel
// first, because its low half indexes the tables here directly.
int Play(int id, uint32_t address, uint32_t channel, int left, int right, int value, int byteA,
         int byteB, const uint32_t *extra) {
    const uint32_t c = channel & 0xFFFF;
    // Marking the channel now keeps SOUND_FindFreeChannelRange from giving it away before a status
    // block reports it.
    SOUND_SPUChannelState[c] = 3;
    L.spu[c].sampleAddress = address;
    // Must come before the volumes are added below, since this call fills the scaled pair they are
    // read from. It also takes the group from the upper half, while the command itself carries the
    // bare channel number.
    SoundClaimAndScale(channel, left, right);
    SOUND_StartCommand(id);
    SOUND_AddLongData(address);
    SOUND_AddData(int(c));
    SOUND_AddData(L.scaledLeft);
    SOUND_AddData(L.scaledRight);
    SOUND_AddData(value);
    // Two byte values share one data word, byteB in the upper half: byteA 0x10 and byteB 0x02 give
    // 0x0210.
    SOUND_AddData(byteA + byteB * 256);
    if (extra)
        SOUND_AddData(int(*extra));
    SOUND_EndCommand();
    return 0;
}

} // namespace

void SoundClearSpu() {
    for (int i = 0; i < SOUND_SPU_CHANNELS; i++) {
        L.spu[i] = SoundSpuChannel{};
        SOUND_SPUChannelState[i] = 0;
    }
    // At unity the scaling hands a volume back unchanged, so groups have no effect until a master
    // is set.
    for (int g = 0; g < SOUND_GROUPS; g++)
        L.groupLeft[g] = L.groupRight[g] = SOUND_GROUP_UNITY;
    L.usableMask[0] = L.usableMask[1] = kUsableAll;
    L.effectAddress[0] = kDefaultEffectEnd[0];
    L.effectAddress[1] = kDefaultEffectEnd[1];
    for (int c = 0; c < 2; c++)
        L.effectType[c] = L.effectSize[c] = L.effectEnd[c] = 0;
    L.multiActive = 0;
}

// The group has to be stored first, because SOUND_SetChannelVolumeRecord scales by the group it
// finds in the channel's record. A channel with no group bits is taken out of any group it was in.
void SoundClaimAndScale(uint32_t channel, int left, int right) {
    const uint32_t c = channel & 0xFFFF;
    SOUND_GroupChannel(c, channel & 0xFFFF0000);
    SOUND_SetChannelVolumeRecord(c, left, right);
}

void SoundDecodeSpuStates(const uint32_t *words) {
    for (int c = 0; c < SOUND_SPU_CHANNELS; c++) {
        // Two bits per channel, 16 channels to a word, channel 0 in the topmost bits. Channel 17
        // is in words[1] with a shift of 28.
        const uint32_t field = (words[c / 16] >> (30 - 2 * (c % 16))) & 3;
        uint8_t &state = SOUND_SPUChannelState[c];
        // A reported state replaces the claim at once. A zero turns 3 into 4 on the first block
        // and 4 into 0 on the second, so a fresh claim survives a block that does not show it yet.
        if (field)
            state = uint8_t(field);
        else
            state = state == 3 ? 4 : 0;
    }
}

// A master of 4096 leaves the volume as it is. Below 0x4000 the volume shrinks towards 0: 0x2000
// with master 0x800 gives 0x1000. From 0x4000 up it is the distance to 0x7FFF that shrinks: 0x6000
// with 0x800 gives 0x7000, and a master of 0 gives 0x7FFF.
int SOUND_ScaleVolume(int master, int volume) {
    if (volume < 0x4000)
        return volume * master / 4096;
    return 0x7FFF - (0x7FFF - volume) * master / 4096;
}

void SOUND_GroupChannel(uint32_t channel, uint32_t groupValue) {
    if (channel < uint32_t(SOUND_SPU_CHANNELS))
        L.spu[channel].group = groupValue & 0xFFFF0000;
}

// Reads the unscaled pair from the record and writes only the shared scaled pair, so repeated
// calls never compound. A group outside the valid range passes the volumes through untouched. The
// channel is not checked here.
void SOUND_ScaleGroupVolume(uint32_t groupValue, uint32_t channel) {
    const SoundSpuChannel &s = L.spu[channel];
    if (!GroupOk(groupValue)) {
        L.scaledLeft = s.left;
        L.scaledRight = s.right;
        return;
    }
    const int g = Group(groupValue) - 1;
    L.scaledLeft = int16_t(Scaled(L.groupLeft[g], s.left));
    L.scaledRight = int16_t(Scaled(L.groupRight[g], s.right));
}

// Stores the pair as given, before any scaling, then scales it by the group already recorded. The
// caller must have checked the channel.
void SOUND_SetChannelVolumeRecord(uint32_t channel, int left, int right) {
    SoundSpuChannel &s = L.spu[channel];
    s.left = int16_t(left);
    s.right = int16_t(right);
    SOUND_ScaleGroupVolume(s.group, channel);
}

int SOUND_PlaySFX(uint32_t address, uint32_t channel, int volumeLeft, int volumeRight, int value,
                  int byteA, int byteB) {
    if (!SoundChannelOk(channel))
        return -1;
    return Play(0, address, channel, volumeLeft, volumeRight, value, byteA, byteB, nullptr);
}

int SOUND_PlaySFXEx(uint32_t address, uint32_t channel, int volumeLeft, int volumeRight, int value,
                    int byteA, int byteB, uint32_t extra) {
    if (!SoundChannelOk(channel))
        return -1;
    // The extra value travels as a single data word, so anything wider than 16 bits is refused
    // before the channel is claimed.
    if (extra > 0xFFFF)
        return -2;
    return Play(57, address, channel, volumeLeft, volumeRight, value, byteA, byteB, &extra);
}

namespace {

// The record keeps the caller's volumes while the command carries the scaled ones. This order
// matters, as SendVolume reads what the record call has just computed.
int SetVolume(int id, uint32_t channel, int left, int right) {
    SOUND_SetChannelVolumeRecord(channel, left, right);
    SendVolume(id, channel);
    return 0;
}

} // namespace

// Takes a bare channel number. Group bits in the upper half would make it fail the range check,
// and the group recorded by the last play stays in force.
int SOUND_SetChannelVolume(uint32_t channel, int volumeLeft, int volumeRight) {
    if (channel >= uint32_t(SOUND_SPU_CHANNELS))
        return -1;
    return SetVolume(2, channel, volumeLeft, volumeRight);
}

int SOUND_SetChannelVolumeSmooth(uint32_t channel, int volumeLeft, int volumeRight) {
    if (channel >= uint32_t(SOUND_SPU_CHANNELS)) {
        SoundLine(">>>>>ERROR:SOUND_SetChannelVolumeSmooth");
        SoundLine("SPU Channel 0x%x out of range (needs to be 0-47)", channel);
        return -1;
    }
    return SetVolume(96, channel, volumeLeft, volumeRight);
}

int SOUND_SetChannelPitch(uint32_t channel, int pitch) {
    if (channel >= uint32_t(SOUND_SPU_CHANNELS))
        return -1;
    SoundSend(3, {channel, uint32_t(pitch)});
    return 0;
}

// The channel state is not touched here. The channel becomes free when later status blocks stop
// reporting it.
int SOUND_StopChannel(uint32_t channel) {
    if (channel >= uint32_t(SOUND_SPU_CHANNELS))
        return -1;
    SoundSend(4, {channel});
    return 0;
}

// The masks are kept on this side as well as sent, because the channel searches and
// SOUND_GetChannelState consult the local copy.
int SOUND_SetChannelMasks(uint32_t mask0, uint32_t mask1) {
    L.usableMask[0] = mask0;
    L.usableMask[1] = mask1;
    SOUND_StartCommand(114);
    SOUND_AddLongData(mask0);
    SOUND_AddLongData(mask1);
    return SOUND_EndCommand();
}

// Returns the lowest channel that is both idle and usable, -1 if there is none, and -2 or -3 for a
// bad range. Both ends of the range are included.
int SOUND_FindFreeChannelRange(uint32_t first, uint32_t last) {
    if (first >= uint32_t(SOUND_SPU_CHANNELS))
        return -2;
    if (last < first || last >= uint32_t(SOUND_SPU_CHANNELS))
        return -3;
    for (uint32_t c = first; c <= last; c++) {
        if (SOUND_SPUChannelState[c] == 0 && Usable(int(c))) {
            // The channel is claimed as it is handed out, so a second search before the next
            // status block finds another one. If the caller never plays on it, the claim lapses by
            // itself.
            SOUND_SPUChannelState[c] = 3;
            return int(c);
        }
    }
    return -1;
}

int SOUND_FindChannelPlaying(uint32_t first, uint32_t last, uint32_t address) {
    if (first >= uint32_t(SOUND_SPU_CHANNELS))
        return -2;
    if (last >= uint32_t(SOUND_SPU_CHANNELS))
        return -3;
    if (last < first)
        return -4;
    for (uint32_t c = first; c <= last; c++) {
        // Channels carrying a stream are passed over. Starting a stream does not update
        // sampleAddress, so the value there may belong to an earlier effect.
        if (L.spuToStream[c] != -1 || L.spu[c].sampleAddress != address)
            continue;
        if (SOUND_SPUChannelState[c] != 0 || !Usable(int(c)))
            return int(c);
    }
    return -1;
}

// Gives -1 for a channel masked out by SOUND_SetChannelMasks as well as for one out of range.
// State 4, a claim one block old, can be returned too.
int SOUND_GetChannelState(uint32_t channel) {
    if (channel >= uint32_t(SOUND_SPU_CHANNELS) || !Usable(int(channel)))
        return -1;
    return SOUND_SPUChannelState[channel];
}

// Looks at the state alone and not at the usable masks, so a masked channel can count as free here
// while SOUND_FindFreeChannelRange skips it.
int SOUND_IsChannelFree(uint32_t channel) {
    if (channel >= uint32_t(SOUND_SPU_CHANNELS))
        return -1;
    return SOUND_SPUChannelState[channel] == 0;
}

uint32_t SOUND_GetChannelSPUAddress(uint32_t channel) {
    if (channel >= uint32_t(SOUND_SPU_CHANNELS)) {
        SoundLine(">>>>> ERROR: SOUND_GetChannelSPUAddress");
        SoundLine("SPU channel %d out of range (must be 0-47)", int(channel));
        return 0;
    }
    return L.spu[channel].spuAddress;
}

uint32_t SOUND_GetChannelSPUVolume(uint32_t channel) {
    if (channel >= uint32_t(SOUND_SPU_CHANNELS)) {
        SoundLine("SOUND_GetChannelSPUVolume");
        SoundLine("SPU Channel %d out of range", int(channel));
        SoundLine("Must range from 0-47");
        // Zero would read as a valid silent pair, so a bad channel gets this marker instead.
        return 0x5A5A5A5A;
    }
    // Returns the unscaled pair, left in the upper half. The uint16_t casts stop a negative right
    // volume from spreading its sign bits over the left: left 0x1000 and right -1 give 0x1000FFFF.
    return uint32_t(uint16_t(L.spu[channel].left)) << 16 | uint16_t(L.spu[channel].right);
}

int SOUND_SetGroupMasterVolume(uint32_t groupValue, uint32_t left, uint32_t right) {
    if (!GroupOk(groupValue)) {
        SoundLine("SOUND_SetGroupMasterVolume");
        SoundLine("Group 0x%x out of range", Group(groupValue));
        return -1;
    }
    // The volumes are unsigned, so a negative argument arrives as a huge number and fails this
    // check as well. Nothing is stored until both sides have passed.
    if (left > SOUND_GROUP_UNITY) {
        SoundLine("SOUND_SetGroupMasterVolume");
        SoundLine("Left Volume (0x%x) out of range (must be 0-0x1000)", left);
        return -2;
    }
    if (right > SOUND_GROUP_UNITY) {
        SoundLine("SOUND_SetGroupMasterVolume");
        SoundLine("Right Volume (0x%x) out of range (must be 0-0x1000)", right);
        return -3;
    }
    L.groupLeft[Group(groupValue) - 1] = uint16_t(left);
    L.groupRight[Group(groupValue) - 1] = uint16_t(right);
    SOUND_RefreshGroupVolume(groupValue);
    return 0;
}

int SOUND_GetGroupMasterVolume(uint32_t groupValue) {
    if (!GroupOk(groupValue)) {
        SoundLine("Error: SOUND_GetGroupMasterVolume");
        SoundLine("Group value 0x%x not a master group number", groupValue);
        return -1;
    }
    const int g = Group(groupValue) - 1;
    // Neither half can exceed the 0x1000 limit, so the packed value is never negative and cannot
    // be mistaken for the -1 above. Left 0x1000 and right 0x800 give 0x10000800.
    return int(uint32_t(L.groupLeft[g]) << 16 | L.groupRight[g]);
}

void SOUND_RefreshGroupVolume(uint32_t groupValue) {
    for (uint32_t c = 0; c < uint32_t(SOUND_SPU_CHANNELS); c++) {
        // The whole word is compared, and recorded groups have their low half cleared, so
        // groupValue must be passed with a zero low half. Idle channels are skipped, since they
        // pick up the new master when they are next played.
        if (L.spu[c].group != groupValue || SOUND_SPUChannelState[c] == 0)
            continue;
        SOUND_ScaleGroupVolume(groupValue, c);
        SendVolume(2, c);
    }
}

int SOUND_SetVoiceParam(int reg, int value) {
    return SoundSend(92, {uint32_t(reg), uint32_t(value)});
}

int SOUND_SetChannelRelease(uint32_t channel, uint32_t rate) {
    if (rate >= 32)
        return -1;
    if (channel >= uint32_t(SOUND_SPU_CHANNELS))
        return -2;
    // The register word holds the voice number from bit 1 and the core in bit 0. Channel 30 is
    // voice 6 of core 1, giving 0x40D, and a rate of 5 gives the value 0x1FC5. The check on rate
    // keeps it within its five low bits.
    SOUND_SetVoiceParam(int(0x400 | ((channel % 24) << 1) | (channel / 24)), int(0x1FC0 | rate));
    return 0;
}

// Starts a new set with one channel and drops any set not yet sent. The order is this call, then
// SOUND_AddMultiChannelPitch for each further channel, then SOUND_SetMultiChannelPitch, so that
// one command changes them all.
int SOUND_InitMultiChannelPitch(uint32_t channel, int pitch) {
    if (channel >= uint32_t(SOUND_SPU_CHANNELS)) {
        SoundLine(">>>>> ERROR: SOUND_InitMultiChannelPitch");
        SoundLine("SPU Channel (%d) out of range. Must be 0-47", int(channel));
        return -1;
    }
    L.multiMask[0] = L.multiMask[1] = 0;
    L.multiMask[channel / 24] = 1u << (channel % 24);
    L.multiPitch = uint16_t(pitch);
    L.multiActive = 1;
    return 0;
}

int SOUND_AddMultiChannelPitch(uint32_t channel) {
    if (!L.multiActive) {
        SoundLine(">>>>> ERROR: SOUND_AddMultiChannelPitch");
        SoundLine("SOUND_InitMultiChannelPitch not called");
        return -1;
    }
    if (channel >= uint32_t(SOUND_SPU_CHANNELS)) {
        SoundLine(">>>>> ERROR: SOUND_AddMultiChannelPitch");
        SoundLine("SPU channel %d out of range (must be 0-47", int(channel));
        return -1;
    }
    L.multiMask[channel / 24] |= 1u << (channel % 24);
    return 0;
}

int SOUND_SetMultiChannelPitch() {
    if (!L.multiActive) {
        SoundLine(">>>>> ERROR: SOUND_SetMultiChannelPitch");
        SoundLine("SOUND_InitMultiChannelPitch not called");
        return -1;
    }
    SOUND_StartCommand(97);
    SOUND_AddData(L.multiPitch);
    SOUND_AddLongData(L.multiMask[0]);
    SOUND_AddLongData(L.multiMask[1]);
    SOUND_EndCommand();
    // The set is used up by sending it. Another change of pitch has to begin with
    // SOUND_InitMultiChannelPitch.
    L.multiActive = 0;
    return 0;
}

int SOUND_SetEffectBufferAddress(uint32_t address1, uint32_t address2) {
    // A zero first address selects both defaults, and whatever was passed as the second is
    // ignored.
    if (address1 == 0) {
        address1 = kDefaultEffectEnd[0];
        address2 = kDefaultEffectEnd[1];
    }
    const uint32_t address[2] = {address1, address2};
    for (int i = 0; i < 2; i++) {
        // An address names the last byte of a 128 KB unit, so its low 17 bits must all be set.
        // 0x1DFFFF passes and 0x1EFFFF does not. The result is -1 or -2 according to which address
        // failed.
        if ((address[i] & kUnitMask) != kUnitMask) {
            SoundLine("SOUND_SetEffectBufferAddress");
            SoundLine("Address%d (%x) must be aligned to a 2mb value -1", i + 1, address[i]);
            SoundLine("Example: 2mb = 0x1fffff");
            return -1 - i;
        }
    }
    // Both addresses end a unit by now, so if they differ at all they are at least 128 KB apart
    // and a test for equality is enough.
    if (address1 == address2) {
        SoundLine("SOUND_SetEffectBufferAddress");
        SoundLine("Both addresses are the same (0x%x)", address1);
        SoundLine("They need to be a minimum of 128K apart");
        return -3;
    }
    // Effects already enabled keep the end address recorded for them. The new addresses are used
    // from the next SOUND_EnableEffects on.
    L.effectAddress[0] = address1;
    L.effectAddress[1] = address2;
    SOUND_StartCommand(103);
    SOUND_AddLongData(address1);
    SOUND_AddLongData(address2);
    SOUND_EndCommand();
    return 0;
}

int SOUND_EnableEffects(uint32_t core, uint32_t type, int p1, int p2, int p3, int p4) {
    if (core > 1) {
        SoundLine("SOUND_EnableEffects");
        SoundLine("Core (0x%x) out of range", core);
        return -1;
    }
    if (type > 9) {
        SoundLine("SOUND_EnableEffects");
        SoundLine("Invalid type (0x%x)", type);
        return -1;
    }
    const uint32_t other = core ^ 1;
    // The two cores must not share a buffer, so this core gets the second address only while the
    // other has an active effect at the first. With the defaults, enabling core 0 and then core 1
    // gives 0x1FFFFF and 0x1DFFFF. Type 0 counts as inactive.
    const bool otherHasFirst = L.effectType[other] != 0 && L.effectEnd[other] == L.effectAddress[0];
    L.effectEnd[core] = otherHasFirst ? L.effectAddress[1] : L.effectAddress[0];
    L.effectType[core] = type;
    L.effectSize[core] = kEffectSize[type];
    SoundSend(19, {core, type, uint32_t(p1), uint32_t(p2), uint32_t(p3), uint32_t(p4)});
    return 0;
}

int SOUND_DisableEffects(uint32_t core) {
    // A zero type is what releases the buffer for the choice made in SOUND_EnableEffects. The end
    // address stays, so SOUND_GetEffectInfo then reports equal start and end.
    if (core <= 1)
        L.effectType[core] = L.effectSize[core] = 0;
    return SoundSend(20, {core});
}

int SOUND_SetEffectLevel(int core, int left, int right) {
    return SoundSend(21, {uint32_t(core), uint32_t(left), uint32_t(right)});
}

int SOUND_GetHardwareEffectSize(uint32_t type) {
    if (type > 9) {
        SoundLine("SOUND_GetHardwareEffectSize");
        SoundLine("Invalid type (0x%x)", type);
        return -1;
    }
    return int(kEffectSize[type]);
}

// Fills out in pairs, core 0 first: end address, end minus size, type. Type 4 ending at 0x1FFFFF
// gives 0x1F901F in the second pair.
void SOUND_GetEffectInfo(uint32_t out[6]) {
    for (int c = 0; c < 2; c++) {
        out[c] = L.effectEnd[c];
        out[2 + c] = L.effectEnd[c] - L.effectSize[c];
        out[4 + c] = L.effectType[c];
    }
}

// The switch sets the limits for each type and the single check after it applies them. Results are
// -3 for the target, -2 for an unknown type and -1 for the value. Types 6 and 7 are refused here
// because they have their own functions below.
int SOUND_SetCoreParam(int target, int type, uint32_t value) {
    if (target >= 8 || target < 0)
        return -3;
    uint32_t sentTarget = uint32_t(target);
    uint32_t low = 0, high = 0xFFFFFFFF;
    switch (type) {
    case 0:
        high = 512;
        break;
    case 1:
    case 4:
        high = 256;
        break;
    case 2:
        // This type replaces the caller's target with a fixed one, though the argument must still
        // have passed the check above. Its value is not limited.
        sentTarget = kCoreParamTarget2;
        break;
    case 3:
    case 17:
        high = 1;
        break;
    case 5:
        high = 2;
        break;
    case 8:
    case 9:
        high = 255;
        break;
    case 10:
    case 15:
        high = 0x7FFF;
        break;
    case 11:
    case 14:
        high = 2048;
        break;
    case 12:
    case 13:
        // Zero is raised to 1 rather than refused, so the accepted input is 0-32 and the value
        // sent is 1-32.
        if (value == 0)
            value = 1;
        low = 1;
        high = 32;
        break;
    case 16:
        high = 16;
        break;
    case 19:
        // Too large a value is clamped for this type instead of being refused.
        if (value > 0x7FFF)
            value = 0x7FFF;
        break;
    default:
        return -2;
    }
    if (value < low || value > high)
        return -1;
    SoundSend(109, {sentTarget, uint32_t(type), value});
    return 0;
}

int SOUND_SetCoreParamMode(uint32_t a, uint32_t b) {
    if (a > 1 || b > 1)
        return -1;
    // Two flags packed into one value, b in bit 1: a = 1 and b = 1 send 3.
    SoundSend(109, {0, 6, a | b << 1});
    return 0;
}

int SOUND_SetCoreParamSwitch(uint32_t a) {
    if (a > 1)
        return -1;
    SoundSend(109, {0, 7, a});
    return 0;
}

int SOUND_Command110(uint32_t target, uint32_t a, uint32_t b) {
    if (a > 1)
        return -1;
    if (b >= 10)
        return -2;
    if (target >= 8)
        return -3;
    // The data order differs from the argument order, with a going before target.
    SoundSend(110, {a, target, b});
    return 0;
}

// The plain commands: the data straight from the arguments.
int SOUND_Command7() {
    return SoundSend(7, {});
}
int SOUND_Command10() {
    return SoundSend(10, {});
}
int SOUND_Command11() {
    return SoundSend(11, {});
}
int SOUND_Command18() {
    return SoundSend(18, {});
}
int SOUND_Command38() {
    return SoundSend(38, {});
}
int SOUND_Command39() {
    return SoundSend(39, {});
}
int SOUND_Command45() {
    return SoundSend(45, {});
}
int SOUND_Command58() {
    return SoundSend(58, {});
}
int SOUND_Command59() {
    return SoundSend(59, {});
}
int SOUND_Command60() {
    return SoundSend(60, {});
}
int SOUND_Command75() {
    return SoundSend(75, {});
}
int SOUND_Command76() {
    return SoundSend(76, {});
}
int SOUND_Command79() {
    return SoundSend(79, {});
}
int SOUND_Command87() {
    return SoundSend(87, {});
}
int SOUND_Command88() {
    return SoundSend(88, {});
}
int SOUND_Command89() {
    return SoundSend(89, {});
}
int SOUND_Command90() {
    return SoundSend(90, {});
}
int SOUND_Command108() {
    return SoundSend(108, {});
}
int SOUND_Command113() {
    return SoundSend(113, {});
}
int SOUND_Command22(int value) {
    return SoundSend(22, {uint32_t(value)});
}
int SOUND_Command23(int value) {
    return SoundSend(23, {uint32_t(value)});
}
int SOUND_Command24(int value) {
    return SoundSend(24, {uint32_t(value)});
}
int SOUND_Command25(int value) {
    return SoundSend(25, {uint32_t(value)});
}
int SOUND_Command35(int value) {
    return SoundSend(35, {uint32_t(value)});
}
int SOUND_Command37(int value) {
    return SoundSend(37, {uint32_t(value)});
}
int SOUND_Command42(int value) {
    return SoundSend(42, {uint32_t(value)});
}
int SOUND_Command42_6() {
    return SoundSend(42, {6});
}
int SOUND_Command83(int value) {
    return SoundSend(83, {uint32_t(value)});
}
int SOUND_Command84(int value) {
    return SoundSend(84, {uint32_t(value)});
}
int SOUND_Command85(int value) {
    return SoundSend(85, {uint32_t(value)});
}
int SOUND_Command86(int value) {
    return SoundSend(86, {uint32_t(value)});
}
int SOUND_Command62_0() {
    return SoundSend(62, {0});
}
int SOUND_Command62_1() {
    return SoundSend(62, {1});
}
int SOUND_Command65_0() {
    return SoundSend(65, {0});
}
int SOUND_Command65_1() {
    return SoundSend(65, {1});
}
int SOUND_Command69(int a, int b, int c) {
    return SoundSend(69, {uint32_t(a), uint32_t(b), uint32_t(c)});
}
int SOUND_Command70(int a, int b) {
    return SoundSend(70, {uint32_t(a), uint32_t(b)});
}
int SOUND_Command72(int a, int b) {
    return SoundSend(72, {uint32_t(a), uint32_t(b)});
}
int SOUND_Command94(int a, int b) {
    return SoundSend(94, {uint32_t(a), uint32_t(b)});
}
// The 32-bit value is split over two data words, upper half first: 0x12345678 sends 0x1234 and
// then the value itself, whose low half is 0x5678. Commands 93, 95, 104 and 105 split theirs in
// the same way.
int SOUND_Command91(int a, uint32_t b) {
    return SoundSend(91, {uint32_t(a), b >> 16, b});
}
int SOUND_Command93(int a, uint32_t b) {
    return SoundSend(93, {uint32_t(a), b >> 16, b});
}
int SOUND_Command95(int a, int b, uint32_t c, uint32_t d, uint32_t e) {
    return SoundSend(95, {uint32_t(a), uint32_t(b), c >> 16, c, d >> 16, d, e >> 16, e});
}
int SOUND_Command104(uint32_t value) {
    return SoundSend(104, {value >> 16, value});
}
int SOUND_Command105(uint32_t value) {
    return SoundSend(105, {value >> 16, value});
}

namespace {

// Both ends are included and a single channel is given as first equal to last. Nothing is sent for
// a bad range, and the result tells which test failed.
int ChannelRange(int id, uint32_t first, uint32_t last) {
    if (first >= uint32_t(SOUND_SPU_CHANNELS))
        return -1;
    if (last >= uint32_t(SOUND_SPU_CHANNELS))
        return -2;
    if (last < first)
        return -3;
    SoundSend(id, {first, last});
    return 0;
}

} // namespace

int SOUND_Command101(uint32_t first, uint32_t last) {
    return ChannelRange(101, first, last);
}
int SOUND_Command102(uint32_t first, uint32_t last) {
    return ChannelRange(102, first, last);
}
