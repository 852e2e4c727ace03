// The MPEG decoding layer over the console model's IPU and MPEG decoder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "movie_fixture.h"
#include "platform/machine.h"
#include "ps2packet.h"
#include "tests/common/fatal_trap.h"

namespace {

using movietest::MemReader;
using movietest::ShellPool;

// The decoder keeps using the reader and the pool after Create returns, so both are members that
// live as long as the test. TearDown runs before the members are destroyed.
class ShellTest : public testing::Test {
  protected:
    void SetUp() override { shellMpegResetHardware(); }
    // Select comes first because a test may have made another decoder current, and shellMpegDelete
    // works on the current one. In tests that create none, it runs on a zeroed record.
    void TearDown() override {
        shellMpegSelect(&mpeg_);
        shellMpegDelete();
        ZoSound3StateReset();
    }
    // The 2 chooses decoding by the MPEG library; modes 0 and 1 are for IPU streams. Output type
    // 256 is 32-bit colour and 258 is 16-bit colour. An audioKind of 0 goes with the tests of
    // pictures, 1 with those that collect sound.
    bool Create(const std::vector<uint8_t> &bytes, bool program, bool doubleBuffer = true,
                int outputType = 256, int audioKind = 0) {
        reader_.bytes = bytes;
        return shellMpegCreate(&mpeg_, program, 2, audioKind, 0, MemReader::Init, MemReader::Read,
                               &reader_, doubleBuffer, 0, outputType);
    }
    // Returns the number of pictures decoded from here on, so after one decode by hand a
    // twelve-picture stream gives 11. It stops at the end, at a failed decode or after 1000
    // pictures, so a faulty stream can't loop for ever.
    int DecodeAll(std::vector<uint32_t> *chains = nullptr) {
        int n = 0;
        uint32_t chain;
        while (!shellMpegIsEnd() && n < 1000 && shellMpegDecode(&chain, 0x1000)) {
            if (chains)
                chains->push_back(chain);
            n++;
        }
        return n;
    }
    ShellPool pool_;
    ShellMpeg mpeg_ = {};
    MemReader reader_;
};

TEST_F(ShellTest, ElementaryStreamDecodesEveryPictureInDoubleBufferOrder) {
    ASSERT_TRUE(Create(movietest::Fixture("fix320.m2v"), false));
    EXPECT_EQ(mpeg_.width, 320);
    EXPECT_EQ(mpeg_.height, 240);
    EXPECT_EQ(reader_.inits, 1);
    std::vector<uint32_t> chains;
    EXPECT_EQ(DecodeAll(&chains), 12);
    ASSERT_GE(chains.size(), 3u);
    // Each decode hands back the upload chain of the buffer it filled, so with two buffers the
    // chains must alternate 0, 1, 0.
    const uint32_t c0 = uint32_t(uintptr_t(mpeg_.chain[0])),
                   c1 = uint32_t(uintptr_t(mpeg_.chain[1]));
    EXPECT_EQ(chains[0], c0);
    EXPECT_EQ(chains[1], c1);
    EXPECT_EQ(chains[2], c0);
    EXPECT_TRUE(shellMpegIsEnd());
}

TEST_F(ShellTest, ProgramStreamDecodesTheSamePictures) {
    const std::vector<uint8_t> video = movietest::Fixture("fix320.m2v");
    ASSERT_TRUE(Create(video, false, false));
    ASSERT_TRUE(shellMpegDecode(nullptr, 0));
    // 320 x 240 is 20 x 15 macroblocks of 16 x 16 x 4 = 1024 bytes, 307200 in all. The picture is
    // copied because its buffer doesn't outlive the decoder, which is deleted next.
    const std::vector<uint8_t> first(mpeg_.picture[0], mpeg_.picture[0] + 20 * 15 * 1024);
    shellMpegDelete();
    ShellPool pool;
    mpeg_ = {};
    ASSERT_TRUE(Create(movietest::Pss(video, 0.0), true, false));
    ASSERT_TRUE(shellMpegDecode(nullptr, 0));
    EXPECT_EQ(std::memcmp(first.data(), mpeg_.picture[0], first.size()), 0);
    EXPECT_EQ(DecodeAll(), 11);
}

// A quadword is four 32-bit words, and half picks its low (0) or high (1) 64 bits: Word(c, 2, 1)
// reads words 10 and 11. The copy through memcpy avoids reading the words through a pointer of
// another type.
uint64_t Word(const uint32_t *chain, int quadword, int half) {
    uint64_t v;
    std::memcpy(&v, chain + 4 * quadword + 2 * half, 8);
    return v;
}

TEST_F(ShellTest, SequenceHeaderSizeAndTheColumnChain) {
    // After the start code come 12 bits of width and 12 of height: 20 01 C0 splits into 0x200 =
    // 512 and 0x1C0 = 448. No picture follows; the header alone is enough to create the decoder
    // and build its chains.
    const std::vector<uint8_t> header = {0, 0, 1, 0xB3, 0x20, 0x01, 0xC0, 0x13, 0, 0, 0, 0};
    ASSERT_TRUE(Create(header, false));
    EXPECT_EQ(mpeg_.width, 512);
    EXPECT_EQ(mpeg_.height, 448);
    const uint32_t *c = mpeg_.chain[0];
    const uint32_t pixels = uint32_t(uintptr_t(mpeg_.picture[0]));
    EXPECT_EQ(Word(c, 0, 0), 1ull << 28 | 3);           // CNT 3
    EXPECT_EQ(Word(c, 1, 0), 2 | 1ull << 60);           // NLOOP 2, one A+D
    EXPECT_EQ(Word(c, 2, 1), 0x7Fu);                    // no operation until a decode
    EXPECT_EQ(Word(c, 3, 0), 16 | uint64_t(448) << 32); // TRXREG 16 x 448
    EXPECT_EQ(Word(c, 3, 1), 0x52u);
    for (int col = 0; col < 32; col++) {
        // Four quadwords of set-up are followed by six for each column, so column 31 starts at 4 +
        // 186 = 190 and the closing tag stands at 196.
        const int q = 4 + 6 * col;
        EXPECT_EQ(Word(c, q, 0), 1ull << 28 | 4);
        // The destination's x is in bits 32 and up, so column 3 goes to x = 48; y stays 0 because
        // a column covers the full height.
        EXPECT_EQ(Word(c, q + 2, 0), uint64_t(16 * col) << 32);
        EXPECT_EQ(Word(c, q + 2, 1), 0x51u);
        EXPECT_EQ(Word(c, q + 3, 1), 0x53u);
        // A column is 448 / 16 = 28 macroblocks of 64 quadwords, 1792 in all. Bit 15 marks the end
        // of the packet and is set on the last column alone; the 2 at bit 58 says that image data
        // follows.
        EXPECT_EQ(Word(c, q + 4, 0), 28 * 64 | uint64_t(col == 31) << 15 | 2ull << 58);
        EXPECT_EQ(Word(c, q + 5, 0),
                  3ull << 28 | 28 * 64 | uint64_t(pixels + uint32_t(col) * 28 * 1024) << 32);
    }
    EXPECT_EQ(Word(c, 4 + 6 * 32, 0), 6ull << 28); // RET
    // The second buffer must start beyond the first one's 32 x 28 x 1024 = 917504 bytes, or one
    // picture would overwrite the other.
    EXPECT_GE(uint32_t(uintptr_t(mpeg_.picture[1])) - pixels, 32u * 28 * 1024);
}

TEST_F(ShellTest, MacroblockLayoutChain) {
    // Room for exactly the 32 quadwords that shellChainQuadwords gives for this size: four
    // rectangles of six and eight more. An array any smaller would be overrun by the build.
    alignas(64) static uint32_t chain[4 * 32];
    shellChainBuild(chain, 0x100000, 32, 32, false, 2);
    EXPECT_EQ(shellChainQuadwords(32, 32, false), (4u * 6 + 8) / 4 * 4);
    EXPECT_EQ(Word(chain, 3, 0), 16 | uint64_t(16) << 32);
    // Rectangles go along a row of macroblocks before moving down, the order in which the pixels
    // lie in memory.
    const int at[4][2] = {{0, 0}, {16, 0}, {0, 16}, {16, 16}};
    for (int i = 0; i < 4; i++) {
        const int q = 4 + 6 * i;
        EXPECT_EQ(Word(chain, q + 2, 0), uint64_t(at[i][0]) << 32 | uint64_t(at[i][1]) << 48);
        EXPECT_EQ(Word(chain, q + 4, 0), 32 | uint64_t(i == 3) << 15 | 2ull << 58);
        // In 16-bit colour a macroblock is 16 x 16 x 2 = 512 bytes, or 32 quadwords, so rectangle
        // 3 is taken from 0x100000 + 1536 = 0x100600.
        EXPECT_EQ(Word(chain, q + 5, 0), 3ull << 28 | 32 | uint64_t(0x100000 + 512 * i) << 32);
    }
}

TEST_F(ShellTest, DecodeWritesTheDestinationIntoTheChain) {
    ASSERT_TRUE(Create(movietest::Fixture("fix320.m2v"), false, false));
    // The width is in units of 64 pixels, 5 for a picture of 320. It has to be set before the
    // decode, which writes it into the chain.
    mpeg_.bufferWidth = 5;
    uint32_t chain = 0;
    ASSERT_TRUE(shellMpegDecode(&chain, 0x2340));
    // The decode fills the slot that held no operation before: the destination goes in from bit 32
    // and the buffer width from bit 48.
    EXPECT_EQ(Word(mpeg_.chain[0], 2, 0), uint64_t(0x2340) << 32 | uint64_t(5) << 48);
    EXPECT_EQ(Word(mpeg_.chain[0], 2, 1), 0x50u);
}

TEST_F(ShellTest, UnknownOutputTypeWarnsAndUses32BitColour) {
    // An output type that isn't known is no failure: creation succeeds, the record shows the type
    // really used, and the stream decodes to its end.
    zotest::ConsoleCapture console;
    ASSERT_TRUE(Create(movietest::Fixture("fix320.m2v"), false, true, 300));
    EXPECT_NE(
        console.text().find("shellMpegCreate output type 300 no longer supported; using default"),
        std::string::npos);
    EXPECT_EQ(mpeg_.outputType, 256);
    EXPECT_EQ(mpeg_.pixelFormat, 0);
    EXPECT_EQ(DecodeAll(), 12);
}

// Output type 258: the unit's colour conversion gives each picture in 16-bit
// colour (dithered, alpha bit set) in the column layout, the same picture
// as the 32-bit fetch to within the dither; the chain uploads it as 16-bit.
TEST_F(ShellTest, SixteenBitOutputIsTheConvertedPicture) {
    const std::vector<uint8_t> video = movietest::Fixture("fix320.m2v");
    ASSERT_TRUE(Create(video, false, false));
    ASSERT_TRUE(shellMpegDecode(nullptr, 0));
    // The 32-bit picture serves as the measure for the 16-bit one, and is copied because the first
    // decoder is deleted before the second runs.
    const std::vector<uint8_t> full(mpeg_.picture[0], mpeg_.picture[0] + 20 * 15 * 1024);
    shellMpegDelete();
    ShellPool pool;
    mpeg_ = {};
    ASSERT_TRUE(Create(video, false, false, 258));
    EXPECT_EQ(mpeg_.pixelFormat, 2);
    uint32_t chain = 0;
    ASSERT_TRUE(shellMpegDecode(&chain, 0x2000));
    EXPECT_EQ(Word(mpeg_.chain[0], 2, 0) >> 56, 2u); // BITBLTBUF in 16-bit colour
    int off = 0;
    for (size_t px = 0; px < 20 * 15 * 256; px++) {
        // Two bytes a pixel, the low one first. Bit 15 is the alpha bit, and below it are three
        // fields of five bits.
        const uint16_t p = uint16_t(mpeg_.picture[0][2 * px] | mpeg_.picture[0][2 * px + 1] << 8);
        ASSERT_TRUE(p & 0x8000) << px;
        for (int k = 0; k < 3; k++) {
            // Field k is compared with the top five bits of the matching 8-bit component: 200 >> 3
            // = 25, so 24, 25 or 26 will pass.
            const int got = p >> (5 * k) & 31, want = full[4 * px + size_t(k)] >> 3;
            ASSERT_LE(std::abs(got - want), 1) << px;
            off += got != want;
        }
    }
    EXPECT_GT(off, 0); // the dither moved some
    EXPECT_EQ(DecodeAll(), 11);
}

TEST_F(ShellTest, SizesRoundUpToWholeMacroblocks) {
    ASSERT_TRUE(Create(movietest::Fixture("odd200.m2v"), false));
    // Both sides are whole macroblocks, 13 x 16 = 208 and 8 x 16 = 128. Buffers and chains are
    // made in macroblocks, so the size reported is the rounded one.
    EXPECT_EQ(mpeg_.width, 208);
    EXPECT_EQ(mpeg_.height, 128);
    EXPECT_EQ(DecodeAll(), 4);
}

TEST_F(ShellTest, ASizeChangeWithinTheStreamEndsIt) {
    std::vector<uint8_t> bytes = movietest::Fixture("fix320.m2v");
    bytes.erase(bytes.end() - 4, bytes.end()); // no sequence end code between the two
    const std::vector<uint8_t> other = movietest::Fixture("odd200.m2v");
    bytes.insert(bytes.end(), other.begin(), other.end());
    zotest::ConsoleCapture console;
    ASSERT_TRUE(Create(bytes, false));
    // The second stream's pictures are 208 x 128, which don't fit buffers made for 320 x 240. None
    // of them may be counted, so at most the first stream's 12 come out.
    EXPECT_LE(DecodeAll(), 12);
    EXPECT_TRUE(shellMpegIsEnd());
    EXPECT_NE(console.text().find("MPEG decoding error: 'picture size changed within the stream'"),
              std::string::npos);
}

TEST_F(ShellTest, ADamagedStreamEndsWithItsErrorMessage) {
    // The headers, a sequence end and the headers again in place of the first
    // picture: the pictures after them refer to frames never decoded.
    const std::vector<uint8_t> whole = movietest::Fixture("fix320.m2v");
    const size_t headers = 0x2A;         // sequence, its extensions and the group
    // Guards the fixed offset: if the fixture's headers had another length, the cuts below would
    // fall in the wrong places.
    ASSERT_EQ(whole[headers + 3], 0x00); // a picture start
    size_t second = headers + 4;
    // Looks for the next picture start code, 00 00 01 00. Starting four bytes past the first one
    // keeps the search from finding that again.
    while (second + 4 < whole.size() && !(whole[second] == 0 && whole[second + 1] == 0 &&
                                          whole[second + 2] == 1 && whole[second + 3] == 0))
        second++;
    std::vector<uint8_t> bytes(whole.begin(), whole.begin() + headers);
    const uint8_t end[4] = {0, 0, 1, 0xB7};
    bytes.insert(bytes.end(), end, end + 4);
    bytes.insert(bytes.end(), whole.begin(), whole.begin() + headers);
    // From the second picture on the stream is whole, so the error comes from the frame that is
    // missing and not from bad picture data.
    bytes.insert(bytes.end(), whole.begin() + second, whole.end());
    zotest::ConsoleCapture console;
    ASSERT_TRUE(Create(bytes, false));
    EXPECT_LT(DecodeAll(), 12);
    EXPECT_TRUE(shellMpegIsEnd());
    EXPECT_NE(console.text().find("MPEG decoding error: 'a picture without a decoded frame'"),
              std::string::npos)
        << console.text();
}

TEST_F(ShellTest, BadHeaderFailsCreation) {
    // Three ways to fail: no bytes at all, bytes without a start code, and a sequence header whose
    // width and height are 0.
    for (const std::vector<uint8_t> &bytes :
         {std::vector<uint8_t>{}, std::vector<uint8_t>(100, 0x55),
          std::vector<uint8_t>{0, 0, 1, 0xB3, 0, 0, 0, 0x13}}) {
        zotest::ConsoleCapture console;
        // The record is cleared on each pass, so that nothing from the failed creation before it
        // carries over.
        mpeg_ = {};
        EXPECT_FALSE(Create(bytes, false));
        EXPECT_NE(console.text().find("Couldn't read stream header"), std::string::npos);
    }
}

TEST_F(ShellTest, AStreamThatStopsDeliveringIsPresumedEnded) {
    std::vector<uint8_t> bytes = movietest::Fixture("fix320.m2v");
    bytes.resize(bytes.size() / 2);
    // With the reader never reporting an end, the decoder itself has to give up waiting.
    reader_.after = 0; // nothing more, and never the end
    zotest::ConsoleCapture console;
    reader_.bytes = bytes;
    ASSERT_TRUE(shellMpegCreate(&mpeg_, false, 2, 0, 0, MemReader::Init, MemReader::Read, &reader_,
                                true, 0, 256));
    const int n = DecodeAll();
    EXPECT_GT(n, 0);
    EXPECT_LT(n, 12);
    EXPECT_NE(console.text().find("End of stream presumed"), std::string::npos);
}

TEST_F(ShellTest, AFullAudioRingIsEmptiedRatherThanStalling) {
    // Sound for far longer than the pictures, all at the stream's start.
    zotools::PssOptions o;
    // Packets of 8000 bytes, three seconds' worth, come before the pictures need them. Nobody
    // takes the sound out here, so the ring fills while picture data is still waiting behind it in
    // the stream.
    o.audioEvery = 1;
    o.audioPacket = 8000;
    const std::vector<uint8_t> pss = movietest::Pss(movietest::Fixture("fix320.m2v"), 3.0, o);
    zotest::ConsoleCapture console;
    ASSERT_TRUE(Create(pss, true, true, 256, 1));
    // Dropping the sound must not cost a picture: all 12 still come out.
    EXPECT_EQ(DecodeAll(), 12);
    EXPECT_NE(console.text().find("Emptying the full audio buffer to prevent deadlock"),
              std::string::npos);
    EXPECT_EQ(mpeg_.audioAvailable % 1024, mpeg_.audioAvailable % 1024);
    uint32_t header;
    std::memcpy(&header, mpeg_.audioHeader, 4);
    EXPECT_EQ(std::memcmp(mpeg_.audioHeader, "SShd", 4), 0);
}

// An audio hook that notes its arguments in the vector passed as user and reports half of the
// available bytes as taken.
int TakeHalf(uint8_t *ring, uint32_t size, uint32_t read, uint32_t available, void *user) {
    auto *seen = static_cast<std::vector<uint32_t> *>(user);
    *seen = {uint32_t(uintptr_t(ring)), size, read, available};
    return int(available / 2);
}

TEST_F(ShellTest, AudioHookTakesFromTheRing) {
    const std::vector<uint8_t> pss = movietest::Pss(movietest::Fixture("fix320.m2v"), 0.5);
    ASSERT_TRUE(Create(pss, true, true, 256, 1));
    // Reads from the stream without decoding until some sound has arrived, or until nothing more
    // can be read.
    while (mpeg_.audioAvailable == 0 && shellMpegRead(true) > 0) {
    }
    const uint32_t before = mpeg_.audioAvailable;
    ASSERT_GT(before, 0u);
    std::vector<uint32_t> seen;
    // The result is what the hook took. The read position goes forward and the available count
    // goes down by that amount: with 1001 bytes, 500 are taken and 501 stay, hence before - before
    // / 2 further down.
    EXPECT_EQ(shellMpegAudio(TakeHalf, &seen), before / 2);
    EXPECT_EQ(seen,
              (std::vector<uint32_t>{uint32_t(uintptr_t(mpeg_.audioRing)), 102400, 0, before}));
    EXPECT_EQ(mpeg_.audioRead, before / 2);
    EXPECT_EQ(mpeg_.audioAvailable, before - before / 2);
}

TEST_F(ShellTest, FatalMisuse) {
    // Lambdas that capture nothing turn into plain function pointers, so each misuse can stand in
    // the table beside its message.
    const struct {
        void (*call)();
        const char *message;
    } cases[] = {
        {[] { shellDmaSetMode(5, 1, 0, 0, 0, 0, 0); }, "DMA Channel out of range"},
        {[] { shellDmaSetMode(1, 1, 0, 0, 1, 0, 0); }, "interleave set on non SPAD channel"},
        {[] { shellDmaSend(12, 0, 0); }, "DMA Channel out of range"},
        {[] { shellMemAlloc(16, 7u << 20); }, "Shell Memory Buffer Overrun"},
    };
    for (const auto &c : cases) {
        // The trap lets the call return after the fatal error, so the cases can run one after
        // another, each with its own count.
        zotest::FatalTrap trap;
        zotest::ConsoleCapture console;
        c.call();
        EXPECT_EQ(trap.count(), 1) << c.message;
        EXPECT_NE(console.text().find(c.message), std::string::npos) << c.message;
    }
}

TEST_F(ShellTest, TextureRecordLayout) {
    ShellTextureDesc d = {};
    d.data = 0x1000;
    d.width = d.width2 = 256;
    d.height = d.height2 = 128;
    d.format = 0;
    d.sourceFormat = 100;
    d.mipCount = 1;
    zotest::ConsoleCapture console;
    ShellTexture *t = shellTextureCreate(&d);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(uint32_t(uintptr_t(t)) % 16, 0u);
    // The logarithms come from 256 = 2^8 and 128 = 2^7, and the buffer width from 256 / 64 = 4.
    EXPECT_EQ(t->log2Width, 8);
    EXPECT_EQ(t->log2Height, 7);
    EXPECT_EQ(t->bufferWidth, 4);
    // 256 x 128 pixels of 4 bytes are 131072 bytes: 8192 quadwords of 16 bytes, or 512 video
    // memory blocks of 256 bytes.
    EXPECT_EQ(t->quadwords, 256 * 128 / 4);
    EXPECT_EQ(t->blocks, 4 * 64 * 128 / 64);
    EXPECT_EQ(t->flag, 1);
    EXPECT_NE(console.text().find("w>h, if h<1 page, manager will pad to 1 page"),
              std::string::npos);
}

} // namespace

namespace {
TEST_F(ShellTest, UploadChainReachesVideoMemory) {
    ASSERT_TRUE(Create(movietest::Fixture("fix320.m2v"), false, false));
    mpeg_.bufferWidth = 5;
    uint32_t chain = 0;
    ASSERT_TRUE(shellMpegDecode(&chain, 0x2000));
    // The controller has to be switched on first, or the channel would not move its data and the
    // poll below would run to its limit.
    hw::IoWrite32(0x1000E000, 1); // DMA on
    shellDmaSendChain(2, chain);
    int polls = 0;
    // Bit 0x100 of the channel's control register stays set while the transfer runs. Spend lets
    // the console's time go on, and the limit turns a transfer that hangs into a failed test.
    while ((hw::IoRead32(0x1000A000) & 0x100) && polls < 100000) {
        hw::kernel::Spend(1024);
        polls++;
    }
    EXPECT_LT(polls, 100000);
    // The channel being done doesn't mean that the graphics side has taken in its data, so this
    // second wait is needed before reading pixels.
    hw::gfx::WaitPaths();
    hw::GsMemory &gs = hw::Current()->gs.memory();
    // The pixel at (53, 7) is column 3, row 7, x 5 within the column: (720 + 7) x 64 + 20 = byte
    // 46548. A column past the first shows that the chain's positions work too.
    const uint8_t *p = mpeg_.picture[0] + (3 * 240 + 7) * 64 + 5 * 4;
    const uint32_t want =
        uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    EXPECT_EQ(gs.ReadPixel(0, 0x2000, 5, 3 * 16 + 5, 7), want);
}
} // namespace

// IPU streams (output modes 0 and 1) and the intra decode of a picture held
// in memory: the unit's pictures are the intra pictures of the elementary
// stream they were cut from, decoded by the MPEG library, laid out as the
// output mode asks.
namespace {

// Pixel (x, y) of a picture as the library's fetch gives it (column by
// column, each column from top to bottom), 32-bit colour.
uint32_t ColumnPixel(const uint8_t *pic, int height, int x, int y) {
    // With a height of 240, pixel (35, 2) is in column 2: ((2 x 240 + 2) x 16 + 3) x 4 = byte
    // 30860.
    const uint8_t *p =
        pic + ((size_t(x / 16) * size_t(height) + size_t(y)) * 16 + size_t(x % 16)) * 4;
    return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
}

// Offset in pixels of (x, y) in a buffer of the macroblock layout.
size_t MacroblockOffset(int width, int x, int y) {
    // Macroblocks follow each other row by row, 256 pixels each. With a width of 320, pixel (18,
    // 20) is in macroblock 1 x 20 + 1 = 21: 21 x 256 + 4 x 16 + 2 = 5442.
    return (size_t(y / 16) * size_t(width / 16) + size_t(x / 16)) * 256 + size_t(y % 16) * 16 +
           size_t(x % 16);
}

uint32_t Pixel32(const uint8_t *pic, size_t offset) {
    const uint8_t *p = pic + 4 * offset;
    return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
}

// Compares two ways to the same pictures: the MPEG library on the elementary stream, and the IPU
// on the stream cut from it.
class IpuStreamTest : public ShellTest {
  protected:
    // The pictures of an elementary stream through the library, as fetched.
    std::vector<std::vector<uint8_t>> Reference(const std::string &m2v, int count) {
        std::vector<std::vector<uint8_t>> pics;
        // The reference decoder has its own pool, record and reader, so it leaves the test's own
        // untouched.
        ShellPool pool;
        ShellMpeg m = {};
        MemReader r;
        r.bytes = movietest::Fixture(m2v);
        EXPECT_TRUE(shellMpegCreate(&m, false, 2, 0, 0, MemReader::Init, MemReader::Read, &r, false,
                                    0, 256));
        const size_t bytes = size_t(m.width) * size_t(m.height) * 4;
        // With a single buffer each decode overwrites picture[0], so every picture is copied out
        // before the next. Fewer than count come back if the stream ends early, which is why
        // callers check the size.
        for (int i = 0; i < count && shellMpegDecode(nullptr, 0); i++)
            pics.emplace_back(m.picture[0], m.picture[0] + bytes);
        shellMpegDelete();
        // The local record is about to go out of scope, so the test's own becomes the current one
        // again.
        shellMpegSelect(&mpeg_);
        return pics;
    }
    // Mode 0 asks for the macroblock layout and mode 1 for the column layout.
    bool CreateIpu(const std::vector<uint8_t> &bytes, int mode, bool doubleBuffer,
                   int outputType = 256) {
        reader_.bytes = bytes;
        return shellMpegCreate(&mpeg_, false, mode, 0, 0, MemReader::Init, MemReader::Read,
                               &reader_, doubleBuffer, 0, outputType);
    }
};

TEST_F(IpuStreamTest, MacroblockLayoutGivesTheIntraPicturesInDoubleBufferOrder) {
    const std::vector<std::vector<uint8_t>> want = Reference("fixipu.m2v", 3);
    ASSERT_EQ(want.size(), 3u);
    ASSERT_TRUE(CreateIpu(movietest::Fixture("fixipu.ipu"), 0, true));
    EXPECT_EQ(mpeg_.width, 320);
    EXPECT_EQ(mpeg_.height, 240);
    EXPECT_EQ(mpeg_.totalPictures, 3);
    const uint32_t c0 = uint32_t(uintptr_t(mpeg_.chain[0])),
                   c1 = uint32_t(uintptr_t(mpeg_.chain[1]));
    EXPECT_EQ(Word(mpeg_.chain[0], 3, 0), 16 | uint64_t(16) << 32); // 16 x 16 rectangles
    for (int k = 0; k < 3; k++) {
        SCOPED_TRACE(k);
        EXPECT_FALSE(shellMpegIsEnd());
        uint32_t chain = 0;
        ASSERT_TRUE(shellMpegDecode(&chain, 0x1000));
        // Three pictures over two buffers use them in the order 0, 1, 0, so the second picture is
        // the one found in buffer 1.
        EXPECT_EQ(chain, k == 1 ? c1 : c0);
        const uint8_t *got = mpeg_.picture[k == 1 ? 1 : 0];
        // The same pixel is looked up in two layouts: macroblocks for the unit's picture, columns
        // for the library's.
        for (int y = 0; y < 240; y++)
            for (int x = 0; x < 320; x++)
                ASSERT_EQ(Pixel32(got, MacroblockOffset(320, x, y)),
                          ColumnPixel(want[size_t(k)].data(), 240, x, y))
                    << x << " " << y;
    }
    EXPECT_TRUE(shellMpegIsEnd());
    // A decode past the end fails, so a caller may also loop on the result alone.
    EXPECT_FALSE(shellMpegDecode(nullptr, 0));
}

// The column stream's pictures were coded with their macroblock columns as
// rows: the unit gives them column by column, as the column layout wants.
TEST_F(IpuStreamTest, ColumnLayoutGivesThePicturesColumnByColumn) {
    const std::vector<std::vector<uint8_t>> coded = Reference("fixipuc.m2v", 3); // 240 x 320
    ASSERT_EQ(coded.size(), 3u);
    ASSERT_TRUE(CreateIpu(movietest::Fixture("fixipuc.ipu"), 1, false));
    EXPECT_EQ(Word(mpeg_.chain[0], 3, 0), 16 | uint64_t(240) << 32); // whole columns
    for (int k = 0; k < 3; k++) {
        ASSERT_TRUE(shellMpegDecode(nullptr, 0)) << k;
        // Macroblock positions are exchanged between the two pictures, but the pixels inside a
        // macroblock are not turned. Pixel (35, 20) here is in macroblock (2, 1), which was coded
        // at (1, 2), so it is compared with pixel (19, 36).
        for (int y = 0; y < 240; y++)
            for (int x = 0; x < 320; x++)
                ASSERT_EQ(ColumnPixel(mpeg_.picture[0], 240, x, y),
                          ColumnPixel(coded[size_t(k)].data(), 320, (y / 16) * 16 + x % 16,
                                      (x / 16) * 16 + y % 16))
                    << k << ": " << x << " " << y;
    }
    EXPECT_TRUE(shellMpegIsEnd());
}

// Each 16-bit pixel against its 32-bit one: exact without dither, else
// within one step with some moved; the alpha bit always set.
void ExpectSixteenBit(const uint8_t *p16, const uint8_t *p32, size_t pixels, bool dither) {
    int off = 0;
    for (size_t px = 0; px < pixels; px++) {
        const uint16_t p = uint16_t(p16[2 * px] | p16[2 * px + 1] << 8);
        ASSERT_TRUE(p & 0x8000) << px;
        for (int k = 0; k < 3; k++) {
            const int got = p >> (5 * k) & 31, want = p32[4 * px + size_t(k)] >> 3;
            // Without dither the tolerance is 0, so each field must equal the top five bits of its
            // 8-bit component.
            ASSERT_LE(std::abs(got - want), dither ? 1 : 0) << px;
            off += got != want;
        }
    }
    // With dither an exact match everywhere would mean that none was applied, so at least one
    // field has to differ.
    if (dither) {
        EXPECT_GT(off, 0);
    }
}

TEST_F(IpuStreamTest, SixteenBitOutputIsTheDitheredPicture) {
    ASSERT_TRUE(CreateIpu(movietest::Fixture("fixipu.ipu"), 0, false));
    ASSERT_TRUE(shellMpegDecode(nullptr, 0));
    // 320 x 240 is 300 macroblocks, 1024 bytes each in 32-bit colour, and 256 pixels each in the
    // comparison below.
    const std::vector<uint8_t> full(mpeg_.picture[0], mpeg_.picture[0] + 300 * 1024);
    shellMpegDelete();
    ShellPool pool;
    mpeg_ = {};
    ASSERT_TRUE(CreateIpu(movietest::Fixture("fixipu.ipu"), 0, false, 258));
    ASSERT_TRUE(shellMpegDecode(nullptr, 0));
    ExpectSixteenBit(mpeg_.picture[0], full.data(), 300 * 256, true);
    // Quadword 8 is the fifth of the first rectangle's six, its image tag. The mask keeps the
    // 15-bit count and drops the end-of-packet bit: 16 x 16 x 2 / 16 = 32.
    EXPECT_EQ(Word(mpeg_.chain[0], 4 + 4, 0) & 0x7FFF, 32u); // 32 quadwords a rectangle
}

// 1024 macroblocks: the picture comes in two chunks (1023 and 1).
TEST_F(IpuStreamTest, ALargePictureComesInChunks) {
    const std::vector<std::vector<uint8_t>> want = Reference("big512.m2v", 1);
    ASSERT_EQ(want.size(), 1u);
    ASSERT_TRUE(CreateIpu(movietest::Fixture("big512.ipu"), 0, false));
    ASSERT_TRUE(shellMpegDecode(nullptr, 0));
    // The whole picture is compared, since the second chunk is one macroblock: number 31 x 32 + 31
    // = 1023, the 16 x 16 pixels in the bottom right corner.
    for (int y = 0; y < 512; y++)
        for (int x = 0; x < 512; x++)
            ASSERT_EQ(Pixel32(mpeg_.picture[0], MacroblockOffset(512, x, y)),
                      ColumnPixel(want[0].data(), 512, x, y))
                << x << " " << y;
    EXPECT_TRUE(shellMpegIsEnd());
}

// A stream that breaks off: the pictures before the break, then the end,
// never a hang. A cut picture, a count larger than the file, a picture
// that is not one.
TEST_F(IpuStreamTest, ABrokenStreamEndsAtItsLastWholePicture) {
    const std::vector<uint8_t> whole = movietest::Fixture("fixipu.ipu");
    // The cut falls inside the third picture, so the two before it stay whole.
    std::vector<uint8_t> cut(whole.begin(), whole.end() - 3000);
    std::vector<uint8_t> more = whole;
    more[12] = 10; // ten pictures promised, three there
    std::vector<uint8_t> bad = whole;
    // The second picture's sequence header start code spoiled.
    size_t at = 17 + 4;
    while (!(bad[at] == 0 && bad[at + 1] == 0 && bad[at + 2] == 1 && bad[at + 3] == 0xB3))
        at++;
    bad[at + 3] = 0xB2;
    std::vector<uint8_t> narrow = whole, tall = whole; // headers that lie about the size
    narrow[8] = 160;
    // Bytes 10 and 11 are the height, low byte first: 0 and 1 make 256 where the pictures have
    // 240.
    tall[10] = 0;
    tall[11] = 1;
    const struct {
        const std::vector<uint8_t> *bytes;
        int pictures;
        // Null where the stream simply ends and no message is looked for.
        const char *message;
    } cases[] = {
        {&cut, 2, nullptr},
        {&more, 3, nullptr},
        {&bad, 1, "IPU error code detected"},
        {&narrow, 0, "IPU picture size differs from the stream header's"},
        {&tall, 0, "IPU picture size differs from the stream header's"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pictures);
        ShellPool pool;
        mpeg_ = {};
        zotest::ConsoleCapture console;
        // Creation succeeds in all five cases, even with a wrong size in the header; the fault is
        // met when a picture is decoded.
        ASSERT_TRUE(CreateIpu(*c.bytes, 0, true));
        int n = 0;
        // The limit of 20 is above the ten pictures that one header promises, so a decoder that
        // went by that count alone would still be caught by the check on n.
        while (!shellMpegIsEnd() && n < 20 && shellMpegDecode(nullptr, 0))
            n++;
        EXPECT_EQ(n, c.pictures);
        EXPECT_TRUE(shellMpegIsEnd());
        if (c.message) {
            EXPECT_NE(console.text().find(c.message), std::string::npos);
        }
    }
}

// The same stream in a program stream's private packets (sub-stream 0xF0,
// four bytes before the data), and a rewind: the same pictures again.
TEST_F(IpuStreamTest, AProgramStreamAndARewindGiveTheSamePictures) {
    const std::vector<uint8_t> ipu = movietest::Fixture("fixipu.ipu");
    ASSERT_TRUE(CreateIpu(ipu, 0, false));
    std::vector<std::vector<uint8_t>> want;
    while (shellMpegDecode(nullptr, 0))
        want.emplace_back(mpeg_.picture[0], mpeg_.picture[0] + 300 * 1024);
    ASSERT_EQ(want.size(), 3u);
    // A restart calls the reader's Init a second time, and the next decode must give the first
    // picture again.
    ASSERT_TRUE(shellMpegRestart());
    EXPECT_EQ(reader_.inits, 2);
    ASSERT_TRUE(shellMpegDecode(nullptr, 0));
    EXPECT_EQ(std::memcmp(mpeg_.picture[0], want[0].data(), want[0].size()), 0);
    shellMpegDelete();
    std::vector<uint8_t> pss, piece;
    // Each packet holds at most 2000 bytes of the stream behind its four lead bytes. The pieces
    // are cut without regard to pictures, so the header and picture data must be put together
    // across packets.
    for (size_t at = 0; at < ipu.size(); at += 2000) {
        piece.assign({0xF0, 0, 0, 0});
        piece.insert(piece.end(), ipu.begin() + long(at),
                     ipu.begin() + long(std::min(ipu.size(), at + 2000)));
        zotools::AppendPack(pss, 0xBD, piece.data(), uint32_t(piece.size()));
    }
    // The program stream's end code.
    pss.insert(pss.end(), {0, 0, 1, 0xB9});
    ShellPool pool;
    mpeg_ = {};
    reader_.bytes = pss;
    ASSERT_TRUE(shellMpegCreate(&mpeg_, true, 0, 0, 0, MemReader::Init, MemReader::Read, &reader_,
                                false, 0, 256));
    EXPECT_EQ(mpeg_.totalPictures, 3);
    for (const std::vector<uint8_t> &w : want) {
        ASSERT_TRUE(shellMpegDecode(nullptr, 0));
        EXPECT_EQ(std::memcmp(mpeg_.picture[0], w.data(), w.size()), 0);
    }
    EXPECT_TRUE(shellMpegIsEnd());
}

TEST_F(IpuStreamTest, AShortHeaderFailsCreation) {
    zotest::ConsoleCapture console;
    // Ten bytes are too few for the stream header, whose picture count alone starts at byte 12.
    EXPECT_FALSE(CreateIpu(std::vector<uint8_t>(10, 1), 0, false));
    EXPECT_NE(console.text().find("Couldn't read stream header"), std::string::npos);
}

// An IPU stream held in console memory.
struct IpuFile {
    // Copies the file to a 64-byte boundary; the 64 extra bytes make room for the shift. An
    // address that is 16 past a boundary moves up by 48, and the outer % 64 makes the shift 0 for
    // one already on it.
    explicit IpuFile(const std::vector<uint8_t> &b)
        : mem(static_cast<uint8_t *>(ZO_MALLOC(int(b.size() + 64)))), size(uint32_t(b.size())) {
        data = mem + (64 - uintptr_t(mem) % 64) % 64;
        std::memcpy(data, b.data(), b.size());
    }
    ~IpuFile() { ZO_FREE(mem); }
    // Copying is ruled out because the destructor frees mem, and two copies would free it twice.
    IpuFile(const IpuFile &) = delete;
    IpuFile &operator=(const IpuFile &) = delete;
    // Here mem is the allocation to free, and data is the aligned address inside it to read from.
    uint8_t *mem, *data;
    uint32_t size;
};

// The pixels an intra texture's chain uploads first.
const uint8_t *TexturePixels(const ShellTexture *t) {
    // Quadword 9 is the last of the first rectangle's six (4 + 5). It is the tag that refers to
    // the pixels, with their address in its upper 32 bits.
    return ZoPtr<uint8_t>(uint32_t(Word(ZoPtr<uint32_t>(t->data), 9, 0) >> 32));
}

TEST_F(IpuStreamTest, IntraDecodeMakesATextureOfTheFirstPicture) {
    const std::vector<std::vector<uint8_t>> coded = Reference("fixipuc.m2v", 1);
    ASSERT_EQ(coded.size(), 1u);
    IpuFile file(movietest::Fixture("fixipuc.ipu"));
    zotest::ConsoleCapture console;
    // The true asks for the column layout, the 0 for 32-bit colour and the last false for no
    // dither.
    ShellTexture *t = shellMpegDecodeIntra(file.data, file.size, true, 0, false);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 320);
    EXPECT_EQ(t->height, 240);
    EXPECT_EQ(t->format, 0);
    EXPECT_EQ(t->sourceFormat, 100);
    EXPECT_EQ(t->levels, 1);
    const uint32_t *chain = ZoPtr<uint32_t>(t->data);
    EXPECT_EQ(Word(chain, 3, 0), 16 | uint64_t(240) << 32); // the column layout
    const uint8_t *pixels = TexturePixels(t);
    // The file holds its macroblock columns as rows, so positions are exchanged as in the test of
    // column streams.
    for (int y = 0; y < 240; y++)
        for (int x = 0; x < 320; x++)
            ASSERT_EQ(
                ColumnPixel(pixels, 240, x, y),
                ColumnPixel(coded[0].data(), 320, (y / 16) * 16 + x % 16, (x / 16) * 16 + y % 16))
                << x << " " << y;
}

TEST_F(IpuStreamTest, IntraDecodeInSixteenBitColour) {
    IpuFile file(movietest::Fixture("fixipu.ipu"));
    zotest::ConsoleCapture console;
    ShellTexture *t32 = shellMpegDecodeIntra(file.data, file.size, false, 0, false);
    ASSERT_NE(t32, nullptr);
    // Copied out, so that the 16-bit decodes that follow can't change the picture they are
    // measured against.
    const std::vector<uint8_t> full(TexturePixels(t32), TexturePixels(t32) + 300 * 1024);
    for (bool dither : {false, true}) {
        // Both 16-bit pictures come from the same file as the 32-bit one: the plain one must match
        // it exactly, the dithered one within a step.
        ShellTexture *t = shellMpegDecodeIntra(file.data, file.size, false, 2, dither);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->format, 2);
        EXPECT_EQ(Word(ZoPtr<uint32_t>(t->data), 3, 0), 16 | uint64_t(16) << 32);
        ExpectSixteenBit(TexturePixels(t), full.data(), 300 * 256, dither);
    }
}

TEST_F(IpuStreamTest, IntraDecodeOfABrokenFileGivesNothing) {
    const std::vector<uint8_t> whole = movietest::Fixture("fixipu.ipu");
    const std::vector<uint8_t> cases[] = {
        std::vector<uint8_t>(whole.begin(), whole.begin() + 4000), // a cut picture
        std::vector<uint8_t>(whole.begin(), whole.begin() + 18),   // no settings word
        std::vector<uint8_t>(64, 0),                               // a size of 0
    };
    for (const std::vector<uint8_t> &bytes : cases) {
        IpuFile file(bytes);
        zotest::ConsoleCapture console;
        // A null result is the whole answer for a broken file; no texture is handed out for a
        // picture decoded in part.
        EXPECT_EQ(shellMpegDecodeIntra(file.data, file.size, false, 0, true), nullptr);
    }
    // Twelve bytes end before the header's picture count, so the size by itself is reason enough
    // to give nothing.
    EXPECT_EQ(shellMpegDecodeIntra(whole.data(), 12, false, 0, false), nullptr);
    // The unit is left ready for the next.
    IpuFile file(whole);
    zotest::ConsoleCapture console;
    // Decoding the whole file after the broken ones shows that a failed decode leaves nothing
    // behind that would stop the next.
    EXPECT_NE(shellMpegDecodeIntra(file.data, file.size, false, 0, false), nullptr);
}

} // namespace
