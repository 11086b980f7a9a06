/*
 * Keeps some of a clan's figures together on one activity and ends itself when that work is over.
 * Figures enter through AddFigure, and the group listens to them so that death, destruction or a
 * change of owner takes them out again. Trigger drives the work: first scheduled by the
 * constructor, it trims the group, runs the activity's Update, and then schedules itself again,
 * switches the group to gathering or deletes it. Several methods can end in delete this, so
 * callers must not touch the group after them.
 */
#include "ai/AiGroup.h"

#include <algorithm>
#include <stdexcept>

#include "ai/AiActivity.h"
#include "ai/AiBlackboard.h"
#include "ai/AiClan.h"
#include "ai/AiMain.h"
#include "ai/GdAspectClanMember.h"
#include "base/BaseChecksum32.h"
#include "base/BaseStream.h"
#include "base/DbgProfiler.h"
#include "gd/GdPlugins.h"
#include "gd/command/GdCommands.h"
#include "gd/core/GdListenerLoadSave.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/core/GtRandom.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "gd/entity/GdTarget.h"
#include "gd/world/GdPathGrid.h"
#include "res/ResFactionTables.h"

namespace {
constexpr const char* kSinkSave = "CAiGroup::Save/Entity";
constexpr const char* kSinkLoad = "CAiGroup::Load/Entity";
constexpr const char* kSource = "CAiGroup::Constructor";

// Null without a registry, for an unknown id and for an entity that is not a figure; m_figures
// holds bare ids, so the loops over it check for this.
CGdFigure* FigureById(uint32_t id) {
  CGdIdAdministration* registry = GetGdIdAdministration();
  return registry ? dynamic_cast<CGdFigure*>(registry->GetEntity(id)) : nullptr;
}

// Without a path grid all figures count as standing in sector 1, so the sector tests see them
// together. Sector 0 is read as unknown by GetCommonSector.
uint32_t SectorUnder(const CGdFigure& figure) {
  const IGdPathGrid* paths = GetGdPathGrid();
  return paths ? paths->GetSector(figure.GetWorldPosition()) : 1;
}

CGdAspectClanMember* MemberAspect(CGdFigure& figure) {
  return static_cast<CGdAspectClanMember*>(figure.GetAspect(kGdAspectTypeClanMember));
}

// Groups of these two types outlive their last member and are locked against SetActivity.
bool PersistentType(uint32_t type) { return type == CAiGroup::kTypePool || type == CAiGroup::kTypeConstruction; }
}  // namespace

CAiGroup::CAiGroup(std::unique_ptr<CAiActivity> activity, const SGdEntityRef& clan, uint32_t type, uint32_t size)
    : CGdEntity(kGdCategoryAiGroup, 0), m_activity(std::move(activity)), m_clan(clan), m_sizeGroup(size) {
  SetGroupType(type);
  // The activity gets the address of the group's own radius field, so a replaced or loaded
  // activity has to be linked again.
  if (m_activity) m_activity->SetGroupLink(&m_biggestRadiusType);
  if (CGdTriggerManager* triggers = GetGdTriggerManager()) triggers->Schedule(this, kPeriod, kTriggerUpdate);
}

CAiGroup::CAiGroup(CBaseStreamInputSeekable& in, uint32_t mode, CGdListenerLoadSaveLoad* load)
    : CGdEntity(kGdCategoryAiGroup, 0, in, mode, load) {
  // Outside savegames the stream holds nothing beyond the entity part, so the group starts with an
  // idle activity and no members.
  if (mode != kGdModeSavegame) {
    m_activity = std::make_unique<CAiActivityNone>(m_clan);
    m_activity->SetGroupLink(&m_biggestRadiusType);
    return;
  }
  const uint8_t version = StreamRead<uint8_t>(in);
  // Version 1 differs from kVersion in lacking the flying flag at the end, which is worked out
  // below. The other fields are read in the order in which Save writes them.
  if (version != 1 && version != kVersion) GdThrowRecordVersion("CAiGroup::CAiGroup", mode, version, kVersion, ")");
  m_clan.Read(in);
  m_sizeGroup = StreamRead<uint32_t>(in);
  const uint32_t activityType = StreamRead<uint32_t>(in);
  m_activity = AiCreateActivityFromStream(activityType, in);
  m_figures.resize(StreamReadCount(in, 4));
  for (uint32_t& id : m_figures) id = StreamRead<uint32_t>(in);
  m_groupType = StreamRead<uint32_t>(in);
  m_persistent = StreamRead<uint32_t>(in);
  m_lockChange = StreamRead<uint32_t>(in);
  m_biggestRadiusType = StreamRead<uint8_t>(in);
  if (version == kVersion) {
    m_hasOnlyFlying = StreamRead<uint32_t>(in);
  } else {
    // Members are loaded before groups (chunk order), so their kind is known.
    m_hasOnlyFlying = m_figures.empty() ? 0 : 1;
    // One living walker is enough to clear the flag; members that are dead or not found do not
    // count.
    for (const uint32_t id : m_figures) {
      const CGdFigure* f = FigureById(id);
      if (f && f->IsAlive() && !f->IsFlying()) m_hasOnlyFlying = 0;
    }
  }
  if (load) {
    load->ReadSinkPointer(static_cast<CGdFigureListener*>(this), kSinkLoad);
    load->ReadSourcePointer(&m_listeners, kSource);
  }
  m_activity->SetGroupLink(&m_biggestRadiusType);
}

CAiGroup::~CAiGroup() {
  // Listeners hear of the end first, while the activity and the member list are still intact.
  m_listeners.Notify([this](CAiGroupListener& l) { l.OnGroupDeleted(this); });
  CGdIdAdministration* registry = GetGdIdAdministration();
  // While the game goes the members' other listeners may be gone already:
  // there is no pool to return to.
  const bool ending = !registry || registry->GetState() == kGdStateShuttingDown;
  for (const uint32_t id : m_figures) {
    CGdFigure* figure = FigureById(id);
    if (!figure) continue;
    figure->RemoveListener(static_cast<CGdFigureListener*>(this));
    if (ending) continue;
    CGdCommands::DoCmdFigureStop(ClanId(), id);
    // Members of the pool keep the group id and activity in their clan aspect; those of other
    // groups go back to 0.
    if (m_groupType != kTypePool) {
      if (CGdAspectClanMember* member = MemberAspect(*figure)) {
        member->SetActivity(0);
        member->SetGroupID(0);
      }
    }
  }
  if (!ending) RemoveFromResourceBuildings();
}

// Persistence and lock both follow from the type, so a change of type overwrites whatever they
// held before.
void CAiGroup::SetGroupType(uint32_t type) {
  m_groupType = type;
  m_persistent = PersistentType(type) ? 1 : 0;
  m_lockChange = m_persistent;
}

void CAiGroup::RemoveFromResourceBuildings() {
  const CAiClan* clan = AiGetClan(m_clan);
  CAiBlackboard* board = clan ? clan->GetBlackboard() : nullptr;
  if (!board) return;
  // Takes this group's id out of the buildings' lists but leaves the entries themselves, even when
  // their list becomes empty.
  for (auto& [building, entry] : board->GetResourceBuildings()) {
    const auto it = std::find(entry.groups.begin(), entry.groups.end(), GetId());
    if (it != entry.groups.end()) entry.groups.erase(it);
  }
}

CGdTarget CAiGroup::GetTarget() const {
  CGdTarget target;
  target.ref.Set(kGdCategoryAiGroup, 0, GetId());
  return target;
}

bool CAiGroup::HasFigure(uint32_t id) const { return std::find(m_figures.begin(), m_figures.end(), id) != m_figures.end(); }

// --- membership -------------------------------------------------------------------------

void CAiGroup::AddFigure(uint32_t id) {
  // A refused figure is dropped silently: the caller can learn of it through HasFigure. The aspect
  // is written only for accepted figures.
  CGdFigure* figure = FigureById(id);
  if (!figure || !figure->IsAlive() || HasFigure(id)) return;
  if (!figure->IsFlying()) {
    const uint32_t fs = SectorUnder(*figure);
    const CAiClan* clan = AiGetClan(m_clan);
    const uint32_t home = clan ? clan->GetHomeSector() : 0;
    // Walkers must stand in the clan's home sector when it is known: with home 2, a walker in
    // sector 3 is refused. The pool takes it all the same, and flyers skip the sector tests.
    if (home != 0 && home != fs && m_groupType != kTypePool) return;
    if (!m_figures.empty() && m_hasOnlyFlying == 0 && m_groupType != kTypePool) {
      const CGdFigure* first = FigureById(m_figures.front());
      const uint32_t s1 = first ? SectorUnder(*first) : 0;
      const uint32_t c = GetCommonSector();
      // A sector of 0 for the first member or the whole group means unknown or mixed, and does not
      // keep the newcomer out.
      if ((s1 != 0 && s1 != fs) || (c != 0 && c != fs)) return;
    }
    m_hasOnlyFlying = 0;
  } else if (m_figures.empty()) {
    // A flyer sets the flag only as first member; joining walkers it leaves the flag at 0.
    m_hasOnlyFlying = 1;
  }
  m_biggestRadiusType = std::max(m_biggestRadiusType, figure->GetRadiusClass());
  m_figures.push_back(id);
  figure->AddListener(static_cast<CGdFigureListener*>(this), "CAiGroup::AddFigure");
  if (CGdAspectClanMember* member = MemberAspect(*figure)) {
    member->SetGroupID(GetId());
    member->SetActivity(static_cast<uint8_t>(m_activity ? m_activity->GetType() : 0));
  }
}

// Deletes the group when no member is left and it is not persistent, so the caller must treat the
// group as possibly gone. The id is taken by value, which lets Trigger pass an element of the very
// list that is changed here.
void CAiGroup::RemoveFigure(uint32_t id) {
  CGdFigure* figure = FigureById(id);
  const auto it = std::find(m_figures.begin(), m_figures.end(), id);
  if (it != m_figures.end()) {
    m_figures.erase(it);
    if (figure) {
      figure->RemoveListener(static_cast<CGdFigureListener*>(this));
      CGdCommands::DoCmdFigureStop(ClanId(), id);
      if (m_groupType != kTypePool) {
        if (CGdAspectClanMember* member = MemberAspect(*figure)) {
          member->SetGroupID(0);
          member->SetActivity(0);
        }
      }
    }
  }
  if (m_figures.empty() && !m_persistent) {
    delete this;
    return;
  }
  Refresh();
}

// Brings the derived values up to date after a loss. The radius class can only grow here, and the
// flying flag is only ever raised, when no walker is left; an empty group gets it too.
void CAiGroup::Refresh() {
  bool walking = false;
  for (const uint32_t id : m_figures) {
    const CGdFigure* f = FigureById(id);
    if (!f) continue;
    m_biggestRadiusType = std::max(m_biggestRadiusType, f->GetRadiusClass());
    if (!f->IsFlying()) walking = true;
  }
  if (!walking) m_hasOnlyFlying = 1;
}

// For figures that leave by themselves: unlike RemoveFigure it sends no stop command and leaves
// the clan aspect alone.
void CAiGroup::Forget(CGdFigure& figure) {
  const auto it = std::find(m_figures.begin(), m_figures.end(), figure.GetId());
  if (it != m_figures.end()) m_figures.erase(it);
  figure.RemoveListener(static_cast<CGdFigureListener*>(this));
}

// An emptied group stays alive here; unless it is the pool or persistent, a later Trigger deletes
// it.
void CAiGroup::OnFigureDestroyed(CGdFigure* figure) {
  if (!figure) return;
  Forget(*figure);
  Refresh();
}

void CAiGroup::OnFigureDied(CGdFigure* figure, uint32_t /*deathKind*/) {
  if (!figure) return;
  Forget(*figure);
  // Unlike on destruction, the group goes at once with its last member, during the figure's own
  // notification.
  if (m_figures.empty() && !m_persistent) {
    delete this;
    return;
  }
  Refresh();
}

void CAiGroup::OnOwnerChanged(CGdFigure* figure, uint32_t oldOwner) {
  // Acts only when the figure has really left this clan, not on changes between other owners.
  if (!figure || oldOwner != ClanId() || figure->GetOwner() == ClanId()) return;
  CGdCommands::DoCmdFigureStop(ClanId(), figure->GetId());
  // This call does not delete the group, so m_clan can still be read on the next line.
  OnFigureDestroyed(figure);
  if (CAiClan* clan = AiGetClan(m_clan)) clan->RemoveFigureFromClan(*figure, oldOwner);
}

// The one sector shared by all living walkers, or 0 when there is none. Sector 0 is skipped: 4, 0,
// 4 gives 4, while 4, 5 gives 0. Flying groups answer 0 as well, so Trigger also looks at the
// flag.
uint32_t CAiGroup::GetCommonSector() const {
  if (m_hasOnlyFlying || m_figures.empty()) return 0;
  uint32_t sector = 0;
  for (const uint32_t id : m_figures) {
    const CGdFigure* f = FigureById(id);
    if (!f || !f->IsAlive() || f->IsFlying()) continue;
    const uint32_t s = SectorUnder(*f);
    if (s == 0) continue;
    if (sector == 0) {
      sector = s;
    } else if (s != sector) {
      return 0;
    }
  }
  return sector;
}

uint32_t CAiGroup::GetRandomFigure() const {
  // An empty group answers without drawing a number, so the random sequence does not advance.
  if (m_figures.empty()) return 0;
  const uint16_t bound = static_cast<uint16_t>(std::min<size_t>(m_figures.size() - 1, 0xFFFF));
  return m_figures[GdRequireRandom("CAiGroup::GetRandomFigure").Next(bound)];
}

void CAiGroup::Release() {
  if (!m_persistent) delete this;
}

// --- activity -------------------------------------------------------------------------------

int CAiGroup::SetActivity(std::unique_ptr<CAiActivity>& activity, uint32_t type) {
  // On refusal the activity stays with the caller, because the pointer is moved from only further
  // down.
  if (m_lockChange) return 0;
  const uint32_t oldType = m_activity ? m_activity->GetType() : 0;
  const uint32_t oldObject = m_activity ? m_activity->GetObjectType() : 0;
  const uint32_t newType = activity ? activity->GetType() : 0;
  const uint32_t newObject = activity ? activity->GetObjectType() : 0;
  // Listeners are told before the swap, so the group still shows its old activity and type during
  // the call.
  m_listeners.Notify([&](CAiGroupListener& l) { l.OnGroupActivityChanged(this, oldType, oldObject, newType, newObject); });
  m_activity = std::move(activity);
  SetGroupType(type);
  // The ids registered at resource buildings belong to the old work.
  RemoveFromResourceBuildings();
  for (const uint32_t id : m_figures) {
    if (CGdFigure* f = FigureById(id)) {
      if (CGdAspectClanMember* member = MemberAspect(*f)) member->SetActivity(static_cast<uint8_t>(newType));
    }
  }
  if (m_activity) m_activity->SetGroupLink(&m_biggestRadiusType);
  return 1;
}

int CAiGroup::Trigger(uint32_t id) {
  CDbgProfileScope sample(kDbgProfAiGroupTrigger);
  if (id != kTriggerUpdate) return 1;
  CGdTriggerManager* triggers = GetGdTriggerManager();
  // Keeps the chain of updates going; the paths that delete the group must not use it.
  const auto reschedule = [this, triggers] {
    if (triggers) triggers->Schedule(this, kPeriod, kTriggerUpdate);
    return 1;
  };
  const CAiMain* main = AiGetMain();
  // While the computer players are off the group does nothing but keep its timer running.
  if (!main || main->GetState() == CGdComputerPlayers::kStateOff) return reschedule();
  if (m_groupType != kTypePool && !m_persistent &&
      (m_figures.empty() || !m_activity || m_activity->GetType() == kAiActivityNone)) {
    delete this;
    return 1;
  }
  // Size 0 means no limit. The latest members leave first: with a limit of 5 and 7 figures, the
  // last two go.
  while (m_sizeGroup != 0 && m_figures.size() > m_sizeGroup) {
    const bool last = m_figures.size() == 1 && !m_persistent;
    RemoveFigure(m_figures.back());
    if (last) return 1;  // the group went with its last member
  }
  if (m_groupType == kTypePool) return reschedule();
  const uint32_t sector = GetCommonSector();
  // A walking group without a common sector skips Update and is therefore treated as finished
  // below.
  int result = CAiActivity::kFinished;
  if (sector != 0 || m_hasOnlyFlying) {
    result = m_activity ? m_activity->Update(sector, GetRef()) : CAiActivity::kFailed;
    if (result == CAiActivity::kRunning) return reschedule();
    // Failure ends persistent groups too.
    if (result == CAiActivity::kFailed) {
      delete this;
      return 1;
    }
  }
  // Finished. The builders of a gathering building stay on as its gatherers.
  if (m_activity && m_activity->GetType() == kAiActivityConstructBuildingResource) {
    const CAiClan* clan = AiGetClan(m_clan);
    const uint32_t good = clan ? ClassifyFactionTypeId(static_cast<uint16_t>(m_activity->GetObjectType()),
                                                       clan->GetFraction())
                               : 0;
    if (good != 0) {
      // SetActivity would refuse a locked construction group. The new type then leaves the group
      // neither locked nor persistent, so it ends like other gathering groups.
      m_lockChange = 0;
      std::unique_ptr<CAiActivity> gather = AiCreateGatherActivity(m_clan, good);
      SetActivity(gather, kTypeGather);
      return reschedule();
    }
  }
  delete this;
  return 1;
}

// --- storage ---------------------------------------------------------------------------------

void CAiGroup::Save(CBaseStreamOutput& out, uint32_t mode, CGdListenerLoadSaveSave* save) {
  CGdEntity::Save(out, mode, save);
  if (mode != kGdModeSavegame) return;
  StreamWrite<uint8_t>(out, kVersion);
  m_clan.Write(out);
  StreamWrite<uint32_t>(out, m_sizeGroup);
  // The type comes before the activity's own data because the loader needs it to create the right
  // class.
  StreamWrite<uint32_t>(out, m_activity->GetType());
  m_activity->Save(out);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_figures.size()));
  for (const uint32_t id : m_figures) StreamWrite<uint32_t>(out, id);
  StreamWrite<uint32_t>(out, m_groupType);
  StreamWrite<uint32_t>(out, m_persistent);
  StreamWrite<uint32_t>(out, m_lockChange);
  StreamWrite<uint8_t>(out, m_biggestRadiusType);
  StreamWrite<uint32_t>(out, m_hasOnlyFlying);
  if (save) {
    save->SaveSinkInfo(static_cast<CGdFigureListener*>(this), kSinkSave);
    save->SaveSourceInfo(&m_listeners, kSource);
    // One link is stored per listener, to connect them to the group's list again on loading.
    for (const auto& e : m_listeners.GetEntries()) save->SaveLinkInfo(&m_listeners, e.listener, kSource);
  }
}

// The order of fields and of members is part of the result: the same figures in another order are
// written differently. m_persistent is not written, but the group type from which SetGroupType
// derives it is.
void CAiGroup::ComputeChecksum(CBaseStreamOutput& out) {
  StreamWrite<uint32_t>(out, m_groupType);
  StreamWrite<uint32_t>(out, static_cast<uint32_t>(m_figures.size()));
  for (const uint32_t id : m_figures) StreamWrite<uint32_t>(out, id);
  StreamWrite<uint32_t>(out, m_lockChange);
  StreamWrite<uint8_t>(out, m_biggestRadiusType);
  StreamWrite<uint32_t>(out, m_sizeGroup);
  StreamWrite<uint32_t>(out, m_hasOnlyFlying);
  StreamWrite<uint32_t>(out, m_activity ? m_activity->GetType() : 0);
  if (m_activity) m_activity->WriteCrc(out);
}

void CAiGroup::DumpDesync(CBaseStreamTextOutput& out) {
  CBaseChecksum32 crc;
  ComputeChecksum(crc);
  const auto u = [](uint32_t v) { return std::to_string(v); };
  // Prints the value as signed, so 0xFFFFFFFF appears as -1.
  const auto i = [](uint32_t v) { return std::to_string(static_cast<int32_t>(v)); };
  out.Write("# CAiGroup #\n");
  out.Write("Crc: " + u(crc.GetValue()) + "\n");
  CGdEntity::DumpDesync(out);
  out.Write("# CAiGroup #\n");
  out.Write("Group Type: " + i(m_groupType) + "\n");
  out.Write("Figures size: " + u(static_cast<uint32_t>(m_figures.size())) + "\n");
  for (const uint32_t id : m_figures) out.Write("\t Figures: " + u(id) + "\n");
  out.Write("Lock Change: " + i(m_lockChange) + "\n");
  out.Write("Biggest Radius Type: " + u(m_biggestRadiusType) + "\n");
  out.Write("Size Group: " + u(m_sizeGroup) + "\n");
  out.Write("Has only flying: " + i(m_hasOnlyFlying) + "\n");
  out.Write("Activity Type: " + u(m_activity ? m_activity->GetType() : 0) + "\n");
  if (m_activity) m_activity->DumpDesync(out);
  out.Write("# \\CAiGroup #\n");
  if (CAiClan* clan = AiGetClan(m_clan)) clan->DumpDesync(out);
}

// The listener enters two lists, the entity's own and the one that carries the group events;
// RemoveGroupListener has to undo both.
void CAiGroup::AddGroupListener(CAiGroupListener* listener, const char* tag) {
  CGdEntity::AddListener(listener, tag);
  m_listeners.Add(listener, tag);
}

void CAiGroup::RemoveGroupListener(CAiGroupListener* listener) {
  CGdEntity::RemoveListener(listener);
  m_listeners.Remove(listener);
}

// ------------------------------------------------------------------------------------------------

CAiGroup* AiGetGroup(const SGdEntityRef& ref) {
  // Only the id of the reference is used; the cast yields null when it belongs to another kind of
  // entity.
  const CGdIdAdministration* registry = GetGdIdAdministration();
  return registry ? dynamic_cast<CAiGroup*>(registry->GetEntity(ref.id)) : nullptr;
}

// The caller gets a plain pointer to a group that deletes itself, so it is valid only until then;
// AiGetGroup finds the group again by its reference.
CAiGroup* AiCreateGroup(std::unique_ptr<CAiActivity> activity, const SGdEntityRef& clan, uint32_t type,
                        uint32_t size) {
  auto* group = new CAiGroup(std::move(activity), clan, type, size);
  if (CGdIdAdministration* registry = GetGdIdAdministration()) registry->RegisterEntity(group);
  return group;
}

// Lets the entity factory rebuild groups from a stream through the loading constructor.
void AiRegisterGroupClass(SGdPlugins& plugins) {
  CGdEntityFactory::Register(plugins.entities, kGdCategoryAiGroup,
                             {[](uint32_t, CBaseStreamInputSeekable& in, uint32_t mode,
                                 CGdListenerLoadSaveLoad* load) -> CGdEntity* { return new CAiGroup(in, mode, load); },
                              nullptr});
}
