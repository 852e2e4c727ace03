// The PART editor's debris-type menus: they edit the debris type of the
// current emitter's debris key rather than a PART type. No menu of the
// editor opens them; they wait to be attached. Changes that reshape the
// type bake its envelopes again so that running keys follow.
#include <cstring>

#include "gameapi/edtools/edmenus.h"
#include "gameapi/effects/objects/part_local.h"
#include "gameapi/effects/objects/parted_local.h"
#include "gameapi/gamelib/debris.h"

namespace {

// The stored angles take 65536 units to a full turn: 65536 / 360 gives this factor, so 90 degrees
// becomes 16384. kToDegrees is its inverse and is used when a menu shows a stored angle.
constexpr float kToAngle = 182.04445f;
constexpr float kToDegrees = 0.005493164f;
constexpr uint32_t kBounceItem = 0, kFactorItem = 1;

// A gradient's keys as raw 32-bit words, up to 8 keys of 9 words each. Word 0 holds the bits of
// the key's position and words 4 to 6 those of red, green and blue. memcpy turns the bits back
// into floats without breaking the aliasing rules.
struct Keys {
    uint32_t k[8][9];
    int n;
    float pos(int i) const {
        float f;
        std::memcpy(&f, &k[i][0], 4);
        return f;
    }
    float rgb(int i, int c) const {
        float f;
        std::memcpy(&f, &k[i][4 + c], 4);
        return f;
    }
};

// The item's keys; n is 0 when the item holds fewer than 2 or more than 8.
PartEdMenuKind DebrisKind(int which) {
    // The editor's menu kinds must keep one entry per PartEdDebrisMenu value, in the same order,
    // from PEM_DEBRIS_FIRST on.
    return PartEdMenuKind(int(PEM_DEBRIS_FIRST) + which);
}

// Callers loop up to n or return when it is 0, so a missing item or an unusable key count leaves
// the type's envelope as it was.
Keys Read(EduiItem *item) {
    Keys keys{};
    if (!item)
        return keys;
    keys.n = eduiGradientGetKeys(item, keys.k, 8);
    uint32_t spare[1][9];
    // The type's envelopes have room for 8 keys, so a larger count from either call rejects the
    // whole item rather than storing a cut-off envelope.
    if (keys.n < 2 || keys.n > 8 || eduiGradientGetKeys(item, spare, 0) > 8)
        keys.n = 0;
    return keys;
}

// Counts the keys up to and including the first one at position 1 or beyond, which ends an
// envelope. Positions 0, 0.4, 1 give 3, whatever follows them. Without such a key the count stops
// at 8, the size of the array.
int EnvelopeLength(const DebrisEnvKey *env) {
    int n = 0;
    while (n < 8) {
        if (env[n++].pos >= 1.0f)
            break;
    }
    return n;
}

// Maps a value in lo..hi to the 0..1 that a grey key can show: 30 in 10..50 gives 0.5. An empty
// range gives 1 instead of dividing by zero, so a flat envelope sits at the top and follows the
// maximum once that is raised.
float Normalised(float v, float lo, float hi) {
    return hi == lo ? 1.0f : (v - lo) / (hi - lo);
}

// Builds a gradient from an envelope by giving red, green and blue the same value, which is why
// the callbacks need to read just component 0. With normalise off the values must already lie in
// 0..1. The id travels in the item's user pointer, and the callbacks read it back with PartEdId.
EduiItem *Grey(EduiMenu *m, const char *label, EduiCallback cb, intptr_t id,
               const DebrisEnvKey *env, float lo, float hi, bool normalise) {
    EduiItem *item =
        eduiItemCreateGreyGradient(reinterpret_cast<void *>(id), PartEdColours(), cb, label);
    if (!item)
        return nullptr;
    const int n = EnvelopeLength(env);
    for (int i = 0; i < n; i++) {
        const float v = normalise ? Normalised(env[i].value, lo, hi) : env[i].value;
        eduiGradientAddKey(item, env[i].pos, v, v, v);
    }
    return eduiMenuAddItem(m, item);
}

// Takes null so that callers need not test the type again. It goes after the last write to the
// envelopes, because the bake works from what they hold at that moment.
void Bake(DebrisType *t) {
    if (t)
        DebrisTypeBakeEnvelopes(t);
}

// An emitter's editorKey is no usable handle at -1 or at 99999, the mark BlendCb leaves on
// emitters whose key it has killed. Both give null here, as does a missing or unused emitter, so
// every callback built on this must expect null.
DebrisKey *TargetKey() {
    if (!pe.curEmitter || pe.curEmitter->type == -1)
        return nullptr;
    const int h = pe.curEmitter->editorKey;
    return h == -1 || h == 99999 ? nullptr : DebrisGetKey(h);
}

// Refuses to make a menu while no debris type is targeted, even for menus that edit editor state,
// such as the dpad mode.
EduiMenu *NewMenu(int which, int w, int h, const char *title, EduiMenu *parent) {
    if (!PartEdTargetDebris())
        return nullptr;
    return PartEdNewMenu(DebrisKind(which), w, h, title, parent);
}

// Puts the cursor on the first item. A null menu, from a Build that declined, is ignored.
void Show(EduiMenu *m, EduiMenu *parent) {
    if (!m)
        return;
    m->current = m->first;
    PartEdShow(m, parent);
}

// ---- Colour ----

void ColourCb(EduiMenu *, EduiItem *, uint32_t) {
    PartEditorGradientSet();
}

// The id is the axis, 0 for X and 1 for Y; the mask keeps the index inside the two-element array.
void DistortionCb(EduiMenu *, EduiItem *item, uint32_t) {
    if (DebrisType *t = PartEdTargetDebris())
        t->distortion[PartEdId(item) & 1] = PartEdValue(item);
}

// ---- Size and rotation ----

void SizeCb(EduiMenu *, EduiItem *, uint32_t) {
    // All four items of the size menu end up here, and each change recomputes both envelopes. The
    // gradients hold only fractions of the size range, so moving the minimum or maximum changes
    // every stored value. Until both value items exist there is no range to work with and nothing
    // is changed.
    DebrisType *t = PartEdTargetDebris();
    if (!t || !pe.items[PEI_SIZE_MIN] || !pe.items[PEI_SIZE_MAX])
        return;
    const float lo = PartEdValue(pe.items[PEI_SIZE_MIN]), hi = PartEdValue(pe.items[PEI_SIZE_MAX]);
    for (int e = 0; e < 2; e++) {
        const Keys keys = Read(pe.items[PEI_SIZE_WIDTH + e]);
        DebrisEnvKey *env = e == 0 ? t->widthEnvelope : t->heightEnvelope;
        for (int i = 0; i < keys.n; i++) {
            env[i].pos = keys.pos(i);
            // Undoes Normalised: with sizes 10 to 50, a grey of 0.5 is stored as 30.
            env[i].value = lo + keys.rgb(i, 0) * (hi - lo);
        }
    }
    t->minSize = lo;
    t->maxSize = hi;
    Bake(t);
}

// Refills an existing gradient from an envelope, for when the type was changed by something other
// than the gradient itself. It removes the head key until the list is empty, then adds keys the
// way Grey does, so old and new keys do not mix.
void RebuildGrey(EduiItem *item, const DebrisEnvKey *env, float lo, float hi) {
    if (!item)
        return;
    auto *g = static_cast<EduiGradientItem *>(item);
    while (g->keys)
        eduiGradientRemoveKey(item, g->keys);
    const int n = EnvelopeLength(env);
    for (int i = 0; i < n; i++) {
        const float v = Normalised(env[i].value, lo, hi);
        eduiGradientAddKey(item, env[i].pos, v, v, v);
    }
}

void CopySizeCb(EduiMenu *, EduiItem *item, uint32_t) {
    DebrisType *t = PartEdTargetDebris();
    if (!t)
        return;
    // Id 1 copies width to height and id 2 height to width. The call returns the envelope it
    // wrote, and the gradient of that same side is rebuilt to match it.
    const bool widthToHeight = PartEdId(item) == 1;
    DebrisEnvKey *to = DebrisTypeCopySizeEnvelope(t, widthToHeight);
    RebuildGrey(pe.items[widthToHeight ? PEI_SIZE_HEIGHT : PEI_SIZE_WIDTH], to, t->minSize,
                t->maxSize);
    Bake(t);
}

// The limits are kept in degrees but the envelope in angle units, so each key is scaled into the
// range and then converted. With limits 0 and 180, a grey of 0.5 is 90 degrees and is stored as
// 16384. The cast drops any fraction of a unit.
void RotationCb(EduiMenu *, EduiItem *, uint32_t) {
    DebrisType *t = PartEdTargetDebris();
    if (!t || !pe.items[PEI_ROT_MIN] || !pe.items[PEI_ROT_MAX])
        return;
    const Keys keys = Read(pe.items[PEI_ROT_GRAD]);
    if (!keys.n)
        return;
    const float lo = PartEdValue(pe.items[PEI_ROT_MIN]);
    float hi = PartEdValue(pe.items[PEI_ROT_MAX]);
    // Keeps the range from being empty, so that different greys still give different angles and a
    // later opening can turn them back into greys. The widened maximum is the one stored.
    if (hi == lo)
        hi += 0.1f;
    for (int i = 0; i < keys.n; i++) {
        t->rotationEnvelope[i].pos = keys.pos(i);
        t->rotationEnvelope[i].value = float(int32_t((lo + keys.rgb(i, 0) * (hi - lo)) * kToAngle));
    }
    t->minRotation = lo;
    t->maxRotation = hi;
    Bake(t);
}

// ---- Plain value items ----

enum Plain {
    // Four consecutive ids, one per jibber value, so that id - P_JIBBER is the array index.
    // P_GHOSTS therefore starts at P_JIBBER + 4; a new id must not be placed between them.
    P_JIBBER,
    P_GHOSTS = P_JIBBER + 4,
    P_GHOST_SEP,
    P_STAR_POINTS,
    P_STAR_RATIO,
    P_SPHERES,
    P_TORUS_LIFE,
    P_TORUS_MAJOR,
    P_TORUS_MINOR,
    P_SCALE,
    P_GROUP,
    P_MASTER,
    P_RAMP,
};

// The items whose value is stored in the type as it is.
constexpr EdmenusFloatField<DebrisType> kPlainFloats[] = {
    {P_GHOST_SEP, &DebrisType::ghostSeparation},    {P_STAR_RATIO, &DebrisType::starRadiusRatio},
    {P_TORUS_LIFE, &DebrisType::torusLife},         {P_TORUS_MAJOR, &DebrisType::torusMajorRadius},
    {P_TORUS_MINOR, &DebrisType::torusMinorRadius}, {P_RAMP, &DebrisType::rampTime},
};

// One callback for the items that need little or no conversion. Ids listed in kPlainFloats are
// stored through the table and fall to the default case; the others need a cast, a follow-up step
// or a target outside the type, and have a case of their own.
void PlainCb(EduiMenu *, EduiItem *item, uint32_t) {
    DebrisType *t = PartEdTargetDebris();
    if (!t)
        return;
    const int id = int(PartEdId(item));
    const float v = PartEdValue(item);
    edmenusStoreField(kPlainFloats, id, t, v);
    switch (id) {
    case P_JIBBER:
    case P_JIBBER + 1:
    case P_JIBBER + 2:
    case P_JIBBER + 3:
        // Collects all four values from the menu, skipping items that do not exist yet. The
        // changed item's value is then written from v, so it is stored even if its own pointer has
        // not been recorded.
        for (int i = 0; i < 4; i++)
            if (pe.items[PEI_JIBBER + i])
                t->jibber[i] = PartEdValue(pe.items[PEI_JIBBER + i]);
        t->jibber[id - P_JIBBER] = v;
        Bake(t);
        break;
    case P_GHOSTS:
        t->numGhosts = int16_t(v);
        // The ghost count has changed, so the debris count that depends on the type is worked out
        // again.
        PartEditorRecountDebris(t);
        break;
    case P_STAR_POINTS:
        t->starPoints = int16_t(v);
        break;
    case P_SPHERES:
        t->numSpheres = uint8_t(v);
        break;
    case P_SCALE:
        // Only remembered here; ScaleEffectCb applies it when its command is chosen.
        pe.scaleFactor = v;
        break;
    case P_GROUP:
        // The group belongs to the running key, not to the type, so other keys of the same type
        // keep theirs.
        if (DebrisKey *k = TargetKey())
            k->groupId = uint16_t(v);
        break;
    case P_MASTER:
        DebrisSetMasterGroup(int(v));
        break;
    default:
        break;
    }
}

// Both values live in the current emitter's key, so the type and its baked envelopes are not
// touched.
void BounceCb(EduiMenu *, EduiItem *item, uint32_t) {
    DebrisKey *k = TargetKey();
    if (!k)
        return;
    if (PartEdId(item) == kBounceItem)
        k->planeOffset = PartEdValue(item);
    else
        k->bounceFactor = PartEdValue(item);
}

void DamageCb(EduiMenu *, EduiItem *item, uint32_t) {
    if (DebrisType *t = PartEdTargetDebris()) {
        // The item's id is the bit itself, 1 for Good and 2 for Evil. With both set the flags are
        // 3, and switching Evil off leaves 3 & ~2 = 1.
        const uint8_t bit = uint8_t(PartEdId(item));
        t->damageFlags =
            PartEdOn(item) ? uint8_t(t->damageFlags | bit) : uint8_t(t->damageFlags & ~bit);
    }
}

void CollisionCb(EduiMenu *, EduiItem *item, uint32_t) {
    DebrisType *t = PartEdTargetDebris();
    const Keys keys = Read(item);
    if (!t || !keys.n)
        return;
    for (int i = 0; i < keys.n; i++) {
        t->collisionEnvelope[i].pos = keys.pos(i);
        // The envelope is expressed in the particle's size range: sizes 2 to 6 and a grey of 0.25
        // give 3. The menu shows it through the same range.
        t->collisionEnvelope[i].value = t->minSize + keys.rgb(i, 0) * (t->maxSize - t->minSize);
    }
    Bake(t);
}

// Makes the collision envelope follow the width envelope key for key. The open gradient is not
// refilled; the menu is closed instead, and the next opening builds the gradient from the new
// values.
void DefaultEnvelopeCb(EduiMenu *, EduiItem *, uint32_t) {
    if (DebrisType *t = PartEdTargetDebris()) {
        std::memcpy(t->collisionEnvelope, t->widthEnvelope, sizeof t->collisionEnvelope);
        Bake(t);
    }
    PartEdEndMenu(DebrisKind(PARTED_DM_SPHERES));
}

// The id picks one of three envelopes, in the order in which Build lists them. Their values are
// plain 0..1 factors, so greys are stored without scaling.
void TorusCb(EduiMenu *, EduiItem *item, uint32_t) {
    DebrisType *t = PartEdTargetDebris();
    const Keys keys = Read(item);
    if (!t || !keys.n)
        return;
    DebrisEnvKey *envs[3] = {t->majorRadiusEnvelope, t->minorRadiusEnvelope1,
                             t->minorRadiusEnvelope2};
    DebrisEnvKey *env = envs[PartEdId(item) % 3];
    for (int i = 0; i < keys.n; i++) {
        env[i].pos = keys.pos(i);
        env[i].value = keys.rgb(i, 0);
    }
    Bake(t);
}

// With the lock on, X and Z are kept equal: changing axis 0 also writes axis 2 and the reverse,
// while Y stays independent. Mirroring is off while the menu is being built, so that creating the
// X item cannot overwrite a different Z before its own item exists.
void RepeatCb(EduiMenu *, EduiItem *item, uint32_t) {
    DebrisType *t = PartEdTargetDebris();
    if (!t)
        return;
    const int axis = int(PartEdId(item));
    const float v = PartEdValue(item);
    t->repeatBox[axis] = v;
    if (pe.xzLock && axis != 1 && !pe.buildingMenu) {
        const int other = axis == 0 ? 2 : 0;
        t->repeatBox[other] = v;
        if (EduiItem *o = pe.items[PEI_REPEAT + other])
            if (PartEdValue(o) != v)
                eduiItemSetFloatEx(o, v, 0, 0);
    }
}

// Switching the lock on makes Z take X's value at once, in the type and in the menu. Switching it
// off leaves both values as they are.
void XzLockCb(EduiMenu *, EduiItem *item, uint32_t) {
    pe.xzLock = PartEdOn(item) ? 1 : 0;
    DebrisType *t = PartEdTargetDebris();
    if (pe.xzLock && t) {
        t->repeatBox[2] = t->repeatBox[0];
        if (pe.items[PEI_REPEAT + 2])
            eduiItemSetFloatEx(pe.items[PEI_REPEAT + 2], t->repeatBox[0], 0, 0);
    }
}

int GenSort() {
    const DebrisType *t = PartEdTargetDebris();
    return t ? t->genSort : 0;
}
// The sorts whose start velocity is a magnitude and two angles rather than X, Y and Z; they are
// the four radial entries of the GenSort menu.
bool Radial(int g) {
    return g == 6 || g == 7 || g == 11 || g == 12;
}

void StartVelCb(EduiMenu *, EduiItem *item, uint32_t) {
    DebrisType *t = PartEdTargetDebris();
    if (!t)
        return;
    const int i = int(PartEdId(item));
    const float v = PartEdValue(item);
    // For radial sorts component 0 is a magnitude and stays as typed, while components 1 and 2
    // arrive in degrees and are stored as whole angle units: 45 becomes 8192.
    t->startVel[i] = Radial(t->genSort) && i > 0 ? float(int32_t(v * kToAngle)) : v;
}

void ScaleEffectCb(EduiMenu *, EduiItem *, uint32_t) {
    DebrisType *t = PartEdTargetDebris();
    if (t) {
        // DebrisTypeScale takes an index, so the target is looked up by its address. The search
        // starts at 1 because PartEdTargetDebris does not accept type 0.
        for (int i = 1; i < DebrisTypeCount(); i++)
            if (DebrisGetType(i) == t)
                DebrisTypeScale(i, pe.scaleFactor);
    }
    PartEdEndMenu(DebrisKind(PARTED_DM_SCALE));
}

int TargetTypeIndex() {
    const DebrisKey *k = TargetKey();
    return k ? k->typeIndex : -1;
}

// Changes the render kind; the item's id is the new kind, and 7 is Glass. Moves among the other
// kinds just store the byte. A move into or out of Glass also resets the draw flag and restarts
// the keys of the matching emitters.
void BlendCb(EduiMenu *, EduiItem *item, uint32_t) {
    DebrisType *t = PartEdTargetDebris();
    if (!t)
        return;
    const int k0 = t->renderKind, k1 = int(PartEdId(item));
    if (k1 != k0) {
        // The key's draw priority ("cut-off") of the new kind.
        static const uint16_t kCutOff[8] = {30000, 0, 50000, 40000, 0, 0, 0, 20000};
        DebrisKey *key = TargetKey();
        // A zero in the table means the kind has no priority of its own, and the key keeps the one
        // it has: kind 2 sets 50000, kind 0 changes nothing.
        if (key && k1 >= 0 && k1 < 8 && kCutOff[k1] > 0)
            key->priority = kCutOff[k1];
    }
    if (k0 == 7 && k1 != 7)
        t->drawFlag = 0;
    if (k1 == 7 && k0 != 7)
        t->drawFlag = 2;
    if ((k0 == 7) != (k1 == 7)) {
        // Must be read before the loop below. That loop may kill the current emitter's key, after
        // which TargetKey returns null and the index could no longer be found.
        const int index = TargetTypeIndex();
        for (PartEmitter &e : part.emitters)
            if (e.type != -1 && e.type == index && e.editorKey != -1 && e.editorKey != 99999) {
                // Keys are killed while the type still has its old kind, and 99999 marks their
                // emitters. Only marked emitters get a new key afterwards, so one that had no key
                // before does not gain one.
                DebrisKeyKill(&e.editorKey);
                e.editorKey = 99999;
            }
        t->renderKind = uint8_t(k1);
        Bake(t);
        for (PartEmitter &e : part.emitters)
            if (e.type != -1 && e.type == index && e.editorKey == 99999) {
                // A new key starts from the emitter's position alone, so the emit angles and the
                // page's portal scene have to be set again. If no key can be had, the emitter
                // keeps the 99999 mark and counts as having none.
                int h = -1;
                DebrisKeyInit(&h, index, e.position.x, e.position.y, e.position.z);
                if (h == -1)
                    continue;
                e.editorKey = h;
                DebrisKeySetEmitAngles(h, e.emitRotZ, e.emitRotY);
                DebrisKeySetPortalScene(h, PartPageScene(e.page));
            }
    } else {
        t->renderKind = uint8_t(k1);
    }
    PartEdEndMenu(DebrisKind(PARTED_DM_TEXTURE));
}

// Stored coordinates are the item's values times 32 plus 524288, so 128 becomes 528384. Build
// applies the inverse when it fills the item, and the two must be changed together.
void TextureRectCb(EduiMenu *, EduiItem *item, uint32_t) {
    DebrisType *t = PartEdTargetDebris();
    if (!t)
        return;
    const auto *v = static_cast<const EduiVec2Item *>(item);
    const float values[4] = {v->x[0], v->x[1], v->y[0], v->y[1]};
    // The item's values 1, 3, 2, 4 go to the first, second, third, fourth float.
    static const int kOrder[4] = {0, 2, 1, 3};
    for (int i = 0; i < 4; i++)
        t->textureRect[i] = values[kOrder[i]] * 32.0f + 524288.0f;
    Bake(t);
}

// Switches the sort and makes the emit settings fit it. Type and key are fetched before the menus
// are closed, and choosing the current sort again closes the menus but changes nothing else.
void GenSortCb(EduiMenu *, EduiItem *item, uint32_t) {
    DebrisType *t = PartEdTargetDebris();
    DebrisKey *k = TargetKey();
    PartEdEndMenu(DebrisKind(PARTED_DM_GENSORT));
    PartEdEndAll();
    if (!t)
        return;
    const int g0 = t->genSort, g1 = int(PartEdId(item));
    if (g0 == g1)
        return;
    // Sort 11 works with half of sort 6's third component, so the values are halved one way and
    // doubled back the other: -16384 becomes -8192 and returns. Sorts 6 and 12 share one layout
    // and keep their values. For any other pair the numbers would mean something else, so they are
    // cleared.
    if (g0 == 6 && g1 == 11) {
        t->randEmit[2] *= 0.5f;
        t->randStart[2] *= 0.5f;
        t->startVel[2] *= 0.5f;
    } else if (g0 == 11 && g1 == 6) {
        t->randEmit[2] *= 2.0f;
        t->randStart[2] *= 2.0f;
        t->startVel[2] *= 2.0f;
    } else if (!((g0 == 6 && g1 == 12) || (g0 == 12 && g1 == 6))) {
        for (int i = 0; i < 3; i++)
            t->randEmit[i] = t->randStart[i] = t->startVel[i] = 0.0f;
        t->numGhosts = 0;
        t->rampTime = 0.0f;
    }
    t->genSort = uint8_t(g1);
    // The key carries its own spawn handler, so changing the type's sort alone would leave this
    // key spawning the old way.
    if (k)
        k->spawn = DebrisSpawnHandler(g1);
}

void DrawFlagCb(EduiMenu *, EduiItem *item, uint32_t) {
    if (DebrisType *t = PartEdTargetDebris())
        t->drawFlag = uint8_t(PartEdId(item));
}

void PageCb(EduiMenu *, EduiItem *item, uint32_t) {
    const int id = int(PartEdId(item)); // 1, 2 start; 11, 12 stop; 21, 22 clear
    // The last digit is the page and the tens digit the action, so 12 stops page 2 and 21 clears
    // page 1.
    const int page = id % 10;
    if (id < 10)
        PartPageStart(page);
    else if (id < 20)
        PartPageStop(page);
    else
        PartUnloadPage(page);
    // Starting, stopping or clearing a page can affect the emitters, so the current selection is
    // brought up to date.
    PartEdRefreshCurrent();
}

void DpadCb(EduiMenu *, EduiItem *item, uint32_t) {
    pe.dpadMode = int(PartEdId(item));
}
void InfoStyleCb(EduiMenu *, EduiItem *item, uint32_t) {
    pe.infoBoxStyle = int(PartEdId(item));
}

// The item's id is the PartEdDebrisMenu value to open, and the menu it was chosen from becomes the
// parent.
void OpenSubCb(EduiMenu *menu, EduiItem *item, uint32_t) {
    PartEdOpenDebrisMenu(int(PartEdId(item)), menu);
}

// With tenths set, the item shows one decimal and moves in steps of 0.1, as used for sizes and
// angles. A failed creation is passed on as null.
EduiItem *Float(EduiMenu *m, const char *label, EduiCallback cb, intptr_t id, float lo, float hi,
                float v, bool tenths = false) {
    EduiItem *item = PartEdFloat(m, label, cb, id, lo, hi, v);
    if (item && tenths) {
        eduiItemSetFormat(item, "(%1.01f)");
        eduiItemSetStep(item, 0.1f);
    }
    return item;
}

void Build(int which, DebrisType *t, DebrisKey *k, float S, EduiMenu *parent, EduiMenu **out);

} // namespace

// The debris type behind the current emitter's key, looked up afresh on each call so that
// callbacks follow a change of emitter. Type index 0 counts as no type.
DebrisType *PartEdTargetDebris() {
    const DebrisKey *k = TargetKey();
    return k && k->typeIndex > 0 ? DebrisGetType(k->typeIndex) : nullptr;
}

// Forgets the remembered items without freeing them. The callbacks that use this table test its
// entries for null, so it has to be cleared when the items go away, or they would read dead
// pointers.
void PartEdResetDebrisItems() {
    for (EduiItem *&i : pe.items)
        i = nullptr;
}

// Stores the colour and alpha gradients together, whichever of them changed. A gradient that is
// missing or has an unusable key count is skipped and the other is still stored.
void PartEditorGradientSet() {
    DebrisType *t = PartEdTargetDebris();
    if (!t)
        return;
    const Keys colour = Read(pe.items[PEI_COLOUR_GRAD]);
    for (int i = 0; i < colour.n; i++) {
        t->colourKeys[i].pos = colour.pos(i);
        // Components go from 0..1 to 0..255 with the fraction dropped: 0.5 gives 127. Alpha is cut
        // to a whole number in the same way but kept as a float.
        t->colourKeys[i].r = uint8_t(int(colour.rgb(i, 0) * 255.0f));
        t->colourKeys[i].g = uint8_t(int(colour.rgb(i, 1) * 255.0f));
        t->colourKeys[i].b = uint8_t(int(colour.rgb(i, 2) * 255.0f));
    }
    const Keys alpha = Read(pe.items[PEI_ALPHA_GRAD]);
    for (int i = 0; i < alpha.n; i++) {
        t->alphaKeys[i].pos = alpha.pos(i);
        t->alphaKeys[i].value = float(int(alpha.rgb(i, 0) * 255.0f));
    }
    Bake(t);
}

// Opens nothing unless the current emitter has both a key and a type. The selection is refreshed
// first, so that the menu is filled from the emitter that is current now.
void PartEdOpenDebrisMenu(int which, EduiMenu *parent) {
    PartEdRefreshCurrent();
    DebrisType *t = PartEdTargetDebris();
    DebrisKey *k = TargetKey();
    if (!t || !k)
        return;
    const float S = float(pe.superScale);
    EduiMenu *m = nullptr;
    // Tells RepeatCb that values are being filled in, not edited. It must be cleared after Build
    // whatever Build returned, or the XZ lock would stop mirroring.
    pe.buildingMenu = true;
    Build(which, t, k, S, parent, &m);
    pe.buildingMenu = false;
    Show(m, parent);
}

namespace {

// Each menu's size and title; the start velocity menu's title names the
// velocity its sort starts with.
struct MenuShape {
    int which, w, h;
    const char *title;
};
// Rows are found by their first field, so their order is free, but a menu without a row does not
// open. A null title is replaced in Build.
constexpr MenuShape kShapes[] = {
    {PARTED_DM_COLOUR, 250, 250, "Particle Colour"},
    {PARTED_DM_JIBBER, 180, 300, "Particle Jibber"},
    {PARTED_DM_BOUNCE, 200, 300, "Particle Bounce"},
    {PARTED_DM_GHOSTS, 200, 300, "Particle Ghosts"},
    {PARTED_DM_STAR, 200, 300, "Star Settings"},
    {PARTED_DM_DAMAGE, 250, 300, "Particle Damage"},
    {PARTED_DM_DAMAGE_FLAGS, 200, 250, "Damage Flags"},
    {PARTED_DM_SPHERES, 180, 300, "Collision Spheres"},
    {PARTED_DM_TORUS, 250, 250, "Collision Torus"},
    {PARTED_DM_SIZE, 220, 300, "Particle Size"},
    {PARTED_DM_ROTATION, 180, 300, "Particle Rotation"},
    {PARTED_DM_REPEAT_BOX, 250, 300, "Repeat Box"},
    {PARTED_DM_START_VELOCITY, 250, 300, nullptr},
    {PARTED_DM_SCALE, 180, 250, "Scale Effect"},
    {PARTED_DM_TEXTURE, 180, 300, "Texture"},
    {PARTED_DM_TEXTURE_SELECT, 180, 300, "Texture Select"},
    {PARTED_DM_GENSORT, 180, 250, "GenSort Type"},
    {PARTED_DM_RENDER, 250, 250, "Render Settings"},
    {PARTED_DM_DRAW_FLAG, 180, 300, "Draw Flag"},
    {PARTED_DM_TEST_PAGE, 180, 250, "Test Page Menu"},
    {PARTED_DM_DPAD_MODE, 180, 250, "Dpad Mode"},
    {PARTED_DM_INFO_STYLE, 180, 250, "Info Box Style"},
};

// Creates the menu and fills it from the type, the key and the editor state. S widens the ranges
// of lengths and speeds. The menu is handed back through out, which stays null when there is no
// shape, no target or no start velocity to edit.
void Build(int which, DebrisType *t, DebrisKey *k, float S, EduiMenu *parent, EduiMenu **out) {
    EduiMenu *&m = *out;
    const MenuShape *shape = nullptr;
    for (const MenuShape &row : kShapes)
        if (row.which == which)
            shape = &row;
    if (!shape)
        return;
    const int g = GenSort();
    const bool radial = Radial(g);
    // Only the normal, spheroid, bounce and radial sorts have a start velocity.
    if (which == PARTED_DM_START_VELOCITY && !radial && g != 0 && g != 8 && g != 9 && g != 10)
        return;
    const char *velocity = radial ? "Emit Point Velocity" : "Start Velocity";
    m = NewMenu(which, shape->w, shape->h, shape->title ? shape->title : velocity, parent);
    if (!m)
        return;
    switch (which) {
    case PARTED_DM_COLOUR: {
        EduiItem *c = eduiItemCreateGradient(nullptr, PartEdColours(), ColourCb, "Colour Grad");
        if (c) {
            // Adds keys up to and including the one at position 1, the same end rule as
            // EnvelopeLength, which cannot be used here because colour keys are a different type.
            for (int i = 0; i < 8; i++) {
                const DebrisColourKey &key = t->colourKeys[i];
                eduiGradientAddKey(c, key.pos, key.r / 255.0f, key.g / 255.0f, key.b / 255.0f);
                if (key.pos >= 1.0f)
                    break;
            }
            pe.items[PEI_COLOUR_GRAD] = eduiMenuAddItem(m, c);
        }
        // Alpha is stored as 0..255 and is normalised for display, matching the scaling in
        // PartEditorGradientSet. Kind 7 uses the same keys for its distortion, hence the other
        // label.
        pe.items[PEI_ALPHA_GRAD] = Grey(m, t->renderKind == 7 ? "Distortion Grad" : "Alpha Grad",
                                        ColourCb, 0, t->alphaKeys, 0.0f, 255.0f, true);
        if (t->renderKind == 7) {
            Float(m, "X-axis Distortion", DistortionCb, 0, 0, 1, t->distortion[0]);
            Float(m, "Y-axis Distortion", DistortionCb, 1, 0, 1, t->distortion[1]);
        }
        break;
    }
    case PARTED_DM_JIBBER: {
        static const char *const kLabels[4] = {"Jibber X Freq", "Jibber X Amp", "Jibber Y Freq",
                                               "Jibber Y Amp"};
        // Even entries are frequencies with a limit of 32, odd ones amplitudes with a limit of
        // 1000.
        for (int i = 0; i < 4; i++)
            pe.items[PEI_JIBBER + i] = Float(m, kLabels[i], PlainCb, P_JIBBER + i, 0,
                                             i % 2 ? 1000.0f : 32.0f, t->jibber[i]);
        break;
    }
    case PARTED_DM_BOUNCE:
        Float(m, "Plane Offset", BounceCb, kBounceItem, -2 * S, 2 * S, k->planeOffset);
        Float(m, "Bounce Factor", BounceCb, kFactorItem, 0, 2, k->bounceFactor);
        break;
    case PARTED_DM_GHOSTS:
        PartEdInt(m, "Number of Ghosts", PlainCb, P_GHOSTS, 0, 10, t->numGhosts);
        Float(m, "Ghost Separation", PlainCb, P_GHOST_SEP, 0, 1, t->ghostSeparation);
        break;
    case PARTED_DM_STAR:
        PartEdInt(m, "Number of Points", PlainCb, P_STAR_POINTS, 3, 20, t->starPoints);
        Float(m, "Radius Ratio", PlainCb, P_STAR_RATIO, 0.1f, 0.9f, t->starRadiusRatio);
        break;
    case PARTED_DM_DAMAGE:
        PartEdCommand(m, "Damage Flags...", OpenSubCb, PARTED_DM_DAMAGE_FLAGS);
        PartEdCommand(m, "Collision Spheres...", OpenSubCb, PARTED_DM_SPHERES);
        PartEdCommand(m, "Collision Torus...", OpenSubCb, PARTED_DM_TORUS);
        break;
    case PARTED_DM_DAMAGE_FLAGS:
        PartEdToggle(m, "Good", DamageCb, 1, t->damageFlags & 1);
        PartEdToggle(m, "Evil", DamageCb, 2, t->damageFlags & 2);
        break;
    case PARTED_DM_SPHERES:
        pe.items[PEI_COLLISION_GRAD] = Grey(m, "Collision Envelope", CollisionCb, 0,
                                            t->collisionEnvelope, t->minSize, t->maxSize, true);
        PartEdInt(m, "Num Spheres", PlainCb, P_SPHERES, 0, 8, t->numSpheres);
        PartEdCommand(m, "Default Envelope", DefaultEnvelopeCb);
        break;
    case PARTED_DM_TORUS: {
        Float(m, "Torus Life", PlainCb, P_TORUS_LIFE, 0, 5 * S, t->torusLife);
        // The lower limit of 0.01 keeps a radius chosen here above zero.
        Float(m, "Base Major Radius", PlainCb, P_TORUS_MAJOR, 0.01f, 0.01f + 5 * S,
              t->torusMajorRadius);
        Float(m, "Base Minor Radius", PlainCb, P_TORUS_MINOR, 0.01f, 0.01f + 5 * S,
              t->torusMinorRadius);
        const DebrisEnvKey *envs[3] = {t->majorRadiusEnvelope, t->minorRadiusEnvelope1,
                                       t->minorRadiusEnvelope2};
        static const char *const kLabels[3] = {"Major Radius Envelope", "Minor Radius Envelope 1",
                                               "Minor Radius Envelope 2"};
        for (int i = 0; i < 3; i++)
            pe.items[PEI_TORUS_GRAD + i] = Grey(m, kLabels[i], TorusCb, i, envs[i], 0, 1, false);
        break;
    }
    case PARTED_DM_SIZE:
        pe.items[PEI_SIZE_WIDTH] =
            Grey(m, "Width Envelope", SizeCb, 0, t->widthEnvelope, t->minSize, t->maxSize, true);
        pe.items[PEI_SIZE_HEIGHT] =
            Grey(m, "Height Envelope", SizeCb, 1, t->heightEnvelope, t->minSize, t->maxSize, true);
        {
            // Both limits are copied out first, so that the second item starts from the value held
            // before the first was created.
            const float lo = t->minSize, hi = t->maxSize;
            pe.items[PEI_SIZE_MIN] = Float(m, "Min Size", SizeCb, 2, 0, 5000 * S, lo, true);
            pe.items[PEI_SIZE_MAX] = Float(m, "Max Size", SizeCb, 3, 0, 5000 * S, hi, true);
        }
        PartEdCommand(m, "Copy Width to Height", CopySizeCb, 1);
        PartEdCommand(m, "Copy Height to Width", CopySizeCb, 2);
        break;
    case PARTED_DM_ROTATION: {
        // The stored keys are in angle units and the limits in degrees, so a copy in degrees is
        // made for the gradient: 16384 shows as 90. The type's own envelope is not changed by
        // opening the menu.
        DebrisEnvKey shown[8];
        for (int i = 0; i < 8; i++)
            shown[i] = {t->rotationEnvelope[i].pos, t->rotationEnvelope[i].value * kToDegrees};
        pe.items[PEI_ROT_GRAD] = Grey(m, "Rotation Envelope", RotationCb, 0, shown, t->minRotation,
                                      t->maxRotation, true);
        const float lo = t->minRotation, hi = t->maxRotation;
        pe.items[PEI_ROT_MIN] = Float(m, "Min Rotation", RotationCb, 1, -720, 720, lo, true);
        pe.items[PEI_ROT_MAX] = Float(m, "Max Rotation", RotationCb, 2, -720, 720, hi, true);
        break;
    }
    case PARTED_DM_REPEAT_BOX: {
        PartEdToggle(m, "XZ Lock", XzLockCb, 0, pe.xzLock);
        static const char *const kLabels[3] = {"Repeat Box X", "Repeat Box Y", "Repeat Box Z"};
        // Copied before any item exists, so each item starts from the box as it was when the menu
        // was opened.
        const float box[3] = {t->repeatBox[0], t->repeatBox[1], t->repeatBox[2]};
        for (int i = 0; i < 3; i++)
            pe.items[PEI_REPEAT + i] =
                Float(m, kLabels[i], RepeatCb, i, 0.1f, 0.1f + 5 * S, box[i]);
        break;
    }
    case PARTED_DM_START_VELOCITY: {
        const float v[3] = {t->startVel[0], t->startVel[1], t->startVel[2]};
        if (!radial) {
            Float(m, "Start Vel X", StartVelCb, 0, 0, 5 * S, v[0]);
            Float(m, "Start Vel Y", StartVelCb, 1, 0, 5 * S, v[1]);
            Float(m, "Start Vel Z", StartVelCb, 2, 0, 5 * S, v[2]);
        } else {
            Float(m, "Mag Velocity", StartVelCb, 0, 0, 5 * S, v[0]);
            Float(m, "Rot Y Vel", StartVelCb, 1, -180, 180, v[1] * kToDegrees, true);
            // Sort 11 runs from -90 to 90 and the other radial sorts from -180 to 0, in line with
            // the halving that GenSortCb does between sorts 6 and 11.
            Float(m, "Rot Z Vel", StartVelCb, 2, g == 11 ? -90.0f : -180.0f, g == 11 ? 90.0f : 0.0f,
                  v[2] * kToDegrees, true);
            if (g == 6 || g == 12)
                Float(m, "Ramp Time", PlainCb, P_RAMP, 0, S, t->rampTime);
        }
        break;
    }
    case PARTED_DM_SCALE:
        Float(m, "Scale Factor", PlainCb, P_SCALE, 0.1f, 10.0f, pe.scaleFactor);
        PartEdCommand(m, "Scale Effect", ScaleEffectCb);
        break;
    case PARTED_DM_TEXTURE: {
        const int r = t->renderKind;
        // Glass is offered only for sorts 0 and 8. The GenSort menu applies the same rule from the
        // other side, so neither menu offers a pair that the other rules out.
        const bool glassOk = t->genSort == 0 || t->genSort == 8;
        PartEdChoice(m, "Addative", BlendCb, 0, r == 0);
        PartEdChoice(m, "Modulative", BlendCb, 2, r == 2);
        PartEdChoice(m, "Subtractive", BlendCb, 3, r == 3);
        PartEdChoice(m, "Glass", BlendCb, 7, r == 7, 1, glassOk);
        PartEdCommand(m, "Texture Selector...", OpenSubCb, PARTED_DM_TEXTURE_SELECT, r != 7);
        break;
    }
    case PARTED_DM_TEXTURE_SELECT: {
        EduiItem *item =
            eduiItemCreateVec2(nullptr, PartEdColours(), TextureRectCb, "Texture Select");
        if (item) {
            auto *v = static_cast<EduiVec2Item *>(item);
            // The rectangle is stored as x, y, x, y, so elements 0 and 2 go to the X pair and 1
            // and 3 to the Y pair, the reverse of the order in TextureRectCb.
            v->x[0] = (t->textureRect[0] - 524288.0f) / 32.0f;
            v->x[1] = (t->textureRect[2] - 524288.0f) / 32.0f;
            v->y[0] = (t->textureRect[1] - 524288.0f) / 32.0f;
            v->y[1] = (t->textureRect[3] - 524288.0f) / 32.0f;
            v->material = DebrisMaterial(t->renderKind);
            eduiMenuAddItem(m, item);
        }
        break;
    }
    case PARTED_DM_GENSORT: {
        static const struct {
            const char *label;
            int sort;
        } kSorts[] = {{"Normal", 0},           {"Radial", 6},      {"Radial Rotor", 7},
                      {"Spheroid", 8},         {"BounceY", 9},     {"BounceXZ", 10},
                      {"Improved Radial", 11}, {"Star Radial", 12}};
        for (const auto &s : kSorts) {
            // While the kind is 7, the sorts other than Normal and Spheroid are not offered.
            const bool off = t->renderKind == 7 && s.sort != 0 && s.sort != 8;
            PartEdChoice(m, s.label, GenSortCb, s.sort, t->genSort == s.sort, 1, !off);
        }
        break;
    }
    case PARTED_DM_RENDER:
        PartEdCommand(m, "Draw Flag...", OpenSubCb, PARTED_DM_DRAW_FLAG, t->renderKind != 7);
        PartEdInt(m, "Group ID", PlainCb, P_GROUP, 0, 32, k->groupId);
        // The master group is not read back, so this item starts at 0 whatever was set earlier.
        PartEdInt(m, "Master Test Switch", PlainCb, P_MASTER, 0, 32, 0);
        break;
    case PARTED_DM_DRAW_FLAG:
        PartEdChoice(m, "Before Fog", DrawFlagCb, 1, t->drawFlag == 1);
        PartEdChoice(m, "After Fog", DrawFlagCb, 0, t->drawFlag == 0);
        PartEdChoice(m, "Super Early", DrawFlagCb, 3, t->drawFlag == 3);
        PartEdChoice(m, "Panel Mode", DrawFlagCb, 4, t->drawFlag == 4);
        break;
    case PARTED_DM_TEST_PAGE:
        PartEdCommand(m, "Start Page 1", PageCb, 1);
        PartEdCommand(m, "Start Page 2", PageCb, 2);
        PartEdCommand(m, "Stop Page 1", PageCb, 11);
        PartEdCommand(m, "Stop Page 2", PageCb, 12);
        PartEdCommand(m, "Clear Page 1", PageCb, 21);
        PartEdCommand(m, "Clear Page 2", PageCb, 22);
        break;
    case PARTED_DM_DPAD_MODE:
        PartEdChoice(m, "Emitter Rotate", DpadCb, 0, pe.dpadMode == 0);
        PartEdChoice(m, "Gravity Rotate", DpadCb, 1, pe.dpadMode == 1);
        PartEdChoice(m, "Offset", DpadCb, 2, pe.dpadMode == 2);
        PartEdChoice(m, "Reflections", DpadCb, 3, pe.dpadMode == 3);
        break;
    case PARTED_DM_INFO_STYLE:
        PartEdChoice(m, "Normal", InfoStyleCb, 0, pe.infoBoxStyle == 0);
        PartEdChoice(m, "Co-ordinates", InfoStyleCb, 1, pe.infoBoxStyle == 1);
        break;
    default:
        return;
    }
}

} // namespace
