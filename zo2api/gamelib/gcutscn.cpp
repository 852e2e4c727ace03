// Cut-scene images: loading, checking and relocation, the fix-up against the
// level's scene, moving and compaction. The image comes from a file, so each
// stored pointer, count and index is checked against the loaded bytes and its
// table before it is used; a bad image is reported and loads as 0.
#include "gcutscn.h"

#include <algorithm>
#include <cstring>

#include "zogamelib_hooks.h"
#include "ps2packet.h"
#include "zoerror.h"
#include "zofile.h"
#include "zostring.h"

ZoGCutSceneState ZoGCutScene;

void ZoGCutSceneStateReset() {
    ZoGCutScene = ZoGCutSceneState{};
}

namespace {

template <typename T> T *Moved(T *p, uint32_t delta) {
    return p ? ZoPtr<T>(ZoAddr(p) + delta) : nullptr;
}

// One image being checked and relocated.
struct Loader {
    ZoGCutSceneData *h;
    const char *file;
    uint32_t lo, hi; // the loaded bytes
    uint32_t sdelta, adelta;
    bool ok = true;

    bool Bad(const char *what) {
        if (ok)
            ZO_WARNING("Cutscene %s is damaged: %s", file, what);
        ok = false;
        return false;
    }
    bool Inside(uint32_t at, uint64_t len) { return at >= lo && at <= hi && len <= hi - at; }
    // A structure pointer to len bytes; null stays null.
    template <typename T> bool Table(T *&p, uint64_t len, const char *what, uint32_t d) {
        if (!p)
            return true;
        const uint32_t at = ZoAddr(p) + d;
        if (!Inside(at, len) || (at & 3))
            return Bad(what);
        p = ZoPtr<T>(at);
        return true;
    }
    bool Text(const char *s, const char *what) {
        const uint32_t at = ZoAddr(s);
        if (!Inside(at, 1) || !std::memchr(s, 0, hi - at))
            return Bad(what);
        return true;
    }
    bool Name(char *&name, bool zeroIsName, const char *what) {
        const uint32_t offset = ZoAddr(name);
        if (!offset && !zeroIsName) {
            name = nullptr;
            return true;
        }
        name = ZoPtr<char>(ZoAddr(h->names) + offset - 1);
        return Text(name, what);
    }
    bool Anim(void *&anim, uint32_t d) {
        if (!anim)
            return true;
        if (!d) { // preloadable: its chunk brings the animations
            anim = nullptr;
            return true;
        }
        anim = ZoAnimDataFixUpWithin(ZoAddr(anim), d, ZoPtr<void>(lo), ZoPtr<void>(hi));
        return anim ? true : Bad("animation");
    }
    bool Track(ZoGCutStateTrack *&t, uint32_t d, uint32_t limit, const char *what) {
        if (!d) { // preloadable: nothing of the file's is trusted before its chunk
            t = nullptr;
            return true;
        }
        if (!Table(t, sizeof *t, what, d) || !t)
            return ok;
        if (t->count < 0 || t->count > 255)
            return Bad(what);
        if (t->count == 0) {
            t->times = nullptr;
            t->values = nullptr;
            return true;
        }
        if (!Table(t->times, uint64_t(t->count) * 4, what, d))
            return false;
        if (!t->values || !Inside(ZoAddr(t->values) + d, uint32_t(t->count)))
            return Bad(what);
        t->values = ZoPtr<uint8_t>(ZoAddr(t->values) + d);
        if (!t->times)
            return Bad(what);
        for (int i = 0; i < t->count; ++i)
            if (limit && t->values[i] >= limit && t->values[i] < 128)
                return Bad(what);
        return true;
    }

    bool Cameras(uint32_t ad) {
        ZoGCutCamSys *&c = h->cameras;
        if (!Table(c, sizeof *c, "camera table", sdelta) || !c)
            return ok;
        if (c->count > 255 ||
            !Table(c->cameras, uint64_t(c->count) * sizeof(ZoGCutCamera), "camera records", sdelta))
            return Bad("camera count");
        if (c->count && !c->cameras)
            return Bad("camera records");
        if (c->start >= int(c->count))
            return Bad("start camera");
        for (int8_t m : c->lookMap)
            if (m >= int(c->count))
                return Bad("look-at camera map");
        if ((h->version & 0xFF) >= 5) {
            if (!Anim(c->valueAnim, ad) || !Track(c->targets, ad, 0, "target track"))
                return false;
        } else {
            c->valueAnim = nullptr;
            c->targets = nullptr;
        }
        if (!ad) // preloadable: the chunk brings the animations
            return true;
        return Anim(c->anim, ad) && Track(c->cuts, ad, c->count, "cut track");
    }
    bool Locators(uint32_t ad) {
        ZoGCutLocatorSys *&l = h->locators;
        if (!Table(l, 10, "locator table", sdelta) || !l)
            return ok;
        if (!Table(l->locators, uint64_t(l->count) * sizeof(ZoGCutLocator), "locator records",
                   sdelta) ||
            (l->count && !l->locators))
            return Bad("locator records");
        for (int i = 0; i < l->count; ++i) {
            if (!Anim(l->locators[i].anim, ad))
                return false;
            if (l->locators[i].kind >= l->kindCount)
                return Bad("locator kind index");
        }
        if (!Table(l->kinds, uint64_t(l->kindCount) * sizeof(ZoGCutLocatorKind), "kind records",
                   sdelta) ||
            (l->kindCount && !l->kinds))
            return Bad("kind records");
        for (int i = 0; i < l->kindCount; ++i)
            if (!Name(l->kinds[i].name, true, "locator name"))
                return false;
        return true;
    }
    bool Rigids(uint32_t ad) {
        ZoGCutRigidSys *&r = h->rigids;
        if (!Table(r, 6, "rigid table", sdelta) || !r)
            return ok;
        if (!Table(r->records, uint64_t(r->count) * sizeof(ZoGCutRigid), "rigid records", sdelta) ||
            (r->count && !r->records))
            return Bad("rigid records");
        const int locators = h->locators ? h->locators->count : 0;
        for (int i = 0; i < r->count; ++i) {
            ZoGCutRigid &g = r->records[i];
            if (!Name(g.name, false, "rigid name") || !Anim(g.anim, ad) ||
                !Track(g.visibility, ad, 0, "visibility track"))
                return false;
            if (g.locatorCount && g.locator < 255 &&
                g.locator + g.locatorCount > uint32_t(locators))
                return Bad("rigid locators");
            // What the fix-up sets is never taken from the file.
            g.flags &= ~ZOGCUTRIGID_FIXED;
            g.scene = nullptr;
            g.special = nullptr;
            g.firstLocator = 255;
        }
        return true;
    }
    bool Chars(uint32_t ad) {
        ZoGCutCharSys *&c = h->chars;
        if (!Table(c, 6, "character table", sdelta) || !c) {
            h->charNumbers = nullptr;
            return ok;
        }
        if (h->version >= 4) {
            if (!Table(h->charNumbers, uint64_t(c->count) * 16, "character numbers", sdelta))
                return false;
        } else {
            h->charNumbers = nullptr;
        }
        if (!Table(c->records, uint64_t(c->count) * sizeof(ZoGCutChar), "character records",
                   sdelta) ||
            (c->count && !c->records))
            return Bad("character records");
        const int locators = h->locators ? h->locators->count : 0;
        for (int i = 0; i < c->count; ++i) {
            ZoGCutChar &k = c->records[i];
            if (!Name(k.name, false, "character name"))
                return false;
            for (void *&a : k.anim)
                if (!Anim(a, ad))
                    return false;
            if (k.locatorIndex != 255 && k.locatorIndex >= locators)
                return Bad("character locator");
            // The attached locator follows its index, never a stored address.
            k.locator = k.locatorIndex != 255 ? &h->locators->locators[k.locatorIndex] : nullptr;
            k.object = nullptr;
        }
        return true;
    }
    bool Triggers() {
        ZoGCutTriggerSys *&t = h->triggers;
        if (!Table(t, sizeof *t, "trigger table", sdelta) || !t)
            return ok;
        if (t->count < 0 ||
            !Table(t->records, uint64_t(t->count) * sizeof(ZoGCutTrigger), "trigger records",
                   sdelta) ||
            (t->count && !t->records))
            return Bad("trigger records");
        for (int i = 0; i < t->count; ++i) {
            ZoGCutTrigger &g = t->records[i];
            if (!g.name)
                return Bad("trigger name");
            g.name = ZoPtr<char>(ZoAddr(g.name) + sdelta);
            if (!Text(g.name, "trigger name") || !Track(g.enable, sdelta, 0, "trigger track"))
                return false;
        }
        return true;
    }
    int Targets() const {
        int n = 0;
        if (ZoGCutLocatorSys *l = h->locators)
            for (int i = 0; i < l->count; ++i)
                n += (l->kinds[l->locators[i].kind].bits & ZOGCUTKIND_LOOKAT) != 0;
        return n;
    }
};

bool Overrun(const char *name, uint32_t need, uint32_t end) {
    if (need <= end)
        return false;
    ZO_ERROR("Cutscene %s buffer overrun by %d bytes", name, int(need - end));
    return true;
}

} // namespace

float ZoGCutSceneFrames(const ZoGCutSceneData *image) {
    return image ? image->frames : 0.0f;
}

ZoGCutSceneData *ZoGCutSceneLoad(const char *name, uint8_t **cursor, uint8_t **end, int noBuffers) {
    *cursor = ZoAlignUp(*cursor, 16);
    const uint32_t limit = ZoAddr(*end);
    const int room = limit > ZoAddr(*cursor) ? int(limit - ZoAddr(*cursor)) : 0;
    const int size = room ? ZoFileLoadBuffer(name, *cursor, room) : 0;
    if (size <= 0)
        return nullptr;
    ZoGCutSceneData *h = reinterpret_cast<ZoGCutSceneData *>(*cursor);
    Loader ld{h, name, ZoAddr(h), ZoAddr(h) + uint32_t(size), 0, 0};
    if (size < int(sizeof(ZoGCutSceneData))) {
        ld.Bad("shorter than its header");
        return nullptr;
    }
    if (h->version >= 3 && h->version <= 9) {
        ZO_ERROR("Out of date version of cutscene <%s>, you have version <%d>", name, h->version);
        return nullptr;
    }
    if (h->version < 0 || h->size > uint32_t(size) || h->size < sizeof *h) {
        ld.Bad(h->version < 0 ? "version" : "size");
        return nullptr;
    }
    const uint32_t at = ZoAddr(h);
    ld.sdelta = at - h->structBase;
    h->structBase = ld.sdelta;
    if (h->version >= 2) {
        ld.adelta = at - h->animBase;
    } else {
        ld.adelta = ld.sdelta;
        h->flags = 0;
    }
    h->animBase = ld.adelta;
    h->fileName = nullptr;
    h->bufferA = h->bufferB = nullptr;
    h->targets = nullptr;
    const bool preload = h->version >= 2 && (h->flags & ZOGCUT_PRELOAD);
    const bool streamed = h->version >= 2 && (h->flags & ZOGCUT_STREAMED);
    const uint32_t ad = preload ? 0 : ld.adelta;

    if (h->names && !ld.Table(h->names, 1, "name pool", ld.sdelta))
        return nullptr;
    if (!ld.Cameras(ad) || !ld.Locators(ad) || !ld.Rigids(ad) || !ld.Chars(ad) || !ld.Triggers() ||
        !ld.Table(h->bounds, 24, "bounds", ld.sdelta))
        return nullptr;
    const int targets = ld.Targets();
    if (h->cameras && h->cameras->targets) {
        const ZoGCutStateTrack *t = h->cameras->targets;
        for (int i = 0; i < t->count; ++i)
            if (t->values[i] > targets) {
                ld.Bad("target track");
                return nullptr;
            }
    }

    // Consume the image, or carve the stream buffers over its tail.
    uint32_t next = ld.hi;
    if (streamed && !preload && !noBuffers) {
        uint32_t start = 0;
        if (h->version >= 10 || h->streamOffset) {
            start = at + h->streamOffset;
        } else {
            const void *firsts[4] = {
                h->cameras ? h->cameras->anim : nullptr,
                h->rigids && h->rigids->count ? h->rigids->records[0].anim : nullptr,
                h->chars && h->chars->count ? h->chars->records[0].anim[0] : nullptr,
                h->chars && h->chars->count ? h->chars->records[0].anim[1] : nullptr};
            for (const void *p : firsts)
                if (p && !start)
                    start = ZoAddr(p);
            if (!start)
                start = ld.hi;
        }
        if (!ld.Inside(start, 0)) {
            ld.Bad("stream area");
            return nullptr;
        }
        const uint64_t buffer = uint64_t(h->chunkSize) + 1024;
        // Both buffers in every stream mode: the swap alternates between them.
        uint64_t place = start;
        for (int i = 0; i < 2; ++i) {
            place = ZoAlignUp(uint32_t(place), 16);
            if (place + buffer > limit) {
                Overrun(name, uint32_t(std::min<uint64_t>(place + buffer, 0xFFFFFFFFu)), limit);
                return nullptr;
            }
            (i ? h->bufferB : h->bufferA) = ZoPtr<uint8_t>(uint32_t(place));
            place += buffer;
        }
        const int len = ZoStrLen(name);
        if (Overrun(name, uint32_t(place + len + 4), limit))
            return nullptr;
        h->fileName = ZoPtr<char>(uint32_t(place));
        std::memcpy(h->fileName, name, size_t(len) + 1);
        next = uint32_t(place) + uint32_t(len) + 4;
    }
    *cursor = ZoPtr<uint8_t>(next);
    if (h->version >= 10 && (h->version & 0xFF) >= 5 && h->cameras && h->cameras->targets) {
        const uint32_t list = ZoAlignUp(ZoAddr(*cursor), 2);
        if (Overrun(name, list + 2 * uint32_t(targets + 1), limit))
            return nullptr;
        *cursor = ZoPtr<uint8_t>(list);
        ZoGCutSceneBuildTargetList(h, cursor);
    }
    return h;
}

void ZoGCutSceneBuildTargetList(ZoGCutSceneData *image, uint8_t **cursor) {
    *cursor = ZoAlignUp(*cursor, 2);
    uint16_t *list = reinterpret_cast<uint16_t *>(*cursor);
    int n = 0;
    list[n++] = ZOGCUT_NONE16;
    if (ZoGCutLocatorSys *l = image->locators)
        for (int i = 0; i < l->count; ++i)
            if (l->kinds[l->locators[i].kind].bits & ZOGCUTKIND_LOOKAT)
                list[n++] = uint16_t(i);
    image->targets = list;
    *cursor += 2 * n;
}

// ---- Fix-up ----

namespace {

void FixUpRigid(ZoGCutSceneData *image, ZoGScn *scene, bool missingOnly) {
    ZoGCutRigidSys *r = image->rigids;
    if (!r || !scene)
        return;
    for (int i = 0; i < r->count; ++i) {
        ZoGCutRigid &g = r->records[i];
        if (missingOnly && (g.flags & ZOGCUTRIGID_FIXED))
            continue;
        ZoHSpecial handle{};
        if (g.name && ZoSpecialFind(scene, &handle, g.name, 1)) {
            g.flags |= ZOGCUTRIGID_FIXED;
            g.scene = handle.scene;
            g.special = handle.instance ? static_cast<void *>(handle.instance)
                                        : static_cast<void *>(handle.special);
        } else {
            ZO_DEBUGMSG("ZoGCutRigidSysFixUp: cannot fixup rigid object <%s> in cutscene",
                        g.name ? g.name : "");
        }
        if (missingOnly && g.firstLocator != 255 && g.locator >= 255)
            continue; // its locators were bound before
        if (g.locatorCount && g.locator < 255 && image->locators) {
            g.firstLocator = uint8_t(g.locator);
            g.locator = ZoAddr(&image->locators->locators[g.locator]);
        } else {
            g.firstLocator = 255;
        }
    }
}

} // namespace

void ZoGCutRigidSysFixUp(ZoGCutSceneData *image, ZoGScn *scene) {
    if (image)
        FixUpRigid(image, scene, false);
}

void ZoGCutLocatorSysFixUp(ZoGCutSceneData *image, int debrisList) {
    ZoGCutLocatorSys *l = image ? image->locators : nullptr;
    for (int i = 0; l && i < l->kindCount; ++i) {
        ZoGCutLocatorKind &k = l->kinds[i];
        if (k.bits & ZOGCUTKIND_DEBRIS) {
            const int type = zogame::DebrisFindTypeNoFallback(k.name, int8_t(debrisList & 0xFF));
            k.index = type < 0 ? ZOGCUT_NONE16 : uint16_t(type);
        } else if (k.bits & ZOGCUTKIND_GAME) {
            k.index = ZOGCUT_NONE16;
            const ZoGCutLocatorType *row = ZoGCutScene.hooks.types;
            for (int n = 0; row && row[n].name; ++n)
                if (!ZoStrICmp(row[n].name, k.name)) {
                    k.index = uint16_t(n);
                    break;
                }
        } else if ((k.bits & ZOGCUTKIND_HOOK) && ZoGCutScene.hooks.locatorLookup) {
            k.index = ZoGCutScene.hooks.locatorLookup(k.name);
            if (k.index != ZOGCUT_NONE16)
                image->flags |= ZOGCUT_INSIDEBOX;
        }
        if (k.index == ZOGCUT_NONE16)
            ZO_DEBUGMSG("ZoGCutLocatorSysFixUp: cannot fixup locator <%s> in cutscene", k.name);
    }
}

void ZoGCutTriggerSysFixUp(ZoGCutSceneData *image, const TriggerFile *triggers) {
    if (!image || !triggers || !image->triggers)
        return;
    for (int i = 0; i < image->triggers->count; ++i) {
        ZoGCutTrigger &t = image->triggers->records[i];
        t.index = -1;
        for (int n = 0; triggers->table && n < triggers->count && n < 32768; ++n)
            if (triggers->table[n].name && !ZoStrICmp(triggers->table[n].name, t.name)) {
                t.index = int16_t(n);
                break;
            }
        if (t.index < 0)
            ZO_ERROR("ZoGCutTriggerSysFixUp: Unable to find trigger <%s>", t.name);
    }
}

void ZoGCutSceneFixUp(ZoGCutSceneData *image, ZoGScn *scene, const TriggerFile *triggers,
                      int debrisList) {
    if (!image)
        return;
    if (image->version >= 2) {
        image->scene = scene;
        image->triggerFile = triggers;
    }
    ZoGCutRigidSysFixUp(image, scene);
    ZoGCutCharSysFixUp(image);
    ZoGCutLocatorSysFixUp(image, debrisList);
    ZoGCutTriggerSysFixUp(image, triggers);
}

void ZoGCutRigidSysFixUpMissing(ZoGCutSceneData *image, ZoGScn *scene) {
    if (image)
        FixUpRigid(image, scene, true);
}

void ZoGCutSceneFixUpRigid(ZoGCutSceneData *image, ZoGScn *scene) {
    ZoGCutRigidSysFixUpMissing(image, scene);
}

void ZoGCutSceneRelease(ZoGCutSceneData *image) {
    if (image && image->chars)
        ZoGCutCharSysRelease(image);
}

// ---- Moving and compaction ----

namespace {

// Adds the move to every pointer into the image (structure and animation alike).
void MoveTables(ZoGCutSceneData *h, uint32_t d) {
    // Only what lies in the image moves: a preloadable image's animations
    // and tracks are the chunk's (or not yet given), never the image's.
    const uint32_t lo = ZoAddr(h) - d, hi = lo + h->size;
    auto inside = [lo, hi](const void *p) { return ZoAddr(p) >= lo && ZoAddr(p) < hi; };
    auto track = [d, &inside](ZoGCutStateTrack *&t) {
        if (!t || !inside(t))
            return;
        t = Moved(t, d);
        t->times = Moved(t->times, d);
        t->values = Moved(t->values, d);
    };
    auto anim = [d, &inside](void *&a) {
        if (!a || !inside(a))
            return;
        a = Moved(a, d);
        if (ZoAnimIsV3(a)) {
            // Its addresses are absolute once loaded: they move with it.
            uint32_t *words = static_cast<uint32_t *>(a);
            for (int w = 9; w <= 14; ++w)
                if (words[w])
                    words[w] += d;
        } else {
            a = ZoAnimDataFixUp(ZoAddr(a) - d, d);
        }
    };
    h->names = Moved(h->names, d);
    if (h->cameras) {
        ZoGCutCamSys *c = h->cameras = Moved(h->cameras, d);
        c->cameras = Moved(c->cameras, d);
        anim(c->anim);
        anim(c->valueAnim);
        track(c->cuts);
        track(c->targets);
    }
    if (h->locators) {
        ZoGCutLocatorSys *l = h->locators = Moved(h->locators, d);
        l->locators = Moved(l->locators, d);
        l->kinds = Moved(l->kinds, d);
        for (int i = 0; i < l->count; ++i)
            anim(l->locators[i].anim);
        for (int i = 0; i < l->kindCount; ++i)
            l->kinds[i].name = Moved(l->kinds[i].name, d);
    }
    if (h->rigids) {
        ZoGCutRigidSys *r = h->rigids = Moved(h->rigids, d);
        r->records = Moved(r->records, d);
        for (int i = 0; i < r->count; ++i) {
            ZoGCutRigid &g = r->records[i];
            g.name = Moved(g.name, d);
            anim(g.anim);
            track(g.visibility);
            if (g.firstLocator != 255)
                g.locator += d;
        }
    }
    if (h->chars) {
        ZoGCutCharSys *c = h->chars = Moved(h->chars, d);
        c->records = Moved(c->records, d);
        h->charNumbers = Moved(h->charNumbers, d);
        for (int i = 0; i < c->count; ++i) {
            ZoGCutChar &k = c->records[i];
            k.name = Moved(k.name, d);
            for (void *&a : k.anim)
                anim(a);
            k.locator = Moved(k.locator, d);
        }
    }
    if (h->triggers) {
        ZoGCutTriggerSys *t = h->triggers = Moved(h->triggers, d);
        t->records = Moved(t->records, d);
        for (int i = 0; i < t->count; ++i) {
            t->records[i].name = Moved(t->records[i].name, d);
            track(t->records[i].enable);
        }
    }
    h->bounds = Moved(h->bounds, d);
    if (h->targets && inside(h->targets))
        h->targets = Moved(h->targets, d);
    if (h->fileName && inside(h->fileName))
        h->fileName = Moved(h->fileName, d);
}

} // namespace

ZoGCutSceneData *ZoGCutSceneRelocate(ZoGCutSceneData *image, uint8_t **cursor) {
    uint8_t *place = ZoAlignUp(*cursor, 4);
    if (!image)
        return nullptr;
    const uint32_t size = image->size;
    // Every pointer follows the move by new place - old place; the copy is
    // made first so that overlapping moves keep the bytes.
    std::memmove(place, image, size);
    ZoGCutSceneData *moved = reinterpret_cast<ZoGCutSceneData *>(place);
    const uint32_t d = ZoAddr(place) - ZoAddr(image);
    if (d) {
        // The tables are still where the old pointers say, less the move.
        MoveTables(moved, d);
    }
    *cursor = place + size;
    return moved;
}

void ZoGCutSceneCompactBegin(uint8_t **cursor, uint8_t **second, ZoGCutFindFn find,
                             ZoGCutKeepFn keep, ZoGCutDropFn drop) {
    ZoGCutSceneState &s = ZoGCutScene;
    *cursor = ZoAlignUp(*cursor, 4);
    s.compactCursor = cursor;
    s.compactSecond = second;
    s.compactFind = find;
    s.compactKeep = keep;
    s.compactDrop = drop;
    s.compactEntries = nullptr;
    s.compactCount = 0;
}

int ZoGCutSceneCompactAdd(uint32_t key, int keep, uint32_t a, uint32_t b) {
    ZoGCutSceneState &s = ZoGCutScene;
    ZoGCutSceneInst *inst = s.compactFind ? s.compactFind(key, keep, a, b) : nullptr;
    if (!inst)
        return s.compactCount;
    if (inst->flags & ZOGCUTF_PLAYING) {
        ZO_ERROR("Can not cleanup a playing cutscene");
        return s.compactCount;
    }
    // The entries live at the top of the kept memory, above the destination.
    if (!s.compactEntries)
        s.compactEntries = reinterpret_cast<ZoGCutCompactEntry *>(*s.compactCursor);
    ZoGCutCompactEntry &e = s.compactEntries[s.compactCount++];
    e = ZoGCutCompactEntry{key, inst->image, uint8_t(keep ? 3 : 0), {}};
    *s.compactCursor = reinterpret_cast<uint8_t *>(&s.compactEntries[s.compactCount]);
    return s.compactCount;
}

void ZoGCutSceneCompact() {
    ZoGCutSceneState &s = ZoGCutScene;
    const int n = s.compactCount;
    ZoGCutCompactEntry *e = s.compactEntries;
    // (1) Images held only by entries to drop lose their characters, once.
    for (int i = 0; i < n; ++i) {
        if (e[i].flags & 1)
            continue;
        bool kept = false;
        for (int j = 0; j < n; ++j)
            kept |= (e[j].flags & 1) && e[j].image == e[i].image;
        if (!kept && std::memcmp(e[i].image, "DEAD", 4)) {
            ZoGCutSceneRelease(e[i].image);
            std::memcpy(e[i].image, "DEAD", 4);
        }
    }
    // (2) Every instance leaves the runtime.
    for (int i = 0; i < n; ++i)
        if (ZoGCutSceneInst *inst = s.compactFind(e[i].key, e[i].flags & 1, 0, 0)) {
            inst->image = inst->first;
            if (inst->flags & ZOGCUTF_PLAYING)
                instZoGCutSceneStop(inst);
            instZoGCutCharSysRemove(inst);
            if (inst->prev)
                inst->prev->next = inst->next;
            else if (s.active == inst)
                s.active = inst->next;
            if (inst->next)
                inst->next->prev = inst->prev;
            inst->next = inst->prev = nullptr;
        }
    // The entries are copied aside: the moves may write over them.
    ZoGCutCompactEntry list[64];
    const int count = n < 64 ? n : 64;
    std::memcpy(list, e, sizeof(ZoGCutCompactEntry) * size_t(count));
    uint8_t *dest = ZoAlignUp(reinterpret_cast<uint8_t *>(e), 4);
    // (3) Kept images, lowest first, move down.
    for (;;) {
        ZoGCutSceneData *low = nullptr;
        for (int i = 0; i < count; ++i)
            if ((list[i].flags & 3) == 3 && !(list[i].flags & 4) && (!low || list[i].image < low))
                low = list[i].image;
        if (!low)
            break;
        ZoGCutSceneData *moved = ZoGCutSceneRelocate(low, &dest);
        for (int i = 0; i < count; ++i)
            if (list[i].image == low && (list[i].flags & 1)) {
                list[i].image = moved;
                list[i].flags |= 4;
            }
    }
    // (4) The owners take their images back.
    for (int i = 0; i < count; ++i) {
        if (list[i].flags & 1) {
            if (s.compactKeep)
                s.compactKeep(list[i].key, list[i].image,
                              s.compactSecond ? s.compactSecond : &dest);
        } else if (s.compactDrop) {
            s.compactDrop(list[i].key);
        }
    }
    *s.compactCursor = dest;
    s.compactEntries = nullptr;
    s.compactCount = 0;
}

bool ZoGCutSceneChunkName(char *out, int size, const char *name, int chunk) {
    const char *dot = name ? std::strchr(name, '.') : nullptr;
    if (!dot || chunk < 0 || chunk > 99)
        return false;
    const int head = int(dot - name);
    const int tail = ZoStrLen(dot);
    const int digits = chunk < 10 ? 1 : 2;
    if (head + digits + tail + 1 > size)
        return false;
    std::memcpy(out, name, size_t(head));
    if (digits == 2)
        out[head] = char('0' + chunk / 10);
    out[head + digits - 1] = char('0' + chunk % 10);
    std::memcpy(out + head + digits, dot, size_t(tail) + 1);
    return true;
}
