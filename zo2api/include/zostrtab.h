#pragma once
// String tables: one table of {label, 16-bit text} entries loaded at a time
// into a caller's buffer, looked up by label; the list of characters its
// texts use; and the file-name helpers that build derived names.
#include <cstdint>

#include "zofile.h"
#include "zostring.h"

struct ZoStringTableEntry {
    char *label;   // 8-bit, in the caller's buffer
    ZoWChar *text; // 16-bit, in the caller's buffer
};
static_assert(sizeof(ZoStringTableEntry) == 8);

constexpr int ZOSTRTAB_FILE_REGION = 0x20000; // bytes below the buffer end that hold the file
constexpr int ZOSTRTAB_CHARLIST_BITS = 8192;  // bytes of a character-list bit buffer
constexpr int ZOSTRTAB_CHARLIST_MAX = 512;

extern int &ZoStringTableVerbose; // non-zero: the plain loader prints each entry

// Loads a table into *cursor .. end: the file occupies the last 0x20000 bytes
// below end, the entries and strings go at the cursor, which is left after
// them. Returns the entry count (0 when the file cannot be loaded). ".csv"
// names load as CSV with the columns "LABEL" and "ENGLISH".
int ZoStringTableLoad(const char *name, char **cursor, char *end);
int ZoStringTableLoadCSV(const char *name, char **cursor, char *end, const char *labelColumn,
                         const char *languageColumn);
int ZoStringTableLoadUnicode(const char *name, char **cursor, char *end);
const ZoWChar *ZoStringTableFind(const char *label); // case-insensitive; 0 when missing
// Writes the characters the loaded texts use (UTF-16) to a file; bits is
// caller memory of ZOSTRTAB_CHARLIST_BITS bytes; a non-null option adds
// " [no missing chars]".
void ZoStringTableSaveCharacterList(const char *name, uint8_t *bits, const void *option);
void ZoStringTableReset();
// One UTF-16 line of an open file by the parser's line rules, leading blanks
// dropped; at most 255 units and the terminator. Returns its length.
int ZoStringReadLineW(ZoWChar *dst, ZoFileHandle file);

// File-name helpers: the extension is the text after the last '.' that
// follows the last '/' or '\'. A result longer than size - 1 is a fatal
// report and is cut at size - 1.
void ZoFileNamePlatform(char *dst, const char *name, const char *extension, int size,
                        const char *platform); // <name minus extension>_<platform>.<extension>
void ZoFileNameSetExt(char *dst, const char *name, const char *extension, int size);
void ZoFileNameGetBase(char *dst, const char *path, int size);
void ZoFileNameGetPath(char *dst, const char *path, int size);
void ZoFileNameGetExt(char *dst, const char *path, int size);
