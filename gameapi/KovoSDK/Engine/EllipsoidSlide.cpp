/*
 * Runs one TerrainMover move for a caller's record: the inputs go into a local mover, and only
 * position, remaining move and result come back, so radius, heightScale and minSpeed stay as
 * given.
 */
#include "gameapi/KovoSDK/Engine/EllipsoidSlide.h"

#include "gameapi/KovoSDK/Engine/TerrainMover.h"

int KdTerrainEllipsoidSlide(EllipsoidSlideRecord *slide, const KdTerrain &terrain,
                            TerrainContact *contacts, int *count, int capacity) {
    TerrainMover mover;
    mover.position = slide->centre;
    mover.move = slide->velocity;
    mover.radius = slide->radius;
    mover.heightScale = slide->heightScale;
    mover.minMove = slide->minSpeed;
    const int moved = mover.Move(terrain, contacts, count, capacity);
    slide->centre = mover.position;
    slide->velocity = mover.move;
    slide->state = uint8_t(mover.result);
    return moved;
}
