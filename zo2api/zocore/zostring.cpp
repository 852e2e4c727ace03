// String helpers for 8-bit and 16-bit text. Comparisons take each character as
// a signed 8-bit value, so bytes 128-255 sort before ASCII; the case rules are
// this module's own (Latin-1 aware) and every case-insensitive comparison of
// names in the system goes through them. Only the hexadecimal reader and the
// UTF-8 decoder report.
#include "zostring.h"
#include "zostring_local.h"

#include <cstdarg>

#include "zoerror.h"

// Measures, copies, compares, converts and matches zero-terminated text in buffers the caller owns
// and sizes. The comparison functions differ just in the fold and the length they hand to
// CompareN, which settles nulls and lengths before Compare walks the characters. Case-insensitive
// search, wildcard matching and the case-converting copies rest on ZoToUpper and ZoToLower, so a
// change to those two reaches them as well. The one piece of state is the counter that
// ZoStrCmpCounted raises on an equal pair.
ZoStringState zostring;

void ZoStringStateReset() {
    zostring = ZoStringState{};
}

namespace {

// Sign-extends the byte and keeps its case: 0xE9 becomes -23, which sorts below even the
// terminator's 0.
int Same(int ch) {
    return static_cast<int8_t>(ch);
}
int Upper(int ch) {
    return static_cast<int8_t>(ZoToUpper(ch));
}

// a against b through fold, over at most n characters (n <= 0: the first
// pair only); -1, 0 or 1.
template <int (*Fold)(int)> int Compare(const char *a, const char *b, int n) {
    int i = 0;
    // The limit is tested after the pair, so the first characters are compared whatever n is. With
    // n 2, "abc" and "abd" are equal.
    do {
        const int ca = Fold(a[i]);
        const int cb = Fold(b[i]);
        if (ca != cb)
            return ca > cb ? 1 : -1;
        // The two characters are equal here, so a zero means both strings end together; without
        // this stop a large n would read past the terminators.
        if (ca == 0)
            return 0;
        i++;
    } while (i < n);
    return 0;
}

// Null strings sort first; n 0 compares nothing, -1 and -2 take the length of
// a or of b.
template <int (*Fold)(int)> int CompareN(const char *a, const char *b, int n) {
    if (!a)
        return -1;
    if (!b)
        return 1;
    if (n == 0)
        return 0;
    // Taking a's length makes a prefix test: "AB" against "ABC" compares two characters and gives
    // 0. An empty a turns n into 0 after the zero test above, so Compare still looks at one pair
    // and "" against "X" gives -1.
    if (n == -1)
        n = ZoStrLen(a);
    else if (n == -2)
        n = ZoStrLen(b);
    return Compare<Fold>(a, b, n);
}

// Prefix and suffix comparisons of the wildcard match: 1 when the string's
// character is the smaller, else -1.
int MatchPart(const char *part, const char *string, int length) {
    // There is no stop at a terminator, so the caller must vouch for length characters on both
    // sides. The sign is that of part against string, as in Compare.
    for (int i = 0; i < length; i++) {
        const int cp = Upper(part[i]);
        const int cs = Upper(string[i]);
        if (cp != cs)
            return cs < cp ? 1 : -1;
    }
    return 0;
}

// Digits come out lowest first, so they are gathered in a scratch array and copied back reversed.
// dst needs room for sign, digits and terminator: 12 units in base 10 (-2147483648), 34 in base 2.
// The base has to be at least 2.
template <typename C> C *IntToText(int value, C *dst, int base) {
    C *p = dst;
    uint32_t magnitude = static_cast<uint32_t>(value);
    if (value < 0) {
        *p++ = '-';
        // Negating as unsigned also covers the lowest int, whose positive value 2147483648 does
        // not fit an int.
        magnitude = 0u - magnitude;
    }
    C digits[32];
    int n = 0;
    do {
        digits[n++] = static_cast<C>('0' + magnitude % static_cast<uint32_t>(base));
        magnitude /= static_cast<uint32_t>(base);
    } while (magnitude && n < 32);
    while (n)
        *p++ = digits[--n];
    *p = 0;
    return dst;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

// The mask makes a negative char and its 0-255 value the same input. Bytes from 224 move down by
// 32 as the ASCII letters do, so 233 becomes 201; ZoToLower mirrors this.
int ZoToUpper(int ch) {
    const int c = ch & 0xFF;
    return (c >= 'a' && c <= 'z') || c >= 224 ? c - 32 : c;
}

int ZoToLower(int ch) {
    const int c = ch & 0xFF;
    return (c >= 'A' && c <= 'Z') || (c >= 192 && c <= 223) ? c + 32 : c;
}

int ZoStrCpy(char *dst, const char *src) {
    int n = 0;
    if (src)
        for (; src[n]; n++)
            dst[n] = src[n];
    dst[n] = 0;
    return n;
}

// size counts the terminator: "hello" into 4 bytes leaves "hel" and returns 3. The cut is not
// reported.
int ZoStrNCpy(char *dst, const char *src, int size) {
    // A buffer of no bytes has no room even for the terminator.
    if (size <= 0)
        return 0;
    int n = 0;
    if (src)
        for (; n < size - 1 && src[n]; n++)
            dst[n] = src[n];
    dst[n] = 0;
    return n;
}

void ZoStrCat(char *dst, const char *src) {
    if (src)
        ZoStrCpy(dst + ZoStrLen(dst), src);
}

int ZoStrLen(const char *s) {
    int n = 0;
    while (s[n])
        n++;
    return n;
}

char *ZoStrChr(const char *s, int c) {
    for (; *s; s++)
        if (*s == static_cast<char>(c))
            return const_cast<char *>(s);
    return nullptr;
}

char *ZoStrRChr(const char *s, int c) {
    // Starts on the terminator, so c 0 finds the string's end, where ZoStrChr gives null. The
    // check against s follows the comparison, so the first character is tested too and p does not
    // step in front of it.
    for (const char *p = s + ZoStrLen(s);; p--) {
        if (*p == static_cast<char>(c))
            return const_cast<char *>(p);
        if (p == s)
            return nullptr;
    }
}

// An empty part matches at the first character, but an empty text gives null whatever part is.
char *ZoStrStr(const char *text, const char *part) {
    for (const char *t = text; *t; t++) {
        int i = 0;
        while (part[i] && t[i] == part[i])
            i++;
        if (!part[i])
            return const_cast<char *>(t);
    }
    return nullptr;
}

char *ZoStrIStr(const char *text, const char *part) {
    for (const char *t = text; *t; t++) {
        int i = 0;
        while (part[i] && ZoToUpper(t[i]) == ZoToUpper(part[i]))
            i++;
        if (!part[i])
            return const_cast<char *>(t);
    }
    return nullptr;
}

int ZoStrCmp(const char *a, const char *b) {
    return CompareN<Same>(a, b, 0x7FFFFFFF);
}

int ZoStrICmp(const char *a, const char *b) {
    return CompareN<Upper>(a, b, 0x7FFFFFFF);
}

int ZoStrNCmp(const char *a, const char *b, int n) {
    return CompareN<Same>(a, b, n);
}

int ZoStrNICmp(const char *a, const char *b, int n) {
    return CompareN<Upper>(a, b, n);
}

void ZoStrCpyUpper(char *dst, const char *src) {
    while ((*dst++ = static_cast<char>(ZoToUpper(*src++))))
        ;
}

void ZoStrCpyLower(char *dst, const char *src) {
    while ((*dst++ = static_cast<char>(ZoToLower(*src++))))
        ;
}

void ZoStrLwr(char *s) {
    for (; *s; s++)
        *s = static_cast<char>(ZoToLower(*s));
}

// Takes bare digits without sign or 0x prefix: "1F" is 1 * 16 + 15 = 31. An empty string gives 0,
// the same as a refused one, and beyond eight digits the last eight remain.
uint32_t ZoHexStringToI(const char *s) {
    uint32_t value = 0;
    for (; *s; s++) {
        uint32_t digit;
        if (*s >= '0' && *s <= '9')
            digit = static_cast<uint32_t>(*s - '0');
        else if (*s >= 'A' && *s <= 'F')
            digit = static_cast<uint32_t>(*s - 'A' + 10);
        else if (*s >= 'a' && *s <= 'f')
            digit = static_cast<uint32_t>(*s - 'a' + 10);
        else {
            ZO_DEBUGMSG("ZoHexStringToI: Invalid character");
            return 0;
        }
        value = value * 16 + digit;
    }
    return value;
}

int ZoAToI(const char *s) {
    const bool negative = *s == '-';
    if (negative)
        s++;
    uint32_t value = 0; // unsigned: an overlong number wraps instead of overflowing
    for (; IsDigit(*s); s++)
        value = value * 10 + static_cast<uint32_t>(*s - '0');
    return static_cast<int>(negative ? 0u - value : value);
}

float ZoAToF(const char *s) {
    const bool negative = *s == '-';
    if (negative)
        s++;
    float value = 0.0f;
    for (; IsDigit(*s); s++)
        value = value * 10.0f + static_cast<float>(*s - '0');
    // Fraction digits are gathered as if the point were absent and divided out afterwards: "1.25"
    // becomes 125, then 12.5, then 1.25.
    if (*s == '.') {
        int fraction = 0;
        for (s++; IsDigit(*s); s++, fraction++)
            value = value * 10.0f + static_cast<float>(*s - '0');
        for (; fraction > 0; fraction--)
            value /= 10.0f;
    }
    return negative ? -value : value;
}

char *ZoIToA(int value, char *dst, int base) {
    return IntToText(value, dst, base);
}

int ZoIsIdentChar(int ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
           ch == '_';
}

// Returns 0 for a match, the first '*' standing for a run of characters that may be empty. "ab*yz"
// on "abcdyz" has prefix 2, rest "cdyz" and suffix length 2, which leaves "cd" as the middle. A
// further '*' belongs to the suffix and is compared literally.
int ZoStrMatchWildcard(const char *pattern, const char *string, char *middle) {
    if (!pattern)
        return -1;
    if (!string)
        return 1;
    int prefix = 0;
    while (pattern[prefix] && pattern[prefix] != '*')
        prefix++;
    // The string's terminator differs from every pattern character, so the
    // prefix never runs past the string's end.
    if (const int r = MatchPart(pattern, string, prefix))
        return r;
    if (!pattern[prefix]) {
        if (middle)
            middle[0] = 0;
        return 0;
    }
    const char *suffix = pattern + prefix + 1;
    const char *rest = string + prefix;
    const int suffixLength = ZoStrLen(suffix);
    const int restLength = ZoStrLen(rest);
    // Prefix and suffix may not share characters: "ab*b" on "ab" has an empty rest and fails here.
    if (restLength < suffixLength)
        return 1;
    const int middleLength = restLength - suffixLength;
    // Filled before the suffix is compared, so middle has a meaning just when the result is 0.
    if (middle) {
        for (int i = 0; i < middleLength; i++)
            middle[i] = rest[i];
        middle[middleLength] = 0;
    }
    return MatchPart(suffix, rest + middleLength, suffixLength);
}

// Returns the length with the terminator: "a*b" with "xy" gives "axyb" and 5. The caller sizes dst
// for the whole text at each '*'.
int ZoStrExpandWildcard(char *dst, const char *pattern, const char *text) {
    if (!pattern) {
        dst[0] = 0;
        return 0;
    }
    int n = 0;
    for (; *pattern; pattern++) {
        if (*pattern != '*')
            dst[n++] = *pattern;
        else if (text)
            for (const char *t = text; *t; t++)
                dst[n++] = *t;
    }
    dst[n++] = 0;
    return n;
}

// After key come pairs of name and int, closed by a null name whose int is the default. That null
// must be passed as a char pointer, because va_arg reads it as one.
int ZoStrLookup(const char *key, ...) {
    va_list args;
    va_start(args, key);
    int result;
    for (;;) {
        const char *name = va_arg(args, const char *);
        // Read before the name is tested, so that the closing pair's value is there to return.
        result = va_arg(args, int);
        if (!name || (key && ZoStrICmp(key, name) == 0))
            break;
    }
    va_end(args);
    return result;
}

int ZoStrCmpCounted(const char *a, const char *b) {
    const int r = ZoStrCmp(a, b);
    return r ? r : ++zostring.strCmpCount;
}

// Counts the terminator in its result, unlike ZoStrCpy: two characters give 3. A null src gives 0
// although a terminator is written.
int ZoWStrCpy(ZoWChar *dst, const ZoWChar *src) {
    if (!src) {
        dst[0] = 0;
        return 0;
    }
    int n = 0;
    while ((dst[n] = src[n]))
        n++;
    return n + 1;
}

void ZoWStrCat(ZoWChar *dst, const ZoWChar *src) {
    if (src)
        ZoWStrCpy(dst + ZoWStrLen(dst), src);
}

int ZoWStrLen(const ZoWChar *s) {
    int n = 0;
    while (s[n])
        n++;
    return n;
}

ZoWChar *ZoIToW(int value, ZoWChar *dst, int base) {
    return IntToText(value, dst, base);
}

void ZoAscToWStr(ZoWChar *dst, const char *src) {
    if (!dst)
        return;
    int n = 0;
    if (src)
        for (; src[n]; n++)
            dst[n] = static_cast<uint8_t>(src[n]);
    dst[n] = 0;
}

void ZoWStrToAsc(char *dst, const ZoWChar *src) {
    if (!dst)
        return;
    int n = 0;
    if (src) {
        for (; src[n]; n++) {
            const ZoWChar u = src[n];
            int c;
            if (u < 256)
                c = u;
            else if (u == 0x2013) // en dash
                c = 150;
            else if (u == 0x2018) // left single quotation mark
                c = 145;
            else if (u == 0x2019) // right single quotation mark
                c = 146;
            else if (u == 0x2026) // ellipsis
                c = 133;
            else if (u == 0x2122) // trade mark sign
                c = 153;
            else
                c = '?';
            dst[n] = static_cast<char>(c);
        }
    }
    dst[n] = 0;
}

// Encodes each unit alone in one to three bytes, so dst needs up to three times the length plus 1:
// 0x20AC becomes E2 82 AC. A null src leaves dst untouched, without a terminator.
void ZoWStrToUTF8(char *dst, const ZoWChar *src) {
    if (!dst || !src)
        return;
    uint8_t *out = reinterpret_cast<uint8_t *>(dst);
    for (; *src; src++) {
        const uint32_t u = *src;
        if (u < 0x80) {
            *out++ = static_cast<uint8_t>(u);
        } else if (u < 0x800) {
            *out++ = static_cast<uint8_t>(0xC0 | (u >> 6));
            *out++ = static_cast<uint8_t>(0x80 | (u & 0x3F));
        } else {
            *out++ = static_cast<uint8_t>(0xE0 | (u >> 12));
            *out++ = static_cast<uint8_t>(0x80 | ((u >> 6) & 0x3F));
            *out++ = static_cast<uint8_t>(0x80 | (u & 0x3F));
        }
    }
    *out = 0;
}

// Decodes one character and returns where the next begins: C3 A9 gives 3 << 6 | 0x29 = 0xE9 and
// src + 2. On the terminator it stores 0 and still steps on, so the caller has to stop at the
// stored 0.
const char *ZoUTF8Decode(ZoWChar *dst, const char *src) {
    const uint8_t *p = reinterpret_cast<const uint8_t *>(src);
    const uint32_t lead = p[0];
    if (lead < 0x80) {
        *dst = static_cast<ZoWChar>(lead);
        return src + 1;
    }
    int length;
    uint32_t u;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        u = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        u = lead & 0x0F;
    } else {
        // Stray continuation bytes and four-byte leads end here; moving on by one byte turns a
        // four-byte character into four reports and four '?'.
        ZO_ERROR("UTF8 character out of unicode range");
        *dst = '?';
        return src + 1;
    }
    for (int i = 1; i < length; i++) {
        // A character cut short by the terminator: stop on the terminator
        // rather than read past it.
        if (!p[i]) {
            *dst = '?';
            return src + i;
        }
        u = (u << 6) | (p[i] & 0x3F);
    }
    *dst = static_cast<ZoWChar>(u);
    return src + length;
}

void ZoStringEmptyHook() {}
