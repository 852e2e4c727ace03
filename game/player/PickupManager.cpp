// The pickup manager: the pieces placed along the level's "Kelo" splines,
// their bobbing and spinning, the collection test and the canister
// bookkeeping. Drops, collect effects and body pieces are in their own files.
#include "PickupManager.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include "FPSPlayer.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/framework/spline.h"
#include "game/framework/support.h"
#include "game/framework/unlock.h"
#include "game/framework/charattrib.h"
#include "gameapi/charsys/charbase.h"
#include "pickup_local.h"
#include "zoerror.h"
#include "zomtl.h"
#include "zoplane.h"

// Set by the constructor and cleared by the destructor. NextActivePickup goes through it to reach
// the level's records.
PickupManager *thePickupManager = nullptr;

namespace {

constexpr int kMaxSplines = 256;
const char *const kHeroNames[6] = {"Red", "Blue", "Green", "White", "Brown", "Black"};
// Both tables are indexed by award category: where the counter lies in projected camera space at
// depth 1, and the item's size on arrival. The mask entries are just starting values, replaced
// while the hero's face is in view.
const float kHud[AWARD_CATEGORIES][2] = {{-0.0f, 0.275f}, {0.25f, -0.33f}, {-0.38f, -0.335f},
                                         {-0.0f, 0.275f}, {0.0f, 0.34f},   {-0.225f, 0.31f}};
const float kTargetScale[AWARD_CATEGORIES] = {0.065f, 0.015f, 0.125f, 0.065f, 0.05f, 0.125f};

// The face character that hero `hero`'s attributes name, or null.
CHARDEF *HeroFace(int hero) {
    const CharAttrib *a = CharAttribGet(hero);
    return a ? a->FaceChar : nullptr;
}

bool Has(const char *name, const char *word) {
    const size_t n = std::strlen(word);
    for (const char *p = name; *p; p++)
        if (strncasecmp(p, word, n) == 0)
            return true;
    return false;
}
// Points just past the first match, ignoring case, so the caller can read what follows the word.
const char *After(const char *name, const char *word) {
    const size_t n = std::strlen(word);
    for (const char *p = name; *p; p++)
        if (strncasecmp(p, word, n) == 0)
            return p + n;
    return nullptr;
}

// Takes a zeroed block from the level pool by moving its top up. An address of 20 with alignment
// 16 becomes 32; the alignment must be a power of two. On failure the top stays put and null comes
// back, and blocks are not returned one by one.
void *Carve(PoolRecord *poolTop, uint32_t poolEnd, uint32_t size, uint32_t align) {
    if (!poolTop)
        return nullptr;
    const uint32_t top = (*poolTop + align - 1) & ~(align - 1);
    // The second test catches a size so large that the 32-bit sum wraps round and looks small.
    if (top + size > poolEnd || top + size < top) {
        ZO_ERROR("PickupManager: level pool too small (%u bytes)", size);
        return nullptr;
    }
    *poolTop = top + size;
    void *p = reinterpret_cast<void *>(uintptr_t(top));
    std::memset(p, 0, size);
    return p;
}

PickupState InitialState() {
    PickupState s{};
    for (int c = 0; c < AWARD_CATEGORIES; c++) {
        s.hudPoints[c] = VuVec{kHud[c][0], kHud[c][1], 1.0f, 0};
        s.targetScale[c] = kTargetScale[c];
    }
    return s;
}

} // namespace

PickupState Pickups = InitialState();

// Resets the whole state, so the hooks, the collect callback and the glass materials go as well as
// the counters. They must be set again before they are used.
void PickupReset() {
    Pickups = InitialState();
}

// Splits a kind into an award category and a place within it: PICKUP_MASK + 3 gives AWARD_MASK
// with index 3. Categories without variants leave the index at -1, and an unknown kind sets both
// to -1 and returns false.
bool PickupKindToAward(int kind, int *category, int *index) {
    *index = -1;
    if (kind >= 0 && kind <= PICKUP_SMALL_LAST)
        *category = AWARD_SMALL;
    else if (kind == PICKUP_CANISTER || kind == PICKUP_BONUS_CANISTER)
        *category = AWARD_CANISTER, *index = kind - PICKUP_CANISTER;
    else if (kind == PICKUP_HEALTH)
        *category = AWARD_HEALTH;
    else if (kind >= PICKUP_KELO1 && kind <= PICKUP_KELO3)
        *category = AWARD_KELO, *index = kind - PICKUP_KELO1;
    else if (kind >= PICKUP_PELZO_SILVER && kind <= PICKUP_PELZO_BLACK)
        *category = AWARD_PELZO, *index = kind - PICKUP_PELZO_SILVER;
    else if (kind >= PICKUP_MASK && kind <= PICKUP_BOSS_MASK)
        *category = AWARD_MASK, *index = kind - PICKUP_MASK;
    else {
        *category = -1;
        return false;
    }
    return true;
}

// Reads a kind from a spline's name. The tests run in order and the first match wins, so "Type"
// beats any other word. A name with none of the words is a silver pelzo; -1 means a Type or Mask
// name that could not be resolved.
int PickupKindFromName(const char *name, int *cls, int *bonusNumber) {
    *cls = 0;
    *bonusNumber = -1;
    if (const char *t = After(name, "Type")) {
        if (*t >= '0' && *t <= '5')
            return *t - '0';
        ZO_WARNING("Pickup spline %s: Type is not followed by 0-5", name);
        return -1;
    }
    if (Has(name, "Health"))
        return PICKUP_HEALTH;
    if (Has(name, "PelzoSilver"))
        return PICKUP_PELZO_SILVER;
    if (Has(name, "PelzoGold"))
        return PICKUP_PELZO_GOLD;
    if (Has(name, "PelzoBlack"))
        return PICKUP_PELZO_BLACK;
    if (Has(name, "Canister")) {
        *cls = 2;
        if (!Has(name, "Bonus"))
            return PICKUP_CANISTER;
        // The last two characters are the bonus number, so a name ending in "07" gives 7.
        // Otherwise the number stays -1 and the spline still counts as a bonus canister.
        const size_t n = std::strlen(name);
        if (n >= 2 && name[n - 2] >= '0' && name[n - 2] <= '9' && name[n - 1] >= '0' &&
            name[n - 1] <= '9')
            *bonusNumber = (name[n - 2] - '0') * 10 + (name[n - 1] - '0');
        else
            ZO_WARNING("Bonus canister spline %s does not end in two digits", name);
        return PICKUP_BONUS_CANISTER;
    }
    if (Has(name, "Mask")) {
        *cls = 1;
        // Colours are tried in table order, so a name containing two of them takes the earlier
        // one.
        for (int id = 0; id < 6; id++)
            if (Has(name, kHeroNames[id]))
                return PICKUP_MASK + id;
        if (Has(name, "Next") || Has(name, "Boss"))
            return PICKUP_BOSS_MASK;
        return -1;
    }
    return PICKUP_PELZO_SILVER;
}

// The plain fields are set before LoadFromLevel, which fills in the records, the mask list and the
// boss head; clearing them later would lose the level's data. The node pool is carved after the
// records, so it gets what they leave.
PickupManager::PickupManager(PoolRecord *poolTop, uint32_t poolEnd) : Thing(QF_PICKUPMANAGER) {
    thePickupManager = this;
    ticks = spawnCount = 0;
    spinAngle = 0;
    pulseTime = bobTime = 0;
    ZoMtxIdentity(&spin);
    ZoMtxIdentity(&pulse);
    ZoMtxIdentity(&maskTarget);
    maskTargetPos = VuVec{Pickups.hudPoints[AWARD_MASK].x, Pickups.hudPoints[AWARD_MASK].y, 1, 0};
    maskTargetQuat = VuVec{0, 0, 0, 1};
    for (int i = 0; i < PICKUP_PHASES; i++)
        bobHeight[i] = bobSpeed[i] = 0;
    for (CHARINST *&m : masks)
        m = nullptr;
    ZoSpecialClear(&bossHead);
    records = nullptr;
    recordCount = maskCount = 0;
    maskRecords = nullptr;
    head = tail = nullptr;
    nodeCount = 0;
    LoadFromLevel(poolTop, poolEnd);
    PickupBuildTumbles(tumble);
    nodePool = static_cast<DynamicPickupNode *>(
        Carve(poolTop, poolEnd, PICKUP_NODES * sizeof(DynamicPickupNode), 16));
    freeList = nullptr;
    // Built from the last node down, so the free list hands out nodes in memory order. If the pool
    // was too small the list stays empty, and CreateDynamicPickup reports that.
    if (nodePool)
        for (int i = PICKUP_NODES - 1; i >= 0; i--) {
            nodePool[i].next = freeList;
            freeList = &nodePool[i];
        }
    debrisType = -1;
    for (int i = 0; i < 6; i++)
        if (CHARDEF *face = HeroFace(i))
            masks[i] = charbaseCreateInstance(face);
    // The materials are borrowed from the shared state, so PickupOnceInit must have run before for
    // them to be present.
    for (int i = 0; i < PICKUP_GLASS; i++)
        glass[i] = Pickups.glass[i];
    glassHandedOut = 0;
    for (CollectEffect &e : effects)
        e = CollectEffect{};
}

PickupManager::~PickupManager() {
    if (thePickupManager == this)
        thePickupManager = nullptr;
    // Items still flying are dropped without their award.
    for (CollectEffect &e : effects)
        e.active = 0;
    for (CHARINST *&m : masks)
        if (m) {
            charbaseDestroyInstance(m);
            m = nullptr;
        }
    // The glass materials belong to start-up, which made them for the whole
    // run: later levels' managers take the same ones.
    for (ZoMtl *&g : glass)
        g = nullptr;
    for (int i = 0; i < PICKUP_BODY_PIECES; i++)
        if (pieces[i].lifetime != 0)
            DestroyBodyPiece(i);
    // RemoveDynamicPickup moves head on to the next node, so the loop ends when the list is empty.
    // The nodes' memory stays with the level pool.
    while (head)
        RemoveDynamicPickup(head);
}

// Counts the spline points first to take one block for all records, then fills the block in a
// second pass. If the block cannot be had, the level simply has no placed pieces.
void PickupManager::LoadFromLevel(PoolRecord *poolTop, uint32_t poolEnd) {
    // The canister words and bonus numbers are the level's own.
    for (uint32_t &w : Pickups.bonusWords)
        w = 0;
    for (uint32_t &w : Pickups.plainWords)
        w = 0;
    Pickups.levelBonusCount = 0;
    for (BodyPiece &p : pieces)
        p = BodyPiece{};
    for (int i = 0; i < PICKUP_PHASES; i++)
        Pickups.permutation[i] = uint8_t(i);
    for (int i = PICKUP_PHASES - 1; i >= 0; i--) {
        // The mask works as a modulus only while PICKUP_PHASES is a power of two. Swapping entries
        // keeps each phase in the table exactly once.
        const int j = ZoRandInt() & (PICKUP_PHASES - 1);
        const uint8_t t = Pickups.permutation[i];
        Pickups.permutation[i] = Pickups.permutation[j];
        Pickups.permutation[j] = t;
    }
    ZoGScn *scene = Level.record.scene;
    static SplineRef refs[kMaxSplines];
    const int n = scene ? SplineFindAll(scene, "Kelo", refs, kMaxSplines) : 0;
    int total = 0;
    for (int s = 0; s < n; s++)
        total += SplineRefGetCount(&refs[s], 0);
    records = total ? static_cast<PickupRecord *>(
                          Carve(poolTop, poolEnd, uint32_t(total * sizeof(PickupRecord)), 16))
                    : nullptr;
    if (!records)
        total = 0;
    const uint8_t oldKelo = GenFlags[GF_OldKeloMode];
    int running = 0, k = 0;
    for (int s = 0; s < n && k < total; s++) {
        const char *name = SplineRefGetSpline(&refs[s]);
        int cls = 0, bonus = -1;
        int kind = PickupKindFromName(name ? name : "", &cls, &bonus);
        if (kind == PICKUP_BONUS_CANISTER && bonus >= 0 &&
            Pickups.levelBonusCount < PICKUP_LEVEL_BONUS_MAX)
            Pickups.levelBonus[Pickups.levelBonusCount++] = bonus;
        ZoMtl *tier = nullptr;
        if (!oldKelo) {
            // Outside old kelo mode the pelzos become kelo tiers, and an unresolved name becomes
            // the first tier. In old mode -1 stays and means a random small kind for each point
            // further down.
            if (kind == -1 || kind == PICKUP_PELZO_SILVER)
                kind = PICKUP_KELO1;
            else if (kind == PICKUP_PELZO_GOLD)
                kind = PICKUP_KELO2;
            else if (kind == PICKUP_PELZO_BLACK)
                kind = PICKUP_KELO3;
            if (kind >= PICKUP_KELO1 && kind <= PICKUP_KELO3)
                tier = PickupTierMaterial(kind - PICKUP_KELO1);
        }
        const int points = SplineRefGetCount(&refs[s], 0);
        for (int i = 0; i < points && k < total; i++, k++) {
            PickupRecord &r = records[k];
            // Runs on across splines, so neighbouring points take successive entries of the
            // shuffled table and bob out of step.
            running = (running + 1) % PICKUP_PHASES;
            r.bobPhase = Pickups.permutation[running];
            int pointKind = kind == -1 ? ZoRandInt() % 6 : kind;
            if (pointKind == PICKUP_BONUS_CANISTER)
                r.canister = int16_t(bonus);
            else if (pointKind == PICKUP_CANISTER)
                r.canister = int16_t(PICKUP_PLAIN_FIRST + i);
            else
                r.canister = PICKUP_NO_CANISTER;
            r.name = name;
            // Points at one of two matrices shared by all records. DrawStatic writes the position
            // into it just before drawing, so it holds no record's position for longer than that.
            r.matrix = pointKind >= PICKUP_PELZO_SILVER && pointKind <= PICKUP_PELZO_BLACK ? &pulse
                                                                                           : &spin;
            SplineRefGetPoint(&refs[s], 0, i, &r.position);
            r.position.w = 1.0f;
            // The resting height is kept apart because DrawStatic overwrites position.y with the
            // bobbing height each time.
            r.baseHeight = r.position.y;
            r.overrideMtl = tier;
            r.kind = uint8_t(pointKind);
            r.active = 1;
            r.collected = 0;
            r.cls = uint8_t(cls);
            if (pointKind >= PICKUP_KELO1 && pointKind <= PICKUP_KELO3)
                r.model = PickupKindSpecial(ZoRandInt() % 6);
            else if (pointKind < PICKUP_MASK)
                r.model = PickupKindSpecial(pointKind);
            else
                r.model = nullptr;
        }
    }
    recordCount = total;
    maskCount = 0;
    for (int i = 0; i < recordCount; i++)
        if (records[i].kind >= PICKUP_MASK)
            maskCount++;
    // A short list of pointers into the records, so that Update can visit the masks without
    // walking them all.
    maskRecords = maskCount ? static_cast<PickupRecord **>(
                                  Carve(poolTop, poolEnd, uint32_t(maskCount * sizeof(void *)), 4))
                            : nullptr;
    if (!maskRecords)
        maskCount = 0;
    for (int i = 0, m = 0; i < recordCount && m < maskCount; i++)
        if (records[i].kind >= PICKUP_MASK)
            maskRecords[m++] = &records[i];
    if (scene)
        ZoSpecialFind(scene, &bossHead, "Boss_Head", 0);
}

void PickupManager::Unload(LevelRecord *, int) {
    Reset();
}

bool PickupManager::RemoveDependancies(int, void *) {
    ZO_DEBUGMSG("PickupManager::RemoveDependancies");
    return true;
}

// Computes one height and speed per phase, which the records share through their bobPhase. The
// absolute sine makes pieces hop between 0 and 0.25 instead of sinking below their base. Phase 0
// runs at half rate: at bobTime 0.875 its angle is 16384, a quarter turn, and its height 0.25.
void PickupManager::UpdateBob() {
    const float dt = FrameTiming.dt;
    const int angle = int(bobTime / 1.75f * 65536.0f);
    bobTime += dt;
    for (int i = 0; i < PICKUP_PHASES; i++) {
        const int a = int(float(angle) * (0.5f + float(i) / 32.0f));
        const float h = 0.25f * std::fabs(PickupSin(a));
        // The speed is kept for CollectStatic, which starts the effect with it, so a piece leaves
        // with the motion it had.
        bobSpeed[i] = dt > 0 ? (h - bobHeight[i]) / dt : 0;
        bobHeight[i] = h;
    }
    pulseTime += dt;
    if (pulseTime > 1.0f)
        pulseTime -= 1.0f;
    const float s = PickupSin(int(pulseTime * 65536.0f));
    ZoMtxIdentity(&pulse);
    // Squash and stretch over one second: at the quarter mark X and Z are 1.125 while Y is 0.875.
    pulse.m[0][0] = 1 + 0.125f * s;
    pulse.m[1][1] = 1 - 0.125f * s;
    pulse.m[2][2] = 1 + 0.125f * s;
}

// Runs bobbing first, because collection uses its speeds, and the collect effects after the
// collection tests, so that an item picked up now starts moving in the same frame. Without the
// radar nothing here advances.
void PickupManager::Update(GameControls *, ZoPad **) {
    const float dt = FrameTiming.dt;
    const bool allowed = thePlayer && thePlayer->maskLossTimer == 0;
    if (GenFlags[GF_PickUnlocks])
        GenFlags[GF_PickUnlocks] = 0;
    if (!ThingsFind(QF_RADAR)) {
        ZO_ERROR("Pickups require the radar at the mo");
        return;
    }
    UpdateBob();
    ticks += int(dt * 60.0f);
    for (int i = 0; i < PICKUP_BODY_PIECES; i++) {
        BodyPiece &p = pieces[i];
        if (p.lifetime == 0)
            continue;
        p.lifetime -= dt;
        if (p.lifetime < 0)
            DestroyBodyPiece(i);
        else
            PickupUpdateCharacter(p.character, dt);
    }
    for (DynamicPickupNode *node = head; node;) {
        // Read before the update, which may put the node on the free list and overwrite its next
        // pointer.
        DynamicPickupNode *next = node->next;
        UpdateDynamic(node, allowed);
        node = next;
    }
    for (int m = 0; m < maskCount; m++) {
        PickupRecord *r = maskRecords[m];
        const int slot = r->kind - PICKUP_MASK;
        // A taken mask comes back while its slot is unavailable and unmarked. CollectStatic sets
        // the mark, which keeps the mask hidden until the mark is cleared.
        if (r->collected && thePlayer && slot < PLAYER_SLOTS)
            r->active = thePlayer->slotUnavailable[slot] != 0 && thePlayer->slotMarks[slot] == 0;
        if (Pickups.hooks.radarMark)
            Pickups.hooks.radarMark(r);
    }
    if (allowed) {
        const VuVec &p = thePlayer->Position();
        for (int i = 0; i < recordCount; i++) {
            PickupRecord &r = records[i];
            if (!r.active)
                continue;
            const float dx = r.position.x - p.x, dy = r.position.y - p.y, dz = r.position.z - p.z;
            // Squared distances: 2 units for canisters and 5 for the rest.
            const float limit = r.cls == 2 ? 4.0f : 25.0f;
            if (dx * dx + dy * dy + dz * dz < limit)
                CollectStatic(&r);
        }
    }
    UpdateCollectEffects();
    for (int pass = 0; pass < 2; pass++)
        for (int i = 0; i < 6; i++) {
            CHARINST *&m = masks[i];
            if (!m) {
                // A face that could not be created earlier is tried again here, as the hero's
                // attributes may have arrived since.
                if (CHARDEF *face = HeroFace(i))
                    m = charbaseCreateInstance(face);
                continue;
            }
            if (pass == 0)
                if (const CharAttrib *a = CharAttribGet(i))
                    charbaseSetAnim(m, a->FaceAnims[0], 0);
            PickupUpdateCharacter(m, dt);
        }
}

// Builds an upright matrix whose Z points from the player's camera to the source, ignoring height,
// and applies the shared wobble in that frame. With the camera 3 units off in X and 4 in Z, Z is
// (0.6, 0, 0.8) and X is (0.8, 0, -0.6). Without a player the camera counts as the origin.
void PickupManager::FacingMatrix(VuMtx *out, const VuVec &source, int scaled) const {
    VuVec z{source.x, 0, source.z, 0};
    if (thePlayer) {
        z.x -= thePlayer->cameraMatrix.m[3][0];
        z.z -= thePlayer->cameraMatrix.m[3][2];
    }
    const float len = std::sqrt(z.x * z.x + z.z * z.z);
    if (len > 0) {
        z.x /= len;
        z.z /= len;
    } else {
        // Straight above or below the camera there is no horizontal direction, so world Z is used
        // instead of dividing by zero.
        z = VuVec{0, 0, 1, 0};
    }
    const float frame[3][3] = {{z.z, 0, -z.x}, {0, 1, 0}, {z.x, 0, z.z}}; // X = up x Z
    ZoMtxIdentity(out);
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) {
            float v = 0;
            // Reads the 3x3 part alone, because DrawStatic leaves piece positions in the last row
            // of spin.
            for (int k = 0; k < 3; k++)
                v += spin.m[r][k] * frame[k][c];
            out->m[r][c] = scaled ? v * 3.0f : v;
        }
    out->m[3][0] = source.x;
    out->m[3][1] = source.y;
    out->m[3][2] = source.z;
}

// Marks the record as taken and then starts the effect or awards directly. Update calls it while
// the mask loss timer is zero, which matters because the record is used up before that timer is
// tested here.
void PickupManager::CollectStatic(PickupRecord *r) {
    int category = 0, index = 0;
    if (!PickupKindToAward(r->kind, &category, &index))
        return;
    VuMtx display = *r->matrix;
    if (category == AWARD_MASK) {
        // The same mask is already on its way to the face, so a second one would award it twice.
        for (const CollectEffect &e : effects)
            if (e.active && e.category == AWARD_MASK && e.index == index)
                return;
        // A mask that came back after being taken cannot be collected while its slot is available.
        // The slot limit keeps the boss mask's index out of the player's arrays if there are fewer
        // slots.
        if (index < PLAYER_SLOTS && r->collected && thePlayer &&
            thePlayer->slotUnavailable[index] == 0)
            return;
        if (thePlayer && index < PLAYER_SLOTS)
            thePlayer->slotMarks[index] = 1;
        FacingMatrix(&display, r->position, 1);
    } else {
        if (category == AWARD_CANISTER)
            PickupMarkCanister(r->canister);
        display.m[3][0] = r->position.x;
        display.m[3][1] = r->position.y;
        display.m[3][2] = r->position.z;
    }
    r->collected = 1;
    r->active = 0;
    const VuVec velocity{0, bobSpeed[r->bobPhase & (PICKUP_PHASES - 1)], 0, 0};
    if (!thePlayer || thePlayer->maskLossTimer != 0)
        return;
    if (category == AWARD_MASK || r->model) {
        const int slot = FreeEffectSlot();
        if (slot >= 0) {
            StartCollectEffect(slot, &display, velocity, r->model, r->overrideMtl, category, index);
            return;
        }
    }
    PickupAward(category, index);
}

// Bonus and plain canisters have separate number ranges and words; bit 0 of the word means
// collected. Setting it twice does no harm, and a number outside both ranges just gives a warning.
void PickupMarkCanister(int number) {
    if (number >= PICKUP_BONUS_FIRST && number < PICKUP_BONUS_FIRST + PICKUP_BONUS_WORDS)
        Pickups.bonusWords[number - PICKUP_BONUS_FIRST] |= 1;
    else if (number >= PICKUP_PLAIN_FIRST && number < PICKUP_PLAIN_FIRST + PICKUP_PLAIN_WORDS)
        Pickups.plainWords[number - PICKUP_PLAIN_FIRST] |= 1;
    else
        ZO_WARNING("Canister %d has no canister word", number);
}

void PickupManager::QueueCanisterUnlocks() {
    const int position = Pickups.hooks.unlockPosition ? Pickups.hooks.unlockPosition() : -1;
    NextActivePickup(1);
    while (PickupRecord *r = NextActivePickup(0)) {
        if (!r->collected)
            continue;
        UnlockResult out{};
        if (r->canister < PICKUP_PLAIN_FIRST) {
            // The bonus number is split into row and column by ten: number 27 is row 2, column 7.
            Unlock.SetPart(UNLOCK_GRID_MASKS, r->canister / 10, r->canister % 10, 0, 1, 0, &out);
        } else {
            if (position < 0)
                return;
            // Characters lie six to a row, so position 8 is row 1, column 2. The canister's place
            // along its spline selects the part.
            Unlock.SetPart(UNLOCK_GRID_CHARACTERS, position / 6, position % 6,
                           r->canister - PICKUP_PLAIN_FIRST, 1, 0, &out);
        }
    }
}

// Steps through the records that carry a canister number, whether or not they are still active.
// Call it with reset set first; that call returns null. The cursor is shared state, so two walks
// cannot be mixed.
PickupRecord *PickupManager::NextActivePickup(int reset) {
    if (reset) {
        Pickups.cursor = 0;
        return nullptr;
    }
    PickupManager *m = thePickupManager;
    if (!m)
        return nullptr;
    while (Pickups.cursor < m->recordCount) {
        PickupRecord *r = &m->records[Pickups.cursor++];
        if (r->canister != PICKUP_NO_CANISTER)
            return r;
    }
    return nullptr;
}

// Hands out the next glass material until Render resets the count for a new frame. Callers must
// expect null once they run out.
ZoMtl *PickupManager::GetGlassMaterial() {
    if (glassHandedOut >= PICKUP_GLASS) {
        ZO_DEBUGMSG("Ran out of glass materials for rendering masks this frame!");
        return nullptr;
    }
    return glass[glassHandedOut++];
}

// The shared matrix holds this record's position just for the draw that follows, so setting and
// drawing must stay together for each record.
void PickupManager::DrawStatic(PickupRecord *r) {
    r->position.y = r->baseHeight + bobHeight[r->bobPhase & (PICKUP_PHASES - 1)];
    VuMtx &m = *r->matrix;
    m.m[3][0] = r->position.x;
    m.m[3][1] = r->position.y;
    m.m[3][2] = r->position.z;
    PickupSetOverride(r->overrideMtl);
    if (r->model) {
        ZoSpecialDrawAt(r->model, &m);
    } else if (r->kind >= PICKUP_MASK) {
        VuMtx facing;
        FacingMatrix(&facing, r->position, 1);
        DrawMask(&facing, r->kind - PICKUP_MASK, 0);
    }
}

void PickupManager::Render(uint32_t) {
    glassHandedOut = 0;
    for (int i = 0; i < PICKUP_BODY_PIECES; i++)
        if (pieces[i].lifetime != 0)
            DrawBodyPiece(i);
    // A quarter turn per second. The 16-bit cast wraps the angle after a full turn, every four
    // seconds.
    spinAngle = uint16_t(spinAngle + int(16384.0f * FrameTiming.dt));
    ZoMtxIdentity(&spin);
    ZoMtxRotateY(&spin, spinAngle);
    ZoMtxRotateX(&spin, 1820);
    // Undoing the first turn leaves a tilt of about 10 degrees (1820 units) whose direction goes
    // round, so pieces wobble instead of spinning. It must be rebuilt before anything is drawn, as
    // the faces and most placed pieces use it.
    ZoMtxRotateY(&spin, -int(spinAngle));
    for (int i = 0; i < PICKUP_EFFECTS; i++)
        if (effects[i].active)
            DrawCollectEffect(i);
    PickupSetOverride(nullptr);
    for (int i = 0; i < recordCount; i++)
        if (records[i].active)
            DrawStatic(&records[i]);
    PickupSetOverride(nullptr);
    for (DynamicPickupNode *n = head; n; n = n->next)
        DrawDynamic(n);
    PickupSetOverride(nullptr);
}

// Makes every placed piece collectable again, including those already taken, and removes drops and
// body pieces. Collect effects in flight are left alone and will still pay out.
void PickupManager::Reset() {
    ticks = spawnCount = 0;
    for (int i = 0; i < PICKUP_BODY_PIECES; i++)
        if (pieces[i].lifetime != 0)
            DestroyBodyPiece(i);
    for (int i = 0; i < recordCount; i++) {
        records[i].active = 1;
        records[i].collected = 0;
    }
    while (head)
        RemoveDynamicPickup(head);
}

// Makes the glass materials once and leaves them in the shared state, where each level's manager
// picks them up. If the pool is missing or too small the entry stays null.
void PickupOnceInit(PoolRecord *poolTop, uint32_t poolEnd) {
    for (ZoMtl *&g : Pickups.glass) {
        g = nullptr;
        if (!poolTop)
            continue;
        // Rounds up to 16 bytes: 20 becomes 32. The creation call moves the cursor past what it
        // used, and the pool top then follows the cursor.
        const uint32_t top = (*poolTop + 15) & ~15u;
        if (top + sizeof(ZoMtl) > poolEnd)
            continue;
        auto *cursor = reinterpret_cast<uint8_t *>(uintptr_t(top));
        g = ZoMtlCreateInBuffer(0, &cursor);
        *poolTop = uint32_t(uintptr_t(cursor));
        if (!g)
            continue;
        g->colour[0] = g->colour[1] = g->colour[2] = 1.0f;
        g->alpha = 0.0625f;
        g->sortLevel = 10;
        // Called after the fields are written, so that the material takes up the new values.
        ZoMtlUpdate(g);
    }
}
