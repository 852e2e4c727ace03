// The radar manager: every frame the things offer themselves as blobs and
// the ones near enough (or always shown) are kept for the head-up radar.
#include "RadarManager.h"

#include <cstring>

#include "LevelManager.h"
#include "game/creatures/creature.h"
#include "game/creatures/creaturedata.h"
#include "game/framework/gamesys.h"
#include "game/framework/lev.h"
#include "game/framework/levcontrol.h"
#include "game/player/DownloadManager.h"
#include "game/player/FPSPlayer.h"
#include "game/player/PickupManager.h"
#include "levshootable.h"
#include "zoerror.h"
#include "zomemblk.h"
#include "zotrig.h"

// Collects radar blobs and drives the radar's tile map. The constructor takes the blob pool and,
// when there is room, the map buffers from the level pool. Update notes the current objective, the
// see-all flag and the required hero; the Add methods filter by the first two and pass through
// AddBlob, which measures from the player. Blobs stay listed until ClearBlobs runs. Tiles are
// requested through the download manager and come back to ReceiveTile, which finds the manager
// through TheRadarManager.
RadarManager *TheRadarManager;
RadarState Radar;

namespace {

constexpr int HEROES = 6;

// The radar owns the tile map: the streamer's slot addresses lie in it.
bool OwnsSlot(const RadarManager *r, const WorldMapTile *slot) {
    const WorldMapTile *first = &r->map.tiles[0][0];
    return slot >= first && slot < first + WORLDMAP_SLOTS;
}

void DropPendingTileRequest() {
    DownloadManager *d = TheDownloadManager;
    // The pending job may belong to someone else, so it is dropped only when its function is
    // ReceiveTile.
    if (d && d->pendingPriority >= 0 && d->pendingJob.function == &RadarManager::ReceiveTile) {
        d->pendingPriority = -1;
        d->pendingJob = {};
    }
}

void MarkPickup(const PickupRecord *pickup) {
    if (TheRadarManager)
        TheRadarManager->AddPickupBlob(pickup);
}

} // namespace

void RadarManagerReset() {
    Radar = {};
}

RadarManager::RadarManager(PoolRecord *poolTop, uint32_t poolEnd) : SoleThing(this, QF_RADAR) {
    blobs.Clear();
    const uint32_t size = ZoMemBlkSize(sizeof(RadarBlob), RADAR_BLOBS, 15);
    // Rounds up to 16 bytes: 0x1001 becomes 0x1010. If the blobs do not fit, *poolTop is left
    // unmoved.
    uint32_t top = poolTop ? (*poolTop + 15) & ~15u : 0;
    if (!poolTop || top + size > poolEnd) {
        ZoErrorProlog("BlockAllocator",
                      __LINE__)("BLKINIT : buffer to small to create memory pool");
        return;
    }
    ZoDebugMsgProlog("BlockAllocator", __LINE__)("BLKINIT : allocated %dk", int(size / 1024));
    ZoMemBlk *pool =
        ZoMemBlkInit(sizeof(RadarBlob), RADAR_BLOBS, 15, reinterpret_cast<void *>(uintptr_t(top)));
    // Only the registered manager publishes its pool and pickup hook; the destructor withdraws
    // them under the same test.
    if (TheRadarManager == this) {
        Radar.pool = pool;
        Pickups.hooks.radarMark = MarkPickup;
    }
    top += size;
    *poolTop = top;

    const LevelRecord *level = LevelWorld;
    const bool withMap = level && level->radarCount != 0 && !GenFlags[GF_NoRadarMap] && level->path;
    // The prefix, four tile buffers and their alignment.
    const uint32_t need = 256 + 4 * (11 * 1024 + 16) + 16;
    uint8_t *cursor = reinterpret_cast<uint8_t *>(uintptr_t(top));
    // need comes to 45392 bytes. When they do not fit, *poolTop has already moved past the blob
    // pool and the radar works without a map.
    if (withMap && top + need <= poolEnd) {
        WorldMapInit(&map, &cursor, reinterpret_cast<uint8_t *>(uintptr_t(poolEnd)), level->path,
                     level->sceneName, "", &RadarManager::RequestTile, 0);
        *poolTop = uint32_t(uintptr_t(cursor));
    } else {
        if (withMap)
            ZO_WARNING("Radar map: level pool too small, no map");
        // Set up even without a map, because Update and Unload hand it to the map functions
        // untested.
        WorldMapInit(&map, &cursor, nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    }
}

RadarManager::~RadarManager() {
    flags |= RADARF_NOTREADY;
    // Has to come before Radar.pool is set to null, since the blobs are given back to that pool.
    ClearBlobs();
    DropPendingTileRequest();
    if (TheRadarManager == this) {
        Radar.pool = nullptr;
        if (Pickups.hooks.radarMark == MarkPickup)
            Pickups.hooks.radarMark = nullptr;
    }
}

void RadarManager::Unload(LevelRecord *, int) {
    // Makes AddBlob refuse new blobs from here on; Update changes only the see-all bit and keeps
    // this one.
    flags |= RADARF_NOTREADY;
    ClearBlobs();
    WorldMapRelease(&map);
    // A request still waiting would load into a map that is going away.
    DropPendingTileRequest();
}

void RadarManager::ClearBlobs() {
    for (RadarBlob *b = blobs.head; b;) {
        // Read before the free, as the block belongs to the pool afterwards.
        RadarBlob *next = b->next;
        if (Radar.pool)
            ZoMemBlkFree(Radar.pool, b);
        b = next;
    }
    blobs.Clear();
}

void RadarManager::Update(GameControls *, ZoPad **) {
    objective = TheLevelManager ? TheLevelManager->GetCurrentObjective() : nullptr;
    flags = (flags & ~RADARF_SEEALL) | (GenFlags[GF_SeeAllRadar] & 1 ? RADARF_SEEALL : 0);
    requiredHero = -1;
    if (objective && objective->item) {
        // Elements count from 1 and heroes from 0: element 3 gives hero 2, and element 0 gives -1,
        // no hero. A puzzle keeps its hero in bits 32 to 39 of its flags as a signed byte, so 0xFF
        // there also means -1.
        if (objective->kind == OBJECTIVE_ELEMENTRAY)
            requiredHero = int16_t(static_cast<ElementRay *>(objective->item)->element - 1);
        else if (objective->kind == OBJECTIVE_CONSTRUCTION)
            requiredHero = int8_t(static_cast<Puzzle *>(objective->item)->flags >> 32);
    }
    // Only the six heroes have a blocking value to test.
    if (requiredHero >= 0 && requiredHero < HEROES && thePlayer &&
        thePlayer->slotUnavailable[requiredHero] == 0)
        requiredHero = -1;
    if (!thePlayer)
        return;
    const VuVec &dir = thePlayer->Forward();
    const VuVec &p = thePlayer->Position();
    WorldMapSetPosition(&map, ZoAtan2Angle(dir.x, -dir.z), p.x, p.z);
    WorldMapFrame(&map);
}

// Distance is measured flat, without height, and compared squared: an offset of 3 and 4 gives 25.
// A thing exactly at RADAR_RANGE is refused, but the objective is kept at any distance. Null means
// no blob was added, so callers set the kind only on a result.
RadarBlob *RadarManager::AddBlob(const VuVec &position, int isObjective) {
    if ((flags & RADARF_NOTREADY) || !thePlayer)
        return nullptr;
    const VuVec &p = thePlayer->Position();
    const VuVec offset{position.x - p.x, 0, position.z - p.z, 0};
    const float d2 = offset.x * offset.x + offset.z * offset.z;
    if (!isObjective && d2 >= RADAR_RANGE * RADAR_RANGE)
        return nullptr;
    if (!Radar.pool) {
        ZoErrorProlog("BlockAllocator", __LINE__)("BLKNEW : not initialised");
        return nullptr;
    }
    auto *b = static_cast<RadarBlob *>(ZoMemBlkAlloc(Radar.pool));
    // A full pool gives nothing: test before the block is cleared.
    if (b) {
        // Must come before AddTail, or it would wipe the list links.
        std::memset(static_cast<void *>(b), 0, sizeof *b);
        b->offset = offset;
        b->dist2 = d2;
        b->objective = isObjective ? 1 : 0;
        blobs.AddTail(b);
    }
    // Reached even when the pool is full, so the shaft still follows an objective that got no
    // blob.
    if (isObjective && TheLevelManager)
        TheLevelManager->SetShaftTarget(&position);
    return b;
}

void RadarManager::AddShootableBlob(ShootableInstance *s) {
    if (!s)
        return;
    const int obj = objective && objective->item == s->record;
    if (!obj && !(flags & RADARF_SEEALL))
        return;
    const VuVec at{s->placement.m[3][0], s->placement.m[3][1], s->placement.m[3][2], 1};
    if (RadarBlob *b = AddBlob(at, obj))
        b->kind = RADARBLOB_SHOOTABLE;
}

void RadarManager::AddElementRayBlob(ElementRay *r) {
    if (!r)
        return;
    const int obj = objective && objective->item == r;
    if (!obj && !(flags & RADARF_SEEALL))
        return;
    const VuVec at{r->frame.m[3][0], r->frame.m[3][1], r->frame.m[3][2], 1};
    if (RadarBlob *b = AddBlob(at, obj)) {
        b->kind = RADARBLOB_ELEMENTRAY;
        b->param = int8_t(r->element - 1);
    }
}

void RadarManager::AddConstructionBlob(PuzzleStage *stage, const VuVec &position) {
    if (!stage)
        return;
    // Compares the puzzle, not the stage, so any stage of the objective's puzzle counts as the
    // objective.
    const int obj = objective && objective->item == stage->puzzle;
    if (!obj && !(flags & RADARF_SEEALL))
        return;
    if (RadarBlob *b = AddBlob(position, obj))
        b->kind = RADARBLOB_CONSTRUCTION;
}

void RadarManager::AddCreatureBlob(Creature *c) {
    if (!c || (c->def && (c->def->Flags & CDEF_ABILITYTARGET)))
        return;
    // Passed as no objective, so creatures are kept only within range, whatever the see-all flag
    // says.
    if (RadarBlob *b = AddBlob(c->terr.centre, 0))
        b->kind = RADARBLOB_CREATURE;
}

void RadarManager::AddPickupBlob(const PickupRecord *pickup) {
    if (!pickup || !thePlayer)
        return;
    // Kinds below PICKUP_MASK give a negative hero, which never counts as blocked; such pickups
    // show only with see-all on.
    const int hero = int(pickup->kind) - PICKUP_MASK;
    const bool blocked = hero >= 0 && hero < HEROES && thePlayer->slotUnavailable[hero] != 0;
    if (!blocked && !(flags & RADARF_SEEALL))
        return;
    // Element values are 0 to 6 and mask kinds 100 and more: as configured
    // a pickup is never the objective.
    const int obj = objective && objective->kind == OBJECTIVE_ELEMENTRAY && objective->item &&
                    static_cast<ElementRay *>(objective->item)->element == int(pickup->kind);
    if (RadarBlob *b = AddBlob(pickup->position, obj)) {
        b->kind = RADARBLOB_PICKUP;
        b->param = int8_t(hero);
    }
}

void RadarManager::RequestTile(int key, WorldMapTile *slot) {
    // The key and the slot address travel as plain integers, and ReceiveTile turns them back in
    // the same order.
    DownloadManager::QueueRequestGlobal(
        1, DownloadJob{&RadarManager::ReceiveTile, DLJOB_OTHER, uintptr_t(key), uintptr_t(slot)});
}

int RadarManager::ReceiveTile(DownloadJob *request) {
    RadarManager *r = TheRadarManager;
    auto *slot = reinterpret_cast<WorldMapTile *>(request->arg1);
    // The manager may have gone or been replaced since the request was queued. A slot outside the
    // present manager's map is refused before anything is written to it.
    if (!r || !OwnsSlot(r, slot))
        return 0;
    WorldMapLoadTile(&r->map, int(request->arg0), slot);
    return 1;
}
