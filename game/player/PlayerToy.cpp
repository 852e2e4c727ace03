// The player's model put together every frame: the shared body of the
// active side, placed at the player with a smoothed orientation and animated
// in place (its root motion is handed to the player's movement), and the
// face, weapon and spine placed at the joints the body's attach points
// report while its animations play. Attach handlers run inside the
// character system's update and draw, on the main thread.
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "DownloadManager.h"
#include "PickupManager.h"
#include "FPSPlayer.h"
#include "GenWeapon.h"
#include "game/framework/debugdraw.h"
#include "gameapi/charsys/charbase.h"
#include "gameapi/gamelib/audio.h"
#include "game/framework/gamesys.h"
#include "player_local.h"
#include "game/framework/support.h"
#include "game/world/levelworld.h"
#include "zogscn.h"
#include "zohgobj.h"
#include "zomtl.h"
#include "zorndr.h"
#include "zospecial.h"
#include "zostring.h"

// The index is the part kind that kBodyBits stores, so the order here and the kinds there must
// agree: "LeftLowerLeg" has kind 4, which is "Shin". LoadAmaMaterials looks each name up in the
// hero materials scene and BurstApart throws the part it finds.
const char *const ToyBodyPartNames[TOY_PARTS] = {"Body", "Arm_Upper", "Fore_Arm", "Thigh",
                                                 "Shin", "Hand",      "Foot"};

namespace {

// A bone's index in this table is its id everywhere: in the attach data, in PlayerToy::bone, in
// DownloadSpine::offset and in kChains. Moving a name therefore means renumbering kChains. The
// same names find the joints of the spine model.
const char *const kSpineBones[TOY_SPINE_BONES] = {
    "Tail1",    "Tail2",    "Tail3",    "Tail4",    "Tail5",    "Spine1",   "Spine2",
    "Spine3",   "Spine4",   "Spine5",   "R_Spine1", "R_Spine2", "R_Spine3", "R_Spine4",
    "R_Spine5", "L_Spine1", "L_Spine2", "L_Spine3", "L_Spine4", "L_Spine5"};

// An attach point name on the body and the kind of loose part that stands for it; left and right
// share a kind.
struct BodyBit {
    const char *name;
    int kind;
};
const BodyBit kBodyBits[TOY_BITS] = {
    {"Body", 0},          {"LeftUpperArm", 1}, {"RightUpperArm", 1}, {"LeftLowerArm", 2},
    {"RightLowerArm", 2}, {"LeftUpperLeg", 3}, {"RightUpperLeg", 3}, {"LeftLowerLeg", 4},
    {"RightLowerLeg", 4}, {"LeftHand", 5},     {"RightHand", 5},     {"LeftFoot", 6},
    {"RightFoot", 6}};

// A run of bone ids from root to tip; count says how many entries of bones are used.
struct SpineChain {
    int count;
    int bones[6];
};
// In order: Spine1-5, the R_Spine and L_Spine branches, and the tail. Both branches begin with
// bone 6 (Spine2), a bone of the first chain, so they can only be solved after that chain has set
// its offset.
const SpineChain kChains[4] = {{5, {5, 6, 7, 8, 9}},
                               {6, {6, 10, 11, 12, 13, 14}},
                               {6, {6, 15, 16, 17, 18, 19}},
                               {5, {0, 1, 2, 3, 4}}};
// Solve bends just the first chain. The bones of the others keep identity offsets and so stay
// where the animation puts them; the debug lines still show all four.
constexpr int kChainsSolved = 1;

// Views the first three floats of a four-float vector in place. Writes through it leave w alone,
// so w has to be set separately where it matters.
ZoVec &V(VuVec &v) {
    return *reinterpret_cast<ZoVec *>(&v);
}
ZoVec &RowV(VuMtx &m, int r) {
    return *reinterpret_cast<ZoVec *>(m.m[r]);
}
const ZoVec &RowV(const VuMtx &m, int r) {
    return *reinterpret_cast<const ZoVec *>(m.m[r]);
}
void SetRow(VuMtx &m, int r, const ZoVec &v, float w) {
    m.m[r][0] = v.x;
    m.m[r][1] = v.y;
    m.m[r][2] = v.z;
    m.m[r][3] = w;
}

// The attach handlers carry small integers in their data word and the
// instance's user value.
int UserIndex(void *userData) {
    // Keeps the low three bits, so the result is 0 to 7 whatever the pointer holds. The bodies are
    // created with a null user value and therefore report as index 0.
    return int(reinterpret_cast<uintptr_t>(userData) & 7u);
}
// A missing attach point gives -1, the same value the parsers store for an unknown name, so the
// handlers need one range test for both.
int DataId(const ACTIVEPOI *poi) {
    return poi ? int(reinterpret_cast<intptr_t>(poi->data)) : -1;
}

// Null until the download manager exists; the handlers can be called by other characters' attach
// points before then and must test it.
PlayerToy *Toy() {
    return TheDownloadManager ? &TheDownloadManager->toy : nullptr;
}

// Null at the end of the line, which the id lookups below turn into -1.
const char *NextWord(ZoFPar *p) {
    return ZoFParGetWord(p) ? p->word : nullptr;
}
// The id itself is stored in the pointer-sized data word, not the address of anything, so it must
// not be dereferenced or freed.
void ParseBone(ZoFPar *p, ACTIVEPOI *poi) {
    poi->data = reinterpret_cast<void *>(intptr_t(ToySpineBoneId(NextWord(p))));
}
void ParseBit(ZoFPar *p, ACTIVEPOI *poi) {
    poi->data = reinterpret_cast<void *>(intptr_t(ToyBodyBitId(NextWord(p))));
}

// The matrix is kept in the body's space. Whoever uses it multiplies it by PlayerToy::base to
// reach the world, as the weapon, spine and body bit handlers' users also do.
void OnHead(CHARINST *, const VuMtx *m, void *user, ACTIVEPOI *) {
    if (PlayerToy *t = Toy())
        t->head[UserIndex(user)] = *m;
}

void OnWeapon(CHARINST *, const VuMtx *m, void *user, ACTIVEPOI *) {
    PlayerToy *t = Toy();
    const int i = UserIndex(user);
    if (t && i < TOY_BODIES && t->body[i])
        t->weapon[i] = *m;
}

// bitSeen records that a matrix has arrived for this bit. BurstApart and the debug crosses skip
// bits without it, since their matrix holds no reported pose.
void OnBodyBit(CHARINST *, const VuMtx *m, void *, ACTIVEPOI *poi) {
    PlayerToy *t = Toy();
    const int id = DataId(poi);
    if (t && id >= 0 && id < TOY_BITS) {
        t->bitSeen[id] = 1;
        t->bit[id] = *m;
    }
}

void OnSpine(CHARINST *, const VuMtx *m, void *, ACTIVEPOI *poi) {
    PlayerToy *t = Toy();
    const int id = DataId(poi);
    if (t && id >= 0 && id < TOY_BONES)
        t->bone[id] = *m;
}

// Kept relative to the face. DownloadFaces::Draw combines it with the face's placement into
// spineBase, from which DownloadSpine::Solve starts.
void OnLinkSpine(CHARINST *, const VuMtx *m, void *, ACTIVEPOI *) {
    if (TheDownloadManager)
        TheDownloadManager->faces.link = *m;
}

// The footstep table's entry for the surface kind under the player: its
// own for grass, water, gravel and rock, the dirt track's for any other.
int FootstepSurface(int kind) {
    constexpr int kGrass = 1, kWater = 2, kDirtTrack = 4, kGravel = 5, kRocky = 6;
    switch (kind) {
    case kGrass:
    case kWater:
    case kGravel:
    case kRocky:
        return kind;
    default:
        return kDirtTrack;
    }
}

void OnFootstep(CHARINST *, const VuMtx *m, void *, ACTIVEPOI *) {
    FPSPlayer *p = thePlayer;
    if (!p || !p->character.def)
        return;
    VuMtx at;
    ZoMtxMulAffine(&at, m, &p->Transform());
    const int surface = FootstepSurface(p->Terr().surface);
    // A negative table entry means this character makes no sound on that surface.
    const int sound = p->character.def->FootstepSfx[surface];
    if (sound < 0)
        return;
    const VuVec pos{at.m[3][0], at.m[3][1], at.m[3][2], 1};
    Audio_PlaySfxVol(sound, &pos, GenFlags[GF_Demo] ? 0.5f : 1.0f);
}

// The joint callback of the two bodies: the root's motion since the last
// evaluation is taken out of the pose and kept for the player to move by.
void RootMotion(CHARINST *inst, const VuMtx *rootIn, void *data) {
    PlayerToy *t = static_cast<PlayerToy *>(data);
    // The pose is edited in place, so the const of the callback's signature has to be cast away.
    VuMtx *root = const_cast<VuMtx *>(rootIn);
    if (!t || !root)
        return;
    const VuVec now{root->m[3][0], root->m[3][1], root->m[3][2], 1};
    // The current animation and the one being blended in each have their own reference position,
    // entry and time.
    const CHARANIMSTATE *layers[2] = {&inst->cur, &inst->next};
    ZoVec delta[2] = {};
    for (int l = 0; l < 2; l++) {
        const CHARANIMSTATE &s = *layers[l];
        if (s.group < 0 || !s.entry || !(s.entry->flags & CHARANIM_TRACKROOT)) {
            // Any real time is less than FLT_MAX, so the next tracked animation on this layer
            // takes a new reference instead of measuring from a stale one.
            t->rootTime[l] = FLT_MAX;
            continue;
        }
        // A new animation, or a time that ran backwards because the animation looped, restarts the
        // measure with a zero step. If a loop ends at z 2 and begins again at z 0, measuring
        // across the wrap would pull the player back 2 units.
        if (s.entry != t->rootEntry[l] || s.time < t->rootTime[l]) {
            t->rootRef[l] = now;
            t->rootEntry[l] = s.entry;
        }
        ZoVec local{now.x - t->rootRef[l].x, 0, now.z - t->rootRef[l].z};
        t->rootRef[l] = now;
        t->rootTime[l] = s.time;
        // The step is in the model's space; the instance matrix, set by Update before the
        // animation is evaluated, turns it into the world's. The height is then dropped, as a
        // tilted body would otherwise give some.
        ZoVecMtxRotate(&delta[l], &local, &inst->matrix);
        delta[l].y = 0;
    }
    // With no next animation the weight is 0 and the current layer counts alone. With a blend of
    // 0.25 the result is three quarters of the current step and one quarter of the next.
    const float w = inst->next.group >= 0 ? inst->blend : 0.0f;
    t->rootDelta =
        VuVec{delta[1].x * w + delta[0].x * (1 - w), 0, delta[1].z * w + delta[0].z * (1 - w), 0};
    // Left in, the movement would be applied twice, by the pose and by the player. The height
    // stays, so crouches and bounces in the animation are still seen.
    root->m[3][0] = 0;
    root->m[3][2] = 0;
}

// Moves v by the fraction rate of the remaining distance and leaves w alone. From 0 towards 10 at
// rate 0.25 it gives 2.5, then 4.375; it nears the target without a set arrival time.
void Seek(VuVec *v, const ZoVec &target, float rate) {
    v->x += (target.x - v->x) * rate;
    v->y += (target.y - v->y) * rate;
    v->z += (target.z - v->z) * rate;
}

bool GoldMode() {
    return thePlayer && thePlayer->goldModeActive;
}

// The material of the named object's first geometry. A null scene or an absent name gives null, so
// callers can keep the fallback they already have.
ZoMtl *FindMaterial(ZoGScn *scene, const char *name) {
    ZoHSpecial h;
    if (!scene || !ZoSpecialFind(scene, &h, name, 0))
        return nullptr;
    return ZoSpecialGetGeomMtl(&h, 0);
}

int DrawWith(CHARINST *inst, const VuMtx *at) {
    return inst ? charbaseDraw(inst, at) : 0;
}

} // namespace

// The comparison ignores case. A null or unknown name gives -1, which OnSpine discards.
int ToySpineBoneId(const char *name) {
    for (int i = 0; name && i < TOY_SPINE_BONES; i++)
        if (ZoStrICmp(kSpineBones[i], name) == 0)
            return i;
    return -1;
}

int ToyBodyBitId(const char *name) {
    for (int i = 0; name && i < TOY_BITS; i++)
        if (ZoStrICmp(kBodyBits[i].name, name) == 0)
            return i;
    return -1;
}

int ToyBodyBitKind(int id) {
    return id >= 0 && id < TOY_BITS ? kBodyBits[id].kind : -1;
}

// The names are the attach point types in the character files. Entries with a parser carry an
// extra word, a bone or bit name, which is resolved once at load rather than at each call.
void DownloadManager::RegisterPOIHandlers() {
    charbaseAddPOIDataHandler("TOYHEAD", nullptr, OnHead);
    charbaseAddPOIDataHandler("TOYFOOTSTEP", nullptr, OnFootstep);
    charbaseAddPOIDataHandler("TOYWEAPON", nullptr, OnWeapon);
    charbaseAddPOIDataHandler("TOYBODYBIT", ParseBit, OnBodyBit);
    charbaseAddPOIDataHandler("SPINE", ParseBone, OnSpine);
    charbaseAddPOIDataHandler("LINKSPINE", nullptr, OnLinkSpine);
}

// ---- Initialisation ----

void PlayerToy::LoadAmaMaterials(PoolRecord *poolTop, uint32_t poolEnd) {
    // The scene is read once and kept. Called again, even without a pool, this looks the materials
    // up anew in the scene already held, which InitModel needs after resetting them to the
    // fallback.
    if (!heroMaterials && poolTop)
        heroMaterials = ZoGScnRead(poolTop, poolEnd, "Toys\\Ama\\Ama_Materials.Gsc");
    if (!heroMaterials)
        return;
    // Stands in for the body's gold as well, until "Gold" below replaces it; a scene with only
    // "gold_face" thus still gives a gold body.
    if (ZoMtl *m = FindMaterial(heroMaterials, "gold_face"))
        goldFace = goldMaterial[0] = m;
    if (ZoMtl *m = FindMaterial(heroMaterials, "Gold"))
        goldMaterial[0] = m;
    for (int id = 0; id < 6; id++)
        if (ZoMtl *m = FindMaterial(heroMaterials, CharacterColourName(id)))
            materials[id] = m;
    for (int k = 0; k < TOY_PARTS; k++)
        if (!ZoSpecialFind(heroMaterials, &bodyPart[k], ToyBodyPartNames[k], 0))
            bodyPart[k] = ZoHSpecial{};
}

void PlayerToy::LoadGoldMaterial(PoolRecord *poolTop, uint32_t poolEnd) {
    // This gold belongs to the second body; index 0 of goldMaterial is the first body's, set by
    // LoadAmaMaterials.
    if (!vorsekGoldScene && poolTop)
        vorsekGoldScene = ZoGScnRead(poolTop, poolEnd, "Toys\\Vorsek\\Vorsek_Material_Gold.Gsc");
    if (ZoMtl *m = FindMaterial(vorsekGoldScene, "Gold"))
        goldMaterial[1] = m;
}

void PlayerToy::LoadColourMaterial() {
    const char *colour = CharacterColourName(pendingId);
    if (!colour || !regionStart)
        return;
    // A scene already held is searched, not read again, so colourScene must be null before a
    // different pendingId can bring in its own file. The read advances regionCursor through the
    // region.
    if (!colourScene) {
        char name[64];
        std::snprintf(name, sizeof name, "Toys\\Vorsek\\Vorsek_Material_%s.Gsc", colour);
        colourScene = ZoGScnRead(&regionCursor, regionEnd, name);
    }
    if (ZoMtl *m = FindMaterial(colourScene, colour))
        materials[pendingId] = m;
}

void PlayerToy::LoadBodies(PoolRecord *poolTop, uint32_t poolEnd) {
    const CharBodyModel *records[TOY_BODIES] = {&CharAttribs.toyBody, &CharAttribs.vorsekBody};
    for (int b = 0; b < TOY_BODIES; b++) {
        bodyWanted[b] = records[b];
        // A body is built only when its record differs from the one last loaded, so calling this
        // again with the same records costs nothing and keeps the instances.
        if (bodyWanted[b] == bodyLoaded[b] || !bodyWanted[b]->Char)
            continue;
        if (poolTop)
            charbaseLoadAssets(bodyWanted[b]->Char, poolTop, poolEnd);
        body[b] = charbaseCreateInstance(bodyWanted[b]->Char);
        ResolveDoEffects(bodyWanted[b]->Char);
        // The callback data is this object's address, so the toy must stay where it is for as long
        // as the instance lives.
        if (body[b]) {
            body[b]->rootCb = RootMotion;
            body[b]->rootCbData = this;
            body[b]->poiData = nullptr; // user value 0: the player's own entries
        }
        bodyLoaded[b] = bodyWanted[b];
    }
}

// The heroes' face characters, which the mask pickups draw, stay loaded with
// the bodies for the whole run.
void PlayerToy::LoadHeroFaces(PoolRecord *poolTop, uint32_t poolEnd) {
    // A face with a use count above zero is already in memory and is not loaded twice. Without a
    // pool the loop does not run at all.
    for (int hero = 0; hero < 6 && poolTop; hero++) {
        const CharAttrib *a = CharAttribGet(hero);
        if (a && a->FaceChar && a->FaceChar->useCount == 0)
            charbaseLoadAssets(a->FaceChar, poolTop, poolEnd);
    }
}

void PlayerToy::InitModel(PoolRecord *poolTop, uint32_t poolEnd) {
    // Every material gets a default first because the loaders below overwrite only those they
    // find.
    ZoMtl *fallback = ZoMtlDefault3D();
    for (ZoMtl *&m : materials)
        m = fallback;
    goldMaterial[0] = goldMaterial[1] = goldFace = fallback;
    for (VuMtx &m : head)
        m = ZoMtxIdentityConst;
    for (VuMtx &m : weapon)
        m = ZoMtxIdentityConst;
    base = ZoMtxIdentityConst;
    for (int r = 0; r < 3; r++)
        orient[r] = VuVec{ZoMtxIdentityConst.m[r][0], ZoMtxIdentityConst.m[r][1],
                          ZoMtxIdentityConst.m[r][2], 0};
    rootEntry[0] = rootEntry[1] = nullptr;
    // Makes the first tracked animation take its reference position before any movement is
    // measured.
    rootTime[0] = rootTime[1] = FLT_MAX;
    LoadAmaMaterials(poolTop, poolEnd);
    // These two come from the region set aside for the second body and are left at the fallback
    // when there is none.
    if (regionStart) {
        LoadGoldMaterial(poolTop, poolEnd);
        LoadColourMaterial();
    }
    LoadBodies(poolTop, poolEnd);
    LoadHeroFaces(poolTop, poolEnd);
    rtlClearLights(&light, 1);
    idleChoice = -1;
    ResetIdleTimer();
    SetPerforming(0);
}

// ---- Placement and drawing ----

int PlayerToy::Update() {
    const int b = ActiveBody();
    CHARINST *inst = body[b];
    FPSPlayer *p = thePlayer;
    if (!inst || !p)
        return 0;
    VuMtx target = p->Transform();
    // The body leans into the turn: yawInput 0.5 adds 2048 angle units to the player's own
    // heading.
    ZoMtxPreRotateY(&target, ZoAngle(int16_t(int(p->yawInput * 4096.0f))));
    const float rate = FrameTiming.seek[SEEK_0_03];
    for (int r = 0; r < 3; r++) {
        Seek(&orient[r], RowV(target, r), rate);
        // Blending two directions shortens them: halfway between (1,0,0) and (0,0,1) has length
        // 0.71. Without this the model would shrink during turns.
        ZoVecNormalise(&V(orient[r]), &V(orient[r]));
    }
    // The scale goes into base only; orient stays unit length because the next frame's smoothing
    // continues from it.
    for (int r = 0; r < 3; r++) {
        ZoVec row;
        ZoVecScale(&row, &V(orient[r]), PLAYER_SCALE);
        SetRow(base, r, row, 0);
    }
    position = p->Position();
    SetRow(base, 3, V(position), 1);
    ZoMtxNegateXZ(&base);
    // The model is lowered from the player's position by the collision height, along its own
    // smoothed up axis rather than straight down. A negative height counts as 0.
    const float heightOffset = p->collisionHeight > 0 ? p->collisionHeight : 0.0f;
    ZoVec down;
    ZoVecScale(&down, &V(orient[1]), -heightOffset);
    ZoVecAdd(&RowV(base, 3), &RowV(base, 3), &down);
    for (int r = 0; r < 4; r++)
        base.m[r][3] = r == 3 ? 1.0f : 0.0f;

    // Must come before charbaseUpdate, since RootMotion turns the root's step by this matrix.
    inst->matrix = base;
    if (TheLevelWorld)
        rtlGetPointLights(TheLevelWorld->GetLightSet(), &light, base.m[3], nullptr, -1, 1.0f);
    charbaseUpdate(inst, FrameTiming.dt);
    // The second body's spine is a character of its own and advances with the same matrix and time
    // step to stay in step with it.
    if (b == 1 && owner && owner->spine.instance) {
        owner->spine.instance->matrix = inst->matrix;
        charbaseUpdate(owner->spine.instance, FrameTiming.dt);
    }
    return 1;
}

// The first that applies wins: the caller's override, gold mode, then the character's colour. The
// second body takes its colour from currentId, the first from the player's slot; an index out of
// range gives null.
ZoMtl *PlayerToy::BodyMaterial(ZoMtl *overrideMtl) const {
    if (overrideMtl)
        return overrideMtl;
    const int b = ActiveBody();
    if (GoldMode())
        return goldMaterial[b];
    const int colour = b ? currentId : (thePlayer ? thePlayer->currentSlot : 0);
    return colour >= 0 && colour < CHAR_IDS ? materials[colour] : nullptr;
}

int PlayerToy::DrawBody(ZoMtl *overrideMtl) {
    CHARINST *inst = ActiveInstance();
    if (!inst)
        return 0;
    // The renderer draws jointed objects with their own materials; the
    // choice is kept for when it takes an override.
    (void)BodyMaterial(overrideMtl);
    if (TheLevelWorld) {
        const VuVec specular{light.specularDir[0], light.specularDir[1], light.specularDir[2], 0};
        LevelWorldInterface::SetupModelLighting(light.colour[0], light.dir[0], light.colour[1],
                                                light.dir[1], light.colour[2], light.dir[2],
                                                light.ambient, &specular, light.specularWeight);
    }
    const int result = charbaseDraw(inst, nullptr);
    if (GenFlags[GF_DrawBodyBitsPoi])
        for (int i = 0; i < TOY_BITS; i++)
            if (bitSeen[i]) {
                VuMtx at;
                ZoMtxMulAffine(&at, &bit[i], &base);
                DebugDrawCross(reinterpret_cast<const VuVec *>(at.m[3]), 0xFFFFFFFF, 0, 0, 0.5f, 0);
            }
    return result;
}

// ---- Faces ----

int DownloadFaces::CurrentEntry() {
    // Entries 0-5 are the heroes' own faces and 6 is shared by all other characters: id 3 gives 3,
    // while id 9 or no player gives 6.
    const int id = thePlayer ? thePlayer->GetSlotCharacter(-1) : CHAR_NONE;
    return id >= 0 && id < 6 ? id : 6;
}

int DownloadFaces::UpdateAnim() {
    CHARINST *inst = entries[CurrentEntry()].instance;
    if (!inst)
        return 0;
    // Uses the placement left by the last Draw, because the new one is worked out from the head
    // joint only when the face is drawn.
    inst->matrix = placement;
    charbaseUpdate(inst, FrameTiming.dt);
    return 1;
}

int DownloadFaces::Draw(ZoMtl *overrideMtl, int secondPass) {
    CHARINST *inst = entries[CurrentEntry()].instance;
    if (!inst || !owner)
        return 0;
    PlayerToy &toy = owner->toy;
    FPSPlayer *p = thePlayer;
    // The first pass moves the gaze and places the face; the second reuses the saved result.
    // Seeking again there would move the gaze twice a frame and set the passes apart.
    if (!secondPass) {
        ZoMtxMulAffine(&placement, &toy.head[0], &toy.base);
        const ZoVec facePos = RowV(placement, 3);
        const bool performing = (flags & TOY_PERFORMING) != 0;
        const FrameTimingRecord &ft = FrameTiming;
        if (performing) {
            ZoVec ahead;
            ZoVecAddScaled(&ahead, &facePos, &RowV(placement, 2), -10.0f);
            lookPoint = VuVec{ahead.x, ahead.y, ahead.z, 1};
            Seek(&lookTarget, V(lookPoint), ft.seek[SEEK_0_05]);
            SeekFloat(&lookBlend, 1, ft.seek[SEEK_0_0]);
        } else if (p && p->interaction) {
            // The interaction object's own position comes with the level features.
            Seek(&lookTarget, V(lookPoint), ft.seek[SEEK_0_05]);
            SeekFloat(&lookBlend, 1, ft.seek[SEEK_0_2]);
        } else {
            VuMtx turned = p ? p->Transform() : ZoMtxIdentityConst;
            // The factor is twice the one Update uses for the body, so the face turns further into
            // a bend: yawInput 0.5 gives 4096 units against the body's 2048.
            if (p)
                ZoMtxPreRotateY(&turned, ZoAngle(int16_t(int(p->yawInput * 8192.0f))));
            Seek(&lookDir, RowV(turned, 2), ft.seek[SEEK_0_0]);
            ZoVec point;
            ZoVecAddScaled(&point, &facePos, &V(lookDir), 5.0f);
            lookPoint = VuVec{point.x, point.y, point.z, 1};
            SeekFloat(&lookBlend, 0, ft.seek[SEEK_0_2]);
            // Each branch seeks the same lookTarget, so the gaze glides when the face changes from
            // one thing to look at to another.
            Seek(&lookTarget, point, ft.seek[SEEK_0_05]);
        }
        ZoMtxAimZAt(&placement, &V(lookTarget));
        ZoMtxNegateXZ(&placement);
        const bool beams = p && p->interaction && !performing;
        SeekFloat(&beam, beams ? 1.0f : 0.0f, ft.seek[SEEK_0_25]);
        // The seek only approaches zero, so the last trace is cut off here.
        if (beam < 0.01f)
            beam = 0;
        if (GenFlags[GF_LaserCross])
            DebugDrawCross(&lookTarget, 0xFFFFFFFF, 0, 0, 0.2f, 0);
    } else {
        placement = saved;
    }
    (void)overrideMtl; // gold faces wait for the renderer's material override
    inst->matrix = placement;
    const int result = charbaseDraw(inst, &placement);
    if (!secondPass) {
        // Done after the draw so that a link matrix reported during it is used. The spine reads
        // spineBase, so the face has to be drawn before the spine.
        ZoMtxMulAffine(&spineBase, &link, &placement);
        saved = placement;
    }
    // A face that exists reports 1 even when the character system returns 0; 0 is left to mean
    // there was no face to draw.
    return result ? result : 1;
}

// ---- Weapons ----

int DownloadWeapons::UpdateAnim() {
    const int slot = thePlayer ? thePlayer->currentSlot : 0;
    CHARINST *inst = slot >= 0 && slot < 7 ? records[slot].instance : nullptr;
    if (!inst)
        return 0;
    inst->matrix = placement;
    charbaseUpdate(inst, FrameTiming.dt);
    return 1;
}

int DownloadWeapons::Draw(ZoMtl *) {
    const int slot = thePlayer ? thePlayer->currentSlot : 0;
    CHARINST *inst = slot >= 0 && slot < 7 ? records[slot].instance : nullptr;
    if (!inst || !owner)
        return 0;
    // Takes the weapon joint from the body's latest evaluation, so the body has to be updated
    // first.
    ZoMtxMulAffine(&placement, &owner->toy.weapon[0], &owner->toy.base);
    inst->matrix = placement;
    DrawWith(inst, &placement);
    return 1;
}

// ---- Spine ----

void DownloadSpine::SolveChain(int c) {
    // Spreads the root's displacement along the chain so that it fades to nothing at the tip. Each
    // bone is first carried along by its moved parent, then drawn back towards its animated place
    // by k/(n-1). With five bones and a root moved by 1 without turning, the offsets are 0.75,
    // 0.375, 0.094 and 0. Bones must go root to tip, since each uses its parent's offset.
    const SpineChain &ch = kChains[c];
    const int n = ch.count;
    const VuMtx *bone = owner->toy.bone;
    for (int k = 1; k < n; k++) {
        const int bk = ch.bones[k], bp = ch.bones[k - 1];
        ZoVec local;
        ZoVecMtxInvTransform(&local, &RowV(bone[bk], 3), &bone[bp]);
        VuMtx m;
        ZoMtxMulAffine(&m, &offset[bp], &bone[bp]);
        // An offset's translation is in the body's space, so it is added to the bone's position
        // here; the product above would have turned it by the bone's rotation.
        ZoVecAdd(&RowV(m, 3), &RowV(bone[bp], 3), &RowV(offset[bp], 3));
        ZoVec P;
        ZoVecMtxTransform(&P, &local, &m);
        ZoVec toBone, target;
        ZoVecSub(&toBone, &RowV(bone[bk], 3), &P);
        ZoVecAddScaled(&target, &P, &toBone, float(k) / float(n - 1));
        offset[bk] = ZoMtxIdentityConst;
        ZoVecSub(&RowV(offset[bk], 3), &target, &RowV(bone[bk], 3));
    }
}

void DownloadSpine::Solve() {
    // Bones outside the solved chain must end with no displacement, and last frame's offsets must
    // not carry over.
    for (VuMtx &m : offset)
        m = ZoMtxIdentityConst;
    PlayerToy &toy = owner->toy;
    VuMtx root = owner->faces.spineBase;
    ZoMtxPreRotateZ(&root, ZoAngle(-6144));
    // The face's link is in the world while the bones are in the body's space, so the root is
    // brought into the latter before they are compared.
    VuMtx inBase;
    ZoMtxInvAffine(&inBase, &toy.base);
    VuMtx rootLocal;
    ZoMtxMulAffine(&rootLocal, &root, &inBase);
    const int b0 = kChains[0].bones[0];
    VuMtx invBone;
    // Multiplying by the inverse leaves the turn that, applied before the bone's own rotation,
    // gives exactly the root's. The first bone therefore follows the face's direction.
    ZoMtxInvRot(&invBone, &toy.bone[b0]);
    for (int r = 0; r < 3; r++)
        ZoVecMtxRotate(&RowV(offset[b0], r), &RowV(rootLocal, r), &invBone);
    ZoVecSub(&RowV(offset[b0], 3), &RowV(rootLocal, 3), &RowV(toy.bone[b0], 3));
    for (int c = 0; c < kChainsSolved; c++)
        SolveChain(c);
}

int DownloadSpine::Draw(ZoMtl *, int pass) {
    if (!owner)
        return 0;
    PlayerToy &toy = owner->toy;
    const bool debug = GenFlags[GF_DrawSpinePoi] != 0;
    if (pass == 0 && debug) {
        static const uint32_t kColours[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
        for (int c = 0; c < 4; c++)
            for (int k = 1; k < kChains[c].count; k++)
                DebugDrawLine(
                    reinterpret_cast<const VuVec *>(toy.bone[kChains[c].bones[k - 1]].m[3]),
                    reinterpret_cast<const VuVec *>(toy.bone[kChains[c].bones[k]].m[3]),
                    kColours[c], 0, 0, 0);
    }
    if (!instance || !toy.body[1])
        return 0;
    instance->matrix = toy.body[1]->matrix;
    Solve();
    const CHARDEF *def = instance->def;
    ZoHGobj *model = def ? def->model : nullptr;
    if (!model)
        return 1;
    VuMtx joints[CHAR_JOINT_BUFFER];
    // Joints beyond the buffer are left out; those without a spine bone of the same name keep the
    // identity.
    const int joints8 = model->jointCount; // a byte, compared as an int
    const int count = joints8 < CHAR_JOINT_BUFFER ? joints8 : CHAR_JOINT_BUFFER;
    for (int j = 0; j < count; j++)
        joints[j] = ZoMtxIdentityConst;
    for (int t = 0; t < TOY_SPINE_BONES; t++) {
        const int j = charbaseFindDefJoint(def, kSpineBones[t]);
        if (j < 0 || j >= count)
            continue;
        // Combines the rotations alone; the translation is set separately below.
        ZoMtxMulRot(&joints[j], &offset[t], &toy.bone[t]);
        ZoVec twice;
        ZoVecScale(&twice, &RowV(offset[t], 3), 2.0f);
        ZoVecAdd(&RowV(joints[j], 3), &RowV(toy.bone[t], 3), &twice);
        joints[j].m[3][3] = 1;
    }
    // The debug view replaces the model, so the lines are not hidden inside it.
    if (!debug) {
        const int16_t part = 0;
        ZoRndrHGobj(model, &instance->matrix, 1, &part, joints, nullptr, 0);
    }
    return 1;
}

void PlayerToy::BurstApart(int slot, int wholeBody) {
    if (!thePickupManager || slot < 0 || slot >= PLAYER_SLOTS)
        return;
    BodyPieceDesc d{};
    d.lifetime = 10.0f;
    // The pieces of a burst share this key pair, by which RemoveBodyPieces can name them together.
    d.key[0] = 5;
    d.key[1] = uint32_t(uintptr_t(thePlayer));
    VuMtx at;
    if (wholeBody)
        for (int b = 0; b < TOY_BITS; b++) {
            const int kind = ToyBodyBitKind(b);
            // A bit needs both a reported matrix and a part model; otherwise it is left out of the
            // burst.
            if (!bitSeen[b] || kind < 0 || !(bodyPart[kind].special || bodyPart[kind].instance))
                continue;
            ZoMtxMulAffine(&at, &bit[b], &base);
            d.model = &bodyPart[kind];
            d.overrideMtl = slot < CHAR_IDS ? materials[slot] : nullptr;
            // Points at a local that the next round overwrites, so it holds good only during the
            // call below.
            d.matrix = &at;
            thePickupManager->SpawnBodyPiece(&d);
        }
    // The head's explosion effect and debris come with the particle effects.
    DownloadManager *m = owner;
    // The same mapping as the face entries: slot 3 uses record 3, slot 7 the shared record 6.
    const int record = slot < 6 ? slot : 6;
    // Static because the descriptors hold pointers to them, which stay valid after this method
    // returns.
    static const VuVec kFaceHalf{0.25f, 0.25f, 0.25f, 0}, kFaceOffset{0, -0.18f, 0.1f, 0};
    static const VuVec kWeaponHalf{0.3f, 0.4f, 1.3f, 0}, kWeaponOffset{0, 0, 0.9f, 0};
    if (m && m->faces.entries[record].instance && m->faces.entries[record].loaded &&
        *m->faces.entries[record].loaded) {
        // The copy keeps the lifetime and key. Model and material are cleared because d may still
        // hold those of the last body bit, and this piece is drawn from a character instead.
        BodyPieceDesc f = d;
        ZoMtxMulAffine(&at, &head[0], &base);
        f.model = nullptr;
        f.overrideMtl = nullptr;
        f.character = *m->faces.entries[record].loaded;
        f.halfExtents = &kFaceHalf;
        f.offset = &kFaceOffset;
        f.matrix = &at;
        thePickupManager->SpawnBodyPiece(&f);
    }
    if (m && m->weapons.records[slot].instance && m->weapons.records[slot].loaded &&
        m->weapons.records[slot].loaded->character) {
        BodyPieceDesc w = d;
        VuMtx wat;
        ZoMtxMulAffine(&wat, &weapon[0], &base);
        w.model = nullptr;
        w.overrideMtl = nullptr;
        w.character = m->weapons.records[slot].loaded->character;
        w.halfExtents = &kWeaponHalf;
        w.offset = &kWeaponOffset;
        w.matrix = &wat;
        thePickupManager->SpawnBodyPiece(&w);
    }
}
