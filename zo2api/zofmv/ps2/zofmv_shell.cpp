// The MPEG decoding layer: the stream is read through the caller's function,
// demultiplexed into a video ring (fed to the IPU by DMA) and an audio ring,
// and each decoded picture lands in a buffer whose upload chain was built once.
#include <cstring>

#include "platform/api.h"
#include "ps2packet.h"
#include "zoerror.h"
#include "zofmv.h"
#include "zofmv_local.h"

namespace {

// Indexed by channel number. A zero entry marks a channel this layer does not drive, and
// shellDmaSetMode and Start both refuse it.
constexpr uint32_t kDmaBase[10] = {0x10008000, 0x10009000, 0x1000A000, 0x1000B000, 0x1000B400,
                                   0,          0,          0,          0x1000D000, 0x1000D400};
constexpr uint32_t kChcr = 0x00, kMadr = 0x10, kQwc = 0x20, kTadr = 0x30;
constexpr uint32_t kDStat = 0x1000E010, kDSqwc = 0x1000E030;
constexpr uint32_t kChcrStart = 0x100;
constexpr int kFromIpu = 3, kToIpu = 4;
// The unit's command and control words, the colour conversion to 16-bit
// colour with dither, and the bound on the wait for it.
constexpr uint32_t kIpuCmd = 0x10002000, kIpuCtrl = 0x10002010;
constexpr uint32_t kIpuBusy = 0x80000000u, kIpuReset = 0x40000000u;
constexpr uint32_t kCscCommand = 7u << 28, kCscTo16 = 1u << 27, kCscDither = 1u << 26;
constexpr uint32_t kCscDither16 = kCscCommand | kCscTo16 | kCscDither;
constexpr int kConvertPolls = 100000;
// IPU streams: fixed-length decode, intra decode (32-bit or 16-bit colour,
// dither, quantiser scale 1), its DT-decode bit, the error bit, and the
// settings byte's bits that load the control word (IPU commands: not a VIF code).
constexpr uint32_t kFdec = 4u << 28;
constexpr uint32_t kIdec32 = 0x14010000u, kIdec16 = 0x1C010000u, kIdecDtd = 1u << 24;
constexpr uint32_t kIdecIntra = 0x10000000u | 0x10008u, kIdecOfm = 1u << 27;
constexpr uint32_t kIpuError = 1u << 14;
// Bit 2 of the settings byte belongs in the decode command, not the control word, so the mask
// drops it and kSettingsDtd tests it. A byte of 0x84 loads 0x80 into the control word and sets
// kIdecDtd.
constexpr uint32_t kSettingsMask = 0xFB, kSettingsDtd = 4;
// At 64 quadwords a macroblock, 1023 of them make 65472, which still fits the channel's 16-bit
// count; 1024 would make 65536 and wrap to zero.
constexpr int kChunkMacroblocks = 1023;
constexpr int kIpuPolls = 1001;
constexpr uint32_t kMaxSendQwords = 0xFFFF; // the channel's count field
constexpr uint32_t kWorkExtra = 10240;
constexpr int kOutputDefault = 256;
constexpr int kReadRepeats = 64; // a blocking read that keeps giving nothing gives up

ShellMpeg *Cur() {
    return ZoFmv.current;
}

uint32_t Addr(const void *p) {
    return ZoAddr(p);
}

// Three cursors chase each other round the ring: videoConsumed up to videoIpu is with the DMA,
// videoIpu up to videoWrite still waits to be sent. When videoConsumed meets videoWrite the ring
// is either empty or full, and videoIpu decides: level with them it is empty, elsewhere it is
// full.
uint32_t RingFree(const ShellMpeg *m) {
    if (m->videoConsumed == m->videoWrite)
        return m->videoConsumed == m->videoIpu ? m->videoSize : 0;
    return (m->videoConsumed + m->videoSize - m->videoWrite) % m->videoSize;
}

// Counts the bytes written but not yet given to the DMA. With a ring of 1000, videoIpu at 900 and
// videoWrite at 100, the result is 200.
uint32_t RingWaiting(const ShellMpeg *m) {
    return (m->videoWrite + m->videoSize - m->videoIpu) % m->videoSize;
}

bool ChannelRunning(int channel) {
    return hw::IoRead32(kDmaBase[channel] + kChcr) & kChcrStart;
}

// Stops a channel with all DMA held (interrupts already off).
void StopChannel(int channel) {
    // The DMA enable state is read at one address and written at another, and bit 16 is the hold.
    // The last write clears that bit, so DMA runs again afterwards whatever the state was before.
    const uint32_t enable = hw::IoRead32(0x1000F520);
    hw::IoWrite32(0x1000F590, enable | 0x10000);
    hw::IoWrite32(kDmaBase[channel] + kChcr, 0);
    hw::IoWrite32(kDmaBase[channel] + kQwc, 0);
    hw::IoWrite32(0x1000F590, enable & ~0x10000u);
}

// StopChannel expects interrupts to be off, so both stops share one guarded stretch.
void StopIpuChannels() {
    hw::kernel::DisableInterrupts();
    StopChannel(kFromIpu);
    StopChannel(kToIpu);
    hw::kernel::EnableInterrupts();
}

// libipu's DMA stop and restart: the to-IPU transfer in flight is saved with
// the context and started again when the context owns the unit.
void IpuStop(ShellMpeg *m) {
    hw::kernel::DisableInterrupts();
    // The registers must be read before StopChannel, which zeroes the control and count. If the
    // channel was idle, the saved control word has no start bit and IpuRestart will send nothing.
    m->ipu.chcr = hw::IoRead32(kDmaBase[kToIpu] + kChcr);
    m->ipu.madr = hw::IoRead32(kDmaBase[kToIpu] + kMadr);
    m->ipu.qwc = hw::IoRead32(kDmaBase[kToIpu] + kQwc);
    if (m->ipu.chcr & kChcrStart)
        StopChannel(kToIpu);
    hw::kernel::EnableInterrupts();
}

void IpuRestart(ShellMpeg *m) {
    if ((m->ipu.chcr & kChcrStart) && m->ipu.qwc)
        shellDmaSend(kToIpu, m->ipu.madr, m->ipu.qwc);
    // Clearing the saved control word means a transfer is resumed only once, even if IpuRestart
    // runs again before the next IpuStop.
    m->ipu.chcr = 0;
}

// Called by the demultiplexer for program streams and directly by shellMpegRead for the rest. A
// result of 1 means the data are dealt with, even when too short to hold anything; 0 means they
// were not taken and must be offered again.
int VideoPacket(const uint8_t *data, int size, void *user) {
    ShellMpeg *m = static_cast<ShellMpeg *>(user);
    if (m->outputMode != 2 && m->programStream) {
        if (size < 4)
            return 1;
        data += 4;
        size -= 4;
    }
    if (size <= 0)
        return 1;
    // A packet goes in whole or not at all. A refusal leaves the cursors alone, so the same bytes
    // can be offered later without being doubled.
    if (uint32_t(size) > RingFree(m))
        return 0;
    // The copy is split at the ring's end. With a ring of 1000 and videoWrite at 900, a packet of
    // 300 puts 100 bytes at 900 and 200 at the start, and videoWrite becomes 200.
    const uint32_t first = std::min<uint32_t>(uint32_t(size), m->videoSize - m->videoWrite);
    std::memcpy(m->videoRing + m->videoWrite, data, first);
    std::memcpy(m->videoRing, data + first, uint32_t(size) - first);
    m->videoWrite = (m->videoWrite + uint32_t(size)) % m->videoSize;
    return 1;
}

int AudioPacket(const uint8_t *data, int size, void *user) {
    ShellMpeg *m = static_cast<ShellMpeg *>(user);
    if (size < 4)
        return 1;
    data += 4;
    size -= 4;
    // For kinds other than 3 the first bytes of the stream are set aside as a header and do not
    // enter the ring. headerFill counts across calls, so the header may arrive spread over several
    // packets.
    if (m->audioKind != 3 && m->headerFill < int(sizeof m->audioHeader)) {
        const int n = std::min(size, int(sizeof m->audioHeader) - m->headerFill);
        std::memcpy(m->audioHeader + m->headerFill, data, size_t(n));
        m->headerFill += n;
        data += n;
        size -= n;
    }
    if (size <= 0)
        return 1;
    if (m->audioSize < m->audioAvailable + uint32_t(size)) {
        // Tells shellMpegRead that audio is what blocks the demultiplexer, so a blocking read can
        // make room.
        m->audioFull = 1;
        return 0;
    }
    // There is no write cursor: the place to write follows from the read position and the fill.
    // With a ring of 1000, audioRead 800 and 150 available, 100 new bytes go half to 950 and half
    // to 0.
    const uint32_t at = (m->audioRead + m->audioAvailable) % m->audioSize;
    const uint32_t first = std::min<uint32_t>(uint32_t(size), m->audioSize - at);
    std::memcpy(m->audioRing + at, data, first);
    std::memcpy(m->audioRing, data + first, uint32_t(size) - first);
    m->audioAvailable += uint32_t(size);
    return 1;
}

// Gives the unit in which shellMpegRead may throw audio away without shifting what follows. For
// kinds other than 1 and 3 it comes from the captured header: 2 channels with an interleave of 512
// give 1024.
int AudioBlock(const ShellMpeg *m) {
    if (m->audioKind == 1)
        return 1024;
    if (m->audioKind == 3)
        return 512;
    uint32_t channels, interleave;
    std::memcpy(&channels, m->audioHeader + 16, 4);
    std::memcpy(&interleave, m->audioHeader + 20, 4);
    // The product is formed in 64 bits so that large header values cannot wrap. Zero, or more than
    // the ring holds, falls back to the ring size, so the result can serve as a divisor wherever
    // an audio ring exists.
    const uint64_t block = uint64_t(channels) * interleave;
    return block > 0 && block <= m->audioSize ? int(block) : int(m->audioSize);
}

// SetUp calls this again after each decoder reset. It must come before data are demultiplexed,
// since only the callbacks set here carry packets to the rings.
void RegisterDemux(ShellMpeg *m) {
    const int video = m->outputMode == 2 ? hw::kMpegStreamM2v : hw::kMpegStreamIpu;
    hw::mpeg::SetStream(m->decoder, video, 0, VideoPacket, m);
    if (m->audioKind >= 1 && m->audioKind <= 3) {
        const int type = m->audioKind == 1   ? hw::kMpegStreamPcm
                         : m->audioKind == 2 ? hw::kMpegStreamType3
                                             : hw::kMpegStreamType4;
        hw::mpeg::SetStream(m->decoder, type, m->audioChannel & 15, AudioPacket, m);
    }
}

// Feeds the IPU from the video ring (the decoder's no-data callback).
void FeedIpu(ShellMpeg *m) {
    // One transfer is in flight at a time. Finding the channel idle therefore means that
    // everything up to videoIpu has been taken, and moving videoConsumed there gives the space
    // back before the reads below need it.
    if (ChannelRunning(kToIpu))
        return;
    m->videoConsumed = m->videoIpu;
    uint32_t waiting = RingWaiting(m);
    while (waiting < SHELL_FEED_BYTES) {
        const int got = shellMpegRead(true);
        const uint32_t now = RingWaiting(m);
        // Both tests are needed. A read that brought only audio returns more than zero with the
        // video count unchanged, and the loop must then go on; it stops when nothing moved at all.
        if (got <= 0 && now == waiting) {
            if (!m->end && waiting == 0) {
                // Presumed before and nothing came since: the end, so the
                // decoder gives out what it holds.
                m->end = 1;
            } else if (!m->end) {
                ZO_WARNING("End of stream presumed");
            }
            // The last bytes go whole: the ring is padded with zeros to 16.
            const uint32_t pad = (16 - waiting % 16) % 16;
            // With 35 bytes waiting, the pad is 13 and 48 bytes go out as three quadwords. A ring
            // without room ends the padding early.
            for (uint32_t i = 0; i < pad && RingFree(m) > 0; i++) {
                m->videoRing[m->videoWrite] = 0;
                m->videoWrite = (m->videoWrite + 1) % m->videoSize;
            }
            waiting = RingWaiting(m);
            break;
        }
        waiting = now;
    }
    uint32_t n = std::min<uint32_t>(waiting & ~15u, SHELL_FEED_BYTES);
    // The DMA reads straight on and cannot wrap, so a send stops at the ring's end and the next
    // call continues from the start. This relies on the ring size being a multiple of 16, which
    // also keeps videoIpu on a quadword.
    n = std::min<uint32_t>(n, m->videoSize - m->videoIpu);
    if (n) {
        shellDmaSend(kToIpu, Addr(m->videoRing + m->videoIpu), n / 16);
        // videoIpu moves when the transfer starts, not when it ends. videoConsumed stays behind
        // until a later call finds the channel idle, which keeps VideoPacket from overwriting
        // bytes still being sent.
        m->videoIpu = (m->videoIpu + n) % m->videoSize;
    } else if (m->end && m->outputMode == 2) {
        hw::mpeg::SetEnd(m->decoder);
    }
}

int NoDataCallback(int, const char *, void *user) {
    FeedIpu(static_cast<ShellMpeg *>(user));
    return 1;
}

// Tops up the rings with one read that does not block while the decoder is waiting. It works on
// the current context and not on the user pointer, so the decoding context must be the selected
// one.
int BackgroundCallback(int, const char *, void *) {
    shellMpegWait();
    return 1;
}

int ErrorCallback(int, const char *text, void *) {
    ZO_WARNING("MPEG decoding error: '%s'", text ? text : "");
    return 1;
}

// A macroblock is 16 by 16 pixels, so 256 pixels take 512 bytes at 16 bits and 1024 at 32 bits.
uint32_t MacroblockBytes(const ShellMpeg *m) {
    return m->pixelFormat == 2 ? 512 : 1024;
}

// Serves both creation and restart. Memory is taken only when first is set, because shellMemAlloc
// has no way to give it back; a restart reuses the same buffers and must find a picture of the
// same size. The context becomes the current one straight away, since shellMpegRead works on that.
bool SetUp(ShellMpeg *m, bool first) {
    ZoFmv.current = m;
    StopIpuChannels();
    m->end = 0;
    if (first) {
        hw::kernel::FlushCache(0);
        m->readBuffer = ZoPtr<uint8_t>(shellMemAlloc(64, SHELL_READ_BYTES));
        m->videoRing = ZoPtr<uint8_t>(shellMemAlloc(64, SHELL_VIDEO_RING));
        if (!m->readBuffer || !m->videoRing)
            return false;
        m->videoSize = SHELL_VIDEO_RING;
    }
    m->videoConsumed = 0;
    // Starting 64 bytes ahead of videoConsumed lets the first fill run round to offset 0 at most.
    // RingFree then sees videoWrite on videoConsumed with videoIpu elsewhere, and reads that as
    // full, not empty.
    m->videoWrite = m->videoIpu = 64;
    // Forgets any bytes of the previous run still lying in the read buffer.
    m->waiting = m->readEnd = 0;
    if (m->audioKind) {
        if (first) {
            if (m->audioKind == 1 || m->audioKind == 3)
                m->audioSize = SHELL_PCM_RING;
            else if (m->audioKind == 2)
                m->audioSize = SHELL_KIND2_RING;
            else
                ZO_ERROR("Unsupported audio type");
            m->audioRing = ZoPtr<uint8_t>(shellMemAlloc(64, m->audioSize));
        }
        m->audioRead = m->audioAvailable = 0;
        m->headerFill = 0;
    } else {
        m->audioSize = 0;
    }
    // Runs before the first read. On a restart the caller has to bring its source back to the
    // start by now, because the header is read again below.
    if (m->initFn)
        m->initFn(m->user);
    m->decoded = 0;
    if (first && m->programStream) {
        // A provisional decoder reads the header.
        m->decoder = hw::mpeg::Create(kWorkExtra);
        // The callbacks have to be in place before the read below, which hands its data to the
        // demultiplexer; without them no header would reach the video ring.
        RegisterDemux(m);
    } else if (!first && m->decoder) {
        hw::mpeg::Reset(m->decoder);
        if (m->programStream)
            RegisterDemux(m);
    }
    if (shellMpegRead(true) <= 0 && RingWaiting(m) == 0) {
        ZO_WARNING("Couldn't read stream header");
        return false;
    }
    // The cursor was just set to 64, so the header lies in one piece and can be read without
    // wrapping.
    const uint8_t *h = m->videoRing + m->videoIpu;
    int width, height;
    if (m->outputMode == 0 || m->outputMode == 1) {
        if (RingWaiting(m) < 16) {
            ZO_WARNING("Couldn't read stream header");
            return false;
        }
        // The fields are little-endian: bytes 0x40 and 0x01 give a width of 320.
        width = h[8] | h[9] << 8;
        height = h[10] | h[11] << 8;
        m->totalPictures = int(h[12] | h[13] << 8 | h[14] << 16 | uint32_t(h[15]) << 24);
        // Steps over the 16-byte header so that the unit gets only the picture data. The step is a
        // whole quadword, which keeps the DMA source aligned.
        m->videoIpu += 16;
    } else {
        // Expects the MPEG sequence header's start code, 00 00 01 B3. The cursor is not moved
        // here, because the decoder needs to see this header itself.
        if (RingWaiting(m) < 7 || h[0] != 0 || h[1] != 0 || h[2] != 1 || h[3] != 0xB3) {
            ZO_WARNING("Couldn't read stream header");
            return false;
        }
        // Width and height are 12 bits each and share the middle byte. Bytes 0x14, 0x00 and 0xF0
        // give 320 by 240.
        width = h[4] * 16 + (h[5] >> 4);
        height = (h[5] & 15) * 256 + h[6];
    }
    // Whole macroblocks: the decoder delivers them so.
    width = (width + 15) & ~15;
    height = (height + 15) & ~15;
    // The limit applies after the rounding: 1024 passes, while 1025 has become 1040 and is
    // refused.
    if (width <= 0 || height <= 0 || width > 1024 || height > 1024) {
        ZO_WARNING("Couldn't read stream header");
        return false;
    }
    // The picture buffers and upload chains were sized for the first stream, so a restart with
    // other dimensions cannot use them.
    if (!first && (width != m->width || height != m->height)) {
        ZO_WARNING("Couldn't read stream header");
        return false;
    }
    m->width = width;
    m->height = height;
    const uint32_t mbs = uint32_t(width / 16) * uint32_t(height / 16);
    if (m->outputMode == 2 || m->programStream) {
        if (first) {
            // Mode 2 needs four and a half bytes a pixel on top of the fixed part: 320 by 240
            // gives 345600 + 10240 = 355840. The other modes use the decoder only to demultiplex.
            const uint32_t work = m->outputMode == 2
                                      ? uint32_t(width) * uint32_t(height) * 9 / 2 + kWorkExtra
                                      : kWorkExtra;
            m->work = ZoPtr<uint8_t>(shellMemAlloc(64, work));
            // The provisional decoder of a program stream holds what its
            // demultiplexer has taken: it goes on as the real one.
            if (!m->decoder)
                m->decoder = hw::mpeg::Create(work);
            if (!m->decoder)
                return false;
            // Only mode 2 is fed through the decoder's callbacks. In modes 0 and 1
            // shellMpegWaitIpu calls FeedIpu itself.
            if (m->outputMode == 2) {
                hw::mpeg::SetCallback(m->decoder, hw::kMpegCbNoData, NoDataCallback, m);
                hw::mpeg::SetCallback(m->decoder, hw::kMpegCbBackground, BackgroundCallback, m);
            }
            hw::mpeg::SetCallback(m->decoder, hw::kMpegCbError, ErrorCallback, m);
            if (m->programStream)
                RegisterDemux(m);
        } else {
            hw::mpeg::Reset(m->decoder);
            if (m->outputMode == 2) {
                hw::mpeg::SetCallback(m->decoder, hw::kMpegCbNoData, NoDataCallback, m);
                hw::mpeg::SetCallback(m->decoder, hw::kMpegCbBackground, BackgroundCallback, m);
            }
            hw::mpeg::SetCallback(m->decoder, hw::kMpegCbError, ErrorCallback, m);
            if (m->programStream)
                RegisterDemux(m);
        }
    }
    if (first) {
        // The type settles two things: 256 and 257 mean 32-bit pixels, 258 and 259 mean 16-bit,
        // and the odd one of each pair also gets a texture below.
        switch (m->outputType) {
        case 256:
        case 257:
            m->pixelFormat = 0;
            break;
        case 258:
        case 259:
            m->pixelFormat = 2;
            break;
        default:
            ZO_WARNING("shellMpegCreate output type %d no longer supported; using default",
                       m->outputType);
            m->outputType = kOutputDefault;
            m->pixelFormat = 0;
            break;
        }
        // Raw 4:2:0 macroblocks take 384 bytes each: 256 of luminance and twice 64 of chrominance.
        // Convert16 sends the same amount as 24 quadwords.
        if (m->pixelFormat == 2 && m->outputMode == 2)
            m->raw = ZoPtr<uint8_t>(shellMemAlloc(64, mbs * 384));
        // The chain has to read the buffer in the order in which the macroblocks were stored: by
        // rows in mode 0, by columns otherwise.
        const bool column = m->outputMode != 0;
        for (int i = 0; i < (m->doubleBuffer ? 2 : 1); i++) {
            m->picture[i] = ZoPtr<uint8_t>(shellMemAlloc(64, mbs * MacroblockBytes(m)));
            m->chain[i] =
                ZoPtr<uint32_t>(shellMemAlloc(64, shellChainQuadwords(width, height, column) * 16));
            shellChainBuild(m->chain[i], Addr(m->picture[i]), width, height, column,
                            m->pixelFormat);
            if (m->outputType == 257 || m->outputType == 259) {
                ShellTextureDesc d = {};
                // The texture's data are the upload chain, not the pixels. The source format
                // differs from the format, which makes shellTextureCreate take width2 and height2,
                // so both pairs are filled in.
                d.data = Addr(m->chain[i]);
                d.width = d.width2 = uint16_t(width);
                d.height = d.height2 = uint16_t(height);
                d.format = uint8_t(m->pixelFormat);
                d.sourceFormat = 100;
                d.mipCount = 1;
                m->texture[i] = shellTextureCreate(&d);
            }
        }
        // Set once everything is in place. The decode and restart entry points check it and refuse
        // a context whose creation failed.
        m->made = 1;
    }
    // Leaves the unit free. A transfer still running is saved here and resumed by the IpuRestart
    // at the head of DecodeNext.
    IpuStop(m);
    return true;
}

// 16-bit colour: the picture as raw macroblocks, which the unit's colour
// conversion (with dither) turns into the output buffer through its two
// channels. The unit's input is cleared and the command given before the
// raw data go, so that none of them is cleared away.
bool Convert16(ShellMpeg *m, int index, int mbs) {
    if (hw::mpeg::GetRawPicture(m->decoder, m->raw, mbs) < 0) {
        IpuStop(m);
        return false;
    }
    IpuStop(m);
    hw::IoWrite32(kIpuCmd, 0);
    hw::IoWrite32(kIpuCmd, kCscDither16 | uint32_t(mbs));
    // The receiving channel is started first, so that the output has somewhere to go as soon as
    // input arrives. For 300 macroblocks, 9600 quadwords come out and 7200 go in.
    shellDmaSend(kFromIpu, Addr(m->picture[index]), uint32_t(mbs) * 32);
    shellDmaSend(kToIpu, Addr(m->raw), uint32_t(mbs) * 24);
    // Both conditions matter: the unit may be idle while the channel is still writing its last
    // output to memory.
    for (int polls = 0; (hw::IoRead32(kIpuCtrl) & kIpuBusy) || ChannelRunning(kFromIpu);) {
        if (++polls > kConvertPolls) {
            ZO_WARNING("IPU error code detected");
            StopIpuChannels();
            hw::IoWrite32(kIpuCtrl, kIpuReset);
            return false;
        }
        hw::kernel::Spend(256);
    }
    IpuStop(m);
    m->decoded++;
    return true;
}

// The picture the next decode fills: 1 with double-buffering after an odd count.
int PictureIndex(const ShellMpeg *m) {
    // The count rises only on success, so a failed decode leaves the choice as it was. With two
    // buffers the picture last given out stays untouched while the next one is decoded.
    return m->doubleBuffer && (m->decoded & 1) ? 1 : 0;
}

bool IpuBusy() {
    return hw::IoRead32(kIpuCtrl) & kIpuBusy;
}

// The wait of a picture held whole in memory: the unit idle (or, with
// fromIpu, channel 3 done with its chunk); false on an error, or still busy
// 1001 polls after channel 4 has sent everything.
bool WaitIntra(bool fromIpu) {
    for (int polls = 0;;) {
        const uint32_t ctrl = hw::IoRead32(kIpuCtrl);
        // Tested before the busy bit, so that a failed command which left the unit idle is not
        // taken for success.
        if (ctrl & kIpuError)
            return false;
        if (!(ctrl & kIpuBusy) || (fromIpu && !ChannelRunning(kFromIpu)))
            return true;
        if (!ChannelRunning(kToIpu) && ++polls >= kIpuPolls)
            return false;
        hw::kernel::Spend(256);
    }
}

// Channel 3 receives a picture of mbs macroblocks into dst, in chunks of at
// most 1023, each after the previous one; then the picture must have filled
// the buffer exactly (the unit holds no more, the channel wants no more).
bool ReceivePicture(ShellMpeg *m, uint8_t *dst, int mbs, uint32_t mbQwords) {
    // A picture of 640 by 480 has 1200 macroblocks and comes in as 1023 and then 177. The unit
    // simply waits between chunks until the channel takes more.
    for (int done = 0; done < mbs;) {
        const int n = std::min(mbs - done, kChunkMacroblocks);
        shellDmaSend(kFromIpu, Addr(dst + size_t(done) * mbQwords * 16), uint32_t(n) * mbQwords);
        done += n;
        // A null context means the whole source is already on its way from memory and there is no
        // ring to feed, so WaitIntra does the waiting.
        if (!(m ? shellMpegWaitIpu(true) : WaitIntra(true)))
            return false;
        // The unit goes idle as its last output leaves; the chunk is done
        // when the channel has finished with it.
        for (int polls = 0; ChannelRunning(kFromIpu) &&
                            hw::IoRead32(kDmaBase[kFromIpu] + kQwc) == 0 && polls < kConvertPolls;
             polls++)
            hw::kernel::Spend(256);
    }
    if (hw::IoRead32(kDmaBase[kFromIpu] + kQwc) != 0 || IpuBusy()) {
        ZO_WARNING("IPU picture size differs from the stream header's");
        return false;
    }
    return true;
}

// A failed IPU-stream picture: the transfers stopped, the unit reset. The
// stream cannot be picked up again after it, so it ends at the pictures
// decoded (else a caller waiting for the end would wait for ever).
bool AbortIpuPicture(ShellMpeg *m) {
    StopIpuChannels();
    hw::IoWrite32(kIpuCtrl, kIpuReset);
    // The channels are already stopped here, so this saves a control word without the start bit
    // and no stale transfer is resumed later.
    IpuStop(m);
    m->totalPictures = m->decoded;
    return false;
}

// One picture of an IPU stream (output modes 0 and 1).
bool DecodeIpuPicture(ShellMpeg *m, int index) {
    // Only the first picture resets the unit. Between later pictures it holds stream data already
    // taken from the ring, and a reset would throw them away.
    if (m->decoded == 0) {
        hw::IoWrite32(kIpuCtrl, kIpuReset);
        hw::IoWrite32(kIpuCmd, 0);
    }
    if (m->decoded >= m->totalPictures) {
        StopIpuChannels();
        return false;
    }
    hw::IoWrite32(kIpuCmd, kFdec); // the next 32 bits: the settings byte first
    if (!shellMpegWaitIpu(false))
        return AbortIpuPicture(m);
    // The settings byte is the top eight bits of the 32 that were read.
    const uint32_t settings = hw::IoRead32(kIpuCmd) >> 24;
    // Moves the unit's bit position past the settings byte. The value this command reads is not
    // used, but the wait is needed before the next command.
    hw::IoWrite32(kIpuCmd, kFdec | 8);
    if (!shellMpegWaitIpu(false))
        return AbortIpuPicture(m);
    // The control word must be loaded before the decode command, which works by these settings.
    hw::IoWrite32(kIpuCtrl, (settings & kSettingsMask) << 16);
    hw::IoWrite32(kIpuCmd, (m->pixelFormat == 2 ? kIdec16 : kIdec32) |
                               (settings & kSettingsDtd ? kIdecDtd : 0));
    const int mbs = (m->width / 16) * (m->height / 16);
    if (!ReceivePicture(m, m->picture[index], mbs, MacroblockBytes(m) / 16))
        return AbortIpuPicture(m);
    // Skips the 32 bits behind the picture, so that the next call's first read starts on the
    // following settings byte.
    hw::IoWrite32(kIpuCmd, kFdec | 32);
    if (!shellMpegWaitIpu(false))
        return AbortIpuPicture(m);
    IpuStop(m);
    m->decoded++;
    return true;
}

// Each decode begins by taking back the unit with IpuRestart and ends with its channels stopped.
// That is what lets several contexts share the unit, one picture at a time.
bool DecodeNext(ShellMpeg *m, int *index) {
    *index = PictureIndex(m);
    IpuRestart(m);
    if (m->outputMode == 0 || m->outputMode == 1)
        return DecodeIpuPicture(m, *index);
    if (m->outputMode != 2) {
        IpuStop(m);
        return false;
    }
    // The end is checked before a picture is asked for. FeedIpu is what reports it to the decoder,
    // once nothing is left to send.
    if (hw::mpeg::IsEnd(m->decoder)) {
        IpuStop(m);
        return false;
    }
    const int mbs = (m->width / 16) * (m->height / 16);
    if (m->pixelFormat == 2)
        return Convert16(m, *index, mbs);
    if (hw::mpeg::GetPicture(m->decoder, m->picture[*index], mbs) < 0) {
        IpuStop(m);
        return false;
    }
    IpuStop(m);
    m->decoded++;
    return true;
}

} // namespace

// Sets the range that shellMemAlloc hands out. Calling it again with the same start releases
// everything at once, so nothing allocated from it may still be in use.
void shellMemInit(uint32_t start, uint32_t end) {
    ZoFmv.memTop = start;
    ZoFmv.memEnd = end;
}

uint32_t shellMemAlloc(uint32_t alignment, uint32_t size) {
    const uint32_t a = alignment ? alignment : 1;
    // Rounds up to the alignment: a top of 100 with alignment 64 gives 128. The 64-bit arithmetic
    // keeps the rounding and the sum below from wrapping.
    const uint64_t at = (uint64_t(ZoFmv.memTop) + a - 1) / a * a;
    // A block ending exactly at memEnd fits. On failure memTop stays where it was, so a smaller
    // request can still succeed.
    if (at + size > ZoFmv.memEnd) {
        ZO_ERROR("Shell Memory Buffer Overrun");
        return 0;
    }
    ZoFmv.memTop = uint32_t(at + size);
    return uint32_t(at);
}

void shellMemGetTop(uint32_t *out) {
    if (out)
        *out = ZoFmv.memTop;
}

// Start takes a channel's direction from the mode stored here, so this has to run before the first
// transfer on these channels.
void shellMpegResetHardware() {
    StopIpuChannels();
    shellDmaSetMode(kFromIpu, 0, 0, 0, 0, 0, 0);
    shellDmaSetMode(kToIpu, 1, 0, 0, 0, 0, 0);
    // The upload chains go to the graphics interface from memory.
    shellDmaSetMode(2, 1, 0, 0, 0, 0, 0);
}

// The context is cleared first, so anything it held is forgotten, not released. It must outlive
// its use: the current-context pointer and the decoder's callbacks keep its address. shellMemInit
// has to come before, since the buffers are taken from that range.
bool shellMpegCreate(ShellMpeg *m, bool programStream, int outputMode, int audioKind,
                     int audioChannel, ShellInitFn initFn, ShellReadFn readFn, void *user,
                     bool doubleBuffer, int bufferWidth, int outputType) {
    std::memset(m, 0, sizeof *m);
    m->programStream = programStream;
    m->outputMode = outputMode;
    m->audioKind = audioKind;
    m->audioChannel = audioChannel;
    m->initFn = initFn;
    m->readFn = readFn;
    m->user = user;
    m->doubleBuffer = doubleBuffer;
    m->bufferWidth = bufferWidth;
    m->outputType = outputType;
    return SetUp(m, true);
}

bool shellMpegRestart() {
    ShellMpeg *m = Cur();
    return m && m->made && SetUp(m, false);
}

// Returns the previous context so that the caller can put it back. Switching belongs between
// decode calls, when a context's transfer is saved in the context itself.
ShellMpeg *shellMpegSelect(ShellMpeg *m) {
    ShellMpeg *was = ZoFmv.current;
    ZoFmv.current = m;
    return was;
}

bool shellMpegDecode(uint32_t *outChain, uint32_t destination) {
    ShellMpeg *m = Cur();
    int i;
    if (!m || !m->made || !DecodeNext(m, &i))
        return false;
    uint64_t *q = reinterpret_cast<uint64_t *>(m->chain[i]);
    // The header's third quadword becomes BITBLTBUF.
    q[4] = uint64_t(destination & 0x3FFF) << 32 | uint64_t(m->bufferWidth & 0x3F) << 48 |
           uint64_t(m->pixelFormat) << 56;
    q[5] = 0x50;
    if (outChain)
        *outChain = Addr(m->chain[i]);
    return true;
}

// Only output types 257 and 259 have textures. With the others the picture is still decoded and
// counted, but the pointer given back is null.
bool shellMpegDecodeTexture(ShellTexture **out) {
    ShellMpeg *m = Cur();
    int i;
    if (!m || !m->made || !DecodeNext(m, &i))
        return false;
    if (out)
        *out = m->texture[i];
    return true;
}

// Without a context the answer is true, so a loop that waits for the end does not hang. In modes 0
// and 1 it rests on the picture count, which AbortIpuPicture lowers after a failure.
bool shellMpegIsEnd() {
    ShellMpeg *m = Cur();
    if (!m)
        return true;
    if (m->outputMode == 2)
        return hw::mpeg::IsEnd(m->decoder);
    if (m->outputMode == 0 || m->outputMode == 1)
        return m->decoded >= m->totalPictures;
    return false;
}

// Moves one portion of input. The read buffer is refilled only when empty, and its content then
// goes to the video ring or through the demultiplexer. The result is the number of bytes taken
// from the buffer; what is left is offered first on the next call.
int shellMpegRead(bool block) {
    ShellMpeg *m = Cur();
    if (!m || !m->readBuffer)
        return 0;
    const uint8_t *data = m->readBuffer;
    if (m->waiting > 0) {
        // The untaken bytes lie at the end of the last read: with readEnd 2000 and 500 waiting,
        // they start at 1500.
        data = m->readBuffer + m->readEnd - m->waiting;
    } else {
        int n = m->readFn ? m->readFn(m->readBuffer, int(SHELL_READ_BYTES), m->user) : -1;
        // Zero from the reader means nothing yet, a negative result means the end. Only a blocking
        // call repeats, and a missing reader counts as the end, so the repeat never calls a null
        // function.
        for (int tries = 0; n == 0 && block && tries < kReadRepeats; tries++) {
            hw::kernel::Spend(256);
            n = m->readFn(m->readBuffer, int(SHELL_READ_BYTES), m->user);
        }
        if (n < 0) {
            m->end = 1;
            return 0;
        }
        if (n == 0)
            return 0;
        // A reader never gives more than asked for; a bad one is cut.
        m->waiting = m->readEnd = std::min<int>(n, int(SHELL_READ_BYTES));
    }
    if (!m->programStream) {
        if (VideoPacket(data, m->waiting, m)) {
            const int n = m->waiting;
            m->waiting = 0;
            return n;
        }
        return 0;
    }
    // Cleared first, so that afterwards it tells whether audio was refused during this very call.
    m->audioFull = 0;
    int taken = hw::mpeg::Demux(m->decoder, data, m->waiting);
    m->waiting -= taken;
    // A full audio ring stops the demultiplexer, and then the video behind that audio never
    // arrives. A blocking caller that needs video would wait without end, so audio is given up
    // instead.
    if (taken == 0 && block && m->audioFull && m->audioAvailable) {
        ZO_WARNING("Emptying the full audio buffer to prevent deadlock");
        // Drops whole blocks and keeps the remainder, so that later data continue at the same
        // place within a block. With 5000 bytes and a block of 1024, four blocks go and 904 bytes
        // stay.
        m->audioAvailable %= uint32_t(AudioBlock(m));
        m->audioFull = 0;
        // Nothing was taken the first time, so data still points to the first untaken byte.
        const int more = hw::mpeg::Demux(m->decoder, data, m->waiting);
        m->waiting -= more;
        taken += more;
    }
    return taken;
}

int shellMpegPoll() {
    return shellMpegRead(false);
}

// Does not wait for anything in particular: it makes a single read attempt that does not block.
void shellMpegWait() {
    shellMpegPoll();
}

uint32_t shellMpegAudio(ShellAudioHook hook, void *user) {
    ShellMpeg *m = Cur();
    if (!m || !m->audioSize || !hook)
        return 0;
    // The hook gets the whole ring with the read offset and the fill, so it must handle the wrap
    // itself. It returns the number of bytes it used, and only those are released for AudioPacket
    // to fill again.
    uint32_t n = uint32_t(hook(m->audioRing, m->audioSize, m->audioRead, m->audioAvailable, user));
    if (n > m->audioAvailable)
        n = m->audioAvailable;
    m->audioAvailable -= n;
    m->audioRead = (m->audioRead + n) % m->audioSize;
    return n;
}

// Deletes the decoder and nothing else; the buffers stay part of the shell memory. Clearing the
// handle makes a second call do nothing.
void shellMpegDelete() {
    ShellMpeg *m = Cur();
    if (m && m->decoder) {
        hw::mpeg::Delete(m->decoder);
        m->decoder = 0;
    }
}

// Only records the channel's mode; Start puts it into the control register with each transfer.
void shellDmaSetMode(int channel, int direction, int tagTransfer, int tagInterrupt, int interleave,
                     int skipQuadwords, int transferQuadwords) {
    if (channel < 0 || channel > 9 || !kDmaBase[channel]) {
        ZO_ERROR("DMA Channel out of range");
        return;
    }
    if (interleave && channel != 8 && channel != 9) {
        ZO_ERROR("interleave set on non SPAD channel");
        return;
    }
    uint32_t mode = 0;
    if (direction > 0)
        mode |= 1;
    if (interleave)
        mode |= 2 << 2;
    if (tagTransfer)
        mode |= 1 << 6;
    if (tagInterrupt)
        mode |= 1 << 7;
    ZoFmv.dmaMode[channel] = mode;
    // This register is shared by all the channels, so the values of the latest call hold for every
    // one of them.
    hw::IoWrite32(kDSqwc, uint32_t(skipQuadwords & 0xFF) | uint32_t(transferQuadwords & 0xFF)
                                                               << 16);
}

namespace {
void Start(int channel, uint32_t address, uint32_t quadwords, bool chain) {
    if (channel < 0 || channel > 9 || !kDmaBase[channel]) {
        ZO_ERROR("DMA Channel out of range");
        return;
    }
    // Uncached addresses are brought back to the physical one: 0x20100000 becomes 0x00100000. A
    // scratchpad address such as 0x70000010 becomes 0x40000010 and then gets bit 31, which tells
    // the DMA controller to use the scratchpad.
    address &= ~0x30000000u; // the uncached views' bits, not a VIF code
    if (address >= 0x40000000u)
        address |= 0x80000000u;
    const uint32_t base = kDmaBase[channel];
    if (chain) {
        hw::IoWrite32(base + kTadr, address);
        // With a count of zero the channel begins by fetching the first tag, instead of first
        // moving a block left over from an earlier transfer.
        hw::IoWrite32(base + kQwc, 0);
    } else {
        hw::IoWrite32(base + kMadr, address);
        hw::IoWrite32(base + kQwc, quadwords);
    }
    // Writing a one clears the channel's completion flag. This is done before the start, so that
    // the flag can only come from the new transfer.
    hw::IoWrite32(kDStat, 1u << channel);
    const uint32_t mode = (ZoFmv.dmaMode[channel] & ~0xCu) | (chain ? 1u << 2 : 0u);
    // The start bit sets the channel going, so this write must follow the address and the count.
    hw::IoWrite32(base + kChcr, mode | kChcrStart);
}
} // namespace

// Does not wait for a transfer already running. The caller has to know that the channel is idle,
// as FeedIpu checks before it sends.
void shellDmaSend(int channel, uint32_t address, uint32_t quadwords) {
    Start(channel, address, quadwords, false);
}

void shellDmaSendChain(int channel, uint32_t tagAddress) {
    Start(channel, tagAddress, 0, true);
}

uint32_t shellChainQuadwords(int width, int height, bool columnLayout) {
    const uint32_t cols = uint32_t(width) / 16, rows = uint32_t(height) / 16;
    const uint32_t transfers = columnLayout ? cols : cols * rows;
    // Four quadwords of header, six for each transfer and one closing tag, rounded up to a
    // multiple of four. 320 by 240 in columns has 20 transfers and needs 125, which becomes 128.
    return (transfers * 6 + 8) / 4 * 4;
}

void shellChainBuild(uint32_t *chain, uint32_t pixels, int width, int height, bool columnLayout,
                     int pixelFormat) {
    const uint32_t cols = uint32_t(width) / 16, rows = uint32_t(height) / 16;
    const uint32_t mbBytes = pixelFormat == 2 ? 512 : 1024;
    const uint32_t mbQw = mbBytes / 16;
    const uint32_t transfers = columnLayout ? cols : cols * rows;
    const uint64_t cnt = uint64_t(ZODMA_CNT) << 28;
    const uint64_t adGif = 2 | 1ull << 60; // NLOOP 2, packed, one register
    hw::kernel::FlushCache(0);
    uint64_t *q = reinterpret_cast<uint64_t *>(chain);
    std::memset(q, 0, shellChainQuadwords(width, height, columnLayout) * 16);
    q[0] = cnt | 3;
    q[2] = adGif;
    q[3] = 0xE;
    q[4] = 0;
    // A register number that does nothing holds the place until shellMpegDecode writes the
    // destination here.
    q[5] = 0x7F;
    q[6] = 16 | uint64_t(columnLayout ? rows * 16 : 16) << 32;
    // All transfers have the same size, one column or one macroblock, so the rectangle is set once
    // in the header.
    q[7] = 0x52;
    q += 8;
    for (uint32_t t = 0; t < transfers; t++) {
        const uint32_t c = columnLayout ? t : t % cols;
        const uint32_t r = columnLayout ? 0 : t / cols;
        const uint32_t qw = columnLayout ? rows * mbQw : mbQw;
        // For 320 by 240 at 32 bits in columns, each transfer is 15 * 64 = 960 quadwords, so
        // column 2 starts 30720 bytes into the pixels.
        const uint32_t from =
            columnLayout ? pixels + c * rows * mbBytes : pixels + (r * cols + c) * mbBytes;
        q[0] = cnt | 4;
        q[2] = adGif;
        q[3] = 0xE;
        q[4] = uint64_t(16 * c) << 32 | uint64_t(16 * r) << 48;
        q[5] = 0x51;
        // Writing the direction register starts the transfer, so it must come after the position
        // and the size.
        q[6] = 0;
        q[7] = 0x53;
        // Announces qw quadwords of image data. The end-of-packet bit is set on the last transfer
        // alone, which makes the whole picture one packet.
        q[8] = qw | uint64_t(t + 1 == transfers) << 15 | 2ull << 58;
        q[9] = 0;
        // The pixels are sent from where they lie and not copied into the chain. That is why one
        // chain serves each new picture decoded into the same buffer.
        q[10] = uint64_t(ZODMA_REF) << 28 | qw | uint64_t(from) << 32;
        q[11] = 0;
        q += 12;
    }
    // A return tag ends the transfer when the chain is sent alone, and leads back when another
    // chain calls it.
    q[0] = uint64_t(ZODMA_RET) << 28;
}

// The texture lives in shell memory and is not released by itself. The descriptor is only read
// here, but the data it points to must stay in place.
ShellTexture *shellTextureCreate(const ShellTextureDesc *desc) {
    ShellTexture *t = ZoPtr<ShellTexture>(shellMemAlloc(16, sizeof(ShellTexture)));
    if (!t)
        return nullptr;
    std::memset(t, 0, sizeof *t);
    t->data = desc->data;
    t->format = desc->format;
    t->sourceFormat = desc->sourceFormat;
    t->paletteFormat = desc->paletteFormat;
    t->levels = desc->mipCount ? desc->mipCount : 1;
    const bool differ = desc->format != desc->sourceFormat;
    t->width = differ ? desc->width2 : desc->width;
    t->height = differ ? desc->height2 : desc->height;
    // The sizes are worked out from width and height even where the texture itself records width2
    // and height2.
    shellTextureInit(t, desc->width, desc->height);
    if (!(desc->format == 19 || desc->format == 20 || desc->format == 27 || desc->format == 36 ||
          desc->format == 44))
        t->palette = 0;
    else
        t->palette = desc->palette;
    return t;
}

namespace {
// Gives the smallest power that covers n: 1 gives 0, 256 gives 8, 300 gives 9.
int Log2Up(int n) {
    int l = 0;
    while ((1 << l) < n)
        l++;
    return l;
}
// These formats occupy a full 32-bit word per pixel in graphics memory, even where the texture
// uses only some of the word's bits.
bool Is32Page(int f) {
    return f == 0 || f == 1 || f == 27 || f == 36 || f == 44 || f == 48 || f == 49;
}
bool IsPaletted(int f) {
    return f == 19 || f == 27 || f == 20 || f == 36 || f == 44;
}
// The size of the data as sent, tightly packed, unlike the space counted by Blocks. 4096 pixels of
// format 1 take 768 quadwords at three bytes each.
uint32_t Quadwords(int f, uint32_t pixels) {
    switch (f) {
    case 0:
    case 48:
        return pixels / 4;
    case 1:
    case 49:
        return pixels * 3 / 16;
    case 19:
    case 27:
        return pixels / 16;
    case 20:
    case 36:
    case 44:
        return pixels / 32;
    default:
        return pixels / 8;
    }
}
// Counts graphics memory in blocks of 256 bytes, with the buffer width in units of 64 pixels.
// Width 4 and height 256 at 32 bits give 65536 / 64 = 1024 blocks.
uint32_t Blocks(int f, uint32_t bufferWidth, uint32_t height) {
    const uint32_t area = bufferWidth * 64 * height;
    if (Is32Page(f))
        return area / 64;
    if (f == 19)
        return area / 256;
    if (f == 20)
        return area / 512;
    return area / 128;
}
uint32_t PageRows(int f) {
    if (Is32Page(f))
        return 32;
    return f == 20 ? 128 : 64;
}
} // namespace

void shellTextureInit(ShellTexture *t, int width, int height) {
    const int f = t->format;
    const int lw = Log2Up(width), lh = Log2Up(height);
    if ((1 << lw) != width || (1 << lh) != height)
        ZO_WARNING("width or height is not a power of 2, ie 64, 128, 256...");
    t->log2Width = uint8_t(lw);
    t->log2Height = uint8_t(lh);
    uint32_t bw = (1u << lw) / 64;
    // Paletted textures get a buffer width of at least 2, so a width of 64, which alone would give
    // 1, is raised.
    const uint32_t least = IsPaletted(f) ? 2 : 1;
    if (bw < least)
        bw = least;
    t->bufferWidth = uint8_t(bw);
    const uint32_t qw = Quadwords(f, uint32_t(width) * uint32_t(height));
    if (qw > 32767)
        ZO_WARNING("texture is too big for single transfer");
    t->quadwords = uint16_t(qw);
    uint32_t counted = 1u << lh;
    if (lh < lw) {
        ZO_WARNING("w>h, if h<1 page, manager will pad to 1 page");
        // Textures wider than high are counted with at least a page of rows. 256 by 16 in format 0
        // counts as 32 rows and takes 128 blocks.
        counted = std::max(counted, PageRows(f));
    }
    int blocks = int(Blocks(f, bw, counted));
    if (blocks <= 0) {
        ZO_ERROR("block size 0");
        return;
    }
    uint32_t total = uint32_t(blocks);
    for (int level = 1; level < t->levels && level <= 6; level++) {
        // Stored before the level's own size is added, so it is the level's distance in blocks
        // from the texture's start. For 128 by 128 in format 0, level 1 starts at 256 and level 2
        // at 320.
        t->levelOffset[level - 1] = uint16_t(total);
        const uint32_t w = std::max(1, width >> level), h = std::max(1, height >> level);
        const uint32_t lbw = std::max<uint32_t>(least, (1u << Log2Up(int(w))) / 64);
        uint32_t lcount = 1u << Log2Up(int(h));
        if (Log2Up(int(h)) < Log2Up(int(w)))
            lcount = std::max(lcount, PageRows(f));
        const int b = int(Blocks(f, lbw, lcount));
        if (b <= 0) {
            ZO_ERROR("block size 0");
            return;
        }
        total += uint32_t(b);
    }
    if (IsPaletted(f)) {
        const bool big = f == 19 || f == 27;
        t->paletteWidth = big ? 16 : 8;
        t->paletteHeight = big ? 16 : 2;
        const uint32_t pqw = Quadwords(t->paletteFormat, t->paletteWidth * t->paletteHeight);
        t->paletteQuadwords = uint8_t(pqw);
        // The palette follows the last level and takes at least one block. 256 entries in format 0
        // are 64 quadwords or 4 blocks; 16 entries are 4 quadwords, which the division alone would
        // make 0.
        t->paletteBlocks = uint8_t(std::max<uint32_t>(1, pqw / 16));
        total += t->paletteBlocks;
    }
    t->blocks = uint16_t(total);
    // Reached only when all sizes were worked out; the early returns above leave the flag as it
    // was.
    t->flag = 1;
}

bool shellMpegWaitIpu(bool fromIpu) {
    ShellMpeg *m = Cur();
    if (!m)
        return false;
    for (int polls = 0;;) {
        const uint32_t ctrl = hw::IoRead32(kIpuCtrl);
        if (ctrl & kIpuError) {
            ZO_WARNING("IPU error code detected");
            return false;
        }
        if (!(ctrl & kIpuBusy))
            return true;
        // A picture of more than 1023 macroblocks leaves the unit busy between chunks, so waiting
        // for it to go idle would never let the next chunk start.
        if (fromIpu && !ChannelRunning(kFromIpu))
            return true;
        // The end counts once all that came has gone to the unit and it
        // still waits: the end flag is set when the last read is done, which
        // may be well before the unit has taken the stream's last pictures.
        if (!ChannelRunning(kToIpu) && ++polls >= kIpuPolls) {
            if (m->end && RingWaiting(m) == 0)
                return false;
            // In modes 0 and 1 the ring is emptied from here. Polls count only while the to-IPU
            // channel is idle, and they start again after each feed, so a slow transfer does not
            // look like the end.
            FeedIpu(m);
            polls = 0;
        }
        hw::kernel::Spend(256);
    }
}

// Decodes one picture that lies whole in memory, without a context or a ring. It resets the unit,
// which loses any stream data held there, so it must not come between the pictures of an open IPU
// stream. The pixels and chain stay in shell memory even when it fails.
ShellTexture *shellMpegDecodeIntra(const uint8_t *ipuFile, uint32_t bytes, bool columnLayout,
                                   int pixelFormat, bool dither) {
    if (!ipuFile || bytes < 16) {
        ZO_WARNING("Couldn't read stream header");
        return nullptr;
    }
    const int width = ((ipuFile[8] | ipuFile[9] << 8) + 15) & ~15;
    const int height = ((ipuFile[10] | ipuFile[11] << 8) + 15) & ~15;
    if (width <= 0 || height <= 0 || width > 1024 || height > 1024) {
        ZO_WARNING("Couldn't read stream header");
        return nullptr;
    }
    const int format = pixelFormat == 2 ? 2 : 0;
    const uint32_t mbBytes = format == 2 ? 512 : 1024;
    const int mbs = (width / 16) * (height / 16);
    uint8_t *pixels = ZoPtr<uint8_t>(shellMemAlloc(64, uint32_t(mbs) * mbBytes));
    uint32_t *chain =
        ZoPtr<uint32_t>(shellMemAlloc(64, shellChainQuadwords(width, height, columnLayout) * 16));
    if (!pixels || !chain)
        return nullptr;
    shellChainBuild(chain, Addr(pixels), width, height, columnLayout, format);
    StopIpuChannels();
    hw::IoWrite32(kIpuCtrl, kIpuReset);
    hw::IoWrite32(kIpuCmd, 0);
    // The DMA reads main memory, so file data still in the cache must be written back before the
    // send.
    hw::kernel::FlushCache(0);
    // The part after the 16-byte header is rounded up to whole quadwords: 100 bytes give 84, sent
    // as 6. Up to 15 bytes behind the file may be read, and the file must start on a quadword.
    const uint32_t qwords = std::min<uint32_t>((bytes - 16 + 15) / 16, kMaxSendQwords);
    if (qwords)
        shellDmaSend(kToIpu, Addr(ipuFile + 16), qwords);
    bool ok = false;
    hw::IoWrite32(kIpuCmd, kFdec);
    if (WaitIntra(false)) {
        const uint32_t settings = hw::IoRead32(kIpuCmd) >> 24;
        hw::IoWrite32(kIpuCtrl, (settings & kSettingsMask) << 16);
        // This command's own low bits skip the 8 bits of the settings byte, so the separate skip
        // made in DecodeIpuPicture is not needed.
        hw::IoWrite32(kIpuCmd, kIdecIntra | (dither ? kCscDither : 0) |
                                   (format == 2 ? kIdecOfm : 0) |
                                   (settings & kSettingsDtd ? kIdecDtd : 0));
        ok = ReceivePicture(nullptr, pixels, mbs, mbBytes / 16);
    }
    if (!ok) {
        StopIpuChannels();
        hw::IoWrite32(kIpuCtrl, kIpuReset);
        return nullptr;
    }
    ShellTextureDesc d = {};
    d.data = Addr(chain);
    d.width = d.width2 = uint16_t(width);
    d.height = d.height2 = uint16_t(height);
    d.format = uint8_t(format);
    d.sourceFormat = 100;
    d.mipCount = 1;
    return shellTextureCreate(&d);
}

// Prepares a chain for sending through the VIF, with the tags transferred too. The upper half of
// each tag then reaches the VIF as two codes: one that does nothing, and one that passes the tag's
// quadwords to the graphics interface. It follows only the tag kinds that shellChainBuild writes.
bool shellChainToVif(uint32_t chain) {
    uint32_t *t = ZoPtr<uint32_t>(chain);
    for (;;) {
        const uint32_t q = t[0] & 0xFFFF;
        const uint32_t kind = t[0] >> 28 & 7;
        t[2] = 0;
        // A count of zero would mean 65536 quadwords to the VIF, so a tag without data gets no
        // such code.
        t[3] = q ? ZoVifDirect(q) : 0;
        if (kind == ZODMA_REF) {
            // The data of this tag lie elsewhere, so the next tag follows directly. After a CNT
            // tag they lie in the chain and are stepped over: a count of 3 moves 16 words on.
            t += 4;
        } else if (kind == ZODMA_CNT) {
            t += 4 * (q + 1);
        } else if (kind == ZODMA_RET) {
            return true;
        } else {
            // Stops at the first tag of another kind; the tags before it have already been
            // rewritten.
            ZO_ERROR("unexpected tag");
            return false;
        }
    }
}
