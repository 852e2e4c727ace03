// Text-file parser. Three static records, each with its own 4096-byte read
// buffer; nothing is allocated while parsing. A byte-order mark picks the
// text mode: FF FE little-endian UTF-16, FE FF big-endian UTF-16, EF BB BF
// (or BB EF BF) 8-bit text after the mark. Lines, words and keywords are cut
// at their buffers' sizes; the rest of an overlong line or word is read and
// dropped. A zero byte (a zero unit in UTF-16) ends the file for the parser,
// as does a read failure.
#include "zofpar.h"
#include "zofpar_local.h"

#include <memory>

#include "zoerror.h"
#include "zomemfile.h"
#include "zordpf.h"
#include "zordpi.h"

ZoFParModuleState zofpar;

void ZoFParStateReset() {
    // Rebuilt in place: the record is too big for a temporary on a console
    // thread's stack.
    std::destroy_at(&zofpar);
    std::construct_at(&zofpar);
}

namespace {

constexpr int kLineMax = ZOFPAR_LINE_SIZE - 1;      // 8-bit characters
constexpr int kLineMaxW = ZOFPAR_LINE_SIZE / 2 - 1; // 16-bit units
constexpr int kKeywordSize = 64;
constexpr int kReadTries = 8; // a read that fails this often is not recoverable

int MarkLength(const ZoFPar *p) {
    return p->wide ? 2 : p->utf8Mark ? 3 : 0;
}

bool IsMemFile(ZoFileHandle h) {
    return ZoFileKindOf(h) == ZOFILE_KIND_MEMORY;
}

// The next byte of the file through the buffer; 0 at the end.
int NextByte(ZoFPar *p) {
    if (p->filePos > p->bufferLast) {
        if (p->bufferLast + 1 >= p->fileSize)
            return 0;
        const int last = p->bufferLast > 0 ? p->bufferLast : 0;
        int count = p->fileSize - last;
        if (count > ZOFPAR_BUFFER_SIZE)
            count = ZOFPAR_BUFFER_SIZE;
        // A failed read is not the file's end: it is read again from where
        // the buffer goes on, and a read that never succeeds stops the program.
        int got = ZoFileRead(p->file, p->buffer, count);
        for (int tries = 1; got < 0 && tries < kReadTries; tries++) {
            ZO_DEBUGMSG("ZoFPar - recoverable read failure, retrying");
            ZoFileSeek(p->file, p->bufferLast + 1 + MarkLength(p), ZOFILE_SEEK_SET);
            got = ZoFileRead(p->file, p->buffer, count);
        }
        if (got < 0) {
            ZO_ERROR("ZoFPar - unable to read %s at %d", p->name[0] ? p->name : "its file",
                     p->bufferLast + 1);
            p->fileSize = p->bufferLast + 1; // resumed: the text ends here
            return 0;
        }
        if (got == 0)
            return 0;
        p->bufferStart = p->bufferLast + 1;
        p->bufferLast += got;
    }
    const int index = p->filePos - p->bufferStart;
    if (index < 0 || index >= ZOFPAR_BUFFER_SIZE)
        return 0;
    p->filePos++;
    return p->buffer[index];
}

// The next 16-bit unit in the file's byte order.
int NextUnit(ZoFPar *p) {
    const int first = NextByte(p);
    const int second = NextByte(p);
    return p->wide == 2 ? (first << 8 | second) : (second << 8 | first);
}

ZoFPar *Setup(ZoFileHandle file) {
    ZoFPar *p = nullptr;
    for (int i = 0; i < ZOFPAR_MAX && !p; i++)
        if (!zofpar.records[i].buffer)
            p = &zofpar.records[i];
    if (!p) {
        ZO_ERROR("Too many File Parsers open at once - maximum = %d", ZOFPAR_MAX);
        return nullptr;
    }
    const int index = static_cast<int>(p - zofpar.records);
    *p = ZoFPar{};
    p->buffer = zofpar.buffers[index];
    for (uint8_t &b : zofpar.buffers[index])
        b = 0;
    p->file = file;
    p->depth = -1;
    p->bufferLast = -1;
    p->lineNumber = -1;

    uint8_t mark[3] = {0, 0, 0};
    const int got = ZoFileRead(file, mark, 2);
    const int value = got == 2 ? (mark[0] | mark[1] << 8) : 0;
    if (value == 0xFEFF)
        p->wide = 1;
    else if (value == 0xFFFE)
        p->wide = 2;
    else if ((value == 0xBBEF || value == 0xEFBB) && ZoFileRead(file, mark + 2, 1) == 1 &&
             mark[2] == 0xBF)
        p->utf8Mark = value == 0xBBEF ? 1 : 2;
    if (!p->wide && !p->utf8Mark)
        ZoFileSeek(file, 0, ZOFILE_SEEK_SET);
    p->fileSize = ZoFileHandleSize(file);
    return p;
}

void Free(ZoFPar *p) {
    p->buffer = nullptr;
}

// Skips the rest of a physical line: up to a line feed, a carriage return
// and the byte after it, or the end.
template <typename Read> void SkipToLineEnd(ZoFPar *p, Read read) {
    for (;;) {
        const int c = read(p);
        if (c == 0 || c == '\n')
            return;
        if (c == '\r') {
            read(p);
            return;
        }
    }
}

// One logical line of characters of type C (at most max kept).
template <typename C, typename Read> int GetLine(ZoFPar *p, C *line, int max, Read read) {
    p->lineNumber++;
    p->linePos = 0;
    int length = 0;
    bool content = false;
    bool quote = false;
    auto append = [&](int c) {
        if (length < max)
            line[length++] = static_cast<C>(c);
    };
    for (;;) {
        const int c = read(p);
        if (c == 0)
            break;
        if (c == ' ' || c == '\t') {
            append(c);
        } else if (c == '"') {
            append(c);
            quote = !quote;
            content = true;
        } else if (c == ';' && !quote) {
            SkipToLineEnd(p, read);
            if (content)
                break;
            p->lineNumber++;
            p->linePos = 0;
            length = 0;
        } else if (c == '\n' || c == '\r') {
            if (c == '\r')
                read(p);
            if (length != 0 && content)
                break;
            p->lineNumber++;
            content = false;
        } else {
            append(c);
            content = true;
        }
    }
    line[length] = 0;
    return length;
}

bool In(const char *set, int c) {
    if (!set || c == 0)
        return false;
    for (; *set; set++)
        if (static_cast<unsigned char>(*set) == c)
            return true;
    return false;
}

// One word of the line into word (at most max kept). wide: doubled quotes
// inside quotes are one quote, and an empty quoted word reads on.
template <typename C> int GetWord(ZoFPar *p, const C *line, C *word, int max, bool wide) {
    zofpar.lastWordStart = p->linePos;
    int pos = p->linePos;
    if (pos < 0 || pos > max)
        pos = max; // set from outside the line: its last cell always holds the terminator
    int length = 0;
    bool quote = false;
    bool quoted = false;
    while (pos <= max && line[pos] != 0) {
        int c = static_cast<int>(line[pos]);
        if (!wide)
            c &= 0xFF;
        if (!quote && In(p->tokens, c)) {
            if (length == 0) {
                word[0] = static_cast<C>(c);
                word[1] = 0;
                p->linePos = pos + 1;
                return 1;
            }
            break;
        }
        if (!quote && In(p->separators, c))
            c = ' ';
        if (!quote && (c == ' ' || c == '\t' || c == ',')) {
            if (length != 0)
                break;
        } else if (c == '"') {
            if (wide && quote && pos < max && line[pos + 1] == '"') {
                if (length < max)
                    word[length++] = '"';
                pos++;
            } else {
                quote = !quote;
                quoted = true;
            }
        } else if (length < max) {
            word[length++] = line[pos];
        }
        pos++;
        if (!wide && quoted && !quote && length == 0) {
            p->linePos = pos;
            word[0] = 0;
            return 0;
        }
    }
    p->linePos = pos;
    word[length] = 0;
    return length;
}

// The current word as 8-bit text in a keyword buffer of kKeywordSize bytes.
void Keyword(const ZoFPar *p, char *out) {
    if (p->wide) {
        ZoWChar units[kKeywordSize];
        int n = 0;
        for (; n < kKeywordSize - 1 && p->wordW[n]; n++)
            units[n] = p->wordW[n];
        units[n] = 0;
        ZoWStrToAsc(out, units);
    } else {
        ZoStrNCpy(out, p->word, kKeywordSize);
    }
}

// Reads the next word into text (kKeywordSize bytes); false at the end of the line.
bool NextKeyword(ZoFPar *p, char *text) {
    if (ZoFParGetWord(p) == 0)
        return false;
    Keyword(p, text);
    return true;
}

template <typename Call> int Interpret(ZoFPar *p, Call call) {
    char keyword[kKeywordSize];
    Keyword(p, keyword);
    if (keyword[0] == 0 || keyword[0] == ';')
        return 0;
    if (p->depth >= 0) {
        for (const ZoFParCommand *row = p->commands[p->depth]; row->keyword; row++) {
            if (ZoStrICmp(row->keyword, keyword) == 0) {
                call(row);
                return 1;
            }
        }
    }
    if (zofpar.unknownWordHandler)
        zofpar.unknownWordHandler(p);
    return 0;
}

} // namespace

ZoFPar *ZoFParCreate(const char *name) {
    if (!name || !ZoFileExists(name))
        return nullptr;
    return ZoFParCreateNamedHandle(name, ZoFileOpen(name, ZOFILE_MODE_READ));
}

ZoFPar *ZoFParCreateFromHandle(ZoFileHandle file) {
    return Setup(file);
}

ZoFPar *ZoFParCreateNamedHandle(const char *name, ZoFileHandle file) {
    if (!file)
        return nullptr;
    ZoFPar *p = Setup(file);
    if (!p) {
        ZoFileClose(file);
        return nullptr;
    }
    ZoStrNCpy(p->name, name, ZOFPAR_NAME_SIZE);
    return p;
}

ZoFPar *ZoFParCreateFromMemory(const char *name, const void *address, int size) {
    if (!address || size == 0)
        return nullptr;
    const ZoFileHandle file = ZoMemFileOpen(const_cast<void *>(address), size, 0);
    if (!file)
        return nullptr;
    return ZoFParCreateNamedHandle(name, file);
}

void ZoFParDestroy(ZoFPar *parser) {
    if (!parser)
        return;
    Free(parser);
    if (parser->file)
        ZoFileClose(parser->file);
    parser->file = 0;
}

void ZoFParRelease(ZoFPar *parser) {
    if (parser)
        Free(parser);
}

void ZoFParInit() {
    for (ZoFPar &p : zofpar.records)
        Free(&p);
}

int ZoFParGetLine(ZoFPar *parser) {
    if (parser->wide)
        return GetLine(parser, parser->lineW, kLineMaxW, NextUnit);
    return GetLine(parser, parser->line, kLineMax, NextByte);
}

int ZoFParGetWord(ZoFPar *parser) {
    if (parser->wide)
        return GetWord(parser, parser->lineW, parser->wordW, kLineMaxW, true);
    return GetWord(parser, parser->line, parser->word, kLineMax, false);
}

int ZoFParGetInt(ZoFPar *parser) {
    char text[kKeywordSize];
    if (!NextKeyword(parser, text))
        return 0;
    if (text[0] == '$')
        return static_cast<int>(ZoHexStringToI(text + 1));
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return static_cast<int>(ZoHexStringToI(text + 2));
    return ZoAToI(text);
}

float ZoFParGetFloat(ZoFPar *parser) {
    char text[kKeywordSize];
    return NextKeyword(parser, text) ? ZoAToF(text) : 0.0f;
}

void ZoFParGetFloatOrUnget(ZoFPar *parser, float *value) {
    char text[kKeywordSize];
    if (!NextKeyword(parser, text) || !value)
        return;
    *value = ZoAToF(text);
    if (*value == 0.0f)
        parser->linePos = zofpar.lastWordStart;
}

int ZoFParEvalInt(ZoFPar *parser) {
    char text[kKeywordSize];
    return NextKeyword(parser, text) ? ZoRdpiEval(text) : 0;
}

float ZoFParEvalFloat(ZoFPar *parser) {
    char text[kKeywordSize];
    return NextKeyword(parser, text) ? ZoRdpfEval(text) : 0.0f;
}

int ZoFParGetChar(ZoFPar *parser) {
    return NextByte(parser);
}

int ZoFParGetWChar(ZoFPar *parser) {
    return NextUnit(parser);
}

void ZoFParGetPos(ZoFPar *parser, ZoFParState *state) {
    *state = {parser->lineNumber, parser->linePos, parser->filePos, parser->bufferStart,
              parser->bufferLast};
}

// A position outside what the buffer holds empties it and moves the file
// there, so the next character is read from the restored position.
void ZoFParSetPos(ZoFPar *parser, const ZoFParState *state) {
    parser->lineNumber = state->lineNumber;
    parser->linePos = state->linePos;
    parser->filePos = state->filePos;
    if (state->filePos >= parser->bufferStart && state->filePos <= parser->bufferLast)
        return;
    parser->bufferStart = state->filePos;
    parser->bufferLast = state->filePos - 1;
    ZoFileSeek(parser->file, state->filePos + MarkLength(parser), ZOFILE_SEEK_SET);
}

void ZoFParUngetWord(ZoFPar *parser) {
    parser->linePos = zofpar.lastWordStart;
}

int ZoFParPushCommands(ZoFPar *parser, const ZoFParCommand *table) {
    if (parser->depth >= ZOFPAR_STACK_SIZE - 1)
        return -1;
    parser->commands[++parser->depth] = table;
    return parser->depth;
}

// The stack holds both row kinds; ZoFParInterpretWordArg reads them back as
// ZoFParCommandArg rows.
int ZoFParPushCommandsAlt(ZoFPar *parser, const ZoFParCommandArg *table) {
    return ZoFParPushCommands(parser, reinterpret_cast<const ZoFParCommand *>(table));
}

int ZoFParPopCommands(ZoFPar *parser) {
    const int result = parser->depth - 1;
    if (parser->depth >= 0)
        parser->depth--;
    return result;
}

int ZoFParInterpretWord(ZoFPar *parser) {
    return Interpret(parser, [parser](const ZoFParCommand *row) { row->handler(parser); });
}

int ZoFParInterpretWordArg(ZoFPar *parser, void *arg) {
    return Interpret(parser, [parser, arg](const ZoFParCommand *row) {
        reinterpret_cast<const ZoFParCommandArg *>(row)->handler(parser, arg);
    });
}

ZoFParHandler ZoFParSetUnknownWordHandler(ZoFParHandler handler) {
    const ZoFParHandler previous = zofpar.unknownWordHandler;
    zofpar.unknownWordHandler = handler;
    return previous;
}

void ZoFParSuspend(ZoFPar *parser) {
    if (IsMemFile(parser->file))
        return;
    if (parser->name[0] == 0 || parser->file == 0) {
        ZO_ERROR("Cannot resume a fileparser that was not created with ZoFParCreate - therefore, "
                 "cannot suspend it");
        return;
    }
    ZoFileClose(parser->file);
    parser->file = 0;
}

void ZoFParResume(ZoFPar *parser) {
    if (IsMemFile(parser->file))
        return;
    if (parser->name[0] == 0) {
        ZO_ERROR("Cannot resume a fileparser that was not created with ZoFParCreate");
        return;
    }
    if (parser->file) // not suspended: the reopened handle replaces it
        ZoFileClose(parser->file);
    parser->file = ZoFileOpen(parser->name, ZOFILE_MODE_READ);
    if (!parser->file) {
        ZO_ERROR("ZoFParResume - failed to reopen file!");
        return;
    }
    ZoFileSeek(parser->file, parser->filePos + MarkLength(parser), ZOFILE_SEEK_SET);
    parser->bufferLast = parser->filePos - 1;
}
