// Subtitles: lines of {start time, text} loaded into the movie's memory, the
// texts upward from the memory's top and the records downward from its end,
// then the records moved down after the texts in file order.
#include <cstring>

#include "ps2packet.h"
#include "ps2video.h"
#include "zodll.h"
#include "zoerror.h"
#include "zofmv.h"
#include "zofmv_local.h"
#include "zofpar.h"
#include "zoqfnt.h"
#include "zostring.h"

void SubtitleLoad(const char *fileName, uint32_t *poolTop, uint32_t poolEnd, ZoQFnt *font) {
    ZoFmv.subtitleFont = font;
    ZoFmv.subtitleCount = 0;
    ZoFmv.subtitleCalls = 0;
    ZoFmv.subtitles = ZoFmv.subtitleCurrent = nullptr;
    if (!fileName || !poolTop)
        return;
    ZoFPar *p = ZoFParCreate(fileName);
    if (!p)
        return;
    uint32_t top = *poolTop;
    uint32_t low = poolEnd; // the lowest record written so far
    int count = 0;
    while (ZoFParGetLine(p)) {
        const float start = ZoFParEvalFloat(p);
        if (!ZoFParGetWord(p))
            continue; // a line without a text
        const uint32_t len = uint32_t(ZoStrLen(p->word)) + 1;
        // The texts grow up and the records down: stop before they meet.
        if (low < top + 8 || uint64_t(top) + len + 3 > uint64_t(low) - 8) {
            ZO_WARNING("Subtitle file %s does not fit the movie's memory; %d lines kept", fileName,
                       count);
            break;
        }
        std::memcpy(ZoPtr<char>(top), p->word, len);
        low -= 8;
        SubtitleRecord *r = ZoPtr<SubtitleRecord>(low);
        r->start = start;
        r->text = ZoPtr<const char>(top);
        top += len;
        count++;
    }
    ZoFParDestroy(p);
    *poolTop = top;
    if (!count)
        return;
    *poolTop = (*poolTop + 3) & ~3u;
    // The records lie below the end in reverse order: turned round in place,
    // then moved down by a copy that allows the areas to overlap.
    SubtitleRecord *dst = ZoPtr<SubtitleRecord>(*poolTop);
    SubtitleRecord *src = ZoPtr<SubtitleRecord>(poolEnd - 8 * uint32_t(count));
    for (int i = 0, j = count - 1; i < j; i++, j--) {
        SubtitleRecord t = src[i];
        src[i] = src[j];
        src[j] = t;
    }
    ZoMemCopy(dst, src, count * int(sizeof(SubtitleRecord)));
    *poolTop += uint32_t(count) * 8;
    ZoFmv.subtitles = dst;
    ZoFmv.subtitleCount = count;
    ZoFmv.subtitleCurrent = dst;
}

void SubtitleDraw() {
    if (!ZoFmv.subtitleCount || !ZoFmv.subtitleCurrent)
        return;
    ZoQFntNop2();
    const float time = float(ZoFmv.subtitleCalls) * (ZoVideo.videoMode == 3 ? 0.04f : 0.033333335f);
    ZoFmv.subtitleCalls++;
    SubtitleRecord *cur = ZoFmv.subtitleCurrent;
    SubtitleRecord *end = ZoFmv.subtitles + ZoFmv.subtitleCount;
    if (!(cur->start < time))
        return;
    int n = 0;
    while (cur + n < end && cur[n].start == cur->start)
        n++;
    const int W = ZoVideo.width, H = ZoVideo.height;
    const int L = ZoFmv.fontLineHeight, A = ZoFmv.fontSecondHeight;
    const int x = W * 8;
    int y = (H - 12) * 16 - (L >> 1) + (A >> 1) - ((L * n) >> 1);
    if (y + A + L * n > (H - 8) * 16)
        y = (H - 8) * 16 - L * n + A;
    for (int i = 0; i < n; i++) {
        ZoQFntDebugPrintf(x, y, 2, "%s", cur[i].text);
        y += L;
    }
    if (cur + n < end && !(cur[n].start > time))
        ZoFmv.subtitleCurrent = cur + n;
}
