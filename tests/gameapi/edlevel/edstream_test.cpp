// Block streams: sizes and layout of written blocks, nesting, pending
// headers, bounded strings and corrupt files read without overrun.
#include <cstring>

#include "edlevel_fixture.h"

namespace {

using edtest::EdLevelTest;
using edtest::Reader;
using edtest::Report;
using edtest::Trapped;
using edtest::Writer;

using EdStream_ = EdLevelTest;

// Copies the bytes because block fields follow names of odd length and need not be aligned, such
// as the version at offset 19.
int32_t Word(const std::vector<uint8_t> &b, size_t at) {
    int32_t v;
    memcpy(&v, &b[at], 4);
    return v;
}

TEST_F(EdStream_, BlockSizeCountsSizeNameAndContents) {
    Writer w;
    // The writer has already put out its StreamInfo block, so the test's own block does not begin
    // at 0.
    const size_t start = w.bytes().size();
    EXPECT_STREQ(w.out.BeginBlock("Settings"), "Settings");
    uint8_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(w.out.Serialise(eight, 1, 8), 8);
    w.out.EndBlock();
    const auto b = w.bytes();
    // 4 for the size, 4 for the name length, 9 for the name with its terminator and 8 of contents
    // make 25. The size field counts itself.
    EXPECT_EQ(Word(b, start), 25);
    EXPECT_EQ(Word(b, start + 4), 9);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&b[start + 8])), "Settings");
    // The stream begins with StreamInfo holding the version.
    EXPECT_EQ(Word(b, 0), 4 + 4 + 11 + 4);
    // The version follows the size, the name length and the 11 bytes of "StreamInfo" with its
    // terminator: 4 + 4 + 11 = 19.
    EXPECT_EQ(Word(b, 19), 3);
}

TEST_F(EdStream_, NestedBlocksRoundTripAndPendingHeaderIsReused) {
    Writer w;
    w.out.BeginBlock("Settings");
    int32_t v = 77;
    w.out.SerialiseInt(&v);
    w.out.BeginBlock("Inner");
    char text[] = "hello";
    w.out.SerialiseString(text, 0);
    w.out.EndBlock();
    w.out.EndBlock();
    w.out.BeginBlock("Editors");
    w.out.EndBlock();

    Reader r(w.bytes(), &pool_);
    EXPECT_EQ(r.in.version, 3);
    // A name that does not match returns null but keeps the header already read, so the caller can
    // ask again with another name.
    const Report rep = Trapped([&] { EXPECT_EQ(r.in.BeginBlock("FileInfo"), nullptr); });
    EXPECT_NE(rep.text.find("EdInputStream::BeginBlock - Expected block FileInfo, found block "
                            "Settings"),
              std::string::npos);
    const int after = r.pos();
    // Names match without regard to case, and the result is the spelling stored in the file.
    EXPECT_STREQ(r.in.BeginBlock("settings"), "Settings");
    EXPECT_EQ(r.pos(), after); // no second header read
    int32_t got = 0;
    r.in.SerialiseInt(&got);
    EXPECT_EQ(got, 77);
    // A null name accepts whatever block comes next.
    EXPECT_STREQ(r.in.BeginBlock(nullptr), "Inner");
    char buf[16];
    r.in.SerialiseString(buf, sizeof buf);
    EXPECT_STREQ(buf, "hello");
    r.in.EndBlock();
    // At the end of the parent, asking for any block gives null without a trap, which lets a
    // caller loop until the blocks run out.
    EXPECT_EQ(Trapped([&] { EXPECT_EQ(r.in.BeginBlock(nullptr), nullptr); }).traps, 0);
    r.in.EndBlock();
    EXPECT_STREQ(r.in.BeginBlock("Editors"), "Editors");
    r.in.EndBlock();
}

TEST_F(EdStream_, NinthOpenBlockIsFatalInBothDirections) {
    Writer w;
    Report out = Trapped([&] {
        // Eight blocks may be open at once; the ninth push is the one that traps.
        for (int i = 0; i < 9; i++)
            w.out.BeginBlock("B");
    });
    EXPECT_EQ(out.traps, 1);
    EXPECT_NE(out.text.find("CStack::Push - Stack overflow!"), std::string::npos);
    // Nine nested blocks "B" built by hand after the stream's header.
    std::vector<uint8_t> inner;
    // Built from the inside out: each turn wraps the bytes so far in a header of 4 + 4 + 2, so the
    // sizes run 10, 20 and so on up to 90. The zeroed last byte ends the name.
    for (int i = 0; i < 9; i++) {
        std::vector<uint8_t> b(10);
        const int32_t size = int32_t(10 + inner.size()), n = 2;
        memcpy(&b[0], &size, 4);
        memcpy(&b[4], &n, 4);
        b[8] = 'B';
        b.insert(b.end(), inner.begin(), inner.end());
        inner = b;
    }
    // A fresh writer supplies just the stream's header, since the first one still has blocks open.
    Writer head;
    auto bytes = head.bytes();
    bytes.insert(bytes.end(), inner.begin(), inner.end());
    Reader r(bytes, &pool_);
    for (int i = 0; i < 8; i++)
        ASSERT_NE(r.in.BeginBlock("B"), nullptr);
    Report in = Trapped([&] { r.in.BeginBlock("B"); });
    EXPECT_EQ(in.traps, 1);
    EXPECT_NE(in.text.find("CStack::Push - Stack overflow!"), std::string::npos);
}

TEST_F(EdStream_, LongStringIsTruncatedAndStreamStaysAfterIt) {
    Writer w;
    char twenty[] = "abcdefghijklmnopqrst";
    char next[] = "ok";
    w.out.SerialiseString(twenty, 0);
    w.out.SerialiseString(next, 0);
    Reader r(w.bytes(), &pool_);
    char small[8], after[8];
    // Eight bytes hold seven characters and the terminator. The other characters must still be
    // consumed, or the next string would start in the middle of this one.
    Report rep = Trapped([&] { EXPECT_EQ(r.in.SerialiseString(small, 8), 8); });
    EXPECT_STREQ(small, "abcdefg");
    EXPECT_NE(rep.text.find("is longer than supplied buffer"), std::string::npos);
    r.in.SerialiseString(after, 8);
    EXPECT_STREQ(after, "ok");
}

TEST_F(EdStream_, StringOf256IsFatalAndPassedOver) {
    Writer w;
    // Longer than the 256 limit, so this is fatal and not merely cut short with a message.
    std::string big(300, 'x');
    char next[] = "ok";
    w.out.SerialiseString(big.data(), 0);
    w.out.SerialiseString(next, 0);
    Reader r(w.bytes(), &pool_);
    char small[8], after[8];
    Report rep = Trapped([&] { r.in.SerialiseString(small, 8); });
    EXPECT_EQ(rep.traps, 1);
    EXPECT_NE(rep.text.find("String too long!"), std::string::npos);
    // The stream carries on after the trap: the buffer holds a bounded, terminated string and the
    // next one is read from its proper place.
    EXPECT_EQ(strlen(small), 7u);
    r.in.SerialiseString(after, 8);
    EXPECT_STREQ(after, "ok");
}

TEST_F(EdStream_, CapacityBelowOneStoresNothing) {
    Writer w;
    char text[] = "abc", next[] = "ok";
    w.out.SerialiseString(text, 0);
    w.out.SerialiseString(next, 0);
    Reader r(w.bytes(), &pool_);
    // Filled with a marker to show that with no capacity not even a terminator is written, though
    // the string is still passed over.
    char guard[4] = {'G', 'G', 'G', 'G'};
    Report rep = Trapped([&] { EXPECT_EQ(r.in.SerialiseString(guard, 0), 0); });
    EXPECT_EQ(guard[0], 'G');
    EXPECT_EQ(rep.traps, 0);
    char after[8];
    r.in.SerialiseString(after, 8);
    EXPECT_STREQ(after, "ok");
}

TEST_F(EdStream_, FullNamesAreaKeepsNamesBounded) {
    // Eight nested blocks with 200-character names overflow the 256-byte area.
    Writer w;
    // Eight names of 201 bytes with their terminators need 1608 bytes.
    std::string name(200, 'n');
    for (int i = 0; i < 8; i++)
        w.out.BeginBlock(name.c_str());
    int32_t v = 5;
    w.out.SerialiseInt(&v);
    for (int i = 0; i < 8; i++)
        w.out.EndBlock();
    Reader r(w.bytes(), &pool_);
    Trapped([&] {
        for (int i = 0; i < 8; i++)
            r.in.BeginBlock(nullptr);
    });
    EXPECT_LE(r.in.namesUsed, EDSTREAM_NAMES);
    for (int i = 0; i < 8; i++)
        Trapped([&] { r.in.EndBlock(); });
    // Closing the blocks gives back the name space they took, down to zero, even when the names
    // did not fit whole.
    EXPECT_EQ(r.in.namesUsed, 0);
}

TEST_F(EdStream_, CorruptSizesAreReportedAndSkipped) {
    Writer w;
    w.out.BeginBlock("Outer");
    w.out.BeginBlock("Inner");
    int32_t v = 9;
    w.out.SerialiseInt(&v);
    w.out.EndBlock();
    w.out.EndBlock();
    // A sound block behind the damaged one, to show that reading finds its place again.
    w.out.BeginBlock("Next");
    w.out.EndBlock();
    const auto good = w.bytes();
    // Outer starts after the 23 bytes of StreamInfo. Its header is 4 + 4 + 6 for "Outer" with its
    // terminator, which puts Inner at 37 and Inner's integer 14 bytes further, at 51.
    const size_t outer = 23, inner = outer + 4 + 4 + 6;
    struct Case {
        size_t at;
        int32_t value;
    } cases[] = {
        {inner, 100000},      // inner block larger than its parent
        {inner, 3},           // smaller than its own header
        {inner + 4, 1000},    // name longer than the block
        {inner + 4, -5},      // negative name length
        {inner + 14, 100000}, // a string length (the int read raw) past the block
    };
    for (const Case &c : cases) {
        // Each case damages one word in a new copy, so the cases do not add up.
        auto bytes = good;
        memcpy(&bytes[c.at], &c.value, 4);
        Reader r(bytes, &pool_);
        Report rep = Trapped([&] {
            ASSERT_STREQ(r.in.BeginBlock("Outer"), "Outer");
            // Inner may be refused or opened depending on which word is damaged; EndBlock is
            // called only for a block that was opened.
            if (r.in.BeginBlock("Inner")) {
                char s[8];
                r.in.SerialiseString(s, sizeof s);
                r.in.EndBlock();
            }
            // Closing Outer goes to the end given by its own intact size, so damage inside it
            // cannot shift what follows.
            r.in.EndBlock();
            EXPECT_STREQ(r.in.BeginBlock("Next"), "Next") << c.at;
            r.in.EndBlock();
        });
        EXPECT_EQ(rep.traps, 0) << c.at;
        EXPECT_NE(rep.text.find("EdInputStream::BeginBlock - Past end of block"), std::string::npos)
            << c.at;
    }
}

TEST_F(EdStream_, TruncatedFileNeverReadsPastItsEnd) {
    Writer w;
    w.out.BeginBlock("Settings");
    int32_t v[4] = {1, 2, 3, 4};
    w.out.Serialise(v, 4, 4);
    w.out.EndBlock();
    auto bytes = w.bytes();
    // Cutting 6 of the 16 content bytes removes the last integer and half of the third, while the
    // block's size still claims them all.
    bytes.erase(bytes.end() - 6, bytes.end());
    Reader r(bytes, &pool_);
    Report rep = Trapped([&] {
        EXPECT_EQ(r.in.BeginBlock("Settings"), nullptr);
        // Filled with 7 so that the zero expected in the last element shows that missing data is
        // cleared, not left as it was.
        int32_t got[4] = {7, 7, 7, 7};
        r.in.Serialise(got, 4, 4);
        EXPECT_EQ(got[3], 0);
    });
    EXPECT_EQ(rep.traps, 0);
    EXPECT_NE(rep.text.find("Past end of block"), std::string::npos);
}

TEST_F(EdStream_, AllocReadsIntoThePoolOrPassesOver) {
    Writer w;
    char a[] = "first", b[] = "second";
    w.out.SerialiseString(a, 0);
    w.out.SerialiseString(b, 0);
    Reader r(w.bytes(), &pool_);
    char *p = nullptr;
    r.in.SerialiseAlloc(&p);
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p, "first");
    // The pool's current mark and its end are the same address, so there is no room for even one
    // byte.
    EdMemPool full = {&fileTop_, fileTop_, 0, 0};
    r.in.objectPool = &full;
    char *q = nullptr;
    r.in.SerialiseStringPtr(&q, 0);
    EXPECT_EQ(q, nullptr);
    // The string is passed over although it could not be stored, which leaves the reader at the
    // end of the file.
    EXPECT_EQ(r.pos(), int(w.bytes().size()));
}

TEST_F(EdStream_, OldVersionIsReportedAndKept) {
    Writer w(2);
    Report rep = Trapped([&] {
        Reader r(w.bytes(), &pool_, 3);
        // The stream keeps the file's own version, not the expected one, so that loading code can
        // choose the layout by it.
        EXPECT_EQ(r.in.version, 2);
    });
    EXPECT_NE(rep.text.find("Opening old stream version 2, current stram version 3"),
              std::string::npos);
}

TEST_F(EdStream_, NoHandleIsFatal) {
    // Neither stream has been given a file, so each call in the table must stop with its own
    // message.
    EdFileOutputStream out;
    EdFileInputStream in;
    int32_t v = 0;
    const struct {
        std::function<void()> call;
        const char *text;
    } cases[] = {{[&] { out.Serialise(&v, 4, 1); }, "Serialise call with no file handle!"},
                 {[&] { out.BeginBlock("A"); }, "BeginBlock call with no file handle!"},
                 {[&] { out.EndBlock(); }, "EndBlock call with no file handle!"},
                 {[&] { in.Serialise(&v, 4, 1); }, "Serialise call with no file handle!"},
                 {[&] { in.EndBlock(); }, "EndBlock call with no file handle!"}};
    for (const auto &c : cases) {
        // Each call is trapped by itself, so one fatal stop does not hide the next, and the text
        // names the failing entry.
        Report rep = Trapped(c.call);
        EXPECT_EQ(rep.traps, 1) << c.text;
        EXPECT_NE(rep.text.find(c.text), std::string::npos) << c.text;
    }
}

} // namespace
