// The player's side of its character model: input restarts the idle show's
// timer, the frame updates the action machine, the body, face and weapon,
// and the render passes draw them (the terrain ellipse instead with NoToy).
#include "DownloadManager.h"
#include "FPSPlayer.h"
#include "game/framework/gamesys.h"
#include "player_local.h"
#include "game/world/terrchar.h"

void PlayerModelInput(FPSPlayer *, const GameControls *c) {
    DownloadManager *m = TheDownloadManager;
    if (!m || !c)
        return;
    const uint32_t b = c->buttons;
    if ((b & (CONTROL_FIRE | CONTROL_ACTION_HELD | CONTROL_GOLD | CONTROL_NEXT_HERO |
              CONTROL_PREV_HERO)) ||
        c->moveX != 0 || c->moveY != 0 || c->lookX != 0 || c->lookY != 0)
        m->toy.ResetIdleTimer();
}

void PlayerUpdateModel(FPSPlayer *) {
    DownloadManager *m = TheDownloadManager;
    if (!m || GenFlags[GF_NoToy])
        return;
    m->toy.UpdateAction();
    m->toy.Update();
    m->faces.UpdateAnim();
    m->weapons.UpdateAnim();
}

namespace {

void DrawModel(FPSPlayer *p, int secondPass) {
    DownloadManager *m = TheDownloadManager;
    if (!m)
        return;
    m->toy.DrawBody(nullptr);
    if (!p->maskLost)
        m->faces.Draw(nullptr, secondPass);
    m->weapons.Draw(nullptr);
    if (DownloadManager::IsVorsekActive())
        m->spine.Draw(nullptr, secondPass);
}

} // namespace

void PlayerDrawBody(FPSPlayer *p, uint32_t) {
    if (GenFlags[GF_NoToy]) {
        TerrCharDebugDraw(&p->Terr());
        return;
    }
    DrawModel(p, 0);
}

void PlayerDrawOverlay(FPSPlayer *p, uint32_t) {
    DrawModel(p, 1);
}
