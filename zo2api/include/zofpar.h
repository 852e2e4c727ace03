#pragma once
// Text-file parser: hands out logical lines of an 8-bit or UTF-16 text file
// (comments and blank lines removed), splits them into words, converts words
// to numbers and dispatches keywords through a stack of command tables.
// At most three parsers are open at once.
#include <cstdint>

#include "zofile.h"
#include "zostring.h"

struct ZoFPar;
typedef void (*ZoFParHandler)(ZoFPar *parser);
typedef void (*ZoFParHandlerArg)(ZoFPar *parser, void *arg);

// One row of a command table; a row with a null keyword ends the table.
struct ZoFParCommand {
    const char *keyword;
    ZoFParHandler handler;
};
// The row of a table for ZoFParInterpretWordArg (pushed with ZoFParPushCommandsAlt).
struct ZoFParCommandArg {
    const char *keyword;
    ZoFParHandlerArg handler;
};
static_assert(sizeof(ZoFParCommand) == 8 && sizeof(ZoFParCommandArg) == 8);

constexpr int ZOFPAR_MAX = 3;
constexpr int ZOFPAR_BUFFER_SIZE = 4096;
constexpr int ZOFPAR_NAME_SIZE = 256;
constexpr int ZOFPAR_LINE_SIZE = 512; // bytes: 511 characters or 255 units, terminated
constexpr int ZOFPAR_STACK_SIZE = 8;

struct ZoFPar {
    uint8_t *buffer;             // the record's read buffer; null while the record is free
    ZoFileHandle file;           // 0 while suspended
    char name[ZOFPAR_NAME_SIZE]; // empty unless created by name
    union {
        char line[ZOFPAR_LINE_SIZE];
        ZoWChar lineW[ZOFPAR_LINE_SIZE / 2]; // when wide
    };
    union {
        char word[ZOFPAR_LINE_SIZE];
        ZoWChar wordW[ZOFPAR_LINE_SIZE / 2]; // when wide
    };
    int32_t lineNumber;  // -1 before the first line; counts every physical line passed
    int32_t linePos;     // next character of the line for the word reader
    int32_t filePos;     // bytes taken since the start (after any byte-order mark)
    int32_t bufferStart; // file position of the buffer's first byte
    int32_t bufferLast;  // file position of the buffer's last valid byte; -1: empty
    const ZoFParCommand *commands[ZOFPAR_STACK_SIZE];
    int32_t depth;          // top table; -1: empty stack
    int32_t fileSize;       // bytes, taken at creation
    uint8_t wide;           // 0: 8-bit text; 1: UTF-16 marked FF FE; 2: marked FE FF (big-endian)
    uint8_t utf8Mark;       // 1: starts EF BB BF; 2: starts BB EF BF
    const char *separators; // extra characters read as a blank; may be null
    const char *tokens;     // characters that are a word of their own; may be null
};
static_assert(sizeof(ZoFPar) == 1360);
static_assert(__builtin_offsetof(ZoFPar, line) == 264 && __builtin_offsetof(ZoFPar, word) == 776);
static_assert(__builtin_offsetof(ZoFPar, commands) == 1308 &&
              __builtin_offsetof(ZoFPar, wide) == 1348);

// Reading position of a parser (ZoFParGetPos, ZoFParSetPos).
struct ZoFParState {
    int32_t lineNumber;
    int32_t linePos;
    int32_t filePos;
    int32_t bufferStart;
    int32_t bufferLast;
};

// Creation: the parser, or 0. A missing file gives 0 without a report; a
// fourth parser is a fatal report.
ZoFPar *ZoFParCreate(const char *name);
ZoFPar *ZoFParCreateFromHandle(ZoFileHandle file); // no name: cannot be suspended
ZoFPar *ZoFParCreateNamedHandle(const char *name,
                                ZoFileHandle file); // closes file when no record is free
ZoFPar *ZoFParCreateFromMemory(const char *name, const void *address, int size);
void ZoFParDestroy(ZoFPar *parser); // closes the file
void ZoFParRelease(ZoFPar *parser); // leaves the file open
void ZoFParInit();

// The next logical line's length (leading blanks included); 0 at the end.
int ZoFParGetLine(ZoFPar *parser);
// The next word of the line into parser->word; its length, 0 when none.
int ZoFParGetWord(ZoFPar *parser);
int ZoFParGetInt(ZoFPar *parser); // '$' or "0x": hexadecimal; empty: 0
float ZoFParGetFloat(ZoFPar *parser);
// Stores a non-empty word's value through value (may be null); a value of 0.0
// leaves the word to be read again.
void ZoFParGetFloatOrUnget(ZoFPar *parser, float *value);
int ZoFParEvalInt(ZoFPar *parser);     // the word as an integer expression; empty: 0
float ZoFParEvalFloat(ZoFPar *parser); // the word as a float expression; empty: 0.0
int ZoFParGetChar(ZoFPar *parser);     // next raw byte of the file, bypassing lines; 0 at the end
int ZoFParGetWChar(ZoFPar *parser);    // next raw 16-bit unit; 0 at the end
void ZoFParGetPos(ZoFPar *parser, ZoFParState *state);
void ZoFParSetPos(ZoFPar *parser, const ZoFParState *state);
void ZoFParUngetWord(ZoFPar *parser); // back to where the last word (of any parser) began

// Dispatch: push returns the new depth or -1 on a full stack; pop returns
// the depth less one (-2 on an empty stack).
int ZoFParPushCommands(ZoFPar *parser, const ZoFParCommand *table);
int ZoFParPushCommandsAlt(ZoFPar *parser, const ZoFParCommandArg *table);
int ZoFParPopCommands(ZoFPar *parser);
// 1 when a row of the top table matched the word and its handler ran, else
// 0 (an unmatched word goes to the unknown-word handler, if any).
int ZoFParInterpretWord(ZoFPar *parser);
int ZoFParInterpretWordArg(ZoFPar *parser, void *arg);
ZoFParHandler ZoFParSetUnknownWordHandler(ZoFParHandler handler); // returns the previous one

// Suspend closes a named parser's file and keeps its position; resume
// reopens it there. Parsers on memory files are left alone.
void ZoFParSuspend(ZoFPar *parser);
void ZoFParResume(ZoFPar *parser);
