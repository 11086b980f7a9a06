#pragma once
// Command groups. A group order names only the player and the group number;
// the members travel before it as membership commands, so every peer knows
// them. CLogGroups is the local player's side: it turns a new selection into
// delete, remove and add commands. CLogCmdReceiverGroup, held by every peer's
// command receiver, keeps the groups of all players as those commands left
// them. Both forget a member figure that goes, dies or changes its owner,
// each on its own side and without a command.

#include <cstdint>
#include <map>
#include <vector>

#include "gd/entity/GdFigureListener.h"

class CGdEntity;
class CGdFigure;
class CLogCmdSender;

// The most ids one membership command carries, so that it stays far below
// the size that a network message may carry for one command.
inline constexpr uint32_t kLogGroupIdsPerCommand = 500;

class CLogGroups : public virtual CGdFigureListener {
 public:
  using Ids = std::vector<uint32_t>;

  explicit CLogGroups(CLogCmdSender* sender);
  ~CLogGroups() override;
  CLogGroups(const CLogGroups&) = delete;
  CLogGroups& operator=(const CLogGroups&) = delete;

  // Replaces the requested members, brings the game in line, returns the
  // group number for the order that follows.
  uint16_t SetGroupEntities(const Ids& ids);
  void UpdateGdGroup();
  // The next update deletes the group and adds every member anew.
  void Reset();

  // A member that goes, dies or changes its owner leaves the current list.
  void OnEntityDestroyed(CGdEntity* entity) override;
  void OnFigureDestroyed(CGdFigure* figure) override;
  void OnFigureDied(CGdFigure* figure, uint32_t deathKind) override;
  void OnOwnerChanged(CGdFigure* figure, uint32_t oldOwner) override;

  const Ids& GetCurrent() const { return m_current; }

 private:
  void Forget(CGdEntity* entity);
  void SendInPieces(bool add, const Ids& ids);

  uint16_t m_group = 0;
  Ids m_requested;
  Ids m_current;
  uint32_t m_deletePending = 1;
  CLogCmdSender* m_sender;
};

class CLogCmdReceiverGroup : public virtual CGdFigureListener {
 public:
  using Ids = std::vector<uint32_t>;
  using Groups = std::map<uint16_t, Ids>;

  CLogCmdReceiverGroup() = default;
  ~CLogCmdReceiverGroup() override;
  CLogCmdReceiverGroup(const CLogCmdReceiverGroup&) = delete;
  CLogCmdReceiverGroup& operator=(const CLogCmdReceiverGroup&) = delete;

  void AddEntities(uint32_t globalPlayer, uint16_t group, const Ids& ids);
  void RemoveEntities(uint32_t globalPlayer, uint16_t group, const Ids& ids);
  void DeleteGroup(uint32_t globalPlayer, uint16_t group);
  // The members; an unknown player or group logs and gives an empty list.
  const Ids& GetGroup(uint32_t globalPlayer, uint16_t group) const;
  bool HasGroup(uint32_t globalPlayer, uint16_t group) const;

  void OnEntityDestroyed(CGdEntity* entity) override;
  void OnFigureDestroyed(CGdFigure* figure) override;
  void OnFigureDied(CGdFigure* figure, uint32_t deathKind) override;
  void OnOwnerChanged(CGdFigure* figure, uint32_t oldOwner) override;

  const std::map<uint32_t, Groups>& GetPlayers() const { return m_players; }

 private:
  void Forget(CGdEntity* entity);
  bool IsListed(uint32_t id) const;
  // Stops listening to the figure once no group lists it.
  void Unlisten(uint32_t id);

  std::map<uint32_t, Groups> m_players;
};
