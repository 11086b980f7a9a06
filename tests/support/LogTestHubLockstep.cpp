/*
 * Joins the in-process hub to the lockstep harness, so that a test drives a whole network game
 * through one object. The constructor adds the peers, writes the map and starts the games, in that
 * order, and Update() then supplies the hub's share of each frame.
 */
#include "support/LogTestHubLockstep.h"

#include <string>
#include <vector>

#include "gd/GdMain.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "content/GdTestEntities.h"
#include "log/LogTypeBase.h"

CTestHubLockstep::CTestHubLockstep(uint32_t peers, uint32_t mapSeed, bool quiet) {
  std::vector<CNetJoinedSession*> sessions;
  for (uint32_t i = 0; i < peers; ++i) sessions.push_back(hub.AddPeer());
  const std::string map = folder.Path() + "/net.map";
  LogTestWriteNetworkMap(map, mapSeed, peers, quiet);
  lockstep.Start(map, sessions);
}

CTestLockstep::Update CTestHubLockstep::Update() {
  return [this](size_t i) {
    // The harness asks in peer order, so the hub moves on before a peer is served. While peer 0 is
    // silent or dropped, the hub's frame stands still.
    if (i == 0) hub.NextFrame();
    hub.Update(lockstep.Peer(i).session->GetLocalPlayerId());
  };
}

void CTestHubLockstep::MakeCurrent(size_t i) { lockstep.Peer(i).game->GetSession().GetGdMain()->MakeCurrent(); }

CGdFigure* CTestHubLockstep::SpawnAvatar(size_t i, uint32_t owner, const CGeoVector3& at) {
  MakeCurrent(i);
  auto* player = dynamic_cast<CGdPlayerBase*>(GetGdIdAdministration()->GetEntity(owner));
  if (!player) return nullptr;
  CTestFigure* avatar = GdTestSpawn<CTestFigure>(at);
  avatar->SetOwnerId(owner);
  avatar->SetTask(CGdFigure::kTaskAvatar);
  player->SetAvatarFigure(avatar->GetId());
  return avatar;
}
