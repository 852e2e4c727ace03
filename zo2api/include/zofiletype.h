#pragma once
// File types and their extensions on each target platform; this platform is
// code 0. Types are 0 to 7.
#include <cstdint>

struct ZoFileExtension {
    char extension[13]; // characters in reverse order, zero-terminated
    int8_t type;        // 0 to 7
    int8_t platform;    // 0: this platform
    int8_t length;      // characters of the extension
};
static_assert(sizeof(ZoFileExtension) == 16);

constexpr int ZOFILE_EXTENSION_ROWS = 64;
constexpr int ZOFILE_EXTENSION_MAX = 12;

extern ZoFileExtension (&ZoFileExtensions)[ZOFILE_EXTENSION_ROWS];

void ZoFileInitExtensions(); // the first call fills the table; later calls do nothing
// The type of the first row whose extension ends the name's first length
// characters (0: the whole name), ignoring case; -1 when none does.
int ZoFileGetType(const char *name, int length);
int ZoFileStripExtension(char *out, const char *name); // the name without its extension; type or -1
// This platform's extension of the type, without terminator; 0 when out is too small.
int ZoFileTypeExtension(char *out, int outSize, int type);
// The name with this platform's extension for its type; 0 when no row matches.
int ZoFileConvertExtension(char *out, const char *name);
