/*
 * Parses character scripts from memory and keeps what the tests look at. CharTest::Read leaves its
 * fixture and relocation range in file variables, because the keyword handler receives only the
 * parser; the handler then stores the definition in that fixture.
 */
#include "char_fixture.h"

namespace chartest {

StringPool Strings;

char *PoolCopy(const char *s) {
    const int n = int(std::strlen(s)) + 1;
    // n counts the closing zero, so a string that exactly fills the pool still fits.
    if (Strings.used + n > kStringPool)
        return nullptr;
    char *copy = Strings.bytes + Strings.used;
    std::memcpy(copy, s, size_t(n));
    Strings.used += n;
    return copy;
}

namespace {

CharTest *current;
uint32_t *readRelocCursor;
uint32_t readRelocEnd;

void CmdCharacter(ZoFPar *p) {
    ZoFParGetWord(p);
    current->def_ = charbaseReadCharacter(p, p->word, readRelocCursor, readRelocEnd);
}

const ZoFParCommand kSection[] = {{"CHARACTER", CmdCharacter}, {nullptr, nullptr}};

} // namespace

int CharTest::Read(const std::string &text, uint32_t *relocCursor, uint32_t relocEnd) {
    current = this;
    readRelocCursor = relocCursor;
    readRelocEnd = relocEnd;
    zotest::ConsoleCapture capture;
    zotest::FatalTrap trap;
    ZoFPar *p = ZoFParCreateFromMemory("test.cfg", text.data(), int(text.size()));
    EXPECT_NE(p, nullptr);
    if (!p)
        return -1;
    ZoFParPushCommands(p, kSection);
    while (ZoFParGetLine(p))
        if (ZoFParGetWord(p))
            ZoFParInterpretWord(p);
    ZoFParDestroy(p);
    // Appended, so reports of earlier reads in the same test stay searchable; the return value
    // counts only this read's traps.
    reports_ += capture.text();
    return trap.count();
}

std::string InEntry(const std::string &body) {
    return "CHARACTER T\nDEFINEPOI Hand 3\nDEFINEPOI Foot 4\nANIMGROUP Walk\n"
           "ANIMENTRY W walk.an3\n" +
           body +
           "\nENDANIMENTRY\nANIMENTRY WalkToRun w2r\nENDANIMENTRY\nENDANIMGROUP\n"
           "ANIMGROUP Run\nANIMENTRY Start run\nENDANIMENTRY\nANIMENTRY Sprint sprint\n"
           "ENDANIMENTRY\nENDANIMGROUP\nENDCHARACTER\n";
}

} // namespace chartest
