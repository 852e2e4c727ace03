// The decoder is a word-stream state machine: a code, then the words it
// takes. Nothing waits in this model (VU programs run to their end inside
// MSCAL, GIF packets go out at once), so the only stalls are the hardware's
// own: the i bit, an invalid code, STOP and force break; each ends with
// FBRST.STC. Words that arrive while stalled queue in the FIFO.
//
// UNPACK writes NUM quadwords. With CL >= WL it writes WL of every CL
// addresses, all from data; with CL < WL it writes consecutive addresses,
// CL of every WL from data and the rest filled: a filled component takes
// its row register unless the mask says column or protect. Components a
// format leaves indeterminate (z, w of V2; w of V3) are left unchanged when
// they would take data. CL = WL = 0 (the reset state) writes contiguously.
// Each format has its own run, chosen when the UNPACK's code is decoded,
// that converts and writes whole elements with the write cycle kept in
// locals; V4-32 without mask or addition goes straight into VU memory by
// a wide copy. An element split across deliveries, and everything on the
// reference path, goes element by element through the general writer.
#include "platform/vif/vif.h"

#include <algorithm>
#include <cstring>
#if defined(__i386__) || defined(__x86_64__)
#include <immintrin.h>
#endif

#include "platform/core/log.h"
#include "platform/gif/gif.h"
#include "platform/vif/vu_port.h"

namespace hw {

namespace {
constexpr LogCategory kLog0{"vif0"};
constexpr LogCategory kLog1{"vif1"};

constexpr uint32_t kVpsIdle = 0, kVpsWaiting = 1;

// What component c of write-cycle row `row` takes under MASK.
inline VifMask MaskOf(bool masked, uint32_t mask, uint32_t row, int c) {
    if (!masked)
        return VifMask::kData;
    return BitField{static_cast<uint8_t>(2 * (row * 4 + c)), 2}.As<VifMask>(mask);
}

// The registers (VIF1's: VIF0 lacks the double-buffer ones) with the bits a
// write keeps.
constexpr RegisterInfo kRegs[] = {
    {kVifStat, "STAT", kVifStatFdr.Mask()},
    {kVifFbrst, "FBRST",
     kVifFbrstRst.Mask() | kVifFbrstFbk.Mask() | kVifFbrstStp.Mask() | kVifFbrstStc.Mask()},
    {kVifErr, "ERR", kVifErrMii.Mask() | kVifErrMe0.Mask() | kVifErrMe1.Mask()},
    {kVifMark, "MARK", 0xFFFF},
    {kVifCycle, "CYCLE", 0},
    {kVifMode, "MODE", 0},
    {kVifNum, "NUM", 0},
    {kVifMask, "MASK", 0},
    {kVifCode, "CODE", 0},
    {kVifItops, "ITOPS", 0},
    {kVifBase, "BASE", 0},
    {kVifOfst, "OFST", 0},
    {kVifTops, "TOPS", 0},
    {kVifItop, "ITOP", 0},
    {kVifTop, "TOP", 0},
    {kVifR0, "R0", ~0u},
    {kVifR0 + 0x10, "R1", ~0u},
    {kVifR0 + 0x20, "R2", ~0u},
    {kVifR0 + 0x30, "R3", ~0u},
    {kVifC0, "C0", ~0u},
    {kVifC0 + 0x10, "C1", ~0u},
    {kVifC0 + 0x20, "C2", ~0u},
    {kVifC0 + 0x30, "C3", ~0u},
};
// VIF0's STAT has no FIFO direction to set.
constexpr RegisterInfo kVif0Stat{kVifStat, "STAT", 0};

// The bulk copy of V4-32 data. With AVX, a plain loop of 32-byte moves whose
// stores start on a 32-byte boundary (VU memory is only 16-aligned, and a
// store across cache lines costs two): it keeps pace with a string move,
// and unlike one lets the code around it (the next UNPACK's decoding) run
// alongside. Otherwise on i386 the string move that the compiler itself
// emits for a large memcpy of known size.
#if defined(__i386__) || defined(__x86_64__)
__attribute__((target("avx"))) void CopyQwordsAvx(uint8_t *dst, const uint8_t *src,
                                                  uint32_t qwords) {
    uint32_t i = 0;
    if (qwords && (reinterpret_cast<uintptr_t>(dst) & 16)) { // the wide stores on their lines
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst),
                         _mm_loadu_si128(reinterpret_cast<const __m128i *>(src)));
        i = 1;
    }
    for (; i + 8 <= qwords; i += 8) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + 16 * i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + 16 * i + 32));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + 16 * i + 64));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(src + 16 * i + 96));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + 16 * i), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + 16 * i + 32), b);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + 16 * i + 64), c);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(dst + 16 * i + 96), d);
    }
    for (; i < qwords; i++)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + 16 * i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + 16 * i)));
}

bool HasAvx() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx") != 0;
    }();
    return has;
}
#endif

inline void CopyQwords(uint8_t *dst, const uint8_t *src, uint32_t qwords) {
#if defined(__i386__) || defined(__x86_64__)
    if (HasAvx()) {
        CopyQwordsAvx(dst, src, qwords);
        return;
    }
#endif
#if defined(__i386__)
    uint32_t words = 4 * qwords;
    asm volatile("rep movsl" : "+D"(dst), "+S"(src), "+c"(words) : : "memory");
#else
    std::memcpy(dst, src, 16 * qwords);
#endif
}

int32_t SignExtend(uint32_t v, int bits) {
    uint32_t m = 1u << (bits - 1);
    return static_cast<int32_t>((v ^ m) - m);
}

// One element of a fixed format, as the general writer reads it.
template <uint32_t Vn, uint32_t Vl, bool Usn> inline void Convert(const uint8_t *e, uint32_t v[4]) {
    if constexpr (Vl == kVifVl5) {
        const uint32_t c = e[0] | e[1] << 8;
        v[0] = (c & 0x1F) << 3;
        v[1] = ((c >> 5) & 0x1F) << 3;
        v[2] = ((c >> 10) & 0x1F) << 3;
        v[3] = ((c >> 15) & 1) << 7;
    } else {
        for (uint32_t i = 0; i <= Vn; i++) {
            if constexpr (Vl == 0) {
                std::memcpy(&v[i], e + 4 * i, 4);
            } else if constexpr (Vl == 1) {
                const uint32_t h = e[2 * i] | e[2 * i + 1] << 8;
                v[i] = Usn ? h : static_cast<uint32_t>(static_cast<int16_t>(h));
            } else {
                v[i] = Usn ? e[i] : static_cast<uint32_t>(static_cast<int8_t>(e[i]));
            }
        }
        if constexpr (Vn == 0)
            v[1] = v[2] = v[3] = v[0];
    }
}
} // namespace

void Vif::Init(int unit, VuPort *vu, Gif *gif) {
    unit_ = unit;
    vu_ = vu;
    gif_ = gif;
    vuMem_ = vu->DataMemory();
    vuMask_ = vu->DataQwords() - 1; // a power of two
    Reset();
}

void Vif::Reset() {
    stat_ = err_ = mark_ = cycle_ = mode_ = mask_ = code_ = 0;
    itops_ = base_ = ofst_ = tops_ = itop_ = top_ = 0;
    std::memset(row_, 0, sizeof row_);
    std::memset(col_, 0, sizeof col_);
    stopAfter_ = false;
    draining_ = false;
    state_ = State::kIdle;
    wordsHave_ = wordsNeed_ = mpgAddr_ = mpgLeft_ = directLeft_ = stageHave_ = 0;
    upLeft_ = upBytesLeft_ = carryHave_ = 0;
    fifo_.clear();
}

void Vif::FifoPush(const uint32_t *w, uint32_t n) {
    if (n)
        fifo_.insert(fifo_.end(), w, w + n);
}

uint32_t Vif::FeedQwords(const uint32_t *q, uint32_t n) {
    if (!Accepting())
        return 0;
    // The common delivery: the data of the V4-32 UNPACK that the tag's words
    // began, straight to its copy (whole quadwords: nothing to carry or pad).
    uint32_t words = 0;
    if (state_ == State::kUnpack && upRun_ == &Vif::RunUnpackV4Copy && carryHave_ == 0) {
        words = RunUnpackV4Copy(reinterpret_cast<const uint8_t *>(q), 16 * n) / 4;
        if (upLeft_ == 0)
            Finish();
    }
    if (words == 4 * n)
        return n;
    words += Process(q + words, 4 * n - words);
    uint32_t qw = (words + 3) / 4;
    FifoPush(q + words, 4 * qw - words);
    return qw;
}

void Vif::FeedTagWords(const uint32_t w[2]) {
    if (!Accepting()) {
        FifoPush(w, 2);
        return;
    }
    // The common tag: a code that does nothing here, then a plain V4-32
    // UNPACK whose data are the tag's quadwords.
    if (state_ == State::kIdle && Inert(w[0]) && StartV4Copy(w[1]))
        return;
    uint32_t words = Process(w, 2);
    if (words < 2)
        FifoPush(w + words, 2 - words);
}

uint32_t Vif::Process(const uint32_t *w, uint32_t n) {
    uint32_t i = 0;
    while (i < n && !Stalled()) {
        switch (state_) {
        case State::kIdle:
            Decode(w[i++]);
            break;
        case State::kWords:
            i += TakeWords(w + i, n - i);
            break;
        case State::kMpg:
            i += TakeMpg(w + i, n - i);
            break;
        case State::kDirect:
            i += TakeDirect(w + i, n - i);
            break;
        case State::kUnpack:
            i += TakeUnpack(w + i, n - i);
            break;
        }
    }
    return i;
}

// Drains the FIFO. Decoding can reach other units (a program start, the
// path 3 mask), whose handlers may write the FIFO again: those words queue
// behind the ones being drained.
void Vif::Resume() {
    if (draining_)
        return;
    draining_ = true;
    while (!fifo_.empty() && !Stalled()) {
        std::vector<uint32_t> words;
        words.swap(fifo_);
        uint32_t k = Process(words.data(), static_cast<uint32_t>(words.size()));
        fifo_.insert(fifo_.begin(), words.begin() + k, words.end());
    }
    draining_ = false;
    if (Accepting() && onResume)
        onResume();
}

// The end of a code and its data: the i bit interrupts and (except after
// MARK) stalls before the next code; a pending STOP stalls too.
void Vif::FinishSlow() {
    if (kVifCodeIrq.Get(code_) && !kVifErrMii.Get(err_)) {
        stat_ = kVifStatInt.Set(stat_, 1);
        if (kVifCodeCmd.Get(code_) != kVifMarkCmd)
            stat_ = kVifStatVis.Set(stat_, 1);
        if (raiseIntc)
            raiseIntc(unit_ ? kIntcVif1 : kIntcVif0);
    }
    if (stopAfter_) {
        stopAfter_ = false;
        stat_ = kVifStatVss.Set(stat_, 1);
    }
}

void Vif::Invalid(const char *why) {
    Log(unit_ ? kLog1 : kLog0, LogKind::kMisuse, "%s (code 0x%08x)", why, code_);
    state_ = State::kIdle;
    if (!kVifErrMe1.Get(err_))
        stat_ = kVifStatEr1.Set(stat_, 1);
}

void Vif::StartProgram(bool cont) {
    if (unit_ == 1) {
        top_ = tops_;
        itop_ = itops_;
        // Double buffering: the next UNPACKs go to the other buffer.
        uint32_t dbf = kVifStatDbf.Get(stat_) ^ 1;
        stat_ = kVifStatDbf.Set(stat_, dbf);
        tops_ = (base_ + (dbf ? ofst_ : 0)) & 0x3FF;
    } else {
        itop_ = itops_;
    }
    if (cont)
        vu_->Continue(top_, itop_);
    else
        vu_->Start(kVifCodeImm.Get(code_), top_, itop_);
}

__attribute__((always_inline)) inline void Vif::Decode(uint32_t code) {
    code_ = code;
    uint32_t cmd = kVifCodeCmd.Get(code);
    uint32_t imm = kVifCodeImm.Get(code);
    uint32_t num = kVifCodeNum.Get(code);
    bool vif1 = unit_ == 1;
    if (cmd >= kVifUnpack) {
        StartUnpack();
        return;
    }
    switch (cmd) {
    case kVifNop:
    case kVifFlushe: // the VU is never busy here
        break;
    case kVifFlush:
    case kVifFlusha:
    case kVifMscalf:
    case kVifOffset:
    case kVifBaseCmd:
    case kVifMskpath3:
    case kVifDirect:
    case kVifDirectHl:
        if (!vif1) {
            Invalid("VIF1-only code sent to VIF0");
            return;
        }
        if (cmd == kVifOffset) {
            ofst_ = imm & 0x3FF;
            stat_ = kVifStatDbf.Set(stat_, 0);
            tops_ = base_;
        } else if (cmd == kVifBaseCmd) {
            base_ = imm & 0x3FF;
        } else if (cmd == kVifMskpath3) {
            if (gif_)
                gif_->SetVifPath3Mask((imm >> 15) & 1);
        } else if (cmd == kVifMscalf) {
            StartProgram(false);
        } else if (cmd == kVifDirect || cmd == kVifDirectHl) {
            directLeft_ = imm ? imm : 0x10000;
            stageHave_ = 0;
            state_ = State::kDirect;
            return;
        }
        break;
    case kVifStcycl:
        cycle_ = imm;
        break;
    case kVifItopCmd:
        itops_ = imm & 0x3FF;
        break;
    case kVifStmod:
        mode_ = kVifModeMod.Get(imm);
        break;
    case kVifMarkCmd:
        mark_ = imm;
        stat_ = kVifStatMrk.Set(stat_, 1);
        break;
    case kVifMscal:
        StartProgram(false);
        break;
    case kVifMscnt:
        StartProgram(true);
        break;
    case kVifStmask:
    case kVifStrow:
    case kVifStcol:
        wordsHave_ = 0;
        wordsNeed_ = cmd == kVifStmask ? 1 : 4;
        state_ = State::kWords;
        return;
    case kVifMpg:
        mpgLeft_ = 2 * (num ? num : 256);
        mpgAddr_ = imm * 8;
        state_ = State::kMpg;
        return;
    default:
        Invalid("invalid VIF code");
        return;
    }
    Finish();
}

uint32_t Vif::TakeWords(const uint32_t *w, uint32_t n) {
    uint32_t k = std::min(n, wordsNeed_ - wordsHave_);
    std::memcpy(words_ + wordsHave_, w, 4 * k);
    wordsHave_ += k;
    if (wordsHave_ == wordsNeed_) {
        uint32_t cmd = kVifCodeCmd.Get(code_);
        if (cmd == kVifStmask)
            mask_ = words_[0];
        else
            std::memcpy(cmd == kVifStrow ? row_ : col_, words_, sizeof row_);
        Finish();
    }
    return k;
}

// Runs up to the end of micro memory at a time: the address is word-aligned
// (MPG's is in doublewords), and the upload wraps.
uint32_t Vif::TakeMpg(const uint32_t *w, uint32_t n) {
    const uint32_t k = std::min(n, mpgLeft_);
    uint8_t *micro = vu_->MicroMemory();
    const uint32_t size = vu_->MicroBytes();
    for (uint32_t i = 0; i < k;) {
        const uint32_t at = mpgAddr_ % size;
        const uint32_t run = std::min(k - i, (size - at) / 4);
        std::memcpy(micro + at, w + i, 4 * run);
        mpgAddr_ += 4 * run;
        i += run;
    }
    mpgLeft_ -= k;
    if (mpgLeft_ == 0)
        Finish();
    return k;
}

uint32_t Vif::TakeDirect(const uint32_t *w, uint32_t n) {
    uint32_t taken = 0;
    if (stageHave_) { // complete the split quadword first
        uint32_t k = std::min(n, 4 - stageHave_);
        std::memcpy(stage_ + stageHave_, w, 4 * k);
        stageHave_ += k;
        taken += k;
        if (stageHave_ < 4)
            return taken;
        gif_->Path2(stage_, 1);
        stageHave_ = 0;
        directLeft_--;
    }
    uint32_t whole = std::min((n - taken) / 4, directLeft_);
    if (whole) {
        gif_->Path2(w + taken, whole);
        taken += 4 * whole;
        directLeft_ -= whole;
    }
    if (directLeft_ && taken < n) { // the start of a split quadword
        uint32_t k = n - taken;     // fewer than 4 words
        std::memcpy(stage_, w + taken, 4 * k);
        stageHave_ = k;
        taken += k;
    }
    if (directLeft_ == 0)
        Finish();
    return taken;
}

__attribute__((always_inline)) inline void Vif::StartUnpack() {
    // Worked in locals and stored once: the hot decode of every UNPACK.
    const uint32_t cmd = kVifCodeCmd.Get(code_);
    const uint32_t imm = kVifCodeImm.Get(code_);
    const uint32_t num = kVifCodeNum.Get(code_);
    const uint32_t vn = kVifUnpackVn.Get(cmd), vl = kVifUnpackVl.Get(cmd);
    const bool masked = kVifUnpackM.Get(cmd), usn = kVifUnpackUsn.Get(imm);
    upVn_ = vn;
    upVl_ = vl;
    upMasked_ = masked;
    upUnsigned_ = usn;
    if (vl == kVifVl5 && vn != 3) {
        Invalid("UNPACK with 5-bit elements other than V4-5");
        return;
    }
    const uint32_t elemBytes = vl == kVifVl5 ? 2 : (4 >> vl) * (vn + 1);
    uint32_t addr = kVifUnpackAddr.Get(imm);
    if (unit_ == 1 && kVifUnpackFlg.Get(imm))
        addr += tops_;
    const uint32_t left = num ? num : 256;
    const uint32_t cl = kVifCycleCl.Get(cycle_), wl = kVifCycleWl.Get(cycle_);
    if (wl == 0 && cl != 0)
        Log(unit_ ? kLog1 : kLog0, LogKind::kMisuse,
            "UNPACK with WL 0 (CL %u); written contiguously", cl);
    const bool contiguous = wl == 0 || cl == wl;
    uint32_t elements = left;
    if (!contiguous && cl < wl)
        elements = (left / wl) * cl + std::min(left % wl, cl);
    const VifAddMode add = kVifModeMod.As<VifAddMode>(mode_);
    const bool plain = !masked && add != VifAddMode::kOffset && add != VifAddMode::kDifference;
    if (reference_)
        upRun_ = nullptr;
    else if (plain && vn == 3 && vl == 0 && cl >= wl)
        upRun_ = &Vif::RunUnpackV4Copy;
    else
        upRun_ = SelectRun(vn, vl, usn, plain);
    upElemBytes_ = elemBytes;
    upAddr_ = addr;
    upLeft_ = left;
    upIndex_ = 0;
    upCl_ = cl;
    upWl_ = wl;
    upContiguous_ = contiguous;
    upBytesLeft_ = (elements * elemBytes + 3) & ~3u;
    carryHave_ = 0;
    state_ = State::kUnpack;
    if (upBytesLeft_ == 0)
        TakeUnpack(nullptr, 0);
}

// A code without i bit that changes nothing: NOP, and the flushes (nothing
// waits in this model) where the unit has them.
__attribute__((always_inline)) inline bool Vif::Inert(uint32_t code) const {
    const uint32_t top = code >> 24; // the command with the i bit
    return top == kVifNop || top == kVifFlushe ||
           (unit_ == 1 && (top == kVifFlush || top == kVifFlusha));
}

// What StartUnpack sets for V4-32 without mask, addition, i bit or skipped
// and filled writes; false, with nothing changed, for any other code.
__attribute__((always_inline)) inline bool Vif::StartV4Copy(uint32_t code) {
    const uint32_t cl = kVifCycleCl.Get(cycle_), wl = kVifCycleWl.Get(cycle_);
    const VifAddMode add = kVifModeMod.As<VifAddMode>(mode_);
    if (code >> 24 != (kVifUnpack | 0xC) || cl != wl || reference_ || add == VifAddMode::kOffset ||
        add == VifAddMode::kDifference)
        return false;
    code_ = code;
    const uint32_t imm = kVifCodeImm.Get(code), num = kVifCodeNum.Get(code);
    uint32_t addr = kVifUnpackAddr.Get(imm);
    if (unit_ == 1 && kVifUnpackFlg.Get(imm))
        addr += tops_;
    upVn_ = 3;
    upVl_ = 0;
    upMasked_ = false;
    upUnsigned_ = kVifUnpackUsn.Get(imm);
    upRun_ = &Vif::RunUnpackV4Copy;
    upElemBytes_ = 16;
    upAddr_ = addr;
    upLeft_ = num ? num : 256;
    upIndex_ = 0;
    upCl_ = cl;
    upWl_ = wl;
    upContiguous_ = true;
    upBytesLeft_ = 16 * upLeft_;
    carryHave_ = 0;
    state_ = State::kUnpack;
    return true;
}

uint32_t Vif::CycleRow() const {
    if (upWl_ == 0)
        return 0;
    return std::min(upIndex_ % upWl_, 3u);
}

uint32_t *Vif::Target() {
    uint32_t addr;
    if (upContiguous_ || upCl_ < upWl_)
        addr = upAddr_ + upIndex_;
    else
        addr = upAddr_ + (upIndex_ / upWl_) * upCl_ + upIndex_ % upWl_;
    return reinterpret_cast<uint32_t *>(vuMem_ + 16 * (addr & vuMask_));
}

void Vif::WriteElement(const uint8_t *e) {
    uint32_t v[4] = {};
    uint32_t defined = 0xF;
    if (upVl_ == kVifVl5) { // V4-5: RGBA 5:5:5:1
        uint32_t c = e[0] | e[1] << 8;
        v[0] = (c & 0x1F) << 3;
        v[1] = ((c >> 5) & 0x1F) << 3;
        v[2] = ((c >> 10) & 0x1F) << 3;
        v[3] = ((c >> 15) & 1) << 7;
    } else {
        uint32_t n = upVn_ + 1;
        for (uint32_t i = 0; i < n; i++) {
            uint32_t x;
            if (upVl_ == 0) {
                std::memcpy(&x, e + 4 * i, 4);
            } else if (upVl_ == 1) {
                x = e[2 * i] | e[2 * i + 1] << 8;
                if (!upUnsigned_)
                    x = static_cast<uint32_t>(SignExtend(x, 16));
            } else {
                x = e[i];
                if (!upUnsigned_)
                    x = static_cast<uint32_t>(SignExtend(x, 8));
            }
            v[i] = x;
        }
        if (upVn_ == 0)
            v[1] = v[2] = v[3] = v[0];
        else
            defined = (1u << n) - 1;
    }
    Apply(Target(), v, defined, CycleRow());
}

// One element's write: each component takes data (with the addition mode),
// a row or column register, or is protected, as MASK says for the row.
void Vif::Apply(uint32_t *dst, const uint32_t v[4], uint32_t defined, uint32_t row) {
    for (int c = 0; c < 4; c++) {
        switch (MaskOf(upMasked_, mask_, row, c)) {
        case VifMask::kData:
            if (!(defined >> c & 1))
                break;
            switch (kVifModeMod.As<VifAddMode>(mode_)) {
            case VifAddMode::kOffset:
                dst[c] = v[c] + row_[c];
                break;
            case VifAddMode::kDifference:
                row_[c] += v[c];
                dst[c] = row_[c];
                break;
            default: // kNone, and the undefined 3
                dst[c] = v[c];
                break;
            }
            break;
        case VifMask::kRow:
            dst[c] = row_[c];
            break;
        case VifMask::kColumn:
            dst[c] = col_[row];
            break;
        case VifMask::kProtect:
            break;
        }
    }
}

void Vif::WriteFill(uint32_t *dst, uint32_t row) {
    for (int c = 0; c < 4; c++) {
        const VifMask m = MaskOf(upMasked_, mask_, row, c);
        if (m == VifMask::kColumn)
            dst[c] = col_[row];
        else if (m != VifMask::kProtect)
            dst[c] = row_[c];
    }
}

// V4-32 with data only (CL >= WL), no mask and no addition: runs of
// consecutive addresses copied whole.
__attribute__((always_inline)) inline uint32_t Vif::RunUnpackV4Copy(const uint8_t *p,
                                                                    uint32_t bytes) {
    const uint32_t memQw = vuMask_ + 1;
    if (upContiguous_) {
        // At most two pieces, as NUM <= 256 <= the memory: to its end, from its start.
        const uint32_t run = std::min(upLeft_, bytes / 16);
        const uint32_t addr = (upAddr_ + upIndex_) & vuMask_;
        const uint32_t first = std::min(run, memQw - addr);
        CopyQwords(vuMem_ + 16 * addr, p, first);
        if (run > first)
            CopyQwords(vuMem_, p + 16 * first, run - first);
        upIndex_ += run;
        upLeft_ -= run;
        upBytesLeft_ -= 16 * run;
        return 16 * run;
    }
    uint32_t taken = 0;
    while (upLeft_ && bytes - taken >= 16) {
        uint32_t run = std::min(upLeft_, upWl_ - upIndex_ % upWl_);
        uint32_t addr = (upAddr_ + (upIndex_ / upWl_) * upCl_ + upIndex_ % upWl_) & vuMask_;
        run = std::min(run, (bytes - taken) / 16);
        run = std::min(run, memQw - addr);
        CopyQwords(vuMem_ + 16 * addr, p + taken, run);
        taken += 16 * run;
        upIndex_ += run;
        upLeft_ -= run;
    }
    upBytesLeft_ -= taken;
    return taken;
}

// Plain: no mask and no addition, so a write stores the format's defined
// components as they are.
template <uint32_t Vn, uint32_t Vl, bool Usn, bool Plain>
uint32_t Vif::RunUnpack(const uint8_t *p, uint32_t bytes) {
    constexpr uint32_t kElem = Vl == kVifVl5 ? 2 : (4 >> Vl) * (Vn + 1);
    constexpr uint32_t kDefined = Vl == kVifVl5 || Vn == 0 ? 0xF : (1u << (Vn + 1)) - 1;
    // Held in locals: the stores into VU memory could alias the members.
    uint8_t *const mem = vuMem_;
    const uint32_t memMask = vuMask_, wl = upWl_, cl = upCl_;
    const bool filling = !upContiguous_ && cl < wl;
    const bool skipping = !upContiguous_ && cl > wl;
    uint32_t pos = wl ? upIndex_ % wl : 0; // place in the write cycle
    uint32_t addr = skipping ? upAddr_ + (upIndex_ / wl) * cl + pos : upAddr_ + upIndex_;
    uint32_t left = upLeft_, taken = 0;
    while (left) {
        uint32_t *dst = reinterpret_cast<uint32_t *>(mem + 16 * (addr & memMask));
        const uint32_t row = pos < 3 ? pos : 3;
        if (filling && pos >= cl) {
            WriteFill(dst, row);
        } else {
            if (bytes - taken < kElem)
                break; // the element is split: the general path carries it
            uint32_t v[4];
            Convert<Vn, Vl, Usn>(p + taken, v);
            taken += kElem;
            if constexpr (Plain) {
                for (uint32_t c = 0; c < 4; c++)
                    if (kDefined >> c & 1)
                        dst[c] = v[c];
            } else {
                Apply(dst, v, kDefined, row);
            }
        }
        --left;
        ++addr;
        if (wl && ++pos == wl) {
            pos = 0;
            if (skipping)
                addr += cl - wl;
        }
    }
    upIndex_ += upLeft_ - left;
    upLeft_ = left;
    upBytesLeft_ -= taken;
    return taken;
}

Vif::UnpackRun Vif::SelectRun(uint32_t vn, uint32_t vl, bool usn, bool plain) {
    // Signedness matters for 16- and 8-bit elements only.
    const bool u = usn && (vl == 1 || vl == 2);
#define VIF_RUN(VN, VL)                                                                            \
    case VN * 4 + VL:                                                                              \
        return plain ? (u ? &Vif::RunUnpack<VN, VL, true, true>                                    \
                          : &Vif::RunUnpack<VN, VL, false, true>)                                  \
                     : (u ? &Vif::RunUnpack<VN, VL, true, false>                                   \
                          : &Vif::RunUnpack<VN, VL, false, false>)
    switch (vn * 4 + vl) {
        VIF_RUN(0, 0);
        VIF_RUN(0, 1);
        VIF_RUN(0, 2);
        VIF_RUN(1, 0);
        VIF_RUN(1, 1);
        VIF_RUN(1, 2);
        VIF_RUN(2, 0);
        VIF_RUN(2, 1);
        VIF_RUN(2, 2);
        VIF_RUN(3, 0);
        VIF_RUN(3, 1);
        VIF_RUN(3, 2);
        VIF_RUN(3, 3);
    default:
        return nullptr;
    }
#undef VIF_RUN
}

uint32_t Vif::TakeUnpack(const uint32_t *w, uint32_t n) {
    const uint8_t *p = reinterpret_cast<const uint8_t *>(w);
    const uint32_t bytes = 4 * n;
    uint32_t at = 0;
    while (upLeft_) {
        if (upRun_ && carryHave_ == 0) {
            at += (this->*upRun_)(p + at, bytes - at);
            if (!upLeft_)
                break;
        }
        bool data = upContiguous_ || upCl_ >= upWl_ || upIndex_ % upWl_ < upCl_;
        if (data) {
            const uint8_t *elem;
            if (carryHave_ || bytes - at < upElemBytes_) {
                uint32_t k = std::min(upElemBytes_ - carryHave_, bytes - at);
                std::memcpy(carry_ + carryHave_, p + at, k);
                carryHave_ += k;
                at += k;
                upBytesLeft_ -= k;
                if (carryHave_ < upElemBytes_)
                    break; // wait for more input
                carryHave_ = 0;
                elem = carry_;
            } else {
                elem = p + at;
                at += upElemBytes_;
                upBytesLeft_ -= upElemBytes_;
            }
            WriteElement(elem);
        } else {
            WriteFill(Target(), CycleRow());
        }
        upIndex_++;
        upLeft_--;
    }
    if (upLeft_ == 0) {
        // The padding to the word boundary lies in the word just read.
        uint32_t pad = std::min(upBytesLeft_, bytes - at);
        at += pad;
        upBytesLeft_ -= pad;
        if (upBytesLeft_ == 0)
            Finish();
    }
    return at / 4;
}

const RegisterInfo *Vif::Register(uint32_t off) const {
    if (unit_ == 0) {
        if (off == kVifBase || off == kVifOfst || off == kVifTops || off == kVifTop)
            return nullptr; // VIF1's double buffering only
        if (off == kVifStat)
            return &kVif0Stat;
    }
    return FindRegister(kRegs, off);
}

uint32_t Vif::IoRead32(uint32_t addr) {
    uint32_t off = addr - (unit_ ? kVif1RegBase : kVif0RegBase);
    const LogCategory &log = unit_ ? kLog1 : kLog0;
    const RegisterInfo *r = ReadableRegister(log, Register(off), addr, "VIF");
    if (!r)
        return 0;
    if (off >= kVifR0 && off < kVifR0 + 0x40)
        return row_[(off - kVifR0) / 0x10];
    if (off >= kVifC0 && off < kVifC0 + 0x40)
        return col_[(off - kVifC0) / 0x10];
    switch (off) {
    case kVifStat: {
        uint32_t st = stat_;
        st = kVifStatVps.Set(st, state_ == State::kIdle ? kVpsIdle : kVpsWaiting);
        uint32_t fqc =
            static_cast<uint32_t>(std::min<size_t>((fifo_.size() + 3) / 4, unit_ ? 16 : 8));
        return kVifStatFqc.Set(st, fqc);
    }
    case kVifErr:
        return err_;
    case kVifMark:
        return mark_;
    case kVifCycle:
        return cycle_;
    case kVifMode:
        return mode_;
    case kVifNum:
        if (state_ == State::kUnpack)
            return upLeft_;
        if (state_ == State::kMpg)
            return mpgLeft_ / 2;
        return 0;
    case kVifMask:
        return mask_;
    case kVifCode:
        return code_;
    case kVifItops:
        return itops_;
    case kVifItop:
        return itop_;
    case kVifBase:
        return base_;
    case kVifOfst:
        return ofst_;
    case kVifTops:
        return tops_;
    case kVifTop:
        return top_;
    default: // FBRST
        Log(log, LogKind::kMisuse, "read of write-only %s", r->name);
        return 0;
    }
}

void Vif::IoWrite32(uint32_t addr, uint32_t value) {
    uint32_t off = addr - (unit_ ? kVif1RegBase : kVif0RegBase);
    const LogCategory &log = unit_ ? kLog1 : kLog0;
    const RegisterInfo *r = WritableRegister(log, Register(off), addr, "VIF", "");
    if (!r)
        return;
    value &= static_cast<uint32_t>(r->writeMask);
    if (off >= kVifR0 && off < kVifR0 + 0x40) {
        row_[(off - kVifR0) / 0x10] = value;
        return;
    }
    if (off >= kVifC0 && off < kVifC0 + 0x40) {
        col_[(off - kVifC0) / 0x10] = value;
        return;
    }
    switch (off) {
    case kVifStat:
        stat_ = kVifStatFdr.Set(stat_, kVifStatFdr.Get(value));
        return;
    case kVifFbrst:
        if (kVifFbrstRst.Get(value)) {
            Reset();
            return;
        }
        if (kVifFbrstFbk.Get(value))
            stat_ = kVifStatVfs.Set(stat_, 1);
        if (kVifFbrstStp.Get(value)) {
            if (state_ == State::kIdle)
                stat_ = kVifStatVss.Set(stat_, 1);
            else
                stopAfter_ = true;
        }
        if (kVifFbrstStc.Get(value)) {
            stat_ &=
                ~(kVifStatStallBits | kVifStatInt.Mask() | kVifStatEr0.Mask() | kVifStatEr1.Mask());
            Resume();
        }
        return;
    case kVifErr:
        err_ = value;
        if (!Stalled())
            Resume();
        return;
    default: // MARK
        mark_ = value;
        stat_ = kVifStatMrk.Set(stat_, 0);
        return;
    }
}

void Vif::IoWrite128(uint32_t addr, const uint32_t value[4]) {
    uint32_t fifo = unit_ ? kVif1FifoBase : kVif0FifoBase;
    if (addr - fifo >= kVifFifoSize) {
        IoDevice::IoWrite128(addr, value);
        return;
    }
    if (!Accepting()) {
        FifoPush(value, 4);
        return;
    }
    uint32_t k = Process(value, 4);
    FifoPush(value + k, 4 - k);
}

} // namespace hw
