// String tables and file-name helpers. A table is loaded in two passes over
// the file held in memory: the first counts lines to size the entry array,
// the second copies labels and texts behind it. Everything lives in the
// caller's buffer: entries and strings grow up from the cursor, the file sits
// in the last 0x20000 bytes below the end, and a table whose strings would
// reach the file is cut there with a report.
#include "zostrtab.h"
#include "zostrtab_local.h"

#include <cstdio>

#include "zoerror.h"
#include "zofpar.h"
#include "zomemfile.h"

// Turns a text file into label and text pairs for ZoStringTableFind, and takes file names apart or
// rebuilds them. The public loaders lead to Load, which sizes the table and lets ReadCSV or
// ReadUnicode fill it with strings taken from a Pool. There is one table at a time in zostrtab: a
// new load replaces it, and the search and the character list read it. Its pointers lead into the
// caller's buffer, so that memory has to outlive the table. The file-name functions share Out and
// leave the table alone.
ZoStrTabState zostrtab;
// Bound to the field itself; the reset assigns into the same object, so the reference stays valid.
int &ZoStringTableVerbose = zostrtab.verbose;

void ZoStrTabStateReset() {
    zostrtab = ZoStrTabState{};
}

namespace {

constexpr int kUnitsMax = ZOFPAR_LINE_SIZE / 2 - 1; // units of a wide parser line or word

// The caller's buffer from the cursor up to the file region.
struct Pool {
    char *cursor;
    char *limit;
    const char *name;
    bool full;
};

// bytes at the cursor aligned to align, or null (reported once) when they
// would reach the limit.
char *Take(Pool &pool, uintptr_t align, int bytes) {
    if (pool.full)
        return nullptr;
    // Rounds up to align, which must be a power of two: 0x1001 with align 4 gives 0x1004.
    const uintptr_t at = (reinterpret_cast<uintptr_t>(pool.cursor) + align - 1) & ~(align - 1);
    // Ending exactly on the limit is allowed. A refused request leaves the cursor alone, and full
    // then turns down later, smaller requests as well.
    if (at + static_cast<uintptr_t>(bytes) > reinterpret_cast<uintptr_t>(pool.limit)) {
        ZO_ERROR("ZoStringTableLoad - %s: strings reach the file being read - table cut short",
                 pool.name);
        pool.full = true;
        return nullptr;
    }
    pool.cursor = reinterpret_cast<char *>(at + static_cast<uintptr_t>(bytes));
    return reinterpret_cast<char *>(at);
}

bool LineEnded(const ZoFPar *p) {
    return p->wide ? p->lineW[p->linePos] == 0 : p->line[p->linePos] == 0;
}

// The next non-empty word of the line as units (at most kUnitsMax); 0 at the
// line's end. Empty quoted words are passed over.
int NextField(ZoFPar *p, ZoWChar *units) {
    for (;;) {
        // A count of 0 means either an empty quoted word or the line's end; LineEnded tells the
        // two apart.
        const int n = ZoFParGetWord(p);
        if (n > 0) {
            int i = 0;
            if (p->wide)
                for (; i < kUnitsMax && p->wordW[i]; i++)
                    units[i] = p->wordW[i];
            else
                for (; i < kUnitsMax && p->word[i]; i++)
                    units[i] = static_cast<unsigned char>(p->word[i]);
            units[i] = 0;
            return i;
        }
        if (LineEnded(p)) {
            units[0] = 0;
            return 0;
        }
    }
}

char *StoreLabel(Pool &pool, const ZoWChar *units, int length) {
    char *label = Take(pool, 1, length + 1);
    if (label)
        ZoWStrToAsc(label, units);
    return label;
}

ZoWChar *StoreText(Pool &pool, const ZoWChar *units, int length) {
    char *at = Take(pool, 2, 2 * (length + 1));
    if (!at)
        return nullptr;
    ZoWChar *text = reinterpret_cast<ZoWChar *>(at);
    for (int i = 0; i <= length; i++)
        text[i] = units[i];
    return text;
}

void ReadCSV(ZoFPar *p, Pool &pool, const char *labelName, const char *languageName) {
    ZoWChar units[kUnitsMax + 1];
    char narrow[kUnitsMax + 1];
    int labelColumn = -1;
    int languageColumn = -1;
    // Lines are read until both names have turned up, even on different lines. NextField passes
    // over empty words, so a column number counts non-empty words, here as in the rows below.
    while (labelColumn < 0 || languageColumn < 0) {
        if (ZoFParGetLine(p) == 0)
            return; // no header: an empty table
        for (int column = 0; NextField(p, units) > 0; column++) {
            ZoWStrToAsc(narrow, units);
            if (ZoStrICmp(narrow, labelName) == 0)
                labelColumn = column;
            if (ZoStrICmp(narrow, languageName) == 0)
                languageColumn = column;
        }
    }
    const int last = labelColumn > languageColumn ? labelColumn : languageColumn;
    // The entry array has lineCount places, so the count must stay below that; a pool that fills
    // up ends the table too.
    while (!pool.full && zostrtab.entryCount < zostrtab.lineCount && ZoFParGetLine(p) != 0) {
        ZoStringTableEntry &e = zostrtab.entries[zostrtab.entryCount];
        // The slot is raw memory from the caller's buffer, so both pointers must be cleared before
        // the test at the row's end.
        e = {};
        for (int column = 0; column <= last && !pool.full; column++) {
            const int length = NextField(p, units);
            if (length == 0)
                break;
            if (column == labelColumn)
                e.label = StoreLabel(pool, units, length);
            if (column == languageColumn)
                e.text = StoreText(pool, units, length);
        }
        // A row lacking either half is not counted and its slot serves the next row, though a
        // string already stored keeps its bytes.
        if (e.label && e.text)
            zostrtab.entryCount++;
        else
            e = {};
    }
}

void ReadUnicode(ZoFPar *p, Pool &pool) {
    ZoWChar units[kUnitsMax + 1];
    char narrow[kUnitsMax + 1];
    while (!pool.full && zostrtab.entryCount < zostrtab.lineCount && ZoFParGetLine(p) != 0) {
        ZoStringTableEntry &e = zostrtab.entries[zostrtab.entryCount];
        // The line's first word is read and then overwritten: the second is the label, the third
        // the text. A missing word is stored as an empty string, so the line still makes an entry.
        NextField(p, units);
        int length = NextField(p, units);
        e.label = StoreLabel(pool, units, length);
        length = NextField(p, units);
        e.text = StoreText(pool, units, length);
        if (pool.full) {
            e = {};
            return;
        }
        if (ZoStringTableVerbose) {
            ZoWStrToAsc(narrow, e.text);
            ZO_DEBUGMSG("Read UNICODE strings: \"%s\" - \"%s\"", e.label, narrow);
        }
        zostrtab.entryCount++;
    }
}

int Load(const char *name, char **cursor, char *end, bool csv, const char *labelName,
         const char *languageName) {
    // Emptied ahead of the checks, so a failed load leaves no table instead of the previous one.
    ZoStringTableReset();
    if (!name || !cursor || !*cursor || !end)
        return 0;
    char *region = end - ZOSTRTAB_FILE_REGION;
    if (*cursor > region) {
        ZO_ERROR("ZoStringTableLoad - %s: buffer smaller than the 0x%x bytes the file needs", name,
                 ZOSTRTAB_FILE_REGION);
        return 0;
    }
    const int bytes = ZoFileLoadBuffer(name, region, ZOSTRTAB_FILE_REGION);
    ZoFileHandle file = ZoMemFileOpen(region, bytes, ZOFILE_MODE_READ);
    if (!file)
        return 0;
    ZoFPar *p = ZoFParCreateFromHandle(file);
    if (!p) {
        ZoMemFileClose(file);
        return 0;
    }
    int lines = 0;
    // Header lines count too, so this is an upper bound for the entries.
    while (ZoFParGetLine(p) != 0)
        lines++;
    ZoFParRelease(p);
    ZoMemFileClose(file);

    // The pool ends where the file begins, because the second pass still reads the file while
    // strings are stored.
    Pool pool{*cursor, region, name, false};
    zostrtab.entries = reinterpret_cast<ZoStringTableEntry *>(
        Take(pool, 4, lines * static_cast<int>(sizeof(ZoStringTableEntry))));
    if (!zostrtab.entries)
        return 0;
    zostrtab.lineCount = lines;
    // The first pass has read its handle to the end, so the same bytes are opened again from the
    // start.
    file = ZoMemFileOpen(region, bytes, ZOFILE_MODE_READ);
    p = file ? ZoFParCreateFromHandle(file) : nullptr;
    if (p) {
        if (csv)
            ReadCSV(p, pool, labelName, languageName);
        else
            ReadUnicode(p, pool);
        ZoFParRelease(p);
    }
    if (file)
        ZoMemFileClose(file);
    *cursor = pool.cursor;
    // The caller's cursor now stands behind the last string. The file's region is free again; what
    // lies below the cursor must stay.
    return zostrtab.entryCount;
}

// Index of the extension's '.' or -1.
int ExtensionDot(const char *name) {
    // A separator forgets earlier dots, so "a.b/c" has no extension. Of several dots the last
    // counts: 5 in "x.tar.gz".
    int dot = -1;
    for (int i = 0; name[i]; i++) {
        if (name[i] == '/' || name[i] == '\\')
            dot = -1;
        else if (name[i] == '.')
            dot = i;
    }
    return dot;
}

// Index just after the last separator (0 when none).
int BaseStart(const char *name) {
    int start = 0;
    for (int i = 0; name[i]; i++)
        if (name[i] == '/' || name[i] == '\\')
            start = i + 1;
    return start;
}

// Builds a result piece by piece into dst, never past size - 1 characters.
struct Out {
    char *dst;
    int size;
    int length;
    bool over;

    void Add(const char *text, int count) {
        for (int i = 0; i < count && text[i]; i++) {
            // One place is kept for the terminator: size 8 takes 7 characters and an eighth sets
            // over.
            if (length >= size - 1) {
                over = true;
                return;
            }
            dst[length++] = text[i];
        }
    }
    void Add(const char *text) { Add(text, 0x7FFFFFFF); }
    // Terminates; false when the result did not fit.
    bool End() {
        // With size 0 nothing is written, and the result counts as not fitting.
        if (size > 0)
            dst[length] = 0;
        return !over && size > 0;
    }
};

} // namespace

int ZoStringTableLoad(const char *name, char **cursor, char *end) {
    // The extension picks the reader, in upper or lower case. A null name goes on to the plain
    // loader, where Load answers 0.
    const char *dot = name ? ZoStrRChr(name, '.') : nullptr;
    if (dot && ZoStrICmp(dot, ".csv") == 0)
        return ZoStringTableLoadCSV(name, cursor, end, "LABEL", "ENGLISH");
    return ZoStringTableLoadUnicode(name, cursor, end);
}

int ZoStringTableLoadCSV(const char *name, char **cursor, char *end, const char *labelColumn,
                         const char *languageColumn) {
    return Load(name, cursor, end, true, labelColumn, languageColumn);
}

int ZoStringTableLoadUnicode(const char *name, char **cursor, char *end) {
    return Load(name, cursor, end, false, nullptr, nullptr);
}

// Searches from the start, so the first of duplicate labels wins and the cost grows with the
// table. The text returned still lies in the caller's buffer.
const ZoWChar *ZoStringTableFind(const char *label) {
    if (!label)
        return nullptr;
    for (int i = 0; i < zostrtab.entryCount; i++)
        if (zostrtab.entries[i].label && zostrtab.entries[i].text &&
            ZoStrICmp(zostrtab.entries[i].label, label) == 0)
            return zostrtab.entries[i].text;
    return nullptr;
}

// bits must hold ZOSTRTAB_CHARLIST_BITS bytes and comes back with one bit set per 16-bit unit
// used: 0x41 sets bit 1 of byte 8.
void ZoStringTableSaveCharacterList(const char *name, uint8_t *bits, const void *option) {
    for (int i = 0; i < ZOSTRTAB_CHARLIST_BITS; i++)
        bits[i] = 0;
    for (int i = 0; i < zostrtab.entryCount; i++)
        for (const ZoWChar *u = zostrtab.entries[i].text; u && *u; u++)
            bits[*u >> 3] |= static_cast<uint8_t>(1 << (*u & 7));

    ZoWChar list[ZOSTRTAB_CHARLIST_MAX];
    int count = 0;
    bool over = false;
    for (int unit = 0; unit <= 0xFFFF && !over; unit++) {
        if (!(bits[unit >> 3] & (1 << (unit & 7))))
            continue;
        // The list is full and one more unit was found. Those gathered so far, the lowest ones,
        // are still written, with a tail that says so.
        if (count == ZOSTRTAB_CHARLIST_MAX) {
            ZO_DEBUGMSG("ZoStringTableSaveCharacterList: ERROR - over 512 characters used");
            over = true;
        } else {
            list[count++] = static_cast<ZoWChar>(unit);
        }
    }

    const ZoFileHandle file = ZoFileOpen(name, ZOFILE_MODE_WRITE);
    if (!file)
        return;
    char tail[96];
    if (over)
        std::snprintf(tail, sizeof tail, " [over 512 unique chars - too many!]");
    else
        std::snprintf(tail, sizeof tail, " [%d unique chars] ", count);
    if (option)
        ZoStrCat(tail, " [no missing chars]");
    // Two bytes for the mark, two for each listed unit and two for each character of the tail.
    uint8_t out[2 + 2 * ZOSTRTAB_CHARLIST_MAX + 2 * sizeof tail];
    int n = 0;
    // FF FE is the UTF-16 little-endian byte order mark, and put keeps to that order with the low
    // byte first.
    out[n++] = 0xFF;
    out[n++] = 0xFE;
    auto put = [&](int unit) {
        out[n++] = static_cast<uint8_t>(unit);
        out[n++] = static_cast<uint8_t>(unit >> 8);
    };
    for (int i = 0; i < count; i++)
        put(list[i]);
    for (const char *c = tail; *c; c++)
        put(static_cast<unsigned char>(*c));
    ZoFileWrite(file, out, n);
    ZoFileClose(file);
}

// Leaves the caller's memory and the report switch as they are; ZoStrTabStateReset sets the switch
// back too.
void ZoStringTableReset() {
    zostrtab.entries = nullptr;
    zostrtab.entryCount = 0;
    zostrtab.lineCount = 0;
}

// Returns the length of the next line with content, or 0 at the file's end. Blank lines, leading
// blanks and comments from a ';' outside quotes are dropped; quotes and trailing blanks stay. dst
// needs kUnitsMax + 1 units, and a longer line is cut but still read to its end.
int ZoStringReadLineW(ZoWChar *dst, ZoFileHandle file) {
    auto read = [file]() -> int {
        uint8_t b[2];
        return ZoFileRead(file, b, 2) == 2 ? (b[0] | b[1] << 8) : 0;
    };
    auto skipLine = [&]() {
        for (int c; (c = read()) != 0;) {
            if (c == '\n')
                return;
            if (c == '\r') {
                // The unit after '\r' is taken to be its '\n' and dropped unseen.
                read();
                return;
            }
        }
    };
    int length = 0;
    bool content = false;
    bool quote = false;
    for (;;) {
        const int c = read();
        if (c == 0)
            break;
        if (c == ';' && !quote) {
            skipLine();
            if (content)
                break;
            length = 0;
            continue;
        }
        if (c == '\n' || c == '\r') {
            if (c == '\r')
                read();
            if (length != 0 && content)
                break;
            content = false;
            continue;
        }
        if (c == '"')
            quote = !quote;
        if (c != ' ' && c != '\t')
            content = true;
        if (length < kUnitsMax)
            dst[length++] = static_cast<ZoWChar>(c);
    }
    dst[length] = 0;
    int lead = 0;
    while (dst[lead] == ' ' || dst[lead] == '\t')
        lead++;
    for (int i = lead; i <= length; i++)
        dst[i - lead] = dst[i];
    return length - lead;
}

void ZoFileNamePlatform(char *dst, const char *name, const char *extension, int size,
                        const char *platform) {
    if (!platform) {
        ZO_ERROR("No platform string.");
        return;
    }
    const int dot = ExtensionDot(name);
    Out out{dst, size, 0, false};
    out.Add(name, dot < 0 ? 0x7FFFFFFF : dot);
    out.Add("_");
    out.Add(platform);
    out.Add(".");
    out.Add(extension);
    if (!out.End())
        ZO_ERROR("String buff overrun.");
}

void ZoFileNameSetExt(char *dst, const char *name, const char *extension, int size) {
    const int dot = ExtensionDot(name);
    Out out{dst, size, 0, false};
    if (dot < 0) {
        out.Add(name);
        out.Add(".");
        out.Add(extension);
    } else {
        out.Add(name, dot + 1);
        out.Add(extension, 3);
    }
    if (!out.End())
        ZO_ERROR("String buff overrun.");
}

void ZoFileNameGetBase(char *dst, const char *path, int size) {
    const int start = BaseStart(path);
    const int dot = ExtensionDot(path);
    Out out{dst, size, 0, false};
    // The dot lies behind the last separator, so the count cannot be negative: "dir/file.tex" has
    // start 4 and dot 8 and gives "file".
    out.Add(path + start, dot < 0 ? 0x7FFFFFFF : dot - start);
    if (!out.End())
        ZO_ERROR("String buffer overflow.");
}

void ZoFileNameGetPath(char *dst, const char *path, int size) {
    const int start = BaseStart(path);
    Out out{dst, size, 0, false};
    // The separator itself is left out: "dir/file" has start 4 and gives "dir".
    out.Add(path, start > 0 ? start - 1 : 0);
    if (!out.End())
        ZO_ERROR("String buffer overflow.");
}

void ZoFileNameGetExt(char *dst, const char *path, int size) {
    const int dot = ExtensionDot(path);
    Out out{dst, size, 0, false};
    if (dot >= 0)
        out.Add(path + dot + 1);
    if (!out.End())
        ZO_ERROR("String buffer overflow.");
}
