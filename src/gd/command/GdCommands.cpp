#include "gd/command/GdCommands.h"
#include "gd/command/GdCommandsCommon.h"

#include <algorithm>
#include <cstdio>

#include "base/GeoVector3.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/aspect/GdAspectPlayerKit.h"
#include "gd/entity/GdBuilding.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdFigureToolBox.h"
#include "gd/entity/GdPlayerBase.h"
#include "gd/entity/GdPlayerKit.h"
#include "gd/entity/GdRPGInteraction.h"

namespace {
thread_local CGdCommandsObserver* t_observer = nullptr;

// Appended piece by piece: GCC 12 warns of a false -Wrestrict overlap, in
// Release, for a literal + std::string temporary.
void Append(std::string& s, uint32_t v) {
  s += ' ';
  s += std::to_string(v);
}
void Append(std::string& s, float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, " %g", static_cast<double>(v));
  s += buf;
}
void Append(std::string& s, const std::string& v) { s += " \"" + v + "\""; }
void Append(std::string& s, const SGdPoint2& p) {
  Append(s, p.x);
  Append(s, p.y);
}
void Append(std::string& s, const CGeoVector3& p) {
  Append(s, p.x);
  Append(s, p.y);
  Append(s, p.z);
}
void Append(std::string& s, const CGdTarget& t) {
  Append(s, t.ref.category);
  Append(s, t.ref.subCategory);
  Append(s, t.ref.id);
  Append(s, t.x);
  Append(s, t.y);
}
void Append(std::string& s, const CResUnitID& u) {
  Append(s, u.GetID());
  Append(s, u.GetKind());
}
template <class T>
void Append(std::string& s, const std::vector<T>& list) {
  s += " [";
  std::string inner;
  for (const T& v : list) Append(inner, v);
  s += inner.empty() ? inner : inner.substr(1);
  s += "]";
}

}  // namespace

CGdCommandsObserver* CGdCommands::GetObserver() { return t_observer; }

void CGdCommands::AppendTrace(std::string& call, uint32_t v) { Append(call, v); }
void CGdCommands::AppendTrace(std::string& call, const Ids& v) { Append(call, v); }
void CGdCommands::AppendTrace(std::string& call, const Points& v) { Append(call, v); }
void CGdCommands::AppendTrace(std::string& call, const CGdTarget& v) { Append(call, v); }
void CGdCommands::AppendTrace(std::string& call, float v) { Append(call, v); }
void CGdCommands::AppendTrace(std::string& call, const SGdPoint2& v) { Append(call, v); }
void CGdCommands::AppendTrace(std::string& call, const CGeoVector3& v) { Append(call, v); }
void CGdCommands::AppendTrace(std::string& call, const CResUnitID& v) { Append(call, v); }
void CGdCommands::AppendTrace(std::string& call, const std::string& v) { Append(call, v); }

namespace {
using gdcommands::Trace;
}  // namespace

CGdCommandsObserver* CGdCommands::SetObserver(CGdCommandsObserver* observer) {
  CGdCommandsObserver* previous = t_observer;
  t_observer = observer;
  return previous;
}

void CGdCommands::DoCmdSetAvatarBehaviour(uint32_t actor, uint8_t option) {
  Trace("DoCmdSetAvatarBehaviour", actor, uint32_t{option});
  if (IGdRPGInteraction* rpg = GdRPGInteraction(CGdPlayerBase::GetPlayerById(actor))) rpg->SetAvatarBehaviour(option);
}
namespace {
// A leaving party's figures and buildings go, in id order, the same on
// every peer. The figures die first (removed by a command), so that what
// depended on them living is settled: their followers regroup, their hero
// and avatar slots keep the death step, their spells end.
CGdPlayerBase* RemoveParty(uint32_t actor) {
  auto* player = CGdPlayerBase::GetPlayerById(actor);
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!player || !registry) return nullptr;
  player->SetState(CGdPlayerBase::kStateLeft);
  for (uint32_t category : {kGdCategoryFigure, kGdCategoryBuilding}) {
    std::vector<uint32_t> owned;
    CGdEntityIterator it(*registry, category);
    while (CGdEntity* e = it.Next()) {
      if (e->GetOwner() == actor) owned.push_back(e->GetId());
    }
    CGdFigureToolBox::KillAndDelete(*registry, owned, 2);
  }
  return player;
}
}  // namespace

void CGdCommands::DoCmdPlayerLeft(uint32_t actor) {
  Trace("DoCmdPlayerLeft", actor);
  delete RemoveParty(actor);
}

int CGdCommands::ConvertPlayerToPlayerKit(uint32_t actor) {
  Trace("ConvertPlayerToPlayerKit", actor);
  auto* player = CGdPlayerBase::GetPlayerById(actor);
  const IGdRPGInteraction* rpg = GdRPGInteraction(player);
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!player || !rpg || !registry) return 0;
  const std::string kit = rpg->GetPlayerKitName();
  player->SetState(CGdPlayerBase::kStateLeft);
  // A kit of that name handed out earlier was deleted by its transfer; one
  // still waiting on the map takes the new members as well.
  auto* bundle = dynamic_cast<CGdPlayerKit*>(registry->GetEntityByScriptTag(kit));
  if (!bundle) bundle = CGdPlayerKit::Create(kit);
  // The stock goes with the buildings, so that whoever takes the kit over
  // (the party coming back) finds it again; a kit entry holds 16 bits, the
  // hand-over adds the entries up. No more entries than a kit keeps in a
  // savegame: a loaded stock bounds neither the list nor what comes back.
  if (bundle) {
    for (const auto& [good, stock] : player->GetGoods()) {
      for (uint32_t left = stock.amount; left != 0 && bundle->GetGoods().size() < CGdPlayerKit::kMaxGoods;) {
        const uint16_t part = static_cast<uint16_t>(std::min<uint32_t>(left, 0xFFFF));
        bundle->AddGood(good, part);
        left -= part;
      }
    }
  }
  // Collected first, by id: deleting and handing over change the registry,
  // and a death may take other figures with it.
  std::vector<uint32_t> figures, buildings;
  for (auto [category, list] : {std::pair{kGdCategoryFigure, &figures}, std::pair{kGdCategoryBuilding, &buildings}}) {
    CGdEntityIterator it(*registry, category);
    while (CGdEntity* e = it.Next()) {
      if (e->GetOwner() == actor) list->push_back(e->GetId());
    }
  }
  auto joinKit = [&kit](CGdEntity& e) {
    e.DeleteAspect(kGdAspectTypePlayerKit);
    new CGdAspectPlayerKit(&e, kit);
  };
  for (uint32_t id : figures) {
    auto* figure = dynamic_cast<CGdFigure*>(registry->GetEntity(id));
    if (!figure) continue;
    if (figure->GetTask() == CGdFigure::kTaskAvatar || figure->GetTask() == CGdFigure::kTaskHero) {
      CGdFigureToolBox::KillFigure(*figure, 2);
      delete figure;
      continue;
    }
    figure->SetOwner(0, 0);
    joinKit(*figure);
  }
  for (uint32_t id : buildings) {
    if (auto* building = dynamic_cast<CGdBuilding*>(registry->GetEntity(id))) {
      building->SetOwner(0);
      joinKit(*building);
    }
  }
  delete player;
  return 1;
}

void CGdCommands::DoCmdPlayerQuit(uint32_t actor) {
  Trace("DoCmdPlayerQuit", actor);
  if (CGdPlayerBase* player = RemoveParty(actor)) {
    player->SetGameOver(1);
    player->NotifyPlayerQuit();
  }
}
