// Packed files and pack files.
//
// The unpacker decodes one stream of interleaved bit bytes and data bytes
// (a bit byte is taken exactly when a bit is wanted and the last one is used
// up) into literals and back-references of a 4096-byte window. Packed data is
// normally unpacked in place: it lies at the top of the caller's buffer, ending
// 256 bytes beyond the unpacked size, and the output grows up towards it. The
// stream is untrusted: the decoder stays inside the header's two sizes and
// refuses a stream that would overwrite input it has still to read.
//
// A pack is used where it was loaded: entries are found by name, handed out as
// address and size, and compacted towards the start when some are dropped.
#include "zofilepak.h"

#include <algorithm>
#include <cstring>

#include "zoerror.h"
#include "zofilepak_local.h"
#include "zostring.h"

namespace {

uint32_t BigEndian32(const uint8_t *p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// The codes both decode paths share, each bit taken by bit(): an offset's
// high part, and the length of a "10" token (9: a literal run).
template <typename BitSource>
__attribute__((always_inline)) inline unsigned OffsetHigh(BitSource &&bit) {
    unsigned h = 0;
    if (bit()) {
        const unsigned a = bit();
        if (!bit()) {
            h = a ? 1 : 2 + bit();
        } else {
            h = 4 + 2 * a + bit();
            if (!bit())
                h = 2 * h + bit();
        }
    }
    return h;
}
template <typename BitSource>
__attribute__((always_inline)) inline unsigned ShortLength(BitSource &&bit) {
    unsigned length = 4 + bit();
    if (bit())
        length = 2 * (length - 1) + bit();
    return length;
}

// Reader and writer positions of one decode. In place, the writer may not
// pass the next byte to read. This is the careful path, one check per byte;
// it decodes the tokens near the ends and every token the fast path declines.
struct Unpacker {
    const uint8_t *r;    // next stream byte
    const uint8_t *rEnd; // the stream's end
    uint8_t *out;        // the output's start
    uint8_t *w;          // next output byte
    uint8_t *wEnd;       // the output's end
    bool inPlace;
    unsigned bits; // bits not yet taken, then the marker bit
    bool bad;

    uint8_t Byte() {
        if (r >= rEnd || (inPlace && reinterpret_cast<const uint8_t *>(w) > r)) {
            bad = true;
            return 0;
        }
        return *r++;
    }
    unsigned Bit() {
        unsigned bit = bits >> 7;
        bits = (bits << 1) & 0xFF;
        if (bits == 0) {
            const unsigned b = Byte();
            bit = b >> 7;
            bits = ((b << 1) | 1) & 0xFF;
        }
        return bit;
    }
    unsigned Offset() {
        const unsigned h = OffsetHigh([this] { return Bit(); });
        return h * 256 + Byte() + 1;
    }
    void Literals(unsigned n) {
        if (n > unsigned(wEnd - w)) {
            bad = true;
            return;
        }
        while (n-- && !bad)
            *w++ = Byte();
    }
    void Copy(unsigned length, unsigned offset) {
        if (bad || offset > unsigned(w - out) || length > unsigned(wEnd - w)) {
            bad = true;
            return;
        }
        const uint8_t *s = w - offset;
        for (unsigned k = 0; k < length; k++)
            w[k] = s[k];
        w += length;
    }
    // One token; true once the end token closes a complete output.
    bool Token() {
        if (!Bit()) {
            Literals(1);
        } else if (!Bit()) {
            const unsigned length = ShortLength([this] { return Bit(); });
            if (length == 9) {
                unsigned n = 0;
                for (int k = 0; k < 4; k++)
                    n = n << 1 | Bit();
                Literals((n + 3) * 4);
            } else {
                Copy(length, Offset());
            }
        } else if (!Bit()) {
            const unsigned offset = Byte() + 1u;
            Copy(2, offset);
        } else if (!Bit()) {
            Copy(3, Offset());
        } else {
            const unsigned n = Byte();
            if (n) {
                Copy(n + 8, Offset());
            } else if (!Bit()) {
                if (!bad && w == wEnd)
                    return true;
                bad = true;
            }
        }
        return false;
    }
};

// A token reads at most this many stream bytes (a 72-byte literal run and its
// two bit bytes) and writes at most this many output bytes (a 263-byte match
// and the 16-byte chunk it may run over by).
constexpr size_t kTokenIn = 80;
constexpr size_t kTokenOut = 280;

// Copies a match of at least 1 byte from offset bytes back, offset >= 1. From
// 16 (or 8) back or more, whole 16-byte (8-byte) chunks, each reading only
// bytes already written, overrunning the match by up to 15 bytes when overrun
// allows.
inline void CopyMatch(uint8_t *w, unsigned length, unsigned offset, bool overrun) {
    const uint8_t *s = w - offset;
    if (offset >= 16 && overrun) {
        for (unsigned k = 0; k < length; k += 16)
            std::memcpy(w + k, s + k, 16);
    } else if (offset >= 8 && overrun) {
        for (unsigned k = 0; k < length; k += 8)
            std::memcpy(w + k, s + k, 8);
    } else if (offset == 1) {
        std::memset(w, s[0], length);
    } else {
        for (unsigned k = 0; k < length; k++)
            w[k] = s[k];
    }
}

// Decodes tokens while every byte a token can touch lies inside both ranges,
// so no check is needed per byte. In place, a token starts only with the
// output not past the next byte to read (as every read requires), a literal
// run moves its bytes down as the byte-wise decode would, and a match runs
// over its end only where no unread byte lies. A match from before the
// output's start, or the end token (the output is still short here), is
// refused where the careful path would refuse it, at the same positions; with
// the output past the input the token is left to the careful path.
template <bool inPlace> void UnpackFast(Unpacker &u) {
    const uint8_t *r = u.r;
    uint8_t *w = u.w;
    uint32_t bits = u.bits << 24; // the same bits and marker, at the top
    const uint8_t *const rEnd = u.rEnd;
    uint8_t *const wEnd = u.wEnd, *const out = u.out;
    auto bit = [&]() __attribute__((always_inline))->unsigned {
        unsigned b = bits >> 31;
        bits <<= 1;
        if (bits == 0) {
            const unsigned v = *r++;
            b = v >> 7;
            bits = v << 25 | 1u << 24;
        }
        return b;
    };
    auto offset = [&]() __attribute__((always_inline))->unsigned {
        return OffsetHigh(bit) * 256 + *r++ + 1;
    };
    // The bytes from the output to the next unread byte, in place.
    auto ahead = [&] { return reinterpret_cast<uintptr_t>(r) - reinterpret_cast<uintptr_t>(w); };
    for (;;) {
        // Tokens that fit in the zone however long they turn out.
        size_t tokens = std::min((size_t(rEnd - r) / kTokenIn), size_t(wEnd - w) / kTokenOut);
        if (tokens == 0)
            break;
        for (; tokens; tokens--) {
            if (inPlace && w > r)
                goto done;
            unsigned length, distance;
            if (!bit()) {
                *w++ = *r++;
                continue;
            }
            if (!bit()) {
                length = ShortLength(bit);
                if (length == 9) {
                    unsigned n = 0;
                    for (int k = 0; k < 4; k++)
                        n = n << 1 | bit();
                    n = (n + 3) * 4;
                    if (inPlace && ahead() < n)
                        std::memmove(w, r, n);
                    else
                        std::memcpy(w, r, n);
                    w += n, r += n;
                    continue;
                }
                distance = offset();
            } else if (!bit()) {
                length = 2;
                distance = *r++ + 1u;
            } else if (!bit()) {
                length = 3;
                distance = offset();
            } else {
                const unsigned n = *r++;
                if (n == 0) {
                    if (bit())
                        continue; // a chunk boundary
                    u.bad = true; // the end, with the output still short
                    goto done;
                }
                length = n + 8;
                distance = offset();
            }
            if (distance > size_t(w - out)) {
                u.bad = true; // from before the output's start
                goto done;
            }
            CopyMatch(w, length, distance, !inPlace || ahead() >= length + 16);
            w += length;
        }
    }
done:
    u.r = r;
    u.w = w;
    u.bits = bits >> 24;
}

} // namespace

int ZoPPUnpack(const void *header, void *destination) {
    const uint8_t *h = static_cast<const uint8_t *>(header);
    const uint32_t packed = BigEndian32(h + 8), unpacked = BigEndian32(h + 4);
    const uintptr_t in = reinterpret_cast<uintptr_t>(h + ZOPP_HEADER_SIZE);
    const uintptr_t out = reinterpret_cast<uintptr_t>(destination);
    // Both ranges must exist in the address space before pointers are formed.
    if (uint64_t(in) + packed > UINTPTR_MAX || uint64_t(out) + unpacked > UINTPTR_MAX) {
        ZO_WARNING("ZoPPUnpack - packed sizes %u and %u do not fit in memory", packed, unpacked);
        return -1;
    }
    Unpacker u{};
    u.r = h + ZOPP_HEADER_SIZE;
    u.rEnd = u.r + packed;
    u.out = u.w = static_cast<uint8_t *>(destination);
    u.wEnd = u.out + unpacked;
    u.inPlace = out < in + packed && in < out + unpacked;

    const unsigned first = u.Byte();
    u.bits = ((first << 1) | 1) & 0xFF;
    u.Bit();
    while (!u.bad) {
        if (u.inPlace)
            UnpackFast<true>(u);
        else
            UnpackFast<false>(u);
        if (u.bad)
            break;
        if (u.Token())
            return int(unpacked);
    }
    ZO_WARNING("ZoPPUnpack - corrupt packed stream refused (%u of %u bytes out, %u of %u read)",
               unsigned(u.w - u.out), unpacked, unsigned(u.r - (h + ZOPP_HEADER_SIZE)), packed);
    return -1;
}

namespace {

// The first 12 bytes from the start: 12, or fewer for a short file.
int ReadHead(ZoFileHandle handle, uint8_t head[12]) {
    return ZoFileReadRetried(handle, head, 12, 0,
                             {.readFailed = "ZoPPLoadBuffer2 - recoverable read failure, retrying",
                              .seekFailed = "ZoPPLoadBuffer1 - recoverable seek failure, retrying",
                              .seekFirst = true});
}

bool Packed(const uint8_t *head, int n) {
    uint32_t word;
    std::memcpy(&word, head, 4);
    return n == 12 && word == ZOPP_SIGNATURE;
}

} // namespace

int ZoPPLoadBuffer(ZoFileHandle handle, void *buffer, int bufferSize) {
    uint8_t head[12];
    const int headBytes = ReadHead(handle, head);
    auto *out = static_cast<uint8_t *>(buffer);
    if (Packed(head, headBytes)) {
        const uint32_t unpacked = BigEndian32(head + 4);
        const int64_t total = int64_t(BigEndian32(head + 8)) + ZOPP_HEADER_SIZE;
        const int64_t needed = int64_t(unpacked) + ZOPP_MARGIN;
        if (bufferSize < needed) {
            ZO_ERROR("given buffer (%d) too small for (%d)", bufferSize, int(needed));
            return 0;
        }
        // The packed bytes end 256 beyond the unpacked data; they must also
        // start inside the buffer and be there in the file.
        if (total > needed || total > ZoFileHandleSize(handle)) {
            ZO_WARNING("packed file of %d bytes (%u unpacked) cannot be loaded in place - refused",
                       int(total), unpacked);
            return 0;
        }
        uint8_t *header = out + (needed - total);
        const ZoFileRetry retry = {
            .readFailed = "ZoPPLoadBuffer4 - recoverable read failure, retrying (err%d)",
            .seekFailed = "ZoPPLoadBuffer3 - recoverable seek failure, retrying",
            .seekFirst = true,
            .seeking = "Seeking",
            .reading = "Reading"};
        if (ZoFileReadRetried(handle, header + 4, int(total - 4), 4, retry) != total - 4) {
            ZO_WARNING("packed file shorter than its header says - refused");
            return 0;
        }
        // The sizes the stream is decoded with are the ones checked above.
        if (std::memcmp(header + 4, head + 4, 8) != 0) {
            ZO_WARNING("packed file changed while loading - refused");
            return 0;
        }
        if (ZoPPUnpack(header, out) < 0)
            return 0;
        ZO_DEBUGMSG("Loaded %d bytes and unpacked to %d bytes in %d ticks", int(total),
                    int(unpacked), 0);
        return int(unpacked);
    }
    const int size = ZoFileHandleSize(handle);
    if (bufferSize < size) {
        ZO_ERROR("given buffer (%d) too small for (%d)", bufferSize, size);
        return 0;
    }
    const ZoFileRetry retry = {.readFailed = "ZoPPLoadBuffer6 - recoverable read failure, retrying",
                               .seekFailed = "ZoPPLoadBuffer5 - recoverable seek failure, retrying",
                               .seekFirst = true};
    if (ZoFileReadRetried(handle, out, size, 0, retry) != size) {
        ZO_WARNING("file shorter than its size - refused");
        return 0;
    }
    return size;
}

int ZoPPGetSize(ZoFileHandle handle) {
    const int position = ZoFileSeek(handle, 0, ZOFILE_SEEK_CUR);
    uint8_t head[12];
    const int n = ReadHead(handle, head);
    const int size = Packed(head, n) ? int(BigEndian32(head + 4)) : ZoFileHandleSize(handle);
    ZoFileSeek(handle, position, ZOFILE_SEEK_SET);
    return size;
}

namespace {

uint32_t EntryTableOffset(uint32_t version) {
    if (version == ZOFILEPAK_VERSION1)
        return 12;
    if (version == ZOFILEPAK_VERSION3)
        return 24;
    return 20;
}

ZoFilePakEntry *Entries(const ZoFilePak *pak) {
    auto *base = reinterpret_cast<uint8_t *>(const_cast<ZoFilePak *>(pak));
    return reinterpret_cast<ZoFilePakEntry *>(base + EntryTableOffset(pak->version));
}

// Where the data area starts: the lowest data offset (the pack's size when it
// has no entries).
uint32_t DataStart(const ZoFilePak *pak) {
    const ZoFilePakEntry *e = Entries(pak);
    uint32_t start = pak->size;
    for (uint32_t k = 0; k < pak->count; k++)
        if (e[k].dataOffset < start)
            start = e[k].dataOffset;
    return start;
}

bool PowerOfTwo(uint32_t v) {
    return v && !(v & (v - 1));
}

// Table, names and data inside the pack; names before all data; data in table
// order and apart, so that compaction moves nothing onto the names or onto a
// later entry.
bool LayoutSound(const ZoFilePak *pak) {
    const uint8_t *base = reinterpret_cast<const uint8_t *>(pak);
    const uint64_t size = pak->size;
    const uint64_t tableEnd = EntryTableOffset(pak->version) + 28ull * pak->count;
    if (tableEnd > size)
        return false;
    const ZoFilePakEntry *e = Entries(pak);
    const uint64_t dataStart = DataStart(pak);
    if (dataStart < tableEnd)
        return false;
    uint64_t previousEnd = dataStart;
    for (uint32_t k = 0; k < pak->count; k++) {
        if (e[k].nameOffset < tableEnd || e[k].nameOffset >= dataStart)
            return false;
        if (!std::memchr(base + e[k].nameOffset, 0, dataStart - e[k].nameOffset))
            return false;
        if (!PowerOfTwo(e[k].align) || e[k].dataOffset < previousEnd ||
            uint64_t(e[k].dataOffset) + e[k].dataSize > size)
            return false;
        previousEnd = uint64_t(e[k].dataOffset) + e[k].dataSize;
    }
    return true;
}

uint32_t RoundUp(uint32_t v, uint32_t align) {
    return (v + align - 1) & ~(align - 1);
}

} // namespace

ZoFilePak *ZoFilePakCheck(void *where, int loaded) {
    auto *pak = static_cast<ZoFilePak *>(where);
    if (loaded < 12 || uint32_t(loaded) != pak->size) {
        ZO_DEBUGMSG("fpk file Size mismatch - should not be possible");
        return nullptr;
    }
    const uint32_t version = pak->version;
    if (version != ZOFILEPAK_VERSION1 && version != ZOFILEPAK_VERSION2 &&
        version != ZOFILEPAK_VERSION3) {
        ZO_DEBUGMSG("unsupported fpk file type version %d", int(version));
        return nullptr;
    }
    if (version != ZOFILEPAK_VERSION1) {
        if (loaded < int(EntryTableOffset(version))) {
            ZO_DEBUGMSG("fpk file Size mismatch - should not be possible");
            return nullptr;
        }
        const uint32_t stored = pak->checksum;
        pak->checksum = 0;
        uint32_t sum = 0x12345678;
        const uint8_t *p = static_cast<const uint8_t *>(where);
        for (int k = 0; k < loaded; k++)
            sum += p[k];
        if (sum != stored) {
            ZO_DEBUGMSG("Checksum failed");
            return nullptr;
        }
        if (version == ZOFILEPAK_VERSION3 && (pak->flags & ZOFILEPAK_FLAG_REFUSED))
            return nullptr;
    }
    if (!LayoutSound(pak)) {
        ZO_WARNING("fpk file entries lie outside the file - refused");
        return nullptr;
    }
    return pak;
}

ZoFilePak *ZoFilePakLoad(const char *name, uint8_t **cursor, uint8_t *end, int alignment) {
    if (alignment > FILEPAK_MAX_ALIGN) {
        ZO_DEBUGMSG("alignment granularity exceeds FILEPAK_MAX_ALIGN");
        return nullptr;
    }
    if (alignment < 4)
        alignment = 4;
    const uintptr_t at = reinterpret_cast<uintptr_t>(*cursor);
    *cursor = reinterpret_cast<uint8_t *>((at + alignment - 1) / alignment * alignment);
    if (*cursor >= end)
        return nullptr;
    uint8_t *pak = *cursor;
    ZoFileLoadAt(name, cursor, &end);
    const int loaded = int(*cursor - pak);
    if (loaded <= 0)
        return nullptr;
    return ZoFilePakCheck(pak, loaded);
}

int ZoFilePakFind(const ZoFilePak *pak, const char *name) {
    const uint8_t *base = reinterpret_cast<const uint8_t *>(pak);
    const ZoFilePakEntry *e = Entries(pak);
    for (uint32_t k = 0; k < pak->count; k++) {
        if (ZoStrICmp(reinterpret_cast<const char *>(base + e[k].nameOffset), name) == 0)
            return (e[k].flags & ZOFILEPAK_ENTRY_DISCARDED) ? 0 : int(k + 1);
    }
    return 0;
}

int ZoFilePakGetEntry(const ZoFilePak *pak, int entry, void **data, int *size) {
    if (entry < 1 || uint32_t(entry) > pak->count)
        return 0;
    const ZoFilePakEntry &e = Entries(pak)[entry - 1];
    if (e.flags & ZOFILEPAK_ENTRY_DISCARDED)
        return 0;
    if (data)
        *data = reinterpret_cast<uint8_t *>(const_cast<ZoFilePak *>(pak)) + e.dataOffset;
    if (size)
        *size = int(e.dataSize);
    return 1;
}

int ZoFilePakSetKeep(ZoFilePak *pak, int entry, int keep) {
    if (entry < 1 || uint32_t(entry) > pak->count)
        return 0;
    ZoFilePakEntry &e = Entries(pak)[entry - 1];
    if (!(e.flags & ZOFILEPAK_ENTRY_DISCARDED))
        e.flags = (e.flags & ~ZOFILEPAK_ENTRY_KEEP) | (keep & 1);
    return 1;
}

// Kept entries move down to a running cursor, each rounded up to its own
// alignment and never past where it already lies, so a move never exceeds
// the space freed below it. The data area starts at the lowest data offset,
// which compaction never changes (the first entry either stays or moves to it).
int ZoFilePakCompact(ZoFilePak *pak) {
    uint8_t *base = reinterpret_cast<uint8_t *>(pak);
    ZoFilePakEntry *e = Entries(pak);
    if (pak->count == 0)
        return 0;
    uint32_t cursor = DataStart(pak);
    for (uint32_t k = 0; k < pak->count; k++) {
        if (e[k].flags & ZOFILEPAK_ENTRY_DISCARDED)
            continue;
        if (!(e[k].flags & ZOFILEPAK_ENTRY_KEEP)) {
            e[k].flags |= ZOFILEPAK_ENTRY_DISCARDED;
            continue;
        }
        uint32_t to = RoundUp(cursor, e[k].align);
        if (to > e[k].dataOffset)
            to = e[k].dataOffset;
        if (to != e[k].dataOffset) {
            std::memmove(base + to, base + e[k].dataOffset, e[k].dataSize);
            e[k].dataOffset = to;
        }
        cursor = to + e[k].dataSize;
    }
    const int freed = cursor < pak->size ? int(pak->size - cursor) : 0;
    pak->size -= uint32_t(freed);
    return freed;
}

void ZoFilePakCopy(const ZoFilePak *pak, void *destination) {
    std::memcpy(destination, pak, pak->size);
}
