/*
 * Keeps a chief's unassigned figures in one pool group and builds other groups by moving figures
 * out of it. The pool is held as a reference and looked up again on use, so the transfers cope
 * with a pool that is gone. The filling methods differ in how they choose figures; the transfer
 * itself goes through Move. AddToPool also registers the factory with the figure's clan-member
 * aspect, which is how OnGroupIdChanged later learns that a figure has lost its group and puts it
 * back.
 */
#include "ai/AiGroupFactory.h"

#include <algorithm>
#include <stdexcept>

#include "ai/AiActivity.h"
#include "ai/AiGroup.h"
#include "ai/AiMain.h"
#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdServices.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "res/ResUnitID.h"

namespace {
// Null for a missing registry, an unknown id, an entity that is not a figure, or a dead figure, so
// callers need a single test.
CGdFigure* LivingFigure(uint32_t id) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  auto* figure = registry ? dynamic_cast<CGdFigure*>(registry->GetEntity(id)) : nullptr;
  return figure && figure->IsAlive() ? figure : nullptr;
}

// Shared by FillByTask and CountPoolByTask, so the count uses the same test as the transfer.
bool IsFighter(const CGdFigure& figure) { return figure.GetTask() == 2 || figure.GetTask() == 3; }

// A group that no longer exists counts as empty; code that must tell the two apart also asks
// AiGetGroup, as MoveRandom does.
size_t MemberCount(const SGdEntityRef& ref) {
  const CAiGroup* group = AiGetGroup(ref);
  return group ? group->GetFigures().size() : 0;
}
}  // namespace

CAiGroupFactory::CAiGroupFactory(const SGdEntityRef& clan) {
  CAiGroup* pool = AiCreateGroup(std::make_unique<CAiActivityNone>(clan), clan, CAiGroup::kTypePool, 0);
  m_pool = pool->GetRef();
}

// Has to read in the order Save writes: version byte, pool reference, sink entry. For a map the
// pool reference keeps its default value.
CAiGroupFactory::CAiGroupFactory(CBaseStreamInput& in, uint32_t mode, CGdListenerLoadSaveLoad* load) {
  if (mode != kGdModeSavegame) return;
  const uint8_t version = StreamRead<uint8_t>(in);
  if (version != kVersion) {
    throw std::runtime_error("CAiGroupFactory::CAiGroupFactory: wrong file version! (Version: " +
                             std::to_string(version) + ")");
  }
  m_pool.Read(in);
  if (load) load->ReadSinkPointer(this, "CAiGroupFactory::Load/Entity");
}

CAiGroupFactory::~CAiGroupFactory() {
  CGdIdAdministration* registry = GetGdIdAdministration();
  if (!registry) return;
  // No aspect may keep telling a factory that is gone.
  CGdEntityIterator figures(*registry, kGdCategoryFigure);
  // Goes over all figures and not just the pool's, because a figure stays registered with the
  // factory after it moves to a working group.
  while (CGdEntity* e = figures.Next()) {
    if (auto* member = static_cast<CGdAspectClanMember*>(e->GetAspect(kGdAspectTypeClanMember))) {
      if (member->GetListeners().Contains(this)) member->RemoveListener(this);
    }
  }
  if (registry->GetState() == kGdStateShuttingDown) return;
  // The factory is unhooked by now, so a group id that changes while the pool is deleted cannot
  // call back into it.
  if (CAiGroup* pool = GetPool()) delete pool;
}

void CAiGroupFactory::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) const {
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  m_pool.Write(out);
  if (save) save->SaveSinkInfo(this, "CAiGroupFactory::Save/Entity");
}

void CAiGroupFactory::WriteCrc(CBaseStreamOutput& out) const { m_pool.Write(out); }

void CAiGroupFactory::DumpDesync(CBaseStreamTextOutput& out) const {
  CBaseChecksum32 crc;
  // Covers what WriteCrc contributes: the pool reference, not the pool's members.
  WriteCrc(crc);
  out.Write("# CAiGroupFactory #\n");
  out.Write("Crc: " + std::to_string(crc.GetValue()) + "\n");
  out.Write("# CAiGroupFactory #\n");
  out.Write("Pool Id: " + std::to_string(m_pool.id) + "\n");
  out.Write("# \\CAiGroupFactory #\n");
}

CAiGroup* CAiGroupFactory::GetPool() const { return AiGetGroup(m_pool); }

uint32_t CAiGroupFactory::GetPoolSize() const { return static_cast<uint32_t>(MemberCount(m_pool)); }

void CAiGroupFactory::AddToPool(uint32_t figureId) {
  CGdFigure* figure = LivingFigure(figureId);
  CAiGroup* pool = GetPool();
  if (!figure || !pool) return;
  pool->AddFigure(figureId);
  if (auto* member = static_cast<CGdAspectClanMember*>(figure->GetAspect(kGdAspectTypeClanMember))) {
    // The check keeps a figure that enters the pool twice from being registered twice.
    // RemoveFromPool leaves the registration in place, since the factory must still hear when the
    // figure drops out of its working group.
    if (!member->GetListeners().Contains(this)) member->AddListener(this, "CAiGroupFactory");
  }
}

void CAiGroupFactory::RemoveFromPool(uint32_t figureId) {
  if (CAiGroup* pool = GetPool()) pool->RemoveFigure(figureId);
}

void CAiGroupFactory::OnGroupIdChanged(CGdAspectClanMember* aspect) {
  // A nonzero id means the figure has joined a group; only a change to 0 sends it back to the
  // pool.
  if (!aspect || aspect->GetGroupID() != 0) return;
  CGdIdAdministration* registry = GetGdIdAdministration();
  CGdEntity* owner = registry ? registry->GetEntityByRef(aspect->GetOwnerRef()) : nullptr;
  if (!owner || !owner->IsAlive()) return;
  if (CAiGroup* pool = GetPool()) pool->AddFigure(owner->GetId());
}

void CAiGroupFactory::Move(uint32_t figureId, const SGdEntityRef& target) {
  RemoveFromPool(figureId);
  CAiGroup* group = AiGetGroup(target);
  if (LivingFigure(figureId) && group) {
    group->AddFigure(figureId);
    // AddFigure refuses silently, so membership has to be checked afterwards.
    if (!group->HasFigure(figureId)) {
      if (CAiGroup* pool = GetPool()) pool->AddFigure(figureId);
    }
  }
}

int CAiGroupFactory::FillRandom(const SGdEntityRef& target, uint32_t count) {
  // The count is the size the target should reach, not the number to move, and is capped by the
  // pool size at the start. With 10 figures in the pool, 3 in the target and a count of 4, one
  // figure moves; MoveRandom would move four.
  const uint32_t n = std::min(GetPoolSize(), count);
  CGdIdAdministration* registry = GetGdIdAdministration();
  // Refused figures return to the pool: at most one draw per pool figure.
  for (uint32_t tries = GetPoolSize(); MemberCount(target) < n && GetPoolSize() > 0 && tries > 0; --tries) {
    const uint32_t id = GetPool()->GetRandomFigure();
    if (registry && registry->EntityExists(id)) Move(id, target);
  }
  return 1;
}

int CAiGroupFactory::MoveRandom(const SGdEntityRef& target, uint32_t count) {
  const size_t goal = MemberCount(target) + count;
  // Refused figures return to the pool: at most one draw per pool figure.
  for (uint32_t tries = GetPoolSize(); MemberCount(target) < goal; --tries) {
    // Figures moved before this point stay in the target, so 0 can also mean a partial transfer.
    if (GetPoolSize() == 0 || !AiGetGroup(target) || tries == 0) return 0;
    Move(GetPool()->GetRandomFigure(), target);
  }
  return 1;
}

int CAiGroupFactory::FillByTask(const SGdEntityRef& target, uint32_t count) {
  CAiGroup* pool = GetPool();
  if (!pool) return 0;
  // A copy, because Move takes figures out of the pool's own list during the loop.
  const std::vector<uint32_t> members = pool->GetFigures();
  for (const uint32_t id : members) {
    const CGdFigure* f = LivingFigure(id);
    if (!f || !IsFighter(*f)) continue;
    Move(id, target);
    if (MemberCount(target) >= count) return 1;
  }
  return 0;
}

// Fighters first, then random figures for the rest. For an empty target, a count of 10 and a pool
// of 4 fighters and 8 others, 4 fighters and then 6 random figures move, if none is refused. The
// result is 1 even when the target stays short.
int CAiGroupFactory::FillByTaskThenRandom(const SGdEntityRef& target, uint32_t count) {
  if (FillByTask(target, count) == 0 && MemberCount(target) < count) {
    MoveRandom(target, static_cast<uint32_t>(count - MemberCount(target)));
  }
  return 1;
}

int CAiGroupFactory::MoveOneSpecial(const SGdEntityRef& target) {
  CAiGroup* pool = GetPool();
  if (!pool) return 0;
  for (const uint32_t id : pool->GetFigures()) {
    const CGdFigure* f = LivingFigure(id);
    if (f && f->IsSpecialUnitType()) {
      // The loop runs over the pool's live list, which Move changes, so it must end right here.
      Move(id, target);
      return 1;
    }
  }
  return 0;
}

// The count limits only the random part: with 3 special figures in the pool and a count of 2, all
// 3 are moved.
int CAiGroupFactory::FillSpecialThenRandom(const SGdEntityRef& target, uint32_t count) {
  CAiGroup* pool = GetPool();
  if (!pool) return 1;
  const std::vector<uint32_t> members = pool->GetFigures();
  for (const uint32_t id : members) {
    const CGdFigure* f = LivingFigure(id);
    if (f && f->IsSpecialUnitType()) Move(id, target);
  }
  // The comparison also protects the unsigned subtraction, which would wrap if the target were
  // already larger than the count.
  if (MemberCount(target) < count) MoveRandom(target, static_cast<uint32_t>(count - MemberCount(target)));
  return 1;
}

uint32_t CAiGroupFactory::CountPoolByTask() const {
  const CAiGroup* pool = GetPool();
  if (!pool) return 0;
  uint32_t n = 0;
  for (const uint32_t id : pool->GetFigures()) {
    const CGdFigure* f = LivingFigure(id);
    if (f && IsFighter(*f)) ++n;
  }
  return n;
}

int CAiGroupFactory::IsExcludedUnit(uint32_t figureId) const {
  const CGdFigure* f = LivingFigure(figureId);
  CAiMain* main = AiGetMain();
  // Without a living figure or the AI main object the flags are -1, all bits set, so the first
  // test below reports the unit as excluded.
  const int32_t flags = f && main ? main->GetUnitFlags(CResUnitID(f->GetUnitId(), f->GetUnitKind())) : -1;
  const uint32_t w = static_cast<uint32_t>(flags);
  if ((w & 0x8E) == 0x8E) return 1;
  // Bit 0x40 lifts the exclusion by 0x20, as 0x200 or 0x400 does for 0x10: flags 0x20 exclude,
  // 0x60 do not.
  if ((w & 0x20) && !(w & 0x40)) return 1;
  if ((w & 0x10) && !(w & (0x400 | 0x200))) return 1;
  return 0;
}

// Appends to the list without clearing it, so FillByComposition can gather several categories in
// one vector; the result counts this call's additions only. Nothing is moved, and figures are
// taken in pool order.
uint32_t CAiGroupFactory::CollectByCategory(const std::string& category, uint32_t limit, std::vector<uint32_t>& out,
                                            bool includeAll) const {
  const CAiMain* main = AiGetMain();
  const CAiGroup* pool = GetPool();
  if (!main || !pool) return 0;
  const auto it = main->GetCategories().find(category);
  if (it == main->GetCategories().end()) return 0;
  uint32_t added = 0;
  for (const uint32_t id : pool->GetFigures()) {
    const CGdFigure* f = LivingFigure(id);
    if (!f) continue;
    if (!includeAll && IsExcludedUnit(id)) continue;
    if (std::find(it->second.begin(), it->second.end(), f->GetUnitId()) == it->second.end()) continue;
    out.push_back(id);
    if (++added == limit) break;
  }
  return added;
}

int CAiGroupFactory::FillByComposition(const SGdEntityRef& target, uint32_t size, const std::string& composition,
                                       bool includeAll) {
  const CAiMain* main = AiGetMain();
  if (!main) return 0;
  const auto it = main->GetGroups().find(composition);
  if (it == main->GetGroups().end()) return 0;
  const bool stopMode = it->second.count("Stop") != 0;
  std::vector<uint32_t> chosen;
  for (const auto& [category, percent] : it->second) {
    if (category == "Stop" || category == "Random") break;
    // Rounded down: two categories of 50 percent and a size of 5 ask for 2 figures each. The fifth
    // is drawn by MoveRandom below, or makes the call return 0 with "Stop".
    const uint32_t want = static_cast<uint32_t>(percent) * size / 100;
    const uint32_t got = CollectByCategory(category, want, chosen, includeAll);
    if (stopMode && got < want) return 0;
  }
  if (stopMode && chosen.size() < size) return 0;
  // Moving waits until every check has passed, so a composition that fails leaves pool and target
  // as they were.
  for (const uint32_t id : chosen) Move(id, target);
  if (!stopMode && MemberCount(target) < size) MoveRandom(target, static_cast<uint32_t>(size - MemberCount(target)));
  return 1;
}
