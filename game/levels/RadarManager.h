#pragma once
// The radar manager: the blobs the head-up radar shows this frame, the
// current objective and the hero it needs, and the streamed map under it.
#include "game/framework/things.h"
#include "game/framework/worldmap.h"
#include "gameapi/support/ListTemplate.h"
#include "zomath.h"

struct ObjectiveNode;
struct ShootableInstance;
struct ElementRay;
struct PuzzleStage;
struct PickupRecord;
struct Creature;
struct ZoMemBlk;
struct DownloadJob;

enum RadarBlobKind : uint16_t {
    RADARBLOB_PICKUP = 0,
    RADARBLOB_SHOOTABLE = 1,
    RADARBLOB_CONSTRUCTION = 2,
    RADARBLOB_ELEMENTRAY = 3,
    RADARBLOB_CREATURE = 4
};

struct RadarBlob : CSListLink<RadarBlob> {
    VuVec offset; // from the player, y 0
    float dist2;  // horizontal
    uint16_t kind;
    int8_t param; // the hero of a pickup or an element ray
    uint8_t objective;
};
static_assert(sizeof(RadarBlob) == 48);

constexpr int RADAR_BLOBS = 128;
constexpr float RADAR_RANGE = 100.0f;
constexpr uint32_t RADARF_SEEALL = 1, RADARF_NOTREADY = 2;

// The module's state: the blob pool, carved from the level pool.
struct RadarState {
    ZoMemBlk *pool;
};
extern RadarState Radar;
void RadarManagerReset();

class RadarManager;
extern RadarManager *TheRadarManager; // null while none exists

class RadarManager : public SoleThing<RadarManager, TheRadarManager> {
  public:
    RadarManager(PoolRecord *poolTop, uint32_t poolEnd);
    ~RadarManager() override;
    void PostLoad(LevelRecord *, PoolRecord *, uint32_t *) override { flags &= ~RADARF_NOTREADY; }
    void Unload(LevelRecord *level, int flag) override;
    void Update(GameControls *controls, ZoPad **pads) override;

    void ClearBlobs();
    RadarBlob *AddBlob(const VuVec &position, int objective);
    void AddShootableBlob(ShootableInstance *instance);
    void AddElementRayBlob(ElementRay *ray);
    // Stages carry no position of their own: the caller gives where it stands.
    void AddConstructionBlob(PuzzleStage *stage, const VuVec &position);
    void AddCreatureBlob(Creature *creature);
    void AddPickupBlob(const PickupRecord *pickup);
    static void RequestTile(int key, WorldMapTile *slot);
    static int ReceiveTile(DownloadJob *request);

    CSListHeader<RadarBlob> blobs;
    ObjectiveNode *objective = nullptr;
    uint32_t flags = RADARF_NOTREADY;
    int16_t requiredHero = -1;
    WorldMap map{};
};
