/*
 * Decodes MPEG video for callers that hold a decoder id, and runs a command unit with registers
 * that converts raw macroblocks or decodes one intra picture at a time. Both are filled through
 * FeedQwords, which sends arriving bytes either to the decoder that last fetched or to the unit's
 * own buffer in_. Decoder pictures go straight into the caller's memory through Fetch; the unit's
 * results gather in out_ until TakeQwords drains them. A command that lacks input stays pending,
 * and each later feed into the unit's buffer tries it again, so nothing here blocks except Fetch,
 * which loops until it has a picture or the stream ends.
 */
#include "platform/ipu/ipu.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>

extern "C" {
#include <mpeg2dec/mpeg2.h>
}

#include "platform/core/log.h"

namespace hw {

namespace {
constexpr LogCategory kLog{"ipu"};
constexpr uint8_t kAlphaOpaque = 0x80;

// The plain C paths only: pictures must not depend on the host's CPU.
void PinDecoderPaths() {
    // The static initialiser runs the call once per process. It has to come before the first
    // mpeg2_init, which would otherwise pick paths for the host itself, so both places that create
    // a decoder call this first.
    static const bool once = [] {
        mpeg2_accel(0);
        return true;
    }();
    (void)once;
}

uint8_t Clip(int v) {
    // The range test is made on the int: a plain cast would wrap, turning -1 into 255 and 256 into
    // 0.
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

struct Stream {
    MpegStreamFn fn = nullptr;
    void *user = nullptr;
};

// One macroblock of a decoded picture as raw bytes: Y 16 x 16, then Cb and
// Cr at every second pixel.
void RawMacroblock(const mpeg2_fbuf_t *f, const mpeg2_sequence_t *s, unsigned r, unsigned c,
                   uint8_t *out) {
    const unsigned sw = s->width, cw = s->chroma_width;
    // The ratios map a luma position to its chroma sample. In 4:2:0 both are 2, so for c = 1 the x
    // values 16, 18 .. 30 read chroma columns 8 to 15; in 4:4:4 both are 1 and every second chroma
    // sample is dropped. Either way 256 + 64 + 64 = 384 bytes are written.
    const unsigned xd = sw / cw, yd = s->height / s->chroma_height; // 4:2:0, 4:2:2 or 4:4:4
    for (unsigned y = r * 16; y < r * 16 + 16; y++) {
        std::memcpy(out, f->buf[0] + y * sw + c * 16, 16);
        out += 16;
    }
    for (int plane = 1; plane <= 2; plane++)
        for (unsigned y = r * 16; y < r * 16 + 16; y += 2)
            for (unsigned x = c * 16; x < c * 16 + 16; x += 2)
                *out++ = f->buf[plane][(y / yd) * cw + x / xd];
}
} // namespace

// State behind one decoder id. There is no destructor that closes dec, so code that drops an entry
// must call mpeg2_close first, as Reset and Delete do.
struct MpegDecoder {
    mpeg2dec_t *dec = nullptr;
    MpegCallback cb[5] = {};
    void *cbUser[5] = {};
    Stream streams[kMpegStreamTypes][16];
    std::vector<uint8_t> input;     // arrived from the to-IPU channel
    // libmpeg2 keeps pointers into this buffer rather than a copy, so it may change only when the
    // parser reports STATE_BUFFER. New data is therefore appended to input, which can grow and
    // move at any time.
    std::vector<uint8_t> chunk;     // handed to the decoder, kept until it asks again
    std::vector<uint8_t> demux;     // a packet cut by the end of a demultiplex call
    unsigned width = 0, height = 0; // of the first sequence header, whole macroblocks
    // endSet is the caller's word that no more data comes, flushed says the closing end code was
    // handed over, and ended is final: Fetch then returns -1 until Restart.
    bool endSet = false, flushed = false, ended = false;
    int pictures = 0;
    size_t sincePicture = 0; // input bytes since the last picture
    // The planes of the frames pictures of this sequence were decoded into.
    std::vector<std::array<const uint8_t *, 3>> frames;

    void Keep(const mpeg2_fbuf_t *f) {
        // Frames with a missing plane are not recorded, and a buffer the decoder uses again is not
        // listed twice, so the list stays as short as the set of distinct frames.
        if (!f || !f->buf[0] || !f->buf[1] || !f->buf[2] || Decoded(f))
            return;
        frames.push_back({f->buf[0], f->buf[1], f->buf[2]});
    }
    bool Decoded(const mpeg2_fbuf_t *f) const {
        for (const auto &p : frames)
            if (p[0] == f->buf[0] && p[1] == f->buf[1] && p[2] == f->buf[2])
                return true;
        return false;
    }

    void Call(int kind, const char *text) {
        if (kind >= 0 && kind < 5 && cb[kind])
            cb[kind](kind, text, cbUser[kind]);
    }
    void Open() {
        PinDecoderPaths();
        dec = mpeg2_init();
    }
    void Restart() {
        // Callbacks and stream handlers survive a restart; only the decoding state and the
        // buffered bytes go. The old decoder is closed before the buffer it may still point into
        // is cleared.
        if (dec)
            mpeg2_close(dec);
        Open();
        input.clear();
        chunk.clear();
        demux.clear();
        width = height = 0;
        endSet = flushed = ended = false;
        pictures = 0;
        sincePicture = 0;
        frames.clear();
    }
};

Ipu::Ipu() = default;

Ipu::~Ipu() {
    Reset();
}

void Ipu::Reset() {
    // The handles are closed before the map is cleared, since erasing an entry does not release
    // them. nextId_ is left alone, so an id from before the reset does not come to name a new
    // decoder.
    for (auto &d : decoders_)
        if (d.second->dec)
            mpeg2_close(d.second->dec);
    decoders_.clear();
    attached_ = 0;
    ClearInput();
    out_.clear();
    outAt_ = 0;
    cscLeft_ = 0;
    command_ = result_ = ctrl_ = 0;
    intraOut_ = false;
    fetching_ = 0;
}

void Ipu::ClearInput() {
    in_.clear();
    inBit_ = 0;
    intraScan_ = 0;
}

void Ipu::Compact() {
    // The read position can lie beyond the data, for instance after a clear command that sets a
    // bit offset on an empty buffer, so the count is capped at what is there.
    const size_t passed = std::min(inBit_ / 8, in_.size());
    // Erasing from the front moves all the bytes behind it, so it waits until 64 KiB have been
    // passed or the whole buffer has.
    if (passed < 65536 && passed < in_.size())
        return;
    in_.erase(in_.begin(), in_.begin() + std::ptrdiff_t(passed));
    // Only whole bytes are removed, so the bit offset inside the current byte survives: position
    // 8195 with 1024 bytes passed becomes 3. intraScan_ is an index into the same buffer and must
    // move down with it.
    inBit_ -= 8 * passed;
    intraScan_ = intraScan_ > passed ? intraScan_ - passed : 0;
}

MpegDecoder *Ipu::Find(int id) {
    auto it = decoders_.find(id);
    if (it == decoders_.end()) {
        Log(kLog, LogKind::kMisuse, "MPEG call on decoder %d, which does not exist", id);
        return nullptr;
    }
    // Looking a decoder up also makes it the attached one, so even a query such as IsEnd changes
    // attached_.
    attached_ = id;
    return it->second.get();
}

uint32_t Ipu::FeedQwords(const uint8_t *data, uint32_t qwc) {
    // A running colour conversion takes the input ahead of a fetching decoder. fetching_ is kept
    // meanwhile, so feeds go back to the decoder once the last macroblock is converted. It also
    // outlives Fetch itself, so data arriving between two fetches still reaches the decoder's
    // queue.
    if (cscLeft_ == 0 && fetching_ != 0) {
        auto it = decoders_.find(fetching_);
        if (it != decoders_.end()) {
            std::vector<uint8_t> &in = it->second->input;
            in.insert(in.end(), data, data + 16 * size_t(qwc));
            return qwc;
        }
        fetching_ = 0;
    }
    // The whole transfer is dropped rather than cut, and still reported as taken, so the sender
    // does not offer it again.
    if (in_.size() + 16 * size_t(qwc) > kIpuInputMax) {
        Log(kLog, LogKind::kMisuse, "IPU input beyond %zu bytes; %u quadwords dropped",
            kIpuInputMax, qwc);
        return qwc;
    }
    in_.insert(in_.end(), data, data + 16 * size_t(qwc));
    if (cscLeft_ > 0)
        Convert();
    else
        Step();
    return qwc;
}

int Ipu::Create(uint32_t workBytes) {
    // The work area's size is only checked against the minimum; the decoder's memory comes from
    // libmpeg2. An id of 0 means failure.
    if (workBytes < uint32_t(kMpegWorkMin))
        return 0;
    auto d = std::make_unique<MpegDecoder>();
    d->Open();
    if (!d->dec)
        return 0;
    const int id = nextId_++;
    decoders_[id] = std::move(d);
    attached_ = id;
    return id;
}

void Ipu::Delete(int id) {
    // Cleared before the lookup, so that later input is not routed to an id that is gone.
    if (fetching_ == id)
        fetching_ = 0;
    if (MpegDecoder *d = Find(id)) {
        if (d->dec)
            mpeg2_close(d->dec);
        decoders_.erase(id);
    }
    attached_ = 0;
}

void Ipu::ResetDecoder(int id) {
    if (MpegDecoder *d = Find(id))
        d->Restart();
}

void Ipu::SetCallback(int id, int kind, MpegCallback fn, void *user) {
    MpegDecoder *d = Find(id);
    if (!d || kind < 0 || kind >= 5)
        return;
    d->cb[kind] = fn;
    d->cbUser[kind] = user;
}

void Ipu::SetStream(int id, int type, int channel, MpegStreamFn fn, void *user) {
    MpegDecoder *d = Find(id);
    if (!d || type < 0 || type >= kMpegStreamTypes || channel < 0 || channel >= 16)
        return;
    d->streams[type][channel] = {fn, user};
}

namespace {
// Length of the item at p (n bytes there), 0 when it is cut; the stream and
// the payload of a packet through the out words (type -1: passed over).
struct Item {
    uint32_t length = 0;
    int type = -1, channel = 0;
    uint32_t payload = 0, payloadBytes = 0;
};

// Returns false only when more bytes are needed; data to be skipped gives true with type -1 and a
// length of at least 4, so the caller always moves forward. Expects p to stand on a start code.
bool ParseItem(const uint8_t *p, uint32_t n, Item *item) {
    if (n < 4)
        return false;
    const uint8_t code = p[3];
    if (code == 0xBA) { // pack header
        if (n < 5)
            return false;
        // The top bits 01 mark an MPEG-2 pack header: 14 bytes plus up to 7 of stuffing, counted
        // in the low bits of the last one. Otherwise it is the 12-byte MPEG-1 form.
        if ((p[4] & 0xC0) == 0x40) {
            if (n < 14)
                return false;
            item->length = 14 + (p[13] & 7);
        } else {
            item->length = 12;
        }
        return item->length <= n;
    }
    if (code == 0xB9) {
        item->length = 4;
        return true;
    }
    if (code < 0xBB) { // not a packet: pass the start code over
        item->length = 4;
        return true;
    }
    if (n < 6)
        return false;
    const uint32_t len = uint32_t(p[4]) << 8 | p[5];
    // The length field counts what follows it, so 6 bytes are added for the start code and the
    // field. A field of 0x07EC (2028) makes an item of 2034 bytes.
    item->length = 6 + len;
    if (item->length > n)
        return false;
    if (code != 0xBD && (code < 0xE0 || code > 0xEF))
        return true; // system header, padding, other streams
    // The PES header: MPEG-2 flags, else MPEG-1 stuffing and fields.
    uint32_t at = 6;
    if (len >= 3 && (p[6] & 0xC0) == 0x80) {
        // Byte 8 holds the size of the optional fields after the 9 fixed bytes; with 5 bytes of
        // time stamp the payload starts at 14.
        at = 9 + p[8];
    } else {
        // MPEG-1 headers have no length field, so they are walked: stuffing, an optional 2-byte
        // buffer size, then 5 bytes for one time stamp, 10 for two, or a single byte for none.
        // Each test checks the bound first because a packet may end anywhere.
        while (at < item->length && p[at] == 0xFF)
            at++;
        if (at < item->length && (p[at] & 0xC0) == 0x40)
            at += 2;
        if (at < item->length && (p[at] & 0xF0) == 0x20)
            at += 5;
        else if (at < item->length && (p[at] & 0xF0) == 0x30)
            at += 10;
        else
            at += 1;
    }
    if (at > item->length)
        return true; // a header longer than its packet: passed over
    item->payload = at;
    item->payloadBytes = item->length - at;
    if (code >= 0xE0) {
        item->type = kMpegStreamM2v;
        item->channel = code - 0xE0;
    } else if (item->payloadBytes > 0) {
        // In private stream 1 the first payload byte tells the kind in its high half and the
        // channel in its low half: 0xA1 is PCM on channel 1. The byte is left in the payload given
        // to the handler.
        const uint8_t sub = p[at];
        item->channel = sub & 15;
        switch (sub & 0xF0) {
        case 0xA0:
            item->type = kMpegStreamPcm;
            break;
        case 0x80:
            item->type = kMpegStreamType3;
            break;
        case 0x90:
            item->type = kMpegStreamType4;
            break;
        case 0xF0:
            item->type = kMpegStreamIpu;
            break;
        default:
            break;
        }
    }
    return true;
}
} // namespace

int Ipu::Demux(int id, const uint8_t *data, int size) {
    MpegDecoder *d = Find(id);
    if (!d || size < 0 || (size > 0 && !data))
        return 0;
    // The kept bytes of a cut packet come first, then the new ones.
    std::vector<uint8_t> buf;
    // The swap leaves d->demux empty, so each way out below has to put back whatever must survive
    // to the next call.
    buf.swap(d->demux);
    const uint32_t kept = uint32_t(buf.size());
    buf.insert(buf.end(), data, data + size);
    const uint32_t n = uint32_t(buf.size());
    uint32_t at = 0;
    while (at < n) {
        uint32_t s = at;
        while (s + 3 <= n && !(buf[s] == 0 && buf[s + 1] == 0 && buf[s + 2] == 1))
            s++;
        if (s + 3 > n) { // no start code left; its first bytes may be cut
            // The last two bytes may be the 00 00 of a start code whose 01 comes with the next
            // call, so they are kept; max stops this from going back before bytes already
            // consumed.
            at = std::max(at, n > 2 ? n - 2 : 0);
            break;
        }
        at = s;
        Item item;
        if (!ParseItem(&buf[at], n - at, &item))
            break; // cut: kept for the next call
        if (item.type >= 0) {
            // A packet without a handler counts as consumed, the same as one its handler accepts
            // by returning nonzero.
            const Stream &st = d->streams[item.type][item.channel];
            if (st.fn && !st.fn(&buf[at + item.payload], int(item.payloadBytes), st.user)) {
                // Refused: the packet and what follows are offered again.
                if (at < kept) {
                    d->demux.assign(buf.begin() + at, buf.begin() + kept);
                    return 0;
                }
                return int(at - kept);
            }
        }
        at += item.length;
    }
    if (n - at < kMpegDemuxKeep) {
        d->demux.assign(buf.begin() + at, buf.end());
    } else { // larger than any packet: not a packet, passed over
        Log(kLog, LogKind::kMisuse, "program stream: %u bytes that hold no packet; passed over",
            n - at);
    }
    return size;
}

int Ipu::GetPicture(int id, uint8_t *dst, int macroblocks) {
    return Fetch(id, dst, macroblocks, false);
}

int Ipu::GetRawPicture(int id, uint8_t *dst, int macroblocks) {
    return Fetch(id, dst, macroblocks, true);
}

// Returns 0 with one picture in dst, or -1 once the stream has ended. Each pass handles one parser
// state; the decoder keeps its place between calls, so the next fetch carries on behind the
// picture just delivered.
int Ipu::Fetch(int id, uint8_t *dst, int macroblocks, bool raw) {
    MpegDecoder *d = Find(id);
    if (!d || d->ended)
        return -1;
    fetching_ = id; // the input is this decoder's while it fetches
    int stalls = 0;
    for (;;) {
        const mpeg2_state_t state = mpeg2_parse(d->dec);
        const mpeg2_info_t *info = mpeg2_info(d->dec);
        switch (state) {
        case STATE_BUFFER: {
            // The callbacks may fill input through FeedQwords or call SetEnd, so both conditions
            // are tested again after them. The second callback runs only if the first brought
            // nothing.
            if (d->input.empty() && !d->endSet) {
                d->Call(kMpegCbNoData, nullptr);
                if (d->input.empty())
                    d->Call(kMpegCbBackground, nullptr);
                if (d->input.empty() && !d->endSet) {
                    // Counts consecutive empty rounds; data arriving sets it back to 0. Without
                    // the limit a source that has gone quiet would hold the caller in this loop
                    // for good.
                    if (++stalls > kMpegStallLimit) {
                        d->Call(kMpegCbError, "no more data; stream ended");
                        d->ended = true;
                        return -1;
                    }
                    if (idle)
                        idle();
                }
            }
            if (!d->input.empty()) {
                stalls = 0;
                // Data that never makes a picture ends the stream.
                d->sincePicture += d->input.size();
                if (d->sincePicture > kMpegBytesWithoutPicture) {
                    d->Call(kMpegCbError, "no picture in the data; stream ended");
                    d->ended = true;
                    return -1;
                }
                // Swapping hands the data over without a copy and lets input reuse the old
                // buffer's capacity. It is allowed here because the parser has just asked for more
                // and is done with the old chunk.
                d->chunk.swap(d->input);
                d->input.clear();
                mpeg2_buffer(d->dec, d->chunk.data(), d->chunk.data() + d->chunk.size());
            } else if (d->endSet && !d->flushed) {
                // A sequence end code lets the decoder give its last picture.
                static const uint8_t kEnd[4] = {0, 0, 1, 0xB7};
                // Queued input is used up before this branch is reached. The code goes through
                // chunk because mpeg2_buffer takes non-const pointers and the bytes must stay in
                // place while they are parsed.
                d->chunk.assign(kEnd, kEnd + 4);
                d->flushed = true;
                mpeg2_buffer(d->dec, d->chunk.data(), d->chunk.data() + 4);
            } else if (d->endSet) {
                d->ended = true;
                return -1;
            }
            break;
        }
        case STATE_PICTURE:
        case STATE_PICTURE_2ND:
            // The target frame is noted when its picture begins, since it may be shown only later,
            // after reordering.
            d->Keep(info->current_fbuf);
            break;
        case STATE_SEQUENCE: {
            d->frames.clear(); // a new sequence has frames of its own
            // Rounds up to whole macroblocks: 718 becomes 720, and 720 stays. A repeated sequence
            // header of the same size is accepted; another size ends the stream.
            const unsigned w = (info->sequence->width + 15) & ~15u;
            const unsigned h = (info->sequence->height + 15) & ~15u;
            if (!d->width) {
                d->width = w;
                d->height = h;
            } else if (w != d->width || h != d->height) {
                d->Call(kMpegCbError, "picture size changed within the stream");
                d->ended = true;
                return -1;
            }
            break;
        }
        case STATE_SLICE:
        case STATE_END:
        case STATE_INVALID_END: {
            const mpeg2_fbuf_t *f = info->display_fbuf;
            if (state == STATE_INVALID_END)
                d->Call(kMpegCbError, "invalid picture data");
            if (state == STATE_END && !f) {
                d->ended = true;
                return -1;
            }
            // No frame to show is normal here: a reference picture is held back until those
            // displayed before it have been decoded. Parsing simply goes on.
            if (!f || !info->sequence)
                break;
            // A damaged stream can show a frame that no picture of this
            // sequence was decoded into: its planes are not the decoder's.
            if (!d->Decoded(f)) {
                d->Call(kMpegCbError, "a picture without a decoded frame");
                d->ended = true;
                return -1;
            }
            const unsigned sw = info->sequence->width, sh = info->sequence->height;
            const unsigned cw = info->sequence->chroma_width;
            const unsigned ch = info->sequence->chroma_height;
            const unsigned cols = sw / 16, rows = sh / 16;
            // Checked before anything is written, so dst is filled only when its size in
            // macroblocks matches the picture. A 640 x 480 picture needs 40 * 30 = 1200.
            if (int(cols * rows) != macroblocks) {
                d->Call(kMpegCbError, "picture size differs from the buffer's");
                d->ended = true;
                return -1;
            }
            const unsigned xd = sw / cw, yd = sh / ch; // 4:2:0, 4:2:2 or 4:4:4
            uint8_t *out = dst;
            if (raw)
                for (unsigned c = 0; c < cols; c++)
                    for (unsigned r = 0; r < rows; r++, out += kIpuRawMacroblock)
                        RawMacroblock(f, info->sequence, r, c, out);
            // Output runs in strips 16 pixels wide, each from top to bottom before the next one to
            // the right, which is not the raster order DecodeIntra uses.
            for (unsigned c = 0; c < cols && !raw; c++)
                for (unsigned y = 0; y < rows * 16; y++)
                    for (unsigned x = c * 16; x < c * 16 + 16; x++) {
                        // Fixed-point conversion with 8 fraction bits; 128 rounds to nearest. For
                        // Y 81, Cb 90, Cr 240 the sums shift down to 255, 0 and -1, and Clip makes
                        // the last one 0.
                        const int yy = f->buf[0][y * sw + x] - 16;
                        const int u = f->buf[1][(y / yd) * cw + x / xd] - 128;
                        const int v = f->buf[2][(y / yd) * cw + x / xd] - 128;
                        *out++ = Clip((298 * yy + 409 * v + 128) >> 8);
                        *out++ = Clip((298 * yy - 100 * u - 208 * v + 128) >> 8);
                        *out++ = Clip((298 * yy + 516 * u + 128) >> 8);
                        *out++ = kAlphaOpaque;
                    }
            d->pictures++;
            d->sincePicture = 0;
            // This picture still counts as delivered; it is the next call that returns -1.
            if (state == STATE_END)
                d->ended = true;
            return 0;
        }
        case STATE_INVALID:
            d->Call(kMpegCbError, "invalid stream data");
            break;
        default:
            break;
        }
    }
}

namespace {
// The conversion's colours, as the picture fetch makes them.
void YuvToRgb(int y, int cb, int cr, uint8_t rgb[3]) {
    const int yy = y - 16, u = cb - 128, v = cr - 128;
    rgb[0] = Clip((298 * yy + 409 * v + 128) >> 8);
    rgb[1] = Clip((298 * yy - 100 * u - 208 * v + 128) >> 8);
    rgb[2] = Clip((298 * yy + 516 * u + 128) >> 8);
}
// The 4 x 4 dither added before the 16-bit colours drop their low bits.
constexpr int kDither[4][4] = {{-4, 0, -3, 1}, {2, -2, 3, -1}, {-3, 1, -4, 0}, {3, -1, 2, -2}};

// One raw macroblock in colour: 1024 bytes of 32-bit colour, or 512 of
// 16-bit colour, appended to out.
void ColourMacroblock(const uint8_t *mb, bool rgb16, bool dither, std::vector<uint8_t> &out) {
    const size_t at = out.size();
    out.resize(at + (rgb16 ? 512 : 1024));
    uint8_t *o = out.data() + at;
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) {
            uint8_t rgb[3];
            // Chroma follows the 256 luma bytes as two 8 x 8 blocks, Cb then Cr 64 bytes on, and
            // each sample serves 2 x 2 pixels. Pixel x = 5, y = 3 uses index 256 + 8 + 2 = 266 and
            // 330.
            const int ci = 256 + (y / 2) * 8 + x / 2;
            YuvToRgb(mb[y * 16 + x], mb[ci], mb[ci + 64], rgb);
            if (!rgb16) {
                o[0] = rgb[0];
                o[1] = rgb[1];
                o[2] = rgb[2];
                o[3] = kAlphaOpaque;
                o += 4;
                continue;
            }
            uint32_t p = 0x8000;
            for (int k = 0; k < 3; k++) {
                // Clipping after the dither matters: 255 + 3 = 258 would give 32 after the shift
                // and spill into the next colour's 5 bits.
                const int v = dither ? Clip(rgb[k] + kDither[y & 3][x & 3]) : rgb[k];
                p |= uint32_t(v >> 3) << (5 * k);
            }
            o[0] = uint8_t(p);
            o[1] = uint8_t(p >> 8);
            o += 2;
        }
}

// An intra picture whole: the first I-picture of p..p+n in raster
// macroblock order, coloured; false when there is none or it is too large.
bool DecodeIntra(uint8_t *p, size_t n, bool rgb16, bool dither, std::vector<uint8_t> &out) {
    PinDecoderPaths();
    mpeg2dec_t *dec = mpeg2_init();
    if (!dec)
        return false;
    uint8_t end[4] = {0, 0, 1, 0xB7};
    mpeg2_buffer(dec, p, p + n);
    bool fedEnd = false, done = false, ok = false;
    while (!done) {
        const mpeg2_state_t state = mpeg2_parse(dec);
        const mpeg2_info_t *info = mpeg2_info(dec);
        switch (state) {
        case STATE_BUFFER:
            // The first request for data gets an end code, to push out a picture still held back.
            // A second request means the data gave none, and ok stays false.
            if (fedEnd) {
                done = true;
            } else {
                fedEnd = true;
                mpeg2_buffer(dec, end, end + 4);
            }
            break;
        case STATE_SEQUENCE:
            if ((info->sequence->width / 16) * (info->sequence->height / 16) >
                unsigned(kIpuIntraMaxMacroblocks))
                done = true;
            break;
        case STATE_SLICE:
        case STATE_END:
        case STATE_INVALID_END: {
            const mpeg2_fbuf_t *f = info->display_fbuf;
            if (state == STATE_INVALID_END || (state == STATE_END && !f)) {
                done = true;
                break;
            }
            if (!f || !info->sequence || !info->display_picture)
                break;
            done = true;
            // Only the first picture shown is considered; if it is not intra coded the call fails
            // instead of looking further.
            if ((info->display_picture->flags & PIC_MASK_CODING_TYPE) != PIC_FLAG_CODING_TYPE_I)
                break;
            const unsigned cols = info->sequence->width / 16, rows = info->sequence->height / 16;
            out.reserve(out.size() + size_t(cols) * rows * (rgb16 ? 512 : 1024));
            uint8_t mb[kIpuRawMacroblock];
            for (unsigned r = 0; r < rows; r++)
                for (unsigned c = 0; c < cols; c++) {
                    RawMacroblock(f, info->sequence, r, c, mb);
                    ColourMacroblock(mb, rgb16, dither, out);
                }
            ok = cols * rows > 0;
            break;
        }
        case STATE_INVALID:
            done = true;
            break;
        default:
            break;
        }
    }
    mpeg2_close(dec);
    return ok;
}
} // namespace

void Ipu::Convert() {
    bool made = false;
    size_t at = inBit_ / 8;
    // Whole macroblocks only: a partial one stays in in_ for the next feed. Starting from inBit_ /
    // 8 ignores an offset inside a byte, since raw macroblocks are read as bytes.
    while (cscLeft_ > 0 && in_.size() >= at + size_t(kIpuRawMacroblock)) {
        ColourMacroblock(in_.data() + at, cscRgb16_, cscDither_, out_);
        at += kIpuRawMacroblock;
        cscLeft_--;
        made = true;
    }
    if (made) {
        inBit_ = 8 * at;
        Compact();
        // Called once per batch, after the positions are updated, so a receiver that calls
        // TakeQwords at once sees consistent state.
        if (outputReady)
            outputReady();
    }
}

uint32_t Ipu::Peek32() const {
    const size_t byte = inBit_ / 8;
    // Five bytes are gathered because 32 bits at an odd offset touch that many. At bit offset 3
    // the 40 bits are shifted right by 5 and the cast drops the 3 leading ones. Bytes past the end
    // read as 0.
    uint64_t w = 0;
    for (size_t i = 0; i < 5; i++)
        w = w << 8 | (byte + i < in_.size() ? in_[byte + i] : 0);
    return uint32_t(w >> (8 - inBit_ % 8));
}

bool Ipu::Busy() const {
    // Intra output keeps the unit busy until it is drained, whereas finished conversion output
    // does not.
    return cscLeft_ > 0 || command_ != 0 || (intraOut_ && out_.size() > outAt_);
}

void Ipu::Step() {
    const uint32_t code = command_ >> 28;
    if (code == kIpuCmdFdec) {
        // With fewer than 32 bits the command stays in command_, so the unit reads as busy and the
        // next feed tries again.
        if (InputBits() < 32)
            return;
        result_ = Peek32();
        inBit_ += std::min<uint32_t>(command_ & kIpuFdecBits, 32);
        command_ = 0;
        Compact();
    } else if (code == kIpuCmdIdec && Intra()) {
        command_ = 0;
        Compact();
    }
}

// Returns true when the command is finished, with a picture or with the error bit set, and false
// when it needs more input. It starts over on each feed, so whatever it has already done must be
// remembered in members.
bool Ipu::Intra() {
    if (intraSkip_) {
        if (InputBits() < intraSkip_)
            return false;
        inBit_ += intraSkip_;
        // Zeroed once applied, or a retry would skip the same bits again.
        intraSkip_ = 0;
    }
    inBit_ = (inBit_ + 7) & ~size_t(7);
    const size_t start = inBit_ / 8;
    if (in_.size() < start + 4)
        return false;
    uint8_t *p = in_.data();
    if (p[start] || p[start + 1] || p[start + 2] != 1 || p[start + 3] != 0xB3) {
        ctrl_ |= kIpuCtrlEcd; // not a picture
        return true;
    }
    // The search resumes where the last attempt stopped, so long input is not rescanned on each
    // feed. It stops 3 bytes before the end, which still finds an end code split across two feeds.
    size_t e = std::max(intraScan_, start + 4);
    while (e + 4 <= in_.size() &&
           !(p[e] == 0 && p[e + 1] == 0 && p[e + 2] == 1 && p[e + 3] == 0xB7))
        e++;
    if (e + 4 > in_.size()) {
        intraScan_ = e;
        if (in_.size() - start > kMpegBytesWithoutPicture) {
            ctrl_ |= kIpuCtrlEcd; // no end in sight
            return true;
        }
        return false;
    }
    // Moves past the end code before decoding, so a picture that fails is skipped too. The bytes
    // themselves stay until Step calls Compact, because p points into in_.
    inBit_ = 8 * (e + 4);
    intraScan_ = 0;
    const size_t before = out_.size();
    if (!DecodeIntra(p + start, e + 4 - start, command_ & kIpuCscOfm, command_ & kIpuCscDte,
                     out_)) {
        out_.resize(before);
        ctrl_ |= kIpuCtrlEcd;
        return true;
    }
    intraOut_ = true;
    if (outputReady)
        outputReady();
    return true;
}

uint32_t Ipu::TakeQwords(uint8_t *dst, uint32_t qwc) {
    // Only whole quadwords are handed out. Converted macroblocks are 512 or 1024 bytes, thus 32 or
    // 64 quadwords, so the output can be drained to the last byte.
    const uint32_t have = uint32_t((out_.size() - outAt_) / 16);
    const uint32_t n = std::min(have, qwc);
    if (n == 0)
        return 0;
    std::memcpy(dst, out_.data() + outAt_, 16 * size_t(n));
    outAt_ += 16 * size_t(n);
    // Taken bytes are released only when all are gone; until then outAt_ marks the place. Emptying
    // the buffer is also what ends the busy state of an intra picture.
    if (outAt_ == out_.size()) {
        out_.clear();
        outAt_ = 0;
        intraOut_ = false;
    }
    return n;
}

uint32_t Ipu::IoRead32(uint32_t addr) {
    const bool busy = Busy();
    switch (addr) {
    case kIpuCmd:
        return result_;
    case kIpuCmd + 4:
        return busy ? 0x80000000u : 0;
    case kIpuCtrl:
        return (busy ? kIpuCtrlBusy : 0) | ctrl_;
    default:
        return 0;
    }
}

void Ipu::IoWrite32(uint32_t addr, uint32_t value) {
    if (addr == kIpuCtrl) {
        if (value & kIpuCtrlReset) {
            ClearInput();
            out_.clear();
            outAt_ = 0;
            cscLeft_ = 0;
            command_ = result_ = ctrl_ = 0;
            intraOut_ = false;
            fetching_ = 0;
        } else {
            // The error bit outlasts ordinary writes to this register and goes only with a reset;
            // a write cannot set it either unless the settings mask includes it.
            ctrl_ = (ctrl_ & kIpuCtrlEcd) | (value & kIpuCtrlSettings);
        }
        return;
    }
    if (addr != kIpuCmd)
        return;
    const uint32_t code = value >> 28;
    // A clear command is let through without dropping the running one, which then waits for fresh
    // input. Any other command discards the running one along with output not yet taken.
    if (code != kIpuCmdBclr && Busy()) {
        Log(kLog, LogKind::kMisuse, "IPU command %u while busy; the running one is dropped", code);
        cscLeft_ = 0;
        command_ = 0;
        out_.clear();
        outAt_ = 0;
        intraOut_ = false;
    }
    switch (code) {
    case kIpuCmdBclr:
        ClearInput();
        // Set after the clear, which zeroes it: the offset applies to data that arrives later.
        inBit_ = value & kIpuBclrBp;
        break;
    case kIpuCmdCsc:
        cscLeft_ = value & kIpuCscMbc;
        cscRgb16_ = (value & kIpuCscOfm) != 0;
        cscDither_ = (value & kIpuCscDte) != 0;
        // Input already buffered is converted at once; FeedQwords drives the rest. A count of 0
        // leaves the unit idle.
        Convert();
        break;
    case kIpuCmdFdec:
    case kIpuCmdIdec:
        fetching_ = 0; // the input is the unit's own bit stream from now on
        command_ = value;
        intraSkip_ = code == kIpuCmdIdec ? value & kIpuIdecFb : 0;
        intraScan_ = 0;
        Step();
        break;
    default:
        Log(kLog, LogKind::kNotModelled, "IPU command %u", code);
        break;
    }
}

bool Ipu::IsEnd(int id) {
    MpegDecoder *d = Find(id);
    // An unknown id counts as ended, so a loop that fetches until the end stops.
    return !d || d->ended;
}

void Ipu::SetEnd(int id) {
    // Data already queued is still decoded; Fetch looks at this mark only when input is empty.
    if (MpegDecoder *d = Find(id))
        d->endSet = true;
}

int Ipu::Pictures(int id) {
    MpegDecoder *d = Find(id);
    return d ? d->pictures : 0;
}

} // namespace hw
