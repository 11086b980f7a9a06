#include "gd/command/GdCommands.h"

#include <cstdio>

#include "base/GeoVector3.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdPlayerBase.h"

namespace {
thread_local CGdCommandsObserver* t_observer = nullptr;

// Appended piece by piece: GCC 12 warns of a false -Wrestrict overlap, in
// Release, for a literal + std::string temporary.
void Append(std::string& s, uint32_t v) {
  s += ' ';
  s += std::to_string(v);
}
void Append(std::string& s, uint8_t v) { Append(s, uint32_t{v}); }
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
template <class... Args>
void Trace(const char* name, const Args&... args) {
  if (!t_observer) return;
  std::string call = name;
  (Append(call, args), ...);
  t_observer->OnCommand(call);
}
}  // namespace

CGdCommandsObserver* CGdCommands::SetObserver(CGdCommandsObserver* observer) {
  CGdCommandsObserver* previous = t_observer;
  t_observer = observer;
  return previous;
}

void CGdCommands::DoCmdSetAvatarBehaviour(uint32_t actor, uint8_t option) {
  Trace("DoCmdSetAvatarBehaviour", actor, option);
}
namespace {
// A leaving party's figures and buildings go, in id order, the same on
// every peer. The figures' death handling comes with the figures' tool box;
// until then they are deleted as they are.
CGdPlayerBase* RemoveParty(uint32_t actor) {
  auto* player = CGdPlayerBase::GetPlayerById(actor);
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!player || !registry) return nullptr;
  player->SetState(CGdPlayerBase::kStateLeft);
  for (uint32_t category : {kGdCategoryFigure, kGdCategoryBuilding}) {
    std::vector<CGdEntity*> owned;
    CGdEntityIterator it(*registry, category);
    while (CGdEntity* e = it.Next()) {
      if (e->GetOwner() == actor) owned.push_back(e);
    }
    for (CGdEntity* e : owned) delete e;
  }
  return player;
}
}  // namespace

void CGdCommands::DoCmdPlayerLeft(uint32_t actor) {
  Trace("DoCmdPlayerLeft", actor);
  delete RemoveParty(actor);
}

void CGdCommands::DoCmdPlayerQuit(uint32_t actor) {
  Trace("DoCmdPlayerQuit", actor);
  if (CGdPlayerBase* player = RemoveParty(actor)) {
    player->SetGameOver(1);
    player->NotifyPlayerQuit();
  }
}
