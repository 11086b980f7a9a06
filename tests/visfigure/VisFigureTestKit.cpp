/*
 * Puts a test game and its visual side together from files written on the spot, and takes them
 * down again. The constructor writes the content, sets the effect hook and creates the visual main
 * last, so whatever that reads or starts finds both in place. Figures come from AddFigure, and
 * Visual finds what draws them by their reference. Effects pass through the hook into one shared
 * list, which TakeEffects empties.
 */
#include "visfigure/VisFigureTestKit.h"

#include "gd/GdMain.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdTeamManager.h"
#include "log/LogGameStart.h"
#include "log/LogPlayers.h"
#include "log/LogTypeBase.h"
#include "res/ResMain.h"
#include "res/ResUnitNPC.h"
#include "res/ResUnitRTS.h"
#include "content/VisTestTables.h"
#include "vis/base/VisContent.h"
#include "vis/main/VisMain.h"
#include "vis/base/VisManager.h"
#include "vis/base/VisAttachedFigures.h"

CFigureVisKit::CFigureVisKit(const vistest::SVisTestUnitOptions& unit, bool quiet, bool coop)
    : world(3, 32, quiet, coop) {
  vistest::WriteUnitContent(world.Folder().Path(), unit);
  // The same tools for every fraction (9 too, whose workers never hold one).
  for (const char* tool : {"tools/axe.drs", "tools/pick.drs", "tools/sickle.drs"})
    world.Folder().WriteFile(tool, vistest::UnitPartFile(0.05f));
  std::vector<STestWorkerFaction> fractions;
  for (int f = 0; f < 10; ++f)
    fractions.push_back({std::to_string(f), {{"1", "tools/axe.drs"}, {"2", "tools/pick.drs"}, {"3", "tools/sickle.drs"}}});
  VisTestWriteTable(world.Folder(), viscontent::kWorkerTools, VisTestWorkerToolsXml(fractions));
  CVisAttachedFigures::ResetInstance();
  // Records each request before deciding on an answer, so effects answered with null are in the
  // list too. The hook holds `this` and therefore must not outlive the kit.
  CVisManager::Instance()->GetHooks().figureEffectStarter = [this](const SVisFigureEffect& effect) -> CDrwNode* {
    effects.push_back(effect);
    if (effect.kind != SVisFigureEffect::kOnVisual || !effect.source) return nullptr;
    return new CDrwNode(effect.source->GetContext(), new CDrwNodeLinkDefault(effect.source));
  };
  world.CreateVisMain();
}

CFigureVisKit::~CFigureVisKit() {
  // The visual main goes first, while the hook and the list it fills are still there for requests
  // made during teardown.
  world.DestroyVisMain();
  CVisManager::Instance()->GetHooks().figureEffectStarter = nullptr;
  CVisAttachedFigures::ResetInstance();
}

CGdFigure* CFigureVisKit::AddFigure(uint32_t unit, float x, float z, uint32_t task, uint32_t owner, uint8_t team,
                                    bool rts) {
  world.Game().GetSession().GetGdMain()->MakeCurrent();
  SGdFigureCreateInfo info;
  info.x = x;
  info.z = z;
  info.owner = owner;
  info.task = task;
  // 255 stands for "no team given": the human player's team, or 1 without such a player.
  info.team = team == 255 ? (Human() ? Human()->GetTeam() : uint8_t{1}) : team;
  info.unit = rts ? static_cast<const CResUnitBase*>(&CResMain::Instance()->UnitGetRTS(unit))
                  : static_cast<const CResUnitBase*>(&CResMain::Instance()->UnitGetNPC(unit));
  return CreateGdFigure(info);
}

CVisFigureBase* CFigureVisKit::Visual(const CGdEntity* entity) const {
  CVisManager* manager = CVisManager::Instance();
  return entity && manager ? dynamic_cast<CVisFigureBase*>(manager->GetVisual(entity->GetRef())) : nullptr;
}

CGdPlayerBase* CFigureVisKit::Human(uint32_t index) const { return LogGetPlayerByGlobalPlayer(100 + index); }

uint8_t CFigureVisKit::EnemyTeam() const {
  const CGdTeamManager* teams = GetGdIdAdministration()->GetTeamManager();
  const uint8_t own = Human() ? Human()->GetTeam() : 1;
  // Takes the lowest hostile team. The 255 returned when there is none would make AddFigure use
  // the human's own team.
  for (uint32_t t = 0; t < 32; ++t)
    if (teams->IsHostile(own, static_cast<uint8_t>(t))) return static_cast<uint8_t>(t);
  return 255;
}

std::vector<std::string> CFigureVisKit::TakeEffects() {
  std::vector<std::string> files;
  for (const SVisFigureEffect& e : effects) files.push_back(e.file);
  effects.clear();
  return files;
}

void CFigureVisKit::Frame(float dt) {
  // The clock moves first, so that the update sees the later time.
  world.Clock().time += dt;
  world.Vis().Update();
}
