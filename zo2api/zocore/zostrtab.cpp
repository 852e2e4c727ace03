// String tables and file-name helpers. A table is loaded in two passes over
// the file held in memory: the first counts lines to size the entry array,
// the second copies labels and texts behind it. Everything lives in the
// caller's buffer: entries and strings grow up from the cursor, the file sits
// in the last 0x20000 bytes below the end, and a table whose strings would
// reach the file is cut there with a report.
#include "zostrtab.h"

#include <cstdio>

#include "zoerror.h"
#include "zofpar.h"

int ZoStringTableVerbose = -1;

namespace {

constexpr int kWordMax = ZOFPAR_LINE_SIZE / 2 - 1; // units of a parser word

ZoStringTableEntry *entries = nullptr;
int entryCount = 0;
int lineCount = 0;

// Index of the extension's '.' or -1.
int ExtensionDot(const char *name) {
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
        if (size > 0)
            dst[length] = 0;
        return !over && size > 0;
    }
};

} // namespace

const ZoWChar *ZoStringTableFind(const char *label) {
    if (!label)
        return nullptr;
    for (int i = 0; i < entryCount; i++)
        if (entries[i].label && entries[i].text && ZoStrICmp(entries[i].label, label) == 0)
            return entries[i].text;
    return nullptr;
}

void ZoStringTableSaveCharacterList(const char *name, uint8_t *bits, const void *option) {
    for (int i = 0; i < ZOSTRTAB_CHARLIST_BITS; i++)
        bits[i] = 0;
    for (int i = 0; i < entryCount; i++)
        for (const ZoWChar *u = entries[i].text; u && *u; u++)
            bits[*u >> 3] |= static_cast<uint8_t>(1 << (*u & 7));

    ZoWChar list[ZOSTRTAB_CHARLIST_MAX];
    int count = 0;
    bool over = false;
    for (int unit = 0; unit <= 0xFFFF && !over; unit++) {
        if (!(bits[unit >> 3] & (1 << (unit & 7))))
            continue;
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
    uint8_t out[2 + 2 * ZOSTRTAB_CHARLIST_MAX + 2 * sizeof tail];
    int n = 0;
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

void ZoStringTableReset() {
    entries = nullptr;
    entryCount = 0;
    lineCount = 0;
}

int ZoStringReadLineW(ZoWChar *dst, ZoFileHandle file) {
    constexpr int kMax = ZOFPAR_LINE_SIZE / 2 - 1;
    auto read = [file]() -> int {
        uint8_t b[2];
        return ZoFileRead(file, b, 2) == 2 ? (b[0] | b[1] << 8) : 0;
    };
    auto skipLine = [&]() {
        for (int c; (c = read()) != 0;) {
            if (c == '\n')
                return;
            if (c == '\r') {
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
        if (length < kMax)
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
    out.Add(path + start, dot < 0 ? 0x7FFFFFFF : dot - start);
    if (!out.End())
        ZO_ERROR("String buffer overflow.");
}

void ZoFileNameGetPath(char *dst, const char *path, int size) {
    const int start = BaseStart(path);
    Out out{dst, size, 0, false};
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
