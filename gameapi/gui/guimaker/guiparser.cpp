// The interface script reader: one pass over a ".gui" script and its
// includes, every name looked up when its line is read. Blocks push their
// object on the object stack and their keyword table on the parser; a block
// that makes no object pushes an inert placeholder with a table of its own
// that knows only "Begin" and "End", so its lines change nothing.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "gameapi/gui/guimaker/guimaker.h"
#include "zofpar.h"
#include "zostrtab.h"

namespace {

// Builds interface objects by running a script as keyword callbacks: ReadAll hands the first word
// of each line to the parser's current table, and the handler takes its arguments from the rest of
// the line. Handlers are not given an object; they ask for the one on top of the stack by type and
// do nothing if it is of another kind. fnBegin and fnEnd move the object stack and the table stack
// together. An include gets its own parser but shares the object stack and the defines. Because
// names are looked up at once, whatever a line refers to must already exist.
GUINamed &inertObject = GuiMaker.inertObject; // a block that made nothing; never changed
// Whether each open block pushed a table: GuiMaker.tablePushed, by depth.

GUIMaker *M() {
    return g_guiMaker;
}
GUINamed *CurrentObject() {
    return GuiMaker.current;
}
// The cast is sound only because m_type is checked first. The placeholder is ruled out separately,
// so no handler can write to it.
template <class T> T *CurrentAs(int type) {
    GUINamed *c = CurrentObject();
    return c && c != &inertObject && c->m_type == type ? static_cast<T *>(c) : nullptr;
}
GUIWindow *Win() {
    return CurrentAs<GUIWindow>(GUITYPE_WINDOW);
}

// Copies at most size - 1 characters.
void CopyCut(char *dst, size_t size, const char *src) {
    // The size must be at least 1, since the terminator takes one byte: "abcdef" into 4 bytes
    // gives "abc".
    size_t n = std::strlen(src);
    if (n >= size)
        n = size - 1;
    std::memcpy(dst, src, n);
    dst[n] = 0;
}

// Copies the next word, lower-cased when asked; false when there is none.
bool Word(ZoFPar *p, char *out, size_t size, bool lower) {
    // The output is emptied when the line has run out, so callers that ignore the result still
    // hold a terminated string.
    if (!ZoFParGetWord(p)) {
        out[0] = 0;
        return false;
    }
    CopyCut(out, size, p->word);
    if (lower)
        ZoStrLwr(out);
    return true;
}

// Zero from GetDefine counts as no define, and the word itself is then read as a number.
float NumWord(const char *w) {
    const float d = M()->GetDefine(w);
    return d != 0 ? d : ZoAToF(w);
}

// The numeric rule: a define of non-zero value, else the decimal word.
float Num(ZoFPar *p, bool *present = nullptr) {
    // A missing word reads as 0, so trailing arguments may be left off a line.
    const bool got = ZoFParGetWord(p) != 0;
    if (present)
        *present = got;
    return got ? NumWord(p->word) : 0;
}
// The number passes through a float: fractions are cut toward zero, 2.9 giving 2, and whole
// numbers above 16777216 may lose their last digits.
int Int(ZoFPar *p) {
    return GUIClampInt(Num(p));
}
// Four numbers, the first in the lowest byte: "255 128 0 127" gives 0x7F0080FF. Only the low byte
// of each counts, so 256 gives 0, and missing ones are 0.
uint32_t Colour(ZoFPar *p) {
    uint32_t c = 0;
    for (int s = 0; s < 32; s += 8)
        c |= (uint32_t(Int(p)) & 0xFF) << s;
    return c;
}

// Handlers may read further lines themselves, as fnBegin does when it skips a block; the loop
// simply goes on from where they stopped. Lines without a word are passed over.
void ReadAll(ZoFPar *p) {
    while (ZoFParGetLine(p))
        if (ZoFParGetWord(p))
            ZoFParInterpretWord(p);
}

// Declared ahead because the handlers name the tables and the tables name the handlers.
extern const ZoFParCommand kTopTable[], kFontTable[], kImageTable[], kMovieTable[], kIconTable[],
    kStyleTable[], kWindowTable[], kInertTable[];

void PushObject(ZoFPar *p, GUINamed *o, const ZoFParCommand *table) {
    if (!GuiMaker.objects.Push(o))
        return;
    GuiMaker.current = o;
    // The flag is stored under the count after the push, so the outermost block uses index 1.
    // fnEnd reads it to pop a table only if one was really pushed.
    GuiMaker.tablePushed[GuiMaker.objects.count] = ZoFParPushCommands(p, table) >= 0;
}

// Makes the object from the current databank's pools and files it in that databank at once, before
// any of its lines are read. Null means the block made nothing; fnBegin then pushes the
// placeholder in its place.
GUINamed *BeginObject(int type) {
    GUIMaker *m = M();
    GUIDatabank *d = m->Bank(m->m_currentDatabank);
    GUIPool *pools = d->m_pools;
    GUIWindow *parent = Win();
    // The asset types from font to style may not be nested in a window. The test relies on those
    // type codes being contiguous.
    if (type >= GUITYPE_FONT && type <= GUITYPE_STYLE &&
        (parent || CurrentObject() == &inertObject)) {
        ZO_DEBUGMSG("GUI %s block inside a window: skipped", GUITypeNames[type]);
        return nullptr;
    }
    switch (type) {
    case GUITYPE_FONT:
        if (GUIFont *f = GUINew<GUIFont>(&pools[GUIPOOL_FONT])) {
            // GUIFont starts with bank 0, so the bank is set here; GUIImage and GUIMovie take
            // theirs in their constructors.
            f->m_bank = uint8_t(m->m_currentDatabank);
            d->m_fonts.Append(f);
            return f;
        }
        return nullptr;
    case GUITYPE_IMAGE:
        if (GUIImage *o = GUINew<GUIImage>(&pools[GUIPOOL_IMAGE])) {
            d->m_images.Append(o);
            return o;
        }
        return nullptr;
    case GUITYPE_MOVIE:
        if (GUIMovie *o = GUINew<GUIMovie>(&pools[GUIPOOL_MOVIE])) {
            d->m_movies.Append(o);
            return o;
        }
        return nullptr;
    case GUITYPE_ICON:
        if (GUIIcon *o = GUINew<GUIIcon>(&pools[GUIPOOL_ICON])) {
            d->m_icons.Append(o);
            return o;
        }
        return nullptr;
    case GUITYPE_STYLE:
        if (GUIStyle *o = GUINew<GUIStyle>(&pools[GUIPOOL_STYLE])) {
            d->m_styles.Append(o);
            return o;
        }
        return nullptr;
    case GUITYPE_WINDOW:
    case GUITYPE_TEXT:
    case GUITYPE_BUTTON:
    case GUITYPE_LIST: {
        // Text, button and list blocks make the same GUIWindow as a window block. The part that
        // sets them apart is added by TextPart, ButtonPart or ListPart when a line first needs it.
        if (CurrentObject() == &inertObject)
            return nullptr;
        GUIWindow *w = GUINew<GUIWindow>(&pools[GUIPOOL_WINDOW]);
        if (!w) {
            ZO_DEBUGMSG("Null Pointer");
            return nullptr;
        }
        w->m_state = 0;
        // Windows let input through by default; a BlockInput line clears this flag again.
        w->m_windowFlags |= GUIWF_NOBLOCKINPUT;
        if (!parent) {
            d->m_windows.InsertSorted(w);
        } else if (parent->m_list && parent->m_list->m_dynamicQuery) {
            // The first block inside a dynamic list becomes its template and is not linked among
            // the children. Later blocks are still returned, so their lines are read, but they are
            // attached to neither the list nor the window. The list's Dynamic line must therefore
            // come before its template block.
            if (!parent->m_list->m_template)
                parent->m_list->m_template = w;
            else
                ZO_DEBUGMSG("Too many template windows in dynamic list!");
        } else {
            parent->m_children.InsertSorted(w);
            w->m_parent = parent;
        }
        return w;
    }
    default:
        return nullptr;
    }
}

void Token(int id, int size, const void *data) {
    M()->AddToken(id, size, data);
}

// Window, text, button and list blocks share one table, so any of them accepts the keywords of
// all.
const ZoFParCommand *TableOf(int type) {
    switch (type) {
    case GUITYPE_FONT:
        return kFontTable;
    case GUITYPE_IMAGE:
        return kImageTable;
    case GUITYPE_MOVIE:
        return kMovieTable;
    case GUITYPE_ICON:
        return kIconTable;
    case GUITYPE_STYLE:
        return kStyleTable;
    default:
        return kWindowTable;
    }
}

bool IsSkippedPlatform(const char *w) {
    static const char *const kOthers[] = {"PLAT_PC", "PLAT_B", "PLAT_C",
                                          "PLAT_D",  "PLAT_E", "PLAT_F"};
    for (const char *o : kOthers)
        if (ZoStrICmp(w, o) == 0)
            return true;
    return false;
}

void fnBegin(ZoFPar *p) {
    char type[64];
    Word(p, type, sizeof type, false);
    // A second word may limit the block to a platform. One that is not on the skip list is put
    // back and the block is read as usual.
    const bool platform = ZoFParGetWord(p) != 0;
    if (platform && IsSkippedPlatform(p->word)) {
        // Skipped to the first "End", the type word included; its line goes.
        if (ZoStrICmp(type, "End") == 0)
            return;
        // The skip does not count nested Begin lines, so only a block without inner blocks is
        // passed over whole. The end of the file also stops it.
        for (;;) {
            if (ZoFParGetWord(p)) {
                if (ZoStrICmp(p->word, "End") == 0)
                    return;
            } else if (!ZoFParGetLine(p)) {
                return;
            }
        }
    }
    if (platform)
        ZoFParUngetWord(p);
    // GetTypeIndex gives -1 for an unknown word, which falls outside the range and makes an inert
    // block.
    const int code = GUIMaker::GetTypeIndex(type);
    const bool block = code >= GUITYPE_FONT && code <= GUITYPE_LIST;
    GUINamed *o = block ? BeginObject(code) : nullptr;
    if (!block) {
        ZO_DEBUGMSG("Unknown type %d", code);
        ZO_DEBUGMSG("Unknown type %s after begin", type);
    }
    if (o) {
        PushObject(p, o, TableOf(code));
        // The type code is recorded as two bytes, low byte first.
        const uint8_t rec[2] = {uint8_t(code & 0xFF), uint8_t(code >> 8 & 0xFF)};
        Token(GUITOK_BEGIN, 2, rec);
    } else {
        // A block that failed must still push something, or its End would close the block around
        // it.
        PushObject(p, &inertObject, kInertTable);
    }
}

void fnEnd(ZoFPar *p) {
    // The create event fires before the pop, when the window's lines and inner blocks have all
    // been read, so its handler meets the finished window.
    if (GUIWindow *w = Win())
        w->FireEvent(GUIEV_CREATE);
    // Taken before the pop, because PushObject stored the table flag under this count.
    const int depth = GuiMaker.objects.count;
    GuiMaker.objects.Pop();
    GuiMaker.current = GuiMaker.objects.count > 0 ? GuiMaker.objects.Top() : nullptr;
    // An object pushed by GUIBeginObject has a false flag, so no parser table is popped for it. A
    // stray End at depth 0 pops none either.
    if (depth > 0 && GuiMaker.tablePushed[depth])
        ZoFParPopCommands(p);
    if (depth > 0)
        GuiMaker.tablePushed[depth] = false;
    Token(GUITOK_END, 0, nullptr);
}

// Builds "<include path>\<name>.GUI", bounded; false when it does not fit.
bool IncludeName(ZoFPar *p, char *out, size_t size) {
    char name[512];
    Word(p, name, sizeof name, false);
    // With the path "data" and the name "menu" this gives "data\menu.GUI". snprintf returns the
    // full length wanted, so a result of size or more means the text was cut, and the include is
    // dropped rather than opened under a shortened name.
    const int n = std::snprintf(out, size, "%s\\%s.GUI", GuiMaker.includePath, name);
    if (n < 0 || size_t(n) >= size) {
        ZO_WARNING("GUI include name too long: %s\\%s.GUI", GuiMaker.includePath, name);
        return false;
    }
    return true;
}

void fnInclude(ZoFPar *p) {
    char file[96];
    if (!IncludeName(p, file, sizeof file))
        return;
    // The parser is suspended while a second one reads the included file, then carries on after
    // this line. The included file starts with the top-level keywords.
    ZoFParSuspend(p);
    M()->ParseInclude(file);
    ZoFParResume(p);
}

void fnWindowInclude(ZoFPar *p) {
    char file[96];
    if (!IncludeName(p, file, sizeof file))
        return;
    // The included file starts with the window keywords, so its lines change the window that holds
    // the Include line.
    ZoFParSuspend(p);
    M()->ParseWindowInclude(file);
    ZoFParResume(p);
}

void fnPath(ZoFPar *p) {
    // The path serves all later includes until the next Path line, including those in nested
    // files. A Path line without a word empties it.
    Word(p, GuiMaker.includePath, sizeof GuiMaker.includePath, false);
}

void fnDisplay(ZoFPar *p) {
    // The width is read before the height, as the two declarations are evaluated in order.
    const int w = Int(p), h = Int(p);
    if (w > 0 && h > 0)
        M()->SetVirtualSize(int16_t(w), int16_t(h));
    // Each size is stored low byte first: 640 becomes 0x80, 0x02. The record is written even when
    // the size was not positive and so not applied.
    const uint8_t rec[4] = {uint8_t(w & 0xFF), uint8_t(w >> 8 & 0xFF), uint8_t(h & 0xFF),
                            uint8_t(h >> 8 & 0xFF)};
    Token(GUITOK_DISPLAY, 4, rec);
}

void fnDefine(ZoFPar *p) {
    char name[512];
    Word(p, name, sizeof name, false);
    // The value goes through Num, so it may be an earlier define: after "Define A 5", the line
    // "Define B A" makes B 5 too.
    M()->AddDefine(name, Num(p));
}

void fnLanguage(ZoFPar *p) {
    static const struct {
        const char *word;
        int index;
    } kLanguages[] = {{"japanese", 0},   {"english", 1}, {"french", 2}, {"spanish", 3},
                      {"german", 4},     {"italian", 5}, {"dutch", 6},  {"portuguese", 7},
                      {"norwegian", 10}, {"finnish", 11}};
    char lang[64], file[256], column[64], alt[64];
    Word(p, lang, sizeof lang, false);
    Word(p, file, sizeof file, false);
    Word(p, column, sizeof column, false);
    Word(p, alt, sizeof alt, false);
    int index = -1;
    for (const auto &l : kLanguages)
        if (ZoStrICmp(lang, l.word) == 0)
            index = l.index;
    // An unsupported language is treated as index 1, English, so its file and column are
    // registered there.
    if (index < 0) {
        ZO_DEBUGMSG("Language \"%s\" not supported", lang);
        index = 1;
    }
    ZoFParSuspend(p);
    M()->SetLanguageInfo(index, file, column, alt);
    // Strings are loaded only for the language in use. Text, Tooltip and OnEvent lines look
    // strings up as they are read, so this line must come before them.
    if (index == M()->m_language) {
        M()->LoadStrings();
        GUISetKeyboardChars(ZoStringTableFind("VK_LETTERS"));
    }
    ZoFParResume(p);
    // The record's size is one byte: the name is cut to fit it.
    uint8_t rec[255];
    // Two of the 255 bytes hold the index and the length, which leaves at most 253 for the name.
    const size_t k = std::min(std::strlen(alt), sizeof rec - 2);
    rec[0] = uint8_t(index);
    rec[1] = uint8_t(k);
    std::memcpy(rec + 2, alt, k);
    Token(GUITOK_LANGUAGE, int(2 + k), rec);
}

void fnDatabank(ZoFPar *p) {
    // The index is narrowed to a signed byte before the test, so 200 becomes -56 and is refused
    // below.
    const int8_t bank = int8_t(ZoFParGetInt(p));
    char file[256];
    Word(p, file, sizeof file, false);
    if (bank < 0) {
        ZO_ERROR("Bad databank index");
        return;
    }
    M()->SetDatabankFile(bank, file);
    // The rest of the record starts as zeros, so shorter names are padded. A name of 32 characters
    // or more fills it with no terminator.
    uint8_t rec[33] = {uint8_t(bank)};
    std::memcpy(rec + 1, file, std::min(std::strlen(file), size_t(32)));
    Token(GUITOK_DATABANK, 33, rec);
}

void fnPakFile(ZoFPar *p) {
    const int8_t bank = int8_t(ZoFParGetInt(p));
    char name[256];
    Word(p, name, sizeof name, false);
    const int8_t autoload = int8_t(ZoFParGetInt(p));
    if (bank < 0) {
        ZO_ERROR("Bad PakFile index");
        return;
    }
    M()->AddPakFile(bank, name, autoload);
    uint8_t rec[33] = {uint8_t(bank), uint8_t(autoload)};
    // Index and autoload take two bytes, so one byte less is left for the name than in a databank
    // record.
    std::memcpy(rec + 2, name, std::min(std::strlen(name), size_t(31)));
    Token(GUITOK_PAKFILE, 33, rec);
}

void fnGUIName(ZoFPar *p) {
    GUINamed *o = CurrentObject();
    // The placeholder is shared by all inert blocks and must stay unnamed.
    if (!o || o == &inertObject)
        return;
    char name[512];
    Word(p, name, sizeof name, false);
    // At most 35 characters are accepted. A longer name is refused rather than cut, and the object
    // keeps the name it had.
    if (std::strlen(name) >= 36) {
        ZO_ERROR("fnGUIName : (\"%s\") too long", name);
        return;
    }
    o->SetName(name);
}

// A file word cut to 35 characters and lower-cased.
void FileWord(char *dst, const char *src) {
    CopyCut(dst, 36, src);
    ZoStrLwr(dst);
}

void fnFontFile(ZoFPar *p) {
    if (GUIFont *f = CurrentAs<GUIFont>(GUITYPE_FONT)) {
        ZoFParGetWord(p);
        FileWord(f->m_file, p->word);
    }
}

// Styles multiply their font size by this scale when their Font line is read, so the font's Scale
// line must come first.
void fnFontScale(ZoFPar *p) {
    if (GUIFont *f = CurrentAs<GUIFont>(GUITYPE_FONT)) {
        f->m_scale[0] = ZoFParGetFloat(p);
        f->m_scale[1] = ZoFParGetFloat(p);
    }
}

void fnImageFile(ZoFPar *p) {
    GUIImage *im = CurrentAs<GUIImage>(GUITYPE_IMAGE);
    if (!im)
        return;
    char word[512], joined[600];
    Word(p, word, sizeof word, false);
    // The first "#sku" is replaced by "PS2": "logo#sku.tex" is split into "logo" and ".tex",
    // joined as "logoPS2.tex", and stored by FileWord as "logops2.tex".
    if (char *sku = ZoStrIStr(word, "#sku")) {
        *sku = 0;
        std::snprintf(joined, sizeof joined, "%sPS2%s", word, sku + 4);
    } else {
        std::snprintf(joined, sizeof joined, "%s", word);
    }
    FileWord(im->m_file, joined);
}

void fnImageAlpha(ZoFPar *p) {
    GUIImage *im = CurrentAs<GUIImage>(GUITYPE_IMAGE);
    if (!im)
        return;
    static const struct {
        const char *word;
        uint8_t blend;
    } kBlends[] = {{"0", 0},       {"OFF", 0},    {"ADD", 2},  {"SUB", 3},
                   {"LIGHTEN", 4}, {"DARKEN", 5}, {"SCALE", 6}};
    ZoFParGetWord(p);
    // A word missing from the table leaves blend 1, the value a new image starts with.
    im->m_blend = 1;
    for (const auto &b : kBlends)
        if (ZoStrICmp(p->word, b.word) == 0)
            im->m_blend = b.blend;
}

void fnImageClamped(ZoFPar *) {
    if (GUIImage *im = CurrentAs<GUIImage>(GUITYPE_IMAGE))
        im->m_imageFlags |= GUIIMAGE_CLAMPED;
}

void fnImageUnfiltered(ZoFPar *) {
    if (GUIImage *im = CurrentAs<GUIImage>(GUITYPE_IMAGE))
        im->m_imageFlags |= GUIIMAGE_UNFILTERED;
}

void fnMovieFile(ZoFPar *p) {
    if (GUIMovie *mv = CurrentAs<GUIMovie>(GUITYPE_MOVIE)) {
        char joined[600];
        ZoFParGetWord(p);
        // The extension is added before the cut to 35 characters, so a name above 31 characters
        // loses part of it.
        std::snprintf(joined, sizeof joined, "%s.m2v", p->word);
        FileWord(mv->m_file, joined);
    }
}

void fnImage(ZoFPar *p) {
    if (GUIIcon *ic = CurrentAs<GUIIcon>(GUITYPE_ICON)) {
        char name[512];
        Word(p, name, sizeof name, true);
        // An image that is not found leaves the icon without one; unless a movie is set, Resolve
        // then keeps failing and there is nothing to draw.
        ic->m_image = M()->FindImage(name);
        if (!ic->m_image)
            ZO_DEBUGMSG("fnImage : failed to find image %s", name);
    }
}

void fnMovie(ZoFPar *p) {
    if (GUIIcon *ic = CurrentAs<GUIIcon>(GUITYPE_ICON)) {
        char name[512];
        Word(p, name, sizeof name, true);
        // An icon may have both an image and a movie; Draw prefers the movie's material where
        // there is one.
        ic->m_movie = M()->FindMovie(name);
        if (!ic->m_movie)
            ZO_DEBUGMSG("fnMovie : failed to find movie %s", name);
    }
}

// Four numbers in pixels: left, top, width, height. GUIIcon::Resolve later divides them by the
// image size.
void fnIconCoords(ZoFPar *p) {
    if (GUIIcon *ic = CurrentAs<GUIIcon>(GUITYPE_ICON))
        for (float &c : ic->m_coords)
            c = Num(p);
}

void fnIconColour(ZoFPar *p) {
    // A new icon has colour 0, which tints everything to 0, so an icon needs this line; "127 127
    // 127 127" leaves the drawing colour as it is.
    if (GUIIcon *ic = CurrentAs<GUIIcon>(GUITYPE_ICON))
        ic->m_colour = Colour(p);
}

void fnIconUVScroll(ZoFPar *p) {
    // Given in pixels of the image and turned into texture units by GUIIcon::Resolve. A value
    // other than 0 also makes the texture repeat on that axis.
    if (GUIIcon *ic = CurrentAs<GUIIcon>(GUITYPE_ICON)) {
        ic->m_uvScroll[0] = Num(p);
        ic->m_uvScroll[1] = Num(p);
    }
}

void fnIconSolid(ZoFPar *) {
    if (GUIIcon *ic = CurrentAs<GUIIcon>(GUITYPE_ICON))
        ic->m_solid = 1;
}

GUIStyle *Style() {
    return CurrentAs<GUIStyle>(GUITYPE_STYLE);
}

void fnGUIStyleFont(ZoFPar *p) {
    GUIStyle *s = Style();
    if (!s)
        return;
    char name[512];
    Word(p, name, sizeof name, true);
    // Language 0 puts the font named "japanese" in place of whatever the style asks for; the named
    // font is used only if that one is missing.
    GUIFont *f = M()->m_language == 0 ? M()->FindFont("japanese") : nullptr;
    if (!f)
        f = M()->FindFont(name);
    if (!f)
        ZO_DEBUGMSG("fnGUIStyleFont : failed to find font %s", name);
    s->m_font = f;
    // After the name come four colour numbers, then width and height. They are read in this order
    // even when no font was found.
    s->m_fontColour = Colour(p);
    const float w = Num(p), h = Num(p);
    // Without a font there is no scale: the sizes stay as read.
    s->m_fontSize[0] = GUIClampInt(f ? w * f->m_scale[0] : w);
    // The scale is applied once, here, and the fraction is then cut: 15 at scale 1.5 is 22.5 and
    // is stored as 22.
    s->m_fontSize[1] = GUIClampInt(f ? h * f->m_scale[1] : h);
}

void fnGUIStyleBackgroundIcon(ZoFPar *p) {
    if (GUIStyle *s = Style()) {
        char name[512];
        Word(p, name, sizeof name, true);
        s->m_backgroundIcon = M()->FindIcon(name);
        if (!s->m_backgroundIcon)
            ZO_DEBUGMSG("fnGUIStyleBackgroundIcon : failed to find icon %s", name);
    }
}

void fnStyleBackgroundColour(ZoFPar *p) {
    if (GUIStyle *s = Style())
        s->m_backgroundColour = Colour(p);
}

void fnGUIStyleBorderIcon(ZoFPar *p) {
    if (GUIStyle *s = Style())
        for (int i = 0; i < 8; i++) {
            char name[512];
            Word(p, name, sizeof name, true);
            s->m_borderIcons[i] = name[0] ? M()->FindIcon(name) : nullptr;
            if (!s->m_borderIcons[i])
                ZO_DEBUGMSG("fnGUIStyleBorderIcon : failed to find icon %d %s", i, name);
        }
}

void fnStyleBorderColour(ZoFPar *p) {
    if (GUIStyle *s = Style())
        s->m_borderColour = Colour(p);
}
void fnStyleBorderThickness(ZoFPar *p) {
    if (GUIStyle *s = Style())
        s->m_borderThickness = Num(p);
}
void fnStyleOutline(ZoFPar *p) {
    if (GUIStyle *s = Style())
        s->m_outline = Num(p);
}
void fnStyleOutlineColour(ZoFPar *p) {
    if (GUIStyle *s = Style())
        s->m_outlineColour = Colour(p);
}

// Binds the query the next word names, for the "?" forms.
void QueryWord(ZoFPar *p, GUIWindow *w, int kind) {
    // The "?" is a word of its own and the query's name follows it, as in "Text ? name".
    char name[512];
    Word(p, name, sizeof name, false);
    SetQuery(w, name, kind);
}

// A value of a key line: "?" binds a query (value 0); absent takes fallback.
float KeyValue(ZoFPar *p, GUIWindow *w, int queryKind, float fallback) {
    if (!ZoFParGetWord(p))
        return fallback;
    // A negative query kind means the value cannot be bound, so there a "?" is read like any other
    // word.
    if (queryKind >= 0 && p->word[0] == '?') {
        QueryWord(p, w, queryKind);
        return 0;
    }
    // Defines work for key values just as they do for plain numbers.
    return NumWord(p->word);
}

// Reads up to three pairs, a and b alternating, and each missing value repeats the one before it
// on the same axis. "10 20 30" gives a = 10, 30, 30 and b = 20, 20, 20. Only the first pair can be
// bound to queries, and it also becomes the current value.
void PairKeys(ZoFPar *p, float *a, float *b, float *current, int kindA, int kindB) {
    GUIWindow *w = Win();
    if (!w)
        return;
    a[0] = KeyValue(p, w, kindA, 0);
    b[0] = KeyValue(p, w, kindB, 0);
    for (int k = 1; k < 3; k++) {
        a[k] = KeyValue(p, w, -1, a[k - 1]);
        b[k] = KeyValue(p, w, -1, b[k - 1]);
    }
    current[0] = a[0];
    current[1] = b[0];
}

void fnPosition(ZoFPar *p) {
    if (GUIWindow *w = Win())
        PairKeys(p, w->m_xKeys, w->m_yKeys, w->m_pos, GUIQK_X, GUIQK_Y);
}

void fnSize(ZoFPar *p) {
    if (GUIWindow *w = Win())
        PairKeys(p, w->m_wKeys, w->m_hKeys, w->m_size, GUIQK_WIDTH, GUIQK_HEIGHT);
}

void fnPivot(ZoFPar *p) {
    if (GUIWindow *w = Win()) {
        w->m_pivot[0] = Num(p);
        w->m_pivot[1] = Num(p);
    }
}

// One value fills all three keys and "0 1" gives 0, 1, 1. With a query or an empty line the keys
// are all 0.
void TripleKeys(ZoFPar *p, float *keys, int kind) {
    GUIWindow *w = Win();
    if (!w)
        return;
    if (!ZoFParGetWord(p)) {
        keys[0] = keys[1] = keys[2] = 0;
        return;
    }
    if (p->word[0] == '?') {
        QueryWord(p, w, kind);
        keys[0] = keys[1] = keys[2] = 0;
        return;
    }
    keys[0] = NumWord(p->word);
    keys[1] = KeyValue(p, w, -1, keys[0]);
    keys[2] = KeyValue(p, w, -1, keys[1]);
}

void fnAngle(ZoFPar *p) {
    if (GUIWindow *w = Win()) {
        TripleKeys(p, w->m_angleKeys, GUIQK_ANGLE);
        // The window starts at the first key; with a query that is 0.
        w->m_angle = w->m_angleKeys[0];
    }
}

void fnAlpha(ZoFPar *p) {
    if (GUIWindow *w = Win()) {
        TripleKeys(p, w->m_alphaKeys, GUIQK_ALPHA);
        w->m_alpha = w->m_alphaKeys[0];
    }
}

void fnZOrder(ZoFPar *p) {
    if (GUIWindow *w = Win())
        w->m_zOrder = Num(p);
}

void fnGUIWindowStyle(ZoFPar *p) {
    GUIWindow *w = Win();
    if (!w)
        return;
    char name[512];
    // An empty line leaves the styles as they were.
    if (!Word(p, name, sizeof name, true))
        return;
    if (name[0] == '?') {
        QueryWord(p, w, GUIQK_STYLE);
        return;
    }
    // Four styles are filled, each missing name repeating the slot before: "a b" gives a, b, b, b.
    // The first word was already read above, so reading starts again at the second slot. A name
    // that is not found stores null, and later missing names repeat that null.
    for (int i = 0; i < 4; i++) {
        if (i > 0 && !Word(p, name, sizeof name, true)) {
            w->m_styles[i] = w->m_styles[i - 1];
            continue;
        }
        w->m_styles[i] = M()->FindStyle(name);
        if (!w->m_styles[i])
            ZO_DEBUGMSG("fnGUIWindowStyle : failed to find style %d %s", i, name);
    }
}

void fnGUIWindowIcon(ZoFPar *p) {
    GUIWindow *w = Win();
    if (!w)
        return;
    char name[512];
    Word(p, name, sizeof name, true);
    if (name[0] == '?') {
        // The fixed icon is cleared, so only the query can supply one.
        w->m_icon = nullptr;
        QueryWord(p, w, GUIQK_ICON);
        return;
    }
    w->m_icon = M()->FindIcon(name);
    if (!w->m_icon)
        ZO_DEBUGMSG("fnGUIWindowIcon : failed to find icon %s", name);
}

// Made on first use and then reused, so several text lines work on one part. When the pool is
// empty the result is null and callers must give up on their line.
GUIText *TextPart(GUIWindow *w) {
    if (!w->m_text) {
        GUIDatabank *d = M()->Bank(M()->m_currentDatabank);
        w->m_text = GUINew<GUIText>(&d->m_pools[GUIPOOL_TEXT]);
        if (!w->m_text) {
            ZO_WARNING("Unable to allocate GUIText");
            return nullptr;
        }
        w->m_text->m_window = w;
    }
    return w->m_text;
}

// Works like TextPart: the first Action, Slider or Tooltip line is what gives a window its button.
GUIButton *ButtonPart(GUIWindow *w) {
    if (!w->m_button) {
        GUIDatabank *d = M()->Bank(M()->m_currentDatabank);
        w->m_button = GUINew<GUIButton>(&d->m_pools[GUIPOOL_BUTTON]);
        if (!w->m_button) {
            ZO_WARNING("Unable to allocate GUIButton");
            return nullptr;
        }
        w->m_button->m_window = w;
    }
    return w->m_button;
}

// The first list keyword makes the part, whichever block type was written.
GUIList *ListPart(GUIWindow *w) {
    if (!w->m_list) {
        GUIDatabank *d = M()->Bank(M()->m_currentDatabank);
        w->m_list = GUINew<GUIList>(&d->m_pools[GUIPOOL_LIST]);
        if (!w->m_list) {
            ZO_WARNING("Unable to allocate GUIList");
            return nullptr;
        }
        w->m_list->m_window = w;
    }
    return w->m_list;
}

// Places the window in its parent along one axis: near, far or centred.
void AlignInParent(float *keys, float room, int where) {
    // With room 200, centring gives 100; a window wider than its parent has negative room, so -40
    // gives -20. An unknown word (-1) keeps the first key, but the other two keys are still set to
    // it.
    if (where == 0)
        keys[0] = 0;
    else if (where == 2)
        keys[0] = room;
    else if (where == 1)
        keys[0] = room / 2;
    keys[1] = keys[2] = keys[0];
}

void fnGUIWindowAlign(ZoFPar *p) {
    GUIWindow *w = Win();
    if (!w)
        return;
    char word[64];
    Word(p, word, sizeof word, true);
    // Once the window has a text part, Align places the text; before that it places the window in
    // its parent. The Text or Margin line must therefore come first if the text is meant.
    if (w->m_text) {
        static const struct {
            const char *word;
            int align;
        } kAligns[] = {{"center", 1}, {"left", 3}, {"right", 4}};
        for (const auto &a : kAligns)
            if (!std::strcmp(word, a.word)) {
                w->m_text->m_align = a.align;
                return;
            }
        // Scrolling takes one more number, which is stored as the horizontal margin.
        if (!std::strcmp(word, "scroll")) {
            w->m_text->m_align = 5;
            w->m_text->m_margin[0] = ZoFParGetFloat(p);
            return;
        }
        ZO_DEBUGMSG("fnGUIWindowAlign : invalid alignment %s", word);
        return;
    }
    if (!w->m_parent)
        return;
    // Computed now from the first width keys, so the Size lines of parent and window must come
    // before Align. Later changes of size do not move the window again.
    const float room = w->m_parent->m_wKeys[0] - w->m_wKeys[0];
    const int where = !std::strcmp(word, "left")     ? 0
                      : !std::strcmp(word, "right")  ? 2
                      : !std::strcmp(word, "center") ? 1
                                                     : -1;
    if (where < 0)
        ZO_DEBUGMSG("fnGUIWindowAlign : invalid alignment %s", word);
    AlignInParent(w->m_xKeys, room, where);
}

void fnGUIWindowVAlign(ZoFPar *p) {
    GUIWindow *w = Win();
    if (!w)
        return;
    char word[64];
    Word(p, word, sizeof word, true);
    // The same choice as in fnGUIWindowAlign: with a text part the word concerns the text, and
    // "scroll" puts its number in the vertical margin.
    if (w->m_text) {
        if (!std::strcmp(word, "top"))
            w->m_text->m_valign = 0;
        else if (!std::strcmp(word, "center") || !std::strcmp(word, "centre"))
            w->m_text->m_valign = 1;
        else if (!std::strcmp(word, "bottom"))
            w->m_text->m_valign = 2;
        else if (!std::strcmp(word, "scroll")) {
            w->m_text->m_valign = 5;
            w->m_text->m_margin[1] = ZoFParGetFloat(p);
        } else
            ZO_DEBUGMSG("fnGUIWindowVAlign : invalid alignment %s", word);
        return;
    }
    if (!w->m_parent)
        return;
    const float room = w->m_parent->m_hKeys[1] - w->m_hKeys[0];
    const int where = !std::strcmp(word, "top")      ? 0
                      : !std::strcmp(word, "bottom") ? 2
                      : !std::strcmp(word, "center") ? 1
                                                     : -1;
    if (where < 0)
        ZO_DEBUGMSG("fnGUIWindowVAlign : invalid alignment %s", word);
    AlignInParent(w->m_yKeys, room, where);
}

void fnState(ZoFPar *p) {
    GUIWindow *w = Win();
    if (!w)
        return;
    ZoFParGetWord(p);
    if (p->word[0] == '?') {
        // The window is enabled (0) while the query's answer is awaited.
        w->m_interactState = 0;
        QueryWord(p, w, GUIQK_STATE);
        return;
    }
    static const char *const kStates[] = {"ENABLED", "SELECTED", "DISABLED"};
    // The position in the list is the state number: ENABLED 0, SELECTED 1, DISABLED 2. Any other
    // word changes nothing.
    for (int i = 0; i < 3; i++)
        if (ZoStrICmp(p->word, kStates[i]) == 0)
            w->SetInteractState(i);
}

void fnAnimation(ZoFPar *p) {
    GUIWindow *w = Win();
    if (!w)
        return;
    static const char *const kKinds[] = {"none",       "children",   "linear",
                                         "accelerate", "decelerate", "judder"};
    char word[64];
    Word(p, word, sizeof word, false);
    int kind = 0;
    // The position in the list is stored as the animation kind, so the list must keep the order of
    // the GUIANIM values.
    for (int i = 1; i < 6; i++)
        if (ZoStrICmp(word, kKinds[i]) == 0)
            kind = i;
    if (!kind)
        return;
    const float seconds = Num(p);
    w->m_animKind = kind;
    // A missing or zero time becomes 0.1, so an animated window never has a zero duration here.
    w->m_animTime = seconds != 0 ? seconds : 0.1f;
    // Ancestors must last as long as their slowest descendant. One without an animation becomes a
    // "children" one, and its time only grows: after children of 0.5 and 0.3 it stays 0.5. An
    // ancestor with a kind of its own keeps its time, but the walk goes on above it.
    for (GUIWindow *a = w->m_parent; a; a = a->m_parent) {
        if (a->m_animKind == 0)
            a->m_animKind = GUIANIM_CHILDREN;
        if (a->m_animKind == GUIANIM_CHILDREN && a->m_animTime < w->m_animTime)
            a->m_animTime = w->m_animTime;
    }
}

void fnGUIWindowDependency(ZoFPar *p) {
    GUIWindow *w = Win();
    if (!w)
        return;
    char word[512];
    Word(p, word, sizeof word, true);
    // "previous" is the window just before this one in its list when the line is read, or null for
    // the first.
    if (!std::strcmp(word, "previous")) {
        w->m_depends = static_cast<GUIWindow *>(w->prev);
        return;
    }
    // The search sees only windows that exist by now, so a window can depend on one begun earlier
    // in the script but not on a later one.
    w->m_depends = M()->FindWindowDeep(word);
    if (!w->m_depends)
        ZO_DEBUGMSG("fnGUIWindowDependency : %s failed to find %s",
                    w->m_name ? w->m_name : "UNNAMED", word);
}

void fnTimeout(ZoFPar *p) {
    if (GUIWindow *w = Win())
        w->m_timeout = Num(p);
}
// The keyword is accepted and changes nothing.
void fnLooping(ZoFPar *) {}
void fnBlockInput(ZoFPar *) {
    // Clears the flag that BeginObject sets on each new window.
    if (GUIWindow *w = Win())
        w->m_windowFlags &= uint16_t(~GUIWF_NOBLOCKINPUT);
}
void fnNoBlockInput(ZoFPar *) {
    if (GUIWindow *w = Win())
        w->m_windowFlags |= GUIWF_NOBLOCKINPUT;
}

// An event names its action and may give it one parameter: "int" and a
// number, else a window, an icon or a string of the table, looked up in that
// order; windows and icons by the lower-cased word, the string by the word as
// written. A window keeps three events.
void GUIWindowOnEvent(ZoFPar *p, int kind) {
    GUIWindow *w = Win();
    if (!w)
        return;
    GUIInteraction *e = GUIWindowEvents(w);
    if (!e)
        return;
    int slot = 0;
    // A slot counts as free while it has no action, so slots fill from the front.
    while (slot < 3 && e->m_eventActions[slot])
        slot++;
    if (slot == 3) {
        ZO_DEBUGMSG("GUIWindowOnEvent : Too many OnEvent commands!");
        return;
    }
    char name[512];
    Word(p, name, sizeof name, true);
    GUIAction *a = M()->FindAction(name);
    if (!a) {
        ZO_DEBUGMSG("GUIWindowOnEvent : failed to find action %s", name);
        return;
    }
    // Written only after the action was found, so a misspelt name does not use up a slot.
    e->m_eventActions[slot] = a;
    e->m_eventKinds[slot] = kind;
    // Zero stands when the line has no parameter or the word is not found; the event is kept
    // either way.
    e->m_eventParams[slot] = 0;
    char word[512];
    if (!Word(p, word, sizeof word, false))
        return;
    // The explicit "int" lets any number through, 0 included, without it being taken for a name.
    if (ZoStrICmp(word, "int") == 0) {
        ZoFParGetWord(p);
        e->m_eventParams[slot] = ZoAToI(p->word);
        return;
    }
    char lower[512];
    // A copy is lower-cased because the string lookup below still needs the word as written.
    CopyCut(lower, sizeof lower, word);
    ZoStrLwr(lower);
    // The parameter is stored as a bare number or pointer without its kind, so the action's
    // handler must know which one it expects.
    if (GUIWindow *pw = M()->FindWindowDeep(lower))
        e->m_eventParams[slot] = reinterpret_cast<intptr_t>(pw);
    else if (GUIIcon *ic = M()->FindIcon(lower))
        e->m_eventParams[slot] = reinterpret_cast<intptr_t>(ic);
    else if (const ZoWChar *s = ZoStringTableFind(word))
        e->m_eventParams[slot] = reinterpret_cast<intptr_t>(s);
    else
        ZO_DEBUGMSG("GUIWindowOnEvent : failed to find param %s", word);
}

// Table handlers take only the parser, so each event keyword gets a small wrapper that supplies
// its kind.
#define GUI_EVENT(fn, kind)                                                                        \
    void fn(ZoFPar *p) {                                                                           \
        GUIWindowOnEvent(p, kind);                                                                 \
    }
GUI_EVENT(fnOnActivate, GUIEV_ACTIVATE)
GUI_EVENT(fnOnDeActivate, GUIEV_DEACTIVATE)
GUI_EVENT(fnOnOpened, GUIEV_OPENED)
GUI_EVENT(fnOnClosing, GUIEV_CLOSING)
GUI_EVENT(fnOnDraw, GUIEV_DRAW)
GUI_EVENT(fnOnDrawOverride, GUIEV_DRAWOVERRIDE)
GUI_EVENT(fnOnBackout, GUIEV_BACKOUT)
GUI_EVENT(fnOnCreate, GUIEV_CREATE)
GUI_EVENT(fnOnSelected, GUIEV_SELECTED)
GUI_EVENT(fnOnInfo, GUIEV_INFO)
GUI_EVENT(fnOnUnselected, GUIEV_UNSELECTED)
#undef GUI_EVENT

void fnText(ZoFPar *p) {
    GUIWindow *w = Win();
    GUIText *t = w ? TextPart(w) : nullptr;
    if (!t)
        return;
    char label[512];
    Word(p, label, sizeof label, false);
    if (label[0] == '?') {
        // The fixed string is cleared, so only the query can supply the text.
        t->m_string = nullptr;
        QueryWord(p, w, GUIQK_TEXT);
        return;
    }
    // The pointer to the table's string is kept, not a copy, and the label's case is left as
    // written.
    t->m_string = ZoStringTableFind(label);
    if (!t->m_string)
        ZO_DEBUGMSG("Unable to find '%s' in string table", label);
}

void fnMargin(ZoFPar *p) {
    GUIWindow *w = Win();
    // A margin creates the text part if there is none, so a later Align line then concerns the
    // text.
    if (GUIText *t = w ? TextPart(w) : nullptr) {
        t->m_margin[0] = Num(p);
        t->m_margin[1] = Num(p);
    }
}

void fnGUIWindowAction(ZoFPar *p) {
    GUIWindow *w = Win();
    GUIButton *b = w ? ButtonPart(w) : nullptr;
    if (!b)
        return;
    char name[512];
    Word(p, name, sizeof name, true);
    int slot = 0;
    // A button keeps three actions, filled from the front. A name that is not found leaves its
    // slot free for the next line.
    while (slot < 3 && b->m_actions[slot])
        slot++;
    if (slot == 3) {
        ZO_DEBUGMSG("fnGUIWindowAction : too many actions, unable to add %s", name);
        return;
    }
    GUIAction *a = M()->FindAction(name);
    if (!a) {
        ZO_DEBUGMSG("fnGUIWindowAction : failed to find action %s", name);
        return;
    }
    b->m_actions[slot] = a;
    b->m_params[slot] = 0;
    char word[512];
    if (!Word(p, word, sizeof word, true))
        return;
    // Tried in order: a non-zero number, a window, an icon, and last the word itself as text. A
    // conversion to 0 counts as no number and goes on to the lookups.
    if (const int n = ZoAToI(word))
        b->m_params[slot] = n;
    else if (GUIWindow *pw = M()->FindWindowDeep(word))
        b->m_params[slot] = reinterpret_cast<intptr_t>(pw);
    else if (GUIIcon *ic = M()->FindIcon(word))
        b->m_params[slot] = reinterpret_cast<intptr_t>(ic);
    else
        b->m_params[slot] = reinterpret_cast<intptr_t>(M()->AllocText(word));
}

void fnSlider(ZoFPar *p) {
    GUIWindow *w = Win();
    GUIButton *b = w ? ButtonPart(w) : nullptr;
    if (!b)
        return;
    // Minimum, maximum and step are read in this order, each narrowed to 16 bits.
    b->m_sliderMin = int16_t(Int(p));
    b->m_sliderMax = int16_t(Int(p));
    b->m_sliderStep = int16_t(Int(p));
    b->m_sliderValue = b->m_sliderMax - b->m_sliderMin >= 101
                           ? int16_t(b->m_sliderMin + b->m_sliderMax / 2)
                           : b->m_sliderMin;
}

void fnGUIWindowTooltip(ZoFPar *p) {
    GUIWindow *w = Win();
    GUIButton *b = w ? ButtonPart(w) : nullptr;
    if (!b)
        return;
    // The first label serves tooltips 0 and 1, the second 2 and 3.
    for (int half = 0; half < 2; half++) {
        char label[512];
        if (!Word(p, label, sizeof label, false)) {
            // With no second label the last two tooltips repeat the first, whatever the first
            // label left there, also after a query.
            if (half == 1)
                b->m_tooltips[2] = b->m_tooltips[3] = b->m_tooltips[0];
            return;
        }
        if (label[0] == '?') {
            QueryWord(p, w, GUIQK_TOOLTIP);
            continue;
        }
        const ZoWChar *s = ZoStringTableFind(label);
        if (!s)
            ZO_DEBUGMSG("fnGUIWindowTooltip : failed to find string %s", label);
        b->m_tooltips[half * 2] = b->m_tooltips[half * 2 + 1] = s;
        // The first label fills the second half as well; a second label then overwrites it.
        if (half == 0)
            b->m_tooltips[2] = b->m_tooltips[3] = s;
    }
}

// Calling this gives the window a list part if it has none, so even a lone flag keyword turns it
// into a list.
GUIList *List() {
    GUIWindow *w = Win();
    return w ? ListPart(w) : nullptr;
}
void ListFlag(uint16_t flag) {
    if (GUIList *l = List())
        l->m_listFlags |= flag;
}
void fnConstrainX(ZoFPar *) {
    ListFlag(GUILIST_CONSTRAINX);
}
void fnConstrainY(ZoFPar *) {
    ListFlag(GUILIST_CONSTRAINY);
}
void fnLoop(ZoFPar *) {
    ListFlag(GUILIST_LOOP);
}
void fnHorizontal(ZoFPar *) {
    ListFlag(GUILIST_HORIZONTAL);
}
void fnPageScroll(ZoFPar *) {
    ListFlag(GUILIST_PAGESCROLL);
}
void fnSkipDeadButtons(ZoFPar *) {
    ListFlag(GUILIST_SKIPDEAD);
}
void fnWrap(ZoFPar *p) {
    if (GUIList *l = List())
        l->m_wrap = uint16_t(Int(p));
}
void fnSpace(ZoFPar *p) {
    if (GUIList *l = List())
        l->m_space = Num(p);
}

void fnGUIListDynamic(ZoFPar *p) {
    GUIList *l = List();
    if (!l)
        return;
    ZoFParGetWord(p);
    // Without a "?" the line is ignored and the list stays an ordinary one.
    if (p->word[0] != '?')
        return;
    char name[512];
    Word(p, name, sizeof name, true);
    // If the query is not found the list is not dynamic, and the blocks inside it become normal
    // children instead of a template.
    l->m_dynamicQuery = M()->FindQuery(name);
    if (!l->m_dynamicQuery)
        ZO_DEBUGMSG("fnGUIListDynamic : failed to find query %s", name);
}

// Blocks nested in an inert one push a placeholder each, so every End closes its own Begin and the
// outer block stays inert to its last line.
void fnInertBegin(ZoFPar *p) {
    PushObject(p, &inertObject, kInertTable);
}

// Each table ends with a null pair. There is no End here, as nothing is open at the top level.
const ZoFParCommand kTopTable[] = {
    {"Path", fnPath},         {"Display", fnDisplay}, {"Begin", fnBegin},
    {"Include", fnInclude},   {"Define", fnDefine},   {"Language", fnLanguage},
    {"Databank", fnDatabank}, {"PakFile", fnPakFile}, {nullptr, nullptr}};
const ZoFParCommand kFontTable[] = {{"Name", fnGUIName},
                                    {"End", fnEnd},
                                    {"File", fnFontFile},
                                    {"Scale", fnFontScale},
                                    {nullptr, nullptr}};
const ZoFParCommand kImageTable[] = {{"Name", fnGUIName},         {"End", fnEnd},
                                     {"File", fnImageFile},       {"Alpha", fnImageAlpha},
                                     {"Clamped", fnImageClamped}, {"Unfiltered", fnImageUnfiltered},
                                     {nullptr, nullptr}};
const ZoFParCommand kMovieTable[] = {
    {"Name", fnGUIName}, {"End", fnEnd}, {"File", fnMovieFile}, {nullptr, nullptr}};
const ZoFParCommand kIconTable[] = {
    {"Name", fnGUIName},          {"End", fnEnd},           {"Image", fnImage},
    {"Movie", fnMovie},           {"Coords", fnIconCoords}, {"Colour", fnIconColour},
    {"UVScroll", fnIconUVScroll}, {"Solid", fnIconSolid},   {nullptr, nullptr}};
const ZoFParCommand kStyleTable[] = {{"Name", fnGUIName},
                                     {"End", fnEnd},
                                     {"Font", fnGUIStyleFont},
                                     {"BackgroundIcon", fnGUIStyleBackgroundIcon},
                                     {"BackgroundColour", fnStyleBackgroundColour},
                                     {"BorderIcon", fnGUIStyleBorderIcon},
                                     {"BorderColour", fnStyleBorderColour},
                                     {"BorderThickness", fnStyleBorderThickness},
                                     {"Outline", fnStyleOutline},
                                     {"OutlineColour", fnStyleOutlineColour},
                                     {nullptr, nullptr}};
// The keywords of text, buttons and lists stand beside the window's own; their handlers create the
// matching part on demand.
const ZoFParCommand kWindowTable[] = {{"Name", fnGUIName},
                                      {"End", fnEnd},
                                      {"Begin", fnBegin},
                                      {"Position", fnPosition},
                                      {"Size", fnSize},
                                      {"Pivot", fnPivot},
                                      {"Angle", fnAngle},
                                      {"ZOrder", fnZOrder},
                                      {"Alpha", fnAlpha},
                                      {"Style", fnGUIWindowStyle},
                                      {"Icon", fnGUIWindowIcon},
                                      {"Align", fnGUIWindowAlign},
                                      {"VAlign", fnGUIWindowVAlign},
                                      {"State", fnState},
                                      {"Animation", fnAnimation},
                                      {"Depends", fnGUIWindowDependency},
                                      {"Timeout", fnTimeout},
                                      {"Looping", fnLooping},
                                      {"BlockInput", fnBlockInput},
                                      {"NoBlockInput", fnNoBlockInput},
                                      {"OnActivate", fnOnActivate},
                                      {"OnDeActivate", fnOnDeActivate},
                                      {"OnOpened", fnOnOpened},
                                      {"OnClosing", fnOnClosing},
                                      {"OnDraw", fnOnDraw},
                                      {"OnDrawOverride", fnOnDrawOverride},
                                      {"OnBackout", fnOnBackout},
                                      {"OnCreate", fnOnCreate},
                                      {"Include", fnWindowInclude},
                                      {"Text", fnText},
                                      {"Margin", fnMargin},
                                      {"Action", fnGUIWindowAction},
                                      {"OnSelected", fnOnSelected},
                                      {"OnInfo", fnOnInfo},
                                      {"OnUnselected", fnOnUnselected},
                                      {"Slider", fnSlider},
                                      {"Tooltip", fnGUIWindowTooltip},
                                      {"ConstrainX", fnConstrainX},
                                      {"ConstrainY", fnConstrainY},
                                      {"Wrap", fnWrap},
                                      {"Loop", fnLoop},
                                      {"Space", fnSpace},
                                      {"Dynamic", fnGUIListDynamic},
                                      {"Horizontal", fnHorizontal},
                                      {"PageScroll", fnPageScroll},
                                      {"SkipDeadButtons", fnSkipDeadButtons},
                                      {nullptr, nullptr}};
// Begin and End are needed even here, to keep the object and table stacks in step with the script.
const ZoFParCommand kInertTable[] = {{"Begin", fnInertBegin}, {"End", fnEnd}, {nullptr, nullptr}};

// Clears what an earlier parse left on the object stack and lends the maker the define storage.
// Only ParseScript calls it; doing so for an include would close the blocks around it and lose
// their defines.
void StartParse(GUIMaker *m) {
    GuiMaker.current = nullptr;
    GuiMaker.objects.Empty();
    std::memset(GuiMaker.tablePushed, 0, sizeof GuiMaker.tablePushed);
    m->m_defineNames = GuiMaker.defineNames;
    m->m_defineValues = GuiMaker.defineValues;
    m->m_numDefines = 0;
}

// Defines last only as long as the parse: the maker's pointers are taken back and the count is
// zeroed.
void EndParse(GUIMaker *m) {
    m->m_defineNames = nullptr;
    m->m_defineValues = nullptr;
    m->m_numDefines = 0;
}

// Opens and reads one file with the given first table; false when it does not open.
bool ReadFile(GUIMaker *m, const char *name, const ZoFParCommand *table) {
    ZoFPar *p = ZoFParCreate(name);
    if (!p) {
        ZO_DEBUGMSG("WARNING: Failed to open %s for parsing", name);
        return false;
    }
    ZO_DEBUGMSG("GUIMaker:: Parsing %s (databank %d)", name, m->m_currentDatabank);
    // The first table stays pushed until the parser is destroyed, so End lines pop only the tables
    // of their blocks.
    ZoFParPushCommands(p, table);
    ReadAll(p);
    ZoFParDestroy(p);
    return true;
}

} // namespace

// The position in GUITypeNames is the type code, so that list must follow the GUITYPE order. A
// null word gives -1.
int GUIMaker::GetTypeIndex(const char *word) {
    for (int i = 0; i < GUITYPE_COUNT; i++)
        if (word && ZoStrICmp(word, GUITypeNames[i]) == 0)
            return i;
    return -1;
}

// Opens an object without a script block. No keyword table goes with it, and the false flag keeps
// fnEnd from popping one.
GUINamed *GUIBeginObject(int type) {
    GUINamed *o = BeginObject(type);
    if (o && GuiMaker.objects.Push(o)) {
        GuiMaker.current = o;
        GuiMaker.tablePushed[GuiMaker.objects.count] = false;
    }
    return o;
}

int GUIMaker::ParseScript(const char *file) {
    StartParse(this);
    if (m_guiMode == 0) {
        char condensed[300];
        // In mode 0 a file with "c" added to its name is tried first, "menu.gui" as "menu.guic".
        // The length test comes before the read so that a cut name is never opened. The plain file
        // is read only if this one does not open.
        if (std::snprintf(condensed, sizeof condensed, "%sc", file) < int(sizeof condensed) &&
            ReadFile(this, condensed, kTopTable)) {
            EndParse(this);
            return 1;
        }
    }
    const bool read = ReadFile(this, file, kTopTable);
    EndParse(this);
    return read ? 1 : 0;
}

int GUIMaker::ParseInclude(const char *file) {
    // No StartParse here: the open blocks and the defines of the including script carry on inside
    // the include.
    return ReadFile(this, file, kTopTable) ? 1 : 0;
}

void GUIMaker::ParseWindowInclude(const char *file) {
    ReadFile(this, file, kWindowTable);
}

void GUIMaker::PrintAllocations(int bank) {
    static const char kDashes[] = "--------------------------------------------------------------";
    ZO_DEBUGMSG("%s", kDashes);
    ZO_DEBUGMSG("GUI Allocations (databank %d):", bank);
    ZO_DEBUGMSG("%s", kDashes);
    ZO_DEBUGMSG("DATABANK %d:", bank);
    ZO_DEBUGMSG(" USED MEMORY FOOTPRINT:   %dk", 0);
    ZO_DEBUGMSG("TOTAL MEMORY FOOTPRINT:   %dk", 0);
    ZO_DEBUGMSG("%s", kDashes);
}

int GUIClampInt(float v) {
    // The upper bound is 2 to the power 31, exact as a float, while the largest int is not, so the
    // test is strictly below it. Converting a value outside this range would be undefined in C++.
    if (v >= -2147483648.0f && v < 2147483648.0f)
        return int(v);
    // 3e9 gives 2147483647 and -3e9 gives -2147483648. A value that is not a number fails every
    // comparison and takes the lower bound.
    const int bound = v > 0 ? INT32_MAX : INT32_MIN;
    ZO_DEBUGMSG("GUI number %g is out of range, %d used", double(v), bound);
    return bound;
}
