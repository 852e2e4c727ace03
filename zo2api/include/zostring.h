#pragma once
// The engine's string functions. 8-bit text compares as signed 8-bit values
// (bytes 128-255 sort before ASCII); the case rules fold the Latin-1 letters
// 192-223 and 224-255 as well as ASCII. Null pointers are accepted only where
// a contract says so; buffer sizes are the caller's business.
#include <cstdint>

typedef uint16_t ZoWChar; // one Basic Multilingual Plane character

// 'a'-'z' and 224-255 minus 32; all else unchanged (ch as an unsigned byte).
int ZoToUpper(int ch);
// 'A'-'Z' and 192-223 plus 32; all else unchanged (ch as an unsigned byte).
int ZoToLower(int ch);

int ZoStrCpy(char *dst, const char *src); // null src: empty dst; returns length copied
// At most size - 1 characters, always terminated (a size of 0 leaves dst alone);
// a null src or a size of 1 gives an empty dst. Returns the characters copied.
int ZoStrNCpy(char *dst, const char *src, int size);
void ZoStrCat(char *dst, const char *src); // null src: dst unchanged
int ZoStrLen(const char *s);
char *ZoStrChr(const char *s, int c);                // first c or 0; never the terminator
char *ZoStrRChr(const char *s, int c);               // last c or 0; c = 0 finds the terminator
char *ZoStrStr(const char *text, const char *part);  // 0 for an empty text
char *ZoStrIStr(const char *text, const char *part); // case-insensitive ZoStrStr
// -1, 0 or 1; a null a gives -1, else a null b gives 1.
int ZoStrCmp(const char *a, const char *b);
int ZoStrICmp(const char *a, const char *b);
// Over at most n characters; n = 0 gives 0, n = -1 uses the length of a
// (does b start with a?), n = -2 the length of b. The first pair always counts.
int ZoStrNCmp(const char *a, const char *b, int n);
int ZoStrNICmp(const char *a, const char *b, int n);
void ZoStrCpyUpper(char *dst, const char *src);
void ZoStrCpyLower(char *dst, const char *src);
void ZoStrLwr(char *s);
// Hexadecimal digits without prefix; any other character: debug message and 0.
uint32_t ZoHexStringToI(const char *s);
int ZoAToI(const char *s);   // optional '-', decimal digits
float ZoAToF(const char *s); // optional '-', digits, optional '.' and digits; no exponent
char *ZoIToA(int value, char *dst, int base); // bases up to 10; returns dst
int ZoIsIdentChar(int ch);                    // letters, digits and '_'
// Case-insensitive match of a pattern with at most one '*' (the first counts):
// the text before it must start the string, the text after it end the string
// (with no '*' the pattern need only be a prefix). 0 on a match, else -1 or 1.
// middle (may be null) receives the part the '*' stood for.
int ZoStrMatchWildcard(const char *pattern, const char *string, char *middle);
// Copies pattern with text (may be null) in place of each '*'; returns the
// characters written, terminator included (0 for a null pattern).
int ZoStrExpandWildcard(char *dst, const char *pattern, const char *text);
// ZoStrLookup(key, name, value, ..., (const char *)0, default): the value after
// the first name equal to key (ZoStrICmp), else the default.
int ZoStrLookup(const char *key, ...);
// ZoStrCmp, except that equal strings return a running count (from 1).
int ZoStrCmpCounted(const char *a, const char *b);

int ZoWStrCpy(ZoWChar *dst, const ZoWChar *src); // units copied with the terminator; null src: 0
void ZoWStrCat(ZoWChar *dst, const ZoWChar *src);
int ZoWStrLen(const ZoWChar *s);
ZoWChar *ZoIToW(int value, ZoWChar *dst, int base);
void ZoAscToWStr(ZoWChar *dst, const char *src); // bytes 0-255 to units
// Units below 256 keep their low byte, a few typographic marks map to their
// 8-bit codes, all else becomes '?'.
void ZoWStrToAsc(char *dst, const ZoWChar *src);
void ZoWStrToUTF8(char *dst, const ZoWChar *src);
// Decodes one character of one to three bytes; returns the next character.
// A lead byte of four or more bytes (or a stray continuation byte) is fatal.
const char *ZoUTF8Decode(ZoWChar *dst, const char *src);

void ZoStringEmptyHook();
