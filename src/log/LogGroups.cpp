/*
 * Keeps group membership in step between a local selection and the table that membership commands
 * build. CLogGroups compares the requested ids with the current ones and sends only the
 * difference; CLogCmdReceiverGroup stores ids per player and group number. Both register as
 * listeners on the member figures and drop an id when a figure event calls Forget. Listening
 * follows the lists, so the order of list changes and listener calls matters throughout.
 */
#include "log/LogGroups.h"

#include <algorithm>

#include "base/DbgLogger.h"
#include "gd/core/GdServices.h"
#include "gd/core/GdTriggerManager.h"
#include "gd/entity/GdFigure.h"
#include "gd/entity/GdIdAdministration.h"
#include "log/LogCmdSender.h"

namespace {
// The entity of the id when it is a figure.
CGdFigure* FindFigure(uint32_t id) {
  // Gives null without a registry, for an unknown id and for an entity that is no figure, so
  // callers need just one check.
  CGdIdAdministration* registry = GetGdIdAdministration();
  CGdEntity* e = registry ? registry->GetEntity(id) : nullptr;
  return e && e->GetCategory() == kGdCategoryFigure ? dynamic_cast<CGdFigure*>(e) : nullptr;
}

bool Contains(const std::vector<uint32_t>& list, uint32_t id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

void EraseAll(std::vector<uint32_t>& list, uint32_t id) { std::erase(list, id); }

// Used for the log lines only; without a trigger manager they show step 0.
uint32_t CurrentStep() {
  const CGdTriggerManager* triggers = GetGdTriggerManager();
  return triggers ? triggers->GetCurrentStep() : 0;
}
}  // namespace

CLogGroups::CLogGroups(CLogCmdSender* sender) : m_sender(sender) {}

CLogGroups::~CLogGroups() { Reset(); }

// The membership commands have gone to the sender by the time the number is returned, so an order
// sent afterwards follows them.
uint16_t CLogGroups::SetGroupEntities(const Ids& ids) {
  m_requested = ids;
  UpdateGdGroup();
  return m_group;
}

void CLogGroups::UpdateGdGroup() {
  Ids removed;
  // With current members 1, 2, 3 and requested 2, 3, 4, this loop collects 1 and the next one
  // collects 4; 2 and 3 cause no command. An id whose figure no longer exists is still sent for
  // removal.
  for (uint32_t id : m_current) {
    if (Contains(m_requested, id)) continue;
    removed.push_back(id);
    if (CGdFigure* figure = FindFigure(id)) figure->RemoveListener(this);
  }
  Ids added;
  for (uint32_t id : m_requested) {
    if (Contains(m_current, id)) continue;
    CGdFigure* figure = FindFigure(id);
    // An id without a figure gets neither a listener nor an add command.
    if (!figure) continue;
    added.push_back(id);
    figure->AddListener(this, "CLogGroups::UpdateGdGroup");
  }
  // The delete must precede the adds, since the receiver drops the whole group on it and would
  // lose the new members. The flag starts at 1, so the first update also clears whatever the group
  // held before.
  if (m_deletePending) {
    if (m_sender) m_sender->SendCmdGroupDelete(m_group);
    m_deletePending = 0;
  }
  SendInPieces(false, removed);
  SendInPieces(true, added);
  m_current = m_requested;
}

void CLogGroups::SendInPieces(bool add, const Ids& ids) {
  if (!m_sender) return;
  // 1200 ids travel as pieces of 500, 500 and 200; an empty list sends nothing.
  for (size_t start = 0; start < ids.size(); start += kLogGroupIdsPerCommand) {
    const size_t end = std::min(ids.size(), start + kLogGroupIdsPerCommand);
    const Ids piece(ids.begin() + static_cast<std::ptrdiff_t>(start), ids.begin() + static_cast<std::ptrdiff_t>(end));
    if (add) {
      m_sender->SendCmdGroupAddEntities(m_group, piece);
    } else {
      m_sender->SendCmdGroupRemoveEntities(m_group, piece);
    }
  }
}

// Sends nothing itself. With the current list empty, the next update finds nothing to remove and
// treats every requested figure as new.
void CLogGroups::Reset() {
  for (uint32_t id : m_current) {
    if (CGdFigure* figure = FindFigure(id)) figure->RemoveListener(this);
  }
  m_current.clear();
  m_requested.clear();
  m_deletePending = 1;
}

void CLogGroups::OnEntityDestroyed(CGdEntity* entity) { Forget(entity); }
void CLogGroups::OnFigureDestroyed(CGdFigure* figure) { Forget(figure); }
void CLogGroups::OnFigureDied(CGdFigure* figure, uint32_t /*deathKind*/) { Forget(figure); }
void CLogGroups::OnOwnerChanged(CGdFigure* figure, uint32_t /*oldOwner*/) { Forget(figure); }

// The requested list keeps the id: the next update sends nothing for a
// member that left this way.
void CLogGroups::Forget(CGdEntity* entity) {
  // While the base part of an entity is being destroyed the cast gives null, and the listener is
  // then removed through the entity itself.
  if (auto* figure = dynamic_cast<CGdFigure*>(entity)) {
    figure->RemoveListener(this);
  } else {
    entity->RemoveListener(this);
  }
  EraseAll(m_current, entity->GetId());
}

CLogCmdReceiverGroup::~CLogCmdReceiverGroup() {
  std::vector<uint32_t> all;
  for (auto& [player, groups] : m_players) {
    for (auto& [number, members] : groups) all.insert(all.end(), members.begin(), members.end());
  }
  // The table must be empty before Unlisten runs, because Unlisten leaves a figure alone as long
  // as some group lists it.
  m_players.clear();
  for (uint32_t id : all) Unlisten(id);
}

// The table listens to a figure once, however often it is listed.
bool CLogCmdReceiverGroup::IsListed(uint32_t id) const {
  for (const auto& [player, groups] : m_players) {
    for (const auto& [number, members] : groups) {
      if (Contains(members, id)) return true;
    }
  }
  return false;
}

void CLogCmdReceiverGroup::Unlisten(uint32_t id) {
  if (IsListed(id)) return;
  if (CGdFigure* figure = FindFigure(id)) figure->RemoveListener(this);
}

void CLogCmdReceiverGroup::AddEntities(uint32_t globalPlayer, uint16_t group, const Ids& ids) {
  for (uint32_t id : ids) {
    // Must be asked before the id is stored, or it would always count as listed. A figure in
    // groups 0 and 1 thus gets one listener.
    CGdFigure* figure = IsListed(id) ? nullptr : FindFigure(id);
    // Creates the player and the group on the first id; an empty id list creates neither.
    m_players[globalPlayer][group].push_back(id);
    if (figure) figure->AddListener(this, "CLogCmdReceiverGroup::AddEntities");
  }
}

void CLogCmdReceiverGroup::RemoveEntities(uint32_t globalPlayer, uint16_t group, const Ids& ids) {
  auto player = m_players.find(globalPlayer);
  if (player == m_players.end()) return;
  auto entry = player->second.find(group);
  if (entry == player->second.end()) return;
  for (uint32_t id : ids) {
    // Takes out every copy of the id. A group that loses its last member stays in the table, so
    // HasGroup still returns true for it.
    EraseAll(entry->second, id);
    Unlisten(id);
  }
}

void CLogCmdReceiverGroup::DeleteGroup(uint32_t globalPlayer, uint16_t group) {
  auto player = m_players.find(globalPlayer);
  if (player == m_players.end()) return;
  auto entry = player->second.find(group);
  if (entry == player->second.end()) return;
  // Copied because the erase destroys the stored list, and the erase has to come before Unlisten.
  const Ids members = entry->second;
  player->second.erase(entry);
  for (uint32_t id : members) Unlisten(id);
}

// Returns a reference into the table, valid until the group is deleted; later membership commands
// change what it shows. The static empty list keeps the reference valid for unknown groups too.
const CLogCmdReceiverGroup::Ids& CLogCmdReceiverGroup::GetGroup(uint32_t globalPlayer, uint16_t group) const {
  static const Ids kNone;
  auto player = m_players.find(globalPlayer);
  if (player == m_players.end()) {
    CDbgLogger::Instance()->LogFormatted(kLogInfo, "GD",
                                         "[%i] CLogCmdReceiverGroup::GetGroup: player not found (GlobalPlayer: %u / "
                                         "Group: %u)",
                                         CurrentStep(), globalPlayer, group);
    return kNone;
  }
  auto entry = player->second.find(group);
  if (entry == player->second.end()) {
    CDbgLogger::Instance()->LogFormatted(kLogInfo, "GD",
                                         "[%i] CLogCmdReceiverGroup::GetGroup: group not found (GlobalPlayer: %u / "
                                         "Group: %u)",
                                         CurrentStep(), globalPlayer, group);
    return kNone;
  }
  return entry->second;
}

// Asks without the log entry that GetGroup writes for a missing group.
bool CLogCmdReceiverGroup::HasGroup(uint32_t globalPlayer, uint16_t group) const {
  auto player = m_players.find(globalPlayer);
  return player != m_players.end() && player->second.count(group) != 0;
}

void CLogCmdReceiverGroup::OnEntityDestroyed(CGdEntity* entity) { Forget(entity); }
void CLogCmdReceiverGroup::OnFigureDestroyed(CGdFigure* figure) { Forget(figure); }
void CLogCmdReceiverGroup::OnFigureDied(CGdFigure* figure, uint32_t /*deathKind*/) { Forget(figure); }
void CLogCmdReceiverGroup::OnOwnerChanged(CGdFigure* figure, uint32_t /*oldOwner*/) { Forget(figure); }

void CLogCmdReceiverGroup::Forget(CGdEntity* entity) {
  const uint32_t id = entity->GetId();
  // Checked before the erasing below, after which the id would no longer be listed and the
  // listener would stay registered.
  if (IsListed(id)) {
    if (auto* figure = dynamic_cast<CGdFigure*>(entity)) {
      figure->RemoveListener(this);
    } else {
      entity->RemoveListener(this);
    }
  }
  for (auto& [player, groups] : m_players) {
    for (auto& [number, members] : groups) EraseAll(members, id);
  }
}
