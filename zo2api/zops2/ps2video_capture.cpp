// Screenshots (24-bit BMP) and frame capture (uncompressed AVI), read back
// from video memory through image stores and corrected through the scene
// gamma table.
#include <cstdio>
#include <cstring>

#include "platform/api.h"
#include "ps2dma.h"
#include "ps2txtr.h"
#include "ps2video.h"
#include "zoerror.h"
#include "zofile.h"
#include "zomem.h"
#include "ps2api.h"

#include "ps2video_local.h"

namespace {

// Writes the screen to disk as a single BMP, as a large BMP joined from enlarged tiles, or as an
// uncompressed AVI. All three wait for the drawing hardware to go idle, pull a frame buffer into
// main memory, pass the pixels through the gamma table and store them blue first, bottom row
// first. A plain screenshot finishes within one call. The other two keep their progress in
// ps2video between calls: the tiled shot is called until it returns 0, and the AVI goes through
// open, frame and close in that order, with ZoVideoSwap reading its state to choose the field.
void Put16(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
// Low half first, so the bytes come out little-endian, as BMP and AVI want them, and p needs no
// alignment.
void Put32(uint8_t *p, uint32_t v) {
    Put16(p, v & 0xFFFF);
    Put16(p + 2, v >> 16);
}

// The 40-byte bitmap information header.
void InfoHeader(uint8_t *p, int w, int h) {
    // Clearing first leaves the compression and palette fields at 0, meaning plain uncompressed
    // pixels. The height goes in positive, which tells readers that the bottom row comes first;
    // the row loops in this file depend on that.
    std::memset(p, 0, 40);
    Put32(p, 40);
    Put32(p + 4, uint32_t(w));
    Put32(p + 8, uint32_t(h));
    Put16(p + 12, 1);
    Put16(p + 14, 24);
    Put32(p + 20, uint32_t(w * h * 3));
    Put32(p + 24, 1);
    Put32(p + 28, 1);
}

// The pixels start at byte 54, after 14 bytes of file header and 40 of bitmap header. A 640 x 448
// picture gives a file size of 54 + 860160 = 860214.
void BmpHeader(uint8_t *p, int w, int h) {
    std::memset(p, 0, 14);
    Put16(p, 0x4D42);
    Put32(p + 2, uint32_t(54 + w * h * 3));
    Put32(p + 10, 54);
    InfoHeader(p + 14, w, h);
}

using Aligned = Ps2AlignedBuffer;

// Needed on both sides of an image store: before it, so that the picture is completely drawn, and
// after it, so that the bytes have reached main memory before the processor reads them.
void WaitIdle() {
    while (ZoDmaVif1Poll()) {
    }
    hw::gfx::WaitPaths();
}

// One line of a frame buffer as 32-bit pixels, converted to blue-green-red.
void ReadLine(int buffer, int y, int width, uint8_t *line, uint8_t *row) {
    // line must hold width * 4 bytes and row width * 3. The line buffer is corrected in place, so
    // it no longer holds the raw pixels afterwards.
    WaitIdle();
    const uint32_t page = buffer ? ZoVideo.buf1Page : ZoVideo.buf0Page;
    // The store wants its address in blocks, 32 to a page, and the buffer width in units of 64
    // pixels: 640 gives 10.
    hw::gfx::StoreImage(line, page * 32, uint32_t(width + 63) / 64, 0, 0, uint32_t(y),
                        uint32_t(width), 1);
    WaitIdle();
    for (int x = 0; x < width; x++) {
        uint8_t *p = line + 4 * x;
        ZoPs2Rndr.gammaCorrectRGB(p);
        row[3 * x] = p[2];
        row[3 * x + 1] = p[1];
        row[3 * x + 2] = p[0];
    }
}

// These are the two modes for which ZoVideoInit sets frameMode. There buffer 0 holds the 16-bit
// display copy, so the 32-bit reads of ReadLine must take buffer 1.
int FrameModeVideo() {
    return ZoVideo.videoMode == 4 || ZoVideo.videoMode == 5;
}

// "%s.bmp", else the first free "%s%03d.bmp"; index >= 0: "%s%d.bmp".
void ShotName(char *out, int size, const char *base, int index) {
    // A given index is used as it stands, with no search for a free name.
    if (index >= 0) {
        std::snprintf(out, size_t(size), "%s%d.bmp", base, index);
        return;
    }
    std::snprintf(out, size_t(size), "%s.bmp", base);
    // A negative size means that no such file exists, which ends the search. With shot.bmp and
    // shot000.bmp present, base "shot" yields shot001.bmp.
    for (int n = 0; ZoFileSize(out) >= 0; n++)
        std::snprintf(out, size_t(size), "%s%03d.bmp", base, n);
}

} // namespace

void ZoVideoScreenshot(const char *base, int bothFields, int index, float gamma, float gain) {
    ZoPs2Rndr.gammaSet(gamma, gain);
    char name[256];
    ShotName(name, sizeof name, base, index);
    const ZoVideoState &v = ZoVideo;
    // Picks one of the two buffers from the parity of swap count and field. With swapCounter 5 and
    // field 0 the parity is 1, so other is 0 and the shown buffer below is 1.
    const int other = 1 - int((v.swapCounter ^ uint32_t(v.field)) & 1);
    // A frame mode buffer already has the lines of both fields, so there is no second field to
    // weave in.
    if (FrameModeVideo())
        bothFields = 0;
    bothFields = bothFields ? 1 : 0;
    const int w = v.width, h = v.height * (1 + bothFields);
    ZoFileHandle f = ZoFileOpen(name, ZOFILE_MODE_WRITE);
    if (!f) {
        ZO_DEBUGMSG("ZoVideoScreenshot - cannot open \"%s\"", name);
        return;
    }
    uint8_t header[54];
    BmpHeader(header, w, h);
    ZoFileWrite(f, header, 54);
    Aligned line, row;
    // The buffers have no destructor, so each exit must release them. If line fails, row is never
    // tried; if row fails, only line holds memory.
    if (!line.Take(w * 4) || !row.Take(w * 3)) {
        ZO_DEBUGMSG("ZoVideoScreenshot - no memory for %d pixels a line", w);
        line.Release();
        ZoFileClose(f);
        return;
    }
    // Runs from the last line up because the file is stored bottom row first. With both fields
    // each y writes two rows, the other buffer's first, so that it ends up below the shown one in
    // the picture.
    for (int y = v.height - 1; y >= 0; y--) {
        if (bothFields) {
            ReadLine(other ? 1 : 0, y, w, line.data, row.data);
            ZoFileWrite(f, row.data, w * 3);
        }
        const int shown = FrameModeVideo() ? 1 : (other ? 0 : 1);
        ReadLine(shown, y, w, line.data, row.data);
        ZoFileWrite(f, row.data, w * 3);
    }
    row.Release();
    line.Release();
    ZoFileClose(f);
}

// ---- Tiled screenshots ---------------------------------------------------

namespace {

// Each tile is drawn with an extra eighth of its size on every side, and only the middle is kept.
// The total span is thus 1.25 tiles, the s used in TileWindow and in the start of the shot.
constexpr float kTileMargin = 0.125f;
constexpr int kTileDelay = 3; // frames for the views to settle on a new window

using Tiled = Ps2TiledShot;
Tiled &tiled = ps2video.tiled;

// Enlarges the view by n / s and moves it so that the wanted tile sits in the middle of the
// screen. With 2 tiles the scale is 1.6, and shiftX is 0.8 for column 0 and -0.8 for column 1,
// symmetrical about the centre.
void TileWindow(int column, int row) {
    const float n = float(tiled.tiles), s = 1.0f + 2.0f * kTileMargin;
    ZoScreenWindow w;
    w.scaleX = w.scaleY = n / s;
    w.offsetX = 8192.0f * (kTileMargin - float(column)) / s;
    w.offsetY = 7168.0f * (kTileMargin - float(row)) / s;
    w.shiftX = (n - 2.0f * float(column) - 1.0f) / s;
    w.shiftY = (n - 2.0f * float(row) - 1.0f) / s;
    ZoPs2Rndr.setWindow(w);
}

void CaptureTile() {
    const ZoVideoState &v = ZoVideo;
    const int n = tiled.tiles, tw = tiled.tw, th = tiled.th;
    // Tile row 0 is the top of the picture and so lies last in the file. For 2 tiles of 512 x 358,
    // column 1 of row 0 starts at 54 + 1536 * (1 + 716) = 1101366.
    ZoFileSeek(tiled.file, 54 + 3 * tw * (tiled.column + n * th * (n - 1 - tiled.row)), 0);
    const int other = 1 - int((v.swapCounter ^ uint32_t(v.field)) & 1);
    const int shown = FrameModeVideo() ? 1 : (other ? 0 : 1);
    for (int y = tiled.my + th - 1; y >= tiled.my; y--) {
        ReadLine(shown, y, v.width, tiled.line.data, tiled.row3.data);
        // The whole screen line is read, but only the tw pixels after the left margin mx are
        // written.
        ZoFileWrite(tiled.file, tiled.row3.data + 3 * tiled.mx, tw * 3);
        // Skips the other tiles' share of this picture row, which puts the file at the same column
        // one row higher.
        ZoFileSeek(tiled.file, (n - 1) * tw * 3, 1);
    }
}

// Serves both the normal end and a failed start, so it copes with a file or buffers that were
// never obtained. Setting tile to -1 marks the shot as idle, and the next call then begins a new
// one.
void EndTiled() {
    if (tiled.file)
        ZoFileClose(tiled.file);
    tiled.file = 0;
    tiled.line.Release();
    tiled.row3.Release();
    ZoPs2Rndr.resetWindow();
    tiled.tile = -1;
}

} // namespace

// Meant to be called once per frame until it returns 0, which means finished or failed. The first
// call opens the file and sets the first window; after that each tile takes three waiting calls
// and one capturing call, so 2 x 2 tiles need 1 + 16 = 17 calls. The arguments matter only on the
// first call.
int ZoVideoScreenshotTiled(const char *base, int tiles, int index, float a, float b, float c) {
    const ZoVideoState &v = ZoVideo;
    if (tiled.tile < 0) {
        if (tiles < 1 || v.width <= 0)
            return 0;
        ZoPs2Rndr.gammaSetCurve(a, b, c);
        char name[256];
        ShotName(name, sizeof name, base, index);
        tiled.tiles = tiles;
        const float s = 1.0f + 2.0f * kTileMargin;
        // For a 640 x 448 screen the kept part is 512 x 358, with margins of 64 and 45 pixels.
        tiled.tw = int(float(v.width) / s);
        tiled.th = int(float(v.height) / s);
        tiled.mx = (v.width - tiled.tw) / 2;
        tiled.my = (v.height - tiled.th) / 2;
        const int w = tiles * tiled.tw, h = tiles * tiled.th;
        tiled.file = ZoFileOpen(name, ZOFILE_MODE_WRITE);
        if (!tiled.file || !tiled.line.Take(v.width * 4) || !tiled.row3.Take(v.width * 3)) {
            ZO_DEBUGMSG("ZoVideoScreenshotTiled - cannot write \"%s\"", name);
            EndTiled();
            return 0;
        }
        uint8_t header[54];
        BmpHeader(header, w, h);
        ZoFileWrite(tiled.file, header, 54);
        // The whole picture's room first: tiles are written where they belong.
        ZoFileSeek(tiled.file, 54 + w * h * 3 - 1, 0);
        const uint8_t zero = 0;
        ZoFileWrite(tiled.file, &zero, 1);
        tiled.column = tiled.row = 0;
        TileWindow(0, 0);
        tiled.tile = 0;
        tiled.delay = kTileDelay;
        return 1;
    }
    // The capture must not follow TileWindow directly, or it would read a picture still drawn with
    // the previous window.
    if (tiled.delay) {
        tiled.delay--;
        return 1;
    }
    CaptureTile();
    if (++tiled.column == tiled.tiles) {
        tiled.column = 0;
        tiled.row++;
    }
    tiled.tile++;
    if (tiled.tile == tiled.tiles * tiled.tiles) {
        EndTiled();
        return 0;
    }
    TileWindow(tiled.column, tiled.row);
    tiled.delay = kTileDelay;
    return 1;
}

// ---- AVI capture ----------------------------------------------------------

namespace {

constexpr int kIndexEntries = 72000;
// Bounds the pixel bytes of all frames together: one gigabyte less 2048, the space the headers
// take up to the first frame.
constexpr uint32_t kSizeLimit = 0x3FFFF800;
// The 12 bytes of the "movi" list header follow this point, so the first frame chunk starts at
// byte 2048.
constexpr int kJunkEnd = 2036;

using Capture = Ps2Capture;
Capture &cap = ps2video.capture;

void Word(uint32_t v) {
    uint8_t b[4];
    Put32(b, v);
    ZoFileWrite(cap.file, b, 4);
}
void Id(const char *id) {
    ZoFileWrite(cap.file, id, 4);
}

// Writes a size of 0 for now and pushes its position; the matching Close fills it in. Open and
// Close must therefore pair up like brackets.
void Open(const char *id) {
    Id(id);
    cap.stack[cap.depth++] = ZoFilePos(cap.file);
    Word(0);
}
void OpenList(const char *type) {
    Open("LIST");
    Id(type);
}
void Close() {
    const int sizePos = cap.stack[--cap.depth];
    const int end = ZoFilePos(cap.file);
    ZoFileSeek(cap.file, sizePos, 0);
    // The size leaves out the id and the size word itself: with the word at 4 and the end at 2048
    // it is 2040. The file then returns to its end for further writing.
    Word(uint32_t(end - sizePos - 4));
    ZoFileSeek(cap.file, end, 0);
}

// Must write exactly the 56 bytes that ZoAviOpen reserved, since it overwrites them in place. The
// rate counts fields, two to a stored frame: rate 60 and scale 1 give 33333 microseconds a frame.
void MainHeader() {
    const uint32_t half = uint32_t(cap.rate / 2 ? cap.rate / 2 : 1);
    const uint32_t frame = uint32_t(cap.width * cap.height * 3);
    const uint32_t words[14] = {uint32_t(cap.scale) * 1000000u / half,
                                half * frame / uint32_t(cap.scale ? cap.scale : 1),
                                0,
                                0x810,
                                uint32_t(cap.frames),
                                0,
                                1,
                                uint32_t(cap.width * cap.height * 4),
                                uint32_t(cap.width),
                                uint32_t(cap.height),
                                0,
                                0,
                                0,
                                0};
    for (uint32_t w : words)
        Word(w);
}

// Two ids, ten words and the 8-byte rectangle fill the 56 reserved bytes exactly.
void StreamHeader() {
    Id("vids");
    Id("DIB ");
    const uint32_t words[10] = {0,
                                0,
                                0,
                                uint32_t(cap.scale),
                                uint32_t(cap.rate / 2),
                                0,
                                uint32_t(cap.frames),
                                uint32_t(cap.width * cap.height * 4),
                                1,
                                0};
    // flags; priority and language (two halfwords); initial frames; scale; rate;
    // start; length; suggested buffer; quality; sample size.
    Word(words[0]);
    Word(0);
    for (int i = 2; i < 10; i++)
        Word(words[i]);
    uint8_t rect[8];
    Put16(rect, 0);
    Put16(rect + 2, 0);
    Put16(rect + 4, uint32_t(cap.width));
    Put16(rect + 6, uint32_t(cap.height));
    ZoFileWrite(cap.file, rect, 8);
}

// Padding where the source is smaller, the middle where it is larger.
void Centre(int src, int out, int *pad, int *crop) {
    *pad = *crop = 0;
    // At most one of the two results is non-zero: 512 into 640 pads 64, 640 into 512 crops 64.
    if (src < out)
        *pad = (out - src) / 2;
    else if (src > out)
        *crop = (src - out) / 2;
}

} // namespace

int ZoAviCapturing() {
    return cap.file != 0;
}
// 0 while the first picture of a pair is due, 1 for the second. ZoVideoSwap sets the field to 1
// minus this, so each pair holds one picture of either field.
int ZoAviFieldToggle() {
    return cap.toggle;
}
int ZoAviMaxFrames() {
    return cap.maxFrames;
}

int ZoAviOpen(int source, const char *name, int width, int height, int rate, int scale, int fields,
              float gamma, float gain) {
    if (cap.file) {
        ZO_DEBUGMSG("Cannot open new avi, already writing an AVI file");
        return 0;
    }
    // A rate below 2 would halve to 0 in the headers.
    if (width <= 0 || height <= 0 || scale <= 0 || rate < 2)
        return 0;
    fields = fields < 0 ? 0 : fields > 1 ? 1 : fields;
    if (source > 0) {
        ZoTex *tex = nullptr;
        if (!ZoPs2Rndr.texGetRecords(source, &tex, nullptr))
            return 0;
    }
    const Capture blank{};
    cap = blank;
    cap.source = source;
    cap.srcW = ZoVideo.width;
    cap.srcH = ZoVideo.height;
    cap.width = width, cap.height = height, cap.rate = rate, cap.scale = scale;
    cap.fields = fields;
    // At 640 x 448 a frame is 860160 bytes, which allows 1248 frames. Small pictures are held to
    // the entries of the index instead.
    const int limit = int(kSizeLimit / uint32_t(width * height * 3));
    cap.maxFrames = limit < kIndexEntries ? limit : kIndexEntries;
    char dir[256];
    ZoFileGetCurrentDir(dir);
    ZoFileSetCurrentDir("");
    cap.file = ZoFileOpen(name, ZOFILE_MODE_WRITE);
    // Put back before the handle is tested, so a failed open leaves the current directory as it
    // was.
    ZoFileSetCurrentDir(dir);
    if (!cap.file)
        return 0;
    ZoPs2Rndr.gammaSet(gamma, gain);
    cap.index = static_cast<uint32_t *>(ZO_MALLOC(kIndexEntries * 4));
    const int srcBytes = cap.srcW * cap.srcH * 3;
    cap.out = static_cast<uint8_t *>(ZO_MALLOC(width * height * 3));
    // ZoAviClose can clean up here because depth is still 0: it then writes no index or headers
    // and frees just what was obtained.
    if (!cap.index || !cap.out || !cap.stores[0].Take(srcBytes) || !cap.stores[1].Take(srcBytes)) {
        ZO_DEBUGMSG("ZoAviOpen - no memory for the capture stores");
        ZoAviClose();
        return 0;
    }
    Open("RIFF");
    Id("AVI ");
    OpenList("hdrl");
    Id("avih");
    Word(56);
    // Remembered because the frame count is known only at the end, when ZoAviClose returns here to
    // write the real header.
    cap.mainHeaderPos = ZoFilePos(cap.file);
    const uint8_t zero[56] = {};
    ZoFileWrite(cap.file, zero, 56);
    OpenList("strl");
    Id("strh");
    Word(56);
    cap.streamHeaderPos = ZoFilePos(cap.file);
    ZoFileWrite(cap.file, zero, 56);
    Id("strf");
    Word(40);
    uint8_t info[40];
    InfoHeader(info, width, height);
    ZoFileWrite(cap.file, info, 40);
    Close(); // strl
    Close(); // hdrl
    Open("JUNK");
    const int junk = kJunkEnd - ZoFilePos(cap.file);
    static const uint8_t pad[2048] = {};
    ZoFileWrite(cap.file, pad, junk);
    Close();
    OpenList("movi");
    // The position of the "movi" id itself, from which index offsets are counted; the first frame
    // therefore has offset 4.
    cap.moviPos = ZoFilePos(cap.file) - 4;
    Centre(cap.srcW, width, &cap.padL, &cap.cropL);
    // With fields set, one picture of srcH lines makes a frame; otherwise two are woven together
    // into 2 * srcH lines.
    Centre(fields ? cap.srcH : 2 * cap.srcH, height, &cap.padT, &cap.cropT);
    std::memset(cap.out, 0, size_t(width * height * 3));
    return 1;
}

int ZoAviFrame() {
    if (!cap.file || cap.frames >= cap.maxFrames)
        return 0;
    // The buffer just drawn, by parity; source -1 takes the other one.
    int parity = int(ZoVideo.swapCounter & 1);
    if (cap.source < 0)
        parity = 1 - parity;
    const uint32_t page = parity == 0 ? ZoVideo.buf1Page : ZoVideo.buf0Page;
    WaitIdle();
    // Format 1 packs three bytes a pixel, which is why a store takes srcW * srcH * 3 bytes.
    hw::gfx::StoreImage(cap.stores[cap.toggle].data, page * 32, uint32_t(cap.srcW + 63) / 64, 1, 0,
                        0, uint32_t(cap.srcW), uint32_t(cap.srcH));
    WaitIdle();
    if (cap.toggle == 0) { // the first of a pair is only captured
        cap.toggle = 1;
        return 1;
    }
    cap.index[cap.frames] = uint32_t(ZoFilePos(cap.file) - cap.moviPos);
    Id("00db");
    Word(uint32_t(cap.width * cap.height * 3));
    const int srcRows = cap.fields ? cap.srcH : 2 * cap.srcH;
    for (int oy = 0; oy < cap.height; oy++) {
        uint8_t *dst = cap.out + size_t(cap.height - 1 - oy) * size_t(cap.width * 3);
        const int sy = oy - cap.padT + cap.cropT;
        if (sy < 0 || sy >= srcRows) {
            std::memset(dst, 0, size_t(cap.width * 3));
            continue;
        }
        const uint8_t *src = cap.fields
                                 ? cap.stores[1].data + size_t(sy) * size_t(cap.srcW * 3)
                                 : cap.stores[sy & 1].data + size_t(sy >> 1) * size_t(cap.srcW * 3);
        for (int ox = 0; ox < cap.width; ox++) {
            const int sx = ox - cap.padL + cap.cropL;
            uint8_t *d = dst + 3 * ox;
            if (sx < 0 || sx >= cap.srcW) {
                d[0] = d[1] = d[2] = 0;
                continue;
            }
            uint8_t p[3] = {src[3 * sx], src[3 * sx + 1], src[3 * sx + 2]};
            ZoPs2Rndr.gammaCorrectRGB(p);
            d[0] = p[2];
            d[1] = p[1];
            d[2] = p[0];
        }
    }
    ZoFileWrite(cap.file, cap.out, cap.width * cap.height * 3);
    cap.frames++;
    cap.toggle = 0;
    return 1;
}

void ZoAviClose() {
    if (!cap.file) {
        ZO_DEBUGMSG("Cannot end avi, no avi file currently open");
        return;
    }
    // Only the RIFF chunk and the "movi" list are still open at this point. A first picture still
    // waiting for its partner is dropped.
    if (cap.depth == 2) { // the header was written: finish the file
        // The index has to lie after the "movi" list but inside RIFF, hence one Close before it
        // and one after. Each entry is 16 bytes: id, flags, offset and size.
        Close();          // movi
        Id("idx1");
        Word(uint32_t(16 * cap.frames));
        for (int i = 0; i < cap.frames; i++) {
            Id("00db");
            Word(0x10);
            Word(cap.index[i]);
            Word(uint32_t(cap.width * cap.height * 3));
        }
        Close(); // RIFF
        ZoFileSeek(cap.file, cap.mainHeaderPos, 0);
        MainHeader();
        ZoFileSeek(cap.file, cap.streamHeaderPos, 0);
        StreamHeader();
    }
    if (cap.index)
        ZO_FREE(cap.index);
    if (cap.out)
        ZO_FREE(cap.out);
    cap.stores[0].Release();
    cap.stores[1].Release();
    ZoFileClose(cap.file);
    // From here on ZoAviCapturing returns 0, and a new ZoAviOpen is accepted.
    cap.file = 0;
    cap.index = nullptr;
    cap.out = nullptr;
}
